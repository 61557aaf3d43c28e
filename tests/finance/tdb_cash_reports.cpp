// The cash-desk and journal reports on the engine under test, over one day of one shop: every
// section of the day analysis and the cash summary's formulas, the same day through the mass
// analysis, the cash flow's two balances and refusals, the journal reports, the Z figures and
// the Z counter, and a second company kept out of every procedure.
#include "finance/procedures/CashReports.h"
#include "finance/procedures/JournalReports.h"
#include "finance/procedures/MoneyMovements.h"
#include "parties/procedures/ledger/DirectMovements.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "finance/model/CashPrints.h"
#include "finance/ui/CashReportForms.h"
#include "finance/ui/JournalReportForms.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <thread>

using namespace kovira;
using namespace kovira::test;

namespace {
// Greek text in the literals below is stored as UTF-8 bytes, so it has to be decoded before it is
// compared with database or form text. The name is a plain function: the parenthesis keeps u8("…")
// from being read as the language's u8 literal prefix.
QString u8(const char *t) { return QString::fromUtf8(t); }
// Gives the procedures midnight at the start of the day as a date and time. Tests pass the same
// value as first and last date to ask for one day, which works because the fixture's rows are
// dated at day granularity too.
QVariant day(const QDate &d) { return d.startOfDay(); }
// Turns a result cell into text with two decimals by way of Money, so the expected figures can be
// written as exact strings such as "49.60" and no floating-point comparison is needed.
QString money(const QVariant &v) { return Money::fromVariant(v).toString(2); }
} // namespace

// Runs the report procedures and their windows against one day of movements that initTestCase
// stores once. The slots share that database and run in the order they are declared, so the
// expected row counts and totals are sums over the same fixture. A slot that changes a user
// parameter or adds movements therefore puts things back before the next one runs, except the
// last, which posts its own day ten days later. Adding a movement on the fixture's day means
// recalculating the figures of nearly all the tests.
class CashReportsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // A second company in the same database. Its rows imitate the first one's on the same day, so
    // a query that forgets its company condition shows a wrong figure instead of passing
    // unnoticed.
    CompanyFixture other;
    qint64 otherCustomer = 0, otherKind = 0, otherEmployee = 0;
    qint64 other2 = 0;                                            // a second customer, outside the filter "Λ0"
    // The sign and the class of these kinds come from their flags: flag 10 marks cash and flag 11
    // movements without cash, each with + or -. Card and payment order both carry 11 with +, so
    // only their codes in the user's parameters tell them apart.
    qint64 cashIn = 0, cashOut = 0, card = 0, order = 0;          // customer kinds
    qint64 supCash = 0, supCashBack = 0, supCredit = 0;           // supplier kinds
    qint64 accIn = 0, accOut = 0, accOwn = 0;                     // money-account kinds
    // saleDoc is the id of the sales document, kept because a customer movement and a VAT row are
    // attached to it later. The two categories hold one product each, which gives section 1 two
    // separate totals.
    qint64 orderCode = 0, saleDoc = 0, categoryA = 0, categoryB = 0;
    qint64 customerJournal = 0, supplierJournal = 0, accountJournal = 0, stockJournal = 0;
    // The fixture's day, taken from the posting fixture. Dates in the tests are mostly written
    // relative to it, so a change of that date moves the movements and the report periods
    // together.
    QDate d;
    Session session;

    // Builds the session the report windows need, starting from an empty one so that nothing a
    // previous window test set is carried over. Both shops of the company are visible, for the
    // screens and for the reports alike. Call it before constructing a form; the tests that call
    // procedures directly pass the user id instead.
    void prepareSession()
    {
        session = Session();
        session.Company_ID = int(f.co.company);
        session.User_ID = int(f.co.user);
        session.Company_Name = u8("Εμπορική Α.Ε.");
        session.ShopStorageForVouchers = int(f.co.storage1);
        session.User_Shop_Id = QString::number(f.co.shop1);
        session.User_Shops2See_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        session.User_Shops2SeeReports_Ids = session.User_Shops2See_Ids;
    }
    static int countOf(const QString &text, const QString &word) { return int(text.count(word)); }

    // Stores a party movement directly, without the posting procedure, so a test controls each
    // column. Customers and suppliers share this table, and the kind decides which side a row
    // belongs to. Values are stored positive: cash given back is the value 30 with a kind whose
    // flag is -. A storage or company of 0 and an invalid date stand for the fixture's storage 1,
    // company and day. Net equals total, and the fixed number 7 is what later appears in texts
    // such as "ΕΙΣ 7".
    qint64 move(qint64 party, qint64 kind, const QString &value, qint64 storage = 0, const QDate &when = {}, qint64 voucher = 0,
                const QString &credit = QStringLiteral("0"), qint64 company = 0)
    {
        const QDate at = when.isValid() ? when : d;
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date,"
                                       " CustomerTransaction_Customer_ID, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                                       " CustomerTransaction_Voucher_ID, CustomerTransaction_TotalValue, CustomerTransaction_NetValue,"
                                       " CustomerTransaction_PistwshValue, CustomerTransaction_VoucherNumber)"
                                       " VALUES (:co, :d, :c, :k, :s, :v, :t, :t2, :p, '7') RETURNING CustomerTransaction_id"),
                        {{QStringLiteral("co"), company ? company : f.co.company},
                         {QStringLiteral("d"), at},
                         {QStringLiteral("c"), party},
                         {QStringLiteral("k"), kind},
                         {QStringLiteral("s"), storage ? storage : f.co.storage1},
                         {QStringLiteral("v"), voucher},
                         {QStringLiteral("t"), value},
                         {QStringLiteral("t2"), value},
                         {QStringLiteral("p"), credit}});
    }
    // Creates a money account of the first company and returns its id. The code doubles as the
    // title, since the tests look at movements and totals and not at the account's name.
    qint64 account(const QString &code)
    {
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO Logariasmoi (Logariasmos_Company_ID, Logariasmos_code, Logariasmos_title) VALUES (:c, :code, :code)"
                                       " RETURNING Logariasmos_id"),
                        {{QStringLiteral("c"), f.co.company}, {QStringLiteral("code"), code}});
    }
    // Unlike move(), this has no date parameter, so its rows fall on the fixture's day. The value
    // is stored positive and the kind's flag 5 gives the direction, so an expense of 10 is stored
    // as 10 with a kind flagged -.
    void accountMove(qint64 acc, qint64 kind, const QString &value, qint64 storage = 0)
    {
        f.db().exec(QStringLiteral("INSERT INTO LogariasmoiTransactions (LogariasmosTransaction_Logariasmos_ID, LogariasmosTransaction_Transaction_ID,"
                                   " LogariasmosTransaction_Date, LogariasmosTransaction_TotalValue, LogariasmosTransaction_ShopStorage_id,"
                                   " LogariasmosTransaction_Logariasmos_Title) VALUES (:a, :k, :d, :v, :s, 'Λογ')"),
                    {{QStringLiteral("a"), acc}, {QStringLiteral("k"), kind}, {QStringLiteral("d"), d.startOfDay()}, {QStringLiteral("v"), value},
                     {QStringLiteral("s"), storage ? storage : f.co.storage1}});
    }
    // Creates a journal and the list of movement kinds it covers. Table and column names are built
    // from the two stems, because SQL cannot bind identifiers, while the values stay bound.
    // CalendarsCustomers with CalendarCustomer, for example, writes to CalendarsCustomersDetails
    // and fills CalendarCustomerDetail_transaction_id. With sign set, the details also get a
    // proshmo column, which the callers here need for customer and supplier journals.
    qint64 journal(const QString &table, const QString &stem, qint64 company, const QList<qint64> &kinds, bool sign = false)
    {
        const qint64 id = insertId(f.db(), QStringLiteral("INSERT INTO %1 (%2_title, %2_company_id) VALUES ('Η', :c) RETURNING %2_id").arg(table, stem),
                                   {{QStringLiteral("c"), company}});
        // With sign set, each kind gets '+', even those that pay money out. The cash flow still
        // counts the 30 given back as a minus, so the direction there comes from the kind's own
        // flag and not from this column.
        for (qint64 k : kinds)
            f.db().exec(QStringLiteral("INSERT INTO %1Details (%2Detail_%2_id, %2Detail_transaction_id%3) VALUES (:j, :k%4)")
                            .arg(table, stem, sign ? QStringLiteral(", ") + stem + QStringLiteral("Detail_proshmo") : QString(),
                                 sign ? QStringLiteral(", '+'") : QString()),
                        {{QStringLiteral("j"), id}, {QStringLiteral("k"), k}});
        return id;
    }
    // A stored sales document with one stock line per (product, exported, imported, net, final).
    qint64 document(qint64 code, const QList<std::tuple<qint64, int, int, QString, QString>> &lines, qint64 party)
    {
        // The header has 50 net and 12 VAT whatever lines are passed, so a document's total is 62
        // even if its lines add up to something else. Both documents also get number 1, so they
        // differ by voucher code and not by number.
        const qint64 v = PostingFixture::postHeader(f.db(), f.co.company, code, f.co.storage1, party, QStringLiteral("50"), QStringLiteral("12"), d, 1);
        f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id, voucher_customer_name = :n WHERE Voucher_id = :v"),
                    {{QStringLiteral("v"), v}, {QStringLiteral("n"), u8("Πελάτης Λιανικής")}});
        // A return is a line with an import quantity and positive amounts under the same stock-out
        // kind. Whether it lowers a total is thus left to the report, which is what the category
        // and mass tests compare. The quantity is the sum of both directions, and callers fill
        // only one of them per line.
        for (const auto &[product, ex, im, net, fin] : lines)
            f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                                       " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID, StorageTransaction_Voucher_ID,"
                                       " StorageTransaction_ProductExportQuantity, StorageTransaction_ProductImportQuantity, StorageTransaction_ProductQuantity,"
                                       " StorageTransaction_NetValue, StorageTransaction_FinalPrice)"
                                       " VALUES (:co, :d, :k, :p, :s, :c, :v, :ex, :im, :q, :n, :f)"),
                        {{QStringLiteral("co"), f.co.company}, {QStringLiteral("d"), d}, {QStringLiteral("k"), f.stockOut}, {QStringLiteral("p"), product},
                         {QStringLiteral("s"), f.co.storage1}, {QStringLiteral("c"), party}, {QStringLiteral("v"), v}, {QStringLiteral("ex"), ex},
                         {QStringLiteral("im"), im}, {QStringLiteral("q"), ex + im}, {QStringLiteral("n"), net}, {QStringLiteral("f"), fin}});
        return v;
    }

    // Runs one section of the day analysis for the fixture's day and returns its rows. The storage
    // argument tells null from empty: a null string, the default, means storage 1, while an empty
    // but non-null one goes through to the procedure and asks for all storages. A user of 0 stands
    // for the fixture's user.
    ResultSet section(int type, const QString &customer = QString(), const QString &storage = QString(), qint64 user = 0)
    {
        return proc::Report_AnalysisDay(f.db(), {.User_ID = user ? user : f.co.user,
                                                 .CustomerString = customer,
                                                 .StartDate = day(d),
                                                 .EndDate = day(d),
                                                 .ShopStorage_ID = storage.isNull() ? QString::number(f.co.storage1) : storage,
                                                 .Type = type})
            .resultSet(0);
    }
    // Adds up one column as Money, so 4 and 3.5 give exactly "7.50". With no rows the sum is
    // "0.00", which is the total expected of a section that lists nothing.
    static QString sum(const ResultSet &rs, const QString &field)
    {
        Money m;
        for (int r = 0; r < rs.rowCount(); ++r)
            m += Money::fromVariant(rs.value(r, field));
        return m.toString(2);
    }

