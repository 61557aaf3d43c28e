/*
 * Reads the [Web] section of an ini file into a WebSettings, with load choosing the workstation's
 * file and loadFile doing the reading.
 */
#include "services/model/web/WebSettings.h"

#include "core/model/session/Settings.h"
#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"

#include <QFileInfo>

namespace kovira::web {

QString WebSettings::updateDocuments() const
{
    // Without this check an empty server would yield "/files/".
    if (updateServer.isEmpty())
        return {};
    return updateServer.endsWith(QLatin1Char('/')) ? updateServer + QStringLiteral("files/")
                                                   : updateServer + QStringLiteral("/files/");
}

WebSettings WebSettings::load() { return loadFile(Workstation::path(InstallationSettings::fileName())); }

WebSettings WebSettings::loadFile(const QString &path)
{
    WebSettings s;
    if (!QFileInfo::exists(path))
        return s;
    IniFile ini;
    // An unreadable file gives the same empty settings as a missing one, with no error reported.
    if (!ini.load(path))
        return s;
    auto get = [&ini](const char16_t *key) { return ini.value(u"Web", key).trimmed(); };
    s.makerSite = get(u"MakerSite");
    s.updateServer = get(u"UpdateServer");
    s.supportPage = get(u"SupportPage");
    s.trainingVideos = get(u"TrainingVideos");
    s.insuranceFunds = get(u"InsuranceFunds");
    s.bannerServer = get(u"BannerServer");
    s.caFile = get(u"CaFile");
    return s;
}

} // namespace kovira::web
