// The line grid of the entry form under offscreen: a typed code fills and prices its line,
// a repeated product merges into its line when asked to, each column applies its rule to
// the typed value, and a refused value is told while the line stays as it was.
#include "documents/model/pricing/LineEntryRules.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/entry/VoucherLinesModel.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>

using namespace kovira;
using namespace kovira::docs;

class TestEntryGrid : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    Session s;
    QStringList told;

    // A new sales document with the code "ΤΔΑ" (retail prices) chosen.
    std::unique_ptr<TVouchers_Create_form> openSale()
    {
        auto form = std::make_unique<TVouchers_Create_form>(f.db(), s);
        form->askRecoverLines = [] { return true; };
        form->askDiscard = [] { return true; };
        form->tell = [this](const QString &text, bool) { told << text; };
        form->VoucherFormState = StateNew;
        form->VoucherCustomer_Type = 1;
        form->FormInitClick();
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int i = code ? code->findText(QStringLiteral("ΤΔΑ")) : -1;
        if (i <= 0)
            return nullptr;
        code->setCurrentIndex(i);
        emit code->activated(i);
        return form;
    }

    static QTableView *grid(TVouchers_Create_form *form) { return form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid")); }

    static bool type(TVouchers_Create_form *form, int row, int column, const QString &text)
    {
        QAbstractItemModel *m = grid(form)->model();
        return m->setData(m->index(row, column), text, Qt::EditRole);
    }

    static QString cell(TVouchers_Create_form *form, int row, int column)
    {
        return grid(form)->model()->index(row, column).data().toString();
    }

    static QStringList rowTexts(TVouchers_Create_form *form, int row)
    {
        QStringList out;
        for (int c = 0; c < VoucherLinesModel::ColumnCount; ++c)
            out << cell(form, row, c);
        return out;
    }

    QVariantMap storedLine(qint64 detailId)
    {
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice,"
                                                  " voucherdetail_discountpercentage, voucherdetail_finalPrice FROM VouchersDetailsTemp"
                                                  " WHERE VoucherDetail_id = :id"),
                                   {{QStringLiteral("id"), detailId}});
        QVariantMap out;
        if (q.next()) {
            out.insert(QStringLiteral("product"), q.value(0).toLongLong());
            out.insert(QStringLiteral("quantity"), Money::fromVariant(q.value(1)).toString(2));
            out.insert(QStringLiteral("price"), Money::fromVariant(q.value(2)).toString(2));
            out.insert(QStringLiteral("discount"), Money::fromVariant(q.value(3)).toString(2));
            out.insert(QStringLiteral("final"), Money::fromVariant(q.value(4)).toString(2));
        }
        q.finish();
        return out;
    }

    // The pricing may note things about a product; a refusal is one of these two texts.
    bool refusalTold() const
    {
        return told.contains(pricing::noProductFoundText()) || told.contains(VoucherLinesModel::notANumberText());
    }

    static QString text(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        s = Session();
        f.fill(s);
        told.clear();
        EntryFormLock::setLaunchersEnabled(true);
    }

    void typedCodeFillsAndPricesTheLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("dot2Comma");
        QTest::newRow("code") << QStringLiteral("1002") << 0;
        QTest::newRow("barcode") << QStringLiteral("520001002") << 0;
        QTest::newRow("code with Dot2Comma") << QStringLiteral("1002") << 1;
    }
    void typedCodeFillsAndPricesTheLine()
    {
        QFETCH(QString, typed);
        QFETCH(int, dot2Comma);
        s.Dot2Comma = dot2Comma;
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, typed));
        QCOMPARE(rowTexts(form.get(), 0), (QStringList{QStringLiteral("1002"), QStringLiteral("Καφές 500g"), QStringLiteral("1"),
                                                        QStringLiteral("1.00"), QStringLiteral("5.20"), QStringLiteral("0.00"),
                                                        QStringLiteral("5.20"), QStringLiteral("1.25"), QStringLiteral("6.45")}));
        QCOMPARE(text(form.get(), "FinalValue"), QStringLiteral("6.45"));
        const QVariantMap stored = storedLine(form->documentSession()->lines().at(0).calc.VoucherDetail_id);
        QCOMPARE(stored.value(QStringLiteral("product")).toLongLong(), f.p2);
        QCOMPARE(stored.value(QStringLiteral("final")).toString(), QStringLiteral("6.45"));
        QVERIFY(!refusalTold());
    }

    void repeatedProductMergesOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("parameter"); // MergeSameProductLines
        QTest::addColumn<bool>("checkBox");     // the user's choice on the form, after the default
        QTest::addColumn<bool>("merged");
        QTest::newRow("parameter on") << QStringLiteral("1") << true << true;
        QTest::newRow("parameter off") << QStringLiteral("0") << false << false;
        QTest::newRow("parameter off, box checked") << QStringLiteral("0") << true << true;
        QTest::newRow("parameter on, box unchecked") << QStringLiteral("1") << false << false;
    }
    void repeatedProductMergesOnlyWhenAsked()
    {
        QFETCH(QString, parameter);
        QFETCH(bool, checkBox);
        QFETCH(bool, merged);
        s.MergeSameProductLines = parameter;
        auto form = openSale();
        QVERIFY(form);
        auto *box = form->findChild<QCheckBox *>(QStringLiteral("MergeLines_Check"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Σύμπτηξη γραμμών σε περίπτωση εισαγωγής ίδιων προϊόντων"));
        QCOMPARE(box->isChecked(), pricing::mergeSetting(parameter));
        box->setChecked(checkBox);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Code, QStringLiteral("1001")));
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("3")));
        QVERIFY(type(form.get(), 2, VoucherLinesModel::Code, QStringLiteral("1002")));
        if (merged) {
            QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Quantity), QStringLiteral("4.00"));
            QCOMPARE(cell(form.get(), 0, VoucherLinesModel::FinalPrice), QStringLiteral("25.79"));
            QCOMPARE(rowTexts(form.get(), 2), QStringList(VoucherLinesModel::ColumnCount, QString()));
            QCOMPARE(f.productLines(s.ScratchKey), 2);
            QCOMPARE(storedLine(form->documentSession()->lines().at(0).calc.VoucherDetail_id).value(QStringLiteral("quantity")).toString(),
                     QStringLiteral("4.00"));
        } else {
            QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Quantity), QStringLiteral("3.00"));
            QCOMPARE(cell(form.get(), 2, VoucherLinesModel::Code), QStringLiteral("1002"));
            QCOMPARE(cell(form.get(), 2, VoucherLinesModel::Quantity), QStringLiteral("1.00"));
            QCOMPARE(f.productLines(s.ScratchKey), 3);
        }
        // 1002 at 5.20 + 24 %, 1001 at 8.50 + 13 %: the totals follow either way.
        QCOMPARE(text(form.get(), "FinalValue"), QStringLiteral("35.40"));
        QVERIFY(!refusalTold());
    }

    void columnRuleAppliesToTheTypedValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shownColumn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quantity with comma") << int(VoucherLinesModel::Quantity) << QStringLiteral("2,5") << int(VoucherLinesModel::Quantity)
                                             << QStringLiteral("2.50");
        QTest::newRow("quantity 0 keeps the quantity") << int(VoucherLinesModel::Quantity) << QStringLiteral("0")
                                                       << int(VoucherLinesModel::Quantity) << QStringLiteral("1.00");
        QTest::newRow("negative quantity keeps it") << int(VoucherLinesModel::Quantity) << QStringLiteral("-2")
                                                    << int(VoucherLinesModel::Quantity) << QStringLiteral("1.00");
        QTest::newRow("empty quantity keeps it") << int(VoucherLinesModel::Quantity) << QString() << int(VoucherLinesModel::Quantity)
                                                 << QStringLiteral("1.00");
        QTest::newRow("empty price is zero") << int(VoucherLinesModel::Price) << QString() << int(VoucherLinesModel::FinalPrice)
                                             << QStringLiteral("0.00");
        QTest::newRow("discount 150 becomes 0") << int(VoucherLinesModel::Discount) << QStringLiteral("150")
                                                << int(VoucherLinesModel::Discount) << QStringLiteral("0.00");
        QTest::newRow("discount -5 becomes 0") << int(VoucherLinesModel::Discount) << QStringLiteral("-5") << int(VoucherLinesModel::Discount)
                                               << QStringLiteral("0.00");
        QTest::newRow("discount 10") << int(VoucherLinesModel::Discount) << QStringLiteral("10") << int(VoucherLinesModel::NetValue)
                                     << QStringLiteral("4.68");
        QTest::newRow("line value above the current keeps it") << int(VoucherLinesModel::FinalPrice) << QStringLiteral("100")
                                                               << int(VoucherLinesModel::FinalPrice) << QStringLiteral("6.45");
        // A lower value is a net amount: stored with its VAT and calculated backward.
        QTest::newRow("lower line value goes backward") << int(VoucherLinesModel::FinalPrice) << QStringLiteral("5")
                                                        << int(VoucherLinesModel::FinalPrice) << QStringLiteral("6.20");
        QTest::newRow("empty description keeps it") << int(VoucherLinesModel::Description) << QString()
                                                    << int(VoucherLinesModel::Description) << QStringLiteral("Καφές 500g");
    }
    void columnRuleAppliesToTheTypedValue()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, shownColumn);
        QFETCH(QString, shown);
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 0, column, typed));
        QCOMPARE(cell(form.get(), 0, shownColumn), shown);
        QVERIFY(!refusalTold());
    }

    void refusedValueIsToldAndTheLineKept_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown code") << int(VoucherLinesModel::Code) << QStringLiteral("9999") << pricing::noProductFoundText();
        QTest::newRow("quantity not a number") << int(VoucherLinesModel::Quantity) << QStringLiteral("abc") << VoucherLinesModel::notANumberText();
        QTest::newRow("price not a number") << int(VoucherLinesModel::Price) << QStringLiteral("1,2,3") << VoucherLinesModel::notANumberText();
        QTest::newRow("discount not a number") << int(VoucherLinesModel::Discount) << QStringLiteral("δέκα") << VoucherLinesModel::notANumberText();
        QTest::newRow("line value not a number") << int(VoucherLinesModel::FinalPrice) << QStringLiteral("5€") << VoucherLinesModel::notANumberText();
    }
    void refusedValueIsToldAndTheLineKept()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("2")));
        const QStringList before = rowTexts(form.get(), 0);
        const qint64 detailId = form->documentSession()->lines().at(0).calc.VoucherDetail_id;
        const QVariantMap storedBefore = storedLine(detailId);
        const QString totalBefore = text(form.get(), "FinalValue");
        told.clear(); // the pricing's own notes on the product
        QVERIFY(!type(form.get(), 0, column, typed));
        QCOMPARE(told, QStringList{message});
        QCOMPARE(rowTexts(form.get(), 0), before);
        QCOMPARE(storedLine(detailId), storedBefore);
        QCOMPARE(text(form.get(), "FinalValue"), totalBefore);
        QCOMPARE(f.productLines(s.ScratchKey), 1);
    }

    void unknownCodeOnAFreeLineLeavesItFree()
    {
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(!type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("9999")));
        QCOMPARE(told, QStringList{pricing::noProductFoundText()});
        QCOMPARE(rowTexts(form.get(), 0), QStringList(VoucherLinesModel::ColumnCount, QString()));
        QCOMPARE(f.productLines(s.ScratchKey), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestEntryGrid)
#include "tdb_entry_grid.moc"
