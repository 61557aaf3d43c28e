#pragma once

#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>

namespace kovira {

struct Bind {
    QString name; // "name" or ":name"
    QVariant value;
};

// The values of a statement's :name placeholders. Written in place as
// {{"name", value}, …}; kept on the stack for the usual handful of values.
class Binds {
public:
    Binds() = default;
    Binds(std::initializer_list<Bind> list) : m_items(list) {}
    Binds(const QVariantMap &map) // NOLINT: maps built by callers pass as they are
    {
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            m_items.append(Bind{it.key(), it.value()});
    }

    void add(const QString &name, const QVariant &value) { m_items.append(Bind{name, value}); }
    bool isEmpty() const { return m_items.isEmpty(); }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }
    // The value bound to `bare` (the name without its colon), or nullptr.
    const QVariant *find(QStringView bare) const
    {
        for (const Bind &b : m_items) {
            const QStringView n = b.name.startsWith(u':') ? QStringView(b.name).mid(1) : QStringView(b.name);
            if (n == bare)
                return &b.value;
        }
        return nullptr;
    }

private:
    QVarLengthArray<Bind, 8> m_items;
};

} // namespace kovira
