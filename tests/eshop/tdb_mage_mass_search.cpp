// The e-shop mass search on the engine under test, over a catalogue of about 20 products
// with details on two sites: the criteria table's bounds, day, category overlap and prefix
// cases; a grey box adding nothing; a product without details listed with ToBeSynced 0; the
// same criteria on another site joining and filtering on that site; and another company's
// product never listed. The window: a search, the site changed, the selection handed over to
// the mass insert with the search's site, and "Εισαγωγή" writing that site's rows.
#include "core/model/grid/ServerModeModel.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/model/MageMassSearch.h"
#include "eshop/ui/MageMassActionsForm.h"
#include "eshop/ui/MageMassDetailsForms.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// The catalogue is filled once in initTestCase() and shared by the tests. They only read it,
// except the last one, which runs the insert dialog; a new test that writes belongs after the
// reading ones.
class TestMageMassSearch : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Product ids by code. value() gives 0 for an unknown code instead of an error, so a mistyped
    // code in set() or detail() is not reported here.
    QHash<QString, qint64> ids;

    // Changes one column of a product already in ids, so it can be called only after the catalogue
    // is inserted. The column name goes into the text, the value is bound.
    void set(const char *code, const char *column, const QVariant &value)
    {
        f.db().exec(QStringLiteral("UPDATE Products SET %1 = :v WHERE product_id = :id").arg(QLatin1String(column)),
                    {{QStringLiteral("v"), value}, {QStringLiteral("id"), ids.value(QString::fromLatin1(code))}});
    }
    // Writes one details row for one product and site. An entity of 0 stands for "no Magento id
    // yet".
    void detail(const QString &code, int site, int sync, int entity, const QString &categories)
    {
        f.db().exec(QStringLiteral("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_sync, detail_entity_id,"
                                   " detail_categories_entities_ids) VALUES (:p, :s, :y, :e, :c)"),
                    {{QStringLiteral("p"), ids.value(code)}, {QStringLiteral("s"), site}, {QStringLiteral("y"), sync},
                     {QStringLiteral("e"), entity}, {QStringLiteral("c"), categories}});
    }

    struct Result {
        QStringList codes;
        QHash<QString, QPair<int, int>> marks; // code: ToBeSynced, mageSynced
    };
    // Runs the search for the first company through the same kind of model a grid uses and reads
    // back each row. The marks are kept by code, so they do not depend on the row order.
    Result search(const IndexCriteria &c, int site)
    {
        ServerModeModel model(f.db(), eshop::massSearchSource(f.db().dialect(), f.a.company, site, c));
        const int code = model.columnIndex(QStringLiteral("product_code"));
        const int toBe = model.columnIndex(QStringLiteral("ToBeSynced"));
        const int synced = model.columnIndex(QStringLiteral("mageSynced"));
        Result r;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QString k = model.value(i, code).toString();
            r.codes << k;
            r.marks.insert(k, {model.value(i, toBe).toInt(), model.value(i, synced).toInt()});
        }
        // Sorted so that the order of the query does not matter. The expected lists must be
        // written in string order too, such as C12 before C315.
        r.codes.sort();
        return r;
    }

