// The lens price lists on both engines: which price rows a prescription's eye picks and
// their profits, only the user's company's types and extras, the editors' writes (owner,
// stamps on the engine's clock, local keys, the relations the lists keep, rights and the
// company of every id), the paste of offers between types, and the extras recorded on a
// prescription from their "(3,7)" list.
#include "database/DbError.h"
#include "optics/model/PrescriptionRecord.h"
#include "optics/procedures/LensPriceLists.h"
#include "tests/optics/LensPriceFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;

namespace {
// Decodes the Greek literals from UTF-8 at run time, which lets the data rows keep them as plain
// strings inside lists and variants.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// Calls the price-list procedures as a user of company A or B and checks both what they return and
// what the tables hold afterwards. init builds a new database and a new LensPriceWorld before
// every test function and every data row, so keys, counts and rights start from the same point
// each time. The helpers priced, store and remove wrap the procedures, and the direct queries
// through db() confirm the outcome independently of the procedures' own answers.
class TestLensPrices : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Built on m_tdb's database, so it must be created after it and released before it.
    std::unique_ptr<LensPriceWorld> w;

    Database &db() { return m_tdb->db(); }
    // Reads any whole number, not just a COUNT: the tests also use it for keys and for MIN. A null
    // result comes out as 0.
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }

    // "type/category/SPH/CYL02 profit" of each row, top to bottom.
    QStringList priced(qint64 user, qint64 prescription, const QString &section, int eye, ProcResult *out = nullptr)
    {
        const ProcResult r = proc::SelectGlsPrices(db(), {.User_id = user, .CustomerPrescription_id = prescription, .Type = section, .R_L = eye, .CYLXX = 2});
        // Hands back the whole result for callers that need more than the summary, such as the
        // null profits or the extras in the second result set.
        if (out)
            *out = r;
        QStringList rows;
        const ResultSet &rs = r.resultSet(0);
        // A row reads like "Μονοεστιακός/Rx/4/40": type, category, sphere step and profit, with
        // 4.0 printed as 4. An empty profit would print as 0 here, so profitOfEachBand tests for
        // null on the result itself.
        for (int i = 0; i < rs.rowCount(); ++i)
            rows << QStringLiteral("%1/%2/%3/%4")
                        .arg(rs.value(i, QStringLiteral("ManufacturerType_title")).toString(), rs.value(i, QStringLiteral("GlCategory_Title")).toString())
                        .arg(rs.value(i, QStringLiteral("GlPrice_Sph")).toDouble())
                        .arg(rs.value(i, QStringLiteral("CYL02_kerdos")).toDouble());
        return rows;
    }

    // An id of 0 asks for a new row, any other id changes that row. setGlsRowKey places the id in
    // the argument that belongs to the table, so the tests can treat the tables alike.
    ProcResult store(qint64 user, GlsTable table, qint64 id, const QVariantMap &values)
    {
        proc::StoreGlsRow_args a{.User_id = user, .Table = int(table), .Values = values};
        setGlsRowKey(a, table, id);
        return proc::StoreGlsRow(db(), a);
    }
    // Sets the key the same way as store does, so a table value and an id are enough to name the
    // row.
    ProcResult remove(qint64 user, GlsTable table, qint64 id)
    {
        proc::DeleteGlsRow_args a{.User_id = user, .Table = int(table)};
        setGlsRowKey(a, table, id);
        return proc::DeleteGlsRow(db(), a);
    }
    // Finds the lowest key among the company's rows in the given table, or 0 when it has none.
    // Some tables are owned by a manufacturer and others by a type, and a type reaches its company
    // through one more join.
    qint64 anyRowOf(GlsTable table, qint64 company)
    {
        const GlsTableSpec &t = glsTable(table);
        // The owner column is filled into the subquery here, before the finished subquery is
        // placed in the outer statement.
        const QString owner = t.ownerIsType ? QStringLiteral("(SELECT m.manufacturer_company_id FROM ProductsManufacturersTypes ty JOIN ProductsManufacturers m"
                                                             " ON m.manufacturer_id = ty.ManufacturerType_ProductManufacturer_id WHERE ty.ManufacturerType_id = r.%1)")
                                                  .arg(t.owner)
                                            : QStringLiteral("(SELECT m.manufacturer_company_id FROM ProductsManufacturers m WHERE m.manufacturer_id = r.%1)").arg(t.owner);
        // Table and column names cannot be bound as parameters, so they come from the table's spec
        // as text, while the company is bound.
        return count(QStringLiteral("SELECT MIN(r.%1) FROM %2 r WHERE %3 = :c").arg(t.key, t.name, owner), {{QStringLiteral("c"), company}});
    }

