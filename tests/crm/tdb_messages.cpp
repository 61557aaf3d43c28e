// Internal messages and the birthday prompt against a real database: the year's list in the
// visible shops, recipients required, the saver becoming the author, other companies' users
// refused, and the prompt's notice and its customer index preset to today.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "crm/model/MessageBook.h"
#include "crm/ui/CrmForms.h"
#include "crm/ui/PopupForms.h"
#include "crm/ui/TBirthdayDialogShow_Form.h"
#include "crm/ui/TMessages_form.h"
#include "database/DbError.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The message box handler is a plain function with no access to the test object, so the texts it
// saw and the answer it gives are kept in globals. `init` resets both.
QStringList g_boxes;
int g_answer = mrYes;
// Records the main text and answers at once, so no box opens and the test does not wait for a
// click.
int captureBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return g_answer;
}

// The customer index as far as the prompt drives it: the day it was preset to.
class IndexStandIn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    Q_INVOKABLE void presetBirthday(const QDate &day) { preset = day; }
    QDate preset;
};
} // namespace

// Covers three layers with one fixture: `MessageBook` directly through `store`, the message window
// and its pop-up, and the birthday prompt. Sessions are built by hand with `sessionOf`, so a test
// can act as another user, from another shop or for another company against the same database.
class MessagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture co, other;
    qint64 second = 0;
    Session m_session;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }

    // The user's own shop is set to the company's first one, while `shops` is the comma-separated
    // list of shops whose messages he may see. The two are independent, and the year list test
    // varies each in turn.
    Session sessionOf(const CompanyFixture &f, qint64 user, const QString &shops)
    {
        Session ss;
        ss.Company_ID = int(f.company);
        ss.User_ID = int(user);
        ss.User_Shop_Id = QString::number(f.shop1);
        ss.User_Shops2See_Ids = shops;
        ss.online = s("0");
        return ss;
    }

    // An `id` of 0 stores a new message and any other value rewrites that one. The result is the
    // message's id, or 0 with the reason in `why` when the book refuses. A recipient of another
    // company makes it throw `DbError` instead.
    qint64 store(const Session &as, const QDateTime &when, const QString &title, const QList<qint64> &to, qint64 id = 0, QString *why = nullptr)
    {
        MessageBook book(db(), as);
        MessageEntry e = book.fresh(when);
        e.id = id;
        e.title = title;
        e.info = s("κείμενο");
        QList<Assignee> users;
        for (qint64 u : to)
            users.append({u, false});
        return book.store(e, users, why);
    }

