// The demo company of a new workstation, walked as a new user walks it: every parameter the
// program reads has its row, and the demo's codes and kinds carry a sale with its cash, a gift
// certificate, a stock count's correction and a transfer through the procedures.
#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/startup/Startup.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/procedures/settlement/Settlement.h"
#include "finance/procedures/CashReports.h"
#include "stock/model/StockCount.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestMain.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace kovira;
using namespace kovira::test;
using kovira::stock::CorrectionOutcome;
using kovira::stock::CountFilters;
using kovira::stock::StockCount;

namespace {

// The folders of the program's own code (the tests and the build are left out).
const char *const sourceFolders[] = {"core",     "admin", "reports", "services", "reference", "products", "parties", "stock",
                                     "documents", "optics", "app",   "finance",  "docflow",   "crm",      "eshop",   "exchange"};

// Codes read through a name held in a table or built at run time, which no pattern of a read
// call sees; each with the file that holds it, so a code that leaves its file leaves the list.
const std::pair<const char *, const char *> readThroughTables[] = {
    {"DefaultALMvoucherCode_code", "documents/procedures/copy/CopyProcedures.cpp"},
    {"DefaultALPvoucherCode_code", "documents/procedures/copy/CopyProcedures.cpp"},
    {"DefaultTDPvoucherCode_code", "documents/procedures/copy/CopyProcedures.cpp"},
    {"CreditCardPaymentTransaction_code", "finance/procedures/CashReports.cpp"},
    {"KrystallaDiatactisTransaction_code", "finance/procedures/CashReports.cpp"},
    {"SkeletoiDiatactisTransaction_code", "finance/procedures/CashReports.cpp"},
    {"FakoiDiatactisTransaction_code", "finance/procedures/CashReports.cpp"},
    {"DefaultCustomersCalendar", "finance/ui/CashReportForms.cpp"},
    {"DefaultSuppliersCalendar", "finance/ui/CashReportForms.cpp"},
    {"DefaultLogariasmoiCalendar", "finance/ui/CashReportForms.cpp"},
    {"DeleteSalesVouchers", "documents/procedures/browser/BrowserRules.cpp"},
    {"DeleteBuysVouchers", "documents/procedures/browser/BrowserRules.cpp"},
    {"EditSalesVouchers", "documents/procedures/browser/BrowserRules.cpp"},
    {"EditBuysVouchers", "documents/procedures/browser/BrowserRules.cpp"},
    {"OrderExpirationDate", "documents/model/orders/OrderBoard.cpp"}, // 1 to 4
    {"StorageStatistics_Buys_Calendar", "app/model/commands/CommandTable.cpp"},
    {"CodeForNewCustomer", "parties/procedures/PartyKind.cpp"},
    {"CodeForNewSupplier", "parties/procedures/PartyKind.cpp"},
};

// The scan reads the sources when the test runs, so the source tree must be present then. The
// cleaned path has no ".." left in it, and folder names are appended to it directly.
QString sourceRoot() { return QDir::cleanPath(fixture(QStringLiteral("../.."))); }

// A file that can't be opened reads as empty text. For the table of codes read indirectly that
// fails the test, since the code is not found in its file; in the scan the file merely adds no
// codes.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every parameter code a read call of the sources names, with the first file that reads it.
QMap<QString, QString> parameterCodesRead()
{
    // Matches a literal only inside one of these wrappers. The param pattern below puts it in an
    // outer group, so that its first capture is the whole wrapped literal, quotes included.
    static const QString wrapped = QStringLiteral("(?:QStringLiteral|QLatin1String|u8|s)\\(\"(\\w+)\"\\)");
    // The first capture of each pattern must keep the quotes around the code, because a second
    // pass picks the codes out by their quotes. For example, .Parameter_Code = x ? "A" : "B"
    // captures the whole ternary, and the second pass then yields both A and B.
    static const QList<QRegularExpression> patterns{
        // .Parameter_Code = X (a ternary names two).
        QRegularExpression(QStringLiteral("\\.Parameter_Code\\s*=\\s*([^,}]*)")),
        // call("SelectParameter", {…, {"@Parameter_Code", X}})
        QRegularExpression(QStringLiteral("\"@Parameter_Code\"\\)\\s*,\\s*([^}]*)")),
        // The helpers that read one parameter: the code the first literal among their arguments.
        QRegularExpression(QStringLiteral("\\b(?:GetParameter|readParameter|[uU]serParameter|kindByParameter|parameter)\\(\\s*(?:[\\w.>\\-]+\\s*,\\s*)*"
                                          "((?:QStringLiteral|QLatin1String|u8|s)?\\(?\"\\w+\")")),
        QRegularExpression(QStringLiteral("\\bparam\\(\\s*(?:[\\w.>\\-]+\\s*,\\s*)*(") + wrapped + u')'),
        // Statements of SQL that name the code.
        QRegularExpression(QStringLiteral("(?:parameter_code|UserParameter_Code)\\s*=\\s*('\\w+')"), QRegularExpression::CaseInsensitiveOption),
    };
    // Single quotes are accepted beside double ones for the SQL pattern, whose capture looks like
    // 'Region'.
    static const QRegularExpression literal(QStringLiteral("[\"'](\\w+)[\"']"));
    QMap<QString, QString> out;
    const QString root = sourceRoot();
    for (const char *folder : sourceFolders) {
        QDirIterator it(root + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = readText(path);
            for (const QRegularExpression &p : patterns)
                for (auto m = p.globalMatch(text); m.hasNext();) {
                    // Two passes are needed because one read call may name more than one code: the
                    // outer match finds the call, the inner one walks the literals in its argument
                    // text.
                    const QString arguments = m.next().captured(1);
                    for (auto l = literal.globalMatch(arguments); l.hasNext();) {
                        const QString code = l.next().captured(1);
                        // Literals that begin with a digit are not taken as codes. Reading the
                        // first character can't run past the end, as the pattern needs at least
                        // one. A code already in the map keeps the file where it was first met,
                        // which is the file a failure message names.
                        if (!code.at(0).isDigit() && !out.contains(code))
                            out.insert(code, QDir(root).relativeFilePath(path));
                    }
                }
        }
    }
    return out;
}

// A new database with the demo company in it, the ids the tests need, and shortcuts for posting a
// document and reading back what it did. Ids are looked up by code or title, so the tests don't
// depend on the order in which the demo writes its rows.
struct Demo {
    TestDatabase tdb;
    // Refers into tdb and is initialised from it, so it must stay declared after it: members are
    // initialised in the order of their declaration.
    Database &db = tdb.db();
    qint64 company = 0, shop = 0, user = 0, central = 0, piraeus = 0, retail = 0, customer = 0;
    // Read once, so that a document and the report or count that follows it use the same day even
    // when the run passes midnight.
    QDate today = QDate::currentDate();

