// The print preview window: a report's pages with zoom and page navigation.
#include "reports/model/ReportDocument.h"
#include "reports/ui/TPrint_Template_Form.h"
#include "tests/support/ModalDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

using namespace kovira;
using namespace kovira::report;

namespace {
// Five pages of 100 mm with two 40 mm rows each.
ReportDocument fivePages()
{
    // The margins leave 90 mm of height. Two rows take 80 and a third would need 120, so ten rows
    // fill five pages.
    ReportTemplate t;
    ReportTemplate::parse(R"({"page":{"size":[100,100],"margins":[5,5,5,5]},"bands":[
        {"type":"detail","height":40,"objects":[{"type":"field","field":"n","w":50,"h":10}]}]})", &t);
    QList<QVariantMap> rows;
    for (int i = 0; i < 10; ++i)
        rows.append({{QStringLiteral("n"), i}});
    return ReportDocument(t, ReportData{ReportTable::fromMaps(rows), {}});
}
} // namespace

// Each test hands a report to Prepare_MDI first, then works the window through its buttons, boxes
// and keys, and compares the viewer's state with the text shown.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void nullReportShowsTheErrorAndAnEmptyWindow()
    {
        auto *form = new TPrint_Template_Form;
        QString seen;
        // The driver must be in place before Prepare_MDI, since a modal message box holds up the
        // call until something accepts it.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen = box->text();
                box->accept();
            }
        });
        form->Prepare_MDI(nullptr, QStringLiteral("Ετικέτες"));
        QCOMPARE(seen, QStringLiteral("obj_ppReport = Nil."));
        // The caption passed in is not used when there is no report; the window keeps its general
        // title.
        QCOMPARE(form->windowTitle(), QStringLiteral("Εκτύπωση..."));
        // Pages count from 1, so 0 stands for no page at all.
        QCOMPARE(form->ppViewer->page(), 0);
        delete form;
    }

    void pageNavigationAndThePageBox()
    {
        // The form is given the report's address, so the report is declared first and destroyed
        // last.
        ReportDocument doc = fivePages();
        TPrint_Template_Form form;
        form.Prepare_MDI(&doc, QStringLiteral("Λίστα πελατών"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Λίστα πελατών"));
        QCOMPARE(form.ppViewer->pageCount(), 5);
        QCOMPARE(form.ME_PreviewPage->text(), QStringLiteral("1"));
        QCOMPARE(form.ME_PreviewPercentage->text(), QStringLiteral("100 %"));
        form.SB_PreviewNext->click();
        QCOMPARE(form.ME_PreviewPage->text(), QStringLiteral("2"));
        form.SB_PreviewLast->click();
        QCOMPARE(form.ppViewer->page(), 5);
        form.SB_PreviewNext->click(); // stays on the last page
        QCOMPARE(form.ppViewer->page(), 5);
        form.SB_PreviewPrior->click();
        QCOMPARE(form.ppViewer->page(), 4);
        form.SB_PreviewFirst->click();
        QCOMPARE(form.ppViewer->page(), 1);
        form.ME_PreviewPage->setText(QStringLiteral("3"));
        // Return is what commits the typed page; setting the text only fills the box.
        QTest::keyClick(form.ME_PreviewPage, Qt::Key_Return);
        QCOMPARE(form.ppViewer->page(), 3);
        form.ME_PreviewPage->setText(QStringLiteral("99"));
        QTest::keyClick(form.ME_PreviewPage, Qt::Key_Return);
        // 99 is beyond the end and is brought back to the last page, 5.
        QCOMPARE(form.ppViewer->page(), 5);
        QCOMPARE(form.pnlStatusBar->text(), QStringLiteral("Σελίδα 5 από 5"));
    }

    void zoomBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("zoom");
        QTest::newRow("a number") << "150 %" << 150;
        // Text with no number in it gives 100 and not an error.
        QTest::newRow("not a number") << "abc %" << 100;
        QTest::newRow("bare digits") << "75" << 75;
        // The largest zoom is 400 per cent, and higher entries are cut to it.
        QTest::newRow("beyond the largest") << "999 %" << 400;
    }
    void zoomBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, zoom);
        ReportDocument doc = fivePages();
        TPrint_Template_Form form;
        form.Prepare_MDI(&doc, QStringLiteral("x"));
        // Starting from whole-page mode shows that a typed zoom also switches that mode off.
        form.SB_PreviewWhole->click();
        QVERIFY(form.SB_PreviewWhole->isChecked());
        form.ME_PreviewPercentage->setText(typed);
        QTest::keyClick(form.ME_PreviewPercentage, Qt::Key_Return);
        QCOMPARE(form.ppViewer->zoomPercent(), zoom);
        // The box is rewritten in its standard form, so a typed 75 becomes "75 %".
        QCOMPARE(form.ME_PreviewPercentage->text(), QStringLiteral("%1 %").arg(zoom));
        QVERIFY(!form.SB_PreviewWhole->isChecked());
        // The page image follows the zoom: 100 mm at the screen's resolution.
        const qreal dpi = form.ppViewer->logicalDpiX();
        // At 96 dpi and 150 per cent, for example, 100 x 96 x 1.5 / 25.4 rounds to 567 pixels.
        QCOMPARE(form.ppViewer->pageLabel()->pixmap().width(), qRound(100 * dpi * zoom / 100.0 / 25.4));
    }

    void escClosesAndTheCloseHookRuns()
    {
        ReportDocument doc = fivePages();
        auto *form = new TPrint_Template_Form;
        // The form is still read after closing and deleted by hand below, so closing must not
        // delete it.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        bool closed = false;
        // The hook writes to a local variable, so the form must not outlive this test.
        form->onClosed = [&] { closed = true; };
        form->Prepare_MDI(&doc, QStringLiteral("x"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(closed);
        QVERIFY(!form->isVisible());
        delete form;
    }
};

// The widgets need the application object that this macro creates, and the moc include must follow
// the class it describes.
QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
