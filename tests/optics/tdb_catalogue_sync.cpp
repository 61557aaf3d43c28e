// The central lens catalogue synchronisation on both local engines, against an SQLite
// catalogue file and a PostgreSQL cluster over verified TLS: what a run copies and maps,
// what a second run leaves, changes within one second, the stops on doubled and missing
// links, clearing, two companies in one database, an interrupted step, the read-only
// catalogue, the connection failures with their causes, and the automatic match.
#include "core/model/session/DataModule.h"
#include "optics/procedures/CatalogueSync.h"
#include "tests/optics/CatalogueServer.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;

// The cluster needs Debian's PostgreSQL server package.
#define SKIP_WITHOUT_CLUSTER(kind)                                                                                       \
    if ((kind) == QLatin1String("postgres") && !m_clusterUp)                                                           \
    QSKIP("no PostgreSQL server binaries for the catalogue cluster")

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// The catalogue's tables, as the maker keeps them.
void createCatalogue(Database &c)
{
    const bool pg = c.engine() == Engine::PostgreSQL;
    // Six decimals keep microseconds, which changedRows needs to tell .4002 from .4004. SQLite has
    // no timestamp type and keeps the text as written.
    const QString stamp = pg ? QStringLiteral("TIMESTAMP(6)") : QStringLiteral("TEXT");
    const QString id = pg ? QStringLiteral("BIGINT PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
    // %1 stands for the key's type and %2 for the stamp's. Manufacturers and types have no stamp
    // column, so a sync cannot ask for their changed rows; that is why a second run goes through
    // all of them again but finds nothing in the other tables.
    const QStringList tables{
        QStringLiteral("ProductsManufacturers (Manufacturer_id %1, Manufacturer_name VARCHAR(200), Manufacturer_Company_ID INTEGER, Manufacturer_isActive SMALLINT)"),
        QStringLiteral("ProductsManufacturersTypes (ManufacturerType_id %1, ManufacturerType_ProductManufacturer_id INTEGER, ManufacturerType_Title VARCHAR(200),"
                       " ManufacturerType_Category VARCHAR(100), ManufacturerType_Shortcut VARCHAR(50), ManufacturerType_Diathlash NUMERIC(19,4), ManufacturerType_isActive SMALLINT)"),
        QStringLiteral("GlsAdds (GlAdd_id %1, GlAdd_Manufacturer_id INTEGER, GlAdd_Title VARCHAR(200), GlAdd_SRV_Date %2)"),
        QStringLiteral("GlsAddsConnect (GlAddConnect_id %1, GlAddConnect_GlAdd_id INTEGER, GlAddConnect_manufacturerType_id INTEGER, GlAddConnect_price NUMERIC(18,2),"
                       " GlAddConnect_percentage NUMERIC(18,2), GlAddConnect_SRV_Date %2)"),
        QStringLiteral("GlsCategories (GlCategory_id %1, GlCategory_Manufacturer_id INTEGER, GlCategory_Title VARCHAR(500), GlCategory_SRV_Date %2)"),
        QStringLiteral("GlsCategoriesConnect (GlCategoryConnect_id %1, GlCategoryConnect_GlCategory_id INTEGER, GlCategoryConnect_manufacturerType_id INTEGER,"
                       " GlCategoryConnect_SRV_Date %2)"),
        QStringLiteral("GlsPrices (GlPrice_id %1, GlPrice_GlCategory_id INTEGER, GlPrice_manufacturerType_id INTEGER, GlPrice_DiametrosFrom INTEGER,"
                       " GlPrice_DiametrosTo INTEGER, GlPrice_Sph NUMERIC(18,2), GlPrice_Cyl00_lianikhs NUMERIC(18,2), GlPrice_Cyl02_lianikhs NUMERIC(18,2),"
                       " GlPrice_Cyl24_lianikhs NUMERIC(18,2), GlPrice_Cyl46_lianikhs NUMERIC(18,2), GlPrice_Cyl68_lianikhs NUMERIC(18,2),"
                       " GlPrice_Cyl00_xodrikhs NUMERIC(18,2), GlPrice_Cyl02_xodrikhs NUMERIC(18,2), GlPrice_Cyl24_xodrikhs NUMERIC(18,2),"
                       " GlPrice_Cyl46_xodrikhs NUMERIC(18,2), GlPrice_Cyl68_xodrikhs NUMERIC(18,2), GlPrice_SRV_Date %2)")};
    // The loop variable is a copy because replace() changes the string in place.
    for (QString t : tables)
        c.exec(QStringLiteral("CREATE TABLE ") + t.replace(QLatin1String("%1"), id).replace(QLatin1String("%2"), stamp));
}

// Central rows: Hoya (10) and Essilor (11) for company key a, Zeiss (20) for b, their
// types, and price-list rows of each.
void fillCatalogue(Database &c, qint64 a, qint64 b)
{
    const auto run = [&](const QString &sql, const Binds &binds = {}) { c.exec(sql, binds); };
    // The stamp is bound as text; PostgreSQL is told to read it as a timestamp, while SQLite
    // stores the text itself.
    const QString ts = c.engine() == Engine::PostgreSQL ? QStringLiteral("CAST(:s AS TIMESTAMP)") : QStringLiteral(":s");
    // Rows belong to a company through the same key as in the local database. Essilor's active
    // flag is NULL, which the copy must turn into 0.
    run(QStringLiteral("INSERT INTO ProductsManufacturers VALUES (10, 'Hoya', :a, 1), (11, 'Essilor', :a, NULL), (20, 'Zeiss', :b, 1)"),
        {{QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
    // Type 101 has NULL in its category, shortcut, index and flag, to show what the copy makes of
    // missing values. Type 200 is the one under B's manufacturer.
    run(QStringLiteral("INSERT INTO ProductsManufacturersTypes VALUES (100, 10, :t1, :c1, 'MON', 1.5, 1), (101, 10, :t2, NULL, NULL, NULL, NULL),"
                       " (110, 11, 'Essilor Single', :c1, 'ES', 1.6, 1), (200, 20, 'Zeiss One', :c1, 'Z1', 1.5, 1)"),
        {{QStringLiteral("t1"), s("Μονοεστιακός")}, {QStringLiteral("t2"), s("Προοδευτικός")}, {QStringLiteral("c1"), s("Οργανικά")}});
    // Category 2 has neither title nor stamp. Its copy is expected to have an empty title and the
    // date 1899-12-30. The single value bound as :s serves both places where it appears.
    run(QStringLiteral("INSERT INTO GlsCategories VALUES (1, 10, 'Stock', ") + ts + QStringLiteral("), (2, 11, NULL, NULL), (3, 20, 'Zeiss Stock', ") + ts + u')',
        {{QStringLiteral("s"), QStringLiteral("2026-01-01 09:00:00")}});
    run(QStringLiteral("INSERT INTO GlsCategoriesConnect VALUES (1, 1, 100, ") + ts + QStringLiteral("), (2, 3, 200, ") + ts + u')',
        {{QStringLiteral("s"), QStringLiteral("2026-01-01 09:00:00")}});
    run(QStringLiteral("INSERT INTO GlsAdds VALUES (1, 10, :t, ") + ts + u')',
        {{QStringLiteral("t"), s("Αντιανακλαστική")}, {QStringLiteral("s"), QStringLiteral("2026-01-01 09:00:00")}});
    run(QStringLiteral("INSERT INTO GlsAddsConnect VALUES (1, 1, 100, 15, NULL, ") + ts + u')', {{QStringLiteral("s"), QStringLiteral("2026-01-01 09:00:00")}});
    // The columns not named here, and the upper diameter, stay NULL in the catalogue. The category
    // is 1 for all rows, even for those whose type is another manufacturer's.
    const auto price = [&](int key, int type, double sph, double retail, const char *stamp) {
        run(QStringLiteral("INSERT INTO GlsPrices (GlPrice_id, GlPrice_GlCategory_id, GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_DiametrosTo,"
                           " GlPrice_Sph, GlPrice_Cyl00_lianikhs, GlPrice_SRV_Date) VALUES (:k, 1, :t, 60, NULL, :sph, :r, ")
                + ts + u')',
            {{QStringLiteral("k"), key}, {QStringLiteral("t"), type}, {QStringLiteral("sph"), sph}, {QStringLiteral("r"), retail},
             {QStringLiteral("s"), QString::fromLatin1(stamp)}});
    };
    // The four stamps lie within one second, 100 ms apart. Rows 1, 2 and 4 are of company a's
    // types; row 3 is of Zeiss' type and so of b's. Row 4 carries the newest stamp, from which
    // changedRows continues.
    price(1, 100, 2, 40, "2026-01-01 10:00:00.100");
    price(2, 101, 3, 150, "2026-01-01 10:00:00.200");
    price(3, 200, 4, 99, "2026-01-01 10:00:00.300");
    price(4, 110, 5, 70, "2026-01-01 10:00:00.400");
}
} // namespace

// Tests the synchronisation from the central catalogue into a local database. init() gives every
// test and data row a new local database with two companies, and catalogue() makes a new central
// one, while the PostgreSQL cluster is started once and shared. A test writes the catalogue
// through the connection catalogue() returns and lets the code under test read it through a second
// one from DataModule::openCatalogue.
class TestCatalogueSync : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture a, b;
    QTemporaryDir m_dir;
    // Declared before the connections below, so these are closed before the cluster is stopped
    // when the object goes.
    CatalogueCluster m_cluster;
    // While false, the data rows that need PostgreSQL are skipped and the SQLite ones still run.
    bool m_clusterUp = false;
    std::unique_ptr<Database> m_admin; // writes the cluster's catalogue
    std::unique_ptr<Database> m_file;  // writes the SQLite catalogue
    // Not reset between tests: the files and the cluster outlive a test, and a name used twice
    // would meet the tables already there.
    int m_catalogues = 0;

    Database &db() { return m_tdb->db(); }
    // For any query with a whole number as its result, not just for COUNT; a NULL reads as 0.
    qint64 count(const QString &sql, const Binds &bn = {}) { return db().scalar(sql, bn).toLongLong(); }

    // A fresh catalogue of the kind named, filled; returns the writable connection and
    // sets `settings` to the client's read-only way in.
    Database &catalogue(const QString &kind, ConnectionSettings &settings)
    {
        const QString name = QStringLiteral("catalog%1").arg(++m_catalogues);
        if (kind == QLatin1String("postgres")) {
            ConnectionSettings su = ConnectionSettings::postgres(QStringLiteral("127.0.0.1:%1").arg(m_cluster.port), QStringLiteral("postgres"), QStringLiteral("postgres"));
            // The administrator also connects with verified TLS, since the cluster takes no other
            // TCP connection.
            su.options = m_cluster.options();
            // CREATE DATABASE needs a connection to some existing database, here postgres; the
            // connection is dropped at the end of this block.
            auto root = Database::open(su);
            root->exec(QStringLiteral("CREATE DATABASE ") + name);
            su.database = name;
            m_admin = Database::open(su);
            createCatalogue(*m_admin);
            // Covers the tables that exist at this moment, so it must follow createCatalogue; rows
            // may be added later. SELECT is the only right given, which makes the server itself
            // refuse the client's writes.
            m_admin->exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"USR_CATALOG\""));
            fillCatalogue(*m_admin, a.company, b.company);
            // The client's settings differ from the administrator's in the user alone.
            settings = su;
            settings.user = QStringLiteral("USR_CATALOG");
            return *m_admin;
        }
        const QString file = m_dir.path() + u'/' + name + QStringLiteral(".db");
        m_file = Database::open(ConnectionSettings::sqlite(file));
        createCatalogue(*m_file);
        fillCatalogue(*m_file, a.company, b.company);
        // An SQLite file has no users, so these are the writer's own settings; here the refusal of
        // writes has to come from openCatalogue.
        settings = ConnectionSettings::sqlite(file);
        return *m_file;
    }

    // The values are the words catalogue() and the skip macro compare with. Anything but
    // "postgres" is taken as an SQLite file.
    static void addKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite file") << QStringLiteral("sqlite");
        QTest::newRow("postgres tls") << QStringLiteral("postgres");
    }

    // Finds company A's copy of a central type. The manufacturer is joined in because the link
    // alone does not name a company, and a type's owner is known only through its manufacturer.
    qint64 localType(qint64 srv)
    {
        return count(QStringLiteral("SELECT t.ManufacturerType_id FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                                    " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE t.ManufacturerType_SRV_id = :s AND m.manufacturer_company_id = :c"),
                     {{QStringLiteral("s"), srv}, {QStringLiteral("c"), a.company}});
    }
    // Turns a run into text that can be compared in one go. "ok/2+1~1!0" after a title reads:
    // done, 2 processed, 1 inserted, 1 updated, 0 skipped; a step that did not finish has "stop".
    QStringList outcome(const QList<CatalogueStep> &steps)
    {
        QStringList out;
        for (const CatalogueStep &st : steps)
            out << QStringLiteral("%1:%2/%3+%4~%5!%6").arg(st.title, st.done ? QStringLiteral("ok") : QStringLiteral("stop")).arg(st.processed).arg(st.inserted).arg(st.updated).arg(st.skipped);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clusterUp = m_cluster.start();
        if (m_clusterUp) {
            ConnectionSettings su = ConnectionSettings::postgres(QStringLiteral("127.0.0.1:%1").arg(m_cluster.port), QStringLiteral("postgres"), QStringLiteral("postgres"));
            su.options = m_cluster.options();
            // A role belongs to the cluster and not to a database, so once is enough for all
            // catalogues. The quotes keep the capitals, which PostgreSQL would otherwise fold to
            // small letters.
            Database::open(su)->exec(QStringLiteral("CREATE ROLE \"USR_CATALOG\" LOGIN"));
        } else {
            // A cluster that cannot start is a warning and no failure, so the SQLite half can be
            // tested on a machine without the server.
            qWarning("catalogue cluster: %s", qPrintable(m_cluster.error));
        }
    }

    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        b = makeCompany(db(), s("Β"), QStringLiteral("B"));
    }
    // Runs after a failed test too, so the next one does not inherit open connections. The
    // catalogue's writers go first, then the local database.
    void cleanup()
    {
        m_admin.reset();
        m_file.reset();
        m_tdb.reset();
    }

    void firstRunThenNothing_data() { addKinds(); }
    void firstRunThenNothing()
    {
        QFETCH(QString, kind);
        SKIP_WITHOUT_CLUSTER(kind);
        ConnectionSettings cs;
        catalogue(kind, cs);
        auto central = DataModule::openCatalogue(cs);
        // A price row added here stays whatever the catalogue holds.
        const qint64 hoyaLocal = insertId(db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_SRV_id, manufacturer_sort)"
                                                               " VALUES (:c, 'Hoya Παλιά', 10, 7) RETURNING manufacturer_id"),
                                          {{QStringLiteral("c"), a.company}});
        // A type of the user's own under the linked manufacturer. Its key is set from LocalKeyBase
        // up, well away from the small central keys.
        db().exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_id, ManufacturerType_ProductManufacturer_id, ManufacturerType_Title) VALUES (%1, :m, 'Δικός')")
                      .arg(LocalKeyBase + 5),
                  {{QStringLiteral("m"), hoyaLocal}});
        // Hangs on the local type and has no central counterpart; its price of 33 must still be
        // there after the run.
        db().exec(QStringLiteral("INSERT INTO GlsPrices (GlPrice_id, GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_Sph, GlPrice_Cyl00_lianikhs)"
                                 " VALUES (%1, %2, 50, 1, 33)")
                      .arg(LocalKeyBase + 1)
                      .arg(LocalKeyBase + 5));

        CatalogueSync sync(db(), *central, a.company);
        // True includes the price lists and surcharges; with false a run has just the two steps
        // for manufacturers and types.
        const QList<CatalogueStep> first = sync.run(true);
        // Manufacturers: Essilor is inserted, and Hoya, already linked to central key 10, is
        // updated. Zeiss is company b's and is not counted. Types: 100, 101 and 110 are new. The
        // price list takes all four rows, even row 3, whose type belongs to b.
        QCOMPARE(outcome(first), (QStringList{s("ΚΑΤΑΣΚΕΥΑΣΤΕΣ:ok/2+1~1!0"), s("ΤΥΠΟΙ ΚΑΤΑΣΚΕΥΑΣΤΩΝ:ok/3+3~0!0"), s("ΤΙΜΟΚΑΤΑΛΟΓΟΙ:ok/4+4~0!0"),
                                           s("ΚΑΤΗΓΟΡΙΕΣ:ok/3+3~0!0"), s("ΚΑΤΗΓΟΡΙΕΣ  ΣΥΝΔΕΣΗ:ok/2+2~0!0"), s("ΠΡΟΣΘΕΤΕΣ ΑΞΙΕΣ:ok/1+1~0!0"),
                                           s("ΠΡΟΣΘΕΤΕΣ ΑΞΙΕΣ  ΣΥΝΔΕΣΗ:ok/1+1~0!0")}));
        QCOMPARE(sync.insertedTypes(), 3);
        // The linked manufacturer takes the name and keeps its other columns; the new one
        // is the company's, its empty flag false.
        QCOMPARE(db().scalar(QStringLiteral("SELECT manufacturer_name FROM ProductsManufacturers WHERE manufacturer_id = :m"), {{QStringLiteral("m"), hoyaLocal}}).toString(),
                 QStringLiteral("Hoya"));
        // The sort value 7 was set locally and is no part of the catalogue, so the update must
        // leave it.
        QCOMPARE(count(QStringLiteral("SELECT manufacturer_sort FROM ProductsManufacturers WHERE manufacturer_id = :m"), {{QStringLiteral("m"), hoyaLocal}}), 7);
        QCOMPARE(count(QStringLiteral("SELECT manufacturer_isActive FROM ProductsManufacturers WHERE manufacturer_SRV_id = 11 AND manufacturer_company_id = :c"),
                       {{QStringLiteral("c"), a.company}}),
                 0);
        // Types go under the local manufacturer; empty values become '' and 0.
        QCOMPARE(db().scalar(QStringLiteral("SELECT ManufacturerType_ShortCut FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :t"),
                             {{QStringLiteral("t"), localType(101)}})
                     .toString(),
                 QString());
        // A null string also equals QString() in the comparison above, so this check is what tells
        // a stored '' from NULL.
        QVERIFY(!db().scalar(QStringLiteral("SELECT ManufacturerType_ShortCut FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :t"),
                             {{QStringLiteral("t"), localType(101)}})
                     .isNull());
        QCOMPARE(count(QStringLiteral("SELECT ManufacturerType_ProductManufacturer_id FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :t"),
                       {{QStringLiteral("t"), localType(100)}}),
                 hoyaLocal);
        // Price rows keep their central keys, the type turned local; an unlinked type is 0.
        QCOMPARE(count(QStringLiteral("SELECT GlPrice_manufacturerType_id FROM GlsPrices WHERE GlPrice_id = 1")), localType(100));
        // Row 3 points to central type 200, which company A has no copy of.
        QCOMPARE(count(QStringLiteral("SELECT GlPrice_manufacturerType_id FROM GlsPrices WHERE GlPrice_id = 3")), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT GlPrice_Cyl02_lianikhs FROM GlsPrices WHERE GlPrice_id = 1")).toDouble(), 0.0);
        // The catalogue has NULL here, so the copy must have put a value in its place.
        QVERIFY(!db().scalar(QStringLiteral("SELECT GlPrice_DiametrosTo FROM GlsPrices WHERE GlPrice_id = 1")).isNull());
        // Cast to text so that both engines can be compared. Just the beginning is checked, since
        // .200 may be written with more or fewer digits.
        QVERIFY(db().scalar(QStringLiteral("SELECT CAST(GlPrice_SRV_Date AS TEXT) FROM GlsPrices WHERE GlPrice_id = 2")).toString().startsWith(QStringLiteral("2026-01-01 10:00:00.2")));
        // Category 2 came without a stamp and gets this date instead of NULL.
        QVERIFY(db().scalar(QStringLiteral("SELECT CAST(GlCategory_SRV_Date AS TEXT) FROM GlsCategories WHERE GlCategory_id = 2")).toString().startsWith(QStringLiteral("1899-12-30")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT GlCategory_Title FROM GlsCategories WHERE GlCategory_id = 2")).toString(), QString());
        QCOMPARE(db().scalar(QStringLiteral("SELECT GlPrice_Cyl00_lianikhs FROM GlsPrices WHERE GlPrice_id = :k"), {{QStringLiteral("k"), LocalKeyBase + 1}}).toDouble(), 33.0);
        // A row added without a key lands past the copied ones.
        QVERIFY(insertId(db(), QStringLiteral("INSERT INTO GlsCategories (GlCategory_Title) VALUES ('x') RETURNING GlCategory_id"), {}) > 3);

        const QList<CatalogueStep> second = sync.run(true);
        // Manufacturers and types are updated once more, 2 and 3 rows, since nothing tells which
        // changed. The other five steps find no row newer than the last run and process 0.
        QCOMPARE(outcome(second), (QStringList{s("ΚΑΤΑΣΚΕΥΑΣΤΕΣ:ok/2+0~2!0"), s("ΤΥΠΟΙ ΚΑΤΑΣΚΕΥΑΣΤΩΝ:ok/3+0~3!0"), s("ΤΙΜΟΚΑΤΑΛΟΓΟΙ:ok/0+0~0!0"),
                                            s("ΚΑΤΗΓΟΡΙΕΣ:ok/0+0~0!0"), s("ΚΑΤΗΓΟΡΙΕΣ  ΣΥΝΔΕΣΗ:ok/0+0~0!0"), s("ΠΡΟΣΘΕΤΕΣ ΑΞΙΕΣ:ok/0+0~0!0"),
                                            s("ΠΡΟΣΘΕΤΕΣ ΑΞΙΕΣ  ΣΥΝΔΕΣΗ:ok/0+0~0!0")}));
        QCOMPARE(sync.insertedTypes(), 0);
        // Hoya and Essilor, as after the first run: a second run must not add them again.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers WHERE manufacturer_company_id = :c"), {{QStringLiteral("c"), a.company}}), 2);
    }

    // Changes a few hundred microseconds apart, and a change stamped before another
    // company's newest row, each reach the local copy.
    void changedRows_data() { addKinds(); }
    void changedRows()
    {
        QFETCH(QString, kind);
        SKIP_WITHOUT_CLUSTER(kind);
        ConnectionSettings cs;
        Database &w = catalogue(kind, cs);
        auto central = DataModule::openCatalogue(cs);
        CatalogueSync sync(db(), *central, a.company);
        // The full run sets the starting point from which the changes below are measured.
        sync.run(true);
        const QString ts = w.engine() == Engine::PostgreSQL ? QStringLiteral("CAST(:s AS TIMESTAMP)") : QStringLiteral(":s");
        // Changes a price as the catalogue's keeper would, together with its stamp; the sync has
        // to find the row by that stamp.
        const auto change = [&](double retail, const char *stamp) {
            w.exec(QStringLiteral("UPDATE GlsPrices SET GlPrice_Cyl00_lianikhs = :r, GlPrice_SRV_Date = ") + ts + QStringLiteral(" WHERE GlPrice_id = 1"),
                   {{QStringLiteral("r"), retail}, {QStringLiteral("s"), QString::fromLatin1(stamp)}});
        };
        const auto local = [&] { return db().scalar(QStringLiteral("SELECT GlPrice_Cyl00_lianikhs FROM GlsPrices WHERE GlPrice_id = 1")).toDouble(); };
        // The newest stamp so far is row 4's, at .400. This one is 200 microseconds later, so a
        // comparison in whole seconds or milliseconds would miss it.
        change(41, "2026-01-01 10:00:00.4002");
        CatalogueStep st = sync.priceList(GlsTable::Prices);
        QCOMPARE(st.updated, 1);
        QCOMPARE(local(), 41.0);
        // Again 200 microseconds on. Both .4002 and .4004 shorten to .400 in milliseconds, so the
        // mark left by the previous step must have kept the finer digits.
        change(42, "2026-01-01 10:00:00.4004");
        st = sync.priceList(GlsTable::Prices);
        QCOMPARE(st.updated, 1);
        QCOMPARE(local(), 42.0);
        // A new central row below the highest key with a fresh stamp is copied as well.
        w.exec(QStringLiteral("DELETE FROM GlsPrices WHERE GlPrice_id = 2"));
        // Removed on both sides, which leaves a gap at key 2 below the highest key, 4. A sync that
        // looked just for keys above its highest would pass over the row inserted next.
        db().exec(QStringLiteral("DELETE FROM GlsPrices WHERE GlPrice_id = 2"));
        w.exec(QStringLiteral("INSERT INTO GlsPrices (GlPrice_id, GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_Sph, GlPrice_SRV_Date) VALUES (2, 101, 60, 1, ")
                   + ts + u')',
               {{QStringLiteral("s"), QStringLiteral("2026-01-01 11:00:00")}});
        st = sync.priceList(GlsTable::Prices);
        QCOMPARE(st.inserted, 1);
        // The step before has moved the mark past 11:00:00, so nothing is left to process.
        QCOMPARE(sync.priceList(GlsTable::Prices).processed, 0);
    }

    // A doubled link stops the manufacturers step and a type whose manufacturer is not
    // linked stops the types step, each writing nothing; the later steps still run.
    void stops()
    {
        ConnectionSettings cs;
        catalogue(QStringLiteral("sqlite"), cs);
        auto central = DataModule::openCatalogue(cs);
        // Two local rows claim central manufacturer 11, so there is no telling which of them is
        // its copy.
        for (int i = 0; i < 2; ++i)
            db().exec(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_SRV_id) VALUES (:c, 'Διπλός', 11)"),
                      {{QStringLiteral("c"), a.company}});
        CatalogueSync sync(db(), *central, a.company);
        const QList<CatalogueStep> steps = sync.run(true);
        QVERIFY(!steps[0].done);
        QVERIFY2(steps[0].reason.contains(s("παραπάνω από μία")), qPrintable(steps[0].reason));
        // Follows from the first stop: as that step wrote nothing, Hoya has no local row, and
        // types 100 and 101 have no manufacturer to go under.
        QVERIFY(!steps[1].done);
        QVERIFY2(steps[1].reason.contains(s("Δεν υπάρχει σύνδεση κάποιου Κατασκευαστή")), qPrintable(steps[1].reason));
        // The price list needs no linked manufacturer to run, as a row without a known type is
        // still copied.
        QVERIFY(steps[2].done);
        // These are the two rows inserted above. Essilor's name would show that one of them had
        // been rewritten, so the next line looks for it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers WHERE manufacturer_company_id = :c"), {{QStringLiteral("c"), a.company}}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers WHERE manufacturer_name = 'Essilor'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturersTypes")), 0);
        // Unlinking the older of the two rows ends the doubt. It stays as an ordinary local
        // manufacturer, and the other one is now the only copy of 11.
        db().exec(QStringLiteral("UPDATE ProductsManufacturers SET manufacturer_SRV_id = NULL WHERE manufacturer_id = (SELECT MIN(manufacturer_id) FROM ProductsManufacturers)"));
        const QList<CatalogueStep> again = sync.run(false);
        // Now Hoya can be inserted and the remaining row updated, which gives all three types a
        // manufacturer.
        QVERIFY(again[0].done && again[1].done);
        QCOMPARE(sync.insertedTypes(), 3);
        QCOMPARE(again.size(), 2);
    }

    // Clearing takes the company's copies and its sync state; the next run without the
    // price lists leaves them empty, with them copies them afresh.
    void clearing()
    {
        ConnectionSettings cs;
        catalogue(QStringLiteral("sqlite"), cs);
        auto central = DataModule::openCatalogue(cs);
        CatalogueSync sync(db(), *central, a.company);
        sync.run(true);
        QCOMPARE(countCatalogueRows(db(), a.company), 8); // prices 1, 2, 4; categories 1, 2; the three rows of surcharges and offers
        // The result is the number of rows removed and must equal the count taken just before, so
        // a number shown to the user beforehand is the true one.
        QCOMPARE(clearCatalogueRows(db(), a.company), 8);
        QCOMPARE(countCatalogueRows(db(), a.company), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsPrices WHERE GlPrice_id = 3")), 1); // no owner of A's
        // Without the price lists a run must not bring back what was cleared.
        sync.run(false);
        QCOMPARE(countCatalogueRows(db(), a.company), 0);
        const QList<CatalogueStep> full = sync.run(true);
        // The sync state went with the rows, so the run reads the whole price list again. Rows 1,
        // 2 and 4 are inserted, while row 3 was not A's to clear, is still there and is updated.
        QCOMPARE(full[2].inserted, 3);
        QCOMPARE(full[2].updated, 1);
        QCOMPARE(countCatalogueRows(db(), a.company), 8);
    }

    // Company B's run links, rewrites and clears none of A's rows; A's copies are skipped.
    void twoCompanies()
    {
        ConnectionSettings cs;
        catalogue(QStringLiteral("sqlite"), cs);
        auto central = DataModule::openCatalogue(cs);
        // The object is gone after this line; what a later run needs to know is kept in the
        // database.
        CatalogueSync(db(), *central, a.company).run(true);
        const qint64 aTypes = count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturersTypes"));
        // Remembers which of A's types price row 1 points to, to show later that B's run left it
        // alone.
        const QString before = db().scalar(QStringLiteral("SELECT CAST(GlPrice_manufacturerType_id AS TEXT) FROM GlsPrices WHERE GlPrice_id = 1")).toString();
        CatalogueSync syncB(db(), *central, b.company);
        const QList<CatalogueStep> steps = syncB.run(true);
        // B has a single manufacturer in the catalogue, Zeiss, and under it the single type 200.
        QCOMPARE(outcome(steps).at(0), s("ΚΑΤΑΣΚΕΥΑΣΤΕΣ:ok/1+1~0!0"));
        QCOMPARE(outcome(steps).at(1), s("ΤΥΠΟΙ ΚΑΤΑΣΚΕΥΑΣΤΩΝ:ok/1+1~0!0"));
        // All 4 rows are processed although A has already copied them, so the mark is kept per
        // company. Row 3 had no owner and is updated; rows 1, 2 and 4 are A's and are skipped.
        QCOMPARE(outcome(steps).at(2), s("ΤΙΜΟΚΑΤΑΛΟΓΟΙ:ok/4+0~1!3"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturersTypes")), aTypes + 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT CAST(GlPrice_manufacturerType_id AS TEXT) FROM GlsPrices WHERE GlPrice_id = 1")).toString(), before);
        // Row 3 (Zeiss' type) had no owner in A's run and is B's now.
        QVERIFY(count(QStringLiteral("SELECT GlPrice_manufacturerType_id FROM GlsPrices WHERE GlPrice_id = 3")) > 0);
        QCOMPARE(clearCatalogueRows(db(), b.company), 3); // B's price row, category, category offer
        // The same 8 rows as after A's own run, so neither B's run nor its clearing touched them.
        QCOMPARE(countCatalogueRows(db(), a.company), 8);
        // One state row for each of the five stamped tables. Clearing B must leave these, or A's
        // next run would read everything again.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsSyncState WHERE GlSyncState_Company_id = :c"), {{QStringLiteral("c"), a.company}}), 5);
    }

    // A step broken off half way leaves its table as it was; the next run completes it.
    void interrupted()
    {
        ConnectionSettings cs;
        catalogue(QStringLiteral("sqlite"), cs);
        auto central = DataModule::openCatalogue(cs);
        CatalogueSync sync(db(), *central, a.company);
        // Links manufacturers and types first, so that the price step tested below starts as it
        // would in a full run.
        sync.run(false);
        // The hook is called with the number of rows done so far. Throwing at 2 breaks the step
        // off after some rows and before the last of the four.
        sync.onProgress = [](qint64 done) {
            if (done == 2)
                throw DbError(DbError::Kind::Connection, QStringLiteral("connection lost"));
        };
        // The error does not leave priceList; it comes back as a step that is not done.
        const CatalogueStep st = sync.priceList(GlsTable::Prices);
        QVERIFY(!st.done);
        // The rows written before the break must be undone with the step.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsPrices")), 0);
        // The mark must not survive either: with it, the next run would take the lost rows for
        // copied ones and pass over them.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsSyncState")), 0);
        sync.onProgress = nullptr;
        // All four rows count as inserted, so the table was empty and the step began from the
        // start.
        QCOMPARE(sync.priceList(GlsTable::Prices).inserted, 4);
    }

    // The client's way in refuses every write.
    void catalogueIsReadOnly_data() { addKinds(); }
    void catalogueIsReadOnly()
    {
        QFETCH(QString, kind);
        SKIP_WITHOUT_CLUSTER(kind);
        ConnectionSettings cs;
        catalogue(kind, cs);
        auto central = DataModule::openCatalogue(cs);
        QVERIFY_THROWS_EXCEPTION(DbError, central->exec(QStringLiteral("UPDATE ProductsManufacturers SET Manufacturer_name = 'x'")));
        QVERIFY_THROWS_EXCEPTION(DbError, central->exec(QStringLiteral("INSERT INTO GlsAdds (GlAdd_id) VALUES (99)")));
        // Reading still works on the same connection after the refusals, and the name shows that
        // the update had no effect.
        QCOMPARE(central->scalar(QStringLiteral("SELECT Manufacturer_name FROM ProductsManufacturers WHERE Manufacturer_id = 10")).toString(), QStringLiteral("Hoya"));
    }

    // Connection failures name their cause and open nothing.
    void connectFailures()
    {
        SKIP_WITHOUT_CLUSTER(QStringLiteral("postgres"));
        ConnectionSettings cs;
        catalogue(QStringLiteral("postgres"), cs);
        // Takes the settings by value, tries to open the catalogue and returns the message for the
        // user, or "opened". A connection that does open is closed at once, as its result is not
        // kept.
        const auto cause = [](ConnectionSettings settings) {
            try {
                DataModule::openCatalogue(settings);
            } catch (const DbError &e) {
                return DataModule::catalogueError(e);
            }
            return QStringLiteral("opened");
        };
        const QString server = s("Ο Vorlane Server δεν απαντά."), certificate = s("Το πιστοποιητικό του Vorlane Server δεν έγινε δεκτό."),
                      login = s("Ο Vorlane Server δεν δέχτηκε τα στοιχεία σύνδεσης.");
        // The unchanged settings must work first, so that each refusal below can be put down to
        // the one field changed for it.
        QCOMPARE(cause(cs), QStringLiteral("opened"));
        QTemporaryDir other;
        // A second CA that did not sign the cluster's certificate. The client that trusts it must
        // refuse the server.
        const TestCertificates otherCa = TestCertificates::make(other.path());
        QVERIFY(otherCa.isValid());
        ConnectionSettings wrongCa = cs;
        wrongCa.options = m_cluster.options(otherCa.caFile);
        QCOMPARE(cause(wrongCa), certificate);
        ConnectionSettings weak = cs;
        // This mode encrypts without checking who answers. The cluster would accept such a client,
        // so the refusal has to come from our side, under the same message as a certificate that
        // fails.
        weak.options = QStringLiteral("sslmode=require");
        QCOMPARE(cause(weak), certificate);
        ConnectionSettings stranger = cs;
        // The role does not exist. The cluster asks for no password, so an unknown role is the way
        // to a refused login.
        stranger.user = QStringLiteral("USR_NOBODY");
        QCOMPARE(cause(stranger), login);
        GarbageServer garbage;
        ConnectionSettings noise = cs;
        // Something listens on this port but does not speak PostgreSQL; the user is to get the
        // same message as when nobody answers.
        noise.port = garbage.port;
        QCOMPARE(cause(noise), server);
        // Closes the test's own writer before the server it is connected to goes away.
        m_admin.reset();
        QVERIFY(m_cluster.stop());
        QCOMPARE(cause(cs), server);
        // The cluster is shared, so it must be running again for the tests that follow. It returns
        // on the same port with its databases in place.
        QVERIFY(m_cluster.resume());
        // None of the attempts may have written to the local database.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers")), 0);
    }

    // A central table without one of its columns stops that step, named; the others run.
    void missingColumn()
    {
        ConnectionSettings cs;
        // The column is dropped through the writer, before the client opens the catalogue.
        catalogue(QStringLiteral("sqlite"), cs).exec(QStringLiteral("ALTER TABLE GlsAdds DROP COLUMN GlAdd_Title"));
        auto central = DataModule::openCatalogue(cs);
        const QList<CatalogueStep> steps = CatalogueSync(db(), *central, a.company).run(true);
        QStringList stopped;
        for (const CatalogueStep &st : steps)
            if (!st.done)
                stopped << st.title;
        // The surcharges step is the only one to stop, so the failure neither ends the run nor
        // spreads to the steps after it.
        QCOMPARE(stopped, QStringList{s("ΠΡΟΣΘΕΤΕΣ ΑΞΙΕΣ")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsAdds")), 0);
        // The link between surcharge and type is copied in a step of its own and arrives even
        // though the surcharge itself is missing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsAddsConnect")), 1);
    }

    // Each row has the local names, the central ones and the expected links. The maker and the
    // type are given separately, because a type is matched only under a linked maker but can fail
    // while its maker succeeds.
    void autoMatch_data()
    {
        QTest::addColumn<QString>("localMaker");
        QTest::addColumn<QString>("secondMaker"); // another local manufacturer, or empty
        QTest::addColumn<QString>("centralMaker");
        QTest::addColumn<QVariant>("localShortcut");
        QTest::addColumn<QString>("centralShortcut");
        QTest::addColumn<bool>("makerLinked");
        QTest::addColumn<bool>("typeLinked");
        QTest::addColumn<int>("ambiguous");
        // The maker differs in case and accent and the shortcut in case; both must count as equal.
        QTest::newRow("case and accents") << s("ΧΟΓΙΑ") << QString() << s("Χόγια") << QVariant(QStringLiteral("MON")) << QStringLiteral("mon") << true << true << 0;
        // As a LIKE pattern "Hoya%" would match "Hoya Lux". The names must be compared as plain
        // text, so nothing is linked.
        QTest::newRow("percent is a letter") << QStringLiteral("Hoya Lux") << QString() << QStringLiteral("Hoya%") << QVariant(QStringLiteral("MON"))
                                             << QStringLiteral("MON") << false << false << 0;
        // The same for the underscore, which in a pattern stands for any one character and would
        // match the X.
        QTest::newRow("underscore is a letter") << QStringLiteral("HoyaX") << QString() << QStringLiteral("Hoya_") << QVariant(QStringLiteral("MON"))
                                                << QStringLiteral("MON") << false << false << 0;
        // The local shortcut is NULL and the central one is ''. The makers match by name, but the
        // types do not.
        QTest::newRow("empty shortcut is not null") << QStringLiteral("Hoya") << QString() << QStringLiteral("Hoya") << QVariant(QMetaType(QMetaType::QString))
                                                    << QStringLiteral("") << true << false << 0;
        QTest::newRow("empty shortcut matches empty") << QStringLiteral("Hoya") << QString() << QStringLiteral("Hoya") << QVariant(QStringLiteral(""))
                                                      << QStringLiteral("") << true << true << 0;
        // Both local names equal the central one once case is ignored. Neither is linked, and the
        // pair is reported as one doubtful case, not two.
        QTest::newRow("two local rows, one name") << QStringLiteral("Hoya") << QStringLiteral("hoya") << QStringLiteral("Hoya") << QVariant(QStringLiteral("MON"))
                                                  << QStringLiteral("MON") << false << false << 1;
    }
    void autoMatch()
    {
        QFETCH(QString, localMaker);
        QFETCH(QString, secondMaker);
        QFETCH(QString, centralMaker);
        QFETCH(QVariant, localShortcut);
        QFETCH(QString, centralShortcut);
        QFETCH(bool, makerLinked);
        QFETCH(bool, typeLinked);
        QFETCH(int, ambiguous);
        const QString file = m_dir.path() + QStringLiteral("/match%1.db").arg(++m_catalogues);
        {
            // The block closes the writer before the client opens the same file.
            auto w = Database::open(ConnectionSettings::sqlite(file));
            createCatalogue(*w);
            w->exec(QStringLiteral("INSERT INTO ProductsManufacturers VALUES (10, :n, :c, 1)"), {{QStringLiteral("n"), centralMaker}, {QStringLiteral("c"), a.company}});
            w->exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes VALUES (100, 10, :t, NULL, :sc, NULL, 1)"),
                    {{QStringLiteral("t"), s("Μονοεστιακός")}, {QStringLiteral("sc"), centralShortcut}});
        }
        auto central = DataModule::openCatalogue(ConnectionSettings::sqlite(file));
        const auto maker = [&](const QString &name, qint64 company) {
            return insertId(db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, :n) RETURNING manufacturer_id"),
                            {{QStringLiteral("c"), company}, {QStringLiteral("n"), name}});
        };
        const qint64 m = maker(localMaker, a.company);
        if (!secondMaker.isEmpty())
            maker(secondMaker, a.company);
        const qint64 other = maker(centralMaker, b.company); // B's namesake is never linked by A
        // The local title is in capitals without the accent, and its last letter is Σ where the
        // central title has the final ς. The type has no link yet, as the match is to set it.
        db().exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title, ManufacturerType_ShortCut)"
                                 " VALUES (:m, :t, :sc)"),
                  {{QStringLiteral("m"), m}, {QStringLiteral("t"), s("ΜΟΝΟΕΣΤΙΑΚΟΣ")}, {QStringLiteral("sc"), localShortcut}});
        const AutoMatch r = autoMatchCatalogue(db(), *central, a.company);
        QCOMPARE(r.ambiguous.size(), ambiguous);
        // Counted over both companies, so a link wrongly given to B's namesake would show here as
        // well.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers WHERE manufacturer_SRV_id = 10")), makerLinked ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers WHERE manufacturer_id = :o AND manufacturer_SRV_id IS NOT NULL"), {{QStringLiteral("o"), other}}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturersTypes WHERE ManufacturerType_SRV_id = 100")), typeLinked ? 1 : 0);
        // The third argument chooses the table: false looks for a manufacturer, true for a type.
        QVERIFY(centralKeyExists(*central, a.company, false, 10));
        QVERIFY(centralKeyExists(*central, a.company, true, 100));
        // No type 101 was put in this catalogue, so a key typed by mistake is told from a real
        // one.
        QVERIFY(!centralKeyExists(*central, a.company, true, 101));
        // Manufacturer 10 exists but is company A's, so for B the answer must be no.
        QVERIFY(!centralKeyExists(*central, b.company, false, 10));
    }
};

KOVIRA_DB_TEST_MAIN(TestCatalogueSync)
#include "tdb_catalogue_sync.moc"
