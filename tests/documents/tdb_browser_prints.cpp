// The document browser's prints and outside programs: the print kind, several documents
// printed one after the other in the order chosen, the check reports over the search's own
// filters (read back from the PDF), the payment and bonus prints' refusals, the courier
// program started with the static id only, the fiscal signature removed only with the right
// and the administrator code (and logged), and the EDI sheet written without its technical
// columns under a safe proposed name.
#include "core/model/sheet/SheetReader.h"
#include "database/ProcedureRight.h"
#include "core/model/util/Messages.h"
#include "core/procedures/PasswordHash.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/model/browser/BrowserPrints.h"
#include "documents/model/browser/EdiExport.h"
#include "documents/model/browser/VoucherRowsModel.h"
#include "documents/procedures/browser/BrowserPrintProcedures.h"
#include "documents/ui/browser/TEDIVoucher_form.h"
#include "documents/ui/browser/TVouchers_View_Form.h"
#include "reports/model/ReportDocument.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::docs::browser;

namespace {

// Decodes UTF-8 at run time, so the loops below can pass plain char pointers, which QStringLiteral
// would not take.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Held in a function static because the message box handler is a plain function and cannot capture
// the test object. init() empties it before each test and each data row.
QStringList &shownMessages()
{
    static QStringList m;
    return m;
}
// Records the main text and answers Yes at once, so no dialog waits for a click. Objects built by
// prints() ask through prompts() instead, and their texts land in told.
int answerYes(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    shownMessages() << big;
    return mrYes;
}

// One recorded call of the print service. The equality operator lets QCOMPARE check a whole list
// in one go: its length, its order and each argument.
struct Printed {
    bool isNew = false, fhm = false;
    int voucherId = 0, kind = 0;
    QString text;
    bool operator==(const Printed &o) const
    {
        return isNew == o.isNew && fhm == o.fhm && voucherId == o.voucherId && kind == o.kind && text == o.text;
    }
};

} // namespace

