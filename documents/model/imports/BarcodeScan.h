#pragma once

// The barcode dialog of a document without widgets: the scan list and its per-user file,
// the lookups, the quantity choice, the box counter with its sound and labels, and the two
// ways the list reaches the document's lines. The dialog drives it; tests drive it directly.
#include "core/types/Money.h"
#include "database/Procedure.h"
#include "reports/model/ReportDocument.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

// Plays the box sound.
class BarcodeSound {
public:
    virtual ~BarcodeSound() = default;
    virtual void play(const QString &file) = 0;
};

// Prints a box's labels: the queue's rows on the layout, with the box number and the party.
class BoxLabelPrinter {
public:
    virtual ~BoxLabelPrinter() = default;
    // `layout` is a template name as ReportTemplates loads it (BarcodeScan::labelLayout).
    virtual void print(const QString &layout, const ResultSet &labels, const QString &box, const QString &customer) = 0;
};

// The scans of one user, one barcode a line, in Uses/Barcodes_<user>.txt. Every accepted
// scan is appended at once, so a program that ends abruptly leaves them for the next opening.
class BarcodeScanFile {
public:
    explicit BarcodeScanFile(const QString &userName);
    static QString pathFor(const QString &userName);
    QString path() const { return m_path; }
    bool exists() const;
    QStringList read() const;
    void append(const QString &line);
    void rewrite(const QStringList &lines);
    void remove();

private:
    QString m_path;
};

struct ProductStock {
    Money total, waiting, blocked, free;
    Money freePlusWaiting() const { return free + waiting; }
};

class BarcodeScan {
public:
    enum Search { SimpleSearch = 0, SmartSearch = 1 };
    enum QuantityChoice { EveryScanOne = 0, AskQuantity = 1 };
    enum FinalUse { ReplaceLines = 0, AddLines = 1 };

    BarcodeScan(Database &db, Session &session);

    // Given in by the entry form and read back.
    int lastDetailRecord = 1;
    QString customerName;
    int scansPerBox = 10;
    bool notify = true;
    Search search = SimpleSearch;
    QuantityChoice quantityChoice = EveryScanOne;
    int counter = 0; // scans in the open box
    int box = 1;

    BarcodeSound *sound = nullptr;
    BoxLabelPrinter *labels = nullptr;
    // "Εισάγετε ποσότητα": the typed text, nullopt when cancelled.
    std::function<std::optional<QString>()> askQuantity;
    // The product lookup of the smart search, opened with the title part: the picked id (0: none).
    std::function<qint64(const QString &search)> pickProduct;
    // A Yes/No question to the user.
    std::function<bool(const QString &text)> confirm;
    // A message to the user.
    std::function<void(const QString &text)> tell;

    // The scan file of an earlier session; taking it loads the list, declining deletes it.
    bool hasSavedScans() const { return m_file.exists(); }
    void takeSavedScans(bool use);

    struct Scan {
        bool found = false;
        qint64 productId = 0;
        QString barcode; // the text that went on the list (the picked product's barcode in the smart search)
        ProductStock stock;
        int added = 0; // lines appended
    };
    // Enter in the scan field.
    Scan scan(const QString &typed);

    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines);
    // The list as the document procedures take it: the lines joined with ",".
    QString joined() const { return m_lines.join(u','); }

    // "Εκτύπωση": closes the open box now (sound and labels) when it holds scans.
    void closeBox();
    // The label layout file named by the user's parameter inside the template folder; empty
    // when not set, missing or outside it.
    QString labelLayoutFile() const;
    // The layout the boxes print on: that file, or the built-in box sheet when the parameter
    // names it and no file replaces it; empty when there is none (no labels are queued).
    QString labelLayout() const;
    static QString builtInBoxLayout() { return QStringLiteral("box_labels.rtm"); }
    // A box's sheet: the layout's `Box_label` and `Customer_label` take the box number and
    // the party, its rows the queued labels. Nullopt and *error when the layout is unreadable.
    static std::optional<report::ReportDocument> boxSheet(const QString &layout, const ResultSet &labels, const QString &box, const QString &customer,
                                                          QString *error = nullptr);
    QString soundFile() const;
    void clearLabels();

    // "Καταχώρηση [F8]": 1 applied (lastDetailRecord moved), 2 nothing applied.
    int apply(FinalUse use);

    static QString notFoundText() { return QStringLiteral("ΔΕΝ ΥΠΑΡΧΕΙ"); }
    static QString foundText() { return QStringLiteral("ΥΠΑΡΧΕΙ"); }
    static QString documentFullText()
    {
        return QStringLiteral("Το παραστατικό δεν μπορεί αν περιέχει παραπάνω είδη. Έχουν εισαχθεί όσα προϊόντα ήταν δυνατό.");
    }

private:
    void perScan(qint64 productId, const QString &barcode);
    void boxCheck();
    void finishBox();
    ProductStock stockOf(qint64 productId) const;
    qint64 lookup(const QString &text) const;

    Database &m_db;
    Session &m_session;
    BarcodeScanFile m_file;
    QStringList m_lines;
};

} // namespace kovira::docs
