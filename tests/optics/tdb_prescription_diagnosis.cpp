// The diagnosis texts on both engines: composed by the one rule whenever a prescription is
// stored (Greek and English words, the Opsys distance, a sun section without its row, no
// section at all), and rebuilt by the repair, which needs its right, reaches only the
// acting user's company's prescriptions and says how many it rewrote.
#include "database/DbError.h"
#include "database/ProcedureRight.h"
#include "optics/procedures/DiagnosisRebuild.h"
#include "optics/procedures/PrescriptionStore.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Decodes the literal's bytes as UTF-8, so the Greek words compared below come out the same
// whatever the system locale is.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// The tests share one database and run in the order they are declared, so rows stored by one are
// still there for the next. A test therefore either looks at the id it has just stored or counts
// the rows first and compares against that count.
class TestPrescriptionDiagnosis : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Company A's user does the storing and most of the repairing. Company B is there to hold a
    // prescription that A's repair must leave alone.
    CompanyFixture m_a, m_b;
    qint64 m_party = 0, m_partyB = 0;

    // Dereferences m_tdb, so nothing may call it before initTestCase has created the database.
    Database &db() { return m_tdb->db(); }

    // Sets the Region value of one user. In the data rows below, "1" goes with Greek words and "2"
    // with English ones.
    void setRegion(qint64 company, qint64 user, const QString &value)
    {
        // Deleting before the insert leaves the user with one Region row however often this runs,
        // once for each data row and again at the end of it.
        db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = 'Region'"),
                  {{QStringLiteral("u"), user}});
        // The company's own Region row is written on the first call for that company; the count
        // keeps later calls from adding a second.
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM Parameters WHERE parameter_company_id = :c AND parameter_code = 'Region'"),
                        {{QStringLiteral("c"), company}})
                .toInt()
            == 0)
            db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1)"
                                     " VALUES (:c, 'user', 'Region', '1')"),
                      {{QStringLiteral("c"), company}});
        // The value asked for goes to the user's row; the company's row keeps its '1' whatever
        // region is being tested.
        db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                 " Security_UserParameter_Value1) VALUES (:u, 'Region', :v)"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("v"), value}});
    }

    // Stores a new prescription and returns its id. The date is set after the caller's columns are
    // copied, so it replaces any date they carry. Prescription_ID 0 asks for a new row, and the id
    // comes back in the @New_Prescription_ID output. A refusal is only logged here, so the calling
    // test has to notice it through the id or the texts.
    qint64 store(qint64 user, qint64 customer, const QVariantMap &columns, const QVariantMap &sun = {})
    {
        QVariantMap row = columns;
        row.insert(QStringLiteral("customerprescription_date"), QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
        const ProcResult r = proc::StorePrescription(db(), {.User_ID = user, .Customer_ID = customer, .Prescription_ID = 0, .RowVersion = 0,
                                                             .Prescription = row, .Sun = sun, .Money = {}});
        if (r.returnValue != parties::PrescriptionDone)
            qWarning() << "store refused" << r.returnValue;
        return r.output(QStringLiteral("@New_Prescription_ID")).toLongLong();
    }
    // Returns the diagnosis first and the memo second, read straight from the table. An id that is
    // not found gives two empty strings.
    QPair<QString, QString> texts(qint64 id)
    {
        QSqlQuery &q = db().exec(QStringLiteral("SELECT customerprescription_Diagnwsh, customerprescription_DiagnwshMemo FROM CustomersPrescriptions"
                                                " WHERE CustomerPrescription_id = :id"),
                                 {{QStringLiteral("id"), id}});
        QPair<QString, QString> out;
        if (q.next())
            out = {q.value(0).toString(), q.value(1).toString()};
        // The query is a reference handed out by the database, not a local object. Both values are
        // copied out first, then the result set is released so that it does not stay open behind
        // the next statement.
        q.finish();
        return out;
    }

private slots:
    // The order matters: the database comes first because db() needs it, then the companies,
    // because each customer is added with its company's id and shop.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Οφθαλμού")}});
        m_partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Άλλη")}});
    }

    // Both texts start with a space. Each active section then adds its word and "/ " to the
    // diagnosis, and its memo and "/  ", with two spaces, to the memo text. Distance and near give
    // " Μακράν/ Πλησίον/ " and " σ-makran/  σ-plhsion/  ".
    void storeComposesTheTexts_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QString>("opsys");
        QTest::addColumn<bool>("sunRow");
        QTest::addColumn<QString>("diagnosis");
        QTest::addColumn<QString>("memo");
        const QStringList all{QStringLiteral("makran"), QStringLiteral("mesaia"), QStringLiteral("plhsion"), QStringLiteral("polyestiaka"),
                              QStringLiteral("fakoi"), QStringLiteral("sun")};
        // Near is listed before distance on purpose: the texts must still come out with distance
        // first, in the rule's order and not the caller's.
        QTest::newRow("greek distance and near") << "1" << QStringList{QStringLiteral("plhsion"), QStringLiteral("makran")} << QString() << false
                                                 << s(" Μακράν/ Πλησίον/ ") << s(" σ-makran/  σ-plhsion/  ");
        QTest::newRow("greek all six") << "1" << all << QString() << true << s(" Μακράν/ Μεσαία/ Πλησίον/ Πολυεστιακά/ Φακοί Επαφής/ Ηλίου/ ")
                                       << s(" σ-makran/  σ-mesaia/  σ-plhsion/  σ-polyestiaka/  σ-fakoi/  σ-sun/  ");
        QTest::newRow("english all six") << "2" << all << QString() << true << s(" Far/ Medium/ Near/ Multifocal/ Contact Lenses/ Sunglasses/ ")
                                         << s(" σ-makran/  σ-mesaia/  σ-plhsion/  σ-polyestiaka/  σ-fakoi/  σ-sun/  ");
        // A filled Opsys code replaces the word for distance and nothing else: the contact lenses
        // keep their word, and the memo text still holds the distance memo.
        QTest::newRow("opsys distance") << "1" << QStringList{QStringLiteral("makran"), QStringLiteral("fakoi")} << "J-100" << false
                                        << s(" Opsys/ Φακοί Επαφής/ ") << s(" σ-makran/  σ-fakoi/  ");
        QTest::newRow("opsys english") << "2" << QStringList{QStringLiteral("makran")} << "J-100" << false << s(" Opsys/ ") << s(" σ-makran/  ");
        // The code is filled here too, but distance is not active, so the word Opsys must not
        // appear at all.
        QTest::newRow("opsys without distance") << "1" << QStringList{QStringLiteral("plhsion")} << "J-100" << false << s(" Πλησίον/ ")
                                                << s(" σ-plhsion/  ");
        // The active flag alone brings the word Ηλίου. With no sun row there is no memo to add, so
        // only its separator follows the leading space, giving " /  ".
        QTest::newRow("sun without a row") << "1" << QStringList{QStringLiteral("sun")} << QString() << false << s(" Ηλίου/ ") << s(" /  ");
        // A sun row is passed here although the sun flag is 0, so its memo must stay out and both
        // texts shrink to the single leading space.
        QTest::newRow("no section") << "1" << QStringList{} << QString() << true << s(" ") << s(" ");
        // Region "7" is neither of the two values used above, and the Greek word is expected for
        // it.
        QTest::newRow("unknown region reads greek") << "7" << QStringList{QStringLiteral("mesaia")} << QString() << false << s(" Μεσαία/ ")
                                                    << s(" σ-mesaia/  ");
    }

    // The region is set before the store because the texts are composed during the store, in the
    // language that holds at that moment.
    void storeComposesTheTexts()
    {
        QFETCH(QString, region);
        QFETCH(QStringList, active);
        QFETCH(QString, opsys);
        QFETCH(bool, sunRow);
        QFETCH(QString, diagnosis);
        QFETCH(QString, memo);
        setRegion(m_a.company, m_a.user, region);
        QVariantMap row{{QStringLiteral("customerprescription_opsysCode"), opsys}};
        // Each section gets a flag, 0 included, and each except sun gets a memo even when it is
        // inactive. A rule that took memos without looking at the flags would then add extra text
        // and fail the comparison.
        for (const char *section : {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi", "sun"}) {
            const QString name = QString::fromLatin1(section);
            row.insert(QStringLiteral("customerprescription_%1_active").arg(name), active.contains(name) ? 1 : 0);
            // The sun memo is not a column of this row; it travels in the separate Sun map built
            // below.
            if (name != QLatin1String("sun"))
                row.insert(QStringLiteral("customerprescription_%1_memo").arg(name), s("σ-") + name);
        }
        // What a caller writes into the texts is not kept: the rule composes them.
        row.insert(QStringLiteral("customerprescription_Diagnwsh"), s("παλιό"));
        // An empty map stands for a prescription without a sun row, which is what the "sun without
        // a row" case needs.
        const QVariantMap sun = sunRow ? QVariantMap{{QStringLiteral("CustomerPrescriptionSun_memo_Sun"), s("σ-sun")}} : QVariantMap();
        const qint64 id = store(m_a.user, m_party, row, sun);
        QVERIFY(id > 0);
        const auto [gotDiagnosis, gotMemo] = texts(id);
        QCOMPARE(gotDiagnosis, diagnosis);
        QCOMPARE(gotMemo, memo);
        // Later tests store as the same user and expect Greek words without setting a region
        // themselves, so the value goes back to "1".
        setRegion(m_a.company, m_a.user, QStringLiteral("1"));
    }

    // A later store follows the sections as they are now.
    void aChangedSectionRewritesTheTexts()
    {
        // Only the distance flag is passed; the sections left out add nothing to the text.
        const qint64 id = store(m_a.user, m_party, {{QStringLiteral("customerprescription_makran_active"), 1}});
        QCOMPARE(texts(id).first, s(" Μακράν/ "));
        // Passing the existing id makes this a change of the same prescription, and RowVersion 1
        // is accepted for one that has been stored once. Both flags are sent, so distance goes off
        // as near comes on, and the old word must disappear rather than stay beside the new one.
        const ProcResult r = proc::StorePrescription(db(), {.User_ID = m_a.user, .Customer_ID = m_party, .Prescription_ID = id, .RowVersion = 1,
                                                             .Prescription = QVariantMap{{QStringLiteral("customerprescription_makran_active"), 0},
                                                                                         {QStringLiteral("customerprescription_plhsion_active"), 1}},
                                                             .Sun = {}, .Money = {}});
        QCOMPARE(r.returnValue, int(parties::PrescriptionDone));
        QCOMPARE(texts(id).first, s(" Πλησίον/ "));
    }

    // The clerk may create and store prescriptions, which must not be enough for the repair. The
    // same call is made twice, before and after the extra right is granted, so the right is the
    // only thing that differs.
    void repairNeedsItsRight()
    {
        const qint64 user = insertId(db(),
                                     QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                                    " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'clerk', 'x', :s, :s)"
                                                    " RETURNING Security_User_id"),
                                     {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}});
        grantFormRights(db(), user, parties::prescriptionFormName(), {QStringLiteral("New"), QStringLiteral("Store")});
        // Stored by company A's user; the clerk only runs the repair. No Region is set for the
        // clerk in this test, and the rebuilt word is still expected in Greek.
        const qint64 id = store(m_a.user, m_party, {{QStringLiteral("customerprescription_makran_active"), 1}});
        // Written directly to the table, past the store and its rule. The rule cannot compose 'x',
        // so finding it later shows that the refused repair wrote nothing.
        db().exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_Diagnwsh = 'x' WHERE CustomerPrescription_id = :id"),
                  {{QStringLiteral("id"), id}});
        try {
            proc::CreateDiagnwsh(db(), {.User_id = user, .Rewritten = {}});
            // Reached only when no error was thrown; QFAIL ends the test there.
            QFAIL("the repair ran without its right");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), RightRefused);
        }
        QCOMPARE(texts(id).first, QStringLiteral("x"));
        grantFormRights(db(), user, parties::prescriptionFormName(), {QStringLiteral("CreateDiagnwsh")});
        const ProcResult r = proc::CreateDiagnwsh(db(), {.User_id = user, .Rewritten = {}});
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(texts(id).first, s(" Μακράν/ "));
    }

    // The repair rewrites every prescription of the company's customers, and none of the
    // other company's; it deletes nothing.
    void repairKeepsToTheCompany()
    {
        // Gives company B a prescription of its own. Without it, all - ours would be 0 and the
        // checks on the other company would hold with nothing to protect.
        store(m_b.user, m_partyB, {{QStringLiteral("customerprescription_sun_active"), 1}});
        // There is no WHERE, so the rows of both companies are marked. A row that still reads
        // 'πριν' after the repair was not rewritten.
        db().exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_Diagnwsh = 'πριν', customerprescription_DiagnwshMemo = 'πριν'"));
        // The prescriptions this class stores for company A all belong to m_party, so counting
        // that customer's rows gives the number the repair should report.
        const qint64 ours = db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE CustomerPrescription_customer_id = :c"),
                                        {{QStringLiteral("c"), m_party}})
                                .toLongLong();
        const qint64 all = db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")).toLongLong();
        QVERIFY(ours > 0);
        const ProcResult r = proc::CreateDiagnwsh(db(), {.User_id = m_a.user, .Rewritten = {}});
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(r.output(QStringLiteral("@Rewritten")).toLongLong(), ours);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")).toLongLong(), all);
        // In a full run company A has 9 + 1 + 1 = 11 prescriptions from the tests above and
        // company B has 1, so 12 - 11 = 1 row must still carry the mark.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE customerprescription_Diagnwsh = 'πριν'")).toLongLong(),
                 all - ours);
        // The count above does not say whose rows were spared. The join to the customers shows
        // that they are company B's, and this time it is the memo text that is checked.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions p JOIN Customers c ON c.Customer_id = p.CustomerPrescription_customer_id"
                                            " WHERE c.Customer_Company_ID = :b AND p.customerprescription_DiagnwshMemo = 'πριν'"),
                             {{QStringLiteral("b"), m_b.company}})
                     .toLongLong(),
                 all - ours);
    }

    void cleanupTestCase() { m_tdb.reset(); }
};

// The generated moc file is included below because a class with Q_OBJECT is declared in this .cpp;
// it has to come after the class, whose definition it needs.
KOVIRA_DB_TEST_MAIN(TestPrescriptionDiagnosis)
#include "tdb_prescription_diagnosis.moc"
