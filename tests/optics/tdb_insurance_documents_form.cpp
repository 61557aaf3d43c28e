// The insurance documents window as the menu opens it: a search, two documents staged from
// the selection with the installation's profile, a claim corrected in the claims grid and
// deleted; without the profile nothing is staged. KOVIRA_SHOTS keeps a picture of the claims.
#include "core/model/session/Settings.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/widgets/DateBox.h"
#include "optics/procedures/InsuranceClaims.h"
#include "optics/ui/InsuranceDocumentsForm.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::optics;

namespace {
// Decodes the literal as UTF-8, which the Greek text below needs: read as Latin-1, each Greek
// letter would become two wrong characters.
QString s(const char *t) { return QString::fromUtf8(t); }
// Headlines of the boxes answered so far, oldest first. Both tests clear it before they open the
// window, so last() speaks of their own boxes.
QStringList g_boxes;
// Takes the place of the modal message box, which would otherwise wait for a user. It keeps the
// headline for the checks and answers yes, so a question asked before a deletion lets it proceed.
int answerYes(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}
} // namespace

// The slots run in the order they are declared, on one database seeded by initTestCase. The test
// without a profile has to come first: it expects no claim at all, while the second test leaves
// one behind.
class TestInsuranceDocumentsForm : public QObject, public test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture a;
    // Serves as the workstation's folder, so the profile is written here and goes away with the
    // test object.
    QTemporaryDir m_home;
    // Static ids of the two vouchers. A staged claim carries the same number as its ProIdclaim,
    // which is how the checks find it again.
    qint64 first = 7001, second = 7002;

    // Replaces the settings file of the previous test. The incomplete form leaves out BenType,
    // BenHead and both diagnosis keys. The file is closed when f goes out of scope, so the text is
    // on disk before the window reads it.
    void writeProfile(bool complete)
    {
        QFile f(Workstation::path(InstallationSettings::fileName()));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Claims]\nCompanyCode=BUPA\nCountryCode=KSA\n");
        if (complete)
            f.write("BenType=OPT\nBenHead=OPTICAL\nDiagnosisCode=H52.0\nDiagnosisText=HYPERMETROPIA\n");
    }
    // Searches the whole of March 2026, which takes in both vouchers of 10 March. A form that did
    // not open is handed back as null for the caller's QVERIFY.
    std::unique_ptr<TVouchers_ViewInsurances_Form> openSearched()
    {
        auto form = test::forms::openForm<TVouchers_ViewInsurances_Form>(s("TVouchers_ViewInsurances_Form"));
        if (!form)
            return form;
        setBoxDate(form->findChild<QDateEdit *>(s("Date1")), QDate(2026, 3, 1));
        setBoxDate(form->findChild<QDateEdit *>(s("Date2")), QDate(2026, 3, 31));
        // The seeded vouchers name no batch, and both are still expected in the result, so this
        // text must not narrow the search.
        form->findChild<QLineEdit *>(s("BatchNo"))->setText(s("B-03"));
        form->findChild<QPushButton *>(s("refresh_btn"))->click();
        return form;
    }
    DataGrid *grid(QWidget *form, const char *name) { return form->findChild<DataGrid *>(QLatin1String(name)); }
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(QDir(dir).filePath(name)));
    }

