// The product index's label sheet: from the grid's rows in the data-set grid, from the
// search's own print dataset in the server-mode grid (at most 10,000 products, the notice
// above that, positions on the page as laid out), the same rows in print and grid for a
// filter holding an apostrophe, and the print dataset never freed under its worker (two
// searches in quick succession, the window closed while it fills).
#include "products/model/ProductIndexPrints.h"
#include "products/ui/TProductsAdvSearch_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include "core/model/grid/BackgroundDataset.h"
#include "core/model/grid/GridModel.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

class TestProductIndexOutputs : public QObject {
    Q_OBJECT
    ProductFixture f;
    QStringList shown;
    QList<LabelPrint> printed;

    std::unique_ptr<TProductsAdvSearch_form> open(int mode)
    {
        IndexSession s;
        s.companyId = f.a.company;
        s.userId = f.a.user;
        s.visibleShops = QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2);
        s.gridMode = mode;
        auto form = std::make_unique<TProductsAdvSearch_form>(f.db(), s);
        form->messageBox = [this](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return int(mrYes);
        };
        form->showPrint = [this](LabelPrint &p) { printed << p; };
        form->resize(1100, 720);
        form->show();
        return form;
    }

    static void search(TProductsAdvSearch_form &form, const char *control, const QString &text)
    {
        qobject_cast<QLineEdit *>(form.control(QString::fromLatin1(control)))->setText(text);
        form.refresh_btnClick();
    }

    // Products M1 … Mn of company A, in id order, priced at their number.
    void many(int n)
    {
        f.db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                                   " product_measures_id, product_priceLianikhs, Product_BarCode)"
                                   " SELECT :c, 'M' || CAST(n.i AS VARCHAR(10)), 'Είδος', 10, 1, n.i, '200' || CAST(n.i AS VARCHAR(10))"
                                   " FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) SELECT i FROM s) n"
                                   " ORDER BY n.i"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("n"), n}});
    }

    static QSet<qint64> ids(const report::ReportTable &t)
    {
        QSet<qint64> out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, QStringLiteral("product_id")).toLongLong();
        return out;
    }