private slots:
    void initTestCase()
    {
        f.setUp();
        f.db().exec(QStringLiteral("INSERT INTO Mage_Sites (site_id, site_title, site_parameters) VALUES (1, 'Κατάστημα', ''), (2, 'B2B', '')"));
        // Eighteen products, most of them made for one case of the criteria table. The count is
        // checked in greyAndMarks(), so adding a code here changes the totals there.
        const QStringList codes{"P1050", "P1225", "P1226", "P1000", "L200", "L150", "L175", "D1", "D2",
                                "C315", "C12",   "AB100", "XAB",  "N0",   "S1",   "S2",   "G1",   "G2"};
        for (const QString &k : codes)
            ids.insert(k, f.product(f.a, k, QStringLiteral("Είδος ") + k));
        // The other company's product has the prefix AB and, further down, category 15 and both
        // marks on both sites. It would turn up in several cases if the company condition were
        // lost.
        ids.insert(QStringLiteral("AB999"), f.product(f.b, QStringLiteral("AB999"), QStringLiteral("Άλλης")));
        set("P1050", "product_priceLianikhs", 10.50);
        set("P1225", "product_priceLianikhs", 12.25);
        set("P1226", "product_priceLianikhs", 12.26);
        set("P1000", "product_priceLianikhs", 10.00);
        set("L200", "product_fakoi_sphere", -2.00);
        set("L150", "product_fakoi_sphere", -1.50);
        set("L175", "product_fakoi_sphere", -1.75);
        set("D1", "product_dateofentry", QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
        set("D2", "product_dateofentry", QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // "3,15" shares 15 with the searched list "12,15". C12 has "1,2" on this site, which
        // contains neither 12 nor 15 as a whole id.
        detail("C315", 1, 0, 0, QStringLiteral("3,15"));
        detail("C12", 1, 0, 0, QStringLiteral("1,2"));
        // The same product carries category 12 on site 2, so the same criterion must find it there
        // and not on site 1.
        detail("C12", 2, 1, 70, QStringLiteral("12"));
        detail("S1", 1, 1, 50, QStringLiteral("4"));
        detail("S2", 2, 1, 60, QStringLiteral("4"));
        detail("G1", 1, 1, 0, QString()); // synchronised but with no Magento id yet
        // The other company's product has details on both sites.
        detail("AB999", 1, 1, 90, QStringLiteral("15"));
        detail("AB999", 2, 1, 91, QStringLiteral("15"));
    }

    void criteriaTable_data()
    {
        // The control name is the key of the filter. The columns from and to are text for each
        // kind of filter, and criteriaTable() converts them where needed.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("site");
        QTest::addColumn<QStringList>("expected");
        // 10.50 and 12.25 are the bounds themselves and stay; 10.00 and 12.26 lie just outside and
        // go.
        QTest::newRow("price both ends included") << "Lianikh1" << "10,50" << "12,25" << 1 << QStringList{"P1050", "P1225"};
        // From -2.25 to -1.75 keeps -2.00 and the bound -1.75, and drops -1.50. The signs matter:
        // the lower bound is the larger number without its sign.
        QTest::newRow("sphere") << "fakoi_sphere1" << "-2,25" << "-1,75" << 1 << QStringList{"L175", "L200"};
        // D1 was entered at 18:00 on 1 March. An upper bound of midnight at the start of that day
        // would lose it; D2, at 09:00 on the next day, must stay out.
        QTest::newRow("one day keeps 18:00") << "EntranceDate1" << "2026-03-01" << "2026-03-01" << 1 << QStringList{"D1"};
        QTest::newRow("categories overlap") << "categories_edit" << "12,15" << "" << 1 << QStringList{"C315"};
        QTest::newRow("categories on site 2") << "categories_edit" << "12,15" << "" << 2 << QStringList{"C12"};
        // XAB contains AB but does not begin with it, and AB999 belongs to the other company.
        QTest::newRow("prefix") << "code" << "AB" << "" << 1 << QStringList{"AB100"};
        // C12 and C315 are expected although their detail_sync is 0: a details row for the site is
        // enough for this mark. S2 has a row only on site 2.
        QTest::newRow("to be synced site 1") << "ToBeSynced_checkbox" << "ticked" << "" << 1 << QStringList{"C12", "C315", "G1", "S1"};
        QTest::newRow("to be synced site 2") << "ToBeSynced_checkbox" << "ticked" << "" << 2 << QStringList{"C12", "S2"};
        // Of the four products with a row here only S1 has both detail_sync 1 and a Magento id. G1
        // has the flag but id 0, and the other two have neither.
        QTest::newRow("synced site 1") << "MagentoSynced_CheckBox" << "ticked" << "" << 1 << QStringList{"S1"};
        QTest::newRow("synced site 2") << "MagentoSynced_CheckBox" << "ticked" << "" << 2 << QStringList{"C12", "S2"};
    }

    void criteriaTable()
    {
        QFETCH(QString, control);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, site);
        QFETCH(QStringList, expected);
        IndexCriteria c(2); // the optical edition, where the lens filters apply
        // An unknown control gives null, and the check returns from the test before filter is
        // used.
        const IndexFilter *filter = findIndexFilter(control);
        QVERIFY(filter);
        // The kind of the filter decides which setter takes the value. setRange() and
        // setMageCategories() return a message, so an empty string means the text was accepted.
        switch (filter->kind) {
        case IndexFilterKind::Range: QCOMPARE(c.setRange(control, from, to), QString()); break;
        case IndexFilterKind::DateRange: c.setDates(control, QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate)); break;
        case IndexFilterKind::MageCategories: QCOMPARE(c.setMageCategories(from), QString()); break;
        case IndexFilterKind::MageFlag: c.setFlag(control, Tri::Ticked); break;
        default: c.setText(control, from);
        }
        QCOMPARE(search(c, site).codes, expected);
    }

    // No filter: the whole catalogue of the company, a grey box adding nothing, a range
    // with one bound ignored; the marks come from the chosen site's row.
    void greyAndMarks()
    {
        IndexCriteria c(2);
        const Result all = search(c, 1);
        // The 18 codes of initTestCase(); the nineteenth product is the other company's.
        QCOMPARE(all.codes.size(), 18);
        QVERIFY(!all.codes.contains(QStringLiteral("AB999")));
        c.setFlag(QStringLiteral("ToBeSynced_checkbox"), Tri::Grey);
        // A range with only its lower bound is accepted without a message and adds no condition.
        // Otherwise P1000, at 10.00, would drop out of the next search.
        QCOMPARE(c.setRange(QStringLiteral("Lianikh1"), QStringLiteral("10,50"), QString()), QString());
        QCOMPARE(search(c, 1).codes, all.codes);
        // N0 has no details row at all, yet it is listed with 0 for both marks.
        QCOMPARE(all.marks.value(QStringLiteral("N0")), qMakePair(0, 0));
        // The pair is ToBeSynced, mageSynced. A row with detail_sync 0 and no Magento id gives 1,
        // 0.
        QCOMPARE(all.marks.value(QStringLiteral("C315")), qMakePair(1, 0));
        QCOMPARE(all.marks.value(QStringLiteral("G1")), qMakePair(1, 0));
        QCOMPARE(all.marks.value(QStringLiteral("S1")), qMakePair(1, 1));
        // S2 has a row, but on site 2, so on site 1 it looks like a product without details.
        QCOMPARE(all.marks.value(QStringLiteral("S2")), qMakePair(0, 0));
        // The same search on site 2 joins that site's rows.
        const Result two = search(c, 2);
        QCOMPARE(two.marks.value(QStringLiteral("S2")), qMakePair(1, 1));
        QCOMPARE(two.marks.value(QStringLiteral("S1")), qMakePair(0, 0));
        // Cleared: only the products without a row for the site.
        c.setFlag(QStringLiteral("ToBeSynced_checkbox"), Tri::Cleared);
        const Result none = search(c, 1);
        // The 18 products less the four with a row on site 1: C12, C315, S1 and G1.
        QCOMPARE(none.codes.size(), 14);
        QVERIFY(none.codes.contains(QStringLiteral("N0")) && !none.codes.contains(QStringLiteral("S1")));
    }

    // Last: it writes details rows.
    void windowSearchesAndHandsOver()
    {
        TMageMassActions_Form form(f.db(), MassSearchSession{f.a.company, f.a.user, QString(), 2});
        QStringList said;
        // The confirm function captures this by reference, so changing it below changes the answer
        // of the same form.
        bool yes = true;
        form.say = [&](const QString &t) { said << t; };
        form.confirm = [&](const QString &) { return yes; };
        // Stands in for the form's own creation of dialogs, so that messages land in said and
        // questions are answered yes. The dialog is made with new and has no parent; the caller
        // below puts it in a unique_ptr.
        form.createDialog = [&](bool update) -> MageMassDetailsDialog * {
            eshop::Prompts p{[&](const QString &t) { said << t; }, [](const QString &) { return true; }};
            if (update)
                return new TMageDetailsMassUpdate_Form(f.db(), {f.a.user, f.a.company}, p);
            return new TMageDetailsMassInsert_Form(f.db(), {f.a.user, f.a.company}, p, [](const QString &) { return true; });
        };
        QCOMPARE(form.site(), 1);
        // The second page holds the results and stays disabled until a search finds something.
        QVERIFY(!form.pages()->isTabEnabled(1));
        auto *code = qobject_cast<QLineEdit *>(form.control(QStringLiteral("code")));
        QVERIFY(code);
        code->setText(QStringLiteral("ZZ"));
        form.search();
        QCOMPARE(said, QStringList{QString::fromUtf8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")});
        QVERIFY(!form.pages()->isTabEnabled(1));
        // The categories 12,15: on site 1 one product, on site 2 another.
        code->clear();
        // The code box is emptied first, since "ZZ" would otherwise go on excluding each product.
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("categories_edit")))->setText(QStringLiteral("12,15"));
        form.search();
        QCOMPARE(form.statusPane()->text(), QString::fromUtf8(" Αποτελέσματα :  1"));
        form.siteBox()->setCurrentIndex(form.siteBox()->findData(2LL));
        // 4 is added for S2, whose site 2 row has that category, while C12 matches by 12. S1 also
        // has category 4, but only on site 1.
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("categories_edit")))->setText(QStringLiteral("12,15,4"));
        form.search();
        QVERIFY(form.pages()->isTabEnabled(1));
        QCOMPARE(form.statusPane()->text(), QString::fromUtf8(" Αποτελέσματα :  2")); // C12 and S2
        // Nothing selected: no dialog; a No: no dialog.
        {
            form.grid()->view()->clearSelection();
            // The message box runs its own event loop and would hold handOver() until someone
            // closed it, so the driver queues a close for the box as it appears.
            ModalDriver boxes([](QWidget *w) { QTimer::singleShot(0, w, &QWidget::close); });
            QVERIFY(!form.handOver(false));
            QCOMPARE(boxes.seen(), 1); // the selection's own message
        }
        form.grid()->view()->selectAll();
        yes = false;
        // The unique_ptr also takes care of a dialog that should not have come back, so a failing
        // check does not leak it.
        std::unique_ptr<MageMassDetailsDialog> refused(form.handOver(false));
        QVERIFY(!refused);
        yes = true;
        std::unique_ptr<MageMassDetailsDialog> dialog(form.handOver(false));
        QVERIFY(dialog);
        // mid(1) drops the opening parenthesis and chopped(1) the closing one, leaving the ids to
        // be split at the commas. Both lists are sorted because the order of the selection is not
        // part of the check.
        QStringList handed = dialog->GetFProduct_ids().mid(1).chopped(1).split(u',');
        handed.sort();
        QStringList want{QString::number(ids.value(QStringLiteral("C12"))), QString::number(ids.value(QStringLiteral("S2")))};
        want.sort();
        QCOMPARE(handed, want);
        QCOMPARE(dialog->siteBox()->currentData().toLongLong(), 2);
        // "Εισαγωγή": S2 and C12 already have site 2 rows and keep them; nothing on site 1.
        const int before = f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_site_id = 1")).toInt();
        // Both products already have a site 2 row, so the insert has nothing to add and still
        // reports success.
        QVERIFY2(dialog->run(), qPrintable(said.join(u'|')));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_site_id = 1")).toInt(), before);
        // Two rows for two products: neither lost its row nor got a second one.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Mage_productsDetails WHERE detail_site_id = 2 AND detail_product_id IN (:a, :b)"),
                               {{QStringLiteral("a"), ids.value(QStringLiteral("C12"))}, {QStringLiteral("b"), ids.value(QStringLiteral("S2"))}})
                     .toInt(),
                 2);
    }
};

// As the class with Q_OBJECT is defined in this source file, its generated .moc is included after
// it.
KOVIRA_DB_TEST_MAIN(TestMageMassSearch)
#include "tdb_mage_mass_search.moc"
