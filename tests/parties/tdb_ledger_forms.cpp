// The movements browser and the party statement as their openers leave them for a party,
// the type list kept by id, the row menus, the prints to PDF read back and screenshots.
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "parties/ui/LedgerForms.h"
#include "reports/model/ReportDocument.h"
#include "tests/parties/MovementFixture.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::docs;
using namespace kovira::test;

namespace {

// Texts of the messages raised during a test, in order. Two sources feed it: recordBox for the
// message boxes and the inform callback that World hands to the openers. It is global because a
// handler passed as a plain function has no object to write to.
QStringList g_boxes;
// Stands in for the message box, so no dialog waits for a user. Answering mrYes to everything
// means that a confirmation, such as the one before a delete, lets the action go ahead.
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}

// Runs pdftotext on the file and returns what it writes to standard output, which the "-" argument
// selects. "-layout" keeps the columns of the page in place. A program that does not start, or
// that runs past 30 seconds, gives an empty string, so the text checks of the caller then fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString shotsFolder() { return qEnvironmentVariableIsSet("KOVIRA_SHOTS") ? qEnvironmentVariable("KOVIRA_SHOTS") : QDir::tempPath(); }

} // namespace

// Each test builds its own World, opens a form through SharedOpeners and then drives it by looking
// up child widgets by object name. Renaming a widget in a form therefore breaks these tests at run
// time, not at compile time. The expected figures all come from the three movements stored in
// World: a charge of 100, a receipt of 30 and a document of 50.
class LedgerFormsTest : public QObject {
    Q_OBJECT

    struct World {
        // Members are destroyed in reverse order, so the fixture with its database goes last,
        // after the openers and the window that were built over it.
        MovementFixture f;
        QMainWindow window;
        QMdiArea *mdi = new QMdiArea(&window);
        std::unique_ptr<SharedOpeners> openers;
        // The factories registered in the constructor fill these two pointers when an opener
        // creates a form. They turn null when the form is deleted, and a later form of the same
        // class replaces the earlier one here.
        QPointer<TCustomersTransactions_edit_form> browser;
        QPointer<TReport_CustomerVouchers_Form> statement;
        QStringList opened;
        qint64 doc = 0, otherCode = 0;

