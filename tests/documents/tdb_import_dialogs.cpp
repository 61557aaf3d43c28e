// The line import dialogs in their windows, on the engine under test: the barcode dialog's
// scan field and its check label, the staged list review and its openers, the spreadsheet
// dialog with a good and a corrupt file, and the optical matrix's cell rules. Each dialog
// is photographed into KOVIRA_TEST_SHOTS when that folder is given.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "documents/procedures/imports/LineImports.h"
#include "documents/ui/imports/ImportDialogs.h"
#include "documents/ui/imports/TBarcodes4Voucher_form.h"
#include "documents/ui/imports/Tvoucher_grid_form.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include "tests/support/Fixtures.h"

using namespace kovira;

namespace {

// Runs the dialogs as real widgets over a database that init() prepares again for each test, and
// judges them by their widgets, their return values and the staged rows left in the database. No
// message box opens: a recording handler adds the text to messages() and gives back answer(). Both
// are function statics that outlive a test, so init() resets them and cleanup() puts the former
// handler back. Where an opener shows its own window, a ModalDriver holding the click to make is
// set up before the call.
QStringList &messages()
{
    static QStringList m;
    return m;
}
int &answer()
{
    static int a = mrYes;
    return a;
}
// Keeps the main text and drops the other arguments, so tests compare that text alone. Every
// question gets the same answer until a test changes answer().
int recordMessage(const QString &, const QString &bigText, const QString &, bool, bool, bool, const QString &)
{
    messages() << bigText;
    return answer();
}

void shoot(QWidget &w, const char *name)
{
    const QString folder = qEnvironmentVariable("KOVIRA_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    // An explicit resize, even to the present size, marks the size as set, so show() does not
    // replace it with the size hint.
    w.resize(w.size());
    w.show();
    // Lets the pending layout and paint events run before the window is grabbed. The engine's name
    // in the file name keeps one engine's pictures from overwriting another's.
    QCoreApplication::processEvents();
    w.grab().save(QDir(folder).filePath(QStringLiteral("h45-%1-%2.png").arg(QString::fromLatin1(name), test::engineName())));
}

} // namespace

class TestImportDialogs : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    Session m_session;
    std::unique_ptr<QTemporaryDir> m_folder;
    MessageBoxHandler m_previous = nullptr;

    QString barcodeOf(qint64 product)
    {
        return f.db().scalar(QStringLiteral("SELECT Product_BarCode FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), product}}).toString();
    }
    // Counts for f.a.user, the user the tests stage lines under. In the spreadsheet test a fetched
    // column of the same name hides it, hence this->staged() there.
    int staged() { return docs::stagedCount(f.db(), f.a.user); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        m_session = Session();
        f.fill(m_session);
        // The column layout test copies this session and changes only the name, so the name alone
        // has to separate the two users' layouts.
        m_session.Username = QStringLiteral("admin_A");
        m_folder = std::make_unique<QTemporaryDir>();
        // The folder is new for each test, so a layout or scan file kept there by one test cannot
        // be found by the next. Its Uses subfolder has to be made again for the same reason.
        Workstation::setFolder(m_folder->path());
        QDir(m_folder->path()).mkpath(QStringLiteral("Uses"));
        messages().clear();
        answer() = mrYes;
        m_previous = setMessageBoxHandler(&recordMessage);
    }
    void cleanup() { setMessageBoxHandler(m_previous); }

    // The second row is the first barcode without its last digit: it must be refused, which shows
    // that the whole code is matched and not its beginning.
    void theScanFieldChecksEachBarcode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("lines");
        QTest::newRow("a product's barcode") << "520001001" << "ΥΠΑΡΧΕΙ" << 1;
        QTest::newRow("the prefix of three") << "52000100" << "ΔΕΝ ΥΠΑΡΧΕΙ" << 0;
        QTest::newRow("nothing") << "" << "" << 0;
    }
    void theScanFieldChecksEachBarcode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(int, lines);
        TBarcodes4Voucher_form dialog(f.db(), m_session);
        dialog.show();
        dialog.barcode_edit->setText(typed);
        // setText() sends no key event, so Return is the only key the field receives and has to
        // start the check by itself.
        QTest::keyClick(dialog.barcode_edit, Qt::Key_Return);
        QCOMPARE(dialog.BarcodeCheck_label->text(), label);
        QCOMPARE(dialog.scanModel()->lines().size(), lines);
        // The field is emptied after a refused code as well, ready for the next scan.
        QVERIFY(dialog.barcode_edit->text().isEmpty());
        if (lines) {
            QCOMPARE(dialog.total_edit->text().isEmpty(), false);
            shoot(dialog, "barcodes");
        }
    }

