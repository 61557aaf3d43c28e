/*
 * Turns command names into web addresses in two stages. isBound decides from the settings and the
 * installed help whether a command can work at all, without looking at the session. address
 * repeats that test and then adds what the session holds at the moment of the call, so a bound
 * command can still give an empty address.
 */
#include "app/model/commands/WebAddresses.h"

#include "app/model/commands/CommandTable.h"
#include "core/model/session/Session.h"
#include "services/model/web/UrlOpener.h"

namespace kovira::menu {

QString editionWord(int programId)
{
    switch (programId) {
    case 1: return QStringLiteral("Drasmere");
    case 2: return QStringLiteral("Ulvar");
    case 3: return QStringLiteral("UlvarResales");
    default: return {};
    }
}

// Version 5.1, edition 2 and region "2" give the folder followed by UlvarUpdate/5.1/5.1_en.pdf. No
// slash is put after the folder, so updateDocuments has to bring its own.
QString newFeaturesAddress(const QString &updateDocuments, int programId, const QString &region, const QString &exeVersion)
{
    if (updateDocuments.isEmpty() || exeVersion.isEmpty())
        return {};
    QString ending;
    if (region == QLatin1String("1"))
        ending = QStringLiteral(".pdf");
    else if (region == QLatin1String("2"))
        ending = QStringLiteral("_en.pdf");
    else
        return {};
    return updateDocuments + editionWord(programId) + QStringLiteral("Update/") + exeVersion + QLatin1Char('/') + exeVersion
           + ending;
}

// The session is kept as a plain pointer and not owned, so it must outlive this object; null is
// allowed.
WebAddresses::WebAddresses(web::WebSettings settings, const Session *session)
    : m_settings(std::move(settings)), m_session(session)
{
}

WebAddresses WebAddresses::load(const Session *session) { return WebAddresses(web::WebSettings::load(), session); }

QString WebAddresses::configured(const QString &name) const
{
    if (name == QLatin1String(Address::MakerSite))
        return m_settings.makerSite;
    if (name == QLatin1String(Address::SupportPage))
        return m_settings.supportPage;
    if (name == QLatin1String(Address::TrainingVideos))
        return m_settings.trainingVideos;
    if (name == QLatin1String(Address::InsuranceFunds))
        return m_settings.insuranceFunds;
    // For this command the setting is only the folder; address builds the full document path from
    // it.
    if (name == QLatin1String(Address::NewFeatures))
        return m_settings.updateDocuments();
    return {};
}

bool WebAddresses::isBound(const QString &name) const
{
    if (name == QLatin1String(Address::HelpContents) || name == QLatin1String(Address::HelpSearch))
        return web::HelpInstall::installed();
    if (name == QLatin1String(Address::NewFeatures)) {
        // The folder must be a web address; the document's name follows the running version.
        return !web::UrlOpener::parse(m_settings.updateDocuments()).isEmpty();
    }
    return !web::UrlOpener::parse(configured(name)).isEmpty();
}

QUrl WebAddresses::address(const QString &name) const
{
    if (!isBound(name))
        return {};
    if (name == QLatin1String(Address::HelpContents))
        return web::HelpInstall::contents();
    if (name == QLatin1String(Address::HelpSearch))
        return web::HelpInstall::search();
    if (name == QLatin1String(Address::NewFeatures)) {
        // Edition, region and version come from the session, so without one no document name can
        // be built.
        if (!m_session)
            return {};
        return web::UrlOpener::parse(newFeaturesAddress(m_settings.updateDocuments(), m_session->Program_ID,
                                                        m_session->Region, m_session->EXE_VERSION));
    }
    // The banner link only decides whether the page opens; the address itself still comes from the
    // settings.
    if (name == QLatin1String(Address::InsuranceFunds) && (!m_session || m_session->BannerLink.isEmpty()))
        return {};
    return web::UrlOpener::parse(configured(name));
}

} // namespace kovira::menu
