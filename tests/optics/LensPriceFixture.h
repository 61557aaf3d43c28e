/*
 * Fills the database from one constructor and keeps the ids of the rows in public members, so that
 * a test can name a row without looking it up. Rows go in with parents first: companies,
 * manufacturers, types, categories and surcharges, the links that offer these to a type, price
 * rows, customers, prescriptions and form rights. The retired type and company B have rows wide
 * enough to fit any of the prescriptions, so a result that contains one of them shows a lost
 * filter.
 */
#pragma once

// Two companies' lens price lists and prescriptions for the price-list tests, on the engine
// under test. Company A: Hoya with "Μονοεστιακός" (Stock 60–70 at SPH 2, 4 and 6; Rx 65–75
// at SPH 4), "Προοδευτικός Φωτοχρωμικός" (Stock 70 at SPH 3) and an inactive type with a
// row that fits everything; company B: Zeiss with a type whose rows fit everything too.
#include "core/model/session/Session.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"

namespace kovira::test {

struct LensPriceWorld {
    CompanyFixture a, b;
    // Signed in as each company's own user in its first shop, ready to be passed to the code under
    // test.
    Session sa, sb;
    qint64 hoya = 0, zeiss = 0;
    qint64 mono = 0, progressive = 0, retired = 0, zeissType = 0;
    qint64 stock = 0, rx = 0, zeissCategory = 0;
    qint64 coat = 0, hard = 0, tint = 0, zeissAdd = 0;
    qint64 customerA = 0, customerB = 0;
    // Prescriptions of A: far right -1.25 / -0.50 / 65; far right +3.50, no diameter;
    // far right 0 / 70; far right -7.00; sunglasses right -2.00 / 72. B: one of its own.
    qint64 p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, pB = 0;

