// The stock count on 500,000 products of one company with a count of 100,000 rows: one scan
// (the barcode lookup, the counted piece and the one-row refresh the window repaints) beside
// the same three statements bare; and a correction of 10,000 rows (one transaction each)
// beside bare statements moving the same stock (the movement row, the product's own figures,
// the stock row, the month's balance and the row's mark). Goal: within 2x of the bare side.
//   bench_stock_count                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_stock_count  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=100000 bench_stock_count      fewer products
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "core/model/util/Sound.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/procedures/imports/LineImports.h"
#include "stock/model/StockCount.h"
#include "stock/procedures/StockCount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>

using namespace kovira;

namespace {

// Any value that is not a positive number falls back to 500,000. The correction addresses the
// first kCorrected products, so the variable should not go below 10,000.
const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") : 500000;
// Only this many products get a stock row in the fill, and the random scans draw from the same
// range. With KOVIRA_BENCH_PRODUCTS=50000 it shrinks to 50,000, so no scan asks for a product that
// does not exist.
const int kCounted = std::min(kProducts, 100000);
constexpr int kCorrected = 10000;
const QString kName = QStringLiteral("bench_stock_count");

// Takes the place of the real sound output, so a scan neither beeps nor spends measured time on
// audio.
struct Silent : Sound {
    void play(const QString &) override {}
    void tone(int, int) override {}
};

// What the layer and the bare side both need to act on the same data. Everything is read back from
// the database at the end of populate, whether or not the fill ran.
struct Ids {
    bench::BenchCompany co;
    bench::StockKinds kinds;
    qint64 retail = 0, firstProduct = 0;
};

// Takes two rows: one declares the parameter code for the company, the other gives the benchmark's
// user a value under that code.
void parameter(Database &db, const Ids &ids, const QString &code, const QString &value)
{
    db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user', :p)"),
            {{QStringLiteral("c"), ids.co.company}, {QStringLiteral("p"), code}});
    db.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code, Security_UserParameter_Value1)"
                           " VALUES (:u, :p, :v)"),
            {{QStringLiteral("u"), ids.co.user}, {QStringLiteral("p"), code}, {QStringLiteral("v"), value}});
}

// Must produce exactly what the fill stores in Product_BarCode: "52" and the number padded to 13
// digits, so 42 becomes 520000000000042.
QString barcode(int i) { return QStringLiteral("52") + QStringLiteral("%1").arg(i, 13, 10, QChar(u'0')); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids ids;
    ids.co = bench::findCompany(db, kName);
    // Only the company's presence is tested, not its number of products, so a database filled
    // earlier keeps the size it was created with.
    if (ids.co.company <= 0) {
        std::fprintf(stderr, "bench_stock_count: filling %d products on %s\n", kProducts, bench::engineName(db));
        db.transaction(Database::Mode::Write, [&] {
            ids.co = bench::createCompany(db, kName, 1);
            ids.kinds = bench::createStockKinds(db, ids.co.company);
            // The engines pad differently, but both expressions give the 13 digits that barcode()
            // builds in C++. If they drifted apart, the scans would find nothing.
            const QString pad = db.engine() == Engine::SQLite ? QStringLiteral("printf('%013d', i)") : QStringLiteral("lpad(i::text, 13, '0')");
            // The three codes share their digits and differ in the prefix, so a scanned "52..."
            // code matches Product_BarCode and not the supplier's code, which starts with S.
            db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, Product_BarCode, Product_SupplierBarCode, product_title)"
                                   " SELECT :c, 'B' || %1, '52' || %1, 'S' || %1, 'Είδος ' || %1 FROM (%2) s")
                        .arg(pad, bench::numberSeries(db, kProducts)),
                    {{QStringLiteral("c"), ids.co.company}});
            // The first kCounted products are chosen by comparing codes as text, which works
            // because the padding makes them equally long: 'B0000000000020' sorts before
            // 'B0000000100000'. Each starts with 20 pieces, all recorded as imported.
            db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                                   " prodStorage_ImportQuantity) SELECT :c, product_id, :s, 20, 20 FROM Products WHERE product_company_id = :c2"
                                   " AND product_code <= :last"),
                    {{QStringLiteral("c"), ids.co.company},
                     {QStringLiteral("s"), ids.co.storages.at(0)},
                     {QStringLiteral("c2"), ids.co.company},
                     {QStringLiteral("last"), QStringLiteral("B%1").arg(kCounted, 13, 10, QChar(u'0'))}});
            // The code here is the one sessionOf puts in RetailCustomer_code, so the two must stay
            // the same.
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                   " VALUES (:c, :s, 1, 'ΛΙΑΝ', 'Λιανική')"),
                    {{QStringLiteral("c"), ids.co.company}, {QStringLiteral("s"), ids.co.shop}});
            // These values are the codes under which the lookups below find the incoming and the
            // outgoing kind; changing a code means changing it in both places.
            parameter(db, ids, QStringLiteral("GeneralImportTransaction_code"), QStringLiteral("ΑΓΟ"));
            parameter(db, ids, QStringLiteral("GeneralExportTransaction_code"), QStringLiteral("ΠΩΛ"));
        });
        if (db.engine() == Engine::PostgreSQL)
            db.exec(QStringLiteral("ANALYZE"));
    }
    const Binds c{{QStringLiteral("c"), ids.co.company}};
    // Read by code even after a fresh fill, because on a reused database createStockKinds has not
    // run and ids.kinds would still be empty.
    ids.kinds.in = db.scalar(QStringLiteral("SELECT MIN(transaction_id) FROM Transactions WHERE Transaction_Company_ID = :c AND transaction_code = 'ΑΓΟ'"), c).toLongLong();
    ids.kinds.out = db.scalar(QStringLiteral("SELECT MIN(transaction_id) FROM Transactions WHERE Transaction_Company_ID = :c AND transaction_code = 'ΠΩΛ'"), c).toLongLong();
    ids.retail = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c).toLongLong();
    // shortRows counts upwards from this id, which presumes that the products were given
    // consecutive ids.
    ids.firstProduct = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), c).toLongLong();
    return ids;
}

