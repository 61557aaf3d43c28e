// Web-shop attributes set on many products from the product index: the four procedures on
// two companies' ids, the dialogs' checks (a type tied to a product, the leader's count,
// no row focused), and the mass specification against the web shop's own database (a
// second database): the check's refusals, a value per language, a refused connection.
#include "products/model/MassSpecification.h"
#include "products/procedures/EshopAssignments.h"
#include "products/ui/EshopAssignDialog.h"
#include "products/ui/TProductsAdvSearch_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/grid/IdLists.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Drives the procedures directly, then the dialogs over them, and last the product index that
// opens a dialog against a second database. Message boxes, the product picker and the web shop's
// connection are replaced by functions, so no step waits for a person.
class TestEshopAssignments : public QObject {
    Q_OBJECT
    ProductFixture f;
    // a1, a2 and a3 belong to company A and b1 to company B. init() fills them anew for each test
    // and data row.
    qint64 a1 = 0, a2 = 0, a3 = 0, b1 = 0;
    // Texts of the message boxes in the order they appeared. last() needs at least one entry, so
    // it is read only where a message must have come.
    QStringList shown;

    static QString xml(const QList<qint64> &ids)
    {
        QStringList s;
        for (qint64 id : ids)
            s << QString::number(id);
        return idListXml(s);
    }

    // A column name cannot be bound as a parameter, so it is joined into the statement; the calls
    // here pass fixed names. The result is a null value when the column is NULL, which the tests
    // use to tell "not set" from 0.
    QVariant column(qint64 product, const QString &name)
    {
        return f.db().scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), product}});
    }

    // Opens a dialog as the user of company A for the given products. The replaced message box
    // records the text and answers yes to everything, so a question such as the one before a
    // removal is always accepted.
    std::unique_ptr<EshopAssignDialog> dialog(EshopAssignDialog::Kind kind, const QList<qint64> &ids)
    {
        auto d = std::make_unique<EshopAssignDialog>(kind, f.db(), EshopAssignDialog::Who{f.a.company, f.a.user, false});
        d->messageBox = [this](const QString &, const QString &text, const QString &, bool, bool, bool, const QString &) {
            shown << text;
            return int(mrYes);
        };
        // The same ids go in twice: as XML for the store and as a bracketed list such as (1,2,3)
        // for the rows the dialog reads. The two must agree, or the dialog would change other
        // products than it lists.
        d->Set_Products_ids(xml(ids));
        QStringList list;
        for (qint64 id : ids)
            list << QString::number(id);
        d->reopen(u'(' + list.join(u',') + u')');
        return d;
    }

    // Splits at each semicolon without looking at quotes, so a text value in the statements must
    // not contain one.
    static void run(Database &db, const QString &statements)
    {
        for (const QString &sql : statements.split(u';', Qt::SkipEmptyParts))
            db.exec(sql);
    }

    // Categories 5 and 6 both lie under 1, and ctTreeIDs holds the path from the top. For category
    // 5, with path 1,5, specifications 7 and 8 qualify; 9 is on the path but has spCustom 0, and
    // 10 belongs to the other branch.
    static void eshopCatalogue(Database &db)
    {
        run(db, QStringLiteral(
            "INSERT INTO Ecom_Languages (lngID, lngCode, lngTitle) VALUES (1, 'el', 'Ελληνικά'), (2, 'en', 'English');"
            "INSERT INTO ECOM_Categories (\"ctID\", ctTitle, ctTreeIDs) VALUES (1, 'Ένδυση', '1'), (5, 'Μπλούζες', '1,5'), (6, 'Παπούτσια', '1,6');"
            "INSERT INTO ECOM_Specs (spID, sp_ctID, spCode, spCustom, spSort) VALUES (7, 1, 'Υλικό', 1, 1), (8, 5, 'Χρώμα', 1, 2),"
            " (9, 5, 'Εσωτερικό', 0, 3), (10, 6, 'Νούμερο', 1, 4)"));
    }

