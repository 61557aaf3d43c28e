/*
 * Fills one section of a monthly statement from the company's documents, and deletes a statement
 * together with its rows. Report_MHF reads the statement's head, settles the period, then has
 * sectionDocs() fetch the documents with their code's multiplier applied. The two grouped sections
 * fold them through groups() and write a row per group; retail and other expenses add them up into
 * a single row. A section's old rows go just before its new ones are written, and the refusals
 * come before that, so a refused run leaves the stored rows as they were.
 */
#include "finance/procedures/MonthlyStatement.h"

#include "core/types/Money.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>

using namespace kovira;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// One document as the statement counts it: the code's multiplier already applied.
struct StatementDoc {
    qint64 party = 0;
    QString afm;
    QString note;
    int partyFlag = 0; // Customer_MHF: 1 marks a party outside the obligation
    // What the document adds to the invoice count, taken from its code. It may be negative: the
    // query leaves out only 0, and groups() drops the sign after adding up.
    qint64 count = 0;
    Money value, tax;
    QDate date;
};

// Running totals of one output row. The empty-section rows in Report_MHF fill it by position (VAT
// number, note, party, flag, value, tax, count, date), so a field moved or inserted here must be
// moved there too.
struct Group {
    QString afm, note;
    qint64 party = 0;
    int flag = 0;
    Money value, tax;
    qint64 count = 0;
    QDate date;
};

// The documents of one section: the company's, in the period and storage, of codes that take
// part in the statement with this type, of customers (1) or suppliers (2). Edit copies are
// never documents of their own, so they count on neither side.
QList<StatementDoc> sectionDocs(ProcContext &ctx, qint64 company, const QDate &d1, const QDate &d2, qint64 storage, int type, int partyType)
{
    // Storage 0 switches the storage test off. Codes with a zero count, a zero multiplier or an
    // empty note take no part, so a document read here has a note to be grouped under.
    QSqlQuery &q = ctx.exec(
        s("SELECT v.voucher_Customer_ID, COALESCE(c.Customer_AFM, ''), vc.VoucherCode_MHFNote, COALESCE(c.Customer_MHF, 0),"
          " vc.VoucherCode_MHFCount, vc.VoucherCode_MHFValue, v.voucher_manualUse, v.voucher_netvalue, v.voucher_vatvalue,"
          " v.voucher_manualNetValue, v.voucher_manualVatValue, v.voucher_date"
          " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
          " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
          " WHERE v.Voucher_Company_ID = :co AND vc.vouchercode_company_id = :co2 AND c.Customer_Company_ID = :co3"
          " AND v.voucher_date >= :d1 AND v.voucher_date <= :d2"
          " AND (:st = 0 OR v.voucher_shopstorage_id = :st2)"
          " AND vc.VoucherCode_MHFCount <> 0 AND vc.VoucherCode_MHFValue <> 0 AND COALESCE(vc.VoucherCode_MHFNote, '') <> ''"
          " AND vc.VoucherCode_MHFType = :t AND c.Customer_CustomerType = :pt AND v.Voucher_myMode = 0"
          " ORDER BY v.Voucher_id"),
        {{s("co"), company},
         {s("co2"), company},
         {s("co3"), company},
         {s("d1"), d1},
         {s("d2"), d2},
         {s("st"), storage},
         {s("st2"), storage},
         {s("t"), type},
         {s("pt"), partyType}});
    QList<StatementDoc> docs;
    while (q.next()) {
        StatementDoc d;
        d.party = q.value(0).toLongLong();
        // Trimmed because VAT number and note become map keys in groups(): a stray blank would
        // split one party's documents over two rows.
        d.afm = q.value(1).toString().trimmed();
        d.note = q.value(2).toString().trimmed();
        d.partyFlag = q.value(3).toInt();
        d.count = q.value(4).toLongLong();
        // One multiplier signs both amounts. With -1, a document of net 100 and VAT 24 counts as
        // -100 and -24 and lowers its group.
        const qint64 multiplier = q.value(5).toLongLong();
        // A document flagged for manual use brings its hand-entered net and VAT (columns 9 and 10)
        // in place of the stored ones (7 and 8). The two are switched together, so value and tax
        // come from the same source.
        const bool manual = q.value(6).toInt() == 1;
        d.value = Money::fromVariant(q.value(manual ? 9 : 7)) * multiplier;
        d.tax = Money::fromVariant(q.value(manual ? 10 : 8)) * multiplier;
        d.date = q.value(11).toDate();
        docs.append(d);
    }
    return docs;
}

void add(Group &g, const Money &value, const Money &tax, qint64 count, const QDate &date)
{
    g.value += value;
    g.tax += tax;
    g.count += count;
    // A group keeps its latest document date. A new group's date is invalid, hence the first test,
    // which lets the first document set it.
    if (!g.date.isValid() || date > g.date)
        g.date = date;
}

