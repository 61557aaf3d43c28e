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
QString s(const char *t) { return QString::fromUtf8(t); }
QStringList g_boxes;
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrNone;
}
} // namespace

class TestFinancePrints : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    Session m_session;
    QTemporaryDir m_dir;

    Database &db() { return m_tdb->db(); }

    QString printBook(TBooksPrint_form &form, const QString &name, bool *printed)
    {
        const QString path = m_dir.filePath(name);
        *printed = false;
        form.printer = [path, printed] {
            *printed = true;
            auto *p = new QPrinter(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(path);
            return p;
        };
        form.findChild<QPushButton *>(s("print_btn"))->click();
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageBoxHandler(recordBox);
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), s("Άλφα"), s("A"));
        const qint64 doy = db().scalar(s("INSERT INTO Doy (doy_title) VALUES ('Α΄ Αθηνών') RETURNING doy_id")).toLongLong();
        db().exec(s("UPDATE Companies SET company_title = 'Άλφα Εμπορική Α.Ε.', company_Job = 'Εμπόριο ειδών οικιακής χρήσης',"
                    " company_afm = '099999999', company_doy_id = :d WHERE company_id = :c"),
                  {{s("d"), doy}, {s("c"), m_a.company}});
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.Company_Name = s("Άλφα");
        m_session.Username = s("tester");
        m_session.User_Shops2See_Ids = m_session.User_Shops2SeeReports_Ids = s("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
    }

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
            const QString path = printBook(form, s("book_%1_%2.pdf").arg(pages).arg(round), &printed);
            QVERIFY(printed);
            const QStringList sheets = test::pdfText(path).split(u'\f', Qt::SkipEmptyParts);
            QCOMPARE(sheets.size(), pages);
            for (int i = 0; i < pages; ++i) {
                const QString page = sheets.at(i);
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
        form.setCustomerType(1);
        form.show();
        form.setStartDate(QDate(2024, 2, 1));
        form.setEndDate(QDate(2024, 2, 29));
        if (auto *storage = form.findChild<QComboBox *>(s("storage")))
            storage->setCurrentIndex(0);
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QVERIFY(done.first().first().toBool());
        QCOMPARE(form.results().rowCount(), 2);
        const QString file = m_dir.filePath(s("listing.xlsx"));
        QString error;
        QVERIFY2(form.exportListing(file, &error), qPrintable(error));
        SheetReader sheet;
        QVERIFY2(sheet.open(file, &error), qPrintable(error));
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.text(0, 0), s("111111111"));
        QCOMPARE(sheet.text(1, 0), s("222222222"));
        QString all;
        for (const QStringList &row : sheet.rows())
            all += row.join(u'|') + u'\n';
        QVERIFY2(!all.contains(s("ΑΦΜ")) && !all.contains(s("1300")), qPrintable(all));
    }

    void ledgerLinkExport()
    {
        TGLExport_form form(db(), m_session);
        QString folder = m_dir.filePath(s("link"));
        QDir().mkpath(folder);
        form.chooseFolder = [&folder] { return folder; };
        g_boxes.clear();
        form.tell = [](const QString &t) { g_boxes << t; };
        form.findChild<QPushButton *>(s("export"))->click();
        QCOMPARE(g_boxes.value(0), s("Επιλέξτε προβολή για να δείτε τα δεδομένα πριν προχωρήσετε στην εξαγωγή."));
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        QCOMPARE(g_boxes.value(1), s("Δεν έχετε συμπληρώσει ημερομηνίες."));
        setBoxDate(form.startDate(), QDate(2024, 3, 1));
        setBoxDate(form.endDate(), QDate(2024, 3, 31));
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        // The dates shown now name the file, whatever the view ran with.
        setBoxDate(form.endDate(), QDate(2024, 4, 30));
        form.findChild<QPushButton *>(s("export"))->click();
        QCOMPARE(g_boxes.constLast(), s("Η δημιουργία του αρχείου ολοκληρώθηκε με επιτυχία"));
        QFile file(QDir(folder).filePath(s("GLExport01032024_30042024.txt")));
        QVERIFY(file.exists());
        QCOMPARE(file.size(), 0);
        folder.clear();
        form.findChild<QPushButton *>(s("export"))->click();
        QCOMPARE(g_boxes.constLast(), s("Δεν επιλέξατε φάκελο."));
    }
};

KOVIRA_DB_TEST_MAIN(TestFinancePrints)
#include "tdb_finance_prints.moc"
