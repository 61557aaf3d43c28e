// The windows' outputs read back: book pages printed to PDF (numbered 1 … N at every print,
// the company's particulars on each, nothing for 0 pages, a typed title), the listing's
// spreadsheet without heading or totals, and the ledger-link window's export rules.
#include "core/model/session/Session.h"
#include "core/model/sheet/SheetReader.h"
#include "core/model/util/Messages.h"
#include "core/ui/widgets/DateBox.h"
#include "finance/ui/LedgerLinkForms.h"
#include "finance/ui/TBooksPrint_form.h"
#include "finance/ui/TaxReportForms.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace kovira;

namespace {
// Every literal passes through fromUtf8, so the Greek text reaches the widgets, the SQL and the
// comparisons as proper characters whatever the system's 8-bit encoding is.
QString s(const char *t) { return QString::fromUtf8(t); }
// Message texts in the order they came. Both recordBox and the ledger-link form's tell append
// here, so a test that reads by position must clear it first.
QStringList g_boxes;
// Answers at once with mrNone after noting the second string, so a message box raised in a test
// can't block the run waiting for a click.
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrNone;
}
} // namespace

// The database, company, session and folder are set up once and shared by all the tests, and no
// test removes the rows it adds. Dates keep the tests apart: the vouchers lie in February 2024,
// the card transactions in August, and the ledger-link window looks at March and April. A new test
// that adds rows should pick a period of its own.
class TestFinancePrints : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    Session m_session;
    QTemporaryDir m_dir;

    // Usable only once initTestCase has created m_tdb; before that the pointer is null.
    Database &db() { return m_tdb->db(); }

    // Presses the form's real print button with the printer swapped for a PDF file. The path comes
    // back whether or not anything was printed; *printed tells if the form asked for a printer at
    // all. The lambda stays in the form after the return and holds the caller's pointer, so each
    // further print on that form should go through this method, which replaces it.
    QString printBook(TBooksPrint_form &form, const QString &name, bool *printed)
    {
        const QString path = m_dir.filePath(name);
        *printed = false;
        form.printer = [path, printed] {
            *printed = true;
            auto *p = new QPrinter(QPrinter::HighResolution);
            // PDF output needs no installed printer and leaves a file whose text can be read back.
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(path);
            return p;
        };
        // click() runs directly connected slots before it returns, which is why callers can look
        // at the flag and the file straight away. The button is found by object name; renaming it
        // would make findChild return null here.
        form.findChild<QPushButton *>(s("print_btn"))->click();
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before anything else, so that no later step can open a real box.
        setMessageBoxHandler(recordBox);
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), s("Άλφα"), s("A"));
        // This row goes in first because the company row stores its id.
        const qint64 doy = db().scalar(s("INSERT INTO Doy (doy_title) VALUES ('Α΄ Αθηνών') RETURNING doy_id")).toLongLong();
        // bookPages looks for the title, the number and the Doy title set here. The company title
        // is longer than the session's Company_Name, so finding it in full shows that the short
        // session name wasn't printed in its place.
        db().exec(s("UPDATE Companies SET company_title = 'Άλφα Εμπορική Α.Ε.', company_Job = 'Εμπόριο ειδών οικιακής χρήσης',"
                    " company_afm = '099999999', company_doy_id = :d WHERE company_id = :c"),
                  {{s("d"), doy}, {s("c"), m_a.company}});
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.Company_Name = s("Άλφα");
        m_session.Username = s("tester");
        // Both lists get the same comma-separated text: shop ids 1 and 2 would give "1,2".
        m_session.User_Shops2See_Ids = m_session.User_Shops2SeeReports_Ids = s("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
    }

    // Qt Test runs bookPages once for each row added here.
    void bookPages_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("title");
        QTest::newRow("three pages") << 3 << s("ΒΙΒΛΙΟ ΑΠΟΓΡΑΦΩΝ");
        QTest::newRow("one page, a typed title") << 1 << s("ΒΙΒΛΙΟ ΕΣΟΔΩΝ ΕΞΟΔΩΝ");
    }
    void bookPages()
    {
        QFETCH(int, pages);
        QFETCH(QString, title);
        TBooksPrint_form form(db(), m_session);
        form.title()->setEditText(title);
        form.pages()->setValue(pages);
        // Twice in the same window: the second print starts at page 1 again.
        for (int round = 0; round < 2; ++round) {
            bool printed = false;
            // The round is part of the file name (book_3_0.pdf, then book_3_1.pdf), so the second
            // check can't pass by reading the first print's file.
            const QString path = printBook(form, s("book_%1_%2.pdf").arg(pages).arg(round), &printed);
            QVERIFY(printed);
            // Pages are parted by form feeds. Skipping empty parts drops the piece after a closing
            // form feed, but also a page with no text whatever, which would then show up as a
            // wrong count.
            const QStringList sheets = test::pdfText(path).split(u'\f', Qt::SkipEmptyParts);
            QCOMPARE(sheets.size(), pages);
            for (int i = 0; i < pages; ++i) {
                const QString page = sheets.at(i);
                // For three pages, i = 0 expects 1 από 3 and i = 2 expects 3 από 3. Numbering that
                // ran on into the second round would give 4 and fail.
                QVERIFY2(page.contains(s("ΣΕΛΙΔΑ: %1 από %2").arg(i + 1).arg(pages)), qPrintable(page));
                QVERIFY(page.contains(title));
                QVERIFY(page.contains(s("Άλφα Εμπορική Α.Ε.")));
                QVERIFY(page.contains(s("099999999")));
                QVERIFY(page.contains(s("Α΄ Αθηνών")));
            }
        }
    }

    void noPagesPrintsNothing()
    {
        TBooksPrint_form form(db(), m_session);
        form.pages()->setValue(0);
        // Starts as true, but printBook resets it before the click, so false afterwards means the
        // form never asked for a printer.
        bool printed = true;
        const QString path = printBook(form, s("none.pdf"), &printed);
        QVERIFY(!printed);
        QVERIFY(!QFile::exists(path));
    }

    // The listing's sheet holds the data rows only: no heading row, no totals row.
    void listingSheet()
    {
        const qint64 code = db().scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, VoucherCode_KepyoCount,"
                                          " VoucherCode_KepyoValue) VALUES (:c, 1, 'ΤΔΑ', 1, 1) RETURNING vouchercode_id"),
                                        {{s("c"), m_a.company}})
                                .toLongLong();
        // One customer and one voucher per pair. The two net values add up to 1300, the figure
        // searched for below as the sign of a totals row.
        for (const auto &[afm, net] : {std::pair{"111111111", "500"}, std::pair{"222222222", "800"}}) {
            const qint64 p = db().scalar(s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname, Customer_AFM)"
                                           " VALUES (:c, 1, 'Πελάτης', :a) RETURNING Customer_id"),
                                         {{s("c"), m_a.company}, {s("a"), s(afm)}})
                                 .toLongLong();
            db().exec(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_Customer_ID, voucher_shopstorage_id, voucher_date,"
                        " voucher_netvalue) VALUES (:c, :code, :p, :st, :d, :n)"),
                      {{s("c"), m_a.company}, {s("code"), code}, {s("p"), p}, {s("st"), m_a.storage1}, {s("d"), QDate(2024, 2, 10)},
                       {s("n"), Money::fromString(s(net)).toVariant()}});
        }
        TReport_Kepyo_Form form(db(), m_session);
        // Matches the Customer_CustomerType of 1 given to both customers above.
        form.setCustomerType(1);
        form.show();
        form.setStartDate(QDate(2024, 2, 1));
        form.setEndDate(QDate(2024, 2, 29));
        if (auto *storage = form.findChild<QComboBox *>(s("storage")))
            storage->setCurrentIndex(0);
        // The spy must exist before the click; a run that ends inside click() would otherwise go
        // unrecorded.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        // wait() only answers to a new signal, so a run already finished has to be caught by the
        // isEmpty test first, or this would sit out the 30 seconds and fail.
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QVERIFY(done.first().first().toBool());
        QCOMPARE(form.results().rowCount(), 2);
        const QString file = m_dir.filePath(s("listing.xlsx"));
        QString error;
        QVERIFY2(form.exportListing(file, &error), qPrintable(error));
        SheetReader sheet;
        QVERIFY2(sheet.open(file, &error), qPrintable(error));
        // Two vouchers, two rows: a heading or a totals row would make it three. The next two
        // checks pin the first data row to row 0.
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.text(0, 0), s("111111111"));
        QCOMPARE(sheet.text(1, 0), s("222222222"));
        QString all;
        for (const QStringList &row : sheet.rows())
            all += row.join(u'|') + u'\n';
        // 1300 is 500 + 800 and appears in neither data row, so finding it would mean a total was
        // written.
        QVERIFY2(!all.contains(s("ΑΦΜ")) && !all.contains(s("1300")), qPrintable(all));
    }

    // The chart page: empty before a run; after one, a column per card with its total
    // commission (two banks' cards of one title told apart), printed by the grid print while
    // it is shown.
    void commissionsChart()
    {
        const qint64 kind = db().scalar(s("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description)"
                                          " VALUES (:c, 1, 'ΕΙΣ', 'Είσπραξη') RETURNING transaction_id"),
                                        {{s("c"), m_a.company}})
                                .toLongLong();
        const qint64 party = db().scalar(s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname)"
                                           " VALUES (:c, 1, 'Πελάτης') RETURNING Customer_id"),
                                         {{s("c"), m_a.company}})
                                 .toLongLong();
        // Makes a new bank on each call and returns the id of a card issued under it, so two cards
        // can share a title yet belong to different banks.
        auto card = [&](const char *bank, const char *title, const char *rate) {
            const qint64 b = db().scalar(s("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, :t) RETURNING bank_id"),
                                         {{s("c"), m_a.company}, {s("t"), s(bank)}})
                                 .toLongLong();
            return db().scalar(s("INSERT INTO BanksCreditCards (BankCreditCard_bank_id, BankCreditCard_Title, BankCreditCard_Commision)"
                                 " VALUES (:b, :t, :r) RETURNING BankCreditCard_id"),
                               {{s("b"), b}, {s("t"), s(title)}, {s("r"), Money::fromString(s(rate)).toVariant()}})
                .toLongLong();
        };
        const qint64 visaA = card("Alpha", "Visa", "2.5"), master = card("Alpha2", "Mastercard", "1.8"), visaE = card("Euro", "Visa", "2");
        // The amount goes into both value columns, so the expected commission is the same
        // whichever of them it is worked from.
        for (const auto &[c, amount] : {std::pair{visaA, "400"}, std::pair{master, "50"}, std::pair{visaE, "70"}})
            db().exec(s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                        " CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                        " CustomerTransaction_TotalValue, CustomerTransaction_PistwshValue, CustomerTransaction_BankCreditCard_id)"
                        " VALUES (:c, :d, :p, 1, :k, :st, :v, :v2, :card)"),
                      {{s("c"), m_a.company}, {s("d"), QDate(2024, 8, 5)}, {s("p"), party}, {s("k"), kind}, {s("st"), m_a.storage1},
                       {s("v"), Money::fromString(s(amount)).toVariant()}, {s("v2"), Money::fromString(s(amount)).toVariant()}, {s("card"), c}});
        TReport_CreditCardCommisions_form form(db(), m_session);
        form.show();
        const int chartPage = form.pages()->indexOf(form.findChild<QWidget *>(s("chart_tab")));
        // indexOf gives -1 for a widget that isn't a page. Zero is refused too, since page 0 is
        // used below as the page to leave the chart for.
        QVERIFY(chartPage > 0);
        form.pages()->setCurrentIndex(chartPage);
        QVERIFY(form.chartData().categories.isEmpty());
        form.pages()->setCurrentIndex(0);
        form.setStartDate(QDate(2024, 8, 1));
        form.setEndDate(QDate(2024, 8, 31));
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QCOMPARE(form.results().rowCount(), 3);
        form.pages()->setCurrentIndex(chartPage);
        QStringList columns;
        const ChartData &d = form.chartData();
        // Must hold before the loop, which reads series.at(0); a failed QCOMPARE returns from the
        // test.
        QCOMPARE(d.series.size(), 1);
        for (int i = 0; i < d.categories.size(); ++i)
            columns << s("%1=%2").arg(d.categories.at(i)).arg(d.series.at(0).values.value(i), 0, 'f', 2);
        // 400 at 2.5% is 10.00, 50 at 1.8% is 0.90 and 70 at 2% is 1.40. The bank is added only
        // where a title occurs twice, so Mastercard stands alone. The order of the columns is
        // compared as well.
        QCOMPARE(columns, (QStringList{s("Visa (Alpha)=10.00"), s("Mastercard=0.90"), s("Visa (Euro)=1.40")}));
        QVERIFY(d.colorsByCategory);
        const QString path = m_dir.filePath(s("commissions_chart.pdf"));
        form.chartPrinter = [path] {
            auto *p = new QPrinter(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(path);
            return p;
        };
        // Triggered with the chart page still in front, which is what makes the grid print put out
        // the chart. The file is read right after, so printing has to finish within trigger().
        form.findChild<QAction *>(s("PrintGrid_btn"))->trigger();
        const QString text = test::pdfText(path);
        QVERIFY2(text.contains(s("Mastercard")) && text.contains(s("Visa (Euro)")), qPrintable(text));
    }

    void ledgerLinkExport()
    {
        TGLExport_form form(db(), m_session);
        QString folder = m_dir.filePath(s("link"));
        QDir().mkpath(folder);
        // Captures folder by reference, so changing the variable later changes what the next
        // export is given.
        form.chooseFolder = [&folder] { return folder; };
        // Boxes recorded in earlier tests would shift the positions read below.
        g_boxes.clear();
        form.tell = [](const QString &t) { g_boxes << t; };
        form.findChild<QPushButton *>(s("export"))->click();
        // value(0) yields an empty string if no message came, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(g_boxes.value(0), s("Επιλέξτε προβολή για να δείτε τα δεδομένα πριν προχωρήσετε στην εξαγωγή."));
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        QCOMPARE(g_boxes.value(1), s("Δεν έχετε συμπληρώσει ημερομηνίες."));
        setBoxDate(form.startDate(), QDate(2024, 3, 1));
        setBoxDate(form.endDate(), QDate(2024, 3, 31));
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        // The dates shown now name the file, whatever the view ran with.
        setBoxDate(form.endDate(), QDate(2024, 4, 30));
        form.findChild<QPushButton *>(s("export"))->click();
        // Read from the end, as the refresh before it may have added messages of its own.
        QCOMPARE(g_boxes.constLast(), s("Η δημιουργία του αρχείου ολοκληρώθηκε με επιτυχία"));
        // Both dates are written day, month, year without separators: 1 March and 30 April 2024,
        // though the view ran up to 31 March.
        QFile file(QDir(folder).filePath(s("GLExport01032024_30042024.txt")));
        QVERIFY(file.exists());
        // No rows were added for March, so the export still creates its file and reports success,
        // but with nothing in it.
        QCOMPARE(file.size(), 0);
        // An empty path plays the part of a folder dialog closed without a choice.
        folder.clear();
        form.findChild<QPushButton *>(s("export"))->click();
        QCOMPARE(g_boxes.constLast(), s("Δεν επιλέξατε φάκελο."));
    }
};

// Supplies the program's entry point for this class. The .moc include after it is needed because a
// Q_OBJECT class is defined in a .cpp file.
KOVIRA_DB_TEST_MAIN(TestFinancePrints)
#include "tdb_finance_prints.moc"