// Builds by hand the few session fields this benchmark sets, with the 64-bit database ids narrowed
// to int.
Session sessionOf(const Ids &ids)
{
    Session s;
    s.User_ID = int(ids.co.user);
    s.Company_ID = int(ids.co.company);
    s.User_Shops2SeeReports_Ids = QString::number(ids.co.shop);
    s.RetailCustomer_code = QStringLiteral("ΛΙΑΝ");
    return s;
}

// bounded() excludes its upper limit, so the result runs from 1 to kCounted and belongs to a
// product that the fill gave a stock row.
int counted() { return 1 + int(QRandomGenerator::global()->bounded(kCounted)); }

// Returns the seconds for n complete scans through the layer. Barcodes are drawn at random inside
// the loop, so this side and scanBare do not visit the same products, only the same range.
double scanLayer(Database &db, const Ids &ids, stock::StockCount &count, int n)
{
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < n; ++k) {
        const int id = proc::SelectProduct_idUsingBarcode(db, {.Company_id = ids.co.company, .User_ID = ids.co.user, .Product_SearchString = barcode(counted()), .type = 0})
                           .returnValue;
        // A scan counts as done when scan() returns 0 and the row can be read back exactly once.
        // The refresh is skipped if the scan already failed. A failure is reported but does not
        // stop the run, and its time remains in the total.
        if (count.scan(id, ids.co.storages.at(0), {}) != 0 || count.row(id, ids.co.storages.at(0)).rowCount() != 1)
            std::fprintf(stderr, "scan of %d not counted\n", id);
    }
    return t.nsecsElapsed() / 1e9;
}

// Does the three steps of scanLayer with statements prepared once, before the clock starts, so the
// loop measures binding, execution and reading.
double scanBare(Database &db, const Ids &ids, int n)
{
    QStringList parts;
    int i = 0;
    // Each column gets its own branch, so its range condition can use an index on that column. The
    // subquery is there because SQLite does not accept a LIMIT directly inside a branch of a
    // UNION, and UNION merges a product found through several columns into one row.
    for (const char *c : {"Product_BarCode", "Product_SupplierBarCode", "Product_SupplierBarCode1", "Product_SupplierBarCode2", "Product_SupplierBarCode3",
                          "Product_SupplierBarCode4"})
        parts << QStringLiteral("SELECT product_id FROM (SELECT product_id FROM Products WHERE product_company_id = ? AND %1 >= ? AND %1 < ?"
                                " AND substr(%1, 1, ?) = ? LIMIT 2) AS b%2")
                     .arg(QString::fromLatin1(c))
                     .arg(i++);
    QSqlQuery look(db.connection()), inc(db.connection()), row(db.connection());
    look.prepare(parts.join(QStringLiteral(" UNION ")));
    inc.prepare(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_Realquantity = TempRealApografh_Realquantity + 1 WHERE TempRealApografh_user_id = ?"
                               " AND TempRealApografh_product_id = ? AND TempRealApografh_storage_id = ?"));
    // Named placeholders become positional so that the extra product condition can be appended
    // with a question mark. The binds below rely on gridSql() containing :u once, then :s once,
    // and on its text ending where another AND condition fits.
    row.prepare(QString(stock::StockCount::gridSql()).replace(QStringLiteral(":u"), QStringLiteral("?")).replace(QStringLiteral(":s"), QStringLiteral("?"))
                + QStringLiteral(" AND t.TempRealApografh_product_id = ?"));
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < n; ++k) {
        const QString b = barcode(counted());
        // Runs through all 30 placeholders, five for each of the six columns, in the order in
        // which the branches were joined.
        int at = 0;
        for (int c = 0; c < 6; ++c) {
            look.bindValue(at++, ids.co.company);
            look.bindValue(at++, b);
            // Appending the highest code point makes an upper bound above every text that starts
            // with b. The length and text bound next let substr confirm the prefix exactly,
            // whatever the collation did with the range.
            look.bindValue(at++, b + QString::fromUcs4(U"\U0010FFFF"));
            look.bindValue(at++, int(b.size()));
            look.bindValue(at++, b);
        }
        look.exec();
        // Stays 0 when nothing matches, in which case the update and the read below touch no row.
        qint64 id = 0;
        while (look.next())
            id = look.value(0).toLongLong();
        // Each counted piece is committed on its own, so the commit is paid once per scan and not
        // spread over the whole loop.
        db.transaction(Database::Mode::Write, [&] {
            inc.bindValue(0, ids.co.user);
            inc.bindValue(1, id);
            inc.bindValue(2, ids.co.storages.at(0));
            inc.exec();
        });
        row.bindValue(0, ids.co.user);
        row.bindValue(1, ids.co.storages.at(0));
        row.bindValue(2, id);
        row.exec();
        // Fetching the row is not enough: reading its 17 columns makes the driver convert each
        // value, and DoNotOptimize keeps the compiler from dropping the unused results.
        while (row.next())
            for (int c = 0; c < 17; ++c)
                benchmark::DoNotOptimize(row.value(c));
    }
    return t.nsecsElapsed() / 1e9;
}

