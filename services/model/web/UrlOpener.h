#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace kovira::web {

// The one road from the program to the system's browser and help viewer. It opens only
// web pages (http, https), files of the installed help (file URLs inside
// HelpInstall::folder()), through openMail, new messages in the user's mail program (mailto
// links) and, through openUserFile, documents and pictures a user linked; anything else
// (other schemes, other local files, program files) opens nothing. Tests replace the
// system's opener with a sink.
class UrlOpener {
public:
    // Hands the URL over; true when it was allowed and the opener took it.
    using Sink = std::function<bool(const QUrl &url)>;

    static bool open(const QUrl &url);
    // A typed or stored address: trimmed and read strictly (no guessing of a scheme).
    static bool openAddress(const QString &address);

    // The rules open() applies.
    static bool isWebPage(const QUrl &url);
    static bool isHelpFile(const QUrl &url);
    static bool isAllowed(const QUrl &url) { return isWebPage(url) || isHelpFile(url); }
    // An address as open() would take it, or an empty URL when it opens nothing.
    static QUrl parse(const QString &address);

    // A new message: "mailto:" with one or more addresses (comma-separated) and, after "?",
    // its fields ("Subject=…&Body=…", percent-encoded). Only such links pass openMail.
    static bool isMailLink(const QUrl &url);
    static bool openMail(const QUrl &url);

    // A file a user linked to a record (a customer's files): an existing document or
    // picture, by its ending; programs, scripts and anything else are refused.
    static bool isUserFile(const QString &path);
    // Opens such a file with the program the system associates with it.
    static bool openUserFile(const QString &path);

    // Null restores QDesktopServices::openUrl.
    static void setSink(Sink sink);
};

// Where the installed HTML help lives: a folder holding index.html (the contents) and,
// when present, search.html (the search page). The first of these that holds index.html:
//   <workstation folder>/help
//   <install prefix>/share/kovira/help   (prefix: the executable's folder/..)
class HelpInstall {
public:
    // The help folder, canonical; empty when the help is not installed.
    static QString folder();
    static bool installed() { return !folder().isEmpty(); }
    static QUrl contents(); // empty when not installed
    static QUrl search();   // search.html, else the contents
    // The folders looked at, in order.
    static QStringList candidates();
    // Tests and tools: use this folder (it must hold index.html); empty returns to the
    // candidates.
    static void setFolder(const QString &folder);
};

} // namespace kovira::web