// Groups by party, VAT number, note (and for expenses the party's flag); merged, the groups
// of one VAT number and note become one row with the flags summed.
QList<Group> groups(const QList<StatementDoc> &docs, bool expenses, bool merged)
{
    // The ordered key also fixes the order of the rows: VAT number, then party, note and flag. Two
    // parties sharing a VAT number stay apart here and meet only in the merged pass below.
    QMap<std::tuple<QString, qint64, QString, int>, Group> byParty;
    for (const StatementDoc &d : docs) {
        Group &g = byParty[{d.afm, d.party, d.note, expenses ? d.partyFlag : 0}];
        g.afm = d.afm;
        g.party = d.party;
        g.note = d.note;
        g.flag = expenses ? d.partyFlag : 0;
        add(g, d.value, d.tax, d.count, d.date);
    }
    QList<Group> out;
    for (Group g : std::as_const(byParty)) {
        // The sign is dropped per party, after its documents are added: counts of -1 and -1 give
        // 2, while 1 and -1 give 0. The merge then adds these absolute counts, so parties with -2
        // and 3 under one VAT number give 5, not 1.
        g.count = qAbs(g.count);
        out.append(g);
    }
    if (!merged)
        return out;
    // The flags are added, not combined to 0 or 1: two flagged parties of one VAT number and note
    // give a flag of 2.
    QMap<std::pair<QString, QString>, Group> byAfm;
    for (const Group &g : std::as_const(out)) {
        Group &m = byAfm[{g.afm, g.note}];
        m.afm = g.afm;
        m.note = g.note;
        m.flag += g.flag;
        add(m, g.value, g.tax, g.count, g.date);
    }
    return byAfm.values();
}

} // namespace

std::pair<QDate, QDate> kovira::finance::statementMonth(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid() || year < 1900)
        return {};
    // Stepping to the next month and back one day gives the right last day for any month length:
    // 2024 and 2 go to 1 March, then to 29 February.
    return {first, first.addMonths(1).addDays(-1)};
}

