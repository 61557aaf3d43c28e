// The upload of work stored offline, from local SQLite copies into the online database on
// the engine under test: documents with their lines, related lists and number checks, and
// stand-alone movements; a repeated upload after a kill at each step posting nothing twice;
// two copies with equal local ids; a copy of one company never writing into another's rows.
#include "core/types/IniFile.h"
#include "database/Schema.h"
#include "exchange/model/OfflineRefresh.h"
#include "exchange/model/OfflineUpload.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kovira;
using namespace kovira::exchange;

namespace {
// Decodes literals as UTF-8, because the SQL and names below contain Greek text that a Latin-1
// conversion would garble.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// Each case seeds the fixture's online database, takes one or more SQLite copies with copy(),
// stores offline work in them with offlineDocument() and offlineMovement(), then lets
// OfflineUpload list the pending rows and run them. Results are read back through SQL on both
// sides. Order matters: a copy shows the online data as it was when copy() ran, so online rows
// added later are absent from it.
class TestOfflineUpload : public QObject {
    Q_OBJECT
    test::PostingFixture f;
    // Held by pointer because init() replaces it for each case; iniPath() and copy() dereference
    // it, so they work only between init() and cleanup().
    std::unique_ptr<QTemporaryDir> dir;
    // Numbers the file names, so two copies in one case get separate files: local1.db, then
    // local2.db.
    int copies = 0;

    Database &on() { return f.db(); }
    // writeIni(), the upload runs and flag() share this one path, which is how a case sees what a
    // run wrote.
    QString iniPath() const { return QDir(dir->path()).filePath(s("Offline.ini")); }

    // A local copy of the online database, as the refresh makes it.
    std::unique_ptr<Database> copy(QString *file = nullptr)
    {
        // The counter is raised before use, so a second call in the same case never reopens the
        // first copy's file.
        const QString path = QDir(dir->path()).filePath(s("local%1.db").arg(++copies));
        auto local = Database::open(ConnectionSettings::sqlite(path));
        // The tables must exist before the refresh fills them.
        Schema::upgrade(*local);
        OfflineRefresh refresh(on(), *local);
        QList<RefreshTable> list = refresh.tables();
        // Aborts the whole program instead of using QVERIFY, whose bare return does not fit a
        // function that returns a value. No case could go on without a copy.
        if (refresh.run(list, QString()) != 0)
            qFatal("the copy failed");
        // Hands out the path so that a caller can close this connection and open the same copy
        // again, as rerunAfterKill() does.
        if (file)
            *file = path;
        return local;
    }

