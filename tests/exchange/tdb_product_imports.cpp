// The products' sheet on the engine under test, both editions: the key column, locked
// products, codes and barcodes generated only for absent columns (and given back when the
// row is refused), the manufacturer before its types, the match rules of the optical
// edition, and a sheet of company B. One sheet comes as an .xls.
#include "core/model/grid/GridRows.h"
#include "core/model/sheet/SheetReader.h"
#include "core/ui/grid/GridExport.h"
#include "exchange/model/ProductImport.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::exchange;
using test::cells;

namespace {

// Rows handed to the grid export, the first as the captions.
struct PlainRows : GridRowSource {
    // Must hold at least the caption row: outputColumns calls rows.first(), and outputRowCount
    // subtracts one for it.
    QList<QStringList> rows;
    // Each caption is passed for both arguments of GridColumn, so a column carries the sheet's
    // header text in both places.
    QList<GridColumn> outputColumns() const override
    {
        QList<GridColumn> out;
        for (const QString &c : rows.first())
            out << GridColumn(c, c);
        return out;
    }
    // The captions are not data. A header and one product row make size() 2 and give 1, which
    // agrees with the loop below that starts at index 1.
    qint64 outputRowCount() const override { return rows.size() - 1; }
    // Hands the data rows over in order. A callback that returns false ends the walk, and that
    // false is passed on so the caller can tell a cut-off export from a complete one.
    bool forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const override
    {
        for (int i = 1; i < rows.size(); ++i) {
            GridOutputRow r;
            for (const QString &t : rows.at(i))
                r.values << t;
            if (!fn(r))
                return false;
        }
        return true;
    }
};

} // namespace

// Drives whole imports against a real database: a test fills an ImportSheet, runs or validates it,
// then reads both the Products rows and the sheet's own cells and colours. The fixture f is shared
// by all the tests and set up anew by init(), so absolute expectations such as a code N00001 or a
// count of 2 products hold whatever ran before. Tests of the general edition come first, those of
// the optical one after.
class TestProductImports : public QObject {
    Q_OBJECT
    test::ExchangeFixture f;

