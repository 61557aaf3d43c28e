/*
 * Plays the far side of a Drive client. start() hooks answer() into the HTTPS server, which calls
 * it on the server's thread, while the test seeds and reads the same state from its own. m_mutex
 * guards that state, so the public methods that touch it lock it and hand out copies. Created
 * folders and finished uploads of both kinds end in add(), which numbers them, and json() turns
 * the stored item into the reply. Change pageSize only while no request is running, since that
 * write takes no lock.
 */
#pragma once

// The few Drive endpoints the client uses, over the test HTTPS server: token, files list
// and create, upload (multipart and resumable), permissions, delete. Folders and files are
// kept in memory; every request is recorded by the server.

#include "tests/services/support_https.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrlQuery>

namespace kovira::test {

class DriveEmulator {
public:
    // Only the first entry of a request's `parents` is kept. size counts the file's own bytes and
    // is 0 for folders.
    struct Item {
        QString id, name, parent, mimeType;
        qint64 size = 0;
    };

    HttpsTestServer server;
    int pageSize = 3; // folders per page of a listing, so a tree takes several pages

    bool start(QString *error)
    {
        // Both hooks are set before the server's thread starts, because that thread reads them
        // without a lock. They capture `this`, so the emulator must stay in place once started.
        server.handler = [this](const HttpsRequest &r) { return answer(r); };
        server.cutAfter = [this](const HttpsRequest &r) -> qint64 {
            QMutexLocker lock(&m_mutex);
            const qint64 length = r.header("Content-Length").toLongLong();
            // A match uses up one planned failure. The cut at half the length keeps the request
            // from reaching answer(): a 40000-byte upload is dropped at 20000 bytes and adds no
            // item.
            if (m_failBigUploads > 0 && r.path().startsWith("/upload/") && length >= m_failFromSize) {
                --m_failBigUploads;
                return length / 2;
            }
            return -1;
        };
        return server.start(error);
    }

    QString apiUrl() const { return server.baseUrl() + QStringLiteral("/drive/v3"); }
    QString uploadUrl() const { return server.baseUrl() + QStringLiteral("/upload/drive/v3"); }
    QString tokenUrl() const { return server.baseUrl() + QStringLiteral("/token"); }
    QString authUrl() const { return server.baseUrl() + QStringLiteral("/auth"); }

    QString addFolder(const QString &name, const QString &parent)
    {
        QMutexLocker lock(&m_mutex);
        return add(name, parent, QStringLiteral("application/vnd.google-apps.folder"), 0);
    }
    // The next `count` uploads of `fromSize` bytes or more are dropped half-way.
    void failBigUploads(int count, qint64 fromSize)
    {
        QMutexLocker lock(&m_mutex);
        m_failBigUploads = count;
        m_failFromSize = fromSize;
    }
    void reset()
    {
        // Held while clearRequests() takes the server's own lock. The server lets go of that one
        // before it calls answer(), so the two are never taken in the opposite order.
        QMutexLocker lock(&m_mutex);
        m_items.clear();
        m_permissions.clear();
        // Ids start again at id1, so an id from before a reset may name another item afterwards.
        m_next = 1;
        m_failBigUploads = 0;
        server.clearRequests();
    }
    QList<Item> items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items.values();
    }
    QStringList permissions() const
    {
        QMutexLocker lock(&m_mutex);
        return m_permissions;
    }
    // Names from the root down to the item.
    QStringList pathOf(const QString &id) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList path;
        // Climbs by parent id until an id isn't stored, which is how the walk ends at "root". An
        // unknown id gives an empty list.
        for (QString at = id; m_items.contains(at); at = m_items.value(at).parent)
            path.prepend(m_items.value(at).name);
        return path;
    }
    // Matches the target as sent, so `contains` has to be in percent-encoded form. Dropped
    // requests count too.
    int count(const QByteArray &method, const QByteArray &pathStart, const QByteArray &contains = {}) const
    {
        int n = 0;
        for (const HttpsRequest &r : server.requests())
            if (r.method == method && r.target.startsWith(pathStart) && (contains.isEmpty() || r.target.contains(contains)))
                ++n;
        return n;
    }

