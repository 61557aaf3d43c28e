#pragma once

// The small rules of the reference tables, free of widgets and of the database so that
// the editors, the stored procedures and the documents share one definition.
#include "core/types/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kovira {
class Database;
}

namespace kovira::tables {

// ---- Where a row is used ------------------------------------------------------------

// A column of another table that holds ids of a code table.
struct UsageRef {
    QString table;
    QString column;
};
// True when any row of the named tables holds id. A table or column that this database
// does not have (its part of the system is not installed) counts as holding nothing.
bool rowInUse(Database &db, const QList<UsageRef> &uses, qint64 id);
bool columnExists(Database &db, const QString &table, const QString &column);

// ---- Bonus levels ---------------------------------------------------------------------

struct BonusLevel {
    Money from;
    Money to;
    Money value;
    Money percentage;
};
// The first problem of a set of ranges in Greek, or empty: a reversed range ("Από" above
// "Έως") or two ranges that share an amount (ranges are inclusive at both ends).
QString bonusLevelsProblem(const QList<BonusLevel> &levels);
// Per receipt: the value of the one level that holds |total|; 0 for none or several.
Money receiptBonus(const QList<BonusLevel> &levels, Money documentTotal);
// Per yearly turnover. Percentage mode: the one level holding the turnover gives its
// percentage of net (none or several: 0). Value mode: the values of every level whose
// "to" lies in [turnover - net, turnover], the thresholds this document crosses.
Money turnoverBonus(const QList<BonusLevel> &levels, Money turnover, Money net, bool valueMode);

// ---- VAT states -----------------------------------------------------------------------

// Categories 1, 2, 3 and 10 as the fiscal data write them (A, B, C, E); empty otherwise.
QString vatCategoryLetter(int category);
// The attribute drop-down: stored 1 to 5, shown "Α" to "Ε".
QStringList vatAttributeTexts();

// ---- The mobile-number rule of a country ----------------------------------------------

// Applied to a number as the SMS sending has cleaned it: a leading `strip` is dropped
// once, then every `replace` becomes `replaceWith`, then `prefix` (the country's dialling
// code) goes before it. An empty part does nothing.
struct SmsNumberRule {
    QString strip;
    QString replace;
    QString replaceWith;
    QString prefix;

    QString apply(const QString &cellphone) const;
};
// The country's rule from its row in Countries; nullopt when the country is unknown.
std::optional<SmsNumberRule> countrySmsRule(Database &db, qint64 countryId);

// The SMS pending-list columns a personalisation field may name (queue row, customer and
// country), in the case the list query returns them. The fields' editor and the sending
// both keep to this list, so a stored name never reaches SQL.
const QStringList &smsFieldColumns();
// Empty when `dataField` is one of smsFieldColumns() (without regard to case), else the
// Greek message that refuses it.
QString smsFieldProblem(const QString &dataField);

// The columns an e-mail personalisation may read, in the order its editor offers them: the
// document's with its related records' and the customer's, then, after the separator
// entry (never a column), the e-shop wish list's.
const QStringList &emailFieldColumns();
const QString &emailFieldSeparator();
// The records a personalisation reads from.
const QStringList &emailFieldTypes();
// Empty when `dataField` is one of emailFieldColumns() other than the separator (without
// regard to case), else the Greek message that refuses it (an empty one too).
QString emailFieldProblem(const QString &dataField);
// Empty when `type` is one of emailFieldTypes(), else the Greek message that refuses it.
QString emailFieldTypeProblem(const QString &type);

// ---- Customer groups ------------------------------------------------------------------

// The customer columns a group's condition may name, and the comparisons it may use.
const QStringList &groupConditionFields();
const QStringList &groupConditionOperators(); // "like", "not like", "in", "=", ">", "<", "<>"
// Empty when field, operator and value make a usable condition (all three empty is
// allowed: the group has none), else the Greek message.
QString groupConditionProblem(const QString &field, const QString &op, const QString &value);
// The condition as SQL over Customers with the value bound under :group_value (for "in",
// :group_value0 …); empty when there is none or it is not valid. `binds` receives values.
QString groupConditionSql(const QString &field, const QString &op, const QString &value, QList<QPair<QString, QVariant>> &binds);

// One rule row of a group (agreement or restriction); 0 means empty.
struct ProductKeys {
    qint64 product = 0;
    qint64 category = 0;
    qint64 manufacturer = 0;
    qint64 type = 0;
};

struct AgreementRow {
    qint64 id = 0;
    bool active = true;
    ProductKeys keys;
    Money minQuantity;
};
// The agreement chosen for a line, or its refusal: the id (> 0), -1 no candidate, -4 several
// candidates and no minimum fits the quantity. The first tier with any row of the group decides (product;
// category + manufacturer + type; category + manufacturer; category alone), and only its
// active rows are candidates.
qint64 chooseAgreement(const QList<AgreementRow> &rows, const ProductKeys &product, Money quantity);

enum RestrictionType { Allow = 1, Deny = -1, DenyAll = -100 };
struct RestrictionRow {
    bool active = true;
    int type = Deny;
    ProductKeys keys;
};
// True when the product breaks the group's rules (see the restriction check of documents).
bool breaksRestrictions(const QList<RestrictionRow> &rules, const ProductKeys &product);
// The supervisor override: only a non-empty stored code (a salted hash) that the typed
// text matches lets a document with restriction problems go on.
bool supervisorAccepts(const QString &storedHash, const QString &typed);

// The price names of an agreement of price type 1 and of the document codes.
QStringList defaultPriceNames();
// The product column a price name picks ("Λιανικής"/"Retail" → product_priceLianikhs …);
// "0" for the zero price; empty for an unknown name.
QString defaultPriceColumn(const QString &name);

} // namespace kovira::tables
