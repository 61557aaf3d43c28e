#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kovira {

// Module forms by class name. A form registers itself once (KOVIRA_REGISTER_FORM in its
// .cpp); menus, launchers and openers create forms only through here, so a command whose
// form is not built yet can be shown disabled.
class FormRegistry {
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static FormRegistry &global();
    // Throws std::logic_error naming the form and both places when the name is taken.
    void add(const QString &className, Factory factory, const QString &place = QString());
    // A test's stand-in, replacing whatever is registered under the name.
    void replace(const QString &className, Factory factory);
    bool has(const QString &className) const;
    // A new instance, or nullptr when nothing is registered under the name.
    QWidget *create(const QString &className, QWidget *parent = nullptr) const;
    QStringList names() const;

private:
    QHash<QString, Factory> m_factories; // keyed by the lower-cased class name
    QHash<QString, QString> m_places;     // where each was registered
};

// A second form of the name stops the program, naming both places.
struct FormRegistrar {
    FormRegistrar(const QString &className, FormRegistry::Factory factory, const char *file, int line);
};

} // namespace kovira

#define KOVIRA_FORM_CONCAT_(a, b) a##b
#define KOVIRA_FORM_CONCAT(a, b) KOVIRA_FORM_CONCAT_(a, b)
// KOVIRA_REGISTER_FORM(TCompany_Form): registers `new TCompany_Form(parent)` under its name.
#define KOVIRA_REGISTER_FORM(Class)                                                                                    \
    static const ::kovira::FormRegistrar KOVIRA_FORM_CONCAT(kovira_form_, Class){                                      \
        QStringLiteral(#Class), [](QWidget *parent) -> QWidget * { return new Class(parent); }, __FILE__, __LINE__}
