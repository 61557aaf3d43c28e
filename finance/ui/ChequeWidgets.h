#pragma once

#include "core/model/lists/CompanyLists.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kovira {

// A lookup combo: an empty item (no choice), then the list; no change signal while filled.
inline void fillLookup(QComboBox *box, const lists::Items &items)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        box->addItem(title, id);
}

} // namespace kovira
