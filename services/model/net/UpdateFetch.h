#pragma once

// The update server's transport (admin/model/UpdateServer.h) over the HTTPS client: only
// https addresses, certificates verified against caFile (empty: the system's authorities).
#include "admin/model/UpdateServer.h"
#include "services/model/net/HttpClient.h"
#include "services/model/web/WebSettings.h"

#include <QUrl>

namespace kovira::net {

inline admin::update::Fetch updateFetch(const QString &caFile)
{
    return [caFile](const QString &url, qint64 maxBytes, const admin::update::Progress &progress) {
        HttpOptions options;
        options.caFile = caFile;
        options.maxReplyBytes = maxBytes;
        options.timeoutSeconds = 1800; // a large package on a slow line; the user can cancel
        if (progress)
            options.progress = [progress](qint64, qint64, qint64 received, qint64 total) { return progress(received, total); };
        const HttpResult r = HttpClient(options).get(url);
        admin::update::FetchReply reply;
        reply.status = r.status;
        reply.body = r.body;
        reply.error = r.error;
        reply.tooLarge = r.tooLarge;
        reply.aborted = r.aborted;
        return reply;
    };
}

// The installation's update server ([Web] UpdateServer and CaFile of kovira.ini).
inline admin::update::ServerConfig updateServerConfig(const web::WebSettings &web = web::WebSettings::load())
{
    admin::update::ServerConfig config;
    config.address = web.updateServer;
    config.site = QUrl(web.updateServer).host();
    config.fetch = updateFetch(web.caFile);
    return config;
}

} // namespace kovira::net
