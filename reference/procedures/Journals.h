#pragma once

// Journals: named sets of movement kinds of one sort, owned by a company. Six sorts, each
// with a header and a line table of one pattern; reports keep a movement only when its
// kind is a line of the chosen journal.
#include <QList>
#include <QString>

namespace kovira::journals {

enum class Kind { Storage = 1, Customers = 2, Suppliers = 3, Accounts = 4, Sales = 5, Buys = 6 };

struct KindInfo {
    Kind kind;
    int transactionType; // Transactions.transaction_type of the kind's codes
    QString headerTable, lineTable;
    QString stem;        // "CalendarStorage": columns <stem>_id, _title, _company_id
    QString tab;         // the design form's page
    QString title;       // the page's text
    QString caption;     // the design window's caption
    QString deleteQuestion;
    bool hasSign;        // lines carry a "+"/"-" (customers and suppliers)

    QString key() const { return stem + QStringLiteral("_id"); }
    QString titleColumn() const { return stem + QStringLiteral("_title"); }
    QString companyColumn() const { return stem + QStringLiteral("_company_id"); }
    QString lineKey() const { return stem + QStringLiteral("Detail_id"); }
    QString lineJournal() const { return stem + QStringLiteral("Detail_") + stem + QStringLiteral("_id"); }
    QString lineTransaction() const { return stem + QStringLiteral("Detail_transaction_id"); }
    QString lineSign() const { return stem + QStringLiteral("Detail_proshmo"); }
};

const QList<KindInfo> &allKinds();
// The sort of a kind number 1…6; nullptr for any other.
const KindInfo *kindInfo(int kind);
const KindInfo &kindInfo(Kind kind);

// The one membership test every report uses: the kind column `movementKind` (an SQL
// expression of the report's row) is a line of the journal bound as `journalParam`
// (":journal"). A journal without lines keeps nothing; a code listed twice keeps a
// movement once.
QString memberSql(Kind kind, const QString &movementKind, const QString &journalParam);

} // namespace kovira::journals
