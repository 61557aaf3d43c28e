// Date boxes that can stand empty: typing into an empty box must take, Delete empties it,
// and a read-only box keeps its date.
#include "core/ui/widgets/DateBox.h"

#include <QDateEdit>
#include <QTest>

using namespace kovira;

class TestDateBox : public QObject {
    Q_OBJECT

private slots:
    void typing_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("dateTime");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("expected");
        const QDate none;
        QTest::newRow("empty box takes a typed date") << none << false << false << "05032025" << QDate(2025, 3, 5);
        QTest::newRow("empty date-time box too") << none << true << false << "05032025" << QDate(2025, 3, 5);
        QTest::newRow("filled box edits the day") << QDate(2024, 7, 20) << false << false << "11" << QDate(2024, 7, 11);
        QTest::newRow("letters leave it empty") << none << false << false << "ab" << none;
        QTest::newRow("read-only stays empty") << none << false << true << "05032025" << none;
    }
    void typing()
    {
        QFETCH(QDate, start);
        QFETCH(bool, dateTime);
        QFETCH(bool, readOnly);
        QFETCH(QString, keys);
        QFETCH(QDate, expected);
        QWidget top;
        QDateTimeEdit *box = dateTime ? new QDateTimeEdit(&top) : newDateBox(&top, QStringLiteral("d"));
        if (dateTime) {
            box->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
            allowEmptyDate(box);
        }
        setBoxDate(box, start);
        box->setReadOnly(readOnly);
        top.show();
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(boxDate(box), expected);
        if (!expected.isValid())
            QCOMPARE(box->text().trimmed(), QString());
    }

    void deleteEmptiesTheBox()
    {
        QWidget top;
        QDateEdit *box = newDateBox(&top, QStringLiteral("d"));
        setBoxDate(box, QDate(2026, 12, 16));
        top.show();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(boxDate(box), QDate());
        QCOMPARE(box->text().trimmed(), QString());
        // and typing starts again from the empty box
        QTest::keyClicks(box, "01022026");
        QCOMPARE(boxDate(box), QDate(2026, 2, 1));
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
