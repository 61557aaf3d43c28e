#pragma once

// The document browser's prints and outside programs without their widgets: the document
// print dialog for one or several documents (in the order given), the envelope, the
// fiscal reprint with the removal of a signature, the bonus slip, the payment transaction
// prints, stored e-mails, the courier program, and the three reports of the search (a list
// and two check prints) through built-in layouts.
#include "core/model/grid/GridModel.h"
#include "documents/model/browser/VoucherBrowser.h"
#include "reports/model/ListPrint.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kovira::docs::browser {

// The print kind handed to the document print dialog: 3 the tax-device export when the
// type or its shop has the flag, otherwise 1; 2 is the envelope.
int printKind(const Row &row);

// The dialogs and programs the prints open; the browser fills them from the shared openers.
struct PrintServices {
    std::function<int(bool isNew, bool usesFhm, int voucherId, int kind, const QString &parastatiko)> voucherPrint;
    std::function<int(int transactionId)> transactionPrint;
    std::function<int(int staticId)> bonus;
    std::function<int()> pickEmail; // the chosen template, 0 none
    std::function<void(int emailStoredId, int customerId, int voucherId, int staticId)> composeEmail;
    // Starts a program on its own, no shell; default QProcess::startDetached.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // The browser moves its focus to the row being printed.
    std::function<void(const Row &row)> focus;
};

class BrowserPrints {
public:
    BrowserPrints(Database &db, Session &session, launch::Prompts prompts);

    PrintServices services;
    // Asked for the company's administrator code; nullopt when cancelled.
    std::function<std::optional<QString>()> askAdminCode;

    // "Εκτύπωση Παραστατικού": none selected, nothing; one, the focused document; several,
    // after asking, each in the order given. The number of print dialogs opened.
    int printDocuments(const QList<Row> &selected, const Row &focused);
    void printEnvelope(const Row &focused);
    void printPaymentTransactions(const Row &row);
    void printBonus(const Row &row);
    void sendEmail(const Row &row);

    enum class Reprint { Nothing, Printed, SignatureRemoved };
    // "Επανεκτύπωση Φορολογικής Σήμανσης". A signed document, after asking and with the
    // right and the administrator code, loses its signature: the browser searches again,
    // focuses it and calls this once more, which then opens the dialog as for a new document.
    Reprint reprintFiscal(const Row &row);

    // The courier program of the installation settings; empty: the action is disabled.
    static QString courierProgram();
    // Starts it with the document's static id as its only argument.
    bool startCourier(const Row &row, const QString &program = courierProgram());

    // The rows of the check prints: the search's filters with one row per document line.
    ResultSet checkRows(const Filters &filters, int side) const;
    // The check rows as a print table (each result column under its own name).
    static std::unique_ptr<GridTableModel> checkTable(const ResultSet &rows);

    // The three layouts with their head texts; `storage` is the storage filter's text.
    static report::ListPrint listPrint(const QString &storage);
    static report::ListPrint checkPrint(bool prices, const QString &storage, const QDate &from, const QDate &to);
    static QString noCheckRowsMessage(bool prices);

    static QString askPrintSelected();
    static QString askRemoveSignature();
    static QString fhmRefusalMessage(int code);

private:
    void printOne(const Row &row);

    Database &m_db;
    Session &m_session;
    launch::Prompts m_prompts;
};

} // namespace kovira::docs::browser
