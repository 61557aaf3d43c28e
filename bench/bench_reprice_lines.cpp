// "Εφαρμογή Προεπίλ. Τιμών σε όλα" on a sales document of 500 lines: the document
// session's setAllPrices (the product, its level price and its policies per line, then one
// recalculation that writes the changed lines), beside the bare price lookups of the same
// products through the same pricing (product by id and level price), on the same engine.
// Prints both times, both statement counts and the ratio (target within 2×).
//   bench_reprice_lines                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_reprice_lines  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_LINES=200 bench_reprice_lines            fewer lines
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/model/pricing/DocumentPricing.h"
#include "documents/model/session/DocumentSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kovira;
using namespace kovira::docs;

namespace {

// Read once at start-up. An unset, non-numeric, zero or negative value gives 500. The same number
// sizes the product insert and the document, so there is one product for each line.
const int kLines = qEnvironmentVariableIntValue("KOVIRA_BENCH_LINES") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_LINES") : 500;

// First value of the first row as a number; used with INSERT ... RETURNING to get the new key.
qint64 id(Database &db, const QString &sql, const Binds &b) { return db.scalar(sql, b).toLongLong(); }

// What populate hands to main. products and codes are parallel lists: the same index means the
// same product, the id for the bare lookups and the code for typing the lines.
struct World {
    Session session;
    qint64 customer = 0, code = 0;
    QList<qint64> products;
    QStringList codes;
};

// Makes a new company on each call instead of looking for an earlier one, then returns the session
// and keys needed to open a document in it.
World populate(Database &db)
{
    Schema::upgrade(db);
    World w;
    // The millisecond stamp keeps the company, the user name and the scratch key apart from those
    // of earlier runs on a database that is kept.
    const QString tag = QStringLiteral("bench_reprice_%1").arg(QDateTime::currentMSecsSinceEpoch());
    db.transaction(Database::Mode::Write, [&] {
        const qint64 company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), tag}});
        const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B', 'bench') RETURNING shop_id"),
                               {{QStringLiteral("c"), company}});
        const qint64 storage = id(db, QStringLiteral("INSERT INTO ShopsStorages (storage_company_id, storage_shop_id, storage_title) VALUES (:c, :s, 'bench')"
                                                     " RETURNING storage_ID"),
                                  {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}});
        const qint64 user = id(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                                  " Security_User_shop_id) VALUES (:c, :u, 'x', :s) RETURNING Security_User_id"),
                               {{QStringLiteral("c"), company}, {QStringLiteral("u"), tag}, {QStringLiteral("s"), shop}});
        // The basic type 1 set here is repeated in the category below, so the two rows agree on
        // it.
        const qint64 vat = id(db, QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type,"
                                                 " vatstate_basictype) VALUES (:c, 24, 'ΦΠΑ 24%', 0, 1) RETURNING vatstate_id"),
                              {{QStringLiteral("c"), company}});
        const qint64 category = id(db, QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title,"
                                                      " productcategory_VatstateBasicType) VALUES (:c, 'Γενικά', 1) RETURNING productcategory_id"),
                                   {{QStringLiteral("c"), company}});
        w.code = id(db, QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description,"
                                       " vouchercode_order) VALUES (:c, 1, 'ΤΔΑ', 'Τιμολόγιο', 1) RETURNING vouchercode_id"),
                    {{QStringLiteral("c"), company}});
        // The shop's row names 'Λιανικής' as its default price, and product_priceLianikhs is the
        // one price column the products below fill, with 10.
        db.exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                               " VoucherCodeShop_number, VoucherCodeShop_DefaultPrice) VALUES (:v, :s, :c, 1, 'Λιανικής')"),
                {{QStringLiteral("v"), w.code}, {QStringLiteral("s"), shop}, {QStringLiteral("c"), company}});
        w.customer = id(db, QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Shop_id, Customer_Code, Customer_Lastname)"
                                           " VALUES (:c, 1, :s, 'Π-1', 'Πελάτης') RETURNING Customer_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}});
        // Inserts kLines products with codes R followed by the series number. The series is put in
        // by the last arg(), so its text is not searched for further place markers.
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_measures_id, product_vatstate_id,"
                               " product_productcategory_id, product_priceLianikhs) SELECT %1, 'R' || i, 'Είδος ' || i, 1, %2, %3, 10 FROM (%4) AS src")
                    .arg(company)
                    .arg(vat)
                    .arg(category)
                    .arg(bench::numberSeries(db, kLines)));
        // The session is filled by hand with the keys just created, in place of a login. The shop
        // goes in as text, while the other keys are narrowed to int.
        Session &s = w.session;
        s.Company_ID = int(company);
        s.User_ID = int(user);
        s.User_Shop_Id = QString::number(shop);
        s.ScratchKey = tag;
        s.ShopStorageForVouchers = int(storage);
        s.VatStateForVouchers = int(vat);
        s.Region = QStringLiteral("1");
    });
    // Filtering on the new company returns just this run's products, and the order by id fixes
    // which product each document line gets.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT product_id, product_code FROM Products WHERE product_company_id = :c ORDER BY product_id"),
                           {{QStringLiteral("c"), w.session.Company_ID}});
    // exec returned a reference, so the rows are copied out here before another statement is run
    // on the connection.
    while (q.next()) {
        w.products << q.value(0).toLongLong();
        w.codes << q.value(1).toString();
    }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-8s %6s | %10s %10s | %10s %10s | %6s\n", "engine", "lines", "layer s", "layer st", "bare s", "bare st", "ratio");
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto db = Database::open(settings);
        // Lives until the end of this engine's pass, longer than the document session that is
        // built from its session member.
        World w = populate(*db);
        DocumentSession doc(*db, w.session, 1, StateNew);
        // Answers the recovery question with no, so nothing waits for a user; set before the calls
        // that start the document.
        doc.askRecoverLines = [] { return false; };
        doc.loadCodes();
        doc.formInit();
        // The calls go from the document's code to its customer and then to the lines, so the code
        // and the customer are in place when products are typed.
        doc.selectCodeById(w.code);
        doc.setCustomerById(w.customer);
        doc.SetCustomersValues();
        doc.AddVouchersDetailsTemp(kLines);
        // The lines are typed without the per-line recalculation; their prices then changed.
        doc.noUpdateDetailRecord = true;
        // The price is set to 1 while the products carry 10, so setAllPrices finds a price to
        // change on each line. codes must hold at least kLines entries, which the product insert
        // provides.
        for (int i = 0; i < kLines; ++i) {
            doc.setLineProduct(i, w.codes.at(i));
            doc.setLinePrice(i, Money(1));
        }
        doc.noUpdateDetailRecord = false;
        // One recalculation with the flag off again brings the typed lines up to date before the
        // clock starts, so this backlog is not charged to setAllPrices.
        doc.UpdateDetailRecord();

        // Switched on before the first reading. Both counts are differences between two readings,
        // so the value the counter starts from does not matter.
        db->countStatements = true;
        const qint64 before = db->statementCount();
        QElapsedTimer t;
        t.start();
        doc.setAllPrices();
        const double layer = t.nsecsElapsed() / 1e9;
        // Taken before the pricer is built, so none of the statements of the bare part end up in
        // this count.
        const qint64 layerStatements = db->statementCount() - before;

        // Bare: the lookups alone, the same products through the same pricing.
        pricing::LinePricer pricer(*db, doc.pricingContext());
        // Read after the pricer and its context exist, so statements they may need while being set
        // up are left out of the bare count, just as their time is left out by the restart below.
        const qint64 bareBefore = db->statementCount();
        t.restart();
        // The same two steps per product as in the application: read the product, then find its
        // price. values and messages are new on each pass and dropped, so nothing is written back
        // to a line.
        for (qint64 p : std::as_const(w.products)) {
            const QVariantMap product = pricer.productById(p);
            QVariantMap values;
            QStringList messages;
            pricer.SetProductPrice(product, values, messages);
        }
        const double bare = t.nsecsElapsed() / 1e9;
        const qint64 bareStatements = db->statementCount() - bareBefore;
        // Times are in seconds. For example, 0.300 s beside 0.200 s prints a ratio of 1.50; a bare
        // time of zero prints 0.00 instead of dividing by it.
        std::printf("%-8s %6d | %10.3f %10lld | %10.3f %10lld | %6.2f\n", name.c_str(), kLines, layer, layerStatements, bare, bareStatements,
                    bare > 0 ? layer / bare : 0.0);
        // Shows this engine's row at once, also when the output is piped, before the next engine
        // is filled.
        std::fflush(stdout);
        // Removes the document's scratch data after the measurements, so the clean-up is in
        // neither time nor count. The company and its products stay in the database.
        doc.deleteScratch();
    }
    return 0;
}
