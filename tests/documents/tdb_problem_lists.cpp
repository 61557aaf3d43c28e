// The save's problem lists: one restriction rule for the save, the insurer's and the
// group's lists (checked against the rule's plain form case by case), the stock list with a
// missing stock row as 0, supervisor codes checked on the server (case, empty stored code,
// attempt limit, every answer logged), and the save through the dialogs.
#include "core/procedures/PasswordHash.h"
#include "documents/model/save/DocumentSaver.h"
#include "documents/model/save/DocumentValidator.h"
#include "documents/model/save/ProblemLists.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/procedures/save/ProblemProcedures.h"
#include "documents/ui/save/ProblemListDialog.h"
#include "documents/ui/save/TVouchersDetailsTempCheckProduction_Form.h"
#include "reference/procedures/tables/TableRules.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QLineEdit>
#include <QTimer>

using namespace kovira;
using namespace kovira::docs;
using kovira::test::insertId;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// A rule: active, type and its four keys ('P' the product, 'C' its category, 'M' its
// manufacturer, 'T' its type, 'x' another value, '-' empty).
struct Rule {
    bool active;
    int type;
    const char *keys;
};
} // namespace

class ProblemListsTest : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    Session ses;
    std::unique_ptr<DocumentSession> doc;
    qint64 group = 0, insurer = 0, manufacturer = 0, otherManufacturer = 0, mtype = 0;

    void prepare()
    {
        ses = Session();
        f.fill(ses);
        doc = std::make_unique<DocumentSession>(f.db(), ses, 1, StateNew);
        doc->askRecoverLines = [] { return true; };
        doc->loadCodes();
        doc->formInit();
        QVERIFY(doc->selectCodeById(f.salesCode));
        QVERIFY(doc->setCustomerById(f.customer));
        QVERIFY(doc->setLineProduct(0, s("1002")));
        doc->setLineQuantity(0, Money(3));
        QVERIFY(doc->setLineProduct(1, s("1001")));
        doc->setLineQuantity(1, Money(2));
    }

    void groupCode(const QString &code)
    {
        f.db().exec(s("UPDATE CustomersGroups SET CustomerGroup_SupervisorCode = :h WHERE CustomerGroup_id = :g"),
                    {{s("h"), code.isEmpty() ? QVariant() : QVariant(PasswordHash::make(code))}, {s("g"), group}});
    }

    qint64 keyOf(char k, const tables::ProductKeys &p)
    {
        switch (k) {
        case 'P':
            return p.product;
        case 'C':
            return p.category;
        case 'M':
            return p.manufacturer;
        case 'T':
            return p.type;
        case 'x':
            return 999999;
        default:
            return 0;
        }
    }

    int count(const QString &sql, const Binds &b = {}) { return f.db().scalar(sql, b).toInt(); }

