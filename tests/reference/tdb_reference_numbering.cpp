// Numbering under concurrency: codes from templates and prefixes, document counters with
// numbering groups, movement counters; eight writers on their own connections.
#include "database/Procedure.h"
#include "database/Schema.h"
#include "reference/procedures/DocumentNumbering.h"
#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace kovira;
using namespace kovira::test;

namespace {

// Exercises the numbering procedures against a live database: composed codes, document numbers and
// movement numbers. Two small test procedures each take a number and insert a row in the same
// call, so a refused call has to undo both together. The test class creates two companies once,
// and its helpers add code templates and voucher codes for them. One helper runs a procedure from
// eight threads with deliberate refusals, and the tests then check that the committed numbers are
// distinct and run from 1 without a gap. The database lives for the whole run and counters are not
// reset between tests, so tests that expect a fresh series create their own template or code, or
// use a prefix no other test uses.
const QString createTables = QStringLiteral(
    "CREATE TABLE TestCoded (Coded_id {{ID}}, Coded_code VARCHAR(200) NOT NULL UNIQUE);\n"
    "CREATE TABLE TestVouchers (TV_id {{ID}}, TV_code INTEGER NOT NULL, TV_shop INTEGER NOT NULL, TV_number INTEGER NOT NULL,\n"
    "  UNIQUE (TV_code, TV_shop, TV_number));\n");

// A record stored with the code it takes, in one procedure; @Refuse gives up after taking,
// so that code must come back.
KOVIRA_PROCEDURE(TestStoreCoded, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int), in(QStringLiteral("@Code_id"), QMetaType::Int, 0),
                                   in(QStringLiteral("@Prefix"), QMetaType::QString, QString()), in(QStringLiteral("@Refuse"), QMetaType::Int, 0),
                                   out(QStringLiteral("@Code"), QMetaType::QString)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     // The company comes from the user and is not a parameter, so a caller cannot
                     // pair a user with another company's counter here.
                     const qint64 company = reference::userCompany(ctx, user);
                     const auto code = reference::takeCode(ctx, company, user, ctx.integer(QStringLiteral("@Code_id")), ctx.text(QStringLiteral("@Prefix")));
                     // No code could be formed, so the call is refused and nothing is stored. The
                     // value -1 tells this apart from the requested refusal, which returns -2.
                     if (!code)
                         return ctx.refuse(-1);
                     // The UNIQUE constraint on Coded_code makes a duplicate code fail as a
                     // database error, even if a test forgot to compare the codes.
                     ctx.exec(QStringLiteral("INSERT INTO TestCoded (Coded_code) VALUES (:c)"), {{QStringLiteral("c"), *code}});
                     // The refusal comes after both the counter step and the insert, so the
                     // rollback has to undo the two together. Refusing any earlier would not show
                     // that a taken code comes back.
                     if (ctx.integer(QStringLiteral("@Refuse")) == 1)
                         return ctx.refuse(-2);
                     ctx.setOutput(QStringLiteral("@Code"), *code);
                     return 1;
                 });

// A document stored with the number of its code and shop.
KOVIRA_PROCEDURE(TestStoreVoucher, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int), required(QStringLiteral("@VoucherCode_id"), QMetaType::Int),
                                   required(QStringLiteral("@Shop_id"), QMetaType::Int), in(QStringLiteral("@Refuse"), QMetaType::Int, 0),
                                   out(QStringLiteral("@Number"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const qint64 code = ctx.integer(QStringLiteral("@VoucherCode_id"));
                     const qint64 shop = ctx.integer(QStringLiteral("@Shop_id"));
                     const auto n = reference::takeVoucherNumber(ctx, company, user, code, shop);
                     // Without a number the procedure returns 0 and stores no row. This is an
                     // ordinary return, not a refusal, and @Number stays unset.
                     if (!n)
                         return 0;
                     // TV_code, TV_shop and TV_number are unique together, so the same number may
                     // appear under another code or shop but not twice in one series.
                     ctx.exec(QStringLiteral("INSERT INTO TestVouchers (TV_code, TV_shop, TV_number) VALUES (:c, :s, :n)"),
                              {{QStringLiteral("c"), code}, {QStringLiteral("s"), shop}, {QStringLiteral("n"), *n}});
                     // As in TestStoreCoded, the row is already inserted here, so the refusal must
                     // take back both the row and the number.
                     if (ctx.integer(QStringLiteral("@Refuse")) == 1)
                         return ctx.refuse(-2);
                     ctx.setOutput(QStringLiteral("@Number"), *n);
                     return 1;
                 });

} // namespace

