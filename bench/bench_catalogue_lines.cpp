// Supplier catalogue files of 100,000 lines through their line procedures (a fixed-width
// frame layout keyed by the supplier barcode, a TAB layout keyed by model, colour and size,
// a contact-lens layout), one call and one transaction per line, all new products; beside
// the bare prepared INSERT of the same products, one per transaction. Lines per second on
// each side. Goal: within 2x of the bare side. The same lines again as a file through the
// import window's whole run (read, decode, progress, history row), beside the bare calls.
// Goal: within 1.2x of the calls.
//   bench_catalogue_lines                                    SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_catalogue_lines   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_ROWS=10000 bench_catalogue_lines            fewer lines
//   KOVIRA_BENCH_TRACE=1 bench_catalogue_lines               also one more line of each file, statement by statement, timed
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "core/types/TextCodec.h"
#include "exchange/model/CatalogueFile.h"
#include "exchange/procedures/CatalogueLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace kovira;

namespace {

// A variable that is unset, not a number, zero or negative leaves the default of 100,000 lines.
const int kRows = qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS") : 100000;

// What the runs need from populate(): the company with its user, and the VAT rate's id, which the
// bare INSERT binds itself.
struct Setup {
    bench::BenchCompany o;
    qint64 vat = 0;
};

// Creates a numbering made of two ordered fields, a fixed text and then an automatic number of
// length 8 whose last used value starts at 0. The returned id is what the user's parameters refer
// to.
qint64 numbering(Database &db, qint64 company, const QString &prefix)
{
    const qint64 code = db.scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed) VALUES (:c, 'Είδη', 1, 0)"
                                                 " RETURNING Code_ID"),
                                  {{QStringLiteral("c"), company}})
                            .toLongLong();
    // The field's length is taken from the prefix itself, so "K" is stored with 1 and "520" with
    // 3.
    db.exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType, CodeDetail_FieldLength, CodeDetail_FieldChar)"
                           " VALUES (:id, 1, 'Κείμενο', :l, :x)"),
            {{QStringLiteral("id"), code}, {QStringLiteral("l"), prefix.size()}, {QStringLiteral("x"), prefix}});
    db.exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType, CodeDetail_FieldLength)"
                           " VALUES (:id, 2, 'Αυτόματη Αρίθμηση', 8)"),
            {{QStringLiteral("id"), code}});
    return code;
}

// A setting needs two rows under the same code: the parameter's definition for the company and its
// value for the user.
void parameter(Database &db, const bench::BenchCompany &o, const QString &code, const QVariant &v)
{
    db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:co, 'user', :c)"),
            {{QStringLiteral("co"), o.company}, {QStringLiteral("c"), code}});
    db.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code, Security_UserParameter_Value1)"
                           " VALUES (:u, :c, :v)"),
            {{QStringLiteral("u"), o.user}, {QStringLiteral("c"), code}, {QStringLiteral("v"), v}});
}

const QString kCompanyName = QStringLiteral("bench_catalogue_lines");

