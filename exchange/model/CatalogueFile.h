#pragma once

// Supplier catalogue files: reading a plain (.txt) or enciphered (.mns) file into lines, and
// the import run that hands each line to the supplier kind's line procedure, with the resume
// position kept per file and the history of imported files. The window only shows what the
// run reports.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::exchange {

// ---- enciphered catalogues --------------------------------------------------------------
// salt (8) ‖ vector (8) ‖ Triple DES CBC cipher text of the whole plain file, unpadded; a last
// piece under 8 bytes is XORed with the enciphered chaining value. The key is the first 24
// bytes of SHA-512(salt ‖ the first N bytes of the passphrase in UTF-16LE), N its length.

// The plain bytes; nullopt when the data is under 16 bytes or the cipher cannot run.
std::optional<QByteArray> decipherCatalogue(const QByteArray &data, const QString &passphrase);
// The enciphering side of the same layout (the suppliers' tool and the tests use it).
QByteArray encipherCatalogue(const QByteArray &plain, const QString &passphrase, const QByteArray &salt, const QByteArray &vector);

// The workstation's file holding the catalogue passphrase (owner-only), and its value: empty
// when there is none.
QString cataloguePassphrasePath();
QString cataloguePassphrase();

// ---- reading ----------------------------------------------------------------------------

struct CatalogueText {
    QStringList lines;
    QString error; // why the file gives no lines (Greek); empty when it was read
};
// A file's lines: ".txt" in Windows-1253 unless it begins with a byte-order mark; ".mns"
// deciphered in memory with `passphrase`. Any other extension (letter case counts) is refused.
CatalogueText readCatalogueFile(const QString &path, const QString &passphrase);
// Text bytes as lines (CR LF, LF or CR ends a line; a last empty line does not count).
QStringList catalogueLines(const QByteArray &bytes);

// ---- the run ----------------------------------------------------------------------------

enum class CataloguePrices { Both, WholesaleOnly, None };

// The supplier kinds the window accepts: its caption's supplier name and its line procedure.
struct CatalogueKind {
    int kind = 0;
    const char *supplier = nullptr;
    const char *procedure = nullptr;
};
const QList<CatalogueKind> &catalogueKinds();
const CatalogueKind *catalogueKind(int kind);
// "Εισαγωγή Αρχείου Προϊόντων - [ LUXOTTICA HELLAS ]" (no blank before "]" for kinds 45 to 51).
QString catalogueCaption(int kind);

struct CatalogueRunHooks {
    std::function<void(const QString &text)> message;
    std::function<void(const QString &name)> fileStarted;  // the name of the file begun
    std::function<void()> filesDone;                       // every file of the run so far taken
    std::function<void(int total)> total;                  // the line count of the current file
    std::function<void(int done, int total)> progress;     // after each line; also keeps the screen alive
    std::function<void(CataloguePrices prices)> pricesChanged; // a price option the run changed
};

struct CatalogueRunResult {
    bool completed = false; // every file through
    int calls = 0;          // line procedure calls
    int historyRows = 0;
};

class CatalogueImport {
public:
    CatalogueImport(Database &db, qint64 user, qint64 company, int kind, QString passphrase);

    int kind() const { return m_kind; }
    // The line index the next run of the file starts at.
    int resumeAt(const QString &path) const { return m_resume.value(path, 0); }

    CatalogueRunResult run(const QStringList &paths, CataloguePrices &prices, const CatalogueRunHooks &hooks);

    // The history of the kind (0: every kind) within the user's company, newest first: id,
    // user name, path, date.
    struct HistoryRow {
        qint64 id = 0;
        QString user, path;
        QDate date;
        int kind = 0;
    };
    QList<HistoryRow> history(bool allKinds = false) const;
    // Deletes one history row (not the file); false when the database refused it.
    bool deleteHistory(qint64 id, QString *error = nullptr);

private:
    Database &m_db;
    qint64 m_user, m_company;
    int m_kind;
    QString m_passphrase;
    QHash<QString, int> m_resume; // by full path
};

// The messages of the run.
namespace CatalogueMessages {
QString missingFile();   // "Δεν βρέθηκε το αρχείο προϊόντων."
QString zeroPrices();
QString wrongFile();     // "Το αρχείο προς εισαγωγή δεν είναι σωστό."
QString unreadable();    // an .mns that cannot be deciphered
QString noPassphrase();
QString done();
QString systemError();
} // namespace CatalogueMessages

} // namespace kovira::exchange