private slots:
    // Qt Test runs this before each data row as well, so a row that writes or deletes leaves
    // nothing behind for the next.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        w = std::make_unique<LensPriceWorld>(db());
    }
    void cleanup()
    {
        // The world goes first, then the database under it; Qt Test calls this even after a failed
        // check.
        w.reset();
        m_tdb.reset();
    }

    // The eye's absolute sphere takes the first step at or above it per category and
    // diameter range; the diameter narrows the ranges when it is given.
    void eyePicksItsRows_data()
    {
        // A number from 1 to 5 rather than a key: Qt Test runs the data function before init, so
        // the world and its ids do not exist yet. The other data functions use placeholders for
        // the same reason.
        QTest::addColumn<int>("prescription");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("eye");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("-1.25 at 65: the 2 step of Stock 60-70, the 4 of Rx 65-75 (the docs' example)")
            << 1 << "makran_active" << 1 << QStringList{s("Μονοεστιακός/Rx/4/40"), s("Μονοεστιακός/Stock/2/20")};
        // The absolute sphere is 3.50, so a step of 3 falls short and the next is 4. That drops
        // the progressive type, whose row has step 3, while Rx and Stock both have a 4. With no
        // diameter, neither range is excluded.
        QTest::newRow("+3.50 without diameter: every range, no step of 3 is enough")
            << 2 << "makran_active" << 1 << QStringList{s("Μονοεστιακός/Rx/4/40"), s("Μονοεστιακός/Stock/4/30")};
        // 70 is the upper end of the 60-70 range and must still count as inside it, while 65-75
        // contains it anyway. Sphere 0 then takes the lowest step in each, here 2 for Stock.
        QTest::newRow("0 at 70: both ends of a range hold")
            << 3 << "makran_active" << 1
            << QStringList{s("Μονοεστιακός/Rx/4/40"), s("Μονοεστιακός/Stock/2/20"), s("Προοδευτικός Φωτοχρωμικός/Stock/3/50")};
        // The absolute sphere is 7, and with no step at or above it the list is empty instead of
        // falling back to the highest step.
        QTest::newRow("-7.00: above every step") << 4 << "makran_active" << 1 << QStringList{};
        // 72 lies outside 60-70 but inside 65-75, so the Stock row is left out although its step
        // of 2 would be enough for the sphere.
        QTest::newRow("sunglasses -2.00 at 72: the sunglasses row's values") << 5 << "sun_active" << 1 << QStringList{s("Μονοεστιακός/Rx/4/40")};
        // Eye 2 is the left one. It has no values on this prescription, so it gives the same three
        // rows as sphere 0 at 70, and not the right eye's two.
        QTest::newRow("an empty left eye: sphere 0, any diameter")
            << 1 << "makran_active" << 2
            << QStringList{s("Μονοεστιακός/Rx/4/40"), s("Μονοεστιακός/Stock/2/20"), s("Προοδευτικός Φωτοχρωμικός/Stock/3/50")};
    }
    void eyePicksItsRows()
    {
        QFETCH(int, prescription);
        QFETCH(QString, section);
        QFETCH(int, eye);
        QFETCH(QStringList, rows);
        // The leading 0 is padding, so the data rows' numbers 1 to 5 index the array directly.
        const qint64 ids[] = {0, w->p1, w->p2, w->p3, w->p4, w->p5};
        QCOMPARE(priced(w->a.user, ids[prescription], section, eye), rows);
    }

    // Profit is retail minus wholesale of each band; an empty price gives an empty profit.
    void profitOfEachBand()
    {
        ProcResult r;
        priced(w->a.user, w->p1, QStringLiteral("makran_active"), 1, &r);
        const ResultSet &rs = r.resultSet(0);
        // Row 0 is the Rx row, since the list for this prescription puts Rx before Stock.
        QCOMPARE(rs.value(0, QStringLiteral("CYL00_kerdos")).toDouble(), 40.0);
        QVERIFY(rs.value(0, QStringLiteral("CYL24_kerdos")).isNull());
        QCOMPARE(rs.value(0, QStringLiteral("ManufacturerType_id")).toLongLong(), w->mono);
        QCOMPARE(rs.value(0, QStringLiteral("manufacturer_name")).toString(), QStringLiteral("Hoya"));
        // The upper end of the Rx range, 65-75.
        QCOMPARE(rs.value(0, QStringLiteral("GlPrice_DiametrosTo")).toInt(), 75);
    }

    // Another company's types, their rows and extras never reach the list, whatever fits;
    // an inactive type neither. Another company's prescription is refused.
    void onlyTheUsersCompany()
    {
        ProcResult r;
        const QStringList rows = priced(w->a.user, w->p3, QStringLiteral("makran_active"), 1, &r);
        // The type's title opens each row, so the prefix alone tells whose type it is. This
        // prescription is a good probe because its sphere of 0 is below every step.
        for (const QString &row : rows)
            QVERIFY2(!row.startsWith(QLatin1String("Zeiss")) && !row.startsWith(s("Παλιός")), qPrintable(row));
        QStringList extras;
        // The second result set holds the extras, with the title in the first column.
        for (const QVariantList &row : r.resultSet(1).rows)
            extras << row.at(0).toString();
        // The comparison fixes the alphabetical order too, and B's surcharge must not be among the
        // three.
        QCOMPARE(extras, (QStringList{s("Αντιανακλαστική"), s("Σκλήρυνση"), s("Χρωματισμός")}));
        // The other direction: B's user does get B's row, so its absence from A's list comes from
        // the company and not from a world without such a row.
        QCOMPARE(priced(w->b.user, w->pB, QStringLiteral("makran_active"), 1), QStringList{s("Zeiss Μονοεστιακός/Zeiss Stock/20/0")});
        QVERIFY_THROWS_EXCEPTION(DbError, proc::SelectGlsPrices(db(), {.User_id = w->b.user, .CustomerPrescription_id = w->p3, .Type = QStringLiteral("makran_active")}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::SelectGlsOffers(db(), {.User_id = w->a.user, .ManufacturerType_id = w->zeissType, .Kind = 2}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::SelectPrescriptionLensRow(db(), {.User_id = w->a.user, .Prescription_id = w->pB, .Type = QStringLiteral("makran_active")}));
    }

    // Company B's user can neither change nor delete A's rows by their id; nothing changes.
    void anotherCompanysRowsStay_data()
    {
        // One row per table, each with a column to attack by id and a value that would visibly
        // change it.
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("surcharge") << int(GlsTable::Adds) << "GlAdd_Title" << QVariant(s("της Β"));
        QTest::newRow("surcharge offer") << int(GlsTable::AddsConnect) << "GlAddConnect_price" << QVariant(1.0);
        QTest::newRow("category") << int(GlsTable::Categories) << "GlCategory_Title" << QVariant(s("της Β"));
        // The 0 only holds the place; the test puts in B's category once the world exists.
        QTest::newRow("category offer") << int(GlsTable::CategoriesConnect) << "GlCategoryConnect_GlCategory_id" << QVariant(qlonglong(0));
        QTest::newRow("price") << int(GlsTable::Prices) << "GlPrice_Cyl02_lianikhs" << QVariant(1.0);
    }
    void anotherCompanysRowsStay()
    {
        QFETCH(int, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        const GlsTable t = GlsTable(table);
        const GlsTableSpec &spec = glsTable(t);
        const qint64 id = anyRowOf(t, w->a.company);
        // A 0 would make store treat the call as a new row, and the test would then check
        // something else than a change to A's row.
        QVERIFY(id > 0);
        // Read as text, so one comparison serves titles, prices and keys alike.
        const QString before = db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(column, spec.name, spec.key), {{QStringLiteral("id"), id}}).toString();
        QVariantMap values{{column, value}};
        // Uses a category that belongs to B, the user making the call, in place of the 0 from the
        // data row.
        if (t == GlsTable::CategoriesConnect)
            values[column] = w->zeissCategory;
        QVERIFY_THROWS_EXCEPTION(DbError, store(w->b.user, t, id, values));
        QVERIFY_THROWS_EXCEPTION(DbError, remove(w->b.user, t, id));
        QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(column, spec.name, spec.key), {{QStringLiteral("id"), id}}).toString(), before);
        // Counted apart from the value, so the refused delete is checked on the row itself.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(spec.name, spec.key), {{QStringLiteral("id"), id}}), 1);
        // Nor can A's user hang a row on B's manufacturer or type.
        QVariantMap foreign{{spec.owner, spec.ownerIsType ? w->zeissType : w->zeiss}};
        QVERIFY_THROWS_EXCEPTION(DbError, store(w->a.user, t, 0, foreign));
    }

    // A new row takes a local key above the central catalogue's and the owner it is given;
    // every write stamps it with the engine's clock (read beside it), milliseconds kept.
    void writesStampAndTakeLocalKeys()
    {
        // This is the engine's own SQL expression for the current time, not a value; it is placed
        // in the SELECT below to be evaluated there.
        const QString now = db().dialect().now();
        ProcResult r = store(w->a.user, GlsTable::Adds, 0, {{QStringLiteral("GlAdd_Manufacturer_id"), w->hoya}, {QStringLiteral("GlAdd_Title"), s("Πολωτικό")}});
        QCOMPARE(r.returnValue, int(GlsDone));
        const qint64 first = r.output(QStringLiteral("@New_id")).toLongLong();
        // Relies on the new database from init: the first local key is the base plus 1 and the
        // second, below, the base plus 2.
        QCOMPARE(first, LocalKeyBase + 1);
        r = store(w->a.user, GlsTable::Adds, 0, {{QStringLiteral("GlAdd_Manufacturer_id"), w->hoya}, {QStringLiteral("GlAdd_Title"), s("Καθρέπτης")}});
        QCOMPARE(r.output(QStringLiteral("@New_id")).toLongLong(), LocalKeyBase + 2);
        // Returns the row's stamp and the engine's clock from one query, in that order. Comparing
        // the two avoids any difference between the clock or time zone of the test's machine and
        // the engine's.
        const auto stampBesideClock = [&](qint64 id) {
            const ResultSet rs = ResultSet::fromQuery(
                db().exec(QStringLiteral("SELECT GlAdd_SRV_Date, %1 FROM GlsAdds WHERE GlAdd_id = :id").arg(now), {{QStringLiteral("id"), id}}));
            // Accepts a driver that delivers a date-time as well as one that delivers ISO text,
            // and keeps the milliseconds in both cases.
            const auto at = [](const QVariant &v) {
                QDateTime d = v.toDateTime();
                return d.isValid() ? d : QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
            };
            return std::pair{at(rs.rows.at(0).at(0)), at(rs.rows.at(0).at(1))};
        };
        auto [stamp, clock] = stampBesideClock(first);
        QVERIFY(stamp.isValid());
        // Allows five seconds between the write and the reading, enough for a slow run yet far
        // less than a time zone's offset.
        QVERIFY(qAbs(stamp.msecsTo(clock)) < 5000);
        // The wait puts 20 ms between the two writes, so the later stamp must be strictly greater.
        // Stamps cut to whole seconds would usually come out equal and fail the check.
        QTest::qWait(20);
        QCOMPARE(store(w->a.user, GlsTable::Adds, first, {{QStringLiteral("GlAdd_Title"), s("Πολωτικό 2")}}).returnValue, int(GlsDone));
        const auto [again, clock2] = stampBesideClock(first);
        QVERIFY(again > stamp);
        QVERIFY(qAbs(again.msecsTo(clock2)) < 5000);
        // The change named just the title, so the owner given at the insert has to survive it.
        QCOMPARE(count(QStringLiteral("SELECT GlAdd_Manufacturer_id FROM GlsAdds WHERE GlAdd_id = :id"), {{QStringLiteral("id"), first}}), w->hoya);
    }

    // What the lists keep: an offer names its type's manufacturer's surcharge or category, a
    // price row a category offered on its type, its lower diameter and its sphere.
    void storeRefusesWhatTheListsDoNotHold_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("message");
        // The -1 stands for a surcharge that the test inserts first, since its key is not known
        // while the data rows are built.
        QTest::newRow("another manufacturer's surcharge") << int(GlsTable::AddsConnect) << QVariantMap{{QStringLiteral("GlAddConnect_GlAdd_id"), -1}}
                                                         << s("Η πρόσθετη αξία δεν ανήκει στον κατασκευαστή του τύπου.");
        // No values at all beyond the owner, which the test adds to every row.
        QTest::newRow("no surcharge") << int(GlsTable::AddsConnect) << QVariantMap{} << s("Επιλέξτε την πρόσθετη αξία.");
        // The diameter and sphere are filled in, so the category is the one thing left to refuse.
        QTest::newRow("a category not offered") << int(GlsTable::Prices)
                                                << QVariantMap{{QStringLiteral("GlPrice_GlCategory_id"), -2}, {QStringLiteral("GlPrice_DiametrosFrom"), 60},
                                                               {QStringLiteral("GlPrice_Sph"), 2}}
                                                << s("Η κατηγορία δεν προσφέρεται στον τύπο.");
        QTest::newRow("no lower diameter") << int(GlsTable::Prices) << QVariantMap{{QStringLiteral("GlPrice_Sph"), 2}} << s("Συμπληρώστε τη διάμετρο «Διαμ.Από».");
        QTest::newRow("no sphere") << int(GlsTable::Prices) << QVariantMap{{QStringLiteral("GlPrice_DiametrosFrom"), 60}} << s("Συμπληρώστε τη σφαίρα «SPH».");
        // The message must quote both the typed text and the column, so the user can find the
        // cell.
        QTest::newRow("a price that is no number") << int(GlsTable::Prices)
                                                   << QVariantMap{{QStringLiteral("GlPrice_DiametrosFrom"), 60}, {QStringLiteral("GlPrice_Sph"), 2},
                                                                  {QStringLiteral("GlPrice_Cyl02_lianikhs"), QStringLiteral("δέκα")}}
                                                   << s("Η τιμή «δέκα» του πεδίου GlPrice_Cyl02_lianikhs δεν είναι αριθμός.");
    }
    void storeRefusesWhatTheListsDoNotHold()
    {
        QFETCH(int, table);
        QFETCH(QVariantMap, values);
        QFETCH(QString, message);
        const GlsTableSpec &t = glsTable(GlsTable(table));
        // -1: a surcharge of the same company's other manufacturer; -2: a category of the
        // type's manufacturer that the progressive type does not offer.
        const qint64 otherHoyaLike = insertId(db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name)"
                                                                   " VALUES (:c, 'Essilor') RETURNING manufacturer_id"),
                                              {{QStringLiteral("c"), w->a.company}});
        // This surcharge belongs to company A but to a different manufacturer than the type's, so
        // a check of the company alone would let it through.
        const qint64 essilorAdd = insertId(db(), QStringLiteral("INSERT INTO GlsAdds (GlAdd_Manufacturer_id, GlAdd_Title) VALUES (:m, 'E') RETURNING GlAdd_id"),
                                           {{QStringLiteral("m"), otherHoyaLike}});
        // Swaps the placeholders for real keys in the fetched copy. Real values in these rows,
        // such as 60 and 2, are positive and cannot be mistaken for them.
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value() == QVariant(-1))
                it.value() = essilorAdd;
            else if (it.value() == QVariant(-2))
                it.value() = w->rx;
        }
        // Both tables in the data rows are owned by a type, so the progressive type's id fits the
        // owner column of either.
        values.insert(t.owner, w->progressive);
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name));
        QString said;
        // A refusal can arrive in two ways, as a return value with @Message or as a DbError, and
        // either one ends up in said for the same comparison.
        try {
            const ProcResult r = store(w->a.user, GlsTable(table), 0, values);
            QCOMPARE(r.returnValue, int(GlsRefusedValue));
            said = r.output(QStringLiteral("@Message")).toString();
        } catch (const DbError &e) {
            said = e.message(); // the layer's own check of a typed value
        }
        QCOMPARE(said, message);
        // The refusal must leave the table as it was, whichever of the two ways it came.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)), before);
    }

    // Without the right the procedure refuses and writes nothing: New for a new row, Store
    // for a change, Delete for a delete.
    void rightsOfTheWrites_data()
    {
        // The rights to grant, then whether an insert, an update and a delete should succeed with
        // them.
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("inserts");
        QTest::addColumn<bool>("updates");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("none") << QStringList{} << false << false << false;
        // Store alone changes existing rows but does not open the door to new ones.
        QTest::newRow("Store only") << QStringList{QStringLiteral("Store")} << false << true << false;
        QTest::newRow("New and Store") << QStringList{QStringLiteral("New"), QStringLiteral("Store")} << true << true << false;
        QTest::newRow("Delete only") << QStringList{QStringLiteral("Delete")} << false << false << true;
    }
    void rightsOfTheWrites()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, inserts);
        QFETCH(bool, updates);
        QFETCH(bool, deletes);
        // Granted before the first write, because the three calls below all depend on the user's
        // rights on this one form.
        grantFormRights(db(), w->a.user, lensPriceFormName(), granted);
        const qint64 adds = count(QStringLiteral("SELECT COUNT(*) FROM GlsAdds"));
        // Folds both forms of refusal, a return value other than GlsDone and a DbError, into
        // false, so the expected flags can be compared directly.
        const auto ok = [](const std::function<ProcResult()> &call) {
            try {
                return call().returnValue == int(GlsDone);
            } catch (const DbError &) {
                return false;
            }
        };
        QCOMPARE(ok([&] { return store(w->a.user, GlsTable::Adds, 0, {{QStringLiteral("GlAdd_Manufacturer_id"), w->hoya}, {QStringLiteral("GlAdd_Title"), s("Νέα")}}); }),
                 inserts);
        // Checked before the delete further down, which would change the same count.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsAdds")), adds + (inserts ? 1 : 0));
        QCOMPARE(ok([&] { return store(w->a.user, GlsTable::Adds, w->tint, {{QStringLiteral("GlAdd_Title"), s("Αλλαγή")}}); }), updates);
        // A refused change must leave the title the world gave the tint.
        QCOMPARE(db().scalar(QStringLiteral("SELECT GlAdd_Title FROM GlsAdds WHERE GlAdd_id = :id"), {{QStringLiteral("id"), w->tint}}).toString(),
                 updates ? s("Αλλαγή") : s("Χρωματισμός"));
        // This surcharge is offered on the single-vision type, as extrasGoToTheirColumns shows,
        // and with the right the delete is still expected to go through.
        QCOMPARE(ok([&] { return remove(w->a.user, GlsTable::Adds, w->hard); }), deletes);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsAdds WHERE GlAdd_id = :id"), {{QStringLiteral("id"), w->hard}}), deletes ? 0 : 1);
    }

    // Pasting offers: nothing for an empty clipboard, the same paste twice writes once, an
    // offer of another manufacturer is skipped and counted; all in one transaction.
    void pasteOffers_data()
    {
        QTest::addColumn<int>("table");
        // One offer per line, the fields parted by semicolons, with the key first. The names with
        // a dollar sign are replaced by real keys in the test.
        QTest::addColumn<QString>("offers"); // $coat $hard $tint $stock $rx $zeiss
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("writtenAgain");
        QTest::newRow("0 items") << int(GlsTable::AddsConnect) << "" << 0 << 0 << 0;
        // The price 10,50 has a decimal comma and must be stored as 10.5, not cut to 10.
        QTest::newRow("two surcharges, the second paste skips both") << int(GlsTable::AddsConnect) << "$coat;15;0\n$hard;10,50;5" << 2 << 0 << 0;
        // The tint is already offered on the progressive type, so just the coating is written. On
        // the second paste both are there and nothing is.
        QTest::newRow("one already on the type") << int(GlsTable::AddsConnect) << "$tint;0;12.4\n$coat;15;0" << 1 << 1 << 0;
        // A foreign offer does not stop the paste: it is counted as skipped and the line after it
        // is still written.
        QTest::newRow("another manufacturer's surcharge") << int(GlsTable::AddsConnect) << "$zeiss;99;0\n$coat;15;0" << 1 << 1 << 0;
        // A category line is the key alone. Stock is already on the progressive type and Rx is
        // not, hence one skipped and one written.
        QTest::newRow("categories") << int(GlsTable::CategoriesConnect) << "$rx\n$stock" << 1 << 1 << 0;
    }
    void pasteOffers()
    {
        QFETCH(int, table);
        QFETCH(QString, offers);
        QFETCH(int, written);
        QFETCH(int, skipped);
        QFETCH(int, writtenAgain);
        // Plain text replacement works because no placeholder is the beginning of another.
        offers.replace(QLatin1String("$coat"), QString::number(w->coat)).replace(QLatin1String("$hard"), QString::number(w->hard));
        offers.replace(QLatin1String("$tint"), QString::number(w->tint)).replace(QLatin1String("$stock"), QString::number(w->stock));
        offers.replace(QLatin1String("$rx"), QString::number(w->rx)).replace(QLatin1String("$zeiss"), QString::number(w->zeissAdd));
        const GlsTableSpec &t = glsTable(GlsTable(table));
        // Counts the offers on the target type in the table under test; it is called again after
        // each paste to measure what was really added.
        const auto offered = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :t").arg(t.name, t.owner), {{QStringLiteral("t"), w->progressive}}); };
        const qint64 before = offered();
        ProcResult r = proc::PasteGlsOffers(db(), {.User_id = w->a.user, .Table = table, .ManufacturerType_id = w->progressive, .Offers = offers});
        QCOMPARE(r.output(QStringLiteral("@Written")).toInt(), written);
        QCOMPARE(r.output(QStringLiteral("@Skipped")).toInt(), skipped);
        // Compares the table with the reported number, so a wrong @Written cannot pass by itself.
        QCOMPARE(offered(), before + written);
        r = proc::PasteGlsOffers(db(), {.User_id = w->a.user, .Table = table, .ManufacturerType_id = w->progressive, .Offers = offers});
        QCOMPARE(r.output(QStringLiteral("@Written")).toInt(), writtenAgain);
        QCOMPARE(offered(), before + written + writtenAgain);
        // Picks out the one data row that pastes the hard coating, to check how its decimal comma
        // was read.
        if (table == int(GlsTable::AddsConnect) && written == 2)
            QCOMPARE(db().scalar(QStringLiteral("SELECT GlAddConnect_price FROM GlsAddsConnect WHERE GlAddConnect_manufacturerType_id = :t AND GlAddConnect_GlAdd_id = :a"),
                                 {{QStringLiteral("t"), w->progressive}, {QStringLiteral("a"), w->hard}})
                         .toDouble(),
                     10.5);
        // A clipboard line that is no offer writes nothing at all.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::PasteGlsOffers(db(), {.User_id = w->a.user, .Table = table, .ManufacturerType_id = w->mono,
                                                                      .Offers = offers + QStringLiteral("\n1);DROP")}));
    }

    // Each extras code writes its own four columns; the others stay empty.
    void extrasGoToTheirColumns_data()
    {
        QTest::addColumn<QString>("code");
        // The rows come from the same table of columns that the test looks up, so a code added
        // there is tested without a change here.
        for (const ExtrasColumns &c : extrasColumns())
            QTest::newRow(qPrintable(c.code)) << c.code;
    }
    void extrasGoToTheirColumns()
    {
        QFETCH(QString, code);
        // The lookup returns a pointer that is null for an unknown code, so it is checked before
        // its column names are used.
        const ExtrasColumns *cols = extrasColumnsOf(code);
        QVERIFY(cols);
        // The list is spaced unevenly on purpose of no field: "(1, 2,3)" must be read like
        // "(1,2,3)".
        const ProcResult r = proc::CustomersPrescriptionsStoreGlsAdds(
            db(), {.User_id = w->a.user, .Prescription_id = w->p1, .GlsAdds = QStringLiteral("(%1, %2,%3)").arg(w->coat).arg(w->hard).arg(w->tint),
                   .ManufacturerType_id = w->mono, .tmp = code});
        // The tint is not offered on this type: only the two offers are recorded.
        QCOMPARE(r.returnValue, 2);
        // Ordered by key, so row 0 is the coating and row 1 the hardening, as they were listed.
        const ResultSet rs = ResultSet::fromQuery(db().exec(QStringLiteral("SELECT * FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :p"
                                                                           " ORDER BY CustomerPrescriptionAdd_id"),
                                                            {{QStringLiteral("p"), w->p1}}));
        QCOMPARE(rs.rowCount(), 2);
        QCOMPARE(rs.value(0, cols->id).toLongLong(), w->coat);
        QCOMPARE(rs.value(0, cols->title).toString(), s("Αντιανακλαστική"));
        // The prices are those of the offers on the type, 15 and 10; the call itself passes no
        // price.
        QCOMPARE(rs.value(0, cols->price).toDouble(), 15.0);
        QCOMPARE(rs.value(1, cols->price).toDouble(), 10.0);
        // The columns of the other codes must be empty, or one choice would show up in several
        // sections of the prescription.
        for (const ExtrasColumns &other : extrasColumns())
            if (other.code != code)
                QVERIFY2(rs.value(0, other.id).isNull() && rs.value(0, other.title).isNull(), qPrintable(other.code));
        // Chosen again: nothing twice.
        QCOMPARE(proc::CustomersPrescriptionsStoreGlsAdds(db(), {.User_id = w->a.user, .Prescription_id = w->p1, .GlsAdds = QStringLiteral("(%1)").arg(w->coat),
                                                                 .ManufacturerType_id = w->mono, .tmp = code})
                     .returnValue,
                 0);
    }

    void badExtrasAreRefused_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // A fragment shared by the malformed lists; the test looks for it inside the message, not
        // for the full text.
        const QString bad = s("δεν είναι έγκυρη");
        QTest::newRow("unclosed") << "(3,x" << "makran_active" << bad;
        QTest::newRow("injection") << "3);DROP TABLE GlsAdds;--" << "makran_active" << bad;
        QTest::newRow("no brackets") << "3,7" << "makran_active" << bad;
        QTest::newRow("negative") << "(-3)" << "makran_active" << bad;
        // The list itself is well formed here, so the refusal has to come from the code.
        QTest::newRow("unknown code") << "(3)" << "fakoi_active" << s("Άγνωστη θέση");
        QTest::newRow("code with SQL") << "(3)" << "makran_active; DROP" << s("Άγνωστη θέση");
    }
    void badExtrasAreRefused()
    {
        QFETCH(QString, list);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Puts a real surcharge's key in place of the 3, so a refusal cannot be put down to an id
        // that does not exist.
        list.replace(u'3', QString::number(w->coat));
        // Stays empty if the call does not throw, and the check on the message below then fails.
        QString error;
        try {
            proc::CustomersPrescriptionsStoreGlsAdds(db(), {.User_id = w->a.user, .Prescription_id = w->p1, .GlsAdds = list, .ManufacturerType_id = w->mono, .tmp = code});
        } catch (const DbError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds")), 0);
        // The four surcharges of the world are still there, which also shows that the DROP TABLE
        // in the list was not carried out.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GlsAdds")), 4);
    }

    // The extras chosen on the form are written by the prescription's one store, deleted
    // through it too, and go with the prescription when it is deleted.
    void extrasJoinThePrescriptionsStore()
    {
        // The record gathers the extras in memory; the queries between the steps show when they
        // reach the table.
        PrescriptionRecord r(db(), w->sa);
        r.startNew(w->customerA);
        r.setValue(QStringLiteral("customerperscription_sphere_makran_r"), -1.0);
        r.chooseExtras(QStringLiteral("makran_active1"), w->mono, {PrescriptionExtra{0, w->coat, s("Αντιανακλαστική"), 15, 0}});
        r.chooseExtras(QStringLiteral("sun_active"), w->mono, {PrescriptionExtra{0, w->hard, s("Σκλήρυνση"), 10, 0}});
        // The same extra chosen a second time must not be added again, so the section still has
        // one.
        r.chooseExtras(QStringLiteral("sun_active"), w->mono, {PrescriptionExtra{0, w->hard, s("Σκλήρυνση"), 10, 0}});
        QCOMPARE(r.extras(QStringLiteral("sun_active")).size(), 1);
        // Choosing writes nothing: the table stays empty until store is called.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds")), 0);
        QVERIFY2(r.store(), qPrintable(r.message()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :p"),
                       {{QStringLiteral("p"), r.id()}}),
                 2);
        QCOMPARE(r.extras(QStringLiteral("makran_active1")).size(), 1);
        // The extra was chosen with id 0, and the store has to replace that with the key of its
        // new row, so later steps can refer to it.
        QVERIFY(r.extras(QStringLiteral("makran_active1")).at(0).id > 0);
        // The code with a 1 at the end is a section of its own and must not be mixed up with the
        // one without it.
        QVERIFY(r.extras(QStringLiteral("makran_active")).isEmpty());
        QVERIFY(!r.isDirty());
        // The 0 is the position in that section's list, not a key. The row leaves the table with
        // the store that follows, which brings the count from 2 to 1.
        r.removeExtra(QStringLiteral("sun_active"), 0);
        QVERIFY(r.isDirty());
        QVERIFY(r.store());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :p"),
                       {{QStringLiteral("p"), r.id()}}),
                 1);
        // Another company's type among the chosen: the whole store is refused.
        r.chooseExtras(QStringLiteral("makran_active"), w->zeissType, {PrescriptionExtra{0, w->zeissAdd, QStringLiteral("Z"), 1, 0}});
        r.setValue(QStringLiteral("customerperscription_info"), s("δεν γράφεται"));
        QVERIFY(!r.store());
        // The refused extra stays in the record, so what the user chose is not lost with the
        // failed store.
        QVERIFY(r.extras(QStringLiteral("makran_active")).size() == 1);
        // The info text was valid, yet it must not be written either, since the prescription and
        // its extras are stored or refused together.
        QVERIFY(db().scalar(QStringLiteral("SELECT customerperscription_info FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p"),
                            {{QStringLiteral("p"), r.id()}})
                    .isNull());
        QCOMPARE(proc::DeletePrescription(db(), {.User_ID = w->a.user, .Prescription_ID = r.id()}).returnValue, 1);
        // The sunglasses extra was already removed, so this checks that the last one, the coating,
        // goes with its prescription.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds")), 0);
    }

    void extrasListsParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("ids");
        QTest::newRow("two") << "(3,7)" << true << "3,7";
        // Spaces are ignored and a repeated id is kept once, at its first place: 3, 7, 3 gives 3,
        // 7.
        QTest::newRow("spaces and a repeat") << " ( 3 , 7,3 ) " << true << "3,7";
        // A plain 0 without brackets is a valid way to say that nothing was chosen, so it gives an
        // empty list and not a failure.
        QTest::newRow("none chosen") << "0" << true << "";
        QTest::newRow("empty brackets") << "()" << true << "";
        // For an invalid list the ids column is left empty and is not compared.
        QTest::newRow("letters") << "(3,x" << false << "";
        QTest::newRow("trailing comma") << "(3,)" << false << "";
        QTest::newRow("statement") << "3);DROP" << false << "";
    }
    void extrasListsParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, ids);
        // Two kinds of nothing are kept apart: no value means the text is malformed, an empty list
        // means that no extra was chosen.
        const std::optional<QList<qint64>> got = parseExtrasList(text);
        QCOMPARE(got.has_value(), valid);
        if (valid) {
            QStringList parts;
            for (qint64 id : *got)
                parts << QString::number(id);
            // Compares the ids in order, so a parser that sorted or reversed them could fail here.
            QCOMPARE(parts.join(u','), ids);
        }
    }
};

KOVIRA_DB_TEST_MAIN(TestLensPrices)
#include "tdb_lens_prices.moc"
