#pragma once

// The program's update from the maker's update server: the internet check, the version
// manifest (files/CurrVer.txt under the server's address, an INI text), the package's
// address, and its download with a detached signature (address + ".sig") checked against
// the installation's public key before anything reaches the disk. The verified package is
// written to Temp/New_Version_<program> and unpacked by the helper program (PackageSwap.h)
// once this program has ended.
//
// The transport is handed in (`Fetch`): the HTTPS client lives in a later area; the
// program installs it with the server's address (installServer), tests hand their own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira::admin::update {

namespace text {
inline QString caption(const QString &site) { return QStringLiteral(" Νέα έκδοση - Κατέβασμα από ") + site; }
inline QString currentVersion() { return QStringLiteral("Τρέχουσα Έκδοση :"); }
inline QString newVersion() { return QStringLiteral("Νέα Έκδοση :"); }
inline QString afterUpdate() { return QStringLiteral("Μετά την ολοκλήρωση της διαδικασίας θα έχετε την νέα έκδοση."); }
inline QString waiting() { return QStringLiteral("Παρακαλώ περιμένετε....γίνεται λήψη στοιχείων..."); }
inline QString updateButton() { return QStringLiteral("Αναβάθμιση Συστήματος"); }
inline QString closeButton() { return QStringLiteral("Κλείσιμο"); }
inline QString newBuild() { return QStringLiteral("THERE IS A NEW BUILD FOR YOUR INSTALLATION!"); }
inline QString finished() { return QStringLiteral("Η διαδικασία ολοκληρώθηκε με επιτυχία."); }
inline QString badPingHost() { return QStringLiteral("Το Hostname που έχει δωθεί στην παράμετρο DefaultPingCheck είναι λάθος."); }
inline QString noInternet() { return QStringLiteral("Δεν υπάρχει ενεργή σύνδεση με το Internet.\rΠαρακαλώ προσπαθήστε αργότερα."); }
inline QString manifestFailed() { return QStringLiteral("Error while trying to download CurrVer.txt"); }
inline QString noServer() { return QStringLiteral("Δεν έχει οριστεί διεύθυνση του διακομιστή ενημερώσεων."); }
inline QString notSigned()
{
    return QStringLiteral("Η νέα έκδοση δεν εγκαταστάθηκε: η ψηφιακή υπογραφή του αρχείου δεν επαληθεύτηκε.\n"
                          "Το αρχείο διαγράφηκε.");
}
inline QString noKey()
{
    return QStringLiteral("Η νέα έκδοση δεν εγκαταστάθηκε: δεν έχει οριστεί το δημόσιο κλειδί των ενημερώσεων.");
}
inline QString tooLarge() { return QStringLiteral("Η νέα έκδοση δεν εγκαταστάθηκε: το αρχείο είναι μεγαλύτερο από το επιτρεπτό."); }
inline QString notAPackage()
{
    return QStringLiteral("Η νέα έκδοση δεν εγκαταστάθηκε: το αρχείο που στάλθηκε δεν είναι πακέτο ενημέρωσης.");
}
inline QString unsafePackage()
{
    return QStringLiteral("Η νέα έκδοση δεν εγκαταστάθηκε: το πακέτο περιέχει αρχεία έξω από τον φάκελο του προγράμματος.");
}
inline QString cancelled() { return QStringLiteral("Η λήψη της νέας έκδοσης διακόπηκε."); }
inline QString writeFailed() { return QStringLiteral("Η νέα έκδοση δεν αποθηκεύτηκε στον φάκελο Temp."); }
inline QString noHelper() { return QStringLiteral("Το πρόγραμμα εγκατάστασης της νέας έκδοσης δεν βρέθηκε."); }
} // namespace text

// One transfer: the reply's status and body, or the transport's error.
struct FetchReply {
    int status = 0;
    QByteArray body;
    QString error;
    bool tooLarge = false;
    bool aborted = false;
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};
// progress(received, total) is called during the transfer; false stops it.
using Progress = std::function<bool(qint64 received, qint64 total)>;
using Fetch = std::function<FetchReply(const QString &url, qint64 maxBytes, const Progress &progress)>;

// The update server as the installation names it, and the transport to it.
struct ServerConfig {
    QString address; // the server's address; the manifest lies at "files/CurrVer.txt" under it
    QString site;    // the name in the form's caption (the address's host)
    Fetch fetch;
};
// What the program uses (an empty config until installed).
void installServer(ServerConfig config);
ServerConfig installedServer();

// The internet check: DefaultPingCheck's host through the name service. The resolver's error
// code chooses the message: a name that does not exist is a wrong parameter, anything else
// is no connection.
struct Ping {
    bool ok = false;
    int code = 0;    // getaddrinfo's code (0 when it resolved)
    QString message; // empty when it resolved
};
QString pingMessage(int getaddrinfoCode);
Ping pingCheck(const QString &host);

// The manifest's entries of one edition.
struct Manifest {
    bool ok = false;
    QString version; // without its dots ("14.00" → "1400")
    QString url;     // DownloadURL of the edition
};
Manifest readManifest(const QByteArray &bytes, int edition);
QString manifestAddress(const QString &server); // server + "files/CurrVer.txt"

// A newer build is announced: online "1", another build than the running one, a link.
bool newerBuildAnnounced(const QString &online, const QString &announcedBuild, const QString &runningBuild,
                         const QString &announcedLink);

// The package's address: the announced link when a newer build is announced, else the
// manifest's; "http://www." loses its "www."; Region "2" takes the English package (the first
// ".exe" becomes "_en.exe").
QString packageAddress(const QString &manifestUrl, const QString &region, bool announced, const QString &announcedLink);

// "Bytes : " + the count grouped ("#,###", nothing for 0); the speed text, empty while no
// time has passed or the speed is 0.
QString bytesText(qint64 bytes);
QString speedText(qint64 bytes, qint64 elapsedMs);

// The package's download and checks, into programPath's Temp folder.
class UpdateClient {
public:
    UpdateClient(Fetch fetch, QString programPath, QByteArray publicKeyPem);

    // Fetches and reads the manifest; on failure message is manifestFailed().
    struct ManifestResult {
        Manifest manifest;
        QString message;
    };
    ManifestResult fetchManifest(const QString &server, int edition) const;

    // Downloads the package and its signature, verifies it, checks every entry stays inside
    // the program's folder, and only then writes Temp/New_Version_<program> (and its ".sig").
    // A package that fails leaves nothing behind.
    struct Download {
        bool ok = false;
        QString message;
        QString package;   // the written package
        QString signature; // its signature file
    };
    Download download(const QString &url, const Progress &progress = {}) const;

    QString tempFolder() const;
    QString packagePath() const;
    QString signaturePath() const { return packagePath() + QStringLiteral(".sig"); }

    qint64 maxManifestBytes = 64 * 1024;
    qint64 maxPackageBytes = 512LL * 1024 * 1024;

private:
    Fetch m_fetch;
    QString m_program;
    QByteArray m_key;
};

} // namespace kovira::admin::update
