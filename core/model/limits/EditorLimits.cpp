/*
 * Turns declared column types into limits on text length, digits and whole numbers, and tests
 * typed text against them. read() takes each catalogue row through parseType() into add(), which
 * merges columns of the same name by narrower(); check() then needs just one such limit and the
 * text. The limits in use are shared through one plain pointer, which setCurrent() stores and
 * current() hands out without owning the object, so that object must outlive its use there.
 */
#include "core/model/limits/EditorLimits.h"

#include "database/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace kovira {

namespace {

const EditorLimits *g_current = nullptr;

EditorLimit narrower(const EditorLimit &a, const EditorLimit &b)
{
    EditorLimit r = a;
    if (b.maxLength > 0 && (r.maxLength == 0 || b.maxLength < r.maxLength))
        r.maxLength = b.maxLength;
    // Digits are compared by the whole part, precision less scale: NUMERIC(10,2) has 8 whole
    // digits and replaces NUMERIC(19,4), which has 15. Precision and scale move as a pair, since
    // check() subtracts one from the other.
    if (b.precision > 0 && (r.precision == 0 || b.precision - b.scale < r.precision - r.scale)) {
        r.precision = b.precision;
        r.scale = b.scale;
    }
    r.integer = r.integer || b.integer;
    return r;
}

} // namespace

const EditorLimits *EditorLimits::current() { return g_current; }
void EditorLimits::setCurrent(const EditorLimits *limits) { g_current = limits; }

EditorLimit EditorLimits::parseType(const QString &declared, int length, int precision, int scale)
{
    EditorLimit limit;
    const QString type = declared.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("^([a-z ]+?)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)$"));
    QString base = type;
    // A size inside the declaration overrides the arguments: "numeric(19,4)" gives base "numeric"
    // with 19 and 4, while "varchar(300)" sets length and precision both to 300 and the base
    // decides which one is used. A bare "character varying" does not match and keeps the length
    // passed in.
    if (const auto m = sized.match(type); m.hasMatch()) {
        base = m.captured(1).trimmed();
        length = precision = m.captured(2).toInt();
        scale = m.captured(3).toInt();
    }
    if (base == u"varchar" || base == u"character varying" || base == u"char" || base == u"character" || base == u"nvarchar") {
        limit.maxLength = length;
    } else if (base == u"numeric" || base == u"decimal") {
        limit.precision = precision;
        limit.scale = scale;
    } else if (base == u"integer" || base == u"int" || base == u"bigint" || base == u"smallint" || base == u"int4"
               || base == u"int8" || base == u"int2") {
        limit.integer = true;
    }
    return limit;
}

void EditorLimits::add(const QString &column, const EditorLimit &limit)
{
    const QString key = column.toLower();
    auto it = m_columns.find(key);
    if (it == m_columns.end())
        m_columns.insert(key, limit);
    else
        *it = narrower(*it, limit);
}

EditorLimits EditorLimits::read(Database &db)
{
    EditorLimits limits;
    // SQLite gives the size within the type text, so its three zeros only fill the columns;
    // information_schema reports sizes apart from the type name.
    const bool sqlite = db.engine() == Engine::SQLite;
    QSqlQuery &q = db.exec(sqlite ? QStringLiteral("SELECT p.name, p.type, 0, 0, 0 FROM sqlite_master m JOIN pragma_table_info(m.name) p"
                                                   " WHERE m.type = 'table'")
                                  : QStringLiteral("SELECT column_name, data_type, COALESCE(character_maximum_length, 0),"
                                                   " COALESCE(numeric_precision, 0), COALESCE(numeric_scale, 0)"
                                                   " FROM information_schema.columns WHERE table_schema = current_schema()"));
    while (q.next()) {
        const QString type = q.value(1).toString();
        const bool numeric = type.startsWith(QLatin1String("numeric"), Qt::CaseInsensitive);
        limits.add(q.value(0).toString(),
                   parseType(type, q.value(2).toInt(), numeric ? q.value(3).toInt() : 0, numeric ? q.value(4).toInt() : 0));
    }
    q.finish();
    return limits;
}

QString EditorLimits::check(const EditorLimit &limit, const QString &typed, const QString &fieldCaption)
{
    const QString text = typed.trimmed();
    const QString field = QStringLiteral("«") + fieldCaption + QStringLiteral("»");
    // Length counts the untrimmed text, so surrounding spaces use up characters; the number tests
    // below work on the trimmed text.
    if (limit.maxLength > 0 && typed.size() > limit.maxLength)
        return QStringLiteral("Το πεδίο %1 δέχεται έως %2 χαρακτήρες.").arg(field).arg(limit.maxLength);
    if (!limit.isNumeric() || text.isEmpty())
        return {};
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d*)(?:[.,](\\d*))?$"));
    const auto m = number.match(text);
    const bool digits = m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty());
    if (limit.integer) {
        bool ok = false;
        // toLongLong also refuses digits that overflow 64 bits. "5." is refused for its separator,
        // although its captured decimals are empty.
        if (digits && m.captured(2).isEmpty() && !text.contains(u'.') && !text.contains(u','))
            text.toLongLong(&ok);
        return ok ? QString() : QStringLiteral("Το πεδίο %1 δέχεται μόνο ακέραιο αριθμό.").arg(field);
    }
    // Amounts are held exactly up to fourteen whole digits, whatever the column declares.
    const int whole = qMin(limit.precision - limit.scale, 14);
    // Leading zeros do not count: "007" becomes "7", while "0" keeps its one digit. For
    // NUMERIC(19,4), whole is min(15, 14) = 14.
    QString intPart = m.captured(1);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (!digits || intPart.size() > whole || m.captured(2).size() > limit.scale)
        return QStringLiteral("Μη αποδεκτή τιμή στο πεδίο %1: δεκτός αριθμός με έως %2 ακέραια και %3 δεκαδικά ψηφία.")
            .arg(field)
            .arg(whole)
            .arg(limit.scale);
    return {};
}

} // namespace kovira
