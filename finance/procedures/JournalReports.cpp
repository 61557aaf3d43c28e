/*
 * Builds the storage journal and the customer or supplier journal for a period, and advances a
 * shop's Z report counter. The procedures first find the acting user's company and limit what they
 * read or write to it. For the party journal, Report_CalendarCustomer fills a PartyJournalScope,
 * and movementsOf turns it into one FROM and WHERE that the movement list, the totals per document
 * code and the Z figures share. The Z result only reads the shop's counter; raising it is the
 * separate Shop_ZReportCounterAdvance.
 */
#include "finance/procedures/JournalReports.h"

#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "reference/procedures/Journals.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace finance {

// The attribute decides when it is 1 to 5, giving A to E, so 2 is B at whatever rate. Without a
// usable attribute the rate decides: 0 goes to E, and another rate, such as 24, to D.
QChar vatCategory(const QVariant &attribute, double rate)
{
    bool ok = false;
    const int a = attribute.toInt(&ok);
    if (ok && a >= 1 && a <= 5)
        return QChar(u'A' + (a - 1));
    return rate == 0.0 ? u'E' : u'D';
}

} // namespace finance

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// When the value does not convert to a date by itself, its first ten characters are read as an ISO
// date, so the text 2024-03-05 14:20:00 gives 5 March 2024. Text that fits neither way gives an
// invalid date.
QDate dateOf(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A bound period: an empty start is 1/1/1900, an empty end the report's far date.
void bindPeriod(ProcContext &ctx, Binds &b, const QDate &farEnd)
{
    const QDate d1 = ctx.isNull(QStringLiteral("@Date1")) ? QDate(1900, 1, 1) : ctx.date(QStringLiteral("@Date1"));
    const QDate d2 = ctx.isNull(QStringLiteral("@Date2")) ? farEnd : ctx.date(QStringLiteral("@Date2"));
    b.add(QStringLiteral("d1"), d1);
    // The end is bound as the following day and compared with <, so movements at any time of the
    // last day count. A @Date2 of 31 January binds 1 February. Queries that use these binds must
    // keep that comparison, or they take in one day too many.
    b.add(QStringLiteral("d2_next"), d2.addDays(1));
}

// Gives the SQL for a document's name, such as INV-152 from shortcut INV and number 152. The
// arguments are the aliases of the code and document tables. Where the outer join found no
// document the result is NULL and not a lone hyphen, which lets a caller put its own fallback in a
// COALESCE.
QString documentText(const Dialect &d, const QString &code, const QString &voucher)
{
    return QStringLiteral("CASE WHEN %2.Voucher_id IS NULL THEN NULL ELSE %1 END")
        .arg(d.concat({QStringLiteral("COALESCE(%1.vouchercode_shortcut, '')").arg(code), QStringLiteral("'-'"),
                       d.castText(QStringLiteral("%1.voucher_number").arg(voucher))}),
             voucher);
}

// The journal `id` when it is one of the company's of `kind`; else 0.
qint64 ownJournal(ProcContext &ctx, journals::Kind kind, qint64 id, qint64 company)
{
    // The table and column names come from the kind's own description, while the id and company
    // are bound. A journal of another company gives the same 0 as one that does not exist.
    const journals::KindInfo &k = journals::kindInfo(kind);
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :j AND %3 = :c").arg(k.headerTable, k.key(), k.companyColumn()),
                      {{QStringLiteral("j"), id}, {QStringLiteral("c"), company}})
                   .toLongLong()
               > 0
        ? id
        : 0;
}

} // namespace