// The bench company, made once per database: the optical edition's categories 2, 3 and 4 by
// id (a database whose ids another company holds cannot run it), measure 1, the numberings,
// the manufacturers and their types.
std::optional<Setup> populate(Database &db)
{
    Schema::upgrade(db);
    Setup s;
    s.o = bench::findCompany(db, kCompanyName);
    // An existing company is taken as completely set up, since all of it is made in the single
    // transaction below. Only the VAT id has to be read again.
    if (s.o.company > 0) {
        s.vat = db.scalar(QStringLiteral("SELECT MIN(vatstate_id) FROM Vatstates WHERE Vatstate_Company_ID = :c"), {{QStringLiteral("c"), s.o.company}}).toLongLong();
        return s;
    }
    // The return inside the lambda leaves only the lambda, so this flag carries the refusal out to
    // the function.
    bool free = true;
    db.transaction(Database::Mode::Write, [&] {
        // Checked before the first INSERT, so when an id is taken the transaction ends without
        // having written anything.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCategories WHERE productcategory_id IN (2, 3, 4)")).toInt() > 0) {
            free = false;
            return;
        }
        s.o = bench::createCompany(db, kCompanyName, 1);
        const Binds c{{QStringLiteral("c"), s.o.company}};
        // The ids are given explicitly because the runs use these exact numbers: bare() and main()
        // map layout kind 82 to category 2, kind 7 to 4, and the frames to 3.
        for (const auto &[id, title] : {std::pair{2, "ΦΑΚΟΙ ΕΠΑΦΗΣ"}, std::pair{3, "ΣΚΕΛΕΤΟΙ"}, std::pair{4, "ΓΥΑΛΙΑ ΗΛΙΟΥ"}})
            db.exec(QStringLiteral("INSERT INTO ProductsCategories (productcategory_id, productCategory_Company_ID, productcategory_title) VALUES (:id, :c, :t)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("c"), s.o.company}, {QStringLiteral("t"), QString::fromUtf8(title)}});
        // Measure 1 may already exist in a shared database, perhaps under another company, so it
        // is inserted only when absent. The bare INSERT writes measure 1 as a constant.
        db.exec(QStringLiteral("INSERT INTO Measures (measure_id, measure_Company_ID, measure_title) SELECT 1, :c, 'Τεμάχια'"
                               " WHERE NOT EXISTS (SELECT 1 FROM Measures WHERE measure_id = 1)"),
                c);
        s.vat = db.scalar(QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type, vatstate_basictype)"
                                         " VALUES (:c, 24, 'ΦΠΑ 24%', 0, 1) RETURNING vatstate_id"),
                          c)
                    .toLongLong();
        // The numberings are created first and their ids stored as text, one for product codes and
        // one for barcodes. These settings must exist before the first line is imported.
        parameter(db, s.o, QStringLiteral("CodeForNewProduct"), QString::number(numbering(db, s.o.company, QStringLiteral("K"))));
        parameter(db, s.o, QStringLiteral("BarCodeForNewProduct"), QString::number(numbering(db, s.o.company, QStringLiteral("520"))));
        parameter(db, s.o, QStringLiteral("DefaultVatstate_ID"), QString::number(s.vat));
        // Both manufacturers receive both shortcuts, SAF and AM, the two that the generated lines
        // carry.
        for (const char *name : {"SAFILO", "AMVIS"}) {
            const qint64 m = db.scalar(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, :n)"
                                                      " RETURNING manufacturer_id"),
                                       {{QStringLiteral("c"), s.o.company}, {QStringLiteral("n"), QString::fromLatin1(name)}})
                                 .toLongLong();
            for (const char *shortcut : {"SAF", "AM"})
                db.exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_ShortCut,"
                                       " ManufacturerType_MarkupXodrikhsVista, ManufacturerType_MarkupLiakikhsVista) VALUES (:m, :s, 30, 50)"),
                        {{QStringLiteral("m"), m}, {QStringLiteral("s"), QString::fromLatin1(shortcut)}});
        }
    });
    if (!free)
        return std::nullopt;
    return s;
}

// The kind selects the line procedure and the product category. The function builds a line from
// the run and line numbers, so the procedures, the bare side and the file run share one generator.
struct Layout {
    const char *name;
    int kind;
    std::function<QString(int, int)> line; // (run, line number)
};

// Lays texts over a line of 100 blanks. Positions count from 1, so an item at 10 with "SAF" fills
// indexes 9 to 11. Each text replaces as many characters as it has, which leaves the later columns
// in place as long as it ends within the line; a text longer than its gap would be overwritten by
// the next item.
QString fixedLine(std::initializer_list<std::pair<int, QString>> items)
{
    QString line(100, QLatin1Char(' '));
    for (const auto &[at, text] : items)
        line.replace(at - 1, text.size(), text);
    return line;
}

const Layout kLayouts[] = {
    {"fixed-width frames", 3,
     [](int run, int i) {
         return fixedLine({{10, QStringLiteral("SAF")}, {20, QStringLiteral("807")}, {24, QStringLiteral("52")},
                           {29, QStringLiteral("%1%2").arg(run, 4, 10, QLatin1Char('0')).arg(i, 8, 10, QLatin1Char('0'))}, {42, QStringLiteral("V")}, {44, QStringLiteral("80,00")},
                           {56, QStringLiteral("160,00")}, {68, QStringLiteral("CA%1").arg(i)}});
     }},
    {"TAB sunglasses", 7,
     [](int run, int i) { return QStringLiteral("ΗΛΙΟΥ\t52%1\tAM\tM%2-%1\tC1\t50\t70,00\t140,00").arg(i).arg(run); }},
    {"contact lenses", 82,
     [](int run, int i) { return QStringLiteral("AM\t82%1-%3\t86\t1420\t-%2\t125\t90\t").arg(i).arg(25 + i % 1000).arg(run); }},
};

