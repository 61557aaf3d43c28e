// Date boxes that can stand empty: typing into an empty box must take, Delete empties it,
// and a read-only box keeps its date.
#include "core/ui/widgets/DateBox.h"

#include "core/ui/frame/InputLimits.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

using namespace kovira;

class TestDateBox : public QObject {
    Q_OBJECT

private slots:
    // An invalid QDate stands for the empty box, both as the start and as the expected result.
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
        // Two digits change the day alone; July 2024 stays.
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
        // newDateBox gives a box that can already stand empty. A plain QDateTimeEdit has to be set
        // up for that, after its display format.
        QDateTimeEdit *box = dateTime ? new QDateTimeEdit(&top) : newDateBox(&top, QStringLiteral("d"));
        if (dateTime) {
            box->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
            allowEmptyDate(box);
        }
        // The date goes in before the box is made read-only, so that only the typing is put to the
        // test.
        setBoxDate(box, start);
        box->setReadOnly(readOnly);
        top.show();
        box->setFocus();
        // Typing goes into the current section, so the keys have to start at the day.
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, keys);
        // Return ends the entry; the date is read only after that.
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
        // A single Delete clears the whole date, whichever section is current.
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(boxDate(box), QDate());
        QCOMPARE(box->text().trimmed(), QString());
        // and typing starts again from the empty box
        QTest::keyClicks(box, "01022026");
        // Read without pressing Return: eight digits are enough for the box to hold the new date.
        QCOMPARE(boxDate(box), QDate(2026, 2, 1));
    }

    // What the user types is what the box holds, or it is refused and the box keeps its date.
    void typedAsWritten_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("refused");
        // The 18th of December differs from the typed dates, so a kept date cannot pass for a
        // typed one.
        const QDate filled(2026, 12, 18), none;
        QTest::newRow("slashes typed over a date") << filled << "31/01/2028" << QDate(2028, 1, 31) << false;
        QTest::newRow("no separators") << filled << "31012028" << QDate(2028, 1, 31) << false;
        // The two digits 28 are taken as 2028, and the single-digit month needs no leading zero.
        QTest::newRow("two-digit year") << filled << "31/1/28" << QDate(2028, 1, 31) << false;
        QTest::newRow("the day typed over") << filled << "05" << QDate(2026, 12, 5) << false;
        QTest::newRow("into an empty box") << none << "31/01/2028" << QDate(2028, 1, 31) << false;
        // No February has 31 days, so this is refused even without a year, and the box falls back
        // to the date it had.
        QTest::newRow("31 then 02 refused") << filled << "3102" << filled << true;
        QTest::newRow("31/02 with year refused") << filled << "31/02/2028" << filled << true;
        // The sign < stands for the Backspace key: 31/02 loses its 2 and then gets a 1, giving
        // 31/01. No year is typed, so 2026 comes from the date in the box.
        QTest::newRow("backspace mends the text") << filled << QString("31/02<1") << QDate(2026, 1, 31) << false;
    }
    void typedAsWritten()
    {
        QFETCH(QDate, start);
        QFETCH(QString, keys);
        QFETCH(QDate, expected);
        QFETCH(bool, refused);
        QStringList shown;
        // showRefusal gives a reference to one shared handler. A copy is kept here, and the test
        // puts its own in place to collect the messages instead of showing them.
        auto previous = InputLimits::showRefusal();
        InputLimits::showRefusal() = [&shown](QWidget *, const QString &m) { shown << m; };
        QWidget top;
        QDateEdit *box = newDateBox(&top, QStringLiteral("d"));
        setBoxDate(box, start);
        top.show();
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::DaySection);
        // The keys are sent one at a time so that < can be turned into Backspace on the way.
        for (QChar c : keys) {
            if (c == u'<')
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, QString(c));
        }
        QTest::keyClick(box, Qt::Key_Return);
        // Put back before the comparisons, since a failing one returns at once and would leave
        // behind a handler that points to the local list.
        InputLimits::showRefusal() = previous;
        QCOMPARE(boxDate(box), expected);
        QCOMPARE(shown.size(), refused ? 1 : 0);
        if (refused)
            QVERIFY2(shown.first().contains(QStringLiteral("δεν υπάρχει")), qPrintable(shown.first()));
        else
            QCOMPARE(box->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));
    }

    // Leaving the box with a date that does not exist keeps the old one and says so.
    void leavingWithAnImpossibleDate()
    {
        QStringList shown;
        auto previous = InputLimits::showRefusal();
        InputLimits::showRefusal() = [&shown](QWidget *, const QString &m) { shown << m; };
        QWidget top;
        QDateEdit *box = newDateBox(&top, QStringLiteral("d"));
        auto *next = new QLineEdit(&top);
        setBoxDate(box, QDate(2026, 12, 18));
        top.show();
        top.activateWindow();
        // Focus only moves between widgets for real in an active window, and this test depends on
        // the box losing it.
        QVERIFY(QTest::qWaitForWindowActive(&top));
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, QStringLiteral("3102"));
        // No Return is pressed: losing the focus is the only thing that can set off the check.
        next->setFocus();
        // The message and the return of the focus may come through the event loop, so both are
        // waited for.
        QTRY_COMPARE(shown.size(), 1);
        InputLimits::showRefusal() = previous;
        QCOMPARE(boxDate(box), QDate(2026, 12, 18));
        // The focus comes back to the box, so the user can put the date right.
        QTRY_VERIFY(box->hasFocus());
    }

    // The message of an Enter refusal takes the focus for a moment (it is modal): that is
    // no leaving of the box, so the user is told once and the typed text stays to mend.
    void refusalOnEnterAsksOnce()
    {
        QWidget top;
        QDateEdit *box = newDateBox(&top, QStringLiteral("d"));
        auto *other = new QLineEdit(&top);
        other->move(0, 40);
        QStringList shown;
        auto previous = InputLimits::showRefusal();
        // Plays the part of a modal message: it moves the focus away and runs the pending events
        // while the refusal is still being handled. A box that took this for leaving would ask a
        // second time.
        InputLimits::showRefusal() = [&shown, other](QWidget *, const QString &m) {
            shown << m;
            other->setFocus();
            QCoreApplication::processEvents();
        };
        setBoxDate(box, QDate(2026, 12, 18));
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, QStringLiteral("31022026"));
        QTest::keyClick(box, Qt::Key_Return);
        // Leaves time for a second message that might come late, before the count is taken.
        QTest::qWait(50);
        InputLimits::showRefusal() = previous;
        QCOMPARE(shown.size(), 1);
        QVERIFY(box->hasFocus());
        // After an Enter refusal the text stays as typed while the value is still the old date, so
        // text and date differ here on purpose.
        QCOMPARE(box->text(), QStringLiteral("31022026"));
        QCOMPARE(boxDate(box), QDate(2026, 12, 18));
    }

    void emptyCalendarOpensAtToday()
    {
        QWidget top;
        QDateEdit *box = newDateBox(&top, QStringLiteral("d"));
        top.resize(300, 60);
        // The click below is worked out from the box's size, so the size is fixed first.
        box->resize(200, 30);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        // Eight pixels in from the right edge at half height, where the drop-down button sits.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
        QCalendarWidget *calendar = box->calendarWidget();
        // An empty box has no date to open at, so the calendar has to show the current month.
        QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
        QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
        QCOMPARE(boxDate(box), QDate()); // opening the calendar chose nothing
        // The popup is a window of its own and is closed here, so it does not stay open after the
        // test.
        calendar->window()->hide();
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
