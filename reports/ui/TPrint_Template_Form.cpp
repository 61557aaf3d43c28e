/*
 * Shows one page of a report at a chosen zoom and prints the whole report, with a toolbar window
 * around the viewer. The viewer holds the page, the zoom and the message. Navigation and zoom
 * calls change that state, redraw through render() and then emit signals, from which the window
 * refreshes its two edit boxes and the status line. Printing runs on the GUI thread and pumps
 * events between pages, so the toolbar stays live and Cancel can set a flag that the loop reads.
 * The report is held by plain pointer: the caller must keep it alive while the viewer has it.
 */
#include "reports/ui/TPrint_Template_Form.h"

#include "core/ui/frame/FormRegistry.h"
#include "reports/model/ReportDocument.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

// ---- ReportViewer ----

ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ppViewer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_label = new QLabel(m_scroll);
    m_label->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_label);
    // The scroll area leaves the label's size alone, so render() must resize it to the image on
    // each redraw; that size decides when scroll bars appear.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll);
}

void ReportViewer::setReport(report::ReportDocument *report)
{
    m_report = report;
    m_zoom = 100;
    m_mode = ZoomMode::Percent;
    // Page 0 stands for nothing to show, both for a null report and for one without pages;
    // render() then clears the label.
    m_page = report && report->pageCount() > 0 ? 1 : 0;
    render();
    emit pageChanged(m_page);
    emit zoomChanged(m_zoom);
}

int ReportViewer::pageCount() const { return m_report ? m_report->pageCount() : 0; }

void ReportViewer::gotoPage(int page)
{
    if (!m_report)
        return;
    // std::clamp needs its upper bound to be no lower than 1, hence the max() for a report with no
    // pages. With 5 pages, a request for 9 gives 5; priorPage() on page 1 asks for 0, gets 1 and
    // returns below without a redraw or a signal.
    const int clamped = std::clamp(page, 1, std::max(1, pageCount()));
    if (clamped == m_page)
        return;
    m_page = clamped;
    render();
    emit pageChanged(m_page);
}

void ReportViewer::setZoomPercent(int percent)
{
    m_mode = ZoomMode::Percent;
    m_zoom = std::clamp(percent, 10, 400);
    render();
    emit zoomChanged(m_zoom);
}

void ReportViewer::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    // render() works out m_zoom for the fitted modes, so it has to run before the signal that
    // reports the zoom.
    render();
    emit zoomChanged(m_zoom);
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A fixed percentage does not depend on the window's size, so only the fitted modes need a new
    // image here.
    if (m_mode != ZoomMode::Percent)
        render();
}

void ReportViewer::render()
{
    if (!m_report || m_page < 1) {
        m_label->clear();
        m_label->resize(0, 0);
        return;
    }
    const QSizeF mm = m_report->layoutTemplate().pageSizeMm();
    const qreal screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Fits the page into the viewport less 16 pixels each way. An A4 page (210 x 297 mm) at 96 dpi
    // is about 794 x 1123 pixels; with 600 x 500 pixels of room, PageWidth gives 600/794 = 75 %
    // and WholePage takes the smaller 500/1123 = 44 %. The cast drops the fraction, so rounding
    // never makes the page larger than the room.
    if (m_mode != ZoomMode::Percent) {
        const QSize room = m_scroll->viewport()->size() - QSize(16, 16);
        const qreal atFull = screenDpi / 25.4; // pixels per mm at 100 %
        qreal z = room.width() / (mm.width() * atFull);
        if (m_mode == ZoomMode::WholePage)
            z = std::min(z, room.height() / (mm.height() * atFull));
        m_zoom = std::clamp(int(z * 100), 10, 400);
    }
    // Pages count from 1 here and from 0 in the document. Zoom is applied as resolution, so the
    // page is drawn afresh rather than scaled: 75 % on a 96 dpi screen asks for 72 dpi.
    const QImage image = m_report->pageImage(m_page - 1, screenDpi * m_zoom / 100.0);
    m_label->setPixmap(QPixmap::fromImage(image));
    m_label->resize(image.size());
    setMessage(QStringLiteral("Σελίδα %1 από %2").arg(m_page).arg(pageCount()));
}

