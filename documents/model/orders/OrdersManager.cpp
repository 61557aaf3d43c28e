/*
 * Turns an orders search into procedure parameters, and its result rows into texts, colours and
 * printable reports. The side number, 2 for suppliers and otherwise customers, steers the
 * parameters, row colours and titles, so one search and its display need the same value.
 * ordersReport takes the result set, groups and formats its rows, and passes them with a loaded
 * template to a ReportDocument. Nothing is remembered between calls.
 */
#include "documents/model/orders/OrdersManager.h"
#include "documents/model/browser/VoucherRowsModel.h"
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"

#include <QLocale>

namespace kovira::docs::orders {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

QString idOrEmpty(const QVariant &v)
{
    // Null, zero and negative ids all become an empty string, so an unset filter is sent the same
    // way however the caller marks it.
    return v.isNull() || !v.isValid() || v.toLongLong() <= 0 ? QString() : QString::number(v.toLongLong());
}

// An open date goes out as a null that still carries the QDateTime type; a valid one goes out as
// midnight of that day.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>()); }

// "+1.25" / "-0.50" / "0.00": lens values print signed with two decimals.
QString signedText(const QVariant &v)
{
    if (v.isNull() || !v.isValid() || v.toString().isEmpty())
        return QString();
    const double d = v.toDouble();
    const QString t = QString::number(d, 'f', 2);
    // QString::number writes the minus itself, so positive values alone need a sign added.
    return d > 0 ? u'+' + t : t;
}

} // namespace

Params ordersParams(const Filters &f, int side, int userId, int companyId)
{
    // Any side other than 2 is sent as 1. For side 2 productsThat is sent as 0 whatever the filter
    // holds, so the caller need not reset it when switching sides.
    return Params{{QStringLiteral("@User_id"), userId},
                  {QStringLiteral("@Company_id"), companyId},
                  {QStringLiteral("@CustomerType"), side == 2 ? 2 : 1},
                  {QStringLiteral("@Start_Sphere"), f.sphereFrom},
                  {QStringLiteral("@End_Sphere"), f.sphereTo},
                  {QStringLiteral("@Start_Cylinder"), f.cylinderFrom},
                  {QStringLiteral("@End_Cylinder"), f.cylinderTo},
                  {QStringLiteral("@Start_Diametros"), f.diameterFrom},
                  {QStringLiteral("@End_Diametros"), f.diameterTo},
                  {QStringLiteral("@Customer_code"), f.code.trimmed()},
                  {QStringLiteral("@Product_Category_ID"), idOrEmpty(f.category)},
                  {QStringLiteral("@Supplier_ID"), idOrEmpty(f.supplier)},
                  {QStringLiteral("@Manufacturer_id"), idOrEmpty(f.manufacturer)},
                  {QStringLiteral("@Date1"), dateOrNull(f.date1)},
                  {QStringLiteral("@Date2"), dateOrNull(f.date2)},
                  {QStringLiteral("@Doctor_id"), idOrEmpty(f.doctor)},
                  {QStringLiteral("@Products_That"), side == 2 ? 0 : f.productsThat},
                  {QStringLiteral("@ShopStorage_ID"), idOrEmpty(f.storage)}};
}

QString weHaveText(const QVariant &weHave)
{
    // Without this test a null would convert to 0 and read as "Κλεισμένη".
    if (weHave.isNull() || !weHave.isValid())
        return QString();
    switch (weHave.toInt()) {
    case 0: return u8("Κλεισμένη");
    case 1: return u8("Διαθέσιμο από Επιλ.Αποθήκη");
    case 2: return u8("Διαθέσιμο από Κεντρική Αποθήκη");
    case 3: return u8("Μη Διαθέσιμο");
    default: return QString();
    }
}

std::optional<QColor> parameterColour(const QString &value1)
{
    bool ok = false;
    // Decimal numbers only: "255" is accepted, while "$FF" and "clRed", which
    // board::colourFromText reads, give nullopt here.
    const qint64 n = value1.trimmed().toLongLong(&ok);
    if (!ok || value1.trimmed().isEmpty())
        return std::nullopt;
    return browser::delphiColor(n);
}

std::optional<RowColour> rowColour(int side, bool checked, const QVariant &weCanDeliver, const QVariant &owed, const Colours &c)
{
    // A null owed quantity converts to 0, so such a row stays uncoloured, as does a fully
    // delivered one.
    if (side != 1 || !checked || weCanDeliver.isNull() || !weCanDeliver.isValid() || owed.toDouble() <= 0)
        return std::nullopt;
    // Just the value 1 counts as available; other known values take the not-available pair.
    if (weCanDeliver.toInt() == 1)
        return RowColour{c.lineAvailable, c.fontAvailable};
    return RowColour{c.lineNotAvailable, c.fontNotAvailable};
}

void keepDatePair(QDate &from, QDate &to, bool fromChanged)
{
    // An open date cannot conflict with the other one, so the pair is left as it is.
    if (!from.isValid() || !to.isValid() || from <= to)
        return;
    // The date that was not edited gives way. With from 10 May and to 5 May, both become 10 May if
    // from was changed, otherwise both become 5 May.
    if (fromChanged)
        to = from;
    else
        from = to;
}

