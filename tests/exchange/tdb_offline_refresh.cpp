// The local copy refreshed from the online database on the engine under test: rows deleted,
// changed, equal and local-only; a checking trigger held for the refresh and back afterwards;
// DoNotSyncTables; the refusals (another schema, work waiting for upload); the settings file
// kept by the editor; and the online backend ended half-way through.
#include "core/types/IniFile.h"
#include "database/Schema.h"
#include "exchange/model/OfflineRefresh.h"
#include "exchange/model/OfflineSettings.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::exchange;

class TestOfflineRefresh : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> online;
    QTemporaryDir dir;
    std::unique_ptr<Database> local;
    test::CompanyFixture a;

    Database &on() { return online->db(); }
    QString iniPath() const { return QDir(dir.path()).filePath(QStringLiteral("Offline.ini")); }
    qint64 measure(Database &db, const char *title)
    {
        return db.scalar(QStringLiteral("INSERT INTO Measures (measure_Company_ID, measure_title) VALUES (:c, :t) RETURNING measure_id"),
                         {{QStringLiteral("c"), a.company}, {QStringLiteral("t"), QString::fromUtf8(title)}})
            .toLongLong();
    }
    QStringList measures(Database &db)
    {
        QStringList out;
        QSqlQuery &q = db.exec(QStringLiteral("SELECT measure_id, measure_title FROM Measures ORDER BY measure_id"));
        while (q.next())
            out << q.value(0).toString() + u'=' + q.value(1).toString();
        q.finish();
        return out;
    }
    RefreshTable *find(QList<RefreshTable> &list, const char *name)
    {
        for (RefreshTable &t : list)
            if (t.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    }
    void writeIni(const QByteArray &bytes)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readIni()
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A first refresh makes the local file a copy of the online database.
    void copyOnce()
    {
        OfflineRefresh refresh(on(), *local);
        QList<RefreshTable> list = refresh.tables();
        QVERIFY2(refresh.run(list, QString()) == 0, qPrintable(firstError(list)));
    }
    static QString firstError(const QList<RefreshTable> &list)
    {
        for (const RefreshTable &t : list)
            if (t.result != QLatin1String("Done"))
                return t.name + QStringLiteral(": ") + t.result;
        return {};
    }

private Q_SLOTS:
    void init()
    {
        online = std::make_unique<test::TestDatabase>();
        a = test::makeCompany(on(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("A"));
        QFile::remove(QDir(dir.path()).filePath(QStringLiteral("local.db")));
        QFile::remove(iniPath());
        local = Database::open(ConnectionSettings::sqlite(QDir(dir.path()).filePath(QStringLiteral("local.db"))));
        Schema::upgrade(*local);
    }
    void cleanup()
    {
        local.reset();
        online.reset();
    }

    void onlineWinsRowByRow()
    {
        const qint64 gone = measure(on(), "Κιβώτια");
        const qint64 changed = measure(on(), "Τεμάχια");
        const qint64 equal = measure(on(), "Κιλά");
        // A row of dates, a time of day with its fraction, an amount and a flag.
        on().exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_date, voucher_time, voucher_totalvalue, voucher_offline)"
                                 " VALUES (:c, :d, :t, 12.3456, 0)"),
                  {{QStringLiteral("c"), a.company}, {QStringLiteral("d"), QDate(2026, 3, 5)},
                   {QStringLiteral("t"), QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30, 250))}});
        copyOnce();
        QCOMPARE(measures(*local), measures(on()));

        on().exec(QStringLiteral("DELETE FROM Measures WHERE measure_id = :i"), {{QStringLiteral("i"), gone}});
        on().exec(QStringLiteral("UPDATE Measures SET measure_title = 'Τεμ.' WHERE measure_id = :i"), {{QStringLiteral("i"), changed}});
        const qint64 added = measure(on(), "Λίτρα");
        // Work of the local copy alone goes: the online side wins.
        local->exec(QStringLiteral("INSERT INTO Measures (measure_id, measure_Company_ID, measure_title) VALUES (:i, :c, 'Τοπικό')"),
                    {{QStringLiteral("i"), added + 100}, {QStringLiteral("c"), a.company}});

        writeIni("[Offline DB]\r\nofflineLatestSync=1/1/2015\r\n");
        OfflineRefresh refresh(on(), *local);
        QList<RefreshTable> list = refresh.tables();
        QCOMPARE(refresh.run(list, iniPath()), 0);
        RefreshTable *t = find(list, "Measures");
        QVERIFY(t);
        QCOMPARE(t->result, QStringLiteral("Done"));
        QCOMPARE(t->deleted, qint64(2));  // gone online, and the local-only row
        QCOMPARE(t->updated, qint64(2));  // the changed row and the new one; the equal row untouched
        QCOMPARE(measures(*local), measures(on()));
        QVERIFY(measures(*local).contains(QString::number(equal) + QStringLiteral("=Κιλά")));
        // A run over a copy already in line writes nothing, whatever the columns' types.
        QCOMPARE(refresh.run(list, QString()), 0);
        for (const RefreshTable &r : std::as_const(list))
            QVERIFY2(r.deleted + r.updated == 0, qPrintable(r.name + QStringLiteral(" %1/%2").arg(r.deleted).arg(r.updated)));
        // The clean run restarts the clock, the way the start-up reads it.
        IniFile ini;
        ini.load(iniPath());
        QCOMPARE(QDate::fromString(ini.value(u"Offline DB", u"offlineLatestSync"), QStringLiteral("d/M/yyyy")), QDate::currentDate());
        // The schema's own record and the engine's index tables are not the data's.
        QVERIFY(!find(list, "SchemaVersion"));
        for (const RefreshTable &r : std::as_const(list))
            QVERIFY2(!r.name.startsWith(QLatin1String("Trigram_"), Qt::CaseInsensitive), qPrintable(r.name));
    }

    void checkingTriggerHeldAndBack()
    {
        copyOnce();
        // A lot the local copy's stock movement refers to; online both are gone. The lots come
        // before the movements, so the lots' delete check would refuse the refresh.
        const qint64 lot = local->scalar(QStringLiteral("INSERT INTO productsLots (ProductLot_Product_id, ProductLot_Code) VALUES (1, 'L1')"
                                                        " RETURNING ProductLot_id"))
                               .toLongLong();
        local->exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                                   " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_ProductLot_id)"
                                   " VALUES (:c, 1, 1, :s, :l)"),
                    {{QStringLiteral("c"), a.company}, {QStringLiteral("s"), a.storage1}, {QStringLiteral("l"), lot}});
        const auto triggers = [&] {
            return local->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'productsLots'")).toInt();
        };
        const int before = triggers();
        QVERIFY(before > 0);
        OfflineRefresh refresh(on(), *local);
        QList<RefreshTable> list = refresh.tables();
        QCOMPARE(refresh.run(list, QString()), 0);
        QCOMPARE(find(list, "productsLots")->deleted, qint64(1));
        QCOMPARE(local->scalar(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")).toInt(), 0);
        QCOMPARE(triggers(), before);
        // Back in force: a movement that names a lot that does not exist is refused again.
        QVERIFY_THROWS_EXCEPTION(DbError, local->exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id,"
                                                                     " StorageTransaction_Transaction_ID, StorageTransaction_Product_ID,"
                                                                     " StorageTransaction_ShopStorage_ID, StorageTransaction_ProductLot_id)"
                                                                     " VALUES (1, 1, 1, 1, 999)")));
    }

    void tablesLeftOut_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("measuresListed");
        QTest::newRow("named") << "Products, Measures" << false;
        QTest::newRow("named in other letters") << "MEASURES" << false;
        QTest::newRow("empty excludes nothing") << "" << true;
    }
    void tablesLeftOut()
    {
        QFETCH(QString, parameter);
        QFETCH(bool, measuresListed);
        on().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1)"
                                 " VALUES (:c, 'system', 'DoNotSyncTables', :v)"),
                  {{QStringLiteral("c"), a.company}, {QStringLiteral("v"), parameter}});
        measure(on(), "Κιλά");
        OfflineRefresh refresh(on(), *local);
        QList<RefreshTable> list = refresh.tables();
        QCOMPARE(find(list, "Measures") != nullptr, measuresListed);
        QVERIFY(find(list, "Shops"));
        QCOMPARE(refresh.run(list, QString()), 0);
        QCOMPARE(measures(*local).size(), measuresListed ? 1 : 0);
    }

    void refusals()
    {
        copyOnce();
        OfflineRefresh refresh(on(), *local);
        QCOMPARE(refresh.check(iniPath()), OfflineRefresh::Refusal::None);
        // A document stored offline and not uploaded would be deleted by the refresh.
        local->exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_offline) VALUES (:c, 1)"), {{QStringLiteral("c"), a.company}});
        QCOMPARE(refresh.check(iniPath()), OfflineRefresh::Refusal::PendingWork);
        local->exec(QStringLiteral("UPDATE Vouchers SET voucher_offline = 0"));
        writeIni("[Sync]\r\nVouchers=0\r\nCustomersTransactions=1\r\n");
        QCOMPARE(refresh.check(iniPath()), OfflineRefresh::Refusal::PendingWork);
        QFile::remove(iniPath());
        // Another schema on one side: refused before anything is listed.
        local->exec(QStringLiteral("INSERT INTO SchemaVersion (Version, Script, Applied_at) VALUES (99999, 'x', '2026-01-01')"));
        QCOMPARE(refresh.check(iniPath()), OfflineRefresh::Refusal::VersionMismatch);
    }

    void editorKeepsWhatWaits()
    {
        writeIni("; workstation 3\r\n[Offline DB]\r\nofflineServer=(embedded)\r\nofflineLatestSync=5/3/2026\r\n"
                 "[Sync]\r\nVouchers=1\r\nCustomersTransactions=0\r\n");
        OfflineSettings s;
        QVERIFY(s.load(iniPath()));
        QCOMPARE(s.vouchersFlag, QStringLiteral("1"));
        s.offlineDatabase = QStringLiteral("local.db");
        s.syncEveryDays = QStringLiteral("7");
        s.checkIntervalMin = QStringLiteral("abc");
        QString error;
        const QByteArray before = readIni();
        QVERIFY(!s.save(iniPath(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readIni(), before); // a refused store leaves the old file
        s.checkIntervalMin = QStringLiteral("5");
        QVERIFY2(s.save(iniPath(), &error), qPrintable(error));
        OfflineSettings back;
        QVERIFY(back.load(iniPath()));
        QCOMPARE(back.vouchersFlag, QStringLiteral("1")); // still waiting for upload
        QCOMPARE(back.transactionsFlag, QStringLiteral("0"));
        QCOMPARE(back.offlineDatabase, QStringLiteral("local.db"));
        QCOMPARE(back.latestSync, QStringLiteral("1/1/2015"));
        QCOMPARE(back.checkIntervalMin, QStringLiteral("5"));
        QVERIFY(readIni().startsWith("; workstation 3\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("Offline.ini")), QStringList{QStringLiteral("Offline.ini")});
    }

    void onlineLostHalfWay()
    {
        if (on().engine() != Engine::PostgreSQL)
            QSKIP("a backend to end is PostgreSQL's");
        // More rows than the sockets hold, so the table is still arriving when its backend ends.
        on().exec(QStringLiteral("INSERT INTO Measures (measure_Company_ID, measure_title)"
                                 " SELECT :c, 'Μονάδα μέτρησης ' || g || repeat('x', 60) FROM generate_series(1, 100000) g"),
                  {{QStringLiteral("c"), a.company}});
        writeIni("[Offline DB]\r\nofflineLatestSync=1/1/2015\r\n");
        const QByteArray iniBefore = readIni();
        const QStringList before = measures(*local);
        const QStringList after = measures(on());
        auto killer = online->connect();
        const qint64 pid = on().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        int writes = 0;
        local->onCommand = [&](const QString &text, const Binds &, bool) {
            if (text.startsWith(QLatin1String("INSERT INTO \"Measures\"")) && ++writes == 100)
                killer->exec(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}});
        };
        OfflineRefresh refresh(on(), *local);
        QList<RefreshTable> list = refresh.tables();
        QVERIFY(refresh.run(list, iniPath()) > 0);
        local->onCommand = {};
        const QStringList now = measures(*local);
        QVERIFY2(now == before || now == after, qPrintable(QString::number(now.size())));
        QVERIFY(find(list, "Measures")->result != QLatin1String("Done"));
        QCOMPARE(now, before);
        // The tables before it stay refreshed.
        QCOMPARE(find(list, "Companies")->result, QStringLiteral("Done"));
        QCOMPARE(readIni(), iniBefore);
    }
};

KOVIRA_DB_TEST_MAIN(TestOfflineRefresh)
#include "tdb_offline_refresh.moc"