void ReportViewer::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void ReportViewer::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged(message);
}

void ReportViewer::print()
{
    // The event pumping in the loop below can deliver another click on the print button, so a
    // print already under way has to be refused here.
    if (!m_report || m_busy)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Cleared for each job: a cancel that arrived after the last check of an earlier job would
    // otherwise stop this one before its first page.
    m_cancel = false;
    setBusy(true);
    printer.setFullPage(true);
    printer.setDocName(m_report->options().documentName);
    QPainter painter;
    const int pages = m_report->pageCount();
    bool complete = false;
    if (painter.begin(&printer)) {
        complete = true;
        for (int i = 0; i < pages; ++i) {
            QApplication::processEvents(); // lets Cancel through
            // The flag is read before each page, so a page that has started is finished first. On
            // cancel, printer.abort() drops the job and `complete` goes false, which keeps
            // printed() from being emitted.
            if (m_cancel) {
                printer.abort();
                setMessage(QStringLiteral("Η εκτύπωση ακυρώθηκε."));
                complete = false;
                break;
            }
            // painter.begin() has already opened the first page; a newPage() for i = 0 would put a
            // blank sheet in front.
            if (i > 0)
                printer.newPage();
            setMessage(QStringLiteral("Εκτύπωση σελίδας %1 από %2").arg(i + 1).arg(pages));
            m_report->paintPage(painter, i, printer.logicalDpiX(), printer.logicalDpiY());
        }
        // end() stands first so that it runs even after a cancel; the other way round,
        // short-circuiting would skip it. A failing end() also counts as not printed.
        complete = painter.end() && complete;
    }
    setBusy(false);
    if (complete)
        emit printed();
}

// ---- TPrint_Template_Form ----

namespace {
// Adds the button at the end of the bar's layout, so the order of the calls in the constructor is
// the order on screen.
QToolButton *speedButton(QWidget *bar, QLayout *layout, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    layout->addWidget(b);
    return b;
}
} // namespace