    // The database is used here and not kept. It must already have the tables, and nothing is
    // removed afterwards.
    explicit LensPriceWorld(Database &db)
    {
        a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        // The pairs hold pointers, so the loop fills the members themselves and not copies of
        // them.
        for (auto [session, co] : {std::pair{&sa, &a}, std::pair{&sb, &b}}) {
            session->Company_ID = int(co->company);
            session->User_ID = int(co->user);
            session->User_Shop_Id = QString::number(co->shop1);
        }
        const auto manufacturer = [&](qint64 company, const char *name) {
            return insertId(db, QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, :n)"
                                               " RETURNING manufacturer_id"),
                            {{QStringLiteral("c"), company}, {QStringLiteral("n"), QString::fromUtf8(name)}});
        };
        hoya = manufacturer(a.company, "Hoya");
        zeiss = manufacturer(b.company, "Zeiss");
        // The types share category and index 1.5; they differ in manufacturer, title and the
        // active flag, which is 0 for the retired one.
        const auto type = [&](qint64 m, const char *title, int active) {
            return insertId(db, QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title,"
                                               " ManufacturerType_Category, ManufacturerType_diathlash, ManufacturerType_isActive)"
                                               " VALUES (:m, :t, 'Οφθαλμικός', 1.5, :a) RETURNING ManufacturerType_id"),
                            {{QStringLiteral("m"), m}, {QStringLiteral("t"), QString::fromUtf8(title)}, {QStringLiteral("a"), active}});
        };
        mono = type(hoya, "Μονοεστιακός", 1);
        progressive = type(hoya, "Προοδευτικός Φωτοχρωμικός", 1);
        retired = type(hoya, "Παλιός", 0);
        zeissType = type(zeiss, "Zeiss Μονοεστιακός", 1);
        const auto category = [&](qint64 m, const char *title) {
            return insertId(db, QStringLiteral("INSERT INTO GlsCategories (GlCategory_Manufacturer_id, GlCategory_Title) VALUES (:m, :t) RETURNING GlCategory_id"),
                            {{QStringLiteral("m"), m}, {QStringLiteral("t"), QString::fromUtf8(title)}});
        };
        stock = category(hoya, "Stock");
        rx = category(hoya, "Rx");
        zeissCategory = category(zeiss, "Zeiss Stock");
        // A price row names its category itself; this link is the separate record that a type is
        // offered in a category. The retired type has a price row in Stock but no link.
        const auto offerCategory = [&](qint64 t, qint64 c) {
            db.exec(QStringLiteral("INSERT INTO GlsCategoriesConnect (GlCategoryConnect_GlCategory_id, GlCategoryConnect_manufacturerType_id) VALUES (:c, :t)"),
                    {{QStringLiteral("c"), c}, {QStringLiteral("t"), t}});
        };
        offerCategory(mono, stock);
        offerCategory(mono, rx);
        offerCategory(progressive, stock);
        offerCategory(zeissType, zeissCategory);
        const auto add = [&](qint64 m, const char *title) {
            return insertId(db, QStringLiteral("INSERT INTO GlsAdds (GlAdd_Manufacturer_id, GlAdd_Title) VALUES (:m, :t) RETURNING GlAdd_id"),
                            {{QStringLiteral("m"), m}, {QStringLiteral("t"), QString::fromUtf8(title)}});
        };
        coat = add(hoya, "Αντιανακλαστική");
        hard = add(hoya, "Σκλήρυνση");
        tint = add(hoya, "Χρωματισμός");
        zeissAdd = add(zeiss, "Zeiss Αντιανακλαστική");
        // A surcharge is either an amount or a percentage, with the other at 0: coating costs 15,
        // while the tint on the progressive type is 12.4 percent.
        const auto offerAdd = [&](qint64 t, qint64 ad, double price, double percentage) {
            db.exec(QStringLiteral("INSERT INTO GlsAddsConnect (GlAddConnect_GlAdd_id, GlAddConnect_manufacturerType_id, GlAddConnect_price,"
                                   " GlAddConnect_percentage) VALUES (:a, :t, :p, :q)"),
                    {{QStringLiteral("a"), ad}, {QStringLiteral("t"), t}, {QStringLiteral("p"), price}, {QStringLiteral("q"), percentage}});
        };
        offerAdd(mono, coat, 15, 0);
        offerAdd(mono, hard, 10, 0);
        offerAdd(progressive, tint, 0, 12.4);
        // B's surcharge has a price that none of A's has, so it is easy to recognise in a wrong
        // result.
        offerAdd(zeissType, zeissAdd, 99, 0);
        // The two prices given go to the Cyl02 columns and the Cyl00 columns get 5 less: 40 and 20
        // are stored next to 35 and 15. A test can thus tell from the price which cylinder column
        // was read. The higher cylinder columns are not set.
        const auto price = [&](qint64 t, const QVariant &c, int from, const QVariant &to, double sph, double retail02, double wholesale02) {
            db.exec(QStringLiteral("INSERT INTO GlsPrices (GlPrice_GlCategory_id, GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_DiametrosTo,"
                                   " GlPrice_Sph, GlPrice_Cyl00_lianikhs, GlPrice_Cyl00_xodrikhs, GlPrice_Cyl02_lianikhs, GlPrice_Cyl02_xodrikhs)"
                                   " VALUES (:c, :t, :f, :to, :s, :r0, :w0, :r, :w)"),
                    {{QStringLiteral("c"), c},
                     {QStringLiteral("t"), t},
                     {QStringLiteral("f"), from},
                     {QStringLiteral("to"), to},
                     {QStringLiteral("s"), sph},
                     {QStringLiteral("r0"), retail02 - 5},
                     {QStringLiteral("w0"), wholesale02 - 5},
                     {QStringLiteral("r"), retail02},
                     {QStringLiteral("w"), wholesale02}});
        };
        // A null with a type, so that the column is bound as an integer without a value.
        const QVariant none(QMetaType(QMetaType::Int));
        // The three Stock rows have the same diameters and differ in sphere, so the retail price
        // tells which one was picked: 40 for 2, 60 for 4, 80 for 6.
        price(mono, stock, 60, 70, 2, 40, 20);
        price(mono, stock, 60, 70, 4, 60, 30);
        price(mono, stock, 60, 70, 6, 80, 45);
        // Overlaps Stock between 65 and 70, so a diameter of 65 at sphere 4 fits a row in both
        // categories, at 60 and at 90.
        price(mono, rx, 65, 75, 4, 90, 50);
        // The upper diameter is left empty here; the range is given by its lower end, 70, alone.
        price(progressive, stock, 70, none, 3, 150, 100);
        // Diameters 0 to 99 and sphere 20 take in all the prescriptions below, at a price of 1
        // that would undercut the real rows.
        price(retired, stock, 0, 99, 20, 1, 1);
        price(zeissType, zeissCategory, 0, 99, 20, 1, 1);

        customerA = addParty(db, a.company, a.shop1, 1, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Οφθαλμού")}});
        customerB = addParty(db, b.company, b.shop1, 1, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Άλλη")}});
        // Fills just the right eye's far values; the date is fixed so that results do not depend
        // on the day of the run.
        const auto prescription = [&](qint64 customer, const QVariant &sph, const QVariant &cyl, const QVariant &dec) {
            return insertId(db, QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date,"
                                               " customerperscription_sphere_makran_r, customerperscription_cylinder_makran_r, customerperscription_dec_makran_r)"
                                               " VALUES (:c, '2026-03-01', :s, :cy, :d) RETURNING CustomerPrescription_id"),
                            {{QStringLiteral("c"), customer}, {QStringLiteral("s"), sph}, {QStringLiteral("cy"), cyl}, {QStringLiteral("d"), dec}});
        };
        // A missing measurement is stored as NULL, which is not the same as the 0 that p3 carries
        // as a real value.
        const QVariant empty(QMetaType(QMetaType::Double));
        p1 = prescription(customerA, -1.25, -0.5, 65);
        p2 = prescription(customerA, 3.5, empty, empty);
        p3 = prescription(customerA, 0.0, 0.0, 70);
        // The sphere's size, 7, lies beyond 6, the largest in the rows of A's active types.
        p4 = prescription(customerA, -7.0, -1.0, 65);
        // The far columns stay empty, and the values come from the sunglasses row inserted next,
        // which points back to this prescription.
        p5 = prescription(customerA, empty, empty, empty);
        db.exec(QStringLiteral("INSERT INTO CustomersPrescriptionsSun (CustomerPrescriptionSun_CustomerPrescription_id, CustomerPrescriptionSun_sphere_sun_r,"
                               " CustomerPrescriptionSun_cylinder_sun_r, CustomerPrescriptionSun_dec_sun_r) VALUES (:p, -2, -2.5, 72)"),
                {{QStringLiteral("p"), p5}});
        // The same values as p3 under B's customer, so the two differ by company and not by
        // measurement.
        pB = prescription(customerB, 0.0, 0.0, 70);
        // Both users get the same rights, so whatever is kept from one of them is kept by the
        // company check and not by a missing right.
        for (qint64 user : {a.user, b.user}) {
            grantFormRights(db, user, parties::prescriptionFormName(), {QStringLiteral("New"), QStringLiteral("Store"), QStringLiteral("Delete")});
            grantFormRights(db, user, QStringLiteral("GlsPrices_form"), {QStringLiteral("New"), QStringLiteral("Store"), QStringLiteral("Delete")});
        }
    }
};

} // namespace kovira::test
