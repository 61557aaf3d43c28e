#pragma once

#include "database/ColumnLimits.h"
#include "database/Procedure.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QString>

namespace kovira {

// Writes of one posting that read nothing the others of the batch write. PostgreSQL gets
// them as one statement (each earlier one a data-modifying WITH, the last the statement
// itself), so they cost one round trip; SQLite, in process, runs them one after another.
// Every statement of a PostgreSQL batch sees the rows as they were before the batch.
class WriteBatch {
public:
    void add(const QString &sql, const Binds &binds) { m_items.append({sql, binds}); }
    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }
    void clear() { m_items.clear(); }
    void append(const WriteBatch &other) { m_items.append(other.m_items); }

    // Runs the batch; the query is the last statement's (its RETURNING rows, its count).
    QSqlQuery &run(ProcContext &ctx)
    {
        Q_ASSERT(!m_items.isEmpty());
        if (ctx.engine() != Engine::PostgreSQL || m_items.size() == 1) {
            for (qsizetype i = 0; i + 1 < m_items.size(); ++i)
                ctx.exec(m_items.at(i).sql, m_items.at(i).binds);
            return ctx.exec(m_items.last().sql, m_items.last().binds);
        }
        QStringList with;
        Binds all;
        for (const Item &item : std::as_const(m_items))
            checkLimits(item.sql, item.binds);
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const QString prefix = QStringLiteral("b%1_").arg(i);
            const QString sql = prefixed(m_items.at(i).sql, prefix);
            for (const Bind &b : m_items.at(i).binds)
                all.add(prefix + (b.name.startsWith(u':') ? b.name.mid(1) : b.name), b.value);
            if (i + 1 < m_items.size())
                with << u'w' + QString::number(i) + QStringLiteral(" AS (") + sql + u')';
            else
                return ctx.exec(QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) + u' ' + sql, all);
        }
        Q_UNREACHABLE();
    }

    // The layer refuses a value its column cannot hold only in a statement that starts with
    // the write; for one that a WITH wraps, the same refusal before it is sent.
    static void checkLimits(const QString &sql, const Binds &binds)
    {
        thread_local QHash<QString, QHash<QString, ColumnLimit>> known;
        auto it = known.constFind(sql);
        if (it == known.cend()) {
            if (known.size() > 1024)
                known.clear();
            it = known.insert(sql, ColumnLimits::schema().placeholderColumns(sql));
        }
        for (const Bind &b : binds) {
            const QString name = b.name.startsWith(u':') ? b.name.mid(1) : b.name;
            const auto limit = it->constFind(name);
            if (auto bad = ColumnLimits::checkText(b.value, limit == it->cend() ? name : limit->column))
                throw *bad;
            if (limit == it->cend())
                continue;
            if (auto bad = ColumnLimits::check(b.value, *limit))
                throw *bad;
        }
    }

    // `sql` with every :name placeholder renamed :<prefix>name (a "::" cast is no placeholder).
    // A posting sends the same few texts with the same prefixes every time: each is renamed
    // once per thread and kept.
    static QString prefixed(const QString &sql, const QString &prefix)
    {
        thread_local QHash<QString, QHash<QString, QString>> known; // prefix -> text -> renamed
        QHash<QString, QString> &texts = known[prefix];
        if (auto it = texts.constFind(sql); it != texts.cend())
            return *it;
        if (texts.size() > 1024)
            texts.clear();
        static const QRegularExpression placeholder(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
        QString out = sql;
        out.replace(placeholder, u':' + prefix + QStringLiteral("\\1"));
        texts.insert(sql, out);
        return out;
    }

private:
    struct Item {
        QString sql;
        Binds binds;
    };
    QList<Item> m_items;
};

} // namespace kovira
