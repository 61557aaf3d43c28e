#pragma once

// The parts of mass SMS that need no database or network: a mobile number cleaned and
// given its prefix, a text personalised per recipient, and the scheduled send date.

#include "reference/procedures/tables/TableRules.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>


namespace kovira::crm {

// The marker stored as the message id of a row whose number cannot be used.
inline constexpr const char *WrongSmsNumber = "WRONG SMS NUMBER";

// The party's mobile cleaned for sending: every "+" removed, then a leading "00"; when that
// is not a whole number, blanks, the marks - / ( ) ! @ # $ % ^ & * _ + = and every Latin
// and Greek letter are removed too. nullopt when what is left has fewer than 6 or more than
// 18 characters, or is still not a whole number.
std::optional<QString> cleanSmsNumber(const QString &cellphone);

// The final number: the country's rule applied to the cleaned number, with the country's
// code as prefix, or `defaultPrefix` when there is no country or it has no code.
QString finalSmsNumber(const QString &cleaned, const std::optional<tables::SmsNumberRule> &country, const QString &defaultPrefix);

// A personalisation field: its title as typed in a text, the pending-list column whose
// value replaces it, and its ending rules (find, replace) in their order.
struct SmsField {
    QString title;
    QString dataField;
    QList<QPair<QString, QString>> endings;
};

// The pending-list columns a field may name, and the refusal of another name.
using tables::smsFieldColumns;
using tables::smsFieldProblem;

// The text with every field's title replaced by the recipient's value (`values`, keyed by
// column name in lower case). A field whose title does not occur reads no rules; each rule
// replaces the value's ending when the value ends with its find text (an empty find
// appends its replacement), each seeing the value as the earlier rules left it. Inserted text is not
// scanned again by the same field.
QString personaliseSms(const QString &text, const QList<SmsField> &fields, const QHash<QString, QString> &values);

// Now plus `days` days; a Saturday or Sunday moves on to the Monday at the same time.
QDateTime smsScheduledAfterDays(const QDateTime &now, int days);
// "Κυριακή" … "Σάββατο".
QString smsWeekdayName(const QDate &date);

} // namespace kovira::crm