private Q_SLOTS:
    // The folder is set before anything else, so that settings are looked up in the temporary one.
    // The customer's sex is given in Greek because the staged claim must turn it into F.
    void initTestCase()
    {
        Workstation::setFolder(m_home.path());
        Database &d = newDatabase();
        a = test::makeCompany(d, s("Εταιρεία Α"), s("A"));
        test::grantFormRights(d, a.user, insuranceDocumentsFormName(), {s("Store"), s("Delete")});
        const qint64 code = test::insertId(d, s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_description, vouchercode_shortcut,"
                                                " vouchercode_Type) VALUES (:c, 'Απόδειξη', 'ΑΠ', 1) RETURNING vouchercode_id"),
                                           {{s("c"), a.company}});
        const qint64 customer = test::addParty(d, a.company, a.shop1, 1, {{s("Customer_Code"), s("C1")}, {s("Customer_sex"), s("ΓΥΝΑΙΚΑ")}});
        const qint64 insurer = test::insertId(d, s("INSERT INTO Insurances (Insurance_Title) VALUES ('Bupa') RETURNING Insurance_id"), {});
        int n = 1;
        // One pass makes a voucher, its single line and its insurance row, tied together by the
        // static id. The line's own static id is ten times the voucher's: 7001 gives 70010 and
        // 7002 gives 70020, so the two cannot meet.
        for (qint64 st : {first, second}) {
            const qint64 v = test::insertId(d, s("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                 " voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_name, voucher_ProductsNetValue, voucher_totalvalue)"
                                                 " VALUES (:st, :c, :code, :n, :d, :sto, :cu, 'Νικολάου Μαρία', 100, 124) RETURNING Voucher_id"),
                                            {{s("st"), st}, {s("c"), a.company}, {s("code"), code}, {s("n"), n++}, {s("d"), QDate(2026, 3, 10)},
                                             {s("sto"), a.storage1}, {s("cu"), customer}});
            d.exec(s("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_productcode, voucherdetail_netvalue, VoucherDetail_StaticID)"
                     " VALUES (:v, 'P1', 100, :ls)"),
                   {{s("v"), v}, {s("ls"), st * 10}});
            d.exec(s("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id, VoucherAdd_Insurance_id, VoucherAdd_MemberShipNo, VoucherAdd_ApprovalAmount)"
                     " VALUES (:s, :i, 'M-1', 80)"),
                   {{s("s"), st}, {s("i"), insurer}});
        }
        logIn(a);
        setMessageBoxHandler(&answerYes);
    }
    void cleanupTestCase() { setMessageBoxHandler(nullptr); }

    void withoutProfileNothingIsStaged()
    {
        writeProfile(false);
        g_boxes.clear();
        auto form = openSearched();
        QVERIFY(form);
        DataGrid *results = grid(form.get(), "InsurancesVouchers_grid");
        QCOMPARE(results->model()->rowCount(), 2);
        results->view()->selectAll();
        form->stageSelected();
        // The refusal has to name a missing key, here BenType, so that the user knows what the
        // profile lacks.
        QVERIFY2(!g_boxes.isEmpty() && g_boxes.last().contains(s("BenType")), qPrintable(g_boxes.join(u'|')));
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header")), 0);
    }

    // Stages the same two vouchers that the previous test left unstaged, then follows one claim
    // through edit, store and delete. The steps build on each other and cannot be reordered.
    void stageCorrectDelete()
    {
        writeProfile(true);
        g_boxes.clear();
        auto form = openSearched();
        QVERIFY(form);
        DataGrid *results = grid(form.get(), "InsurancesVouchers_grid");
        results->view()->selectAll();
        form->stageSelected();
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header")), 2);
        auto *pages = form->findChild<QTabWidget *>(s("PageControl"));
        // Staging brings the claims tab to the front by itself.
        QCOMPARE(pages->currentWidget()->objectName(), s("DHS_tab"));
        DataGrid *claims = grid(form.get(), "DHSClaims_grid");
        QCOMPARE(claims->model()->rowCount(), 2);
        // The value is trimmed before the comparison, so padding blanks around the code do not
        // matter.
        QCOMPARE(claims->model()->data(claims->model()->index(0, claims->columnOf(s("PatientGender")))).toString().trimmed(), s("F"));
        test::forms::typeCell(claims, 0, s("MemberID"), s("M-1-A"));
        // The claim id stays as staged.
        QVERIFY(!claims->model()->setData(claims->model()->index(0, claims->columnOf(s("ProIdclaim"))), 1, Qt::EditRole));
        form->findChild<QPushButton *>(s("store_btn"))->click();
        // Read from the table and not from the grid, which would show the typed text even if
        // nothing had been written.
        QCOMPARE(db().scalar(s("SELECT MemberID FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), first}}).toString(), s("M-1-A"));
        shot(form.get(), s("insurance-claims-tab.png"));
        // The deletion acts on the focused row, so the focus is set explicitly to the claim of the
        // first voucher.
        claims->setFocusedRow(0);
        form->deleteFocusedClaim();
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), first}}), 0);
        // The claim's service rows must go with it, while the second claim stays: two rows in the
        // grid become one.
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSService_Details WHERE ProIdClaim = :c"), {{s("c"), first}}), 0);
        QCOMPARE(claims->model()->rowCount(), 1);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc code for it has to be included
// after it.
KOVIRA_DB_TEST_MAIN(TestInsuranceDocumentsForm)
#include "tdb_insurance_documents_form.moc"
