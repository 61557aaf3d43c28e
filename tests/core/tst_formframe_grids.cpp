// The form frame on the program's real grids: a column the user may not see is absent from
// a list, its column chooser, a pivot and their spreadsheet exports, and stays absent when a
// layout or the user asks for it; offline the grids are read-only. A user with the right
// sees the column everywhere.
#include "core/ui/frame/FormFrame.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridExport.h"
#include "core/ui/grid/PivotGrid.h"
#include "documents/ui/entry/VoucherDetailGrid.h"
#include "documents/ui/entry/VoucherLinesModel.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <zip.h>

using namespace kovira;

namespace {

const QString kCost = QStringLiteral("product_priceLastBuy");

// The first sheet of an xlsx file as written.
QByteArray sheetXml(const QString &path)
{
    QByteArray sheet;
    int err = 0;
    if (zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err)) {
        if (zip_file_t *f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
            char buf[65536];
            zip_int64_t n;
            while ((n = zip_fread(f, buf, sizeof buf)) > 0)
                sheet.append(buf, qsizetype(n));
            zip_fclose(f);
        }
        zip_close(z);
    }
    return sheet;
}

// A list form with a product list, a pivot over it and a document line grid.
struct Form {
    QWidget form;
    GridTableModel model{{GridColumn(QStringLiteral("product_code"), QStringLiteral("Κωδικός")),
                          GridColumn(QStringLiteral("product_title"), QStringLiteral("Περιγραφή")),
                          GridColumn(kCost, QStringLiteral("Τιμή Κόστους"), ColumnType::Money)}};
    DataGrid *list = new DataGrid(&form);
    PivotGrid *pivot = new PivotGrid(QStringLiteral("ProductsPivot"), &form);
    docs::VoucherLinesModel lines;
    docs::VoucherDetailGrid *detail = new docs::VoucherDetailGrid(&form);

    Form()
    {
        form.setProperty(FrameProperty::FormClass, QStringLiteral("TProducts_form"));
        list->setObjectName(QStringLiteral("ProductsDBTableView"));
        model.setRows({{QStringLiteral("1001"), QStringLiteral("Λάδι"), QStringLiteral("6.00")},
                       {QStringLiteral("1002"), QStringLiteral("Καφές"), QStringLiteral("3.10")}});
        list->setModel(&model);
        pivot->setSource(&model);
        pivot->setFields({PivotField(QStringLiteral("product_title"), PivotArea::Row), PivotField(kCost, PivotArea::Data),
                          PivotField(QStringLiteral("product_code"))});
        detail->setObjectName(QStringLiteral("voucherDetail_Grid"));
        detail->setLinesModel(&lines);
    }

    void apply(bool canSeeCost, bool offline = false)
    {
        Session session;
        session.Offline = offline;
        UserRights rights;
        if (!canSeeCost)
            rights.UserHiddenDataFields = UserRights::splitHiddenDataFields(QStringLiteral("PRODUCT_PRICELASTBUY,voucherdetail_productprice"));
        FormFrame(nullptr, &session, &rights).ApplyUserRights(&form);
    }
};

QStringList captions(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        out << c.title();
    return out;
}

} // namespace

