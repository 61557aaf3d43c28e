// The stock movements manager on the engine under test: its conditions as a table against
// real movements paged by the server-mode grid (another company's and barred movements never
// listed), the actions of a row by rights, offline and origin, the delete of several
// movements stopping at a locked one, and the window reached from the product card's opener.
#include "core/model/grid/ServerModeModel.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "stock/model/StockMovements.h"
#include "stock/ui/TStoragesTransactions_edit_form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::test;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// The slots run in the order they are declared and share one database. The conditions come first
// because they expect only M1 to M4. The delete slots leave D2, D3 and D5 behind, and the product
// card slot removes M2, which the delete slots still need. A new slot that adds or removes rows
// has to be placed with this in mind.
class StockMovementsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    CompanyFixture other;
    Session session;
    // Zero until initTestCase stores the ids of the inserted rows; the data table refers to
    // category by name and conditions() resolves it.
    qint64 category = 0, barredKind = 0, otherProduct = 0, voucher = 0;
    QHash<QString, qint64> moves; // by name
    // The reverse of moves, so that results can be compared as names instead of generated ids.
    QHash<qint64, QString> names;

    // Inserts the row directly, without the posting code, so a movement can be placed even in a
    // locked year. A doc of 0 marks a movement without a document and is stored as 0, while a
    // missing party or entry time is stored as NULL. Names must be unique, since a repeated one
    // would replace the earlier id in moves.
    qint64 move(const QString &name, qint64 company, const QDate &date, qint64 kind, int qty, int value, qint64 storage, qint64 product,
                qint64 doc = 0, qint64 party = 0, const QDateTime &real = {})
    {
        // The final price is one more than the net value, so a condition on the wrong column shows
        // up: M2 has net 30 and total 31.
        const qint64 id = insertId(f.db(),
                                   QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date,"
                                                  " StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, StorageTransaction_ProductQuantity,"
                                                  " StorageTransaction_NetValue, StorageTransaction_FinalPrice, StorageTransaction_ShopStorage_ID,"
                                                  " StorageTransaction_Voucher_ID, StorageTransaction_Customer_ID, StorageTransaction_RealDate)"
                                                  " VALUES (:c, :d, :k, :p, :q, :v, :fv, :s, :doc, :party, :real) RETURNING StorageTransaction_id"),
                                   {{QStringLiteral("c"), company},
                                    {QStringLiteral("d"), date},
                                    {QStringLiteral("k"), kind},
                                    {QStringLiteral("p"), product},
                                    {QStringLiteral("q"), qty},
                                    {QStringLiteral("v"), value},
                                    {QStringLiteral("fv"), value + 1},
                                    {QStringLiteral("s"), storage},
                                    {QStringLiteral("doc"), doc},
                                    {QStringLiteral("party"), party ? QVariant(party) : QVariant()},
                                    {QStringLiteral("real"), real.isValid() ? QVariant(real) : QVariant()}});
        moves.insert(name, id);
        names.insert(id, name);
        return id;
    }

    // Runs the search through the same condition, source and paged model and returns the movement
    // names. A company of 0 means the fixture's own company; the user is f.co.user in either case,
    // so that user's barred kinds apply to both.
    QStringList found(const stock::MovementSearch &search, qint64 company = 0)
    {
        QVariantMap binds;
        const QString cond = stock::movementsCondition(f.db().dialect(), search, company ? company : f.co.company, f.co.user, binds);
        // The source takes the condition together with the binds of the same call, because the
        // text and its values belong together.
        ServerModeModel model(f.db(), stock::movementsSource(f.db().dialect(), cond, binds));
        const int key = model.columnIndex(QStringLiteral("StorageTransaction_id"));
        QStringList out;
        // An id that move() did not insert comes out as "?", which makes the comparison fail
        // visibly instead of dropping the row.
        for (int r = 0; r < model.rowCount(); ++r)
            out << names.value(model.value(r, key).toLongLong(), QStringLiteral("?"));
        // Sorted by name, so the tests do not depend on the grid's order; expected lists have to
        // be written in alphabetical order.
        out.sort();
        return out;
    }

    // The starting point of the searches: both storages of the company, and a start date of today
    // without an end. A single date adds no condition, so movements of any date are found, which
    // is also what the form shows when it opens.
    stock::MovementSearch baseSearch() const
    {
        stock::MovementSearch s;
        s.storageList = QStringLiteral("%1,%2").arg(f.co.storage1).arg(f.co.storage2);
        s.values.setDays(QStringLiteral("TransactionDate1"), QDate::currentDate(), QDate());
        return s;
    }

    // Locks the products' side of the year and leaves the customers' side open. Nothing removes
    // the lock afterwards, so later slots must keep the movements they want to delete out of that
    // year.
    void lockYear(int year)
    {
        f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked, FiscalPeriod_ProductsLocked)"
                                   " VALUES (:y, 0, 1)"),
                    {{QStringLiteral("y"), year}});
    }

    // Reads the whole log in the order of writing, not just the lines of the current slot, so a
    // slot that compares the full list must run before others that delete movements.
    QStringList logLines()
    {
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT Log_Description FROM Logs WHERE Log_Description LIKE 'Delete StoragesTransactions=%' ORDER BY Log_id"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        // The query is a reference obtained from the database object, so its result set is closed
        // here before the next statement.
        q.finish();
        return out;
    }

