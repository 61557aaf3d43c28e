#pragma once

#include "core/model/startup/Startup.h"

class QWidget;

namespace kovira {

class TLogin_Form;

// The start-up's questions as real dialogs: the confirmation and message dialogs, the
// system message box, the database upgrade form and the modal login.
class WidgetPrompts : public StartupPrompts {
public:
    WidgetPrompts(QWidget *parent, TLogin_Form *login) : m_parent(parent), m_login(login) {}
    bool confirm(const QString &text) override;
    void tell(const QString &text) override;
    int messageBox(const QString &caption, const QString &bigText, const QString &smallText, bool yes, bool no, bool cont,
                   const QString &icon) override;
    void upgradeDatabase(DatabaseUpgrade &upgrade) override;
    void programUpdate() override;
    bool login() override;

private:
    QWidget *m_parent;
    TLogin_Form *m_login;
};

} // namespace kovira
