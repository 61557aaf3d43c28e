/*
 * Turns the criteria of the prescription search page into SQL and describes how the results are
 * listed and printed. prescriptionCondition builds the WHERE text and puts its values in binds;
 * prescriptionSearchSql sets that text into one of two SELECTs, which supply the aliases p, c and
 * s it refers to, so the query must run with the same binds. The column names selected there are
 * the ones the grid columns, the lookups and the print layout use. valuesToMap and valuesFromMap
 * carry the criteria to a plain map and back.
 */
#include "optics/model/PrescriptionSearch.h"

#include "core/types/Money.h"
#include "parties/model/MeasurementPrints.h"
#include "parties/procedures/CareColumns.h"

namespace kovira::optics {
namespace {

namespace care = parties::care;
using criteria::Criterion;
using criteria::Shape;
using criteria::TextMatch;
using criteria::Tri;

// For ASCII names only: the text is read as Latin-1, so the Greek captions further down go through
// fromUtf8 or QStringLiteral instead.
QString s(const char *text) { return QString::fromLatin1(text); }

// The criteria of a single column, in the order of the page.
const QList<Criterion> &plainCriteria()
{
    // Each entry ties the name of a criterion to the column it tests. The same names are the keys
    // in valuesToMap and valuesFromMap, so a renamed or added criterion has to be changed in all
    // three places.
    static const QList<Criterion> list{
        {"MeasurementDate", nullptr, Shape::Days, "p.customerprescription_date"},
        {"DateOfEntry", nullptr, Shape::Days, "c.Customer_dateofEntry"},
        {"CustDoctor", nullptr, Shape::Equals, "c.Customer_doctor_id"},
        {"doctors", nullptr, Shape::Equals, "p.customerprescription_doctor_id"},
        {"shop", nullptr, Shape::Equals, "p.customerPrescription_shop_id"},
        {"Salesman", nullptr, Shape::Equals, "p.customerprescription_Salesman_id"},
        {"last_name", nullptr, Shape::Text, "c.Customer_Lastname", TextMatch::LiteralPrefix},
        {"first_name", nullptr, Shape::Text, "c.Customer_Firstname", TextMatch::LiteralPrefix},
        {"cellphone", nullptr, Shape::Text, "c.Customer_CellPhone", TextMatch::LiteralPrefix},
        {"email", nullptr, Shape::Text, "c.Customer_email", TextMatch::LiteralPrefix},
        {"systhse", nullptr, Shape::Text, "c.Customer_systhse", TextMatch::LiteralPrefix},
    };
    return list;
}

// The flag is read from the prescription row for the sun section too, although that section's
// values are in the sunglasses row.
QString flagOf(const QString &section) { return QStringLiteral("p.") + care::sectionFlag(section); }

// The right and left eye column of a section for sphere, cylinder or axis.
QStringList eyes(const QString &section, const char *kind)
{
    // The sunglasses values are in their own table, joined as s; the other sections are columns of
    // the prescription itself.
    const QString alias = section == QLatin1String("sun") ? QStringLiteral("s.") : QStringLiteral("p.");
    return {alias + care::eyeColumn(section, s(kind), u'r'), alias + care::eyeColumn(section, s(kind), u'l')};
}

// The lens columns (21) and the frame columns (four sections and the sunglasses row).
QStringList lensColumns()
{
    // Four spectacle sections with two eyes in two frames give 16 columns, and the contact lenses
    // add five, one of them without an eye.
    QStringList out;
    for (const char *section : {"makran", "mesaia", "plhsion", "polyestiaka"})
        for (const char *c : {"productRight_id", "productLeft_id", "productRight_id1", "productLeft_id1"})
            out << QStringLiteral("p.customerprescription_%1_%2").arg(s(section), s(c));
    for (const char *c : {"productRight_id", "productLeft_id", "product_id", "productRight_id1", "productLeft_id1"})
        out << QStringLiteral("p.customerprescription_fakoi_") + s(c);
    return out;
}
QStringList frameColumns(bool withSun)
{
    QStringList out;
    // An unset frame is compared as 0, which cannot equal the id looked for, since the caller asks
    // only for ids above 0.
    for (const char *section : {"makran", "plhsion", "polyestiaka", "mesaia"})
        out << QStringLiteral("COALESCE(p.customerprescription_%1_skeletos_id, 0)").arg(s(section));
    if (withSun)
        out << QStringLiteral("s.CustomerPrescriptionSun_skeletos_id");
    return out;
}

// A line chosen tests the line; else a manufacturer chosen tests the manufacturer.
void productOwner(criteria::ConditionBuilder &b, const criteria::Values &v, const char *line, const char *maker, const QStringList &columns)
{
    const qint64 lineId = v.id(s(line)).toLongLong(), makerId = v.id(s(maker)).toLongLong();
    QString column;
    qint64 id = 0;
    if (lineId > 0) {
        column = QStringLiteral("pr.product_manufacturerType_id");
        id = lineId;
    } else if (makerId > 0) {
        column = QStringLiteral("pr.product_manufacturer_id");
        id = makerId;
    }
    // The three parts go in through a single arg() call, so a percent sign in one of them is not
    // taken for a place marker; the id itself is bound, not written into the text.
    if (id > 0)
        b.add(QStringLiteral("EXISTS (SELECT 1 FROM Products pr WHERE pr.product_id IN (%1) AND %2 = %3)")
                  .arg(columns.join(QStringLiteral(", ")), column, b.bind(id)));
}

} // namespace

QStringList searchSections() { return care::prescriptionSections(); }

// Builds the condition in the order of the calls below and fills binds along the way, so the
// returned text is of use only together with that map. The company and the exclusion of -1 ids are
// added whatever the user chose; the other criteria depend on the values given.
QString prescriptionCondition(const Dialect &dialect, const criteria::Values &v, qint64 company, const QString &shops, QVariantMap &binds)
{
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("ps"));
    b.add(QStringLiteral("p.CustomerPrescription_id <> -1 AND p.CustomerPrescription_customer_id <> -1"));
    b.add(QStringLiteral("c.Customer_Company_ID = ") + b.bind(company));
    // Only the ticked state counts for a section. The list is used twice, for the section flags
    // and to decide which eye columns a sphere, cylinder or axis range is tested on.
    QStringList ticked;
    for (const QString &section : searchSections())
        if (v.tri(section) == Tri::Ticked)
            ticked << section;
    const bool fakoi = ticked.contains(QLatin1String("fakoi"));
    QStringList flags;
    for (const QString &section : ticked)
        flags << flagOf(section);
    b.anyFlag(flags);
    // A code counts as present only when it is neither NULL nor an empty string.
    if (v.tri(s("opsys")) == Tri::Ticked)
        b.add(QStringLiteral("(p.customerprescription_opsysCode IS NOT NULL AND p.customerprescription_opsysCode <> '')"));
    b.add(plainCriteria(), v);
    // The text is looked for in the memos of five sections; the memo of the sunglasses row is not
    // among them.
    b.anyText({QStringLiteral("p.customerprescription_makran_memo"), QStringLiteral("p.customerprescription_plhsion_memo"),
               QStringLiteral("p.customerprescription_fakoi_memo"), QStringLiteral("p.customerprescription_polyestiaka_memo"),
               QStringLiteral("p.customerprescription_mesaia_memo")},
              v.text(s("memo")), TextMatch::Contains);
    // The frame is tested in the four spectacle sections and the sunglasses row, whichever
    // sections are ticked.
    const qint64 frame = v.id(s("a22")).toLongLong();
    if (frame > 0)
        b.anyEquals(frameColumns(true), frame);
    b.equals(QStringLiteral("p.customerprescription_customerprescriptionfrom_id"), v.id(s("PrescriptionFrom")));
    // The eye values: with no section ticked any of the ten values of the five spectacle
    // and contact-lens sections; else every ticked section by its own two eyes.
    for (const char *kind : {"sphere", "cylinder", "axis"}) {
        // The page names its ranges sph and cyl while the columns say sphere and cylinder.
        // QByteArrayView makes == compare the characters; two plain const char pointers would
        // compare addresses.
        const QString control = kind == QByteArrayView("sphere") ? s("sph") : kind == QByteArrayView("cylinder") ? s("cyl") : s("axis");
        // A range with only one end filled in adds no condition.
        if (!v.bothBounds(control))
            continue;
        const auto bounds = v.bounds(control);
        if (ticked.isEmpty()) {
            QStringList ten;
            // The sunglasses are left out here, so their values are searched only when the sun
            // section is ticked.
            for (const QString &section : searchSections())
                if (section != QLatin1String("sun"))
                    ten << eyes(section, kind);
            b.anyBetween(ten, bounds.first, bounds.second);
        } else {
            // One call for each section keeps the conditions apart: with makran and sun ticked, a
            // sphere range is tested once on the two makran columns and once on the two sun
            // columns, not once on all four.
            for (const QString &section : ticked)
                b.anyBetween(eyes(section, kind), bounds.first, bounds.second);
        }
    }
    // The curvature and pd ranges belong to the contact lenses, so they are ignored unless fakoi
    // is ticked, even when both ends are filled in.
    if (fakoi) {
        if (v.bothBounds(s("kabylothta")))
            b.anyBetween({QStringLiteral("p.customerperscription_fakoi_kabylothta_r"), QStringLiteral("p.customerperscription_fakoi_kabylothta_l")},
                         v.bounds(s("kabylothta")).first, v.bounds(s("kabylothta")).second);
        if (v.bothBounds(s("pd")))
            b.anyBetween({QStringLiteral("p.customerperscription_pd_fakoi_r"), QStringLiteral("p.customerperscription_pd_fakoi_l")}, v.bounds(s("pd")).first,
                         v.bounds(s("pd")).second);
    }
    productOwner(b, v, "manufacturerType", "manufacturer", lensColumns());
    // These are the five columns of frameColumns(true) without COALESCE. They go into an IN list,
    // where a NULL matches no product, so no default is needed.
    QStringList frames;
    for (const char *section : {"makran", "plhsion", "polyestiaka", "mesaia"})
        frames << QStringLiteral("p.customerprescription_%1_skeletos_id").arg(s(section));
    frames << QStringLiteral("s.CustomerPrescriptionSun_skeletos_id");
    productOwner(b, v, "mantype_skel", "man_skel", frames);
    b.flag(QStringLiteral("c.Customer_ExistsInArchive"), v.tri(s("ExistsInArchive")));
    // Visibility goes by the shop of the customer, whereas the shop criterion of the page tests
    // the shop of the prescription; a search can be narrowed by both.
    b.visibleShops(QStringLiteral("c.Customer_Shop_id"), shops);
    return b.sql();
}

