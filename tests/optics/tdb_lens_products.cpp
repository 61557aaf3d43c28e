// The lens product a prescription's chooser takes, on both engines: the section and eye an
// @Type names pick the manufacturer-type parameter and the eye's values, the lens is the one
// the optical matrix finds or creates for the same values, the refusals write nothing, and
// connections asking at once for one missing lens get one product.
#include "database/DbError.h"
#include "optics/procedures/LensProducts.h"
#include "products/procedures/OpticalProducts.h"
#include "tests/optics/LensPriceFixture.h"
#include "tests/support/TestMain.h"

#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kovira;
using namespace kovira::test;

namespace {

// Each eye's values differ, so a value read from the wrong eye or kind shows.
proc::Prescription_ProductManipulation_args bothEyes(qint64 user, qint64 prescription, int type, int category, qint64 lensLine, qint64 otherLine)
{
    // Only the fields named here are set, so everything the steps below do not touch, such as
    // GlCategory_id, keeps the struct's own default.
    proc::Prescription_ProductManipulation_args a{.User_id = user, .Prescription_id = prescription, .Type = type, .Category_id = category};
    // All six section types start as otherLine and the switch then overwrites one. A procedure
    // that read a neighbouring section's parameter would therefore give a lens of the wrong line,
    // or find no line at all where otherLine is 0.
    for (Arg *p : {&a.Makran_ManufacturerType_id, &a.Mesaia_ManufacturerType_id, &a.Plhsion_ManufacturerType_id,
                   &a.Polyestiaka_ManufacturerType_id, &a.Fakoi_ManufacturerType_id, &a.Sun_ManufacturerType_id})
        *p = otherLine;
    // A two-digit type ending in 1 means the left eye of the section in its first digit: 41 % 10
    // is 1 and 41 > 10, so 41 / 10 gives section 4. Plain 1 also ends in 1, and the type > 10 test
    // keeps it from becoming 0. A type without a case, such as 7, leaves all six at otherLine.
    switch (type % 10 == 1 && type > 10 ? type / 10 : type) {
    case 1: a.Makran_ManufacturerType_id = lensLine; break;
    case 2: a.Mesaia_ManufacturerType_id = lensLine; break;
    case 3: a.Plhsion_ManufacturerType_id = lensLine; break;
    case 4: a.Polyestiaka_ManufacturerType_id = lensLine; break;
    case 5: a.Fakoi_ManufacturerType_id = lensLine; break;
    case 6: a.Sun_ManufacturerType_id = lensLine; break;
    }
    a.Fakoi_Sphere_r = 1.25, a.Fakoi_Cylinder_r = -0.5, a.Fakoi_Axis_r = 90.0, a.Fakoi_Diametros_r = 65.0, a.Fakoi_Add_r = 2.0;
    a.Fakoi_Sphere_l = -2.0, a.Fakoi_Cylinder_l = -1.0, a.Fakoi_Axis_l = 180.0, a.Fakoi_Diametros_l = 70.0, a.Fakoi_Add_l = 2.5;
    // The right eye's curve text says more than its number, "8,6 επίπεδη" against 8.6, so a text
    // built from the number instead of copied from its own field would not match.
    a.FakoiEpafhs_Sphere_r = -3.0, a.FakoiEpafhs_Cylinder_r = -0.75, a.FakoiEpafhs_Axis_r = 10.0, a.FakoiEpafhs_diametros_r = 14.2,
    a.FakoiEpafhs_Kabylothta_r = 8.6, a.FakoiEpafhs_Add_r = 1.0, a.FakoiEpafhs_KabylothtaText_r = QStringLiteral("8,6 επίπεδη");
    a.FakoiEpafhs_Sphere_l = -3.5, a.FakoiEPafhs_Cylinder_l = -1.25, a.FakoiEpafhs_Axis_l = 170.0, a.FakoiEpafhs_diametros_l = 14.5,
    a.FakoiEpafhs_Kabylothta_l = 8.8, a.FakoiEpafhs_Add_l = 1.5, a.FakoiEpafhs_KabylothtaText_l = QStringLiteral("8,8");
    return a;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every row gets its
// own TestDatabase and the product counts of one row never depend on another.
class TestLensProducts : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Built on the database of m_tdb. It is declared after it, so it is also destroyed before it,
    // the same order cleanup uses.
    std::unique_ptr<LensPriceWorld> w;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    // Counts the rows of every company, so a product written under the wrong company moves the
    // number too.
    qint64 products() { return count(QStringLiteral("SELECT COUNT(*) FROM Products")); }
    // An output that is null or not a number reads 0 here, which is why the tests ask for an id
    // above 0 before comparing ids with each other.
    static qint64 productOf(const ProcResult &r) { return r.output(QStringLiteral("@Product_ID")).toLongLong(); }

private Q_SLOTS:
    void init()
    {
        // The database must exist before the world, whose constructor takes it through db().
        m_tdb = std::make_unique<TestDatabase>();
        w = std::make_unique<LensPriceWorld>(db());
        // The lens kinds are catalogue categories 1 and 2 of the company.
        db().exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c WHERE productcategory_id IN (1, 2)"), {{QStringLiteral("c"), w->a.company}});
    }
    void cleanup()
    {
        w.reset();
        m_tdb.reset();
    }

    // The section's own manufacturer-type parameter and the chooser eye's values make the
    // lens; the other sections' types and the other eye are ignored.
    void theTypeNamesSectionAndEye_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("values"); // sphere/cylinder/axis/diameter/addition[/curve/curve text]
        // The expected text has the form QString::number gives, so 90.0 is written 90 and 2.0 is
        // written 2. Reading the other eye would give -2/-1/180/70/2.5 instead.
        QTest::newRow("makran right 1") << 1 << 1 << "1.25/-0.5/90/65/2";
        QTest::newRow("makran left 11") << 11 << 1 << "-2/-1/180/70/2.5";
        QTest::newRow("mesaia left 21") << 21 << 1 << "-2/-1/180/70/2.5";
        QTest::newRow("plhsion right 3") << 3 << 1 << "1.25/-0.5/90/65/2";
        QTest::newRow("polyestiaka left 41") << 41 << 1 << "-2/-1/180/70/2.5";
        QTest::newRow("sun right 6") << 6 << 1 << "1.25/-0.5/90/65/2";
        QTest::newRow("sun left 61") << 61 << 1 << "-2/-1/180/70/2.5";
        // Section 5 goes with category 2 and adds two parts to the text, the curve as a number and
        // the curve as typed.
        QTest::newRow("contact right 5") << 5 << 2 << "-3/-0.75/10/14.2/1/8.6/8,6 επίπεδη";
        QTest::newRow("contact left 51") << 51 << 2 << "-3.5/-1.25/170/14.5/1.5/8.8/8,8";
    }
    void theTypeNamesSectionAndEye()
    {
        QFETCH(int, type);
        QFETCH(int, category);
        QFETCH(QString, values);
        const qint64 before = products();
        // The progressive line goes to the section under test and the mono line to the other five,
        // so the stored type id tells which parameter was read.
        const ProcResult r = proc::Prescription_ProductManipulation(db(), bothEyes(w->a.user, w->p1, type, category, w->progressive, w->mono));
        const qint64 id = productOf(r);
        QVERIFY(id > 0);
        QCOMPARE(products(), before + 1);
        // Each category keeps its eye values in its own columns. Their order must follow the slash
        // order of the data rows, with the curve text last, because the loop below treats the last
        // contact lens column as text.
        const QString cols = category == 1
                                 ? QStringLiteral("product_fakoi_sphere, product_fakoi_cylinder, product_fakoi_moires, product_fakoi_diametros, product_fakoi_ADD")
                                 : QStringLiteral("product_fakoiEpafhs_sphere, product_fakoiEpafhs_cylinder, product_fakoiEpafhs_moires, product_fakoiEpafhs_diametros,"
                                                  " product_fakoiEpafhs_Add, product_fakoiEpafhs_kabylothta, product_fakoiEpafhs_kabylothtaText");
        // q is a reference, not a copy, so all its values are read before the next call on db()
        // further down.
        QSqlQuery &q = db().exec(QStringLiteral("SELECT product_manufacturerType_id, product_productcategory_id, product_company_id, product_manufacturer_id, %1"
                                                " FROM Products WHERE product_id = :p")
                                     .arg(cols),
                                 {{QStringLiteral("p"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), w->progressive);
        QCOMPARE(q.value(1).toInt(), category);
        QCOMPARE(q.value(2).toLongLong(), w->a.company);
        QCOMPARE(q.value(3).toLongLong(), w->hoya); // the type's manufacturer
        QStringList got;
        for (int i = 4; i < q.record().count(); ++i)
            got << (q.value(i).typeId() == QMetaType::QString && i == q.record().count() - 1 && category == 2 ? q.value(i).toString()
                                                                                                              : QString::number(q.value(i).toDouble()));
        QCOMPARE(got.join(u'/'), values);
        // Asked again: the same product.
        QCOMPARE(productOf(proc::Prescription_ProductManipulation(db(), bothEyes(w->a.user, w->p1, type, category, w->progressive, w->mono))), id);
        // Still one more than at the start, so the second call added no row beside the one it
        // returned.
        QCOMPARE(products(), before + 1);
    }

    // One rule with the optical matrix: the lens the matrix keeps (no eye side) is the one the
    // prescription takes, and a catalogue lens of those values is found, not made again.
    void theMatrixAndThePrescriptionShareTheLens()
    {
        // The matrix has one set of values and no eye. These are the right eye's spectacle values
        // from bothEyes, 1.25/-0.5/90/65 with addition 2, so both procedures ask for the same
        // lens.
        const qint64 viaMatrix = productOf(proc::Voucher_ProductManipulation(
            db(), {.User_id = w->a.user, .ManufacturerType_id = w->mono, .Category_id = 1, .Fakoi_Sphere = 1.25, .Fakoi_Cylinder = -0.5,
                   .Fakoi_Axis = 90.0, .Fakoi_add = 2.0, .Fakoi_diametros = 65.0}));
        QVERIFY(viaMatrix > 0);
        const qint64 before = products();
        // Type 4 takes the line from the fourth section and the right eye's values. The other
        // sections get 0, so the mono line can only come from the right parameter.
        QCOMPARE(productOf(proc::Prescription_ProductManipulation(db(), bothEyes(w->a.user, w->p1, 4, 1, w->mono, 0))), viaMatrix);
        QCOMPARE(products(), before);

        // Written straight into the table, past both procedures, the way a lens typed into the
        // catalogue would stand there. The row names no addition.
        const qint64 catalogue = insertId(db(),
                                          QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                                                         " product_manufacturerType_id, product_fakoi_sphere, product_fakoi_cylinder, product_fakoi_moires,"
                                                         " product_fakoi_diametros, Product_notActive) VALUES (:c, 'L-70', 'Φακός -2', 1, :t, -2, -1, 180, 70, 0)"
                                                         " RETURNING product_id"),
                                          {{QStringLiteral("c"), w->a.company}, {QStringLiteral("t"), w->mono}});
        proc::Prescription_ProductManipulation_args left = bothEyes(w->a.user, w->p1, 11, 1, w->mono, 0);
        // bothEyes gives the left eye an addition of 2.5, which would make it a different lens.
        // Asking for 0 is expected to match the row that names none.
        left.Fakoi_Add_l = 0.0;
        const ProcResult found = proc::Prescription_ProductManipulation(db(), left);
        QCOMPARE(productOf(found), catalogue);
        // The part after the slash is the product_title inserted above, so the caption comes from
        // the row that was found.
        QCOMPARE(found.output(QStringLiteral("@Caption")).toString(), QString::fromUtf8("Μονοεστιακός/Φακός -2")); // the chooser's text
        // The count was taken before the insert, so the one extra row is the catalogue lens
        // itself. A lens made by the procedure would bring it to two.
        QCOMPARE(products(), before + 1);
    }

    // Empty eye values read 0: the lens of a prescription without values is the plano lens.
    void emptyValuesReadZero()
    {
        // Just the section's line is given and every eye value is left out, on the right eye of
        // section 1.
        const qint64 id = productOf(proc::Prescription_ProductManipulation(
            db(), {.User_id = w->a.user, .Prescription_id = w->p5, .Type = 1, .Category_id = 1, .Makran_ManufacturerType_id = w->mono}));
        QVERIFY(id > 0);
        // In SQL a NULL is not equal to 0, so a count of 1 also proves that the four columns were
        // stored as zeros and not left empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id = :p AND product_fakoi_sphere = 0 AND product_fakoi_cylinder = 0"
                                      " AND product_fakoi_moires = 0 AND product_fakoi_diametros = 0"),
                       {{QStringLiteral("p"), id}}),
                 1);
    }

    // Every refusal writes nothing: an unknown section, a kind the section does not take, a
    // prescription never stored, a type without a line, another company's prescription or
    // line, and a user without the prescription's Store right.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("unknown section 7") << "type7";
        QTest::newRow("contact lens kind in makran") << "kind";
        QTest::newRow("spectacle kind in contact lenses") << "kind5";
        QTest::newRow("prescription not stored") << "unstored";
        QTest::newRow("no lens line") << "noline";
        QTest::newRow("another company's prescription") << "otherPrescription";
        QTest::newRow("another company's line") << "otherLine";
        QTest::newRow("another company's lens category") << "otherCategory";
        QTest::newRow("company B's user on A's prescription") << "otherUser";
        QTest::newRow("no Store right") << "noRight";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, what);
        // Starts from arguments that would give a lens, so each branch below breaks one condition
        // and the refusal can only come from that one.
        proc::Prescription_ProductManipulation_args a = bothEyes(w->a.user, w->p1, 1, 1, w->mono, 0);
        if (what == u"type7")
            a.Type = 7;
        else if (what == u"kind")
            a.Category_id = 2;
        else if (what == u"kind5")
            a = bothEyes(w->a.user, w->p1, 5, 1, w->mono, 0);
        else if (what == u"unstored")
            a.Prescription_id = 0;
        else if (what == u"noline")
            a.Makran_ManufacturerType_id = 0;
        else if (what == u"otherPrescription")
            a.Prescription_id = w->pB;
        else if (what == u"otherLine")
            a.Makran_ManufacturerType_id = w->zeissType;
        else if (what == u"otherCategory")
            a.GlCategory_id = w->zeissCategory;
        else if (what == u"otherUser")
            a.User_id = w->b.user;
        else if (what == u"noRight")
            grantFormRights(db(), w->a.user, parties::prescriptionFormName(), {QStringLiteral("New")});
        // Counted after the branches, since the rights case writes to the database itself. The
        // keys are counted as well, so a refusal that left a key row behind without a product
        // would show.
        const qint64 before = products(), keys = count(QStringLiteral("SELECT COUNT(*) FROM ProductsOpticalKeys"));
        // A refusal may come as a return value of 0 or less or as a DbError. On a throw got stays
        // -99, which passes the same got <= 0 check as an empty output.
        qint64 got = -99;
        try {
            const ProcResult r = proc::Prescription_ProductManipulation(db(), a);
            got = productOf(r);
            QVERIFY2(r.returnValue <= 0, qPrintable(QString::number(r.returnValue)));
        } catch (const DbError &) {
        }
        QVERIFY2(got <= 0, qPrintable(QString::number(got)));
        QCOMPARE(products(), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsOpticalKeys")), keys);
    }

    // Eight connections ask fifty times each for one missing lens, half through the
    // prescription's procedure and half through the matrix's: one product comes of it.
    void eightConnectionsMakeOneLens()
    {
        constexpr int kThreads = 8, kCalls = 50;
        const qint64 before = products();
        std::atomic<int> ready{0};
        // Sized for all 400 calls before any thread starts. Thread t writes only elements t * 50
        // to t * 50 + 49, for thread 3 that is 150 to 199, so no two threads touch the same
        // element and the list never grows.
        QList<qint64> ids(kThreads * kCalls, 0);
        QStringList errors(kThreads);
        QList<QThread *> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop goes on changing it while the thread runs;
            // the rest is shared by reference and outlives the threads, which are waited for
            // below.
            threads << QThread::create([&, t] {
                try {
                    // Opened inside the thread, because a Qt SQL connection may only be used from
                    // the thread that created it.
                    auto conn = m_tdb->connect();
                    ++ready;
                    // Holds each thread until all eight have connected, so the first calls meet
                    // while the lens is still missing. Without it one connection could make the
                    // lens before the others had asked.
                    while (ready < kThreads)
                        QThread::yieldCurrentThread();
                    for (int i = 0; i < kCalls; ++i) {
                        // Odd threads go through the matrix and even ones through the
                        // prescription, with the same line and values and no addition in either.
                        // The first call has to create the lens and the others have to find it.
                        ids[t * kCalls + i] =
                            t % 2 ? productOf(proc::Voucher_ProductManipulation(*conn, {.User_id = w->a.user, .ManufacturerType_id = w->mono, .Category_id = 1,
                                                                                       .Fakoi_Sphere = -4.0, .Fakoi_Cylinder = -0.25, .Fakoi_Axis = 45.0,
                                                                                       .Fakoi_diametros = 60.0}))
                                  : productOf(proc::Prescription_ProductManipulation(*conn, {.User_id = w->a.user, .Prescription_id = w->p1, .Type = 1,
                                                                                             .Category_id = 1, .Makran_ManufacturerType_id = w->mono,
                                                                                             .Fakoi_Sphere_r = -4.0, .Fakoi_Cylinder_r = -0.25,
                                                                                             .Fakoi_Axis_r = 45.0, .Fakoi_Diametros_r = 60.0}));
                    }
                } catch (const DbError &e) {
                    // An exception leaving the thread's function would end the whole program, so
                    // the text is kept in the thread's own slot and checked on the main thread.
                    errors[t] = e.message();
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            // A QThread must have finished before it is deleted. Waiting for all of them also
            // means ids and errors are read only after the last write.
            t->wait();
            delete t;
        }
        // Checked before the ids, so a failed call shows its database message instead of a
        // puzzling difference between ids.
        QVERIFY2(errors.join(QString()).isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(ids.first() > 0);
        // All 400 elements must equal the first. A call that never ran leaves its 0 behind and
        // lowers the count.
        QCOMPARE(ids.count(ids.first()), ids.size());
        QCOMPARE(products(), before + 1);
    }
};

// The class declares Q_OBJECT inside a .cpp file, so the .moc include has to follow it here for
// the slots to be known to Qt.
KOVIRA_DB_TEST_MAIN(TestLensProducts)
#include "tdb_lens_products.moc"
