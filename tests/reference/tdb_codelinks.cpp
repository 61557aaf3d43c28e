// Document code links, code-to-category VAT links and EDI layouts on a two-company
// database: links entered through the editors change the VAT state a line takes, the
// editors list one family of the logged-in company only, and the EDI export is built from
// the fixed field vocabulary alone.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/model/links/LinkTables.h"
#include "reference/procedures/links/EdiFields.h"
#include "reference/ui/links/LinkForms.h"
#include "reference/ui/links/LookupDelegate.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>

using namespace kovira;
using namespace kovira::reference;

namespace {

// Decodes the literal as UTF-8, which the Greek titles and messages below need to compare equal
// with the text the editors and procedures return.
QString s(const char *text) { return QString::fromUtf8(text); }

using Boxes = test::forms::BigTextBoxes;
using test::forms::button;
using test::forms::openForm;

} // namespace

// One database serves the whole class. initTestCase() fills it with companies A and B and logs in
// A's user, then each test adds its own links or layouts and cleanup() empties those three tables
// again. Codes, categories, customers and VAT states are shared by all tests, so a test must not
// change them. Vouchers and EDI types added by a test stay behind, so a new test must not count on
// those tables being empty.
class TestCodeLinks : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    // Voucher codes by family: the two sales codes are stored with type 1 and the purchase code
    // with type 2. m_salesB is a sales code too but belongs to company B, so a refusal of it can
    // come from the company alone.
    qint64 m_sales1 = 0, m_sales2 = 0, m_purchase = 0, m_salesB = 0;
    qint64 m_category = 0, m_categoryB = 0, m_product = 0;
    qint64 m_customer = 0, m_customerNoVat = 0;
    // Id of A's VAT state with basic type 1, passed to the VAT procedure as @VatstateKathestws.
    qint64 m_regime = 0;
    QHash<int, qint64> m_state; // basic type -> VAT state of company A

    // The statement must end in a RETURNING clause for the key, since the ids of all fixture rows
    // are taken from there.
    qint64 id(const QString &sql, const Binds &binds) { return test::insertId(m_tdb->db(), sql, binds); }

    // Family 1 is sales and 2 is purchases. The shortcut is bound once and fills the description
    // as well.
    qint64 code(const test::CompanyFixture &f, int family, const QString &shortcut)
    {
        return id(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                    " VALUES (:c, :t, :s, :s) RETURNING vouchercode_id"),
                  {{s("c"), f.company}, {s("t"), family}, {s("s"), shortcut}});
    }

    // Built anew from the session at each call, so the models under test work for the company that
    // logIn() set.
    Scope scope() const { return Scope::fromSession(m_session); }

    // A code-to-category link typed into the model and stored.
    QString storeCategoryLink(qint64 voucherCode, qint64 category, const QVariant &basic, const QVariant &exclude, int family = 1)
    {
        // The family is set before load(), and it also decides which codes store() accepts: a
        // purchase code passes with family 2 and is refused with the default 1. The result is the
        // error text, empty when the row was stored.
        LinkTable t(db(), scope(), categoryLinksSpec());
        t.setFamily(family);
        t.load();
        const int r = t.insertRow();
        t.setValue(r, s("VoucherCodesConnectProductCategories_VoucherCode_id"), voucherCode);
        t.setValue(r, s("VoucherCodesConnectProductCategories_ProductCategory_id"), category);
        t.setValue(r, s("VoucherCodesConnectProductCategories_VatstateBasicType"), basic);
        t.setValue(r, s("VoucherCodesConnectProductCategories_VatExclude_id"), exclude);
        return t.store();
    }