private slots:
    // Runs before each test and each data row, so changes made by one never reach the next.
    void init()
    {
        f.setUp();
        shown.clear();
        a1 = f.product(f.a, QStringLiteral("KR-1"), QStringLiteral("Κρέμα ημέρας"));
        a2 = f.product(f.a, QStringLiteral("KR-2"), QStringLiteral("Κρέμα νύχτας"));
        a3 = f.product(f.a, QStringLiteral("KR-3"), QStringLiteral("Κρέμα ματιών"));
        // Has the same code as a1 on purpose: a statement that matches by code without the company
        // would change this product too.
        b1 = f.product(f.b, QStringLiteral("KR-1"), QStringLiteral("Κρέμα άλλης εταιρείας"));
        // Type 2 is the one with tpMultipleProducts set, which makes the dialog ask for a tied
        // product. The availabilities' sort values run against their ids, so a list in id order
        // can be told from one sorted by avSort.
        run(f.db(), QStringLiteral(
            "INSERT INTO ProductsTypes_Ecom (tpID, tpTitle, tpCode, tpMultipleProducts) VALUES (1, 'Νέο', 'NEW', 0), (2, 'Σετ', 'SET', 1);"
            "INSERT INTO ProductsAvailabilities_Ecom (avID, avTitle, avCode, avSort) VALUES (1, 'Άμεσα', 'A', 2), (2, 'Κατόπιν παραγγελίας', 'K', 1);"
            "INSERT INTO ProductsManufacturers_ecom (mnfID, mnfCode, mnfTitle, mnfSort) VALUES (3, 'ACME', 'Acme', 1)"));
    }

    // Each procedure changes the session company's listed products only and counts them;
    // a list that is not ids is refused with nothing written.
    void attributesChangeOnlyTheCompanysProducts_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::newRow("availability") << "av";
        QTest::newRow("manufacturer") << "mnf";
        QTest::newRow("leader") << "parent";
        QTest::newRow("type") << "type";
    }
    void attributesChangeOnlyTheCompanysProducts()
    {
        QFETCH(QString, attribute);
        // Hides the four procedures behind one call that returns the number of products changed.
        // The user is always that of company A, and the company is not passed.
        auto call = [&](const QString &list) {
            if (attribute == u"av")
                return proc::UpdateProductsSetProduct_avID(f.db(), {.User_ID = f.a.user, .Products_Ids = list, .avID = 2}).returnValue;
            if (attribute == u"mnf")
                return proc::UpdateProductsSetProduct_mnfID(f.db(), {.User_ID = f.a.user, .Products_Ids = list, .mnfID = 3}).returnValue;
            if (attribute == u"parent")
                return proc::UpdateProductsParent(f.db(), {.User_ID = f.a.user, .Products_Ids = list, .Parent_ecom = a1, .Type = 1}).returnValue;
            return proc::UpdateProductsTypesConnect(f.db(), {.User_ID = f.a.user, .Products_Ids = list, .tpID = 1}).returnValue;
        };
        // Three ids are listed, but b1 belongs to company B, so the count is 2. For the leader
        // this includes a1 itself, which becomes a member of its own group.
        QCOMPARE(call(xml({a1, a2, b1})), 2);
        // The type procedure is left out here, as no count is fixed for connecting the same
        // products twice.
        if (attribute != u"type")
            QCOMPARE(call(xml({a1, a2, b1})), 0); // already so: nothing counted
        QVERIFY(column(b1, QStringLiteral("product_avID")).isNull());
        QVERIFY(column(b1, QStringLiteral("product_mnfID")).isNull());
        QVERIFY(column(b1, QStringLiteral("product_parent_ecom")).isNull());
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsTypesConnect_Ecom WHERE prtp_prID = :p"), {{QStringLiteral("p"), b1}}).toInt(), 0);
        // a3 is of the right company but not in the list, so it must stay untouched as well.
        QVERIFY(column(a3, QStringLiteral("product_avID")).isNull());
        // The leader is passed by its id, but the product keeps the leader's code.
        if (attribute == u"parent")
            QCOMPARE(column(a2, QStringLiteral("product_parent_ecom")).toString(), QStringLiteral("KR-1"));
        if (attribute == u"type") {
            // No period was passed in the call, so the start date checked here is the procedure's
            // own default.
            const QDateTime from = f.db().scalar(QStringLiteral("SELECT prtpStartDate FROM ProductsTypesConnect_Ecom WHERE prtp_prID = :p"),
                                                 {{QStringLiteral("p"), a2}}).toDateTime();
            QCOMPARE(from.date(), QDate(2000, 1, 1));
        }
        // An ID that is not a plain number must raise an error in each of the four procedures, not
        // merely be skipped and counted as 0.
        QVERIFY_THROWS_EXCEPTION(DbError, call(QStringLiteral("<ROOT><REC ID=\"1 OR 1=1\" /></ROOT>")));
    }

    // A type tied to a product needs the product; the pick is sent with @Type 2 and the
    // period left as it opened (1/1/2000 to 1/1/2222). Another type forgets the product.
    void typeDialogTiesTheChosenProduct()
    {
        auto d = dialog(EshopAssignDialog::Kind::Type, {a1, a2});
        // Stands in for the product search: only this one text finds a3, and 0 means that nothing
        // was picked.
        d->pickProduct = [this](const QString &text) { return text == u"ματ" ? a3 : 0; };
        auto *type = qobject_cast<QComboBox *>(d->control(QStringLiteral("tpID")));
        auto *panel = qobject_cast<QGroupBox *>(d->control(QStringLiteral("MultipleProductsPanel")));
        // Without a type the store is refused before the product is asked for, so the two refusals
        // come one after the other with their own messages.
        QVERIFY(!d->store());
        QCOMPARE(shown.last(), QStringLiteral("Δεν έχετε επιλέξει τύπο, βάση του οποίου θα ενεργοποιηθούν τα προϊόντα."));
        type->setCurrentIndex(type->findData(2));
        // The dialog is never shown, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the panel would appear with it.
        QVERIFY(panel->isVisibleTo(d.get()));
        QVERIFY(!d->store());
        QCOMPARE(shown.last(), QStringLiteral("Δεν έχετε επιλέξει προϊόν."));
        auto *title = qobject_cast<QLineEdit *>(d->control(QStringLiteral("product_title")));
        title->setText(QStringLiteral("ματ"));
        // Setting the text from code does not emit this signal, and the signal is what starts the
        // product search.
        Q_EMIT title->returnPressed();
        QCOMPARE(d->tiedProduct(), a3);
        QCOMPARE(title->text(), QStringLiteral("Κρέμα ματιών"));
        QVERIFY(d->store());
        QCOMPARE(d->result(), 1);
        QCOMPARE(shown.last(), QStringLiteral("Η εισαγωγή ολοκληρώθηκε επιτυχώς."));
        // The two listed products each get a connection of type 2 that points to a3, which makes
        // two rows.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsTypesConnect_Ecom WHERE prtp_tpID = 2 AND prtp_conn_prID = :t"),
                               {{QStringLiteral("t"), a3}}).toInt(), 2);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT prtpExpiryDate FROM ProductsTypesConnect_Ecom WHERE prtp_prID = :p"),
                               {{QStringLiteral("p"), a1}}).toDateTime().date(), QDate(2222, 1, 1));
        // Moving to a type without a tied product has to clear the id and not just hide the panel,
        // or the next store could still send a3.
        type->setCurrentIndex(type->findData(1));
        QVERIFY(!panel->isVisibleTo(d.get()));
        QCOMPARE(d->tiedProduct(), 0);
        QVERIFY(title->text().isEmpty());
        // The pair of dates stays ordered.
        auto *d1 = qobject_cast<QDateEdit *>(d->control(QStringLiteral("Date1")));
        auto *d2 = qobject_cast<QDateEdit *>(d->control(QStringLiteral("Date2")));
        // The end date is first brought back to 2025. The start date then moves past it to
        // 1/3/2026, and the end date must follow to the same day.
        d2->setDate(QDate(2025, 1, 1));
        d1->setDate(QDate(2026, 3, 1));
        QCOMPARE(d2->date(), QDate(2026, 3, 1));
    }

    // Three selected, one of them leading two more: five change, and the user is told so
    // before the success message.
    void leaderCountsTheGroupMembers()
    {
        // Membership is given by the leader's code, so both products join the group of a2 through
        // KR-2.
        const qint64 x1 = f.product(f.a, QStringLiteral("X-1"), QStringLiteral("Μέλος 1"), {{QStringLiteral("product_parent_ecom"), QStringLiteral("KR-2")}});
        const qint64 x2 = f.product(f.a, QStringLiteral("X-2"), QStringLiteral("Μέλος 2"), {{QStringLiteral("product_parent_ecom"), QStringLiteral("KR-2")}});
        auto d = dialog(EshopAssignDialog::Kind::Parent, {a1, a2, a3});
        QCOMPARE(d->listedCount(), 3);
        QVERIFY(d->chosenId() > 0); // the first is preselected
        // Chosen explicitly, so the result does not depend on which row the dialog preselects.
        d->choose(a1);
        QVERIFY(d->store());
        // Three products were selected and x1 and x2 come along with a2, so five change against a
        // listed count of 3. The notice about this must come before the success message, so the
        // whole list is compared and not just its last entry.
        QCOMPARE(shown, (QStringList{QStringLiteral("Ενημερώθηκαν περισσότερα προϊόντα από τα επιλεγμένα,\nλόγω ύπαρξης πολλαπλών παιδιών.\n"
                                                    "Η διαδικασία ολοκληρώθηκε επιτυχώς !"),
                                     QStringLiteral("Η εισαγωγή ολοκληρώθηκε επιτυχώς.")}));
        for (qint64 p : {a1, a2, a3, x1, x2})
            QCOMPARE(column(p, QStringLiteral("product_parent_ecom")).toString(), QStringLiteral("KR-1"));
        shown.clear();
        QVERIFY(d->remove()); // asked first, then taken out of the group
        QCOMPARE(shown.first(), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"));
        // x1 was never selected. It is cleared because the removal also reaches the group's
        // members.
        QVERIFY(column(x1, QStringLiteral("product_parent_ecom")).isNull());
    }

    // "Εισαγωγή" needs a focused row (none would clear every product's value); "Διαγραφή"
    // clears without asking.
    void availabilityNeedsAFocusedRow()
    {
        // a3 keeps availability 1 while the list of availabilities is emptied. The dialog then has
        // no row to focus, but there is still a value that a wrong store would wipe out.
        f.db().exec(QStringLiteral("UPDATE Products SET product_avID = 1 WHERE product_id = :p"), {{QStringLiteral("p"), a3}});
        f.db().exec(QStringLiteral("DELETE FROM ProductsAvailabilities_Ecom"));
        auto empty = dialog(EshopAssignDialog::Kind::Availability, {a1, a3});
        auto *store = qobject_cast<QPushButton *>(empty->control(QStringLiteral("store")));
        QVERIFY(!store->isEnabled());
        // The method is called directly as well, since a disabled button alone would not stop a
        // call from code.
        QVERIFY(!empty->store());
        QCOMPARE(column(a3, QStringLiteral("product_avID")).toInt(), 1);
        // The ids return unchanged, so the 1 still stored on a3 refers to a listed row again and
        // is counted there.
        f.db().exec(QStringLiteral("INSERT INTO ProductsAvailabilities_Ecom (avID, avTitle, avSort) VALUES (1, 'Άμεσα', 2), (2, 'Κατόπιν', 1)"));
        auto d = dialog(EshopAssignDialog::Kind::Availability, {a1, a3});
        auto *grid = d->findChild<DataGrid *>();
        QVERIFY(grid);
        // Sorted by avSort, each with its count of the company's products.
        QCOMPARE(grid->model()->value(0, grid->model()->columnIndex(QStringLiteral("avID"))).toInt(), 2);
        // Row 1 is availability 1, as it sorts second, and a3 is the one product that has it.
        QCOMPARE(grid->model()->value(1, grid->model()->columnIndex(QStringLiteral("Products"))).toInt(), 1);
        d->choose(2);
        QVERIFY(qobject_cast<QPushButton *>(d->control(QStringLiteral("store")))->isEnabled());
        QVERIFY(d->store());
        QCOMPARE(column(a1, QStringLiteral("product_avID")).toInt(), 2);
        // This kind of dialog stores without a success message, unlike the type and leader
        // dialogs.
        QVERIFY(shown.isEmpty());
        QVERIFY(d->remove());
        QVERIFY(column(a1, QStringLiteral("product_avID")).isNull());
        QVERIFY(column(a3, QStringLiteral("product_avID")).isNull());
        QVERIFY(shown.isEmpty());
    }

    // The mass specification over the web shop's database: the check's refusals stop it
    // with nothing written; otherwise the custom specifications of the category's path are
    // offered and each language takes its value.
    void massSpecification_data()
    {
        // A negative check is the refusal and its reason; a positive one is the category that the
        // selected products share, here 5.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("check");
        QTest::newRow("not synchronised") << "unsynced" << -1;
        QTest::newRow("category changed here") << "moved" << -2;
        QTest::newRow("two categories") << "two" << -3;
        QTest::newRow("one category") << "same" << 5;
    }
    void massSpecification()
    {
        QFETCH(QString, setup);
        QFETCH(int, check);
        // A second database with the same tables plays the web shop. It is declared before the
        // form, so it outlives the form that is given its address.
        TestDatabase eshop;
        eshopCatalogue(eshop.db());
        // All products of company A start in category 5, and only the "two" case moves a2 to 6.
        // The "moved" case leaves this table alone and differs only in the synchronised rows
        // written below.
        f.db().exec(QStringLiteral("UPDATE Products SET product_ctID = 5 WHERE product_company_id = :c"), {{QStringLiteral("c"), f.a.company}});
        if (setup == u"two")
            f.db().exec(QStringLiteral("UPDATE Products SET product_ctID = 6 WHERE product_id = :p"), {{QStringLiteral("p"), a2}});
        // Writes what the last synchronisation would have left in both databases. With "unsynced"
        // a2 has no row. With "moved" its row says 6 while the product says 5. With "two" both say
        // 6, so a2 agrees with itself but not with a1. a3 gets no row, which does not matter while
        // it is not selected.
        for (qint64 p : {a1, a2}) {
            if (setup == u"unsynced" && p == a2)
                continue;
            const int ct = setup == u"moved" && p == a2 ? 6 : (setup == u"two" && p == a2 ? 6 : 5);
            for (Database *db : {&f.db(), &eshop.db()})
                db->exec(QStringLiteral("INSERT INTO ECOM_Products (pr_linkID, pr_ctID) VALUES (:p, :ct)"), {{QStringLiteral("p"), p}, {QStringLiteral("ct"), ct}});
        }
        IndexSession s;
        s.companyId = f.a.company;
        s.userId = f.a.user;
        TProductsAdvSearch_form form(f.db(), s);
        // The text is the third argument here, while the dialog's message box passes it second.
        // Mixing them up would record the wrong string.
        form.messageBox = [this](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return int(mrYes);
        };
        // Only an address is handed over; the database stays owned by this test.
        form.connectEshop = [&eshop] { return &eshop.db(); };
        QStringList offered;
        // Takes the place of showing the dialog: notes the offered specifications, picks 8 and
        // stores. The form receives 1 when the store went through and 2 otherwise.
        form.runDialog = [&offered](EshopAssignDialog &d) {
            auto *specs = qobject_cast<QComboBox *>(d.control(QStringLiteral("sp_ID")));
            for (int i = 0; i < specs->count(); ++i)
                offered << specs->itemText(i);
            d.choose(8);
            return d.store() ? 1 : 2;
        };
        // The Greek value has spaces around it on purpose, since the written value is later looked
        // up without them. Returning 1 means that a value was given for this language.
        form.pickSpecValue = [](const EshopLanguage &l, qint64, QString *value) {
            *value = l.code == u"el" ? QStringLiteral(" Κόκκινο ") : QStringLiteral("Red");
            return 1;
        };
        form.show();
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("code")))->setText(QStringLiteral("KR-"));
        form.refresh_btnClick();
        form.grid()->selectRows({0, 1});
        // KR-3 is not selected: the first two rows are KR-1 and KR-2.
        QCOMPARE(form.grid()->value(0, QStringLiteral("product_code")).toString() + form.grid()->value(1, QStringLiteral("product_code")).toString(),
                 QStringLiteral("KR-1KR-2"));
        // Clears what the search may have reported, so a later message can only come from the mass
        // specification.
        shown.clear();
        const MassSpecResult r = form.massSpecification();
        QCOMPARE(r.check, check);
        const int written = eshop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ECOM_ProductsSpecsCaptions")).toInt();
        if (check < 0) {
            QCOMPARE(r.outcome, MassSpecOutcome::Refused);
            QCOMPARE(shown.last(), specCheckMessage(check));
            QCOMPARE(written, 0);
            return;
        }
        QCOMPARE(r.outcome, MassSpecOutcome::Done);
        QCOMPARE(offered, (QStringList{QStringLiteral("Υλικό"), QStringLiteral("Χρώμα")}));
        QCOMPARE(r.languages, 2);
        // Two products times two languages make four values.
        QCOMPARE(written, 4);
        // The web shop numbers its products itself, so the values are traced from caption to
        // specification to product, and pr_linkID leads back to the ids used here. One Greek value
        // for each of the two products gives 2.
        QCOMPARE(eshop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ECOM_ProductsSpecsCaptions c JOIN ECOM_ProductsSpecs p ON p.prspID = c.prspcp_prspID"
                                                  " JOIN ECOM_Products e ON e.prID = p.prsp_prID WHERE p.prsp_spID = 8 AND c.prspcp_lngID = 1"
                                                  " AND c.prspcpValue = 'Κόκκινο' AND e.pr_linkID IN (:a, :b)"),
                                   {{QStringLiteral("a"), a1}, {QStringLiteral("b"), a2}}).toInt(), 2);
        // Both products have the same English value, yet it is listed once.
        QCOMPARE(specValues(eshop.db(), 2, 8), QStringList{QStringLiteral("Red")});
        // Again with another value: each product keeps one value per language.
        form.pickSpecValue = [](const EshopLanguage &l, qint64, QString *value) {
            *value = QStringLiteral("Μπλε");
            // 0 leaves the language out, so its stored values must remain as they are.
            return l.code == u"el" ? 1 : 0; // English skipped
        };
        QCOMPARE(form.massSpecification().languages, 1);
        // Still four: the two Greek values were replaced and the two English ones left alone. Had
        // the new values been added beside the old, there would be six.
        QCOMPARE(eshop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ECOM_ProductsSpecsCaptions")).toInt(), 4);
        QCOMPARE(specValues(eshop.db(), 1, 8), QStringList{QStringLiteral("Μπλε")});
    }

    // The web shop's server refuses the connection: said, nothing written anywhere.
    void refusedConnectionWritesNothing()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        IndexSession s;
        s.companyId = f.a.company;
        s.userId = f.a.user;
        TProductsAdvSearch_form form(f.db(), s);
        form.messageBox = [this](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return int(mrYes);
        };
        // Declared outside the function so that an opened database would still exist after the
        // function has returned its address.
        std::unique_ptr<Database> opened;
        form.connectEshop = [&]() -> Database * {
            try {
                opened = Database::open(ConnectionSettings::postgres(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("eshop"), QStringLiteral("kovira")));
                return opened.get();
            } catch (const std::exception &) {
                // A null pointer is how the form learns that there is no connection. The exception
                // is caught here so that it does not pass through the form.
                return nullptr;
            }
        };
        form.show();
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("code")))->setText(QStringLiteral("KR-"));
        form.refresh_btnClick();
        form.grid()->selectRows({0, 1});
        const MassSpecResult r = form.massSpecification();
        QCOMPARE(r.outcome, MassSpecOutcome::NoConnection);
        // The user must be told, and the outcome differs from a refusal by the check, so a caller
        // can tell the two apart.
        QCOMPARE(shown.last(), eshopConnectionFailed());
        // Counts in the program's own database, the only one within reach here, to show that no
        // half of the work was done before the connection was tried.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ECOM_ProductsSpecs")).toInt(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestEshopAssignments)
#include "tdb_eshop_assignments.moc"
