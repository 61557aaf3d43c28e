// The cheque card's rules without a database: the total with interest, the enabling of its
// commands, the party kinds and the hand-over to a party movement.
#include "finance/model/ChequeCard.h"
#include "finance/model/MasterCard.h"

#include <QTest>

using namespace kovira;
using namespace kovira::finance;

namespace {
// Takes the literal's bytes as UTF-8, so the source must stay saved in UTF-8. The parentheses
// matter in every use: u8("…") calls this function, while u8"…" without them is a C++ literal
// prefix of another type.
QString u8(const char *t) { return QString::fromUtf8(t); }
}

// Qt Test pairs the slots by name: total_data() fills a table and total() then runs once for each
// of its rows, fetching the columns by their names. A renamed slot or column has to be renamed on
// both sides.
class TestChequeCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void total_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("interest");
        QTest::addColumn<QString>("total");
        // 5 % of 200 is 10, so the total is 210.00.
        QTest::newRow("200 at 5 %") << QVariant(QStringLiteral("200")) << QVariant(QStringLiteral("5")) << QStringLiteral("210.00");
        QTest::newRow("interest 0 keeps the value") << QVariant(QStringLiteral("200")) << QVariant(QStringLiteral("0")) << QStringLiteral("200.00");
        // An invalid QVariant stands for an interest that was not given; it has to act like 0 and
        // not void the total.
        QTest::newRow("no interest keeps the value") << QVariant(QStringLiteral("199.99")) << QVariant() << QStringLiteral("199.99");
        // 2.5 % of 100.10 is 2.5025, which makes 102.6025 and shows as 102.60 with two places.
        QTest::newRow("cents stay exact") << QVariant(QStringLiteral("100.10")) << QVariant(QStringLiteral("2.5")) << QStringLiteral("102.60");
    }
    void total()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, interest);
        QFETCH(QString, total);
        QCOMPARE(chequeTotal(value, interest).toString(2), total);
    }

    // requested × right × offline × state: new, delete and store follow all three,
    // refresh its request alone.
    void enabling_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("expected"); // new, delete, refresh, store
        const QList<std::pair<CardState, const char *>> states{{CardState::Empty, "empty"},
                                                               {CardState::New, "new"},
                                                               {CardState::Browsing, "browsing"},
                                                               {CardState::Editing, "editing"}};
        // One digit for each command, in the order new, delete, refresh, store, before rights and
        // connection count. An empty card offers new alone, a new one store alone, and the two
        // other states offer all four.
        const QHash<int, QString> requested{{int(CardState::Empty), QStringLiteral("1000")},
                                            {int(CardState::New), QStringLiteral("0001")},
                                            {int(CardState::Browsing), QStringLiteral("1111")},
                                            {int(CardState::Editing), QStringLiteral("1111")}};
        for (const auto &[state, name] : states)
            for (bool granted : {true, false})
                for (bool offline : {false, true}) {
                    QString e = requested.value(int(state));
                    // Positions 0, 1 and 3 are new, delete and store; position 2, refresh, is left
                    // as requested. So a refused or offline "1111" becomes "0010", and "1000"
                    // becomes "0000".
                    if (!granted || offline)
                        for (int i : {0, 1, 3})
                            e[i] = u'0';
                    QTest::addRow("%s %s %s", name, granted ? "granted" : "refused", offline ? "offline" : "online")
                        << int(state) << granted << offline << e;
                }
    }
    void enabling()
    {
        QFETCH(int, state);
        QFETCH(bool, granted);
        QFETCH(bool, offline);
        QFETCH(QString, expected);
        FormRights rights;
        // The three rights move together here to keep the table small; rightsSeparately() checks
        // that each command follows its own right.
        rights.Security_New = rights.Security_Delete = rights.Security_Store = granted;
        const CardCommands c = enabledCommands(CardState(state), rights, offline);
        // int() turns each flag into 0 or 1, so the joined text lines up digit by digit with the
        // expected string. The order here must stay that of the table.
        const QString got = QString::number(int(c.addNew)) + QString::number(int(c.remove)) + QString::number(int(c.refresh))
            + QString::number(int(c.store));
        QCOMPARE(got, expected);
    }

    // Grants delete alone, in a state that requests all four commands and while online, so a
    // command that is off can be off only for its missing right. The rights not set here must
    // therefore start as refused.
    void rightsSeparately()
    {
        FormRights rights;
        rights.Security_Delete = true;
        const CardCommands c = enabledCommands(CardState::Browsing, rights, false);
        QVERIFY(!c.addNew);
        QVERIFY(c.remove);
        QVERIFY(!c.store);
        QVERIFY(c.refresh);
    }

    // The item numbers are cast to PartyItem in partyKinds(), so the rows depend on the order of
    // that enum: a value inserted in front would shift what each row tests.
    void partyKinds_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("card us") << 0 << true << true << false << u8("Εμάς") << 0;
        // Customer and supplier can be edited and get no fixed text, and their kind is the item's
        // own number.
        QTest::newRow("card customer") << 1 << true << false << true << QString() << 1;
        QTest::newRow("card supplier") << 2 << true << false << true << QString() << 2;
        // A third party shares kind 0 and the read-only field with "us", but its field stays
        // enabled on the card.
        QTest::newRow("card third") << 3 << true << true << true << u8("Τρίτο") << 0;
        // The same item as the first row with the card flag off: the text and the read-only state
        // stay, and just the enabling changes.
        QTest::newRow("register us stays enabled") << 0 << false << true << true << u8("Εμάς") << 0;
    }
    void partyKinds()
    {
        QFETCH(int, item);
        QFETCH(bool, card);
        QFETCH(bool, readOnly);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        QFETCH(int, kind);
        const PartyEdits e = partyEdits(PartyItem(item), card);
        QCOMPARE(e.readOnly, readOnly);
        QCOMPARE(e.enabled, enabled);
        QCOMPARE(e.text, text);
        QCOMPARE(sideKind(PartyItem(item)), kind);
    }

    // Both sides carry id 0, so what differs is the item: "us" on the issuer's side writes its 0,
    // while None on the recipient's side must leave the 44 of the row alone. Code and name are
    // written on either side.
    void storeStampsParties()
    {
        PartySide issuer{PartyItem::Us, 0, u8("Εμάς"), u8("Εμάς")};
        PartySide taker{PartyItem::None, 0, QStringLiteral("S1"), QStringLiteral("Supplier")};
        QVariantMap row{{QStringLiteral("bill_TakenByCustomer_id"), 44}};
        const QVariantMap v = storeValues(row, issuer, taker);
        QCOMPARE(v.value(QStringLiteral("bill_issuedByCustomer_Code")).toString(), u8("Εμάς"));
        QCOMPARE(v.value(QStringLiteral("bill_issuedByCustomer_Lastname")).toString(), u8("Εμάς"));
        QCOMPARE(v.value(QStringLiteral("bill_issuedByCustomer_id")).toLongLong(), 0);
        // No kind chosen on the recipient's side: the id the row had stays.
        QCOMPARE(v.value(QStringLiteral("bill_TakenByCustomer_id")).toLongLong(), 44);
        QCOMPARE(v.value(QStringLiteral("bill_TakenByCustomer_Code")).toString(), QStringLiteral("S1"));
    }

    // The copy is looked up by lower-case keys, and QVariantMap tells case apart, so BILL_NUMBER
    // has to come back as bill_number.
    void lastValuesCopyOnlyFilled()
    {
        const QVariantMap latest{{QStringLiteral("bill_id"), 7},
                                 {QStringLiteral("bill_code"), QStringLiteral("OLD")},
                                 {QStringLiteral("BILL_NUMBER"), QStringLiteral("N-1")},
                                 {QStringLiteral("bill_value"), QStringLiteral("10")},
                                 {QStringLiteral("bill_info"), QVariant()}};
        const QVariantMap copy = lastValuesCopy(latest);
        QCOMPARE(copy.value(QStringLiteral("bill_number")).toString(), QStringLiteral("N-1"));
        QCOMPARE(copy.value(QStringLiteral("bill_value")).toString(), QStringLiteral("10"));
        // The code and the id are filled in the source and still must not be carried over;
        // bill_info is left out for another reason, its value being null.
        QVERIFY(!copy.contains(QStringLiteral("bill_code")));
        QVERIFY(!copy.contains(QStringLiteral("bill_id")));
        QVERIFY(!copy.contains(QStringLiteral("bill_info")));
        QVERIFY(lastValuesCopy({}).isEmpty());
    }
};

// No window or font is needed, so a core application is enough. The .moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestChequeCard)
#include "tst_cheque_card.moc"