private Q_SLOTS:
    // Builds the whole day once, before the first test. The order matters in places: parameters
    // name kinds and journals that must already exist or be created with a matching code, the
    // document must exist before the movement and VAT row that refer to it, and journals need the
    // ids of their kinds.
    void initTestCase()
    {
        f.setUp();
        d = f.date;
        // The fixed money-account journal 2 goes first, so that the fresh database gives it id 2.
        accIn = f.kind(4, QStringLiteral("ΛΕΣ"), {{5, u'+'}});
        accOut = f.kind(4, QStringLiteral("ΛΕΞ"), {{5, u'-'}});
        accOwn = f.kind(4, QStringLiteral("ΛΑΛ"), {{5, u'-'}});
        // The user's own journal takes the first id of the empty table, so that the next one
        // created gets id 2. It covers only the kind accOwn, whose 7 must show in section 3 but
        // never in the cash summary.
        const qint64 userJournal = journal(QStringLiteral("CalendarsLogariasmoi"), QStringLiteral("CalendarLogariasmoi"), f.co.company, {accOwn});
        accountJournal = journal(QStringLiteral("CalendarsLogariasmoi"), QStringLiteral("CalendarLogariasmoi"), f.co.company, {accIn, accOut});
        // The summary reads money accounts through journal 2 by its fixed id. Should the fixture
        // ever create a journal earlier, this check stops the run here, before the sums fail in
        // ways that are harder to explain.
        QCOMPARE(accountJournal, qint64(2));
        f.parameter(QStringLiteral("DefaultLogariasmoiCalendar"), QString::number(userJournal));

        cashIn = f.kind(1, QStringLiteral("ΕΙΣ"), {{10, u'+'}});
        cashOut = f.kind(1, QStringLiteral("ΕΠΙ"), {{10, u'-'}});
        card = f.kind(1, QStringLiteral("ΚΑΡ"), {{11, u'+'}});
        order = f.kind(1, QStringLiteral("ΔΙΑ"), {{11, u'+'}});
        // Supplier signs look from the cash desk: paying a supplier is - and money returned by him
        // is +. The supplier figure of the summary is the opposite of that net, so 25 paid and 5
        // returned give 20 of cash out.
        supCash = f.kind(2, QStringLiteral("ΠΜΕ"), {{10, u'-'}});
        supCashBack = f.kind(2, QStringLiteral("ΠΕΠ"), {{10, u'+'}});
        supCredit = f.kind(2, QStringLiteral("ΠΕΠΙ"), {{11, u'-'}});
        f.setFlags(f.stockOut, {{3, u'+'}, {5, u'+'}});
        // The reports find cards and payment orders through the codes listed in these two
        // parameters. The second is a list with a blank after the comma and with a code no kind
        // here has, so the reading of such a list is covered as well.
        f.parameter(QStringLiteral("CreditCardPaymentTransaction_code"), QStringLiteral("ΚΑΡ"));
        f.parameter(QStringLiteral("FakoiDiatactisTransaction_code"), QStringLiteral("ΔΙΑ, ΧΧΧ"));
        // This rule is what makes section 1 show a cost. salesWithoutCostRule empties it for a
        // moment and expects a cost of 0.
        f.parameter(QStringLiteral("HowToCalcCosts"), QStringLiteral("1"));
        f.parameter(QStringLiteral("DefaultSalesOrderVoucherCode_code"), QStringLiteral("ΠΑΡ"));
        // The order code is recognised by its code text, compared with the parameter set just
        // above. The update that follows forces that text to ΠΑΡ, so the document made with it
        // goes to section 4 and stays out of section 1.
        orderCode = f.voucherCode(1, QStringLiteral("ΠΑΡ"), f.stockOut, f.saleKind);
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_code = 'ΠΑΡ', vouchercode_shortcut = 'ΠΑΡ' WHERE vouchercode_id = :v"),
                    {{QStringLiteral("v"), orderCode}});
        // The shortcut is the first half of the document text in the storage journal, where the
        // sale must read "ΤΔΑ-1".
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_shortcut = 'ΤΔΑ' WHERE vouchercode_id = :v"), {{QStringLiteral("v"), f.salesCode}});

        // Both the code and the surname start with Ζ, so the filter "Λ0" leaves this customer out
        // and "ζαχ" finds only him, through the surname and regardless of case. His single
        // movement is the 20 in cash.
        other2 = addParty(f.db(), f.co.company, f.co.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Ζ0002")},
                                                                {QStringLiteral("Customer_Lastname"), u8("Ζαχαρίου")}});
        // The day: cash 100 in, 30 back, 20 from another customer; a card 50 and a payment order 40.
        move(f.customer, cashIn, QStringLiteral("100"));
        move(f.customer, cashOut, QStringLiteral("30"));
        move(other2, cashIn, QStringLiteral("20"));
        // The card receipt also fills the credit column with its 50, which the other movements
        // leave at 0.
        move(f.customer, card, QStringLiteral("50"), 0, {}, 0, QStringLiteral("50"));
        move(f.customer, order, QStringLiteral("40"));
        // Suppliers: 25 paid in cash, 5 returned in cash, 15 on credit.
        move(f.supplier, supCash, QStringLiteral("25"));
        move(f.supplier, supCashBack, QStringLiteral("5"));
        move(f.supplier, supCredit, QStringLiteral("15"));
        // Outside the day or the storage.
        move(f.customer, cashIn, QStringLiteral("999"), 0, d.addDays(1));
        // Same day, other storage. Reports limited to storage 1 must not see these 11, while a
        // report over all storages must: 90 + 11 = 101.00 is the figure several tests below rely
        // on.
        move(f.customer, cashIn, QStringLiteral("11"), f.co.storage2);
        // Money accounts: journal 2 in 60, out 10; the user's journal 7 out.
        const qint64 acc = account(QStringLiteral("Λ-1"));
        // The summary counts 60 and 10 because their kinds belong to journal 2. The 7 belongs to
        // the user's journal alone, so it is in section 3 and in a cash flow over all three kinds,
        // but not in RealCash.
        accountMove(acc, accIn, QStringLiteral("60"));
        accountMove(acc, accOut, QStringLiteral("10"));
        accountMove(acc, accOwn, QStringLiteral("7"));
        // Banks: a deposit of 200 and a transfer of 80.
        for (const auto &[value, transfer] : QList<std::pair<QString, int>>{{QStringLiteral("200"), 0}, {QStringLiteral("80"), 5}})
            f.db().exec(QStringLiteral("INSERT INTO LogariasmoiBanksTransactions (LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_Storage_id,"
                                       " LogariasmosBankTransaction_value, LogariasmosBankTransaction_Date, LogariasmosBankTransaction_Logariasmo2Transfer)"
                                       " VALUES (:c, :s, :v, :d, :t)"),
                        {{QStringLiteral("c"), f.co.company}, {QStringLiteral("s"), f.co.storage1}, {QStringLiteral("v"), value}, {QStringLiteral("d"), d},
                         {QStringLiteral("t"), transfer}});
        // Sales: category A sells 5 and takes 1 back; category B only takes 2 back; an order.
        categoryA = insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Α') RETURNING productcategory_id"),
                             {{QStringLiteral("c"), f.co.company}});
        // The second product gets a category of its own with nothing but returns on the sales
        // document. That makes a category whose quantity is negative, the case in which the cost
        // has to stay at 0.
        categoryB = insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Β') RETURNING productcategory_id"),
                             {{QStringLiteral("c"), f.co.company}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :a WHERE product_id = :p"), {{QStringLiteral("a"), categoryA}, {QStringLiteral("p"), f.product1}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :b WHERE product_id = :p"), {{QStringLiteral("b"), categoryB}, {QStringLiteral("p"), f.product2}});
        saleDoc = document(f.salesCode,
                           {{f.product1, 5, 0, QStringLiteral("50"), QStringLiteral("62")},
                            {f.product1, 0, 1, QStringLiteral("10"), QStringLiteral("12.4")},
                            {f.product2, 0, 2, QStringLiteral("20"), QStringLiteral("24.8")}},
                           f.customer);
        // Nine units worth 111.60 on the order, against a header of 62. Section 4 reports 62.00,
        // which proves that it reads the header, and any trace of 111.60 in the category sales
        // would mean the order was not left out.
        document(orderCode, {{f.product2, 9, 0, QStringLiteral("90"), QStringLiteral("111.6")}}, f.customer);
        // The sale on the customer's account, tied to its document. It is neither cash nor card,
        // so it appears in section 8 and in the customer journal but changes no figure of the
        // summary or of the cash flow.
        move(f.customer, f.saleKind, QStringLiteral("62"), 0, {}, saleDoc);
        // The VAT row has no VAT state on purpose. The Z figures must then choose the category
        // from the percentage: 24 is not 0, so 50 + 12 = 62 lands in category D.
        f.db().exec(QStringLiteral("INSERT INTO VouchersVats (VoucherVat_Voucher_id, VoucherVat_NetValue, VoucherVat_Vatstate_Percentage, VoucherVat_VatValue,"
                                   " VoucherVat_VatState_id) VALUES (:v, 50, 24, 12, NULL)"),
                    {{QStringLiteral("v"), saleDoc}});

        // Employees: one of this company with two entries of the day.
        const qint64 e = insertId(f.db(), QStringLiteral("INSERT INTO Employees (Employee_Company_id, Employee_LastName, Employee_FirstName) VALUES (:c, 'Ιωάννου', 'Νίκος') RETURNING Employee_id"),
                                  {{QStringLiteral("c"), f.co.company}});
        // Two entries of one employee on one day, which section 12 must list as two rows with 7.50
        // hours in total. The other company's 8 hours would make three rows and 15.50.
        for (const char *h : {"4", "3.5"})
            f.db().exec(QStringLiteral("INSERT INTO EmployeesTransactions (EmployeeTransaction_Company_id, EmployeeTransaction_Employee_id, EmployeeTransaction_Date,"
                                       " EmployeeTransaction_Hours) VALUES (:c, :e, :d, :h)"),
                        {{QStringLiteral("c"), f.co.company}, {QStringLiteral("e"), e}, {QStringLiteral("d"), d.startOfDay()}, {QStringLiteral("h"), QString::fromLatin1(h)}});

        // The journals of the cash flow and of the journal reports.
        customerJournal = journal(QStringLiteral("CalendarsCustomers"), QStringLiteral("CalendarCustomer"), f.co.company, {cashIn, cashOut, card, order, f.saleKind}, true);
        // The supplier journal covers cash and credit kinds together. The cash flow picks from it
        // according to its Cash or NoCash switch, so one journal serves both variants.
        supplierJournal = journal(QStringLiteral("CalendarsSuppliers"), QStringLiteral("CalendarSupplier"), f.co.company, {supCash, supCashBack, supCredit}, true);
        stockJournal = journal(QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage"), f.co.company, {f.stockOut});

        // The other company: its own customer, kind, movement and employee on the same day.
        other = makeCompany(f.db(), u8("Άλλη Α.Ε."), QStringLiteral("Q"));
        otherCustomer = addParty(f.db(), other.company, other.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0001")}});
        // The other company's kind has the same code ΕΙΣ and the same cash flag as the first
        // one's. Matching kinds by code without the company would therefore pull its movement of
        // 500 into the first company's figures.
        otherKind = insertId(f.db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_flag10)"
                                                    " VALUES (:c, 1, 'ΕΙΣ', '+') RETURNING transaction_id"),
                             {{QStringLiteral("c"), other.company}});
        // The company must be passed here, since move() would otherwise store the row under the
        // first company. The storage is the other company's as well.
        move(otherCustomer, otherKind, QStringLiteral("500"), other.storage1, {}, 0, QStringLiteral("0"), other.company);
        otherEmployee = insertId(f.db(), QStringLiteral("INSERT INTO Employees (Employee_Company_id, Employee_LastName) VALUES (:c, 'Ξένος') RETURNING Employee_id"),
                                 {{QStringLiteral("c"), other.company}});
        f.db().exec(QStringLiteral("INSERT INTO EmployeesTransactions (EmployeeTransaction_Company_id, EmployeeTransaction_Employee_id, EmployeeTransaction_Date,"
                                   " EmployeeTransaction_Hours) VALUES (:c, :e, :d, 8)"),
                    {{QStringLiteral("c"), other.company}, {QStringLiteral("e"), otherEmployee}, {QStringLiteral("d"), d.startOfDay()}});
    }

    // The cash summary: each sum and the two formulas, with and without the customer filter.
    void cashSummary_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("expected"); // RealCash … BanksDeposit
        // CashIn 100 - 30 + 20; RealCash = 90 + 60 - 10 - (25 - 5); ProjectedCash = 50 + 40 - 15.
        QTest::newRow("every customer") << QString() << QStringList{"120.00", "75.00", "90.00", "50.00", "40.00", "60.00", "20.00", "10.00", "200.00"};
        QTest::newRow("code prefix") << u8("Λ0") << QStringList{"100.00", "75.00", "70.00", "50.00", "40.00", "60.00", "20.00", "10.00", "200.00"};
        QTest::newRow("last name, any case") << u8("ζαχ") << QStringList{"50.00", "-15.00", "20.00", "0.00", "0.00", "60.00", "20.00", "10.00", "200.00"};
    }
    // Compares the full row of the summary as text, in column order, so a renamed, missing or
    // moved column fails as clearly as a wrong amount. The customer filter acts on the customer
    // figures only: with "Λ0" CashIn falls from 90 to 70 and RealCash from 120 to 100, while
    // supplier, account and bank figures stay. BanksDeposit is 200 because the transfer of 80 is
    // not a deposit.
    void cashSummary()
    {
        QFETCH(QString, customer);
        QFETCH(QStringList, expected);
        const ResultSet rs = section(0, customer);
        QCOMPARE(rs.rowCount(), 1);
        QStringList got;
        for (const QString &c : rs.columns)
            got << money(rs.value(0, c));
        QCOMPARE(rs.columns, (QStringList{"RealCash", "ProjectedCash", "CashIn", "CreditCards", "Diatactics", "LogariasmoiCashIn", "SupplierCashOut",
                                          "LogariasmoiCashOut", "BanksDeposit"}));
        QCOMPARE(got, expected);
        // Recomputes RealCash from the columns of the same row, so the formula is checked on its
        // own for each filter. For the surname filter that is 20 + 60 - 10 - 20 = 50.
        const Money real = Money::fromVariant(rs.value(0, "CashIn")) + Money::fromVariant(rs.value(0, "LogariasmoiCashIn"))
            - Money::fromVariant(rs.value(0, "LogariasmoiCashOut")) - Money::fromVariant(rs.value(0, "SupplierCashOut"));
        QCOMPARE(money(rs.value(0, "RealCash")), real.toString(2));
    }

    // Every other section: its rows and its sum.
    void sections_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total");
        QTest::newRow("2 cash receipts") << 2 << "Amount" << 3 << "90.00";
        QTest::newRow("3 the user's journal, expenses") << 3 << "LogariasmosTransaction_TotalValue" << 1 << "7.00";
        QTest::newRow("7 the user's journal, income") << 7 << "LogariasmosTransaction_TotalValue" << 0 << "0.00";
        QTest::newRow("4 orders") << 4 << "Voucher_TotalValue" << 1 << "62.00";
        QTest::newRow("5 payment orders") << 5 << "Amount" << 1 << "40.00";
        QTest::newRow("6 card receipts") << 6 << "Amount" << 1 << "50.00";
        QTest::newRow("8 sales on credit") << 8 << "Amount" << 1 << "62.00";
        QTest::newRow("9 supplier cash, + subtracts") << 9 << "Amount" << 2 << "20.00";
        QTest::newRow("10 supplier credit") << 10 << "Amount" << 1 << "15.00";
        QTest::newRow("11 bank movements, transfers too") << 11 << "LogariasmosBankTransaction_value" << 2 << "280.00";
        QTest::newRow("12 this company's hours only") << 12 << "EmployeeTransaction_Hours" << 2 << "7.50";
    }
    // Checks the number of rows and the sum together, because either alone can hide an error.
    // Section 2 has three rows of 100, -30 and 20, and section 9 has two rows that net to 25 - 5 =
    // 20. Section 11 lists the transfer too, so its 280 differs from the 200 of the summary.
    void sections()
    {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(int, rows);
        QFETCH(QString, total);
        const ResultSet rs = section(type);
        QCOMPARE(rs.rowCount(), rows);
        QCOMPARE(sum(rs, field), total);
    }

    // A user without a journal of the company's (none, 0, another company's): sections 3 and
    // 7 list journal 2, which the summary counts, so each adds up to its summary figure.
    void accountSectionsWithoutAUserJournal_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("none") << QString();
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("not a journal of the company") << QStringLiteral("99999");
    }
    // The user's journal is replaced for the three calls only. Without a valid one, sections 3 and
    // 7 must fall back to journal 2, so 60 and 10 appear in them and the user's own 7 disappears.
    void accountSectionsWithoutAUserJournal()
    {
        QFETCH(QString, journal);
        const QString kept = f.db().scalar(QStringLiteral("SELECT Security_UserParameter_Value1 FROM Security_UsersParameters"
                                                          " WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = 'DefaultLogariasmoiCalendar'"),
                                           {{QStringLiteral("u"), f.co.user}})
                                 .toString();
        f.parameter(QStringLiteral("DefaultLogariasmoiCalendar"), journal);
        const ResultSet income = section(7), expenses = section(3), summary = section(0);
        // The old value goes back before the first check. A failing QCOMPARE returns from the
        // function at once, so restoring it at the end would leave the changed journal to the
        // tests that follow.
        f.parameter(QStringLiteral("DefaultLogariasmoiCalendar"), kept);
        QCOMPARE(income.rowCount(), 1);
        QCOMPARE(sum(income, "LogariasmosTransaction_TotalValue"), QStringLiteral("60.00"));
        QCOMPARE(expenses.rowCount(), 1);
        QCOMPARE(sum(expenses, "LogariasmosTransaction_TotalValue"), QStringLiteral("10.00"));
        QCOMPARE(money(summary.value(0, "LogariasmoiCashIn")), sum(income, "LogariasmosTransaction_TotalValue"));
        QCOMPARE(money(summary.value(0, "LogariasmoiCashOut")), sum(expenses, "LogariasmosTransaction_TotalValue"));
    }

    // The text of a receipt is the kind's code and the voucher number, and money given back is
    // shown as a negative amount. The filter "Λ0" leaves two of the three cash rows.
    void cashReceiptTexts()
    {
        const ResultSet rs = section(2, u8("Λ0"));
        QCOMPARE(rs.rowCount(), 2);
        QStringList texts;
        for (int r = 0; r < rs.rowCount(); ++r)
            texts << rs.value(r, "Parastatiko").toString() + u'|' + money(rs.value(r, "Amount"));
        // Sorted because this test makes no claim about the order of the rows.
        texts.sort();
        QCOMPARE(texts, (QStringList{u8("ΕΙΣ 7|100.00"), u8("ΕΠΙ 7|-30.00")}));
        // The supplier sections ignore the customer filter.
        QCOMPARE(section(9, u8("Λ0")).rowCount(), 2);
    }

    // Section 1: a return lowers its category; a category netting below 0 costs nothing; the
    // order code is left out (and is the only one of section 4).
    void salesByCategory()
    {
        const ResultSet rs = section(1);
        QCOMPARE(rs.rowCount(), 2);
        QStringList got;
        for (int r = 0; r < rs.rowCount(); ++r)
            got << QStringList{rs.value(r, "Category_Title").toString(), money(rs.value(r, "Quantity")), money(rs.value(r, "FinalValue")),
                               money(rs.value(r, "CostPrice")), money(rs.value(r, "NetValue")), money(rs.value(r, "Diafora"))}
                       .join(u' ');
        QCOMPARE(got, (QStringList{u8("Α 4.00 49.60 18.00 40.00 22.00"), u8("Β -2.00 -24.80 0.00 -20.00 -20.00")}));
    }

    // With the cost rule empty the cost is 0, so the difference of category A equals its net sales
    // of 50 - 10 = 40. With the rule on, the same category costs 18 and leaves 22.
    void salesWithoutCostRule()
    {
        f.parameter(QStringLiteral("HowToCalcCosts"), QString());
        const ResultSet rs = section(1);
        // Restored before the checks, since a failed check would skip the rest of the function and
        // later tests would see no costs.
        f.parameter(QStringLiteral("HowToCalcCosts"), QStringLiteral("1"));
        QCOMPARE(money(rs.value(0, "CostPrice")), QStringLiteral("0.00"));
        QCOMPARE(money(rs.value(0, "Diafora")), QStringLiteral("40.00"));
    }

    // Only the end date is missing, which is enough for a refusal. The message is compared as
    // well, because a DbError for some other reason must not count as this one.
    void emptyPeriodRefused()
    {
        bool refused = false;
        try {
            proc::Report_AnalysisDay(f.db(), {.User_ID = f.co.user, .StartDate = day(d), .Type = 0});
        } catch (const DbError &e) {
            refused = e.message().contains(u8("Δεν έχετε επιλέξει εύρος ημερομηνιών."));
        }
        QVERIFY(refused);
    }

    // An empty or 0 storage reads every storage of the company (the 11 of storage 2 too).
    void everyStorage_data()
    {
        QTest::addColumn<QString>("storage");
        QTest::newRow("empty") << QString(u8(""));
        QTest::newRow("zero") << QStringLiteral("0");
    }
    // The result 101.00 is the 90 of storage 1 plus the 11 of storage 2. The 500 of the other
    // company on the same day must stay out, although no storage limits the report.
    void everyStorage()
    {
        QFETCH(QString, storage);
        QCOMPARE(money(section(0, QString(), storage).value(0, "CashIn")), QStringLiteral("101.00"));
    }

    // The mass analysis: one row per day and storage, zero rows too, and the day of the
    // fixture equal to the day analysis' summary.
    void massAnalysis()
    {
        const ResultSet rs = proc::Report_AllTameioAnalysis(f.db(), {.User_ID = f.co.user,
                                                                     .StartDate = day(d.addDays(-1)),
                                                                     .EndDate = day(d.addDays(1)),
                                                                     .ShopStorage_ID = QStringLiteral("%1,%2").arg(f.co.storage2).arg(f.co.storage1)})
                                 .resultSet(0);
        QCOMPARE(rs.rowCount(), 6);
        QCOMPARE(rs.value(0, "Storage_id").toLongLong(), f.co.storage1);
        QCOMPARE(rs.value(3, "Storage_id").toLongLong(), f.co.storage2);
        // Three days by two storages give six rows, in storage order although the list names
        // storage 2 first. The three rows that are not zero are the fixture's day in storage 1,
        // its next day with the 999, and the 11 in storage 2.
        int zero = 0, fixture = -1;
        for (int r = 0; r < rs.rowCount(); ++r) {
            if (money(rs.value(r, "RealCash")) == QLatin1String("0.00") && money(rs.value(r, "Esoda_Sales")) == QLatin1String("0.00"))
                ++zero;
            if (rs.value(r, "myDate").toDate() == d && rs.value(r, "Storage_id").toLongLong() == f.co.storage1)
                fixture = r;
        }
        QCOMPARE(zero, 3); // storage 1 the day before, storage 2 the days before and after
        QVERIFY(fixture >= 0);
        const ResultSet s0 = section(0);
        const QList<std::pair<const char *, const char *>> same{{"RealCash", "RealCash"},         {"ProjectedCash", "ProjectedCash"},
                                                                 {"Esoda_Sales", "CashIn"},        {"CreditCards", "CreditCards"},
                                                                 {"Diatactics", "Diatactics"},     {"Esoda_Tameiou", "LogariasmoiCashIn"},
                                                                 {"Exoda_Suppliers", "SupplierCashOut"}, {"Exoda_Total", "LogariasmoiCashOut"},
                                                                 {"BanksDeposit", "BanksDeposit"}};
        // The two procedures use different names for the same figures, so the pairs map one to the
        // other. Each is compared with the live result of section 0 rather than a constant, so the
        // two reports cannot drift apart unnoticed.
        for (const auto &[mass, dayField] : same)
            QCOMPARE(money(rs.value(fixture, QString::fromLatin1(mass))), money(s0.value(0, QString::fromLatin1(dayField))));
        // Real cash of 120 less the deposit of 200. The result may be negative, and the transfer
        // of 80 is not subtracted.
        QCOMPARE(money(rs.value(fixture, "RealCashMinusDeposits")), QStringLiteral("-80.00"));
        // Sales as stored (returns not negated); the day's quantity 2 keeps them.
        QCOMPARE(money(rs.value(fixture, "NetValueSales")), QStringLiteral("80.00"));
        // The net sales of 80 are 50 + 10 + 20, with both returns added, where section 1 gives 40
        // and -20. The cost is not held at 0 per category here, so it differs from section 1's 18
        // as well. This is why neither figure is among the pairs compared above.
        QCOMPARE(money(rs.value(fixture, "CostPrice")), QStringLiteral("-2.00"));
    }

    void massAnalysisNothing_data()
    {
        QTest::addColumn<QString>("storages");
        QTest::addColumn<bool>("withDates");
        QTest::newRow("empty list") << QString() << true;
        QTest::newRow("no dates") << QStringLiteral("1") << false;
        QTest::newRow("another company's storage") << QStringLiteral("other") << true;
    }
    void massAnalysisNothing()
    {
        QFETCH(QString, storages);
        QFETCH(bool, withDates);
        // The data rows hold the markers "other" and "1" in place of real storage ids, and they
        // are exchanged for the ids here. An empty string goes through as it is. In each case the
        // report must return no rows rather than raise an error.
        const QString list = storages == QLatin1String("other") ? QString::number(other.storage1) : storages == QLatin1String("1") ? QString::number(f.co.storage1) : storages;
        const ResultSet rs = proc::Report_AllTameioAnalysis(f.db(), {.User_ID = f.co.user,
                                                                     .StartDate = withDates ? day(d) : QVariant(),
                                                                     .EndDate = withDates ? day(d) : QVariant(),
                                                                     .ShopStorage_ID = list})
                                 .resultSet(0);
        QCOMPARE(rs.rowCount(), 0);
    }

    // Another company's storage reads nothing in the day analysis either; its employees
    // never show.
    void otherCompany()
    {
        // The user belongs to the first company and asks for a storage of the second, where 500 in
        // cash was stored that day. The summary still returns its one row, with 0.00 in it, while
        // the listing sections return none.
        const ResultSet s0 = section(0, QString(), QString::number(other.storage1));
        QCOMPARE(money(s0.value(0, "CashIn")), QStringLiteral("0.00"));
        QCOMPARE(section(2, QString(), QString::number(other.storage1)).rowCount(), 0);
        // The null storage becomes storage 1 inside section(), so this is the ordinary list of
        // hours, searched for the other company's employee by surname.
        const ResultSet hours = section(12, QString(), QString());
        for (int r = 0; r < hours.rowCount(); ++r)
            QVERIFY(hours.value(r, "Employee_Lastname").toString() != u8("Ξένος"));
        // The cash flow gets a journal of the first company together with a storage of the second.
        // The journal is valid, so an empty result shows that the storage is checked too.
        QCOMPARE(proc::Report_Tameio(f.db(), {.User_id = f.co.user, .CustomersCalendar = int(customerJournal), .Start_Date = day(d), .End_Date = day(d),
                                              .Cash = true, .ShopStorage_ID = QString::number(other.storage1)})
                     .resultSet(0)
                     .rowCount(),
                 0);
        QCOMPARE(proc::Report_CalendarCustomer(f.db(), {.User_id = f.co.user, .CalendarCustomer_id = int(customerJournal), .Date1 = day(d), .Date2 = day(d),
                                                        .ShopStorage_id = QString::number(other.storage1), .Type = 1})
                     .resultSet(0)
                     .rowCount(),
                 0);
    }

    // Cash flow: the cash variant reads flag 10 and the money accounts; the year runs from
    // 31/12 of the year before to the day before the start.
    void cashFlow_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("balance");
        // Cash: 100 - 30 + 20 (customers) - 25 + 5 (suppliers) + 60 - 10 - 7 (accounts).
        QTest::newRow("real") << true << 8 << "113.00";
        // Not cash: 50 + 40 (customers) - 15 (suppliers).
        QTest::newRow("projected") << false << 3 << "75.00";
    }
    // Exactly one of Cash and NoCash is set in each run. The sale of 62 is in the customer journal
    // but belongs to neither variant, so it is missing from both row counts: 8 for cash, and 3
    // without cash.
    void cashFlow()
    {
        QFETCH(bool, cash);
        QFETCH(int, rows);
        QFETCH(QString, balance);
        // Covers the three money-account kinds, unlike journal 2, so the user's 7 is counted and
        // the balance is 113 and not 120. A new journal is added for each data row, which is
        // harmless because it is used by its id only.
        const qint64 allAccounts = journal(QStringLiteral("CalendarsLogariasmoi"), QStringLiteral("CalendarLogariasmoi"), f.co.company, {accIn, accOut, accOwn});
        const ProcResult r = proc::Report_Tameio(f.db(), {.User_id = f.co.user,
                                                          .CustomersCalendar = int(customerJournal),
                                                          .SuppliersCalendar = int(supplierJournal),
                                                          .LogariasmoiCalendar = int(allAccounts),
                                                          .Start_Date = day(d),
                                                          .End_Date = day(d),
                                                          .Cash = cash,
                                                          .NoCash = !cash,
                                                          .ShopStorage_ID = QString::number(f.co.storage1)});
        QCOMPARE(r.resultSet(0).rowCount(), rows);
        QCOMPARE(Money::fromVariant(r.output("@Ypolipo_Output")).toString(2), balance);
    }

    void cashFlowYear_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("year");
        QTest::newRow("the day after: the fixture's day is the year's") << d.addDays(1) << "101.00";
        QTest::newRow("the day itself: before it nothing") << d << "0.00";
        QTest::newRow("next year's 1 January: only 31/12") << QDate(d.year() + 1, 1, 1) << "0.00";
    }
    // No storage is given, so the year balance of the day after is 90 + 11 = 101. The 999 dated on
    // that start day is left to the period. For 1 January the year shrinks to 31/12 alone, so the
    // expected 0.00 presumes that neither the fixture's day nor the day after it is a 31 December.
    void cashFlowYear()
    {
        QFETCH(QDate, start);
        QFETCH(QString, year);
        const ProcResult r = proc::Report_Tameio(f.db(), {.User_id = f.co.user, .CustomersCalendar = int(customerJournal), .Start_Date = day(start),
                                                          .End_Date = day(start), .Cash = true});
        QCOMPARE(Money::fromVariant(r.output("@YpolipoXronias_Output")).toString(2), year);
    }

    // The window shows the balances its one run returned, as the procedure gives them.
    void cashFlowWindowBalances()
    {
        prepareSession();
        TReport_Tameio_form form(f.db(), session);
        // Messages of the window go to this function, replaced by an empty one for an unattended
        // run.
        form.tell = [](const QString &) {};
        const char *boxes[3] = {"Use_CustomersCalendar", "Use_SuppliersCalendar", "Use_LogariasmoiCalendar"};
        // Ticks the customer journal and unticks the other two, to match the direct call below,
        // which passes no supplier or account journal.
        for (int i = 0; i < 3; ++i)
            form.findChild<QCheckBox *>(QLatin1String(boxes[i]))->setChecked(i == 0);
        auto *lookup = form.findChild<QComboBox *>(QStringLiteral("CustomersCalendar_lookup"));
        lookup->setCurrentIndex(lookup->findData(customerJournal));
        QVERIFY(lookup->currentIndex() >= 0);
        form.findChild<QCheckBox *>(QStringLiteral("Cash"))->setChecked(true);
        // An empty storage stands for all of them, as in the direct call below. With storage 1
        // chosen the year would be 90.00 and not 101.00.
        form.setStorageId(QVariant());
        form.setStartDate(d.addDays(1));
        form.setEndDate(d.addDays(1));
        // The run finishes through the event loop after the click has returned. The spy must be
        // connected before the click, and wait() only counts signals that arrive while it is
        // waiting.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QVERIFY(done.wait(30000));
        const ProcResult r = proc::Report_Tameio(f.db(), {.User_id = f.co.user, .CustomersCalendar = int(customerJournal),
                                                          .Start_Date = day(d.addDays(1)), .End_Date = day(d.addDays(1)), .Cash = true});
        const Money period = Money::fromVariant(r.output("@Ypolipo_Output"));
        const Money year = Money::fromVariant(r.output("@YpolipoXronias_Output"));
        QCOMPARE(year.toString(2), QStringLiteral("101.00"));
        // The window shows amounts in Greek notation, with a comma for decimals and a point for
        // thousands, so the expected text is made with the same locale. The total field is the sum
        // of both balances: 999 of the period and 101 of the year give 1100, shown as 1.100,00.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("YpolipoXronias_Output"))->text(), QLocale(QLocale::Greek, QLocale::Greece).toString(year.toDouble(), 'f', 2));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("Ypolipo_Output"))->text(), QLocale(QLocale::Greek, QLocale::Greece).toString(period.toDouble(), 'f', 2));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("SynolikoYpoloipo"))->text(), QLocale(QLocale::Greek, QLocale::Greece).toString((period + year).toDouble(), 'f', 2));
    }

    // A report of 2/9/09 counts the year from 31/12/08 to 1/9/09.
    void cashFlowBoundaries()
    {
        const Binds none;
        // One receipt of 1 on each side of both limits. 31/12/08 and 1/9/09 belong to the year and
        // make 2.00, 2/9/09 is the period's 1.00, and 30/12/08 must be in neither.
        for (const QDate &at : {QDate(2008, 12, 30), QDate(2008, 12, 31), QDate(2009, 9, 1), QDate(2009, 9, 2)})
            move(f.customer, cashIn, QStringLiteral("1"), 0, at);
        const ProcResult r = proc::Report_Tameio(f.db(), {.User_id = f.co.user, .CustomersCalendar = int(customerJournal), .Start_Date = day(QDate(2009, 9, 2)),
                                                          .End_Date = day(QDate(2009, 9, 2)), .Cash = true, .ShopStorage_ID = QString::number(f.co.storage1)});
        QCOMPARE(Money::fromVariant(r.output("@YpolipoXronias_Output")).toString(2), QStringLiteral("2.00"));
        QCOMPARE(Money::fromVariant(r.output("@Ypolipo_Output")).toString(2), QStringLiteral("1.00"));
        // Removes the four old receipts again. The condition is the date alone, so it also
        // presumes that the fixture's own movements are dated 2010 or later.
        f.db().exec(QStringLiteral("DELETE FROM CustomersTransactions WHERE CustomerTransaction_Date < '2010-01-01'"));
        Q_UNUSED(none);
    }

    void cashFlowRefusals_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("noCash");
        QTest::addColumn<QString>("message");
        QTest::newRow("neither") << false << false << u8("Επιλέξτε ποιές κινήσεις θα συμπεριληφθούν.");
        QTest::newRow("both") << true << true << u8("Επιλέξτε μία από τις δύο επιλογές (κινήσεις μετρητών),(κινήσεις χωρίς μετρητά)");
    }
    // The variant is a choice of exactly one: none and both are refused, each with its own
    // message. If nothing is thrown, the text stays empty and the check fails, printing what was
    // received.
    void cashFlowRefusals()
    {
        QFETCH(bool, cash);
        QFETCH(bool, noCash);
        QFETCH(QString, message);
        QString got;
        try {
            proc::Report_Tameio(f.db(), {.User_id = f.co.user, .Start_Date = day(d), .End_Date = day(d), .Cash = cash, .NoCash = noCash});
        } catch (const DbError &e) {
            got = e.message();
        }
        QVERIFY2(got.contains(message), qPrintable(got));
    }

    // Asks for one party while three journals are given. What remains is the supplier's 25 paid
    // and 5 returned, so the balance is -20. Money-account movements have no party and drop out,
    // as do the customers' movements.
    void cashFlowParty()
    {
        const ProcResult r = proc::Report_Tameio(f.db(), {.User_id = f.co.user, .Customer_ID = QString::number(f.supplier),
                                                          .CustomersCalendar = int(customerJournal), .SuppliersCalendar = int(supplierJournal),
                                                          .LogariasmoiCalendar = int(accountJournal), .Start_Date = day(d), .End_Date = day(d), .Cash = true});
        QCOMPARE(r.resultSet(0).rowCount(), 2);
        QCOMPARE(Money::fromVariant(r.output("@Ypolipo_Output")).toString(2), QStringLiteral("-20.00"));
    }

    // Total debits and credits: cash and not, every journal; unticked journals send 0.
    void totalDebitsCredits()
    {
        const ProcResult all = proc::Report_TameioAll(f.db(), {.User_id = f.co.user, .CustomersCalendar = int(customerJournal),
                                                               .SuppliersCalendar = int(supplierJournal), .LogariasmoiCalendar = int(accountJournal),
                                                               .Start_Date = day(d), .End_Date = day(d), .ShopStorage_ID = QString::number(f.co.storage1)});
        QCOMPARE(all.resultSet(0).rowCount(), 10); // 8 party movements of cash or credit kinds, 2 of journal 2
        // No journal is passed, so the three ids keep their default, the state of a window with
        // nothing ticked. The report must then be empty and not fall back to all movements.
        const ProcResult none = proc::Report_TameioAll(f.db(), {.User_id = f.co.user, .Start_Date = day(d), .End_Date = day(d)});
        QCOMPARE(none.resultSet(0).rowCount(), 0);
    }

    void storageJournal()
    {
        // The four rows are the three lines of the sale and the one of the order, since the report
        // lists stock lines and not documents. The text of the first is the code's shortcut and
        // the number, ΤΔΑ-1.
        const ResultSet rs = proc::Report_CalendarStorage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = int(stockJournal)}).resultSet(0);
        QCOMPARE(rs.rowCount(), 4); // both dates empty: the whole history
        QCOMPARE(rs.value(0, "Parastatiko").toString(), u8("ΤΔΑ-1"));
        // A start date without an end date is accepted here, unlike in the day analysis. No stock
        // line is dated after the fixture's day, so nothing is left.
        const ResultSet later = proc::Report_CalendarStorage(f.db(), {.User_id = f.co.user, .CalendarStorage_id = int(stockJournal), .Date1 = day(d.addDays(1))})
                                    .resultSet(0);
        QCOMPARE(later.rowCount(), 0);
    }

    void partyJournal()
    {
        // Runs the customer journal for the fixture's day and storage 1. The type picks the
        // output: 1 lists the movements, 2 counts them by document type and 3 gives the Z figures
        // per shop.
        const auto call = [&](int type, const QString &sort = QString()) {
            return proc::Report_CalendarCustomer(f.db(), {.User_id = f.co.user, .CalendarCustomer_id = int(customerJournal), .Date1 = day(d), .Date2 = day(d),
                                                          .CustomerType = 1, .ShopStorage_id = QString::number(f.co.storage1), .sortString = sort, .Type = type})
                .resultSet(0);
        };
        const ResultSet moves = call(1);
        QCOMPARE(moves.rowCount(), 6);
        // Sorting must change only the order. The count stays at 6: three in cash, the card, the
        // payment order and the sale of 62.
        QCOMPARE(call(1, QStringLiteral("CustomerTransaction_Bank_id, CustomerTransaction_BankCreditCard_id")).rowCount(), 6);
        // A sort text that is not one of the two is read as the date order, never as SQL.
        QCOMPARE(call(1, QStringLiteral("1; DROP TABLE Customers")).rowCount(), 6);
        // Only one of the six movements refers to a stored document, so there is a single document
        // type with a count of 1.
        const ResultSet types = call(2);
        QCOMPARE(types.rowCount(), 1);
        QCOMPARE(types.value(0, "Counter").toInt(), 1);
        const ResultSet z = call(3);
        QCOMPARE(z.rowCount(), 1);
        QCOMPARE(money(z.value(0, "SumD")), QStringLiteral("62.00")); // a VAT row of no class: rate 24 is D
        QCOMPARE(money(z.value(0, "Sunolo_Eispraksewn")), QStringLiteral("62.00"));
        QCOMPARE(z.value(0, "shop_id").toLongLong(), f.co.shop1);
    }

    void vatCategories_data()
    {
        QTest::addColumn<QVariant>("attribute");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("category");
        QTest::newRow("1 is A") << QVariant(1) << 24.0 << "A";
        QTest::newRow("3 is C") << QVariant(3) << 6.0 << "C";
        QTest::newRow("5 is E") << QVariant(5) << 0.0 << "E";
        QTest::newRow("none, a rate") << QVariant() << 17.0 << "D";
        QTest::newRow("none, exempt") << QVariant() << 0.0 << "E";
    }
    // The attribute decides when there is one, whatever the rate: 3 is C at any percentage.
    // Without an attribute only two results are possible, E for a rate of 0 and D for any other,
    // so 17 gives D just as 24 does.
    void vatCategories()
    {
        QFETCH(QVariant, attribute);
        QFETCH(double, rate);
        QFETCH(QString, category);
        QCOMPARE(QString(finance::vatCategory(attribute, rate)), category);
    }


    // The day analysis print with two sections unticked: their titles are gone, the others
    // follow one another and the summary closes the report.
    void dayAnalysisPrint()
    {
        prepareSession();
        TReport_AnalysisDay_form form(f.db(), session);
        form.setStartDate(d);
        form.setEndDate(d);
        form.setStorageId(f.co.storage1);
        // Sections are switched off by their number, the same number the procedure takes as its
        // type. Cash receipts (2) and bank movements (11) are removed, yet the summary must still
        // show the full 120 of real cash.
        form.sectionBox(2)->setChecked(false);
        form.sectionBox(11)->setChecked(false);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("day.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // Setting this variable writes the text of the PDF to the test log, which helps when a
        // title or amount is not found.
        if (qEnvironmentVariableIsSet("KOVIRA_SHOW_PDF"))
            qInfo().noquote() << text;
        QVERIFY(text.contains(u8("Ανάλυση Πωλήσεων Ημέρας - ανά κατηγορία")));
        QVERIFY(!text.contains(u8("Ανάλυση Εισπράξεων Ημέρας - Μετρητοίς")));
        QVERIFY(!text.contains(u8("Ανάλυση Κινήσεων Τραπεζικών Λογαριασμών")));
        QVERIFY(text.contains(u8("Ανάλυση Ωρών Εργαζομένων")));
        QVERIFY(text.contains(u8("Τελικό Σύνολο Ταμείου μετρητά:")));
        QVERIFY(text.contains(QStringLiteral("120,00")) || text.contains(QStringLiteral("120.00")));
        // Printed order: category sales, then account expenses (3) before income (7), then orders.
        const int sales = text.indexOf(u8("ανά κατηγορία")), expenses = text.indexOf(u8("ΕΞΟΔΑ")), income = text.indexOf(u8("ΕΣΟΔΑ")),
                  orders = text.indexOf(u8("Ανάλυση Παραγγελιών Ημέρας")), summary = text.indexOf(u8("Τελικό Σύνολο"));
        // Positions are compared in one chain. A title that is missing has position -1 and breaks
        // the comparison with its predecessor, so only the first needs a test of its own.
        QVERIFY(sales >= 0 && sales < expenses && expenses < income && income < orders && orders < summary);
        // The sections close up: nothing is left of the unticked ones' bands.
        form.sectionBox(2)->setChecked(true);
        // The same form prints again after section 2 is ticked, which shows that a print leaves no
        // section removed for the next one. Section 11 stays unticked.
        const QString full = dir.filePath(QStringLiteral("full.pdf"));
        QVERIFY(form.printToPdf(full, &error));
        QVERIFY(pdfText(full).contains(u8("Ανάλυση Εισπράξεων Ημέρας - Μετρητοίς")));
    }

    // The window must give the same message as the procedure and return it through the error
    // argument, so a caller that prints without showing the form can report it.
    void dayAnalysisRefusesEmptyPeriod()
    {
        prepareSession();
        TReport_AnalysisDay_form form(f.db(), session);
        form.setEndDate(QDate());
        QTemporaryDir dir;
        QString error;
        QVERIFY(!form.printToPdf(dir.filePath(QStringLiteral("x.pdf")), &error));
        QCOMPARE(error, u8("Δεν έχετε επιλέξει εύρος ημερομηνιών."));
    }

    // The Z report: the RTMs/ file in any case of its name, the built-in 92 mm layout without
    // one; "Όχι" keeps the counter, "Ναι" advances the shop of the figures.
    void zReport()
    {
        prepareSession();
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral("RTMs"));
        // The program folder is shared by the whole process. It points to an empty RTMs/ here, so
        // the first print has to use the built-in layout.
        Workstation::setFolder(home.path());
        TReport_Customer_Calendar_form form(f.db(), session);
        form.setJournal(customerJournal);
        form.setStorageId(f.co.storage1);
        form.setStartDate(d);
        form.setEndDate(d);
        form.tell = [](const QString &) {};
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QVERIFY(done.wait(30000));
        // The window gets the same numbers as the direct calls in partyJournal: six movements and
        // one document type.
        QCOMPARE(form.results().rowCount(), 6);
        QCOMPARE(form.documentTypes().rowCount(), 1);
        // Empties the counter between two runs, so that the figures loaded by the second one start
        // from a shop that has never printed a Z.
        f.db().exec(QStringLiteral("UPDATE Shops SET shop_ZReport_counter = NULL WHERE shop_id = :s"), {{QStringLiteral("s"), f.co.shop1}});
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QVERIFY(done.wait(30000));
        // Reads the counter from the database at each call. The form keeps its own copy in the Z
        // figures, and both have to be checked after an advance.
        const auto counter = [&] {
            return f.db().scalar(QStringLiteral("SELECT shop_ZReport_counter FROM Shops WHERE shop_id = :s"), {{QStringLiteral("s"), f.co.shop1}});
        };
        bool answer = false;
        // Replaces the question about the counter. The lambda holds a reference to the local
        // answer, so changing that variable changes the reply of the next print.
        form.confirmCounter = [&] { return answer; };
        const QString pdf = home.filePath(QStringLiteral("z.pdf"));
        QString error;
        QVERIFY2(form.printZ(pdf, &error), qPrintable(error));
        QVERIFY(counter().isNull());
        QString text = pdfText(pdf);
        QVERIFY(text.contains(u8("ΑΝΑΦΟΡΑ Ζ")));
        QVERIFY(text.contains(u8("ΣΥΝΟΛΟ ΕΙΣΠΡΑΞΕΩΝ")));
        QVERIFY(text.contains(QStringLiteral("62,00")) || text.contains(QStringLiteral("62.00")));
        // The page is the receipt's width.
        QProcess info;
        // Uses the external tool pdfinfo, which must be installed on the machine that runs the
        // tests. 92 / 25.4 × 72 = 260.8 points, and the pattern accepts 260 or 261 to allow for
        // rounding.
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString sizes = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(sizes.contains(QRegularExpression(QStringLiteral("Page size: +26[01](\\.[0-9]+)? x"))), qPrintable(sizes)); // 92 mm is 260.8 points
        // Agreeing takes the empty counter to 1 in the database, and the figures kept by the form
        // must show the same number. A second agreement would make it 2, so the last print below
        // answers no.
        answer = true;
        QVERIFY(form.printZ(pdf, &error));
        QCOMPARE(counter().toInt(), 1);
        QCOMPARE(form.zFigures().value(0, QStringLiteral("shop_ZReport_counter")).toInt(), 1);
        // A file of RTMs/ named in another case replaces the layout.
        QFile file(home.filePath(QStringLiteral("RTMs/zreport.RTM")));
        // A layout is JSON text even though its file ends in RTM. It holds a single label, so
        // finding that label and not the built-in title proves that the file replaced the layout
        // and was not merged with it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString::fromUtf8(R"({"name": "z", "page": {"size": [92, 100]}, "bands": [{"type": "detail", "height": 10,
            "objects": [{"type": "label", "x": 0, "y": 0, "w": 60, "h": 5, "text": "ΔΙΚΟ ΜΑΣ Ζ"}]}]})").toUtf8());
        file.close();
        QCOMPARE(finance::zReportFile(home.filePath(QStringLiteral("RTMs"))), home.filePath(QStringLiteral("RTMs/zreport.RTM")));
        answer = false;
        QVERIFY(form.printZ(pdf, &error));
        text = pdfText(pdf);
        QVERIFY(text.contains(u8("ΔΙΚΟ ΜΑΣ Ζ")));
        QVERIFY(!text.contains(u8("ΑΝΑΦΟΡΑ Ζ")));
        QCOMPARE(counter().toInt(), 1);
        // Undoes the shared setting, because the temporary folder is deleted when this function
        // ends and later tests would read from a folder that is gone.
        Workstation::setFolder(QString());
    }

    // The same window serves customers and suppliers, chosen by the type: 2 is the supplier side.
    // The Z page must exist but be hidden, so the test first finds it and only then asks for its
    // visibility. A page that was renamed fails at the first check.
    void supplierJournalHasNoZ()
    {
        prepareSession();
        TReport_Customer_Calendar_form form(f.db(), session);
        form.setCustomerType(2);
        const QWidget *z = form.findChild<QWidget *>(QStringLiteral("z_page"));
        QVERIFY(z);
        const QTabWidget *tabs = form.pages();
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(const_cast<QWidget *>(z))));
    }

    // The Z counter: empty becomes 1; two connections advancing at once never share a number.
    void zCounter()
    {
        // Uses shop 2, so the counter of shop 1 from the Z report has no influence. After the
        // first call gives 1, the twenty that follow must give 2 to 21.
        f.db().exec(QStringLiteral("UPDATE Shops SET shop_ZReport_counter = NULL WHERE shop_id = :s"), {{QStringLiteral("s"), f.co.shop2}});
        QCOMPARE(proc::Shop_ZReportCounterAdvance(f.db(), {.User_id = f.co.user, .Shop_id = f.co.shop2}).output("@Counter").toInt(), 1);
        std::atomic<int> failures{0};
        QList<int> numbers[2];
        std::thread workers[2];
        // Each worker opens its own connection inside its own thread and writes to its own list,
        // so the threads share nothing but the failure count, which is atomic. Exceptions are
        // caught because one that leaves a thread function would end the whole process.
        for (int w = 0; w < 2; ++w)
            workers[w] = std::thread([&, w] {
                auto db = f.tdb->connect();
                for (int i = 0; i < 10; ++i) {
                    try {
                        numbers[w] << proc::Shop_ZReportCounterAdvance(*db, {.User_id = f.co.user, .Shop_id = f.co.shop2}).output("@Counter").toInt();
                    } catch (...) {
                        ++failures;
                    }
                }
            });
        for (auto &t : workers)
            t.join();
        QCOMPARE(failures.load(), 0);
        // The lists are read only after both threads have ended. How the numbers are spread
        // between them is a matter of chance, so they are joined and sorted: a duplicate or a gap
        // would differ from the unbroken run of 2 to 21.
        QList<int> all = numbers[0] + numbers[1];
        std::sort(all.begin(), all.end());
        QList<int> expected;
        for (int i = 2; i <= 21; ++i)
            expected << i;
        QCOMPARE(all, expected);
        // Another company's shop is refused by the data layer.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Shop_ZReportCounterAdvance(f.db(), {.User_id = f.co.user, .Shop_id = other.shop1}));
    }

    // A day posted by the program's own procedures (last: the other tests' periods keep their
    // figures): a cash receipt of 45.38, a card receipt of 20, a supplier paid 12.50 in cash, a
    // money-account income of 30 and an expense of 8.40, for a user without a journal of his
    // own. Every section against the hand sums, and each against its summary figure.
    void dayPostedByTheProgramAgreesWithItsSummary()
    {
        // Ten days later the day is empty, so the figures come from what is posted below. The
        // parameters changed here are not restored, which is one more reason for this test to stay
        // last.
        const QDate on = d.addDays(10);
        f.parameter(QStringLiteral("DefaultLogariasmoiCalendar"), QString());
        // The new card kind has a code of its own, so it must be added to the list. Without it the
        // receipt of 20 would be missing from CreditCards and from section 6.
        f.parameter(QStringLiteral("CreditCardPaymentTransaction_code"), QStringLiteral("ΚΑΡ, ΚΑΡ2"));
        // Receipts credit the customer, a payment debits the supplier; flag 0 writes the row.
        const qint64 receipt = f.kind(1, QStringLiteral("ΕΙΣ2"), {{0, u'+'}, {2, u'+'}, {10, u'+'}});
        const qint64 cardReceipt = f.kind(1, QStringLiteral("ΚΑΡ2"), {{0, u'+'}, {2, u'+'}, {11, u'+'}});
        const qint64 payment = f.kind(2, QStringLiteral("ΠΛΗ2"), {{0, u'+'}, {1, u'+'}, {10, u'-'}});
        // Posts through the program's procedure, which reports success with 1 and returns the id
        // of the new movement. A failed check inside this lambda leaves only the lambda; the test
        // is still marked as failed, but the code after the call goes on.
        auto post = [&](qint64 party, qint64 kind, const char *value) {
            const ProcResult r = proc::CustomerTransactionStore(f.db(), {.ReturnValue = 0,
                                                                         .User_id = f.co.user,
                                                                         .CustomerTransaction_ID = kind,
                                                                         .CustomerTransaction_ShopStorage_id = f.co.storage1,
                                                                         .Customer_ID = party,
                                                                         .Voucher_TotalValue = QString::fromLatin1(value),
                                                                         .Voucher_Date = on.startOfDay(),
                                                                         .Voucher_NetValue = QString::fromLatin1(value),
                                                                         .Voucher_VatValue = QStringLiteral("0")});
            QCOMPARE(r.output(QStringLiteral("@ReturnValue")).toInt(), 1);
            QVERIFY(r.output(QStringLiteral("@NewCustomerTransaction_id")).toLongLong() > 0);
        };
        post(f.customer, receipt, "45.38");
        post(f.customer, cardReceipt, "20");
        post(f.supplier, payment, "12.50");
        // A new account, so its movements come only from this test. The kinds accIn and accOut are
        // those of journal 2, which the report falls back to now that the user has no journal.
        const qint64 acc = account(QStringLiteral("Λ-2"));
        for (const auto &[kind, value] : QList<std::pair<qint64, const char *>>{{accIn, "30"}, {accOut, "8.40"}}) {
            const ProcResult r = proc::LogariasmosUpdate(f.db(), {.ReturnValue = 0,
                                                                  .User_id = f.co.user,
                                                                  .Logariasmos_id = acc,
                                                                  .LogariasmosTransaction_ID = kind,
                                                                  .LogariasmosTransaction_Date = on.startOfDay(),
                                                                  .LogariasmosTransaction_TotalValue = QString::fromLatin1(value),
                                                                  .LogariasmosTransaction_ShopStorage_id = f.co.storage1});
            QCOMPARE(r.output(QStringLiteral("@ReturnValue")).toInt(), 1);
        }
        // section() is tied to the fixture's day, so this does the same for the later one.
        auto of = [&](int type) {
            return proc::Report_AnalysisDay(f.db(), {.User_ID = f.co.user,
                                                     .Company_id = 0,
                                                     .CustomerString = QString(),
                                                     .StartDate = day(on),
                                                     .EndDate = day(on),
                                                     .ShopStorage_ID = QString::number(f.co.storage1),
                                                     .Type = type})
                .resultSet(0);
        };
        const ResultSet summary = of(0);
        QStringList got;
        for (const QString &c : summary.columns)
            got << money(summary.value(0, c));
        // RealCash = 45.38 + 30 − 8.40 − 12.50; ProjectedCash = the card's 20.
        QCOMPARE(got, (QStringList{"54.48", "20.00", "45.38", "20.00", "0.00", "30.00", "12.50", "8.40", "0.00"}));
        // Ties a section to its column in the summary. Both are compared with the same expected
        // total, which makes them equal to each other as well. For section 5 the total is 0.00,
        // since no payment order was posted that day.
        struct Agreement {
            int type;
            const char *field, *summaryColumn, *total;
        };
        for (const Agreement &a : {Agreement{2, "Amount", "CashIn", "45.38"}, Agreement{6, "Amount", "CreditCards", "20.00"},
                                   Agreement{9, "Amount", "SupplierCashOut", "12.50"}, Agreement{5, "Amount", "Diatactics", "0.00"},
                                   Agreement{7, "LogariasmosTransaction_TotalValue", "LogariasmoiCashIn", "30.00"},
                                   Agreement{3, "LogariasmosTransaction_TotalValue", "LogariasmoiCashOut", "8.40"}}) {
            const ResultSet rs = of(a.type);
            QVERIFY2(sum(rs, QLatin1String(a.field)) == QLatin1String(a.total), qPrintable(QStringLiteral("section %1: %2").arg(a.type).arg(sum(rs, QLatin1String(a.field)))));
            QCOMPARE(money(summary.value(0, QLatin1String(a.summaryColumn))), QLatin1String(a.total));
        }
        // The print: each amount in el_GR, each label of the summary whole.
        prepareSession();
        TReport_AnalysisDay_form form(f.db(), session);
        form.setStartDate(on);
        form.setEndDate(on);
        form.setStorageId(f.co.storage1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("posted.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        if (qEnvironmentVariableIsSet("KOVIRA_SHOW_PDF"))
            qInfo().noquote() << text;
        // The amounts must appear with a decimal comma, and the labels must be found whole, so a
        // field too narrow for its text fails here.
        for (const char *shown : {"45,38", "30,00", "8,40", "12,50", "54,48", "Μετρητά:", "Πιστωτικές:", "Διατακτικές:", "Λογ. Εισπρ.:",
                                  "Πληρωμές Προμ. Μετρητά:", "Μεταφορά σε τράπεζα:", "Λογ. Πληρ.:", "Τελικό Χρηματικό Σύνολο:"})
            QVERIFY2(text.contains(u8(shown)), shown);
        // The same amounts with a decimal point would mean that some field prints the raw value
        // and skips the Greek format.
        for (const char *never : {"30.00", "8.40", "12.50"})
            QVERIFY2(!text.contains(QLatin1String(never)), never);
    }
};

// The macro supplies the program's entry point. Because the Q_OBJECT class is declared in a .cpp,
// the file generated by moc has to be included after it, or the slots could not be found and
// linking would fail.
KOVIRA_DB_TEST_MAIN(CashReportsTest)
#include "tdb_cash_reports.moc"
