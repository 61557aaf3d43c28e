/*
 * Decides which print, e-mail or outside program a browser row leads to, and leaves the opening to
 * the callbacks in `services` and the questions to `m_prompts`. A typical method checks the row's
 * ids or flags, tells the user why nothing can open, or passes the row's ids to a callback. Each
 * callback is tested before its call, because calling an empty `std::function` throws. The
 * database is used for the payment transactions, the removal of a signature and the rows of the
 * check prints.
 */
#include "documents/model/browser/BrowserPrints.h"

#include "core/model/session/Session.h"
#include "core/model/session/Settings.h"
#include "documents/procedures/browser/BrowserPrintProcedures.h"
#include "documents/procedures/browser/VouchersView.h"

#include <QFileInfo>
#include <QProcess>

namespace kovira::docs::browser {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// An invalid date becomes an empty text, so a check print with an open end shows just the dash on
// that side.
QString dayText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
} // namespace

// `||` binds tighter than `?:`, so either flag alone gives 3.
int printKind(const Row &row) { return row.shopAdhme || row.adhme ? 3 : 1; }

// The database and the session are held by reference and must outlive this object.
BrowserPrints::BrowserPrints(Database &db, Session &session, launch::Prompts prompts)
    : m_db(db), m_session(session), m_prompts(std::move(prompts))
{
    // This is the one callback with a default; the others stay empty until they are set. The
    // lambda is needed because `QProcess::startDetached` takes further optional parameters, which
    // a `std::function` of two arguments cannot fill in.
    services.startDetached = [](const QString &program, const QStringList &arguments) { return QProcess::startDetached(program, arguments); };
}

QString BrowserPrints::askPrintSelected() { return u8("Επιθυμείτε να προχωρήσετε σε εκτύπωση των επιλεγμένων παραστατικών ;"); }

QString BrowserPrints::askRemoveSignature()
{
    return u8("Το επιλεγμένο παραστατικό έχει σημανθεί επιτυχώς.\rΕπιθυμείτε να διαγραφεί η υπάρχουσα σήμανση και να ξανασταλεί το "
              "παραστατικό στην φορολογική μηχανή ;");
}

QString BrowserPrints::fhmRefusalMessage(int code)
{
    // The code is the return value of `Delete_VoucherFHM`, and a value without a case of its own
    // gets the message that there is no signature.
    switch (code) {
    case FhmNoRight: return u8("Δεν έχετε δικαίωμα διαγραφής φορολογικής σήμανσης.");
    case FhmNoAdminCode: return u8("Η εταιρεία δεν έχει κωδικό Administrator.\rΗ σήμανση δεν διαγράφηκε.");
    case FhmWrongCode: return u8("Λάθος κωδικός Administrator.");
    default: return u8("Το παραστατικό δεν έχει φορολογική σήμανση.");
    }
}

QString BrowserPrints::noCheckRowsMessage(bool prices)
{
    return prices ? u8("Για τον έλεγχο παραστατικών, \rδεν βρέθηκαν εγγραφές με αυτά τα κριτήρια.")
                  : u8("Για εκτύπωση Χωρίς τιμές, \rδεν βρέθηκαν εγγραφές με αυτά τα κριτήρια.");
}

void BrowserPrints::printOne(const Row &row)
{
    // The two false values are `isNew` and `usesFhm`: an ordinary print never asks for fiscal
    // handling, whatever the row's flags say. That is left to `reprintFiscal`.
    if (services.voucherPrint)
        services.voucherPrint(false, false, int(row.voucherId), printKind(row), row.parastatiko);
}

int BrowserPrints::printDocuments(const QList<Row> &selected, const Row &focused)
{
    if (selected.isEmpty())
        return 0;
    if (selected.size() == 1) {
        // The focused row wins over the selected one. The selection is used only when there is no
        // focused document, that is, when its id is 0.
        printOne(focused.voucherId ? focused : selected.first());
        return 1;
    }
    if (!m_prompts.confirm(QString(), askPrintSelected(), QString()))
        return 0;
    for (const Row &row : selected) {
        // The focus moves before the dialog opens, so the browser already stands on the document
        // being printed.
        if (services.focus)
            services.focus(row);
        printOne(row);
    }
    return int(selected.size());
}

void BrowserPrints::printEnvelope(const Row &focused)
{
    if (focused.voucherId && services.voucherPrint)
        services.voucherPrint(false, false, int(focused.voucherId), 2, QString());
}

void BrowserPrints::printPaymentTransactions(const Row &row)
{
    if (!row.shopPrintPaymentTransactions) {
        m_prompts.tell(u8("Ο επιλεγμένος τύπος παραστατικού δεν έχει ενεργοποιημένη την εκτύπωση εξοφλητικών κινήσεων."));
        return;
    }
    // The flag above is checked first, so a type without these prints costs no query. The first
    // column of each returned row is taken as the transaction id, and each row opens its own
    // print.
    const ResultSet ids = proc::Voucher_PaymentTransactions(m_db, {.User_id = m_session.User_ID, .Voucher_StaticID = row.staticId}).resultSet(0);
    if (ids.rowCount() == 0) {
        m_prompts.tell(u8("ΤΟ επιλεγμένο παραστατικό δεν έχει συνδεδεμένες εξογλητικές κινήσεις."));
        return;
    }
    for (const QVariantList &r : ids.rows)
        if (services.transactionPrint)
            services.transactionPrint(r.at(0).toInt());
}