double viaProcedures(Database &db, const Setup &s, const Layout &l, int rows, int run)
{
    // Each kind in kLayouts must be one that memberOfKind knows, because its result is
    // dereferenced at once.
    const QString name = QString::fromLatin1(exchange::catalogue::memberOfKind(l.kind)->procedure);
    QElapsedTimer t;
    t.start();
    int refused = 0;
    QString reason;
    for (int i = 0; i < rows; ++i) {
        const ProcResult r = db.call(name, {{QStringLiteral("@User_id"), s.o.user}, {QStringLiteral("@Company_id"), s.o.company},
                                            {QStringLiteral("@Line"), l.line(run, i)}, {QStringLiteral("@Type"), 1}});
        // A return value of 1 means the line was accepted. The post-increment counts every refusal
        // but is zero only at the first, so the first reason is kept and later ones do not replace
        // it.
        if (r.returnValue != 1 && !refused++)
            reason = r.output(QStringLiteral("@Reason")).toString();
    }
    // Taken before the trace, so that the extra line and its printing stay out of the measured
    // time.
    const double sec = t.nsecsElapsed() / 1e9;
    if (qEnvironmentVariableIsSet("KOVIRA_BENCH_TRACE")) {
        // The hook holds its own share of the clock, because the lambda is copied into onCommand.
        // Each printed time is the gap since the previous hook call, not the duration of the
        // statement on that line.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        db.onCommand = [clock](const QString &text, const Binds &, bool procedure) {
            std::printf("%6lld us since the last | %s %s\n", clock->nsecsElapsed() / 1000, procedure ? "CALL" : "  ", qPrintable(text.left(110)));
            clock->restart();
        };
        db.call(name, {{QStringLiteral("@User_id"), s.o.user}, {QStringLiteral("@Company_id"), s.o.company}, {QStringLiteral("@Line"), l.line(run, rows + 1)},
                       {QStringLiteral("@Type"), 1}});
        // Without clearing the hook, the bare and file runs on this connection could be slowed by
        // tracing.
        db.onCommand = {};
    }
    if (refused)
        std::fprintf(stderr, "bench_catalogue_lines: %d lines refused, the first: %s\n", refused, qPrintable(reason));
    return sec;
}