// The tests share one database and the five documents made in initTestCase. Tests that switch type
// or shop flags therefore put them back at the end; a flag left on would give later tests print
// kind 3 where they expect 1.
class BrowserPrintsTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture a;
    qint64 code = 0, customer = 0, salesman1 = 0, salesman2 = 0;
    QList<qint64> docs; // d1 storage1/salesman1, d2 storage1/salesman2, d3 storage2/salesman1, d4, d5 storage1/salesman1
    // KOVIRA_HOME points here, so folders made during the run vanish with the test object. The EDI
    // test looks for EXPORT below it.
    QTemporaryDir home;
    // Calls caught by the replaced voucherPrint service, in the order they came.
    QList<Printed> printed;
    // Holds both notices and questions, so an empty list proves that neither was shown.
    QStringList told;
    // Read at the moment of the question, not when the prompts are built, so a test may flip it on
    // a BrowserPrints it already holds.
    bool answer = true;

    // Makes one document with one detail line and returns its Voucher_id. The number is also the
    // day in March 2024 and part of the customer name, so it must stay between 1 and 31: number 3
    // gives 3 March and "Πελάτης 3".
    qint64 document(int number, qint64 storage, qint64 salesman, const QString &productCode)
    {
        const qint64 id = insertId(db(),
                                   QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                  " voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_name, voucher_netvalue, voucher_vatvalue,"
                                                  " voucher_totalvalue, voucher_salesman_id, voucher_VoucherStatus_id, voucher_User_ID, voucher_SumDetails)"
                                                  " VALUES (:c, :code, :n, :d, :s, :p, :name, 100, 24, 124, :sm, 1, :u, 2) RETURNING Voucher_id"),
                                   {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), code}, {QStringLiteral("n"), number},
                                    {QStringLiteral("d"), QDate(2024, 3, number)}, {QStringLiteral("s"), storage}, {QStringLiteral("p"), customer},
                                    {QStringLiteral("name"), u8("Πελάτης %1").arg(number)}, {QStringLiteral("sm"), salesman}, {QStringLiteral("u"), a.user}});
        // Keeps the static id apart from the voucher id, so code that takes one for the other
        // fails a comparison: voucher 3 has static id 8003.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id + 8000 WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
        // The product code differs for each document, which lets the report tests tell from the
        // PDF text alone which documents were printed. The amounts agree with the header: 2 × 50
        // is 100 net, 124 with VAT.
        db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_productcode, voucherdetail_productdescription,"
                                 " voucherdetail_quantity, voucherdetail_productprice, voucherdetail_netvalue, voucherdetail_finalPrice)"
                                 " VALUES (:v, :p, :d, 2, 50, 100, 124)"),
                  {{QStringLiteral("v"), id}, {QStringLiteral("p"), productCode}, {QStringLiteral("d"), u8("Είδος ") + productCode}});
        return id;
    }
    // Reads the document through the browser's own procedure, so a test gets the same kind of Row
    // as the window does. The row is a snapshot: after changing a flag in the database, call this
    // again.
    Row rowOf(qint64 id)
    {
        Filters f;
        f.date1 = QDate(2024, 1, 1);
        f.date2 = QDate(2024, 12, 31);
        const ResultSet r = db().call(QStringLiteral("Vouchers_View"), viewParams(f, 1, m_session.User_ID, m_session.Company_ID)).resultSet(0);
        for (int i = 0; i < r.rowCount(); ++i) {
            QVariantMap m;
            for (int c = 0; c < r.columns.size(); ++c)
                m.insert(r.columns.at(c), r.rows.at(i).at(c));
            // QVariantMap keys are case-sensitive, so this must match the column name as the
            // procedure returns it, in lower case, and not the Voucher_id of the table.
            if (m.value(QStringLiteral("voucher_id")).toLongLong() == id)
                return rowFromRecord(m);
        }
        // An id that is not found gives a default Row rather than a failure. The ids in docs are
        // found because their dates in March 2024 lie inside the range asked for.
        return {};
    }
    // Answers without a window. Both lambdas write to told, and for a question only the main text
    // is kept.
    launch::Prompts prompts()
    {
        launch::Prompts p;
        p.inform = [this](const QString &t) { told << t; };
        p.ask = [this](const QString &, const QString &big, const QString &) {
            told << big;
            return answer;
        };
        return p;
    }
    // Builds the object under test with its voucher print replaced by a recorder. Other services
    // stay as they were built, so a test that reaches one sets its own. The lambdas hold this, so
    // the result must not outlive the test object.
    std::unique_ptr<BrowserPrints> prints()
    {
        auto p = std::make_unique<BrowserPrints>(db(), m_session, prompts());
        p->services.voucherPrint = [this](bool isNew, bool fhm, int id, int kind, const QString &text) {
            printed << Printed{isNew, fhm, id, kind, text};
            return 0;
        };
        return p;
    }
    // Opens the window with a range covering all of 2024, and so all five documents. No search is
    // started here: callers click refresh_btn before they read the grid.
    std::unique_ptr<TVouchers_View_Form> openBrowser()
    {
        auto form = std::make_unique<TVouchers_View_Form>();
        form->setProperty("CustomerType", 1);
        form->applyPresets();
        form->resize(1200, 700);
        form->show();
        form->findChild<QDateEdit *>(QStringLiteral("Date1"))->setDate(QDate(2024, 1, 1));
        form->findChild<QDateEdit *>(QStringLiteral("Date2"))->setDate(QDate(2024, 12, 31));
        return form;
    }
    // Builds a two-level tree, the browser's button above Delete_VoucherFHM, and gives the user a
    // value for the lower one. With false the row exists but refuses, which is not the same as
    // having no row.
    void grantDeleteFhm(bool value)
    {
        const qint64 parent = insertId(db(),
                                       QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title, Security_Right_component,"
                                                      " Security_Right_Program_id, Security_Right_Type) VALUES (-1, 'x', 'Sales_Vouchers_View_btn', '1', 2)"
                                                      " RETURNING Security_Right_id"),
                                       {});
        // The parent has to be inserted first, because its generated id is bound here.
        const qint64 right = insertId(db(),
                                      QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title, Security_Right_component,"
                                                     " Security_Right_Program_id, Security_Right_Type) VALUES (:p, 'x', 'Delete_VoucherFHM', '1', 2)"
                                                     " RETURNING Security_Right_id"),
                                      {{QStringLiteral("p"), parent}});
        db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                 " VALUES (:u, :r, :v)"),
                  {{QStringLiteral("u"), a.user}, {QStringLiteral("r"), right}, {QStringLiteral("v"), value}});
        // Comes after the inserts, so whatever reacts to the change finds the new rows.
        kovira::rightsChanged();
    }
    // Deletes rows before the rows they refer to: first the user's values, then the child rights,
    // then the roots whose parent is -1.
    void clearRights()
    {
        db().exec(QStringLiteral("DELETE FROM Security_usersRights"));
        kovira::rightsChanged();
        db().exec(QStringLiteral("DELETE FROM Security_Rights WHERE Security_Right_Parent_id <> -1"));
        db().exec(QStringLiteral("DELETE FROM Security_Rights"));
    }

