// The card's model without widgets: the code button and the code taken at store, the
// registry reply filling the record, the tax-number warning by region.
#include "core/model/session/Session.h"
#include "parties/model/CustomerCard.h"
#include "parties/model/TaxRegistry.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using parties::CustomerCard;

// Drives CustomerCard directly against a test database and compares what the card holds in memory
// with what has reached the tables. Qt Test runs initTestCase first; it creates the database, one
// company and the session that the other tests read. The code-button test takes a card through new
// record, typed code, button and store, reading the prefix counter between the steps. The registry
// test feeds applyRegistry a hand-built reply and a callback that plays the user's answer, then
// checks the record against Doy and Jobs. Rows share the database, so each works with codes of its
// own.
class TestCustomerCard : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    Session m_session;
    Database &db() { return m_tdb->db(); }

    // A null value turns into 0 in toLongLong, so an expected 0 cannot tell a null counter from
    // one that stands at zero.
    qint64 lastUsed(const QString &prefix)
    {
        return db().scalar(QStringLiteral("SELECT CodePrefix_LastUsed FROM codesPrefixes WHERE CodePrefix_BeginWith = :p AND CodePrefix_Company_ID = :c"),
                           {{QStringLiteral("p"), prefix}, {QStringLiteral("c"), m_a.company}})
            .toLongLong();
    }

    qint64 party(const QString &code, const QString &lastname)
    {
        return test::addParty(db(), m_a.company, m_a.shop1, 1,
                              {{QStringLiteral("Customer_Code"), code}, {QStringLiteral("Customer_Lastname"), lastname}});
    }

    // A reply of the registry as LookupAfmAtGsis lays it out; `activities` are (description, code).
    static QStringList reply(const QString &doyName, const QString &doyCode, const QList<QPair<QString, QString>> &activities)
    {
        // The list starts with FirstActivity empty strings so the fixed fields can be set by
        // index. operator[] does not grow a list, so a shorter one would be indexed out of range.
        QStringList r(parties::AfmReply::FirstActivity);
        r[parties::AfmReply::Afm] = QStringLiteral("094014201");
        r[parties::AfmReply::PostalAddressNo] = QStringLiteral("12");
        r[parties::AfmReply::DoyDescr] = doyName;
        r[parties::AfmReply::Doy] = doyCode;
        r[parties::AfmReply::Onomasia] = QStringLiteral("ΕΜΠΟΡΙΚΗ ΑΕ");
        r[parties::AfmReply::PostalAddress] = QStringLiteral("ΚΟΡΙΝΘΟΥ");
        r[parties::AfmReply::CommerTitle] = QStringLiteral("ΕΜΠΟΡΙΚΗ");
        r[parties::AfmReply::PostalAreaDescription] = QStringLiteral("ΠΑΤΡΑ");
        r[parties::AfmReply::PostalZipCode] = QStringLiteral("26221");
        // Appending puts the first pair at FirstActivity and FirstActivity + 1, the next at + 2
        // and + 3. With no activities the reply stays exactly FirstActivity long.
        for (const auto &a : activities)
            r << a.first << a.second;
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        test::grantFormRights(db(), m_a.user, QStringLiteral("Customers_Edit_Form"),
                              {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        m_session.Region = QStringLiteral("1");
    }

    // The code button asks the numbering of the typed prefix; storing takes that code once.
    void codeButtonNumbersByTheTypedPrefix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("shown");
        // The typed number does not survive: ΠΕΛ-9 asks for the next number of ΠΕΛ, which is 1
        // while nothing is taken, shown with four digits. Each row has its own prefix, so its
        // counter is not moved by another row.
        QTest::newRow("prefix before a dash") << "ΠΕΛ-9" << "ΠΕΛ" << "ΠΕΛ-0001";
        QTest::newRow("prefix before a dot") << "ΧΟΝ.33" << "ΧΟΝ" << "ΧΟΝ-0001";
        // Cutting ΛΙΑ-1.2 at the dot would give the prefix ΛΙΑ-1; the expected ΛΙΑ shows that the
        // dash decides.
        QTest::newRow("a dash wins over a dot") << "ΛΙΑ-1.2" << "ΛΙΑ" << "ΛΙΑ-0001";
    }
    void codeButtonNumbersByTheTypedPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, prefix);
        QFETCH(QString, shown);
        CustomerCard card(db(), m_session, 1);
        card.loadParameters();
        card.addNew();
        card.setValue(QStringLiteral("Customer_Code"), typed);
        QVERIFY(card.codeButton());
        QVERIFY(card.Has_clicked);
        QCOMPARE(card.value(QStringLiteral("Customer_Code")).toString(), shown);
        QCOMPARE(card.Temporary_Return_Code, shown);
        QCOMPARE(lastUsed(prefix), 0); // only shown, not taken
        card.setValue(QStringLiteral("Customer_Lastname"), QStringLiteral("Αριθμημένος"));
        // store() reports through bigText: empty means success, while a refusal carries its
        // message, as in codeButtonNeedsAnOpenRecord.
        QCOMPARE(card.store().bigText, QString());
        QCOMPARE(card.value(QStringLiteral("Customer_Code")).toString(), shown);
        QCOMPARE(lastUsed(prefix), 1);
        // Editing it again without the button never touches the numbering.
        CustomerCard again(db(), m_session, 1);
        QVERIFY(again.load(card.customerId()));
        again.setValue(QStringLiteral("Customer_City"), QStringLiteral("Πάτρα"));
        QCOMPARE(again.store().bigText, QString());
        QCOMPARE(lastUsed(prefix), 1);
        QCOMPARE(again.value(QStringLiteral("Customer_Code")).toString(), shown);
    }

    void codeButtonNeedsAnOpenRecord()
    {
        CustomerCard card(db(), m_session, 1);
        QVERIFY(!card.codeButton());
        QVERIFY(!card.Has_clicked);
        QCOMPARE(card.store().bigText, QStringLiteral("Δεν έχετε επιλέξει πελάτη"));
    }

    void registryReplyFillsTheRecord_data()
    {
        QTest::addColumn<bool>("answer"); // to "register it?"
        QTest::addColumn<bool>("withActivity");
        // One question for the office and one for the profession, so 2 with an activity and 1
        // without. Declining the first does not skip the second.
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("doySet");
        QTest::addColumn<bool>("jobSet");
        QTest::newRow("unknown office and profession registered") << true << true << 2 << true << true;
        QTest::newRow("unknown ones declined: nothing registered") << false << true << 2 << false << false;
        QTest::newRow("no activity: the profession is left alone") << true << false << 1 << true << false;
    }
    void registryReplyFillsTheRecord()
    {
        QFETCH(bool, answer);
        QFETCH(bool, withActivity);
        QFETCH(int, questions);
        QFETCH(bool, doySet);
        QFETCH(bool, jobSet);
        // Codes of this row only, so that each row starts with neither registered.
        const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())) % 100000);
        // The tag is a remainder below 100000, so it adds at most five digits to the office,
        // profession and customer codes.
        const QString doyCode = QStringLiteral("D") + tag, jobCode = QStringLiteral("J") + tag;
        const qint64 id = party(QStringLiteral("ΓΓ-") + tag, QStringLiteral("Παλιό όνομα"));
        CustomerCard card(db(), m_session, 1);
        QVERIFY(card.load(id));
        // The profession is emptied first, so that a value the party was created with cannot pass
        // for a result of the lookup. Left alone, it reads as 0 below.
        card.setValue(QStringLiteral("Customer_job_id"), QVariant(QMetaType(QMetaType::Int)));
        QStringList asked;
        auto ask = [&](const QString &q) {
            asked << q;
            return answer;
        };
        const QList<QPair<QString, QString>> activities{{QStringLiteral("ΕΜΠΟΡΙΟ ΕΙΔΩΝ"), jobCode}};
        card.applyRegistry(reply(QStringLiteral("Δ.Ο.Υ. ΠΑΤΡΩΝ"), doyCode, withActivity ? activities : QList<QPair<QString, QString>>{}), ask);
        QCOMPARE(asked.size(), questions);
        QCOMPARE(asked.first(), QStringLiteral("Η ΔΟΥ Δ.Ο.Υ. ΠΑΤΡΩΝ (") + doyCode + QStringLiteral(") δεν είναι καταχωρημένη, θα θέλατε να την καταχωρήσετε;"));
        if (withActivity)
            QCOMPARE(asked.at(1), QStringLiteral("Το Επάγγελμα ΕΜΠΟΡΙΟ ΕΙΔΩΝ (") + jobCode + QStringLiteral(") δεν είναι καταχωρημένο, θα θέλατε να το καταχωρήσετε;"));
        QCOMPARE(card.value(QStringLiteral("Customer_Lastname")).toString(), QStringLiteral("ΕΜΠΟΡΙΚΗ ΑΕ"));
        QCOMPARE(card.value(QStringLiteral("Customer_Firstname")).toString(), QStringLiteral("ΕΜΠΟΡΙΚΗ"));
        QCOMPARE(card.value(QStringLiteral("Customer_Zipcode")).toString(), QStringLiteral("26221"));
        QCOMPARE(card.state(), CustomerCard::State::Editing);
        // MIN over no rows is null and reads as 0. One query therefore tells whether the office
        // was registered and which id the record must hold, 0 matching a declined office.
        const qint64 doy = db().scalar(QStringLiteral("SELECT MIN(doy_id) FROM Doy WHERE doy_title = :t"),
                                       {{QStringLiteral("t"), QStringLiteral("Δ.Ο.Υ. ΠΑΤΡΩΝ (") + doyCode + u')'}})
                               .toLongLong();
        QCOMPARE(doy > 0, doySet);
        QCOMPARE(card.value(QStringLiteral("Customer_doy_id")).toLongLong(), doy);
        // Matches the end of the title alone: for the code J123 the pattern is %(J123), whatever
        // description stands before it.
        const qint64 job = db().scalar(QStringLiteral("SELECT MIN(job_id) FROM Jobs WHERE job_title LIKE :t"),
                                       {{QStringLiteral("t"), QStringLiteral("%(") + jobCode + u')'}})
                               .toLongLong();
        QCOMPARE(job > 0, jobSet);
        QCOMPARE(card.value(QStringLiteral("Customer_job_id")).toLongLong(), job);
        // The record is not stored by the lookup.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_Lastname FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), id}}).toString(),
                 QStringLiteral("Παλιό όνομα"));
        if (!doySet)
            return;
        // A second lookup finds the office by its code in parentheses and registers nothing.
        const qint64 offices = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Doy")).toLongLong();
        asked.clear();
        CustomerCard second(db(), m_session, 1);
        QVERIFY(second.load(id));
        // The name differs and has parentheses of its own, while the code is the same. A match by
        // name would miss the office and ask again.
        second.applyRegistry(reply(QStringLiteral("ΠΑΤΡΩΝ (νέο όνομα)"), doyCode, {}), ask);
        QCOMPARE(asked, QStringList());
        QCOMPARE(second.value(QStringLiteral("Customer_doy_id")).toLongLong(), doy);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Doy")).toLongLong(), offices);
    }

    void registryErrorAndNotConfiguredTexts()
    {
        QStringList r = reply(QStringLiteral("x"), QStringLiteral("1"), {});
        QCOMPARE(CustomerCard::registryErrorText(r), QString());
        r[parties::AfmReply::ErrorDescr] = QStringLiteral("Ο ΑΦΜ δεν υπάρχει");
        r[parties::AfmReply::ErrorCode] = QStringLiteral("RG_WS_PUBLIC_AFM_CALLED_BY_NOT_FOUND");
        QCOMPARE(CustomerCard::registryErrorText(r), QStringLiteral("RG_WS_PUBLIC_AFM_CALLED_BY_NOT_FOUND\nΟ ΑΦΜ δεν υπάρχει"));
        QVERIFY(CustomerCard::registryNotConfiguredText().startsWith(
            QStringLiteral("Η χρήση της λειτουργίας Εύρεσης Βασικών στοιχείων για νομικά πρόσωπα, νομικές οντότητες\n")));
    }

    void taxNumberWarningOnlyInRegionOne_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("afm");
        QTest::addColumn<QString>("warning");
        // The numbers differ in the check digit alone. For 09401420 the weights 256 down to 2 give
        // 1152 + 256 + 16 + 32 + 8 = 1464, which leaves 1 modulo 11, so the ninth digit has to be
        // 1 and not 2.
        QTest::newRow("region 1, wrong check digit") << "1" << "094014202" << "Το Α.Φ.Μ. δεν είναι έγκυρο.";
        QTest::newRow("region 1, valid number") << "1" << "094014201" << "";
        QTest::newRow("region 2, wrong check digit") << "2" << "094014202" << "";
    }
    void taxNumberWarningOnlyInRegionOne()
    {
        QFETCH(QString, region);
        QFETCH(QString, afm);
        QFETCH(QString, warning);
        Session session = m_session;
        session.Region = region;
        CustomerCard card(db(), session, 1);
        QCOMPARE(card.afmWarning(afm), warning);
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerCard)
#include "tdb_customer_card.moc"