// The same products as prepared INSERTs, one transaction each, their values cut beforehand.
double bare(Database &db, const Setup &s, const Layout &l, int rows, int run)
{
    QSqlQuery q(db.connection());
    // Prepared once, outside the timing. The eleven question marks are filled by position below,
    // so the order of the addBindValue calls must follow the column list.
    q.prepare(QStringLiteral("INSERT INTO Products (product_company_id, product_code, Product_BarCode, Product_SupplierBarCode, product_title, product_typos,"
                             " product_vatstate_id, product_measures_id, product_info, product_dateofentry, product_productcategory_id,"
                             " product_priceLianikhs, product_priceXodrikhs, product_RowVersion) VALUES (?, ?, ?, ?, ?, ?, ?, 1, '', ?, ?, ?, ?, 1)"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rows; ++i) {
        const QString line = l.line(run, i);
        // A transaction for each product, as the procedures commit line by line. A single one
        // around the loop would spare the bare side that cost and spoil the comparison.
        db.connection().transaction();
        q.addBindValue(s.o.company);
        // Code and barcode hold the run, kind and line, so the layouts and repeated runs do not
        // collide, and the prefixes set them apart from the numberings K and 520.
        q.addBindValue(QStringLiteral("BARE%1-%2-%3").arg(run).arg(l.kind).arg(i));
        q.addBindValue(QStringLiteral("B%1-%2-%3").arg(run).arg(l.kind).arg(i));
        // The second TAB field. The fixed-width lines contain no TAB, so for them this is an empty
        // string.
        q.addBindValue(line.section(u'\t', 1, 1));
        q.addBindValue(line.left(20));
        q.addBindValue(line.left(30));
        q.addBindValue(s.vat);
        q.addBindValue(QDate::currentDate().toString(Qt::ISODate));
        q.addBindValue(l.kind == 82 ? 2 : l.kind == 7 ? 4 : 3);
        q.addBindValue(140.0);
        q.addBindValue(70.0);
        if (!q.exec())
            std::fprintf(stderr, "bench_catalogue_lines: bare insert failed\n");
        db.connection().commit();
    }
    return t.nsecsElapsed() / 1e9;
}

// The lines written as a Windows-1253 file and run through the import, as the window runs it.
double viaFile(Database &db, const Setup &s, const Layout &l, int rows, int run, const QString &folder)
{
    // The file's text is built, encoded and written before the clock starts, so only the import
    // itself is measured.
    QString text;
    for (int i = 0; i < rows; ++i)
        text += l.line(run, i) + QStringLiteral("\r\n");
    // The run number in the name gives each layout on each engine a file of its own in the shared
    // temporary folder.
    const QString path = folder + QStringLiteral("/catalogue-%1.txt").arg(run);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(TextCodec::encode(text, Codepage::Windows1253)) < 0)
        return 0;
    // Closing flushes the buffered data. The import opens the same path while f is still in scope,
    // and could otherwise read an incomplete file.
    f.close();
    exchange::CatalogueImport import(db, s.o.user, s.o.company, l.kind, QString());
    exchange::CatalogueRunHooks hooks;
    int shown = 0;
    // The hooks write into local variables by reference, so they may be used only until this
    // function returns. Setting a progress hook makes the run include the reporting that a window
    // would ask for.
    hooks.progress = [&shown](int done, int) { shown = done; };
    QString said;
    // Keeps only the latest message, which is printed as the reason when the run does not
    // complete.
    hooks.message = [&said](const QString &m) { said = m; };
    exchange::CataloguePrices prices = exchange::CataloguePrices::Both;
    QElapsedTimer t;
    t.start();
    const exchange::CatalogueRunResult r = import.run({path}, prices, hooks);
    const double sec = t.nsecsElapsed() / 1e9;
    if (!r.completed)
        std::fprintf(stderr, "bench_catalogue_lines: the file run stopped: %s\n", qPrintable(said));
    return sec;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%d lines per file, one call per line, every line a new product\n%-8s %-20s | %10s %10s | %10s %10s | %6s\n", kRows, "engine",
                "layout", "lines/s", "bare/s", "s", "bare s", "ratio");
    // PostgreSQL keeps its products between runs of the program. Starting from the clock makes it
    // likely that a new run uses numbers not seen before.
    int run = int(QDateTime::currentSecsSinceEpoch() % 100000);
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto db = Database::open(settings);
        const std::optional<Setup> s = populate(*db);
        // An empty result means the fixed category ids were taken, so the engine is skipped and
        // the loop goes on to the next one.
        if (!s) {
            std::printf("%-8s the categories 2, 3 and 4 belong to another company of this database: skipped\n", name.c_str());
            continue;
        }
        for (const Layout &l : kLayouts) {
            ++run;
            // Another bench of a shared database may hold a fixed category meanwhile.
            const int category = l.kind == 82 ? 2 : l.kind == 7 ? 4 : 3;
            if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCategories WHERE productcategory_id = :id AND productCategory_Company_ID = :c"),
                           {{QStringLiteral("id"), category}, {QStringLiteral("c"), s->o.company}})
                    .toInt()
                != 1) {
                std::printf("%-8s %-20s | category %d belongs to another company of this database: skipped\n", name.c_str(), l.name, category);
                continue;
            }
            const double procedures = viaProcedures(*db, *s, l, kRows, run);
            // Uses the same run number as the procedures without clashing, because its codes and
            // barcodes are built with different prefixes.
            const double b = bare(*db, *s, l, kRows, run);
            // The ratio divides the procedures' seconds by the bare ones: 30 s against 20 s prints
            // 1.50, and lower is better.
            std::printf("%-8s %-20s | %10.0f %10.0f | %10.2f %10.2f | %6.2f\n", name.c_str(), l.name, kRows / procedures, kRows / b, procedures, b,
                        procedures / b);
            // The file needs lines of its own. With the old run number its products would already
            // exist, and the import would no longer be timed on new ones.
            ++run;
            const double file = viaFile(*db, *s, l, kRows, run, dir.path());
            std::printf("%-8s %-20s | file run %10.0f lines/s, %6.2f s, %6.2fx the calls (goal 1.2)\n", name.c_str(), l.name, kRows / file, file,
                        file / procedures);
            // Shows each finished layout at once, even when the output goes to a file or a pipe.
            std::fflush(stdout);
        }
    }
    return 0;
}
