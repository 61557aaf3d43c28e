/*
 * Learns the limits of the database columns by parsing the text of the schema scripts, and refuses
 * values that do not fit them. schema feeds the scripts to addScript, which fills three maps:
 * limits by table and column, limits by column name alone, and the foreign key columns of a table.
 * placeholderColumns links the :name values of an INSERT or UPDATE to those limits, and check
 * tests one value against one limit. Names are lower-cased without schema prefix or quotes before
 * they serve as keys. A value or statement the code cannot judge passes unrefused.
 */
#include "database/ColumnLimits.h"

#include "core/types/Money.h"
#include "database/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <limits>

namespace kovira {

namespace {

// Drops "--" comments outside quoted text.
QString withoutComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            // A doubled quote needs no special case: in 'it''s' the second quote closes the text
            // and the third opens it again, so the state is right afterwards.
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            continue;
        }
        if (c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
            while (i < text.size() && text.at(i) != u'\n')
                ++i;
            // The loop above stopped on the line break, or at the end of the text, and i moves
            // past it next. Putting a break back keeps the words on both sides apart.
            out += u'\n';
            continue;
        }
        out += c;
    }
    return out;
}

// Calls step(i, c) for each character outside quoted text from `from` on, until it returns false.
template <typename Step>
void outsideQuotes(QStringView text, qsizetype from, Step step)
{
    // A null character means outside quoted text. The scan starts in that state, so `from` must
    // not lie inside quotes.
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (!step(i, c)) {
            return;
        }
    }
}

// Splits at the commas outside brackets and quotes.
QStringList splitTopLevel(QStringView text)
{
    // Depth keeps the comma of a type from splitting: "a INTEGER, b NUMERIC(12,2)" gives two
    // parts, not three.
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    outsideQuotes(text, 0, [&](qsizetype i, QChar c) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            parts << text.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
        return true;
    });
    // The last part has no comma after it. It is added even when empty, so an empty text gives one
    // empty part.
    parts << text.mid(start).trimmed().toString();
    return parts;
}

// The text between the bracket at `open` and its match; -1 in *end when unmatched.
QStringView bracketed(QStringView text, qsizetype open, qsizetype *end)
{
    // `open` must be the position of the bracket itself, which raises the depth to 1; the match is
    // where it returns to 0. In "f(a,(b))" with open 1 the end is 7 and the result "a,(b)".
    // Callers go on reading behind *end.
    int depth = 0;
    *end = -1;
    outsideQuotes(text, open, [&](qsizetype i, QChar c) {
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0) {
            *end = i;
            return false;
        }
        return true;
    });
    return *end < 0 ? QStringView() : text.mid(open + 1, *end - open - 1);
}

// Makes the key form used by the maps: public."Orders" becomes orders. Names from scripts and from
// statements must both pass through here, or they would not meet.
QString bareName(QString name)
{
    name = name.trimmed();
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name = name.mid(dot + 1);
    name.remove(u'"');
    return name.toLower();
}

