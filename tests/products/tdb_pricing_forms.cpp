// The card's price calculation, the pricing category and policy editors on two companies,
// the product's customer-group agreements and the discount calculator.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "products/model/DiscountCalculator.h"
#include "products/model/ProductCard.h"
#include "products/ui/TcustomersGroupsAgreementsForProduct_form.h"
#include "products/ui/Tdiscounts_form.h"
#include "reference/model/tables/CodeTables.h"
#include "reference/ui/links/LookupDelegate.h"
#include "reference/ui/tables/CodeTableForm.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::reference;
using namespace kovira::reference::tables;
using namespace kovira::test;

// Runs database-backed QtTest cases over the product card's markup calculation, the two pricing
// code-table editors, the agreement windows of a product and the discount calculator. The cases
// share one fixture, which is set up again before each case and data row, so row counts and prices
// start from a known state. Most cases insert their rows, drive a card or form as a user would,
// then check both what the screen holds and what the database holds. Company A is the one that
// works, while company B supplies rows that should or should not be visible to it. Dialogs are
// replaced by lambdas, so no case waits for a person.
class TestPricingForms : public QObject {
    Q_OBJECT
    ProductFixture f;

    // Reads one price or markup straight from the Products table, past any card that is open, so a
    // test can tell stored values from values merely typed.
    Money money(qint64 id, const char *column)
    {
        // The column name is spliced into the SQL because an identifier cannot be a bound
        // parameter; the callers pass literals from this class. The row id is still bound.
        return Money::fromVariant(f.db().scalar(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :id").arg(QLatin1String(column)),
                                                {{QStringLiteral("id"), id}}));
    }
    // Runs the statement and returns its first value as a 64-bit key. With INSERT ... RETURNING it
    // both creates the row and hands back its id, so a call whose result is ignored still matters.
    qint64 id(const QString &sql, const Binds &binds) { return f.db().scalar(sql, binds).toLongLong(); }
    Session sessionOf(const CompanyFixture &c)
    {
        // Only the company and the user are filled in; the other Session members keep their
        // defaults.
        Session s;
        s.Company_ID = int(c.company);
        s.User_ID = int(c.user);
        return s;
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so rows inserted
    // by one run are not counted in the next. Checks such as "two rows in BPs" rely on that.
    void init() { f.setUp(); }

    // "ΝΑΙ" with the card's own values: stored first, then calculated and reread.
    void cardCalculation_data()
    {
        QTest::addColumn<QString>("markupRetail");
        QTest::addColumn<QString>("markupWholesale");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("wholesale");
        // Retail comes from the wholesale price, not from the old retail of 5: 10 plus 24% is
        // 12.40, which is stored as the whole amount 12.00. A wholesale markup of 0 leaves 10.00
        // as it is.
        QTest::newRow("12 and 10.00") << "24" << "0" << int(PriceCalcOutcome::Calculated) << "12.00" << "10.00";
        // Both prices start from the wholesale price before the change: retail is 12.40, stored as
        // 12.00, and wholesale is 10 plus 10%, or 11.00. Had retail used the new 11, it would be
        // 13.64 and end at 14.
        QTest::newRow("12 and 11") << "24" << "10" << int(PriceCalcOutcome::Calculated) << "12.00" << "11.00";
        // A retail markup of 0 stops the whole calculation, so the wholesale markup of 10 is not
        // applied either and both prices keep their starting values.
        QTest::newRow("markup 0 does nothing") << "0" << "10" << int(PriceCalcOutcome::NoMarkup) << "5.00" << "10.00";
    }
    void cardCalculation()
    {
        QFETCH(QString, markupRetail);
        QFETCH(QString, markupWholesale);
        QFETCH(int, outcome);
        QFETCH(QString, retail);
        QFETCH(QString, wholesale);
        // The markups are not given here, so the ones used later can come only from what is typed
        // on the card.
        const qint64 p = f.product(f.a, QStringLiteral("K1"), QStringLiteral("Κάρτα"),
                                   {{QStringLiteral("product_priceLianikhs"), 5}, {QStringLiteral("product_priceXodrikhs"), 10}});
        ProductCard card(f.db(), f.session(f.a));
        QStringList asked;
        // Answers yes to each question and records its first text argument. The list is captured
        // by reference, so it must outlive the calls made through the card.
        card.messageBox = [&asked](const QString &c, const QString &, const QString &, bool, bool, bool, const QString &) {
            asked << c;
            return int(mrYes);
        };
        card.prepare();
        QVERIFY(card.open(p));
        // Typed on the card, not stored yet.
        card.setValue(QStringLiteral("product_markupLianikhs"), markupRetail);
        card.setValue(QStringLiteral("product_markupXodrikhs"), markupWholesale);
        // The outcome is compared as int because the data column is declared as int and QCOMPARE
        // needs both sides to have the same type.
        QCOMPARE(int(card.calculatePricesFromMarkups()), outcome);
        // The question is asked even in the row that ends in NoMarkup. value(0) yields an empty
        // string when nothing was asked, so that case fails the comparison instead of reading past
        // the list.
        QCOMPARE(asked.value(0), QStringLiteral(" Υπολογισμός βάσει"));
        QCOMPARE(money(p, "product_priceLianikhs").toString(2), retail);
        QCOMPARE(money(p, "product_priceXodrikhs").toString(2), wholesale);
        if (outcome == int(PriceCalcOutcome::Calculated)) {
            // The card must show the new price without being opened again, and it must be back in
            // browsing state, with no edit pending.
            QCOMPARE(Money::fromVariant(card.value(QStringLiteral("product_priceLianikhs"))).toString(2), retail);
            QCOMPARE(card.state(), RowState::Browsing);
        } else {
            // Nothing stored: the typed markup is still only on the card.
            QCOMPARE(money(p, "product_markupXodrikhs"), Money());
        }
    }

    // Follows one card through two calculations, a refusal by the user and a refusal by the store,
    // checking after each that the stored prices are the expected ones.
    void cardCalculation_secondPressAndRefusals()
    {
        // The markups are stored with the product this time, so the first press needs no typing.
        const qint64 p = f.product(f.a, QStringLiteral("K2"), QStringLiteral("Δεύτερο"),
                                   {{QStringLiteral("product_priceXodrikhs"), 10}, {QStringLiteral("product_markupLianikhs"), 24},
                                    {QStringLiteral("product_markupXodrikhs"), 10}});
        ProductCard card(f.db(), f.session(f.a));
        int answer = mrYes;
        // The answer is captured by reference, so assigning to the variable later changes the
        // reply to the next question without a new lambda.
        card.messageBox = [&answer](const QString &, const QString &, const QString &, bool, bool, bool, const QString &) { return answer; };
        card.prepare();
        QVERIFY(card.open(p));
        QCOMPARE(card.calculatePricesFromMarkups(), PriceCalcOutcome::Calculated);
        // Pressing again compounds, because it starts from the prices the first press stored. The
        // first gives 12 and 11; the second gives 11 plus 24%, or 13.64, stored as 14, and 11 plus
        // 10%, or 12.1, stored as 12.
        QCOMPARE(card.calculatePricesFromMarkups(), PriceCalcOutcome::Calculated);
        QCOMPARE(money(p, "product_priceLianikhs"), Money(14));
        QCOMPARE(money(p, "product_priceXodrikhs"), Money(12));
        // "ΟΧΙ" ends it.
        answer = mrNo;
        QCOMPARE(card.calculatePricesFromMarkups(), PriceCalcOutcome::Declined);
        QCOMPARE(money(p, "product_priceLianikhs"), Money(14));
        // A refused store keeps the typed edits and changes no price.
        answer = mrYes;
        // The empty title is what makes the store refuse. The new wholesale price of 50 is there
        // to show that no calculation ran from it, since that would have moved both stored prices
        // away from 14 and 12.
        card.setValue(QStringLiteral("product_title"), QString());
        card.setValue(QStringLiteral("product_priceXodrikhs"), QStringLiteral("50"));
        QCOMPARE(card.calculatePricesFromMarkups(), PriceCalcOutcome::StoreRefused);
        // The card stays in editing state after the refusal, so the user can correct the title
        // without typing the price again.
        QCOMPARE(card.state(), RowState::Editing);
        QCOMPARE(card.value(QStringLiteral("product_priceXodrikhs")).toString(), QStringLiteral("50"));
        QCOMPARE(money(p, "product_priceLianikhs"), Money(14));
        QCOMPARE(money(p, "product_priceXodrikhs"), Money(12));
    }

    // The shared tables list every company's rows; their lookups only the session company's.
    void policyEditors_shareTheRowsAndFilterTheLookups()
    {
        // Builds the same chain for both companies: a product category, a customer group, a BPs
        // row on the category and a BpsDiscounts row on the group and the BPs row. The BPs and
        // BpsDiscounts inserts name no company; they are tied to one only through the category and
        // the group.
        const qint64 catA = id(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Κατ. Α')"
                                              " RETURNING productcategory_id"), {{QStringLiteral("c"), f.a.company}});
        const qint64 catB = id(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Κατ. Β')"
                                              " RETURNING productcategory_id"), {{QStringLiteral("c"), f.b.company}});
        const qint64 grpA = id(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Ομάδα Α')"
                                              " RETURNING CustomerGroup_id"), {{QStringLiteral("c"), f.a.company}});
        const qint64 grpB = id(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Ομάδα Β')"
                                              " RETURNING CustomerGroup_id"), {{QStringLiteral("c"), f.b.company}});
        const qint64 bpA = id(QStringLiteral("INSERT INTO BPs (BP_title, BP_ProductCategory_id) VALUES ('Τιμ. Α', :k) RETURNING BP_id"), {{QStringLiteral("k"), catA}});
        const qint64 bpB = id(QStringLiteral("INSERT INTO BPs (BP_title, BP_ProductCategory_id) VALUES ('Τιμ. Β', :k) RETURNING BP_id"), {{QStringLiteral("k"), catB}});
        id(QStringLiteral("INSERT INTO BpsDiscounts (BPDiscount_title, BPDiscount_CustomerGroup_id, BPDiscount_BP_id) VALUES ('Π. Α', :g, :b) RETURNING BPDiscount_id"),
           {{QStringLiteral("g"), grpA}, {QStringLiteral("b"), bpA}});
        id(QStringLiteral("INSERT INTO BpsDiscounts (BPDiscount_title, BPDiscount_CustomerGroup_id, BPDiscount_BP_id) VALUES ('Π. Β', :g, :b) RETURNING BPDiscount_id"),
           {{QStringLiteral("g"), grpB}, {QStringLiteral("b"), bpB}});
        const Session s = sessionOf(f.a);
        // The same checks run on both editors. The flag below picks which lookup is filtered by
        // company: the customer group in the discount editor, the product category in the other.
        for (const QString &formClass : {QStringLiteral("TBillingPolicy_form"), QStringLiteral("TBillingPolicyDiscount_form")}) {
            CodeTableForm form(formClass, f.db(), s);
            // Two rows are expected although the session belongs to company A, because company B's
            // row is listed as well.
            QCOMPARE(form.table().rowCount(), 2);
            const bool policies = formClass.contains(QLatin1String("Discount"));
            const QString lookupField = policies ? QStringLiteral("BPDiscount_CustomerGroup_id") : QStringLiteral("BP_ProductCategory_id");
            const qint64 ours = policies ? grpA : catA, theirs = policies ? grpB : catB;
            const CodeTableMember &m = form.table().member();
            for (const CodeColumn &c : m.columns) {
                if (c.field != lookupField)
                    continue;
                // Of the two rows in the lookup's table, only company A's may be offered, and its
                // key is compared to be sure it is the right one.
                const auto items = form.table().choices(c);
                QCOMPARE(items.size(), 1);
                QCOMPARE(items.first().first.toLongLong(), ours);
                QVERIFY(items.first().first.toLongLong() != theirs);
            }
            if (policies) {
                QCOMPARE(m.layoutSection, QStringLiteral("BPsDiscount"));
                QVERIFY(form.findChild<QWidget *>(QStringLiteral("dxBarButton7")));
                // The pricing-category list is shared: both rows offered.
                for (const CodeColumn &c : m.columns)
                    if (c.field == u"BPDiscount_BP_id")
                        QCOMPARE(form.table().choices(c).size(), 2);
            }
        }
        // A category that policy lines use is not deleted.
        CodeTableForm categories(QStringLiteral("TBillingPolicy_form"), f.db(), s);
        // Each of the two BPs rows is used by a BpsDiscounts row, so row 0 is in use whichever
        // order the table lists them in. The count afterwards shows that the refusal left both
        // rows in the database.
        const CodeTable::DeleteOutcome out = categories.table().remove(0);
        QVERIFY(!out.deleted);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BPs")).toLongLong(), 2);
    }

    // Keys as a user sends them: to whatever widget has the focus (the cell's editor while
    // one is open).
    static void press(QWidget *fallback, Qt::Key key)
    {
        // The focus is looked up at each key press because opening or closing a cell editor moves
        // it. The fallback serves when no widget has the focus.
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w ? w : fallback, key);
    }

    // In the policies grid Enter goes on to the next cell, from the open editor (typed or
    // not, the text kept) and from a cell without one, to the next row's first cell at the
    // end of a row, and stays on the last cell of the last row; a new row starts at its
    // first cell to fill, with the focus. The pricing categories keep the plain Enter.
    void policiesGridEnter_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("how"); // "typed", "open", "closed" (Esc first)
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("fromColumn"); // visual position among the visible cells; -1 the last
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        // Column positions count visible cells only, so this row goes from the second visible cell
        // to the third, whatever hidden columns lie between.
        QTest::newRow("typed, Enter") << "TBillingPolicyDiscount_form" << "typed" << 0 << 1 << 0 << 2;
        QTest::newRow("editor open, Enter") << "TBillingPolicyDiscount_form" << "open" << 0 << 1 << 0 << 2;
        QTest::newRow("no editor, Enter") << "TBillingPolicyDiscount_form" << "closed" << 0 << 1 << 0 << 2;
        // From the last cell of row 0, Enter wraps to position 0 of row 1.
        QTest::newRow("end of a row") << "TBillingPolicyDiscount_form" << "open" << 0 << -1 << 1 << 0;
        // There is no row after this one, so Enter must neither wrap to the top nor add a row.
        QTest::newRow("end of the last row") << "TBillingPolicyDiscount_form" << "open" << 1 << -1 << 1 << -1;
        // The same typing in the other editor leaves the current cell at position 1, so the Enter
        // handling must stay confined to the discount grid.
        QTest::newRow("categories keep Enter") << "TBillingPolicy_form" << "typed" << 0 << 1 << 0 << 1;
    }
    void policiesGridEnter()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, how);
        QFETCH(int, fromRow);
        QFETCH(int, fromColumn);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        // Both tables get two rows, so either form opens with a first and a last row to move
        // between.
        for (const char *t : {"Π. Α", "Π. Β"})
            f.db().exec(QStringLiteral("INSERT INTO BpsDiscounts (BPDiscount_title) VALUES (:t)"), {{QStringLiteral("t"), QString::fromUtf8(t)}});
        for (const char *t : {"Τιμ. Α", "Τιμ. Β"})
            f.db().exec(QStringLiteral("INSERT INTO BPs (BP_title) VALUES (:t)"), {{QStringLiteral("t"), QString::fromUtf8(t)}});
        CodeTableForm form(formClass, f.db(), sessionOf(f.a));
        form.resize(1000, 400);
        form.show();
        form.activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // key presses below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        GridView *view = form.grid()->view();
        const QHeaderView *h = view->header();
        // The header can hide or move sections, so the model's column numbers are gathered in the
        // order the user sees them. With logical column 0 hidden, for example, position 0 would be
        // logical column 1.
        QList<int> visible; // logical columns in visual order
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                visible << h->logicalIndex(v);
        // Position 3 is used further down, which takes at least four visible columns.
        QVERIFY(visible.size() > 3);
        // Turns a visible position into a model column; a negative position means the last visible
        // one.
        auto at = [&](int position) { return visible.at(position < 0 ? visible.size() - 1 : position); };
        const QAbstractItemModel *m = view->model();
        QCOMPARE(m->rowCount(), 2);
        const QModelIndex from = m->index(fromRow, at(fromColumn));
        view->setFocus();
        view->setCurrentIndex(from); // a cell made current opens its editor, as a click does
        // Confirms that the editor opened, otherwise the "open" and "typed" rows would be testing
        // a cell without one.
        QVERIFY(view->indexWidget(from));
        if (how == u"typed") {
            // The focus must be in the cell's line edit, since the text is sent there directly.
            // Selecting all first makes the typing replace the old title.
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->selectAll();
            // The text is plain ASCII because QTest::keyClicks sends each character as Latin-1,
            // which has no Greek letters.
            QTest::keyClicks(editor, QStringLiteral("Nea politiki"));
        } else if (how == u"closed") {
            // Escape closes the editor but the cell stays current, giving the case of Enter on a
            // cell without an editor.
            press(view, Qt::Key_Escape);
            QVERIFY(!view->indexWidget(from));
        }
        press(view, Qt::Key_Return);
        // Lets work queued by the key press run before the current cell is read.
        QCoreApplication::processEvents();
        QCOMPARE(view->currentIndex().row(), toRow);
        QCOMPARE(view->currentIndex().column(), at(toColumn));
        if (how == u"typed")
            QCOMPARE(m->data(from).toString(), QStringLiteral("Nea politiki"));

        // Only the "editor open, Enter" row gets here, as the end-of-row cases have a fromColumn
        // of -1. The new-row check therefore runs once.
        if (formClass.contains(QLatin1String("Discount")) && how == u"open" && fromColumn > 0) {
            // Starts at position 3, so that arriving at position 1 shows the add button moved the
            // cell and did not just keep the old column.
            view->setCurrentIndex(m->index(0, at(3)));
            auto *add = form.findChild<QPushButton *>(QStringLiteral("add_new"));
            add->setFocus();
            add->click();
            // At its first cell to fill (the number is the database's), typing goes there.
            QCOMPARE(view->currentIndex().row(), m->rowCount() - 1);
            QCOMPARE(view->currentIndex().column(), visible.at(1));
            // The focus may be on the grid itself or on an editor inside it; in both cases it has
            // left the button that was clicked.
            QVERIFY(view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == view);
        }
    }

    // Two agreement windows for two products: each new row takes its own window's product;
    // the delete goes through Delete_CustomerGroupAgreement.
    void agreementsForTwoProductsAtOnce()
    {
        // One customer group serves both windows, so the agreements differ only by product.
        const qint64 grp = id(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Χονδρική')"
                                             " RETURNING CustomerGroup_id"), {{QStringLiteral("c"), f.a.company}});
        const qint64 p1 = f.product(f.a, QStringLiteral("S1"), QStringLiteral("Πρώτο"));
        const qint64 p2 = f.product(f.a, QStringLiteral("S2"), QStringLiteral("Δεύτερο"));
        const qint64 foreign = f.product(f.b, QStringLiteral("X1"), QStringLiteral("Ξένο"));
        // The returned id becomes the parent of the three rights granted below, which let company
        // A's user add, delete and store in these windows.
        const qint64 form = f.right(-1, 2, QStringLiteral("customersGroupsAgreements_form"));
        for (const QString &r : {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")})
            f.grant(f.a.user, f.right(form, 2, r), true);
        Session s = sessionOf(f.a);
        // Both windows exist, and both have their product set, before either adds a row. If they
        // shared the current product, the rows of the first would go to the second.
        TcustomersGroupsAgreementsForProduct_form one(f.db(), s), two(f.db(), s);
        one.Set_Product_id(p1);
        one.Set_Product_Code(QStringLiteral("S1"));
        one.Set_Product_Title(QStringLiteral("Πρώτο"));
        two.Set_Product_id(p2);
        two.Set_Product_Code(QStringLiteral("S2"));
        two.Set_Product_Title(QStringLiteral("Δεύτερο"));
        QCOMPARE(one.productLabel()->text(), QStringLiteral("[S1]  Πρώτο"));
        for (auto *form : {&one, &two}) {
            form->newRow();
            // Each window's table starts empty, so the new row is row 0. The product is
            // deliberately not set here; the window has to supply it.
            form->table()->setValue(0, QStringLiteral("CustomerGroupAgreement_CustomerGroup_id"), grp);
            form->table()->setValue(0, QStringLiteral("CustomerGroupAgreement_Discount"), 5);
            QVERIFY(form->storeRows());
        }
        // Each product must have exactly one agreement carrying its own id and code. The active
        // flag was not set by the test either, so it has to come with the new row.
        for (auto [product, code] : {std::pair{p1, QStringLiteral("S1")}, std::pair{p2, QStringLiteral("S2")}}) {
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersGroupsAgreements WHERE CustomerGroupAgreement_Product_id = :p"
                                                  " AND CustomerGroupAgreement_Product_Code = :c AND CustomerGroupAgreement_isActive = 1"),
                                   {{QStringLiteral("p"), product}, {QStringLiteral("c"), code}})
                         .toLongLong(),
                     1);
        }
        // Rereading from the database shows that the window lists its own product's agreement and
        // not the other one.
        one.reload();
        QCOMPARE(one.table()->rowCount(), 1);
        QCOMPARE(one.Get_Product_id(), p1);
        QCOMPARE(one.table()->remove(0), 1);
        one.reload();
        QCOMPARE(one.table()->rowCount(), 0);
        // The one agreement left is the second product's, so the delete did not reach beyond its
        // own row.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersGroupsAgreements")).toLongLong(), 1);
        // Another company's product takes no rows here.
        TcustomersGroupsAgreementsForProduct_form other(f.db(), s);
        other.Set_Product_id(foreign);
        // The foreign id is refused and reads back as 0. The user does hold the right to add, so
        // the disabled button below follows from having no product.
        QCOMPARE(other.Get_Product_id(), 0);
        QVERIFY(!other.findChild<QWidget *>(QStringLiteral("add_new"))->isEnabled());
    }

    void discountCalculator_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("results");
        // The eight results stand for discounts of 15% to 50% in steps of 5: 100 less 15% is 85,
        // and so on down to 50.
        QTest::newRow("100.00") << "100,00" << QStringList{"85,00 €", "80,00 €", "75,00 €", "70,00 €", "65,00 €", "60,00 €", "55,00 €", "50,00 €"};
        // A decimal point is accepted as well as a comma. The row also pins the rounding, where
        // half a cent goes up: 12.35 less 30% is 8.645, shown as 8,65, and less 50% is 6.175,
        // shown as 6,18.
        QTest::newRow("12.35") << "12.35" << QStringList{"10,50 €", "9,88 €", "9,26 €", "8,65 €", "8,03 €", "7,41 €", "6,79 €", "6,18 €"};
        QTest::newRow("empty") << "" << QStringList{"", "", "", "", "", "", "", ""};
    }
    void discountCalculator()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, results);
        Tdiscounts_form form(f.db(), f.a.company, f.a.user);
        // Entering a price first fills the results, so the "empty" row proves that they are
        // cleared and not merely blank from the start.
        form.price()->setText(QStringLiteral("7"));
        form.price()->setText(price);
        QStringList got;
        // The expected lists follow the order of discountSteps(), so changing the steps means
        // changing the data rows too.
        for (int n : discountSteps())
            got << form.result(n)->text();
        QCOMPARE(got, results);
    }

    // Searches for products from the calculator, with the product dialog and the message box
    // replaced by lambdas.
    void discountCalculator_search()
    {
        f.product(f.a, QStringLiteral("ΔΙΠΛΟ1"), QStringLiteral("Διπλό"), {{QStringLiteral("product_priceLianikhs"), 40}});
        // This product's id is kept because it is the one picked later; its price of 20 tells it
        // apart from the first match at 40.
        const qint64 second = f.product(f.a, QStringLiteral("ΔΙΠΛΟ2"), QStringLiteral("Διπλό"), {{QStringLiteral("product_priceLianikhs"), 20}});
        f.product(f.b, QStringLiteral("ΜΟΝΟ"), QStringLiteral("Άλλης"), {{QStringLiteral("product_priceLianikhs"), 99}});
        Tdiscounts_form form(f.db(), f.a.company, f.a.user);
        QStringList said;
        form.messageBox = [&said](const QString &, const QString &b) { said << b; };
        qint64 pick = 0;
        int asked = 0;
        // Returns the current value of pick, captured by reference. The initial 0 stands for a
        // cancelled dialog, and the counter shows that the dialog really was opened.
        form.productsDialog = [&](const QString &) { ++asked; return pick; };
        form.price()->setText(QStringLiteral("100"));
        // Two matches, the pick cancelled: the price stays, the search field empties.
        form.barcode()->setText(QStringLiteral("ΔΙΠΛΟ"));
        form.barcodeEnter();
        QCOMPARE(asked, 1);
        // The text is still "100" as typed, not "100,00", so the cancelled search did not write to
        // the field at all.
        QCOMPARE(form.price()->text(), QStringLiteral("100"));
        QCOMPARE(form.barcode()->text(), QString());
        pick = second;
        form.barcode()->setText(QStringLiteral("ΔΙΠΛΟ"));
        form.barcodeEnter();
        // The picked product's retail price replaces the typed one and is written with two
        // decimals; the results follow, with 50% off 20 giving 10.
        QCOMPARE(form.price()->text(), QStringLiteral("20,00"));
        QCOMPARE(form.result(50)->text(), QStringLiteral("10,00 €"));
        // Another company's product is not found.
        form.barcode()->setText(QStringLiteral("ΜΟΝΟ"));
        form.barcodeEnter();
        // Comparing the whole list also shows that the two earlier searches, including the
        // cancelled one, produced no message.
        QCOMPARE(said, QStringList{QStringLiteral("Δεν βρέθηκε εγγραφή με τα συγκεκριμένα στοιχεία.")});
        QCOMPARE(form.price()->text(), QStringLiteral("20,00"));
        // Del empties the price and the results.
        form.price()->setFocus();
        // The key goes to the price field itself, where Del clears the whole text and not just the
        // character after the cursor.
        QTest::keyClick(form.price(), Qt::Key_Delete);
        QCOMPARE(form.price()->text(), QString());
        QCOMPARE(form.result(15)->text(), QString());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in this .cpp file
// and not in a header.
KOVIRA_DB_TEST_MAIN(TestPricingForms)
#include "tdb_pricing_forms.moc"
