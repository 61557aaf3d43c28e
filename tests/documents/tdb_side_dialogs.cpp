// The entry form's side dialogs on a real database: change due, previous prices on two
// companies, the bonus slip's layout file, the extra data kept or stored, the movement
// print to PDF, and the SMS queue. Screenshots of the dialogs go to KOVIRA_SHOT_DIR.
#include "core/model/grid/GridModel.h"
#include "core/model/grid/IdLists.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "database/ProcedureDecl.h"
#include "documents/procedures/followup/FollowUpProcedures.h"
#include "documents/ui/followup/SideDialogs.h"
#include "documents/ui/print/PrintDesigner.h"
#include "documents/ui/print/TTransactionPrint_Form.h"
#include "reports/ui/TReportDesigner_form.h"
#include "reports/model/ReportTemplate.h"
#include "parties/procedures/PartyMessages.h"
#include "reports/model/ReportDocument.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Runs pdftotext and reads the text from its standard output. Runs of spaces and tabs shrink to
// one space, so a check such as "Αριθμός : 55" holds whatever padding the layout mode puts between
// columns; line breaks stay. A program that fails to start, takes over a minute or exits with an
// error gives an empty string, and the text checks of the caller then fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(s("pdftotext"), {s("-layout"), pdf, s("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(s("[ \\t]+")), s(" "));
}

// Counts pages by the form feed that pdftotext writes after each one. Two pages come out as
// "a\fb\f", which splits into three pieces; the blank last piece is dropped and 2 is left. A
// failed run gives -1, which equals no number of copies.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(s("pdftotext"), {pdf, s("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return int(pages.size());
}

// The dialog as the user sees it, for the pictures.
void shot(QWidget *w, const QString &name)
{
    // The temporary folder is the default only when the variable is not set.
    const QString dir = qEnvironmentVariable("KOVIRA_SHOT_DIR", QDir::temp().filePath(s("kovira-shots")));
    QDir().mkpath(dir);
    w->show();
    // Lets the pending layout and paint events run, so the picture shows the finished dialog.
    QCoreApplication::processEvents();
    // The engine name is part of the file name, so runs on different databases keep separate
    // pictures. A failed save marks the test as failed but returns only from this helper; the
    // calling test goes on.
    QVERIFY(w->grab().save(QDir(dir).filePath(name + s("-") + engineName() + s(".png"))));
}

} // namespace

// The whole class shares one database fixture, filled once in initTestCase, and the rows a test
// adds stay for the tests after it. Qt Test runs the slots in the order they are declared, so
// exact counts depend on that order: previousPricesForTheCustomerOrAny expects two sales to the
// customer and has to stay ahead of the tests that post more. The second company exists to show
// that its rows and customers stay out of the first one's results.
class SideDialogsTest : public QObject {
    Q_OBJECT
    PostingFixture p;
    Session session;
    CompanyFixture other;
    qint64 otherCustomer = 0;
    qint64 customer2 = 0;
    // Stands in for the workstation folder and also takes the movement's PDF. The directory is
    // deleted together with the test object.
    QTemporaryDir home;

