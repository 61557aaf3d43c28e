// The lookups of a customers' sheet of 100,000 rows with 8 lookup columns (shop, bank,
// doctor, group, shipment, job, tax office, country; every value a text of its list),
// resolved by the import's validation without and with its per-value cache, beside the bare
// prepared statements of the same look-ups. Goal: within 2x of the bare side.
//   bench_sheet_imports                                    SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_sheet_imports   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_ROWS=20000 bench_sheet_imports            fewer rows
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "exchange/model/CustomerImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace kovira;
using namespace kovira::exchange;

namespace {

// Measures how long a customers' import takes to resolve eight lookup columns, against prepared
// statements that do the same look-ups. kColumns drives everything: populate fills the lists from
// it, sheetRows writes its fields as the header and its texts as cells, and bare builds one
// statement from each entry. For each engine main fills the lists, warms both sides, then times
// the bare run, the import without its cache and the import with it over the same rows. Both
// ratios use the single bare time.
const int kRows = qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS") : 100000;
constexpr int kValues = 20; // per list
const QString kCompanyName = QStringLiteral("bench_sheet_imports");

// Table and column names are put straight into the SQL text, since identifiers cannot be bound as
// parameters. An empty company name means that neither the INSERT nor the SELECT mentions a
// company.
struct Column {
    const char *field, *table, *match, *identity, *company; // company: "" for a shared list
};
const Column kColumns[] = {
    {"Customer_Shop_id", "Shops", "shop_name", "shop_id", "shop_company_id"},
    {"Customer_bank_id", "Banks", "bank_title", "bank_id", "bank_company_id"},
    {"Customer_doctor_id", "Doctors", "doctor_name", "doctor_id", "doctor_company_id"},
    {"Customer_customergroup_id", "CustomersGroups", "CustomerGroup_title", "CustomerGroup_id", "CustomerGroup_company_id"},
    {"Customer_shipmentway_id", "ShipmentWays", "shipmentways_title", "shipmentway_id", "shipmentway_Company_ID"},
    {"Customer_job_id", "Jobs", "job_title", "job_id", ""},
    {"Customer_doy_id", "Doy", "doy_title", "doy_id", ""},
    {"Customer_country_id", "Countries", "country_title", "country_id", ""},
};

// The one source of the texts, used for the lists and for the cells, for example "Shops 3". If the
// two differed, the look-ups would find nothing.
QString valueText(const Column &c, int i) { return QStringLiteral("%1 %2").arg(QString::fromLatin1(c.table)).arg(i); }

// The company is the mark of an earlier fill: when it is found, the lists are taken as present. It
// is created in the same transaction as the lists, so a failed fill leaves no company behind.
bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    if (o.company > 0)
        return o;
    db.transaction(Database::Mode::Write, [&] {
        o = bench::createCompany(db, kCompanyName, 1);
        for (const Column &c : kColumns)
            for (int i = 0; i < kValues; ++i) {
                const QString company = QString::fromLatin1(c.company);
                Binds b{{QStringLiteral("t"), valueText(c, i)}};
                if (!company.isEmpty())
                    b.add(QStringLiteral("c"), o.company);
                // For Shops this becomes INSERT INTO Shops (shop_name, shop_company_id) VALUES
                // (:t, :c), and for Jobs INSERT INTO Jobs (job_title) VALUES (:t). The bind c is
                // added only in the first case, to match.
                db.exec(QStringLiteral("INSERT INTO %1 (%2%3) VALUES (:t%4)")
                            .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.match), company.isEmpty() ? QString() : QStringLiteral(", ") + company,
                                 company.isEmpty() ? QString() : QStringLiteral(", :c")),
                        b);
            }
    });
    return o;
}

QList<QStringList> sheetRows()
{
    QList<QStringList> rows;
    QStringList header{QStringLiteral("Customer_code")};
    for (const Column &c : kColumns)
        header << QString::fromLatin1(c.field);
    rows << header;
    for (int r = 0; r < kRows; ++r) {
        QStringList row{QStringLiteral("K%1").arg(r)};
        int k = 0;
        // Row 3 starts at 21 % 20, so its cells run from "Shops 1" and "Banks 2" to "Countries 8".
        // As 7 shares no factor with 20, each column goes through all its 20 texts every 20 rows.
        // The default sheet thus has 800,000 lookup cells but just 160 different texts, which is
        // what a cache per value can gain from.
        for (const Column &c : kColumns)
            row << valueText(c, (r * 7 + k++) % kValues);
        rows << row;
    }
    return rows;
}

