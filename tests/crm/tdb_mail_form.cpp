// The simple mail form of both party sides: each side lists its own company's mails (the
// last 10, 100 or all, newest first), a party is chosen only among the company's own, and
// a mail is marked sent only when a real SMTP server (aiosmtpd, started by the test)
// accepted it; a sent mail asks before it goes again.
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "crm/model/MailBook.h"
#include "crm/ui/Tmail_form.h"
#include "tests/crm/SmtpTestServer.h"
#include "tests/documents/UserParameters.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
// Literals here are decoded as UTF-8, so the Greek subjects, names and button texts reach the
// database and the comparisons as the same QString.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// QtTest runs init and cleanup around each test and each data row, so every run starts from a new
// database with two companies and a login as co. The company in other exists to prove the
// filtering: its rows are never expected in the form.
class MailFormTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture co, other;
    // Lives as long as the test object, while the database is renewed per run. It is running only
    // between a start in a test and the next stop.
    SmtpTestServer m_server;

    // Writes the row straight into Mails, past the form and its rights, and returns the new id.
    // mail_date is not among the columns, and the send test relies on it reading null until a
    // delivery succeeds.
    qint64 mail(const CompanyFixture &f, int type, const QString &subject, bool sent = false)
    {
        return db().scalar(s("INSERT INTO Mails (mail_company_id, mail_customer_type, mail_subject, mail_ToRecipients, mail_text, mail_isSend)"
                             " VALUES (:c, :t, :s, 'a@example.test', 'Καλημέρα', :x) RETURNING mail_id"),
                           {{s("c"), f.company}, {s("t"), type}, {s("s"), subject}, {s("x"), sent ? 1 : 0}})
            .toLongLong();
    }

    // Collects the subjects in the order of the model's rows, so one comparison checks both which
    // mails are listed and how they are sorted.
    QStringList subjects(Tmail_form &form)
    {
        QStringList out;
        for (int r = 0; r < form.list()->model()->rowCount(); ++r)
            out << form.list()->value(r, s("mail_subject")).toString();
        return out;
    }

    // The caller owns the form through the unique_ptr, so WA_DeleteOnClose must be off: a close
    // would otherwise delete the form and the pointer would delete it a second time. The side is
    // set before show, so the first list seen already belongs to it.
    std::unique_ptr<Tmail_form> open(int type)
    {
        auto form = std::make_unique<Tmail_form>(db(), m_session);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->setCustomerType(type);
        form->show();
        return form;
    }

    // The port is a parameter because the test aims at a stopped server first and at a running one
    // later. The short timeout keeps a failing connection from holding up the run.
    MailSettings smtp(quint16 port) const
    {
        MailSettings m;
        m.server = s("127.0.0.1");
        m.port = port;
        m.timeoutSeconds = 5;
        return m;
    }