QString prescriptionSearchSql(const QString &condition, int todo)
{
    // The customer's fields and the prescription's, after the per-customer dates.
    static const QString perCustomer = QStringLiteral(
        "(SELECT MIN(x.customerprescription_date) FROM CustomersPrescriptions x WHERE x.CustomerPrescription_customer_id = c.Customer_id) AS Min_PrescriptionDate,"
        " (SELECT MAX(x.customerprescription_date) FROM CustomersPrescriptions x WHERE x.CustomerPrescription_customer_id = c.Customer_id) AS Max_PrescriptionDate,"
        " (SELECT MIN(m.customeroptici_date) FROM CustomersMeasurements m WHERE m.CustomerMeasurement_Customer_ID = c.Customer_id) AS Min_OpticiDate,"
        " (SELECT MIN(m.lyxnia_date) FROM CustomersMeasurements m WHERE m.CustomerMeasurement_Customer_ID = c.Customer_id) AS Min_LyxniaDate,"
        " (SELECT MIN(m.customerrc_date) FROM CustomersMeasurements m WHERE m.CustomerMeasurement_Customer_ID = c.Customer_id) AS Min_CustomerRCDate,"
        " c.Customer_id AS Customer_id, p.CustomerPrescription_id AS customerprescription_id,");
    // Shared by both SELECTs, so it may use only aliases that both provide: s is absent from the
    // outer query of the per-customer form. The text ends with a comma, so another column must
    // follow it. COALESCE around the address parts is needed because joining a NULL with || gives
    // NULL, which would lose the street when only the number is missing.
    static const QString fields = QStringLiteral(
        " c.Customer_Lastname AS customer_lastname, c.Customer_Firstname AS customer_firstname, c.Customer_Code AS customer_code,"
        " c.Customer_FatherName AS customer_fathername, c.Customer_sex AS customer_sex, c.Customer_Phone1 AS customer_phone1,"
        " c.Customer_Phone2 AS customer_phone2, c.Customer_CellPhone AS customer_cellphone, c.Customer_Zipcode AS customer_zipcode,"
        " c.Customer_City AS customer_city, c.Customer_District AS customer_district,"
        " COALESCE(c.Customer_Address, '') || COALESCE(c.Customer_AddressNumber, '') AS customer_FullAddress,"
        " c.Customer_dateofEntry AS Customer_dateOfEntry, c.Customer_tameio_id AS customer_tameio_id, c.Customer_doctor_id AS customer_doctor_id,"
        " c.Customer_ExistsInArchive AS Customer_ExistsInArchive, c.Customer_smsDisable AS customer_smsDisable,"
        " c.Customer_emailDisable AS customer_emailDisable, c.Customer_sumTziros AS Customer_sumTziros,"
        " c.Customer_pistwsh_dateoflast AS customer_pistwsh_dateoflast, c.Customer_xrewsh_dateoflast AS customer_xrewsh_dateoflast,"
        " g.CustomerGroup_title AS customerGroup_title, d.doctor_name AS doctor_name, t.tameio_title AS tameio_title,"
        " sm.salesman_name AS Salesman_name, sh.shop_name AS shop_name,"
        " p.customerprescription_date AS customerprescription_date, p.customerprescription_Diagnwsh AS customerprescription_Diagnwsh,"
        " p.customerprescription_DiagnwshMemo AS customerprescription_DiagnwshMemo, p.customerprescription_doctor_id AS customerprescription_doctor_id,"
        " p.customerprescription_Salesman2Register_id AS customerprescription_Salesman2Register_id,"
        " p.customerprescription_makran_active AS customerprescription_makran_active, p.customerprescription_mesaia_active AS customerprescription_mesaia_active,"
        " p.customerprescription_plhsion_active AS customerprescription_plhsion_active, p.customerprescription_fakoi_active AS customerprescription_fakoi_active,"
        " p.customerprescription_polyestiaka_active AS customerprescription_polyestiaka_active, p.customerprescription_sun_active AS customerprescription_sun_active,"
        " p.customerprescription_makran_memo AS customerprescription_makran_memo, p.customerprescription_mesaia_memo AS customerprescription_mesaia_memo,"
        " p.customerprescription_plhsion_memo AS customerprescription_plhsion_memo, p.customerprescription_fakoi_memo AS customerprescription_fakoi_memo,"
        " p.customerprescription_polyestiaka_memo AS customerprescription_polyestiaka_memo,"
        " p.customerperscription_fakoi_kabylothta_r AS customerperscription_fakoi_kabylothta_r,"
        " p.customerperscription_fakoi_kabylothta_l AS customerperscription_fakoi_kabylothta_l,"
        " p.customerperscription_pd_fakoi_r AS customerperscription_pd_fakoi_r, p.customerperscription_pd_fakoi_l AS customerperscription_pd_fakoi_l,");
    // Left joins keep a prescription whose doctor, fund, salesman, group or shop is not set. The
    // doctor joined here is the customer's, not the one of the prescription, while the salesman
    // and the shop are the prescription's.
    static const QString joins = QStringLiteral(
        " LEFT JOIN Doctors d ON d.doctor_id = c.Customer_doctor_id"
        " LEFT JOIN CustomersTameia t ON t.tameio_id = c.Customer_tameio_id"
        " LEFT JOIN Salesmen sm ON sm.salesman_id = p.customerprescription_Salesman_id"
        " LEFT JOIN CustomersGroups g ON g.CustomerGroup_id = c.Customer_CustomerGroup_id"
        " LEFT JOIN Shops sh ON sh.shop_id = p.customerPrescription_shop_id");
    // The sunglasses row is optional, so a prescription without one stays in the result; its s
    // columns are NULL and match no sunglasses criterion.
    static const QString matched = QStringLiteral(
        " FROM CustomersPrescriptions p JOIN Customers c ON c.Customer_id = p.CustomerPrescription_customer_id"
        " LEFT JOIN CustomersPrescriptionsSun s ON s.CustomerPrescriptionSun_CustomerPrescription_id = p.CustomerPrescription_id");
    // Both forms return the same columns in the same order, so the grid can take either. Here each
    // match counts as 1. In the per-customer form a customer whose prescriptions 12, 15 and 19
    // match gets a count of 3 and the fields of 19, the highest id and not necessarily the latest
    // date; the user, email, info and voucher total are NULL there.
    if (todo != 1)
        return QStringLiteral("SELECT 1 AS CountPrescriptions, ") + perCustomer + QStringLiteral(" p.customerprescription_user_id AS CustomerPrescription_user_id,")
               + fields
               + QStringLiteral(" c.Customer_email AS customer_email, p.customerperscription_info AS customerperscription_info,"
                                " (SELECT SUM(v.voucher_totalvalue) FROM Vouchers v WHERE v.voucher_CreatedFromPrescription_id = p.CustomerPrescription_id)"
                                " AS voucher_totalvalue")
               + matched + joins + QStringLiteral(" WHERE ") + condition;
    // One row per customer: its matching prescriptions counted, the highest of them shown.
    return QStringLiteral("WITH hits AS (SELECT p.CustomerPrescription_customer_id AS maxCustomer_id, COUNT(*) AS CountPrescriptions,"
                          " MAX(p.CustomerPrescription_id) AS maxPre_id")
           + matched + QStringLiteral(" WHERE ") + condition
           + QStringLiteral(" GROUP BY p.CustomerPrescription_customer_id)"
                            " SELECT h.CountPrescriptions AS CountPrescriptions, ")
           + perCustomer + QStringLiteral(" CAST(NULL AS INTEGER) AS CustomerPrescription_user_id,") + fields
           + QStringLiteral(" CAST(NULL AS VARCHAR(200)) AS customer_email, CAST(NULL AS TEXT) AS customerperscription_info,"
                            " CAST(NULL AS NUMERIC(18,4)) AS voucher_totalvalue"
                            " FROM hits h JOIN Customers c ON c.Customer_id = h.maxCustomer_id"
                            " JOIN CustomersPrescriptions p ON p.CustomerPrescription_id = h.maxPre_id")
           + joins;
}