    void savedScansAreOfferedWhenTheDialogOpens()
    {
        {
            TBarcodes4Voucher_form first(f.db(), m_session);
            first.show();
            first.barcode_edit->setText(barcodeOf(f.p2));
            QTest::keyClick(first.barcode_edit, Qt::Key_Return);
        }
        // The first dialog is already destroyed here, so the second can know the scan only from
        // what was saved. Clearing the list leaves just the question asked on opening, which the
        // handler answers with Yes.
        messages().clear();
        TBarcodes4Voucher_form again(f.db(), m_session);
        again.show();
        QCOMPARE(messages(), QStringList{QStringLiteral("Χρησιμοποίηση παλαιών barcodes ;")});
        QCOMPARE(again.barcodes->toPlainText(), barcodeOf(f.p2));
    }

    void theStagedListIsReviewedAndEmptied()
    {
        for (qint64 p : {f.p1, f.p3})
            proc::InsertImportProductToVoucher(f.db(), {.User_ID = f.a.user, .Product_ID = p, .Product_Quantity = 3.0});
        TImportProductsToVoucherFill_Form form(f.db(), m_session);
        form.init();
        QCOMPARE(form.rowCount(), 2);
        form.setImportAllowed(false);
        form.show();
        // Checked after show(), because isVisible() is false for every child of a window not yet
        // shown and the test would then prove nothing.
        QVERIFY(!form.refresh_btn->isVisible());
        shoot(form, "staged-list");
        form.deleteAll_btn->click();
        QCOMPARE(messages().last(), docs::deleteAllQuestion());
        QCOMPARE(form.rowCount(), 0);
        QCOMPARE(staged(), 0);
    }

    void theOpenerSaysWhenNothingIsImported()
    {
        launch::OpenContext ctx;
        docs::SharedOpeners openers(f.db(), m_session, ctx);
        proc::InsertImportProductToVoucher(f.db(), {.User_ID = f.a.user, .Product_ID = f.p1, .Product_Quantity = 1.0});
        {
            // The driver must exist before the opener is called, since the call returns only when
            // the review is closed. The block ends its life, so close_btn is not clicked in the
            // second review.
            test::ModalDriver driver([](QWidget *w) { test::ModalDriver::click(w, QStringLiteral("close_btn")); });
            QCOMPARE(openers.ShowImportProductsToVoucherFill(true), -1);
        }
        QCOMPARE(messages(), QStringList{docs::noImportText()});
        QCOMPARE(staged(), 1); // a review closed without importing keeps the list
        test::ModalDriver importer([](QWidget *w) { test::ModalDriver::click(w, QStringLiteral("refresh_btn")); });
        // The line left staged by the closed review is imported now: 1 reports the import, where
        // -1 reported a review closed without one.
        QCOMPARE(openers.ShowImportProductsToVoucherFill(true), 1);
        QCOMPARE(f.productLines(QStringLiteral("host/1")), 1);
    }

    void aSpreadsheetIsLoadedOrRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("staged");
        QTest::newRow("xlsx") << "invoice_lines.xlsx" << true << 3;
        QTest::newRow("xls") << "invoice_lines.xls" << true << 3;
        QTest::newRow("corrupt") << "corrupt.xlsx" << false << 0;
    }
    void aSpreadsheetIsLoadedOrRefused()
    {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        QFETCH(int, staged);
        // An earlier list is cleared after the warning.
        proc::InsertImportProductToVoucher(f.db(), {.User_ID = f.a.user, .Product_ID = f.p1, .Product_Quantity = 1.0});
        answer() = mrOk;
        TImportDrasmereProductsTimologio_Form form(f.db(), m_session);
        QCOMPARE(form.loadFile(kovira::test::fixture(QStringLiteral("documents/")) + file), loads);
        QCOMPARE(form.select_btn->isEnabled(), loads);
        if (!loads) {
            QCOMPARE(messages().size(), 1);
            QVERIFY(messages().first().contains(file));
            // The refused file leaves the line staged above in place, so the count is 1 and not 0.
            QCOMPARE(this->staged(), 1);
            return;
        }
        QCOMPARE(form.sheet_view->rowCount(), 4);
        QCOMPARE(form.sheet_view->item(1, 6)->text(), QStringLiteral("1.234,5"));
        shoot(form, "spreadsheet");
        form.selectClick();
        QCOMPARE(form.result(), 1);
        // One line was staged before and the sheet brings three; a count of 3 and not 4 shows that
        // the old list was replaced.
        QCOMPARE(this->staged(), staged);
        QCOMPARE(messages().first(), docs::stagedNotEmptyWarning());
    }

    void theMatrixKeepsItsCellRules()
    {
        Tvoucher_grid_form form(f.db(), m_session);
        form.prepare();
        QCOMPARE(form.rowCount(), 1);
        // Setting the item's text stands for the user's edit: the negative quantity is turned to 0
        // and reported.
        form.vouchersProducts_Grid->item(0, Tvoucher_grid_form::Quantity)->setText(QStringLiteral("-3"));
        QCOMPARE(form.row(0).quantity, 0);
        QCOMPARE(messages(), QStringList{docs::OpticalMatrix::negativeQuantityText()});
        // The picker is replaced by one returning 0, which counts as no choice and brings the
        // message.
        form.pickManufacturerType = [](int) -> qint64 { return 0; };
        form.chooseManufacturerType(0);
        QCOMPARE(messages().last(), QStringLiteral("Δεν έχετε διαλέξει Τύπο Κατασκευαστή"));
        form.appendRow();
        // The decimal comma is read, and the minus sign is kept here, unlike in the quantity.
        form.vouchersProducts_Grid->item(1, Tvoucher_grid_form::Sphere)->setText(QStringLiteral("-1,25"));
        QCOMPARE(form.row(1).sphere, -1.25);
        shoot(form, "matrix");
        // Two rows exist, one from prepare() and one appended, so two deletions empty the matrix
        // and the insertion is refused.
        form.deleteRow();
        form.deleteRow();
        QCOMPARE(form.rowCount(), 0);
        QVERIFY(!form.insertClick());
        QCOMPARE(messages().last(), docs::OpticalMatrix::noRowsText());
    }

    // The matrix's columns as the user left them: hidden in "Διαμόρφωση", moved and widened,
    // stored by the insertion and restored when the matrix opens again; another user's
    // file is not read.
    void theMatrixKeepsItsColumnLayout()
    {
        const int sphereWidth = 131;
        {
            Tvoucher_grid_form form(f.db(), m_session);
            form.prepare();
            QHeaderView *h = form.vouchersProducts_Grid->horizontalHeader();
            form.columnChooserShown = [](QDialog &chooser) {
                auto *list = chooser.findChild<QListWidget *>(QStringLiteral("Columns_list"));
                // A failing QVERIFY returns from the lambda only; the test itself goes on to the
                // check of the hidden column.
                QVERIFY(list);
                list->item(Tvoucher_grid_form::Wholesale)->setCheckState(Qt::Unchecked);
            };
            form.showColumnChooser();
            QVERIFY(form.vouchersProducts_Grid->isColumnHidden(Tvoucher_grid_form::Wholesale));
            // moveSection() takes visual positions, so the logical column is translated first.
            // Quantity going to 0 pushes Category to position 1, which is checked after reopening.
            h->moveSection(h->visualIndex(Tvoucher_grid_form::Quantity), 0);
            h->resizeSection(Tvoucher_grid_form::Sphere, sphereWidth);
            form.deleteRow();
            QVERIFY(!form.insertClick()); // no rows: refused, the layout stored all the same
        }
        Tvoucher_grid_form again(f.db(), m_session);
        again.prepare();
        QHeaderView *h = again.vouchersProducts_Grid->horizontalHeader();
        QVERIFY(again.vouchersProducts_Grid->isColumnHidden(Tvoucher_grid_form::Wholesale));
        QVERIFY(!again.vouchersProducts_Grid->isColumnHidden(Tvoucher_grid_form::Retail));
        QCOMPARE(h->visualIndex(Tvoucher_grid_form::Quantity), 0);
        QCOMPARE(h->logicalIndex(1), int(Tvoucher_grid_form::Category));
        QCOMPARE(h->sectionSize(Tvoucher_grid_form::Sphere), sphereWidth);

        Session other = m_session;
        other.Username = QStringLiteral("admin_B");
        Tvoucher_grid_form theirs(f.db(), other);
        theirs.prepare();
        // With no layout of its own, this user's matrix shows the column, and Quantity stands at
        // its logical place.
        QVERIFY(!theirs.vouchersProducts_Grid->isColumnHidden(Tvoucher_grid_form::Wholesale));
        QCOMPARE(theirs.vouchersProducts_Grid->horizontalHeader()->visualIndex(Tvoucher_grid_form::Quantity), int(Tvoucher_grid_form::Quantity));
    }

    void anInvoiceWithoutItsLayoutStaysOnTheFirstPage()
    {
        TImportUlvarProductsTimologio_Form form(f.db(), m_session, kovira::test::fixture(QStringLiteral("documents/supplier_invoice.txt")));
        QVERIFY(!form.chooseSupplier(0));
        // The refusal is a single message, and no line of the invoice reaches the staged list.
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().first().contains(QStringLiteral("SAFILO HELLAS")));
        QCOMPARE(staged(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestImportDialogs)
#include "tdb_import_dialogs.moc"