private Q_SLOTS:
    // A failure here makes QtTest skip the test functions, so a helper server that can't be used
    // is reported once with its own error text.
    void initTestCase() { QVERIFY2(m_server.error().isEmpty(), qPrintable(m_server.error())); }

    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        other = makeCompany(d, s("Β"), s("B"));
        logIn(co);
    }

    // Runs after a failed test too, so a server started there does not outlive it. Most tests
    // never start the server, so stop has to cope with one that isn't running.
    void cleanup()
    {
        m_server.stop();
        logOut();
    }

    void eachSideListsItsCompanysMailsNewestFirst_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("customers") << 1;
        QTest::newRow("suppliers") << 2;
    }

    void eachSideListsItsCompanysMailsNewestFirst()
    {
        QFETCH(int, type);
        // Twelve mails are two more than the default limit of ten: the opened list must run from
        // 12 down to 3 and leave out 1 and 2.
        for (int i = 1; i <= 12; ++i)
            mail(co, type, s("Θέμα %1").arg(i));
        // 3 - type flips the side: 1 gives 2 and 2 gives 1. This row differs from the expected
        // ones only in its side and the next only in its company, so a missing condition of either
        // kind shows up by itself.
        mail(co, 3 - type, s("Της άλλης πλευράς"));
        mail(other, type, s("Της άλλης εταιρίας"));
        QVERIFY(FormRegistry::global().has(s("Tmail_form")));
        std::unique_ptr<Tmail_form> form = open(type);
        QStringList last10;
        for (int i = 12; i >= 3; --i)
            last10 << s("Θέμα %1").arg(i);
        QCOMPARE(subjects(*form), last10);
        QCOMPARE(form->mail_subject->text(), s("Θέμα 12"));
        // Index 2 is the choice of all mails. The focus then goes to row 4, which is "Θέμα 8" (12
        // - 4), because a refresh that fell back to the first row would go unnoticed if the first
        // row had been focused.
        form->sizeBox()->setCurrentIndex(2);
        form->list()->setFocusedRow(4);
        const qint64 kept = form->currentId();
        form->refreshClick();
        QCOMPARE(subjects(*form).size(), 12);
        QCOMPARE(subjects(*form).last(), s("Θέμα 1"));
        QCOMPARE(form->currentId(), kept); // the refresh stays on the same mail
        // A new mail belongs to the form's side and company.
        form->newClick();
        form->mail_subject->setText(s("Νέο"));
        QVERIFY(form->saveClick());
        // The company is checked by the WHERE clause and the side by the comparison, so one query
        // covers both.
        QCOMPARE(db().scalar(s("SELECT mail_customer_type FROM Mails WHERE mail_subject = 'Νέο' AND mail_company_id = :c"), {{s("c"), co.company}}).toInt(),
                 type);
    }

    void onlyTheCompanysPartiesAreChosen()
    {
        const qint64 own = addParty(db(), co.company, co.shop1, 1,
                                    {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_code"), s("Π-1")}, {s("Customer_email"), s("p@example.test")}});
        // A complete party with an address of its own, so its refusal can't be put down to a
        // missing e-mail; what sets it apart is the company.
        const qint64 foreign = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Ξένος")}, {s("Customer_email"), s("x@example.test")}});
        std::unique_ptr<Tmail_form> form = open(1);
        // An address is already there, so the pick below is seen to replace it and not to append
        // to it.
        form->mail_ToRecipients->setText(s("old@example.test"));
        // The choice is answered by a function with a fixed id, so the test needs no user at a
        // list. It also lets the test return an id from another company further down.
        form->pickParty = [own](int, const QString &) { return own; };
        form->chooseParty(s("*"));
        QCOMPARE(form->mail_ToRecipients->text(), s("p@example.test")); // replaces the recipients
        QCOMPARE(form->mail_customer_LastName->text(), s("Παπαδόπουλος"));
        QCOMPARE(form->code_edit->text(), s("Π-1"));
        forms::LabelBoxes boxes;
        form->pickParty = [foreign](int, const QString &) { return foreign; };
        form->chooseParty(s("*"));
        // Still the address of the first pick: a refused party leaves the fields as they were.
        QCOMPARE(form->mail_ToRecipients->text(), s("p@example.test"));
        // Nor can a row name one through the book.
        MailBook book(db(), co.company, co.user, 1);
        MailRow r;
        r.customerId = foreign;
        r.subject = s("x");
        QVERIFY_THROWS_EXCEPTION(DbError, book.store(r));
        // The exception alone would not show that nothing was written, so the rows are counted as
        // well.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Mails WHERE mail_customer_id = :k"), {{s("k"), foreign}}), 0);
    }

    void aMailIsMarkedSentOnlyWhenTheServerTookIt()
    {
        const qint64 id = mail(co, 1, s("Προσφορά"));
        std::unique_ptr<Tmail_form> form = open(1);
        form->username->setText(s("shop@example.test"));
        QCOMPARE(form->currentId(), id);
        forms::LabelBoxes boxes;
        // Nothing listening: the mail stays unsent and the button usable.
        QVERIFY(m_server.start(s("plain")));
        // Starting and stopping the server yields a port number at which nothing listens any more.
        // It is kept by value in live because the server is already down when the sender is built.
        const quint16 live = m_server.port();
        m_server.stop();
        form->makeSender = [this, live] { return std::make_unique<SmtpMailSender>(smtp(live)); };
        form->sendClick();
        QVERIFY(boxes.saw(s("Δεν ήταν δυνατή η σύνδεση με τον διακομιστή αλληλογραφίας")));
        // After the failure three things must hold: the flag is unset, the date is still null and
        // the button can be pressed for another try.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Mails WHERE mail_id = :i AND mail_isSend = 1"), {{s("i"), id}}), 0);
        QVERIFY(db().scalar(s("SELECT mail_date FROM Mails WHERE mail_id = :i"), {{s("i"), id}}).isNull());
        QVERIFY(form->findChild<QPushButton *>(s("send_btn"))->isEnabled());

        // The server takes it: sent, dated, and the server holds the mail.
        QVERIFY(m_server.start(s("plain")));
        // Here the port is read inside the function, after the restart, since the new start may
        // have got another port than live.
        form->makeSender = [this] { return std::make_unique<SmtpMailSender>(smtp(m_server.port())); };
        form->sendClick();
        QVERIFY(boxes.saw(s("Η αποστολή ολοκληρώθηκε.")));
        QCOMPARE(count(s("SELECT COUNT(*) FROM Mails WHERE mail_id = :i AND mail_isSend = 1"), {{s("i"), id}}), 1);
        QVERIFY(!db().scalar(s("SELECT mail_date FROM Mails WHERE mail_id = :i"), {{s("i"), id}}).isNull());
        // The server's own count backs up the flag and the message box, which are merely what the
        // program says of itself. It is 1 because the failed attempt delivered nothing.
        QCOMPARE(m_server.messages(), 1);
        QCOMPARE(m_server.message(1)[s("headers")].toObject()[s("Subject")].toString(), s("Προσφορά"));

        // Sent before: asked first; "ΟΧΙ" sends nothing.
        boxes.answer = s("ΟΧΙ");
        // The mail now counts as sent, so the click has to ask. With "ΟΧΙ" the count stays at 1,
        // and the "ΝΑΙ" below raises it to 2.
        form->sendClick();
        QVERIFY(boxes.saw(s("Επιθυμείτε να ξαναστείλετε το e-mail ;")));
        QCOMPARE(m_server.messages(), 1);
        boxes.answer = s("ΝΑΙ");
        form->sendClick();
        QCOMPARE(m_server.messages(), 2);
    }

    void theButtonsFollowTheUsersRights_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("mayNew");
        QTest::addColumn<bool>("mayStore");
        QTest::addColumn<bool>("mayDelete");
        // "new only" and "store only" hold the two rights apart, so a check that mixed them up
        // would fail in one of these rows.
        QTest::newRow("none") << QStringList{} << false << false << false;
        QTest::newRow("new only") << QStringList{s("New")} << true << false << false;
        QTest::newRow("store only") << QStringList{s("Store")} << false << true << false;
        QTest::newRow("all") << QStringList{s("New"), s("Store"), s("Delete")} << true << true << true;
    }

    void theButtonsFollowTheUsersRights()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, mayNew);
        QFETCH(bool, mayStore);
        QFETCH(bool, mayDelete);
        const qint64 id = mail(co, 1, s("Παλιό"));
        // Only the listed actions of the form's item stay granted.
        db().exec(s("UPDATE Security_usersRights SET Security_UserRight_value = 0 WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id IN"
                    " (SELECT r.Security_Right_id FROM Security_Rights r JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                    " WHERE p.Security_Right_component = 'mail_form')"),
                  {{s("u"), co.user}});
        // All actions were set to 0 above and the listed ones are set back to 1, so the result
        // does not depend on what the company setup granted. These are updates, so the user's
        // rights rows must already exist.
        for (const QString &c : granted)
            db().exec(s("UPDATE Security_usersRights SET Security_UserRight_value = 1 WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id IN"
                        " (SELECT r.Security_Right_id FROM Security_Rights r JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                        " WHERE p.Security_Right_component = 'mail_form' AND r.Security_Right_component = :c)"),
                      {{s("u"), co.user}, {s("c"), c}});
        // Opened after the rights are changed, because the button states are checked straight
        // after opening.
        std::unique_ptr<Tmail_form> form = open(1);
        QCOMPARE(form->findChild<QPushButton *>(s("new_btn"))->isEnabled(), mayNew);
        // One button saves both new and changed mails, so either right enables it; which save goes
        // through is decided at saveClick. With New alone the button is enabled, yet saving the
        // stored mail below returns false.
        QCOMPARE(form->findChild<QPushButton *>(s("store_btn"))->isEnabled(), mayNew || mayStore);
        QCOMPARE(form->findChild<QPushButton *>(s("send_btn"))->isEnabled(), mayNew || mayStore);
        QCOMPARE(form->findChild<QPushButton *>(s("delete_btn"))->isEnabled(), mayDelete);
        forms::LabelBoxes boxes;
        // Questions are answered with yes, so a mail that survives the deletion below does so for
        // want of the right and not because of a "no".
        boxes.answer = s("ΝΑΙ");
        // A change of the stored mail is kept only with Store.
        QCOMPARE(form->currentId(), id);
        form->mail_subject->setText(s("Αλλαγμένο"));
        QCOMPARE(form->saveClick(), mayStore);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Mails WHERE mail_subject = 'Αλλαγμένο'")), mayStore ? 1 : 0);
        // A new one only with New.
        form->newClick();
        form->mail_subject->setText(s("Νέο"));
        QCOMPARE(form->saveClick(), mayNew);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Mails WHERE mail_subject = 'Νέο'")), mayNew ? 1 : 0);
        // Deleting only with Delete.
        form = open(1);
        // Where New is granted, the mail saved above is in the list too, so the old one is looked
        // up by its id. Deleting whatever row has the focus could hit the wrong mail.
        for (int r = 0; r < form->list()->model()->rowCount(); ++r)
            if (form->list()->value(r, s("mail_id")).toLongLong() == id)
                form->list()->setFocusedRow(r);
        QCOMPARE(form->currentId(), id);
        form->deleteClick();
        QCOMPARE(count(s("SELECT COUNT(*) FROM Mails WHERE mail_id = :i"), {{s("i"), id}}), mayDelete ? 0 : 1);
    }

    void theUsersSettingsAreRead()
    {
        for (const auto &[code, value] : {std::pair{"Mail_SMTPserver", "mail.example.test"}, std::pair{"Mail_Port", "465"}, std::pair{"Mail_SSLTLS", "1"},
                                          std::pair{"Mail_User", "shop"}, std::pair{"Mail_From", "shop@example.test"}})
            setUserParameter(db(), co.company, co.user, s(code), s(value));
        QString problem;
        MailSettings m = readMailSettings(db(), co.user, &problem);
        QCOMPARE(problem, QString());
        QCOMPARE(m.server, s("mail.example.test"));
        QCOMPARE(m.port, 465);
        // Security comes from two parameters together: Mail_SSLTLS 1 gives Immediate with port 465
        // and StartTls with port 25, and -1 gives None with port 25.
        QCOMPARE(int(m.security), int(MailTls::Immediate));
        QCOMPARE(m.user, s("shop"));
        setUserParameter(db(), co.company, co.user, s("Mail_Port"), s("25"));
        QCOMPARE(int(readMailSettings(db(), co.user).security), int(MailTls::StartTls));
        setUserParameter(db(), co.company, co.user, s("Mail_SSLTLS"), s("-1"));
        QCOMPARE(int(readMailSettings(db(), co.user).security), int(MailTls::None));
        // The last character is a Greek letter, so the port is no number; the problem text must
        // quote the value as entered.
        setUserParameter(db(), co.company, co.user, s("Mail_Port"), s("25α"));
        readMailSettings(db(), co.user, &problem);
        QVERIFY(problem.contains(s("25α")));
    }
};

KOVIRA_DB_TEST_MAIN(MailFormTest)
#include "tdb_mail_form.moc"