// The first kCorrected counted rows one piece short, the rest as held; checked.
QList<qint64> shortRows(Database &db, const Ids &ids, stock::StockCount &count)
{
    // Puts every row of the user back to 20 pieces and status 0, which removes the pieces added by
    // the scans and the marks of an earlier correction.
    db.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_Realquantity = 20, TempRealApografh_TransactionStatus = 0 WHERE TempRealApografh_user_id = :u"),
            {{QStringLiteral("u"), ids.co.user}});
    // The count is taken from the current stock and not from a fixed 19, because each correction
    // changes that stock. After a bare run has lowered it from 20 to 19, the next count becomes
    // 18, and the rows are one piece short again.
    db.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_Realquantity = (SELECT prodStorage_totalquantity - 1 FROM ProductsStorages"
                           " WHERE prodStorage_product_id = TempRealApografh_product_id AND prodStorage_storage_id = TempRealApografh_storage_id)"
                           " WHERE TempRealApografh_user_id = :u AND TempRealApografh_product_id < :p"),
            {{QStringLiteral("u"), ids.co.user}, {QStringLiteral("p"), ids.firstProduct + kCorrected}});
    // Runs after both updates, so it works on the final counts.
    count.check();
    QList<qint64> out;
    for (int i = 0; i < kCorrected; ++i)
        out << ids.firstProduct + i;
    return out;
}

double correctLayer(Database &db, const Ids &ids, stock::StockCount &count)
{
    // Preparing the rows stays outside the timer, here and in correctBare, so only the posting is
    // compared.
    const QList<qint64> rows = shortRows(db, ids, count);
    QElapsedTimer t;
    t.start();
    // Date, storage and rows equal those of correctBare; its literals 2026, 5 and 202605 have to
    // follow if this date changes.
    const stock::CorrectionOutcome out = count.correct(ids.co.storages.at(0), QDate(2026, 5, 4), rows, {});
    // The ratio means something only if every row was posted, so a shortfall is printed along with
    // the outcome's message.
    if (out.posted != kCorrected)
        std::fprintf(stderr, "correction posted %d of %d (%s)\n", out.posted, kCorrected, qPrintable(out.message));
    return t.nsecsElapsed() / 1e9;
}