TPrint_Template_Form::TPrint_Template_Form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("TPrint_Template_Form"));
    setWindowTitle(QStringLiteral("Προεπισκόπιση Εκτύπωσης"));
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlPreviewBar = new QWidget(this);
    pnlPreviewBar->setObjectName(QStringLiteral("pnlPreviewBar"));
    pnlPreviewBar->setFocusPolicy(Qt::StrongFocus);
    auto *bar = new QHBoxLayout(pnlPreviewBar);
    bar->setContentsMargins(4, 2, 4, 2);
    SB_PreviewPrint = speedButton(pnlPreviewBar, bar, "SB_PreviewPrint", QStringLiteral("🖶"), QStringLiteral("Εκτύπωση"));
    SB_PreviewWhole = speedButton(pnlPreviewBar, bar, "SB_PreviewWhole", QStringLiteral("▯"), QStringLiteral("Ολόκληρη Σελίδα"));
    SB_PreviewWidth = speedButton(pnlPreviewBar, bar, "SB_PreviewWidth", QStringLiteral("↔"), QStringLiteral("Μισή Σελίδα"));
    SB_Preview100Percent = speedButton(pnlPreviewBar, bar, "SB_Preview100Percent", QStringLiteral("100"), QStringLiteral("100 %"));
    for (QToolButton *b : {SB_PreviewWhole, SB_PreviewWidth, SB_Preview100Percent})
        b->setCheckable(true);
    ME_PreviewPercentage = new QLineEdit(pnlPreviewBar);
    ME_PreviewPercentage->setObjectName(QStringLiteral("ME_PreviewPercentage"));
    ME_PreviewPercentage->setMaximumWidth(70);
    // returnPressed comes only when the validator accepts the text. Six characters leave room for
    // what showState() writes, at most "400 %", and empty text is allowed too, which the return
    // handler turns into 100.
    ME_PreviewPercentage->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,6}")), ME_PreviewPercentage));
    bar->addWidget(ME_PreviewPercentage);
    SB_PreviewFirst = speedButton(pnlPreviewBar, bar, "SB_PreviewFirst", QStringLiteral("|◀"), QStringLiteral("Πρώτη Σελίδα"));
    SB_PreviewPrior = speedButton(pnlPreviewBar, bar, "SB_PreviewPrior", QStringLiteral("◀"), QStringLiteral("Προηγούμενη Σελίδα"));
    ME_PreviewPage = new QLineEdit(pnlPreviewBar);
    ME_PreviewPage->setObjectName(QStringLiteral("ME_PreviewPage"));
    ME_PreviewPage->setMaximumWidth(60);
    ME_PreviewPage->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), ME_PreviewPage));
    bar->addWidget(ME_PreviewPage);
    SB_PreviewNext = speedButton(pnlPreviewBar, bar, "SB_PreviewNext", QStringLiteral("▶"), QStringLiteral("Επόμενη Σελίδα"));
    SB_PreviewLast = speedButton(pnlPreviewBar, bar, "SB_PreviewLast", QStringLiteral("▶|"), QStringLiteral("Τελευταία Σελίδα"));
    bar->addStretch();
    SB_PreviewCancel = speedButton(pnlPreviewBar, bar, "SB_PreviewCancel", QStringLiteral("Ακύρωση"), QStringLiteral("Ακύρωση"));
    SB_PreviewCancel->setEnabled(false);
    auto *close = new QToolButton(pnlPreviewBar); // Esc
    close->setObjectName(QStringLiteral("close_btn"));
    close->hide();
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    layout->addWidget(pnlPreviewBar);

    ppViewer = new ReportViewer(this);
    layout->addWidget(ppViewer, 1);
    pnlStatusBar = new QLabel(this);
    pnlStatusBar->setObjectName(QStringLiteral("pnlStatusBar"));
    layout->addWidget(pnlStatusBar);

    connect(SB_PreviewPrint, &QToolButton::clicked, ppViewer, &ReportViewer::print);
    connect(SB_PreviewWhole, &QToolButton::clicked, this, [this] { zoomButton(ReportViewer::ZoomMode::WholePage, 0); });
    connect(SB_PreviewWidth, &QToolButton::clicked, this, [this] { zoomButton(ReportViewer::ZoomMode::PageWidth, 0); });
    connect(SB_Preview100Percent, &QToolButton::clicked, this, [this] { zoomButton(ReportViewer::ZoomMode::Percent, 100); });
    connect(SB_PreviewFirst, &QToolButton::clicked, ppViewer, &ReportViewer::firstPage);
    connect(SB_PreviewPrior, &QToolButton::clicked, ppViewer, &ReportViewer::priorPage);
    connect(SB_PreviewNext, &QToolButton::clicked, ppViewer, &ReportViewer::nextPage);
    connect(SB_PreviewLast, &QToolButton::clicked, ppViewer, &ReportViewer::lastPage);
    connect(SB_PreviewCancel, &QToolButton::clicked, ppViewer, &ReportViewer::cancel);
    connect(ME_PreviewPercentage, &QLineEdit::returnPressed, this, &TPrint_Template_Form::ME_PreviewPercentageReturn);
    connect(ME_PreviewPage, &QLineEdit::returnPressed, this, &TPrint_Template_Form::ME_PreviewPageReturn);
    connect(ppViewer, &ReportViewer::pageChanged, this, &TPrint_Template_Form::showState);
    connect(ppViewer, &ReportViewer::zoomChanged, this, &TPrint_Template_Form::showState);
    connect(ppViewer, &ReportViewer::messageChanged, pnlStatusBar, &QLabel::setText);
    // While printing, the two edit boxes are locked and Cancel is the control that opens up.
    // Cancel gets its own arrow cursor because, as a child of the bar, it would otherwise inherit
    // the wait cursor.
    connect(ppViewer, &ReportViewer::busyChanged, this, [this](bool busy) {
        ME_PreviewPage->setEnabled(!busy);
        ME_PreviewPercentage->setEnabled(!busy);
        SB_PreviewCancel->setEnabled(busy);
        for (QWidget *w : {pnlPreviewBar, static_cast<QWidget *>(ppViewer), static_cast<QWidget *>(pnlStatusBar)}) {
            if (busy)
                w->setCursor(Qt::WaitCursor);
            else
                w->unsetCursor();
        }
        if (busy)
            SB_PreviewCancel->setCursor(Qt::ArrowCursor);
        else
            QCursor::setPos(QCursor::pos()); // the new cursor shows at once
    });
}

