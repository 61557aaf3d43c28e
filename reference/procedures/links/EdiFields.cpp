/*
 * Holds the catalogue of fields an EDI text export can contain and turns database values into
 * their text form. A caller finds a field by key with ediField, selects its column expression, and
 * passes the value read to ediValue, which formats it by the field's format. ediFileName builds a
 * file name from a document's shortcut and number.
 */
#include "reference/procedures/links/EdiFields.h"

#include "core/types/Money.h"

#include <QDate>
#include <QDateTime>

namespace kovira::edi {

namespace {

// Decodes as UTF-8 because the captions below are Greek.
QString s(const char *text) { return QString::fromUtf8(text); }

// Accepts a date, a date-time or text; whatever cannot be read gives an invalid QDate, which later
// prints as an empty string.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Only the first ten characters count, so "2024-03-05 10:20:00" is read as 2024-03-05.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// Built on the first call and kept until the program ends, so pointers into the list stay valid.
// The column expressions carry the aliases v, vc, c, cm, d and p, which the query using them has
// to define. The line number has an empty expression because its value comes from a counter, not a
// column.
const QList<EdiField> &ediFields()
{
    static const QList<EdiField> fields = {
        {s("voucher_number"), s("Αριθμός παραστατικού"), s("v.voucher_number"), EdiFormat::Integer},
        {s("voucher_date"), s("Ημερομηνία (ηη/μμ/εεεε)"), s("v.voucher_date"), EdiFormat::DateDMY},
        {s("voucher_date_ymd"), s("Ημερομηνία (εεεεμμηη)"), s("v.voucher_date"), EdiFormat::DateYMD},
        {s("vouchercode_shortcut"), s("Συντόμευση παραστατικού"), s("vc.vouchercode_shortcut"), EdiFormat::Text},
        {s("vouchercode_description"), s("Περιγραφή παραστατικού"), s("vc.vouchercode_description"), EdiFormat::Text},
        {s("voucher_customer_code"), s("Κωδικός πελάτη"), s("v.voucher_customer_code"), EdiFormat::Text},
        {s("voucher_customer_name"), s("Επωνυμία πελάτη"), s("v.voucher_customer_name"), EdiFormat::Text},
        {s("voucher_customer_address"), s("Διεύθυνση πελάτη"), s("v.voucher_customer_address"), EdiFormat::Text},
        {s("voucher_customer_city"), s("Πόλη πελάτη"), s("v.voucher_customer_city"), EdiFormat::Text},
        {s("voucher_customer_zipcode"), s("Τ.Κ. πελάτη"), s("v.voucher_customer_zipcode"), EdiFormat::Text},
        {s("customer_afm"), s("Α.Φ.Μ. πελάτη"), s("c.Customer_AFM"), EdiFormat::Text},
        {s("company_afm"), s("Α.Φ.Μ. εταιρίας"), s("cm.company_afm"), EdiFormat::Text},
        {s("voucher_netvalue"), s("Καθαρή αξία παραστατικού"), s("v.voucher_netvalue"), EdiFormat::Amount},
        {s("voucher_vatvalue"), s("Φ.Π.Α. παραστατικού"), s("v.voucher_vatvalue"), EdiFormat::Amount},
        {s("voucher_totalvalue"), s("Σύνολο παραστατικού"), s("v.voucher_totalvalue"), EdiFormat::Amount},
        {s("line_number"), s("Α/Α γραμμής"), QString(), EdiFormat::LineNumber},
        {s("voucherdetail_productcode"), s("Κωδικός είδους"), s("d.voucherdetail_productcode"), EdiFormat::Text},
        {s("voucherdetail_productdescription"), s("Περιγραφή είδους"), s("d.voucherdetail_productdescription"), EdiFormat::Text},
        {s("product_barcode"), s("Barcode είδους"), s("p.Product_BarCode"), EdiFormat::Text},
        {s("voucherdetail_quantity"), s("Ποσότητα"), s("d.voucherdetail_quantity"), EdiFormat::Quantity},
        {s("voucherdetail_productprice"), s("Τιμή μονάδας"), s("d.voucherdetail_productprice"), EdiFormat::Amount},
        {s("voucherdetail_discountpercentage"), s("Έκπτωση %"), s("d.voucherdetail_discountpercentage"), EdiFormat::Amount},
        {s("voucherdetail_netvalue"), s("Καθαρή αξία γραμμής"), s("d.voucherdetail_netvalue"), EdiFormat::Amount},
        {s("voucherdetail_vatstate_percentage"), s("Συντελεστής Φ.Π.Α."), s("d.voucherdetail_vatstate_percentage"), EdiFormat::Amount},
        {s("voucherdetail_vatvalue"), s("Φ.Π.Α. γραμμής"), s("d.voucherdetail_VatValue"), EdiFormat::Amount},
        {s("voucherdetail_finalprice"), s("Σύνολο γραμμής"), s("d.voucherdetail_finalPrice"), EdiFormat::Amount},
    };
    return fields;
}

// Ignores case and surrounding spaces, so " Voucher_Date " finds `voucher_date`. Returns null for
// an unknown key; the pointer belongs to the static list and must not be deleted.
const EdiField *ediField(const QString &key)
{
    for (const EdiField &f : ediFields())
        if (f.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Null gives an empty text in every format except LineNumber, which ignores `value` and prints
// `lineNumber`.
QString ediValue(const EdiField &field, const QVariant &value, int lineNumber)
{
    switch (field.format) {
    case EdiFormat::LineNumber:
        return QString::number(lineNumber);
    case EdiFormat::Integer:
        return value.isNull() ? QString() : QString::number(value.toLongLong());
    case EdiFormat::Amount:
        return value.isNull() ? QString() : Money::fromVariant(value).toString(2);
    case EdiFormat::Quantity:
        return value.isNull() ? QString() : Money::fromVariant(value).toString(3);
    case EdiFormat::DateDMY:
        // 5 March 2024 becomes 05/03/2024 here and 20240305 in the YMD case.
        return dateOf(value).toString(QStringLiteral("dd/MM/yyyy"));
    case EdiFormat::DateYMD:
        return dateOf(value).toString(QStringLiteral("yyyyMMdd"));
    case EdiFormat::Text:
        break;
    }
    return value.isNull() ? QString() : value.toString();
}

QString ediFileName(const QString &shortcut, const QVariant &number)
{
    // A null number leaves the part after the underscore empty, so "INV" gives "INV_.txt".
    QString name = shortcut.trimmed() + u'_' + (number.isNull() ? QString() : QString::number(number.toLongLong()));
    // Letters of any script survive, Greek included; everything else becomes an underscore, so
    // "A/B" with number 12 gives "A_B_12.txt". The extension is added afterwards, or its dot would
    // be replaced too.
    for (QChar &c : name)
        if (!c.isLetterOrNumber())
            c = u'_';
    return name + QStringLiteral(".txt");
}

} // namespace kovira::edi
