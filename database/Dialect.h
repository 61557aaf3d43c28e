#pragma once

#include "database/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kovira {

// The few places where SQLite and PostgreSQL speak differently. Everything else is
// written once in portable SQL.
class Dialect {
public:
    explicit Dialect(Engine engine) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    // " LIMIT n OFFSET m"
    QString limit(qint64 count, qint64 offset = 0) const;
    // The server's current date-time and date, as stored (ISO text on SQLite).
    QString now() const;
    QString today() const;
    // dateExpr plus a whole number of days (an SQL expression, e.g. a bound ":days").
    QString addDays(const QString &dateExpr, const QString &daysExpr) const;
    // Whole days from a to b (b - a).
    QString daysBetween(const QString &a, const QString &b) const;
    // Year of a date expression as an integer.
    QString year(const QString &dateExpr) const;
    // INSERT … ON CONFLICT (keys) DO UPDATE SET the other columns, with ":column" bindings.
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keys) const;
    // Column type of an identity key, as written in CREATE TABLE.
    QString identity() const;
    // " RETURNING col" (both engines support it; SQLite since 3.35).
    QString returning(const QString &column) const;
    // A derived table `alias` with one column `id`: the rows of the comma list bound as
    // `param` (":ids"). The list must have passed IdList::isValid before it is bound.
    QString idListSource(const QString &param, const QString &alias = QStringLiteral("idlist")) const;
    // Case- and accent-insensitive form of a text expression for comparisons and indexes.
    QString fold(const QString &expr) const;
    // A text expression concatenation of the two (|| on both, kept here for clarity).
    QString concat(const QStringList &parts) const;
    // Casts to a 64-bit integer / text / exact money.
    QString castInt(const QString &expr) const;
    QString castText(const QString &expr) const;

private:
    Engine m_engine;
};

// Comma lists of ids, the form the procedures take them in ("12,7,9").
namespace IdList {
bool isValid(const QString &list);
// Keeps the first occurrence of each id, in linear time.
QString distinct(const QString &list);
QString join(const QList<qint64> &ids);
QList<qint64> split(const QString &list);

// The XML form of a list, one text for a procedure parameter:
//   <?xml version="1.0" encoding="Windows-1253"?><ROOT><REC ID="12" /><REC ID="15###2" /></ROOT>
// An item carries an optional value after "###".
inline constexpr char XmlHeader[] = "<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT>";
inline constexpr char XmlFooter[] = "</ROOT>";
struct XmlItem {
    QString id;
    QString value;
    bool hasValue = false;
};
// Every item in order, repeats kept (a list of pairs relies on them); nullopt when the
// text is not such a list.
std::optional<QList<XmlItem>> readXml(const QString &xml);
// The ids of an XML list, each once in first-occurrence order, of any length; nullopt
// when the text is not such a list or an id is not a key.
std::optional<QList<qint64>> idsFromXml(const QString &xml);
} // namespace IdList

// The escape character of every LIKE the system builds.
inline constexpr QChar LikeEscapeChar = u'\\';
// Escapes %, _ and the escape character so the text matches literally.
QString likeEscape(const QString &text);
// "%text%" for a contains-search with LIKE … ESCAPE '\'.
QString likeContains(const QString &text);
QString likePrefix(const QString &text);

} // namespace kovira
