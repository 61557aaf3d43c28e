#include "optics/model/PrescriptionSearch.h"

#include "core/types/Money.h"
#include "parties/procedures/CareColumns.h"

namespace kovira::optics {
namespace {

namespace care = parties::care;
using criteria::Criterion;
using criteria::Shape;
using criteria::TextMatch;
using criteria::Tri;

QString s(const char *text) { return QString::fromLatin1(text); }

// The criteria of a single column, in the order of the page.
const QList<Criterion> &plainCriteria()
{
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

QString flagOf(const QString &section) { return QStringLiteral("p.") + care::sectionFlag(section); }

// The right and left eye column of a section for sphere, cylinder or axis.
QStringList eyes(const QString &section, const char *kind)
{
    const QString alias = section == QLatin1String("sun") ? QStringLiteral("s.") : QStringLiteral("p.");
    return {alias + care::eyeColumn(section, s(kind), u'r'), alias + care::eyeColumn(section, s(kind), u'l')};
}

// The lens columns (21) and the frame columns (four sections and the sunglasses row).
QStringList lensColumns()
{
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
    if (id > 0)
        b.add(QStringLiteral("EXISTS (SELECT 1 FROM Products pr WHERE pr.product_id IN (%1) AND %2 = %3)")
                  .arg(columns.join(QStringLiteral(", ")), column, b.bind(id)));
}

} // namespace

QStringList searchSections() { return care::prescriptionSections(); }

QString prescriptionCondition(const Dialect &dialect, const criteria::Values &v, qint64 company, const QString &shops, QVariantMap &binds)
{
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("ps"));
    b.add(QStringLiteral("p.CustomerPrescription_id <> -1 AND p.CustomerPrescription_customer_id <> -1"));
    b.add(QStringLiteral("c.Customer_Company_ID = ") + b.bind(company));
    QStringList ticked;
    for (const QString &section : searchSections())
        if (v.tri(section) == Tri::Ticked)
            ticked << section;
    const bool fakoi = ticked.contains(QLatin1String("fakoi"));
    QStringList flags;
    for (const QString &section : ticked)
        flags << flagOf(section);
    b.anyFlag(flags);
    if (v.tri(s("opsys")) == Tri::Ticked)
        b.add(QStringLiteral("(p.customerprescription_opsysCode IS NOT NULL AND p.customerprescription_opsysCode <> '')"));
    b.add(plainCriteria(), v);
    b.anyText({QStringLiteral("p.customerprescription_makran_memo"), QStringLiteral("p.customerprescription_plhsion_memo"),
               QStringLiteral("p.customerprescription_fakoi_memo"), QStringLiteral("p.customerprescription_polyestiaka_memo"),
               QStringLiteral("p.customerprescription_mesaia_memo")},
              v.text(s("memo")), TextMatch::Contains);
    const qint64 frame = v.id(s("a22")).toLongLong();
    if (frame > 0)
        b.anyEquals(frameColumns(true), frame);
    b.equals(QStringLiteral("p.customerprescription_customerprescriptionfrom_id"), v.id(s("PrescriptionFrom")));
    // The eye values: with no section ticked any of the ten values of the five spectacle
    // and contact-lens sections; else every ticked section by its own two eyes.
    for (const char *kind : {"sphere", "cylinder", "axis"}) {
        const QString control = kind == QByteArrayView("sphere") ? s("sph") : kind == QByteArrayView("cylinder") ? s("cyl") : s("axis");
        if (!v.bothBounds(control))
            continue;
        const auto bounds = v.bounds(control);
        if (ticked.isEmpty()) {
            QStringList ten;
            for (const QString &section : searchSections())
                if (section != QLatin1String("sun"))
                    ten << eyes(section, kind);
            b.anyBetween(ten, bounds.first, bounds.second);
        } else {
            for (const QString &section : ticked)
                b.anyBetween(eyes(section, kind), bounds.first, bounds.second);
        }
    }
    if (fakoi) {
        if (v.bothBounds(s("kabylothta")))
            b.anyBetween({QStringLiteral("p.customerperscription_fakoi_kabylothta_r"), QStringLiteral("p.customerperscription_fakoi_kabylothta_l")},
                         v.bounds(s("kabylothta")).first, v.bounds(s("kabylothta")).second);
        if (v.bothBounds(s("pd")))
            b.anyBetween({QStringLiteral("p.customerperscription_pd_fakoi_r"), QStringLiteral("p.customerperscription_pd_fakoi_l")}, v.bounds(s("pd")).first,
                         v.bounds(s("pd")).second);
    }
    productOwner(b, v, "manufacturerType", "manufacturer", lensColumns());
    QStringList frames;
    for (const char *section : {"makran", "plhsion", "polyestiaka", "mesaia"})
        frames << QStringLiteral("p.customerprescription_%1_skeletos_id").arg(s(section));
    frames << QStringLiteral("s.CustomerPrescriptionSun_skeletos_id");
    productOwner(b, v, "mantype_skel", "man_skel", frames);
    b.flag(QStringLiteral("c.Customer_ExistsInArchive"), v.tri(s("ExistsInArchive")));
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
    static const QString joins = QStringLiteral(
        " LEFT JOIN Doctors d ON d.doctor_id = c.Customer_doctor_id"
        " LEFT JOIN CustomersTameia t ON t.tameio_id = c.Customer_tameio_id"
        " LEFT JOIN Salesmen sm ON sm.salesman_id = p.customerprescription_Salesman_id"
        " LEFT JOIN CustomersGroups g ON g.CustomerGroup_id = c.Customer_CustomerGroup_id"
        " LEFT JOIN Shops sh ON sh.shop_id = p.customerPrescription_shop_id");
    static const QString matched = QStringLiteral(
        " FROM CustomersPrescriptions p JOIN Customers c ON c.Customer_id = p.CustomerPrescription_customer_id"
        " LEFT JOIN CustomersPrescriptionsSun s ON s.CustomerPrescriptionSun_CustomerPrescription_id = p.CustomerPrescription_id");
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

QVariantMap valuesToMap(const criteria::Values &v)
{
    QVariantMap m;
    for (const char *t : {"last_name", "first_name", "email", "cellphone", "systhse", "memo"})
        if (!v.text(s(t)).isEmpty())
            m.insert(s(t), v.text(s(t)));
    for (const char *i : {"CustDoctor", "doctors", "shop", "Salesman", "PrescriptionFrom", "manufacturer", "manufacturerType", "man_skel", "mantype_skel", "a22"})
        if (v.id(s(i)).isValid())
            m.insert(s(i), v.id(s(i)).toLongLong());
    for (const char *b : {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi", "sun", "opsys", "ExistsInArchive"})
        if (v.tri(s(b)) == Tri::Ticked)
            m.insert(s(b), true);
    for (const char *d : {"MeasurementDate", "DateOfEntry"}) {
        const auto b = v.bounds(s(d));
        m.insert(s(d) + u'1', b.first.toDate());
        m.insert(s(d) + u'2', b.second.toDate());
    }
    for (const char *n : {"sph", "cyl", "axis", "kabylothta", "pd"})
        if (v.bothBounds(s(n))) {
            m.insert(s(n) + u'1', Money::fromVariant(v.bounds(s(n)).first).toString(4));
            m.insert(s(n) + u'2', Money::fromVariant(v.bounds(s(n)).second).toString(4));
        }
    return m;
}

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
