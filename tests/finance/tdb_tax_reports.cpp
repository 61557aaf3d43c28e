// The worked examples of the VAT report, the customer and supplier listing and the card
// commissions (docs/finance.md): journals and their signs, the threshold by documents and by
// movements, one tax number over several cards, and the commission rounded per card.
#include "database/Procedure.h"
#include "finance/procedures/TaxReports.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// Formats one value for comparison: money gets exactly two decimals, a date only its day and
// month, and anything else its plain text. The year is dropped, so a row from the wrong year would
// look the same here; the date ranges passed to the reports have to rule that out.
QString cell(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(2);
    if (v.metaType() == QMetaType::fromType<QDate>())
        return v.toDate().toString(s("dd/MM"));
    return v.toString();
}
// Turns the first result set into one string per row, with the chosen columns joined by a bar in
// the order given. Comparing these lists checks values, row count and row order at once, so the
// expected lists must follow the order in which the report returns its rows.
QStringList table(const ProcResult &r, const QStringList &columns)
{
    QStringList out;
    const ResultSet &rows = r.resultSets.value(0);
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList f;
        for (const QString &c : columns)
            f << cell(rows.value(i, c));
        out << f.join(u'|');
    }
    return out;
}
} // namespace

// Seeds one database in initTestCase, then runs three finance reports against it and compares
// their rows as text. The scenarios share the same parties and movement kinds but are kept apart
// by month of 2024: March for VAT, May for documents, June for movements, August for cards. A new
// row in one of those months changes the expected results of that scenario. Qt Test feeds each
// _data method's rows to the test of the same name.
class TestTaxReports : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Nearly all the data belongs to m_a. m_b gets only a journal without lines, and its user
    // serves to show that the first company's card movements stay out of another company's report.
    test::CompanyFixture m_a, m_b;
    qint64 m_customerJournal = 0, m_supplierJournal = 0, m_foreignJournal = 0;

    Database &db() { return m_tdb->db(); }
    // Runs an INSERT that ends in RETURNING and hands back the generated key, so the helpers below
    // can link rows without assuming particular ids.
    qint64 id(const char *sql, const Binds &b) { return db().scalar(s(sql), b).toLongLong(); }
    // Type 1 is used for customers and 2 for suppliers. A null afm is stored as SQL NULL rather
    // than as an empty text.
    qint64 party(qint64 company, int type, const char *code, const char *name, const char *afm)
    {
        return id("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname, Customer_AFM, Customer_City)"
                  " VALUES (:c, :t, :code, :n, :a, 'Αθήνα') RETURNING Customer_id",
                  {{s("c"), company}, {s("t"), type}, {s("code"), s(code)}, {s("n"), s(name)}, {s("a"), afm ? QVariant(s(afm)) : QVariant()}});
    }
    // The two Kepyo numbers act as factors in the listing by movements: how much a movement adds
    // to the count, and the sign with which its net value enters the sum. With the defaults of 0
    // the kind adds nothing to either.
    qint64 kind(qint64 company, int type, const char *title, int kepyoCount = 0, int kepyoValue = 0)
    {
        return id("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_description, Transaction_KepyoCount,"
                  " Transaction_KepyoValue) VALUES (:c, :t, :d, :kc, :kv) RETURNING transaction_id",
                  {{s("c"), company}, {s("t"), type}, {s("d"), s(title)}, {s("kc"), kepyoCount}, {s("kv"), kepyoValue}});
    }
    // Inserts one movement dated in 2024. The total is derived as net plus VAT, for example 100 +
    // 24 = 124, and a card of 0 is stored as NULL. Amounts are passed as positive figures even for
    // credits, because the sign comes from the journal line or from the movement kind.
    void movement(qint64 company, qint64 customer, int side, qint64 kind, qint64 storage, int month, int day, const char *number, const char *net,
                  const char *vat, qint64 card = 0)
    {
        const Money n = Money::fromString(s(net)), v = Money::fromString(s(vat));
        db().exec(s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                    " CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                    " CustomerTransaction_VoucherNumber, CustomerTransaction_NetValue, CustomerTransaction_VatValue, CustomerTransaction_TotalValue,"
                    " CustomerTransaction_BankCreditCard_id) VALUES (:c, :d, :p, :side, :k, :st, :no, :n, :v, :tot, :card)"),
                  {{s("c"), company},
                   {s("d"), QDate(2024, month, day)},
                   {s("p"), customer},
                   {s("side"), side},
                   {s("k"), kind},
                   {s("st"), storage},
                   {s("no"), s(number)},
                   {s("n"), n.toVariant()},
                   {s("v"), v.toVariant()},
                   {s("tot"), (n + v).toVariant()},
                   {s("card"), card ? QVariant(card) : QVariant()}});
    }
    // Creates a journal header and one line per movement kind with its sign. Customer and supplier
    // journals differ only in table names and column prefix, so those identifiers are spliced into
    // the SQL text, while the values stay bound. With CalendarCustomer as stem, the title column
    // becomes CalendarCustomer_title. An empty list of kinds gives a journal with no lines.
    qint64 journal(const char *header, const char *line, const char *stem, qint64 company, const QList<std::pair<qint64, const char *>> &kinds)
    {
        const qint64 j = id(qPrintable(s("INSERT INTO %1 (%2_title, %2_company_id) VALUES ('Ημερολόγιο', :c) RETURNING %2_id").arg(s(header), s(stem))),
                            {{s("c"), company}});
        for (const auto &[k, sign] : kinds)
            db().exec(s("INSERT INTO %1 (%2Detail_%2_id, %2Detail_transaction_id, %2Detail_proshmo) VALUES (:j, :k, :s)").arg(s(line), s(stem)),
                      {{s("j"), j}, {s("k"), k}, {s("s"), s(sign)}});
        return j;
    }
    // Inserts one document dated in May 2024. The storage is the first company's whatever company
    // is passed, so the helper suits that company only. A myMode of 1 marks an edit copy.
    void document(qint64 company, qint64 code, qint64 customer, int day, const char *net, int myMode = 0)
    {
        db().exec(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_Customer_ID, voucher_shopstorage_id, voucher_date,"
                    " voucher_netvalue, Voucher_myMode) VALUES (:c, :code, :p, :st, :d, :n, :m)"),
                  {{s("c"), company}, {s("code"), code}, {s("p"), customer}, {s("st"), m_a.storage1}, {s("d"), QDate(2024, 5, day)},
                   {s("n"), Money::fromString(s(net)).toVariant()}, {s("m"), myMode}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come first, since db() dereferences m_tdb and the other steps go through it.
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), s("Άλφα"), s("A"));
        m_b = test::makeCompany(db(), s("Βήτα"), s("B"));
        // VAT, March 2024.
        const qint64 c1 = party(m_a.company, 1, "Π1", "Πελάτης Ένα", "111111111");
        const qint64 s1 = party(m_a.company, 2, "Π9", "Προμηθευτής", "444444444");
        // An invoice counts once and adds its value. The credit note below counts zero times and
        // subtracts, so it lowers the sum without raising the number of transactions.
        const qint64 invoice = kind(m_a.company, 1, "Τιμολόγιο πώλησης", 1, 1);
        const qint64 credit = kind(m_a.company, 1, "Πιστωτικό πώλησης", 0, -1);
        const qint64 receipt = kind(m_a.company, 1, "Είσπραξη");
        const qint64 purchase = kind(m_a.company, 2, "Τιμολόγιο αγοράς");
        movement(m_a.company, c1, 1, invoice, m_a.storage1, 3, 5, "ΤΠ 1", "100", "24");
        // The one VAT movement in the second storage; the case limited to the first storage must
        // lose exactly this row.
        movement(m_a.company, s1, 2, purchase, m_a.storage2, 3, 7, "ΤΑ 7", "200", "48");
        movement(m_a.company, c1, 1, credit, m_a.storage1, 3, 10, "ΠΠ 2", "10", "2.40");
        // A receipt with no net value and no VAT. It is expected in none of the VAT cases, not
        // even when no journal is chosen.
        movement(m_a.company, c1, 1, receipt, m_a.storage1, 3, 12, "ΕΙΣ 3", "0", "0");
        // Dated 2 April, just past the end of the March range, so it must stay out of the VAT
        // rows.
        movement(m_a.company, c1, 1, invoice, m_a.storage1, 4, 2, "ΤΠ 4", "50", "12");
        // The minus sign on the credit kind is what turns the stored VAT of 2.40 into -2.40 when
        // this journal is selected.
        m_customerJournal = journal("CalendarsCustomers", "CalendarsCustomersDetails", "CalendarCustomer", m_a.company, {{invoice, "+"}, {credit, "-"}});
        m_supplierJournal = journal("CalendarsSuppliers", "CalendarsSuppliersDetails", "CalendarSupplier", m_a.company, {{purchase, "+"}});
        // Belongs to the second company and has no lines, so choosing it should leave no customer
        // movement in the report.
        m_foreignJournal = journal("CalendarsCustomers", "CalendarsCustomersDetails", "CalendarCustomer", m_b.company, {});
        // Listing by movements, June 2024: c1 250 − 20 = 230, c2 400.
        const qint64 c2 = party(m_a.company, 1, "Π2", "Πελάτης Δύο", "222222222");
        // The listing sums net values, so the VAT of 60 and 4.80 must not show up in the 230.
        movement(m_a.company, c1, 1, invoice, m_a.storage1, 6, 5, "ΤΠ 5", "250", "60");
        movement(m_a.company, c1, 1, credit, m_a.storage1, 6, 10, "ΠΠ 6", "20", "4.80");
        movement(m_a.company, c2, 1, invoice, m_a.storage1, 6, 11, "ΤΠ 7", "400", "96");
        // Listing by documents, May 2024: tax number 111111111 on two cards 250 + 100 − 20,
        // 222222222 exactly 300, a party without a tax number, an edit copy.
        auto code = [&](int count, int value) {
            return id("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, VoucherCode_KepyoCount, VoucherCode_KepyoValue)"
                      " VALUES (:c, 1, 'Κ', :n, :v) RETURNING vouchercode_id",
                      {{s("c"), m_a.company}, {s("n"), count}, {s("v"), value}});
        };
        const qint64 invoiceCode = code(1, 1), creditCode = code(0, -1), orderCode = code(0, 0);
        // Shares its tax number with the first customer, so both cards must merge into one row;
        // the expected row shows the name of the first card.
        const qint64 c1b = party(m_a.company, 1, "Π1Β", "Πελάτης Ένα υποκατάστημα", "111111111");
        const qint64 c3 = party(m_a.company, 1, "Π3", "Χωρίς ΑΦΜ", nullptr);
        document(m_a.company, invoiceCode, c1, 3, "250");
        document(m_a.company, invoiceCode, c1b, 4, "100");
        document(m_a.company, creditCode, c1, 5, "20");
        // The order code has factors 0 and 0, so 5000 × 0 adds nothing. If it were counted, the
        // sum for this tax number would be 5330 instead of 330.
        document(m_a.company, orderCode, c1, 6, "5000");
        // An edit copy under a counting code: only its mode keeps the 999 out of the total.
        document(m_a.company, invoiceCode, c1, 7, "999", 1);
        document(m_a.company, invoiceCode, c2, 8, "300");
        // Well above both thresholds tested, so only the missing tax number can keep this party
        // off the list.
        document(m_a.company, invoiceCode, c3, 9, "1000");
        // Cards, August 2024.
        auto bank = [&](const char *title) {
            return id("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, :t) RETURNING bank_id", {{s("c"), m_a.company}, {s("t"), s(title)}});
        };
        // The rate is a percentage: 2.5 means 2.50 on an amount of 100.
        auto card = [&](qint64 b, const char *title, const char *rate) {
            return id("INSERT INTO BanksCreditCards (BankCreditCard_bank_id, BankCreditCard_Title, BankCreditCard_Commision) VALUES (:b, :t, :r)"
                      " RETURNING BankCreditCard_id",
                      {{s("b"), b}, {s("t"), s(title)}, {s("r"), Money::fromString(s(rate)).toVariant()}});
        };
        const qint64 alpha = bank("Alpha"), euro = bank("Euro");
        const qint64 visa = card(alpha, "Visa", "2.5"), master = card(alpha, "Mastercard", "1.8"), euroVisa = card(euro, "Visa", "2");
        // Two receipts on one card from different customers and storages; the report is expected
        // to join them into a single row of 400.50.
        movement(m_a.company, c1, 1, receipt, m_a.storage1, 8, 5, "ΕΙΣ 10", "100", "0", visa);
        movement(m_a.company, c2, 1, receipt, m_a.storage2, 8, 6, "ΕΙΣ 11", "300.50", "0", visa);
        movement(m_a.company, c1, 1, receipt, m_a.storage1, 8, 8, "ΕΙΣ 12", "50", "0", master);
        // Falls on 1 September, so its card must not appear in the August report at all.
        movement(m_a.company, c1, 1, receipt, m_a.storage1, 9, 1, "ΕΙΣ 13", "70", "0", euroVisa);
    }

    void vat_data()
    {
        QTest::addColumn<int>("journals"); // 0 none, 1 both, 2 the customers' only, 3 a foreign customer journal
        QTest::addColumn<int>("storage");  // 0 all, 1 the first
        QTest::addColumn<QStringList>("rows");
        // Without a journal no sign is applied, so the credit note shows its VAT as stored, 2.40.
        QTest::newRow("no journal") << 0 << 0 << QStringList{s("05/03|ΤΠ 1|24.00|124.00"), s("07/03|ΤΑ 7|48.00|248.00"), s("10/03|ΠΠ 2|2.40|12.40")};
        // Only the VAT column takes the journal's sign; the total of the credit note stays 12.40.
        QTest::newRow("both journals") << 1 << 0 << QStringList{s("05/03|ΤΠ 1|24.00|124.00"), s("07/03|ΤΑ 7|48.00|248.00"), s("10/03|ΠΠ 2|-2.40|12.40")};
        // With no supplier journal chosen the purchase is still listed, unsigned: each journal
        // governs its own side only.
        QTest::newRow("customer journal only") << 2 << 0 << QStringList{s("05/03|ΤΠ 1|24.00|124.00"), s("07/03|ΤΑ 7|48.00|248.00"), s("10/03|ΠΠ 2|-2.40|12.40")};
        QTest::newRow("one storage") << 1 << 1 << QStringList{s("05/03|ΤΠ 1|24.00|124.00"), s("10/03|ΠΠ 2|-2.40|12.40")};
        // The empty foreign journal removes every customer row, while the supplier side, left
        // without a journal, keeps its purchase.
        QTest::newRow("another company's journal") << 3 << 0 << QStringList{s("07/03|ΤΑ 7|48.00|248.00")};
    }
    void vat()
    {
        QFETCH(int, journals);
        QFETCH(int, storage);
        // A null variant means that no journal was selected, which differs from selecting a
        // journal that has no lines.
        const QVariant customers = journals == 1 || journals == 2 ? QVariant(m_customerJournal) : journals == 3 ? QVariant(m_foreignJournal) : QVariant();
        const QVariant suppliers = journals == 1 ? QVariant(m_supplierJournal) : QVariant();
        const ProcResult r = proc::Report_FPA(db(), {.User_id = m_a.user,
                                                     .CustomerCalendar_id = customers,
                                                     .SupplierCalendar_id = suppliers,
                                                     .Date1 = QDate(2024, 3, 1),
                                                     .Date2 = QDate(2024, 3, 31),
                                                     .Storage_ID = storage ? m_a.storage1 : 0});
        QTEST(table(r, {s("CustomerTransaction_Date"), s("Parastatiko"), s("VatValues"), s("CustomerTransaction_TotalValue")}), "rows");
    }

    void listing_data()
    {
        // 0 reads the documents and 1 the movements; the month must match, since documents are
        // seeded in May and the listing's movements in June.
        QTest::addColumn<int>("basis");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("rows");
        // The sum is 250 + 100 - 20 = 330 and the count 1 + 1 + 0 = 2. The customer with exactly
        // 300 is absent, because the threshold has to be exceeded, not just reached.
        QTest::newRow("documents over 300") << 0 << s("300") << 5 << QStringList{s("111111111|Πελάτης Ένα|Ναι|2|330.00")};
        QTest::newRow("documents over 200") << 0 << s("200") << 5 << QStringList{s("111111111|Πελάτης Ένα|Ναι|2|330.00"), s("222222222|Πελάτης Δύο|Ναι|1|300.00")};
        // The first customer reaches 250 - 20 = 230 and drops out; the second stays with 400.
        QTest::newRow("movements over 300") << 1 << s("300") << 6 << QStringList{s("222222222|Πελάτης Δύο|Ναι|1|400.00")};
        QTest::newRow("movements over 0") << 1 << s("0") << 6 << QStringList{s("111111111|Πελάτης Ένα|Ναι|1|230.00"), s("222222222|Πελάτης Δύο|Ναι|1|400.00")};
    }
    void listing()
    {
        QFETCH(int, basis);
        QFETCH(QString, threshold);
        QFETCH(int, month);
        // The range ends one day before the first of the next month, which gives 31 May or 30 June
        // without a table of month lengths.
        const QDate first(2024, month, 1);
        const ProcResult r = proc::Report_Kepyo(db(), {.User_id = m_a.user,
                                                       .CustomerType = 1,
                                                       .Date1 = first,
                                                       .Date2 = first.addMonths(1).addDays(-1),
                                                       .OverNetValue = threshold,
                                                       .Type = basis});
        QTEST(table(r, {s("AFM"), s("name"), s("KepyoYpoxrews"), s("KepyoCount"), s("KepyoValue")}), "rows");
    }

    void cardCommissions()
    {
        const ProcResult r = proc::Report_CreditCardCommisions(db(), {.User_id = m_a.user, .Start_date = QDate(2024, 8, 1), .End_date = QDate(2024, 8, 31)});
        // Visa: 400.50 × 2.5% = 10.0125, rounded to 10.01, which leaves 390.49. Mastercard: 50 ×
        // 1.8% = 0.90, which leaves 49.10. The Euro card has no August movement and therefore no
        // row.
        QCOMPARE(table(r, {s("Bank_Title"), s("BankCreditCard_Title"), s("BankCreditCard_Commision"), s("TotalValue"), s("TotalCommision"), s("FinalValue")}),
                 (QStringList{s("Alpha|Mastercard|1.80|50.00|0.90|49.10"), s("Alpha|Visa|2.50|400.50|10.01|390.49")}));
        // The range runs to the end of September so that it spans all four card movements; the
        // empty result then comes from the company, not from the dates.
        const ProcResult other = proc::Report_CreditCardCommisions(db(), {.User_id = m_b.user, .Start_date = QDate(2024, 8, 1), .End_date = QDate(2024, 9, 30)});
        QCOMPARE(other.resultSets.value(0).rowCount(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestTaxReports)
#include "tdb_tax_reports.moc"