void BrowserPrints::printBonus(const Row &row)
{
    if (!row.shopPrintBonus) {
        m_prompts.tell(u8("Για τον επιλεγμένο τύπο παραστατικού δεν επιτρέπεται η εκτύπωση Bonus."));
        return;
    }
    if (services.bonus)
        services.bonus(int(row.staticId));
}

void BrowserPrints::sendEmail(const Row &row)
{
    // Both callbacks are required before the first is used, so the user is not asked to choose a
    // template that nothing could then compose.
    if (!services.pickEmail || !services.composeEmail)
        return;
    const int chosen = services.pickEmail();
    if (chosen > 0)
        services.composeEmail(chosen, int(row.customerId), int(row.voucherId), int(row.staticId));
}

BrowserPrints::Reprint BrowserPrints::reprintFiscal(const Row &row)
{
    if (!row.voucherId)
        return Reprint::Nothing;
    // A fiscal code that is not null marks the document as signed, and such a document is not
    // printed in this call.
    if (!row.fhmCode.isNull()) {
        if (!m_prompts.confirm(QString(), askRemoveSignature(), QString()))
            return Reprint::Nothing;
        // A missing `askAdminCode` counts as a cancelled question, and the signature stays.
        const std::optional<QString> code = askAdminCode ? askAdminCode() : std::nullopt;
        if (!code)
            return Reprint::Nothing;
        const int r = proc::Delete_VoucherFHM(m_db, {.User_id = m_session.User_ID, .Voucher_id = row.voucherId, .AdminPass = *code}).returnValue;
        if (r != 1) {
            m_prompts.tell(fhmRefusalMessage(r));
            return Reprint::Nothing;
        }
        // `row` still holds the old code here. The caller has to load the row again before calling
        // once more, or the same question about the signature returns.
        return Reprint::SignatureRemoved;
    }
    // `isNew` is true here, and the flag of either the document or its shop is enough for fiscal
    // handling.
    if (services.voucherPrint)
        services.voucherPrint(true, row.usesFhm || row.shopUsesFhm, int(row.voucherId), 1, QString());
    return Reprint::Printed;
}

QString BrowserPrints::courierProgram() { return InstallationSettings::load().courierProgram; }

bool BrowserPrints::startCourier(const Row &row, const QString &program)
{
    if (program.isEmpty() || !row.staticId)
        return false;
    // The path is checked before the start so that the user is told which file is missing.
    // Directories and files that cannot be executed are turned down as well. The absolute path is
    // what gets started, so a relative name is not searched for elsewhere.
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        m_prompts.tell(u8("Δεν υπάρχει το αρχείο : ") + program);
        return false;
    }
    // The static id is the only argument; no shell reads it.
    return services.startDetached && services.startDetached(info.absoluteFilePath(), {QString::number(row.staticId)});
}

ResultSet BrowserPrints::checkRows(const Filters &filters, int side) const
{
    const ProcResult r = m_db.call(QStringLiteral("Vouchers_View"), viewParams(filters, side, m_session.User_ID, m_session.Company_ID, 1));
    // A call that brings back no result set yields an empty one, so callers need only test the row
    // count.
    return r.resultSets.isEmpty() ? ResultSet() : r.resultSets.first();
}

std::unique_ptr<GridTableModel> BrowserPrints::checkTable(const ResultSet &rows)
{
    QList<GridColumn> columns;
    for (const QString &c : rows.columns)
        columns << GridColumn(c, c);
    auto table = std::make_unique<GridTableModel>(columns);
    table->setRows(rows.rows);
    return table;
}

report::ListPrint BrowserPrints::listPrint(const QString &storage)
{
    report::ListPrint p;
    p.layout = QStringLiteral("vouchers_list.rtm");
    p.documentName = u8("Εκτύπωση Κατάστασης Παραστατικών");
    p.labels << std::make_pair(QStringLiteral("Criteria"), u8("Αποθ. Χώρος : ") + storage);
    return p;
}

report::ListPrint BrowserPrints::checkPrint(bool prices, const QString &storage, const QDate &from, const QDate &to)
{
    report::ListPrint p;
    p.layout = prices ? QStringLiteral("vouchersdetails_results.rtm") : QStringLiteral("vouchers_noprices.rtm");
    p.documentName = u8("Εκτύπωση Κατάστασης Παραστατικών");
    // Check rows repeat the document for each of its lines, and this field lets the report gather
    // them again by document.
    p.groupField = QStringLiteral("voucher_id");
    p.labels << std::make_pair(QStringLiteral("Criteria"),
                               u8("Αποθ.Χώρος: ") + storage + u8("  Ημερομηνίες: ") + dayText(from) + QStringLiteral(" - ") + dayText(to));
    return p;
}

} // namespace kovira::docs::browser