private Q_SLOTS:
    // The order matters: the VAT states must exist before m_regime is read from them, the category
    // before the product that points to it, and the company and its user before the login at the
    // end.
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, s("Άλφα"), s("A"));
        m_b = test::makeCompany(d, s("Βήτα"), s("B"));
        // Rights are granted to A's user under form names without the leading T that the
        // openForm() calls use. Without them the tests that press the new, delete and store
        // buttons would depend on rights the user was not given here.
        for (const char *form : {"VouchersCodesConnect_Form", "VouchersCodesConnectProductCategories_Form", "EDIVouchers_form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {s("New"), s("Delete"), s("Store")});
        // The four basic types are the ones a category link accepts. Each gets one state in
        // company A, so a basic type leads to exactly one id in m_state; for example 2 leads to
        // the 13 percent state.
        for (auto [basic, pct] : QList<QPair<int, const char *>>{{1, "24"}, {2, "13"}, {3, "6"}, {10, "0"}})
            m_state.insert(basic, id(s("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type,"
                                       " vatstate_basictype) VALUES (:c, :p, :t, 0, :b) RETURNING vatstate_id"),
                                     {{s("c"), m_a.company}, {s("p"), QString::fromLatin1(pct)}, {s("t"), s("ΦΠΑ %1").arg(basic)}, {s("b"), basic}}));
        m_regime = m_state.value(1);
        m_sales1 = code(m_a, 1, s("ΤΔΑ"));
        m_sales2 = code(m_a, 1, s("ΠΙΣ"));
        m_purchase = code(m_a, 2, s("ΤΑΓ"));
        m_salesB = code(m_b, 1, s("ΤΔΒ"));
        // The category's own basic type is 1, which is why a line without a usable link is
        // expected to take m_state[1].
        m_category = id(s("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title, productcategory_VatstateBasicType)"
                          " VALUES (:c, 'Τρόφιμα', 1) RETURNING productcategory_id"),
                        {{s("c"), m_a.company}});
        m_categoryB = id(s("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title, productcategory_VatstateBasicType)"
                           " VALUES (:c, 'Άλλη', 1) RETURNING productcategory_id"),
                         {{s("c"), m_b.company}});
        // The product sits in m_category, so a link entered for that category is the one that can
        // reach it.
        m_product = id(s("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id)"
                         " VALUES (:c, 'P1', 'Ψωμί', :cat) RETURNING product_id"),
                       {{s("c"), m_a.company}, {s("cat"), m_category}});
        // Both customers carry exclusion 0 and differ just in name and in Customer_noVatDiscount.
        // An exclusion other than 0 in a result must therefore come from the link, not from the
        // customer.
        auto customer = [&](const char *name, int noVat) {
            return id(s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname, Customer_noVatDiscount,"
                        " Customer_vatexclude_id) VALUES (:c, 1, :n, :v, 0) RETURNING Customer_id"),
                      {{s("c"), m_a.company}, {s("n"), s(name)}, {s("v"), noVat}});
        };
        m_customer = customer("Πελάτης", 0);
        m_customerNoVat = customer("Εκτός ΦΠΑ", 1);

        m_session.Company_Name = s("Άλφα");
        logIn(m_a);
    }

    void cleanupTestCase() { logOut(); }

    // Qt Test calls this after each test function and after each data row. The data rows rely on
    // it: the links "1:2" and "1:3" left over from one row would change the VAT state found in the
    // next, and the row counts expected below would be wrong.
    void cleanup()
    {
        db().exec(s("DELETE FROM VouchersCodesConnectProductCategories"));
        db().exec(s("DELETE FROM VouchersCodesConnect"));
        db().exec(s("DELETE FROM EDIVouchers"));
    }

    // ---- the VAT state a line takes under the links entered here

    void vatStateFollowsTheCodeLink_data()
    {
        QTest::addColumn<QString>("links");   // "code:basic" separated by ';' (code 1 or 2)
        QTest::addColumn<bool>("outsideVat"); // the customer keeps out of the VAT rules
        QTest::addColumn<int>("basic");       // the VAT category of the state expected (0: none)
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("exclude");
        // The expected values follow from the fixture: basic 1 is the category's own type, and
        // exclude is 5 wherever a link applies, because the test stores each link with article 5.
        QTest::newRow("no link: the category's own") << QString() << false << 1 << false << 0;
        QTest::newRow("one link sets category and article") << s("1:2") << false << 2 << true << 5;
        // Both links are accepted when stored. The ambiguity shows up in the lookup, which then
        // falls back to the category's own type 1 and reports no link.
        QTest::newRow("two links for the code and category are ignored") << s("1:2;1:3") << false << 1 << false << 0;
        QTest::newRow("a link of another code does not apply") << s("2:2") << false << 1 << false << 0;
        QTest::newRow("party outside the VAT rules keeps its category") << s("1:2") << true << 1 << false << 0;
        QTest::newRow("link to the exempt category") << s("1:10") << false << 10 << true << 5;
        // The link still counts as used and still hands over its article 5, although no VAT state
        // is found. It does not fall back to the category's own type as the ambiguous case does.
        QTest::newRow("link without a category finds no state") << s("1:") << false << 0 << true << 5;
    }

    // Stores the links through the model, then asks the procedure for the state of one product
    // line under m_sales1. This checks the editor's model and the procedure against each other,
    // not the procedure alone.
    void vatStateFollowsTheCodeLink()
    {
        QFETCH(QString, links);
        QFETCH(bool, outsideVat);
        QFETCH(int, basic);
        QFETCH(bool, linked);
        QFETCH(int, exclude);
        // Empty parts are skipped so that the row without links runs the loop zero times.
        // Otherwise splitting an empty string gives one empty element, and parts.at(1) would be
        // out of range.
        for (const QString &l : links.split(u';', Qt::SkipEmptyParts)) {
            const QStringList parts = l.split(u':');
            // "1:" splits into "1" and an empty part, which becomes an invalid QVariant, a link
            // without a VAT category. "1:2" gives the number 2.
            const QVariant b = parts.at(1).isEmpty() ? QVariant() : QVariant(parts.at(1).toInt());
            // Comparing with an empty string makes a refused link fail here, before it could look
            // like a wrong VAT state further down.
            QCOMPARE(storeCategoryLink(parts.at(0) == u"1" ? m_sales1 : m_sales2, m_category, b, 5), QString());
        }
        // The line is asked for under m_sales1 in every row, so links stored for m_sales2 must
        // have no effect.
        const ProcResult r = db().call(s("Voucher_GetVatstatePercentage"), {{s("@User_id"), m_a.user}, {s("@VatstateKathestws"), m_regime},
                                                                           {s("@Customer_id"), outsideVat ? m_customerNoVat : m_customer},
                                                                           {s("@Product_id"), m_product},
                                                                           {s("@VoucherCode_id"), m_sales1}});
        QCOMPARE(r.returnValue, 1);
        // Basic 0 stands for no state and is compared with id 0; other values are turned into the
        // id created by initTestCase().
        QCOMPARE(r.output(s("@Vatstate_id")).toLongLong(), basic == 0 ? 0 : m_state.value(basic));
        QCOMPARE(r.output(s("@UseOfVoucherCodesConnectToCategories")).toBool(), linked);
        QCOMPARE(r.output(s("@VatExclude_id")).toInt(), exclude);
    }

    // ---- what the link models accept

    void categoryLinkRowsAreChecked_data()
    {
        QTest::addColumn<int>("which"); // 0 sales code, 1 purchase code, 2 other company's code
        QTest::addColumn<bool>("otherCategory");
        QTest::addColumn<QVariant>("basic");
        QTest::addColumn<QVariant>("exclude");
        QTest::addColumn<QString>("error");
        // Each refused row below differs from this one in the field its message names, so the
        // error can be traced to a single check.
        QTest::newRow("valid") << 0 << false << QVariant(2) << QVariant() << QString();
        // No VAT category and exclusion 0 are both accepted. The check on 1, 2, 3 and 10 and the
        // check that the article exists apply to values actually given, such as 5 and 99999 below.
        QTest::newRow("empty VAT category kept") << 0 << false << QVariant() << QVariant(0) << QString();
        QTest::newRow("purchase code on the sales list") << 1 << false << QVariant(2) << QVariant() << s("Επιλέξτε κωδικό παραστατικού.");
        QTest::newRow("another company's code") << 2 << false << QVariant(2) << QVariant() << s("Επιλέξτε κωδικό παραστατικού.");
        QTest::newRow("another company's category") << 0 << true << QVariant(2) << QVariant() << s("Επιλέξτε κατηγορία προϊόντος.");
        QTest::newRow("VAT category outside 1, 2, 3, 10") << 0 << false << QVariant(5) << QVariant() << s("Η κατηγορία ΦΠΑ πρέπει να είναι 1, 2, 3 ή 10.");
        QTest::newRow("unknown exemption article") << 0 << false << QVariant(2) << QVariant(99999) << s("Το άρθρο ΦΠΑ δεν υπάρχει.");
    }

    void categoryLinkRowsAreChecked()
    {
        QFETCH(int, which);
        QFETCH(bool, otherCategory);
        QFETCH(QVariant, basic);
        QFETCH(QVariant, exclude);
        QFETCH(QString, error);
        // The helper is called with its default family 1, so m_purchase is refused for its family
        // and m_salesB for its company. Both give the same message.
        const qint64 c = which == 0 ? m_sales1 : which == 1 ? m_purchase : m_salesB;
        QCOMPARE(storeCategoryLink(c, otherCategory ? m_categoryB : m_category, basic, exclude), error);
        // A refused row must leave nothing in the table. The count of 1 for accepted rows holds
        // because cleanup() ran after the previous data row.
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersCodesConnectProductCategories")), error.isEmpty() ? 1 : 0);
    }

    // Tries one valid link and then four variations of it, each breaking one rule.
    void codeLinkRowsAreChecked()
    {
        LinkTable t(db(), scope(), codeLinksSpec());
        t.load();
        // Adds one row, stores at once and returns the error text. The caller reloads the table
        // between attempts, so that the error belongs to the new row and not to a refused one
        // still waiting in the model.
        auto add = [&](qint64 from, const QVariant &type, qint64 to) {
            const int r = t.insertRow();
            t.setValue(r, s("VoucherCodeConnect_VoucherCode_id"), from);
            t.setValue(r, s("VoucherCodeConnect_Type"), type);
            t.setValue(r, s("VoucherCodeConnect_VoucherCode_idConnected"), to);
            return t.store();
        };
        QCOMPARE(add(m_sales1, 1, m_sales2), QString());
        t.load();
        // The duplicate check covers the code, the type and the connected code together. The same
        // pair of codes under another type is not tested here.
        QCOMPARE(add(m_sales1, 1, m_sales2), s("Ο συνδυασμός παραστατικών υπάρχει ήδη."));
        t.load();
        // Type 4 is refused although the codes are valid; the tests in this class use 1, 2 and 3
        // as link types.
        QCOMPARE(add(m_sales1, 4, m_sales2), s("Επιλέξτε τύπο συνδεόμενου παραστατικού."));
        t.load();
        // The connected code must be of the family being edited as well: a sales code cannot lead
        // to a purchase code. The next attempt has the right family but the wrong company and
        // gives the same message.
        QCOMPARE(add(m_sales1, 2, m_purchase), s("Επιλέξτε κωδικό συνδεόμενου παραστατικού."));
        t.load();
        QCOMPARE(add(m_sales1, 2, m_salesB), s("Επιλέξτε κωδικό συνδεόμενου παραστατικού."));
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersCodesConnect")), 1);
    }

    // ---- the code-link editor

    void codeLinkEditorShowsThePagesFamilyOfTheCompany()
    {
        // The links go in by plain SQL, since the model would not accept the one of company B. Two
        // belong to A's sales codes, one to its purchase code and one to B, which must not appear
        // on either page.
        Database &d = m_tdb->db();
        const QString link = s("INSERT INTO VouchersCodesConnect (VoucherCodeConnect_VoucherCode_id, VoucherCodeConnect_Type,"
                               " VoucherCodeConnect_VoucherCode_idConnected) VALUES (:a, :t, :b)");
        d.exec(link, {{s("a"), m_sales1}, {s("t"), 1}, {s("b"), m_sales2}});
        d.exec(link, {{s("a"), m_sales2}, {s("t"), 3}, {s("b"), m_sales1}});
        d.exec(link, {{s("a"), m_purchase}, {s("t"), 2}, {s("b"), m_purchase}});
        d.exec(link, {{s("a"), m_salesB}, {s("t"), 1}, {s("b"), m_salesB}});
        auto form = openForm<TVouchersCodesConnect_Form>(s("TVouchersCodesConnect_Form"));
        QVERIFY(form);
        QCOMPARE(form->pages()->tabText(0), s("Πωλήσεις"));
        QCOMPARE(form->pages()->tabText(1), s("Αγορές"));
        QCOMPARE(form->table()->rowCount(), 2);
        // Changing the tab is enough to load the other family; the test calls no load() itself.
        form->pages()->setCurrentIndex(1);
        QCOMPARE(form->table()->rowCount(), 1);
        QCOMPARE(form->table()->value(0, s("VoucherCodeConnect_VoucherCode_id")).toLongLong(), m_purchase);
        // The type column shows its text.
        const QModelIndex cell = form->grid()->view()->model()->index(0, form->grid()->columnOf(s("VoucherCodeConnect_Type")));
        // The delegate is asked directly for the text it would paint. The purchase page is still
        // open and its single link has type 2, so the cell must show that type's wording instead
        // of the number.
        QStyleOptionViewItem option;
        form->lookups()->initStyleOption(&option, cell);
        QCOMPARE(option.text, s("Μετατροπή σε"));
        // Going back must list the two sales links again, which shows that the page change does
        // not drop or mix rows.
        form->pages()->setCurrentIndex(0);
        QCOMPARE(form->table()->rowCount(), 2);
    }

    // Runs the same deletion twice, first answered with No and then with the default answer of
    // Boxes, so the link must survive the first round and be gone after the second.
    void deletingALinkAsksAndGoesThroughTheProcedure()
    {
        m_tdb->db().exec(s("INSERT INTO VouchersCodesConnect (VoucherCodeConnect_VoucherCode_id, VoucherCodeConnect_Type,"
                           " VoucherCodeConnect_VoucherCode_idConnected) VALUES (:a, 2, :b)"),
                         {{s("a"), m_sales1}, {s("b"), m_sales2}});
        {
            // The inner block ends the life of this box handler and its form before the next
            // handler is made, so the two answers do not compete for the same question.
            Boxes no("No_btn");
            auto form = openForm<TVouchersCodesConnect_Form>(s("TVouchersCodesConnect_Form"));
            // The delete button works on the focused row, so a row must be focused before the
            // click.
            form->grid()->setFocusedRow(0);
            button(form.get(), "delete_btn")->click();
            QCOMPARE(no.texts, QStringList{s("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")});
            QCOMPARE(form->table()->rowCount(), 1);
        }
        Boxes yes;
        auto form = openForm<TVouchersCodesConnect_Form>(s("TVouchersCodesConnect_Form"));
        form->grid()->setFocusedRow(0);
        button(form.get(), "delete_btn")->click();
        QCOMPARE(form->table()->rowCount(), 0);
        // The grid and the table are checked separately, because a row could vanish from the view
        // and still be stored.
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersCodesConnect")), 0);
    }

    // Calls the two delete procedures directly, without an editor in between. A's user names
    // existing links of company B and must get an error each time, with both rows still there
    // afterwards.
    void deleteProceduresActInsideTheUsersCompany()
    {
        Database &d = m_tdb->db();
        // The code is linked to itself, as B has one code here; :a is bound once and used for both
        // ends.
        d.exec(s("INSERT INTO VouchersCodesConnect (VoucherCodeConnect_VoucherCode_id, VoucherCodeConnect_Type,"
                 " VoucherCodeConnect_VoucherCode_idConnected) VALUES (:a, 1, :a)"),
               {{s("a"), m_salesB}});
        d.exec(s("INSERT INTO VouchersCodesConnectProductCategories (VoucherCodesConnectProductCategories_VoucherCode_id,"
                 " VoucherCodesConnectProductCategories_ProductCategory_id, VoucherCodesConnectProductCategories_VatstateBasicType)"
                 " VALUES (:a, :c, 1)"),
               {{s("a"), m_salesB}, {s("c"), m_categoryB}});
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("Delete_VoucherCodeConnection"), {{s("@User_id"), m_a.user},
                                                               {s("@VoucherCode_id"), m_salesB},
                                                               {s("@VoucherCode_type"), 1},
                                                               {s("@VoucherCode_idConnected"), m_salesB}}));
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("Delete_VoucherCodesConnectionProductCategories"),
                           {{s("@User_id"), m_a.user}, {s("@VoucherCode_id"), m_salesB}, {s("@VoucherCode_ProductCategory_id"), m_categoryB}}));
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersCodesConnect")), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersCodesConnectProductCategories")), 1);
        // The same arguments with B's user succeed, so the refusal above depended on the user and
        // not on a wrong key.
        QCOMPARE(db().call(s("Delete_VoucherCodesConnectionProductCategories"),
                           {{s("@User_id"), m_b.user}, {s("@VoucherCode_id"), m_salesB}, {s("@VoucherCode_ProductCategory_id"), m_categoryB}})
                     .returnValue,
                 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersCodesConnectProductCategories")), 0);
    }

    void categoryLinkEditorTakesTheOpenersFamily()
    {
        // The purchase link needs family 2 passed to the helper, because with the default family
        // it would be refused and the second half would find no row.
        storeCategoryLink(m_sales1, m_category, 2, QVariant());
        storeCategoryLink(m_purchase, m_category, 3, QVariant(), 2);
        auto form = openForm<TVouchersCodesConnectProductCategories_Form>(s("TVouchersCodesConnectProductCategories_Form"));
        QVERIFY(form);
        // Without a setFamily() call the editor opens on family 1. setFamily(2) then replaces the
        // list at once, so one row is expected both times, but for a different code.
        QCOMPARE(form->table()->rowCount(), 1);
        QCOMPARE(form->table()->value(0, s("VoucherCodesConnectProductCategories_VoucherCode_id")).toLongLong(), m_sales1);
        form->setFamily(2);
        QCOMPARE(form->table()->rowCount(), 1);
        QCOMPARE(form->table()->value(0, s("VoucherCodesConnectProductCategories_VoucherCode_id")).toLongLong(), m_purchase);
    }

    // ---- EDI layouts and the export

    void ediExportFollowsTheLayoutOfItsType()
    {
        Database &d = m_tdb->db();
        const qint64 type = id(s("INSERT INTO EDIVouchersTypes (EDIVoucherType_Title) VALUES ('Αλυσίδα') RETURNING EDIVoucherType_id"), {});
        // The layout rows are inserted in the order 3, 1, 2, 4, so the column order DATE, LINE,
        // QTY, price can come only from EDIVoucher_Order.
        const QString row = s("INSERT INTO EDIVouchers (EDIVoucher_EDIVoucherType_id, EDIVoucher_Order, EDIVoucher_Select, EDIVoucher_SelectAs)"
                              " VALUES (:t, :o, :s, :a)");
        d.exec(row, {{s("t"), type}, {s("o"), 3}, {s("s"), s("voucherdetail_quantity")}, {s("a"), s("QTY")}});
        d.exec(row, {{s("t"), type}, {s("o"), 1}, {s("s"), s("voucher_date_ymd")}, {s("a"), s("DATE")}});
        d.exec(row, {{s("t"), type}, {s("o"), 2}, {s("s"), s("line_number")}, {s("a"), s("LINE")}});
        // The field is found despite its capitals, and with no name given the column takes the
        // field's own name in lower case.
        d.exec(row, {{s("t"), type}, {s("o"), 4}, {s("s"), s("VOUCHERDETAIL_FINALPRICE")}, {s("a"), QString()}});
        // This row belongs to another layout number. Its AFM column must be missing from the
        // export.
        d.exec(row, {{s("t"), type + 1}, {s("o"), 1}, {s("s"), s("customer_afm")}, {s("a"), s("AFM")}});
        const qint64 voucher = id(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date)"
                                    " VALUES (:c, :v, 57, :d) RETURNING Voucher_id"),
                                  {{s("c"), m_a.company}, {s("v"), m_sales1}, {s("d"), QDate(2026, 3, 9)}});
        const QString line = s("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_productcode, voucherdetail_quantity,"
                               " voucherdetail_finalPrice) VALUES (:v, :p, :q, :f)");
        d.exec(line, {{s("v"), voucher}, {s("p"), s("A")}, {s("q"), s("2.5")}, {s("f"), s("12.4")}});
        d.exec(line, {{s("v"), voucher}, {s("p"), s("B")}, {s("q"), s("1")}, {s("f"), s("1000")}});

        const ProcResult r = db().call(s("VoucherGet4EDI"), {{s("@User_id"), m_a.user}, {s("@Voucher_ID"), voucher}, {s("@EDIVoucherType_id"), type}});
        QCOMPARE(r.returnValue, 1);
        const ResultSet &rs = r.resultSets.at(0);
        // Three fixed columns with the file name, code shortcut and voucher number come first,
        // followed by the layout's own columns.
        QCOMPARE(rs.columns, (QStringList{s("#FILENAME#"), s("Secret_VoucherCode_shortcut"), s("Secret_Voucher_number"), s("DATE"), s("LINE"),
                                          s("QTY"), s("voucherdetail_finalprice")}));
        QCOMPARE(rs.rows.size(), 2);
        // All values arrive as text in a fixed form: 9 March 2026 becomes 20260309, the quantity
        // 2.5 becomes 2.500 and the price 12.4 becomes 12.40. The file name joins the shortcut and
        // the number 57.
        QCOMPARE(rs.rows.at(0), (QVariantList{s("ΤΔΑ_57.txt"), s("ΤΔΑ"), s("57"), s("20260309"), s("1"), s("2.500"), s("12.40")}));
        // The first three columns are skipped. A price of 1000 comes out as 1000.00, without a
        // thousands separator.
        QCOMPARE(rs.rows.at(1).mid(3), (QVariantList{s("20260309"), s("2"), s("1.000"), s("1000.00")}));

        // Another company's user is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("VoucherGet4EDI"), {{s("@User_id"), m_b.user}, {s("@Voucher_ID"), voucher}, {s("@EDIVoucherType_id"), type}}));

        // A layout row outside the vocabulary stops the export.
        d.exec(row, {{s("t"), type}, {s("o"), 5}, {s("s"), s("(SELECT Security_User_password FROM Security_Users)")}, {s("a"), s("X")}});
        bool failed = false;
        // The exception is caught by hand because its message matters: a DbError for some other
        // reason leaves failed false and the test does not pass.
        try {
            db().call(s("VoucherGet4EDI"), {{s("@User_id"), m_a.user}, {s("@Voucher_ID"), voucher}, {s("@EDIVoucherType_id"), type}});
        } catch (const DbError &e) {
            failed = e.message().contains(s("Άγνωστο πεδίο EDI"));
        }
        QVERIFY(failed);
    }

    void ediFileNameKeepsNoFolderPart()
    {
        // Dots and slashes are each replaced by an underscore, so "../../" gives six of them and
        // the slash before x one more. The number and the extension are added after that.
        QCOMPARE(edi::ediFileName(s("../../etc/x"), 5), s("______etc_x_5.txt"));
        // A missing number leaves its place empty, and the underscore before it stays.
        QCOMPARE(edi::ediFileName(s("ΤΔΑ"), QVariant()), s("ΤΔΑ_.txt"));
    }

    void ediEditorStoresOnlyFieldsOfTheVocabulary()
    {
        const qint64 type = id(s("INSERT INTO EDIVouchersTypes (EDIVoucherType_Title) VALUES ('Τύπος') RETURNING EDIVoucherType_id"), {});
        // The handler must exist before the store button is clicked, since the refusal opens a
        // message box that has to be answered.
        Boxes boxes;
        auto form = openForm<TEDIVouchers_form>(s("TEDIVouchers_form"));
        QVERIFY(form);
        QCOMPARE(form->pos(), QPoint(10, 10));
        button(form.get(), "add_new")->click();
        // The new row is expected at the end of the table. The index stays in use after the
        // refused store, which must leave the row in place for correction.
        const int r = form->table()->rowCount() - 1;
        form->table()->setValue(r, s("EDIVoucher_EDIVoucherType_id"), type);
        form->table()->setValue(r, s("EDIVoucher_Order"), 1);
        form->table()->setValue(r, s("EDIVoucher_Select"), s("v.voucher_number; DROP TABLE Vouchers"));
        form->table()->setValue(r, s("EDIVoucher_SelectAs"), s("NUM"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList{s("Επιλέξτε πεδίο από τη λίστα των πεδίων EDI.")});
        QCOMPARE(count(s("SELECT COUNT(*) FROM EDIVouchers")), 0);
        // Changing just the field name makes the same row acceptable, so the earlier refusal was
        // about that value and not about the type, order or title.
        form->table()->setValue(r, s("EDIVoucher_Select"), s("voucher_number"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM EDIVouchers WHERE EDIVoucher_Select = 'voucher_number' AND EDIVoucher_SelectAs = 'NUM'")), 1);
    }
};

// Supplies the program's entry point. The class has Q_OBJECT inside a .cpp file, so its generated
// .moc has to be included after the class.
KOVIRA_DB_TEST_MAIN(TestCodeLinks)
#include "tdb_codelinks.moc"
