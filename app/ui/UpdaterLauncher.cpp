/*
 * Sets the update server first, then builds the form and blocks until it closes.
 */
#include "app/ui/UpdaterLauncher.h"

#include "admin/ui/UpdateForms.h"
#include "services/model/net/UpdateFetch.h"

namespace kovira {

void ShowUpdater(QWidget *parent)
{
    admin::update::installServer(net::updateServerConfig());
    TUpdater_form form(parent);
    form.exec();
}

} // namespace kovira