private slots:
    // The fixture is set up first, because the session, the second company and the inserts below
    // all use its database or its ids.
    void initTestCase()
    {
        f.setUp();
        other = makeCompany(f.db(), QStringLiteral("Άλλη Α.Ε."), QStringLiteral("X"));
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.Username = QStringLiteral("maria");
        // The edition in which the frame model counts as a criterion; the conditions set the same
        // number and one row changes it to 1 to see the text ignored.
        session.Program_ID = 2;
        session.User_Shops2See_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        category = insertId(f.db(), QStringLiteral("INSERT INTO ProductsCategories (productcategory_company_id, productcategory_title) VALUES (:c, 'Γυαλιά')"
                                                   " RETURNING productcategory_id"),
                            {{QStringLiteral("c"), f.co.company}});
        // Only product1 gets the category and the frame model, so both criteria must find exactly
        // its movements, M1 and M2.
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :k, product_skeletoi_modello = 'AB12' WHERE product_id = :p"),
                    {{QStringLiteral("k"), category}, {QStringLiteral("p"), f.product1}});
        otherProduct = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'X1', 'Ξένο')"
                                                       " RETURNING product_id"),
                                {{QStringLiteral("c"), other.company}});
        barredKind = f.kind(3, QStringLiteral("ΚΡΥ"), {{2, u'+'}});
        // A row in this table bars the kind for the user; it does not grant it.
        f.db().exec(QStringLiteral("INSERT INTO SecurityTransactions (SecurityTransaction_User_id, SecurityTransaction_Transaction_id) VALUES (:u, :k)"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("k"), barredKind}});
        // The number 42 is looked for later, in the grid's document column and in the printed
        // text.
        voucher = PostingFixture::postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("30"), QStringLiteral("0"),
                                             QDate(2026, 2, 5), 42);
        // The only movement with an entry time, set at 18:00 to test that the last day of a range
        // counts in full.
        move(QStringLiteral("M1"), f.co.company, QDate(2026, 1, 10), f.stockIn, 10, 100, f.co.storage1, f.product1, 0, f.customer,
             QDateTime(QDate(2026, 1, 10), QTime(18, 0)));
        // The only one of the four with a document, so it alone answers the origin criterion 0 and
        // is refused by the delete and by the row menu.
        move(QStringLiteral("M2"), f.co.company, QDate(2026, 2, 5), f.stockOut, 3, 30, f.co.storage1, f.product1, voucher, f.customer);
        move(QStringLiteral("M3"), f.co.company, QDate(2026, 2, 5), f.stockIn, 5, 50, f.co.storage2, f.product2, 0, f.supplier);
        move(QStringLiteral("M4"), f.co.company, QDate(2026, 3, 1), f.stockOut, 1, 10, f.co.storage2, f.product2);
        // Shares company, storage and product with M1, so the product search would list it if the
        // barred kind were not left out.
        move(QStringLiteral("BARRED"), f.co.company, QDate(2026, 3, 1), barredKind, 1, 10, f.co.storage1, f.product1);
        // Has the date, kind, quantity and value of M3, so a search that lost its company and
        // storage conditions would return it as well.
        move(QStringLiteral("OTHER"), other.company, QDate(2026, 2, 5), f.stockIn, 5, 50, other.storage1, otherProduct);
    }

    // Each setting is a flat list of words: a kind of criterion followed by its arguments, and
    // several may follow one another, as in the last row. Ids are written as names, which
    // conditions() turns into the real ones.
    void conditions_data()
    {
        QTest::addColumn<QStringList>("setting");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"M1", "M2", "M3", "M4"};
        auto row = [](const char *name, const QStringList &setting, const QStringList &expected) { QTest::newRow(name) << setting << expected; };
        row("the default searches every date", {}, all);
        row("product", {"id", "var_product_id", "product1"}, {"M1", "M2"});
        row("movement code", {"id", "var_transaction_id", "stockIn"}, {"M1", "M3"});
        // M2 and M3 are of 5 February; M1 of 10 January and M4 of 1 March fall outside.
        row("both movement dates", {"days", "TransactionDate1", "2026-02-01", "2026-02-28"}, {"M2", "M3"});
        row("one movement date adds nothing", {"days", "TransactionDate1", "2026-02-01", ""}, all);
        // M1 was entered at 18:00 on the 10th, so an upper bound at midnight of that day would
        // lose it.
        row("entry day includes 18:00", {"days", "RealDate1", "2026-01-10", "2026-01-10"}, {"M1"});
        // The quantities are 10, 3, 5 and 1, and both ends are included: 3 keeps M2 and 5 keeps
        // M3.
        row("both quantities", {"numbers", "Quantity1", "3", "5"}, {"M2", "M3"});
        row("one quantity adds nothing", {"numbers", "Quantity1", "3", ""}, all);
        row("net values", {"numbers", "Value1", "30", "50"}, {"M2", "M3"});
        // No net value is 31, so a search on the net column would find nothing here.
        row("total values", {"numbers", "TotalValue1", "31", "31"}, {"M2"});
        row("Εγγραφή: direct movements only", {"origin", "1"}, {"M1", "M3", "M4"});
        row("Παραστατικό: a document's movements only", {"origin", "0"}, {"M2"});
        row("party", {"id", "var_customer_id", "customer"}, {"M1", "M2"});
        row("category", {"id", "Category", "category"}, {"M1", "M2"});
        row("storage chosen", {"id", "storage", "storage2"}, {"M3", "M4"});
        row("another company's storage chosen", {"id", "storage", "otherStorage"}, {});
        // OTHER lies in this storage and the list allows it, so only the company condition can
        // keep it out.
        row("another company's storage in the list", {"list", "otherStorage"}, {});
        // An empty list stands for no storage at all, not for every storage.
        row("an empty storage list keeps nothing", {"list", ""}, {});
        // The pattern ab% finds AB12, so letter case does not matter, and the wildcard typed by
        // the user is kept.
        row("frame model with the user's wildcard", {"text", "ModelSkeletos_edit", "ab%"}, {"M1", "M2"});
        row("frame model is the whole text", {"text", "ModelSkeletos_edit", "ab"}, {});
        // No model matches zz, so getting all four back shows that the text was not used.
        row("frame model outside the optical edition", {"edition", "1", "text", "ModelSkeletos_edit", "zz"}, all);
    }
    void conditions()
    {
        QFETCH(QStringList, setting);
        QFETCH(QStringList, expected);
        stock::MovementSearch s = baseSearch();
        // Set before the words are read, so that an "edition" word can replace it.
        s.programId = 2;
        const QHash<QString, qint64> ids{{QStringLiteral("product1"), f.product1}, {QStringLiteral("stockIn"), f.stockIn},
                                         {QStringLiteral("customer"), f.customer}, {QStringLiteral("category"), category},
                                         {QStringLiteral("storage2"), f.co.storage2}, {QStringLiteral("otherStorage"), other.storage1}};
        // The loop has no step of its own: each branch moves past its word and arguments, three
        // places for "id" and four for "days". A new kind must advance i by exactly what it reads,
        // or the next word is misread.
        for (int i = 0; i < setting.size();) {
            const QString what = setting.at(i);
            if (what == u"id") {
                s.values.setId(setting.at(i + 1), ids.value(setting.at(i + 2)));
                i += 3;
            } else if (what == u"days") {
                // An empty text gives an invalid date, which is how a row leaves one end of the
                // range open.
                s.values.setDays(setting.at(i + 1), QDate::fromString(setting.at(i + 2), Qt::ISODate), QDate::fromString(setting.at(i + 3), Qt::ISODate));
                i += 4;
            } else if (what == u"numbers") {
                // An empty result means both amounts were accepted; otherwise the call returns the
                // message.
                QCOMPARE(s.values.setNumbers(setting.at(i + 1), QStringLiteral("x"), setting.at(i + 2), setting.at(i + 3)), QString());
                i += 4;
            } else if (what == u"origin") {
                s.origin = setting.at(i + 1).toInt();
                i += 2;
            } else if (what == u"list") {
                // The empty case is handled apart, because an unknown name would look up as 0 and
                // give the list "0" instead of an empty one.
                s.storageList = setting.at(i + 1).isEmpty() ? QString() : QString::number(ids.value(setting.at(i + 1)));
                i += 2;
            } else if (what == u"text") {
                s.values.setText(setting.at(i + 1), setting.at(i + 2));
                i += 3;
            } else if (what == u"edition") {
                s.programId = setting.at(i + 1).toInt();
                i += 2;
            } else {
                // Leaves the slot as well, otherwise an unknown word would keep the loop at the
                // same place for ever.
                QFAIL(qPrintable(what));
            }
        }
        QCOMPARE(found(s), expected);
    }

    void anotherCompanySeesOnlyItsOwn()
    {
        stock::MovementSearch s = baseSearch();
        // The list holds a storage of each company, so M1 and M2 would appear if the storage list
        // alone decided.
        s.storageList = QStringLiteral("%1,%2").arg(other.storage1).arg(f.co.storage1);
        QCOMPARE(found(s, other.company), QStringList{"OTHER"});
    }

    void actionsByRightsOfflineAndOrigin_data()
    {
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<bool>("canStore");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<qint64>("voucherId");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("edit");
        QTest::newRow("both rights") << true << true << false << qint64(0) << true << true;
        QTest::newRow("store but not delete") << false << true << false << qint64(0) << false << true;
        QTest::newRow("offline disables both") << true << true << true << qint64(0) << false << false;
        // Any document id other than 0 will do, since the function looks only at the values it is
        // given.
        QTest::newRow("a document's movement") << true << true << false << qint64(7) << false << false;
        QTest::newRow("no rights") << false << false << false << qint64(0) << false << false;
    }
    void actionsByRightsOfflineAndOrigin()
    {
        QFETCH(bool, canDelete);
        QFETCH(bool, canStore);
        QFETCH(bool, offline);
        QFETCH(qint64, voucherId);
        QFETCH(bool, remove);
        QFETCH(bool, edit);
        const stock::MovementActions a = stock::movementActions(canDelete, canStore, offline, voucherId);
        QCOMPARE(a.remove, remove);
        QCOMPARE(a.edit, edit);
    }

    // The rows are taken in the order of the list: D1 of 2026 is deleted, D2 of 2025 meets the
    // lock and ends the run, and D3 stays although its own year is open. What was deleted before
    // the stop is not restored.
    void deleteStopsAtTheLockedMovement()
    {
        lockYear(2025);
        const qint64 d1 = move(QStringLiteral("D1"), f.co.company, QDate(2026, 4, 1), f.stockIn, 1, 1, f.co.storage1, f.product2);
        const qint64 d2 = move(QStringLiteral("D2"), f.co.company, QDate(2025, 6, 1), f.stockIn, 1, 1, f.co.storage1, f.product2);
        const qint64 d3 = move(QStringLiteral("D3"), f.co.company, QDate(2026, 4, 2), f.stockIn, 1, 1, f.co.storage2, f.product2);
        QStringList asked, told;
        stock::DeleteDialogs dialogs;
        dialogs.confirm = [&asked](const QString &q) {
            asked << q;
            return true;
        };
        dialogs.tell = [&told](const QString &t) { told << t; };
        // The date lock has its own message callback; giving it the same one collects its text in
        // told. It is assigned after dialogs.tell has been filled, since the assignment takes the
        // callback as it is at that moment.
        dialogs.dateLock.tell = dialogs.tell;
        QList<stock::SelectedMovement> rows;
        for (qint64 id : {d1, d2, d3})
            rows << stock::SelectedMovement{id, 0, id == d3 ? f.co.storage2 : f.co.storage1,
                                            id == d2 ? QDate(2025, 6, 1) : QDate(2026, 4, 1)};
        const stock::DeleteOutcome out = stock::deleteMovements(f.db(), session, rows, dialogs);
        // One question covers the three rows, asked once and not for each movement.
        QCOMPARE(asked, QStringList{stock::deleteManyQuestion()});
        QCOMPARE(out.deleted, 1);
        QVERIFY(!out.completed); // no new search
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains(u8("κλειδωμένη χρήση")));
        QVERIFY(!stock::movementExists(f.db(), f.co.company, d1));
        QVERIFY(stock::movementExists(f.db(), f.co.company, d2));
        QVERIFY(stock::movementExists(f.db(), f.co.company, d3));
        // Only the movement really deleted leaves a log line, with its id and storage.
        QCOMPARE(logLines(), QStringList{QStringLiteral("Delete StoragesTransactions=%1 Storage=%2").arg(d1).arg(f.co.storage1)});
    }

    // Unlike a locked year, a document's movement does not stop the run: it is skipped without a
    // message, the next row is deleted and the outcome counts as completed.
    void deletePassesOverADocumentsMovement()
    {
        const qint64 d4 = move(QStringLiteral("D4"), f.co.company, QDate(2026, 4, 3), f.stockIn, 1, 1, f.co.storage1, f.product2);
        QStringList asked;
        stock::DeleteDialogs dialogs;
        dialogs.confirm = [&asked](const QString &q) {
            asked << q;
            return true;
        };
        // Any message fails the test, because skipping has to be silent.
        dialogs.tell = [](const QString &t) { QFAIL(qPrintable(t)); };
        const QList<stock::SelectedMovement> rows{{moves.value(QStringLiteral("M2")), voucher, f.co.storage1, QDate(2026, 2, 5)},
                                                  {d4, 0, f.co.storage1, QDate(2026, 4, 3)}};
        const stock::DeleteOutcome out = stock::deleteMovements(f.db(), session, rows, dialogs);
        // The wording follows the number of rows selected, two here, not the one that can be
        // deleted.
        QCOMPARE(asked, QStringList{stock::deleteManyQuestion()});
        QVERIFY(out.completed);
        QCOMPARE(out.deleted, 1);
        QVERIFY(stock::movementExists(f.db(), f.co.company, moves.value(QStringLiteral("M2"))));
        QVERIFY(!stock::movementExists(f.db(), f.co.company, d4));
        // One row: the one-row question; "No" deletes nothing.
        const qint64 d5 = move(QStringLiteral("D5"), f.co.company, QDate(2026, 4, 3), f.stockIn, 1, 1, f.co.storage1, f.product2);
        dialogs.confirm = [&asked](const QString &q) {
            asked << q;
            return false;
        };
        // After "No" the outcome's asked is false, which tells a refusal apart from a run that was
        // confirmed.
        QVERIFY(!stock::deleteMovements(f.db(), session, {{d5, 0, f.co.storage1, QDate(2026, 4, 3)}}, dialogs).asked);
        QCOMPARE(asked.last(), stock::deleteOneQuestion());
        QVERIFY(stock::movementExists(f.db(), f.co.company, d5));
        // Another company's movement is never this company's.
        QVERIFY(!stock::movementExists(f.db(), f.co.company, moves.value(QStringLiteral("OTHER"))));
    }

    void theProductCardsOpenerListsTheProductsMovements()
    {
        TStoragesTransactions_edit_form form(f.db(), session);
        QStringList told;
        form.tell = [&told](const QString &t) { told << t; };
        auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        // The results tab stays closed until a search has succeeded.
        QVERIFY(!tabs->isTabEnabled(1));
        QCOMPARE(qobject_cast<QDateEdit *>(form.control(QStringLiteral("TransactionDate1")))->date(), QDate::currentDate());
        QVERIFY(form.control(QStringLiteral("ModelSkeletos_edit"))->isVisibleTo(&form)); // optical edition
        // Takes over the product and runs the search at once, which is why the results tab is open
        // and current without a click on the search button.
        form.Set_Product(int(f.product1), QStringLiteral("P1"), QStringLiteral("Είδος P1"));
        QCOMPARE(told, QStringList());
        QVERIFY(tabs->isTabEnabled(1));
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(form.grid()->isServerMode());
        QStringList listed;
        for (int r = 0; r < form.resultModel()->rowCount(); ++r)
            listed << names.value(form.grid()->value(r, QStringLiteral("StorageTransaction_id")).toLongLong());
        listed.sort();
        // The rows left by the delete slots are of product2, so they do not disturb this list.
        QCOMPARE(listed, (QStringList{"M1", "M2"}));
        // The titles come with the page; the document's row shows its code and number.
        for (int r = 0; r < form.resultModel()->rowCount(); ++r) {
            QCOMPARE(form.grid()->value(r, QStringLiteral("product_code")).toString(), QStringLiteral("P1"));
            if (form.grid()->value(r, QStringLiteral("StorageTransaction_id")).toLongLong() == moves.value(QStringLiteral("M2"))) {
                QVERIFY(form.grid()->value(r, QStringLiteral("Parastatiko")).toString().endsWith(QStringLiteral("-42")));
                QCOMPARE(form.grid()->value(r, QStringLiteral("Type")).toString(), u8("Παραστατικό"));
                // Focuses M2, the row on which rowMenu() works further down.
                form.grid()->setFocusedRow(r);
            }
        }
        // The per-product print: every found movement, the sum of net values.
        session.Company_Name = QStringLiteral("Εμπορική Α.Ε.");
        QString error;
        auto doc = form.movementsDocument(&error);
        QVERIFY2(doc, qPrintable(error));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("moves.pdf"));
        QVERIFY2(doc->exportPdf(pdf, &error), qPrintable(error));
        QProcess text;
        // Needs the pdftotext program on the machine; the final "-" sends the text to standard
        // output. If it cannot start, the wait below returns false and the test fails.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // The total 130,00 is the net 100 of M1 plus 30 of M2; adding the final prices would give
        // 132.
        for (const QString &part : {u8("Αναλυτική Κατάσταση Κινήσεων"), u8("Εμπορική Α.Ε."), QStringLiteral("P1"), QStringLiteral("-42"), u8("Σύνολα"),
                                    QStringLiteral("130,00")})
            QVERIFY2(printed.contains(part), qPrintable(part + QStringLiteral(" missing from:\n") + printed));
        // With both rights, a document's movement is neither editable nor deletable here.
        form.Security_Delete = form.Security_Store = true;
        // The caller owns the returned menu, so it is held in a unique_ptr.
        std::unique_ptr<QMenu> menu(form.rowMenu());
        QVERIFY(menu);
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("Delete_btn"))->isEnabled());
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("Edit_btn"))->isEnabled());
        // A movement deleted elsewhere: the message and a new search.
        f.db().exec(QStringLiteral("DELETE FROM StoragesTransactions WHERE StorageTransaction_id = :id"), {{QStringLiteral("id"), moves.value(QStringLiteral("M2"))}});
        // The grid still has M2 focused, but the row is checked in the database before a menu is
        // built, so the result is null.
        QVERIFY(!form.rowMenu());
        QCOMPARE(told, QStringList{stock::staleRowMessage()});
        // The new search leaves only M1.
        QCOMPARE(form.resultModel()->rowCount(), 1);
        // Reset: the criteria emptied, the filter tab shown.
        form.newClick();
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(qobject_cast<QLineEdit *>(form.control(QStringLiteral("code_edit")))->text().isEmpty());
        QCOMPARE(form.var_product_id, qint64(0));
    }

    void badAmountsAreRefusedNamingTheField()
    {
        TStoragesTransactions_edit_form form(f.db(), session);
        QStringList told;
        form.tell = [&told](const QString &t) { told << t; };
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("Quantity1")))->setText(u8("τρία"));
        // Both ends are filled on purpose: a range with one end adds no condition, and here the
        // wrong amount must be reported, not passed over.
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("Quantity2")))->setText(QStringLiteral("5"));
        form.refresh_btnClick();
        QCOMPARE(told.size(), 1);
        // The message has to quote the text as typed and name the field by its label on the form.
        QVERIFY(told.first().contains(u8("τρία")) && told.first().contains(u8("Ποσότητα")));
        // The refusal comes before any search, so the results tab remains closed.
        QVERIFY(!form.findChild<QTabWidget *>(QStringLiteral("PageControl"))->isTabEnabled(1));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
KOVIRA_DB_TEST_MAIN(StockMovementsTest)
#include "tdb_stock_movements.moc"
