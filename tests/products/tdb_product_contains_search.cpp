// SelectProduct's searches inside a word ("*δερμ"): the trigram index gives the candidates,
// the folded condition decides, and the index follows every write of a product.
#include "core/model/grid/ServerModeModel.h"
#include "database/ServerRoles.h"
#include "products/model/ProductIndex.h"
#include "products/procedures/ProductSearch.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QRegularExpression>

#include <functional>
#include <QSqlQuery>

using namespace kovira;
using namespace kovira::test;

class TestProductContainsSearch : public QObject {
    Q_OBJECT
    ProductFixture f;

    QStringList codes(const QString &text, qint64 company = 0, qint64 user = 0)
    {
        const ResultSet rows = f.db()
                                   .call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), company ? company : f.a.company},
                                                                           {QStringLiteral("@User_ID"), user ? user : f.a.user},
                                                                           {QStringLiteral("@Product_ID"), 0},
                                                                           {QStringLiteral("@Product_SearchString"), text},
                                                                           {QStringLiteral("@Search_Type"), 1}})
                                   .resultSet(0);
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.value(i, QStringLiteral("product_code")).toString();
        return out;
    }

    qint64 rowVersion(qint64 id)
    {
        return f.db()
            .scalar(QStringLiteral("SELECT product_RowVersion FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}})
            .toLongLong();
    }

    void store(qint64 id, const QVariantMap &values)
    {
        const ProcResult r = f.db().call(QStringLiteral("PostProduct"), {{QStringLiteral("@User_id"), f.a.user},
                                                                         {QStringLiteral("@Company_id"), f.a.company},
                                                                         {QStringLiteral("@Product_id"), id},
                                                                         {QStringLiteral("@RowVersion"), rowVersion(id)},
                                                                         {QStringLiteral("@Values"), values}});
        QCOMPARE(r.returnValue, 1);
    }

    // On PostgreSQL, how many scans of the products' trigram index the server counted for
    // what `work` runs (nested functions included, which a plain EXPLAIN does not show).
    // pg_stat_get_xact_numscans reads the backend's own counts, those of earlier statements
    // included, until the backend hands them to the shared statistics: it does so when it
    // goes idle outside a transaction block once a second has passed since the last time.
    // So the count is taken before and after the work inside one transaction the server
    // really opens (a writer's: a reader sends no BEGIN for plain reads, and a search that
    // took a second on a loaded server had its count handed on before it was read, 0).
    static qint64 scansOf(Database &db, const std::function<void()> &work)
    {
        return countedOver(db, QStringLiteral("SELECT pg_stat_get_xact_numscans('ix_trigram_products'::regclass)"), work);
    }

    // On PostgreSQL, how much the statistic `counter` (a select of one number) grew over what
    // `work` runs, read before and after inside one transaction the server opens; 0 on SQLite.
    static qint64 countedOver(Database &db, const QString &counter, const std::function<void()> &work)
    {
        const bool postgres = db.engine() == Engine::PostgreSQL;
        qint64 grown = 0;
        db.transaction(Database::Mode::Write, [&] {
            const qint64 before = postgres ? db.scalar(counter).toLongLong() : 0;
            work();
            grown = postgres ? db.scalar(counter).toLongLong() - before : 0;
        });
        return grown;
    }

    // `count` more products of a company, "G<n>" titled "Γενικό είδος <n>": enough that a
    // real planner prefers an index to reading the company's products.
    void fill(qint64 company, int count)
    {
        f.db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                                   " product_measures_id) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n)"
                                   " SELECT :c, 'G' || i, 'Γενικό είδος ' || i, 10, 1 FROM n"),
                    {{QStringLiteral("c"), company}, {QStringLiteral("n"), count}});
    }

    // PostgreSQL: a connection on the own role of company A's user (after ANALYZE); none on SQLite.
    std::unique_ptr<Database> clerkRole()
    {
        if (f.db().engine() != Engine::PostgreSQL)
            return {};
        f.db().exec(QStringLiteral("ANALYZE Products"));
        ServerRoles::syncUserRole(f.db(), f.a.user, QStringLiteral("clerk-pass"));
        ConnectionSettings s = f.tdb->settings();
        s.user = ServerRoles::roleOf(f.db(), f.a.user);
        s.password = QStringLiteral("clerk-pass");
        return Database::open(s);
    }

    // On PostgreSQL, the rows of the products the server read (by scans and through indexes,
    // functions included) for what `work` runs, inside one transaction; 0 on SQLite.
    static qint64 productRowsRead(Database &on, const std::function<void()> &work)
    {
        return countedOver(on,
                           QStringLiteral("SELECT pg_stat_get_xact_tuples_returned('products'::regclass)"
                                          " + pg_stat_get_xact_tuples_fetched('products'::regclass)"),
                           work);
    }

    // Runs a search; the codes it returns and the trigram index's scans (scansOf).
    static qint64 run(Database &db, const products::ProductSearchSql &q, QStringList *codes = nullptr)
    {
        return scansOf(db, [&] {
            QSqlQuery &r = db.exec(q.sql, q.binds);
            while (r.next())
                if (codes)
                    *codes << r.value(QStringLiteral("product_code")).toString();
            r.finish();
        });
    }

