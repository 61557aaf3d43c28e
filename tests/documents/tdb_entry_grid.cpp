// The line grid of the entry form under offscreen: a typed code fills and prices its line,
// a repeated product merges into its line when asked to, each column applies its rule to
// the typed value, and a refused value is told while the line stays as it was; Enter walks
// the line and opens the next one, a quantity re-reads the policy's tiers, and a text that
// matches several products offers the pick list.
#include "core/model/util/Messages.h"
#include "database/ProcedureRight.h"
#include "documents/model/pricing/LineEntryRules.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "core/pick/ui/TSelect_Form.h"
#include "core/pick/model/PickModel.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/entry/VoucherDetailGrid.h"
#include "documents/ui/entry/VoucherLinesModel.h"
#include "core/model/session/DataModule.h"
#include "documents/ui/launch/FormParts.h"
#include "products/ui/TProducts4Vouchers_form.h"
#include "products/ui/Tproducts_edit_form.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>

using namespace kovira;
using namespace kovira::docs;

using Cells = QList<QPair<int, int>>;

// Each slot gets a fresh fixture and session from init(), opens a form through openSale() or
// shownSale(), changes cells with type() or pressEnter(), and compares three views of the result:
// the grid's cells, the FinalValue box and the rows of VouchersDetailsTemp. Session options have
// to be set before the form opens, because the check boxes take their first state from them. Slots
// ending in _data feed rows to the test of the same name and are not run as tests themselves.
class TestEntryGrid : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // Shared by the test and the form under it; init() replaces it, so an option switched on by
    // one test or data row does not reach the next.
    Session s;
    // Texts the form told instead of showing them in a box. Notes from the pricing land here as
    // well as refusals, so a test that compares the whole list has to clear it first or type
    // nothing that leaves a note.
    QStringList told;

    // A new sales document with the code "ΤΔΑ" (retail prices) chosen.
    std::unique_ptr<TVouchers_Create_form> openSale()
    {
        // The form's questions and messages are replaced right after construction, before
        // FormInitClick() can ask anything. A real modal box would stop the test, since nobody is
        // there to answer it; both questions are answered yes and the messages are collected in
        // told.
        auto form = std::make_unique<TVouchers_Create_form>(f.db(), s);
        form->askRecoverLines = [] { return true; };
        form->askDiscard = [] { return true; };
        form->tell = [this](const QString &text, bool) { told << text; };
        // State and customer type go in before FormInitClick(), which starts the form from them.
        // Setting them afterwards would leave a form started with other values.
        form->VoucherFormState = StateNew;
        form->VoucherCustomer_Type = 1;
        form->FormInitClick();
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        // A missing combo box and a missing text both give -1. Index 0 is turned down too, so the
        // code has to stand below the first entry; the caller sees a null pointer and fails its
        // QVERIFY(form).
        const int i = code ? code->findText(QStringLiteral("ΤΔΑ")) : -1;
        if (i <= 0)
            return nullptr;
        // Qt emits activated() only when a user picks an entry, not on setCurrentIndex(). The
        // signal is therefore sent by hand, so that whatever the form connects to it runs as it
        // would after a real choice.
        code->setCurrentIndex(i);
        emit code->activated(i);
        return form;
    }

    // Finds the grid by its object name; renaming the widget gives null here, and nearly every
    // test goes through this lookup.
    static QTableView *grid(TVouchers_Create_form *form) { return form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid")); }

    // Writes straight into the model with the edit role, as an editor's commit would, without
    // needing focus or a visible window. The returned value is the model's own verdict: true also
    // covers input that was accepted but left the cell as it was (quantity "0"), false means
    // refused, locked or cancelled.
    static bool type(TVouchers_Create_form *form, int row, int column, const QString &text)
    {
        QAbstractItemModel *m = grid(form)->model();
        return m->setData(m->index(row, column), text, Qt::EditRole);
    }

    // Reads the display text, so numbers come back formatted with two decimals and a point
    // ("5.20"), and a cell without data comes back as an empty string.
    static QString cell(TVouchers_Create_form *form, int row, int column)
    {
        return grid(form)->model()->index(row, column).data().toString();
    }

    // Covers the visible columns only, 0 up to VisibleColumnCount. The hidden ones, such as the
    // second discount or the comments, need their own cell() call. A free line gives a list of
    // empty strings, which is how the tests recognise one.
    static QStringList rowTexts(TVouchers_Create_form *form, int row)
    {
        QStringList out;
        for (int c = 0; c < VoucherLinesModel::VisibleColumnCount; ++c)
            out << cell(form, row, c);
        return out;
    }

    // Reads the scratch row from the database rather than the model, so a change that was shown
    // but not written is caught. An id without a row gives an empty map, whose values compare as 0
    // or an empty string.
    QVariantMap storedLine(qint64 detailId)
    {
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice,"
                                                  " voucherdetail_discountpercentage, voucherdetail_finalPrice FROM VouchersDetailsTemp"
                                                  " WHERE VoucherDetail_id = :id"),
                                   {{QStringLiteral("id"), detailId}});
        QVariantMap out;
        if (q.next()) {
            // The product stays a number, to compare with the fixture's ids; the amounts become
            // texts with two decimals, so that they compare directly with cell texts whatever type
            // the driver returned.
            out.insert(QStringLiteral("product"), q.value(0).toLongLong());
            out.insert(QStringLiteral("quantity"), Money::fromVariant(q.value(1)).toString(2));
            out.insert(QStringLiteral("price"), Money::fromVariant(q.value(2)).toString(2));
            out.insert(QStringLiteral("discount"), Money::fromVariant(q.value(3)).toString(2));
            out.insert(QStringLiteral("final"), Money::fromVariant(q.value(4)).toString(2));
        }
        // The query is used through a reference and is not owned here, so its result is released
        // before returning rather than left open for the statements that follow.
        q.finish();
        return out;
    }

    // The pricing may note things about a product; a refusal is one of these two texts.
    bool refusalTold() const
    {
        return told.contains(pricing::noProductFoundText()) || told.contains(VoucherLinesModel::notANumberText());
    }

    // Box texts use the decimal comma ("6,45") while the grid's cells use the point ("6.45"), so
    // the same amount is written differently in the expectations. The name must belong to a line
    // edit of the form.
    static QString text(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }

    // Presses Enter in the open cell editor (or on the grid) and returns where the focus went.
    static QPair<int, int> pressEnter(TVouchers_Create_form *form, const QString &typed = QString(), bool type = false)
    {
        // The editor is looked up at the current index on every call, since each Enter moves that
        // index. The flag decides whether the text is replaced: an empty string alone could not
        // tell "type nothing" from "empty the cell". Without an open editor the key goes to the
        // grid itself.
        QTableView *g = grid(form);
        QWidget *editor = g->indexWidget(g->currentIndex());
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && type)
            line->setText(typed);
        QTest::keyClick(editor ? editor : g, Qt::Key_Return);
        // The position is read after the key has been handled, so it is where the walk ended up,
        // not where it started.
        return {g->currentIndex().row(), g->currentIndex().column()};
    }

    // The variant of openSale() for tests about keys and focus, which need a visible window and a
    // current cell. With editFirstCell false this helper opens no editor, leaving that to the
    // form's own handling of the current cell.
    std::unique_ptr<TVouchers_Create_form> shownSale(bool editFirstCell = true)
    {
        auto form = openSale();
        if (!form)
            return nullptr;
        form->show();
        // Focus comes before the current cell, and the current cell before edit(), because the
        // editor is opened on whatever index is current at that moment.
        grid(form.get())->setFocus();
        grid(form.get())->setCurrentIndex(grid(form.get())->model()->index(0, 0));
        if (editFirstCell)
            grid(form.get())->edit(grid(form.get())->currentIndex());
        return form;
    }

    // Group "Χονδρική" with policy tiers 1 → 2 %, 10 → 5 %, 50 → 9 % on the category of
    // products 1002 and 1003, the customer in it, and policies on for the sales code.
    void tieredPolicy()
    {
        // Short form for inserts that end in RETURNING: the new group and policy ids are needed by
        // the statements below.
        auto id = [&](const QString &sql, const Binds &b) { return test::insertId(f.db(), sql, b); };
        const qint64 group = id(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Χονδρική')"
                                               " RETURNING CustomerGroup_id"),
                                {{QStringLiteral("c"), f.a.company}});
        // Three links have to hold together before a discount can apply: the customer belongs to
        // the group, the voucher code has policies switched on, and the policy names the product's
        // category. These updates touch the database only, so a form that is already open has to
        // load its codes and customer again.
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_CustomerGroup_id = :g WHERE Customer_id = :id"),
                    {{QStringLiteral("g"), group}, {QStringLiteral("id"), f.customer}});
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_BPs = 1 WHERE vouchercode_id = :id"), {{QStringLiteral("id"), f.salesCode}});
        const qint64 bp = id(QStringLiteral("INSERT INTO BPs (BP_title, BP_ProductCategory_id) VALUES ('Γενικά', :cat) RETURNING BP_id"),
                             {{QStringLiteral("cat"), f.category24}});
        // The tiers go in as 10, 1, 50 on purpose of neither order: taking the first row inserted
        // would give 5 % for a quantity of 60, and taking the last would give 9 % for 5, so the
        // tests pass only when the tier is chosen by its minimum quantity.
        for (const auto &[min, d] : QList<std::pair<int, int>>{{10, 5}, {1, 2}, {50, 9}})
            f.db().exec(QStringLiteral("INSERT INTO BpsDiscounts (BPDiscount_BP_id, BPDiscount_CustomerGroup_id, BPDiscount_MinQuantity,"
                                       " BPDiscount_discount, BPDiscount_PriceType) VALUES (:bp, :g, :m, :d, 0)"),
                        {{QStringLiteral("bp"), bp}, {QStringLiteral("g"), group}, {QStringLiteral("m"), min}, {QStringLiteral("d"), d}});
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so rows
    // cannot see each other's documents.
    void init()
    {
        f.setUp();
        // The session is emptied before fill() puts the fixture's user, company and keys in; the
        // other way round the assignment would wipe what fill() had set.
        s = Session();
        f.fill(s);
        told.clear();
        // This switch is static and outlives a test, so it is put back to a known state before
        // each run.
        EntryFormLock::setLaunchersEnabled(true);
    }

    // The same product is reached by its code and by its barcode, and Dot2Comma must make no
    // difference to a code that holds no separator. All three rows share one expected line.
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
        // Set before openSale(), so the form starts with the option already in place.
        s.Dot2Comma = dot2Comma;
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, typed));
        // The nine visible cells after one code: quantity starts at 1.00 and the price at 5.20
        // without discount. VAT of 24 % on 5.20 is 1.248, shown as 1.25, and the line comes to
        // 6.45.
        QCOMPARE(rowTexts(form.get(), 0), (QStringList{QStringLiteral("1002"), QStringLiteral("Καφές 500g"), QStringLiteral("1"),
                                                        QStringLiteral("1.00"), QStringLiteral("5.20"), QStringLiteral("0.00"),
                                                        QStringLiteral("5.20"), QStringLiteral("1.25"), QStringLiteral("6.45")}));
        QCOMPARE(text(form.get(), "FinalValue"), QStringLiteral("6,45"));
        // The line's scratch id comes from the session's calculation record; it ties the first
        // grid row to its database row, so the two can be compared.
        const QVariantMap stored = storedLine(form->documentSession()->lines().at(0).calc.VoucherDetail_id);
        QCOMPARE(stored.value(QStringLiteral("product")).toLongLong(), f.p2);
        QCOMPARE(stored.value(QStringLiteral("final")).toString(), QStringLiteral("6.45"));
        QVERIFY(!refusalTold());
    }

    // The parameter only sets the check box's first state; the box decides what happens. The last
    // two rows separate the two by setting them against each other: "0" with the box checked
    // merges, "1" with it unchecked does not.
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
        // The expected first state of the box is worked out separately from the raw parameter text
        // by pricing::mergeSetting, so the session value and the pricing rule have to read "0" and
        // "1" alike.
        s.MergeSameProductLines = switchIsOn(parameter);
        auto form = openSale();
        QVERIFY(form);
        auto *box = form->findChild<QCheckBox *>(QStringLiteral("MergeLines_Check"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Σύμπτηξη γραμμών σε περίπτωση εισαγωγής ίδιων προϊόντων"));
        QCOMPARE(box->isChecked(), pricing::mergeSetting(parameter));
        box->setChecked(checkBox);
        // Product 1001 sits between the two entries of 1002, so a merge has to search all the
        // lines and not just the one above. Quantity 3 on the first line makes a sum (3 + 1 = 4)
        // distinguishable from a line that was merely filled again with 1.
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Code, QStringLiteral("1001")));
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("3")));
        QVERIFY(type(form.get(), 2, VoucherLinesModel::Code, QStringLiteral("1002")));
        if (merged) {
            // The new entry adds its quantity of 1 to the existing 3. 4 × 5.20 is 20.80, and 24 %
            // VAT brings it to 25.792, shown as 25.79. The row where the code was typed must stay
            // free, leaving two product lines.
            QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Quantity), QStringLiteral("4.00"));
            QCOMPARE(cell(form.get(), 0, VoucherLinesModel::FinalPrice), QStringLiteral("25.79"));
            QCOMPARE(rowTexts(form.get(), 2), QStringList(VoucherLinesModel::VisibleColumnCount, QString()));
            QCOMPARE(f.productLines(s.ScratchKey), 2);
            QCOMPARE(storedLine(form->documentSession()->lines().at(0).calc.VoucherDetail_id).value(QStringLiteral("quantity")).toString(),
                     QStringLiteral("4.00"));
        } else {
            // Without a merge the first line keeps its 3 and the third row becomes a line of its
            // own. 19.34 + 9.61 + 6.45 gives 35.40, the same total as 25.79 + 9.61 with the merge.
            QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Quantity), QStringLiteral("3.00"));
            QCOMPARE(cell(form.get(), 2, VoucherLinesModel::Code), QStringLiteral("1002"));
            QCOMPARE(cell(form.get(), 2, VoucherLinesModel::Quantity), QStringLiteral("1.00"));
            QCOMPARE(f.productLines(s.ScratchKey), 3);
        }
        // 1002 at 5.20 + 24 %, 1001 at 8.50 + 13 %: the totals follow either way.
        QCOMPARE(text(form.get(), "FinalValue"), QStringLiteral("35,40"));
        QVERIFY(!refusalTold());
    }

    // None of these values is refused: each is either taken, changed or quietly ignored, and
    // setData() returns true in every row. The shown column may differ from the typed one, as when
    // a discount is checked through the net value it produces.
    void columnRuleAppliesToTheTypedValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shownColumn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quantity with comma") << int(VoucherLinesModel::Quantity) << QStringLiteral("2,5") << int(VoucherLinesModel::Quantity)
                                             << QStringLiteral("2.50");
        // A quantity of 0, a negative one and an empty one all leave the quantity at 1.00. An
        // empty price behaves differently: it counts as zero and takes the line value down to
        // 0.00.
        QTest::newRow("quantity 0 keeps the quantity") << int(VoucherLinesModel::Quantity) << QStringLiteral("0")
                                                       << int(VoucherLinesModel::Quantity) << QStringLiteral("1.00");
        QTest::newRow("negative quantity keeps it") << int(VoucherLinesModel::Quantity) << QStringLiteral("-2")
                                                    << int(VoucherLinesModel::Quantity) << QStringLiteral("1.00");
        QTest::newRow("empty quantity keeps it") << int(VoucherLinesModel::Quantity) << QString() << int(VoucherLinesModel::Quantity)
                                                 << QStringLiteral("1.00");
        QTest::newRow("empty price is zero") << int(VoucherLinesModel::Price) << QString() << int(VoucherLinesModel::FinalPrice)
                                             << QStringLiteral("0.00");
        // A discount outside the percentage range becomes 0 on either side; it is not cut to the
        // nearest limit, so 150 does not turn into 100.
        QTest::newRow("discount 150 becomes 0") << int(VoucherLinesModel::Discount) << QStringLiteral("150")
                                                << int(VoucherLinesModel::Discount) << QStringLiteral("0.00");
        QTest::newRow("discount -5 becomes 0") << int(VoucherLinesModel::Discount) << QStringLiteral("-5") << int(VoucherLinesModel::Discount)
                                               << QStringLiteral("0.00");
        // 5.20 less 10 % is 4.68.
        QTest::newRow("discount 10") << int(VoucherLinesModel::Discount) << QStringLiteral("10") << int(VoucherLinesModel::NetValue)
                                     << QStringLiteral("4.68");
        // The line starts at 6.45 with its VAT, so 100 is above it and ignored. The next row types
        // 5, which is below: 5 taken as net plus 24 % gives 6.20, so the cell shows more than was
        // typed.
        QTest::newRow("line value above the current keeps it") << int(VoucherLinesModel::FinalPrice) << QStringLiteral("100")
                                                               << int(VoucherLinesModel::FinalPrice) << QStringLiteral("6.45");
        // A lower value is a net amount: stored with its VAT and calculated backward.
        QTest::newRow("lower line value goes backward") << int(VoucherLinesModel::FinalPrice) << QStringLiteral("5")
                                                        << int(VoucherLinesModel::FinalPrice) << QStringLiteral("6.20");
        QTest::newRow("empty description keeps it") << int(VoucherLinesModel::Description) << QString()
                                                    << int(VoucherLinesModel::Description) << QStringLiteral("Καφές 500g");
    }
    // Starts from product 1002 at quantity 1, the base of every expected number above, and ends by
    // making sure that no refusal was told, since an ignored value is not an error to the user.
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

    // Texts that are no number at all, in contrast to the odd but numeric values of the previous
    // test. "1,2,3" has two commas and is refused, while "2,5" there is a valid quantity.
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
    // Takes a snapshot of the cells, the stored row and the total, types the bad value, and
    // compares all three. A refusal that had already written part of the change would show in at
    // least one of them.
    void refusedValueIsToldAndTheLineKept()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        // Quantity 2 moves the line away from its defaults, so a refusal that filled the product
        // again with quantity 1 would not pass as unchanged.
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("2")));
        const QStringList before = rowTexts(form.get(), 0);
        const qint64 detailId = form->documentSession()->lines().at(0).calc.VoucherDetail_id;
        const QVariantMap storedBefore = storedLine(detailId);
        const QString totalBefore = text(form.get(), "FinalValue");
        // The comparison below expects exactly one message, so the notes left by filling the line
        // have to go first.
        told.clear(); // the pricing's own notes on the product
        QVERIFY(!type(form.get(), 0, column, typed));
        QCOMPARE(told, QStringList{message});
        QCOMPARE(rowTexts(form.get(), 0), before);
        QCOMPARE(storedLine(detailId), storedBefore);
        QCOMPARE(text(form.get(), "FinalValue"), totalBefore);
        QCOMPARE(f.productLines(s.ScratchKey), 1);
    }

    // In the cell walk, columns 6 and 7 are passed over: from the discount (5) Enter goes to the
    // line value (8), then to the code of the next row. Both walks end with the same position
    // twice, because Enter on the empty code of a free line stays there.
    void enterWalksTheLineAndOpensTheNext_data()
    {
        QTest::addColumn<bool>("goToNextLine");
        QTest::addColumn<Cells>("walk"); // after the code, then after each Enter
        QTest::newRow("next cell") << false
                                   << Cells{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 8}, {1, 0}, {1, 0}};
        QTest::newRow("Αλλαγή Γραμμής") << true << Cells{{1, 0}, {2, 0}, {2, 0}};
    }
    // The first Enter commits a typed code. With the line option on, a second code is typed into
    // the new row. The remaining presses are bare Enters, until as many positions are seen as the
    // row expects: seven of them in the cell walk, one in the line walk.
    void enterWalksTheLineAndOpensTheNext()
    {
        QFETCH(bool, goToNextLine);
        QFETCH(Cells, walk);
        s.GoToNextLineOnEnter = goToNextLine;
        auto form = shownSale();
        QVERIFY(form);
        auto *box = form->findChild<QCheckBox *>(QStringLiteral("GoToNextLineOnEnter_Check"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Αλλαγή Γραμμής"));
        QCOMPARE(box->isChecked(), goToNextLine);
        Cells seen;
        seen << pressEnter(form.get(), QStringLiteral("1002"), true);
        if (goToNextLine)
            seen << pressEnter(form.get(), QStringLiteral("1001"), true);
        while (seen.size() < walk.size())
            seen << pressEnter(form.get());
        QCOMPARE(seen, walk);
        // Nothing but the typed codes changed the lines; a free line cannot be skipped.
        QCOMPARE(f.productLines(s.ScratchKey), goToNextLine ? 2 : 1);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Quantity), QStringLiteral("1.00"));
        QVERIFY(!refusalTold());
    }

    // The box is read at each Enter and not just when the form starts. Switched on in cell (0,1),
    // the next Enter jumps to (1,0); switched off again, the code typed there leads to (1,1), the
    // next cell of the same line.
    void optionBoxSwitchesTheEnterWalk()
    {
        auto form = shownSale();
        QVERIFY(form);
        auto *box = form->findChild<QCheckBox *>(QStringLiteral("GoToNextLineOnEnter_Check"));
        QVERIFY(!box->isChecked());
        QCOMPARE(pressEnter(form.get(), QStringLiteral("1002"), true), (QPair<int, int>{0, 1}));
        box->setChecked(true);
        QCOMPARE(pressEnter(form.get()), (QPair<int, int>{1, 0}));
        box->setChecked(false);
        QCOMPARE(pressEnter(form.get(), QStringLiteral("1003"), true), (QPair<int, int>{1, 1}));
    }

    // The grid has more rows than the document has lines. A click at row 7 without products lands
    // on row 0, and a click at row 9 with two products lands on row 2, the first free one. A click
    // on an existing line keeps its row but moves to the code column.
    void focusNeverGoesBelowTheFirstFreeLine_data()
    {
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<int>("clickedColumn");
        QTest::addColumn<int>("focusRow");
        QTest::newRow("far below, no product yet") << 0 << 7 << 3 << 0;
        QTest::newRow("far below two lines") << 2 << 9 << 0 << 2;
        QTest::newRow("a product line: its code") << 2 << 1 << 4 << 1;
    }
    void focusNeverGoesBelowTheFirstFreeLine()
    {
        QFETCH(int, products);
        QFETCH(int, clickedRow);
        QFETCH(int, clickedColumn);
        QFETCH(int, focusRow);
        // No editor is opened by the helper here, so the editor found at the end was opened by the
        // form after the move.
        auto form = shownSale(false);
        QVERIFY(form);
        for (int i = 0; i < products; ++i)
            QVERIFY(type(form.get(), i, VoucherLinesModel::Code, i == 0 ? QStringLiteral("1002") : QStringLiteral("1001")));
        QTableView *g = grid(form.get());
        // Setting the current index stands in for the mouse click; the form's correction has to be
        // finished when the call returns, since the position is read on the next line.
        g->setCurrentIndex(g->model()->index(clickedRow, clickedColumn));
        QCOMPARE(g->currentIndex().row(), focusRow);
        QCOMPARE(g->currentIndex().column(), int(VoucherLinesModel::Code));
        QVERIFY(g->indexWidget(g->currentIndex())); // the code cell in edit
    }

    // Each net value is quantity × 5.20 less the tier's discount: 5 gives 26.00 less 2 %, 25.48;
    // 25 gives 130.00 less 5 %, 123.50; 60 gives 312.00 less 9 %, 283.92.
    void quantityReadsThePolicyTiersAgain_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("netValue");
        QTest::newRow("5: tier 1") << QStringLiteral("5") << QStringLiteral("2.00") << QStringLiteral("25.48");
        QTest::newRow("25: tier 10") << QStringLiteral("25") << QStringLiteral("5.00") << QStringLiteral("123.50");
        QTest::newRow("60: tier 50") << QStringLiteral("60") << QStringLiteral("9.00") << QStringLiteral("283.92");
    }
    // Follows one line through three quantities: 1 on filling, the row's own, then back to 2. The
    // discount has to follow the quantity in both directions, in the cell and in the stored row.
    void quantityReadsThePolicyTiersAgain()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, discount);
        QFETCH(QString, netValue);
        // The policy goes into the database before the form opens, and the customer is set before
        // the code is typed. The product's first pricing needs both to find the 2 % tier for
        // quantity 1.
        tieredPolicy();
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(form->documentSession()->setCustomerById(f.customer));
        form->SetCustomersValues();
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Discount), QStringLiteral("2.00")); // quantity 1
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, quantity));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Discount), discount);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::NetValue), netValue);
        QCOMPARE(storedLine(form->documentSession()->lines().at(0).calc.VoucherDetail_id).value(QStringLiteral("discount")).toString(), discount);
        // The re-pricing is told without a modal box: no tray here, so the status text.
        auto *notice = form->findChild<QLabel *>(QStringLiteral("Balloon_lbl"));
        QVERIFY(notice);
        // value() gives an empty string past the end, so a notice with fewer lines fails the
        // comparison instead of stopping the run.
        const QStringList noticeLines = notice->text().split(QLatin1Char('\n'));
        QCOMPARE(noticeLines.value(0), QStringLiteral("1002  Τιμολογιακή πολιτική"));
        QCOMPARE(noticeLines.value(1), QStringLiteral("Χρησιμοποιήθηκε τιμολογιακή πολιτική / συμφωνία"));
        // The notice writes the percentage in the Greek format, so "2.00" from the data row is
        // turned into "2,00" before comparing.
        QVERIFY2(noticeLines.value(3).startsWith(QStringLiteral("Έκπτωση γραμμής : ") + QLocale(QLocale::Greek, QLocale::Greece).toString(discount.toDouble(), 'f', 2) + QStringLiteral("%")),
                 qPrintable(notice->text()));
        QVERIFY(!told.contains(noticeLines.value(0))); // not a message box
        // Back to a low quantity: the lower tier again.
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("2")));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Discount), QStringLiteral("2.00"));
    }

    // A prefilled document (state 6) takes the price policies on every line when the form
    // starts; the other copied states keep the lines' own discounts.
    void prefilledDocumentTakesThePoliciesOnEveryLine_data()
    {
        // The two lines get different tiers, 5 % for quantity 25 and 9 % for 60, so applying the
        // policy to the first line alone, or one discount to both, would fail. State 4 keeps the
        // 0.00 both lines were typed with.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("prefilled") << 6 << QStringLiteral("5.00") << QStringLiteral("9.00");
        QTest::newRow("new from another") << 4 << QStringLiteral("0.00") << QStringLiteral("0.00");
    }
    // Runs the form's start twice on the same document: first as a new one to get lines without
    // discount, then in the state under test with a policy in place.
    void prefilledDocumentTakesThePoliciesOnEveryLine()
    {
        QFETCH(int, state);
        QFETCH(QString, first);
        QFETCH(QString, second);
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(form->documentSession()->setCustomerById(f.customer));
        form->SetCustomersValues();
        // The lines as a launcher copies them: typed before any policy existed.
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("25")));
        // The same product goes on two lines, which works because merging is off in this session;
        // with it on, the second entry would raise the first line's quantity instead.
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Quantity, QStringLiteral("60")));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Discount), QStringLiteral("0.00"));
        tieredPolicy();
        // The policy setup changed the voucher code and the customer behind the open session's
        // back. Codes are loaded again, then the code and the customer are chosen again, so the
        // second start works with the changed records.
        form->documentSession()->loadCodes();
        QVERIFY(form->documentSession()->selectCodeById(f.salesCode));
        QVERIFY(form->documentSession()->setCustomerById(f.customer));
        form->VoucherFormState = state;
        form->FormInitClick();
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Discount), first);
        QCOMPARE(cell(form.get(), 1, VoucherLinesModel::Discount), second);
        QCOMPARE(storedLine(form->documentSession()->lines().at(1).calc.VoucherDetail_id).value(QStringLiteral("discount")).toString(), second);
    }

    void salesQuantityAsksForTheStockWarnings()
    {
        auto form = openSale();
        QVERIFY(form);
        QStringList asked;
        // Replaces the stock check and writes down its arguments as product/storage/quantity. No
        // warning can appear in this test; only the question itself is examined.
        form->checkFreeQuantity = [&](qint64 p, qint64 st, double q) { asked << QStringLiteral("%1/%2/%3").arg(p).arg(st).arg(q); };
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("7")));
        // The check is asked twice: once with 1 when the code fills the line and once with 7 when
        // the quantity is typed. The quantity passed is the line's new value, not the difference
        // of 6.
        QCOMPARE(asked, (QStringList{QStringLiteral("%1/%2/1").arg(f.p2).arg(f.a.storage1), QStringLiteral("%1/%2/7").arg(f.p2).arg(f.a.storage1)}));
    }

    // Without a stand-in the line asks the program's own check: a level for the storage that
    // the quantity takes the stock below warns in the system box.
    void salesQuantityWarnsThroughTheStorageLevels()
    {
        // The handler below captures nothing, so the list has to be static for it to be reachable.
        // Being static it outlives the test, hence the clear().
        static QStringList boxes;
        boxes.clear();
        // The handler is global to the process; the previous one is returned here and put back
        // once the input is done. Returning 1 answers the box at once.
        const MessageBoxHandler before = setMessageBoxHandler(
            [](const QString &caption, const QString &, const QString &small, bool, bool, bool, const QString &) {
                boxes << caption + u'|' + small;
                return 1;
            });
        // Only the reorder check is on, so the expected warning cannot come from one of the other
        // two.
        s.FullQuantityCheck = false;
        s.OrderQuantityCheck = true;
        s.SecurityQuantityCheck = false;
        // The reorder limit is 5. The warning gives -7 as the new balance after a quantity of 7,
        // so the sum starts from a stock of 0, and -7 is below the limit.
        f.db().exec(QStringLiteral("INSERT INTO ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id, ProductLimit_OrderLimit,"
                                   " ProductLimit_SecurityLimit) VALUES (:p, :s, 5, 0)"),
                    {{QStringLiteral("p"), f.p2}, {QStringLiteral("s"), f.a.storage1}});
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("7")));
        // Restored before the final check, because QVERIFY2 leaves the function when it fails and
        // would leave the handler in place for later tests.
        setMessageBoxHandler(before);
        s.OrderQuantityCheck = false;
        // Looks for the warning among all the boxes instead of expecting a single one, since
        // filling the line with quantity 1 runs the check as well.
        QVERIFY2(boxes.contains(QStringLiteral(" Έλεγχος Ορίου Αναπαραγγελίας|Όριο Αναπαραγγελίας: 5  Νέο Υπόλοιπο: -7")), qPrintable(boxes.join(u'\n')));
    }

    // "100" matches several codes and opens the list, while "1003" matches one product and opens
    // nothing. After a cancel the code cell still shows the typed "100", but the line has no
    // description and does not count as a product line.
    void severalMatchesOfferThePickList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // the code chosen in the list; empty: cancelled
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("code");   // shown in the code cell afterwards
        QTest::addColumn<QString>("description");
        QTest::newRow("several, one picked") << QStringLiteral("100") << QStringLiteral("1003") << 1 << QStringLiteral("1003")
                                             << QStringLiteral("Χαρτί A4");
        QTest::newRow("several, cancelled") << QStringLiteral("100") << QString() << 1 << QStringLiteral("100") << QString();
        QTest::newRow("title prefix, several") << QStringLiteral("*α*") << QStringLiteral("1001") << 1 << QStringLiteral("1001")
                                               << QStringLiteral("Λάδι 1lt");
        QTest::newRow("one match fills at once") << QStringLiteral("1003") << QString() << 0 << QStringLiteral("1003") << QStringLiteral("Χαρτί A4");
    }
    void severalMatchesOfferThePickList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(int, dialogs);
        QFETCH(QString, code);
        QFETCH(QString, description);
        s.Program_ID = 1;
        auto form = openSale();
        QVERIFY(form);
        QStringList messages;
        // The driver has to exist before the code is typed: the pick list is modal, so type() does
        // not return until something has answered it.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *pick = qobject_cast<TSelect_Form *>(w)) {
                // Searches the list for the expected code. An empty picked text matches no row,
                // which leaves -1 and leads to the cancel button; a code missing from the list
                // also ends as a cancel and then fails on the description.
                int row = -1;
                for (int r = 0; r < pick->dataset()->rowCount(); ++r)
                    if (pick->dataset()->fieldValue(r, QStringLiteral("product_code")).toString() == picked)
                        row = r;
                if (row >= 0) {
                    pick->grid()->setFocusedRow(row);
                    test::ModalDriver::click(pick, QStringLiteral("btn_select"));
                } else {
                    test::ModalDriver::click(pick, QStringLiteral("cxButton1"));
                }
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                // Message boxes are accepted so the run can go on, but their texts are kept and
                // the list must be empty at the end. Any other window is closed for the same
                // reason.
                messages << box->text();
                box->accept();
            } else {
                w->close();
            }
        });
        const bool filled = type(form.get(), 0, VoucherLinesModel::Code, typed);
        QCOMPARE(driver.seen(), dialogs);
        QCOMPARE(messages, QStringList());
        // An empty expected description marks the cancelled row: there setData() has to return
        // false and no product line may exist.
        QCOMPARE(filled, !description.isEmpty());
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Code), code);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Description), description);
        QCOMPARE(f.productLines(s.ScratchKey), description.isEmpty() ? 0 : 1);
        QVERIFY(!refusalTold()); // a cancelled pick is no refusal
    }

    void measureIsStoredWithoutRecalculation()
    {
        // The measure is inserted before the form opens, so that it is on the form's list; a
        // measure that is not on the list is refused, as the end of the test shows.
        const qint64 kilo = test::insertId(f.db(), QStringLiteral("INSERT INTO Measures (measure_Company_ID, measure_title) VALUES (:c, 'Κιλά')"
                                                                  " RETURNING measure_id"),
                                           {{QStringLiteral("c"), f.a.company}});
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        const QString total = text(form.get(), "FinalValue");
        QAbstractItemModel *m = grid(form.get())->model();
        // The cell takes the measure's id and shows its title. The total is compared before and
        // after, since a measure has no part in the price.
        QVERIFY(m->setData(m->index(0, VoucherLinesModel::Measure), kilo, Qt::EditRole));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Measure), QStringLiteral("Κιλά"));
        // count() here fetches one integer, the stored measure id, rather than counting rows.
        QCOMPARE(f.count(QStringLiteral("SELECT voucherdetail_measures_id FROM VouchersDetailsTemp WHERE VoucherDetail_id = :id"),
                         {{QStringLiteral("id"), form->documentSession()->lines().at(0).calc.VoucherDetail_id}}),
                 int(kilo));
        QCOMPARE(text(form.get(), "FinalValue"), total);
        // A measure not on the list is not taken.
        QVERIFY(!m->setData(m->index(0, VoucherLinesModel::Measure), kilo + 100, Qt::EditRole));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Measure), QStringLiteral("Κιλά"));
    }

    // Quantity 2 at 5.20 gives 10.40 net. With the column open, a second discount of 10 % brings
    // it to 9.36; locked, the typed value changes nothing.
    void secondDiscountColumn_data()
    {
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("netValue");
        QTest::newRow("locked") << false << QStringLiteral("10.40");
        QTest::newRow("unlocked: 10 % of the net") << true << QStringLiteral("9.36");
    }
    void secondDiscountColumn()
    {
        QFETCH(bool, unlocked);
        QFETCH(QString, netValue);
        auto form = openSale();
        QVERIFY(form);
        auto *model = qobject_cast<VoucherLinesModel *>(grid(form.get())->model());
        QVERIFY(grid(form.get())->isColumnHidden(VoucherLinesModel::Discount1));
        QCOMPARE(model->headerData(VoucherLinesModel::Discount1, Qt::Horizontal).toString(), QStringLiteral("Έκπτ.1 %"));
        // The lock belongs to the model, not to the column's visibility: the column stays hidden
        // in both rows, yet the unlocked one accepts the value.
        model->discount1ReadOnly = !unlocked;
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Quantity, QStringLiteral("2")));
        // The return value of setData() is itself part of the check: false while locked, true when
        // open.
        QCOMPARE(type(form.get(), 0, VoucherLinesModel::Discount1, QStringLiteral("10")), unlocked);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::NetValue), netValue);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Discount1), unlocked ? QStringLiteral("10.00") : QStringLiteral("0.00"));
    }

    // Three lines, two of them 1002 with quantities 1 and 2, are joined by the menu action rather
    // than during typing. Merging while typing is off here, otherwise the third code would never
    // get a line of its own.
    void duplicateLinesBecomeOne()
    {
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Code, QStringLiteral("1001")));
        QVERIFY(type(form.get(), 2, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 2, VoucherLinesModel::Quantity, QStringLiteral("2")));
        // Prices 9 and 1 are typed over the list prices to show that the action prices the lines
        // again: afterwards 5.20 and 8.50 are back, even on the 1001 line that had no duplicate.
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Price, QStringLiteral("9")));
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Price, QStringLiteral("1")));
        QAction *merge = form->lineMenu()->findChild<QAction *>(QStringLiteral("Voucher_NoDupsDetailsTemp"), Qt::FindChildrenRecursively);
        QVERIFY(merge && merge->isEnabled());
        merge->trigger();
        QCOMPARE(f.productLines(s.ScratchKey), 2);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Code), QStringLiteral("1002"));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Quantity), QStringLiteral("3.00"));
        // Every line takes the code's price level again, and the totals follow.
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Price), QStringLiteral("5.20"));
        QCOMPARE(cell(form.get(), 1, VoucherLinesModel::Price), QStringLiteral("8.50"));
        // 3 × 5.20 is 15.60, with 24 % VAT 19.34; together with 9.61 for 1001 the total is 28.95.
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::FinalPrice), QStringLiteral("19.34"));
        QCOMPARE(text(form.get(), "FinalValue"), QStringLiteral("28,95"));
        QCOMPARE(storedLine(form->documentSession()->lines().at(0).calc.VoucherDetail_id).value(QStringLiteral("price")).toString(),
                 QStringLiteral("5.20"));
        QCOMPARE(cell(form.get(), 1, VoucherLinesModel::Code), QStringLiteral("1001"));
        // LastDetailRecord counts from 1 and points at the first free line: two product lines give
        // 3.
        QCOMPARE(form->LastDetailRecord, 3);
    }

    // The hidden columns the user may show: hidden at first, each with the line's value as
    // the product filled it and the same once the lines are read again (one read of the
    // lines with the lot and the product); only the line's own choices take input.
    void hiddenColumnsShowTheLine_data()
    {
        // The captions and texts are those of product 1002. Editable is true for the VAT state,
        // the comments and the exclusion article; the quantity, barcode, policy and purchase price
        // columns only show what the program worked out or read.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("shown");
        QTest::newRow("VAT state") << int(VoucherLinesModel::VatState) << QStringLiteral("Φ.Π.Α.") << true << QStringLiteral("ΦΠΑ 24%");
        QTest::newRow("comments") << int(VoucherLinesModel::Comments) << QStringLiteral("Σχόλια") << true << QString();
        QTest::newRow("invoiced quantity") << int(VoucherLinesModel::ConvertedQ) << QStringLiteral("Τιμολ.Ποσότητα") << false << QStringLiteral("0.00");
        QTest::newRow("barcode") << int(VoucherLinesModel::Barcode) << QStringLiteral("Barcode") << false << QStringLiteral("520001002");
        QTest::newRow("price policy") << int(VoucherLinesModel::BpUsed) << QStringLiteral("Τιμ.Πολιτική") << false << QString();
        QTest::newRow("last purchase price") << int(VoucherLinesModel::PriceLastBuy) << QStringLiteral("Τελ. Τιμή Αγοράς") << false
                                             << QStringLiteral("3.10");
        QTest::newRow("VAT exclusion article") << int(VoucherLinesModel::VatExclude) << QStringLiteral("Άρθρο ΦΠΑ") << true << QString();
    }
    void hiddenColumnsShowTheLine()
    {
        QFETCH(int, column);
        QFETCH(QString, caption);
        QFETCH(bool, editable);
        QFETCH(QString, shown);
        auto form = openSale();
        QVERIFY(form);
        QAbstractItemModel *m = grid(form.get())->model();
        QVERIFY(grid(form.get())->isColumnHidden(column));
        QCOMPARE(m->headerData(column, Qt::Horizontal).toString(), caption);
        QCOMPARE(VoucherLinesModel::gridColumn(column).title(), caption);
        // Even an editable column is closed until the line has a product, so nothing can be stored
        // on an empty line; the same flag is asked again once the code is in.
        QVERIFY(!(m->flags(m->index(0, column)) & Qt::ItemIsEditable)); // a free line takes nothing
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QCOMPARE(bool(m->flags(m->index(0, column)) & Qt::ItemIsEditable), editable);
        // The first pass sees the values as filling the product left them, the second sees them
        // after the refresh button has read the lines from the database. A column missing from
        // that read would pass once and then fail.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(cell(form.get(), 0, column), shown);
            if (column == VoucherLinesModel::BpUsed)
                QCOMPARE(m->index(0, column).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            form->findChild<QPushButton *>(QStringLiteral("RefreshVouchersDetailsTemp"))->click();
        }
        // The free line below must show nothing at all, including no unticked box, which is why
        // the check state has to be absent rather than Unchecked.
        QVERIFY(!m->index(1, column).data(Qt::CheckStateRole).isValid());
        QCOMPARE(cell(form.get(), 1, column), QString());
    }

    // The line's own choices: another VAT state of the company gives the line its
    // percentage and the totals follow; an article and a comment are stored as typed
    // (nothing recalculated) and an empty article takes the article off.
    void lineChoicesAreStored_data()
    {
        // The chosen and stored texts are names, because the record ids are known only at run
        // time; the test turns them into ids. 13 % on 5.20 gives 5.88, while the refused state of
        // the other company leaves 24 % and 6.45.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("chosen"); // "vat13", "other company", "article", "" or a text
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("vatPercentage");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("stored"); // the scratch column afterwards, as text
        QTest::newRow("VAT state 13 %") << int(VoucherLinesModel::VatState) << QStringLiteral("vat13") << true << QStringLiteral("13.00")
                                        << QStringLiteral("5.88") << QStringLiteral("vat13");
        QTest::newRow("VAT state of another company") << int(VoucherLinesModel::VatState) << QStringLiteral("other company") << false
                                                      << QStringLiteral("24.00") << QStringLiteral("6.45") << QStringLiteral("vat24");
        QTest::newRow("article") << int(VoucherLinesModel::VatExclude) << QStringLiteral("article") << true << QStringLiteral("24.00")
                                 << QStringLiteral("6.45") << QStringLiteral("article");
        QTest::newRow("article taken off") << int(VoucherLinesModel::VatExclude) << QString() << true << QStringLiteral("24.00")
                                           << QStringLiteral("6.45") << QString();
        QTest::newRow("comment") << int(VoucherLinesModel::Comments) << QStringLiteral("fragile, top shelf") << true << QStringLiteral("24.00")
                                 << QStringLiteral("6.45") << QStringLiteral("fragile, top shelf");
    }
    void lineChoicesAreStored()
    {
        QFETCH(int, column);
        QFETCH(QString, chosen);
        QFETCH(bool, taken);
        QFETCH(QString, vatPercentage);
        QFETCH(QString, total);
        QFETCH(QString, stored);
        const qint64 article = f.db().scalar(QStringLiteral("SELECT MIN(VatExclude_id) FROM VatExcludes")).toLongLong();
        // A second company with a VAT state of its own: the id exists in the table, so a refusal
        // can only come from the company it belongs to.
        const test::CompanyFixture other = test::makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("B"));
        const qint64 foreignVat = test::insertId(f.db(), QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title)"
                                                                        " VALUES (:c, 6, 'ΦΠΑ 6%') RETURNING vatstate_id"),
                                                 {{QStringLiteral("c"), other.company}});
        // Looked up with the text itself as the default, so "vat13" becomes an id while a comment
        // or an empty text passes through as it is.
        const QHash<QString, QString> ids{{QStringLiteral("vat13"), QString::number(f.vat13)},
                                          {QStringLiteral("vat24"), QString::number(f.vat24)},
                                          {QStringLiteral("other company"), QString::number(foreignVat)},
                                          {QStringLiteral("article"), QString::number(article)}};
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        const qint64 lineId = form->documentSession()->lines().at(0).calc.VoucherDetail_id;
        // Taking an article off proves nothing on a line without one, so that row puts it on
        // first.
        if (column == VoucherLinesModel::VatExclude && chosen.isEmpty())
            QVERIFY(type(form.get(), 0, column, QString::number(article)));
        QCOMPARE(type(form.get(), 0, column, ids.value(chosen, chosen)), taken);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::VatPercentage), vatPercentage);
        QCOMPARE(text(form.get(), "FinalValue"), QString(total).replace(u'.', u',')); // shown in Greek
        // Picks the scratch column for the tested choice. It goes into the statement by text
        // replacement because a column name cannot be bound as a parameter; the three names are
        // fixed here.
        const char *field = column == VoucherLinesModel::VatState     ? "voucherdetail_vatstate_id"
                            : column == VoucherLinesModel::VatExclude ? "voucherdetail_vatexclude_id"
                                                                      : "voucherdetail_comments";
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT %1, voucherdetail_vatstate_percentage, voucherdetail_finalPrice FROM VouchersDetailsTemp"
                                                  " WHERE VoucherDetail_id = :id").arg(QString::fromLatin1(field)),
                                   {{QStringLiteral("id"), lineId}});
        QVERIFY(q.next());
        // NULL and an empty text are treated alike, which is what the removed article comes back
        // as.
        QCOMPARE(q.value(0).isNull() ? QString() : q.value(0).toString(), ids.value(stored, stored));
        QCOMPARE(Money::fromVariant(q.value(1)).toString(2), vatPercentage);
        QCOMPARE(Money::fromVariant(q.value(2)).toString(2), total);
        q.finish();
        // Read again, the line shows what was stored.
        const QString shownBefore = cell(form.get(), 0, column);
        form->findChild<QPushButton *>(QStringLiteral("RefreshVouchersDetailsTemp"))->click();
        QCOMPARE(cell(form.get(), 0, column), shownBefore);
    }

    // "Καθαρισμός Προϊόντων παραστατικού" asks first; "Yes" blanks every line of the slot
    // (the rows stay as free lines) with the serial numbers typed for them, and the totals
    // come to zero; "No" changes nothing. Another slot's lines and serials stay.
    void clearingAllLinesAsksFirst_data()
    {
        // The answer is the object name of the button to press, so the same text drives the dialog
        // and selects the expectations.
        QTest::addColumn<QString>("answer");
        QTest::newRow("yes") << QStringLiteral("Yes_btn");
        QTest::newRow("no") << QStringLiteral("No_btn");
    }
    void clearingAllLinesAsksFirst()
    {
        QFETCH(QString, answer);
        const bool yes = answer == QLatin1String("Yes_btn");
        // A second slot of the same user. Only the session key sets its rows apart, so clearing by
        // user alone would empty them too.
        const QString otherKey = QStringLiteral("host/2");
        auto form = openSale();
        QVERIFY(form);
        f.db().exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_session, voucherdetail_product_id,"
                                   " voucherdetail_quantity) VALUES (:u, :k, :p, 1)"),
                    {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("k"), otherKey}, {QStringLiteral("p"), f.p1}});
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Code, QStringLiteral("1001")));
        QVERIFY(type(form.get(), 1, VoucherLinesModel::Comments, QStringLiteral("note")));
        // Counts serial numbers by user and slot together, the same pair that has to limit the
        // deletion.
        const auto serials = [&](const QString &key) {
            return f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"),
                           {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("k"), key}});
        };
        // Both slots get a serial pointing at the same line id and product, so the slot key is the
        // one difference between them.
        for (const QString &key : {s.ScratchKey, otherKey})
            f.db().exec(QStringLiteral("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID,"
                                       " VoucherSN_Product_id, VoucherSN_SerialNumber) VALUES (:u, :k, :l, :p, 'SN-1')"),
                        {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("k"), key},
                         {QStringLiteral("l"), form->documentSession()->lines().at(0).staticId}, {QStringLiteral("p"), f.p2}});
        // Counts all rows of the slot, free ones included. Clearing blanks the lines but keeps the
        // rows, so this number has to stay the same for both answers.
        const int rowsBefore = f.allLines(s.ScratchKey);
        const QString totalBefore = text(form.get(), "FinalValue");
        QVERIFY(totalBefore != QLatin1String("0.00"));
        QAction *clear = form->lineMenu()->findChild<QAction *>(QStringLiteral("ClearVouchersDetailsTemp"), Qt::FindChildrenRecursively);
        QVERIFY(clear && clear->isEnabled());
        QStringList seen;
        // Records the title, the two texts and the visible attention picture in that order, then
        // presses the answer. The later comparison therefore checks the content of the question as
        // well as its order.
        test::ModalDriver driver([&](QWidget *w) {
            seen << w->windowTitle();
            for (const char *name : {"Big_lbl", "Small_lbl"})
                if (auto *l = w->findChild<QLabel *>(QString::fromLatin1(name)))
                    seen << l->text();
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("Attention_img")); l && l->isVisible())
                seen << QStringLiteral("Attention");
            QVERIFY(test::ModalDriver::click(w, answer));
        });
        clear->trigger();
        QCOMPARE(seen, (QStringList{QStringLiteral(" Καθαρισμός γραμμών παραστατικού"), QStringLiteral("Επιθυμείτε να καθαριστούν όλα τα προϊόντα ;"),
                                    QStringLiteral("Δεν είναι δυνατή η επαναφορά."), QStringLiteral("Attention")}));
        QCOMPARE(f.allLines(s.ScratchKey), rowsBefore);
        QCOMPARE(f.productLines(s.ScratchKey), yes ? 0 : 2);
        // After "yes" the next free line is the first one (1); after "no" the two products remain
        // and it is the third.
        QCOMPARE(form->LastDetailRecord, yes ? 1 : 3);
        QCOMPARE(text(form.get(), "FinalValue"), yes ? QStringLiteral("0,00") : totalBefore);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Code), yes ? QString() : QStringLiteral("1002"));
        QCOMPARE(cell(form.get(), 1, VoucherLinesModel::Comments), yes ? QString() : QStringLiteral("note"));
        // Looks for comments left on blanked rows: a free line that kept its old note would pass
        // it on to the next product typed there.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                        " AND voucherdetail_comments IS NOT NULL"),
                         {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("k"), s.ScratchKey}}),
                 yes ? 0 : 1);
        QCOMPARE(serials(s.ScratchKey), yes ? 0 : 1);
        QCOMPARE(serials(otherKey), 1);
        QCOMPARE(f.productLines(otherKey), 1);
        if (yes) {
            // The first free line takes the next product, with nothing left of the old ones.
            QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1003")));
            QCOMPARE(f.productLines(s.ScratchKey), 1);
            QCOMPARE(form->LastDetailRecord, 2);
        }
    }

    // Deleting the first of two lines moves the second one up, so row 0 then shows 1001 with 9.61.
    // Deleting the only line leaves a free row and a total of zero.
    void clearedCodeDeletesTheLine_data()
    {
        QTest::addColumn<QStringList>("codes");   // typed into rows 0, 1, …
        QTest::addColumn<int>("cleared");         // the row whose code is emptied
        QTest::addColumn<QString>("firstCode");   // row 0 afterwards
        QTest::addColumn<QString>("total");
        QTest::newRow("first of two") << QStringList{QStringLiteral("1002"), QStringLiteral("1001")} << 0 << QStringLiteral("1001")
                                      << QStringLiteral("9,61");
        QTest::newRow("second of two") << QStringList{QStringLiteral("1002"), QStringLiteral("1001")} << 1 << QStringLiteral("1002")
                                       << QStringLiteral("6,45");
        QTest::newRow("the only line") << QStringList{QStringLiteral("1002")} << 0 << QString() << QStringLiteral("0,00");
    }
    void clearedCodeDeletesTheLine()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, cleared);
        QFETCH(QString, firstCode);
        QFETCH(QString, total);
        auto form = openSale();
        QVERIFY(form);
        for (int i = 0; i < codes.size(); ++i)
            QVERIFY(type(form.get(), i, VoucherLinesModel::Code, codes.at(i)));
        // Counts the user's rows in every slot, free lines included, so it tells a deleted row
        // from a blanked one.
        const auto rows = [&] {
            return f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"), {{QStringLiteral("u"), s.User_ID}});
        };
        const int rowsBefore = rows();
        // The id is taken before the deletion; afterwards another line may stand at the same
        // position.
        const qint64 gone = form->documentSession()->lines().at(cleared).calc.VoucherDetail_id;
        QVERIFY(type(form.get(), cleared, VoucherLinesModel::Code, QString()));
        // The scratch row itself is gone, not only blanked.
        QCOMPARE(rows(), rowsBefore - 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE VoucherDetail_id = :id"), {{QStringLiteral("id"), gone}}), 0);
        QCOMPARE(f.productLines(s.ScratchKey), int(codes.size()) - 1);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Code), firstCode);
        QCOMPARE(text(form.get(), "FinalValue"), total);
        // One line less and one for the free line cancel out, so the value equals the number of
        // codes typed.
        QCOMPARE(form->LastDetailRecord, int(codes.size()));
        // Clearing the code of a free line removes nothing.
        const int free = form->documentSession()->productLineCount();
        // The count of product lines is also the zero-based index of the first free line. Clearing
        // its code is accepted, but no row may be deleted for it.
        QVERIFY(type(form.get(), free, VoucherLinesModel::Code, QString()));
        QCOMPARE(rows(), rowsBefore - 1);
        QVERIFY(!refusalTold());
    }

    // The button fills the free line like a typed code, so it follows the merge box: with 1003
    // already there it either raises the quantity to 2.00 or starts a second line. A user without
    // products of their own gets nothing, and no message of refusal either.
    void lastProductButtonBringsTheUsersNewestProduct_data()
    {
        QTest::addColumn<bool>("hasOwn");      // the user created 1003 (1001 belongs to another user)
        QTest::addColumn<QString>("already");  // typed before the key (empty: nothing)
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("productLines");
        QTest::addColumn<QString>("quantity"); // of the 1003 line
        QTest::newRow("fills the free line") << true << QString() << false << 1 << QStringLiteral("1.00");
        QTest::newRow("merged into its line") << true << QStringLiteral("1003") << true << 1 << QStringLiteral("2.00");
        QTest::newRow("a second line without merge") << true << QStringLiteral("1003") << false << 2 << QStringLiteral("1.00");
        QTest::newRow("no product of the user: nothing") << false << QString() << false << 0 << QString();
    }
    void lastProductButtonBringsTheUsersNewestProduct()
    {
        QFETCH(bool, hasOwn);
        QFETCH(QString, already);
        QFETCH(bool, merge);
        QFETCH(int, productLines);
        QFETCH(QString, quantity);
        // The product with the highest id is given to another user, so choosing the newest product
        // regardless of its owner would show. The update for the user's own product comes second
        // and therefore wins if both touch the same row.
        f.db().exec(QStringLiteral("UPDATE Products SET product_user_id = :u WHERE product_id = :p"),
                    {{QStringLiteral("u"), s.User_ID + 100}, {QStringLiteral("p"), std::max({f.p1, f.p2, f.p3})}});
        if (hasOwn)
            f.db().exec(QStringLiteral("UPDATE Products SET product_user_id = :u WHERE product_id = :p"), {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("p"), f.p3}});
        auto form = openSale();
        QVERIFY(form);
        form->findChild<QCheckBox *>(QStringLiteral("MergeLines_Check"))->setChecked(merge);
        if (!already.isEmpty())
            QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, already));
        // Button 4 on the code cell is the one for the user's last product; the handler is called
        // directly, without a sender.
        form->cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(nullptr, 4);
        QCOMPARE(f.productLines(s.ScratchKey), productLines);
        if (productLines > 0) {
            // The 1003 line is the last product line in every row: the first when filled or
            // merged, the second when it was added.
            const int row = productLines - 1;
            QCOMPARE(cell(form.get(), row, VoucherLinesModel::Code), QStringLiteral("1003"));
            QCOMPARE(cell(form.get(), row, VoucherLinesModel::Description), QStringLiteral("Χαρτί A4"));
            QCOMPARE(cell(form.get(), row, VoucherLinesModel::Quantity), quantity);
        } else {
            QCOMPARE(rowTexts(form.get(), 0), QStringList(VoucherLinesModel::VisibleColumnCount, QString()));
        }
        QVERIFY(!refusalTold());
    }

    void functionKeysReachTheCodeButtons()
    {
        // Product 1002 is made the user's own, because F5 brings the user's newest product.
        f.db().exec(QStringLiteral("UPDATE Products SET product_user_id = :u WHERE product_id = :p"), {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("p"), f.p2}});
        auto form = shownSale();
        QVERIFY(form);
        // The keys are meant to reach the form through the open editor, so the window has to be
        // active and the editor focused before the first one is sent.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTableView *g = grid(form.get());
        QWidget *editor = g->indexWidget(g->currentIndex());
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_F5);
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Code), QStringLiteral("1002"));
        QCOMPARE(f.productLines(s.ScratchKey), 1);
        // F3 is sent to the grid and not to the editor, so the key must work from both. In this
        // setup the lens card cannot be opened and the form tells so by the card's name.
        QTest::keyClick(g, Qt::Key_F3);
        // With an empty list the index is -1 and value() gives an empty string, so a message that
        // never came fails the comparison cleanly.
        QCOMPARE(told.value(told.size() - 1), launch::notAvailableMessage(QStringLiteral("TProducts4Vouchers_form")));
    }

    // Choosing from the full list is a deliberate new line: even with merging on, the second 1002
    // stays separate and the first keeps its quantity of 1.00.
    void pickButtonListsAllAndSkipsTheMerge()
    {
        s.MergeSameProductLines = true;
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("1002")));
        QStringList asked;
        // Stands in for the pick dialog and records the search text; the button is expected to
        // pass "*", which asks for everything whatever the cell holds.
        form->pickProduct = [&](const QString &typed) {
            asked << typed;
            return f.p2;
        };
        // The current cell tells the button which line to fill. It is set on row 1, the first free
        // one, before the handler runs.
        grid(form.get())->setCurrentIndex(grid(form.get())->model()->index(1, VoucherLinesModel::Quantity));
        form->cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(nullptr, 0);
        QCOMPARE(asked, QStringList{QStringLiteral("*")});
        QCOMPARE(f.productLines(s.ScratchKey), 2);
        QCOMPARE(cell(form.get(), 1, VoucherLinesModel::Code), QStringLiteral("1002"));
        QCOMPARE(cell(form.get(), 0, VoucherLinesModel::Quantity), QStringLiteral("1.00"));
        // A cancelled pick changes nothing.
        form->pickProduct = [&](const QString &) { return qint64(0); };
        // A product id of 0 means that the user cancelled; the number of lines has to stay at two.
        form->cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(nullptr, 0);
        QCOMPARE(f.productLines(s.ScratchKey), 2);
    }

    // Buttons 1 to 3 belong to F2 to F4. Category 0 stands for the general product card; 1 and 2
    // are the categories the lens card has to start with.
    void productCardButtonsOpenTheCardForANewProduct_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("cardOpens");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("category"); // the lens card's preset category
        QTest::newRow("F2 frames and sunglasses") << 1 << true << QString() << 0;
        QTest::newRow("F3 ophthalmic lenses: the lens card on category 1") << 2 << true << QString() << 1;
        QTest::newRow("F4 contact lenses: the lens card on category 2") << 3 << true << QString() << 2;
    }
    void productCardButtonsOpenTheCardForANewProduct()
    {
        QFETCH(int, button);
        QFETCH(bool, cardOpens);
        QFETCH(QString, message);
        QFETCH(int, category);
        // The card's own rights: the lens card makes its new product with them (the master
        // card keeps its rows as they were: without them its new product waits).
        f.db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id IN"
                                   " (SELECT r.Security_Right_id FROM Security_Rights r JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                   " WHERE p.Security_Right_component = 'Products_Edit_Form')"),
                    {{QStringLiteral("u"), s.User_ID}});
        // Has to follow every direct change to the rights tables, as these statements go past the
        // code that would otherwise announce it.
        kovira::rightsChanged();
        if (category > 0) {
            const qint64 cardRight = f.db().scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title,"
                                                                  " Security_Right_component, Security_Right_Program_id, Security_Right_Type)"
                                                                  " VALUES (-1, 'Products_Edit_Form', 'Products_Edit_Form', '1,2,3', 2) RETURNING Security_Right_id"))
                                             .toLongLong();
            // The lens card needs "New" to begin a product and "Store" to offer its store button.
            // Both are created under the card's own right and given to the user with value 1.
            for (const char *component : {"New", "Store"}) {
                const qint64 r = f.db().scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title,"
                                                              " Security_Right_component, Security_Right_Program_id, Security_Right_Type)"
                                                              " VALUES (:p, :c, :c2, '1,2,3', 2) RETURNING Security_Right_id"),
                                               {{QStringLiteral("p"), cardRight}, {QStringLiteral("c"), QString::fromLatin1(component)},
                                                {QStringLiteral("c2"), QString::fromLatin1(component)}})
                                     .toLongLong();
                f.db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                           " VALUES (:u, :r, 1)"),
                            {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("r"), r}});
                kovira::rightsChanged();
            }
        }
        // The card reads the current session and data module from globals, so both are put in
        // place before the form opens. The module uses a connection to the same test database.
        Session::setCurrent(&s);
        DataModule module(s, InstallationSettings{});
        module.adoptMain(f.tdb->connect());
        DataModule::setInstance(&module);
        auto form = openSale();
        QVERIFY(form);
        form->cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(nullptr, button);
        // The handler returns nothing, so the card is found among the application's top-level
        // windows.
        Tproducts_edit_form *card = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<Tproducts_edit_form *>(w))
                card = c;
        QCOMPARE(card != nullptr, cardOpens);
        if (card && category > 0) {
            // The lens card, on a new product of the line's kind.
            QVERIFY(told.isEmpty());
            // The cast tells the lens card from the general one: the first search accepts both,
            // because the lens card is also a Tproducts_edit_form.
            QVERIFY(qobject_cast<TProducts4Vouchers_form *>(card));
            QCOMPARE(card->card().state(), products::RowState::New);
            QCOMPARE(card->card().value(QStringLiteral("product_productcategory_id")).toInt(), category);
            // isHidden() asks whether the button itself was hidden, so the answer does not depend
            // on the card being visible on screen.
            QVERIFY(card->findChild<QPushButton *>(QStringLiteral("add_new"))->isHidden());
            QVERIFY(!card->findChild<QPushButton *>(QStringLiteral("store_btn"))->isHidden());
            delete card;
        } else if (card) {
            QVERIFY(told.isEmpty());
            for (const char *hidden : {"add_new", "delete_btn", "refresh_btn"})
                QVERIFY2(card->findChild<QPushButton *>(QString::fromLatin1(hidden))->isHidden(), hidden);
            // Only frames and sunglasses (categories 3 and 4) are offered; the fixture's
            // own categories are not.
            auto *categories = qobject_cast<QComboBox *>(card->editor(QStringLiteral("product_productCategory_id")));
            QVERIFY(categories);
            // Ids of 0 or below belong to entries that are no category, and they are let through.
            // The fixture's two categories belong to the company but must not be offered.
            for (int i = 0; i < categories->count(); ++i) {
                const qint64 id = categories->itemData(i).toLongLong();
                QVERIFY2(id <= 0 || id == 3 || id == 4, qPrintable(categories->itemText(i)));
                QVERIFY(id != f.category24 && id != f.category13);
            }
            delete card;
        } else {
            QCOMPARE(told, QStringList{message});
        }
        // The form goes first, while the module and session it may use are still alive. Then the
        // globals are cleared, since they point at a local object and at a member that the next
        // run refills.
        form.reset();
        DataModule::setInstance(nullptr);
        Session::setCurrent(nullptr);
    }

    // Both gaps are told, storage before the VAT regime, and the focus ends on the last one told.
    // Without gaps the focus stays in the grid.
    void enteringTheGridTellsMissingStorageAndRegime_data()
    {
        QTest::addColumn<bool>("storage");
        QTest::addColumn<bool>("regime");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        const QString noStorage = QStringLiteral("Πρέπει να συμπληρωθεί Αποθηκευτικός χώρος.");
        const QString noRegime = QStringLiteral("Συμπληρώστε το καθεστώς Φ.Π.Α");
        QTest::newRow("both set") << true << true << QStringList() << QStringLiteral("voucherDetail_Grid");
        QTest::newRow("no storage") << false << true << QStringList{noStorage} << QStringLiteral("shopstorage");
        QTest::newRow("no regime") << true << false << QStringList{noRegime} << QStringLiteral("vatstate_combo");
        QTest::newRow("neither, in order") << false << false << QStringList{noStorage, noRegime} << QStringLiteral("vatstate_combo");
    }
    void enteringTheGridTellsMissingStorageAndRegime()
    {
        QFETCH(bool, storage);
        QFETCH(bool, regime);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        auto form = openSale();
        QVERIFY(form);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *storageBox = form->findChild<QComboBox *>(QStringLiteral("shopstorage"));
        auto *regimeBox = form->findChild<QComboBox *>(QStringLiteral("vatstate_combo"));
        // Entry 0 stands for "nothing chosen", so each box needs at least one more entry for the
        // set and unset cases to differ.
        QVERIFY(storageBox->count() > 1 && regimeBox->count() > 1);
        storageBox->setCurrentIndex(storage ? 1 : 0);
        regimeBox->setCurrentIndex(regime ? 1 : 0);
        // The focus is parked in another field first; moving it to the grid is then a real entry,
        // which is what starts the check.
        form->findChild<QLineEdit *>(QStringLiteral("code_edit"))->setFocus();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("code_edit"));
        // Opening the form may have left messages, and the comparison covers the whole list.
        told.clear();
        grid(form.get())->setFocus();
        QCOMPARE(told, messages);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        // Entering the grid can open the code editor, which then holds the focus in place of the
        // grid, so a child of the grid counts as well.
        QVERIFY2(now->objectName() == focus || (focus == QStringLiteral("voucherDetail_Grid") && grid(form.get())->isAncestorOf(now)),
                 qPrintable(now->objectName()));
    }

    // The counterpart of the refusal on a filled line: here there is no earlier product to keep,
    // so the typed "9999" must not remain in the cell and no product line may come into being.
    void unknownCodeOnAFreeLineLeavesItFree()
    {
        auto form = openSale();
        QVERIFY(form);
        QVERIFY(!type(form.get(), 0, VoucherLinesModel::Code, QStringLiteral("9999")));
        QCOMPARE(told, QStringList{pricing::noProductFoundText()});
        QCOMPARE(rowTexts(form.get(), 0), QStringList(VoucherLinesModel::VisibleColumnCount, QString()));
        QCOMPARE(f.productLines(s.ScratchKey), 0);
    }
};

// Supplies the program's entry point for this class. The class uses Q_OBJECT inside a .cpp, so the
// moc file is included after it; without that the slots would have no meta-object and the program
// would not link.
KOVIRA_DB_TEST_MAIN(TestEntryGrid)
#include "tdb_entry_grid.moc"
