/*
 * Puts the questions and notices of the start-up sequence on screen as dialogs, and hands its
 * login step to the login window.
 */
#include "app/ui/StartupWidgets.h"

#include "app/ui/UpdateSqlForm.h"
#include "app/ui/UpdaterLauncher.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/login/LoginForm.h"

namespace kovira {

bool WidgetPrompts::confirm(const QString &text) { return confirmDialog(m_parent, text); }

void WidgetPrompts::tell(const QString &text) { messageDialog(m_parent, text); }

int WidgetPrompts::messageBox(const QString &caption, const QString &bigText, const QString &smallText, bool yes, bool no,
                              bool cont, const QString &icon)
{
    return ShowMessageBox(caption, bigText, smallText, yes, no, cont, icon);
}

void WidgetPrompts::upgradeDatabase(DatabaseUpgrade &upgrade)
{
    // exec() returns only when the form is closed, so the upgrade has to live just as long as this
    // call.
    TUpdateSQL_Form form(upgrade, m_parent);
    form.exec();
}

void WidgetPrompts::programUpdate() { ShowUpdater(m_parent); }

bool WidgetPrompts::login()
{
    // Without a login window the answer is the same as a failed login.
    if (!m_login)
        return false;
    m_login->openCompanies();
    return m_login->runModal();
}

} // namespace kovira
