// The bonus setting window on both engines: the age by calendar years, the filters bound,
// the restriction to the selected rows, no action changing nothing, bad ages and amounts
// refused in Greek with nothing changed, the twelve months proposed, and the list reloaded
// with the new values after the question naming the count.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/BonusSearch.h"
#include "crm/model/CrmSearch.h"
#include "crm/procedures/CustomerBonus.h"
#include "crm/ui/BonusForms.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
QStringList g_boxes;
int g_answer = mrYes;
int captureBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return g_answer;
}
} // namespace

class BonusFormTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture a, b;
    // Born 29, 30 (on the last day of the year), 40 (on the first), 41 years before this
    // year; one in a hidden shop and one of company 2, both 35.
    qint64 age29 = 0, age30 = 0, age40 = 0, age41 = 0, hidden = 0, other = 0, noBirth = 0;
    Session m_session;
    int year = QDate::currentDate().year();

    Database &db() { return m_tdb->db(); }
    qint64 customer(const CompanyFixture &co, qint64 shop, const char *name, const QVariant &born)
    {
        return addParty(db(), co.company, shop, 1,
                        {{s("Customer_Lastname"), s(name)}, {s("Customer_Code"), s(name)}, {s("Customer_dateofBirth"), born},
                         {s("Customer_Bonus"), 1}, {s("Customer_BonusPaid"), 2}});
    }
    QList<qint64> listed(const SetCustomersBonusForm &form)
    {
        QList<qint64> out;
        for (int r = 0; r < form.results()->model()->rowCount(); ++r)
            out << form.results()->value(r, s("Customer_id")).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Each customer's bonus and redeemed bonus, and the adjustment rows: one text.
    QString state()
    {
        QStringList out;
        QSqlQuery &q = db().exec(s("SELECT Customer_Bonus, Customer_BonusPaid FROM Customers ORDER BY Customer_id"));
        while (q.next())
            out << Money::fromVariant(q.value(0)).toString(2) + u'/' + Money::fromVariant(q.value(1)).toString(2);
        q.finish();
        out << db().scalar(s("SELECT COUNT(*) FROM CustomersBonusAdjustments")).toString();
        return out.join(u' ');
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Workstation::setFolder(m_home.path());
        setMessageBoxHandler(captureBox);
        m_tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), s("Α"), s("A"));
        b = makeCompany(db(), s("Β"), s("B"));
        age29 = customer(a, a.shop1, "Άλφα", QDate(year - 29, 6, 1));
        age30 = customer(a, a.shop1, "Βήτα", QDate(year - 30, 12, 31));
        age40 = customer(a, a.shop1, "Γάμμα", QDate(year - 40, 1, 1));
        age41 = customer(a, a.shop1, "Δέλτα", QDate(year - 41, 12, 31));
        noBirth = customer(a, a.shop1, "Έψιλον", QVariant());
        hidden = customer(a, a.shop2, "Ζήτα", QDate(year - 35, 3, 3));
        other = customer(b, b.shop1, "Ήτα", QDate(year - 35, 3, 3));
        grantAllRights(db(), a.user);
        m_session.Company_ID = int(a.company);
        m_session.User_ID = int(a.user);
        m_session.Username = s("χρήστης");
        m_session.User_Shop_Id = QString::number(a.shop1);
        m_session.User_Shops2See_Ids = QString::number(a.shop1);
        m_session.Program_ID = 2;
        m_session.online = s("0");
    }
    void init()
    {
        g_boxes.clear();
        g_answer = mrYes;
    }

    // The age reached in this calendar year counts, before the birthday as after it; the
    // hidden shop's and company 2's customers never show.
    void ages_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("30 to 40") << s("30") << s("40") << QList<qint64>{age30, age40};
        QTest::newRow("one end only: no age condition") << s("30") << QString() << QList<qint64>{age29, age30, age40, age41, noBirth};
        QTest::newRow("exactly 41") << s(" 41 ") << s("41") << QList<qint64>{age41};
        QTest::newRow("0 to 200") << s("0") << s("200") << QList<qint64>{age29, age30, age40, age41};
    }
    void ages()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<qint64>, found);
        SetCustomersBonusForm form(db(), m_session);
        form.show();
        form.age_from->setText(from);
        form.age_to->setText(to);
        form.search();
        QList<qint64> expected = found;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(listed(form), expected);
        QVERIFY(g_boxes.isEmpty());
    }

    // A typed text keeps its prefix meaning and stays a value: a quote finds nothing and breaks nothing.
    void textsAreBoundPrefixes()
    {
        SetCustomersBonusForm form(db(), m_session);
        form.show();
        form.last_name->setText(s("γαμ"));
        QVERIFY(form.search());
        QCOMPARE(listed(form), QList<qint64>{age40});
        form.last_name->setText(s("x' OR 1=1 --"));
        QVERIFY(!form.search());
        QCOMPARE(g_boxes, QStringList{texts::crmNothingFound()});
        QVERIFY(!form.Pages->isTabEnabled(1));
        QVERIFY(!form.Pages->isTabEnabled(2));
    }

    // Ages that are not a whole, forward pair: the Greek message, no search run.
    void badAgesAreRefused_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("40–30") << s("40") << s("30");
        QTest::newRow("−5") << s("−5") << s("30");
        QTest::newRow("-5") << s("-5") << s("30");
        QTest::newRow("abc") << s("abc") << s("30");
        QTest::newRow("a fraction") << s("30") << s("40,5");
    }
    void badAgesAreRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        SetCustomersBonusForm form(db(), m_session);
        form.show();
        form.age_from->setText(from);
        form.age_to->setText(to);
        QVERIFY(!form.search());
        QCOMPARE(g_boxes, QStringList{texts::bonusAgeMessage()});
        QCOMPARE(form.results()->model()->rowCount(), 0);
        QVERIFY(!form.Pages->isTabEnabled(2));
    }

    // Restricted to three selected rows, the action changes exactly those three, after the
    // question naming three; the list shows the new values. No action changes nothing.
    void restrictedApplyChangesExactlyThose()
    {
        SetCustomersBonusForm form(db(), m_session);
        form.show();
        QVERIFY(form.search());
        QCOMPARE(form.results()->model()->rowCount(), 5);
        const QString before = state();
        form.ToDo1->setCurrentIndex(-1);
        QCOMPARE(form.apply(), -1);
        QCOMPARE(state(), before);
        QVERIFY(g_boxes.isEmpty());

        form.results()->selectRows({0, 2, 4});
        QList<qint64> chosen;
        for (int r : {0, 2, 4})
            chosen << form.results()->value(r, s("Customer_id")).toLongLong();
        std::sort(chosen.begin(), chosen.end());
        form.restrictToSelected();
        QCOMPARE(listed(form), chosen);
        QVERIFY(form.search()); // the restriction stays for later searches
        QCOMPARE(listed(form), chosen);

        form.ToDo1->setCurrentIndex(0);
        form.chooseAction(0);
        QVERIFY(form.Bonus->isEnabled());
        QVERIFY(!form.BonusPaid->isEnabled());
        form.Bonus->setText(s("12,50"));
        g_answer = mrNo;
        QCOMPARE(form.apply(), -1);
        QCOMPARE(g_boxes, QStringList{texts::bonusQuestion(3)});
        QCOMPARE(state(), before);
        g_answer = mrYes;
        QCOMPARE(form.apply(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(Money::fromVariant(form.results()->value(r, s("Customer_Bonus"))).toString(2), s("12.50"));
        QCOMPARE(form.Progress->value(), form.Progress->maximum());
        for (qint64 c : {age29, age30, age40, age41, noBirth, hidden, other}) {
            const Money bonus = Money::fromVariant(db().scalar(s("SELECT Customer_Bonus FROM Customers WHERE Customer_id = :c"), {{s("c"), c}}));
            QCOMPARE(bonus.toString(2), s(chosen.contains(c) ? "12.50" : "1.00"));
        }
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM CustomersBonusAdjustments")).toInt(), 3);
        db().exec(s("UPDATE Customers SET Customer_Bonus = 1"));
        db().exec(s("DELETE FROM CustomersBonusAdjustments"));
    }

    // A bad amount: the Greek message, every customer as it was.
    void badAmountsChangeNothing_data()
    {
        QTest::addColumn<int>("todo");
        QTest::addColumn<QString>("amount");
        QTest::newRow("bonus −5") << 0 << s("−5");
        QTest::newRow("bonus abc") << 0 << s("abc");
        QTest::newRow("redeemed −5") << 1 << s("−5");
        QTest::newRow("redeemed abc") << 1 << s("abc");
    }
    void badAmountsChangeNothing()
    {
        QFETCH(int, todo);
        QFETCH(QString, amount);
        SetCustomersBonusForm form(db(), m_session);
        form.show();
        QVERIFY(form.search());
        const QString before = state();
        form.ToDo1->setCurrentIndex(todo);
        form.chooseAction(todo);
        (todo == 0 ? form.Bonus : form.BonusPaid)->setText(amount);
        QCOMPARE(form.apply(), -1);
        QCOMPARE(g_boxes, (QStringList{texts::bonusQuestion(5), bonusAmountMessage()}));
        QCOMPARE(state(), before);
        QVERIFY(form.Apply_btn->isEnabled());
    }

    // "Υπολογισμός Bonus από κινήσεις πελατών" proposes the last twelve months up to today.
    void movementsActionProposesTwelveMonths()
    {
        SetCustomersBonusForm form(db(), m_session);
        form.show();
        QVERIFY(form.search());
        form.ToDo1->setCurrentIndex(2);
        form.chooseAction(2);
        QCOMPARE(boxDate(form.Start_Date), QDate::currentDate().addMonths(-12));
        QCOMPARE(boxDate(form.End_Date), QDate::currentDate());
        QVERIFY(form.Start_Date->isEnabled());
        QVERIFY(!form.Bonus->isEnabled());
        QVERIFY(!form.BonusPaid->isEnabled());
    }

    // "Καθαρισμός Κριτηρίων" empties the listed boxes and leaves the entry dates, the
    // father's name and the job.
    void clearing()
    {
        SetCustomersBonusForm form(db(), m_session);
        form.show();
        form.last_name->setText(s("x"));
        form.age_from->setText(s("3"));
        form.father_name->setText(s("Γιώργος"));
        form.sex_cmb->setCurrentIndex(1);
        form.clearFilters();
        QVERIFY(form.last_name->text().isEmpty());
        QVERIFY(form.age_from->text().isEmpty());
        QVERIFY(form.filter().sex.isEmpty());
        QCOMPARE(form.father_name->text(), s("Γιώργος"));
    }
};

KOVIRA_DB_TEST_MAIN(BonusFormTest)
#include "tdb_bonus_form.moc"