    Demo()
    {
        QString password;
        // The demo must exist before any of the lookups below. The password is handed back through
        // the pointer and not used by the tests, which work with the user's id and don't log in.
        DemoCompany::createIfEmpty(db, programVersion(), &password);
        // The company, shop and user are read without a condition, so these lookups count on the
        // demo holding one of each; the storages and customers, of which it has several, are told
        // apart by title or code.
        company = id("SELECT company_id FROM Companies");
        shop = id("SELECT shop_id FROM Shops");
        user = id("SELECT Security_User_id FROM Security_Users");
        central = id("SELECT storage_ID FROM ShopsStorages WHERE storage_title = 'Κεντρική Αποθήκη'");
        piraeus = id("SELECT storage_ID FROM ShopsStorages WHERE storage_title = 'Αποθήκη Πειραιά'");
        retail = id("SELECT Customer_id FROM Customers WHERE Customer_Code = '00001'");
        customer = id("SELECT Customer_id FROM Customers WHERE Customer_Code = '00002'");
    }
    // The statements hold Greek text, hence the conversion from UTF-8. A NULL result converts to
    // 0, which callers can tell from a real id.
    qint64 id(const char *sql, const Binds &binds = {}) { return db.scalar(QString::fromUtf8(sql), binds).toLongLong(); }
    // Looks in vouchercode_code, not in the shortcut by which the document window's test selects a
    // code. The Greek codes need UTF-8, while the product codes below are plain digits.
    qint64 code(const char *c) { return id("SELECT vouchercode_id FROM VouchersCodes WHERE vouchercode_code = :c", {{QStringLiteral("c"), QString::fromUtf8(c)}}); }
    qint64 product(const char *c) { return id("SELECT product_id FROM Products WHERE product_code = :c", {{QStringLiteral("c"), QString::fromLatin1(c)}}); }
    qint64 paymentWay(const char *title)
    {
        return id("SELECT paymentway_id FROM PaymentWays WHERE paymentway_title = :t", {{QStringLiteral("t"), QString::fromUtf8(title)}});
    }
    // Reads the stored total of one product in one storage, so a test sees what the posting wrote
    // and not a sum worked out again from the documents.
    Money stock(qint64 product, qint64 storage)
    {
        return Money::fromVariant(db.scalar(QStringLiteral("SELECT prodStorage_totalquantity FROM ProductsStorages"
                                                           " WHERE prodStorage_product_id = :p AND prodStorage_storage_id = :s"),
                                            {{QStringLiteral("p"), product}, {QStringLiteral("s"), storage}}));
    }
    // A stored document of one line under a demo code (the static id is its id).
    qint64 document(qint64 voucherCode, qint64 storage, qint64 party, qint64 product, const QString &qty, const QString &price,
                    const QString &net, const QString &vat, qint64 transferTo = 0)
    {
        // The order is header, then links, then line, then posting: the last step is given only
        // the user, a string and the document's id, so what it posts must already be stored.
        const qint64 v = PostingFixture::postHeader(db, company, voucherCode, storage, party, net, vat, today);
        // The settlement test passes this same id as the static id when it stores a payment, so
        // the two must be equal. A transferTo of 0 is written as a typed NULL, meaning no
        // destination storage, and not as the number 0.
        db.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id, voucher_shopstorage2Transfer_id = :t WHERE Voucher_id = :v"),
                {{QStringLiteral("v"), v}, {QStringLiteral("t"), transferTo ? QVariant(transferTo) : QVariant(QMetaType(QMetaType::LongLong))}});
        // The line and the posting below must be given the same user and the same string, here an
        // empty one.
        PostingFixture::line(db, user, QString(), v, product, qty, price, net);
        const ProcResult r = PostingFixture::insert(db, user, QString(), v);
        if (r.returnValue != 1)
            qWarning("VoucherInsert returned %d", r.returnValue);
        // The id is returned only if the posting reported 1. A failure gives 0, which is why
        // callers check for a value above 0 before they go on.
        return r.returnValue == 1 ? v : 0;
    }
    // Goes through the procedure rather than the table, for the demo's own user. A return value of
    // 1 is what the tests take as found, and the value itself comes back in the output @Value1.
    ProcResult parameter(const QString &code)
    {
        return db.call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Parameter_Code"), code}});
    }
    // Fills by hand the fields the tests need instead of going through the login. The shop is both
    // the user's own and the only one in his reports, and documents start from the central
    // storage.
    Session session()
    {
        Session s;
        s.User_ID = int(user);
        s.Company_ID = int(company);
        s.User_Shop_Id = QString::number(shop);
        s.User_Shops2SeeReports_Ids = QString::number(shop);
        s.RetailCustomer_code = QStringLiteral("00001");
        s.ScratchKey = QStringLiteral("host/1");
        s.ShopStorageForVouchers = int(central);
        s.VatStateForVouchers = int(id("SELECT vatstate_id FROM Vatstates WHERE vatstate_title = 'ΦΠΑ 24%'"));
        s.Region = QStringLiteral("1");
        // Takes nothing but the database and the session, so the user and company must already be
        // set in the session when it runs.
        LoadVoucherLinePermissions(db, s);
        return s;
    }
};

} // namespace