private:
    // The caller must hold m_mutex, which isn't recursive. A name already used under the same
    // parent gives a second item with its own id, as on the real Drive.
    QString add(const QString &name, const QString &parent, const QString &mime, qint64 size)
    {
        const QString id = QStringLiteral("id%1").arg(m_next++);
        m_items.insert(id, Item{id, name, parent, mime, size});
        return id;
    }
    QJsonObject json(const Item &i) const
    {
        return {{QStringLiteral("id"), i.id},
                {QStringLiteral("name"), i.name},
                {QStringLiteral("mimeType"), i.mimeType},
                {QStringLiteral("parents"), QJsonArray{i.parent}},
                {QStringLiteral("webViewLink"), QStringLiteral("https://drive.test/file/d/%1/view").arg(i.id)}};
    }
    static QByteArray doc(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

    // The lock is held for the whole request. The order of the branches matters twice: the token
    // endpoint comes before the bearer check, as a client asking for a token may have none yet,
    // and multipart comes before the general upload POST, which would take it for a new session.
    HttpsReply answer(const HttpsRequest &r)
    {
        QMutexLocker lock(&m_mutex);
        const QByteArray path = r.path();
        const QUrlQuery query(QString::fromUtf8(r.target.mid(path.size() + 1)));
        if (path == "/token") {
            const QUrlQuery form(QString::fromUtf8(r.body));
            const QString grant = form.queryItemValue(QStringLiteral("grant_type"));
            if (grant == u"refresh_token" && form.queryItemValue(QStringLiteral("refresh_token")) != u"RT-1")
                return HttpsReply::json(R"({"error":"invalid_grant"})", 400);
            // 43 characters is the shortest code_verifier PKCE allows, so a client that leaves it
            // out is refused.
            if (grant == u"authorization_code" && (form.queryItemValue(QStringLiteral("code")) != u"CODE-1"
                                                   || form.queryItemValue(QStringLiteral("code_verifier")).size() < 43))
                return HttpsReply::json(R"({"error":"invalid_grant"})", 400);
            QJsonObject o{{QStringLiteral("access_token"), QStringLiteral("AT-%1").arg(++m_tokens)}, {QStringLiteral("expires_in"), 3600}};
            if (grant == u"authorization_code")
                o.insert(QStringLiteral("refresh_token"), QStringLiteral("RT-1"));
            return HttpsReply::json(doc(o));
        }
        // Only the prefix is checked, so a token that a test writes into the client's token file
        // passes too.
        if (!r.header("Authorization").startsWith("Bearer AT-"))
            return HttpsReply::json(R"({"error":{"message":"Invalid Credentials"}})", 401);
        if (r.method == "GET" && path == "/drive/v3/files/root")
            return HttpsReply::json(R"({"id":"root"})");
        if (r.method == "GET" && path == "/drive/v3/files") {
            const QString q = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            // A query that names the folder type gets the folders whatever their parent; other
            // queries get the items whose parent id stands in them between quotes. The quotes keep
            // 'id1' from matching 'id12'.
            QList<Item> all;
            for (const Item &i : std::as_const(m_items))
                if (q.contains(u"application/vnd.google-apps.folder") ? i.mimeType.contains(u"folder") : q.contains(u'\'' + i.parent + u'\''))
                    all.append(i);
            // The page token is the index of the next item, and an absent one reads as 0. Seven
            // folders at three a page give the tokens "3" and "6"; the third page holds one folder
            // and no token.
            const int from = query.queryItemValue(QStringLiteral("pageToken")).toInt();
            QJsonArray files;
            for (int k = from; k < all.size() && k < from + pageSize; ++k)
                files.append(json(all.at(k)));
            QJsonObject o{{QStringLiteral("files"), files}};
            if (from + pageSize < all.size())
                o.insert(QStringLiteral("nextPageToken"), QString::number(from + pageSize));
            return HttpsReply::json(doc(o));
        }
        if (r.method == "POST" && path == "/drive/v3/files") {
            const QJsonObject meta = QJsonDocument::fromJson(r.body).object();
            const QString id = add(meta.value(u"name").toString(), meta.value(u"parents").toArray().first().toString(),
                                   meta.value(u"mimeType").toString(), 0);
            return HttpsReply::json(doc(json(m_items.value(id))));
        }
        if (r.method == "POST" && path == "/upload/drive/v3/files" && query.queryItemValue(QStringLiteral("uploadType")) == u"multipart") {
            const QByteArray type = r.header("Content-Type");
            const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
            // p1 to e1 is the JSON metadata, p2 to e2 the file's bytes. The 4 skips the blank
            // line, so a failed search leaves 3 and not -1, hence the tests for < 4 below.
            const qsizetype p1 = r.body.indexOf("\r\n\r\n") + 4;
            const qsizetype e1 = r.body.indexOf("\r\n" + boundary, p1);
            const QJsonObject meta = QJsonDocument::fromJson(r.body.mid(p1, e1 - p1)).object();
            const qsizetype p2 = r.body.indexOf("\r\n\r\n", e1) + 4;
            const qsizetype e2 = r.body.indexOf("\r\n" + boundary + "--", p2);
            if (p1 < 4 || e1 < 0 || p2 < 4 || e2 < 0 || meta.isEmpty())
                return HttpsReply::json(R"({"error":{"message":"Malformed multipart body"}})", 400);
            const QString id = add(meta.value(u"name").toString(), meta.value(u"parents").toArray().first().toString(),
                                   QStringLiteral("application/pdf"), e2 - p2);
            return HttpsReply::json(doc(json(m_items.value(id))));
        }
        if (r.method == "POST" && path == "/upload/drive/v3/files") { // resumable: the session
            const QString session = QStringLiteral("s%1").arg(m_next++);
            // Kept until the PUT, whose body is only the file's bytes. The client learns the
            // session's address from the Location header.
            m_sessions.insert(session, QJsonDocument::fromJson(r.body).object());
            HttpsReply reply{200, {}, {}};
            reply.headers.append({"Location", (server.baseUrl() + QStringLiteral("/upload/drive/v3/files?uploadType=resumable&upload_id=") + session).toUtf8()});
            return reply;
        }
        if (r.method == "PUT" && path == "/upload/drive/v3/files") {
            // take() ends the session: one PUT with the whole file completes it and a second gets
            // 404. A PUT cut half-way never gets here, so its session stays open.
            const QJsonObject meta = m_sessions.take(query.queryItemValue(QStringLiteral("upload_id")));
            if (meta.isEmpty())
                return HttpsReply::json(R"({"error":{"message":"No session"}})", 404);
            const QString id = add(meta.value(u"name").toString(), meta.value(u"parents").toArray().first().toString(),
                                   QStringLiteral("application/pdf"), r.body.size());
            return HttpsReply::json(doc(json(m_items.value(id))));
        }
        if (r.method == "POST" && path.startsWith("/drive/v3/files/") && path.endsWith("/permissions")) {
            // 16 and 12 are the lengths of the prefix and of "/permissions", so a path of 31
            // characters leaves the 3 of "id4". The id isn't looked up.
            const QString id = QString::fromUtf8(path.mid(16, path.size() - 16 - 12));
            m_permissions << id + u':' + QJsonDocument::fromJson(r.body).object().value(u"type").toString();
            return HttpsReply::json(R"({"id":"p"})");
        }
        if (r.method == "DELETE" && path.startsWith("/drive/v3/files/")) {
            // An unknown id gets 204 as well, and the children of a deleted folder stay stored.
            m_items.remove(QString::fromUtf8(path.mid(16)));
            return HttpsReply{204, {}, {}};
        }
        return HttpsReply::json(R"({"error":{"message":"Not found"}})", 404);
    }

    mutable QMutex m_mutex;
    QMap<QString, Item> m_items;
    QMap<QString, QJsonObject> m_sessions;
    QStringList m_permissions;
    int m_next = 1;
    int m_tokens = 0;
    int m_failBigUploads = 0;
    qint64 m_failFromSize = 0;
};

} // namespace kovira::test
