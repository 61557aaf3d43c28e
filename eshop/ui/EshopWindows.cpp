/*
 * Shows messages, builds the head panel and wraps actions for the web-shop windows. sessionAccess
 * hands out a ShopAccess whose callbacks lead back to tell and askYesNo, while runAction holds a
 * BusyAction for the length of one call and turns a DbError into an error message.
 */
#include "eshop/ui/EshopWindows.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "database/DbError.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace kovira::eshop {

void tell(const QString &caption, const QString &text, const QString &icon)
{
    // Splits at the first line break only: three lines A, B and C give A big, with B and C
    // together as the small text.
    const qsizetype nl = text.indexOf(u'\n');
    ShowMessageBox(caption, nl < 0 ? text : text.left(nl), nl < 0 ? QString() : text.mid(nl + 1), false, false, true, icon);
}

bool askYesNo(const QString &caption, const QString &text)
{
    const qsizetype nl = text.indexOf(u'\n');
    return ShowMessageBox(caption, nl < 0 ? text : text.left(nl), nl < 0 ? QString() : text.mid(nl + 1), true, true, false, QStringLiteral("Attention"))
           == mrYes;
}

ShopAccess sessionAccess(Database &main, const Session &session, DataModule *module, const QString &caption)
{
    // The callbacks run later, so the caption is captured by copy and `module` must outlive the
    // access.
    return ShopAccess(main, {session.User_ID, session.Company_ID},
                      [module]() -> Database * { return module && module->ConnectEshopServer() ? module->VorlaneEshopServer() : nullptr; },
                      {[caption](const QString &t) { tell(caption, t); }, [caption](const QString &t) { return askYesNo(caption, t); }});
}

QLabel *headPanel(QWidget *form, const QString &headline, const QString &lines)
{
    // Escaping comes before the break tags are inserted, or the tags would show as text.
    auto *label = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(headline.toHtmlEscaped(), lines.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))), form);
    label->setObjectName(QStringLiteral("TitlePanel"));
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("QLabel#TitlePanel { background: #2f5f8f; color: white; padding: 8px; }"));
    return label;
}

BusyAction::BusyAction(QPushButton *button) : m_button(button)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_button)
        m_button->setEnabled(false);
}

BusyAction::~BusyAction()
{
    if (m_button)
        m_button->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

bool runAction(QPushButton *button, const QString &caption, const std::function<void()> &action)
{
    try {
        // Unwinding destroys `busy` before the handler runs, so the message appears with the
        // cursor restored and the button enabled.
        BusyAction busy(button);
        action();
        return true;
    } catch (const DbError &e) {
        tell(caption, e.message(), QStringLiteral("Error"));
        return false;
    }
}

} // namespace kovira::eshop