// Builds a new sheet and import on each call, so no run starts with the cells or the cache of an
// earlier one. Only validate is timed. Red cells are reported on stderr and the time is still
// returned, so a ratio counts only when that message is absent.
double viaImport(Database &db, const bench::BenchCompany &o, const QList<QStringList> &rows, bool cache)
{
    ImportSheet sheet;
    sheet.setRows(rows);
    CustomerImport import(sheet, {&db, o.user, o.company, 0, false}, {});
    import.setLookupCache(cache);
    QElapsedTimer t;
    t.start();
    QString message;
    import.validate(&message);
    const double s = t.nsecsElapsed() / 1e9;
    if (sheet.hasRed())
        std::fprintf(stderr, "bench_sheet_imports: red cells after the lookups: %s\n", qPrintable(sheet.reasons(3).join(u' ')));
    return s;
}

// The same look-ups as eight prepared statements, one execution per cell.
double bare(Database &db, const bench::BenchCompany &o, const QList<QStringList> &rows)
{
    std::vector<std::unique_ptr<QSqlQuery>> queries;
    // The statements are prepared before the timer starts and stay in the order of kColumns, so
    // index k picks both the query and its column below.
    for (const Column &c : kColumns) {
        auto q = std::make_unique<QSqlQuery>(db.connection());
        q->setForwardOnly(true);
        const QString company = QString::fromLatin1(c.company);
        q->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4 LIMIT 2")
                       .arg(QString::fromLatin1(c.identity), QString::fromLatin1(c.table), QString::fromLatin1(c.match),
                            company.isEmpty() ? QString() : QStringLiteral(" AND %1 = ?").arg(company)));
        queries.push_back(std::move(q));
    }
    QElapsedTimer t;
    t.start();
    qint64 found = 0;
    // Row 0 is the header and cell 0 the customer code, hence the start at 1 and the k + 1.
    for (int r = 1; r < rows.size(); ++r)
        for (int k = 0; k < int(queries.size()); ++k) {
            QSqlQuery &q = *queries[size_t(k)];
            q.bindValue(0, rows.at(r).at(k + 1));
            // Shared lists have one placeholder, so a second value is bound only for columns with
            // a company.
            if (kColumns[k].company[0] != '\0')
                q.bindValue(1, o.company);
            q.exec();
            while (q.next())
                ++found;
        }
    const double s = t.nsecsElapsed() / 1e9;
    // Each cell must find exactly one row, 800,000 in the default run. LIMIT 2 lets a text listed
    // twice push the count above that, while a missing text leaves it below.
    if (found != qint64(rows.size() - 1) * int(queries.size()))
        std::fprintf(stderr, "bench_sheet_imports: bare found %lld\n", found);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Built once, outside all timing, and shared by the engines.
    const QList<QStringList> rows = sheetRows();
    std::printf("%d rows, %d lookup columns\n%-8s %-26s | %10s %10s | %6s\n", kRows, int(std::size(kColumns)), "engine", "case", "import s", "bare s",
                "ratio");
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto db = Database::open(settings);
        const bench::BenchCompany o = populate(*db);
        // Warm both sides on a slice.
        viaImport(*db, o, rows.mid(0, 200), false);
        // The slice holds the header and 199 customers; bare needs the header row there too,
        // because it skips the first row. Both warm-up times are dropped.
        bare(*db, o, rows.mid(0, 200));
        const double b = bare(*db, o, rows);
        const double plain = viaImport(*db, o, rows, false);
        const double cached = viaImport(*db, o, rows, true);
        std::printf("%-8s %-26s | %10.3f %10.3f | %6.2f\n", name.c_str(), "lookups, no cache", plain, b, plain / b);
        std::printf("%-8s %-26s | %10.3f %10.3f | %6.2f\n", name.c_str(), "lookups, per-value cache", cached, b, cached / b);
    }
    return 0;
}
