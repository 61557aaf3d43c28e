// The insurance documents list (Vouchers_ViewInsurances) for one year over a company with
// 1,000,000 documents, 50,000 of them insured, beside the bare indexed statement it builds;
// and staging 100 documents of two lines (DHS_StageBatch) beside bare inserts of the same
// rows in one transaction.
//   bench_insurance_claims                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_insurance_claims  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_VOUCHERS=100000 bench_insurance_claims      fewer documents (one in 20 insured)
#include "bench/BenchSupport.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "optics/procedures/InsuranceClaims.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kovira;

namespace {

// An unset, non-numeric, zero or negative variable reads as 0 or less and falls back to 1,000,000.
// The value is also compared with the stored document count in populate, so it decides whether an
// existing company is used again.
const int kVouchers = qEnvironmentVariableIntValue("KOVIRA_BENCH_VOUCHERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_VOUCHERS") : 1000000;
constexpr int kEvery = 20; // one insured document in 20
// The documents are spread over 1,460 days from 2021-01-01, so offsets 730 to 1094 are the year
// 2023. Insured numbers are multiples of 20 and so is 1,460, which leaves them on 73 distinct
// dates, 18 of them in 2023: about 12,300 of 50,000 insured documents fall in the listed year.
constexpr int kDays = 4 * 365;
// An upper limit: with fewer insured documents, such as 50 when KOVIRA_BENCH_VOUCHERS is 1000,
// toStage is shorter.
constexpr int kStaged = 100;
const QString kName = QStringLiteral("bench_insurance_claims");
// Both days belong to the listed year. bareList turns the last one into an exclusive bound by
// adding a day.
const QDate kFrom(2023, 1, 1), kTo(2023, 12, 31);

// What populate hands to the cases for one engine: the company with its user, shop and storages,
// and the static ids of the insured documents to stage, in ascending order.
struct Ids {
    bench::BenchCompany c;
    QList<qint64> toStage;
};
// Keyed by engine name and filled in main before a case runs, because conn looks the settings up
// here.
std::map<std::string, ConnectionSettings> engines;
// Read it after conn has run for the engine: operator[] would otherwise insert an empty entry with
// no company and nothing to stage.
std::map<std::string, Ids> ids;
std::map<std::string, qint64> rows;

// Converts at run time from UTF-8, which the Greek literals in the SQL below need.
QString q(const char *t) { return QString::fromUtf8(t); }

// Prepares one engine. The expensive fill is skipped when a matching company is already there, but
// the ids to stage are read in both cases.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids out;
    out.c = bench::findCompany(db, kName);
    // A company counts as kept only with exactly kVouchers documents, so a run with another
    // document count fills again. The test on the id comes first and spares the count when no
    // company was found.
    const bool kept = out.c.company > 0
                      && db.scalar(q("SELECT COUNT(*) FROM Vouchers WHERE Voucher_Company_ID = :c"), {{q("c"), out.c.company}}).toLongLong() == kVouchers;
    if (!kept) {
        std::fprintf(stderr, "bench_insurance_claims: filling %d documents on %s\n", kVouchers, bench::engineName(db));
        // One write transaction around the whole fill avoids a commit per statement.
        db.transaction(Database::Mode::Write, [&] {
            out.c = bench::createCompany(db, kName, 1);
            const Binds c{{q("c"), out.c.company}};
            const qint64 code = db.scalar(q("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code,"
                                            " vouchercode_description) VALUES (:c, 1, 'ΑΠ', 'ΑΠ', 'Απόδειξη') RETURNING vouchercode_id"),
                                          c)
                                  .toLongLong();
            db.exec(q("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname, Customer_sex)"
                      " SELECT :c, 1, 'Π' || i, 'Πελάτης ' || i, 'ΑΝΔΡΑΣ' FROM (%1) AS src")
                        .arg(bench::numberSeries(db, 1000)),
                    c);
            // The documents take their customer by arithmetic from this lowest id, which relies on
            // the 1,000 ids being consecutive: document 1999 gets first + 999 and document 2000
            // gets first again.
            const qint64 first = db.scalar(q("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c).toLongLong();
            // SQLite adds days through a text modifier, PostgreSQL by adding an integer to a date.
            // Document 730 gets 2023-01-01 in both. The modulus sign is followed by a space, so
            // arg() does not take it for a place marker.
            const QString day = db.engine() == Engine::SQLite ? q("date('2021-01-01', '+' || (i % %1) || ' days')").arg(kDays)
                                                              : q("DATE '2021-01-01' + (i % %1)").arg(kDays);
            db.exec(q("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
                      " voucher_Customer_ID, voucher_customer_code, voucher_customer_name, voucher_ProductsNetValue, voucher_totalvalue, voucher_User_ID)"
                      " SELECT :c, :code, i, %1, :s, :first + (i % 1000), 'Π' || (i % 1000), 'Πελάτης', 100, 124, :u FROM (%2) AS src")
                        .arg(day, bench::numberSeries(db, kVouchers)),
                    {{q("c"), out.c.company}, {q("code"), code}, {q("s"), out.c.storages.value(0)}, {q("first"), first}, {q("u"), out.c.user}});
            // The id exists only after the insert, hence the second statement. It must precede the
            // next inserts, which join on Voucher_StaticID.
            db.exec(q("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_Company_ID = :c"), c);
            const qint64 insurer = db.scalar(q("INSERT INTO Insurances (Insurance_Title) VALUES ('Bench') RETURNING Insurance_id"), {}).toLongLong();
            // The modulus picks documents 20, 40, 60 and so on.
            db.exec(q("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id, VoucherAdd_Insurance_id, VoucherAdd_MemberShipNo, VoucherAdd_ApprovalAmount,"
                      " VoucherAdd_DeductableAmount) SELECT v.Voucher_StaticID, :i, 'M', 80, 10 FROM Vouchers v"
                      " WHERE v.Voucher_Company_ID = :c AND v.voucher_number % %1 = 0")
                        .arg(kEvery),
                    {{q("i"), insurer}, {q("c"), out.c.company}});
            // Two lines of 50 add up to the document's net value of 100. Multiplying the id by 10
            // keeps line ids apart between documents: document 7 gets 71 and 72.
            db.exec(q("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode, voucherdetail_netvalue,"
                      " VoucherDetail_StaticID) SELECT v.Voucher_id, 0, 'P', 50, v.Voucher_id * 10 + l.i FROM Vouchers v"
                      " JOIN VouchersAdds va ON va.VoucherAdd_VoucherStatic_id = v.Voucher_StaticID CROSS JOIN (%1) AS l WHERE v.Voucher_Company_ID = :c")
                        .arg(bench::numberSeries(db, 2)),
                    c);
        });
        // Refreshes the planner's statistics after the bulk load, so that both the procedure and
        // the bare statement are planned for the real table sizes.
        db.exec(q("ANALYZE"));
    }
    // The ordering makes the limit pick the same documents on each run over the same data.
    QSqlQuery &s = db.exec(q("SELECT va.VoucherAdd_VoucherStatic_id FROM VouchersAdds va JOIN Vouchers v ON v.Voucher_StaticID = va.VoucherAdd_VoucherStatic_id"
                             " WHERE v.Voucher_Company_ID = :c ORDER BY 1")
                               + db.dialect().limit(kStaged),
                           {{q("c"), out.c.company}});
    while (s.next())
        out.toStage << s.value(0).toLongLong();
    // Ends the read, so no open cursor stays on the connection when timing starts.
    s.finish();
    return out;
}

Database &conn(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// Opening and filling happen in conn, ahead of the timed loop. The row count goes to the summary
// through rows.
void list(benchmark::State &state, const std::string &engine)
{
    Database &db = conn(engine);
    const Ids &c = ids[engine];
    for (auto _ : state) {
        const ProcResult r = proc::Vouchers_ViewInsurances(db, {.User_id = c.c.user, .Date1 = QDateTime(kFrom, QTime(0, 0)), .Date2 = QDateTime(kTo, QTime(0, 0))});
        rows[bench::key("list", engine)] = r.resultSet().rowCount();
    }
}

// The statement the procedure builds for the same filters, bound by position.
void bareList(benchmark::State &state, const std::string &engine)
{
    Database &db = conn(engine);
    const Ids &c = ids[engine];
    // SQLite holds these dates as ISO text, which compares in date order, so the bounds are bound
    // as text there and as dates on PostgreSQL.
    const bool lite = db.engine() == Engine::SQLite;
    const QString sql = optics::insuranceListSelect()
                        + q(" WHERE v.Voucher_Company_ID = ? AND v.Voucher_myMode <> 1 AND v.Voucher_id <> -1 AND c.Customer_CustomerType = 1"
                            " AND va.VoucherAdd_Insurance_id IS NOT NULL AND v.voucher_date >= ? AND v.voucher_date < ?"
                            " AND NOT EXISTS (SELECT 1 FROM Security_VouchersCodes x WHERE x.Security_VoucherCode_User_id = ?"
                            " AND x.Security_VoucherCode_VoucherCode_id = v.voucher_vouchercode_id) AND st.storage_shop_id = ?");
    // The order must follow the question marks: company, first day, day after the last, user,
    // shop. The exclusive bound 2024-01-01 keeps all of 31 December 2023.
    const QVariantList values{c.c.company, lite ? QVariant(kFrom.toString(Qt::ISODate)) : QVariant(kFrom),
                              lite ? QVariant(kTo.addDays(1).toString(Qt::ISODate)) : QVariant(kTo.addDays(1)), c.c.user, c.c.shop};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

// Shared by stage and bareInserts, so both work on the same documents with the same header values.
Params stageParams(const Ids &c)
{
    return {{q("@User_id"), c.c.user},          {q("@Voucher_StaticIDs"), IdList::join(c.toStage)},
            {q("@BatchNo"), q("BENCH")},        {q("@BatchStartDate"), QDateTime(kFrom, QTime(0, 0))},
            {q("@BatchEndDate"), QDateTime(kTo, QTime(0, 0))}, {q("@CompanyCode"), q("BUPA")},
            {q("@CountryCode"), q("KSA")},      {q("@BenType"), q("OPT")},
            {q("@BenHead"), q("OPTICAL")},      {q("@DiagnosisCode"), q("H52.0")},
            {q("@DiagnosisDesc"), q("HYPERMETROPIA")}};
}

// The same documents are staged in each iteration, so from the second one on the procedure meets
// rows it wrote before. That is why bareInserts deletes before it inserts.
void stage(benchmark::State &state, const std::string &engine)
{
    Database &db = conn(engine);
    const Params p = stageParams(ids[engine]);
    for (auto _ : state)
        db.call(q("DHS_StageBatch"), p);
    rows[bench::key("stage", engine)] = ids[engine].toStage.size();
}

// The rows staging wrote, deleted and inserted again by prepared statements in one
// transaction: what the tables cost without the procedure's reads and checks.
void bareInserts(benchmark::State &state, const std::string &engine)
{
    Database &db = conn(engine);
    const Ids &c = ids[engine];
    // Stages once outside the timing, so there are rows to copy even when a filter runs this case
    // alone.
    db.call(q("DHS_StageBatch"), stageParams(c));
    const QString list = IdList::join(c.toStage);
    // One claim table held in memory: its key column, the rows as staged and a prepared insert
    // text, so the timed loop reads nothing back.
    struct Table {
        QString name, key;
        QList<QVariantList> rows;
        QString insert;
    };
    QList<Table> tables;
    for (const QString &t : optics::claimTables()) {
        Table table{t, t == q("DHSClaim_Header") ? q("ProIdclaim") : q("ProIdClaim"), {}, {}};
        QSqlQuery &r = db.exec(q("SELECT * FROM %1 WHERE %2 IN (%3)").arg(t, table.key, list));
        // Columns are taken from the result itself, so the rows go back complete, generated ids
        // included. Three columns would give the marks ?,?,?.
        const QSqlRecord rec = r.record();
        QStringList cols, marks;
        for (int i = 0; i < rec.count(); ++i) {
            cols << rec.fieldName(i);
            marks << q("?");
        }
        while (r.next()) {
            QVariantList row;
            for (int i = 0; i < rec.count(); ++i)
                row << r.value(i);
            table.rows << row;
        }
        r.finish();
        table.insert = q("INSERT INTO %1 (%2) VALUES (%3)").arg(t, cols.join(u','), marks.join(u','));
        tables << table;
    }
    for (auto _ : state) {
        db.transaction(Database::Mode::Write, [&] {
            for (const Table &t : tables) {
                QSqlQuery del(db.connection());
                // The old rows go first, or putting back the same ids would collide with them. The
                // tables therefore hold the same rows after an iteration as before it.
                del.exec(q("DELETE FROM %1 WHERE %2 IN (%3)").arg(t.name, t.key, list));
                QSqlQuery ins(db.connection());
                // Prepared once per table and executed once per row.
                ins.prepare(t.insert);
                for (const QVariantList &row : t.rows) {
                    for (int i = 0; i < row.size(); ++i)
                        ins.bindValue(i, row.at(i));
                    if (!ins.exec())
                        state.SkipWithError(ins.lastError().text().toStdString().c_str());
                }
            }
        });
    }
    rows[bench::key("bare inserts", engine)] = c.toStage.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Holds the SQLite database, so it has to outlive the cases.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // The second list pairs each procedure with the bare case it is measured against.
    return bench::runCases(argc, argv, engines,
                           {{"list", list}, {"bare list", bareList}, {"stage", stage}, {"bare inserts", bareInserts}},
                           {{"list", "bare list"}, {"stage", "bare inserts"}},
                           QStringLiteral("%1 documents, one in %2 insured; targets: list within 1.5x, staging within 3x").arg(kVouchers).arg(kEvery),
                           &rows);
}