KOVIRA_DEFINE_PROCEDURE(Report_MHF, true, [](ProcContext &ctx) {
    const qint64 statement = ctx.integer(s("@MHF_id"));
    const Binds own{{s("m"), statement}};
    QSqlQuery &head = ctx.exec(s("SELECT MHF_afm, MHF_Locked, MHF_Year, MHF_Month FROM MHF WHERE MHF_id = :m"), own);
    if (!head.next())
        return ctx.refuse(-2);
    const QString afm = head.value(0).toString();
    // Tested before any section is touched, so a locked statement keeps the rows it was locked
    // with.
    if (head.value(1).toInt() != 0)
        return ctx.refuse(-1);
    const auto [monthStart, monthEnd] = finance::statementMonth(head.value(2).toInt(), head.value(3).toInt());
    const int type = int(ctx.integer(s("@Type")));
    const qint64 company = ctx.integer(s("@Company_id"));
    // A statement is one month's: an empty end of the period is that month's, never every date.
    auto given = [&](const char *name) { return ctx.isNull(s(name)) ? QDate() : ctx.date(s(name)); };
    QDate d1 = given("@Date1"), d2 = given("@Date2");
    if (!d1.isValid())
        d1 = monthStart;
    if (!d2.isValid())
        d2 = monthEnd;
    // The statement's own month matters only for an end left empty: with both dates given, a
    // statement without a valid month is still computed.
    if (!d1.isValid() || !d2.isValid())
        ctx.fail(s("Η κατάσταση δεν έχει έγκυρο έτος και μήνα: δώστε το εύρος ημερομηνιών."));
    const qint64 storage = ctx.isNull(s("@Storage_ID")) ? 0 : ctx.integer(s("@Storage_ID"));
    const bool merged = ctx.flag(s("@Grouped"));

    auto sums = [](const QList<StatementDoc> &docs) {
        Money value, tax;
        for (const StatementDoc &d : docs) {
            value += d.value;
            tax += d.tax;
        }
        return std::pair{value, tax};
    };

    switch (type) {
    case 1: {
        ctx.exec(s("DELETE FROM MHFGroupedRevenues WHERE MHFGroupedRevenues_MHF_id = :m"), own);
        QList<StatementDoc> docs = sectionDocs(ctx, company, d1, d2, storage, 1, 1);
        // Flagged parties are left out of the revenues altogether. The expenses keep them and
        // store the flag with the row instead.
        docs.erase(std::remove_if(docs.begin(), docs.end(), [](const StatementDoc &d) { return d.partyFlag != 0; }), docs.end());
        QList<Group> rows = groups(docs, false, merged);
        // A section without documents still gets one row: the statement's own VAT number, zero
        // amounts, a count of 1 and the period's last day.
        if (rows.isEmpty())
            rows.append({afm, s("normal"), 0, 0, Money(), Money(), 1, d2});
        for (const Group &g : std::as_const(rows))
            ctx.exec(s("INSERT INTO MHFGroupedRevenues (MHFGroupedRevenues_MHF_id, MHFGroupedRevenues_AFM, MHFGroupedRevenues_amount,"
                       " MHFGroupedRevenues_tax, MHFGroupedRevenues_invoices, MHFGroupedRevenues_note, MHFGroupedRevenues_date)"
                       " VALUES (:m, :a, :v, :t, :n, :note, :d)"),
                     {{s("m"), statement},
                      {s("a"), g.afm},
                      {s("v"), g.value.toVariant()},
                      {s("t"), g.tax.toVariant()},
                      {s("n"), g.count},
                      {s("note"), g.note},
                      {s("d"), g.date}});
        return 1;
    }
    case 3: {
        ctx.exec(s("DELETE FROM MHFGroupedExpenses WHERE MHFGroupedExpenses_MHF_id = :m"), own);
        QList<Group> rows = groups(sectionDocs(ctx, company, d1, d2, storage, 3, 2), true, merged);
        if (rows.isEmpty())
            rows.append({afm, s("normal"), 0, 0, Money(), Money(), 1, d2});
        for (const Group &g : std::as_const(rows))
            ctx.exec(s("INSERT INTO MHFGroupedExpenses (MHFGroupedExpenses_MHF_id, MHFGroupedExpenses_AFM, MHFGroupedExpenses_amount,"
                       " MHFGroupedExpenses_tax, MHFGroupedExpenses_invoices, MHFGroupedExpenses_note, MHFGroupedExpenses_nonObl,"
                       " MHFGroupedExpenses_date) VALUES (:m, :a, :v, :t, :n, :note, :f, :d)"),
                     {{s("m"), statement},
                      {s("a"), g.afm},
                      {s("v"), g.value.toVariant()},
                      {s("t"), g.tax.toVariant()},
                      {s("n"), g.count},
                      {s("note"), g.note},
                      {s("f"), QString::number(g.flag)},
                      {s("d"), g.date}});
        return 1;
    }
    case 4: {
        ctx.exec(s("DELETE FROM MHFGroupedCashRegisters WHERE MHFGroupedCashRegisters_MHF_id = :m"), own);
        // Unlike the grouped sections, one row is written whatever was found, with zeros when
        // there were no documents. It is dated with the first day of the period; the other
        // expenses below use the last.
        const auto [value, tax] = sums(sectionDocs(ctx, company, d1, d2, storage, 4, 1));
        ctx.exec(s("INSERT INTO MHFGroupedCashRegisters (MHFGroupedCashRegisters_MHF_id, MHFGroupedCashRegisters_cashreg_id,"
                   " MHFGroupedCashRegisters_amount, MHFGroupedCashRegisters_tax, MHFGroupedCashRegisters_date) VALUES (:m, '0', :v, :t, :d)"),
                 {{s("m"), statement}, {s("v"), value.toVariant()}, {s("t"), tax.toVariant()}, {s("d"), d1}});
        return 1;
    }
    case 5: {
        ctx.exec(s("DELETE FROM MHFOtherExpenses WHERE MHFOtherExpenses_MHF_id = :m"), own);
        const auto [value, tax] = sums(sectionDocs(ctx, company, d1, d2, storage, 5, 2));
        ctx.exec(s("INSERT INTO MHFOtherExpenses (MHFOtherExpenses_MHF_id, MHFOtherExpenses_amount, MHFOtherExpenses_tax, MHFOtherExpenses_date)"
                   " VALUES (:m, :v, :t, :d)"),
                 {{s("m"), statement}, {s("v"), value.toVariant()}, {s("t"), tax.toVariant()}, {s("d"), d2}});
        return 1;
    }
    default:
        return ctx.refuse(-3);
    }
});

KOVIRA_DEFINE_PROCEDURE(Delete_MHF, true, [](ProcContext &ctx) {
    const Binds b{{s("m"), ctx.integer(s("@MHF_id"))}};
    if (!ctx.scalar(s("SELECT MHF_id FROM MHF WHERE MHF_id = :m"), b).isValid())
        return ctx.refuse(0);
    // The section rows go before the statement they point to, and the head goes last.
    // MHFRevenueInvoices is cleared here as well, although Report_MHF does not write it.
    for (const char *sql : {"DELETE FROM MHFGroupedRevenues WHERE MHFGroupedRevenues_MHF_id = :m",
                            "DELETE FROM MHFGroupedExpenses WHERE MHFGroupedExpenses_MHF_id = :m",
                            "DELETE FROM MHFGroupedCashRegisters WHERE MHFGroupedCashRegisters_MHF_id = :m",
                            "DELETE FROM MHFOtherExpenses WHERE MHFOtherExpenses_MHF_id = :m",
                            "DELETE FROM MHFRevenueInvoices WHERE MHFRevenueInvoices_MHF_id = :m", "DELETE FROM MHF WHERE MHF_id = :m"})
        ctx.exec(s(sql), b);
    return 1;
});
