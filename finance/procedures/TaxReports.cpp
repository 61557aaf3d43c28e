/*
 * Builds three reports from the ledger and the documents: the VAT of customer and supplier
 * movements, the turnover per tax number above a threshold, and the commissions of card payments.
 * Each query fetches single movements or documents, and the signs, sums and rounding are then done
 * here in Money. Absent dates widen to a very long period, and the first two reports are also
 * narrowed to the storages the user may report on. Each report fills a ResultSet, whose row values
 * must stay in the order of its column names, hands it to ctx.returnRows and returns 1.
 */
#include "finance/procedures/TaxReports.h"

#include "core/types/Money.h"
#include "database/Database.h"
#include "database/IdListMatch.h"
#include "database/Procedure.h"
#include "reference/procedures/Journals.h"
#include "reference/procedures/ReferenceScope.h"

#include <QMap>
#include <QSqlQuery>

using namespace kovira;

namespace {

// Decodes as UTF-8 because some literals are Greek, such as the yes and no texts and the error
// message below.
QString s(const char *text) { return QString::fromUtf8(text); }

// A null or unreadable date opens the period at its lower end, so the queries need no variant
// without dates.
QDate from(ProcContext &ctx, const char *name)
{
    return ctx.isNull(s(name)) || !ctx.date(s(name)).isValid() ? QDate(1900, 1, 1) : ctx.date(s(name));
}
// The counterpart for the upper end: a missing date becomes one far in the future.
QDate to(ProcContext &ctx, const char *name)
{
    return ctx.isNull(s(name)) || !ctx.date(s(name)).isValid() ? QDate(2222, 1, 1) : ctx.date(s(name));
}

// A null storage and a storage of 0 both become an empty text, while a chosen one is passed as its
// number. The user and the company go along, and the resulting list is what inIdList matches in
// the queries.
QString storagesOf(ProcContext &ctx, qint64 company)
{
    const qint64 storage = ctx.isNull(s("@Storage_ID")) ? 0 : ctx.integer(s("@Storage_ID"));
    return reference::reportStorages(ctx, ctx.integer(s("@User_id")), company, storage ? QString::number(storage) : QString());
}

Money money(const QVariant &v) { return Money::fromVariant(v); }

} // namespace

