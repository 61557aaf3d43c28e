/*
 * Builds order texts from chosen documents, one group for each supplier or manufacturer, and a
 * mail link for sending them. `load` asks the database for the distinct parties, fetches the
 * details of each and has `tabLines` lay them out as text. `mailLink` takes such lines and an
 * address and puts them into a `mailto:` link. The `By` value selects the procedures and columns
 * and must be the same for the query and the layout, which `load` ensures by passing it on.
 */
#include "documents/model/browser/OrderLists.h"

namespace kovira::docs::orderlists {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }
const QString kTab = QStringLiteral("\t");

QString text(const ResultSet &r, int row, const char *column)
{
    // A column missing from the result gives an empty text, so its label is still printed. The row
    // index is not checked.
    const int c = r.column(QLatin1String(column));
    return c < 0 ? QString() : r.rows.at(row).at(c).toString();
}

// A quantity as the user reads it: the decimals it has, none when whole.
QString quantity(const ResultSet &r, int row)
{
    const int c = r.column(QStringLiteral("VoucherDetail_Quantity"));
    if (c < 0 || r.rows.at(row).at(c).isNull())
        return QString();
    // Three fixed decimals guarantee a point in the text, which stops the removal of zeros: 2.5
    // goes from `2.500` to `2,5`, and 10 goes from `10.000` to `10.` and then `10`, keeping its
    // own zero.
    QString t = QString::number(r.rows.at(row).at(c).toDouble(), 'f', 3);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t.replace(u'.', u',');
}

} // namespace

QString voucherIds(const QString &selectedIdsAsList)
{
    QString t = selectedIdsAsList.trimmed();
    // Only one outer pair of brackets is removed: `(12,15)` becomes `12,15`, and a list without
    // brackets passes unchanged.
    if (t.startsWith(u'(') && t.endsWith(u')'))
        t = t.mid(1, t.size() - 2);
    return t;
}

QStringList tabLines(const ResultSet &details, By by)
{
    QStringList out;
    QString party;
    for (int i = 0; i < details.rowCount(); ++i) {
        const QString name = text(details, i, "Voucher_Customer_name");
        // The first row needs its own test, because an empty customer name would equal the initial
        // `party` and get no heading. Only neighbouring rows are compared, so a customer whose
        // rows are not together gets a heading each time.
        if (i == 0 || name != party) {
            out << u8("Όνομα Πελάτη : ") + name + QString(45, u'-');
            party = name;
        }
        out << u8("Κωδικός Προϊόντος") + kTab + kTab + u':' + kTab + kTab + text(details, i, "Product_Code");
        out << u8("BarCode Προϊόντος") + kTab + kTab + u':' + kTab + kTab + text(details, i, "Product_BarCode");
        out << u8("Τίτλος Προϊόντος") + kTab + kTab + u':' + kTab + kTab + text(details, i, "Product_Title");
        if (by == By::Supplier) {
            out << u8("Κατασκευαστής") + kTab + kTab + u':' + kTab + kTab + text(details, i, "Manufacturer_Name");
            out << u8("Τύπος Κατασκευαστή") + kTab + kTab + u':' + kTab + kTab + text(details, i, "ManufacturerType_Title");
        } else {
            out << u8("Τύπος Κατασκευαστή") + kTab + u':' + kTab + kTab + text(details, i, "ManufacturerType_Title");
        }
        out << u8("Μονάδα Μέτρησης") + kTab + kTab + u':' + kTab + kTab + text(details, i, "Measure_Title");
        out << u8("Ποσότητα Προϊόντος") + kTab + u':' + kTab + kTab + quantity(details, i);
        out << u8("Παραστατικό") + kTab + kTab + u':' + kTab + kTab + text(details, i, "Sxetiko");
        out << QString() << QString(37, u'-') << QString();
    }
    return out;
}

QList<Group> load(Database &db, qint64 userId, const QString &voucherIds, By by)
{
    const bool suppliers = by == By::Supplier;
    const ResultSet list = db.call(suppliers ? QStringLiteral("GetDistinctSuppliersFromVouchers") : QStringLiteral("GetDistinctManufacturersFromVouchers"),
                                   {{QStringLiteral("@User_ID"), userId}, {QStringLiteral("@Voucher_ids"), voucherIds}})
                               .resultSet();
    // The positions hold for the whole list, so they are looked up once. The loop reads them with
    // `at`, which requires these columns to be in the result.
    const int idCol = list.column(suppliers ? QStringLiteral("customer_id") : QStringLiteral("manufacturer_id"));
    const int nameCol = list.column(suppliers ? QStringLiteral("customer_lastname") : QStringLiteral("manufacturer_name"));
    const int mailCol = list.column(suppliers ? QStringLiteral("customer_email") : QStringLiteral("manufacturer_email"));
    QList<Group> out;
    for (const QVariantList &row : list.rows) {
        Group g;
        const QString name = row.at(nameCol).toString();
        // The procedures report a missing party as the literal text `Null`. Such a group gets id
        // 0, which is also what the details call below receives, and has no e-mail address.
        const bool none = name == QLatin1String("Null");
        g.id = none ? 0 : row.at(idCol).toLongLong();
        g.title = none ? u8("Κενός Προμηθευτής") : name;
        g.email = none ? QVariant() : row.at(mailCol);
        // Each party costs one more call: five suppliers make six calls in all.
        const ResultSet details =
            db.call(suppliers ? QStringLiteral("GetSuppliersVouchersDetails") : QStringLiteral("GetManufacturersVouchersDetails"),
                    {{QStringLiteral("@User_ID"), userId},
                     {QStringLiteral("@Voucher_IDs"), voucherIds},
                     {suppliers ? QStringLiteral("@Customer_ID") : QStringLiteral("@Manufacturer_ID"), g.id}})
                .resultSet();
        g.lines = tabLines(details, by);
        out << g;
    }
    return out;
}

QUrl mailLink(const QString &address, const QStringList &lines)
{
    const QString to = address.trimmed();
    // A blank address gives an empty `QUrl`, which callers can recognise with `isEmpty`.
    if (to.isEmpty())
        return {};
    QString body;
    for (const QString &line : lines)
        body += line + QStringLiteral("\r\n");
    // Each part is encoded by itself, so that an `&` or `#` in a product title cannot end the body
    // early. `@` and `,` stay readable in the address, which allows several recipients separated
    // by commas.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(to, "@,") + "?Subject=" + QUrl::toPercentEncoding(u8("Παραγγελία"))
                               + "&Body=" + QUrl::toPercentEncoding(body);
    // The text is already encoded, and `fromEncoded` takes its percent codes as they are.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace kovira::docs::orderlists