class TestFormFrameGrids : public QObject {
    Q_OBJECT

private slots:
    void costColumnFollowsTheRight_data()
    {
        QTest::addColumn<bool>("canSeeCost");
        QTest::newRow("without the right") << false;
        QTest::newRow("with the right") << true;
    }
    void costColumnFollowsTheRight()
    {
        QFETCH(bool, canSeeCost);
        Form f;
        f.apply(canSeeCost);

        // The list: the column, its output and the chooser.
        QCOMPARE(f.list->isColumnVisible(kCost), canSeeCost);
        QCOMPARE(captions(f.list->outputColumns()).contains(QStringLiteral("Τιμή Κόστους")), canSeeCost);
        f.list->setColumnVisible(kCost, false);
        bool offered = false;
        for (int i = 0; i < f.list->hiddenColumnsList()->count(); ++i)
            offered |= f.list->hiddenColumnsList()->item(i)->data(Qt::UserRole).toString() == kCost;
        QCOMPARE(offered, canSeeCost);
        // Neither the user nor a stored layout brings it back.
        f.list->setColumnVisible(kCost, true);
        QCOMPARE(f.list->isColumnVisible(kCost), canSeeCost);
        f.list->setGroupFields({kCost});
        QCOMPARE(f.list->isGrouped(), canSeeCost);
        f.list->setGroupFields({});
        // A model set later keeps it hidden.
        f.list->setModel(&f.model);
        QCOMPARE(f.list->isColumnVisible(kCost), canSeeCost);

        // The pivot: no data field of the cost, nothing to add back.
        QCOMPARE(f.pivot->fieldArea(kCost), canSeeCost ? PivotArea::Data : PivotArea::Hidden);
        f.pivot->setFieldArea(kCost, PivotArea::Data);
        // As a data field its caption heads the output columns.
        const QString pivotOut = captions(f.pivot->outputColumns()).join(u'|');
        QVERIFY2(pivotOut.contains(QStringLiteral("Τιμή Κόστους")) == canSeeCost, qPrintable(pivotOut));
        f.pivot->dropField(kCost, PivotArea::Column);
        QCOMPARE(f.pivot->fieldArea(kCost) != PivotArea::Hidden, canSeeCost);
        bool listed = false;
        for (int i = 0; i < f.pivot->hiddenFieldsList()->count(); ++i)
            listed |= f.pivot->hiddenFieldsList()->item(i)->data(Qt::UserRole).toString() == kCost;
        QVERIFY(!listed); // placed for the one with the right, absent for the other

        // The exports of both.
        QTemporaryDir dir;
        const QString listFile = dir.filePath(QStringLiteral("list.xlsx"));
        QVERIFY(writeSpreadsheet(*f.list, listFile, SpreadsheetFormat::Xlsx).ok);
        const QByteArray listSheet = sheetXml(listFile);
        QVERIFY(listSheet.contains("r=\"B1\""));
        QCOMPARE(listSheet.contains("r=\"C1\""), canSeeCost);
        QCOMPARE(listSheet.contains(">3.1<"), canSeeCost);
        f.pivot->setFieldArea(kCost, PivotArea::Data); // the cost summed again where it may be
        const QString pivotFile = dir.filePath(QStringLiteral("pivot.xlsx"));
        QVERIFY(writeSpreadsheet(*f.pivot, pivotFile, SpreadsheetFormat::Xlsx).ok);
        const QByteArray pivotSheet = sheetXml(pivotFile);
        QVERIFY(pivotSheet.contains("r=\"A1\""));
        QCOMPARE(pivotSheet.contains(">3.1<"), canSeeCost);
        QCOMPARE(pivotSheet.contains(">9.1<"), canSeeCost); // the grand total of the cost

        // The document line grid: the unit price column of the rights.
        QCOMPARE(f.detail->isColumnHidden(docs::VoucherLinesModel::Price), !canSeeCost);
        QVERIFY(!f.detail->isColumnHidden(docs::VoucherLinesModel::Quantity));
        f.detail->setLinesModel(&f.lines);
        QCOMPARE(f.detail->isColumnHidden(docs::VoucherLinesModel::Price), !canSeeCost);
    }

    void offlineMakesTheRealGridsReadOnly_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("offline") << true;
        QTest::newRow("online") << false;
    }
    void offlineMakesTheRealGridsReadOnly()
    {
        QFETCH(bool, offline);
        Form f;
        f.list->setEditing(true);
        f.apply(true, offline);
        QCOMPARE(f.list->isEditing(), !offline);
        QCOMPARE(f.list->isReadOnlyOffline(), offline);
        f.list->setEditing(true); // the form's own edit button cannot lift it
        QCOMPARE(f.list->isEditing(), !offline);
        QCOMPARE(f.list->view()->selectionBehavior(), offline ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        QCOMPARE(f.lines.readOnly, offline);
        QCOMPARE(f.detail->editTriggers() == QAbstractItemView::NoEditTriggers, offline);
        QCOMPARE(f.pivot->view()->selectionBehavior() == QAbstractItemView::SelectRows, offline);
    }
};

QTEST_MAIN(TestFormFrameGrids)
#include "tst_formframe_grids.moc"