// Qt Test runs the private slots, calling each one that has a matching _data slot once per row.
// The slots share one database and the two companies. m_a owns most of the data, while m_b serves
// to show that counters and codes do not cross companies.
class TestReferenceNumbering : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Filled by initTestCase. Ids such as company, user, shop1 and shop2 are read from these and
    // never written as literals, because the database assigns them.
    CompanyFixture m_a, m_b;

    // Valid only after initTestCase has created m_tdb. It is the test's main connection; the
    // threads in hammer open their own.
    Database &db() { return m_tdb->db(); }

    // Each segment is {type, length, optional text}. The type and length must be present because
    // they are read with at(), while a missing text becomes an empty string through value(2).
    // lastUsed is the number already spent, so a template made with 41 gives 42 next.
    qint64 addTemplate(const CompanyFixture &f, const QList<QStringList> &segments, qint64 lastUsed = 0)
    {
        const qint64 id = insertId(db(), QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed)"
                                                        " VALUES (:c, 'T', 3, :l) RETURNING Code_ID"),
                                   {{QStringLiteral("c"), f.company}, {QStringLiteral("l"), lastUsed}});
        // Field order starts at 1 and follows the list, so the order of the segments in the test
        // is their order in the code.
        int order = 1;
        for (const QStringList &s : segments)
            db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType,"
                                     " CodeDetail_FieldLength, CodeDetail_FieldChar) VALUES (:id, :o, :t, :l, :ch)"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("o"), order++},
                       {QStringLiteral("t"), s.at(0)},
                       {QStringLiteral("l"), s.at(1).toInt()},
                       {QStringLiteral("ch"), s.value(2)}});
        return id;
    }

    // Codes of one company that share a non-zero group draw from one sequence per shop; the
    // default 0 leaves the code ungrouped.
    qint64 addVoucherCode(const CompanyFixture &f, int family, const QString &code, int group = 0)
    {
        const qint64 id = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code,"
                                                        " VoucherCode_Group4Numbering) VALUES (:c, :t, :code, :g) RETURNING vouchercode_id"),
                                   {{QStringLiteral("c"), f.company}, {QStringLiteral("t"), family}, {QStringLiteral("code"), code},
                                    {QStringLiteral("g"), group}});
        // Creates the counter row of the new code for each shop of its company, starting at 1.
        // Without this call the tests that read VouchersCodesShops directly would find no row.
        db().call(QStringLiteral("VoucherCodesShops_Update"));
        return id;
    }

    // Type 0 proposes a code and leaves the counter alone, 1 advances the counter, and 2 takes the
    // next code and returns it. A codeId of 0 selects prefix mode, where the prefix names the
    // counter.
    ProcResult returnCode(qint64 user, qint64 codeId, const QString &prefix, int type)
    {
        return db().call(QStringLiteral("Return_Code"), {{QStringLiteral("@User_id"), user},
                                                         {QStringLiteral("@Code_id"), codeId},
                                                         {QStringLiteral("@Code_BeginWith"), prefix},
                                                         {QStringLiteral("@Type"), type}});
    }

    // Runs `perThread` calls on each of eight connections; every tenth call of a writer
    // refuses after taking its number. Returns the committed results' outputs.
    QStringList hammer(const QString &procedure, const Params &params, const QString &output, int perThread, int *refused)
    {
        // The tests repeat this 8 in their expected totals, so a change here must be made there
        // too.
        const int writers = 8;
        QStringList results;
        std::mutex mutex;
        std::atomic<int> refusals{0};
        QStringList errors;
        // The connection is opened inside the worker, so each thread has its own and the calls
        // truly compete for the counter row in the database. The try block surrounds the whole
        // loop, so the first DbError ends that writer.
        auto worker = [&](int) {
            try {
                auto conn = m_tdb->connect();
                for (int i = 0; i < perThread; ++i) {
                    Params p = params;
                    // Indices 9, 19, 29 and so on refuse. With 200 calls per thread that is 20
                    // refusals and 180 commits for each writer.
                    p.insert(QStringLiteral("@Refuse"), i % 10 == 9 ? 1 : 0);
                    const ProcResult r = conn->call(procedure, p);
                    // A rolled-back result is only counted. Its number must not enter the results,
                    // because another writer may be given the same number later.
                    if (r.rolledBack) {
                        ++refusals;
                        continue;
                    }
                    // The lock covers only the append to the shared list, not the database call,
                    // so the mutex does not serialize the writers and hide a race in the
                    // numbering.
                    std::lock_guard lock(mutex);
                    results << r.output(output).toString();
                }
            } catch (const DbError &e) {
                // An exception leaving a thread function would end the process through
                // std::terminate, so the message is kept and reported after the join.
                std::lock_guard lock(mutex);
                errors << e.message();
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < writers; ++t)
            threads.emplace_back(worker, t);
        // Joining every thread comes before errors and results are read, which is why the code
        // below needs no lock.
        for (auto &t : threads)
            t.join();
        if (!errors.isEmpty())
            qWarning("%s", qPrintable(errors.first()));
        *refused = refusals;
        // Any error discards all results. The callers compare the list size with the expected
        // total, so a partly failed run cannot pass as a shorter series.
        return errors.isEmpty() ? results : QStringList();
    }

private Q_SLOTS:
    // Runs once before the tests. The tables are rendered for the engine under test because the
    // {{ID}} column type is a placeholder, and they must exist before the two test procedures are
    // called.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        db().execScript(Schema::render(createTables, int(engineUnderTest())));
        m_a = makeCompany(db(), QStringLiteral("Alpha"), QStringLiteral("A"));
        m_b = makeCompany(db(), QStringLiteral("Beta"), QStringLiteral("B"));
    }

    // Runs before each test and each data row. Only the stored rows are cleared; the counters keep
    // their values, so a row count reflects the current test alone.
    void init()
    {
        db().exec(QStringLiteral("DELETE FROM TestCoded"));
        db().exec(QStringLiteral("DELETE FROM TestVouchers"));
    }

    void templateComposesSegments_data()
    {
        QTest::addColumn<QList<QStringList>>("segments");
        QTest::addColumn<int>("lastUsed");
        QTest::addColumn<QString>("expected"); // empty: no code (NULL)
        // These texts are stored as they are in CodeDetail_FieldType and select how a segment is
        // composed. They are data, so translating or respelling one changes the template.
        const QString text = QStringLiteral("Κείμενο"), num = QStringLiteral("Αυτόματη Αρίθμηση"),
                      bare = QStringLiteral("Αυτόματη Αρίθμηση χωρίς 0"), shop = QStringLiteral("Κωδικός Καταστήματος [Χρήστη]"),
                      ean = QStringLiteral("EAN 8/13 Check Digit");
        // The last used number 41 gives 42, padded with zeros to the segment length 5. The text
        // segment has length 0 and is still written whole.
        QTest::newRow("text and padded number") << QList<QStringList>{{text, "0", "ΠΕΛ-"}, {num, "5"}} << 41 << "ΠΕΛ-00042";
        // The same length 5 adds no zeros with this type: 6 is followed by 7, giving P7.
        QTest::newRow("number without zeros") << QList<QStringList>{{text, "0", "P"}, {bare, "5"}} << 6 << "P7";
        // The shop part is the code of the user's shop, A1. It stays two characters long although
        // the segment length is 3, while the number 1 is padded to 001.
        QTest::newRow("shop code of the user") << QList<QStringList>{{shop, "3"}, {text, "0", "-"}, {num, "3"}} << 0 << "A1-001";
        // The ten typed digits and 93 make the twelve that EAN-13 needs. With weights 1 and 3
        // alternating from the left the sum is 89, and 1 brings it to 90, so the check digit is 1.
        QTest::newRow("EAN-13 check digit") << QList<QStringList>{{text, "0", "4006381333"}, {num, "2"}, {ean, "1"}} << 92 << "4006381333931";
        // Five digits and 07 make the seven that EAN-8 needs. With weights 3 and 1 alternating
        // from the left the sum is 86, so the check digit is 4.
        QTest::newRow("EAN-8 check digit") << QList<QStringList>{{text, "0", "96385"}, {num, "2"}, {ean, "1"}} << 6 << "96385074";
        // 52 and 001 make five digits, which is neither seven nor twelve, so no check digit can be
        // formed and the whole code is NULL.
        QTest::newRow("check digit over a wrong length") << QList<QStringList>{{text, "0", "52"}, {num, "3"}, {ean, "1"}} << 0 << "";
        // After 99 comes 100, which needs three places in a segment of two. The result is no code
        // at all, not a cut or widened number.
        QTest::newRow("number wider than its segment") << QList<QStringList>{{num, "2"}} << 99 << "";
        QTest::newRow("no segments") << QList<QStringList>{} << 0 << "";
    }

    void templateComposesSegments()
    {
        QFETCH(QList<QStringList>, segments);
        QFETCH(int, lastUsed);
        QFETCH(QString, expected);
        const qint64 id = addTemplate(m_a, segments, lastUsed);
        const ProcResult r = returnCode(m_a.user, id, {}, 0);
        const QVariant code = r.output(QStringLiteral("@Code"));
        // The output must be NULL exactly when no code is expected. Comparing strings alone would
        // not do, since a NULL and an empty text both convert to an empty string.
        QCOMPARE(code.isNull(), expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(code.toString(), expected);
        // Proposing never moves the counter.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), id}}).toInt(), lastUsed);
    }

    // The counter starts at 0. Two proposals both show 0001, type 1 spends it, the next proposal
    // shows 0002, type 2 returns and spends that one, and the last proposal shows 0003.
    void proposeThenAdvance()
    {
        const qint64 id = addTemplate(m_a, {{QStringLiteral("Αυτόματη Αρίθμηση"), QStringLiteral("4")}});
        QCOMPARE(returnCode(m_a.user, id, {}, 0).output(QStringLiteral("@Code")).toString(), QStringLiteral("0001"));
        QCOMPARE(returnCode(m_a.user, id, {}, 0).output(QStringLiteral("@Code")).toString(), QStringLiteral("0001"));
        QCOMPARE(returnCode(m_a.user, id, {}, 1).returnValue, 1);
        QCOMPARE(returnCode(m_a.user, id, {}, 0).output(QStringLiteral("@Code")).toString(), QStringLiteral("0002"));
        QCOMPARE(returnCode(m_a.user, id, {}, 2).output(QStringLiteral("@Code")).toString(), QStringLiteral("0002"));
        QCOMPARE(returnCode(m_a.user, id, {}, 0).output(QStringLiteral("@Code")).toString(), QStringLiteral("0003"));
    }

    // Prefix mode adds the dash and four digits itself. Type 2 takes ΠΡ-0001 and type 1 spends 2
    // without returning it, so the next proposal is ΠΡ-0003. The prefix must stay unused by other
    // tests, since its counter outlives this one.
    void prefixModeNumbersPerPrefixAndCompany()
    {
        QCOMPARE(returnCode(m_a.user, 0, QStringLiteral("ΠΡ"), 0).output(QStringLiteral("@Code")).toString(), QStringLiteral("ΠΡ-0001"));
        QCOMPARE(returnCode(m_a.user, 0, QStringLiteral("ΠΡ"), 2).output(QStringLiteral("@Code")).toString(), QStringLiteral("ΠΡ-0001"));
        QCOMPARE(returnCode(m_a.user, 0, QStringLiteral("ΠΡ"), 1).returnValue, 1);
        QCOMPARE(returnCode(m_a.user, 0, QStringLiteral("ΠΡ"), 0).output(QStringLiteral("@Code")).toString(), QStringLiteral("ΠΡ-0003"));
        // The other company's counter of the same prefix is its own.
        QCOMPARE(returnCode(m_b.user, 0, QStringLiteral("ΠΡ"), 0).output(QStringLiteral("@Code")).toString(), QStringLiteral("ΠΡ-0001"));
        // An empty prefix forms no code.
        QVERIFY(returnCode(m_a.user, 0, QString(), 0).output(QStringLiteral("@Code")).isNull());
    }

    // A dash decides the prefix whenever there is one. The dot counts only if the flag is set and
    // no dash is found, so A.B-1 gives A.B and not A.
    void codePrefixOfTypedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("dash") << "ABC-0012" << false << "ABC";
        QTest::newRow("no dash") << "ABC0012" << false << "";
        QTest::newRow("dot ignored") << "AB.12" << false << "";
        QTest::newRow("dot fallback") << "AB.12" << true << "AB";
        QTest::newRow("dash wins over dot") << "A.B-1" << true << "A.B";
    }

    void codePrefixOfTypedCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, dot);
        QFETCH(QString, prefix);
        QCOMPARE(reference::codePrefix(code, dot), prefix);
    }

    // The user belongs to one company and the template to the other. All three types must throw,
    // including the harmless-looking proposal, and the counter must still be 10 afterwards.
    void templateOfAnotherCompanyGivesNothing()
    {
        const qint64 id = addTemplate(m_b, {{QStringLiteral("Αυτόματη Αρίθμηση"), QStringLiteral("4")}}, 10);
        for (int kind : {0, 1, 2}) // refused by the call layer before the body runs
            QVERIFY_THROWS_EXCEPTION(DbError, returnCode(m_a.user, id, {}, kind));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), id}}).toInt(), 10);
    }

    void eightWritersTakeTemplateCodesWithoutGapsOrDuplicates_data()
    {
        QTest::addColumn<bool>("prefixMode");
        QTest::newRow("template") << false;
        QTest::newRow("prefix") << true;
    }

    void eightWritersTakeTemplateCodesWithoutGapsOrDuplicates()
    {
        QFETCH(bool, prefixMode);
        // Template codes look like K000001 and prefix codes like CC-0001. Both series must be new,
        // because the checks below expect the numbers to start at 1.
        const qint64 id = prefixMode ? 0 : addTemplate(m_a, {{QStringLiteral("Κείμενο"), QStringLiteral("0"), QStringLiteral("K")},
                                                             {QStringLiteral("Αυτόματη Αρίθμηση"), QStringLiteral("6")}});
        const QString prefix = prefixMode ? QStringLiteral("CC") : QString();
        int refused = 0;
        const QStringList codes = hammer(QStringLiteral("TestStoreCoded"),
                                         {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Code_id"), id}, {QStringLiteral("@Prefix"), prefix}},
                                         QStringLiteral("@Code"), 200, &refused);
        // Eight writers with 20 refusals each give 160. A different count would mean that some
        // call failed for another reason or that a refusal did not roll back.
        QCOMPARE(refused, 8 * 20);
        // 180 commits from each writer make 1440. QCOMPARE leaves the test on failure, so the
        // empty list returned after an error never reaches the min_element and max_element calls,
        // which would dereference the end of an empty set.
        QCOMPARE(codes.size(), 8 * 180);
        QSet<int> numbers;
        // Removes the fixed part before reading the number: three characters for CC- and one for
        // K.
        for (const QString &c : codes)
            numbers.insert(c.mid(prefixMode ? 3 : 1).toInt());
        // The set drops repeats, so equal sizes mean no number was given twice.
        QCOMPARE(numbers.size(), codes.size());
        // Refused writers gave their numbers back: the kept ones run from 1 without a gap.
        QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 1);
        // Together with the two checks above this is the full proof: 1440 distinct whole numbers
        // with lowest 1 and highest 1440 must be exactly 1 to 1440.
        QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), int(codes.size()));
        // Refused calls had inserted their row before giving up, so a surplus here would mean the
        // rollback returned the number but kept the row.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TestCoded")).toInt(), int(codes.size()));
    }

    // Repeats the proof for document numbers. The new code starts its shop series at 1, the 1440
    // committed calls use 1 to 1440, and the counter must then stand at 1441.
    void eightWritersTakeDocumentNumbersWithoutGapsOrDuplicates()
    {
        const qint64 code = addVoucherCode(m_a, reference::Sales, QStringLiteral("ΤΔΑ"));
        int refused = 0;
        const QStringList numbers = hammer(QStringLiteral("TestStoreVoucher"),
                                           {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@VoucherCode_id"), code},
                                            {QStringLiteral("@Shop_id"), m_a.shop1}},
                                           QStringLiteral("@Number"), 200, &refused);
        QCOMPARE(numbers.size(), 8 * 180);
        QSet<int> set;
        for (const QString &n : numbers)
            set.insert(n.toInt());
        QCOMPARE(set.size(), numbers.size());
        QCOMPARE(*std::min_element(set.begin(), set.end()), 1);
        QCOMPARE(*std::max_element(set.begin(), set.end()), int(numbers.size()));
        // The counter holds the next number.
        QCOMPARE(db().scalar(QStringLiteral("SELECT VoucherCodeShop_number FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c"
                                            " AND VoucherCodeShop_Shop_id = :s"),
                             {{QStringLiteral("c"), code}, {QStringLiteral("s"), m_a.shop1}})
                     .toInt(),
                 int(numbers.size()) + 1);
        // The other shop's series is untouched.
        QCOMPARE(db().scalar(QStringLiteral("SELECT VoucherCodeShop_number FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c"
                                            " AND VoucherCodeShop_Shop_id = :s"),
                             {{QStringLiteral("c"), code}, {QStringLiteral("s"), m_a.shop2}})
                     .toInt(),
                 1);
    }

    // Two codes in group 7 continue each other's numbers in one shop: x takes 1, y takes 2, x
    // takes 3. The sequence belongs to group and shop together, so y starts again at 1 in the
    // second shop.
    void codesOfOneGroupShareTheShopSequence()
    {
        const qint64 x = addVoucherCode(m_a, reference::Sales, QStringLiteral("ΑΠΛ"), 7);
        const qint64 y = addVoucherCode(m_a, reference::Sales, QStringLiteral("ΑΠΥ"), 7);
        // @Refuse is omitted and defaults to 0, so each call commits. A call that gave no number
        // would read as 0 here and fail the comparison.
        auto store = [&](qint64 code, qint64 shop) {
            return db().call(QStringLiteral("TestStoreVoucher"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@VoucherCode_id"), code},
                                                                  {QStringLiteral("@Shop_id"), shop}})
                .output(QStringLiteral("@Number"))
                .toInt();
        };
        QCOMPARE(store(x, m_a.shop1), 1);
        QCOMPARE(store(y, m_a.shop1), 2);
        QCOMPARE(store(x, m_a.shop1), 3);
        QCOMPARE(store(y, m_a.shop2), 1); // another shop, its own sequence
    }

    void purchasesNumberOnlyWhenTheCodeAsks_data()
    {
        QTest::addColumn<QString>("flagColumn"); // empty: none
        QTest::addColumn<bool>("listedAsOrder");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("plain purchase keeps its typed number") << "" << false << false;
        QTest::newRow("supplier order code") << "" << true << true;
        QTest::newRow("signed code") << "vouchercode_usesFHMsignature" << false << true;
        QTest::newRow("auto-numbered code") << "VoucherCode_AlwaysUseAutoNumbering" << false << true;
    }

    void purchasesNumberOnlyWhenTheCodeAsks()
    {
        QFETCH(QString, flagColumn);
        QFETCH(bool, listedAsOrder);
        QFETCH(bool, numbered);
        // The serial gives each data row its own code text, so a code named in the order parameter
        // for one row cannot match the code of another.
        static int serial = 0;
        const QString codeText = QStringLiteral("ΠΑΡ%1").arg(++serial);
        const qint64 code = addVoucherCode(m_a, reference::Purchases, codeText);
        if (!flagColumn.isEmpty())
            db().exec(QStringLiteral("UPDATE VouchersCodes SET %1 = 1 WHERE vouchercode_id = :id").arg(flagColumn), {{QStringLiteral("id"), code}});
        // Clears the parameter left by an earlier row, so that a code is listed as a supplier
        // order only when this row asks for it. The insert below puts the code second, after a
        // comma and a space, so the list must be split and trimmed to find it.
        db().exec(QStringLiteral("DELETE FROM Parameters WHERE parameter_code = 'DefaultBuysOrderVoucherCode_code'"));
        if (listedAsOrder)
            db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1)"
                                     " VALUES (:c, 'system', 'DefaultBuysOrderVoucherCode_code', :v)"),
                      {{QStringLiteral("c"), m_a.company}, {QStringLiteral("v"), QStringLiteral("XX, ") + codeText}});
        const ProcResult r = db().call(QStringLiteral("VoucherCodesShops_TakeNumber"), {{QStringLiteral("@User_id"), m_a.user},
                                                                                        {QStringLiteral("@VoucherCode_id"), code},
                                                                                        {QStringLiteral("@Shop_id"), m_a.shop1}});
        // A return of 1 goes with a counter moved from 1 to 2, and a return of 0 with a counter
        // still at 1. Checking both catches a number that is consumed but reported as not taken.
        QCOMPARE(r.returnValue, numbered ? 1 : 0);
        const int next = db().scalar(QStringLiteral("SELECT VoucherCodeShop_number FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c"
                                                    " AND VoucherCodeShop_Shop_id = :s"),
                                     {{QStringLiteral("c"), code}, {QStringLiteral("s"), m_a.shop1}})
                             .toInt();
        QCOMPARE(next, numbered ? 2 : 1);
    }

    // Both the code and the shop belong to the second company, so only the user is foreign. MAX
    // covers the counter rows of all its shops, and a result of 1 shows that none of them moved.
    void documentCounterOfAnotherCompanyIsRefused()
    {
        const qint64 code = addVoucherCode(m_b, reference::Sales, QStringLiteral("ΞΕΝ"));
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(QStringLiteral("VoucherCodesShops_TakeNumber"),
                                                    {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@VoucherCode_id"), code},
                                                     {QStringLiteral("@Shop_id"), m_b.shop1}}));
        QCOMPARE(db().scalar(QStringLiteral("SELECT MAX(VoucherCodeShop_number) FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c"),
                             {{QStringLiteral("c"), code}})
                     .toInt(),
                 1);
    }

    void newCodesAndShopsGetCounterRowsOfTheirOwnCompanyOnly()
    {
        const qint64 code = addVoucherCode(m_a, reference::Sales, QStringLiteral("ΝΕΟ"));
        const ResultSet rows = ResultSet::fromQuery(db().exec(
            QStringLiteral("SELECT VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID, VoucherCodeShop_number FROM VouchersCodesShops"
                           " WHERE VoucherCodeShop_VoucherCode_id = :c ORDER BY 1"),
            {{QStringLiteral("c"), code}}));
        // Exactly two rows means the other company's shops received none. The rows are sorted by
        // shop id, so the checks below rely on shop1 having been created before shop2.
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.rows.at(0).at(0).toLongLong(), m_a.shop1);
        QCOMPARE(rows.rows.at(1).at(0).toLongLong(), m_a.shop2);
        QCOMPARE(rows.rows.at(0).at(1).toLongLong(), m_a.company);
        QCOMPARE(rows.rows.at(0).at(2).toInt(), 1);
    }

    void movementNumbersFollowTheParameter_data()
    {
        QTest::addColumn<bool>("oneNumbering");
        QTest::newRow("per shop") << false;
        QTest::newRow("one numbering") << true;
    }

    void movementNumbersFollowTheParameter()
    {
        QFETCH(bool, oneNumbering);
        const qint64 kind = insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                          " transaction_number) VALUES (:c, 1, 'ΠΛ', 40) RETURNING transaction_id"),
                                     {{QStringLiteral("c"), m_a.company}});
        // Creates the per-shop counter rows of the new movement type. It must come before the
        // UPDATE, which would otherwise match no row and leave the shop counter without its
        // starting 5.
        db().call(QStringLiteral("TransactionsShops_Update"), {{QStringLiteral("@User_ID"), m_a.user}});
        db().exec(QStringLiteral("UPDATE TransactionsShops SET TransactionShop_number = 5 WHERE TransactionShop_Transaction_id = :t"
                                 " AND TransactionShop_Shop_id = :s"),
                  {{QStringLiteral("t"), kind}, {QStringLiteral("s"), m_a.shop1}});
        auto take = [&] {
            return db().call(QStringLiteral("TransactionsShops_TakeNumber"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Transaction_id"), kind},
                                                                              {QStringLiteral("@Shop_id"), m_a.shop1},
                                                                              {QStringLiteral("@OneNumbering"), oneNumbering ? 1 : 0}})
                .output(QStringLiteral("@Number"))
                .toInt();
        };
        // The starting values 40 and 5 differ so that the result shows which counter was used.
        // These counters hold the last number given, so the first take is 41 or 6, whereas the
        // document counters hold the next number to give.
        QCOMPARE(take(), oneNumbering ? 41 : 6);
        QCOMPARE(take(), oneNumbering ? 42 : 7);
        // Both counters advance whichever numbering was used.
        QCOMPARE(db().scalar(QStringLiteral("SELECT transaction_number FROM Transactions WHERE transaction_id = :t"), {{QStringLiteral("t"), kind}}).toInt(), 42);
        QCOMPARE(db().scalar(QStringLiteral("SELECT TransactionShop_number FROM TransactionsShops WHERE TransactionShop_Transaction_id = :t"
                                            " AND TransactionShop_Shop_id = :s"),
                             {{QStringLiteral("t"), kind}, {QStringLiteral("s"), m_a.shop1}})
                     .toInt(),
                 7);
    }
};

KOVIRA_DB_TEST_MAIN(TestReferenceNumbering)
#include "tdb_reference_numbering.moc"