// Each test builds its own Demo, and a test with data rows builds one for each row, so stock, cash
// and used certificates never carry over. That is what lets the tests expect exact totals.
class DemoCompanyTest : public QObject {
    Q_OBJECT
private slots:
    // The parameters grid has a row for each code and every window finds its value.
    void everyParameterTheProgramReadsHasARow()
    {
        QMap<QString, QString> codes = parameterCodesRead();
        // The scan reads what it should: a broken pattern must not pass for a complete demo.
        QVERIFY2(codes.size() > 60, qPrintable(QString::number(codes.size())));
        // Checked before the codes of the table and of the login are added, so neither can hide a
        // code the scan no longer finds by itself.
        for (const char *known : {"GiftCertCustometransaction_code", "GeneralImportTransaction_code", "GeneralExportTransaction_code",
                                  "CustomerTransactionStayOpen", "SupplierTransactionStayOpen", "DefaultCity_title", "Region"})
            QVERIFY2(codes.contains(QLatin1String(known)), known);
        for (const auto &[code, file] : readThroughTables) {
            QVERIFY2(readText(sourceRoot() + u'/' + QLatin1String(file)).contains(QLatin1String(code)), qPrintable(QLatin1String(code) + u' ' + QLatin1String(file)));
            // The table holds only the common stem of these codes. It is expanded to
            // OrderExpirationDate1 up to OrderExpirationDate4, and the stem itself is not added,
            // since the demo is asked for the numbered codes.
            if (QLatin1String(code) == QLatin1String("OrderExpirationDate")) {
                for (int i = 1; i <= 4; ++i)
                    codes.insert(QLatin1String(code) + QString::number(i), QLatin1String(file));
            } else {
                codes.insert(QLatin1String(code), QLatin1String(file));
            }
        }
        // Codes read at login come from their own table. Inserting replaces an earlier entry, so a
        // code also found in a source file is reported as a login code.
        for (const SessionParameter &p : parameterTable())
            codes.insert(QLatin1String(p.code), QStringLiteral("core/model/session (login)"));

        Demo d;
        QStringList missing;
        for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
            // Missing codes are collected and not failed one by one, so a single run names them
            // all, in the map's alphabetical order with the place that reads each.
            if (d.parameter(it.key()).returnValue != 1)
                missing << it.key() + QStringLiteral(" (") + it.value() + u')';
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("without a row in the demo:\n") + missing.join(u'\n')));
    }

    // Every whole-number column the login copies holds a number in the company's user rows, the
    // rows a user made later takes: an empty one would stop his login (a code read in several
    // columns, as the cloud upload's folder, minutes and wait, once left two of them empty).
    void everyNumberTheLoginReadsHasOne()
    {
        Demo d;
        QStringList empty;
        for (const SessionParameter &p : parameterTable()) {
            // Only fields of type int are checked, as text fields may be empty. The column number
            // is pasted into the name parameter_Value1 to parameter_Value3 below, so entries with
            // a number outside 1 to 3 are passed over.
            if (!std::holds_alternative<int Session::*>(p.field) || p.column < 1 || p.column > 3)
                continue;
            // Reads the company's rows directly, with both sides lowered so that a difference in
            // case between the table of codes and the stored row doesn't count as missing.
            const QVariant v = d.db.scalar(QStringLiteral("SELECT parameter_Value%1 FROM Parameters WHERE parameter_company_id = :c"
                                                          " AND LOWER(parameter_code) = LOWER(:p)")
                                               .arg(p.column),
                                           {{QStringLiteral("c"), d.company}, {QStringLiteral("p"), QLatin1String(p.code)}});
            // The flag, not the number, decides: a stored 0 is a good value, while NULL and blanks
            // turn into an empty string, which doesn't convert.
            bool ok = false;
            v.toString().trimmed().toInt(&ok);
            if (!ok)
                empty << QStringLiteral("%1 (%2)").arg(QLatin1String(p.code)).arg(p.column);
        }
        QVERIFY2(empty.isEmpty(), qPrintable(empty.join(u'\n')));
    }

    // The codes that name kinds or documents name the demo's own.
    void parametersNameTheDemosKinds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sql"); // :v the parameter's value; one row expected
        // Only %1, the kind's type, is filled in here; :v stays in the text and is bound to the
        // parameter's value when the test runs.
        const QString kind = QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE transaction_code = :v AND transaction_type = %1");
        QTest::newRow("gift certificate") << "GiftCertCustometransaction_code" << kind.arg(1);
        QTest::newRow("card payments") << "CreditCardPaymentTransaction_code" << kind.arg(1);
        // The type alone would not tell the two stock kinds apart. The surplus kind must carry '+'
        // in transaction_flag2 and the shortage kind in transaction_flag3, so swapped parameters
        // fail.
        QTest::newRow("stock count surplus") << "GeneralImportTransaction_code" << kind.arg(3) + QStringLiteral(" AND transaction_flag2 = '+'");
        QTest::newRow("stock count shortage") << "GeneralExportTransaction_code" << kind.arg(3) + QStringLiteral(" AND transaction_flag3 = '+'");
        QTest::newRow("retail from the customer") << "DefaultALPvoucherCode_code" << "SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_code = :v";
        QTest::newRow("invoice from the customer") << "DefaultTDPvoucherCode_code" << "SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_code = :v";
        // The id is cast to text because the parameter's value is bound as a string.
        QTest::newRow("cheque codes") << "CodeForNewBill" << "SELECT COUNT(*) FROM codes WHERE CAST(Code_ID AS VARCHAR(20)) = :v";
    }
    void parametersNameTheDemosKinds()
    {
        QFETCH(QString, code);
        QFETCH(QString, sql);
        Demo d;
        const QString value = d.parameter(code).output(QStringLiteral("@Value1")).toString();
        // Exactly one: 0 means the parameter names something the demo lacks, and 2 or more that
        // the code is ambiguous.
        QCOMPARE(d.db.scalar(sql, {{QStringLiteral("v"), value}}).toInt(), 1);
    }

    // What the menus' reference windows list on a new workstation.
    void referenceListsAreFilled_data()
    {
        // The expected text is the first column of all rows joined by '|'. A query that may give
        // several rows therefore needs an ORDER BY, or the text would depend on the engine.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cheque kinds") << "SELECT billtype_title FROM BillsTypes ORDER BY billtype_id" << "Επιταγή|Συναλλαγματική";
        QTest::newRow("cheque places") << "SELECT COUNT(*) FROM BillsWhereIs" << "3";
        QTest::newRow("banks") << "SELECT COUNT(*) FROM Banks" << "4";
        QTest::newRow("money-account categories") << "SELECT COUNT(*) FROM LogariasmoiCategories" << "3";
        QTest::newRow("a money account in a category")
            << "SELECT a.Logariasmos_code FROM Logariasmoi a JOIN LogariasmoiCategories c ON c.LogariasmosCategory_id = a.Logariasmos_category_id"
            << "ΛΓ0001";
        QTest::newRow("certificate issuer and a certificate")
            << "SELECT g.GiftCert_Code FROM GiftsCerts g JOIN GiftsCertsPublishers p ON p.GiftCertPublisher_id = g.GiftCert_GiftCertPublisher_id"
            << "ΔΩ0001";
        QTest::newRow("chart of accounts") << "SELECT COUNT(*) FROM Accounts a JOIN AccountsTypes t ON t.AccountType_id = a.Account_AccountType_id" << "8";
        // The inner join drops a kind whose account code is not in the chart, so a wrong account
        // code lowers the count below 8.
        QTest::newRow("party kinds post to the chart")
            << "SELECT COUNT(*) FROM Transactions k JOIN Accounts a ON a.Account_code = k.Transaction_Account_Code WHERE k.transaction_type IN (1, 2)"
            << "8";
        QTest::newRow("ledger entry codes in their journal")
            << "SELECT c.vouchercode_code FROM VouchersCodes c JOIN CalendarsAccounts j ON j.CalendarAccount_id = c.VoucherCode_CalendarAccount_id"
               " WHERE c.vouchercode_Type = 1089 ORDER BY c.vouchercode_order"
            << "ΓΕΝ|ΑΠΟ";
        QTest::newRow("settlement on the codes that are paid")
            << "SELECT vouchercode_code FROM VouchersCodes WHERE VoucherCode_VoucherCreateTransactions = 1 ORDER BY vouchercode_Type, vouchercode_order"
            << "ΤΠ|ΑΛΠ|ΠΤ|ΤΑ";
        QTest::newRow("gift certificates at the retail receipt")
            << "SELECT vouchercode_code FROM VouchersCodes WHERE VoucherCode_GiftCert = 1" << "ΑΛΠ";
        // Each entry is code, section, note, count and value, as ΑΛΠ:4:normal:1:1. Joining text
        // with NULL gives NULL in standard SQL, so an unset part would spoil its whole entry.
        QTest::newRow("monthly statement: section, note, count and value")
            << "SELECT vouchercode_code || ':' || VoucherCode_MHFType || ':' || VoucherCode_MHFNote || ':' || VoucherCode_MHFCount || ':' || VoucherCode_MHFValue"
               " FROM VouchersCodes WHERE VoucherCode_MHFType <> 0 ORDER BY vouchercode_Type, vouchercode_order"
            << "ΤΠ:1:normal:1:1|ΑΛΠ:4:normal:1:1|ΠΤ:1:credit:1:1|ΤΑ:3:normal:1:1";
        // Joins the kinds twice, once for the storage the goods leave and once for the one that
        // receives them. The expected text reads as ΕΝΔ-, the separator '>' and ΕΝΔ+. Codes
        // without a second kind fall out of the join.
        QTest::newRow("the transfer code receives by its own kind")
            << "SELECT o.transaction_code || '>' || i.transaction_code FROM VouchersCodes c"
               " JOIN Transactions o ON o.transaction_id = c.vouchercode_storageTransaction_id"
               " JOIN Transactions i ON i.transaction_id = c.vouchercode_storageTransaction2transfer_id"
            << "ΕΝΔ->ΕΝΔ+";
        // COALESCE keeps a kind with only one of the two flags set from becoming NULL as a whole.
        // The entry 1ΕΙΣ+ is type 1, code ΕΙΣ and a single '+'.
        QTest::newRow("cash desk flags") << "SELECT transaction_type || transaction_code || COALESCE(transaction_flag10, '') || COALESCE(transaction_flag11, '')"
                                            " FROM Transactions WHERE COALESCE(transaction_flag10, '') <> '' OR COALESCE(transaction_flag11, '') <> ''"
                                            " ORDER BY transaction_type, transaction_order"
                                         << "1ΕΙΣ+|1ΕΙΚ+|2ΠΛΗ-";
        QTest::newRow("card payments by the card kind")
            << "SELECT w.paymentway_title || ':' || k.transaction_code FROM PaymentWays w JOIN Transactions k ON k.transaction_id = w.PaymentWay_CustomerTransaction_id"
               " ORDER BY w.PaymentWay_Order"
            << "Μετρητά:ΕΙΣ|Κάρτα:ΕΙΚ";
        // Sorted by party type before code, which puts the supplier Π-0001 after the customers.
        QTest::newRow("ΚΕΠΥΟ liability of the parties")
            << "SELECT Customer_Code || ':' || Customer_kepyo FROM Customers ORDER BY Customer_CustomerType, Customer_Code"
            << "00001:0|00002:0|00003:1|00004:1|Π-0001:1";
    }
    void referenceListsAreFilled()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Demo d;
        QStringList got;
        QSqlQuery &q = d.db.exec(sql);
        while (q.next())
            got << q.value(0).toString();
        // Compares the whole list, so an extra row fails as surely as a missing one.
        QCOMPARE(got.join(u'|'), expected);
    }

    // The administrator may give a sales line its price and discounts by hand.
    void administratorEditsLinePricesAndDiscounts()
    {
        Demo d;
        Session s = d.session();
        LoadVoucherLinePermissions(d.db, s);
        // The helper session() sets none of these three by hand; they have to come from the
        // permissions stored for the demo's user.
        QVERIFY(s.Voucher_Sale_EditProductPrice);
        QVERIFY(s.Voucher_Sale_EditProductDiscount);
        QVERIFY(s.Voucher_Sale_EditSumDiscount);
    }

    // The retail receipt charges the retail prices as they stand, VAT included; the invoice
    // adds the VAT to its wholesale prices.
    void retailReceiptChargesTheVatInclusivePrices_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("total");
        // Paper 5,90 retail / 3,80 wholesale at 24 %, coffee 6,90 / 4,80 at 13 %.
        QTest::newRow("retail receipt") << "ΑΛΠ" << "12.80";
        // Net 3.80 + 4.80 = 8.60 and VAT 0.912 + 0.624 = 1.536, together 10.136, hence 10.14.
        // Rounding each line first would give 4.71 + 5.42 = 10.13, so this row also pins where the
        // rounding is done. The receipt is the plain sum 5.90 + 6.90.
        QTest::newRow("invoice") << "ΤΠ" << "10.14";
    }
    void retailReceiptChargesTheVatInclusivePrices()
    {
        QFETCH(QString, shortcut);
        QFETCH(QString, total);
        Demo d;
        Session s = d.session();
        docs::DocumentSession doc(d.db, s, 1, docs::StateNew);
        // Answers the question about recovering earlier lines with no, so that the document starts
        // without them and nothing waits for a user.
        doc.askRecoverLines = [] { return false; };
        doc.loadCodes();
        doc.formInit();
        // The codes are loaded before one is selected, and the code and customer are set before
        // the products. The customer is the same in both rows, so the code alone makes the
        // difference in price.
        QVERIFY(doc.selectCodeByShortcut(shortcut));
        QVERIFY(doc.setCustomerById(d.customer));
        if (doc.lines().size() < 2)
            doc.AddVouchersDetailsTemp(2 - int(doc.lines().size()));
        // No quantity is set, and the expected totals hold for one piece of each product.
        QVERIFY(doc.setLineProduct(0, QStringLiteral("000004")));
        QVERIFY(doc.setLineProduct(1, QStringLiteral("000001")));
        QCOMPARE(Money::fromVariant(doc.value(QStringLiteral("voucher_totalvalue"))), Money::fromString(total));
        // Net and VAT must add up to the total as well. For the receipt this means the VAT is
        // taken out of the 12.80 and not put on top of it.
        QCOMPARE(Money::fromVariant(doc.value(QStringLiteral("voucher_netvalue"))) + Money::fromVariant(doc.value(QStringLiteral("voucher_vatvalue"))),
                 Money::fromString(total));
    }

    // An invoice paid in cash: the receipt settles it and the day's cash shows it.
    void saleWithCashSettlesAndReachesTheCashDesk()
    {
        Demo d;
        // 5 pieces at 3.8 make 19 net, and 24 % of that is 4.56, so the payment that settles the
        // invoice is 23.56.
        const qint64 v = d.document(d.code("ΤΠ"), d.central, d.customer, d.product("000004"), QStringLiteral("5"), QStringLiteral("3.8"),
                                    QStringLiteral("19"), QStringLiteral("4.56"));
        QVERIFY(v > 0);
        // Stores the payment as one instalment of the full amount. The next procedure takes only
        // the document's id, so this line must be stored before it runs.
        const ProcResult line = proc::VoucherCreateTransactionStore(d.db, {.User_id = d.user,
                                                                           .Voucher_StaticID = v,
                                                                           .Date = QDateTime(d.today, QTime(0, 0)),
                                                                           .PaymentWay_ID = d.paymentWay("Μετρητά"),
                                                                           .Dose = 1,
                                                                           .DoseValue = QStringLiteral("23.56"),
                                                                           .SumValue = QStringLiteral("23.56")});
        QVERIFY(line.returnValue >= 0);
        QCOMPARE(proc::VoucherCreateTransactions(d.db, {.User_id = d.user, .Voucher_id = v}).returnValue, 1);
        QCOMPARE(Money::fromVariant(d.db.scalar(QStringLiteral("SELECT Voucher_TotalValuePaid FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}})),
                 Money::fromString(u"23.56"));
        // Start and end are midnight of the same day, so the report must count the whole end day
        // for the sale to show.
        const ProcResult day = proc::Report_AnalysisDay(d.db, {.User_ID = d.user,
                                                               .StartDate = QDateTime(d.today, QTime(0, 0)),
                                                               .EndDate = QDateTime(d.today, QTime(0, 0)),
                                                               .Type = 0});
        QCOMPARE(Money::fromVariant(day.resultSet(0).value(0, QStringLiteral("CashIn"))), Money::fromString(u"23.56"));
    }

    // The retail receipt redeems the demo's gift certificate.
    void retailReceiptRedeemsAGiftCertificate()
    {
        Demo d;
        // Net 24.11 and VAT 5.79 make 29.90, more than the certificate is worth, so the amount
        // paid below can't be mistaken for the document's total.
        const qint64 v = d.document(d.code("ΑΛΠ"), d.central, d.retail, d.product("000006"), QStringLiteral("1"), QStringLiteral("24.11"),
                                    QStringLiteral("24.11"), QStringLiteral("5.79"));
        QVERIFY(v > 0);
        // The certificate is first attached to the receipt and then settled by the second call;
        // its status and the receipt's paid amount are checked only after both.
        QCOMPARE(proc::VoucherCreateGiftCertInsert(d.db, {.User_id = d.user, .Voucher_id = v, .GiftCert_Code = QStringLiteral("ΔΩ0001")}).returnValue, 1);
        QCOMPARE(proc::VoucherCreateTransactionsGiftsCerts(d.db, {.User_id = d.user, .Voucher_id = v}).returnValue, 1);
        QCOMPARE(d.id("SELECT GiftCert_GiftCertStatus_id FROM GiftsCerts WHERE GiftCert_Code = 'ΔΩ0001'"), 2);
        // The paid amount is the certificate's 20, which leaves 9.90 of the receipt open.
        QCOMPARE(Money::fromVariant(d.db.scalar(QStringLiteral("SELECT Voucher_TotalValuePaid FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}})),
                 Money(20));
    }

    // A count below and above the stock: the correction posts both differences.
    void stockCountDifferencesArePosted()
    {
        Demo d;
        const qint64 paper = d.product("000004"), pen = d.product("000005");
        // Puts 10 pieces of paper, and below 4 pens, into the central storage through purchase
        // documents from the party of type 2, so that the count has a known stock to differ from.
        QVERIFY(d.document(d.code("ΤΑ"), d.central, d.id("SELECT Customer_id FROM Customers WHERE Customer_CustomerType = 2"), paper, QStringLiteral("10"),
                           QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("7.2"))
                > 0);
        QVERIFY(d.document(d.code("ΤΑ"), d.central, d.id("SELECT Customer_id FROM Customers WHERE Customer_CustomerType = 2"), pen, QStringLiteral("4"),
                           QStringLiteral("0.3"), QStringLiteral("1.2"), QStringLiteral("0.29"))
                > 0);
        Session s = d.session();
        StockCount count(d.db, s);
        CountFilters filters;
        filters.storageId = d.central;
        // Two rows, as only the two products just received are expected in the central storage's
        // count.
        QCOMPARE(count.prepare(filters).rows, 2);
        // Paper is counted 2 below its stock of 10 and the pen 2 above its stock of 4, so one
        // correction has to post in both directions.
        QVERIFY(count.setQuantity(paper, d.central, QStringLiteral("8")));
        QVERIFY(count.setQuantity(pen, d.central, QStringLiteral("6")));
        // Runs once all quantities are entered and before the rows are read for the correction.
        count.check();
        QList<qint64> order;
        QSqlQuery &q = count.rows(d.central, true);
        // The correction takes its rows in the order they were listed; index 14 is the column that
        // holds the id it expects. The query is read to its end before the correction starts.
        while (q.next())
            order << q.value(14).toLongLong();
        const CorrectionOutcome out = count.correct(d.central, d.today, order, {});
        QVERIFY2(out.ran, qPrintable(out.message));
        QCOMPARE(out.posted, 2);
        // The stored stock must now equal what was counted: 10 - 2 = 8 and 4 + 2 = 6.
        QCOMPARE(d.stock(paper, d.central), Money(8));
        QCOMPARE(d.stock(pen, d.central), Money(6));
    }

    // A transfer takes the quantity out of the central storage and into Piraeus.
    void transferMovesStockIntoTheDestination()
    {
        Demo d;
        const qint64 coffee = d.product("000001");
        // The last argument names the destination storage and makes this a transfer; the VAT is 0.
        QVERIFY(d.document(d.code("ΔΕΝ"), d.central, d.retail, coffee, QStringLiteral("5"), QStringLiteral("4.8"), QStringLiteral("24"),
                           QStringLiteral("0"), d.piraeus)
                > 0);
        // Nothing was received beforehand, so the central storage goes from 0 to -5: the posting
        // lets stock go negative. The same 5 pieces must appear in Piraeus, which shows that one
        // line was posted to both storages.
        QCOMPARE(d.stock(coffee, d.central), Money(-5));
        QCOMPARE(d.stock(coffee, d.piraeus), Money(5));
    }
};

// The .moc include after this line has to stay and to match the file's name: the class with
// Q_OBJECT is defined in a .cpp file, and its meta-object code comes from there.
KOVIRA_DB_TEST_MAIN(DemoCompanyTest)
#include "tdb_demo_company.moc"
