#pragma once

#include <QHash>
#include <QString>

namespace kovira {

class Database;

// What a column of the database takes, as its declaration says: the length of a text, the
// digits of a number.
struct EditorLimit {
    int maxLength = 0; // characters of a VARCHAR(n); 0 for no limit
    int precision = 0; // digits of a NUMERIC(p,s); 0 when the column is not one
    int scale = 0;     // of them, the decimals
    bool integer = false;

    bool isNumeric() const { return precision > 0 || integer; }
};

// The limits of every column of the database, read once from its catalogue, so editors
// take what their column takes on both engines. Looked up by column name, any case; a name
// declared in several tables with different limits keeps the narrowest.
class EditorLimits {
public:
    static EditorLimits read(Database &db);

    // The limits of the running program's database (set after login); null before.
    static const EditorLimits *current();
    static void setCurrent(const EditorLimits *limits);

    // A declared type as both engines report it ("VARCHAR(300)", "character varying",
    // "NUMERIC(19,4)", "INTEGER" …); a type without limits gives an empty limit.
    static EditorLimit parseType(const QString &declared, int length = 0, int precision = 0, int scale = 0);

    void add(const QString &column, const EditorLimit &limit);
    EditorLimit find(const QString &column) const { return m_columns.value(column.toLower()); }
    bool isEmpty() const { return m_columns.isEmpty(); }

    // Empty when typed text fits the limit, else the refusal naming the field.
    static QString check(const EditorLimit &limit, const QString &typed, const QString &fieldCaption);

private:
    QHash<QString, EditorLimit> m_columns; // lower-cased column name
};

} // namespace kovira
