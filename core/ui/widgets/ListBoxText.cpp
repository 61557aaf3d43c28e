/*
 * Answers whether some item of a list starts with a given text, stopping at the first match; null
 * items are passed over.
 */
#include "core/ui/widgets/ListBoxText.h"

#include <QListWidget>

namespace kovira {

bool ListBoxHasPrefix(const QListWidget *listBox, const QString &text)
{
    if (!listBox || text.isEmpty())
        return false;
    for (int i = 0; i < listBox->count(); ++i) {
        if (const QListWidgetItem *item = listBox->item(i); item && item->text().startsWith(text, Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace kovira