// Lists the stock movements of one storage journal by date. A journal that was not given and one
// that is not the company's both become 0, and that number goes to the membership condition.
KOVIRA_DEFINE_PROCEDURE(Report_CalendarStorage, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const Dialect &d = ctx.dialect();
    const qint64 journal = ctx.isNull(QStringLiteral("@CalendarStorage_id"))
        ? 0
        : ownJournal(ctx, journals::Kind::Storage, ctx.integer(QStringLiteral("@CalendarStorage_id")), company);
    Binds b{{QStringLiteral("co"), company}, {QStringLiteral("journal"), journal}};
    bindPeriod(ctx, b, QDate(2300, 1, 1));
    // Products and documents are outer joined, so a movement without them stays in the list. The
    // test for document id 0 stands in the ON clause for the same reason: in the WHERE clause it
    // would drop those movements. A movement without a document shows its own stored number as
    // Parastatiko.
    ResultSet rows = ctx.select(
        QStringLiteral("SELECT st.StorageTransaction_id, st.StorageTransaction_Date, t.transaction_code,"
                       " COALESCE(%1, st.StorageTransaction_VoucherNumber) AS Parastatiko, p.product_code, p.product_title,"
                       " st.StorageTransaction_ProductQuantity, st.StorageTransaction_ProductPrice, st.StorageTransaction_ProductDiscount,"
                       " st.StorageTransaction_NetValue, st.StorageTransaction_Vatstate_Percentage, st.StorageTransaction_FinalPrice AS StorageTransaction_finalPrice,"
                       " st.StorageTransaction_Voucher_ID"
                       " FROM StoragesTransactions st"
                       " JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
                       " LEFT JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
                       " LEFT JOIN Vouchers v ON st.StorageTransaction_Voucher_ID <> 0 AND v.Voucher_id = st.StorageTransaction_Voucher_ID"
                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " WHERE st.StorageTransaction_Company_id = :co AND st.StorageTransaction_Date >= :d1 AND st.StorageTransaction_Date < :d2_next"
                       " AND %2 ORDER BY st.StorageTransaction_Date, st.StorageTransaction_id")
            .arg(documentText(d, QStringLiteral("vc"), QStringLiteral("v")),
                 journals::memberSql(journals::Kind::Storage, QStringLiteral("st.StorageTransaction_Transaction_ID"), QStringLiteral(":journal"))),
        b);
    // The date is addressed by position, so it must stay the second column of the SELECT.
    for (QVariantList &r : rows.rows)
        r[1] = dateOf(r.at(1));
    ctx.returnRows(std::move(rows));
    return 0;
});