        World()
        {
            // Has to run first: the shops, codes, date and customer used below are read from the
            // fixture.
            f.setUpMovements();
            // Both lists, the one for viewing and the one for reports, get the same two shops,
            // written as "shop1,shop2".
            f.session.User_Shops2See_Ids = f.session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
            window.setCentralWidget(mdi);
            window.resize(1200, 800);
            // Replaces the registered factory with one that builds the real form on the test
            // database and keeps a pointer to it. The lambda captures this World, so forms may be
            // opened only while it is alive; the next World registers its own.
            FormRegistry::global().replace(QStringLiteral("TCustomersTransactions_edit_form"), [this](QWidget *parent) -> QWidget * {
                browser = new TCustomersTransactions_edit_form(f.db(), f.session, parent);
                return browser;
            });
            FormRegistry::global().replace(QStringLiteral("TReport_CustomerVouchers_Form"), [this](QWidget *parent) -> QWidget * {
                statement = new TReport_CustomerVouchers_Form(f.db(), f.session, parent);
                return statement;
            });
            launch::OpenContext ctx;
            ctx.mdi = mdi;
            ctx.mainWindow = &window;
            ctx.inform = [](const QString &t) { g_boxes << t; };
            openers = std::make_unique<SharedOpeners>(f.db(), f.session, ctx);
            SharedOpeners::setInstance(openers.get());
            // The launchers are the main window's: here the calls are recorded.
            LedgerServices::global().document = [this](qint64 id, int type, QObject *, bool edit) {
                opened << QStringLiteral("%1 document %2 of %3").arg(edit ? QStringLiteral("edit") : QStringLiteral("show")).arg(id).arg(type);
            };
            // Two document types: the fixture's sales code and a second one created here, whose id
            // is kept in otherCode. Both get the same description, so the type list shows two
            // equal texts that only the id tells apart.
            for (const char *code : {"ΤΔΑ", "ΤΔΒ"}) {
                const qint64 id = QString::fromUtf8(code) == QStringLiteral("ΤΔΑ") ? f.salesCode : f.voucherCode(1, QStringLiteral("ΤΔΒ"), f.stockOut, f.saleKind);
                f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_shortcut = :s, vouchercode_description = 'Τιμολόγιο', vouchercode_order = :o"
                                           " WHERE vouchercode_id = :v"),
                            {{QStringLiteral("s"), QString::fromUtf8(code)}, {QStringLiteral("o"), id}, {QStringLiteral("v"), id}});
                if (id != f.salesCode)
                    otherCode = id;
            }
            // A receipt and a charge stored as the movement form stores them, and a document.
            doc = PostingFixture::postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("50"), QStringLiteral("0"),
                                             f.date, QVariant(QStringLiteral("12")));
            // One line of 10 pieces at 5, which makes the 50 of the header. Its description is
            // what the details print is searched for.
            f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                                       " voucherdetail_productdescription, voucherdetail_quantity, voucherdetail_productprice, voucherdetail_netvalue,"
                                       " voucherdetail_finalPrice) VALUES (:v, :p, 'P1', 'Βίδες', 10, 5, 50, 50)"),
                        {{QStringLiteral("v"), doc}, {QStringLiteral("p"), f.product1}});
            // Dated 40 days before the others, so it shows only when no start date cuts it off,
            // and turns into the opening balance when one does.
            parties::MovementInput early = f.input(f.charge, QStringLiteral("100"));
            early.date = f.date.addDays(-40);
            f.store(early);
            f.store(f.input(f.receipt, QStringLiteral("30")));
            // The movement that belongs to the document. The voucher id is what marks it as a
            // document's row, as against the charge and the receipt, which are direct ones.
            f.db().exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                                       " CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                                       " CustomerTransaction_Voucher_ID, CustomerTransaction_NetValue, CustomerTransaction_TotalValue,"
                                       " CustomerTransaction_XrewshValue, CustomerTransaction_time)"
                                       " VALUES (:c, :d, :p, 1, :k, :s, :v, 50, 50, 50, '23:00:00')"),
                        {{QStringLiteral("c"), f.co.company}, {QStringLiteral("d"), f.date}, {QStringLiteral("p"), f.customer},
                         {QStringLiteral("k"), f.saleKind}, {QStringLiteral("s"), f.co.storage1}, {QStringLiteral("v"), doc}});
        }
        // The body runs before the members are destroyed, so the shared instance is cleared while
        // the openers object still exists.
        ~World() { SharedOpeners::setInstance(nullptr); }
    };

    // Exports the report to the temporary folder and reads the text back. The engine name is part
    // of the file name, so runs on different engines do not overwrite each other. A failed export
    // is logged with its reason, and the checks on the text are left to the caller.
    static QString pdfOf(report::ReportDocument &doc, const QString &name)
    {
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2.pdf").arg(name, engineName()));
        QString why;
        if (!doc.exportPdf(path, &why))
            qWarning() << why;
        return pdfText(path);
    }

