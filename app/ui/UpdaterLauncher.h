#pragma once

// `ShowUpdater`: the update form against the installation's update server, shown modally.
// The start-up's prompt and the "Kovira Updates" command both open it.
#include <QWidget>

namespace kovira {

void ShowUpdater(QWidget *parent);

} // namespace kovira