// Gives the window its report; call it before showing. A null report brings an error box and
// leaves an empty viewer on page 0.
void TPrint_Template_Form::Prepare_MDI(report::ReportDocument *obj_ppReport, const QString &Win_Caption)
{
    if (!obj_ppReport) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Εκτύπωση..."), QStringLiteral("obj_ppReport = Nil."), QMessageBox::Ok, this);
        box.exec();
        ppViewer->setReport(nullptr);
        setWindowTitle(QStringLiteral("Εκτύπωση..."));
        return;
    }
    ppViewer->setReport(obj_ppReport);
    ppViewer->setZoomPercent(100);
    setWindowTitle(Win_Caption);
}

void TPrint_Template_Form::zoomButton(ReportViewer::ZoomMode mode, int percent)
{
    if (mode == ReportViewer::ZoomMode::Percent)
        ppViewer->setZoomPercent(percent);
    else
        ppViewer->setZoomMode(mode);
    // A click has already toggled the checkable button, so clicking the active one would leave it
    // unchecked. Setting all three states restores it, and raises no loop, since the handlers
    // listen to clicked and not to toggled.
    SB_PreviewWhole->setChecked(mode == ReportViewer::ZoomMode::WholePage);
    SB_PreviewWidth->setChecked(mode == ReportViewer::ZoomMode::PageWidth);
    SB_Preview100Percent->setChecked(mode == ReportViewer::ZoomMode::Percent && percent == 100);
    pnlPreviewBar->setFocus();
}

void TPrint_Template_Form::ME_PreviewPercentageReturn()
{
    // "75 %" loses its sign and blanks and gives 75. Text that is no whole number, such as "12.5",
    // gives 100, while 5 is raised to 10 by setZoomPercent().
    QString text = ME_PreviewPercentage->text();
    text.remove(u'%');
    bool ok = false;
    int percent = text.trimmed().toInt(&ok);
    if (!ok)
        percent = 100;
    ppViewer->setZoomPercent(percent);
    for (QToolButton *b : {SB_PreviewWhole, SB_PreviewWidth, SB_Preview100Percent})
        b->setChecked(false);
    showState();
}

void TPrint_Template_Form::ME_PreviewPageReturn()
{
    bool ok = false;
    const int page = ME_PreviewPage->text().trimmed().toInt(&ok);
    if (ok)
        ppViewer->gotoPage(page);
    // Needed even when the page stays the same: typing 99 on the last page of 5 emits no
    // pageChanged, and the box would keep showing 99.
    showState();
}

void TPrint_Template_Form::showState()
{
    ME_PreviewPage->setText(QString::number(ppViewer->page()));
    ME_PreviewPercentage->setText(QStringLiteral("%1 %").arg(ppViewer->zoomPercent()));
}

void TPrint_Template_Form::closeEvent(QCloseEvent *event)
{
    // Calling an empty std::function throws, and the hook is optional. It runs before the base
    // class handles the close.
    if (onClosed)
        onClosed();
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TPrint_Template_Form);

} // namespace kovira