    // A document stored offline: header, lines (product, quantity, price) and its ledger row.
    static qint64 offlineDocument(Database &local, const test::PostingFixture &f, qint64 code, qint64 storage, qint64 party, const QString &number,
                                  const QList<std::tuple<qint64, QString, QString>> &lines, const QVariant &related = {},
                                  const QVariant &relatedList = {}, qint64 explicitId = 0)
    {
        // The header total is the sum of quantity times price over the lines: 2 x 5 and 1 x 3 give
        // 13. The balance checks rely on these figures.
        Money net;
        for (const auto &[p, q, pr] : lines)
            net += Money::fromString(q) * Money::fromString(pr);
        // An explicitId of 0 binds a null and leaves the id to the database; a positive one forces
        // it, which lets a case reuse the id of an online document. VAT is 0, so net and total are
        // equal, and voucher_offline = 1 marks the document as waiting for upload.
        const qint64 id = local.scalar(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_user_id, voucher_vouchercode_id, voucher_number, voucher_date,"
                                         " voucher_shopstorage_id, voucher_Customer_ID, voucher_netvalue, voucher_vatvalue, voucher_totalvalue,"
                                         " voucher_offline, voucher_sxetiko_id, voucher_sxetika_id, voucher_customer_name, Voucher_id)"
                                         " VALUES (:c, :u, :code, :n, :d, :s, :p, :net, 0, :net2, 1, :sx, :sxa, 'Πελάτης', :id) RETURNING Voucher_id"),
                                       {{s("id"), explicitId > 0 ? QVariant(explicitId) : QVariant()},
                                        {s("c"), f.co.company}, {s("u"), f.co.user}, {s("code"), code}, {s("n"), number}, {s("d"), f.date},
                                        {s("s"), storage}, {s("p"), party}, {s("net"), net.toVariant()}, {s("net2"), net.toVariant()},
                                        {s("sx"), related}, {s("sxa"), relatedList}})
                             .toLongLong();
        // The static id can only be set once the id is known. Uploaded documents are later looked
        // up online by it, through voucher_offlineStaticID.
        local.exec(s("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :i"), {{s("i"), id}});
        for (const auto &[p, q, pr] : lines) {
            const Money n = Money::fromString(q) * Money::fromString(pr);
            local.exec(s("INSERT INTO VouchersDetails (VoucherDetail_Voucher_id, voucherdetail_user_id, voucherdetail_storage_id, voucherdetail_product_id,"
                         " voucherdetail_productcode, voucherdetail_quantity, voucherdetail_productprice, voucherdetail_netvalue, voucherdetail_finalPrice)"
                         " VALUES (:v, :u, :s, :p, 'P', :q, :pr, :n, :n2)"),
                       {{s("v"), id}, {s("u"), f.co.user}, {s("s"), storage}, {s("p"), p}, {s("q"), q}, {s("pr"), pr}, {s("n"), n.toVariant()},
                        {s("n2"), n.toVariant()}});
        }
        // The lines get their static ids in the same way, all in one statement after the last
        // insert.
        local.exec(s("UPDATE VouchersDetails SET VoucherDetail_StaticID = VoucherDetail_id WHERE VoucherDetail_Voucher_id = :v"), {{s("v"), id}});
        // The document's own ledger row carries the offline mark too, but names the document in
        // CustomerTransaction_Voucher_ID. That link sets it apart from a stand-alone movement, so
        // it is not expected among the pending movements. The kind is f.saleKind for purchases as
        // well.
        local.exec(s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Customer_ID, CustomerTransaction_Transaction_ID,"
                     " CustomerTransaction_Voucher_ID, CustomerTransaction_Offline) VALUES (:c, :p, :k, :v, 1)"),
                   {{s("c"), f.co.company}, {s("p"), party}, {s("k"), f.saleKind}, {s("v"), id}});
        return id;
    }
    // Stores a movement that belongs to no document, so CustomerTransaction_Voucher_ID is left
    // out. The related argument is a local document id, which the upload has to turn into the
    // online one; 0 means none.
    static qint64 offlineMovement(Database &local, const test::PostingFixture &f, qint64 party, const QString &amount, const QVariant &related = 0)
    {
        // The amount is stored as both net and total, and cases find the uploaded row by that
        // total, so amounts within a case should stay distinct.
        return local.scalar(s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                              " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_VoucherNumber,"
                              " CustomerTransaction_NetValue, CustomerTransaction_TotalValue, CustomerTransaction_User_id, CustomerTransaction_SxetikoVoucher_id,"
                              " CustomerTransaction_Offline) VALUES (:c, :d, :p, :k, :s, 'Α-1', :a, :a2, :u, :r, 1) RETURNING CustomerTransaction_id"),
                            {{s("c"), f.co.company}, {s("d"), f.date}, {s("p"), party}, {s("k"), f.saleKind}, {s("s"), f.co.storage1},
                             {s("a"), amount}, {s("a2"), amount}, {s("u"), f.co.user}, {s("r"), related}})
            .toLongLong();
    }
    // Counts only documents that came from an upload, since voucher_offLineID > 0 leaves out those
    // entered online. The condition is pasted into the SQL as it stands; values belong in the
    // binds.
    qint64 onlineCount(const char *where, const Binds &b = {})
    {
        return on().scalar(s("SELECT COUNT(*) FROM Vouchers WHERE voucher_offLineID > 0 AND ") + QString::fromLatin1(where), b).toLongLong();
    }
    void writeIni(const QByteArray &bytes)
    {
        // Truncating drops whatever an earlier write left, so the file holds exactly the given
        // bytes.
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QString flag(const char *key)
    {
        // Loads the file afresh on each call, so the value is what the last run left on disk and
        // not a cached one.
        IniFile ini;
        ini.load(iniPath());
        return ini.value(u"Sync", QString::fromLatin1(key));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        dir = std::make_unique<QTemporaryDir>(); // each case its own copies and file
        // Safe to restart at 0 because the directory is new, so local1.db cannot exist yet.
        copies = 0;
    }
    void cleanup()
    {
        // The local copies are variables of the test functions and are already closed here, so the
        // directory can be removed without open database files in it.
        f.tdb.reset();
        dir.reset();
    }

    // Six documents go up in a first run: three are accepted and three refused, each for its own
    // reason. The refused ones are then corrected and a second run must take them all, with the
    // movements uploaded in between.
    void uploadsDocumentsAndMovements()
    {
        // The user is entering a document online: its scratch line must survive.
        test::PostingFixture::line(on(), f.co.user, QString(), 0, f.product2, s("7"), s("1"));
        // An online sale of number 50 in shop 1, and a purchase numbered 9.
        const qint64 onlineSale = f.sale(s("10"));
        // This line goes into the scratch table under session "x", and the insert call below posts
        // it under the same session. The line above it uses an empty session, which keeps the two
        // apart.
        QVERIFY(test::PostingFixture::line(on(), f.co.user, s("x"), onlineSale, f.product1, s("1"), s("10")) > 0);
        // The number is set both before and after posting, so it is 50 whatever the posting does
        // to it. The document called dup later clashes with it.
        on().exec(s("UPDATE Vouchers SET voucher_number = 50 WHERE Voucher_id = :v"), {{s("v"), onlineSale}});
        QCOMPARE(test::PostingFixture::insert(on(), f.co.user, s("x"), onlineSale).returnValue, 1);
        on().exec(s("UPDATE Vouchers SET voucher_number = 50 WHERE Voucher_id = :v"), {{s("v"), onlineSale}});
        // Taken after the online sale is posted, so any later difference comes from the upload
        // alone.
        const Money stockBefore = f.stock(f.product1, f.co.storage1);
        const Money balanceBefore = f.balance(f.customer);

        auto local = copy();
        // Worth 2 x 5 + 1 x 3 = 13. Three other rows below refer to it by its local id.
        const qint64 d1 = offlineDocument(*local, f, f.salesCode, f.co.storage1, f.customer, s("101"),
                                          {{f.product1, s("2"), s("5")}, {f.product2, s("1"), s("3")}});
        const qint64 d2 = offlineDocument(*local, f, f.purchaseCode, f.co.storage1, f.supplier, s("9"), {{f.product1, s("4"), s("2")}});
        // The list names d1, which can be uploaded, and 99999, which cannot be found. One missing
        // member is enough to refuse the whole document. The -999 does not count as a related
        // document: d5 carries it too and is accepted.
        const qint64 d3 = offlineDocument(*local, f, f.purchaseCode, f.co.storage1, f.supplier, s("10"), {{f.product1, s("1"), s("2")}}, -999,
                                          s("(%1,99999)").arg(d1));
        // The copy hands out an id again that is an online document's (the refresh deleted
        // the local row): a document related to it must not find the online one.
        local->exec(s("PRAGMA foreign_keys=OFF"));
        // Each string holds a table and the column to match, and "= :v" completes the condition.
        // Child rows go before the header, and foreign keys are switched off around the loop so
        // that other references cannot block the deletes.
        for (const char *table : {"VouchersDetails WHERE VoucherDetail_Voucher_id", "CustomersTransactions WHERE CustomerTransaction_Voucher_ID",
                                  "StoragesTransactions WHERE StorageTransaction_Voucher_ID", "Vouchers WHERE Voucher_id"})
            local->exec(s("DELETE FROM %1 = :v").arg(QString::fromLatin1(table)), {{s("v"), onlineSale}});
        local->exec(s("PRAGMA foreign_keys=ON"));
        // Takes the freed id of the online sale and also its number, 50, in the same storage. The
        // number causes the refusal; the equal id sets the trap for d6.
        const qint64 dup = offlineDocument(*local, f, f.salesCode, f.co.storage1, f.customer, s("50"), {{f.product1, s("1"), s("1")}}, {}, {},
                                           onlineSale);
        // Its list names only d1, which the same run uploads, so it must be accepted and the list
        // rewritten to d1's online id.
        const qint64 d5 = offlineDocument(*local, f, f.salesCode, f.co.storage1, f.customer, s("102"), {{f.product1, s("1"), s("1")}}, -999,
                                          s("(%1)").arg(d1));
        // Related to dup by local id. As dup is refused, d6 must be refused too; looking the id up
        // directly online would wrongly find the online sale.
        const qint64 d6 = offlineDocument(*local, f, f.salesCode, f.co.storage1, f.customer, s("104"), {{f.product2, s("1"), s("1")}}, dup);
        offlineMovement(*local, f, f.customer, s("20"));
        // Names d1 by its local id, so this movement can only be linked correctly once d1 is
        // online.
        offlineMovement(*local, f, f.customer, s("5"), d1);
        // Both marks start at 1, so a later 0 can only have been written by a run.
        writeIni("[Sync]\r\nVouchers=1\r\nCustomersTransactions=1\r\n");

        OfflineUpload upload(on(), *local, f.co.user);
        QList<UploadRow> docs = upload.pendingVouchers();
        QCOMPARE(docs.size(), 6);
        // The return value is the number of documents that did not go up: d3, dup and d6. The
        // reason for each is written into the rows of docs.
        QCOMPARE(upload.runVouchers(docs, iniPath()), 3);
        // Searches by local id, so the checks do not depend on the order in which the documents
        // were listed.
        const auto result = [&](qint64 id) {
            for (const UploadRow &r : std::as_const(docs))
                if (r.localId == id)
                    return r.result;
            return s("(not listed)");
        };
        QCOMPARE(result(d1), s("Done"));
        QCOMPARE(result(d2), s("Done")); // a purchase may repeat a number
        QCOMPARE(result(d3), s("voucher_sxetika_id not all exist in online database."));
        QCOMPARE(result(dup), s("Same Voucher number will be created!"));
        QCOMPARE(result(d5), s("Done"));
        QCOMPARE(result(d6), s("voucher_sxetiko_id doesnot exist in online database."));
        QCOMPARE(flag("Vouchers"), s("1")); // three still wait
        QCOMPARE(OfflineUpload::pendingVoucherCount(*local), qint64(3));

        // The numbers are kept, the related list names the online document.
        const qint64 online1 = on().scalar(s("SELECT Voucher_id FROM Vouchers WHERE voucher_offLineID = :i AND voucher_offlineStaticID = :i2"),
                                           {{s("i"), d1}, {s("i2"), d1}})
                                   .toLongLong();
        // Guards the checks below: a missing row would read as 0 and make the comparisons with
        // online1 meaningless.
        QVERIFY(online1 > 0);
        QCOMPARE(on().scalar(s("SELECT voucher_number FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), online1}}).toString(), s("101"));
        QCOMPARE(on().scalar(s("SELECT voucher_sxetika_id FROM Vouchers WHERE voucher_offLineID = :i"), {{s("i"), d5}}).toString(),
                 s("(%1)").arg(online1));
        QCOMPARE(onlineCount("voucher_offLineID = :i", {{s("i"), d2}}), qint64(1));
        // A refused document must leave no header behind online.
        QCOMPARE(onlineCount("voucher_offLineID IN (:a, :b)", {{s("a"), d3}, {s("b"), dup}}), qint64(0));
        // Stock and balance are the lines' sums: -2 -1 (sales) +4 (purchase).
        QCOMPARE(f.stock(f.product1, f.co.storage1), stockBefore - Money(2) + Money(4) - Money(1));
        // 13 is d1 and 1 is d5. The purchase is booked on the supplier and the refused documents
        // add nothing.
        QCOMPARE(f.balance(f.customer), balanceBefore + Money(13) + Money(1));
        // The user's own scratch line is still there; the upload's slot is empty.
        QCOMPARE(f.scratchRows(), qint64(1));
        QCOMPARE(on().scalar(s("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_session <> ''")).toLongLong(), qint64(0));

        QList<UploadRow> moves = upload.pendingTransactions();
        QCOMPARE(moves.size(), 2); // the documents' own ledger rows travel with them
        // Run after the documents on purpose: the movement of 5 needs d1 to have its online id
        // already.
        QCOMPARE(upload.runTransactions(moves, iniPath()), 0);
        QCOMPARE(flag("CustomersTransactions"), s("0"));
        QCOMPARE(on().scalar(s("SELECT CustomerTransaction_SxetikoVoucher_id FROM CustomersTransactions WHERE CustomerTransaction_TotalValue = 5"))
                     .toLongLong(),
                 online1);

        // Mended locally (the wrong list member removed, the number changed), both go up.
        local->exec(s("UPDATE Vouchers SET voucher_sxetika_id = :l WHERE Voucher_id = :i"), {{s("l"), s("(%1)").arg(d1)}, {s("i"), d3}});
        // With 103 the clash is gone. d6 needs no change of its own, because dup now goes up in
        // the same run and gives it an online document to point to.
        local->exec(s("UPDATE Vouchers SET voucher_number = 103 WHERE Voucher_id = :i"), {{s("i"), dup}});
        // The list is read again, so it holds only the three documents still marked offline.
        docs = upload.pendingVouchers();
        QCOMPARE(upload.runVouchers(docs, iniPath()), 0);
        QCOMPARE(flag("Vouchers"), s("0"));
        // Three from the first run and three from the second; the sale entered online has no
        // offline id and is not counted.
        QCOMPARE(onlineCount("1 = 1"), qint64(6));
        // Now related to the uploaded document, not to the online one of the same id.
        const qint64 onlineDup = on().scalar(s("SELECT Voucher_id FROM Vouchers WHERE voucher_offLineID = :i AND voucher_number = '103'"),
                                             {{s("i"), dup}})
                                     .toLongLong();
        // dup has the online sale's id locally but must get a new one online, otherwise it would
        // have been taken for that sale.
        QVERIFY(onlineDup != onlineSale);
        QCOMPARE(on().scalar(s("SELECT voucher_sxetiko_id FROM Vouchers WHERE voucher_number = '104'")).toLongLong(), onlineDup);
    }

    // The uploading process killed at each step, or its online connection ended: a rerun
    // posts every document and movement once and leaves nothing pending.
    void rerunAfterKill_data()
    {
        // "where" is a piece of SQL text that triggers the interruption, "online" selects whether
        // the online or the local connection is watched for it, and "terminate" ends the database
        // session instead of the process.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("terminate");
        QTest::newRow("before the online commit") << s("OfflineUploadVoucher") << true << false;
        QTest::newRow("between the commit and the unflag") << s("UPDATE Vouchers SET voucher_offline = 0") << false << false;
        QTest::newRow("during the unflag") << s("UPDATE CustomersTransactions SET CustomerTransaction_Offline = 0 WHERE CustomerTransaction_Voucher_ID")
                                           << false << false;
        // Differs from the row above only in the column after WHERE: CustomerTransaction_id
        // addresses a stand-alone movement, CustomerTransaction_Voucher_ID a document's ledger
        // row. Both documents therefore get through and the kill falls in the movements' run.
        QTest::newRow("movement, between the call and the unflag")
            << s("UPDATE CustomersTransactions SET CustomerTransaction_Offline = 0 WHERE CustomerTransaction_id") << false << false;
        QTest::newRow("backend ended before the commit") << s("OfflineUploadVoucher") << true << true;
    }
    void rerunAfterKill()
    {
        QFETCH(QString, where);
        QFETCH(bool, online);
        QFETCH(bool, terminate);
        // The case depends on pg_backend_pid() and pg_terminate_backend(), which exist only in
        // PostgreSQL.
        if (terminate && test::engineUnderTest() != Engine::PostgreSQL)
            QSKIP("a backend to end is PostgreSQL's");
        QString file;
        auto local = copy(&file);
        const Money stockBefore = f.stock(f.product1, f.co.storage1);
        const Money balanceBefore = f.balance(f.customer);
        // With the next document this takes 3 + 1 = 4 from stock and adds 3 x 2 + 1 x 4 = 10 to
        // the balance, the figures checked at the end.
        offlineDocument(*local, f, f.salesCode, f.co.storage1, f.customer, s("201"), {{f.product1, s("3"), s("2")}});
        offlineDocument(*local, f, f.salesCode, f.co.storage1, f.customer, s("202"), {{f.product1, s("1"), s("4")}});
        offlineMovement(*local, f, f.customer, s("7"));
        writeIni("[Sync]\r\nVouchers=1\r\nCustomersTransactions=1\r\n");
        // Closed before the fork, because an open SQLite connection must not be carried into a
        // child process. The path in file is enough to open it again.
        local.reset();

        if (terminate) {
            // The upload gets a session of its own, so ending it leaves the fixture's connection
            // usable for the rerun and the checks.
            auto connection = Database::open(f.tdb->settings());
            auto copyDb = Database::open(ConnectionSettings::sqlite(file));
            auto killer = f.tdb->connect();
            // Asked on the uploading connection itself, since the function returns the id of the
            // session that calls it.
            const qint64 pid = connection->scalar(s("SELECT pg_backend_pid()")).toLongLong();
            // The command comes from a second session, killer, because the watched one is busy
            // with its own command at that moment.
            connection->onCommand = [&](const QString &text, const Binds &, bool) {
                if (text.contains(where, Qt::CaseInsensitive))
                    killer->exec(s("SELECT pg_terminate_backend(:p)"), {{s("p"), pid}});
            };
            OfflineUpload upload(*connection, *copyDb, f.co.user);
            QList<UploadRow> docs = upload.pendingVouchers();
            // Here the process survives, so the lost connection must show up as documents counted
            // as failed.
            QVERIFY(upload.runVouchers(docs, iniPath()) > 0);
            // The hook refers to local variables such as killer, which is destroyed before
            // connection, so it is removed first.
            connection->onCommand = {};
        } else {
            // A child process that dies at the step, as a power cut would leave it.
            const pid_t child = fork();
            // The child opens connections of its own, because those inherited from the parent
            // share its sockets. It leaves through _exit(), which skips destructors and exit
            // handlers that would otherwise act on the parent's database and temporary directory.
            if (child == 0) {
                auto connection = Database::open(f.tdb->settings());
                auto copyDb = Database::open(ConnectionSettings::sqlite(file));
                auto die = [&](const QString &text, const Binds &, bool) {
                    // SIGKILL cannot be caught, so no destructor, rollback or final write gets a
                    // chance to run.
                    if (text.contains(where, Qt::CaseInsensitive))
                        ::raise(SIGKILL);
                };
                (online ? connection : copyDb)->onCommand = die;
                OfflineUpload upload(*connection, *copyDb, f.co.user);
                QList<UploadRow> docs = upload.pendingVouchers();
                upload.runVouchers(docs, iniPath());
                QList<UploadRow> moves = upload.pendingTransactions();
                upload.runTransactions(moves, iniPath());
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // A child that never meets the SQL text reaches _exit(0) and fails here. If the
            // wording of a statement changes, the case therefore fails instead of passing without
            // any interruption.
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the child was to die at the step");
        }

        // The rerun starts from what is on disk alone: a new connection to the copy and a new
        // upload object.
        local = Database::open(ConnectionSettings::sqlite(file));
        OfflineUpload upload(on(), *local, f.co.user);
        QList<UploadRow> docs = upload.pendingVouchers();
        QCOMPARE(upload.runVouchers(docs, iniPath()), 0);
        QList<UploadRow> moves = upload.pendingTransactions();
        QCOMPARE(upload.runTransactions(moves, iniPath()), 0);

        QCOMPARE(onlineCount("voucher_number = '201'"), qint64(1));
        QCOMPARE(onlineCount("voucher_number = '202'"), qint64(1));
        QCOMPARE(on().scalar(s("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_TotalValue = 7")).toLongLong(), qint64(1));
        // 3 + 1 pieces, taken once. A document posted a second time would show here even if its
        // header had not been doubled.
        QCOMPARE(f.stock(f.product1, f.co.storage1), stockBefore - Money(4));
        QCOMPARE(f.balance(f.customer), balanceBefore + Money(10) + Money(7));
        QCOMPARE(OfflineUpload::pendingVoucherCount(*local) + OfflineUpload::pendingTransactionCount(*local), qint64(0));
        // Counts all marked ledger rows, including those belonging to documents, which the list of
        // movements leaves out.
        QCOMPARE(local->scalar(s("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Offline = 1")).toLongLong(), qint64(0));
        QCOMPARE(flag("Vouchers"), s("0"));
        QCOMPARE(flag("CustomersTransactions"), s("0"));
    }

    // Two copies hand out the same local ids on one storage: both documents go up, and
    // each copy's rerun finds its own.
    void twoWorkstations()
    {
        // Both copies are made from the same online state, so each hands out the same next id.
        auto first = copy();
        auto second = copy();
        const qint64 a = offlineDocument(*first, f, f.salesCode, f.co.storage1, f.customer, s("301"), {{f.product1, s("1"), s("1")}});
        const qint64 b = offlineDocument(*second, f, f.salesCode, f.co.storage1, f.customer, s("302"), {{f.product1, s("1"), s("2")}});
        // The rest of the case relies on equal ids; without this check it could pass without
        // testing the collision.
        QCOMPARE(a, b);
        // This value differs between copies, so it can tell two documents with the same local id
        // apart.
        QVERIFY(OfflineUpload::workstation(*first) != OfflineUpload::workstation(*second));
        for (Database *local : {first.get(), second.get()}) {
            OfflineUpload upload(on(), *local, f.co.user);
            QList<UploadRow> docs = upload.pendingVouchers();
            QCOMPARE(upload.runVouchers(docs, QString()), 0);
        }
        // Both documents carry the same static id online, hence two rows for one value.
        QCOMPARE(onlineCount("voucher_offlineStaticID = :s", {{s("s"), a}}), qint64(2));
        // A mark set again (a crash before the unflag) finds the copy's own document.
        for (Database *local : {first.get(), second.get()}) {
            // Sets only the header's mark back, while the document is already online. The id a
            // serves for both copies because it equals b.
            local->exec(s("UPDATE Vouchers SET voucher_offline = 1 WHERE Voucher_id = :i"), {{s("i"), a}});
            OfflineUpload upload(on(), *local, f.co.user);
            QList<UploadRow> docs = upload.pendingVouchers();
            QCOMPARE(upload.runVouchers(docs, QString()), 0);
        }
        // Still two: the second run reports no failure and adds no document.
        QCOMPARE(onlineCount("voucher_offlineStaticID = :s", {{s("s"), a}}), qint64(2));
        QCOMPARE(onlineCount("voucher_number = '302'"), qint64(1));
    }

    // A copy of company A whose document names company B's storage and customer: refused,
    // nothing of B's changed, the document still pending.
    void otherCompanyRefused()
    {
        auto local = copy();
        // Created after the copy was taken, so the copy holds no rows of this company.
        const test::CompanyFixture other = test::makeCompany(on(), s("Άλλη Ε.Π.Ε."), s("B"));
        const qint64 otherCustomer = test::addParty(on(), other.company, other.shop1, 1, {{s("Customer_Code"), s("Β0001")}});
        // The header still names the fixture's company; only the storage and the customer belong
        // to the other one.
        const qint64 doc = offlineDocument(*local, f, f.salesCode, other.storage1, otherCustomer, s("401"), {{f.product1, s("1"), s("1")}});
        const qint64 before = on().scalar(s("SELECT COUNT(*) FROM Vouchers")).toLongLong();
        OfflineUpload upload(on(), *local, f.co.user);
        QList<UploadRow> docs = upload.pendingVouchers();
        QCOMPARE(upload.runVouchers(docs, QString()), 1);
        // Asks only that some reason is given, without fixing its wording, since the refusal may
        // come from different checks.
        QVERIFY(!docs[0].result.isEmpty() && docs[0].result != s("Done"));
        QCOMPARE(on().scalar(s("SELECT COUNT(*) FROM Vouchers")).toLongLong(), before);
        // A balance that was never set is null, and counts as zero here.
        QCOMPARE(on().scalar(s("SELECT COALESCE(Customer_balance, 0) FROM Customers WHERE Customer_id = :c"), {{s("c"), otherCustomer}}).toDouble(), 0.0);
        // No other upload happens in this case, so the table must be empty: a refused document may
        // not be recorded as uploaded.
        QCOMPARE(on().scalar(s("SELECT COUNT(*) FROM OfflineUploads")).toLongLong(), qint64(0));
        // The local mark stays at 1, so the document is offered again in the next run.
        QCOMPARE(local->scalar(s("SELECT voucher_offline FROM Vouchers WHERE Voucher_id = :i"), {{s("i"), doc}}).toInt(), 1);
    }
};

// The .moc file is included after this because the Q_OBJECT class is declared in a .cpp file,
// where its generated code has to be compiled in the same unit.
KOVIRA_DB_TEST_MAIN(TestOfflineUpload)
#include "tdb_offline_upload.moc"
