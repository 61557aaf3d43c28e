/*
 * Folds text one UTF-16 unit at a time through a single lookup table, built on first use and only
 * read afterwards. The same table feeds the in-process fold, the SQL function that SQLite calls
 * back into, and the pair of strings for PostgreSQL. An SQLite connection needs the function
 * registered before a statement can name it.
 */
#include "database/GreekFold.h"

#include "database/Dialect.h"

#include <QHash>

#include <sqlite3.h>

namespace kovira {

namespace {

// Position i of `from` folds to position i of `to`, and `map` holds the same pairs. Adding a
// letter through `add` keeps the three in step.
struct FoldTable {
    QString from;
    QString to;
    QHash<char16_t, char16_t> map;

    FoldTable()
    {
        auto add = [this](char16_t f, char16_t t) {
            from.append(QChar(f));
            to.append(QChar(t));
            map.insert(f, t);
        };
        // Small letters sit 32 above their capitals: 'A' (65) becomes 'a' (97).
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            add(c, char16_t(c + 32));
        // Greek capitals Α..Ω (skipping the unassigned U+03A2) to small letters.
        for (char16_t c = 0x0391; c <= 0x03A9; ++c)
            if (c != 0x03A2)
                add(c, char16_t(c + 0x20));
        // Targets must already be fully folded, since a letter is looked up only once: Ά goes
        // straight to α, not to ά.
        const char16_t pairs[][2] = {
            {u'ς', u'σ'}, {u'ά', u'α'}, {u'έ', u'ε'}, {u'ή', u'η'}, {u'ί', u'ι'}, {u'ό', u'ο'}, {u'ύ', u'υ'},
            {u'ώ', u'ω'}, {u'ϊ', u'ι'}, {u'ϋ', u'υ'}, {u'ΐ', u'ι'}, {u'ΰ', u'υ'}, {u'Ά', u'α'}, {u'Έ', u'ε'},
            {u'Ή', u'η'}, {u'Ί', u'ι'}, {u'Ό', u'ο'}, {u'Ύ', u'υ'}, {u'Ώ', u'ω'}, {u'Ϊ', u'ι'}, {u'Ϋ', u'υ'},
            // Latin accents that Greek shops meet in names and brands.
            {u'À', u'a'}, {u'Á', u'a'}, {u'Â', u'a'}, {u'Ä', u'a'}, {u'à', u'a'}, {u'á', u'a'}, {u'â', u'a'},
            {u'ä', u'a'}, {u'È', u'e'}, {u'É', u'e'}, {u'Ê', u'e'}, {u'Ë', u'e'}, {u'è', u'e'}, {u'é', u'e'},
            {u'ê', u'e'}, {u'ë', u'e'}, {u'Ì', u'i'}, {u'Í', u'i'}, {u'Î', u'i'}, {u'Ï', u'i'}, {u'ì', u'i'},
            {u'í', u'i'}, {u'î', u'i'}, {u'ï', u'i'}, {u'Ò', u'o'}, {u'Ó', u'o'}, {u'Ô', u'o'}, {u'Ö', u'o'},
            {u'ò', u'o'}, {u'ó', u'o'}, {u'ô', u'o'}, {u'ö', u'o'}, {u'Ù', u'u'}, {u'Ú', u'u'}, {u'Û', u'u'},
            {u'Ü', u'u'}, {u'ù', u'u'}, {u'ú', u'u'}, {u'û', u'u'}, {u'ü', u'u'}, {u'Ç', u'c'}, {u'ç', u'c'},
            {u'Ñ', u'n'}, {u'ñ', u'n'},
        };
        for (const auto &p : pairs)
            add(p[0], p[1]);
    }
};

const FoldTable &table()
{
    static const FoldTable t;
    return t;
}

void sqliteFold(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // NULL stays NULL rather than becoming empty text.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its length, so that the byte count is that of the UTF-8 form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int len = sqlite3_value_bytes(argv[0]);
    const QByteArray out = greekFold(QString::fromUtf8(text, len)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `out` dies on return.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

QString greekFold(const QString &text)
{
    const auto &map = table().map;
    QString out(text);
    for (QChar &c : out) {
        // "Άννας" and "ΑΝΝΑΣ" both become "αννασ".
        auto it = map.constFind(c.unicode());
        if (it != map.constEnd())
            c = QChar(*it);
    }
    return out;
}

QString greekFoldFrom() { return table().from; }
QString greekFoldTo() { return table().to; }

bool registerSqliteFold(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, "kfold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &sqliteFold, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

QString codepointOrder(const Dialect &dialect, const QString &expr)
{
    // SQLite's default BINARY collation already compares UTF-8 bytes, which is code point order.
    return dialect.engine() == Engine::PostgreSQL ? expr + QStringLiteral(" COLLATE \"C\"") : expr;
}

} // namespace kovira