// Runs the same query once for customers and once for suppliers and merges the two into one list
// by date.
KOVIRA_DEFINE_PROCEDURE(Report_FPA, false, [](ProcContext &ctx) {
    const qint64 company = ctx.integer(s("@Company_id"));
    const QString storages = storagesOf(ctx, company);
    ResultSet out;
    out.columns = {s("CustomerTransaction_id"), s("Storage_Title"),      s("Parastatiko"),
                   s("Transaction_Description"), s("VatValues"),         s("Customer_Code"),
                   s("Customer_LastName"),       s("CustomerTransaction_Date"), s("CustomerTransaction_NetValue"),
                   s("CustomerTransaction_TotalValue")};
    QList<std::pair<QDate, QVariantList>> rows;
    // Each side has its own journal parameter, so choosing a customers' journal does not narrow
    // the suppliers, and the reverse.
    for (int side : {1, 2}) {
        const journals::KindInfo &k = journals::kindInfo(side == 1 ? journals::Kind::Customers : journals::Kind::Suppliers);
        const QVariant journal = ctx.param(side == 1 ? s("@CustomerCalendar_id") : s("@SupplierCalendar_id"));
        Binds b{{s("co"), company}, {s("side"), side}, {s("d1"), from(ctx, "@Date1")}, {s("d2"), to(ctx, "@Date2")}, {s("storages"), storages}};
        // Without a journal a movement counts when its VAT is not zero, and with a plus sign. A
        // journal replaces both rules: membership decides, so its movements with zero VAT appear
        // too, and the sign comes from the journal's line.
        QString sign = s("'+'"), condition = s(" AND ct.CustomerTransaction_VatValue <> 0");
        if (!journal.isNull()) {
            // A journal of another company keeps nothing.
            const bool own = ctx.scalar(s("SELECT COUNT(*) FROM %1 WHERE %2 = :j AND %3 = :c").arg(k.headerTable, k.key(), k.companyColumn()),
                                        {{s("j"), journal}, {s("c"), company}})
                                 .toLongLong()
                             > 0;
            // Skips just this side; the other one is still reported.
            if (!own)
                continue;
            // The same value is bound under two names, :journal for the membership test and
            // :journal2 for the sign subquery, so both must be set together.
            b.add(s("journal"), journal.toLongLong());
            b.add(s("journal2"), journal.toLongLong());
            condition = s(" AND ") + journals::memberSql(k.kind, s("ct.CustomerTransaction_Transaction_ID"), s(":journal"));
            // MIN reduces the result to one value when the journal has several lines for the same
            // kind of movement; the subquery stands in the select list and must not return more
            // than one row.
            sign = s("(SELECT MIN(l.%1) FROM %2 l WHERE l.%3 = :journal2 AND l.%4 = ct.CustomerTransaction_Transaction_ID)")
                       .arg(k.lineSign(), k.lineTable, k.lineJournal(), k.lineTransaction());
        }
        // The three texts go in through a single arg call, which fills the places in one pass, so
        // a percent sign inside an inserted text is not taken for another place. The left join
        // keeps a movement whose kind is not found, with an empty description.
        QSqlQuery &q = ctx.exec(
            s("SELECT ct.CustomerTransaction_id, ss.storage_title, ct.CustomerTransaction_VoucherNumber, t.transaction_description,"
              " ct.CustomerTransaction_VatValue, c.Customer_Code, c.Customer_Lastname, ct.CustomerTransaction_Date,"
              " ct.CustomerTransaction_NetValue, ct.CustomerTransaction_TotalValue, %1"
              " FROM CustomersTransactions ct JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
              " LEFT JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
              " LEFT JOIN ShopsStorages ss ON ss.storage_ID = ct.CustomerTransaction_ShopStorage_id"
              " WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side"
              " AND ct.CustomerTransaction_Date >= :d1 AND ct.CustomerTransaction_Date <= :d2 AND %2%3")
                .arg(sign, inIdList(ctx.dialect(), s("ct.CustomerTransaction_ShopStorage_id"), s(":storages")), condition),
            b);
        while (q.next()) {
            const Money vat = money(q.value(4));
            // Just the VAT is turned: a movement with net 100.00, VAT 24.00 and a minus line shows
            // -24.00 beside an unchanged 100.00. An empty sign counts as plus.
            const bool minus = q.value(10).toString().trimmed() == s("-");
            // The date is kept beside the row as the sort key, and the values follow the order of
            // out.columns.
            rows.append({q.value(7).toDate(),
                         {q.value(0), q.value(1), q.value(2), q.value(3), QVariant::fromValue(minus ? -vat : vat), q.value(5), q.value(6),
                          q.value(7).toDate(), QVariant::fromValue(money(q.value(8))), QVariant::fromValue(money(q.value(9)))}});
        }
    }
    // The queries have no order of their own and the suppliers were appended after the customers,
    // so the merged list is sorted here by date and then by movement id.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.at(0).toLongLong() < b.second.at(0).toLongLong();
    });
    for (const auto &r : std::as_const(rows))
        out.rows.append(r.second);
    ctx.returnRows(out);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Report_Kepyo, false, [](ProcContext &ctx) {
    const qint64 company = ctx.integer(s("@Company_id"));
    // Anything other than 2 is read as the customers' side.
    const int side = ctx.integer(s("@CustomerType")) == 2 ? 2 : 1;
    bool ok = true;
    const Money threshold = Money::fromString(ctx.text(s("@OverNetValue")), &ok);
    if (!ok)
        ctx.fail(s("Το όριο καθαρής αξίας «%1» δεν είναι αριθμός.").arg(ctx.text(s("@OverNetValue"))));
    // These binds fit both queries. Type 1 reads ledger movements and any other type reads
    // documents, yet both return seven columns in the same order, so one loop can read either. The
    // last column tells them apart: 0 for a movement, 1 for a document.
    const Binds b{{s("co"), company}, {s("side"), side}, {s("d1"), from(ctx, "@Date1")}, {s("d2"), to(ctx, "@Date2")},
                  {s("storages"), storagesOf(ctx, company)}};
    // Per document (or movement): the party, its count and its signed net value.
    const QString sql = ctx.integer(s("@Type")) == 1
                            ? s("SELECT c.Customer_id, t.Transaction_KepyoCount, t.Transaction_KepyoValue, ct.CustomerTransaction_NetValue, NULL, NULL, 0"
                                " FROM CustomersTransactions ct JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
                                " JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                                " WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side"
                                " AND ct.CustomerTransaction_Date >= :d1 AND ct.CustomerTransaction_Date <= :d2 AND %1"
                                " AND (t.Transaction_KepyoCount <> 0 OR t.Transaction_KepyoValue <> 0)")
                                  .arg(inIdList(ctx.dialect(), s("ct.CustomerTransaction_ShopStorage_id"), s(":storages")))
                            : s("SELECT c.Customer_id, vc.VoucherCode_KepyoCount, vc.VoucherCode_KepyoValue, v.voucher_netvalue,"
                                " v.voucher_manualNetValue, v.voucher_manualUse, 1"
                                " FROM Vouchers v JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                " JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                " WHERE v.Voucher_Company_ID = :co AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side"
                                " AND v.Voucher_myMode = 0 AND v.voucher_date >= :d1 AND v.voucher_date <= :d2 AND %1"
                                " AND (vc.VoucherCode_KepyoCount <> 0 OR vc.VoucherCode_KepyoValue <> 0)")
                                  .arg(inIdList(ctx.dialect(), s("v.voucher_shopstorage_id"), s(":storages")));
    struct Sum {
        qint64 count = 0;
        Money value;
    };
    QMap<qint64, Sum> byParty;
    {
        QSqlQuery &q = ctx.exec(sql, b);
        while (q.next()) {
            // The manual net value replaces the stored one just for a document marked to use it;
            // movements carry 0 in the last column and so never take this path.
            const bool manual = q.value(6).toInt() == 1 && q.value(5).toInt() == 1;
            Sum &sum = byParty[q.value(0).toLongLong()];
            sum.count += q.value(1).toLongLong();
            // The kind's factors decide how much a row weighs. An invoice of 500 with factors 1
            // and 1, followed by a credit of 80 with count 0 and value -1, leaves a count of 1 and
            // a value of 420.
            sum.value += money(q.value(manual ? 4 : 3)) * q.value(2).toLongLong();
        }
    }
    ResultSet out;
    out.columns = {s("Voucher_Customer_id"), s("AFM"),  s("name"),       s("job"),      s("KepyoYpoxrews"), s("City"),
                   s("Address"),             s("AddressNum"), s("Zip"), s("KepyoCount"), s("KepyoValue")};
    // With nothing to add up, the columns go back without rows and the party cards are not read.
    if (byParty.isEmpty()) {
        ctx.returnRows(out);
        return 1;
    }
    // One row per tax number: the parties of one number add up; the first card names them.
    struct Row {
        // Holds the nine leading columns; the count and the value are appended when the row is
        // written out.
        QVariantList values;
        qint64 count = 0;
        Money value;
    };
    QMap<QString, Row> byAfm;
    // Reads the cards of the whole side and matches them in memory with the sums. The order by id
    // settles which card names a shared tax number.
    QSqlQuery &p = ctx.exec(s("SELECT c.Customer_id, c.Customer_AFM, c.Customer_Lastname, c.Customer_Firstname, j.job_title, c.Customer_MHF,"
                              " c.Customer_City, c.Customer_Address, c.Customer_AddressNumber, c.Customer_Zipcode"
                              " FROM Customers c LEFT JOIN Jobs j ON j.job_id = c.Customer_job_id"
                              " WHERE c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side ORDER BY c.Customer_id"),
                            {{s("co"), company}, {s("side"), side}});
    while (p.next()) {
        const auto it = byParty.constFind(p.value(0).toLongLong());
        const QString afm = p.value(1).toString().trimmed();
        // A party without a sum or without a tax number is left out. The number was trimmed first,
        // so stray spaces do not split one number into two rows.
        if (it == byParty.constEnd() || afm.isEmpty())
            continue;
        Row &r = byAfm[afm];
        // Empty values mean the number is met for the first time. Cards without a sum were skipped
        // above, so the naming card is the one with the lowest id among those that have one. A
        // Customer_MHF of 1 prints as no, anything else as yes.
        if (r.values.isEmpty())
            r.values = {p.value(0), afm, (p.value(2).toString().trimmed() + u' ' + p.value(3).toString().trimmed()).trimmed(), p.value(4),
                        p.value(5).toInt() == 1 ? s("Όχι") : s("Ναι"), p.value(6), p.value(7), p.value(8), p.value(9)};
        r.count += it->count;
        r.value += it->value;
    }
    for (const Row &r : std::as_const(byAfm)) {
        // The threshold applies to the sum of the tax number and not to each party: with a
        // threshold of 300, two parties of 200 and 150 give one row of 350. A sum of exactly 300
        // is dropped. The map is keyed by the number, so the rows come out in its text order.
        if (!(r.value > threshold))
            continue;
        QVariantList values = r.values;
        values << r.count << QVariant::fromValue(r.value);
        out.rows.append(values);
    }
    ctx.returnRows(out);
    return 1;
});