// Writes the criteria under their own names, with 1 and 2 appended for the two ends of a range, as
// in sph1 and sph2. Empty texts, unset ids and half-filled number ranges are left out. The name
// lists must stay equal to those of valuesFromMap, or a criterion is lost on the way back.
QVariantMap valuesToMap(const criteria::Values &v)
{
    QVariantMap m;
    for (const char *t : {"last_name", "first_name", "email", "cellphone", "systhse", "memo"})
        if (!v.text(s(t)).isEmpty())
            m.insert(s(t), v.text(s(t)));
    for (const char *i : {"CustDoctor", "doctors", "shop", "Salesman", "PrescriptionFrom", "manufacturer", "manufacturerType", "man_skel", "mantype_skel", "a22"})
        if (v.id(s(i)).isValid())
            m.insert(s(i), v.id(s(i)).toLongLong());
    // Only a ticked state is written; the others are not told apart in the map and read back as
    // not set.
    for (const char *b : {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi", "sun", "opsys", "ExistsInArchive"})
        if (v.tri(s(b)) == Tri::Ticked)
            m.insert(s(b), true);
    for (const char *d : {"MeasurementDate", "DateOfEntry"}) {
        const auto b = v.bounds(s(d));
        // Both ends are written even when they are empty, unlike the number ranges below, so the
        // four date keys are present in each map.
        m.insert(s(d) + u'1', b.first.toDate());
        m.insert(s(d) + u'2', b.second.toDate());
    }
    for (const char *n : {"sph", "cyl", "axis", "kabylothta", "pd"})
        if (v.bothBounds(s(n))) {
            // Numbers travel as text, made through Money, and valuesFromMap hands that text
            // straight to setNumbers.
            m.insert(s(n) + u'1', Money::fromVariant(v.bounds(s(n)).first).toString(4));
            m.insert(s(n) + u'2', Money::fromVariant(v.bounds(s(n)).second).toString(4));
        }
    return m;
}

// Accepts a map with missing keys: QVariantMap::value then gives an invalid value, which becomes
// an empty text, a null date or false. An id is set only when it converts and is above 0, so "abc"
// or 0 leaves that criterion unset.
criteria::Values valuesFromMap(const QVariantMap &m)
{
    criteria::Values v;
    for (const char *t : {"last_name", "first_name", "email", "cellphone", "systhse", "memo"})
        v.setText(s(t), m.value(s(t)).toString());
    for (const char *i : {"CustDoctor", "doctors", "shop", "Salesman", "PrescriptionFrom", "manufacturer", "manufacturerType", "man_skel", "mantype_skel", "a22"}) {
        bool ok = false;
        const qint64 id = m.value(s(i)).toLongLong(&ok);
        // An id is a whole number; anything else adds no criterion.
        if (ok && id > 0)
            v.setId(s(i), id);
    }
    for (const char *b : {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi", "sun", "opsys", "ExistsInArchive"})
        if (m.value(s(b)).toBool())
            v.setTri(s(b), Tri::Ticked);
    for (const char *d : {"MeasurementDate", "DateOfEntry"})
        v.setDays(s(d), m.value(s(d) + u'1').toDate(), m.value(s(d) + u'2').toDate());
    for (const char *n : {"sph", "cyl", "axis", "kabylothta", "pd"})
        v.setNumbers(s(n), QString(), m.value(s(n) + u'1').toString(), m.value(s(n) + u'2').toString());
    return v;
}

} // namespace kovira::optics

namespace kovira::optics {

// Lists the columns of the result grid in display order, with the key fields added at the end as
// hidden columns. Each field name matches an alias of prescriptionSearchSql, letter case aside, so
// a column renamed there has to be renamed here too.
QList<GridColumn> prescriptionResultColumns()
{
    struct C {
        const char *field, *caption;
        ColumnType type;
        bool shown;
    };
    // The first 17 are shown at the start and the rest are hidden. Captions are not unique:
    // Μακράν, Μεσαία and Πλησίον each name both a section's flag and its memo, so a column has to
    // be identified by its field.
    static const C columns[] = {
        {"customer_lastname", "Επώνυμο", ColumnType::Text, true},
        {"customer_firstname", "Όνομα", ColumnType::Text, true},
        {"customerprescription_date", "Ημερομηνία", ColumnType::Date, true},
        {"Customer_dateofEntry", "Ημ/Καταχ.Πελ.", ColumnType::Date, true},
        {"customerprescription_Diagnwsh", "Διάγνωση", ColumnType::Text, true},
        {"customerprescription_doctor_id", "Γιατρός Συνταγής", ColumnType::Integer, true},
        {"customerprescription_DiagnwshMemo", "Πληροφορίες Συντ.", ColumnType::Text, true},
        {"customerprescription_makran_active", "Μακράν", ColumnType::Bool, true},
        {"customerprescription_mesaia_active", "Μεσαία", ColumnType::Bool, true},
        {"customerprescription_plhsion_active", "Πλησίον", ColumnType::Bool, true},
        {"customerprescription_fakoi_active", "Φ.Επαφής", ColumnType::Bool, true},
        {"customerprescription_polyestiaka_active", "Πολυεστ.", ColumnType::Bool, true},
        {"customerprescription_sun_active", "Ηλίου", ColumnType::Bool, true},
        {"customerperscription_info", "Παρατηρήσεις", ColumnType::Text, true},
        {"customer_tameio_id", "Ταμείο", ColumnType::Integer, true},
        {"customer_doctor_id", "Γιατρός", ColumnType::Integer, true},
        {"customerGroup_title", "Ομάδα", ColumnType::Text, true},
        {"customerprescription_makran_memo", "Μακράν", ColumnType::Text, false},
        {"customerprescription_mesaia_memo", "Μεσαία", ColumnType::Text, false},
        {"customerprescription_plhsion_memo", "Πλησίον", ColumnType::Text, false},
        {"customerprescription_fakoi_memo", "Φακοί επαφής", ColumnType::Text, false},
        {"customerprescription_polyestiaka_memo", "Πολυεστιακά", ColumnType::Text, false},
        {"Salesman_name", "Πωλητής", ColumnType::Text, false},
        {"customer_phone1", "Τηλέφωνο 1", ColumnType::Text, false},
        {"customer_phone2", "Τηλέφωνο 2", ColumnType::Text, false},
        {"customer_cellphone", "Κινητό", ColumnType::Text, false},
        {"customer_FullAddress", "Διεύθυνση", ColumnType::Text, false},
        {"customer_sex", "Φύλλο", ColumnType::Text, false},
        {"customer_zipcode", "Τ.Κ.", ColumnType::Text, false},
        {"customer_city", "Πόλη", ColumnType::Text, false},
        {"customer_district", "Περιοχή", ColumnType::Text, false},
        {"shop_name", "Κατάστημα", ColumnType::Text, false},
        {"customerperscription_fakoi_kabylothta_r", "ΦΕ Καμπ. ΔΟ", ColumnType::Decimal, false},
        {"customerperscription_fakoi_kabylothta_l", "ΦΕ Καμπ. ΑΟ", ColumnType::Decimal, false},
        {"customerperscription_pd_fakoi_r", "ΦΕ Κ.Κ. ΔΟ", ColumnType::Decimal, false},
        {"customerperscription_pd_fakoi_l", "ΦΕ Κ.Κ. AΟ", ColumnType::Decimal, false},
        {"Min_PrescriptionDate", "Παλαιότερη Συνταγή", ColumnType::Date, false},
        {"Min_OpticiDate", "Παλαιότερη Οπτική Οξ.", ColumnType::Date, false},
        {"Min_LyxniaDate", "Παλαιότερη Λυχνία", ColumnType::Date, false},
        {"Min_CustomerRCDate", "Παλαιότερη Μέτρ.Κερατοειδή", ColumnType::Date, false},
        {"Max_PrescriptionDate", "Νεότερη Συνταγή", ColumnType::Date, false},
        {"customer_pistwsh_dateoflast", "Τελ. Πίστωση", ColumnType::Date, false},
        {"customer_xrewsh_dateoflast", "Τελ. Χρέωση", ColumnType::Date, false},
        {"CountPrescriptions", "Αριθμ.Συνταγών", ColumnType::Integer, false},
        {"voucher_totalvalue", "Συνολική Αξία", ColumnType::Money, false},
        {"customer_email", "Email", ColumnType::Text, false},
        {"customer_code", "Κωδικός Πελάτη", ColumnType::Text, false},
        {"customerprescription_Salesman2Register_id", "Καταχωρητής", ColumnType::Integer, false},
        {"CustomerPrescription_user_id", "Χρήστης", ColumnType::Integer, false},
        {"customer_smsDisable", "NO SMS", ColumnType::Bool, false},
        {"Customer_sumTziros", "Τζίρος", ColumnType::Money, false},
        {"customer_fathername", "Όνομα Πατρός", ColumnType::Text, false},
        {"Customer_ExistsInArchive", "Αρχείο", ColumnType::Bool, false},
        {"customer_emailDisable", "NO email", ColumnType::Bool, false},
    };
    QList<GridColumn> out;
    for (const C &c : columns) {
        GridColumn g(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.type);
        g.visible = c.shown;
        // The voucher total is the only column with a sum. It holds values only in the per-match
        // form of the search, as the per-customer form selects NULL for it.
        if (g.field == QLatin1String("voucher_totalvalue"))
            g.summary = SummaryKind::Sum;
        // Long texts get a fixed width. The suffix test is case-sensitive, so "_memo" catches the
        // five section memos and "Memo" is needed for customerprescription_DiagnwshMemo.
        if (g.field.endsWith(QLatin1String("_memo")) || g.field.endsWith(QLatin1String("Memo")) || g.field == QLatin1String("customerperscription_info"))
            g.width = 180;
        out << g;
    }
    for (const QString &key : resultKeyFields()) {
        // The type follows from the name: the two fields ending in _id become integers,
        // doctor_name and tameio_title become text. A new numeric key without that ending would be
        // listed as text.
        GridColumn g(key, QString(), key.endsWith(QLatin1String("_id"), Qt::CaseInsensitive) ? ColumnType::Integer : ColumnType::Text);
        g.visible = false;
        out << g;
    }
    return out;
}

// Fields the rows must carry although the grid does not show them: the ids of the customer and the
// prescription, and the two names that prescriptionResultsLayout prints where the grid has only
// ids.
QStringList resultKeyFields()
{
    return {QStringLiteral("Customer_id"), QStringLiteral("customerprescription_id"), QStringLiteral("doctor_name"), QStringLiteral("tameio_title")};
}

// Pairs each column that holds an id with the name of the list that gives its text. The doctor of
// the prescription and the doctor of the customer share one list.
QList<std::pair<QString, QString>> resultLookupColumns()
{
    return {{QStringLiteral("customerprescription_doctor_id"), QStringLiteral("doctors")},
            {QStringLiteral("customer_doctor_id"), QStringLiteral("doctors")},
            {QStringLiteral("customer_tameio_id"), QStringLiteral("tameia")},
            {QStringLiteral("customerprescription_Salesman2Register_id"), QStringLiteral("salesmen")},
            {QStringLiteral("CustomerPrescription_user_id"), QStringLiteral("users")}};
}

QString prescriptionResultsName() { return QStringLiteral("Εκτύπωση Συνταγών"); }

// Builds the printed list as a template: a page header with the title and captions, one detail
// line per row, a closing rule and a page footer. It holds field names and no rows; only the
// company name and the print time are fixed when it is built.
report::ReportTemplate prescriptionResultsLayout(const QString &companyName, const QDateTime &printed)
{
    using report::ReportBand;
    using report::ReportObject;
    namespace care = parties::care;
    report::ReportTemplate r;
    r.name = QStringLiteral("Prescription_Results");
    r.orientation = QPageLayout::Landscape;
    r.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The usable width is 297 less both side margins, 284.3; the right-aligned objects and the
    // last column are measured from it.
    const qreal width = 297 - 2 * 6.35;
    struct Col {
        const char *caption, *field;
        qreal width;
    };
    // A width of 0 means the rest of the line. The five fixed columns take 25 + 50 + 40 + 45 + 40
    // = 200, which leaves 84.3 for the diagnosis. Such a column has to come last, because nothing
    // is left after it.
    static const Col cols[] = {{"Ημερομηνία", "customerprescription_date", 25}, {"Επώνυμο", "customer_lastname", 50}, {"Όνομα", "customer_firstname", 40},
                               {"Γιατρός", "doctor_name", 45},           {"Ταμείο", "tameio_title", 40},       {"Διάγνωση", "customerprescription_Diagnwsh", 0}};
    ReportBand header;
    header.kind = ReportBand::Kind::PageHeader;
    header.height = 24;
    ReportObject box;
    box.kind = ReportObject::Kind::Rect;
    box.rect = QRectF(0, 0, width, 14);
    header.objects << box;
    header.objects << care::layoutLabel(QStringLiteral("Αποτελέσματα Αναζήτησης Συνταγών"), QRectF(3, 2, 150, 10), true, 14);
    // Ends 3 before the right edge, as the title starts 3 after the left one, so both sit evenly
    // inside the box.
    ReportObject company = care::layoutLabel(companyName, QRectF(width - 120, 2, 117, 10), true, 10);
    company.name = QStringLiteral("CompanyName");
    company.align = Qt::AlignRight | Qt::AlignVCenter;
    header.objects << company;
    ReportBand line;
    line.kind = ReportBand::Kind::Detail;
    line.height = 5;
    qreal x = 0;
    // The caption and the field of a column get the same x and width, which keeps the header and
    // the detail lines aligned even though they are separate bands.
    for (const Col &c : cols) {
        const qreal w = c.width > 0 ? c.width : width - x;
        header.objects << care::layoutLabel(QString::fromUtf8(c.caption), QRectF(x, 16, w, 6), true);
        ReportObject f = care::layoutField(QString::fromLatin1(c.field), QRectF(x, 0, w, 5),
                                           x == 0 ? QStringLiteral("date") : QString());
        // The first column is recognised by its position, x == 0, both for the date format and for
        // centring, so the date has to stay first in the table above.
        if (x == 0)
            f.align = Qt::AlignCenter;
        line.objects << f;
        x += w;
    }
    // One rule object serves three bands: it is given a new rect before each further use, which
    // relies on the object lists keeping copies. In the header it lies at 23, below the captions
    // that end at 22 and inside the height of 24.
    ReportObject rule;
    rule.kind = ReportObject::Kind::Line;
    rule.rect = QRectF(0, 23, width, 0);
    header.objects << rule;
    r.bands << header << line;
    // Draws a single line under the last row of the list.
    ReportBand summary;
    summary.kind = ReportBand::Kind::Summary;
    summary.height = 3;
    rule.rect = QRectF(0, 1, width, 0);
    summary.objects << rule;
    r.bands << summary;
    ReportBand footer;
    footer.kind = ReportBand::Kind::PageFooter;
    footer.height = 7;
    rule.rect = QRectF(0, 0.5, width, 0);
    footer.objects << rule << care::layoutLabel(printed.toString(QStringLiteral("dd/MM/yyyy HH:mm")), QRectF(0, 1.5, 60, 5));
    // The page numbers are placeholders in the label's text, since the number of pages is not
    // known while the template is built.
    ReportObject page = care::layoutLabel(QStringLiteral("{page} / {pages}"), QRectF(width - 40, 1.5, 40, 5));
    page.align = Qt::AlignRight | Qt::AlignVCenter;
    footer.objects << page;
    r.bands << footer;
    return r;
}

} // namespace kovira::optics