double correctBare(Database &db, const Ids &ids, stock::StockCount &count)
{
    const QList<qint64> rows = shortRows(db, ids, count);
    QSqlQuery move(db.connection()), product(db.connection()), stockRow(db.connection()), balance(db.connection()), mark(db.connection());
    // Year and month are literals in the text and must agree with the date bound in the loop. Each
    // row is one outgoing piece, the single piece that shortRows leaves missing.
    move.prepare(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Year, StorageTransaction_Month,"
                                " StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, StorageTransaction_ProductQuantity,"
                                " StorageTransaction_ProductExportQuantity, StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID, StorageTransaction_info)"
                                " VALUES (?, ?, 2026, 5, ?, ?, 1, 1, ?, ?, 'bare')"));
    // COALESCE is needed because the fill does not set these totals, and NULL - 1 would remain
    // NULL.
    product.prepare(QStringLiteral("UPDATE Products SET product_TotalQuantity = COALESCE(product_TotalQuantity, 0) - 1,"
                                   " product_freeQuantity = COALESCE(product_freeQuantity, 0) - 1, product_SumExport = COALESCE(product_SumExport, 0) + 1"
                                   " WHERE product_id = ?"));
    stockRow.prepare(QStringLiteral("UPDATE ProductsStorages SET prodStorage_totalquantity = prodStorage_totalquantity - 1, prodStorage_ExportQuantity ="
                                    " prodStorage_ExportQuantity + 1 WHERE prodStorage_product_id = ? AND prodStorage_storage_id = ?"));
    // The first correction of a product in May 2026 inserts the month with -1 and 1 exported.
    // Another in the same month hits the conflict and updates it to -2 and 2. This needs a unique
    // key over product, storage and month.
    balance.prepare(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth,"
                                   " ProductBalance_Quantity, ProductBalance_ExportQuantity) VALUES (?, ?, ?, 202605, -1, 1)"
                                   " ON CONFLICT (ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth) DO UPDATE SET"
                                   " ProductBalance_Quantity = ProductsBalances.ProductBalance_Quantity - 1,"
                                   " ProductBalance_ExportQuantity = ProductsBalances.ProductBalance_ExportQuantity + 1"));
    // Sets the status that shortRows returns to 0 before the next correction.
    mark.prepare(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_TransactionStatus = 1 WHERE TempRealApografh_user_id = ? AND TempRealApografh_product_id = ?"
                                " AND TempRealApografh_storage_id = ?"));
    const qint64 s = ids.co.storages.at(0);
    QElapsedTimer t;
    t.start();
    // One transaction for each product, like the layer's one per corrected row. A single
    // transaction around the loop would save 9,999 commits and make the ratio meaningless.
    for (qint64 p : rows)
        db.transaction(Database::Mode::Write, [&] {
            // addBindValue fills the placeholders from left to right and starts again at the first
            // after each exec, so the order of these calls must follow the statement texts.
            move.addBindValue(ids.co.company);
            move.addBindValue(QDate(2026, 5, 4));
            move.addBindValue(ids.kinds.out);
            move.addBindValue(p);
            move.addBindValue(s);
            move.addBindValue(ids.retail);
            move.exec();
            product.addBindValue(p);
            product.exec();
            stockRow.addBindValue(p);
            stockRow.addBindValue(s);
            stockRow.exec();
            balance.addBindValue(ids.co.company);
            balance.addBindValue(p);
            balance.addBindValue(s);
            balance.exec();
            mark.addBindValue(ids.co.user);
            mark.addBindValue(p);
            mark.addBindValue(s);
            mark.exec();
        });
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Declared outside the loop because every StockCount below keeps a pointer to it.
    Silent silent;
    std::printf("%-8s %-24s | %10s %10s | %6s\n", "engine", "case", "layer s", "bare s", "ratio");
    for (const auto &[name, settings] : bench::engines(dir)) {
        // Opened anew in each pass and released at its end, so the SQLite database is closed
        // before dir is destroyed and its folder deleted.
        auto db = Database::open(settings);
        const Ids ids = populate(*db);
        const Session session = sessionOf(ids);
        stock::StockCount count(*db, session);
        count.sound = &silent;
        stock::CountFilters f;
        f.storageId = ids.co.storages.at(0);
        // Creates the counted rows that the scans increment and the corrections work through, so
        // it must come before both.
        std::printf("%-8s count of %d rows prepared\n", name.c_str(), count.prepare(f).rows);
        // Twenty scans on each side warm the caches. Their times are discarded, so neither side
        // pays for cold pages in the figures printed below.
        scanLayer(*db, ids, count, 20);
        scanBare(*db, ids, 20);
        // A single scan shows what one beep at the counter costs, a thousand give a steadier
        // average. The layer runs first, then the bare side.
        for (int n : {1, 1000}) {
            const double layer = scanLayer(*db, ids, count, n), bare = scanBare(*db, ids, n);
            std::printf("%-8s %-24s | %10.4f %10.4f | %6.2f\n", name.c_str(), qPrintable(QStringLiteral("%1 scans").arg(n)), layer, bare, layer / bare);
        }
        // Comes after the scans, since shortRows overwrites what they counted. The bare side
        // prepares its rows afresh from the stock the layer has just changed.
        const double layer = correctLayer(*db, ids, count), bare = correctBare(*db, ids, count);
        // The label carries the number as fixed text, so it must be edited together with
        // kCorrected. The ratio is only printed and has no effect on the exit code.
        std::printf("%-8s %-24s | %10.4f %10.4f | %6.2f\n", name.c_str(), "correction of 10000 rows", layer, bare, layer / bare);
    }
    return 0;
}
