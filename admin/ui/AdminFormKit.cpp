/*
 * Looks up the main database and the current session afresh on each call, and wraps the shared
 * message box for notices and yes/no questions.
 */
#include "admin/ui/AdminFormKit.h"

#include "core/model/session/DataModule.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"

namespace kovira::adminkit {

Database *db()
{
    DataModule *dm = DataModule::instance();
    return dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
}

Session &session()
{
    // One object serves all calls made without a current session, so changes to it persist.
    static Session fallback;
    Session *s = Session::current();
    return s ? *s : fallback;
}

void tell(const QString &text, const QString &icon)
{
    ShowMessageBox(QString(), text, QString(), false, false, true, icon);
}

bool ask(const QString &text)
{
    return ShowMessageBox(QString(), text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
}

} // namespace kovira::adminkit
