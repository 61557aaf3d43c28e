#pragma once

#include "services/model/web/WebSettings.h"

#include <QString>
#include <QUrl>

namespace kovira {
class Session;
}

namespace kovira::menu {

// The edition word of the update documents: 1 "Drasmere", 2 "Ulvar", 3 "UlvarResales",
// any other edition an empty word.
QString editionWord(int programId);
// The new-features document of the running version in the update-documents folder: region
// "1" <folder><word>Update/<version>/<version>.pdf, region "2" the same ending in "_en.pdf";
// any other region (or no folder or version) gives an empty address.
QString newFeaturesAddress(const QString &updateDocuments, int programId, const QString &region, const QString &exeVersion);

// Where each Url command of the command table goes (the names of menu::Address), from the
// web settings, the installed help and the session.
class WebAddresses {
public:
    WebAddresses() = default;
    WebAddresses(web::WebSettings settings, const Session *session);
    // The settings of the workstation's kovira.ini.
    static WebAddresses load(const Session *session);

    // The command has somewhere to go: its address is set and one the UrlOpener opens
    // (the help ones: the help is installed). An unbound command stays disabled.
    bool isBound(const QString &name) const;
    // Where a click goes now; empty when it opens nothing (the insurance-funds page while
    // no banner link is known, a region without documents).
    QUrl address(const QString &name) const;

    const web::WebSettings &settings() const { return m_settings; }

private:
    QString configured(const QString &name) const;

    web::WebSettings m_settings;
    const Session *m_session = nullptr;
};

} // namespace kovira::menu
