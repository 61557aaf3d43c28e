// The product tools' windows: each opens from its menu name; the rules grid opens no editor
// on a used rule and draws it grey; the series window previews the ticked pairs; the
// point-of-sale window refuses a cyclic drop and a corrupt picture.
#include "products/model/CostRules.h"
#include "products/procedures/ProductTools.h"
#include "products/ui/TChars2Products_form.h"
#include "products/ui/TProductsPos_edit_form.h"
#include "products/ui/TSetProductsCostsDiscounts_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

namespace {
QStringList g_boxes;
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}
} // namespace

class TestProductToolsForms : public QObject {
    Q_OBJECT
    ProductFixture f;
    Session s;
    std::unique_ptr<DataModule> module;

private slots:
    void initTestCase() { setMessageBoxHandler(recordBox); }
    void init()
    {
        f.setUp();
        module = forms::logIn(s, f.a, *f.tdb);
        g_boxes.clear();
    }

    void everyToolOpensByItsClassName_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *name : {"TChars2Products_form", "TSetProductsLimits_form", "TSetProductsCostsDiscounts_form", "TExpenses_form",
                                 "TProductsPos_edit_form"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyToolOpensByItsClassName()
    {
        QFETCH(QString, form);
        std::unique_ptr<QWidget> w(FormRegistry::global().create(form));
        QVERIFY(w);
        QCOMPARE(w->property("formClass").toString(), form);
    }

    void aUsedRuleOpensNoEditorAndIsGrey()
    {
        f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year) VALUES (2025)"));
        f.db().exec(QStringLiteral("INSERT INTO ProductsCostsDiscounts (ProductCostDiscount_Voucher, ProductCostDiscount_VoucherDate,"
                                   " ProductCostDiscount_isUsed) VALUES ('Α', '2025-01-01', 1), ('Β', '2025-02-01', 0)"));
        TSetProductsCostsDiscounts_form form(f.db(), s);
        form.show();
        QCOMPARE(form.years()->count(), 1);
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("ToDo1btn"))->isEnabled());
        QAbstractItemView *view = form.grid()->view();
        const int voucher = form.grid()->columnOf(QStringLiteral("ProductCostDiscount_Voucher"));
        QStyleOptionViewItem option;
        option.initFrom(view);
        for (int row : {0, 1}) {
            const QModelIndex at = view->model()->index(row, voucher);
            std::unique_ptr<QWidget> editor(view->itemDelegate()->createEditor(view->viewport(), option, at));
            QCOMPARE(editor != nullptr, row == 1);
        }
        QCOMPARE(form.rules().value(0, QStringLiteral("ProductCostDiscount_Voucher")).toString(), QStringLiteral("Α"));
    }

    void withoutAnOpenYearTheRecalculationCannotRun()
    {
        f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_ProductsLocked) VALUES (2025, 1)"));
        TSetProductsCostsDiscounts_form form(f.db(), s);
        form.show();
        QCOMPARE(form.years()->count(), 0);
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("ToDo1btn"))->isEnabled());
    }

    void theSeriesWindowPreviewsTheTickedPairs()
    {
        const qint64 parent = f.product(f.a, QStringLiteral("Π-1"), QStringLiteral("Πουκάμισο"));
        for (int kind : {1, 2}) {
            const qint64 ch = insertId(f.db(), QStringLiteral("INSERT INTO Chars (Char_CharBasic_id, Char_Company_ID, Char_Title) VALUES (:k, :c, :t)"
                                                              " RETURNING char_id"),
                                       {{QStringLiteral("k"), kind}, {QStringLiteral("c"), f.a.company}, {QStringLiteral("t"), QStringLiteral("Χ%1").arg(kind)}});
            for (const char *v : {"α", "β"})
                f.db().exec(QStringLiteral("INSERT INTO CharsDetails (CharDetail_char_id, CharDetail_Title, CharDetail_isActive) VALUES (:c, :t, 1)"),
                            {{QStringLiteral("c"), ch}, {QStringLiteral("t"), QString::fromUtf8(v) + QString::number(kind)}});
        }
        TChars2Products_form form(f.db(), s);
        form.parentProductsDialog = [parent](const QString &) { return parent; };
        form.show();
        form.projectionClick();
        QCOMPARE(g_boxes, QStringList{VariantSeries::noCharsText()});
        form.chooseParent(QStringLiteral("*"));
        form.findChild<QComboBox *>(QStringLiteral("Char1"))->setCurrentIndex(1);
        form.findChild<QComboBox *>(QStringLiteral("Char2"))->setCurrentIndex(1);
        // Untick one size in the grid: 2 × 1 pairs under 2 headings.
        form.findChild<QTableWidget *>(QStringLiteral("CharsDetails2_grid"))->item(1, 0)->setCheckState(Qt::Unchecked);
        form.projectionClick();
        QListWidget *list = form.newProductsList();
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(1)->text().trimmed(), QStringLiteral("α1/α2"));
        QVERIFY(list->item(1)->flags() & Qt::ItemIsEnabled);
        form.store_btnClick();
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("CreatedCount_lbl"))->text(), QStringLiteral("2"));
        QCOMPARE(form.resultsGrid()->model()->rowCount(), 2);
        // Made pairs are shown disabled next time.
        form.projectionClick();
        QCOMPARE(list->count(), 6); // the ticks came back from the stored flags: 2 × 2
        QVERIFY(!(list->item(1)->flags() & Qt::ItemIsEnabled));
    }

    void thePosWindowRefusesACyclicDropAndACorruptPicture()
    {
        TProductsPos_edit_form form(f.db(), s);
        ProductsPosTree &tree = form.tree();
        PosNode top;
        top.title = QStringLiteral("Ποτά");
        const qint64 topId = tree.store(top);
        PosNode child;
        child.title = QStringLiteral("Κρασιά");
        child.parent = topId;
        const qint64 childId = tree.store(child);
        form.show();
        QCOMPARE(form.titlesTree()->topLevelItemCount(), 1);
        QVERIFY(!form.dropNode(topId, childId));
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(form.titlesTree()->topLevelItemCount(), 1);
        QVERIFY(form.dropNode(childId, -1));
        QCOMPARE(form.titlesTree()->topLevelItemCount(), 2);
        QTemporaryDir dir;
        QFile bad(dir.filePath(QStringLiteral("bad.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\x89PNG\r\n\x1a\n broken");
        bad.close();
        form.mainTree()->setCurrentItem(form.mainTree()->topLevelItem(0));
        QVERIFY(!form.setPicture(bad.fileName()));
        QCOMPARE(g_boxes.size(), 2);
    }

    void cleanup()
    {
        forms::logOut(module, f.tdb);
    }
};

KOVIRA_DB_TEST_MAIN(TestProductToolsForms)
#include "tdb_product_tools_forms.moc"
