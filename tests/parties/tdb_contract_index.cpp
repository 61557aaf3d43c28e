// The contracts index over a real database: the three-state boxes, the in-force rule (an end
// date of today is in force all day), the value, type, product and date criteria, the scope
// through the contract's customer (company and visible shops), and quick editing written to
// the contract within the same scope.
#include "parties/ui/TContractsAdvSearch_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/grid/GridModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {
// Turns UTF-8 literals into QString, so the Greek names and messages in these tests keep their
// letters.
QString s(const char *t) { return QString::fromUtf8(t); }
// The fixed day that the contracts' start and end dates are offset from. open() gives the same day
// to the form, so results don't depend on when the tests run.
const QDate kToday(2026, 6, 15);
} // namespace

// One database is filled once in initTestCase and shared by all the test functions, while each
// test opens its own form. A test that changes a contract must therefore put it back, as quickEdit
// does with K2.
class TestContractIndex : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Company A is the one the session belongs to. Company B exists only to own K6, which must
    // stay out of the results.
    CompanyFixture m_a, m_b;
    qint64 m_type1 = 0, m_type2 = 0, m_product = 0;
    // Filled by contract(), so tests can address a row by its readable number, including K5 and
    // K6, which the form doesn't list.
    QHash<QString, qint64> m_ids; // by contract number
    // Texts of the messages the forms raised, collected by the messageBox handler that open()
    // installs.
    QStringList shown;

    // Valid only after initTestCase has created the database.
    Database &db() { return m_tdb->db(); }

    // Builds a form as a user of company A who may see shop1 only. That session is what hides K5
    // (shop2) and K6 (company B) in every search.
    std::unique_ptr<TContractsAdvSearch_form> open()
    {
        CustomerIndexSession ses;
        ses.companyId = m_a.company;
        ses.userId = m_a.user;
        ses.visibleShops = QString::number(m_a.shop1);
        auto form = std::make_unique<TContractsAdvSearch_form>(db(), ses);
        // The unique_ptr owns the form, so closing it must not delete it as well.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->today = kToday;
        // Records the text and answers yes at once, so no dialog waits for a user. The handler
        // captures this test object, which outlives the forms.
        form->messageBox = [this](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return int(mrYes);
        };
        return form;
    }

    // Reads the contract numbers out of a result model, sorted so that comparisons don't depend on
    // row order. A null model, which is what a search without results leaves, gives an empty list.
    QStringList numbers(const GridDataModel *m)
    {
        QStringList out;
        if (!m)
            return out;
        const int col = m->columnIndex(QStringLiteral("CustomerContract_Number"));
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, col).toString();
        out.sort();
        return out;
    }

    // Inserts one contract and remembers its id under its number. Start and end are day offsets
    // from kToday: -10 and 0 mean 5 June to 15 June 2026. A product of 0 is stored as a typed
    // null, and an invalid copy variant leaves that column null.
    void contract(const QString &number, qint64 customer, int startDays, int endDays, const QVariant &copy, const QString &value, qint64 type,
                  qint64 product, const QDateTime &created)
    {
        m_ids.insert(number, insertId(db(), QStringLiteral("INSERT INTO CustomersContracts (CustomerContract_Customer_id, CustomerContract_Number,"
                                                           " CustomerContract_StartDate, CustomerContract_EndDate, CustomerContract_Copy,"
                                                           " CustomerContract_Value, CustomerContract_Type_id, CustomerContract_Product_id,"
                                                           " CustomerContract_CreationDate) VALUES (:c, :n, :s, :e, :cp, :v, :t, :p, :cr)"
                                                           " RETURNING CustomerContract_id"),
                                      {{QStringLiteral("c"), customer},
                                       {QStringLiteral("n"), number},
                                       {QStringLiteral("s"), kToday.addDays(startDays)},
                                       {QStringLiteral("e"), kToday.addDays(endDays)},
                                       {QStringLiteral("cp"), copy},
                                       {QStringLiteral("v"), value},
                                       {QStringLiteral("t"), type},
                                       {QStringLiteral("p"), product > 0 ? QVariant(product) : QVariant(QMetaType(QMetaType::LongLong))},
                                       {QStringLiteral("cr"), created}}));
    }