// A column definition's type as PostgreSQL declares it.
ColumnLimit limitOf(const QString &name, const QString &definition)
{
    ColumnLimit l;
    l.column = name;
    const QString d = definition.trimmed().toUpper();
    if (d.contains(QLatin1String("GENERATED ALWAYS")))
        return l; // computed by the engine, never written
    // Both patterns are anchored at the start, so a length inside a later DEFAULT or CHECK is not
    // taken for the type's. A VARCHAR without a length matches neither and gets no limit from
    // here.
    static const QRegularExpression text(QStringLiteral("^(?:VARCHAR|CHARACTER VARYING|CHAR|CHARACTER)\\s*\\(\\s*(\\d+)\\s*\\)"));
    static const QRegularExpression numeric(QStringLiteral("^(?:NUMERIC|DECIMAL)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    if (const auto m = text.match(d); m.hasMatch()) {
        l.kind = ColumnLimit::Kind::Text;
        l.length = m.captured(1).toInt();
    } else if (const auto n = numeric.match(d); n.hasMatch()) {
        const int precision = n.captured(1).toInt();
        // Without a scale the capture is empty and toInt gives 0, so NUMERIC(10) has ten digits
        // before the point.
        const int scale = n.captured(2).toInt();
        // SQLite keeps the value as a double: 15 significant digits, read back to 4 decimals.
        l.kind = ColumnLimit::Kind::Decimal;
        // NUMERIC(10,2) gives min(8, 13) = 8. NUMERIC(18,2) gives min(16, 13) = 13, and
        // NUMERIC(18,6) gives min(12, 11) = 11, where the double is the tighter bound.
        l.integerDigits = std::min(precision - scale, 15 - std::min(scale, 4));
    } else if (d.startsWith(QLatin1String("SMALLINT"))) {
        l.kind = ColumnLimit::Kind::Int16;
    } else if (d.startsWith(QLatin1String("BIGINT"))) {
        l.kind = ColumnLimit::Kind::Int64;
    } else if (d.startsWith(QLatin1String("INTEGER")) || d.startsWith(QLatin1String("INT ")) || d == QLatin1String("INT")) {
        // INT is tested with a following space or as the whole text, so that INTERVAL is not taken
        // for an integer.
        l.kind = ColumnLimit::Kind::Int32;
    } else if (d.startsWith(QLatin1String("TIMESTAMP"))) {
        l.kind = ColumnLimit::Kind::DateTime;
    } else if (d.startsWith(QLatin1String("DATE"))) {
        l.kind = ColumnLimit::Kind::Date;
    }
    return l;
}

// Accepts year-month-day, alone or followed by a space or T and a time. For
// "2024-03-05T14:30:00.123456+02:00" the date is valid, the zone is cut off, and the long fraction
// is accepted by the last pattern.
bool dateText(const QString &raw)
{
    const QString s = raw.trimmed();
    static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    const auto d = day.match(s);
    // The pattern checks the shape alone; QDate rejects days that do not exist, such as
    // 2024-02-30.
    if (!d.hasMatch() || !QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt()).isValid())
        return false;
    const qsizetype end = d.capturedEnd();
    if (s.size() == end)
        return true;
    const QChar sep = s.at(end);
    // Anything else behind the day, such as a third digit, makes the text invalid.
    if (sep != u' ' && sep != u'T')
        return false;
    QString time = s.mid(end + 1).trimmed();
    // A zone after the time ("Z", "+02", "+02:00") is still a time.
    static const QRegularExpression zone(QStringLiteral("(?:Z|[+-]\\d\\d(?::?\\d\\d)?)$"));
    time.remove(zone);
    for (const char *format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"})
        if (QTime::fromString(time, QString::fromLatin1(format)).isValid())
            return true;
    // More than three decimals of a second is still a time.
    static const QRegularExpression fine(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d)\\.\\d{1,9}$"));
    if (const auto m = fine.match(time); m.hasMatch())
        return QTime::fromString(m.captured(1), QStringLiteral("HH:mm:ss")).isValid();
    return false;
}

// The state is the SQLSTATE code PostgreSQL uses for the same kind of error, so a value refused
// here can be told apart like one refused by the server.
DbError refusal(const QString &text, const char *state)
{
    return DbError(DbError::Kind::Statement, text, 0, QString::fromLatin1(state));
}

// The value as a whole number, when it is one.
std::optional<qint64> wholeNumber(const QVariant &value, bool *outOfRange, bool *notNumber)
{
    *outOfRange = false;
    *notNumber = false;
    // There are three outcomes: a number, no number with one of the two flags set, or no number
    // and no flag. The last means the type is not judged here, and check lets such a value pass.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            *outOfRange = true;
            return std::nullopt;
        }
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The bound lies just below 2^63, about 9.22e18, so llround cannot overflow. NaN and
        // infinity count as out of range too.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) {
            *outOfRange = true;
            return std::nullopt;
        }
        // Rounds halves away from zero: 32767.4 becomes 32767 and fits a SMALLINT, while 32767.5
        // becomes 32768 and is refused by check.
        return qint64(std::llround(d));
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        // Digits only, but too many for any integer.
        static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
        // Tells two messages apart: a row of twenty nines is a number that is too large, whereas
        // "abc", "12.5" and an empty text are not whole numbers.
        if (digits.match(value.toString().trimmed()).hasMatch())
            *outOfRange = true;
        else
            *notNumber = true;
        return std::nullopt;
    }
    default:
        if (value.metaType() == QMetaType::fromType<Money>()) {
            const Money m = value.value<Money>();
            return qint64(std::llround(m.toDouble()));
        }
        return std::nullopt;
    }
}

} // namespace

const ColumnLimits &ColumnLimits::schema()
{
    // Built on the first call and kept for the life of the program. C++ makes this initialisation
    // happen once even with several threads.
    static const ColumnLimits limits = [] {
        ColumnLimits l;
        for (const Schema::Script &s : Schema::scripts())
            l.addScript(s.text);
        return l;
    }();
    return limits;
}

