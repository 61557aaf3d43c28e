// The Magento mirror: the site defaults, the single-choice flags, the queue guard of the
// whole-shop runs (also two connections at once), the category picker's ticks, and one
// product's details: initialisation, state line, the set-4 question, bad input, two forms
// side by side and a product of another company.
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "eshop/model/MageAdmin.h"
#include "eshop/procedures/MageMirror.h"
#include "eshop/procedures/SiteParameters.h"
#include "eshop/ui/MageForms.h"
#include "products/ui/TSetProductsPrices_form.h"
#include "tests/eshop/EshopFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {
// Parameters of site 1. The group flag is 1 and the tier flag 0, so code that mixed up the two
// would be noticed. The group flag also decides whether the tables form shows its group tab.
const QString kParams = QStringLiteral(
    "<Parameters><Mage_ProductsDetails_DefaultValues><detail_status_id>1</detail_status_id><detail_stocksenario_id>2</detail_stocksenario_id>"
    "<detail_price_field>product_priceLianikhs</detail_price_field><detail_sync_group_prices>1</detail_sync_group_prices>"
    "<detail_sync_tier_prices>0</detail_sync_tier_prices></Mage_ProductsDetails_DefaultValues></Parameters>");

// Gives the full path for a picture, in the folder named by KOVIRA_TEST_SHOTS or else the
// temporary folder. The folder is not created here, so it must exist: the callers verify that the
// save succeeded.
QString shot(const QString &name)
{
    const QString dir = qEnvironmentVariable("KOVIRA_TEST_SHOTS", QDir::tempPath());
    return QDir(dir).filePath(name);
}
} // namespace

// The fixture x holds the databases, the two companies and the record of what was said and asked.
// It is set up anew before each test function and data row, but within one test said and asked
// keep growing until the test clears them.
class MageMirrorTest : public QObject {
    Q_OBJECT
    EshopFixture x;

    Database &db() { return x.main(); }
    Who who() const { return {x.f.co.user, x.f.co.company}; }
    qint64 count(const QString &sql) { return x.count(db(), sql); }
    // Counts the whole queue, finished actions included, as the guard does. It needs the table, so
    // queueGuard() does not call it in the row where the table was dropped.
    qint64 queued() { return count(QStringLiteral("SELECT COUNT(*) FROM Mage_Import_Actions")); }
    void exec(const QString &sql) { db().exec(sql); }
    // Copies the rows out and then ends the query, so the result can be read while other
    // statements run.
    ResultSet rowsOf(const QString &sql)
    {
        QSqlQuery &q = db().exec(sql);
        ResultSet rs = ResultSet::fromQuery(q);
        q.finish();
        return rs;
    }

    // With n = 1 only the row of site 2 in Mage_Sites is left out. Its sets, tax class and
    // category are still inserted, which lets tests use ids that exist but belong to no site at
    // hand.
    void sites(int n = 2)
    {
        // The document is bound as a value here, so its text needs no quoting.
        db().exec(QStringLiteral("INSERT INTO Mage_Sites (site_id, site_title, site_parameters) VALUES (1, 'Κατάστημα', :p)"), {{QStringLiteral("p"), kParams}});
        if (n > 1)
            exec(QStringLiteral("INSERT INTO Mage_Sites (site_id, site_title, site_parameters) VALUES (2, 'B2B', '')"));
        // Entity id 4 appears on both sites: the ids are told apart only together with the site.
        // The defaults differ, 4 on site 1 and 11 on site 2.
        exec(QStringLiteral("INSERT INTO Mage_AttributesSets (attributeset_site_id, attributeset_entity_id, attributeset_title, attributeset_is_default)"
                            " VALUES (1, 4, 'Default', 1), (1, 9, 'Γυαλιά', 0), (2, 4, 'Default', 0), (2, 11, 'Βασικό', 1)"));
        exec(QStringLiteral("INSERT INTO Mage_TaxClasses (taxclass_site_id, taxclass_entity_id, taxclass_title, taxclass_is_default) VALUES (1, 2, 'ΦΠΑ 24', 1), (2, 3, 'ΦΠΑ 13', 1)"));
        // Option 10 is the one in stock and 11 the one out of stock. Option 12 has neither flag,
        // so it can be used to try a second tick.
        exec(QStringLiteral("INSERT INTO Mage_Availabilities (availability_site_id, availability_option_id, availability_title, availability_is_instock, availability_is_outofstock)"
                            " VALUES (1, 10, 'Άμεσα', 1, 0), (1, 11, 'Κατόπιν παραγγελίας', 0, 1), (1, 12, 'Μη διαθέσιμο', 0, 0)"));
        // Site 1 has two top categories, 2 and 12. Under 2 lie 3, which holds 5, and then 4; under
        // 12 lies 15. The tree order is thus 2, 3, 5, 4, 12, 15, and the expected lists of the
        // picker follow it.
        exec(QStringLiteral("INSERT INTO Mage_Categories (category_site_id, category_entity_id, category_parent_id, category_title, category_order, category_is_default)"
                            " VALUES (1, 2, 1, 'Γυαλιά', 1, 1), (1, 3, 2, 'Οράσεως', 1, 0), (1, 5, 3, 'Παιδικά', 1, 0), (1, 4, 2, 'Ηλίου', 2, 0),"
                            " (1, 12, 1, 'Φακοί', 2, 0), (1, 15, 12, 'Υγρά', 1, 0), (2, 40, 1, 'Άλλο site', 1, 0)"));
        exec(QStringLiteral("INSERT INTO Mage_CustomersGroups (customergroup_site_id, customergroup_entity_id, customergroup_title, customergroup_vat_percent,"
                            " customergroup_price_field, customergroup_price_percent) VALUES (1, 1, 'Λιανική', 24, 'product_priceLianikhs', 1), (1, 2, 'Χονδρική', 24, 'product_priceXodrikhs', 1)"));
    }
    // The product is complete for its own store (category and unit).
    void completeProduct(qint64 product)
    {
        const qint64 cat = insertId(db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Γενικά') RETURNING productcategory_id"),
                                    {{QStringLiteral("c"), x.f.co.company}});
        const qint64 unit = insertId(db(), QStringLiteral("INSERT INTO Measures (measure_Company_ID, measure_title) VALUES (:c, 'ΤΕΜ') RETURNING measure_id"),
                                     {{QStringLiteral("c"), x.f.co.company}});
        // 12.5 is the price that badInputChangesNothing() expects to find untouched after a
        // rejected one.
        db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :k, product_measures_id = :m, product_priceLianikhs = 12.5 WHERE product_id = :p"),
                  {{QStringLiteral("k"), cat}, {QStringLiteral("m"), unit}, {QStringLiteral("p"), product}});
    }
    // A product of the other company, for calls that must be refused because of ownership.
    qint64 foreignProduct()
    {
        return insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'X1', 'Ξένο') RETURNING product_id"),
                        {{QStringLiteral("c"), x.other.company}});
    }
    // Builds the functions the detail form uses to speak and ask. ok is copied into the lambda, so
    // each form keeps the answer it was made with; the question is recorded in x.asked either way.
    MageDetails::Hooks hooks(bool ok = true)
    {
        return {x.prompts(), [this, ok](const QString &t) {
                    x.asked << t;
                    return ok;
                }};
    }