QString reportTitle(Report which, int side)
{
    switch (which) {
    case Report::Detailed: return side == 2 ? u8("Παραγγελίες Προμηθευτών") : u8("Παραγγελίες Πελατών");
    case Report::OphthalmicLenses: return u8("Παραγγελίες Οφθαλμικών Φακών");
    case Report::ContactLenses: return u8("Παραγγελίες Φακών Επαφής");
    }
    return QString();
}

std::unique_ptr<report::ReportDocument> ordersReport(Report which, const ResultSet &rows, int side, const QString &companyName,
                                                     const QDate &printed, QString *error)
{
    // The template is loaded before any row is touched, so a failed load returns with no report
    // half built.
    const char *file = which == Report::Detailed           ? "orders_detailed.rtm"
                       : which == Report::OphthalmicLenses ? "orders_ophthalmic_lenses.rtm"
                                                           : "orders_contact_lenses.rtm";
    report::ReportTemplate tpl;
    if (!report::ReportTemplates::load(QString::fromLatin1(file), &tpl, error))
        return nullptr;
    const QStringList fields{QStringLiteral("Customer_id"),
                             QStringLiteral("customer_code"),
                             QStringLiteral("customer_lastname"),
                             QStringLiteral("voucher_date"),
                             QStringLiteral("voucherdetail_productcode"),
                             QStringLiteral("voucherdetail_productdescription"),
                             QStringLiteral("manufacturer_name"),
                             QStringLiteral("ManufacturerType_Title"),
                             QStringLiteral("voucherdetail_quantity"),
                             QStringLiteral("product_fakoi_moires"),
                             QStringLiteral("product_fakoi_ADD"),
                             QStringLiteral("product_fakoi_diametros"),
                             QStringLiteral("product_fakoiEpafhs_cylinder"),
                             QStringLiteral("product_fakoiEpafhs_moires"),
                             QStringLiteral("fakoiEpafhs_Color_title")};
    // Positions are looked up once per field; a negative one marks a column the result lacks,
    // which is printed as an empty value.
    QList<int> at;
    for (const QString &f : fields)
        at << rows.column(f);
    // The detailed report groups by trader: rows of one trader together, in their order.
    QList<int> order;
    for (int i = 0; i < rows.rowCount(); ++i)
        order << i;
    if (which == Report::Detailed) {
        const int party = rows.column(QStringLiteral("Customer_id"));
        // Maps each trader id to the index of its earliest row. insert overwrites, but the value
        // passed is the index already stored, or i for a new trader, so later rows change nothing.
        QHash<qint64, int> first;
        for (int i = 0; i < rows.rowCount(); ++i)
            first.insert(party >= 0 ? rows.rows.at(i).at(party).toLongLong() : 0, first.value(party >= 0 ? rows.rows.at(i).at(party).toLongLong() : 0, i));
        // Sorts traders by first appearance, not by id: traders 7, 3, 7, 3 give the row order 0,
        // 2, 1, 3. The sort must be stable to keep the rows of one trader in their incoming order.
        // Without the trader column all keys are equal and the order stays.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const qint64 pa = party >= 0 ? rows.rows.at(a).at(party).toLongLong() : 0;
            const qint64 pb = party >= 0 ? rows.rows.at(b).at(party).toLongLong() : 0;
            return first.value(pa) < first.value(pb);
        });
    }
    auto value = [&](int row, const char *name) {
        const int c = rows.column(QString::fromLatin1(name));
        return c >= 0 ? rows.rows.at(row).at(c) : QVariant();
    };
    // The C locale makes the printed date independent of the user's regional settings.
    const QString today = QLocale::c().toString(printed, QStringLiteral("dd/MM/yy"));
    const QString title = reportTitle(which, side);
    QList<QVariantList> out;
    for (int r : order) {
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i) {
            QVariant v = at.at(i) >= 0 ? rows.rows.at(r).at(at.at(i)) : QVariant();
            // Makes the quantity numeric whatever type the database returned; null becomes 0.
            if (fields.at(i) == QLatin1String("voucherdetail_quantity"))
                v = v.toDouble();
            row << v;
        }
        QString add = value(r, "product_fakoiEpafhs_Add").toString();
        // Trimming removes the leading space when there is a text but no value.
        if (const QString text = value(r, "product_fakoiEpafhs_AddText").toString(); !text.isEmpty())
            add = (add + u' ' + text).trimmed();
        // These eight values are matched by position with the eight names appended to fields
        // below, so both lists must change together. The title, company and print date repeat on
        // each row.
        row << signedText(value(r, "product_fakoi_sphere")) << signedText(value(r, "product_fakoi_cylinder"))
            << signedText(value(r, "product_fakoiEpafhs_sphere")) << signedText(value(r, "product_fakoiEpafhs_kabylothta")) << add << title
            << companyName << u8("Ημερομηνία Εκτύπωσης: ") + today;
        out << row;
    }
    report::ReportData d;
    d.main = report::ReportTable(fields
                                     + QStringList{QStringLiteral("Sphere_Text"), QStringLiteral("Cylinder_Text"), QStringLiteral("ContactSphere_Text"),
                                                   QStringLiteral("Kabylothta_Text"), QStringLiteral("ContactAdd_Text"), QStringLiteral("Report_Title"),
                                                   QStringLiteral("Company_Title"), QStringLiteral("Printed_Text")},
                                 out);
    report::ReportOptions options;
    options.documentName = title;
    return std::make_unique<report::ReportDocument>(tpl, d, options);
}

} // namespace kovira::docs::orders