    // Posts a sale with a single line and returns its voucher id. The header amount is worked out
    // from that line, so the two agree: quantity 2 at price 10 gives 20.0000. The insert reports
    // success with 1; any other value is only a warning here and the id is returned all the same,
    // so a refused posting shows up in the checks of the calling test.
    qint64 postedSale(qint64 party, const QString &qty, const QString &price)
    {
        const Money net = Money::fromString(qty) * Money::fromString(price);
        const qint64 v = PostingFixture::postHeader(p.db(), p.co.company, p.salesCode, p.co.storage1, party, net.toString(4), s("0"), p.date);
        p.line(v, p.product1, qty, price);
        const ProcResult r = p.insert(v);
        if (r.returnValue != 1)
            qWarning("insert refused: %d", r.returnValue);
        return v;
    }
    // The extra data and bonus dialogs are opened by the static id, not by the voucher id that
    // postedSale returns, so callers convert it here first.
    qint64 staticOf(qint64 voucher)
    {
        return p.count(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // Layout files are looked up under this folder. With a temporary one, the bonus test can
        // create, break and delete its layout without touching a real installation.
        Workstation::setFolder(home.path());
        p.setUp();
        p.db().exec(s("UPDATE VouchersCodes SET vouchercode_shortcut = vouchercode_code, VoucherCode_isActive = 1"));
        customer2 = addParty(p.db(), p.co.company, p.co.shop1, 1, {{s("Customer_Code"), s("Λ0002")}, {s("Customer_Lastname"), s("Γεωργίου")}});
        other = makeCompany(p.db(), s("Άλλη Εταιρία Ε.Π.Ε."), s("Q"));
        otherCustomer = addParty(p.db(), other.company, other.shop1, 1, {{s("Customer_Code"), s("Λ0001")}, {s("Customer_Lastname"), s("Ξένος")}});
        session.Company_ID = int(p.co.company);
        session.User_ID = int(p.co.user);
        // The bonus test expects this name as the author of the printed slip.
        session.Company_Name = s("Εμπορική Α.Ε.");
    }
    // The folder is a static setting that would otherwise still name the temporary directory after
    // it is gone.
    void cleanupTestCase() { Workstation::setFolder(QString()); }

    void changeDueIsPaymentLessAmountDue_data()
    {
        // Each row is payment less amount due, shown with a decimal comma and two decimals: 50 -
        // 37.40 is "12,60" and 30 - 37.40 is "-7,40". The payment may be typed as a whole number
        // or with a decimal comma, so "40,5" counts as 40.50 and leaves "3,10".
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("paid 50") << "37.40" << "50" << "12,60";
        QTest::newRow("paid 30: negative") << "37.40" << "30" << "-7,40";
        QTest::newRow("Greek comma") << "37.40" << "40,5" << "3,10";
        QTest::newRow("exact") << "37.40" << "37,40" << "0,00";
    }
    void changeDueIsPaymentLessAmountDue()
    {
        QFETCH(QString, due);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TVoucherResta_form dialog;
        // The dialog lives on the stack, so Qt must not delete it when it closes. The same holds
        // for the other dialogs and forms in these tests.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.Set_Voucher_Ypoloipo(due.toDouble());
        // The expected text is fixed, as is the value checked after typing, because every data row
        // uses 37.40. A row with another amount due needs both checks changed.
        QCOMPARE(dialog.Voucher_Ypoloipo->text(), s("37,40"));
        QVERIFY(dialog.Voucher_Ypoloipo->isReadOnly());
        dialog.show();
        dialog.activateWindow();
        dialog.Payment->setFocus();
        QTest::keyClicks(dialog.Payment, typed);
        // Return completes the entry; the change is read only after it.
        QTest::keyClick(dialog.Payment, Qt::Key_Return);
        QCOMPARE(dialog.Resta->text(), shown);
        // Entering a payment must leave the amount due as it was.
        QCOMPARE(dialog.Get_Voucher_Ypoloipo(), 37.40);
        if (QTest::currentDataTag() == QLatin1String("paid 50"))
            shot(&dialog, s("change-due"));
        // The same subtraction without the dialog, on exact Money values and not on a double.
        // These two checks do not depend on the data row.
        QCOMPARE(TVoucherResta_form::change(Money::fromString(u"37.40"), Money::fromString(u"50")), Money::fromString(u"12.60"));
        QCOMPARE(TVoucherResta_form::change(Money::fromString(u"37.40"), Money::fromString(u"30")), Money::fromString(u"-7.40"));
    }

    // The product is sold twice to the first customer, at 10 and 11, and once to the second, at 9.
    // The list for one customer therefore has two rows and the list for any customer has three. An
    // extra row would mean that the copied lines of the other company got in.
    void previousPricesForTheCustomerOrAny()
    {
        postedSale(p.customer, s("2"), s("10"));
        postedSale(p.customer, s("1"), s("11"));
        postedSale(customer2, s("5"), s("9"));
        // Another company's line naming this product stays out of the list.
        p.db().exec(s("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                      " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID, StorageTransaction_Voucher_ID)"
                      " SELECT :c, StorageTransaction_Date, StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, :st, :cu, StorageTransaction_Voucher_ID"
                      " FROM StoragesTransactions WHERE StorageTransaction_Company_id = :mine"),
                    {{s("c"), other.company}, {s("st"), other.storage1}, {s("cu"), otherCustomer}, {s("mine"), p.co.company}});
        TPricesSold_form form(p.db(), session);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.openFor(p.customer, p.product1, s("Είδος P1"));
        QCOMPARE(form.windowTitle(), s("Είδος P1"));
        QCOMPARE(form.rowCount(), 2);
        const int price = form.model()->columnIndex(s("storageTransaction_Productprice"));
        // Both sales carry the same date, so the day alone cannot put 11.00 on top; the sale
        // posted later has to come first.
        QCOMPARE(Money::fromVariant(form.model()->value(0, price)).toString(2), s("11.00")); // newest first
        form.anyCustomer_btn->click();
        QCOMPARE(form.rowCount(), 3);
        shot(&form, s("previous-prices"));
        // Going back must narrow the list again, which shows that the two buttons switch the
        // filter in both directions.
        form.customer_btn->click();
        QCOMPARE(form.rowCount(), 2);
        const int discount = form.model()->columnIndex(s("Voucher_discount"));
        // The discount reaches the grid as text that already ends in a percent sign, so it cannot
        // be read as a plain number.
        QVERIFY(form.model()->value(0, discount).toString().endsWith(s("%")));
        // The other company's customer is refused, whatever the caller asks.
        bool refused = false;
        // Calls the procedure directly with a user of the first company and a customer of the
        // second. The flag is checked after the block, so a call that returns normally fails the
        // test as well.
        try {
            proc::PricesSold(p.db(), {.User_ID = p.co.user, .Customer_ID = otherCustomer, .Product_ID = p.product1});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        // The form is reused on purpose: it still holds two rows, and opening it for a product
        // without sales has to clear them.
        form.openFor(p.customer, p.product2, QString());
        QCOMPARE(form.rowCount(), 0); // nothing sold: an empty grid
    }

    // Stores values through one dialog, then edits and cancels in another. Each dialog has its own
    // block, so the first is gone before the second opens and what the second shows has to come
    // from the database.
    void extraDataEscKeepsTheStoredRow()
    {
        const qint64 voucher = postedSale(p.customer, s("1"), s("5"));
        const int staticId = int(staticOf(voucher));
        // Reads one column of the stored row straight from the table, past the dialog. A column
        // name cannot be a bound parameter, so it is put into the text, while the id is bound.
        auto stored = [&](const char *column) {
            return p.db().scalar(s("SELECT %1 FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :s").arg(QString::fromLatin1(column)), {{s("s"), staticId}});
        };
        {
            TVouchersMores_form dialog(p.db(), session);
            dialog.setAttribute(Qt::WA_DeleteOnClose, false);
            dialog.Set_Voucher_StaticID(staticId);
            QCOMPARE(p.count(s("SELECT COUNT(*) FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :s"), {{s("s"), staticId}}), 1); // created
            QVERIFY(dialog.header_lbl->text().startsWith(s("[ ΤΔΑ-")));
            // Editors are looked up by column name and come back as a general widget. The casts
            // rely on a line edit for text and numbers and on a check box for the flag.
            qobject_cast<QLineEdit *>(dialog.editor(s("VoucherMore_ShipmentNumber")))->setText(s("ΑΠ-100"));
            qobject_cast<QLineEdit *>(dialog.editor(s("VoucherMore_TotalWeight")))->setText(s("12,5"));
            qobject_cast<QCheckBox *>(dialog.editor(s("VoucherMore_ShipmentCheck")))->setChecked(true);
            qobject_cast<QLineEdit *>(dialog.editor(s("VoucherMore_FreeField1")))->setText(s("Πρώτο"));
            shot(&dialog, s("extra-data"));
            dialog.store_btn->click();
        }
        QCOMPARE(stored("VoucherMore_ShipmentNumber").toString(), s("ΑΠ-100"));
        // The comma was read as the decimal sign: "12,5" is stored as 12.50, not as 125.
        QCOMPARE(Money::fromVariant(stored("VoucherMore_TotalWeight")).toString(2), s("12.50"));
        QCOMPARE(stored("VoucherMore_ShipmentCheck").toInt(), 1);
        QCOMPARE(stored("VoucherMore_FreeField1").toString(), s("Πρώτο"));
        {
            TVouchersMores_form dialog(p.db(), session);
            dialog.setAttribute(Qt::WA_DeleteOnClose, false);
            dialog.Set_Voucher_StaticID(staticId);
            auto *number = qobject_cast<QLineEdit *>(dialog.editor(s("VoucherMore_ShipmentNumber")));
            QCOMPARE(number->text(), s("ΑΠ-100"));
            // The dialog has to be visible first, or the check after Escape that it is hidden
            // would prove nothing.
            dialog.show();
            number->setText(s("ΑΠ-999"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
        // Escape dropped ΑΠ-999, so the table still holds the number stored by the first dialog.
        QCOMPARE(stored("VoucherMore_ShipmentNumber").toString(), s("ΑΠ-100"));
        // The first opening created the row; the second found it and added no other.
        QCOMPARE(p.count(s("SELECT COUNT(*) FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :s"), {{s("s"), staticId}}), 1);
        // Another company's document is refused.
        bool refused = false;
        try {
            // Here the roles are swapped: the user belongs to the second company and the document
            // to the first.
            proc::VoucherMore(p.db(), {.User_ID = other.user, .Voucher_StaticID = staticId});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // Takes the layout file through three conditions, missing, unreadable and good, and presses
    // print or design in each. Print falls back to the built-in layout when the file cannot be
    // read, while design opens only on a layout that loads. Messages, print jobs and designer
    // calls are caught in lists, so no window or printer is involved.
    void bonusSlipNeedsItsLayoutFile()
    {
        const qint64 voucher = postedSale(p.customer, s("1"), s("20"));
        // The customer's total of 15 already includes the 2 earned on this voucher, so the dialog
        // shows the old bonus as 15 - 2 = 13.
        p.db().exec(s("UPDATE Customers SET Customer_Bonus = 15 WHERE Customer_id = :c"), {{s("c"), p.customer}});
        p.db().exec(s("UPDATE CustomersTransactions SET CustomerTransaction_BonusValue = 2 WHERE CustomerTransaction_Voucher_ID = :v"), {{s("v"), voucher}});
        TPrintBonus_form dialog(p.db(), session);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList told;
        QStringList printed;
        dialog.showMessage = [&](const QString &m) { told << m; };
        // Records the document's name, author and number of copies in place of printing it.
        dialog.output = [&](report::ReportDocument &doc) {
            printed << doc.options().documentName + s(" by ") + doc.options().author + s(" copies=%1").arg(doc.options().copies);
        };
        dialog.Set_Voucher_StaticID(int(staticOf(voucher)));
        QCOMPARE(dialog.CustomerBonus->text(), s("15,00"));
        QCOMPARE(dialog.VoucherBonus->text(), s("2,00"));
        QCOMPARE(dialog.OldBonus->text(), s("13,00"));
        QVERIFY(dialog.design_btn->isEnabled());
        QStringList designed;
        // This hook is shared by the whole program. It notes the window title and the file name
        // and answers as if the user had cancelled, so the designer never waits for input.
        docs::designerRunner() = [&](TReportDesigner_form &d) {
            designed << d.windowTitle() + s(" ") + d.design().fileName();
            return int(QDialog::Rejected);
        };
        // A failed check returns from the test at once. The guard clears the hook on that path
        // too; otherwise it would keep references to local lists that no longer exist.
        auto reset = qScopeGuard([] { docs::designerRunner() = nullptr; });
        shot(&dialog, s("bonus"));
        // Cuts two characters from each end, so a text like "[ X ]" becomes "X". The name of the
        // printed slip puts its own brackets around it.
        const QString label = dialog.header_lbl->text().mid(2).chopped(2);
        QDir(home.path()).mkpath(s("RTMs"));
        const QString file = QDir(home.path()).filePath(s("RTMs/Bonus.rtm"));
        // The first step needs the file to be absent.
        QFile::remove(file);

        dialog.print_btn->click(); // no layout file
        QCOMPARE(told, QStringList{TPrintBonus_form::missingText()});
        QCOMPARE(printed, QStringList());
        told.clear();
        dialog.design_btn->click(); // nor a layout to design
        QCOMPARE(told, QStringList{TPrintBonus_form::missingText()});
        QCOMPARE(designed, QStringList());

        told.clear();
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{ not a layout");
        broken.close();
        dialog.print_btn->click(); // a layout that fails: told, then the built-in layout
        QCOMPARE(told, QStringList{TPrintBonus_form::loadErrorText()});
        // This list is not cleared between steps, so a single entry also confirms that the attempt
        // without a file printed nothing.
        QCOMPARE(printed, QStringList{s("BONUS  [") + label + s("] by Εμπορική Α.Ε. copies=1")});
        told.clear();
        dialog.design_btn->click(); // a layout that fails is told, not designed
        QCOMPARE(told.size(), 1);
        QCOMPARE(designed, QStringList());
        told.clear();
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file now holds a built-in template under another name. The designer has to report
        // Bonus.rtm, the file it was opened from, and not transaction.rtm.
        broken.write(report::ReportTemplates::builtIn(s("transaction.rtm")));
        broken.close();
        dialog.design_btn->click();
        QCOMPARE(told, QStringList());
        QCOMPARE(designed, QStringList{s("Διαμόρφωση Bonus Bonus.rtm")});
        QFile::remove(file);
    }

    void movementPrintsToPdf_data()
    {
        QTest::addColumn<QString>("shopSetting"); // the kind's template in the storage's shop
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expectedTemplate"); // what printed; empty: nothing
        // A null setting means that no row for the shop is inserted at all. That differs from the
        // next case, where a row exists but names a file that cannot be found.
        QTest::newRow("no setting: the built-in default") << QString() << "1" << "transaction.rtm" << "transaction.rtm";
        QTest::newRow("a setting naming a missing file falls back") << "missing.rtm" << "1" << "transaction.rtm" << "transaction.rtm";
        QTest::newRow("two copies in one job") << QString() << "2" << "transaction.rtm" << "transaction.rtm";
        // Neither a shop setting nor the fallback leads to a template, so both the design and the
        // print button have to give a message.
        QTest::newRow("no template at all: told, nothing printed") << QString() << "1" << "absent.rtm" << QString();
    }
    // Inserts one customer movement, opens it in the print dialog, presses design and then print,
    // and reads the resulting PDF back as text. Both buttons have to settle on the same template.
    void movementPrintsToPdf()
    {
        QFETCH(QString, shopSetting);
        QFETCH(QString, copies);
        QFETCH(QString, fallback);
        QFETCH(QString, expectedTemplate);
        // Stops with a clear reason. Without the program, pdfText would return an empty string and
        // the failure would look like a printing error.
        QVERIFY2(!QStandardPaths::findExecutable(s("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/install-deps");
        // The description becomes the first part of the document name checked below.
        p.db().exec(s("UPDATE Transactions SET transaction_description = :d WHERE transaction_id = :k"), {{s("d"), s("Είσπραξη Μετρητοίς")}, {s("k"), p.saleKind}});
        // The data rows share one database, so the setting of the row before has to go or "no
        // setting" would not be true.
        p.db().exec(s("DELETE FROM TransactionsShops WHERE TransactionShop_Transaction_id = :k"), {{s("k"), p.saleKind}});
        if (!shopSetting.isEmpty())
            p.db().exec(s("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID, TransactionShop_RTM)"
                          " VALUES (:k, :s, :c, :r)"),
                        {{s("k"), p.saleKind}, {s("s"), p.co.shop1}, {s("c"), p.co.company}, {s("r"), shopSetting}});
        // Set for every data row, so the two copies of one case do not carry over to the next.
        p.parameter(s("TransactionCopies"), copies);
        // The movement belongs to no voucher: its voucher id is 0. The number 55, the amount
        // 123.45 and the time are the values looked for in the printed text.
        const qint64 movement = insertId(p.db(), s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date,"
                                                   " CustomerTransaction_Customer_ID, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                                                   " CustomerTransaction_Voucher_ID, CustomerTransaction_VoucherNumber, CustomerTransaction_TotalValue,"
                                                   " CustomerTransaction_time) VALUES (:c, :d, :cu, :k, :st, 0, '55', 123.45, '14:05:09') RETURNING CustomerTransaction_id"),
                                         {{s("c"), p.co.company}, {s("d"), p.date}, {s("cu"), p.customer}, {s("k"), p.saleKind}, {s("st"), p.co.storage1}});
        const QString pdf = QDir(home.path()).filePath(s("movement.pdf"));
        // Removes the PDF of the row before, so that a file found later was written by this run.
        QFile::remove(pdf);
        TTransactionPrint_Form dialog(p.db(), session);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.fallbackTemplate = fallback;
        QStringList told;
        QStringList jobs;
        dialog.showMessage = [&](const QString &m) { told << m; };
        // Exports to the PDF and passes the result and the error text back to the dialog. One
        // entry is kept per call, so two copies have to appear as one entry ending in "x2", not as
        // two entries.
        dialog.output = [&](report::ReportDocument &doc, QString *error) {
            jobs << s("%1 x%2").arg(doc.options().documentName).arg(doc.options().copies);
            return doc.exportPdf(pdf, error);
        };
        dialog.openTransaction(int(movement));
        if (QTest::currentDataTag() == QLatin1String("two copies in one job"))
            shot(&dialog, s("transaction-print"));
        // The design button: the designer on the template the print takes, over the movement's row.
        QString designed, caption;
        // The click runs this before it returns and no check stands between setting and clearing
        // the hook, so it needs no guard here.
        docs::designerRunner() = [&](TReportDesigner_form &d) {
            designed = d.design().fileName();
            caption = d.windowTitle();
            return int(QDialog::Rejected);
        };
        dialog.cxButton3->click();
        docs::designerRunner() = nullptr;
        QCOMPARE(designed, expectedTemplate);
        if (expectedTemplate.isEmpty()) {
            // The design button names the template it looked for, while the print button below
            // gives its own fixed text.
            QCOMPARE(told, QStringList{s("Δεν βρέθηκε το αρχείο εκτύπωσης: ") + fallback});
        } else {
            QCOMPARE(caption, s("Διαμόρφωση Φόρμας Κίνησης"));
            QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        }
        // Messages from the design step must not count towards the print step.
        told.clear();
        dialog.YesClick();
        if (expectedTemplate.isEmpty()) {
            QCOMPARE(told, QStringList{print::TransactionPrintJob::missingTemplateText()});
            QCOMPARE(jobs, QStringList());
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        // After printing, this holds the template that was used, which can be the fallback and not
        // the one the shop set.
        QCOMPARE(dialog.RTM2Print, expectedTemplate);
        QCOMPARE(jobs, QStringList{s("Είσπραξη Μετρητοίς [55] x") + copies});
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(s("Εγγραφή")), qPrintable(text));
        QVERIFY2(text.contains(s("Αριθμός : 55")), qPrintable(text));
        // The time was stored as 14:05:09; the template prints it with milliseconds.
        QVERIFY2(text.contains(s("14:05:09:000")), qPrintable(text));
        // The amount is also printed in words. Only the whole euros of 123.45 are checked.
        QVERIFY2(text.contains(s("εκατόν είκοσι τρία ευρώ")), qPrintable(text));
        // The template puts the movement on one page, so the pages equal the copies.
        QCOMPARE(pdfPages(pdf), copies.toInt()); // one file, every copy in it
    }

    // The procedure returns how many parties it added to the user's queue, and the table is
    // counted after each call to confirm it. The first call adds three; the second adds none and
    // leaves the queue at three.
    void smsQueueTakesEachPartyOnce()
    {
        const qint64 third = addParty(p.db(), p.co.company, p.co.shop1, 2, {{s("Customer_Code"), s("Π0009")}, {s("Customer_Lastname"), s("Τρίτος")}});
        // Wraps the ids in the XML list that the procedure expects.
        auto queue = [&](const QStringList &ids) {
            return proc::Sms2SendInsert(p.db(), {.User_id = p.co.user, .Customer_id = idListXml(ids)}).returnValue;
        };
        auto queued = [&] { return p.count(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_user_id = :u"), {{s("u"), p.co.user}}); };
        const QString a = QString::number(p.customer), b = QString::number(customer2), c = QString::number(third);
        QCOMPARE(queue({a, b, c}), 3);
        QCOMPARE(queued(), 3);
        QCOMPARE(queue({a, a, QString::number(otherCustomer)}), 0); // already queued, repeated, another company's
        QCOMPARE(queued(), 3);
        QCOMPARE(p.count(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :o"), {{s("o"), otherCustomer}}), 0);
        bool refused = false;
        try {
            queue({}); // not reached by the empty list: an empty list queues nothing
            proc::Sms2SendInsert(p.db(), {.User_id = p.co.user, .Customer_id = s("12,13")});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused); // not an XML list
    }
};

KOVIRA_DB_TEST_MAIN(SideDialogsTest)
#include "tdb_side_dialogs.moc"
