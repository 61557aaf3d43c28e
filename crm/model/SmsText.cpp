/*
 * Turns raw customer data into what a gateway request needs: a cleaned and prefixed number, a
 * personalised text and a send date that avoids weekends. The functions keep no state;
 * cleanSmsNumber must run before finalSmsNumber, which expects its result.
 */
#include "crm/model/SmsText.h"

#include "reference/procedures/tables/TableRules.h"

namespace kovira::crm {

namespace {

bool isWholeNumber(const QString &s)
{
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

bool isRemovable(QChar c)
{
    static const QString marks = QStringLiteral(" -/()!@#$%^&*_+=");
    if (marks.contains(c))
        return true;
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    // Greek and Coptic block: capitals, small letters, accented and diaeresis vowels.
    return (u >= 0x0386 && u <= 0x03CE);
}

} // namespace

std::optional<QString> cleanSmsNumber(const QString &cellphone)
{
    QString n = cellphone;
    n.remove(QLatin1Char('+'));
    if (n.startsWith(QLatin1String("00")))
        n.remove(0, 2);
    // Example: "+00 30/123-456" loses "+", then "00", leaving " 30/123-456"; the removal then
    // gives "30123456". Characters outside isRemovable stay, and so make the number fail below.
    if (!isWholeNumber(n)) {
        QString kept;
        for (QChar c : std::as_const(n))
            if (!isRemovable(c))
                kept.append(c);
        n = kept;
    }
    // Eighteen digits still fit a 64-bit integer, so the length limit, not overflow, rejects long
    // numbers.
    if (n.size() < 6 || n.size() > 18 || !isWholeNumber(n))
        return std::nullopt;
    return n;
}

QString finalSmsNumber(const QString &cleaned, const std::optional<tables::SmsNumberRule> &country, const QString &defaultPrefix)
{
    tables::SmsNumberRule rule = country.value_or(tables::SmsNumberRule{});
    // Only the prefix falls back; the rest of the country's rule still applies.
    if (rule.prefix.isEmpty())
        rule.prefix = defaultPrefix;
    return rule.apply(cleaned);
}

QString personaliseSms(const QString &text, const QList<SmsField> &fields, const QHash<QString, QString> &values)
{
    QString t = text;
    for (const SmsField &f : fields) {
        if (f.title.isEmpty() || !t.contains(f.title))
            continue;
        QString v = values.value(f.dataField.trimmed().toLower());
        // With find "ος" and replace "ε", "Κύριος" becomes "Κύριε", and the next rule tests
        // "Κύριε".
        for (const auto &[find, replace] : f.endings)
            if (v.endsWith(find))
                v = v.left(v.size() - find.size()) + replace;
        QString out;
        qsizetype from = 0;
        for (qsizetype at = t.indexOf(f.title); at >= 0; at = t.indexOf(f.title, from)) {
            out += QStringView(t).mid(from, at - from);
            out += v;
            from = at + f.title.size();
        }
        out += QStringView(t).mid(from);
        // The next field scans this result, inserted values included, so field order matters.
        t = out;
    }
    return t;
}

QDateTime smsScheduledAfterDays(const QDateTime &now, int days)
{
    QDateTime d = now.addSecs(qint64(days) * 24 * 3600);
    if (d.date().dayOfWeek() == Qt::Sunday)
        d = d.addSecs(24 * 3600);
    else if (d.date().dayOfWeek() == Qt::Saturday)
        d = d.addSecs(48 * 3600);
    return d;
}

QString smsWeekdayName(const QDate &date)
{
    static const char *names[] = {"Δευτέρα", "Τρίτη", "Τετάρτη", "Πέμπτη", "Παρασκευή", "Σάββατο", "Κυριακή"};
    const int d = date.dayOfWeek();
    // dayOfWeek() gives 1 for Monday to 7 for Sunday, and 0 for an invalid date, which yields an
    // empty name.
    return d >= 1 && d <= 7 ? QString::fromUtf8(names[d - 1]) : QString();
}

} // namespace kovira::crm