private Q_SLOTS:
    // Installed once, before any window is made, because a real box would stop the run.
    void initTestCase() { setMessageBoxHandler(captureBox); }

    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), s("Α"), s("A"));
        other = makeCompany(db(), s("Β"), s("B"));
        // The window and the pop-up show the author by surname, so the user needs a known one to
        // compare with.
        db().exec(s("UPDATE Security_Users SET Security_User_lastname = 'Αλεξίου' WHERE Security_User_id = :u"), {{s("u"), co.user}});
        second = db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                               " Security_User_lastname) VALUES (:c, 'second', 'x', 'Βασιλείου') RETURNING Security_User_id"),
                             {{s("c"), co.company}})
                     .toLongLong();
        grantAllRights(db(), co.user);
        grantAllRights(db(), second);
        m_session = sessionOf(co, co.user, s("%1,%2").arg(co.shop1).arg(co.shop2));
        // Globals outlive a test, so texts captured earlier would otherwise still be there for the
        // next one.
        g_boxes.clear();
        g_answer = mrYes;
    }

    // 1 January 00:00 and 31 December 23:59 are of their year; a shop the user may not see
    // keeps its messages from him; newest first.
    void yearListInVisibleShops()
    {
        // The messages are stored in ascending order and expected in descending order, so a list
        // that merely follows the ids would fail.
        const qint64 first = store(m_session, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), s("Πρώτο"), {second});
        const qint64 last = store(m_session, QDateTime(QDate(2025, 12, 31), QTime(23, 59)), s("Τελευταίο"), {second});
        store(m_session, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), s("Επόμενο έτος"), {second});
        // With the second shop as the session's own, the message belongs to that shop. The session
        // further down that sees the first shop alone must not list it.
        Session shop2 = m_session;
        shop2.User_Shop_Id = QString::number(co.shop2);
        const qint64 hidden = store(shop2, QDateTime(QDate(2025, 6, 1), QTime(9, 0)), s("Άλλου καταστήματος"), {second});
        store(sessionOf(other, other.user, QString::number(other.shop1)), QDateTime(QDate(2025, 6, 1), QTime(9, 0)), s("Ξένο"), {other.user});
        QList<qint64> ids;
        for (const MessageEntry &e : MessageBook(db(), sessionOf(co, co.user, QString::number(co.shop1))).yearList(2025))
            ids << e.id;
        QCOMPARE(ids, (QList<qint64>{last, first}));
        ids.clear();
        // The same year seen from both shops: the June message now appears between the December
        // and the January one, which shows that shops are merged by date and not listed one after
        // the other.
        for (const MessageEntry &e : MessageBook(db(), m_session).yearList(2025))
            ids << e.id;
        QCOMPARE(ids, (QList<qint64>{last, hidden, first}));
    }

    // No recipient: the two-line refusal, nothing written. Another company's user fails the
    // store. Editing someone else's message makes the saver its author.
    void storeRules()
    {
        QString why;
        QCOMPARE(store(m_session, QDateTime::currentDateTime(), s("Χωρίς παραλήπτη"), {}, 0, &why), 0);
        QCOMPARE(why, texts::messageNoRecipients());
        bool refused = false;
        // One recipient is valid and one is not. Both tables must be empty afterwards, so neither
        // the message nor the valid recipient may remain from the failed store.
        try {
            store(m_session, QDateTime::currentDateTime(), s("Σε ξένο"), {second, other.user});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Messages")), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM MessagesUsers")), 0);

        const qint64 id = store(m_session, QDateTime::currentDateTime(), s("Αρχικό"), {second});
        QCOMPARE(count(s("SELECT Message_User_id FROM Messages WHERE Message_id = :i"), {{s("i"), id}}), co.user);
        Session theOther = sessionOf(co, second, m_session.User_Shops2See_Ids);
        // Rewriting keeps the id and replaces the recipients. `second` was one already, so adding
        // to the old rows would give three instead of two.
        QCOMPARE(store(theOther, QDateTime::currentDateTime(), s("Αλλαγμένο"), {second, co.user}, id), id);
        QCOMPARE(count(s("SELECT Message_User_id FROM Messages WHERE Message_id = :i"), {{s("i"), id}}), second);
        QCOMPARE(count(s("SELECT COUNT(*) FROM MessagesUsers WHERE MessageUser_Message_id = :i"), {{s("i"), id}}), 2);
        // Another company cannot rewrite or delete it.
        Session foreign = sessionOf(other, other.user, QString::number(other.shop1));
        // The recipient belongs to the acting company this time, so the refusal can come just from
        // the message being another company's. It is an ordinary refusal with a reason, not an
        // exception.
        QCOMPARE(store(foreign, QDateTime::currentDateTime(), s("Ξένο χέρι"), {other.user}, id, &why), 0);
        QCOMPARE(why, texts::messageNotFound());
        QVERIFY(!MessageBook(db(), foreign).remove(id));
        // The message's author is now `second`, yet the first user can remove it: being its author
        // is not required within the company. The recipients' rows must go with it.
        QVERIFY(MessageBook(db(), m_session).remove(id));
        QCOMPARE(count(s("SELECT COUNT(*) FROM MessagesUsers")), 0);
    }

    // The window: a new message with a recipient, the list, the pop-up of the recipient.
    void theForm()
    {
        TMessages_form form(db(), m_session);
        // The form lives on the stack. If it deleted itself on close, Qt would free memory that
        // was never allocated on the heap.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QCOMPARE(form.year(), QDate::currentDate().year());
        form.add_new->click();
        QCOMPARE(form.PageControl->currentIndex(), 1);
        form.Title->setText(s("Παραλαβή"));
        form.info->setPlainText(s("Ήρθαν οι φακοί του κ. Παπαδόπουλου."));
        // The title and text are filled in first, so the missing recipient is what stops the
        // store.
        QVERIFY(!form.store_btnClick());
        QCOMPARE(g_boxes.last(), texts::messageNoRecipients());
        form.users->addRow(second, false);
        QVERIFY(form.store_btnClick());
        QCOMPARE(form.rows().size(), 1);
        QCOMPARE(form.rows().first().authorLastname, s("Αλεξίου"));
        shot(form, s("messages_form_%1.png"));
        const qint64 id = form.rows().first().id;
        // Opened as the recipient, not as the author. Closing it with the button marks the message
        // as notified for that user, which the query after it reads back.
        TMessageShow_form popup(db(), int(second), id);
        QCOMPARE(popup.Title->text(), s("Παραλαβή"));
        QCOMPARE(popup.user_lastname->text(), s("Αλεξίου"));
        popup.close_btn->click();
        QCOMPARE(count(s("SELECT MessageUser_notified FROM MessagesUsers WHERE MessageUser_Message_id = :i"), {{s("i"), id}}), 1);
        // The same button is pressed twice with opposite answers: No must leave the row in place,
        // Yes must remove it.
        g_answer = mrNo;
        form.delete_btn->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM Messages")), 1);
        g_answer = mrYes;
        form.delete_btn->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM Messages")), 0);
    }

    void birthdayPrompt_data()
    {
        QTest::addColumn<qint64>("customers");
        QTest::addColumn<QString>("notice");
        // One customer gets a singular sentence with the number spelled out, more than one a
        // plural sentence with digits, so both wordings need a row.
        QTest::newRow("one") << qint64(1) << s("Ένας Πελάτης έχει γενέθλια σήμερα! Θα θέλατε να δείτε ποιός;");
        QTest::newRow("three") << qint64(3) << s("3 Πελάτες έχουν γενέθλια σήμερα! Θα θέλατε να δείτε ποιοί;");
    }
    void birthdayPrompt()
    {
        QFETCH(qint64, customers);
        QFETCH(QString, notice);
        QPointer<IndexStandIn> index;
        FormRegistry::global().replace(s("TcustomersAdvSearch_form"), [&index](QWidget *p) {
            index = new IndexStandIn(p); // KOVIRA_TEST_STAND_IN: the customer index has its own tests of presetBirthday
            return index.data();
        });
        auto *prompt = qobject_cast<TBirthdayDialogShow_Form *>(FormRegistry::global().create(s("TBirthdayDialogShow_Form")));
        QVERIFY(prompt);
        QPointer<QWidget> alive = prompt;
        // A fixed day replaces the real one, so the date handed to the index can be compared
        // whatever day the test runs on.
        prompt->setToday(QDate(2025, 5, 20));
        // Called by name, so the argument type must match the method's signature exactly: a plain
        // int would not be found as qint64.
        QMetaObject::invokeMethod(prompt, "setCount", Q_ARG(qint64, customers));
        QCOMPARE(prompt->BdayNoticeTrue->text(), notice);
        prompt->show();
        prompt->yes_btn->click();
        QVERIFY(index);
        QCOMPARE(index->preset, QDate(2025, 5, 20));
        QCoreApplication::processEvents();
        // Deletion happens through the event loop, so the check is repeated for a while instead of
        // being made once. The `QPointer` turns null when the prompt is destroyed.
        QTRY_VERIFY(!alive); // it frees itself on close
        delete index.data();
    }

private:
    // The engine's name goes into the file name, so runs against different engines do not
    // overwrite each other's picture.
    void shot(QWidget &w, const QString &name)
    {
        const QString path = QDir::temp().filePath(name.arg(engineName()));
        QVERIFY(w.grab().save(path));
        qInfo("%s", qPrintable(path));
    }
};

KOVIRA_DB_TEST_MAIN(MessagesTest)
#include "tdb_messages.moc"
