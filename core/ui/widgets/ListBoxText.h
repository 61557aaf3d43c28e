#pragma once

#include <QString>

class QListWidget;

namespace kovira {

// True when some item of the list begins with text (case included); false for a missing
// or empty list and for an empty text.
bool ListBoxHasPrefix(const QListWidget *listBox, const QString &text);

} // namespace kovira