    // Builds a new ProductImport for the call, so nothing kept in the import object passes from
    // one run to the next. The sheet and the answers belong to the caller, who inspects them
    // afterwards for colours, messages and prompts. A null company means company A.
    RunOutcome run(ImportSheet &sheet, test::ExchangeFixture::Answers &answers, ProductImport::Edition edition = ProductImport::Edition::General,
                   const test::CompanyFixture *as = nullptr)
    {
        ProductImport import(sheet, f.env(as ? *as : f.a), test::ExchangeFixture::prompts(answers), edition);
        return import.run();
    }
    // The column name is pasted into the SQL because a name cannot be bound as a parameter; the id
    // is bound. Pass literals here, as the tests do.
    QVariant product(qint64 id, const char *column)
    {
        return f.value(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :id").arg(QLatin1String(column)), {{QStringLiteral("id"), id}});
    }
    // Looks the code up within company A. The company condition is needed because a code can
    // repeat between companies: P1 stands in both A and B. A product of company B has to be read
    // through product() with its id.
    QVariant productByCode(const QString &code, const char *column)
    {
        return f.value(QStringLiteral("SELECT %1 FROM Products WHERE product_code = :c AND product_company_id = :co").arg(QLatin1String(column)),
                       {{QStringLiteral("c"), code}, {QStringLiteral("co"), f.a.company}});
    }
    // Reads how far a numbering has advanced. A null counter comes out as 0 through toLongLong,
    // the same as a numbering from which nothing was taken.
    qint64 lastUsed(qint64 numbering)
    {
        return f.value(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), numbering}}).toLongLong();
    }
    QString n(qint64 v) { return QString::number(v); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so the rows of
    // a data-driven test do not see one another's products or counters.
    void init() { f.setUp(); }

    // The code wherever it stands is the key; the supplier barcode is then data.
    void theCodeIsTheKeyWhereverItStands()
    {
        ImportSheet sheet;
        // The supplier barcode stands first and the code third. Product A is stored with SB-1, so
        // a lookup by SB-9 would miss it; finding it proves that P1 was used and SB-9 was written
        // as an ordinary value.
        sheet.setRows({cells({"product_supplierbarcode", "Product_title", "Product_code", "product_info"}), cells({"SB-9", "Καφές φίλτρου", "P1", ""})});
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(out.counts.updated, 1);
        QCOMPARE(product(f.productA, "Product_SupplierBarCode").toString(), QStringLiteral("SB-9"));
        QCOMPARE(product(f.productA, "product_title").toString(), QStringLiteral("Καφές φίλτρου"));
        QCOMPARE(product(f.productA, "product_info").toString(), QStringLiteral("σημείωση")); // an empty cell keeps it
        // Beside the sheet's own columns, an update sets the sync mark and the date of change,
        // neither of which the sheet supplies.
        QCOMPARE(product(f.productA, "product_LinkSync").toInt(), 1);
        QVERIFY(!product(f.productA, "product_dateofchange").isNull());
        // Teal marks a row that updated a product in the general edition. The insert test below
        // expects Green in the same place.
        QCOMPARE(sheet.backColor(1, 0), Teal);
        // Company B's product has the code P1 as well, so this would change if the key were looked
        // up without the company.
        QCOMPARE(product(f.productB, "product_title").toString(), QStringLiteral("Καφές Β"));
    }

    void withoutACodeTheSupplierBarcodeIsTheKey()
    {
        ImportSheet sheet;
        // With no code column the lookup falls to SB-1, the supplier barcode product A already
        // has. The key again stands after the title, so its place in the header does not matter.
        sheet.setRows({cells({"Product_title", "product_supplierbarcode"}), cells({"Καφές ελληνικός", "SB-1"})});
        test::ExchangeFixture::Answers answers;
        QCOMPARE(int(run(sheet, answers).end), int(RunEnd::Completed));
        QCOMPARE(product(f.productA, "product_title").toString(), QStringLiteral("Καφές ελληνικός"));
    }

    void aLockedProductIsLeftAndTheNextRowRuns()
    {
        // The lock is set straight in the table, since the test needs the product locked before
        // the import starts.
        f.db().exec(QStringLiteral("UPDATE Products SET Product_Locked = 1 WHERE product_id = :id"), {{QStringLiteral("id"), f.productA}});
        // A second, unlocked product in the same company. Its id comes back through RETURNING and
        // is used at the end to check that its row was carried out.
        const qint64 other = f.id(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_measures_id,"
                                                 " product_productcategory_id, product_RowVersion) VALUES (:c, 'P2', 'Τσάι', 1, :cat, 1) RETURNING product_id"),
                                  {{QStringLiteral("c"), f.a.company}, {QStringLiteral("cat"), f.catA}});
        ImportSheet sheet;
        // The locked product stands first on purpose: were it last, the test could not show that
        // the run goes on after a refused row.
        sheet.setRows({cells({"Product_code", "Product_title"}), cells({"P1", "Άλλο"}), cells({"P2", "Τσάι πράσινο"})});
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        // A refused row is counted as a problem and does not change how the run ends: the end is
        // still Completed.
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(out.counts.problems, 1);
        // The sheet has two columns, 0 and 1, so the error text lands at index 2, just past the
        // data of its own row.
        QCOMPARE(sheet.text(1, 2), QStringLiteral("ERROR= Το προϊόν είναι κλειδωμένο για ενημερώσεις."));
        QCOMPARE(product(f.productA, "product_title").toString(), QStringLiteral("Καφές"));
        QCOMPARE(product(other, "product_title").toString(), QStringLiteral("Τσάι πράσινο"));
    }

    // Codes and barcodes come from the numberings only for absent columns; a refused row
    // gives its numbers back.
    void newProductsTakeCodesOnlyForAbsentColumns_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("code");    // of the new product; "" none made
        QTest::addColumn<QString>("barcode"); // its barcode
        QTest::addColumn<qint64>("codesUsed");
        QTest::addColumn<qint64>("barcodesUsed");
        // Product_code and Product_barcode are both missing from the header, so one number is
        // taken from each numbering and both counters end at 1.
        QTest::newRow("no code and no barcode column: both generated")
            << cells({"Product_title", "Product_productcategory_id", "Product_measures_id", "product_supplierbarcode"})
            << cells({"Ζάχαρη", "Γενικά", "Τεμάχια", "SB-7"}) << "N00001" << "52000001" << qint64(1) << qint64(1);
        // The code P5 comes from the sheet and leaves the code numbering at 0, while the missing
        // barcode column still draws 52000001.
        QTest::newRow("a code column: only the barcode generated")
            << cells({"Product_code", "Product_title", "Product_productcategory_id", "Product_measures_id"}) << cells({"P5", "Ζάχαρη", "Γενικά", "Τεμάχια"})
            << "P5" << "52000001" << qint64(0) << qint64(1);
        // What counts is whether the column is there, not whether its cell is filled. The empty
        // barcode is taken as the user's answer, and neither counter moves.
        QTest::newRow("a barcode column with an empty cell: no barcode, none generated")
            << cells({"Product_code", "Product_title", "Product_productcategory_id", "Product_measures_id", "Product_barcode"})
            << cells({"P5", "Ζάχαρη", "Γενικά", "Τεμάχια", ""}) << "P5" << "" << qint64(0) << qint64(0);
        // BC-TAKEN already belongs to product A. A code is due because the header has no code
        // column, yet the code counter is expected at 0 after the refusal. The barcode counter
        // stays at 0 in any case, as that column is present.
        QTest::newRow("a refused row (a barcode taken) gives its code back")
            << cells({"Product_title", "Product_productcategory_id", "Product_measures_id", "product_supplierbarcode", "Product_barcode"})
            << cells({"Ζάχαρη", "Γενικά", "Τεμάχια", "SB-7", "BC-TAKEN"}) << "" << "" << qint64(0) << qint64(0);
    }
    void newProductsTakeCodesOnlyForAbsentColumns()
    {
        QFETCH(QStringList, header);
        QFETCH(QStringList, row);
        QFETCH(QString, code);
        QFETCH(QString, barcode);
        QFETCH(qint64, codesUsed);
        QFETCH(qint64, barcodesUsed);
        // Puts the clashing barcode on product A for all the data rows. It matters to the last one
        // alone, since the others never bring that value.
        f.db().exec(QStringLiteral("UPDATE Products SET Product_BarCode = 'BC-TAKEN' WHERE product_id = :id"), {{QStringLiteral("id"), f.productA}});
        ImportSheet sheet;
        sheet.setRows({header, row});
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        // The counters are compared before the branch, so the refused row goes through the same
        // check as the accepted ones.
        QCOMPARE(lastUsed(f.codeNumbering), codesUsed);
        QCOMPARE(lastUsed(f.barcodeNumbering), barcodesUsed);
        // An empty expected code stands for the refused row. The checks below would find no
        // product for it, so this branch confirms that nothing was inserted and returns.
        if (code.isEmpty()) {
            QCOMPARE(out.counts.problems, 1);
            QCOMPARE(out.counts.inserted, 0);
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_title = 'Ζάχαρη'")), 0);
            return;
        }
        QCOMPARE(out.counts.inserted, 1);
        // A null barcode and an empty one both read as "" here, so the empty-cell case passes with
        // either form in the table.
        QCOMPARE(productByCode(code, "Product_BarCode").toString(), barcode);
        // No header in the data has a VAT column, so the VAT state is a default filled in by the
        // import. The category was given by its title and is stored as the id, and the user is the
        // one of the run's company.
        QCOMPARE(productByCode(code, "product_vatstate_id").toLongLong(), f.vatA);
        QCOMPARE(productByCode(code, "product_productcategory_id").toLongLong(), f.catA);
        QCOMPARE(productByCode(code, "product_user_id").toLongLong(), f.a.user);
        QCOMPARE(sheet.backColor(1, 0), Green);
    }

    // The ticks are the run's own: a second sheet without the code column gets codes.
    void aSecondSheetDoesNotInheritTheFirstOnesColumns()
    {
        ImportSheet sheet;
        sheet.setRows({cells({"Product_code", "Product_title"}), cells({"P1", "Καφές"})});
        test::ExchangeFixture::Answers answers;
        // Built by hand and not through run(), because the test needs one import object to go
        // through two sheets. It works on the sheet object it was given, so setRows below changes
        // what the second run reads.
        ProductImport import(sheet, f.env(f.a), test::ExchangeFixture::prompts(answers), ProductImport::Edition::General);
        QCOMPARE(int(import.run().end), int(RunEnd::Completed));
        // Shows the tick was really there after the first sheet; without this the later check for
        // its absence would prove nothing.
        QVERIFY(import.ticked().contains(QStringLiteral("product_code")));
        // The category and measure cells hold ids here, where other tests put titles, so this also
        // covers cells that are already ids.
        sheet.setRows({cells({"Product_title", "Product_productcategory_id", "Product_measures_id", "product_supplierbarcode"}),
                       QStringList{QStringLiteral("Αλάτι"), n(f.catA), n(f.measA), QStringLiteral("SB-8")}});
        QCOMPARE(int(import.run().end), int(RunEnd::Completed));
        QVERIFY(!import.ticked().contains(QStringLiteral("product_code")));
        // A code tick left over from the first sheet would make the column look present, and no
        // code would be generated. N00001 shows that the numbering was used.
        QCOMPARE(f.value(QStringLiteral("SELECT product_code FROM Products WHERE product_title = 'Αλάτι'")).toString(), QStringLiteral("N00001"));
    }

    void theManufacturerStandsBeforeItsType()
    {
        ImportSheet sheet;
        // The type column stands to the left of the manufacturer column. A type is looked up under
        // its row's manufacturer, so this order is refused for the whole sheet.
        sheet.setRows({cells({"Product_code", "Product_manufacturertype_id", "Product_manufacturer_id"}), cells({"P1", "Κάτι", "Ray-Ban"})});
        test::ExchangeFixture::Answers answers;
        // Prompts would be answered with yes, so the empty list of questions below means the run
        // was held before it came to asking anything.
        answers.add = true;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Held));
        QCOMPARE(out.message, QStringLiteral("Η στήλη του Κατασκευαστή πρέπει να προηγείται του Τύπου Κατασκευαστή."));
        QVERIFY(answers.asked.isEmpty());
        QCOMPARE(sheet.text(1, 2), QStringLiteral("Ray-Ban")); // nothing checked
    }

    void aTypeIsLookedUpUnderItsRowsManufacturer_data()
    {
        QTest::addColumn<bool>("withManufacturer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("picked"); // 0 none, 1 manA2
        QTest::addColumn<QString>("outcome"); // "typeA", "new:<manufacturer>", "red"
        QTest::newRow("the type under its manufacturer") << true << "Aviator" << false << 0 << "typeA";
        // Holbrook stands under Oakley in the fixture's data, so with Ray-Ban in the row it has to
        // count as unknown, even though the company does have a type of that name.
        QTest::newRow("another manufacturer's type is not found") << true << "Holbrook" << false << 0 << "red";
        // The same cell with adding allowed: a Holbrook is created under Ray-Ban, beside the one
        // of the other manufacturer.
        QTest::newRow("added under the row's manufacturer") << true << "Holbrook" << true << 0 << "new:manA";
        QTest::newRow("no manufacturer column: any of the company's") << false << "Aviator" << false << 0 << "typeA";
        // With no manufacturer in the sheet a new type has no owner, so one has to be picked in a
        // prompt. The answer is manA2, to keep it apart from the manA expected where the row names
        // Ray-Ban.
        QTest::newRow("no manufacturer column: added under the one picked") << false << "Wayfarer" << true << 1 << "new:manA2";
        // Adding is agreed to but no manufacturer is picked. Nothing can be created without an
        // owner, and the cell turns red.
        QTest::newRow("no manufacturer column: none picked, red") << false << "Wayfarer" << true << 0 << "red";
    }
    void aTypeIsLookedUpUnderItsRowsManufacturer()
    {
        QFETCH(bool, withManufacturer);
        QFETCH(QString, type);
        QFETCH(bool, add);
        QFETCH(int, picked);
        QFETCH(QString, outcome);
        ImportSheet sheet;
        // The tested type is appended as the last cell, so it lies at index 2 with a manufacturer
        // column and at index 1 without; the variable column follows that.
        if (withManufacturer)
            sheet.setRows({cells({"Product_code", "Product_manufacturer_id", "Product_manufacturertype_id"}), cells({"P1", "Ray-Ban"}) << type});
        else
            sheet.setRows({cells({"Product_code", "Product_manufacturertype_id"}), cells({"P1"}) << type});
        const int column = withManufacturer ? 2 : 1;
        test::ExchangeFixture::Answers answers;
        answers.add = add;
        // Zero answers the manufacturer prompt with no choice.
        answers.manufacturer = picked == 1 ? f.manA2 : 0;
        ProductImport import(sheet, f.env(f.a), test::ExchangeFixture::prompts(answers), ProductImport::Edition::General);
        QString message;
        // Checks the cells without posting rows. The result is true even for the data rows that
        // expect a red cell, so the outcome has to be read from the sheet and not from the return
        // value.
        QVERIFY(import.validate(&message));
        if (outcome == QLatin1String("red")) {
            QCOMPARE(sheet.backColor(1, column), Red);
        } else if (outcome == QLatin1String("typeA")) {
            // A cell that was resolved has its title replaced by the id found.
            QCOMPARE(sheet.text(1, column), n(f.typeA));
        } else {
            // A new type leaves its id in the cell, and that id leads to the manufacturer it was
            // created under. "new:manA" does not end in manA2, so it falls to manA.
            const qint64 under = outcome.endsWith(QLatin1String("manA2")) ? f.manA2 : f.manA;
            QCOMPARE(f.value(QStringLiteral("SELECT ManufacturerType_ProductManufacturer_id FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :id"),
                             {{QStringLiteral("id"), sheet.text(1, column).toLongLong()}})
                         .toLongLong(),
                     under);
        }
    }

    void aSheetOfCompanyBStaysInCompanyB()
    {
        ImportSheet sheet;
        // Company B gets a measure with the same title that company A's sheets use. A lookup that
        // ignored the company could then pick the wrong id, which the last check would catch.
        const qint64 measB = f.id(QStringLiteral("INSERT INTO Measures (measure_Company_ID, measure_title) VALUES (:c, 'Τεμάχια') RETURNING measure_id"),
                                  {{QStringLiteral("c"), f.b.company}});
        // P1 exists in company B and is updated there; P9 is new and is inserted. Both rows name
        // the category and the measure by titles that company A has as well.
        sheet.setRows({cells({"Product_code", "Product_title", "Product_productcategory_id", "Product_measures_id", "Product_barcode"}),
                       cells({"P1", "Καφές νότιος", "Γενικά", "Τεμάχια", ""}), cells({"P9", "Νέο Β", "Γενικά", "Τεμάχια", "B-9"})});
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers, ProductImport::Edition::General, &f.b);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(out.counts.updated + out.counts.inserted, 2);
        QCOMPARE(product(f.productB, "product_title").toString(), QStringLiteral("Καφές νότιος"));
        QCOMPARE(product(f.productA, "product_title").toString(), QStringLiteral("Καφές"));
        // count() is used here to fetch an id as an int, not to count. The query has no company
        // condition and relies on P9 being in no other company.
        QCOMPARE(f.count(QStringLiteral("SELECT product_company_id FROM Products WHERE product_code = 'P9'")), int(f.b.company));
        QCOMPARE(f.count(QStringLiteral("SELECT product_productcategory_id FROM Products WHERE product_code = 'P9'")), int(f.catB));
        QCOMPARE(f.count(QStringLiteral("SELECT product_measures_id FROM Products WHERE product_code = 'P9'")), int(measB));
    }

    void anXlsSheetRunsToo()
    {
        PlainRows rows;
        rows.rows = {cells({"Product_code", "Product_title"}), cells({"P1", "Καφές από xls"})};
        const QString file = f.path(QStringLiteral("products.xls"));
        // The file is written by the application's own export, so the test needs no stored sample.
        // The result is checked first, so that a failed write is not mistaken for a failed load.
        QVERIFY(writeSpreadsheet(rows, file, SpreadsheetFormat::Xls, SheetParts{true, false}).ok);
        ImportSheet sheet;
        QString error;
        QVERIFY2(sheet.load(file, &error), qPrintable(error));
        test::ExchangeFixture::Answers answers;
        QCOMPARE(int(run(sheet, answers).end), int(RunEnd::Completed));
        QCOMPARE(product(f.productA, "product_title").toString(), QStringLiteral("Καφές από xls"));
    }

    // Optical edition.
    void framesAreMatchedByTitleManufacturerAndType()
    {
        // Pins the ids of the frames and sunglasses categories in the fixture. If they move, the
        // test fails here and not in some later and less telling check.
        QCOMPARE(f.catFrames, qint64(3));
        QCOMPARE(f.catSun, qint64(4));
        const QStringList header = cells({"model", "color", "size", "Product_productcategory_id", "product_manufacturer_id", "product_manufacturertype_id",
                                          "product_pricelianikhs"});
        ImportSheet sheet;
        sheet.setRows({header, cells({"RB3025", "Χρυσό", "58", "Σκελετοί", "Ray-Ban", "Aviator", "120,50"})});
        test::ExchangeFixture::Answers answers;
        // The sheet has no title, code, barcode or measure column; the checks below show where the
        // optical edition gets each of them.
        RunOutcome out = run(sheet, answers, ProductImport::Edition::Optical);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(out.counts.inserted, 1);
        // The title is put together from model, colour and size with slashes: RB3025, Χρυσό and
        // 58. The same three parts joined by spaces go to product_typos.
        const QString title = QStringLiteral("RB3025/Χρυσό/58");
        const QVariant made = f.value(QStringLiteral("SELECT product_id FROM Products WHERE product_title = :t"), {{QStringLiteral("t"), title}});
        QVERIFY(made.isValid());
        QCOMPARE(product(made.toLongLong(), "product_typos").toString(), QStringLiteral("RB3025 Χρυσό 58"));
        QCOMPARE(product(made.toLongLong(), "product_skeletoi_modello").toString(), QStringLiteral("RB3025"));
        QCOMPARE(product(made.toLongLong(), "product_skeletoi_megethos").toString(), QStringLiteral("58"));
        // The row's category is frames, so model and size go to the skeletoi columns and the
        // matching hliou column stays empty.
        QVERIFY(product(made.toLongLong(), "product_hliou_modello").toString().isEmpty());
        QCOMPARE(product(made.toLongLong(), "product_measures_id").toInt(), 1);
        QCOMPARE(product(made.toLongLong(), "product_code").toString(), QStringLiteral("N00001"));
        QCOMPARE(product(made.toLongLong(), "Product_BarCode").toString(), QStringLiteral("52000001"));
        // The cell says 120,50 with a decimal comma. Comparing as Money makes 120.5 and a stored
        // 120.50 equal.
        QCOMPARE(Money::fromVariant(product(made.toLongLong(), "product_priceLianikhs")), Money::fromString(u"120.5"));
        // The optical edition marks an inserted row LightBlue, where the general one uses Green.
        QCOMPARE(sheet.backColor(1, 0), LightBlue);
        // The same row again finds it and changes only its price.
        sheet.setRows({header, cells({"RB3025", "Χρυσό", "58", "Σκελετοί", "Ray-Ban", "Aviator", "99"})});
        out = run(sheet, answers, ProductImport::Edition::Optical);
        QCOMPARE(out.counts.updated, 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_title = :t"), {{QStringLiteral("t"), title}}), 1);
        QCOMPARE(Money::fromVariant(product(made.toLongLong(), "product_priceLianikhs")), Money::fromString(u"99"));
        // Still 1 after two runs: the update took no new code from the numbering.
        QCOMPARE(lastUsed(f.codeNumbering), qint64(1));
        // Under another type it is another product.
        sheet.setRows({header, cells({"RB3025", "Χρυσό", "58", "Σκελετοί", "Oakley", "Holbrook", "99"})});
        out = run(sheet, answers, ProductImport::Edition::Optical);
        // The model, colour and size are unchanged, so the title is the same as before; the
        // different manufacturer and type are what make it an insert.
        QCOMPARE(out.counts.inserted, 1);
    }

    void theMatchTakesWhicheverKeyStandsFurtherRight_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<bool>("updatesP1");
        const QStringList tail = cells({"model", "color", "size", "Product_productcategory_id", "product_manufacturer_id", "product_manufacturertype_id"});
        // P1 stands to the right of SB-none and decides the match. The supplier barcode, which no
        // product has, does not get in the way.
        QTest::newRow("the code further right") << (cells({"product_supplierbarcode", "product_code"}) + tail)
                                                << (cells({"SB-none", "P1", "M", "Μαύρο", "50", "Σκελετοί", "Ray-Ban", "Aviator"})) << true;
        // The reverse order: SB-1 is on the right and finds product A, while the unknown code
        // P-none to its left is not used for the search.
        QTest::newRow("the supplier barcode further right, with manufacturer and type")
            << (cells({"product_code", "product_supplierbarcode"}) + tail) << (cells({"P-none", "SB-1", "M", "Μαύρο", "50", "Σκελετοί", "Ray-Ban", "Aviator"}))
            << true;
        // SB-1 is on the right again, but product A is under Ray-Ban and Aviator, so it does not
        // match. The row is then treated as new and brings a code that is already taken.
        QTest::newRow("the supplier barcode under another type finds nothing")
            << (cells({"product_code", "product_supplierbarcode"}) + tail) << (cells({"P1", "SB-1", "M", "Μαύρο", "50", "Σκελετοί", "Oakley", "Holbrook"}))
            << false;
    }
    void theMatchTakesWhicheverKeyStandsFurtherRight()
    {
        QFETCH(QStringList, header);
        QFETCH(QStringList, row);
        QFETCH(bool, updatesP1);
        // Gives product A the manufacturer, type and category that the matching rows name. Without
        // them the supplier barcode case could not find it.
        f.db().exec(QStringLiteral("UPDATE Products SET product_manufacturer_id = :m, product_manufacturerType_id = :t, product_productcategory_id = :c"
                                   " WHERE product_id = :id"),
                    {{QStringLiteral("m"), f.manA}, {QStringLiteral("t"), f.typeA}, {QStringLiteral("c"), f.catFrames}, {QStringLiteral("id"), f.productA}});
        ImportSheet sheet;
        sheet.setRows({header, row});
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers, ProductImport::Edition::Optical);
        QCOMPARE(int(out.end), updatesP1 ? int(RunEnd::Completed) : int(RunEnd::Stopped)); // a new row with the code P1 stops
        // One comparison serves both outcomes: the model M must be on product A when it was
        // matched and must not be there when the run stopped.
        QCOMPARE(product(f.productA, "product_skeletoi_modello").toString() == QLatin1String("M"), updatesP1);
    }

    void sunglassesKeepTheirOwnColumns()
    {
        // The title is written in the form model/colour/size so that the sheet's row finds this
        // product. The old frame model is a marker that shows whether the update touches the
        // frames' columns.
        f.db().exec(QStringLiteral("UPDATE Products SET product_manufacturer_id = :m, product_manufacturerType_id = :t, product_title = 'S1/Γκρι/55',"
                                   " product_skeletoi_modello = 'παλιό' WHERE product_id = :id"),
                    {{QStringLiteral("m"), f.manA}, {QStringLiteral("t"), f.typeA}, {QStringLiteral("id"), f.productA}});
        ImportSheet sheet;
        sheet.setRows({cells({"model", "color", "size", "Product_productcategory_id", "product_manufacturer_id", "product_manufacturertype_id"}),
                       cells({"S1", "Γκρι", "55", "Γυαλιά ηλίου", "Ray-Ban", "Aviator"})});
        test::ExchangeFixture::Answers answers;
        QCOMPARE(run(sheet, answers, ProductImport::Edition::Optical).counts.updated, 1);
        // The sunglasses category sends the colour to the hliou column. The frame model keeps its
        // marker, and the product moves to the category named in the row.
        QCOMPARE(product(f.productA, "product_hliou_color").toString(), QStringLiteral("Γκρι"));
        QCOMPARE(product(f.productA, "product_skeletoi_modello").toString(), QStringLiteral("παλιό"));
        QCOMPARE(product(f.productA, "product_productcategory_id").toLongLong(), f.catSun);
    }

    void opticalSheetsTheImportCannotTakeWriteNothing_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("says");
        // The message must name all three columns, not just the missing one.
        QTest::newRow("no size column") << cells({"model", "color", "Product_productcategory_id"}) << cells({"M", "Μαύρο", "Σκελετοί"})
                                        << "model, color και size";
        // The title is built from model, colour and size, so a title column beside them would give
        // a second, competing value.
        QTest::newRow("a title column beside model, colour and size")
            << cells({"model", "color", "size", "Product_title", "Product_productcategory_id"}) << cells({"M", "Μαύρο", "50", "Τίτλος", "Σκελετοί"})
            << "Product_title";
        // Unlike an unknown manufacturer type in the general edition, an unknown category here
        // raises no question, although the answers would agree to adding it.
        QTest::newRow("a category that does not exist is red, never offered")
            << cells({"model", "color", "size", "Product_productcategory_id"}) << cells({"M", "Μαύρο", "50", "Φακοί"}) << "Υπάρχουν τιμές";
    }
    void opticalSheetsTheImportCannotTakeWriteNothing()
    {
        QFETCH(QStringList, header);
        QFETCH(QStringList, row);
        QFETCH(QString, says);
        ImportSheet sheet;
        sheet.setRows({header, row});
        test::ExchangeFixture::Answers answers;
        answers.add = true;
        const RunOutcome out = run(sheet, answers, ProductImport::Edition::Optical);
        QCOMPARE(int(out.end), int(RunEnd::Held));
        QVERIFY2(out.message.contains(says), qPrintable(out.message));
        QVERIFY(answers.asked.isEmpty());
        // Product A and product B are all there is, and the categories are still the fixture's
        // four, so a held sheet left neither a product nor a category behind.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products")), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductsCategories")), 4);
    }
};

// The class has Q_OBJECT inside a .cpp, so its moc output has to be included here, after the class
// definition.
KOVIRA_DB_TEST_MAIN(TestProductImports)
#include "tdb_product_imports.moc"
