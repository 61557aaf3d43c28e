/*
 * Maps form class names to factories so that a form can be created by name. Names are lowered on
 * every way in, which makes lookups ignore case. Both maps are written together under the same
 * key; the places serve only to name both registrations when a class is added twice.
 */
#include "core/ui/frame/FormRegistry.h"

#include <QWidget>
#include <QtGlobal>

#include <stdexcept>

namespace kovira {

FormRegistry &FormRegistry::global()
{
    // Built on first use, so registrars running during static initialisation find it ready in
    // whatever order they come.
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(const QString &className, Factory factory, const QString &place)
{
    const QString key = className.toLower();
    const QString here = place.isEmpty() ? QStringLiteral("(unknown place)") : place;
    if (m_factories.contains(key))
        throw std::logic_error(QStringLiteral("Form %1 is registered twice: %2 and %3")
                                   .arg(className, m_places.value(key, QStringLiteral("(unknown place)")), here)
                                   .toStdString());
    m_factories.insert(key, std::move(factory));
    m_places.insert(key, here);
}

void FormRegistry::replace(const QString &className, Factory factory)
{
    const QString key = className.toLower();
    m_factories.insert(key, std::move(factory));
    m_places.insert(key, QStringLiteral("(test stand-in)"));
}

FormRegistrar::FormRegistrar(const QString &className, FormRegistry::Factory factory, const char *file, int line)
{
    try {
        FormRegistry::global().add(className, std::move(factory), QStringLiteral("%1:%2").arg(QString::fromUtf8(file)).arg(line));
    } catch (const std::logic_error &e) {
        // Ends the program with the message; an exception leaving a static object's constructor
        // would terminate it without a handler.
        qFatal("%s", e.what());
    }
}

bool FormRegistry::has(const QString &className) const { return m_factories.contains(className.toLower()); }

QWidget *FormRegistry::create(const QString &className, QWidget *parent) const
{
    auto it = m_factories.constFind(className.toLower());
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget *form = (*it)(parent);
    // A name set by the factory is kept; otherwise the caller's spelling is used, not the lowered
    // key.
    if (form && form->objectName().isEmpty())
        form->setObjectName(className);
    return form;
}

QStringList FormRegistry::names() const
{
    QStringList out = m_factories.keys();
    out.sort();
    return out;
}

} // namespace kovira