private slots:
    void init() { f.setUp(); }

    void searchInsideAWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("inside the title, inactive last") << "*δερματιν" << QStringList{"D1", "D2", "D3"};
        QTest::newRow("capitals and accents fold") << "*ΔΈΡΜΆΤΙΝ" << QStringList{"D1", "D2", "D3"};
        QTest::newRow("inside the code") << "*th-2" << QStringList{"LTH-204"};
        QTest::newRow("two runs in their order") << "*ρματ*ορτο" << QStringList{"D2"};
        QTest::newRow("two runs in the other order") << "*ορτο*ρματ" << QStringList{};
        QTest::newRow("runs in code and title do not join") << "*lth*ζων" << QStringList{};
        QTest::newRow("a double quote is a plain character") << "*ο \"δερ" << QStringList{"Q1"};
        QTest::newRow("typed percent is literal") << "*0% βαμ" << QStringList{"P1"};
        QTest::newRow("typed underscore is literal") << "*x_y" << QStringList{"U1"};
        QTest::newRow("a run too short for a trigram still finds") << "*ερ" << QStringList{"D1", "D2", "Q1", "D3"};
        QTest::newRow("a short run beside a long one") << "*ρμ*ορτοφ" << QStringList{"D2"};
        QTest::newRow("nothing inside any word") << "*ξξξξ" << QStringList{};
    }
    void searchInsideAWord()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        f.product(f.a, QStringLiteral("D1"), QStringLiteral("Τσάντα δερμάτινη"));
        f.product(f.a, QStringLiteral("D2"), QStringLiteral("ΔΕΡΜΑΤΙΝΟ ΠΟΡΤΟΦΟΛΙ"));
        f.product(f.a, QStringLiteral("D3"), QStringLiteral("Δερμάτινο κάλυμμα"), {{QStringLiteral("Product_notActive"), 1}});
        f.product(f.a, QStringLiteral("LTH-204"), QStringLiteral("Ζώνη"));
        f.product(f.a, QStringLiteral("Q1"), QStringLiteral("Σκαμπό \"Δέρμα\""));
        f.product(f.a, QStringLiteral("P1"), QStringLiteral("100% βαμβάκι"));
        f.product(f.a, QStringLiteral("P2"), QStringLiteral("1000 βαμβάκια"));
        f.product(f.a, QStringLiteral("U1"), QStringLiteral("Βίδα x_y"));
        f.product(f.a, QStringLiteral("U2"), QStringLiteral("Βίδα xzy"));
        f.product(f.b, QStringLiteral("D9"), QStringLiteral("Δερμάτινη τσάντα άλλης εταιρείας"));
        QCOMPARE(codes(text), expected);
    }

    void theIndexFollowsEveryWrite()
    {
        const qint64 id = f.product(f.a, QStringLiteral("M-100"), QStringLiteral("Μεταλλικό ράφι"));
        QCOMPARE(codes(QStringLiteral("*ταλλ")), QStringList{QStringLiteral("M-100")});

        store(id, {{QStringLiteral("product_title"), QStringLiteral("Ξύλινο ράφι")}});
        QCOMPARE(codes(QStringLiteral("*ταλλ")), QStringList{});
        QCOMPARE(codes(QStringLiteral("*υλιν")), QStringList{QStringLiteral("M-100")});

        store(id, {{QStringLiteral("product_code"), QStringLiteral("W-200")}});
        QCOMPARE(codes(QStringLiteral("*-100")), QStringList{});
        QCOMPARE(codes(QStringLiteral("*-200")), QStringList{QStringLiteral("W-200")});
        QCOMPARE(codes(QStringLiteral("*υλιν")), QStringList{QStringLiteral("W-200")});

        const ProcResult r = f.db().call(QStringLiteral("DeleteProduct"), {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Product_id"), id}});
        QVERIFY(r.returnValue >= 0);
        const bool gone = !f.db().scalar(QStringLiteral("SELECT 1 FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).isValid();
        QCOMPARE(codes(QStringLiteral("*υλιν")), gone ? QStringList{} : QStringList{QStringLiteral("W-200")});
        if (gone && f.db().engine() == Engine::SQLite)
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Trigram_Products WHERE rowid = :id"), {{QStringLiteral("id"), id}}).toInt(), 0);
    }

    // SQLite: a save that writes the searched columns with the values they hold (as the
    // cards write every column) leaves the trigram rows alone; a changed one is indexed.
    // The rows a statement changed, its triggers' included, by total_changes().
    void aSaveKeepingTheSearchedTextsLeavesTheTrigramsAlone_data()
    {
        QTest::addColumn<QString>("unchanged");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("search");
        QTest::newRow("product") << "UPDATE Products SET product_code = product_code, product_title = product_title, product_priceLastBuy = 5"
                                    " WHERE product_id = :id"
                                 << "UPDATE Products SET product_title = 'Ξύλινο ράφι' WHERE product_id = :id"
                                 << "SELECT COUNT(*) FROM Trigram_Products WHERE Trigram_Products MATCH '\"υλιν\"' AND rowid = :id";
        QTest::newRow("customer") << "UPDATE Customers SET Customer_Lastname = Customer_Lastname, Customer_email = Customer_email,"
                                     " Customer_Address = 'Οδός 1' WHERE Customer_id = :id"
                                  << "UPDATE Customers SET Customer_email = 'new@example.gr' WHERE Customer_id = :id"
                                  << "SELECT COUNT(*) FROM Trigram_Customers WHERE Trigram_Customers MATCH '\"xample\"' AND rowid = :id";
    }
    void aSaveKeepingTheSearchedTextsLeavesTheTrigramsAlone()
    {
        QFETCH(QString, unchanged);
        QFETCH(QString, changed);
        QFETCH(QString, search);
        if (f.db().engine() != Engine::SQLite)
            QSKIP("PostgreSQL keeps its trigram indexes itself");
        const qint64 id = QTest::currentDataTag() == QByteArrayLiteral("product")
            ? f.product(f.a, QStringLiteral("M-100"), QStringLiteral("Μεταλλικό ράφι"))
            : f.db().scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname)"
                                           " VALUES (:c, 1, 'Παπαδόπουλος') RETURNING Customer_id"),
                            {{QStringLiteral("c"), f.a.company}})
                  .toLongLong();
        const Binds key{{QStringLiteral("id"), id}};
        const auto changes = [&] { return f.db().scalar(QStringLiteral("SELECT total_changes()")).toLongLong(); };
        qint64 before = changes();
        f.db().exec(unchanged, key);
        QCOMPARE(changes() - before, 1);
        QCOMPARE(f.db().scalar(search, key).toInt(), 0);
        before = changes();
        f.db().exec(changed, key);
        QVERIFY(changes() - before > 1);
        QCOMPARE(f.db().scalar(search, key).toInt(), 1);
    }

    void theSearchUsesTheTrigramIndex()
    {
        // Enough rows that a real planner prefers the index to reading the company's
        // products (below about 40,000 PostgreSQL reads them, taking the fold for cheap).
        fill(f.a.company, 50000);
        if (f.db().engine() == Engine::PostgreSQL)
            f.db().exec(QStringLiteral("ANALYZE Products"));
        const products::ProductSearchSql q = products::productPrefixSql(f.db().dialect(), f.a.company, QStringLiteral("*δερματιν"), 0, 20);
        const QString plan = queryPlan(f.db(), q.sql, q.binds);
        if (f.db().engine() == Engine::SQLite) {
            QVERIFY2(plan.contains(QLatin1String("Trigram_Products VIRTUAL TABLE"), Qt::CaseInsensitive), qPrintable(plan));
            QVERIFY2(plan.contains(QLatin1String("SEARCH p USING INTEGER PRIMARY KEY"), Qt::CaseInsensitive), qPrintable(plan));
        } else {
            // The index is read inside the candidates' function, so the server's scan count tells.
            QVERIFY2(plan.contains(QLatin1String("ix_trigram_products"), Qt::CaseInsensitive) || run(f.db(), q) > 0, qPrintable(plan));
            QVERIFY2(!plan.contains(QLatin1String("Seq Scan on products")), qPrintable(plan));
        }
    }

    // On PostgreSQL a clerk's own role searches under the company policy, which keeps a
    // LIKE out of the trigram index; the search still reaches it (counted by the server)
    // and sees its company's rows only. On SQLite the file is the caller's own.
    void aClerksRoleSearchesItsCompanyThroughTheIndex()
    {
        f.product(f.a, QStringLiteral("D1"), QStringLiteral("Τσάντα δερμάτινη"));
        f.product(f.a, QStringLiteral("LTH-204"), QStringLiteral("Ζώνη"));
        f.product(f.b, QStringLiteral("D9"), QStringLiteral("Δερμάτινη τσάντα άλλης εταιρείας"));
        f.product(f.b, QStringLiteral("LTH-209"), QStringLiteral("Ζώνη άλλης εταιρείας"));
        for (qint64 company : {f.a.company, f.b.company})
            fill(company, 30000);
        const bool postgres = f.db().engine() == Engine::PostgreSQL;
        const std::unique_ptr<Database> role = clerkRole();
        Database &db = postgres ? *role : f.db();

        qint64 scans = 0;
        const auto search = [&](qint64 company, const QString &text) {
            QStringList out;
            scans = run(db, products::productPrefixSql(db.dialect(), company, text, 0, 20), &out);
            return out;
        };
        const bool indexed = !postgres;
        QCOMPARE(search(f.a.company, QStringLiteral("*δερματιν")), QStringList{QStringLiteral("D1")});
        QVERIFY(indexed || scans > 0);
        QCOMPARE(search(f.a.company, QStringLiteral("*th-20")), QStringList{QStringLiteral("LTH-204")});
        QVERIFY(indexed || scans > 0);
        // Another company's rows stay out of reach, whatever company the statement names.
        QCOMPARE(search(f.b.company, QStringLiteral("*δερματιν")), postgres ? QStringList{} : QStringList{QStringLiteral("D9")});
        // The pick of products that take lots searches inside a word the same way.
        f.db().exec(QStringLiteral("UPDATE Products SET product_LotIsActive = 1 WHERE product_code IN ('D1', 'D9', 'LTH-204')"));
        QStringList lots;
        scans = scansOf(db, [&] {
            const ResultSet rows = db.call(QStringLiteral("SelectProductLotIsActive"), {{QStringLiteral("@User_id"), f.a.user},
                                                                                       {QStringLiteral("@Product_SearchString"), QStringLiteral("ερματιν")},
                                                                                       {QStringLiteral("@Search_Type"), 1}})
                                       .resultSet(0);
            for (int i = 0; i < rows.rowCount(); ++i)
                lots << rows.value(i, QStringLiteral("product_code")).toString();
        });
        QCOMPARE(lots, QStringList{QStringLiteral("D1")});
        QVERIFY(indexed || scans > 0);
        if (postgres) {
            const products::ProductSearchSql q = products::productPrefixSql(db.dialect(), f.a.company, QStringLiteral("*δερματιν"), 0, 20);
            const QString plan = queryPlan(db, q.sql, q.binds);
            QVERIFY2(!plan.contains(QRegularExpression(QStringLiteral("Seq Scan on products\\b"))), qPrintable(plan));
            QVERIFY2(plan.contains(QLatin1String("products_pkey")), qPrintable(plan));
        }
    }

    // The same for a code or title prefix: the folded range, which the policy would keep out
    // of the B-tree indexes (the role would read and fold every product of its company),
    // comes from their function. The rows and their order are the owner's; the rows read of
    // the products stay near the matches; another company's rows stay out of reach, by
    // the search and by the function alike.
    void aClerksRoleSearchesPrefixesThroughTheFoldedIndexes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("code prefix") << "lth-2" << QStringList{"LTH-201", "LTH-204", "LTH-200"};
        QTest::newRow("title prefix, capitals and accents") << "ΖΩΝ" << QStringList{"LTH-201", "LTH-204", "LTH-200"};
        QTest::newRow("code or title") << "τσα" << QStringList{"D1", "ΤΣΑ-1"};
        QTest::newRow("prefix and a star") << "lth*4" << QStringList{"LTH-204"};
                QTest::newRow("numbered run") << "g123" << QStringList{"G123",  "G1230", "G1231", "G1232", "G1233", "G1234",
                                                                "G1235", "G1236", "G1237", "G1238", "G1239"};
        QTest::newRow("nothing") << "ξξ" << QStringList{};
    }
    void aClerksRoleSearchesPrefixesThroughTheFoldedIndexes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        f.product(f.a, QStringLiteral("LTH-204"), QStringLiteral("Ζώνη δερμάτινη"));
        f.product(f.a, QStringLiteral("LTH-201"), QStringLiteral("ζωνη"));
        f.product(f.a, QStringLiteral("LTH-200"), QStringLiteral("Ζώνη"), {{QStringLiteral("Product_notActive"), 1}});
        f.product(f.a, QStringLiteral("D1"), QStringLiteral("Τσάντα"));
        f.product(f.a, QStringLiteral("ΤΣΑ-1"), QStringLiteral("Καρέκλα"));
        f.product(f.b, QStringLiteral("LTH-209"), QStringLiteral("Ζώνη άλλης εταιρείας"));
        fill(f.a.company, 10000);
        const bool postgres = f.db().engine() == Engine::PostgreSQL;
        const std::unique_ptr<Database> role = clerkRole();
        Database &db = postgres ? *role : f.db();

        // The rows of the products the server read for a search (by scans and through indexes).
        const auto search = [&](Database &on, qint64 company, qint64 *read = nullptr) {
            QStringList out;
            const qint64 n = productRowsRead(on, [&] {
                const products::ProductSearchSql q = products::productPrefixSql(on.dialect(), company, text, 0, 20);
                QSqlQuery &r = on.exec(q.sql, q.binds);
                while (r.next())
                    out << r.value(QStringLiteral("product_code")).toString();
                r.finish();
            });
            if (read)
                *read = n;
            return out;
        };
        qint64 read = 0;
        QCOMPARE(search(db, f.a.company, &read), expected);
        QCOMPARE(search(f.db(), f.a.company), expected);
        QVERIFY2(read < 1000, qPrintable(QString::number(read)));
        if (!postgres)
            return;
        QCOMPARE(search(db, f.b.company), QStringList{});
        const auto ids = [&](Database &on, qint64 company) {
            return on.scalar(QStringLiteral("SELECT count(*) FROM kovira_fold_products_product_code(:c, 'lth', 'lth' || chr(1114111))"),
                             {{QStringLiteral("c"), company}})
                .toInt();
        };
        QCOMPARE(ids(db, f.b.company), 0);
        QCOMPARE(ids(db, f.a.company), 3);
        QCOMPARE(ids(f.db(), f.b.company), 1);
    }

    // The product index's grid on a clerk's role: its panel's code and title prefixes and
    // the grid's own begins-with filter take their rows from the folded indexes' functions
    // (before, the role read every product of its company for each). The rows are the owner's.
    void aClerksRoleFiltersTheIndexGridThroughTheFoldedIndexes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("gridField");
        QTest::addColumn<QString>("gridTyped");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("panel code") << "code" << "lth-2" << "" << "" << QStringList{"LTH-200", "LTH-201", "LTH-204"};
        QTest::newRow("panel title, capitals and accents") << "description" << "ΖΩΝ" << "" << ""
                                                           << QStringList{"LTH-200", "LTH-201", "LTH-204"};
        QTest::newRow("panel code with a typed wildcard") << "code" << "lth-2%4" << "" << "" << QStringList{"LTH-204"};
        QTest::newRow("grid title begins with") << "" << "" << "product_title" << "Ζώνη δ" << QStringList{"LTH-204"};
        QTest::newRow("panel and grid") << "code" << "g12" << "product_title" << "γενικο ειδος 123"
                                        << QStringList{"G123", "G1230", "G1231", "G1232", "G1233", "G1234", "G1235", "G1236",
                                                       "G1237", "G1238", "G1239"};
    }
    void aClerksRoleFiltersTheIndexGridThroughTheFoldedIndexes()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, gridField);
        QFETCH(QString, gridTyped);
        QFETCH(QStringList, expected);
        f.product(f.a, QStringLiteral("LTH-204"), QStringLiteral("Ζώνη δερμάτινη"));
        f.product(f.a, QStringLiteral("LTH-201"), QStringLiteral("ζωνη"));
        f.product(f.a, QStringLiteral("LTH-200"), QStringLiteral("Ζώνη"));
        f.product(f.b, QStringLiteral("LTH-209"), QStringLiteral("Ζώνη άλλης εταιρείας"));
        fill(f.a.company, 10000);
        const bool postgres = f.db().engine() == Engine::PostgreSQL;
        const std::unique_ptr<Database> role = clerkRole();

        // The codes the grid shows, and the rows of the products the server read for them.
        const auto grid = [&](Database &on, qint64 *read) {
            products::IndexCriteria c;
            if (!control.isEmpty())
                c.setText(control, typed);
            QVariantMap binds;
            const QString cond = c.condition(on.dialect(), f.a.company, products::IndexGridMode::Server, binds);
            QStringList out;
            *read = productRowsRead(on, [&] {
                ServerModeModel model(on, products::serverSource(on.dialect(), f.a.company, cond, binds, {}));
                if (!gridField.isEmpty())
                    model.setConditions({FilterCondition{gridField, FilterOp::StartsWith, gridTyped}});
                const int code = model.columnIndex(QStringLiteral("product_code"));
                for (int r = 0; r < model.rowCount(); ++r)
                    out << model.value(r, code).toString();
                QVERIFY2(model.lastError().isEmpty(), qPrintable(model.lastError()));
            });
            out.sort();
            return out;
        };
        qint64 read = 0, ownerRead = 0;
        QCOMPARE(grid(postgres ? *role : f.db(), &read), expected);
        QCOMPARE(grid(f.db(), &ownerRead), expected);
        QVERIFY2(read < 1000, qPrintable(QStringLiteral("%1 rows read, the owner %2").arg(read).arg(ownerRead)));
    }
};

KOVIRA_DB_TEST_MAIN(TestProductContainsSearch)
#include "tdb_product_contains_search.moc"