private slots:
    void init()
    {
        f.setUp();
        group = insertId(f.db(), s("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Συνεργάτες') RETURNING CustomerGroup_id"),
                         {{s("c"), f.a.company}});
        insurer = insertId(f.db(), s("INSERT INTO Insurances (Insurance_Title, Insurance_CustomerGroup_id) VALUES ('Ασφάλεια Υγείας', :g) RETURNING Insurance_id"),
                           {{s("g"), group}});
        manufacturer = insertId(f.db(), s("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Κατασκευαστής')"
                                          " RETURNING manufacturer_id"),
                                {{s("c"), f.a.company}});
        otherManufacturer = insertId(f.db(), s("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Άλλος')"
                                               " RETURNING manufacturer_id"),
                                     {{s("c"), f.a.company}});
        mtype = insertId(f.db(), s("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                   " VALUES (:m, 'Σειρά Α') RETURNING ManufacturerType_id"),
                         {{s("m"), manufacturer}});
    }

    // Each case through the plain rule, the save's count and the list the save shows, for the
    // customer's group and for the insurer's group alike.
    void restrictionRuleIsOneForTheSaveAndBothLists_data()
    {
        QTest::addColumn<QList<int>>("rules"); // packed: index into the table below
        QTest::addColumn<bool>("withManufacturer");
        QTest::addColumn<bool>("broken");
        QTest::newRow("deny of the product") << QList<int>{0} << true << true;
        QTest::newRow("deny of the category") << QList<int>{1} << true << true;
        QTest::newRow("deny of the category, no manufacturer") << QList<int>{1} << false << false;
        QTest::newRow("deny everything") << QList<int>{2} << true << true;
        QTest::newRow("deny everything, no manufacturer") << QList<int>{2} << false << true;
        QTest::newRow("deny everything, allow its manufacturer") << QList<int>{2, 3} << true << false;
        QTest::newRow("deny everything, allow another manufacturer") << QList<int>{2, 4} << true << true;
        QTest::newRow("deny everything, allow its category, no manufacturer") << QList<int>{2, 5} << false << true;
        QTest::newRow("inactive deny") << QList<int>{6} << true << false;
        QTest::newRow("inactive deny everything") << QList<int>{7} << true << false;
        QTest::newRow("allow only") << QList<int>{3} << true << false;
        QTest::newRow("deny of the category, allow the product") << QList<int>{1, 8} << true << false;
        QTest::newRow("deny without keys") << QList<int>{9} << true << true;
        QTest::newRow("deny of another type") << QList<int>{10} << true << false;
        QTest::newRow("deny of category and manufacturer") << QList<int>{11} << true << true;
    }
    void restrictionRuleIsOneForTheSaveAndBothLists()
    {
        static const Rule table[] = {
            {true, -1, "P---"}, {true, -1, "-C--"}, {true, -100, "----"}, {true, 1, "--M-"}, {true, 1, "--x-"}, {true, 1, "-C--"},
            {false, -1, "P---"}, {false, -100, "----"}, {true, 1, "P---"}, {true, -1, "----"}, {true, -1, "---x"}, {true, -1, "-CM-"},
        };
        QFETCH(QList<int>, rules);
        QFETCH(bool, withManufacturer);
        QFETCH(bool, broken);
        f.db().exec(s("UPDATE Products SET product_manufacturer_id = :m, product_manufacturerType_id = :t WHERE product_id = :p"),
                    {{s("m"), withManufacturer ? QVariant(manufacturer) : QVariant()}, {s("t"), mtype}, {s("p"), f.p2}});
        const tables::ProductKeys keys{f.p2, f.category24, withManufacturer ? manufacturer : 0, mtype};
        QList<tables::RestrictionRow> plain;
        for (int i : rules) {
            const Rule &r = table[i];
            const tables::ProductKeys full{f.p2, f.category24, manufacturer, mtype};
            const qint64 k[4] = {keyOf(r.keys[0], full), keyOf(r.keys[1], full), keyOf(r.keys[2], full), keyOf(r.keys[3], full)};
            plain << tables::RestrictionRow{r.active, r.type, {k[0], k[1], k[2], k[3]}};
            f.db().exec(s("INSERT INTO CustomersGroupsRestrictions (CustomerGroupRestriction_CustomerGroup_id, CustomerGroupRestriction_isActive,"
                          " CustomerGroupRestriction_Type, CustomerGroupRestriction_Product_id, CustomerGroupRestriction_productCategory_id,"
                          " CustomerGroupRestriction_manufacturer_id, CustomerGroupRestriction_manufacturerType_id) VALUES (:g, :a, :t, :p, :c, :m, :mt)"),
                        {{s("g"), group},
                         {s("a"), r.active ? 1 : 0},
                         {s("t"), r.type},
                         {s("p"), k[0] ? QVariant(k[0]) : QVariant()},
                         {s("c"), k[1] ? QVariant(k[1]) : QVariant()},
                         {s("m"), k[2] ? QVariant(k[2]) : QVariant()},
                         {s("mt"), k[3] ? QVariant(k[3]) : QVariant()}});
        }
        QCOMPARE(tables::breaksRestrictions(plain, keys), broken);

        // Line 1 (1001) has no manufacturer: only a deny-everything rule reaches it.
        const tables::ProductKeys other{f.p1, f.category13, 0, 0};
        QStringList expected;
        if (broken)
            expected << s("1002");
        if (tables::breaksRestrictions(plain, other))
            expected << s("1001");

        for (const ProblemKind kind : {ProblemKind::CustomerGroup, ProblemKind::Insurance}) {
            prepare();
            if (kind == ProblemKind::CustomerGroup) {
                ses.CustomersGroupsRestrictions_Enabled = 1;
                f.db().exec(s("UPDATE Customers SET Customer_CustomerGroup_id = :g WHERE Customer_id = :c"), {{s("g"), group}, {s("c"), f.customer}});
                QVERIFY(doc->setCustomerById(f.customer));
            } else {
                ses.Insurance_Enabled = 1;
                f.db().exec(s("DELETE FROM VouchersAddsTemp"));
                f.db().exec(s("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session, VoucherAdd_Insurance_id) VALUES (:u, :k, :i)"),
                            {{s("u"), f.a.user}, {s("k"), ses.ScratchKey}, {s("i"), insurer}});
            }
            QList<ProblemList> shown;
            SaveDialogs dialogs;
            dialogs.problemList = [&shown](const ProblemList &list) {
                shown << list;
                return false;
            };
            const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, SaveInputs{s("ΤΔΑ"), 0, false}, dialogs);
            QStringList listed;
            for (const ProblemList &l : shown)
                for (const QVariantMap &line : l.lines)
                    listed << line.value(s("voucherdetail_productcode")).toString();
            listed.sort();
            expected.sort();
            QCOMPARE(listed, expected);
            QCOMPARE(bool(r), !expected.isEmpty());
            if (!expected.isEmpty()) {
                QCOMPARE(shown.size(), 1);
                QCOMPARE(int(shown.first().kind), int(kind));
                QCOMPARE(shown.first().group, group);
                QCOMPARE(int(r->step), int(kind == ProblemKind::CustomerGroup ? SaveStep::CustomerGroup : SaveStep::Insurance));
                // The titles the list shows.
                for (const QVariantMap &line : shown.first().lines)
                    if (line.value(s("voucherdetail_productcode")) == s("1002")) {
                        QCOMPARE(line.value(s("productcategory_title")).toString(), s("Γενικά"));
                        QCOMPARE(line.value(s("manufacturertype_title")).toString(), s("Σειρά Α"));
                    }
            }
            if (kind == ProblemKind::CustomerGroup)
                f.db().exec(s("UPDATE Customers SET Customer_CustomerGroup_id = NULL WHERE Customer_id = :c"), {{s("c"), f.customer}});
        }
    }

    void stockListCountsAMissingRowAsNothing()
    {
        prepare();
        f.db().exec(s("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity)"
                      " VALUES (:c, :p, :s, 5)"),
                    {{s("c"), f.a.company}, {s("p"), f.p2}, {s("s"), f.a.storage1}});
        // 1002: 3 of 5 in stock; 1001: no row at all.
        const QList<QVariantMap> lines = stockProblemLines(f.db(), f.a.user, ses.ScratchKey, f.a.storage1);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(s("voucherdetail_productcode")).toString(), s("1001"));
        QVERIFY(lines.first().value(s("prodstorage_totalquantity")).isNull());
        doc->setLineQuantity(0, Money(6));
        QCOMPARE(stockProblemLines(f.db(), f.a.user, ses.ScratchKey, f.a.storage1).size(), 2);
    }

    void supervisorCodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        for (int kind : {1, 2, 3}) {
            const QByteArray k = kind == 1 ? "administrator" : kind == 2 ? "insurer" : "group";
            QTest::newRow(k + ": right") << kind << s("Κλειδί-9") << s("Κλειδί-9") << 1;
            QTest::newRow(k + ": other letter case") << kind << s("Κλειδί-9") << s("κλειδί-9") << 2;
            QTest::newRow(k + ": wrong") << kind << s("Κλειδί-9") << s("1234") << 2;
            QTest::newRow(k + ": nothing typed") << kind << s("Κλειδί-9") << QString() << 2;
            QTest::newRow(k + ": no stored code") << kind << QString() << s("Κλειδί-9") << 2;
        }
    }
    void supervisorCodes()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, status);
        const QVariant hash = stored.isEmpty() ? QVariant() : QVariant(PasswordHash::make(stored));
        if (kind == 1)
            f.db().exec(s("UPDATE Companies SET company_adminPassHash = :h WHERE company_id = :c"), {{s("h"), hash}, {s("c"), f.a.company}});
        else if (kind == 2)
            f.db().exec(s("UPDATE Insurances SET Insurance_SupervisorCode = :h WHERE Insurance_id = :i"), {{s("h"), hash}, {s("i"), insurer}});
        else
            groupCode(stored);
        const int logs = count(s("SELECT COUNT(*) FROM Logs"));
        const ProcResult r = proc::CheckSupervisorCode(f.db(), {.User_id = int(f.a.user),
                                                               .Kind = kind,
                                                               .Insurance_id = int(insurer),
                                                               .CustomerGroup_id = int(group),
                                                               .SupervisorCode = typed});
        QCOMPARE(r.returnValue, status);
        QCOMPARE(r.output(s("@Status")).toInt(), status);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Logs")), logs + 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Logs WHERE Log_Description LIKE :d"), {{s("d"), s("Κωδικός εποπτείας: αποδεκτός%")}}), status == 1 ? 1 : 0);
    }

    void wrongCodesStopTheCheckForAWhile()
    {
        groupCode(s("Κλειδί-9"));
        auto check = [&](const QString &typed) {
            return proc::CheckSupervisorCode(f.db(), {.User_id = int(f.a.user), .Kind = 3, .CustomerGroup_id = int(group), .SupervisorCode = typed}).returnValue;
        };
        for (int i = 0; i < SupervisorCodeAttempts - 1; ++i)
            QCOMPARE(check(s("λάθος")), 2);
        QCOMPARE(check(s("Κλειδί-9")), 1); // a right code before the limit clears the count
        for (int i = 0; i < SupervisorCodeAttempts; ++i)
            QCOMPARE(check(s("λάθος")), 2);
        QCOMPARE(check(s("Κλειδί-9")), 3); // past the limit even the right code is not compared
        QCOMPARE(count(s("SELECT COUNT(*) FROM Logs WHERE Log_User_id = :u"), {{s("u"), f.a.user}}), 2 * SupervisorCodeAttempts + 1);
        // Another user of the company is not held back.
        const qint64 other = insertId(f.db(), s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password) VALUES (:c, 'β', 'x') RETURNING Security_User_id"),
                                      {{s("c"), f.a.company}});
        QCOMPARE(proc::CheckSupervisorCode(f.db(), {.User_id = int(other), .Kind = 3, .CustomerGroup_id = int(group), .SupervisorCode = s("Κλειδί-9")})
                     .returnValue,
                 1);
    }

    // The stock list through its dialog: the administrator code lets the save store, no code
    // keeps the document and its lines.
    void stockShortageThroughTheDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stores");
        QTest::newRow("administrator code") << s("Διαχ-1") << true;
        QTest::newRow("wrong code") << s("διαχ-1") << false;
        QTest::newRow("closed") << QString() << false;
    }
    void stockShortageThroughTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stores);
        f.db().exec(s("UPDATE Companies SET company_adminPassHash = :h WHERE company_id = :c"), {{s("h"), PasswordHash::make(s("Διαχ-1"))}, {s("c"), f.a.company}});
        prepare();
        ses.VoucherFullQuantityCheckRestrict = true;
        QStringList told;
        SaveDialogs dialogs;
        dialogs.tell = [&told](const QString &t) { told << t; };
        int shownRows = 0;
        dialogs.problemList = [&](const ProblemList &list) {
            ProblemListDialog dialog(f.db(), ses, list, problemListHeader(s("ΤΔΑ"), s("1"), s("Κεντρική")));
            dialog.tell = [&told](const QString &t) { told << t; };
            shownRows = dialog.grid()->model()->rowCount();
            QTimer::singleShot(0, &dialog, [&dialog, typed] {
                if (typed.isEmpty()) {
                    dialog.reject();
                    return;
                }
                dialog.codeEdit()->setText(typed);
                dialog.checkClick();
            });
            if (const QString dir = qEnvironmentVariable("KOVIRA_SHOTS"); !dir.isEmpty() && typed.isEmpty()) {
                dialog.show();
                dialog.grab().save(QDir(dir).filePath(s("h44-problem-list.png")));
            }
            return dialog.ShowMyModal() == 1;
        };
        const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, SaveInputs{s("ΤΔΑ"), 0, false}, dialogs);
        QCOMPARE(shownRows, 2);
        QCOMPARE(!r, stores);
        if (stores) {
            QVERIFY(told.contains(s("Υπάρχουν προϊόντα στα οποία θα δημιουργηθούν αρνητικές ποσότητες\rαλλά θα αγνοηθούν λόγω κωδικού εποπτείας.")));
            QVERIFY(DocumentSaver::storeNew(*doc).ok());
            QCOMPARE(count(s("SELECT COUNT(*) FROM Vouchers")), 1);
        } else {
            QCOMPARE(r->message, s("Η καταχώρηση δεν θα ολοκληρωθεί.\rθα δημιουργηθούν αρνητικές ποσότητες.\r#FullQuantityCheckRestrict"));
            QCOMPARE(count(s("SELECT COUNT(*) FROM Vouchers")), 0);
            QCOMPARE(f.productLines(ses.ScratchKey), 2);
        }
    }

    // Raw materials short: the list names them and the save is refused.
    void productionShortageIsListedAndRefused()
    {
        prepare();
        // 1002 is made of 2 × 1003 each: 3 pieces need 6, 4 are free.
        f.db().exec(s("INSERT INTO ProductsElements (ProductElement_Product_id, ProductElement_RealProduct_id, ProductElement_Quantity) VALUES (:p, :m, 2)"),
                    {{s("p"), f.p2}, {s("m"), f.p3}});
        f.db().exec(s("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                      " prodStorage_FreeQuantity) VALUES (:c, :p, :s, 4, 4)"),
                    {{s("c"), f.a.company}, {s("p"), f.p3}, {s("s"), f.a.storage1}});
        f.db().exec(s("UPDATE VouchersCodes SET vouchercode_storageTransaction2Production_id = 1, VoucherCode_CheckProductElementsQuantities = 1"));
        doc->loadCodes();
        QVERIFY(doc->selectCodeById(f.salesCode));
        int shown = 0;
        SaveDialogs dialogs;
        dialogs.productionShortage = [&](qint64 storage) {
            TVouchersDetailsTempCheckProduction_Form form(f.db(), ses);
            form.Set_ShopStorage_id(storage);
            shown = form.rowCount();
            QCOMPARE(form.grid()->model()->value(0, 1).toString(), s("1003"));
            QCOMPARE(Money::fromVariant(form.grid()->model()->value(0, 4)).toString(2), s("2.00"));
        };
        const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, SaveInputs{s("ΤΔΑ"), 0, false}, dialogs);
        QVERIFY(r);
        QCOMPARE(int(r->step), int(SaveStep::Production));
        QCOMPARE(shown, 1);
        // Enough free stock: the check passes.
        f.db().exec(s("UPDATE ProductsStorages SET prodStorage_FreeQuantity = 6 WHERE prodStorage_product_id = :p"), {{s("p"), f.p3}});
        shown = 0;
        QVERIFY(!DocumentValidator::validate(*doc, SaveInputs{s("ΤΔΑ"), 0, false}, dialogs));
        QCOMPARE(shown, 0);
    }

    void purchasePriceWarnings_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("remind");
        QTest::addColumn<QStringList>("big");
        QTest::addColumn<QString>("firstSmall");
        const QString last = s("Τιμή παραστατικού >> Τελευταία τιμή αγοράς !");
        const QString running = s("Τιμή παραστατικού >> Προοδετική τιμή αγοράς !");
        QTest::newRow("above the last price") << s("12.50") << s("0") << s("0") << QStringList{last}
                                              << s("Τελευταία τιμή αγοράς:      10,00\rΤιμή αγοράς παραστατικού:   12,50");
        QTest::newRow("above both") << s("1234.5") << s("0") << s("0") << QStringList{last, running}
                                    << s("Τελευταία τιμή αγοράς:      10,00\rΤιμή αγοράς παραστατικού:   1.234,50");
        QTest::newRow("at the last price") << s("10") << s("0") << s("0") << QStringList{} << QString();
        QTest::newRow("held, reminder on") << s("9") << s("2") << s("5") << QStringList{} << QString();
    }
    void purchasePriceWarnings()
    {
        QFETCH(QString, price);
        QFETCH(QString, blocked);
        QFETCH(QString, remind);
        QFETCH(QStringList, big);
        QFETCH(QString, firstSmall);
        const QVariantMap product{{s("product_title"), s("Καφές 500g")}, {s("product_code"), s("1002")}, {s("product_blockedquantity"), blocked},
                                  {s("product_priceLastBuy"), s("10")}, {s("product_ProodeftikhImport"), s("13")}};
        const PurchaseValueCheck c = purchaseValueCheck(product, Money::fromString(price), remind, true, QLocale(QLocale::Greek, QLocale::Greece));
        QStringList shown;
        for (const PurchaseWarning &w : c.warnings)
            shown << w.bigText;
        QCOMPARE(shown, big);
        if (!firstSmall.isEmpty())
            QCOMPARE(c.warnings.first().smallText, firstSmall);
        QCOMPARE(c.blockedMessage.isEmpty(), blocked == u"0");
        if (!c.blockedMessage.isEmpty()) {
            QCOMPARE(c.blockedMessage, s("Το προϊόν : Καφές 500g\rείναι δεσμευμένο από πελάτη !"));
            QCOMPARE(c.reminderLine, s("[1002]   Καφές 500g\r"));
        }
        // Switched off: no price box at all.
        QVERIFY(purchaseValueCheck(product, Money::fromString(price), remind, false, QLocale(QLocale::Greek)).warnings.isEmpty());
    }
};

KOVIRA_DB_TEST_MAIN(ProblemListsTest)
#include "tdb_problem_lists.moc"