private slots:
    void initTestCase()
    {
        // Set before the database, the session and the first window exist, so nothing can have
        // picked up another home folder.
        qputenv("KOVIRA_HOME", home.path().toUtf8());
        QDir(home.path()).mkpath(QStringLiteral("Uses"));
        setMessageBoxHandler(answerYes);
        newDatabase();
        a = makeCompany(m_tdb->db(), u8("Εταιρεία Α"), QStringLiteral("A"));
        logIn(a);
        m_session.Username = QStringLiteral("prints");
        // The check reports print this name, and their test looks for it in the PDF.
        m_session.Company_Name = u8("Εταιρεία Α");
        // All five documents share this one type, so a flag set on it changes how each of them
        // prints. Its shortcut returns in the EDI window title as ΤΔΑ-1.
        code = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code,"
                                             " vouchercode_description) VALUES (:c, 1, 'ΤΔΑ', 'ΤΔΑ', :d) RETURNING vouchercode_id"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("d"), u8("Τιμολόγιο - Δελτίο Αποστολής")}});
        customer = insertId(db(), QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                                 " VALUES (:c, 1, 'Π001', :n) RETURNING Customer_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), u8("Παπαδόπουλος")}});
        salesman1 = insertId(db(), QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name) VALUES (:c, 'S1', :n)"
                                                  " RETURNING salesman_id"),
                             {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), u8("Πωλητής Ένα")}});
        salesman2 = insertId(db(), QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name) VALUES (:c, 'S2', :n)"
                                                  " RETURNING salesman_id"),
                             {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), u8("Πωλητής Δύο")}});
        // The mix serves the filter test: with storage1 and salesman1 chosen, d2 drops out by its
        // salesman alone and d3 by its storage alone, leaving three. The index in docs is the
        // document number less one.
        docs << document(1, a.storage1, salesman1, QStringLiteral("ΚΩΔ-A1")) << document(2, a.storage1, salesman2, QStringLiteral("ΚΩΔ-B2"))
             << document(3, a.storage2, salesman1, QStringLiteral("ΚΩΔ-C3")) << document(4, a.storage1, salesman1, QStringLiteral("ΚΩΔ-D4"))
             << document(5, a.storage1, salesman1, QStringLiteral("ΚΩΔ-E5"));
    }
    void cleanupTestCase()
    {
        // The handler is global, so it is taken out before the session ends.
        setMessageBoxHandler(nullptr);
        logOut();
    }
    // Qt Test runs this before each data row as well, so every row starts with empty records and
    // with Yes as the answer.
    void init()
    {
        printed.clear();
        told.clear();
        shownMessages().clear();
        answer = true;
    }

    // Either flag alone is enough to turn kind 1 into kind 3.
    void printKindFollowsTheTypeOrItsShop_data()
    {
        QTest::addColumn<bool>("typeFlag");
        QTest::addColumn<bool>("shopFlag");
        QTest::addColumn<int>("kind");
        QTest::newRow("neither") << false << false << 1;
        QTest::newRow("type only") << true << false << 3;
        QTest::newRow("shop only") << false << true << 3;
    }
    // The flags are written to the tables and read back through Vouchers_View, so this covers the
    // whole way from the setting to the argument handed to the print service, not just
    // printKind().
    void printKindFollowsTheTypeOrItsShop()
    {
        QFETCH(bool, typeFlag);
        QFETCH(bool, shopFlag);
        QFETCH(int, kind);
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_Adhme = :f WHERE vouchercode_id = :c"),
                  {{QStringLiteral("f"), typeFlag}, {QStringLiteral("c"), code}});
        // Without this, a shop row left behind would decide the kind in the rows meant to test the
        // type flag alone.
        db().exec(QStringLiteral("DELETE FROM VouchersCodesShops"));
        // The flag is set for shop1 while the document only names storage1, so the view has to get
        // from the storage to its shop.
        if (shopFlag)
            db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_Company_ID, VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Adhme)"
                                     " VALUES (:co, :c, :s, :f)"),
                      {{QStringLiteral("co"), a.company}, {QStringLiteral("c"), code}, {QStringLiteral("s"), a.shop1}, {QStringLiteral("f"), true}});
        const Row row = rowOf(docs.at(0));
        QCOMPARE(printKind(row), kind);
        prints()->printDocuments({row}, row);
        // A reprint from the browser is not a new document, carries no fiscal flag and passes the
        // row's own document text.
        QCOMPARE(printed, (QList<Printed>{{false, false, int(docs.at(0)), kind, row.parastatiko}}));
        QVERIFY(told.isEmpty()); // one document: no question
        // The next tests expect kind 1 from this same type.
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_Adhme = :f WHERE vouchercode_id = :c"),
                  {{QStringLiteral("f"), false}, {QStringLiteral("c"), code}});
        db().exec(QStringLiteral("DELETE FROM VouchersCodesShops"));
    }

    // The order 5, 1, 3, 2, 4 is neither rising nor falling, so printing sorted by id, number or
    // date would show up in the comparison.
    void severalDocumentsPrintInTheOrderChosen()
    {
        QList<Row> chosen;
        for (int i : {4, 0, 2, 1, 3})
            chosen << rowOf(docs.at(i));
        auto p = prints();
        QList<qint64> focused;
        // Notes which row is focused for each print, to be compared with the print order below.
        p->services.focus = [&](const Row &r) { focused << r.voucherId; };
        // The refusal is tried first, while printed is still empty. Five documents lead to one
        // question, and No gives a count of 0.
        answer = false;
        QCOMPARE(p->printDocuments(chosen, chosen.first()), 0);
        QCOMPARE(told, QStringList{BrowserPrints::askPrintSelected()});
        QVERIFY(printed.isEmpty());
        answer = true;
        QCOMPARE(p->printDocuments(chosen, chosen.first()), 5);
        QList<int> ids;
        for (const Printed &x : std::as_const(printed)) {
            ids << x.voucherId;
            QCOMPARE(x.kind, 1);
            QVERIFY(!x.isNew);
        }
        QCOMPARE(ids, (QList<int>{int(docs.at(4)), int(docs.at(0)), int(docs.at(2)), int(docs.at(1)), int(docs.at(3))}));
        QCOMPARE(focused, (QList<qint64>{docs.at(4), docs.at(0), docs.at(2), docs.at(1), docs.at(3)}));
        // The envelope: kind 2, no document text.
        printed.clear();
        p->printEnvelope(chosen.first());
        QCOMPARE(printed, (QList<Printed>{{false, false, int(docs.at(4)), 2, QString()}}));
    }

    // Goes through the window itself: search, selection, menu entry. The order is left to the test
    // above.
    void theBrowsersMenuPrintsEverySelectedDocument()
    {
        auto form = openBrowser();
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(form->grid()->model()->rowCount(), 5);
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("Print_btn"))->isEnabled());
        // Replaces the service on the window's own BrowserPrints, which was not built by prints().
        // Its question therefore goes to the global message box handler and is found in
        // shownMessages(), not in told.
        form->prints().services.voucherPrint = [this](bool isNew, bool fhm, int id, int kind, const QString &text) {
            printed << Printed{isNew, fhm, id, kind, text};
            return 0;
        };
        form->grid()->selectRows({0, 1, 2, 3, 4});
        form->grid()->setFocusedRow(0);
        QMenu *menu = form->actionMenu();
        QVERIFY(menu);
        QAction *print = menu->findChild<QAction *>(QStringLiteral("PrintVoucher"));
        QVERIFY(print && print->isEnabled());
        print->trigger();
        QCOMPARE(printed.size(), 5);
        // Five calls and five different ids together prove that each document was printed exactly
        // once, whatever order the grid shows them in.
        QSet<int> ids;
        for (const Printed &x : std::as_const(printed))
            ids.insert(x.voucherId);
        QCOMPARE(ids.size(), 5);
        QCOMPARE(shownMessages(), QStringList{BrowserPrints::askPrintSelected()});
        // The entries this window offers now, and the e-mail history that waits for its window.
        for (const char *name : {"PrintEnvelope", "ScanDoc_btn", "ViewDoc_btn", "reprintFHM", "PrintBonus", "exporttoxls", "SendEmail"})
            QVERIFY2(menu->findChild<QAction *>(QLatin1String(name))->isEnabled(), name);
        // Compared with the registry instead of a fixed value, so the check holds whether or not
        // that window is registered in this build.
        QCOMPARE(menu->findChild<QAction *>(QStringLiteral("SendEmailsForVoucher"))->isEnabled(),
                 FormRegistry::global().has(QStringLiteral("TEmailSendTo_form")));
        // No courier program in the installation settings: not offered.
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("dxBarButton9"))->isEnabled());
        // The menu was handed over by actionMenu() and is freed here, after the last look at its
        // actions.
        delete menu;
    }

    void checkReportsListTheSearchsDocuments_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        // These numbers go straight to searchReport(): 1 and 2 are the check reports, 0 is the
        // list report tested further down.
        QTest::newRow("with prices") << 1 << u8("Κατάσταση Ελέγχου Παραστατικών");
        QTest::newRow("without prices") << 2 << u8("Ελέγχος Παραστατικών Χωρίς Τιμές");
    }
    void checkReportsListTheSearchsDocuments()
    {
        QFETCH(int, which);
        QFETCH(QString, title);
        auto form = openBrowser();
        auto *storage = form->findChild<QComboBox *>(QStringLiteral("storage"));
        storage->setCurrentIndex(storage->findData(QVariant(a.storage1)));
        auto *salesman = form->findChild<QComboBox *>(QStringLiteral("Salesman_edit"));
        salesman->setCurrentIndex(salesman->findText(u8("Πωλητής Ένα")));
        // findData() and findText() return -1 when nothing matches. Stopping here tells a filter
        // that was not set from a search that ignores it.
        QVERIFY(storage->currentIndex() > 0 && salesman->currentIndex() > 0);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(form->grid()->model()->rowCount(), 3); // d1, d4, d5

        QTemporaryDir out;
        QString error;
        // A null document means there is nothing to export, and error then holds the reason.
        auto doc = form->searchReport(which, &error);
        QVERIFY2(doc, qPrintable(error));
        const QString pdf = out.filePath(QStringLiteral("check.pdf"));
        QVERIFY2(doc->exportPdf(pdf, &error), qPrintable(error));
        // The checks read the finished PDF, so a text that is built but never drawn on the page
        // counts as missing.
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(title));
        QVERIFY(text.contains(u8("Εταιρεία Α")));
        QVERIFY(text.contains(u8("Αποθ.Χώρος: ") + storage->currentText()));
        QVERIFY(text.contains(QStringLiteral("01/01/2024 - 31/12/2024")));
        for (const char *in : {"ΚΩΔ-A1", "ΚΩΔ-D4", "ΚΩΔ-E5"})
            QVERIFY2(text.contains(u8(in)), in);
        // Inside this loop out is a product code and hides the temporary directory of the same
        // name.
        for (const char *out : {"ΚΩΔ-B2", "ΚΩΔ-C3"})
            QVERIFY2(!text.contains(u8(out)), out);
        // One totals line for each of the three documents, so a missing or doubled document
        // changes the count.
        QCOMPARE(text.count(u8("Σύνολα Παραστατικού")), 3);

        // Nothing found: the report says so and prints nothing.
        form->findChild<QDateEdit *>(QStringLiteral("Date2"))->setDate(QDate(2024, 1, 2));
        QVERIFY(!form->searchReport(which, &error));
        // The message depends on the report, with or without prices.
        QCOMPARE(error, BrowserPrints::noCheckRowsMessage(which == 1));
    }

    void theListReportPrintsTheResultsWithTheirSums()
    {
        auto form = openBrowser();
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QTemporaryDir out;
        QString error;
        auto doc = form->searchReport(0, &error);
        QVERIFY2(doc, qPrintable(error));
        const QString pdf = out.filePath(QStringLiteral("list.pdf"));
        QVERIFY2(doc->exportPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(u8("Αναλυτική Κατάσταση Παραστατικών")));
        // This report writes the storage label with other spacing than the check reports do, so
        // the two expected texts cannot be shared.
        QVERIFY(text.contains(u8("Αποθ. Χώρος :")));
        for (int n = 1; n <= 5; ++n)
            QVERIFY(text.contains(u8("Πελάτης %1").arg(n)));
        QVERIFY(text.contains(u8("Σύνολα")));
        QVERIFY(text.contains(QStringLiteral("620,00"))); // 5 × 124,00
    }

    // Walks through three states of one document: flags off, flags on without linked transactions,
    // flags on with two of them. The first two end in a message, the last in prints.
    void paymentAndBonusPrintsNeedTheShopsFlag()
    {
        auto p = prints();
        QList<int> transactions, bonus;
        p->services.transactionPrint = [&](int id) {
            transactions << id;
            return 0;
        };
        p->services.bonus = [&](int id) {
            bonus << id;
            return 0;
        };
        Row row = rowOf(docs.at(0));
        p->printPaymentTransactions(row);
        p->printBonus(row);
        // One refusal for each call, in the order of the calls.
        QCOMPARE(told, (QStringList{u8("Ο επιλεγμένος τύπος παραστατικού δεν έχει ενεργοποιημένη την εκτύπωση εξοφλητικών κινήσεων."),
                                    u8("Για τον επιλεγμένο τύπο παραστατικού δεν επιτρέπεται η εκτύπωση Bonus.")}));
        db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_Company_ID, VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id,"
                                 " VoucherCodeShop_PrintBonus, VoucherCodeShop_PrintPaymentTransactions) VALUES (:co, :c, :s, :t, :t2)"),
                  {{QStringLiteral("co"), a.company}, {QStringLiteral("c"), code}, {QStringLiteral("s"), a.shop1}, {QStringLiteral("t"), true}, {QStringLiteral("t2"), true}});
        // The row in hand was read before the flags were set, so it is read again.
        row = rowOf(docs.at(0));
        told.clear();
        p->printPaymentTransactions(row);
        QCOMPARE(told, QStringList{u8("ΤΟ επιλεγμένο παραστατικό δεν έχει συνδεδεμένες εξογλητικές κινήσεις.")});
        const QString tx = QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Customer_ID,"
                                          " CustomerTransaction_Transaction_ID, CustomerTransaction_SxetikoVoucher_id)"
                                          " VALUES (:c, :p, 1, :s) RETURNING CustomerTransaction_id");
        // Transactions are tied to the document by its static id. The voucher id, 8000 lower,
        // would not link them to it.
        const Binds b{{QStringLiteral("c"), a.company}, {QStringLiteral("p"), customer}, {QStringLiteral("s"), row.staticId}};
        const qint64 t1 = insertId(db(), tx, b);
        const qint64 t2 = insertId(db(), tx, b);
        p->printPaymentTransactions(row);
        // Each linked transaction is printed by itself, in the order they were inserted.
        QCOMPARE(transactions, (QList<int>{int(t1), int(t2)}));
        p->printBonus(row);
        // The bonus print also takes the static id, unlike voucherPrint, which gets the voucher
        // id.
        QCOMPARE(bonus, QList<int>{int(row.staticId)});
        db().exec(QStringLiteral("DELETE FROM CustomersTransactions"));
        db().exec(QStringLiteral("DELETE FROM VouchersCodesShops"));
    }

    // A small shell script plays the courier program and writes down what it was given: first the
    // number of arguments, then each argument on its own line.
    void theCourierProgramGetsTheStaticIdOnly()
    {
        QTemporaryDir dir;
        // A blank and a quote in the path: no shell reads it.
        const QString stub = dir.filePath(QStringLiteral("courier 'stub'.sh"));
        const QString args = dir.filePath(QStringLiteral("args.txt"));
        {
            // The inner block closes the file before it is started; Linux refuses to run a program
            // that is still open for writing.
            QFile f(stub);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // arg() fills all three %1 places with the same path and leaves %s to the shell's
            // printf. Writing to a .tmp file and renaming it means the wait below never finds a
            // half-written result.
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n").arg(args).toUtf8());
        }
        QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto p = prints();
        const Row row = rowOf(docs.at(1));
        QVERIFY(p->startCourier(row, stub));
        // The program runs by itself and may still be working when startCourier() returns, so its
        // file is waited for, up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args), 10000);
        QFile f(args);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1\n%1\n").arg(row.staticId));
        QVERIFY(told.isEmpty());
        // A path that names no program: the message, nothing started.
        QVERIFY(!p->startCourier(row, dir.filePath(QStringLiteral("missing"))));
        QCOMPARE(told, QStringList{u8("Δεν υπάρχει το αρχείο : ") + dir.filePath(QStringLiteral("missing"))});
    }

    void theSignatureGoesOnlyWithTheRightAndTheCode_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("typed");
        // The return value of Delete_VoucherFHM: 1 when the signature is removed, otherwise the
        // refusal code that also selects the message.
        QTest::addColumn<int>("result");
        QTest::newRow("no right") << false << QStringLiteral("1234") << int(FhmNoRight);
        QTest::newRow("wrong code") << true << QStringLiteral("9999") << int(FhmWrongCode);
        QTest::newRow("right and code") << true << QStringLiteral("1234") << 1;
    }
    void theSignatureGoesOnlyWithTheRightAndTheCode()
    {
        QFETCH(bool, right);
        QFETCH(QString, typed);
        QFETCH(int, result);
        const qint64 voucher = docs.at(2);
        // Written anew for every row, because the successful one removes it.
        db().exec(QStringLiteral("UPDATE Vouchers SET voucher_FHM_Code = 'FHM-778' WHERE Voucher_id = :v"), {{QStringLiteral("v"), voucher}});
        // The company stores a hash of 1234, so a typed 1234 matches and 9999 does not.
        db().exec(QStringLiteral("UPDATE Companies SET company_adminPassHash = :h WHERE company_id = :c"),
                  {{QStringLiteral("h"), PasswordHash::make(QStringLiteral("1234"), 1000)}, {QStringLiteral("c"), a.company}});
        // Drops what an earlier row granted; otherwise the "no right" row could meet an old
        // permission.
        clearRights();
        grantDeleteFhm(right);
        // Counted beforehand so that only entries from this row are measured. The signature text
        // itself is what the log entry is found by.
        const int logsBefore = count(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_Description LIKE '%FHM-778%'"));

        auto p = prints();
        p->askAdminCode = [&] { return std::optional<QString>(typed); };
        // Answering No changes nothing.
        answer = false;
        // Had this call removed the signature, the next one would take the path for unsigned
        // documents and return Printed.
        QCOMPARE(p->reprintFiscal(rowOf(voucher)), BrowserPrints::Reprint::Nothing);
        answer = true;
        const BrowserPrints::Reprint r = p->reprintFiscal(rowOf(voucher));
        const QVariant left = db().scalar(QStringLiteral("SELECT voucher_FHM_Code FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), voucher}});
        const int logs = count(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_Description LIKE '%FHM-778%'")) - logsBefore;
        // Removing and printing are separate steps: while a signature exists, the call ends
        // without a print, whether it was removed or refused.
        QVERIFY(printed.isEmpty());
        if (result == 1) {
            QCOMPARE(r, BrowserPrints::Reprint::SignatureRemoved);
            QVERIFY(left.isNull());
            QCOMPARE(logs, 1);
            // Unsigned now: the print dialog as for a newly saved document, fiscal flag of the type.
            db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_usesFHMsignature = :t WHERE vouchercode_id = :c"),
                      {{QStringLiteral("t"), true}, {QStringLiteral("c"), code}});
            // The row is read again and now has no signature, so the same call prints. It passes
            // isNew as true, the type's fiscal flag, and an empty text where a normal print passes
            // the document's own.
            QCOMPARE(p->reprintFiscal(rowOf(voucher)), BrowserPrints::Reprint::Printed);
            QCOMPARE(printed, (QList<Printed>{{true, true, int(voucher), 1, QString()}}));
            db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_usesFHMsignature = :t WHERE vouchercode_id = :c"),
                      {{QStringLiteral("t"), false}, {QStringLiteral("c"), code}});
        } else {
            QCOMPARE(r, BrowserPrints::Reprint::Nothing);
            QCOMPARE(left.toString(), QStringLiteral("FHM-778"));
            QCOMPARE(logs, 0);
            // The questions asked before are in told as well, so only the last entry is the
            // refusal.
            QCOMPARE(told.last(), BrowserPrints::fhmRefusalMessage(result));
            // The server refuses as well, whoever calls it.
            QCOMPARE(proc::Delete_VoucherFHM(db(), {.User_id = a.user, .Voucher_id = voucher, .AdminPass = typed}).returnValue, result);
        }
        clearRights();
    }

    // The expected names show the rules: the extension follows the setting, with xlsx when it is
    // empty, and a .txt ending is replaced, not kept in front of the new one.
    void proposedEdiNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("the procedure's name") << QStringLiteral("ΤΔΑ_57") << QStringLiteral("xlsx") << u8("ΤΔΑ_57.xlsx");
        QTest::newRow("xls setting, any case") << QStringLiteral("ΤΔΑ_57") << QStringLiteral("XLS") << u8("ΤΔΑ_57.xls");
        QTest::newRow("its text extension") << QStringLiteral("ΤΔΑ_57.txt") << QString() << u8("ΤΔΑ_57.xlsx");
        // The hyphen shows that the name was built from shortcut and number; the procedure's own
        // name has an underscore.
        QTest::newRow("empty name: shortcut-number") << QString() << QStringLiteral("xlsx") << u8("ΤΔΑ-57.xlsx");
        // Each slash becomes an underscore, giving .._.._etc_passwd. Double dots shrink to one,
        // ._._etc_passwd, and the leading dot goes.
        QTest::newRow("climbing out") << QStringLiteral("../../etc/passwd") << QStringLiteral("xlsx") << u8("_._etc_passwd.xlsx");
        // The control characters and the dots at both ends go, and the double dot inside becomes
        // one.
        QTest::newRow("controls and dots") << QStringLiteral("..\x01\nΑΒ..Γ.") << QStringLiteral("xlsx") << u8("ΑΒ.Γ.xlsx");
    }
    void proposedEdiNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, setting);
        QFETCH(QString, proposed);
        ResultSet rows;
        // Only QTY is meant for the sheet. The other three feed the proposed name, so ediSheet()
        // has to read them before leaving them out: the row with an empty file name still gives
        // ΤΔΑ-57.
        rows.columns = {QStringLiteral("#FILENAME#"), QStringLiteral("Secret_VoucherCode_shortcut"), QStringLiteral("Secret_Voucher_number"),
                        QStringLiteral("QTY")};
        rows.rows << QVariantList{fileName, u8("ΤΔΑ"), QStringLiteral("57"), QStringLiteral("2")};
        const EdiSheet sheet = ediSheet(rows);
        QCOMPARE(sheet.columns, QStringList{QStringLiteral("QTY")});
        const QString folder = QStringLiteral("/tmp/ws/EXPORT");
        const QString path = ediProposal(sheet, setting, folder);
        // A slash surviving in the name would move the path to another folder and fail here.
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        QCOMPARE(QFileInfo(path).fileName(), proposed);
    }

    void theEdiSheetIsWrittenWithoutTechnicalColumns_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
        QTest::newRow("xls") << QStringLiteral("xls");
    }
    // Exports a real document through the window and reads the file back, once for each format.
    void theEdiSheetIsWrittenWithoutTechnicalColumns()
    {
        QFETCH(QString, setting);
        m_session.XLSorXLSX = setting;
        const qint64 type = insertId(db(), QStringLiteral("INSERT INTO EDIVouchersTypes (EDIVoucherType_Title) VALUES ('Αλυσίδα') RETURNING EDIVoucherType_id"), {});
        const QString layout = QStringLiteral("INSERT INTO EDIVouchers (EDIVoucher_EDIVoucherType_id, EDIVoucher_Order, EDIVoucher_Select, EDIVoucher_SelectAs)"
                                              " VALUES (:t, :o, :s, :a)");
        // Each layout row gives a position, a source column and the heading it gets, so the sheet
        // should read LINE, then QTY.
        db().exec(layout, {{QStringLiteral("t"), type}, {QStringLiteral("o"), 1}, {QStringLiteral("s"), QStringLiteral("line_number")}, {QStringLiteral("a"), QStringLiteral("LINE")}});
        db().exec(layout, {{QStringLiteral("t"), type}, {QStringLiteral("o"), 2}, {QStringLiteral("s"), QStringLiteral("voucherdetail_quantity")}, {QStringLiteral("a"), QStringLiteral("QTY")}});
        TEDIVoucher_form form;
        QString offered;
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("edi.") + setting);
        // Both hooks must be in place before openFor(), which runs the export itself.
        form.askExport = [] { return true; };
        // Keeps the proposal for the checks but returns another path, so the proposed name and the
        // written file are tested separately.
        form.chooseFile = [&](const QString &proposal) {
            offered = proposal;
            return file;
        };
        QVERIFY(form.openFor(docs.at(0), type));
        QVERIFY(form.windowTitle().endsWith(QString(7, u' ') + u8("ΤΔΑ-1")));
        QCOMPARE(QFileInfo(offered).absolutePath(), QDir(home.path()).filePath(QStringLiteral("EXPORT")));
        // The file was saved elsewhere, so the folder exists because the window prepared it for
        // its proposal.
        QVERIFY(QFileInfo(QDir(home.path()).filePath(QStringLiteral("EXPORT"))).isDir());
        QCOMPARE(QFileInfo(offered).suffix(), setting);
        QCOMPARE(form.grid()->model()->columnCount(), 2);
        SheetReader sheet;
        QString error;
        QVERIFY2(sheet.open(file, &error), qPrintable(error));
        // The heading row and the single detail line that document() creates.
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.rows().at(0).mid(0, 2), (QStringList{QStringLiteral("LINE"), QStringLiteral("QTY")}));
        QCOMPARE(sheet.text(1, 0), QStringLiteral("1"));
        // Compared with what the grid shows and not with a fixed 2, so the number format is free
        // as long as sheet and grid agree.
        QCOMPARE(sheet.text(1, 1), form.grid()->model()->data(form.grid()->model()->index(0, 1)).toString());
        // Nothing may follow the two layout columns; a technical column left in would show up
        // here.
        QCOMPARE(sheet.text(1, 2), QString());
        m_session.XLSorXLSX.clear();
    }
};

// Q_OBJECT is used inside a .cpp, so the moc output has to be included below, where the class is
// already complete.
KOVIRA_DB_TEST_MAIN(BrowserPrintsTest)
#include "tdb_browser_prints.moc"