// Covers the customers' card payments of the whole company, with no narrowing by storage. The
// inner joins drop movements without a card.
KOVIRA_DEFINE_PROCEDURE(Report_CreditCardCommisions, false, [](ProcContext &ctx) {
    QSqlQuery &q = ctx.exec(
        s("SELECT k.BankCreditCard_id, b.bank_title, k.BankCreditCard_Title, k.BankCreditCard_Commision, ct.CustomerTransaction_TotalValue"
          " FROM CustomersTransactions ct JOIN BanksCreditCards k ON k.BankCreditCard_id = ct.CustomerTransaction_BankCreditCard_id"
          " JOIN Banks b ON b.bank_id = k.BankCreditCard_bank_id"
          " WHERE ct.CustomerTransaction_Company_id = :co AND b.bank_company_id = :co AND ct.CustomerTransaction_CustomerType = 1"
          " AND ct.CustomerTransaction_Date >= :d1 AND ct.CustomerTransaction_Date <= :d2"
          " ORDER BY b.bank_title, k.BankCreditCard_Title, k.BankCreditCard_id"),
        {{s("co"), ctx.integer(s("@Company_id"))}, {s("d1"), from(ctx, "@Start_date")}, {s("d2"), to(ctx, "@End_date")}});
    struct Card {
        QVariantList head;
        Money rate, total;
    };
    // The map iterates by card id, so this list remembers the order of the query, by bank and then
    // card title.
    QList<qint64> order;
    QMap<qint64, Card> cards;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // The first movement of a card supplies its titles and rate; the later ones just add to
        // the total.
        if (!cards.contains(id)) {
            order.append(id);
            cards[id] = {{q.value(0), q.value(1), q.value(2)}, money(q.value(3)), Money()};
        }
        cards[id].total += money(q.value(4));
    }
    ResultSet out;
    out.columns = {s("BankCreditCard_id"), s("Bank_Title"), s("BankCreditCard_Title"), s("BankCreditCard_Commision"),
                   s("TotalValue"),        s("TotalCommision"), s("FinalValue")};
    for (qint64 id : std::as_const(order)) {
        const Card &c = cards[id];
        // The commission is rounded once, on the card's total. Three sales of 10.30 at 1.5 percent
        // total 30.90 and give 0.4635, so 0.46; rounding each sale would give 0.45.
        const Money commission = (c.total * c.rate / 100).round(2);
        QVariantList row = c.head;
        // The final value is taken from the rounded commission, so the two add up exactly to the
        // total: 0.46 and 30.44 make 30.90.
        row << QVariant::fromValue(c.rate) << QVariant::fromValue(c.total) << QVariant::fromValue(commission)
            << QVariant::fromValue(c.total - commission);
        out.rows.append(row);
    }
    ctx.returnRows(out);
    return 1;
});
