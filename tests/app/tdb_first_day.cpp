// A new user's first day on the engine under test: the workstation made by the real
// kovira-setup program, the real main window, the login with the password it printed, a
// product and a customer created through their cards, an invoice entered and stored
// through the entry form, printed to PDF through the print offer and read back, the stock
// on the product card and the customer's balance.
#include "app/ui/MainWindow.h"
#include "app/ui/menu/MainMenu.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/ui/login/LoginForm.h"
#include "reports/ui/TPrint_Template_Form.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/print/TVoucherPrint_Form.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "products/ui/Tproducts_edit_form.h"
#include "tests/support/ModalDriver.h"
#include "core/types/Money.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

using namespace kovira;

namespace {

// Pictures of the road, kept out of the repository.
void shoot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/kovira-shots"));
    w->grab().save(QStringLiteral("/tmp/kovira-shots/first-day-%1-%2.png").arg(test::engineName(), name));
}

// Typed as a user types: the editor's text replaced.
void type(QWidget *root, const char *name, const QString &text)
{
    auto *e = root->findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY2(e, name);
    e->selectAll();
    // Greek letters have no key code of their own: each goes as the text of a key event.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    emit e->editingFinished();
}

QString editorText(QWidget *root, const char *name)
{
    auto *e = root->findChild<QLineEdit *>(QString::fromLatin1(name));
    return e ? e->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// A figure as a card shows it ("-3", "-3,00" or "-3.0000").
double figure(const QString &text)
{
    QString t = text.trimmed();
    if (t.contains(u','))
        t = t.remove(u'.').replace(u',', u'.');
    return t.toDouble();
}

// Opens the modal windows of the road as a user answers them and records their texts.
struct User {
    QString password;
    QStringList seen;
    QString printTo = QStringLiteral("pdf"); // the print offer: "pdf" or "preview"
    test::ModalDriver driver{[this](QWidget *w) { answer(w); }};

    void answer(QWidget *w)
    {
        if (auto *login = qobject_cast<TLogin_Form *>(w)) {
            login->usernameEdit()->setText(QStringLiteral("admin"));
            login->passwordEdit()->setText(password);
            QTimer::singleShot(0, login, &TLogin_Form::enter_btnClick);
        } else if (auto *offer = qobject_cast<TVoucherPrint_Form *>(w)) {
            seen << offer->windowTitle();
            shoot(offer, QStringLiteral("print-offer"));
            (printTo == QLatin1String("preview") ? offer->radio_preview : offer->radio_pdf)->setChecked(true);
            test::ModalDriver::click(offer, QStringLiteral("yes"));
        } else if (auto *preview = qobject_cast<TPrint_Template_Form *>(w)) {
            seen << preview->windowTitle();
            QTimer::singleShot(200, preview, [preview] {
                shoot(preview, QStringLiteral("print-preview"));
                preview->close();
            });
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << box->text();
            box->accept();
        } else {
            auto *big = w->findChild<QLabel *>(QStringLiteral("Big_lbl"));
            auto *small = w->findChild<QLabel *>(QStringLiteral("Small_lbl"));
            seen << (big ? big->text() : w->windowTitle()) + u'|' + (small ? small->text() : QString());
            // Notices are acknowledged; a question nobody expected is declined.
            for (const char *b : {"ok_btn", "Ok_btn", "No_btn", "no", "close_btn"})
                if (test::ModalDriver::click(w, QString::fromLatin1(b)))
                    return;
            w->close();
        }
    }
};

// Catches the "open the PDF" request of the print offer instead of starting a viewer.
class PdfCatcher : public QObject {
    Q_OBJECT
public:
    QStringList files;
    PdfCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~PdfCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl &url) { files << url.toLocalFile(); }
};

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestFirstDay : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    QString pgDatabase;

    // What kovira-setup printed; fails the test when it did not end well.
    QString runSetup()
    {
        const QString setup = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app/kovira-setup"));
        if (!QFileInfo::exists(setup))
            return {};
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KOVIRA_HOME"), home.path());
        QStringList args;
        if (test::engineUnderTest() == Engine::PostgreSQL) {
            const ConnectionSettings server = test::postgresServer();
            pgDatabase = QStringLiteral("kt_day_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
            args << QStringLiteral("--server") << QStringLiteral("%1:%2").arg(server.host).arg(server.port) << QStringLiteral("--database")
                 << pgDatabase;
            env.insert(QStringLiteral("PGUSER"), server.user);
        }
        p.setProcessEnvironment(env);
        p.start(setup, args);
        if (!p.waitForFinished(300000) || p.exitCode() != 0)
            return QStringLiteral("FAILED ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        if (test::engineUnderTest() == Engine::PostgreSQL)
            qputenv("PGUSER", test::postgresServer().user.toUtf8());
        Workstation::setFolder(home.path());
    }

    void cleanupTestCase()
    {
        Workstation::setFolder(QString());
        if (pgDatabase.isEmpty())
            return;
        try {
            auto admin = Database::open(test::postgresServer());
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
        } catch (const DbError &) {
            // The throwaway cluster goes with the test run anyway.
        }
    }

    void fromSetupToAPrintedInvoice()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // 1. The workstation, exactly as kovira-setup makes it.
        const QString printed = runSetup();
        if (printed.isEmpty())
            QSKIP("kovira-setup is not built beside the tests");
        QVERIFY2(!printed.startsWith(QStringLiteral("FAILED")), qPrintable(printed));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Κωδικός: (\\S+)")).match(printed);
        QVERIFY2(m.hasMatch(), qPrintable(printed));
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("sql.dat"))));

        // 2. The main window starts and the user logs in with the printed password.
        User user;
        user.password = m.captured(1);
        PdfCatcher pdfs;
        Session session;
        DataModule data(session);
        DataModule::setInstance(&data); // as the program's main() does
        TLogin_Form login(data, session);
        MainWindow window(data, session, &login);
        window.resize(1366, 768);
        QSignalSpy finished(&window, &MainWindow::startupFinished);
        window.show();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(session.GOOD_LOGIN);
        QTest::qWait(100);
        shoot(&window, QStringLiteral("main-window"));
        Database &db = data.Varnholt();

        // 3. A product through its card: code, barcode, category and VAT are given.
        QVERIFY(window.mainMenu()->click(QStringLiteral("Products_Edit_btn")));
        QPointer<Tproducts_edit_form> productForm;
        QTRY_VERIFY((productForm = window.findChild<Tproducts_edit_form *>()));
        productForm->findChild<QAction *>(QStringLiteral("add_new_bar"))->trigger();
        QCOMPARE(editorText(productForm, "product_code"), QStringLiteral("000007"));
        QCOMPARE(editorText(productForm, "Product_BarCode"), QStringLiteral("2000000000077"));
        type(productForm, "title", QStringLiteral("Τετράδιο σπιράλ Α4"));
        type(productForm, "product_priceLianikhs", QStringLiteral("4,96"));
        type(productForm, "product_priceXodrikhs", QStringLiteral("2,50"));
        productForm->findChild<QAction *>(QStringLiteral("store_bar"))->trigger();
        const qint64 productId = db.scalar(QStringLiteral("SELECT product_id FROM Products WHERE product_code = '000007'")).toLongLong();
        QVERIFY2(productId > 0, qPrintable(user.seen.join(u'\n')));
        QCOMPARE(db.scalar(QStringLiteral("SELECT productcategory_title FROM Products p JOIN ProductsCategories c"
                                          " ON c.productcategory_id = p.product_productcategory_id WHERE p.product_id = :p"),
                           {{QStringLiteral("p"), productId}})
                     .toString(),
                 QStringLiteral("Γενικά"));
        shoot(productForm, QStringLiteral("product-card-new"));

        // 4. A customer through the card: the code is given.
        QVERIFY(window.mainMenu()->click(QStringLiteral("customers_edit_btn")));
        QPointer<Tcustomers_edit_form> customerForm;
        QTRY_VERIFY((customerForm = window.findChild<Tcustomers_edit_form *>()));
        customerForm->findChild<QPushButton *>(QStringLiteral("add_new"))->click();
        QCOMPARE(editorText(customerForm, "code"), QStringLiteral("00005"));
        type(customerForm, "lastname", QStringLiteral("Νικολάου"));
        type(customerForm, "firstname", QStringLiteral("Μαρία"));
        customerForm->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        const qint64 customerId = db.scalar(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Code = '00005'")).toLongLong();
        QVERIFY2(customerId > 0, qPrintable(user.seen.join(u'\n')));

        // 5. The invoice through the entry form, printed to PDF from the print offer.
        QVERIFY(window.mainMenu()->click(QStringLiteral("Sales_Vouchers_create_btn")));
        QPointer<TVouchers_Create_form> entry;
        QTRY_VERIFY((entry = window.findChild<TVouchers_Create_form *>()));
        auto *code = entry->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int invoice = code->findText(QStringLiteral("ΤΠ"));
        QVERIFY2(invoice >= 0, "the demo offers the sales invoice");
        code->setCurrentIndex(invoice);
        emit code->activated(invoice);
        // The invoice's code brings its payment way.
        QCOMPARE(entry->findChild<QComboBox *>(QStringLiteral("paymentway"))->currentText(), QStringLiteral("Επί πιστώσει"));
        auto *party = entry->findChild<QLineEdit *>(QStringLiteral("code_edit"));
        party->setText(QStringLiteral("00005"));
        emit party->editingFinished();
        auto *grid = entry->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"));
        grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("000007"), Qt::EditRole);
        grid->model()->setData(grid->model()->index(0, 3), QStringLiteral("3"), Qt::EditRole);
        grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("000002"), Qt::EditRole);
        QTest::qWait(50);
        shoot(entry, QStringLiteral("invoice"));
        entry->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!entry, 20000);
        const qint64 voucher = db.scalar(QStringLiteral("SELECT MAX(Voucher_id) FROM Vouchers")).toLongLong();
        QVERIFY2(voucher > 0, qPrintable(user.seen.join(u'\n')));
        QSqlQuery &v = db.exec(QStringLiteral("SELECT voucher_number, voucher_totalvalue, Voucher_isPrinted, pw.paymentway_title FROM Vouchers"
                                              " LEFT JOIN PaymentWays pw ON pw.paymentway_id = voucher_paymentway_id WHERE Voucher_id = :v"),
                               {{QStringLiteral("v"), voucher}});
        QVERIFY(v.next());
        const int number = v.value(0).toInt();
        const Money total = Money::fromVariant(v.value(1));
        const int isPrinted = v.value(2).toInt();
        const QString paymentWay = v.value(3).toString();
        v.finish();
        QCOMPARE(number, 1);
        // 3 × 2,50 at 24 % and 1 × 7,20 at 13 %: 9,30 + 8,14.
        QCOMPARE(total.toString(2), QStringLiteral("17.44"));
        QCOMPARE(isPrinted, 1);
        QCOMPARE(paymentWay, QStringLiteral("Επί πιστώσει"));
        QCOMPARE(pdfs.files.size(), 1);
        const QString text = pdfText(pdfs.files.first());
        QVERIFY2(text.contains(QStringLiteral("Νικολάου")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Τετράδιο σπιράλ Α4")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Ελαιόλαδο 1lt")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("17,44")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Επί πιστώσει")), qPrintable(text));
        QVERIFY2(QRegularExpression(QStringLiteral("\\b1\\b")).match(text).hasMatch(), qPrintable(text));

        // 6. The stock moved, as the product card shows it, and the customer owes the total.
        QVERIFY(productForm);
        QVERIFY(productForm->openProduct(productId));
        QCOMPARE(figure(editorText(productForm, "product_TotalQuantity")), -3.0);
        shoot(productForm, QStringLiteral("product-card-after-sale"));
        QVERIFY(customerForm);
        QVERIFY(customerForm->openCustomer(customerId));
        QCOMPARE(figure(editorText(customerForm, "balance")), 17.44);

        // 7. The same invoice in the preview; looking does not fail and nothing else is asked.
        user.printTo = QStringLiteral("preview");
        VoucherPrintDialog(false, false, voucher, print::Document, QStringLiteral("ΤΠ-1"), &window);
        QVERIFY2(user.seen.join(u'\n').contains(QStringLiteral("Προεπισκόπιση Εκτύπωσης")), qPrintable(user.seen.join(u'\n')));

        // Nothing on the road spoke English or asked about a ping host.
        const QString all = user.seen.join(u'\n');
        QVERIFY2(!all.contains(QStringLiteral("Return_Code")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("DefaultPingCheck")), qPrintable(all));
    }
};

KOVIRA_DB_TEST_MAIN(TestFirstDay)
#include "tdb_first_day.moc"