private slots:
    void init()
    {
        f.setUp();
        shown.clear();
        printed.clear();
    }

    // The outputs wait for a result; the label item sits in the prints menu.
    void outputsFollowTheResult()
    {
        f.product(f.a, QStringLiteral("KR-1"), QStringLiteral("Κρέμα"));
        auto form = open(0);
        auto *excel = form->findChild<QPushButton *>(QStringLiteral("Excel_btn"));
        auto *grid = form->findChild<QPushButton *>(QStringLiteral("PrintGrid_btn"));
        auto *prints = form->findChild<QPushButton *>(QStringLiteral("Prints_btn"));
        QVERIFY(excel && grid && prints);
        QVERIFY(!excel->isEnabled() && !grid->isEnabled() && !prints->isEnabled());
        search(*form, "code", QStringLiteral("KR"));
        QVERIFY(excel->isEnabled() && grid->isEnabled() && prints->isEnabled());
        QAction *labels = prints->menu()->findChild<QAction *>(QStringLiteral("dxBarButton8"));
        QVERIFY(labels);
        QCOMPARE(labels->text(), QStringLiteral("Εκτύπωση Ετικετών με BarCode"));
        labels->trigger();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().options.documentName, QStringLiteral("Εκτύπωση Ετικέτας"));
        QVERIFY(!form->printDataset()); // the data-set grid has none
    }

    // A typed apostrophe is a value, not SQL: print and grid list the same products.
    void apostropheGivesTheSameRowsInPrintAndGrid_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("data set") << 0;
        QTest::newRow("server mode") << 1;
    }
    void apostropheGivesTheSameRowsInPrintAndGrid()
    {
        QFETCH(int, mode);
        f.product(f.a, QStringLiteral("O'N-1"), QStringLiteral("Κρέμα O'Neil"));
        f.product(f.a, QStringLiteral("O'N-2"), QStringLiteral("Κρέμα O'Neil νύχτας"));
        f.product(f.a, QStringLiteral("ON-3"), QStringLiteral("Κρέμα ONeil"));
        f.product(f.b, QStringLiteral("O'N-1"), QStringLiteral("Κρέμα O'Neil άλλης"));
        auto form = open(mode);
        search(*form, "code", QStringLiteral("O'N"));
        GridDataModel *m = form->resultModel();
        QVERIFY(m);
        QSet<qint64> grid;
        for (int r = 0; r < m->rowCount(); ++r)
            grid << m->value(r, m->columnIndex(QStringLiteral("product_id"))).toLongLong();
        QCOMPARE(grid.size(), 2);
        QVERIFY(form->printLabels());
        QCOMPARE(ids(printed.last().data.main), grid);
    }

    // 25,000 matches: the notice, then 10,000 labels, three across, ten down a Letter page.
    void serverSearchPrintsTenThousandLabels()
    {
        many(25000);
        auto form = open(1);
        search(*form, "code", QStringLiteral("M"));
        QCOMPARE(form->resultModel()->rowCount(), 25000);
        QVERIFY(form->printLabels()); // waits for the worker
        QVERIFY(shown.contains(printLimitNotice()));
        QCOMPARE(printed.size(), 1);
        const LabelPrint &p = printed.first();
        QCOMPARE(p.data.main.rowCount(), kPrintLimit);
        QCOMPARE(p.data.main.value(0, QStringLiteral("product_code")).toString(), QStringLiteral("M1"));
        QCOMPARE(p.data.main.value(kPrintLimit - 1, QStringLiteral("product_code")).toString(), QStringLiteral("M10000"));

        report::ReportDocument doc(p.layout, p.data, p.options);
        QCOMPARE(doc.pageCount(), (kPrintLimit + 29) / 30);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        QString error;
        QVERIFY2(doc.exportPdf(pdf, &error), qPrintable(error));
        const QString boxes = pdfText(pdf, true);
        QVERIFY(!boxes.isEmpty());
        // Column starts 4.826, 74.676, 144.526 mm, the text 2.117 mm in; rows 25.4 mm apart
        // from the 12.7 mm top margin, the code 6.085 mm into its cell.
        const struct {
            const char *word;
            double x, y;
        } at[] = {{"M1", 6.943, 18.785}, {"M2", 76.793, 18.785}, {"M3", 146.643, 18.785}, {"M4", 6.943, 44.185}, {"M30", 146.643, 247.385},
                  {"M31", 6.943, 18.785}};
        for (const auto &w : at) {
            const QList<QPointF> pos = wordsAt(boxes, QString::fromLatin1(w.word));
            QVERIFY2(pos.size() == 1, w.word);
            QVERIFY2(qAbs(pos.first().x() - w.x) < 1.0, qPrintable(QStringLiteral("%1 x %2").arg(QLatin1String(w.word)).arg(pos.first().x())));
            QVERIFY2(qAbs(pos.first().y() - w.y) < 1.5, qPrintable(QStringLiteral("%1 y %2").arg(QLatin1String(w.word)).arg(pos.first().y())));
        }
        QCOMPARE(wordsAt(boxes, QStringLiteral("M10000")).size(), 1);
        QVERIFY(wordsAt(boxes, QStringLiteral("M10001")).isEmpty());
        // The price is the fourth line, in the Greek format.
        QVERIFY(boxes.contains(QStringLiteral(">1,00<")));
    }

    // The second search frees the first print dataset only once its worker has stopped; a
    // print still holding it keeps it; closing the window while it fills waits for it.
    void printDatasetIsNeverFreedUnderItsWorker()
    {
        many(25000);
        auto form = open(1);
        search(*form, "code", QStringLiteral("M"));
        std::weak_ptr<BackgroundDataset> first = form->printDataset();
        std::shared_ptr<BackgroundDataset> held = form->printDataset();
        QVERIFY(held);
        search(*form, "code", QStringLiteral("M1"));
        QVERIFY(!first.expired()); // still held by its reader
        QVERIFY(held->wait(60000));
        QVERIFY(held->state() == BackgroundDataset::State::Ready || held->state() == BackgroundDataset::State::Cancelled);
        held.reset();
        QVERIFY(first.expired());
        std::shared_ptr<BackgroundDataset> second = form->printDataset();
        QVERIFY(second && second != nullptr);
        QVERIFY(second->wait(60000));
        QCOMPARE(second->state(), BackgroundDataset::State::Ready);
        QCOMPARE(second->rows().size(), 10000); // M1, M10…M19, M100…, M1000…, M10000…: 11,111 match
        second.reset();

        search(*form, "code", QStringLiteral("M"));
        std::weak_ptr<BackgroundDataset> filling = form->printDataset();
        QVERIFY(form->close());
        form.reset();
        QVERIFY(filling.expired());
    }
};

KOVIRA_DB_TEST_MAIN(TestProductIndexOutputs)
#include "tdb_product_index_outputs.moc"
