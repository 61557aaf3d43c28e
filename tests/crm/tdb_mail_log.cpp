// The sent-mail list " Απεσταλμένα Email": this year's mails when opened from the menu,
// another year's when chosen or typed, one document's (without the year box) when the
// browser or the order board asks, and only the session company's rows.
#include "core/model/commands/FormPresets.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/PresetForms.h"
#include "core/ui/grid/DataGrid.h"
#include "crm/model/MailLog.h"
#include "crm/ui/TEmailSendTo_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTest>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

class MailLogTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture co, other;
    // Both are filled in init. code must be set before document is called, as the voucher row
    // refers to it.
    qint64 party = 0, code = 0;
    // Dates and expectations are built from this one value, so the test does not age with the
    // calendar.
    int thisYear = QDate::currentDate().year();

    // Mails refer to a document by its static id and not by Voucher_id, so two rows with the same
    // static id and different modes stand for one document.
    qint64 document(const CompanyFixture &f, qint64 staticId, int number, int mode = 0)
    {
        return db().scalar(s("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, Voucher_myMode)"
                             " VALUES (:st, :c, :code, :n, :d, :m) RETURNING Voucher_id"),
                           {{s("st"), staticId}, {s("c"), f.company}, {s("code"), code}, {s("n"), number}, {s("d"), QDate(thisYear, 2, 1)}, {s("m"), mode}})
            .toLongLong();
    }

    // date is a QVariant so that a plain date and a date with a time can both be stored. With
    // staticId or customer left at 0 the mail has no document or party, and the list must show
    // those columns empty.
    void sent(const CompanyFixture &f, const QVariant &date, const QString &subject, qint64 staticId = 0, qint64 customer = 0)
    {
        db().exec(s("INSERT INTO EmailSendTo (EmailSendTo_Company_id, EmailSendTo_Date, EmailSendTo_User_id, EmailSendTo_Customer_id,"
                    " EmailSendTo_Voucher_StaticID, EmailSendTo_EmailStored_id, EmailSendTo_Subject, EmailSendTo_Recipient)"
                    " VALUES (:c, :d, :u, :k, :v, 7, :s, 'a@example.test')"),
                  {{s("c"), f.company}, {s("d"), date}, {s("u"), f.user}, {s("k"), customer}, {s("v"), staticId}, {s("s"), subject}});
    }

    // Typed into the year box and ended with Enter.
    static void typeYear(TEmailSendTo_form &form, const QString &text, bool enter = true)
    {
        QLineEdit *edit = form.yearBox()->lineEdit();
        // Selecting everything first makes the new text replace the old year. The keys are sent
        // one by one, so the form passes through each half-typed state as it would with a user.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }

    static QStringList column(TEmailSendTo_form &form, const char *field)
    {
        QStringList out;
        for (int r = 0; r < form.grid()->model()->rowCount(); ++r)
            out << form.grid()->value(r, s(field)).toString();
        return out;
    }

private Q_SLOTS:
    // Messages are recorded in place of being shown, so no box waits for a click and the tests can
    // count them. The handler is taken back after the last test.
    void initTestCase() { setMessageBoxHandler(recordMessage); }
    void cleanupTestCase() { setMessageBoxHandler(nullptr); }

    void init()
    {
        // The record is shared by all tests, so it is emptied first; otherwise a message from an
        // earlier run would spoil the counts.
        shownMessages().clear();
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        other = makeCompany(d, s("Β"), s("B"));
        party = addParty(d, co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Code"), s("Π-1")}});
        code = d.scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code)"
                          " VALUES (:c, 1, 'ΤΔΑ', 'ΤΔΑ') RETURNING vouchercode_id"),
                        {{s("c"), co.company}})
                   .toLongLong();
        logIn(co);
        // The first and last day of this year, with and without a time; the day after and before.
        sent(co, QDate(thisYear, 1, 1), s("Πρώτη μέρα"));
        // At 23:30 on the last day this mail belongs to the year only if the upper bound covers
        // the whole of 31 December; a comparison with that date at midnight would lose it.
        sent(co, QDateTime(QDate(thisYear, 12, 31), QTime(23, 30)), s("Τελευταία ώρα"), 500, party);
        sent(co, QDate(thisYear + 1, 1, 1), s("Του επόμενου"));
        sent(co, QDateTime(QDate(thisYear - 1, 12, 31), QTime(23, 59)), s("Του προηγούμενου"), 500);
        // Carries the same static id 500 as mails of co, so a search by static id without the
        // company would bring it in.
        sent(other, QDate(thisYear, 6, 1), s("Της άλλης εταιρίας"), 500);
        document(co, 500, 17);
        document(co, 500, 17, 1); // a copy of the same document
    }

    void cleanup() { logOut(); }

    void yearsRunFromTheFirstDayToTheLast()
    {
        // The two are the mail of 1 January and the one of 31 December at 23:30.
        QCOMPARE(sentMailsOfYear(db(), co.company, thisYear).rowCount(), 2);
        QCOMPARE(sentMailsOfYear(db(), co.company, thisYear + 1).rowCount(), 1);
        QCOMPARE(sentMailsOfYear(db(), co.company, thisYear - 1).rowCount(), 1);
        // Newest year first and each year once, although this year has two mails.
        QCOMPARE(sentMailYears(db(), co.company), (QList<int>{thisYear + 1, thisYear, thisYear - 1}));
        QCOMPARE(sentMailYears(db(), other.company), QList<int>{thisYear});
    }

    void theMenuOpensThisYearAndAnotherYearIsChosen()
    {
        QVERIFY(FormRegistry::global().has(s("TEmailSendTo_form")));
        // The form lives on the stack, so it must not delete itself when it closes.
        TEmailSendTo_form form(db(), m_session);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        // The menu's preset: the year box set to the current year.
        menu::FormPresets presets;
        presets.ops << menu::PresetOp{menu::PresetKind::Field, s("Year"), QString::number(thisYear), std::nullopt, false};
        applyFormPresets(&form, presets);
        form.show();
        // Here and in the test of one document the rows are expected in the order in which init
        // inserted them.
        QCOMPARE(column(form, "EmailSendTo_Subject"), (QStringList{s("Πρώτη μέρα"), s("Τελευταία ώρα")}));
        QVERIFY(form.yearBox()->isVisible());
        // The document as its code and number (its copy not counted twice), the party and the user.
        QCOMPARE(column(form, "Voucher_Text"), (QStringList{QString(), s("ΤΔΑ-17")}));
        // The first mail has neither document nor party and is still listed, with blanks in their
        // place.
        QCOMPARE(column(form, "Customer_Code"), (QStringList{QString(), s("Π-1")}));
        QCOMPARE(column(form, "Customer_LastName"), (QStringList{QString(), s("Παπαδόπουλος")}));
        const QString user = db().scalar(s("SELECT Security_User_username FROM Security_Users WHERE Security_User_id = :u"), {{s("u"), co.user}}).toString();
        // Without this check an empty name on both sides would pass as a match.
        QVERIFY(!user.isEmpty());
        QCOMPARE(column(form, "Security_User_Username"), (QStringList{user, user}));
        // The years of the log are offered; another typed runs its list.
        QVERIFY(form.yearBox()->findData(QString::number(thisYear - 1)) >= 0);
        // Choosing an entry runs the list at once, while typed text waits for Enter.
        form.yearBox()->setCurrentIndex(form.yearBox()->findData(QString::number(thisYear - 1)));
        QCOMPARE(column(form, "EmailSendTo_Subject"), QStringList{s("Του προηγούμενου")});
        // A year half typed lists nothing new until it is ended.
        typeYear(form, s("20"), false);
        QCOMPARE(column(form, "EmailSendTo_Subject"), QStringList{s("Του προηγούμενου")});
        typeYear(form, QString::number(thisYear + 1));
        QCOMPARE(column(form, "EmailSendTo_Subject"), QStringList{s("Του επόμενου")});
        // A proper number for a year without mails is no error: the grid is empty and, as checked
        // below, no message appears. Compare "20x6" in the next test, which does raise one.
        typeYear(form, s("1990"));
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        QVERIFY(shownMessages().isEmpty());
    }

    void aTypedYearThatIsNoNumberLeavesTheListEmpty()
    {
        TEmailSendTo_form form(db(), m_session);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        // The list starts with this year's two mails even without the menu's preset, so the 0
        // below shows that the bad year cleared it.
        QCOMPARE(form.grid()->model()->rowCount(), 2);
        typeYear(form, s("20x6"));
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        QCOMPARE(shownMessages().size(), 1);
        QVERIFY(shownMessages().first().contains(s("20x6")));
    }

    void oneDocumentsMailsWithoutTheYearBox_data()
    {
        QTest::addColumn<bool>("properties");
        QTest::newRow("the order board's properties") << true;
        QTest::newRow("the browser's call") << false;
    }

    void oneDocumentsMailsWithoutTheYearBox()
    {
        QFETCH(bool, properties);
        TEmailSendTo_form form(db(), m_session);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        // Two ways to the same list: the properties are set before the form is shown, the call
        // comes after. Both must end with the same rows and a hidden year box.
        if (properties) {
            form.setProperty("EmailSendTo_Voucher_StaticID", qint64(500));
            form.setProperty("HideYearFilter", true);
            form.show();
        } else {
            form.show();
            // The method is found by name at run time, so renaming it or changing its qint64
            // parameter would still compile; invokeMethod then returns false and this check fails.
            // In the same thread the call has finished before the grid is read.
            QVERIFY(QMetaObject::invokeMethod(&form, "openForVoucher", Q_ARG(qint64, 500)));
        }
        // Both years' mails of the document, not the other company's of the same static id.
        QCOMPARE(column(form, "EmailSendTo_Subject"), (QStringList{s("Τελευταία ώρα"), s("Του προηγούμενου")}));
        // A child of an unshown form is not visible either, so this says something only because
        // both branches have shown the form.
        QVERIFY(!form.yearBox()->isVisible());
    }
};

KOVIRA_DB_TEST_MAIN(MailLogTest)
#include "tdb_mail_log.moc"
