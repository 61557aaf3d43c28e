#pragma once

#include "core/ui/frame/ModuleForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QWidget;

namespace kovira::report {
class ReportDocument;
}

namespace kovira {

// The page viewer: one page of a report at a zoom, with a message.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { Percent, WholePage, PageWidth };
    explicit ReportViewer(QWidget *parent = nullptr);

    void setReport(report::ReportDocument *report); // null: empty viewer
    report::ReportDocument *report() const { return m_report; }
    int pageCount() const;
    int page() const { return m_page; } // 1-based, 0 without a report
    void gotoPage(int page);            // clamped to the report's pages
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }
    void setZoomPercent(int percent); // 10..400
    void setZoomMode(ZoomMode mode);
    int zoomPercent() const { return m_zoom; }
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    // Prints every page through the system print dialog; Cancel on the toolbar stops it.
    void print();
    void cancel() { m_cancel = true; }
    QLabel *pageLabel() const { return m_label; }

signals:
    void pageChanged(int page);
    void zoomChanged(int percent);
    void busyChanged(bool busy);
    void messageChanged(const QString &message);
    // Every page went to the printer.
    void printed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void setBusy(bool busy);
    void setMessage(const QString &message);

    QPointer<QScrollArea> m_scroll;
    QLabel *m_label = nullptr;
    report::ReportDocument *m_report = nullptr;
    int m_page = 0;
    int m_zoom = 100;
    ZoomMode m_mode = ZoomMode::Percent;
    bool m_busy = false;
    bool m_cancel = false;
    QString m_message;
};

// "Προεπισκόπιση Εκτύπωσης": a report before it is printed, with zoom and page navigation.
// The report stays the caller's.
class TPrint_Template_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TPrint_Template_Form(QWidget *parent = nullptr);
    void Prepare_MDI(report::ReportDocument *obj_ppReport, const QString &Win_Caption);

    ReportViewer *ppViewer = nullptr;
    QWidget *pnlPreviewBar = nullptr;
    QToolButton *SB_PreviewPrint = nullptr, *SB_PreviewWhole = nullptr, *SB_PreviewWidth = nullptr,
                *SB_Preview100Percent = nullptr, *SB_PreviewFirst = nullptr, *SB_PreviewPrior = nullptr,
                *SB_PreviewNext = nullptr, *SB_PreviewLast = nullptr, *SB_PreviewCancel = nullptr;
    QLineEdit *ME_PreviewPercentage = nullptr, *ME_PreviewPage = nullptr;
    QLabel *pnlStatusBar = nullptr;

    // A caller's hook run when the window closes (re-enabling a dataset's controls).
    std::function<void()> onClosed;

public slots:
    void ME_PreviewPercentageReturn();
    void ME_PreviewPageReturn();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void zoomButton(ReportViewer::ZoomMode mode, int percent);
    void showState();
};

} // namespace kovira
