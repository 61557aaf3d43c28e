// The statement window on a real database: a statement added and stored from the list, the
// period its month, its computation shown in the sections, edits stored back, the XML written into the chosen
// folder, the refusals of a locked statement, of no folder and of a VAT number with letters,
// and the deletion with its message.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/widgets/DateBox.h"
#include "finance/model/MonthlyStatement.h"
#include "finance/ui/TReport_MHF_Form.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::finance;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// Stands in for the message box during the run. It returns mrNone at once, so a box raised by the
// window neither waits for a user nor counts as an answer.
int noBox(const QString &, const QString &, const QString &, bool, bool, bool, const QString &) { return mrNone; }
} // namespace

// The slots share one database and one message list, and Qt Test runs them in declaration order.
// refusals() works on the statement that computeEditAndWrite() stored, so it cannot come first,
// and it leaves the table without that statement.
class TestMonthlyStatementForm : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    Session m_session;
    QStringList m_said;
    QTemporaryDir m_dir;

    Database &db() { return m_tdb->db(); }

    // Builds the window with its three outside contacts replaced: messages are appended to m_said,
    // questions are answered yes, and the folder is the temporary one. The hooks capture this, and
    // a test may replace one afterwards, as refusals() does with chooseFolder.
    std::unique_ptr<TReport_MHF_Form> window()
    {
        auto form = std::make_unique<TReport_MHF_Form>(db(), m_session);
        form->tell = [this](const QString &t) { m_said << t; };
        form->ask = [](const QString &) { return true; };
        form->chooseFolder = [this] { return m_dir.path(); };
        return form;
    }
    void click(QWidget &form, const char *name) { form.findChild<QPushButton *>(QLatin1String(name))->click(); }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageBoxHandler(noBox);
        // The expected texts "1500,50" and "360,12" depend on this locale's decimal comma, so it
        // is set before a window is created.
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece)); // as the program runs
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), s("Άλφα"), s("A"));
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shops2SeeReports_Ids = s("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
        const qint64 code = db().scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, VoucherCode_MHFType,"
                                          " VoucherCode_MHFValue, VoucherCode_MHFCount, VoucherCode_MHFNote) VALUES (:c, 1, 'ΤΔΑ', 1, 1, 1, 'normal')"
                                          " RETURNING vouchercode_id"),
                                        {{s("c"), m_a.company}})
                                .toLongLong();
        const qint64 party = db().scalar(s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname, Customer_AFM)"
                                           " VALUES (:c, 1, 'Πελάτης', '111111111') RETURNING Customer_id"),
                                         {{s("c"), m_a.company}})
                                 .toLongLong();
        // This one document of 5 March 2024 is the source of the figures checked below: net
        // 1500.50 and VAT 360.12 for the party 111111111.
        db().exec(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_Customer_ID, voucher_shopstorage_id, voucher_date,"
                    " voucher_netvalue, voucher_vatvalue) VALUES (:c, :code, :p, :st, :d, 1500.50, 360.12)"),
                  {{s("c"), m_a.company}, {s("code"), code}, {s("p"), party}, {s("st"), m_a.storage1}, {s("d"), QDate(2024, 3, 5)}});
    }

    void computeEditAndWrite()
    {
        auto form = window();
        click(*form, "add_new");
        QTableWidget *list = form->statements();
        // The new statement is expected as the last row. Column 1 takes the VAT number as text,
        // while columns 2 and 3 hold combo boxes for year and month.
        const int row = list->rowCount() - 1;
        list->item(row, 1)->setText(s("123456789"));
        qobject_cast<QComboBox *>(list->cellWidget(row, 2))->setCurrentText(s("2024"));
        qobject_cast<QComboBox *>(list->cellWidget(row, 3))->setCurrentText(s("3"));
        click(*form, "store_btn1");
        QVERIFY2(m_said.isEmpty(), qPrintable(m_said.join(u'\n')));
        QCOMPARE(listStatements(db()).size(), 1);
        // The period is the focused statement's month; an emptied one is taken as that month.
        auto *date1 = form->findChild<QDateEdit *>(s("Date1"));
        auto *date2 = form->findChild<QDateEdit *>(s("Date2"));
        QCOMPARE(boxDate(date1), QDate(2024, 3, 1));
        QCOMPARE(boxDate(date2), QDate(2024, 3, 31));
        // Both boxes are emptied so that the dates found after Calc must have been put there by
        // the computation, not left over from the focused row.
        setBoxDate(date1, QDate());
        setBoxDate(date2, QDate());
        if (auto *storage = form->findChild<QComboBox *>(s("storage")))
            storage->setCurrentIndex(0);
        click(*form, "Calc");
        QCOMPARE(boxDate(date1), QDate(2024, 3, 1));
        QCOMPARE(boxDate(date2), QDate(2024, 3, 31));
        auto *revenues = form->findChild<QTableWidget *>(s("Revenues_grid"));
        QCOMPARE(revenues->rowCount(), 1);
        QCOMPARE(revenues->item(0, 0)->text(), s("111111111"));
        QCOMPARE(revenues->item(0, 1)->text(), s("1500,50"));
        // An edit in the section is stored and written.
        revenues->item(0, 3)->setText(s("2"));
        click(*form, "store_btn");
        // The statement is read again from the database, so the edited count of 2 proves the store
        // and not just what the grid shows.
        const Statement st = loadStatement(db(), listStatements(db()).first().id);
        QCOMPARE(st.revenues.value(0).invoices, 2);
        QCOMPARE(st.expenses.value(0).afm, s("123456789")); // no purchases: the filer's own row
        click(*form, "CreateXML");
        // The file name is built from VAT number, year and month, the month without a leading
        // zero: 123456789_2024_3.xml.
        QFile xml(QDir(m_dir.path()).filePath(s("123456789_2024_3.xml")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray text = xml.readAll();
        // The same 1500.50 that the grid shows as 1500,50 is written without its trailing zero.
        QVERIFY(text.contains("<amount>1500,5</amount>")); // the user's decimal comma
        QVERIFY(text.contains("<tax>360,12</tax>"));
        QVERIFY(text.contains("<invoices>2</invoices>"));
    }

    void refusals()
    {
        auto form = window();
        const qint64 id = listStatements(db()).first().id;
        // The lock is written straight to the database after the window has been constructed, so
        // Calc has to notice a change the window did not make itself.
        db().exec(s("UPDATE MHF SET MHF_Locked = 1 WHERE MHF_id = :m"), {{s("m"), id}});
        m_said.clear();
        click(*form, "Calc");
        // value(0) yields an empty text when nothing was said, so a missing refusal shows up as a
        // failed comparison.
        QCOMPARE(m_said.value(0), s("Η επιλεγμένη ΜΗΦ είναι κλειδωμένη."));
        click(*form, "refresh_btn"); // viewing stays possible
        // An empty path is how the hook reports that no folder was chosen.
        form->chooseFolder = [] { return QString(); };
        click(*form, "CreateXML");
        QCOMPARE(m_said.constLast(), s("Δεν επιλέξατε φάκελο."));
        form->statements()->item(0, 1)->setText(s("EL123"));
        click(*form, "store_btn1");
        QVERIFY(m_said.constLast().contains(s("μόνο ψηφία")));
        m_said.clear();
        // The ask hook from window() confirms the deletion, so no dialog appears and the success
        // message is the first one after the clear.
        click(*form, "delete_btn");
        QCOMPARE(m_said.value(0), s("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
        QCOMPARE(form->statements()->rowCount(), 0);
        click(*form, "refresh_btn");
        QCOMPARE(m_said.constLast(), s("Δεν sέχετε επιλέξει ΜΗΦ, παραπάνω."));
    }
};

KOVIRA_DB_TEST_MAIN(TestMonthlyStatementForm)
#include "tdb_monthly_statement_form.moc"