namespace {

// What a party journal run is limited to. Report_CalendarCustomer fills it once and the helpers
// only read it. A side of 2 means suppliers and 1 customers; it picks both the customer type and
// the kind of journal.
struct PartyJournalScope {
    qint64 user = 0, company = 0, journal = 0;
    int side = 1;
    QString storages;
};

// The movements the three types read, as FROM … WHERE with their binds.
QString movementsOf(ProcContext &ctx, const PartyJournalScope &sc, Binds &b, const QString &joins = QString())
{
    // The returned text refers to these names, so b must go with any query built from it. The text
    // ends inside the WHERE clause: a caller can go on with AND or ORDER BY, but extra joins have
    // to come in through the joins argument.
    b.add(QStringLiteral("co"), sc.company);
    b.add(QStringLiteral("side"), sc.side);
    b.add(QStringLiteral("journal"), sc.journal);
    b.add(QStringLiteral("storages"), sc.storages);
    bindPeriod(ctx, b, QDate(2100, 1, 1));
    return QStringLiteral(" FROM CustomersTransactions ct"
                          " JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                          " JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID%3"
                          " WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_CustomerType = :side"
                          " AND ct.CustomerTransaction_Date >= :d1 AND ct.CustomerTransaction_Date < :d2_next AND %1 AND %2")
        .arg(inIdList(ctx.dialect(), QStringLiteral("ct.CustomerTransaction_ShopStorage_id"), QStringLiteral(":storages")),
             journals::memberSql(sc.side == 2 ? journals::Kind::Suppliers : journals::Kind::Customers, QStringLiteral("t.transaction_id"),
                                 QStringLiteral(":journal")),
             joins);
}

// The VAT analysis columns of a movement's document, from its VAT rows: normal and reduced
// rates by their basic type 1 to 3, and the exempt net value.
QString vatColumns()
{
    // Yields 13 sums: four for each basic type 1 to 3, and the exempt net value, which is chosen
    // by the rate of 0 alone. The aliases are spelled again in movementRows, so a column renamed
    // or added here must be changed there too.
    QStringList cols;
    for (int n = 1; n <= 3; ++n) {
        cols << QStringLiteral("SUM(CASE WHEN vs.vatstate_type = 0 AND vv.VoucherVat_VatState_BasicType = %1 THEN vv.VoucherVat_VatValue ELSE 0 END) AS VatKanonikos%1").arg(n)
             << QStringLiteral("SUM(CASE WHEN vs.vatstate_type = 1 AND vv.VoucherVat_VatState_BasicType = %1 THEN vv.VoucherVat_VatValue ELSE 0 END) AS VatMeiwmenos%1").arg(n)
             << QStringLiteral("SUM(CASE WHEN vs.vatstate_type = 0 AND vv.VoucherVat_VatState_BasicType = %1 THEN vv.VoucherVat_NetValue ELSE 0 END) AS NetKanonikos%1").arg(n)
             << QStringLiteral("SUM(CASE WHEN vs.vatstate_type = 1 AND vv.VoucherVat_VatState_BasicType = %1 THEN vv.VoucherVat_NetValue ELSE 0 END) AS NetMeiwmenos%1").arg(n);
    }
    cols << QStringLiteral("SUM(CASE WHEN vv.VoucherVat_Vatstate_Percentage = 0 THEN vv.VoucherVat_NetValue ELSE 0 END) AS NetApalasomenos");
    return cols.join(QStringLiteral(", "));
}

ResultSet movementRows(ProcContext &ctx, const PartyJournalScope &sc, const QString &sort)
{
    const Dialect &d = ctx.dialect();
    // The two orders the window sends; anything else is the date order.
    const QString order = sort.simplified().compare(QStringLiteral("CustomerTransaction_Bank_id, CustomerTransaction_BankCreditCard_id"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("ct.CustomerTransaction_Bank_id, ct.CustomerTransaction_BankCreditCard_id, ct.CustomerTransaction_Date, ct.CustomerTransaction_id")
        : QStringLiteral("ct.CustomerTransaction_Date, ct.CustomerTransaction_Transaction_id, ct.CustomerTransaction_id");
    QStringList vatNames;
    for (int n = 1; n <= 3; ++n)
        vatNames << QStringLiteral("VatKanonikos%1").arg(n) << QStringLiteral("VatMeiwmenos%1").arg(n) << QStringLiteral("NetKanonikos%1").arg(n)
                 << QStringLiteral("NetMeiwmenos%1").arg(n);
    vatNames << QStringLiteral("NetApalasomenos");
    QStringList vatSelect;
    // A movement whose document has no VAT rows, or that has no document, finds nothing in the
    // joined sums and shows 0 in place of NULL.
    for (const QString &n : vatNames)
        vatSelect << QStringLiteral("COALESCE(va.%1, 0) AS %1").arg(n);
    // The VAT rows are summed per document before the join; joined directly, a document with three
    // VAT rows would list its movement three times. Two movements of one document each show that
    // document's full analysis. The related document is found by its static id, while the
    // movement's own is found by its plain id.
    const QString joins = QStringLiteral(
        " LEFT JOIN Vouchers v ON ct.CustomerTransaction_Voucher_ID <> 0 AND v.Voucher_id = ct.CustomerTransaction_Voucher_ID"
        " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
        " LEFT JOIN Vatstates vst ON vst.vatstate_id = v.voucher_vatstate_id"
        " LEFT JOIN Vouchers sv ON ct.CustomerTransaction_SxetikoVoucher_id <> 0 AND sv.Voucher_StaticID = ct.CustomerTransaction_SxetikoVoucher_id"
        " AND sv.Voucher_myMode = 0"
        " LEFT JOIN VouchersCodes svc ON svc.vouchercode_id = sv.voucher_vouchercode_id"
        " LEFT JOIN Banks bk ON bk.bank_id = ct.CustomerTransaction_Bank_id"
        " LEFT JOIN BanksCreditCards cc ON cc.BankCreditCard_id = ct.CustomerTransaction_BankCreditCard_id"
        " LEFT JOIN (SELECT vv.VoucherVat_Voucher_id AS voucher_id, %1 FROM VouchersVats vv"
        "   LEFT JOIN Vatstates vs ON vs.vatstate_id = vv.VoucherVat_VatState_id GROUP BY vv.VoucherVat_Voucher_id) va"
        "   ON va.voucher_id = ct.CustomerTransaction_Voucher_ID").arg(vatColumns());
    Binds b;
    const QString from = movementsOf(ctx, sc, b, joins);
    ResultSet rows = ctx.select(
        QStringLiteral("SELECT ct.CustomerTransaction_id, ct.CustomerTransaction_Date, vst.vatstate_title AS Vatstate_Title, %1 AS Parastatiko,"
                       " %2 AS SxetikoParastatiko, t.transaction_code, c.Customer_Code AS customer_code,"
                       " %3 AS customer_lastname, t.transaction_description, ct.CustomerTransaction_NetValue, ct.CustomerTransaction_VatValue,"
                       " ct.CustomerTransaction_TotalValue, bk.bank_title AS Bank_Title, cc.BankCreditCard_Title AS BankCreditCard_title, %4,"
                       " t.transaction_id, ct.CustomerTransaction_Bank_id AS bank_id, ct.CustomerTransaction_BankCreditCard_id AS BankCreditCard_id"
                       "%5 ORDER BY %6")
            .arg(documentText(d, QStringLiteral("vc"), QStringLiteral("v")), documentText(d, QStringLiteral("svc"), QStringLiteral("sv")),
                 d.concat({QStringLiteral("COALESCE(c.Customer_Lastname, '')"), QStringLiteral("' '"), QStringLiteral("COALESCE(c.Customer_Firstname, '')")}),
                 vatSelect.join(QStringLiteral(", ")), from, order),
        b);
    // The running number is not part of the query. Its column name and its values are both put in
    // front here, so headings and cells stay aligned.
    rows.columns.prepend(QStringLiteral("aa"));
    int n = 0;
    for (QVariantList &r : rows.rows) {
        // The date must be converted before the number goes in front, while it is still at index
        // 1.
        r[1] = dateOf(r.at(1));
        r.prepend(++n);
    }
    return rows;
}

} // namespace

// Answers three questions over the same movements: type 1 lists them, type 2 totals their
// documents per document code, and type 3 gives one row of Z figures. The scope is settled before
// the type is looked at, so the types cannot differ in company, side, journal or storages.
KOVIRA_DEFINE_PROCEDURE(Report_CalendarCustomer, false, [](ProcContext &ctx) {
    PartyJournalScope sc;
    sc.user = ctx.integer(QStringLiteral("@User_id"));
    sc.company = reference::userCompany(ctx, sc.user);
    // Only 2 selects suppliers; any other value is taken as customers.
    sc.side = ctx.integer(QStringLiteral("@CustomerType")) == 2 ? 2 : 1;
    // Unlike in the storage journal, a journal that was not given means number 1 here. It must
    // still pass the ownership check, otherwise 0 is used.
    sc.journal = ownJournal(ctx, sc.side == 2 ? journals::Kind::Suppliers : journals::Kind::Customers,
                            ctx.isNull(QStringLiteral("@CalendarCustomer_id")) ? 1 : ctx.integer(QStringLiteral("@CalendarCustomer_id")), sc.company);
    // A requested storage of 0 is passed on as an empty text. What reportStorages returns is the
    // list that filters the movements, not the raw parameter.
    sc.storages = reference::reportStorages(ctx, sc.user, sc.company, ctx.text(QStringLiteral("@ShopStorage_id")).trimmed() == QLatin1String("0")
                                                                          ? QString()
                                                                          : ctx.text(QStringLiteral("@ShopStorage_id")));
    const Dialect &d = ctx.dialect();
    const int type = int(ctx.integer(QStringLiteral("@Type")));
    // Type 1 leaves before the binds below are made, because movementRows builds its own with the
    // additional joins.
    if (type == 1) {
        ctx.returnRows(movementRows(ctx, sc, ctx.text(QStringLiteral("@sortString"))));
        return 0;
    }
    Binds b;
    const QString from = movementsOf(ctx, sc, b);
    // The documents of the movements, each once.
    const QString documents = QStringLiteral("SELECT DISTINCT ct.CustomerTransaction_Voucher_ID AS voucher_id%1 AND ct.CustomerTransaction_Voucher_ID <> 0").arg(from);
    // Types 2 and 3 work on the distinct documents, so a document of 100.00 reached by two
    // movements adds 100.00 and not 200.00. Movements with document id 0 appear in type 1 but add
    // nothing here. Customer_id and voucher_discount are constants that only fill their columns.
    if (type == 2) {
        ctx.returnRows(ctx.select(QStringLiteral("SELECT vc.vouchercode_shortcut AS VoucherCode_ShortCut, vc.vouchercode_description AS VoucherCode_description,"
                                                 " NULL AS Customer_id, COUNT(*) AS Counter, SUM(v.voucher_netvalue) AS voucher_netvalue,"
                                                 " 0 AS voucher_discount, SUM(v.voucher_netdiscountvalue) AS voucher_netdiscountvalue,"
                                                 " SUM(v.voucher_expenses) AS voucher_expenses, SUM(v.voucher_vatvalue) AS voucher_vatvalue,"
                                                 " SUM(v.voucher_totalvalue) AS Voucher_TotalValue"
                                                 " FROM (%1) docs JOIN Vouchers v ON v.Voucher_id = docs.voucher_id"
                                                 " JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                                 " GROUP BY vc.vouchercode_id, vc.vouchercode_shortcut, vc.vouchercode_description ORDER BY vc.vouchercode_shortcut")
                                      .arg(documents),
                                  b));
        return 0;
    }
    if (type != 3)
        ctx.fail(s("Άγνωστος τύπος αποτελέσματος: %1").arg(type));

    // The Z figures: the documents' VAT rows by category, the rate of each category from
    // the company's VAT classes, and the heading of the shop whose storage was chosen (the
    // user's shop when every storage was asked).
    const ResultSet vats = ctx.select(QStringLiteral("SELECT vs.vatstate_attribute, vv.VoucherVat_Vatstate_Percentage, SUM(vv.VoucherVat_NetValue), SUM(vv.VoucherVat_VatValue)"
                                                     " FROM (%1) docs JOIN VouchersVats vv ON vv.VoucherVat_Voucher_id = docs.voucher_id"
                                                     " LEFT JOIN Vatstates vs ON vs.vatstate_id = vv.VoucherVat_VatState_id"
                                                     " GROUP BY vs.vatstate_attribute, vv.VoucherVat_Vatstate_Percentage")
                                          .arg(documents),
                                      b);
    // The query groups by attribute and rate, and several groups can fall into one category:
    // without an attribute, rates 24 and 13 both become D. The values are therefore added and not
    // assigned.
    QHash<QChar, Money> net, vat;
    for (const QVariantList &r : vats.rows) {
        const QChar cat = finance::vatCategory(r.at(0), r.at(1).toDouble());
        net[cat] += Money::fromVariant(r.at(2));
        vat[cat] += Money::fromVariant(r.at(3));
    }
    QHash<QChar, QVariant> rate;
    const ResultSet classes = ctx.select(QStringLiteral("SELECT vatstate_attribute, vatstate_percentage FROM Vatstates WHERE Vatstate_Company_ID = :c"
                                                        " ORDER BY vatstate_type, vatstate_id"),
                                         {{QStringLiteral("c"), sc.company}});
    for (const QVariantList &r : classes.rows) {
        const QChar cat = finance::vatCategory(r.at(0), r.at(1).toDouble());
        // The first class met for a category gives its rate, and the query sorts by type and then
        // id. If A has a type 0 class of 24 and a type 1 class of 17, the row shows 24. The rate
        // shown thus comes from the company's classes, not from the rates on the documents.
        if (!rate.contains(cat))
            rate.insert(cat, Money::fromVariant(r.at(1)).toVariant());
    }
    const QString requested = ctx.text(QStringLiteral("@ShopStorage_id")).trimmed();
    bool single = false;
    // Only a text that is one whole number names a storage. A list such as 5,7 does not convert,
    // which leaves single false and leads to the user's own shop.
    const qint64 storage = requested.toLongLong(&single);
    qint64 shop = 0;
    // The storage must belong to the company and be in the list that filtered the movements.
    // Otherwise no shop is found and the user's shop is taken below, so the heading never shows a
    // shop through a storage outside the report.
    if (single && storage > 0)
        shop = ctx.scalar(QStringLiteral("SELECT storage_shop_id FROM ShopsStorages WHERE storage_id = :s AND storage_Company_ID = :c AND %1")
                              .arg(inIdList(d, QStringLiteral("storage_id"), QStringLiteral(":storages"))),
                          {{QStringLiteral("s"), storage}, {QStringLiteral("c"), sc.company}, {QStringLiteral("storages"), sc.storages}})
                   .toLongLong();
    if (!shop)
        shop = reference::userShop(ctx, sc.user);
    const ResultSet head = ctx.select(QStringLiteral("SELECT shop_id, shop_name, shop_address, shop_city, shop_ZReport_counter FROM Shops"
                                                     " WHERE shop_id = :s AND shop_company_id = :c"),
                                      {{QStringLiteral("s"), shop}, {QStringLiteral("c"), sc.company}});
    ResultSet z;
    QVariantList row;
    Money takings, netABCD, vatABCD;
    // Column names and values are appended in step and must stay so: 4 for each of 5 categories,
    // then 3 totals and 5 shop fields, 28 in all. A category without documents or without a class
    // still gets its four columns, with zeros.
    for (QChar cat : {u'A', u'B', u'C', u'D', u'E'}) {
        const Money sum = net.value(cat) + vat.value(cat);
        z.columns << QStringLiteral("Vat_Perc_%1").arg(cat) << QStringLiteral("Sum%1").arg(cat) << QStringLiteral("NetZ_%1").arg(cat)
                  << QStringLiteral("VatZ_%1").arg(cat);
        row << rate.value(cat, Money().toVariant()) << sum.toVariant() << net.value(cat).toVariant() << vat.value(cat).toVariant();
        takings += sum;
        // Category E counts in the takings but not in the ABCD totals. With A at net 100 and VAT
        // 24, and E at net 50 and VAT 0, the takings are 174, the ABCD net 100 and the ABCD VAT
        // 24.
        if (cat != u'E') {
            netABCD += net.value(cat);
            vatABCD += vat.value(cat);
        }
    }
    z.columns << QStringLiteral("Sunolo_Eispraksewn") << QStringLiteral("Sunolo_KatharisABCD") << QStringLiteral("Sunolo_VatABCD")
              << QStringLiteral("shop_id") << QStringLiteral("shop_name") << QStringLiteral("shop_address") << QStringLiteral("shop_city")
              << QStringLiteral("shop_ZReport_counter");
    row << takings.toVariant() << netABCD.toVariant() << vatABCD.toVariant();
    // Appending the list adds its five values one by one, so the SELECT for the heading must keep
    // the order of the last five column names. If the shop is not one of the company's there is no
    // heading row, and five nulls hold the places.
    if (head.rowCount())
        row << head.rows.first();
    else
        row << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
    z.rows << row;
    ctx.returnRows(std::move(z));
    return 0;
});

// Raises the counter of one of the company's shops by 1 and returns the new value. A counter that
// was never set counts as 0, so its first number is 1.
KOVIRA_DEFINE_PROCEDURE(Shop_ZReportCounterAdvance, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    // One statement: two workstations confirming at once each get their own number.
    const QVariant counter = ctx.scalar(QStringLiteral("UPDATE Shops SET shop_ZReport_counter = COALESCE(shop_ZReport_counter, 0) + 1"
                                                       " WHERE shop_id = :s AND shop_company_id = :c RETURNING shop_ZReport_counter"),
                                        {{QStringLiteral("s"), ctx.integer(QStringLiteral("@Shop_id"))}, {QStringLiteral("c"), company}});
    // The new value cannot itself be NULL, so a null result means that no row matched: the shop
    // does not exist or belongs to another company.
    if (counter.isNull())
        ctx.fail(s("Το κατάστημα δεν βρέθηκε."));
    ctx.setOutput(QStringLiteral("@Counter"), counter.toLongLong());
    return 0;
});

} // namespace kovira
