/*
 * Shows the analytical ledger card of one product over a period, a journal and a set of storages.
 * ReportForm supplies the filters, the grid and the refresh; this class adds the check of the
 * input, the procedure parameters and its own print and export. Printing and the PDF build a
 * document from results(), whereas the spreadsheet is written from the grid.
 */
#include "stock/ui/TReport_Storage_analytiko_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridExport.h"
#include "reports/ui/ReportPrinter.h"
#include "stock/model/StockLedgerCard.h"

#include <QAction>
#include <QFileDialog>
#include <QPushButton>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

TReport_Storage_analytiko_form::TReport_Storage_analytiko_form(QWidget *parent)
    : TReport_Storage_analytiko_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_Storage_analytiko_form::TReport_Storage_analytiko_form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {QStringLiteral("TReport_Storage_analytiko_form"), QStringLiteral("Report_Storage_analytiko_form"),
                  u8(" Καρτέλα Ειδών-Αναλυτικό Καθολικό"), u8("Εκτυπώσεις Αποθήκης"), u8("Καρτέλα Ειδών (Αναλυτικό Καθολικό)")},
                 stock::stockCardColumns(), parent)
{
    addPeriod();
    addJournal(QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage"));
    addProduct();
    addStorages(true);
    // The journal can be chosen only after addJournal() has created its list.
    setJournal(1);
    // Print and export work on whatever the grid holds; only the grid print waits for rows.
    m_resultActions = {m_printGrid};
    m_excel->setEnabled(true);
    m_print->setEnabled(true);
    m_customise->setEnabled(true);
    connect(m_print, &QAction::triggered, this, &TReport_Storage_analytiko_form::print);
    // The card's export is always xls, whatever the user's spreadsheet setting.
    disconnect(m_excel, &QAction::triggered, nullptr, nullptr);
    // The disconnect above removes every receiver of this signal, so this connect has to follow
    // it.
    connect(m_excel, &QAction::triggered, this, &TReport_Storage_analytiko_form::exportAsked);
}

// Opens the card for a given product by clicking the refresh button in code, so it takes the same
// path as the user. The button must exist under this name, and click() does nothing while it is
// disabled.
void TReport_Storage_analytiko_form::Set_Product_id(int Product_id)
{
    setProduct(Product_id);
    findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
}

// Returns the message to show, or an empty string when the input is accepted. A start date without
// an end date is refused; an end date alone, or no dates at all, passes.
QString TReport_Storage_analytiko_form::validate() const
{
    if (productId() <= 0)
        return u8("Δεν έχετε επιλέξει είδος.");
    if (startDate().isValid() && !endDate().isValid())
        return u8("Δεν έχει συμπληρωθεί τελική Ημερομηνία");
    return QString();
}

Params TReport_Storage_analytiko_form::parameters() const
{
    // A missing date becomes a null parameter. A set one is sent as the start of its day, so 31
    // May goes out as 31 May 00:00, for the end date too.
    auto date = [](const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); };
    return {{QStringLiteral("@CalendarStorage_id"), journalId().isNull() ? QVariant(0) : journalId()},
            {QStringLiteral("@Product_id"), productId()},
            {QStringLiteral("@ShopStorage_id"), const_cast<TReport_Storage_analytiko_form *>(this)->storageChecks().storageString()},
            {QStringLiteral("@Start_Date"), date(startDate())},
            {QStringLiteral("@End_Date"), date(endDate())}};
}

// A document that cannot be built gives false, with the export not attempted.
bool TReport_Storage_analytiko_form::printToPdf(const QString &path, QString *error)
{
    auto doc = stock::stockCardDocument(results(), {m_session.Company_Name, journalTitle(), QDate::currentDate()}, error);
    return doc && doc->exportPdf(path, error);
}

// The error pointer may be null; the return value alone then tells of a failure.
bool TReport_Storage_analytiko_form::exportXls(const QString &path, QString *error)
{
    const ExportResult r = writeSpreadsheet(*grid(), path, SpreadsheetFormat::Xls);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

void TReport_Storage_analytiko_form::print()
{
    QString error;
    auto doc = stock::stockCardDocument(results(), {m_session.Company_Name, journalTitle(), QDate::currentDate()}, &error);
    if (!doc) {
        tell(error);
        return;
    }
    report::showPreview(*doc, this);
}

void TReport_Storage_analytiko_form::exportAsked()
{
    const QString path = QFileDialog::getSaveFileName(this, u8("Εξαγωγή αρχείου σε MS Excel"), QString(), QStringLiteral("Excel (*.xls)"));
    if (path.isEmpty())
        return;
    QString error;
    // The extension is added only when absent, in any case: "card" becomes "card.xls", while
    // "card.XLS" is kept.
    if (!exportXls(path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xls"), &error))
        tell(error);
}

KOVIRA_REGISTER_FORM(TReport_Storage_analytiko_form);

} // namespace kovira