private slots:
    void initTestCase() { setMessageBoxHandler(recordBox); }
    // Qt Test calls this before each test function, so g_boxes.value(0) is the first message of
    // the current test.
    void init() { g_boxes.clear(); }

    // From a card: the browser lists every movement of the party, both dates emptied.
    void browserOpenedForAParty()
    {
        World w;
        w.openers->OpenCustomerTransactions(int(w.f.customer), QStringLiteral("Λ0001"), QStringLiteral("Παπαδόπουλος"));
        TCustomersTransactions_edit_form *form = w.browser;
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Διαχείριση Κινήσεων Πελατών"));
        QCOMPARE(form->customerType(), 1);
        QCOMPARE(form->var_Customer_ID, w.f.customer);
        for (const char *name : {"TransactionDate1", "TransactionDate2"}) {
            auto *d = form->findChild<QDateEdit *>(QLatin1String(name));
            QCOMPARE(d->date(), d->minimumDate()); // shown empty
        }
        // The charge, the receipt and the document. The charge is 40 days older, so a date range
        // left in the filters could drop it.
        QCOMPARE(form->grid()->model()->rowCount(), 3);
        QCOMPARE(form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->currentIndex(), 1);
        QVERIFY(g_boxes.isEmpty());

        // The Hidden_Refresh_btn convention: a movement written elsewhere shows after its click.
        w.f.store(w.f.input(w.f.receipt, QStringLiteral("5")));
        // The receipt of 5 was written straight to the database and the form was not told, so only
        // the click brings the count from 3 to 4.
        form->findChild<QPushButton *>(QStringLiteral("Hidden_Refresh_btn"))->click();
        QCOMPARE(form->grid()->model()->rowCount(), 4);

        // From the menu: today's movements of the default storage only, here none.
        w.openers->OpenSupplierTransactions(0, {}, {});
        // Read through w.browser, since form still points to the customers' browser opened first.
        QCOMPARE(w.browser->customerType(), 2);
        w.browser->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(g_boxes.value(0), QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
    }

    // The menu of a document's row has edit and delete off; a direct one follows the rights.
    void browserRowMenu()
    {
        World w;
        // Granted before the form is opened, and checked on the form below. Without both rights
        // the direct row would have its actions off too, and the two kinds of row could not be
        // told apart.
        grantFormRights(w.f.db(), w.f.co.user, QStringLiteral("CustomersTransactions_Edit_Form"), {QStringLiteral("Store"), QStringLiteral("Delete")});
        w.openers->OpenCustomerTransactions(int(w.f.customer), QStringLiteral("Λ0001"), QStringLiteral("Παπαδόπουλος"));
        TCustomersTransactions_edit_form *form = w.browser;
        QVERIFY(form->rights().Security_Delete && form->rights().Security_Store);
        int documentRow = -1, directRow = -1;
        // The conditional picks which variable receives the row number: a voucher id other than
        // zero means a document. The last match wins, so of the two direct rows the later one is
        // kept.
        for (int r = 0; r < form->grid()->model()->rowCount(); ++r)
            (form->grid()->value(r, QStringLiteral("CustomerTransaction_Voucher_ID")).toLongLong() ? documentRow : directRow) = r;
        for (const auto &[row, enabled] : {std::pair{documentRow, false}, std::pair{directRow, true}}) {
            // Focus is set before the menu is built, because rowMenu takes no row and works on the
            // focused one. The caller owns the menu it returns.
            form->grid()->setFocusedRow(row);
            std::unique_ptr<QMenu> menu(form->rowMenu());
            QVERIFY(menu);
            QCOMPARE(menu->findChild<QAction *>(QStringLiteral("Edit_btn"))->isEnabled(), enabled);
            QCOMPARE(menu->findChild<QAction *>(QStringLiteral("Delete_btn"))->isEnabled(), enabled);
            QCOMPARE(menu->findChild<QAction *>(QStringLiteral("Customer_btn"))->text(), QStringLiteral("Καρτέλα Πελάτη"));
        }
        // The delete from the menu: asked, logged, deleted, searched again.
        form->grid()->setFocusedRow(directRow);
        std::unique_ptr<QMenu> menu(form->rowMenu());
        menu->findChild<QAction *>(QStringLiteral("Delete_btn"))->trigger();
        QCOMPARE(g_boxes.value(0), parties::deleteQuestion());
        // recordBox answered yes, so one of the three movements is gone and the grid has already
        // been searched again.
        QCOMPARE(form->grid()->model()->rowCount(), 2);
    }

    // The statement from a card: the party loaded, computed at once, types kept by id.
    void statementOpenedForAParty()
    {
        World w;
        w.openers->OpenCustomerVoucherCard(int(w.f.customer));
        TReport_CustomerVouchers_Form *form = w.statement;
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral(" Καρτέλα πελάτη"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("code1"))->text(), QStringLiteral("Λ0001"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("name"))->text(), QStringLiteral("Παπαδόπουλος"));
        QCOMPARE(form->rows().rowCount(), 3);
        // Balance runs from row to row, so the last of the three holds 100 - 30 + 50 = 120.
        QCOMPARE(Money::fromVariant(form->rows().value(2, QStringLiteral("Balance"))), Money(120));

        // Two types of one description: ticking the second sends the second's id.
        auto *list = form->findChild<QListWidget *>(QStringLiteral("VoucherCodes_list"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), list->item(1)->text());
        list->item(1)->setCheckState(Qt::Checked);
        // The string is the ids joined by commas with one blank at the end, hence the added space.
        QCOMPARE(form->VoucherCodes_String, QString::number(w.otherCode) + u' ');
        // Ticking changes only the string; the rows are computed again on this click. The charge
        // and the receipt stay, as they belong to no document type.
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(form->rows().rowCount(), 2); // the document of the first type is left out
        list->item(0)->setCheckState(Qt::Checked);
        // Ids follow the order of the list, not of the ticking: the second item was ticked first
        // and still comes second.
        QCOMPARE(form->VoucherCodes_String, QStringLiteral("%1,%2 ").arg(w.f.salesCode).arg(w.otherCode));
        form->findChild<QPushButton *>(QStringLiteral("DeSelectAll"))->click();
        QVERIFY(form->VoucherCodes_String.isEmpty());

        // "Προβολή" of a document row goes to the launchers; without a party a message.
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        for (int r = 0; r < form->rows().rowCount(); ++r)
            if (form->rows().value(r, QStringLiteral("Voucher_id")).toLongLong() > 0)
                form->grid()->setFocusedRow(r);
        std::unique_ptr<QMenu> menu(form->rowMenu());
        menu->findChild<QAction *>(QStringLiteral("Show_btn"))->trigger();
        QCOMPARE(w.opened, QStringList{QStringLiteral("show document %1 of 1").arg(w.doc)});
        form->findChild<QPushButton *>(QStringLiteral("new"))->click();
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(g_boxes.last(), QStringLiteral("Δεν έχετε επιλέξει πελάτη."));
    }

    // Both statement prints and the browser's results report, read back from PDF.
    void printsToPdf()
    {
        // Checked before World is built, so a skipped run does no database work.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        World w;
        w.openers->OpenCustomerVoucherCard(int(w.f.customer));
        TReport_CustomerVouchers_Form *form = w.statement;
        auto *from = form->findChild<QDateEdit *>(QStringLiteral("Date1"));
        // Starting at the fixture's date leaves the older charge out of the period; its 100 comes
        // back as the opening row.
        from->setDate(w.f.date);
        form->findChild<QCheckBox *>(QStringLiteral("VouchersDetailsAnalysis"))->setChecked(true);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(form->rows().rowCount(), 3); // the opening row, the receipt, the document
        auto list = form->listReport();
        QVERIFY(list);
        const QString text = pdfOf(*list, QStringLiteral("statement-list"));
        QVERIFY2(text.contains(QStringLiteral("Αναλυτικό Καθολικό Πελάτη")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("ΕΚ ΜΕΤΑΦΟΡΑΣ")));
        // The running balance as printed: 100 brought forward, 70 after the receipt of 30, 120
        // after the document of 50.
        QVERIFY(text.contains(QStringLiteral("100,00")) && text.contains(QStringLiteral("70,00")) && text.contains(QStringLiteral("120,00")));
        QVERIFY(text.contains(QStringLiteral("Υπόλοιπο Καρτέλας :")));
        QVERIFY(text.contains(QStringLiteral("Λ0001")));

        auto details = form->detailsReport();
        QVERIFY(details);
        const QString lines = pdfOf(*details, QStringLiteral("statement-details"));
        QVERIFY2(lines.contains(QStringLiteral("Βίδες")), qPrintable(lines));
        // The details print carries the document lines and the closing balance, but not the
        // opening row.
        QVERIFY(!lines.contains(QStringLiteral("ΕΚ ΜΕΤΑΦΟΡΑΣ")));
        QVERIFY(lines.contains(QStringLiteral("Υπόλοιπο Καρτέλας :")));

        w.openers->OpenCustomerTransactions(int(w.f.customer), QStringLiteral("Λ0001"), QStringLiteral("Παπαδόπουλος"));
        auto results = w.browser->resultsReport();
        QVERIFY(results);
        const QString found = pdfOf(*results, QStringLiteral("movements-results"));
        QVERIFY2(found.contains(QStringLiteral("Αναλυτική Κατάσταση Κινήσεων Πελατών")), qPrintable(found));
        QVERIFY(found.contains(QStringLiteral("Σύνολα:")));
        // The shortcut given to the sales code in World, joined to the document number 12.
        QVERIFY(found.contains(QStringLiteral("ΤΔΑ-12")));
    }

    // Both windows as a user sees them.
    void screenshots()
    {
        World w;
        // The main window must be shown first, since a form inside it cannot be exposed while its
        // window is hidden.
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.openers->OpenCustomerTransactions(int(w.f.customer), QStringLiteral("Λ0001"), QStringLiteral("Παπαδόπουλος"));
        w.openers->OpenCustomerVoucherCard(int(w.f.customer));
        // The two pointers have different types, so both are cast to QWidget to share one list.
        for (QWidget *form : {static_cast<QWidget *>(w.browser.data()), static_cast<QWidget *>(w.statement.data())}) {
            QVERIFY(form);
            QVERIFY(QTest::qWaitForWindowExposed(form));
            const QImage shot = form->grab().toImage();
            // A lower limit on the size, so a form that came up collapsed fails here instead of
            // leaving a useless picture.
            QVERIFY(shot.width() > 300 && shot.height() > 200);
            QVERIFY(shot.save(QDir(shotsFolder()).filePath(QStringLiteral("%1-%2.png").arg(form->objectName(), engineName()))));
        }
    }
};

// The test class is declared in a .cpp file, so the moc output included below is needed for its
// slots to be found and run.
KOVIRA_DB_TEST_MAIN(LedgerFormsTest)

#include "tdb_ledger_forms.moc"
