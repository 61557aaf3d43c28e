#include "core/ui/frame/FormRegistry.h"

#include <QWidget>

namespace kovira {

FormRegistry &FormRegistry::global()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(const QString &className, Factory factory)
{
    m_factories.insert(className.toLower(), std::move(factory));
}

bool FormRegistry::has(const QString &className) const { return m_factories.contains(className.toLower()); }

QWidget *FormRegistry::create(const QString &className, QWidget *parent) const
{
    auto it = m_factories.constFind(className.toLower());
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget *form = (*it)(parent);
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
