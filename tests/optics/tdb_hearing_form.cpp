// The hearing form driven as the user drives it: a new test from the card's protocol shows
// its 22 points at 0; Enter writes the point and moves on; a second new test leaves the
// first one's points; a stored test shows its own points (missing ones empty); the hearing
// aid chosen or the chooser cancelled; closing after a refused store closes and keeps the
// points. With KOVIRA_SHOTS set the form is saved as a picture.
#include "core/model/session/Session.h"
#include "core/ui/widgets/DateBox.h"
#include "optics/ui/Thearing_edit_form.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// opened() prepares the form, the tests work its widgets by object name, and the tables are read
// to see what was really written. The database is shared by all the tests, so each follows the id
// of its own hearing test. Each test closes its form and then waits for the QPointer to become
// null, which shows that the form was deleted.
class TestHearingForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a;
    Session m_session;
    qint64 m_party = 0;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    double level(qint64 test, int ear, int x)
    {
        return db().scalar(QStringLiteral("SELECT CustomerHearingGrid_Y FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"
                                          " AND CustomerHearingGrid_RL = :e AND CustomerHearingGrid_X = :x"),
                           {{QStringLiteral("h"), test}, {QStringLiteral("e"), ear}, {QStringLiteral("x"), x}})
            .toDouble();
    }
    // The form as the card opens it.
    Thearing_edit_form *opened(qint64 id)
    {
        // Has no parent and is not deleted by the tests: closing the form must do it.
        auto *f = new Thearing_edit_form(db(), m_session);
        // The form takes its input by property name, before it opens or creates a test.
        // setProperty raises no error for a misspelt name; it only adds a dynamic property that
        // the form would not read.
        f->setProperty("User_ID", m_session.User_ID);
        f->setProperty("Customer_ID", m_party);
        f->setProperty("Type", 2);
        f->setProperty("Hearing_ID", id);
        f->show();
        QApplication::setActiveWindow(f);
        // Keyboard focus needs an active window, and newTestFromTheCard checks which field has it.
        // Failing to become active gives only a warning here.
        if (!QTest::qWaitForWindowActive(f))
            qWarning("the form is not active");
        // A positive id opens that stored test. With -1 the add_new button is clicked, which
        // creates a test in the database at once.
        if (id > 0)
            f->OpenAfterHearing();
        else
            f->findChild<QPushButton *>(QStringLiteral("add_new"))->click();
        return f;
    }
    QString header(Thearing_edit_form *f) { return f->findChild<QLabel *>(QStringLiteral("Label4"))->text(); }
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // A failed save marks the test as failed but returns only from this helper, so the test
        // itself goes on.
        QVERIFY(w->grab().save(QDir(dir).filePath(name)));
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Ακουστή")}, {QStringLiteral("Customer_Firstname"), s("Ελένη")}});
    }

    void newTestFromTheCard()
    {
        // Made before the form, so it is in place for any message shown later; saw() then tells
        // whether a text appeared.
        forms::LabelBoxes boxes;
        QPointer<Thearing_edit_form> f = opened(-1);
        const qint64 first = f->property("CurrentID").toLongLong();
        QVERIFY(first > 0);
        // The table has 24 rows while the form shows 22 fields, because the origin of each ear has
        // none.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :h"), {{QStringLiteral("h"), first}}), 24);
        for (const optics::AudiogramField &p : optics::audiogramFields())
            QCOMPARE(f->pointEdit(p.name)->text(), s("0"));
        QCOMPARE(header(f), u'[' + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + s("] - Ακουστή Ελένη"));
        QCOMPARE(f->findChild<QTabWidget *>()->currentIndex(), 0);

        // Typed as the user types: Enter writes the point and moves to the next field.
        QLineEdit *a1 = f->pointEdit(QStringLiteral("a1"));
        a1->setFocus();
        // Without the selection the typed text would be added to the "0" already in the field
        // instead of replacing it.
        a1->selectAll();
        QTest::keyClicks(a1, QStringLiteral("25,5"));
        QTest::keyClick(a1, Qt::Key_Return);
        QCOMPARE(level(first, 1, 1), 25.5);
        QCOMPARE(QApplication::focusWidget(), f->pointEdit(QStringLiteral("a2")));
        // Emptied and left: 0, shown as 0.
        QVERIFY(f->typePoint(QStringLiteral("a1"), QString()));
        QCOMPARE(level(first, 1, 1), 0.0);
        QCOMPARE(a1->text(), s("0"));
        // Gives a24 a level other than 0, so the refused "abc" has something to fall back to. The
        // same -5 is looked for again after the second test is created.
        QVERIFY(f->typePoint(QStringLiteral("a24"), QStringLiteral("-5")));
        // Not a number: said, and the field shows the stored level again.
        QVERIFY(!f->typePoint(QStringLiteral("a24"), QStringLiteral("abc")));
        QVERIFY(boxes.saw(s("δεν είναι αριθμός")));
        QCOMPARE(f->pointEdit(QStringLiteral("a24"))->text(), s("-5"));
        shot(f, QStringLiteral("hearing_form.png"));

        // A second new test for the same customer; the first keeps its points.
        f->findChild<QPushButton *>(QStringLiteral("add_new"))->click();
        const qint64 second = f->property("CurrentID").toLongLong();
        // A higher key shows that the button added another test and did not reset the first one.
        QVERIFY(second > first);
        // The fields must now show the new test: a24 reads 0 while the first test still holds -5
        // at left ear, X 11.
        QCOMPARE(f->pointEdit(QStringLiteral("a24"))->text(), s("0"));
        QCOMPARE(level(first, 2, 11), -5.0);
        QCOMPARE(count(QStringLiteral("SELECT CustomerHearing_Customer_id FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), second}}),
                 m_party);
        f->close();
        QTRY_VERIFY(!f);
    }

    // A stored test shows its own points; a point that is missing shows nothing.
    void storedTestShowsItsPoints()
    {
        // Inserted with plain SQL because creating it through the form would write all 24 points,
        // and this test must lack most of them.
        const qint64 h = db().scalar(QStringLiteral("INSERT INTO CustomersHearings (CustomerHearing_Customer_id, CustomerHearing_date) VALUES (:p, :d)"
                                                    " RETURNING CustomerHearing_ID"),
                                     {{QStringLiteral("p"), m_party}, {QStringLiteral("d"), QDate(2025, 3, 4)}})
                             .toLongLong();
        // These three are shown in a1, a19 and a16; a field's number is not its X, so right ear X
        // 9 is a19.
        for (auto [ear, x, y] : {std::tuple{1, 1, 10.0}, std::tuple{1, 9, 30.0}, std::tuple{2, 8, 45.5}})
            db().exec(QStringLiteral("INSERT INTO CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id, CustomerHearingGrid_RL, CustomerHearingGrid_X,"
                                     " CustomerHearingGrid_Y) VALUES (:h, :e, :x, :y)"),
                      {{QStringLiteral("h"), h}, {QStringLiteral("e"), ear}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
        forms::LabelBoxes boxes;
        QPointer<Thearing_edit_form> f = opened(h);
        QCOMPARE(f->property("CurrentID").toLongLong(), h);
        QCOMPARE(header(f), s("[04/03/2025] - Ακουστή Ελένη"));
        QCOMPARE(f->pointEdit(QStringLiteral("a1"))->text(), s("10"));
        QCOMPARE(f->pointEdit(QStringLiteral("a19"))->text(), s("30"));
        QCOMPARE(f->pointEdit(QStringLiteral("a16"))->text(), s("45,5"));
        // An empty text and not "0", so a point without a row can be told from one stored as 0.
        for (const char *empty : {"a2", "a8", "a9", "a20", "a24"})
            QCOMPARE(f->pointEdit(QLatin1String(empty))->text(), QString());
        // Keys rise, so a test added by opening the form would have a key above h.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHearings WHERE CustomerHearing_Customer_id = :p AND CustomerHearing_ID > :h"),
                       {{QStringLiteral("p"), m_party}, {QStringLiteral("h"), h}}),
                 0); // opening creates nothing
        f->close();
        QTRY_VERIFY(!f);
    }

    void hearingAidChosenOrCancelled()
    {
        const qint64 aid = db().scalar(QStringLiteral("INSERT INTO Products (product_company_id, product_title) VALUES (:c, :t) RETURNING product_id"),
                                       {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), s("Ενδοωτικό 2")}})
                               .toLongLong();
        forms::LabelBoxes boxes;
        QPointer<Thearing_edit_form> f = opened(-1);
        const qint64 id = f->property("CurrentID").toLongLong();
        QString asked;
        qint64 answer = 0;
        // asked and answer are captured by reference: changing answer between the two calls makes
        // the same chooser first cancel, with 0, and then pick the product.
        f->setProductChooser([&](const QString &text) {
            asked = text;
            return answer;
        });
        auto *a17 = f->findChild<QLineEdit *>(QStringLiteral("a17"));
        a17->setText(s("Ενδο"));
        f->chooseProduct();
        // The chooser receives the typed text with "*" added at the end, while the field itself
        // keeps what was typed.
        QCOMPARE(asked, s("Ενδο*"));
        QCOMPARE(a17->text(), s("Ενδο"));
        // A cancelled choice must leave the record unchanged, or closing the form would ask about
        // changes nobody made.
        QVERIFY(!f->record().isDirty());
        answer = aid;
        f->chooseProduct();
        QCOMPARE(a17->text(), s("Ενδοωτικό 2"));
        // Choosing sets only the record; the product's key reaches the row when the store button
        // is clicked.
        f->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        QCOMPARE(count(QStringLiteral("SELECT customerHearing_Product_id FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), id}}), aid);
        f->close();
        QTRY_VERIFY(!f);
    }

    // Closing with changes asks; a store refused for the date still closes, dropping the
    // test's fields, and the points typed stay written.
    void closeAfterRefusedStoreKeepsThePoints()
    {
        forms::LabelBoxes boxes;
        // The reply to the question asked on closing, yes, so that the form tries to store and
        // meets the missing date.
        boxes.answer = s("ΝΑΙ");
        QPointer<Thearing_edit_form> f = opened(-1);
        const qint64 id = f->property("CurrentID").toLongLong();
        QVERIFY(f->typePoint(QStringLiteral("a7"), QStringLiteral("60")));
        // An invalid QDate empties the box, which is what makes the store refuse.
        setBoxDate(f->findChild<QDateEdit *>(QStringLiteral("CustomerHearing_date")), QDate());
        // Set on the record alone, so the last check can tell that nothing of it reached the row.
        f->record().setValue(QStringLiteral("CustomerHearing_Info"), s("χάνεται"));
        f->close();
        QVERIFY(boxes.saw(s("Να αποθηκευτούν οι αλλαγές;")));
        QVERIFY(boxes.saw(s("Δεν έχετε συμπληρώσει Ημερομηνία")));
        QTRY_VERIFY(!f);
        // typePoint had already written a7, right ear X 7, so the level does not depend on the
        // refused store.
        QCOMPARE(level(id, 1, 7), 60.0);
        QVERIFY(db().scalar(QStringLiteral("SELECT CustomerHearing_Info FROM CustomersHearings WHERE CustomerHearing_ID = :h"), {{QStringLiteral("h"), id}}).isNull());
    }
};

// No child process is needed here, so the shared macro serves in place of a main() written by
// hand.
KOVIRA_DB_TEST_MAIN(TestHearingForm)

#include "tdb_hearing_form.moc"
