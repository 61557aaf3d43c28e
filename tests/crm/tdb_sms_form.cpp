// The mass-SMS window as a user meets it: no central SMS database, the composed text
// readied for the pending rows, the lists and their counts, and a picture of the pending tab.
#include "core/model/grid/IdLists.h"
#include "core/model/session/DataModule.h"
#include "core/ui/grid/DataGrid.h"
#include "crm/model/SmsQueue.h"
#include "crm/ui/TSms2Customers_form.h"
#include "parties/procedures/PartyMessages.h"
#include "tests/crm/SmsCentral.h"
#include "tests/documents/UserParameters.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each test starts from a new database with one company and its own central SMS database. They are
// joined only when a test calls pointAtCentral(), so a test that skips that call runs with the
// central unreachable.
class SmsFormTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    std::unique_ptr<SmsCentral> m_central;
    CompanyFixture co;

    void param(const QString &code, const QString &value) { setUserParameter(db(), co.company, co.user, code, value); }
    void pointAtCentral() { m_central->pointAt(db(), co.company, co.user); }

private Q_SLOTS:
    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        // The company's code must equal the one given to SmsCentral below, because 'K-1' is what
        // ties the company to its account there.
        d.exec(s("UPDATE Companies SET Company_SMS_Code = 'K-1' WHERE company_id = :c"), {{s("c"), co.company}});
        logIn(co);
        m_session.Company_SMS_Name = s("Shop");
        m_session.Username = s("admin_A");
        grantFormRights(db(), co.user, s("Sms2Customers_btn"), {s("SmsSend")});
        param(s("SMStype"), s("0"));
        m_central = std::make_unique<SmsCentral>(s("K-1"), s("Α"));
    }

    void cleanup()
    {
        // The link is dropped first, while both the module and the central database still exist.
        if (m_module)
            m_module->DisconnectSmsServer();
        logOut();
        m_central.reset();
    }

    void centralUnreachableClosesTheWindow()
    {
        const qint64 a = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Α")}, {s("Customer_CellPhone"), s("6971111111")}});
        // One pending row is queued beforehand, so the zero counted at the end means the row was
        // left unreadied, not that there was none.
        proc::Sms2SendInsert(db(), {.User_id = co.user, .Company_id = 0, .Customer_id = idListXml({QString::number(a)}), .Skipped = {}});
        forms::LabelBoxes boxes;
        TSms2Customers_form form(db(), m_session, m_module.get());
        // The form lives on the stack, so closing it must not delete it. It is also still read
        // after it closes.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QTRY_VERIFY(boxes.saw(s("Η σύνδεση με τον Vorlane SMS Server δεν ολοκληρώθηκε,")));
        QVERIFY(boxes.saw(s("Παρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.")));
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(!form.isLoaded());
        QCOMPARE(count(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_text IS NOT NULL OR Sms2Send_SMSID IS NOT NULL")), 0);
        QCOMPARE(m_central->db().scalar(s("SELECT COUNT(*) FROM SMS")).toInt(), 0);
    }

    void nextReadiesThePendingRows()
    {
        pointAtCentral();
        QStringList ids;
        // The phones end in the number of ids collected so far: 697 000 0000, 697 000 0001 and 697
        // 000 0002. The spaces are part of the stored number.
        for (const char *name : {"Αλφα", "Βήτα", "Γάμμα"})
            ids << QString::number(addParty(db(), co.company, co.shop1, 1,
                                            {{s("Customer_Lastname"), s(name)}, {s("Customer_Firstname"), s("Νίκος")},
                                             {s("Customer_CellPhone"), s("697 000 000%1").arg(ids.size())}}));
        // The first id is given twice: four ids for three parties, which must come out as three
        // pending rows below.
        proc::Sms2SendInsert(db(), {.User_id = co.user, .Company_id = 0, .Customer_id = idListXml(ids + QStringList{ids.first()}), .Skipped = {}});
        db().exec(s("INSERT INTO SmsStored (SmsStored_text) VALUES ('Καλές γιορτές #όνομα#!')"));
        TSms2Customers_form form(db(), m_session, m_module.get());
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.resize(900, 600);
        form.show();
        QVERIFY(form.isLoaded());
        QCOMPARE(m_session.Company_SMS_Customer_id > 0, true);
        QCOMPARE(form.editor()->toPlainText(), s("Καλές γιορτές #όνομα#!"));
        QVERIFY(!form.tabs()->isTabEnabled(1));
        // "+ 30 ημέρες" ticks the date and shows a weekday that is not Saturday or Sunday.
        form.addDays(30);
        QVERIFY(form.useDate()->isChecked());
        QVERIFY(form.programmedDate()->isEnabled());
        // Qt numbers Monday 1 to Sunday 7, so under 6 means a working day. The test checks this
        // property and not a fixed date.
        QVERIFY(form.programmedDate()->date().dayOfWeek() < 6);
        QCOMPARE(form.weekday()->text(), crm::smsWeekdayName(form.programmedDate()->date()));
        // Unticked again, so that the step to the pending tab runs without a programmed date.
        form.useDate()->setChecked(false);

        // One button serves both steps: it reads "Επόμενο" on the first tab and "Αποστολή" once
        // the pending tab is shown.
        auto *next = form.findChild<QPushButton *>(s("refresh_btn"));
        QCOMPARE(next->text(), s("Επόμενο"));
        next->click();
        QCOMPARE(form.tabs()->currentIndex(), 1);
        QCOMPARE(next->text(), s("Αποστολή"));
        QCOMPARE(form.list(1)->model()->rowCount(), 3); // a re-queued party counts once
        QCOMPARE(form.countLabel(1)->text(), s(" Αποτελέσματα :  3"));
        // The stored text still holds the #όνομα# mark, so readying the rows copies the composed
        // text and does not yet put the names in.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_text = :t"), {{s("t"), s("Καλές γιορτές #όνομα#!")}}), 3);

        // The engine's name is in the file name, so runs on different database engines do not
        // overwrite each other's picture. Only the saving is checked, not how the picture looks.
        const QString shot = QDir::temp().filePath(s("sms_pending_%1.png").arg(engineName()));
        QVERIFY(form.grab().save(shot));
        qInfo("pending tab: %s", qPrintable(shot));
    }
};

KOVIRA_DB_TEST_MAIN(SmsFormTest)
#include "tdb_sms_form.moc"