private slots:
    void initTestCase()
    {
        // A skip here skips the whole class, so no test reaches db() without a database.
        if (!engineAvailable())
            QSKIP("engine not available");
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        m_type1 = insertId(db(), QStringLiteral("INSERT INTO CustomersContractsTypes (CustomerContractType_Title) VALUES ('Συντήρηση') RETURNING CustomerContractType_id"), {});
        m_type2 = insertId(db(), QStringLiteral("INSERT INTO CustomersContractsTypes (CustomerContractType_Title) VALUES ('Μίσθωση') RETURNING CustomerContractType_id"), {});
        m_product = insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'PR1', 'Λέβητας') RETURNING product_id"),
                             {{QStringLiteral("c"), m_a.company}});
        // Three customers, one for each side of the scope: a visible shop, a hidden shop of the
        // same company, and another company.
        const qint64 own = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Δικός")}});
        const qint64 hidden = addParty(db(), m_a.company, m_a.shop2, 1, {{QStringLiteral("Customer_Lastname"), s("Κρυφός")}});
        const qint64 foreign = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Ξένος")}});
        // Late in the evening two days ago, to show that a "to" day covers its last hours.
        const QDateTime day2(kToday.addDays(-2), QTime(23, 30));
        // K1 to K4 sit on the edges of the criteria: an end today against one yesterday, a start
        // tomorrow, values of 99.99, 100, 200 and 200.01, and a null copy flag on K3. Changing one
        // of them changes the expected lists in criteria_data.
        contract("K1", own, -10, 0, 1, "100", m_type1, m_product, day2); // ends today
        contract("K2", own, -30, -1, 0, "200", m_type2, 0, QDateTime(kToday.addDays(-40), QTime(9, 0)));
        contract("K3", own, 1, 30, QVariant(), "200.01", m_type1, 0, QDateTime(kToday, QTime(8, 0))); // starts tomorrow
        contract("K4", own, -5, 5, 0, "99.99", m_type2, m_product, QDateTime(kToday.addDays(-5), QTime(0, 0)));
        // K5 and K6 are in force, are copies, have the first type and are worth 150, so they would
        // appear in several expected lists if the scope on shop or company were lost.
        contract("K5", hidden, -5, 5, 1, "150", m_type1, 0, day2);
        contract("K6", foreign, -5, 5, 1, "150", m_type1, 0, day2);
    }

    // Runs before every test function and every data row, so messages from one never count in the
    // next.
    void init() { shown.clear(); }

    // Each row sets few criteria and leaves the rest neutral (-1, 0 or an empty text), so a
    // failure points at one rule.
    void criteria_data()
    {
        QTest::addColumn<int>("active"); // -1 undetermined, 1 ticked, 0 not ticked
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("type"); // 0 any, 1, 2
        QTest::addColumn<QString>("dates"); // "kind:from:to" in days from today
        QTest::addColumn<QStringList>("found");
        QTest::newRow("nothing set") << -1 << -1 << "" << 0 << "" << QStringList{"K1", "K2", "K3", "K4"};
        QTest::newRow("in force") << 1 << -1 << "" << 0 << "" << QStringList{"K1", "K4"};
        // Not in force covers both sides: K2 ended yesterday and K3 starts tomorrow.
        QTest::newRow("not in force") << 0 << -1 << "" << 0 << "" << QStringList{"K2", "K3"};
        QTest::newRow("copy") << -1 << 1 << "" << 0 << "" << QStringList{"K1"};
        // K3 has a null copy flag and still counts as not a copy.
        QTest::newRow("not a copy") << -1 << 0 << "" << 0 << "" << QStringList{"K2", "K3", "K4"};
        QTest::newRow("in force, not a copy") << 1 << 0 << "" << 0 << "" << QStringList{"K4"};
        // Both bounds are inclusive: 100 (K1) and 200 (K2) are found, while 99.99 (K4) and 200.01
        // (K3) are not.
        QTest::newRow("values 100 to 200") << -1 << -1 << "100:200" << 0 << "" << QStringList{"K1", "K2"};
        // A decimal comma is accepted: 99,99 is read as 99.99 and so brings in K4.
        QTest::newRow("values with a comma") << -1 << -1 << "99,99:100" << 0 << "" << QStringList{"K1", "K4"};
        // A lone bound doesn't limit the search: K4 at 99.99 is still found with 100 as the lower
        // value.
        QTest::newRow("one value bound only") << -1 << -1 << "100:" << 0 << "" << QStringList{"K1", "K2", "K3", "K4"};
        QTest::newRow("type") << -1 << -1 << "" << 1 << "" << QStringList{"K1", "K3"};
        // Both days are inclusive: K2 started 30 days ago and K1 10 days ago. K4, at 5 days ago,
        // falls outside.
        QTest::newRow("start days") << -1 << -1 << "" << 0 << "Start:-30:-10" << QStringList{"K1", "K2"};
        QTest::newRow("end today") << -1 << -1 << "" << 0 << "End:0:0" << QStringList{"K1"};
        // K1 was entered at 23:30 on the "to" day. Comparing with that day's midnight would lose
        // it.
        QTest::newRow("entered late on the last day") << -1 << -1 << "" << 0 << "Creation:-2:-2" << QStringList{"K1"};
        // K4 was entered at 00:00 on the "from" day, so the lower bound includes midnight itself.
        // K1, a day after the "to" day, stays out.
        QTest::newRow("entered at midnight") << -1 << -1 << "" << 0 << "Creation:-5:-3" << QStringList{"K4"};
    }
    void criteria()
    {
        QFETCH(int, active);
        QFETCH(int, copy);
        QFETCH(QString, values);
        QFETCH(int, type);
        QFETCH(QString, dates);
        QFETCH(QStringList, found);
        auto form = open();
        // Maps the data columns to the box: -1 is partially checked, which means no criterion, 0
        // is unchecked and any other value is checked.
        auto tri = [](QWidget *w, int v) {
            qobject_cast<QCheckBox *>(w)->setCheckState(v < 0 ? Qt::PartiallyChecked : v ? Qt::Checked : Qt::Unchecked);
        };
        tri(form->control(QStringLiteral("IsActive")), active);
        tri(form->control(QStringLiteral("isCopy")), copy);
        if (!values.isEmpty()) {
            // Splits "low:high"; for "100:" the second part is empty and that field stays blank.
            qobject_cast<QLineEdit *>(form->control(QStringLiteral("creditLimit1")))->setText(values.section(u':', 0, 0));
            qobject_cast<QLineEdit *>(form->control(QStringLiteral("creditlimit2")))->setText(values.section(u':', 1, 1));
        }
        if (type) {
            auto *types = qobject_cast<QComboBox *>(form->control(QStringLiteral("category")));
            // Picks the type by the id held as item data, so neither titles nor their order in the
            // list matter.
            types->setCurrentIndex(types->findData(type == 1 ? m_type1 : m_type2));
        }
        if (!dates.isEmpty()) {
            // "Creation:-5:-3" sets CreationDate1 to 10 June and CreationDate2 to 12 June.
            const QStringList d = dates.split(u':');
            // The "to" day first: a "from" after it would move it along.
            qobject_cast<QDateEdit *>(form->control(d.at(0) + QStringLiteral("Date2")))->setDate(kToday.addDays(d.at(2).toInt()));
            qobject_cast<QDateEdit *>(form->control(d.at(0) + QStringLiteral("Date1")))->setDate(kToday.addDays(d.at(1).toInt()));
        }
        form->refresh_btnClick();
        QCOMPARE(numbers(form->resultModel()), found);
        // Never a question, and neither the hidden shop's nor the other company's contract.
        if (!found.isEmpty())
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
    }

    // The in-force column: a contract ending today is in force; one starting tomorrow is not.
    void inForceColumn()
    {
        auto form = open();
        form->refresh_btnClick();
        GridTableModel *m = form->resultModel();
        QVERIFY(m);
        QHash<QString, int> active;
        for (int r = 0; r < m->rowCount(); ++r)
            active.insert(m->value(r, m->columnIndex(QStringLiteral("CustomerContract_Number"))).toString(),
                          m->value(r, m->columnIndex(QStringLiteral("isActive"))).toInt());
        QCOMPARE(active.value(QStringLiteral("K1")), 1);
        QCOMPARE(active.value(QStringLiteral("K2")), 0);
        QCOMPARE(active.value(QStringLiteral("K3")), 0);
        QCOMPARE(active.value(QStringLiteral("K4")), 1);
        // The type's title comes with the contract. Any row will do, since every contract here has
        // a type.
        QCOMPARE(m->value(0, m->columnIndex(QStringLiteral("CustomerContractType_Title"))).isNull(), false);
    }

    // A click switches between ticked and not ticked; clearing the criteria makes the box
    // undetermined again; a search that finds nothing says so and keeps the criteria tab.
    void threeStateBoxes()
    {
        auto form = open();
        auto *box = qobject_cast<QCheckBox *>(form->control(QStringLiteral("IsActive")));
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        QList<Qt::CheckState> states;
        // Three clicks are needed: a plain Qt three-state box would return to partially checked on
        // the third, while this one must go back to checked.
        for (int i = 0; i < 3; ++i) {
            box->click();
            states << box->checkState();
        }
        QCOMPARE(states, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked}));
        form->newClick();
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        // The range 5000 to 6000 lies above every contract's value, so nothing can match.
        qobject_cast<QLineEdit *>(form->control(QStringLiteral("creditLimit1")))->setText(QStringLiteral("5000"));
        qobject_cast<QLineEdit *>(form->control(QStringLiteral("creditlimit2")))->setText(QStringLiteral("6000"));
        form->refresh_btnClick();
        QVERIFY(shown.contains(s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")));
        // An empty result leaves no model at all, rather than a model without rows.
        QVERIFY(!form->resultModel());
    }

    // The product chosen through the lookup fills its code and title and limits the search; a
    // cancelled lookup changes nothing.
    void productLookup()
    {
        auto form = open();
        qint64 answer = m_product;
        // Stands in for the lookup window. It captures answer by reference, so setting answer to 0
        // later makes the next lookup count as cancelled.
        form->pickProduct = [&](const QString &) { return answer; };
        auto *code = qobject_cast<QLineEdit *>(form->control(QStringLiteral("code_edit")));
        code->setText(QStringLiteral("pr"));
        // Enter in the code field starts the lookup; the typed "pr" is then replaced by the chosen
        // product's own code.
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(code->text(), QStringLiteral("PR1"));
        QCOMPARE(qobject_cast<QLineEdit *>(form->control(QStringLiteral("product_title")))->text(), s("Λέβητας"));
        answer = 0;
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(code->text(), QStringLiteral("PR1"));
        // After the cancelled lookup the first choice still limits the search to K1 and K4, the
        // two contracts with that product.
        form->refresh_btnClick();
        QCOMPARE(numbers(form->resultModel()), (QStringList{"K1", "K4"}));
    }

    // Quick editing writes the contract's own columns; the key, isActive and the customer's
    // columns stay read-only; a contract outside the company or shops is never written.
    void quickEdit()
    {
        auto form = open();
        form->refresh_btnClick();
        GridTableModel *m = form->resultModel();
        QVERIFY(m);
        for (const char *field : {"CustomerContract_id", "isActive", "Customer_Lastname", "CustomerContractType_Title"})
            QVERIFY2(m->column(m->columnIndex(QLatin1String(field))).readOnly, field);
        QVERIFY(!m->column(m->columnIndex(QStringLiteral("CustomerContract_Value"))).readOnly);
        form->setQuickEdit(true);
        // The row is found by its number because the order of the results isn't assumed.
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, m->columnIndex(QStringLiteral("CustomerContract_Number"))).toString() == u"K2")
                row = r;
        QVERIFY(row >= 0);
        QVERIFY(m->setData(m->index(row, m->columnIndex(QStringLiteral("CustomerContract_Value"))), QStringLiteral("250"), Qt::EditRole));
        // Reads the value back by id to prove that the edit reached the table and not only the
        // model.
        QCOMPARE(db().scalar(QStringLiteral("SELECT CustomerContract_Value FROM CustomersContracts WHERE CustomerContract_id = :i"),
                             {{QStringLiteral("i"), m_ids.value(QStringLiteral("K2"))}})
                     .toDouble(),
                 250.0);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        // Built for the same company and shop as the form's session, so the write function can be
        // tried directly on rows the grid doesn't show.
        const GridEditTarget target = contractEditTarget(db().dialect(), m_a.company, QString::number(m_a.shop1));
        // K5 fails on the shop and K6 on the company. Being out of scope is no error: the call
        // reports 0 rows written.
        for (const char *other : {"K5", "K6"})
            QCOMPARE(writeGridCell(db(), target, QStringLiteral("CustomerContract_Value"), m_ids.value(QLatin1String(other)), QStringLiteral("1")), 0);
        // A column that can't be edited is refused with an exception, even for K1, which is within
        // the scope.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 writeGridCell(db(), target, QStringLiteral("isActive"), m_ids.value(QStringLiteral("K1")), 0));
        // Restores the shared row: at 250, K2 would drop out of the 100 to 200 search in criteria.
        db().exec(QStringLiteral("UPDATE CustomersContracts SET CustomerContract_Value = 200 WHERE CustomerContract_id = :i"),
                  {{QStringLiteral("i"), m_ids.value(QStringLiteral("K2"))}});
    }
};

// The .moc file is included after this because a class with Q_OBJECT defined in a .cpp needs its
// generated code in the same unit.
KOVIRA_DB_TEST_MAIN(TestContractIndex)
#include "tdb_contract_index.moc"
