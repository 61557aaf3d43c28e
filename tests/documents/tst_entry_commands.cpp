// The entry form's key map (key × view state × edition), the help text of each edition,
// the tax line's price and the amounts of a document charge line.
#include "documents/model/charges/ChargeLines.h"
#include "documents/model/session/EntryCommands.h"

#include <QTest>

using namespace kovira;
using namespace kovira::docs;

// Lets EntryAction be stored in a QVariant, which the test table's columns rely on. The macro has
// to stand outside any namespace, hence the fully qualified name, and before the first use of the
// type.
Q_DECLARE_METATYPE(kovira::docs::EntryAction)

namespace {
Money m(const char *text) { return Money::fromString(QString::fromLatin1(text)); }
// Plain ints, because the table checks that a value streamed into a row has the type of its
// column. The modifiers column is an int, and a Qt enum value would not match it.
constexpr int Ctrl = Qt::ControlModifier, Shift = Qt::ShiftModifier;
} // namespace

// The slots call free functions with literal values: the key map, the help text, the tax line and
// the charge amounts. No form, event or database is involved, and nothing is kept between slots.
class TestEntryCommands : public QObject {
    Q_OBJECT
private slots:
    // States 1 and 3 stand for new and edit, 2 for view. Program 1 is the general edition, 2 and 3
    // are the ones with the additional keys. Function keys act on the press and Ctrl+L on the
    // release, so the release column matters in both directions.
    void keyMap_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("release");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("program");
        QTest::addColumn<EntryAction>("action");
        using A = EntryAction;
        // Esc always closes; Insert is always swallowed.
        QTest::newRow("Esc new general") << int(Qt::Key_Escape) << 0 << false << 1 << 1 << A::Close;
        QTest::newRow("Esc view optical") << int(Qt::Key_Escape) << 0 << false << 2 << 2 << A::Close;
        QTest::newRow("Insert new") << int(Qt::Key_Insert) << 0 << false << 1 << 1 << A::Swallow;
        // Insert gives Swallow, not None, in view state too. The two results are distinct, so a
        // caller can tell a key to be eaten from one that has no meaning here.
        QTest::newRow("Insert view") << int(Qt::Key_Insert) << 0 << false << 2 << 3 << A::Swallow;
        // Every edition: F1, F5, F7 to F11.
        QTest::newRow("F1 general") << int(Qt::Key_F1) << 0 << false << 1 << 1 << A::NewProduct;
        QTest::newRow("F5 general") << int(Qt::Key_F5) << 0 << false << 1 << 1 << A::LastProduct;
        QTest::newRow("F7 edit") << int(Qt::Key_F7) << 0 << false << 3 << 1 << A::NewTransaction;
        QTest::newRow("F8 general") << int(Qt::Key_F8) << 0 << false << 1 << 1 << A::Store;
        QTest::newRow("F9 optical") << int(Qt::Key_F9) << 0 << false << 1 << 2 << A::UnlockDiscounts;
        QTest::newRow("F10 general") << int(Qt::Key_F10) << 0 << false << 1 << 1 << A::ImportFromList;
        QTest::newRow("F11 general") << int(Qt::Key_F11) << 0 << false << 1 << 1 << A::SerialNumbers;
        QTest::newRow("F8 with Shift: modifiers not looked at") << int(Qt::Key_F8) << Shift << false << 1 << 1 << A::Store;
        // F2 to F4 and F6 only outside the general edition.
        QTest::newRow("F2 general") << int(Qt::Key_F2) << 0 << false << 1 << 1 << A::None;
        QTest::newRow("F3 general") << int(Qt::Key_F3) << 0 << false << 1 << 1 << A::None;
        QTest::newRow("F4 general") << int(Qt::Key_F4) << 0 << false << 1 << 1 << A::None;
        QTest::newRow("F6 general") << int(Qt::Key_F6) << 0 << false << 1 << 1 << A::None;
        QTest::newRow("F2 optical") << int(Qt::Key_F2) << 0 << false << 1 << 2 << A::ProductButton1;
        QTest::newRow("F3 optical") << int(Qt::Key_F3) << 0 << false << 1 << 3 << A::ProductButton2;
        QTest::newRow("F4 optical") << int(Qt::Key_F4) << 0 << false << 1 << 2 << A::ProductButton3;
        QTest::newRow("F6 optical") << int(Qt::Key_F6) << 0 << false << 1 << 2 << A::OpticalMatrix;
        // Nothing but Esc (and the swallowed Insert) in view state.
        for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11})
            QTest::newRow(qPrintable(QStringLiteral("view F%1").arg(k - Qt::Key_F1 + 1))) << k << 0 << false << 2 << 2 << A::None;
        // Ctrl+L on release, Ctrl alone held, in any state.
        QTest::newRow("Ctrl+L released") << int(Qt::Key_L) << Ctrl << true << 1 << 1 << A::SelectLot;
        // View state blocks the function keys but not this one.
        QTest::newRow("Ctrl+L released in view") << int(Qt::Key_L) << Ctrl << true << 2 << 1 << A::SelectLot;
        // The press gives None, so one stroke of Ctrl+L, which is a press and a release, selects a
        // lot once and not twice.
        QTest::newRow("Ctrl+L pressed") << int(Qt::Key_L) << Ctrl << false << 1 << 1 << A::None;
        // For L the modifiers must be exactly Ctrl, so an additional Shift is enough to drop the
        // action. The function keys ignore modifiers, as the F8 row with Shift shows.
        QTest::newRow("Ctrl+Shift+L") << int(Qt::Key_L) << (Ctrl | Shift) << true << 1 << 1 << A::None;
        QTest::newRow("L alone") << int(Qt::Key_L) << 0 << true << 1 << 1 << A::None;
        QTest::newRow("F12 not mapped") << int(Qt::Key_F12) << 0 << false << 1 << 1 << A::None;
        // The counterpart of Ctrl+L: a function key that already acted on its press must not act
        // again on release.
        QTest::newRow("F1 released") << int(Qt::Key_F1) << 0 << true << 1 << 1 << A::None;
    }

    void keyMap()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, release);
        QFETCH(int, state);
        QFETCH(int, program);
        QFETCH(EntryAction, action);
        QCOMPARE(entryKeyAction(key, modifiers, release, state, program), action);
    }

    // The help has to list the same keys the map accepts, so a key added to one of them needs the
    // other changed too. In the general edition F5 follows F1 directly because F2 to F4 are not
    // offered there.
    void helpTextByEdition()
    {
        const QString general = entryKeysHelp(1);
        QVERIFY(general.startsWith(QStringLiteral("F1: Αποθήκη Νέα καταχώρηση\nF5: Επιλογή\nF7: Νέα Κίνηση Πελάτη")));
        QVERIFY(general.endsWith(QStringLiteral("F11: Σειριακοί Αριθμοί\nCtrl+L: Επιλογή Παρτίδας")));
        QVERIFY(!general.contains(QStringLiteral("F2:")) && !general.contains(QStringLiteral("F6:")));
        for (int program : {2, 3}) {
            const QString optical = entryKeysHelp(program);
            // Eleven line breaks make twelve lines: F1 to F11 and Ctrl+L, with no break after the
            // last one.
            QCOMPARE(optical.count(QLatin1Char('\n')), 11);
            QVERIFY(optical.contains(QStringLiteral("F4: Δημιουργία Φακών Επαφής\nF5: Επιλογή\nF6: Πίνακας Εισαγωγής Προϊόντων\nF7:")));
        }
        // An unknown edition gets an empty text instead of falling back to another edition's keys.
        QCOMPARE(entryKeysHelp(4), QString());
    }

    // The price is the percentage of the net value with its sign turned. For 2,5 % of 80.10 that
    // is 2.0025, rounded to 2.00 and stored as -2.00. A parameter that is not a number counts as 0
    // %, so it switches the tax off instead of failing.
    void taxLine_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("price");
        QTest::newRow("20 % of 100") << "20" << "100.00" << "-20.00";
        QTest::newRow("comma percentage") << "2,5" << "80.10" << "-2.00";
        // 10 % of 0.05 is exactly 0.005, which goes to 0.01 before or after the sign is turned.
        // Rounding towards zero or towards plus infinity would give 0.00.
        QTest::newRow("half cent away from zero") << "10" << "0.05" << "-0.01";
        QTest::newRow("empty is off") << "" << "100.00" << "0.00";
        QTest::newRow("text is off") << "abc" << "100.00" << "0.00";
    }

    void taxLine()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, net);
        QFETCH(QString, price);
        const Money pct = taxPercentageOf(parameter);
        QCOMPARE(taxLinePrice(Money::fromString(net), pct), Money::fromString(price));
    }

    // One of the two amounts is typed and the others follow from it, each to the cent. In every
    // row net plus VAT equals the final amount, and that must stay true after rounding.
    void chargeAmounts_data()
    {
        QTest::addColumn<bool>("fromNet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("final");
        QTest::newRow("net 10 at 24") << true << "10" << "24" << "10.00" << "2.40" << "12.40";
        QTest::newRow("final 12.40 at 24") << false << "12.40" << "24" << "10.00" << "2.40" << "12.40";
        // 10.00 / 1.24 is 8.0645, so net is 8.06. VAT must then be 1.94 to make up the typed
        // amount: 24 % of the rounded net would be 1.93 and the line would add up to 9.99.
        QTest::newRow("final 10.00 at 24") << false << "10.00" << "24" << "8.06" << "1.94" << "10.00";
        QTest::newRow("net 0.125 at 0") << true << "0.125" << "0" << "0.13" << "0.00" << "0.13";
        // The typed net is itself rounded first, 0.105 to 0.11. VAT of 0.0143 becomes 0.01 and the
        // final amount is the sum of the two rounded values, 0.12.
        QTest::newRow("net 0.105 at 13") << true << "0.105" << "13" << "0.11" << "0.01" << "0.12";
        QTest::newRow("final 1 at 13") << false << "1" << "13" << "0.88" << "0.12" << "1.00";
    }

    void chargeAmounts()
    {
        QFETCH(bool, fromNet);
        QFETCH(QString, typed);
        QFETCH(QString, percentage);
        QFETCH(QString, net);
        QFETCH(QString, vat);
        QFETCH(QString, final);
        const Money v = Money::fromString(typed), p = Money::fromString(percentage);
        // The flag picks the direction, so the typed text is read as a net amount in some rows and
        // as a final amount in others.
        const ChargeAmounts a = fromNet ? chargeFromNet(v, p) : chargeFromFinal(v, p);
        QCOMPARE(a.net, Money::fromString(net));
        QCOMPARE(a.vat, Money::fromString(vat));
        QCOMPARE(a.final, Money::fromString(final));
    }
};

QTEST_GUILESS_MAIN(TestEntryCommands)
#include "tst_entry_commands.moc"