private slots:
    void init() { x.setUp(); }

    // A missing document, node or element reads as 0 or empty; each element by its type.
    void siteDefaults_data()
    {
        // The expected values go with the document: a field the reader cannot find must come back
        // as 0, empty or false.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("groups");
        QTest::newRow("no document") << QString() << 0 << QString() << false;
        // Text that breaks off inside a tag must give the same defaults as no document, not an
        // error.
        QTest::newRow("not xml") << QStringLiteral("<Parameters><broken") << 0 << QString() << false;
        // The element is there with 3, but outside the defaults node, so it does not count.
        QTest::newRow("no defaults node") << QStringLiteral("<Parameters><detail_status_id>3</detail_status_id></Parameters>") << 0 << QString() << false;
        // The inner part is complete, yet under a root that is not Parameters nothing is read.
        QTest::newRow("another root") << QStringLiteral("<Other><Mage_ProductsDetails_DefaultValues><detail_status_id>3</detail_status_id></Mage_ProductsDetails_DefaultValues></Other>") << 0
                                      << QString() << false;
        QTest::newRow("no element") << QStringLiteral("<Parameters><Mage_ProductsDetails_DefaultValues/></Parameters>") << 0 << QString() << false;
        QTest::newRow("all") << kParams << 1 << QStringLiteral("product_priceLianikhs") << true;
        // With two elements of one name the first is taken, so the status is 2 and not 3.
        QTest::newRow("first of its name") << QStringLiteral("<Parameters><Mage_ProductsDetails_DefaultValues><detail_status_id>2</detail_status_id>"
                                                             "<detail_status_id>3</detail_status_id><detail_sync_group_prices>0</detail_sync_group_prices>"
                                                             "</Mage_ProductsDetails_DefaultValues></Parameters>")
                                           << 2 << QString() << false;
    }
    void siteDefaults()
    {
        QFETCH(QString, xml);
        QFETCH(int, status);
        QFETCH(QString, field);
        QFETCH(bool, groups);
        // The qualifier is needed: inside the class the plain name finds this test method, which
        // hides the function.
        const SiteDefaults d = eshop::siteDefaults(xml);
        QCOMPARE(d.statusId, status);
        QCOMPARE(d.priceField, field);
        QCOMPARE(d.syncGroupPrices, groups);
        // No row of the table has a tier flag of 1: kParams sets it to 0 and the other documents
        // lack it.
        QCOMPARE(d.syncTierPrices, false);
    }

    // The tables form refuses a second tick; clearing first is accepted and stored; the
    // procedure refuses a forged second flag.
    void singleChoiceFlags()
    {
        sites();
        TMageTables_form form(db(), who(), x.prompts());
        form.show();
        QCOMPARE(form.siteBox()->count(), 2);
        form.tabs()->setCurrentIndex(0);
        GridTableModel *m = form.setsModel();
        // Site 1's two sets only, row 0 being set 4 with the tick and row 1 set 9 without it; site
        // 2's sets are not listed.
        QCOMPARE(m->rowCount(), 2);
        // Column 2 is the default flag. Set 4 holds it, so ticking set 9 is refused, the message
        // is said once and the cell keeps its old value.
        QVERIFY(!m->setData(m->index(1, 2), true));
        QCOMPARE(x.said, QStringList{mage::SingleChoice});
        QCOMPARE(m->value(1, 2).toBool(), false);
        // The order matters: once the old tick is gone the new one is accepted. In between the
        // grid has no default, which is allowed.
        QVERIFY(m->setData(m->index(0, 2), false));
        QVERIFY(m->setData(m->index(1, 2), true));
        QVERIFY(form.store());
        // The saved state has the flag on 9 alone, so the form can store a move of the flag
        // although the procedure refuses a second one.
        QCOMPARE(count(QStringLiteral("SELECT attributeset_entity_id FROM Mage_AttributesSets WHERE attributeset_site_id = 1 AND attributeset_is_default = 1")), 9);
        // The other site keeps its own flag.
        QCOMPARE(count(QStringLiteral("SELECT attributeset_entity_id FROM Mage_AttributesSets WHERE attributeset_site_id = 2 AND attributeset_is_default = 1")), 11);

        // Availabilities: both flags single, each on its own.
        form.tabs()->setCurrentIndex(2);
        GridTableModel *a = form.availabilitiesModel();
        // Row 2 is option 12 and column 3 its in-stock flag, which option 10 already holds.
        QVERIFY(!a->setData(a->index(2, 3), true));
        try {
            // Called directly, past the form's own check. The procedure has to raise an error with
            // the same text as the form's message; reaching QFAIL means it stored the flag.
            proc::Mage_StoreAvailability(db(), {.User_id = x.f.co.user, .Site_id = 1, .Option_id = 12, .New_option_id = 12, .is_instock = 1, .is_outofstock = 0});
            QFAIL("a second in-stock option was stored");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(mage::SingleChoice));
        }
        try {
            // After the store above set 9 is the default, so it is now set 4 that would be the
            // second one.
            proc::Mage_StoreAttributeSet(db(), {.User_id = x.f.co.user, .Site_id = 1, .Entity_id = 4, .is_default = 1});
            QFAIL("a second default set was stored");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(mage::SingleChoice));
        }
        // Counted after the refused calls, to show that they changed nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_AttributesSets WHERE attributeset_site_id = 1 AND attributeset_is_default = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_Availabilities WHERE availability_is_instock = 1")), 1);
    }

    // The guard: absent or empty runs, any row refuses with the count, also a finished one.
    void queueGuard_data()
    {
        QTest::addColumn<int>("rows"); // -1: no queue table
        QTest::addColumn<bool>("runs");
        QTest::newRow("absent") << -1 << true;
        QTest::newRow("empty") << 0 << true;
        // An action counts as long as its row is in the table, even with its finish time set.
        QTest::newRow("one finished action") << 1 << false;
        QTest::newRow("12 rows") << 12 << false;
    }
    void queueGuard()
    {
        QFETCH(int, rows);
        QFETCH(bool, runs);
        // The queue table may be missing altogether, and then the runs must not be held back.
        if (rows < 0)
            exec(QStringLiteral("DROP TABLE Mage_Import_Actions"));
        for (int i = 0; i < rows; ++i)
            exec(QStringLiteral("INSERT INTO Mage_Import_Actions (actionType, actionCreated, actionStarted, actionFinished)"
                                " VALUES ('SyncProducts', '2026-12-01 10:00:00', '2026-12-01 10:01:00', '2026-12-01 10:02:00')"));
        // Goes through the whole list of runs, so a run added to wholeSyncs() is tested for the
        // guard as well.
        for (const WholeSync &w : wholeSyncs()) {
            // Both records are emptied so that the comparisons see this run alone.
            x.said.clear();
            x.asked.clear();
            // The return value tells the form whether to reload. With a yes answer it is the run's
            // refreshAfter, whether the guard let the run through or not.
            QCOMPARE(runWholeSync(db(), who(), x.prompts(), w), w.refreshAfter);
            // The question comes in each case, also when the queue then turns the run down.
            QCOMPARE(x.asked, QStringList{mage::SyncQuestion});
            if (runs)
                QVERIFY(x.said.isEmpty());
            else
                QCOMPARE(x.said, QStringList{QStringLiteral("Παρακαλώ περιμένετε ... \nΕγγραφές προς επεξεργασία : %1").arg(rows)});
            if (rows == 0) // each run queued its one action; clear it for the next button
                QCOMPARE(queued(), 1);
            // The queued action would make the guard refuse the next run of the list.
            if (rows == 0)
                exec(QStringLiteral("DELETE FROM Mage_Import_Actions"));
            // A refused run must leave the queue as it was, with nothing added or removed.
            if (rows > 0)
                QCOMPARE(queued(), rows);
        }
        // No: nothing called; the download buttons still refresh, the changed-products one not.
        if (rows == 0) {
            // The prompts of the fixture now answer no.
            x.answer = false;
            QCOMPARE(runWholeSync(db(), who(), x.prompts(), wholeSyncs()[0]), false);
            QCOMPARE(runWholeSync(db(), who(), x.prompts(), wholeSyncs()[1]), true);
            QCOMPARE(queued(), 0);
        }
    }

    // Two workstations at once: one passes the guard, the other counts its action.
    void queueGuardTwoConnections()
    {
        // Two calls can happen to run one after the other without meeting, so the race is tried
        // three times.
        for (int round = 0; round < 3; ++round) {
            // The function is run on two connections at the same time, each with a Database of its
            // own, and the two return values come back as a list.
            const QList<int> results = x.atOnce([this](Database &c) {
                return proc::Mage_Sync_WhenQueueEmpty(c, {.User_id = x.f.co.user, .Action = QStringLiteral("Mage_Sync_Products"),
                                                          .sync_from_kovira_to_magento = 0, .Queued = {}})
                    .returnValue;
            });
            QCOMPARE(results.size(), 2);
            // Exactly one call may report a positive result. Two would mean that both saw an empty
            // queue before either wrote to it.
            QCOMPARE(int(results[0] > 0) + int(results[1] > 0), 1);
            QVERIFY(results[0] == MageQueueWaiting || results[1] == MageQueueWaiting);
            // The return values alone could mislead, so the table is checked too: one action was
            // queued, not two.
            QCOMPARE(queued(), 1);
            // The next round has to start from an empty queue.
            exec(QStringLiteral("DELETE FROM Mage_Import_Actions"));
        }
    }

    // The form's buttons: the queue's count said with nothing called, the cursor restored;
    // an empty site list hides the group tab.
    void tablesFormButtons()
    {
        {
            // The block closes this form before any site is inserted. With no site the box is
            // empty and no group flag can be read, so tab 3 is hidden.
            TMageTables_form empty(db(), who(), x.prompts());
            empty.show();
            QCOMPARE(empty.siteBox()->count(), 0);
            QVERIFY(!empty.tabs()->isTabVisible(3));
        }
        sites();
        // One waiting action is put in before the form opens, so its result line starts at 1 and
        // the button below is refused.
        exec(QStringLiteral("INSERT INTO Mage_Import_Actions (actionType, actionCreated) VALUES ('SyncProducts', '2026-12-01 10:00:00')"));
        TMageTables_form form(db(), who(), x.prompts());
        form.show();
        QVERIFY(form.tabs()->isTabVisible(3)); // the first site synchronises group prices
        QCOMPARE(form.resultLine()->text(), QStringLiteral("Αποτελέσματα : 1"));
        form.findChild<QPushButton *>(QStringLiteral("SyncChanged_btn"))->click();
        QCOMPARE(x.said, QStringList{QStringLiteral("Παρακαλώ περιμένετε ... \nΕγγραφές προς επεξεργασία : 1")});
        QCOMPARE(queued(), 1);
        // No override cursor may remain: the busy cursor has to be taken back on the refused path
        // as well.
        QVERIFY(!QApplication::overrideCursor());
        // The second site has an empty parameters text, so its group flag reads as false.
        form.siteBox()->setCurrentIndex(1); // B2B: no defaults
        QVERIFY(!form.tabs()->isTabVisible(3));
    }

    // The picker's rules on the model.
    void pickerTicks_data()
    {
        // The toggles are applied one after another once the input is read, and result is the list
        // the model gives back.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<qint64>>("toggles");
        QTest::addColumn<QString>("result");
        // " 15" with its space is not the id 15, so only 12 is ticked.
        QTest::newRow("space after comma matches nothing") << QStringLiteral("12, 15") << QList<qint64>{} << QStringLiteral("12");
        // Ticking 5 also ticks its parent 3 and the parent of that, 2.
        QTest::newRow("two levels down ticks its ancestors") << QString() << QList<qint64>{5} << QStringLiteral("2,3,5");
        // The input ticks 5 alone, without its ancestors. The first toggle clears it, the second
        // ticks 5 with 3 and 2, and the third clears only 2. That leaves 3 and 5.
        QTest::newRow("unticking a parent keeps its children") << QStringLiteral("5") << QList<qint64>{5, 5, 2} << QStringLiteral("3,5");
        // The same ids come back in the order of the tree, with 2 and 4 before the branch of 12.
        QTest::newRow("tree order, not input order") << QStringLiteral("15,4,12,2") << QList<qint64>{} << QStringLiteral("2,4,12,15");
        // 99 exists nowhere and 40 belongs to site 2, so on site 1 only 3 remains.
        QTest::newRow("ids of no category are dropped") << QStringLiteral("99,40,3") << QList<qint64>{} << QStringLiteral("3");
        QTest::newRow("none ticked is empty") << QStringLiteral("3") << QList<qint64>{3} << QString();
    }
    void pickerTicks()
    {
        QFETCH(QString, input);
        QFETCH(QList<qint64>, toggles);
        QFETCH(QString, result);
        sites();
        MageCategoryTicks t;
        // The categories go in before the input, because the input's ids are matched against them.
        t.setCategories(MageCategoryTicks::read(db(), 1));
        t.setInput(input);
        for (qint64 id : toggles)
            t.toggle(id);
        QCOMPARE(t.result(), result);
    }

    // The dialog: Esc returns 2 and keeps the list; F8 returns the ticks; the picture of the
    // ticked tree; the mass price form's criterion receives the list.
    void pickerDialog()
    {
        sites();
        {
            TMage_ProductsCategories_Select_form p(db());
            p.Set_SiteID(1);
            p.Set_CategoriesString(QStringLiteral("4"));
            // ShowMyModal() does not return until the dialog closes. The zero timer fires once its
            // event loop runs, changes a tick and then cancels.
            QTimer::singleShot(0, &p, [&p] {
                p.ticks().toggle(15);
                p.reject();
            });
            QCOMPARE(p.ShowMyModal(), 2);
            // The tick on 15 was made in the picker but must not reach the list after a cancel.
            QCOMPARE(p.Get_CategoriesString(), QStringLiteral("4"));
        }
        TMage_ProductsCategories_Select_form p(db());
        p.Set_SiteID(1);
        p.Set_CategoriesString(QStringLiteral("4"));
        // Fills the picker without the modal loop, so the test can work on the tree directly.
        p.prepare();
        // A click on the check mark ticks through the tree's own item.
        QTreeWidgetItem *liquids = p.tree()->findItems(QStringLiteral("15"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        // The id is searched as text in the first column and at any depth, since 15 lies below 12.
        QVERIFY(liquids);
        // Setting the state raises the tree's change signal, the same way a click does, so the
        // model is reached through the view.
        liquids->setCheckState(0, Qt::Checked);
        // The model ticked the parent as well, and the tree has to show it.
        QCOMPARE(p.tree()->findItems(QStringLiteral("12"), Qt::MatchExactly | Qt::MatchRecursive).value(0)->checkState(0), Qt::Checked);
        p.show();
        QVERIFY(p.grab().save(shot(QStringLiteral("T98-mage-picker.png"))));
        p.accept();
        // The input's own ticks stand as given; the click ticked 15 with its parent.
        QCOMPARE(p.Get_CategoriesString(), QStringLiteral("4,12,15"));

        // The mass price form opens the real picker and takes its list.
        FormRegistry::global().replace(QStringLiteral("TMage_ProductsCategories_Select_form"),
                                       [this](QWidget *parent) { return new TMage_ProductsCategories_Select_form(db(), parent); });
        TSetProductsPrices_form form(db(), MassPriceSession{x.f.co.company, x.f.co.user, QString(), 1, {}});
        // Queued before the call below, which blocks while the picker is open. The lambda finds
        // the picker as the active modal widget, ticks 3 and accepts.
        QTimer::singleShot(0, this, [] {
            auto *picker = qobject_cast<TMage_ProductsCategories_Select_form *>(QApplication::activeModalWidget());
            QVERIFY(picker);
            picker->ticks().toggle(3);
            picker->accept();
        });
        form.categories_editEllipsisClick();
        // Only 3 was toggled; 2 is its parent and comes along.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("categories_edit"))->text(), QStringLiteral("2,3"));
    }

    // The state line, in the order of its tests.
    void stateLine_data()
    {
        QTest::addColumn<QVariant>("entity");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colour");
        // Without an id the product is not on the site, and that goes before any error: the line
        // is black, not red.
        QTest::newRow("no id, error set") << QVariant() << true << mage::NotOnSite << int(DetailState::Black);
        // 0 is an id and not a missing one: the test is on null, not on zero.
        QTest::newRow("id 0, no error") << QVariant(0) << false << mage::IsOk << int(DetailState::Green);
        QTest::newRow("in Magento, error") << QVariant(77) << true << mage::HasProblem << int(DetailState::Red);
    }
    void stateLine()
    {
        QFETCH(QVariant, entity);
        QFETCH(bool, error);
        QFETCH(QString, text);
        QFETCH(int, colour);
        // The error is placed in each of the three flags in turn, and any one of them must give
        // the same line. When error is false the three calls are alike.
        for (int which = 0; which < 3; ++which) {
            const DetailState s = detailState(entity, error && which == 0, error && which == 1, error && which == 2);
            QCOMPARE(s.text, text);
            QCOMPARE(int(s.colour), colour);
        }
    }

    // One row per site from the defaults; a second opening adds none and keeps edits.
    void initialisationIsIdempotent()
    {
        sites();
        const qint64 p = x.f.product1;
        // The return value is the number of rows added, one for each of the two sites.
        QCOMPARE(proc::Mage_Init_ProductsDetails(db(), {.User_ID = x.f.co.user, .Product_Id = p}).returnValue, 2);
        QCOMPARE(count(QStringLiteral("SELECT detail_status_id FROM Mage_productsDetails WHERE detail_site_id = 1")), 1);
        // Site 2 has no document but does have a flagged set, so the set comes from the table.
        QCOMPARE(count(QStringLiteral("SELECT detail_attributeset_entity_id FROM Mage_productsDetails WHERE detail_site_id = 2")), 11);
        // Option 11 is the one flagged out of stock, which is the default for a new row.
        QCOMPARE(count(QStringLiteral("SELECT detail_availability_option_id FROM Mage_productsDetails WHERE detail_site_id = 1")), 11);
        QCOMPARE(db().scalar(QStringLiteral("SELECT detail_categories_entities_ids FROM Mage_productsDetails WHERE detail_site_id = 1")).toString(), QStringLiteral("2"));
        // Stands for an edit by the user between two openings.
        exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_sync = 1 WHERE detail_site_id = 2"));
        // Both sites have their row now, so 0 are added and the edit above must survive.
        QCOMPARE(proc::Mage_Init_ProductsDetails(db(), {.User_ID = x.f.co.user, .Product_Id = p}).returnValue, 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails")), 2);
        QCOMPARE(count(QStringLiteral("SELECT detail_sync FROM Mage_productsDetails WHERE detail_site_id = 2")), 1);
    }

    // The set-4 question: Cancel stores and sends nothing, OK sends; a product already in
    // Magento is sent without it. The actions queued, in order, with their values.
    void synchronisingOneProduct()
    {
        sites();
        completeProduct(x.f.product1);
        TMageDetailTables_form form(db(), who(), hooks(false));
        // Setting the product also creates its details rows, so the UPDATE below finds something
        // to change only after this call.
        form.Set_Product_id(int(x.f.product1));
        form.Set_Product_code(QStringLiteral("P1"));
        exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_sync = 1"));
        // The rows were changed behind the form's back, so it has to read them again before it can
        // send.
        form.refresh();
        QVERIFY(form.siteGrid()->isVisibleTo(&form));
        // Set 4 is the default of site 1, and it is what brings up the question.
        QCOMPARE(form.setBox()->currentData().toInt(), 4);
        QCOMPARE(form.stateLine()->text(), mage::NotOnSite);
        // Typed with a decimal comma, and checked as 9.9 in the second half of the test.
        form.priceEdit(QStringLiteral("product_price01"))->setText(QStringLiteral("9,90"));
        form.synchronise();
        QCOMPARE(x.asked, QStringList{mage::DefaultSetWarning});
        // Cancel stops the whole action: no row in the queue and, in the next check, the typed
        // price not stored either.
        QCOMPARE(queued(), 0);
        QVERIFY(db().scalar(QStringLiteral("SELECT product_price01 FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), x.f.product1}}).isNull());

        // A second form whose hook says yes. The price is typed again because the first form
        // stored nothing.
        TMageDetailTables_form ok(db(), who(), hooks(true));
        ok.Set_Product_id(int(x.f.product1));
        ok.Set_Product_code(QStringLiteral("P1"));
        ok.priceEdit(QStringLiteral("product_price01"))->setText(QStringLiteral("9,90"));
        ok.synchronise();
        QVERIFY(!ok.syncButton()->isEnabled());
        // Synchronising also stores what was typed, without a separate store().
        QCOMPARE(db().scalar(QStringLiteral("SELECT product_price01 FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), x.f.product1}}).toDouble(), 9.9);
        // 2 is the number of sites the product is sent to.
        QCOMPARE(x.said.last(), mage::syncStarted(2));
        // In Magento already on the focused site: no question.
        exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_entity_id = 501 WHERE detail_site_id = 1"));
        // Site 2 gets 0 and not null, so the last action can show that a zero id is passed on as
        // it is.
        exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_entity_id = 0 WHERE detail_site_id = 2"));
        ok.refresh();
        QCOMPARE(ok.stateLine()->text(), mage::IsOk);
        x.asked.clear();
        ok.synchronise();
        QVERIFY(x.asked.isEmpty());
        const ResultSet rows = rowsOf(QStringLiteral("SELECT actionType, action_erpID, action_erpCode, action_eshopID, action_site_id, actionCreated, actionStarted"
                                                          " FROM Mage_Import_Actions ORDER BY actionID"));
        // Two synchronisations for two sites each; the cancelled one left no row.
        QCOMPARE(rows.rowCount(), 4);
        // In queue order: the first run had no Magento ids yet, the second carries 501 for site 1
        // and 0 for site 2.
        const QList<QVariant> eshopIds{QVariant(), QVariant(), 501, 0};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(rows.value(r, QStringLiteral("actionType")).toString(), QStringLiteral("SyncProduct"));
            QCOMPARE(rows.value(r, QStringLiteral("action_erpID")).toLongLong(), x.f.product1);
            QCOMPARE(rows.value(r, QStringLiteral("action_erpCode")).toString(), QStringLiteral("P1"));
            // Each run queues site 1 and then site 2, so the rows go 1, 2, 1, 2.
            QCOMPARE(rows.value(r, QStringLiteral("action_site_id")).toInt(), 1 + r % 2);
            // Null is compared on its own, because toInt() turns a null into 0 and would hide the
            // difference from site 2's real 0.
            QCOMPARE(rows.value(r, QStringLiteral("action_eshopID")).isNull(), eshopIds[r].isNull());
            if (!eshopIds[r].isNull())
                QCOMPARE(rows.value(r, QStringLiteral("action_eshopID")).toInt(), eshopIds[r].toInt());
            QVERIFY(!rows.value(r, QStringLiteral("actionCreated")).isNull());
            // The action is only queued: it has a creation time but no start.
            QVERIFY(rows.value(r, QStringLiteral("actionStarted")).isNull());
        }
        ok.show();
        QVERIFY(ok.grab().save(shot(QStringLiteral("T98-mage-details.png"))));
    }

    // Bad input: a price typed as text, a category list "12,,x", a group price for a site
    // the product is not on; each says so and changes nothing.
    void badInputChangesNothing()
    {
        sites(1);
        completeProduct(x.f.product1);
        TMageDetailTables_form form(db(), who(), hooks(true));
        form.Set_Product_id(int(x.f.product1));
        form.Set_Product_code(QStringLiteral("P1"));
        QVERIFY(!form.siteGrid()->isVisibleTo(&form)); // one site: its grid hidden
        // The word is not a number, so the whole store is refused, and the message must quote the
        // text that was typed.
        form.priceEdit(QStringLiteral("product_priceLianikhs"))->setText(QStringLiteral("δώδεκα"));
        QVERIFY(!form.store());
        QVERIFY(x.said.last().contains(QStringLiteral("δώδεκα")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT product_priceLianikhs FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), x.f.product1}}).toDouble(), 12.5);

        // Kept to compare with after the refused call, since the row already has a default list.
        const QString before = db().scalar(QStringLiteral("SELECT detail_categories_entities_ids FROM Mage_productsDetails")).toString();
        // Goes straight to the procedure, past any check of the form: it must refuse the list by
        // itself.
        QCOMPARE(proc::Mage_StoreProductDetail(db(), {.User_id = x.f.co.user, .Product_id = x.f.product1, .Site_id = 1, .categories_entities_ids = QStringLiteral("12,,x")})
                     .returnValue,
                 int(MageBadValue));
        QCOMPARE(db().scalar(QStringLiteral("SELECT detail_categories_entities_ids FROM Mage_productsDetails")).toString(), before);
        // A set of another site is not this site's.
        QCOMPARE(proc::Mage_StoreProductDetail(db(), {.User_id = x.f.co.user, .Product_id = x.f.product1, .Site_id = 1, .attributeset_entity_id = 11}).returnValue,
                 int(MageBadValue));

        // Only site 1 exists in this test, so the product has no details row on site 2. The group
        // price is planted there by hand, with the id put into the text because exec() here takes
        // no values.
        exec(QStringLiteral("INSERT INTO Mage_GroupsPrices (groupprice_product_id, groupprice_site_id, groupprice_customergroup_entity_id, groupprice_price) VALUES (:p, 2, 1, 5)")
                 .replace(QStringLiteral(":p"), QString::number(x.f.product1)));
        QCOMPARE(proc::Mage_StoreGroupPrice(db(), {.User_id = x.f.co.user, .Product_id = x.f.product1, .Site_id = 2, .Group_id = 1, .isactive = 1, .ismanual = 1, .price = 9.0})
                     .returnValue,
                 int(MageNoRow));
        // Still the planted 5, not the 9 that was sent.
        QCOMPARE(db().scalar(QStringLiteral("SELECT groupprice_price FROM Mage_GroupsPrices")).toDouble(), 5.0);
    }

    // Categories from the picker reach the row only with "Αποθήκευση".
    void categoriesStoredOnlyWithStore()
    {
        sites(1);
        TMageDetailTables_form form(db(), who(), hooks(true));
        // Replaces the modal showing of the picker: it is filled, 15 is ticked and it is accepted
        // at once. The returned 1 tells the form that the user chose OK.
        form.showPicker = [](TMage_ProductsCategories_Select_form &p) {
            p.prepare();
            p.ticks().toggle(15);
            p.accept();
            return 1;
        };
        form.Set_Product_id(int(x.f.product1));
        form.Set_Product_code(QStringLiteral("P1"));
        form.pickCategories();
        // 2 was there from the site's default; 15 brought its parent 12.
        QCOMPARE(form.categoriesEdit()->text(), QStringLiteral("2,12,15"));
        // The box shows the new list while the row still holds the old one.
        QCOMPARE(db().scalar(QStringLiteral("SELECT detail_categories_entities_ids FROM Mage_productsDetails")).toString(), QStringLiteral("2"));
        // Reading the row again drops the choice that was not stored.
        form.refresh();
        QCOMPARE(form.categoriesEdit()->text(), QStringLiteral("2"));
        form.pickCategories();
        QVERIFY(form.store());
        QCOMPARE(db().scalar(QStringLiteral("SELECT detail_categories_entities_ids FROM Mage_productsDetails")).toString(), QStringLiteral("2,12,15"));
    }

    // Quantity prices: added, edited and deleted on the focused site; a group of no site of
    // the product's is refused with nothing added.
    void tierPrices()
    {
        sites(1);
        TMageDetailTables_form form(db(), who(), hooks(true));
        form.Set_Product_id(int(x.f.product1));
        form.Set_Product_code(QStringLiteral("P1"));
        GridTableModel *t = form.tierPricesModel();
        // Adds an empty line to the grid, which the test then fills as row 0.
        form.newTierPrice();
        // Column 0 ends up as the customer group and column 3 as the price, as the stored row
        // shows below.
        QVERIFY(t->setData(t->index(0, 0), 2));
        QVERIFY(t->setData(t->index(0, 3), QStringLiteral("4,50")));
        QVERIFY(t->setData(t->index(0, 4), QStringLiteral("10")));
        // 99 matches nothing the product has, so the store below must fail with the table still
        // empty.
        QVERIFY(t->setData(t->index(0, 5), 99));
        QVERIFY(!form.store());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_TierPrices")), 0);
        // The refused line is still in the grid, so mending one cell is enough to store it.
        QVERIFY(t->setData(t->index(0, 5), 1));
        QVERIFY(form.store());
        QCOMPARE(count(QStringLiteral("SELECT tierprice_customergroup_entity_id FROM Mage_TierPrices WHERE tierprice_site_id = 1")), 2);
        QCOMPARE(db().scalar(QStringLiteral("SELECT tierprice_price FROM Mage_TierPrices")).toDouble(), 4.5);
        // After the store the new line appears once, not as both the typed and the stored one.
        QCOMPARE(t->rowCount(), 1);
        // The line now stands for a stored row, so saving it changes that row: the count stays 1
        // and the price becomes 4.
        QVERIFY(t->setData(t->index(0, 3), QStringLiteral("4")));
        QVERIFY(form.store());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_TierPrices")), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT tierprice_price FROM Mage_TierPrices")).toDouble(), 4.0);
        // The row is gone from the table without a store().
        form.deleteTierPrice(0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_TierPrices")), 0);
    }

    // Two forms, two products: each sends its own.
    void twoFormsKeepTheirProducts()
    {
        sites(1);
        // Both forms are open at the same time, so a product kept in anything they share would
        // show up as a mix.
        TMageDetailTables_form a(db(), who(), hooks(true)), b(db(), who(), hooks(true));
        a.Set_Product_id(int(x.f.product1));
        a.Set_Product_code(QStringLiteral("P1"));
        b.Set_Product_id(int(x.f.product2));
        b.Set_Product_code(QStringLiteral("P2"));
        // No condition is needed: the table holds just the rows of the two products, created by
        // the two forms.
        exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_sync = 1"));
        a.refresh();
        b.refresh();
        // The form opened last sends first. If the last product set counted for both, the second
        // action would carry P2 as well.
        b.synchronise();
        a.synchronise();
        QCOMPARE(a.Get_Product_id(), int(x.f.product1));
        QCOMPARE(b.Get_Product_code(), QStringLiteral("P2"));
        const ResultSet rows = rowsOf(QStringLiteral("SELECT action_erpID, action_erpCode FROM Mage_Import_Actions ORDER BY actionID"));
        QCOMPARE(rows.rowCount(), 2);
        // The queue follows the calls: product 2 from b, then P1 from a.
        QCOMPARE(rows.value(0, QStringLiteral("action_erpID")).toLongLong(), x.f.product2);
        QCOMPARE(rows.value(1, QStringLiteral("action_erpCode")).toString(), QStringLiteral("P1"));
    }

    // Another company's product: not opened, not initialised, not sent.
    void productOfAnotherCompany()
    {
        sites();
        const qint64 foreign = foreignProduct();
        TMageDetailTables_form form(db(), who(), hooks(true));
        // The refusal comes already with the id: a message is said and the form is disabled.
        form.Set_Product_id(int(foreign));
        QVERIFY(!x.said.isEmpty());
        QVERIFY(!form.isEnabled());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails")), 0);
        // Calls the procedures without the form, since each has to check the company itself. Here
        // they raise an error instead of returning a code.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Mage_Sync_Product(db(), {.User_id = x.f.co.user, .param_product_id = foreign, .param_product_code = {}, .param_actionType = {}}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Mage_Sync_DataFromMagento(db(), {.User_id = x.f.co.user, .sync_from_kovira_to_magento = 1,
                                                                                  .product_ids = QString::number(foreign)}));
        // Neither call may have queued anything before it failed.
        QCOMPARE(queued(), 0);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file.
KOVIRA_DB_TEST_MAIN(MageMirrorTest)
#include "tdb_mage_mirror.moc"
