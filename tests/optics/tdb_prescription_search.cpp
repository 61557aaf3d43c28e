// The prescription search on both engines: each of its criteria filled alone on one fixture
// finds exactly its prescriptions; the eye-value range rule with and without ticked
// sections; one row per customer with its count and its customer-wide dates; a prescription
// late on the "to" day found; typed quotes, "%", "_" and accents matched literally; a
// customer of a shop the user does not see, and another company's rows, never found.
#include "core/model/criteria/Conditions.h"
#include "core/types/Money.h"
#include "optics/model/PrescriptionSearch.h"
#include "optics/procedures/PrescriptionSearchProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QSet>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// The fixture is built once and the slots just read it, so their order does not matter. Company A
// has mostly one prescription per criterion, each with a customer of its own, plus decoys that a
// wrong match would also find. Company B has the rows for the range rule, so the two sets cannot
// mix. Results are turned back into labels and compared as sets, which makes an extra row fail
// just like a missing one.
class TestPrescriptionSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a, m_b;
    // A third shop of company A that the user is given no access to; its customer must stay out of
    // the results.
    qint64 m_hiddenShop = 0;
    QHash<QString, qint64> m_ids;   // the fixture's other rows by label
    // Separate from m_ids, because a label can occur in both: "frame" is a product there and a
    // prescription here. Labels must be unique within each hash, since a second insert would
    // replace the first.
    QHash<QString, qint64> m_rx;    // prescriptions by label
    QHash<QString, qint64> m_owner; // customer of each prescription label

    Database &db() { return m_tdb->db(); }

    // Works for the INSERT statements too, as each ends in RETURNING and the scalar is then the
    // new id.
    qint64 row(const QString &sql, const Binds &b) { return db().scalar(sql, b).toLongLong(); }
    qint64 customer(qint64 company, qint64 shop, const QVariantMap &columns) { return addParty(db(), company, shop, 1, columns); }

    // A prescription of `owner` dated `when` with the columns given, inserted as it is stored.
    qint64 prescription(const QString &label, qint64 owner, const QVariantMap &columns, const QDateTime &when = QDateTime(QDate(2024, 1, 10), QTime(9, 0)),
                        const QVariantMap &sun = {})
    {
        // Column names go into the SQL text and values are bound. With one extra column,
        // customerprescription_mesaia_active = 1, the statement lists three columns and the marks
        // :o, :d and :v0.
        QStringList cols{QStringLiteral("CustomerPrescription_customer_id"), QStringLiteral("customerprescription_date")};
        QStringList marks{QStringLiteral(":o"), QStringLiteral(":d")};
        Binds b{{QStringLiteral("o"), owner}, {QStringLiteral("d"), when}};
        int i = 0;
        // A column and its mark are added in the same step, so both lists keep the same order and
        // length.
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":v%1").arg(i);
            b.add(QStringLiteral("v%1").arg(i), it.value());
        }
        const qint64 id = row(QStringLiteral("INSERT INTO CustomersPrescriptions (%1) VALUES (%2) RETURNING CustomerPrescription_id")
                                  .arg(cols.join(u','), marks.join(u',')),
                              b);
        // Without sun values no row is added to CustomersPrescriptionsSun. "sun active without
        // row" depends on that difference between a missing row and an empty one.
        if (!sun.isEmpty()) {
            QStringList sc{QStringLiteral("CustomerPrescriptionSun_CustomerPrescription_id")}, sm{QStringLiteral(":p")};
            // A bind set of its own for the second statement, so its marks can start at :v0 again.
            Binds sb{{QStringLiteral("p"), id}};
            int j = 0;
            for (auto it = sun.constBegin(); it != sun.constEnd(); ++it, ++j) {
                sc << it.key();
                sm << QStringLiteral(":v%1").arg(j);
                sb.add(QStringLiteral("v%1").arg(j), it.value());
            }
            db().exec(QStringLiteral("INSERT INTO CustomersPrescriptionsSun (%1) VALUES (%2)").arg(sc.join(u','), sm.join(u',')), sb);
        }
        m_rx.insert(label, id);
        m_owner.insert(label, owner);
        return id;
    }
    // A prescription of a customer of its own.
    qint64 alone(const QString &label, const QVariantMap &customerColumns, const QVariantMap &columns = {},
                 const QDateTime &when = QDateTime(QDate(2024, 1, 10), QTime(9, 0)), const QVariantMap &sun = {})
    {
        // The label becomes the last name unless the caller gives one. Some criteria rows use this
        // and search for a customer by label, such as "sphere".
        QVariantMap c = customerColumns;
        if (!c.contains(QStringLiteral("Customer_Lastname")))
            c.insert(QStringLiteral("Customer_Lastname"), label);
        return prescription(label, customer(m_a.company, m_a.shop1, c), columns, when, sun);
    }

    ResultSet search(qint64 user, const QVariantMap &criteria, int todo = 0)
    {
        const ProcResult r = proc::PrescriptionSearch(db(), {.User_id = user, .Todo = todo, .Criteria = criteria});
        return r.resultSets.isEmpty() ? ResultSet() : r.resultSet(0);
    }
    // Looks each id up backwards in m_rx. An id that the fixture did not label becomes "?" and the
    // number, so it fails the comparison and can be read in the message. Order and repeated rows
    // are lost in the set; onePerCustomer() counts rows instead.
    QSet<QString> labelsOf(const ResultSet &rs)
    {
        QSet<QString> out;
        const int col = rs.column(QStringLiteral("customerprescription_id"));
        for (const QVariantList &r : rs.rows)
            out.insert(m_rx.key(r.at(col).toLongLong(), QStringLiteral("?%1").arg(r.at(col).toLongLong())));
        return out;
    }
    // A range is two criteria named after the control with 1 and 2 added: "sph" gives sph1 and
    // sph2. The values stay text, as a user would type them, so the search has to parse them.
    static QVariantMap numbers(const char *control, const char *from, const char *to)
    {
        return {{QString::fromLatin1(control) + u'1', QString::fromLatin1(from)}, {QString::fromLatin1(control) + u'2', QString::fromLatin1(to)}};
    }
    // Takes the first map by value and changes the copy. Where both have a key, the value from b
    // stays.
    static QVariantMap merged(QVariantMap a, const QVariantMap &b)
    {
        a.insert(b);
        return a;
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // Added after makeCompany() has made the user, and nothing here gives that user a right to
        // it.
        m_hiddenShop = row(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'A3', 'Α A3') RETURNING shop_id"),
                           {{QStringLiteral("c"), m_a.company}});
        // The rows refer to each other through m_ids, so a row must be inserted before one that
        // uses it; an unknown label would give id 0.
        auto insert = [&](const QString &label, const QString &sql, const Binds &b) { m_ids.insert(label, row(sql, b)); };
        const Binds ca{{QStringLiteral("c"), m_a.company}};
        insert(QStringLiteral("doctor1"), QStringLiteral("INSERT INTO Doctors (doctor_company_id, doctor_name) VALUES (:c, 'Δρ. Α') RETURNING doctor_id"), ca);
        insert(QStringLiteral("doctor2"), QStringLiteral("INSERT INTO Doctors (doctor_company_id, doctor_name) VALUES (:c, 'Δρ. Β') RETURNING doctor_id"), ca);
        insert(QStringLiteral("salesman1"), QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name) VALUES (:c, 'Π1') RETURNING salesman_id"), ca);
        insert(QStringLiteral("salesman2"), QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name) VALUES (:c, 'Π2') RETURNING salesman_id"), ca);
        // Origins are inserted without a company, so there is nothing to bind.
        insert(QStringLiteral("origin"), QStringLiteral("INSERT INTO CustomersPrescriptionsFroms (CustomerPrescriptionFrom_Title) VALUES ('Οφθαλμίατρος') RETURNING CustomerPrescriptionFrom_id"), {});
        insert(QStringLiteral("maker1"), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Φακοί') RETURNING manufacturer_id"), ca);
        insert(QStringLiteral("maker2"), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Σκελετοί') RETURNING manufacturer_id"), ca);
        auto type = [&](const char *label, const char *maker) {
            insert(s(label), QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_title) VALUES (:m, :t) RETURNING ManufacturerType_id"),
                   {{QStringLiteral("m"), m_ids.value(s(maker))}, {QStringLiteral("t"), s(label)}});
        };
        // No product is of type2. That lets the criteria ask for a line of maker1 that nothing
        // uses.
        type("type1", "maker1");
        type("type2", "maker1");
        type("type3", "maker2");
        auto product = [&](const char *label, const char *maker, const char *type) {
            insert(s(label), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_manufacturer_id, product_manufacturerType_id)"
                                            " VALUES (:c, :code, :m, :t) RETURNING product_id"),
                   {{QStringLiteral("c"), m_a.company}, {QStringLiteral("code"), s(label)}, {QStringLiteral("m"), m_ids.value(s(maker))}, {QStringLiteral("t"), m_ids.value(s(type))}});
        };
        // The lens and the frame differ in both maker and type, so a lens criterion cannot find
        // the frame by accident, nor the other way round.
        product("lens", "maker1", "type1");
        product("frame", "maker2", "type3");

        // A plain prescription with nothing but its customer and date. A criterion that is wrongly
        // ignored lets it through and fails its row.
        alone(QStringLiteral("base"), {});
        alone(QStringLiteral("section"), {}, {{QStringLiteral("customerprescription_mesaia_active"), 1}});
        alone(QStringLiteral("opsys"), {}, {{QStringLiteral("customerprescription_opsysCode"), QStringLiteral("J-1")}});
        // An empty code is stored as text, so a test for the mere presence of a value would find
        // it.
        alone(QStringLiteral("empty opsys"), {}, {{QStringLiteral("customerprescription_opsysCode"), QString()}});
        // This row and the next stand on both sides of the end of 15 March 2023. Comparing with
        // midnight at the start of the "to" day would lose 18:00, and including the following
        // midnight would take in "next day".
        alone(QStringLiteral("late on the day"), {}, {}, QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
        alone(QStringLiteral("next day"), {}, {}, QDateTime(QDate(2023, 3, 16), QTime(0, 0)));
        alone(QStringLiteral("entry"), {{QStringLiteral("Customer_dateofEntry"), QDateTime(QDate(2020, 2, 2), QTime(17, 30))}});
        // The customer's doctor and the prescription's doctor are separate columns. Each gets a
        // different doctor, so mixing up the two criteria finds nothing.
        alone(QStringLiteral("customer doctor"), {{QStringLiteral("Customer_doctor_id"), m_ids.value(QStringLiteral("doctor1"))}});
        alone(QStringLiteral("doctor"), {}, {{QStringLiteral("customerprescription_doctor_id"), m_ids.value(QStringLiteral("doctor2"))}});
        // The customer belongs to shop1 and just the prescription to shop2. The customer with
        // three prescriptions is the reverse, so the shop criterion must look at the prescription.
        alone(QStringLiteral("shop"), {}, {{QStringLiteral("customerPrescription_shop_id"), m_a.shop2}});
        alone(QStringLiteral("salesman"), {}, {{QStringLiteral("customerprescription_Salesman_id"), m_ids.value(QStringLiteral("salesman1"))}});
        alone(QStringLiteral("last name"), {{QStringLiteral("Customer_Lastname"), s("Ο'Κον%_ός")}});
        // Differs from the row above where that has "%_". If those two acted as wildcards, the
        // search for "ο'κον%_" would match this name too.
        alone(QStringLiteral("last name decoy"), {{QStringLiteral("Customer_Lastname"), s("Ο'Κονααός")}});
        alone(QStringLiteral("first name"), {{QStringLiteral("Customer_Firstname"), s("Ελένη")}});
        alone(QStringLiteral("cellphone"), {{QStringLiteral("Customer_CellPhone"), QStringLiteral("6944123456")}});
        alone(QStringLiteral("email"), {{QStringLiteral("Customer_email"), QStringLiteral("x_y@mail.gr")}});
        // Would be found for "x_y" if the underscore stood for any character.
        alone(QStringLiteral("email decoy"), {{QStringLiteral("Customer_email"), QStringLiteral("xay@mail.gr")}});
        alone(QStringLiteral("systhse"), {{QStringLiteral("Customer_systhse"), s("Γιατρός Παππάς")}});
        alone(QStringLiteral("memo"), {}, {{QStringLiteral("customerprescription_plhsion_memo"), s("βλέπει 50% καλύτερα")}});
        // A decoy in two ways: "500" would match "50%" as a wildcard, and the sun remark holds a
        // real "50%" that the criterion must not read. QDateTime takes an invalid QTime with a
        // valid date as midnight.
        alone(QStringLiteral("memo decoy"), {}, {{QStringLiteral("customerprescription_makran_memo"), s("βλέπει 500 καλύτερα")}}, QDateTime(QDate(2024, 1, 10), QTime()),
              {{QStringLiteral("CustomerPrescriptionSun_memo_Sun"), s("ήλιος 50% πάντα")}});
        alone(QStringLiteral("frame"), {}, {{QStringLiteral("customerprescription_makran_skeletos_id"), m_ids.value(QStringLiteral("frame"))}});
        alone(QStringLiteral("sun frame"), {}, {}, QDateTime(QDate(2024, 1, 10), QTime()),
              {{QStringLiteral("CustomerPrescriptionSun_skeletos_id"), m_ids.value(QStringLiteral("frame"))}});
        // The same frame in the skeletos_id1 column, which the frame criteria leave out.
        alone(QStringLiteral("second frame"), {}, {{QStringLiteral("customerprescription_makran_skeletos_id1"), m_ids.value(QStringLiteral("frame"))}});
        alone(QStringLiteral("origin"), {}, {{QStringLiteral("customerprescription_customerprescriptionfrom_id"), m_ids.value(QStringLiteral("origin"))}});
        // The value -1.75 lies between the typed ends -2.00 and -1.50. "sun sphere" below has the
        // same value in its sun row, so it shows whether the sun is wrongly included.
        alone(QStringLiteral("sphere"), {}, {{QStringLiteral("customerperscription_sphere_makran_r"), -1.75}});
        alone(QStringLiteral("cylinder"), {}, {{QStringLiteral("customerperscription_cylinder_fakoi_l"), -0.75}});
        alone(QStringLiteral("axis"), {}, {{QStringLiteral("customerprescription_axis_polyestiaka_r"), 95}});
        alone(QStringLiteral("sun sphere"), {}, {}, QDateTime(QDate(2024, 1, 10), QTime()), {{QStringLiteral("CustomerPrescriptionSun_sphere_sun_r"), -1.75}});
        // The contact lens section is active here and on the next row, because these two ranges
        // are tested with that section ticked. Both pass the section test, so the range itself has
        // to tell them apart.
        alone(QStringLiteral("curvature"), {}, {{QStringLiteral("customerprescription_fakoi_active"), 1}, {QStringLiteral("customerperscription_fakoi_kabylothta_l"), 8.6}});
        alone(QStringLiteral("pd"), {}, {{QStringLiteral("customerprescription_fakoi_active"), 1}, {QStringLiteral("customerperscription_pd_fakoi_r"), 7.5}});
        // The lens sits in a second product column of the near section, so looking just at the
        // first would miss it.
        alone(QStringLiteral("lens"), {}, {{QStringLiteral("customerprescription_plhsion_productLeft_id1"), m_ids.value(QStringLiteral("lens"))}});
        alone(QStringLiteral("archive"), {{QStringLiteral("Customer_ExistsInArchive"), 1}});

        // One customer with three prescriptions by salesman 2 and an older one by nobody.
        const qint64 three = customer(m_a.company, m_a.shop2, {{QStringLiteral("Customer_Lastname"), s("Τριπλός")}, {QStringLiteral("Customer_email"), QStringLiteral("t@t.gr")}});
        // Has no salesman, so the search for salesman2 leaves it out, yet its 2019 date is still
        // expected as the customer's earliest.
        prescription(QStringLiteral("older"), three, {}, QDateTime(QDate(2019, 5, 5), QTime(8, 0)));
        // The counter is also the month: 1 January, 1 February and 1 March 2022, which makes
        // "three 3" the latest.
        for (int i = 1; i <= 3; ++i)
            prescription(QStringLiteral("three %1").arg(i), three, {{QStringLiteral("customerprescription_Salesman_id"), m_ids.value(QStringLiteral("salesman2"))}},
                         QDateTime(QDate(2022, i, 1), QTime(8, 0)));

        // A customer of a shop the user does not see: a prescription in a visible shop is not found.
        prescription(QStringLiteral("hidden"), customer(m_a.company, m_hiddenShop, {{QStringLiteral("Customer_Lastname"), s("Κρυφός")}}),
                     {{QStringLiteral("customerPrescription_shop_id"), m_a.shop1}});
        // Company B: the range rule's rows and an ordinary one.
        auto ofB = [&](const QString &label, const QVariantMap &columns, const QVariantMap &sun = {}) {
            prescription(label, customer(m_b.company, m_b.shop1, {{QStringLiteral("Customer_Lastname"), label}}), columns, QDateTime(QDate(2024, 1, 10), QTime()), sun);
        };
        // With -2 to -1, distance has -1.5 and near -1.25, so each ticked section has an eye in
        // range.
        ofB(QStringLiteral("both in range"), {{QStringLiteral("customerprescription_makran_active"), 1}, {QStringLiteral("customerprescription_plhsion_active"), 1},
                                              {QStringLiteral("customerperscription_sphere_makran_r"), -1.5}, {QStringLiteral("customerperscription_sphere_plhsion_l"), -1.25}});
        // Near has -3.0 in one eye and nothing, so 0, in the other. Both are outside -2 to -1.
        ofB(QStringLiteral("near out of range"), {{QStringLiteral("customerprescription_makran_active"), 1}, {QStringLiteral("customerprescription_plhsion_active"), 1},
                                                  {QStringLiteral("customerperscription_sphere_makran_r"), -1.5}, {QStringLiteral("customerperscription_sphere_plhsion_l"), -3.0}});
        // Near is in range but not active. Distance satisfies the active test, and near is still
        // held to its values.
        ofB(QStringLiteral("only distance active"), {{QStringLiteral("customerprescription_makran_active"), 1},
                                                     {QStringLiteral("customerperscription_sphere_makran_r"), -1.5}, {QStringLiteral("customerperscription_sphere_plhsion_l"), -1.25}});
        // The left eye is -1.0, exactly the upper end of -2 to -1, so the ends are inclusive. The
        // right eye is missing and counts as 0.
        ofB(QStringLiteral("sun in range"), {{QStringLiteral("customerprescription_sun_active"), 1}}, {{QStringLiteral("CustomerPrescriptionSun_sphere_sun_l"), -1.0}});
        ofB(QStringLiteral("sun active without row"), {{QStringLiteral("customerprescription_sun_active"), 1}});
    }

    // Each criterion filled alone finds exactly its prescriptions.
    void eachCriterionAlone_data()
    {
        // Each row has the criteria as the search form would send them and the labels expected. In
        // the row names, the leading number is the criterion's.
        QTest::addColumn<QVariantMap>("criteria");
        QTest::addColumn<QStringList>("found");
        auto id = [this](const char *label) { return m_ids.value(QString::fromUtf8(label)); };
        const QDate day(2023, 3, 15);
        auto all = [](std::initializer_list<const char *> labels) {
            QStringList out;
            for (const char *l : labels)
                out << QString::fromUtf8(l);
            return out;
        };
        QTest::newRow("1 section") << QVariantMap{{QStringLiteral("mesaia"), true}} << all({"section"});
        QTest::newRow("2 opsys") << QVariantMap{{QStringLiteral("opsys"), true}} << all({"opsys"});
        QTest::newRow("3 prescription date, late on the to day")
            << QVariantMap{{QStringLiteral("MeasurementDate1"), day}, {QStringLiteral("MeasurementDate2"), day}} << all({"late on the day"});
        // The customer was entered at 17:30 on the "to" day, so the whole day must count here as
        // well.
        QTest::newRow("4 entry date") << QVariantMap{{QStringLiteral("DateOfEntry1"), QDate(2020, 2, 1)}, {QStringLiteral("DateOfEntry2"), QDate(2020, 2, 2)}}
                                      << all({"entry"});
        QTest::newRow("5 customer doctor") << QVariantMap{{QStringLiteral("CustDoctor"), id("doctor1")}} << all({"customer doctor"});
        QTest::newRow("6 doctor") << QVariantMap{{QStringLiteral("doctors"), id("doctor2")}} << all({"doctor"});
        QTest::newRow("7 shop of the prescription") << QVariantMap{{QStringLiteral("shop"), m_a.shop2}} << all({"shop"});
        QTest::newRow("8 salesman") << QVariantMap{{QStringLiteral("Salesman"), id("salesman1")}} << all({"salesman"});
        // Typed in small letters and without the accent, while the stored name starts with
        // capitals. The quote must reach the database as data, not as the end of a string.
        QTest::newRow("9 last name, quote % _ literal, accents folded") << QVariantMap{{QStringLiteral("last_name"), s("ο'κον%_")}} << all({"last name"});
        QTest::newRow("10 first name folded") << QVariantMap{{QStringLiteral("first_name"), s("ΕΛΕΝΗ")}} << all({"first name"});
        QTest::newRow("11 cellphone") << QVariantMap{{QStringLiteral("cellphone"), QStringLiteral("69441")}} << all({"cellphone"});
        QTest::newRow("12 email, _ literal") << QVariantMap{{QStringLiteral("email"), QStringLiteral("x_y")}} << all({"email"});
        QTest::newRow("13 systhse") << QVariantMap{{QStringLiteral("systhse"), s("γιατρος")}} << all({"systhse"});
        // The text stands in the middle of the remark, so remarks are matched anywhere and not
        // just from the start.
        QTest::newRow("14 remarks, % literal, not the sun's") << QVariantMap{{QStringLiteral("memo"), s("50%")}} << all({"memo"});
        QTest::newRow("15 frame, sections and sun, not the second frame") << QVariantMap{{QStringLiteral("a22"), id("frame")}} << all({"frame", "sun frame"});
        QTest::newRow("16 origin") << QVariantMap{{QStringLiteral("PrescriptionFrom"), id("origin")}} << all({"origin"});
        // One end has a point and the other a comma; both must be read as decimals for -1.75 to
        // fall between them.
        QTest::newRow("17 sphere, no section: not the sun") << numbers("sph", "-2.00", "-1,50") << all({"sphere"});
        QTest::newRow("18 cylinder") << numbers("cyl", "-1.00", "-0.50") << all({"cylinder"});
        QTest::newRow("19 axis") << numbers("axis", "90", "100") << all({"axis"});
        QTest::newRow("20 curvature with contact lenses")
            << merged(QVariantMap{{QStringLiteral("fakoi"), true}}, numbers("kabylothta", "8.40", "8.80")) << all({"curvature"});
        // "curvature" is active too but has no value here, so it counts as 0 and stays outside 7
        // to 8.
        QTest::newRow("21 Κ.Κ. with contact lenses") << merged(QVariantMap{{QStringLiteral("fakoi"), true}}, numbers("pd", "7", "8")) << all({"pd"});
        QTest::newRow("22 lens line") << QVariantMap{{QStringLiteral("manufacturerType"), id("type1")}} << all({"lens"});
        QTest::newRow("22 lens manufacturer") << QVariantMap{{QStringLiteral("manufacturer"), id("maker1")}} << all({"lens"});
        // The lens is of maker1 but of type1. Falling back to the maker when the line does not
        // match would find it.
        QTest::newRow("22 a line tests the line only")
            << QVariantMap{{QStringLiteral("manufacturerType"), id("type2")}, {QStringLiteral("manufacturer"), id("maker1")}} << QStringList();
        QTest::newRow("23 frame line") << QVariantMap{{QStringLiteral("mantype_skel"), id("type3")}} << all({"frame", "sun frame"});
        QTest::newRow("23 frame manufacturer") << QVariantMap{{QStringLiteral("man_skel"), id("maker2")}} << all({"frame", "sun frame"});
        QTest::newRow("24 archive") << QVariantMap{{QStringLiteral("ExistsInArchive"), true}} << all({"archive"});
        // The sphere is -1.75, below the single end of -1, so applying that end alone would drop
        // the row. "sun sphere" is also absent, which shows that last names are matched from their
        // start.
        QTest::newRow("one end of a range adds nothing") << QVariantMap{{QStringLiteral("sph1"), QStringLiteral("-1")}, {QStringLiteral("last_name"), s("sphere")}}
                                                          << all({"sphere"});
        // The ends are not swapped: between -2.00 and -1.50 the value -1.75 would be found.
        QTest::newRow("from above to finds nothing") << numbers("sph", "-1.50", "-2.00") << QStringList();
        QTest::newRow("curvature without contact lenses is ignored")
            << merged(numbers("kabylothta", "8.40", "8.80"), QVariantMap{{QStringLiteral("last_name"), s("curv")}}) << all({"curvature"});
    }

    void eachCriterionAlone()
    {
        QFETCH(QVariantMap, criteria);
        QFETCH(QStringList, found);
        // Runs in the mode with one row per prescription, as user A.
        const ResultSet rs = search(m_a.user, criteria);
        const QSet<QString> got = labelsOf(rs), want(found.begin(), found.end());
        QVERIFY2(got == want, qPrintable(QStringList(got.begin(), got.end()).join(QStringLiteral(", "))));
    }

    // No criterion: every prescription of the company's visible customers.
    void noCriterionFindsEveryVisiblePrescription()
    {
        // Checks both directions over every label: A's prescriptions must be there, and B's and
        // "hidden" must not.
        const QSet<QString> got = labelsOf(search(m_a.user, {}));
        QVERIFY(!got.contains(QStringLiteral("hidden")));
        for (auto it = m_owner.constBegin(); it != m_owner.constEnd(); ++it) {
            // The company is read from the stored customer, so the expected result does not depend
            // on how the fixture chose its labels.
            const qint64 company = db().scalar(QStringLiteral("SELECT Customer_Company_ID FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), it.value()}}).toLongLong();
            QCOMPARE(got.contains(it.key()), company == m_a.company && it.key() != QLatin1String("hidden"));
        }
    }

    // The sections ticked: one of them active, and every ticked section with an eye in range
    // (active or not); a missing value counts as 0.
    void rangeRuleWithSections_data()
    {
        QTest::addColumn<QVariantMap>("criteria");
        QTest::addColumn<QStringList>("found");
        // "near out of range" fails on its near value, although both its sections are active.
        QTest::newRow("distance and near ticked")
            << merged(QVariantMap{{QStringLiteral("makran"), true}, {QStringLiteral("plhsion"), true}}, numbers("sph", "-2", "-1"))
            << QStringList{QStringLiteral("both in range"), QStringLiteral("only distance active")};
        // One value in range is enough here, so -1.5 for distance brings in "near out of range".
        // "sun in range" stays out although its -1.0 fits, because the sun is not among the ten
        // values.
        QTest::newRow("no section: any of the ten values") << numbers("sph", "-2", "-1")
                                                           << QStringList{QStringLiteral("both in range"), QStringLiteral("near out of range"), QStringLiteral("only distance active")};
        // The active prescription without a sun row counts as 0, which is outside -2 to -1.
        QTest::newRow("sun ticked tests its row") << merged(QVariantMap{{QStringLiteral("sun"), true}}, numbers("sph", "-2", "-1")) << QStringList{QStringLiteral("sun in range")};
        // Both rows match through a 0: one has no sun row at all, the other has no value for its
        // right eye.
        QTest::newRow("a range over 0 meets a missing sun row")
            << merged(QVariantMap{{QStringLiteral("sun"), true}}, numbers("sph", "-0.25", "0.25"))
            << QStringList{QStringLiteral("sun active without row"), QStringLiteral("sun in range")};
    }

    void rangeRuleWithSections()
    {
        QFETCH(QVariantMap, criteria);
        QFETCH(QStringList, found);
        // Runs as B's user, since A also has spheres between -2 and -1 that would join the
        // results.
        const QSet<QString> got = labelsOf(search(m_b.user, criteria)), want(found.begin(), found.end());
        QVERIFY2(got == want, qPrintable(QStringList(got.begin(), got.end()).join(QStringLiteral(", "))));
    }

    void onePerCustomer()
    {
        // Salesman2 has three of this customer's four prescriptions, which separates what is
        // counted from what is taken over the whole customer.
        const QVariantMap criteria{{QStringLiteral("Salesman"), m_ids.value(QStringLiteral("salesman2"))}};
        const ResultSet each = search(m_a.user, criteria, 0);
        QCOMPARE(each.rowCount(), 3);
        QCOMPARE(each.value(0, QStringLiteral("customer_email")).toString(), QStringLiteral("t@t.gr"));
        QCOMPARE(each.value(0, QStringLiteral("CountPrescriptions")).toInt(), 1);
        const ResultSet one = search(m_a.user, criteria, 1);
        QCOMPARE(one.rowCount(), 1);
        // Counts the prescriptions that match, so 3 and not 4.
        QCOMPARE(one.value(0, QStringLiteral("CountPrescriptions")).toInt(), 3);
        // The customer's row carries the id of the latest matching prescription, 1 March 2022.
        QCOMPARE(one.value(0, QStringLiteral("customerprescription_id")).toLongLong(), m_rx.value(QStringLiteral("three 3")));
        // This date comes from "older", which the criterion itself excludes, so the dates span all
        // the customer's prescriptions.
        QCOMPARE(one.value(0, QStringLiteral("Min_PrescriptionDate")).toDateTime().date(), QDate(2019, 5, 5));
        QCOMPARE(one.value(0, QStringLiteral("Max_PrescriptionDate")).toDateTime().date(), QDate(2022, 3, 1));
        // Values that belong to a single prescription or voucher, and the email, come back null in
        // the row per customer. The columns themselves remain.
        for (const char *absent : {"customer_email", "customerperscription_info", "CustomerPrescription_user_id", "voucher_totalvalue"})
            QVERIFY2(one.value(0, QString::fromLatin1(absent)).isNull(), absent);
        // Both modes return the same columns in the same order, so a reader of the result needs no
        // second layout.
        QCOMPARE(one.columns, each.columns);
    }

    // Company B's user finds only B's prescriptions, with every criterion empty or A's ids.
    void anotherCompanyFindsNothingOfA()
    {
        const QSet<QString> got = labelsOf(search(m_b.user, {}));
        // The five rows that ofB() added; the loop then confirms the owner of each, so a right
        // count of wrong rows would fail.
        QCOMPARE(got.size(), 5);
        for (const QString &label : got)
            QVERIFY2(db().scalar(QStringLiteral("SELECT Customer_Company_ID FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), m_owner.value(label)}}).toLongLong()
                         == m_b.company,
                     qPrintable(label));
        // An id taken from company A must not open its rows to B's user.
        QVERIFY(search(m_b.user, {{QStringLiteral("Salesman"), m_ids.value(QStringLiteral("salesman1"))}}).rowCount() == 0);
        // Repeats the check in the mode with one row per customer, with a name that does exist in
        // A.
        QVERIFY(search(m_b.user, {{QStringLiteral("last_name"), s("τριπλ")}}, 1).rowCount() == 0);
    }

    // Gives up the database while the test is still running its cleanup, not later when the test
    // object is destroyed.
    void cleanupTestCase() { m_tdb.reset(); }
};

// As the class is declared in this .cpp, the generated moc code has to be included here for its
// slots to be found.
KOVIRA_DB_TEST_MAIN(TestPrescriptionSearch)
#include "tdb_prescription_search.moc"
