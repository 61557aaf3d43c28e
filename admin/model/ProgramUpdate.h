#pragma once

// The program file kept in the database: the workstation that upgrades the database stores
// its own program there with the program's detached signature; every other workstation
// installs it at start-up, only after the signature verifies against the installation's
// public key. The new file is written beside the program, verified again as written,
// renamed over the program, and the program restarts.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira {

class Database;

// Detached signatures by OpenSSL EVP: Ed25519, or RSA-PSS with SHA-256.
class SignatureVerifier {
public:
    // False for a key that is neither Ed25519 nor RSA, or cannot be read.
    static bool verify(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature);
    // Whether the PEM holds a public key of a supported kind.
    static bool isUsableKey(const QByteArray &publicKeyPem);
};

class ProgramUpdate {
public:
    enum class Result {
        Installed,        // the file is in place and the restart was started
        Stored,
        NoActiveRow,      // not exactly one active Updates row, or no program stored
        NotSigned,        // no public key set, no signature, or it does not verify
        WriteFailed,      // the new file could not be written or read back
        ReplaceFailed,    // the program could not be replaced (retries spent)
        RestartFailed,
        ReadFailed,       // the file to store could not be read
    };

    static QString storeErrorText() { return QStringLiteral("Σφάλμα κατά την αποθήκευση του αρχείου αναβάθμισης στην βάση δεδομένων."); }
    static QString installErrorText() { return QStringLiteral("Σφάλμα κατά την ανάκτηση του αρχείου αναβάθμισης στην βάση δεδομένων."); }
    static QString signatureErrorText()
    {
        return QStringLiteral("Η ενημέρωση δεν μπορεί να εγκατασταθεί: η ψηφιακή υπογραφή του αρχείου δεν επαληθεύτηκε.");
    }
    // The message the user sees for a result (empty for success).
    static QString message(Result result);

    // The running program's path (P), the public key and the restart's arguments.
    ProgramUpdate(Database &db, QString programPath, QByteArray publicKeyPem);

    // StoreExeInDatabase: the file and its signature (fileName + ".sig", when present),
    // in one transaction.
    Result store(const QString &fileName);
    // InstallExeFromDatabase: reads the active row, verifies, writes D/Temp/New_Version_N,
    // verifies the written file, keeps D/Temp/Old_Version_N, renames the new file over P
    // and restarts P. Nothing is written before the signature verifies.
    Result install();

    static QString signatureFileFor(const QString &fileName) { return fileName + QStringLiteral(".sig"); }
    QString tempFolder() const;
    QString newProgramPath() const;
    QString oldProgramPath() const;

    int renameRetries = 5;
    int retryPauseMs = 200;
    QStringList restartArguments;
    // The helper that waits for this program to end and starts it again (PackageSwap.h);
    // empty: the program is started at once.
    QString restartHelper;
    // Starts the program detached with an argument list (no shell); tests may watch it.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // Ends the running program once the restart is started.
    std::function<void()> quit;

private:
    Database &m_db;
    QString m_program;
    QByteArray m_key;
};

// The routines by their names, on the running program's data module and settings; they
// tell the user their message and never throw.
void StoreExeInDatabase(const QString &fileName);
void InstallExeFromDatabase();

} // namespace kovira
