/*
 * Sends each prompt to the callback set for it and, when none is set, to ShowMessageBox.
 */
#include "documents/model/launch/LaunchPrompts.h"

#include "core/model/util/Messages.h"

#include <QVariant>

namespace kovira::launch {

void Prompts::tell(const QString &text) const
{
    if (inform)
        inform(text);
    else
        ShowMessageBox(owner ? owner->property("windowTitle").toString() : QString(), text, QString(), false, false, true,
                       QStringLiteral("Attention"));
}

void Prompts::error(const QString &caption, const QString &big, const QString &small) const
{
    // Without a fault handler, an installed inform still comes before the message box, but it gets
    // the big text alone; the caption and the small text are dropped.
    if (fault)
        fault(caption, big, small);
    else if (inform)
        inform(big);
    else
        ShowMessageBox(caption, big, small, false, false, true, QStringLiteral("Error"));
}

bool Prompts::confirm(const QString &caption, const QString &big, const QString &small) const
{
    // The handler's answer is final; the message box counts as yes for mrYes and nothing else.
    if (ask)
        return ask(caption, big, small);
    return ShowMessageBox(caption, big, small, true, true, false, QStringLiteral("Attention")) == mrYes;
}

} // namespace kovira::launch
