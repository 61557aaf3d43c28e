/*
 * Builds the printable documents of the party reports from the rows already in a grid, without
 * querying the database. The ledger, expected payments and payment orders only fill in a
 * ListPrint, and listDocument does the rest for the latter two. The balances print loads its own
 * template, sets its heading texts and derives extra columns row by row. The rows may hold a party
 * several times, once per storage, so both the balances print and the separate total keep a set of
 * parties already met.
 */
#include "finance/model/PartyReportPrints.h"

#include <QSet>

namespace kovira::finance {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

using report::gridTable;

void setText(report::ReportTemplate &tpl, const char *name, const QString &text) { report::setObjectText(tpl, QLatin1String(name), text); }

void headTexts(report::ReportTemplate &tpl, const PrintTexts &texts) { report::setHeadTexts(tpl, texts); }

} // namespace

// Returns only the settings, not a document; the caller passes them on with its own rows. The
// group field is the party's id, so two parties with the same name stay in separate groups.
ListPrint ledgerPrint()
{
    ListPrint print;
    print.layout = QStringLiteral("party_ledger.rtm");
    print.documentName = u8("Εκτύπωση Αναλυτικού Καθολικού");
    print.groupField = QStringLiteral("CustomerTransaction_Customer_ID");
    return print;
}

std::unique_ptr<report::ReportDocument> paymentDayDocument(const GridDataModel &rows, const PrintTexts &texts, QString *error)
{
    ListPrint print;
    print.layout = QStringLiteral("paymentday_report.rtm");
    print.documentName = u8("Αναμενόμενες Πληρωμές Πελατών");
    print.title = print.documentName; // the suppliers' print too
    print.nameHead = u8("Επωνυμία");
    return listDocument(rows, print, texts, error);
}

std::unique_ptr<report::ReportDocument> diatacticsDocument(const GridDataModel &rows, const PrintTexts &texts, QString *error)
{
    // No group field: the number runs on over the whole print, across the funds.
    ListPrint print;
    print.layout = QStringLiteral("diatacticscustomer_result.rtm");
    print.documentName = u8("Διατακτικές Ταμείων - Συνεταιρισμών");
    return listDocument(rows, print, texts, error);
}

// Adds the balance of a party's first row and skips its later ones, since each row repeats the
// overall balance. Party 7 with 120 in two storages and party 9 with 30 give 150, not 270. No rows
// give the zero Money.
Money balanceOncePerParty(const GridDataModel &rows)
{
    const int party = rows.columnIndex(QStringLiteral("Customer_ID")), balance = rows.columnIndex(QStringLiteral("customer_balance"));
    QSet<qint64> seen;
    Money total;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!seen.contains(rows.value(r, party).toLongLong())) {
            seen.insert(rows.value(r, party).toLongLong());
            total += Money::fromVariant(rows.value(r, balance));
        }
    return total;
}

std::unique_ptr<report::ReportDocument> balancesDocument(const GridDataModel &rows, int order, int side, const PrintTexts &texts,
                                                         QString *error)
{
    report::ReportTemplate tpl;
    // A failed load returns null with the error left to the loader, so the caller must test the
    // pointer before printing.
    if (!report::ReportTemplates::load(QStringLiteral("party_balances.rtm"), &tpl, error))
        return nullptr;
    headTexts(tpl, texts);
    const bool suppliers = side == 2;
    const QString title = (suppliers ? u8("Υπόλοιπα Προμηθευτών") : u8("Υπόλοιπα Πελατών"))
                          + (order == 1 ? u8(" ανά πωλητή") : order == 2 ? u8(" με αλφαβητική σειρά") : QString());
    setText(tpl, "ReportTitle", title);
    setText(tpl, "NameHead", suppliers ? u8("Επωνυμία Προμηθευτή") : u8("Επώνυμο Πελάτη"));
    const int party = rows.columnIndex(QStringLiteral("Customer_ID")), balance = rows.columnIndex(QStringLiteral("customer_balance")),
              last = rows.columnIndex(QStringLiteral("customer_lastname")), first = rows.columnIndex(QStringLiteral("customer_firstname")),
              salesmanId = rows.columnIndex(QStringLiteral("customer_salesman_id")), salesman = rows.columnIndex(QStringLiteral("salesman_name"));
    QSet<qint64> seen;
    int n = 0;
    report::ReportData d;
    d.main = gridTable(rows, {QStringLiteral("AA"), QStringLiteral("PartyName"), QStringLiteral("BalanceOnce"), QStringLiteral("GroupKey"),
                          QStringLiteral("GroupTitle")},
                   [&](int r) {
                       // Runs once per grid row in order, and the counter and the set carry over
                       // between calls. BalanceOnce is the balance on a party's first row and 0 on
                       // the rest, so the report can sum the column: 120 and 0 for two storages.
                       // Outside order 1 the group key is the constant 0, which keeps all rows in
                       // one group.
                       const qint64 id = rows.value(r, party).toLongLong();
                       // The summary counts each party's overall balance once.
                       const bool firstRow = !seen.contains(id);
                       seen.insert(id);
                       const QString name = (rows.value(r, last).toString() + u' ' + rows.value(r, first).toString()).trimmed();
                       const bool bySalesman = order == 1;
                       return QVariantList{++n, name, firstRow ? rows.value(r, balance) : QVariant(0),
                                           bySalesman ? rows.value(r, salesmanId) : QVariant(0),
                                           bySalesman ? QVariant(u8("Πωλητής ") + rows.value(r, salesman).toString()) : QVariant()};
                   });
    report::ReportOptions options;
    options.documentName = u8("Εκτύπωση Τζίρων");
    return std::make_unique<report::ReportDocument>(tpl, d, options);
}

} // namespace kovira::finance