// Can be called for one script after another; a later definition of a column replaces the earlier
// one in m_tables, so the scripts must come in the order in which they are applied.
void ColumnLimits::addScript(const QString &raw)
{
    // Rendered for PostgreSQL because limitOf knows its type names. Comments go first, since a
    // comma or bracket in one would upset the splitting.
    const QString text = withoutComments(Schema::render(raw, int(Engine::PostgreSQL)));
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([\\w\"\\.]+)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alter(
        QStringLiteral("ALTER\\s+TABLE\\s+(?:IF\\s+EXISTS\\s+)?([\\w\"\\.]+)\\s+ADD\\s+(?:COLUMN\\s+)?(?:IF\\s+NOT\\s+EXISTS\\s+)?([\\w\"]+)\\s+([^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList constraints{QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                         QStringLiteral("CHECK"), QStringLiteral("CONSTRAINT"), QStringLiteral("EXCLUDE")};
    for (auto it = create.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        qsizetype end = -1;
        // The pattern ends with the opening bracket, so the position before the end of the match
        // is that bracket. A table whose bracket is not closed is skipped.
        const QStringView body = bracketed(text, m.capturedEnd() - 1, &end);
        if (end < 0)
            continue;
        auto &columns = m_tables[bareName(m.captured(1))];
        for (const QString &item : splitTopLevel(body)) {
            const qsizetype space = item.indexOf(QRegularExpression(QStringLiteral("\\s")));
            if (space <= 0)
                continue;
            // The first word is either the column's name or the start of a table constraint;
            // constraints add no column.
            const QString name = item.left(space);
            if (constraints.contains(name.toUpper())) {
                // Matches a key made of one column; a key over several columns is not recorded as
                // a reference.
                static const QRegularExpression foreign(QStringLiteral("^FOREIGN\\s+KEY\\s*\\(\\s*([\\w\"]+)\\s*\\)"),
                                                        QRegularExpression::CaseInsensitiveOption);
                if (const auto f = foreign.match(item); f.hasMatch())
                    m_references[bareName(m.captured(1))] << bareName(f.captured(1));
                continue;
            }
            // The limit keeps the name as the script spells it, for the messages, while the maps
            // use the lower-case form.
            const ColumnLimit limit = limitOf(QString(name).remove(u'"'), item.mid(space + 1));
            columns.insert(bareName(name), limit);
            addByName(bareName(name), limit);
            if (item.contains(QLatin1String("REFERENCES"), Qt::CaseInsensitive))
                m_references[bareName(m.captured(1))] << bareName(name);
        }
    }
    // Runs after the CREATE pass, so within one script an added column wins over the same name in
    // the table's definition, wherever the two stand.
    for (auto it = alter.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const ColumnLimit limit = limitOf(m.captured(2).remove(u'"'), m.captured(3));
        m_tables[bareName(m.captured(1))].insert(bareName(m.captured(2)), limit);
        addByName(bareName(m.captured(2)), limit);
        if (m.captured(3).contains(QLatin1String("REFERENCES"), Qt::CaseInsensitive))
            m_references[bareName(m.captured(1))] << bareName(m.captured(2));
    }
    // Foreign keys added later under a constraint name; they extend the table's references and
    // leave its limits alone.
    static const QRegularExpression constraint(
        QStringLiteral("ALTER\\s+TABLE\\s+(?:IF\\s+EXISTS\\s+)?([\\w\"\\.]+)\\s+ADD\\s+CONSTRAINT\\s+\\w+\\s+FOREIGN\\s+KEY\\s*\\(\\s*([\\w\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = constraint.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        m_references[bareName(m.captured(1))] << bareName(m.captured(2));
    }
}

// Merges the limits of equally named columns from different tables. VARCHAR(20) and VARCHAR(50)
// give 50, the widest, so a value that fits one of the tables is not refused.
void ColumnLimits::addByName(const QString &column, const ColumnLimit &limit)
{
    const auto it = m_byName.find(column);
    if (it == m_byName.end()) {
        m_byName.insert(column, limit);
        return;
    }
    // An empty entry marks a name used with different kinds. It stays empty, so the outcome does
    // not depend on which table comes next.
    if (!*it)
        return;
    if ((*it)->kind != limit.kind)
        *it = std::nullopt;
    else if (limit.kind == ColumnLimit::Kind::Text)
        (*it)->length = std::max((*it)->length, limit.length);
    else if (limit.kind == ColumnLimit::Kind::Decimal)
        (*it)->integerDigits = std::max((*it)->integerDigits, limit.integerDigits);
}

// The answer for a column whose table is unknown. Nothing is returned both for an unknown name and
// for one whose kinds conflict.
std::optional<ColumnLimit> ColumnLimits::findAnywhere(const QString &column) const
{
    const auto it = m_byName.constFind(column.toLower());
    return it == m_byName.cend() ? std::nullopt : *it;
}

QStringList ColumnLimits::references(const QString &table) const { return m_references.value(table.toLower()); }

bool ColumnLimits::isDateText(const QString &text) { return dateText(text); }

// Expects plain names: case does not matter, but a schema prefix or quotes would miss the entry.
std::optional<ColumnLimit> ColumnLimits::find(const QString &table, const QString &column) const
{
    const auto t = m_tables.constFind(table.toLower());
    if (t == m_tables.cend())
        return std::nullopt;
    const auto c = t->constFind(column.toLower());
    if (c == t->cend())
        return std::nullopt;
    return *c;
}

// Maps placeholder names, without the colon, to the limit of the column they are written to. Only
// a placeholder standing alone counts: in VALUES (:x, :y + 1) x is mapped and y is not, because
// the stored value is not y itself.
QHash<QString, ColumnLimit> ColumnLimits::placeholderColumns(const QString &sql) const
{
    QHash<QString, ColumnLimit> out;
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s+INTO\\s+([\\w\"\\.]+)\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression values(QStringLiteral("^\\s*VALUES\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    // The lookahead keeps SET from being read as the table's alias.
    static const QRegularExpression update(QStringLiteral("^\\s*UPDATE\\s+([\\w\"\\.]+)\\s+(?:(?:AS\\s+)?(?!SET\\b)\\w+\\s+)?SET\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("^:(\\w+)$"));
    // The optional tail is for the last assignment, which still carries the rest of the statement:
    // "b = :y WHERE id = :i" maps y to b and leaves i out.
    static const QRegularExpression assignment(QStringLiteral("^([\\w\"\\.]+)\\s*=\\s*:(\\w+)(?:\\s+(?:WHERE|RETURNING|FROM)\\b.*)?$"),
                                               QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto add = [&](const QString &table, const QString &column, const QString &placeholder) {
        // A placeholder used for two columns keeps the limit of the first, and a column without a
        // limit is left out.
        if (auto limit = find(table, column); limit && limit->kind != ColumnLimit::Kind::Any && !out.contains(placeholder))
            out.insert(placeholder, *limit);
    };
    const QStringView text(sql);
    if (const auto m = insert.match(sql); m.hasMatch()) {
        qsizetype end = -1;
        const QStringList columns = splitTopLevel(bracketed(text, m.capturedEnd() - 1, &end));
        if (end < 0)
            return out;
        const QString rest = sql.mid(end + 1);
        const auto v = values.match(rest);
        // An INSERT fed by a SELECT has no VALUES list here, so nothing is mapped.
        if (!v.hasMatch())
            return out;
        qsizetype vend = -1;
        const QStringList exprs = splitTopLevel(bracketed(QStringView(rest), v.capturedEnd() - 1, &vend));
        // Columns and expressions are paired by position; with unequal counts the pairs would be
        // wrong, so none are made.
        if (vend < 0 || exprs.size() != columns.size())
            return out;
        const QString table = bareName(m.captured(1));
        for (qsizetype i = 0; i < exprs.size(); ++i)
            if (const auto b = bare.match(exprs.at(i)); b.hasMatch())
                add(table, bareName(columns.at(i)), b.captured(1));
        return out;
    }
    if (const auto m = update.match(sql); m.hasMatch()) {
        const QString table = bareName(m.captured(1));
        for (const QString &part : splitTopLevel(text.mid(m.capturedEnd())))
            if (const auto a = assignment.match(part); a.hasMatch())
                add(table, bareName(a.captured(1)), a.captured(2));
    }
    return out;
}

// Independent of the column's type: PostgreSQL cannot store a NUL character in text. The name
// serves just for the message.
std::optional<DbError> ColumnLimits::checkText(const QVariant &value, const QString &name)
{
    if (value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(0)))
        return refusal(nulText(name), "22021");
    return std::nullopt;
}

// Returns the refusal or nothing when the value may pass. Null passes for all kinds, so whether a
// column may be empty is not decided here.
std::optional<DbError> ColumnLimits::check(const QVariant &value, const ColumnLimit &limit)
{
    if (value.isNull())
        return std::nullopt;
    const int type = value.metaType().id();
    switch (limit.kind) {
    case ColumnLimit::Kind::Any:
        return std::nullopt;
    case ColumnLimit::Kind::Text: {
        if (type == QMetaType::QByteArray)
            return std::nullopt;
        const QString s = value.toString();
        // size counts UTF-16 units, PostgreSQL counts characters. Ten emoji are 20 units but 10
        // characters and fit VARCHAR(10); the costlier conversion runs only when the units exceed
        // the limit.
        if (s.size() > limit.length && s.toUcs4().size() > limit.length)
            return refusal(tooLongText(limit.column, limit.length), "22001");
        return std::nullopt;
    }
    case ColumnLimit::Kind::Int16:
    case ColumnLimit::Kind::Int32:
    case ColumnLimit::Kind::Int64: {
        bool outOfRange = false, notNumber = false;
        const std::optional<qint64> n = wholeNumber(value, &outOfRange, &notNumber);
        if (notNumber)
            return refusal(notANumberText(limit.column, value.toString()), "22P02");
        qint64 low = std::numeric_limits<qint64>::min(), high = std::numeric_limits<qint64>::max();
        if (limit.kind == ColumnLimit::Kind::Int16) {
            low = std::numeric_limits<qint16>::min();
            high = std::numeric_limits<qint16>::max();
        } else if (limit.kind == ColumnLimit::Kind::Int32) {
            low = std::numeric_limits<qint32>::min();
            high = std::numeric_limits<qint32>::max();
        }
        // For a BIGINT the comparison cannot fail, as n is already a qint64; there the flag alone
        // reports a number that is too large.
        if (outOfRange || (n && (*n < low || *n > high)))
            return refusal(outOfRangeText(limit.column, value.toString()), "22003");
        return std::nullopt;
    }
    case ColumnLimit::Kind::Decimal: {
        double magnitude = 0;
        if (value.metaType() == QMetaType::fromType<Money>()) {
            magnitude = std::fabs(value.value<Money>().toDouble());
        } else if (type == QMetaType::QString) {
            bool ok = false;
            // Text is read as Money first and as a plain double second; text that is neither is
            // refused, unlike a non-text type without a number, which passes below.
            const Money m = Money::fromVariant(QVariant(value.toString().trimmed()), &ok);
            if (ok) {
                magnitude = std::fabs(m.toDouble());
            } else {
                const double d = value.toString().trimmed().toDouble(&ok);
                if (!ok)
                    return refusal(notANumberText(limit.column, value.toString()), "22P02");
                magnitude = std::fabs(d);
            }
        } else {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok)
                return std::nullopt;
            // Turns NaN into infinity as well, because a comparison with NaN is false and the
            // value would slip through the test below.
            magnitude = std::isfinite(d) ? std::fabs(d) : std::numeric_limits<double>::infinity();
        }
        // With 8 integer digits 99999999.99 passes and 100000000 is refused. Digits after the
        // point are not tested.
        if (magnitude >= std::pow(10.0, limit.integerDigits))
            return refusal(amountTooLargeText(limit.column, value.toString()), "22003");
        return std::nullopt;
    }
    case ColumnLimit::Kind::Date:
    case ColumnLimit::Kind::DateTime:
        // Real date values pass untested, and both kinds accept the same texts, with or without a
        // time.
        if (type == QMetaType::QString && !dateText(value.toString()))
            return refusal(invalidDateText(limit.column, value.toString()), "22008");
        return std::nullopt;
    }
    return std::nullopt;
}

QString ColumnLimits::tooLongText(const QString &column, int length)
{
    return QStringLiteral("Το κείμενο του πεδίου %1 είναι μεγαλύτερο από %2 χαρακτήρες.").arg(column).arg(length);
}

QString ColumnLimits::invalidDateText(const QString &column, const QString &value)
{
    // The value is cut to 40 characters to keep the message short. Both texts go into one arg
    // call, so a "%2" inside the user's value is not replaced by the column name.
    return QStringLiteral("Η τιμή «%1» του πεδίου %2 δεν είναι έγκυρη ημερομηνία.").arg(value.left(40), column);
}

QString ColumnLimits::outOfRangeText(const QString &column, const QString &value)
{
    return QStringLiteral("Ο αριθμός %1 του πεδίου %2 είναι εκτός ορίων.").arg(value.left(40), column);
}

QString ColumnLimits::notANumberText(const QString &column, const QString &value)
{
    return QStringLiteral("Η τιμή «%1» του πεδίου %2 δεν είναι αριθμός.").arg(value.left(40), column);
}

QString ColumnLimits::amountTooLargeText(const QString &column, const QString &value)
{
    return QStringLiteral("Το ποσό %1 του πεδίου %2 είναι μεγαλύτερο από όσο αποθηκεύεται με ακρίβεια.").arg(value.left(40), column);
}

QString ColumnLimits::nulText(const QString &column)
{
    return QStringLiteral("Το κείμενο του πεδίου %1 περιέχει τον μη επιτρεπτό χαρακτήρα NUL.").arg(column);
}

} // namespace kovira
