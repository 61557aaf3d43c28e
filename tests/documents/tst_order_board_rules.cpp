// The order board's rules without a database: colours written as text, the age bands when
// parameters are missing, the edit rule's whole-code match and the SMS walk.
#include "documents/model/orders/OrderBoard.h"

#include <QTest>

using namespace kovira;
using namespace kovira::docs::board;

// Exercises the order board's decisions with hand-made values in place of parameters and grid
// rows: colour parsing, the age bands built on it, the edit switch, the SMS selection and the
// days-late text. Optional colours are compared through value_or, so an invalid QColor stands for
// "no colour" throughout.
class TestOrderBoardRules : public QObject {
    Q_OBJECT

private slots:
    void coloursReadAsNamesOrNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("name") << "clRed" << QColor(Qt::red);
        QTest::newRow("name in any case") << "CLSKYBLUE" << QColor(0xA6, 0xCA, 0xF0);
        // 16711680 is 0xFF0000, and blue sits in the high byte, the reverse of the usual RGB
        // order. That is why $0000FF in the next row is red.
        QTest::newRow("number, blue high") << "16711680" << QColor(Qt::blue);
        QTest::newRow("hex number") << "$0000FF" << QColor(Qt::red);
        QTest::newRow("unknown name") << "clNothing" << QColor();
        // As a 32-bit value this is 0xFF00000F: the top byte is set, so it is not a plain colour
        // and gives none.
        QTest::newRow("system colour") << "-16777201" << QColor();
        QTest::newRow("empty") << "" << QColor();
    }
    void coloursReadAsNamesOrNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(colourFromText(text).value_or(QColor()), colour);
    }

    void bandsWithoutUsableValuesAreOff()
    {
        // Band 1 lacks its upper end, band 2 has an unknown colour: only 3 and 4 colour.
        const QHash<QString, QVariantList> values{
            {QStringLiteral("OrderExpirationDate1"), {QStringLiteral("0"), QVariant(), QStringLiteral("clRed")}},
            {QStringLiteral("OrderExpirationDate2"), {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("clWhatever")}},
            {QStringLiteral("OrderExpirationDate3"), {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("clLime")}},
            {QStringLiteral("OrderExpirationDate4"), {QStringLiteral("10"), QStringLiteral("clBlue")}},
        };
        // Columns count from 1, hence the shift. A short list or an unknown code yields a null
        // value, which plays the part of a missing parameter.
        const AgeBands bands = AgeBands::read([&](const QString &code, int column) {
            const QVariantList v = values.value(code);
            return column - 1 < v.size() ? v.at(column - 1) : QVariant();
        });
        QCOMPARE(bands.colourFor(1).value_or(QColor()), QColor());
        // Age 2 also lies in band 2's range of 0 to 5, but that band is off and must not hide band
        // 3. The lower end is inclusive, and clLime is the same full green as Qt::green.
        QCOMPARE(bands.colourFor(2).value_or(QColor()), QColor(Qt::green));
        // The upper end is exclusive: band 3 covers 2 up to but not including 5, and band 4 starts
        // later, at 10, with no upper end.
        QCOMPARE(bands.colourFor(5).value_or(QColor()), QColor());
        QCOMPARE(bands.colourFor(12).value_or(QColor()), QColor(Qt::blue));
        QCOMPARE(bands.colourFor(QVariant()).value_or(QColor()), QColor());
    }

    void editRuleMatchesWholeCodes_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<QString>("editSales");
        QTest::addColumn<QString>("always");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("may edit") << true << "1" << "" << "ΠΑΡ" << true;
        QTest::newRow("may not edit") << true << "0" << "" << "ΠΑΡ" << false;
        QTest::newRow("listed code") << true << "0" << "ΑΠ,ΠΑΡ" << "ΠΑΡ" << true;
        QTest::newRow("part of a listed code") << true << "0" << "ΠΑΡ2" << "ΠΑΡ" << false;
        // The rule can switch editing off but does not switch it back on: an earlier false stays,
        // even with the switch at 1.
        QTest::newRow("keeps an earlier off") << false << "1" << "" << "ΠΑΡ" << false;
        // As the browser reads the list: items and the switch compared trimmed.
        QTest::newRow("listed with blanks") << true << "0" << "ΑΠ, ΠΑΡ " << "ΠΑΡ" << true;
        QTest::newRow("switch with blanks") << true << " 0" << "" << "ΠΑΡ" << false;
        // The list "ΑΠ,," contains empty items, and an empty code must not match them.
        QTest::newRow("empty code never listed") << true << "0" << "ΑΠ,," << "" << false;
    }
    void editRuleMatchesWholeCodes()
    {
        QFETCH(bool, previous);
        QFETCH(QString, editSales);
        QFETCH(QString, always);
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        QCOMPARE(editEnabled(previous, editSales, always, code), enabled);
    }

    void smsWalkDropsFlaggedAndRepeats()
    {
        // Row 1 is flagged and dropped; the null flag of row 2 counts as not flagged. Row 2 is
        // kept but repeats 110, so neither its 110 nor its 12 joins the id lists.
        const SmsSelection s = smsSelection({{0, 10, 110, 0}, {1, 11, 111, 1}, {2, 12, 110, QVariant()}, {3, 13, 113, 0}});
        QCOMPARE(s.dropped, QList<int>{1});
        QCOMPARE(s.kept, (QList<int>{0, 2, 3}));
        QCOMPARE(s.staticIds, QStringLiteral("110,113"));
        QCOMPARE(s.voucherIds, QStringLiteral("10,13"));
    }

    void daysLateText_data()
    {
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<QString>("text");
        // Days still ahead show as 0 rather than a negative number, while a missing date shows
        // nothing.
        QTest::newRow("ahead") << QVariant(-2) << "0";
        QTest::newRow("late") << QVariant(3) << "3";
        QTest::newRow("no delivery date") << QVariant() << "";
    }
    void daysLateText()
    {
        QFETCH(QVariant, days);
        QFETCH(QString, text);
        // The qualified name is needed because this slot has the same name and would hide the
        // function under test.
        QCOMPARE(docs::board::daysLateText(days), text);
    }
};

QTEST_GUILESS_MAIN(TestOrderBoardRules)
#include "tst_order_board_rules.moc"
