/*
 * Builds the addresses opened from the product card, with an empty QUrl meaning there is nothing
 * to open. Web addresses all pass through webUrl(), which accepts http and https with a host.
 * pictureTarget() reads one product column, fills the picture address with it, and then takes
 * either the web branch or the local file branch.
 */
#include "products/model/EshopCardLinks.h"

#include "database/Database.h"

#include <QDir>
#include <QFileInfo>

namespace kovira::products {

namespace {

// Encodes reserved characters too: "a&b" becomes "a%26b" and cannot begin another parameter.
QString enc(const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

bool isWeb(const QString &address)
{
    const QString a = address.trimmed().toLower();
    return a.startsWith(QLatin1String("http://")) || a.startsWith(QLatin1String("https://"));
}

QUrl webUrl(const QString &address)
{
    if (!isWeb(address))
        return {};
    const QUrl u(address.trimmed(), QUrl::StrictMode);
    return u.isValid() && !u.host().isEmpty() ? u : QUrl();
}

} // namespace

QUrl textsPageUrl(const QString &pageAddress, qint64 productId)
{
    if (pageAddress.trimmed().isEmpty() || productId <= 0)
        return {};
    // The id is appended with no separator, so the address must end where the id belongs: "id="
    // and product 15 give "id=15".
    return webUrl(pageAddress.trimmed() + QString::number(productId));
}

QUrl editPageUrl(const QString &editPageAddress, const EditPageKeys &k)
{
    if (editPageAddress.trimmed().isEmpty())
        return {};
    // Nothing is put before the first key, so the session's address must already end in its "?" or
    // "&".
    QString a = editPageAddress.trimmed() + QStringLiteral("tbl_Name=") + enc(k.table) + QStringLiteral("&tblCaptions_Name=") + enc(k.captionsTable)
        + QStringLiteral("&linkID_Name=") + enc(k.linkIdName) + QStringLiteral("&linkID_Value=") + enc(k.linkIdValue) + QStringLiteral("&fldID_Name=")
        + enc(k.fieldIdName) + QStringLiteral("&lngID_Name=") + enc(k.languageIdName) + QStringLiteral("&lngID_Value=") + enc(k.languageId)
        + QStringLiteral("&fldEdit_Name=") + enc(k.field);
    for (qsizetype i = 0; i < k.extraValues.size(); ++i)
        a += QStringLiteral("&extraValues%1=").arg(i + 1) + enc(k.extraValues[i]);
    return webUrl(a);
}

QUrl specValuePageUrl(const QString &editPageAddress, qint64 specId, qint64 productId)
{
    if (productId <= 0)
        return {};
    // Keys left unset are sent with empty values, and the language stays at its default "1". The
    // product id travels as extraValues2.
    EditPageKeys k;
    k.linkIdValue = QString::number(specId);
    k.fieldIdName = QStringLiteral("spcp_spID");
    k.extraValues = {QStringLiteral("prsp"), QString::number(productId)};
    return editPageUrl(editPageAddress, k);
}

QStringList pictureColumns()
{
    return {QStringLiteral("product_id"), QStringLiteral("product_code"), QStringLiteral("Product_BarCode"), QStringLiteral("Product_SupplierBarCode"),
            QStringLiteral("product_title")};
}

QString fillPictureAddress(const QString &value1, const QString &value)
{
    // Encoding is decided from the address before it is filled: "A/1" enters a web address as
    // "A%2F1" but stays "A/1" in a path.
    QString out = value1.trimmed();
    return out.replace(QStringLiteral("##"), isWeb(out) ? enc(value) : value);
}

PictureTarget pictureTarget(Database &db, qint64 company, qint64 productId, const QString &value1, const QString &value2, const QString &folder)
{
    PictureTarget t;
    // Switched off is not an error, so both url and error stay empty. An empty value2 alone does
    // not switch it off; it ends in the column error below.
    if (value1.trimmed() == u"0" || value2.trimmed() == u"0" || value1.trimmed().isEmpty())
        return t;
    QString column;
    // A column name cannot be bound, so the statement gets the spelling from the fixed list and
    // not the parameter's own text.
    for (const QString &c : pictureColumns())
        if (c.compare(value2.trimmed(), Qt::CaseInsensitive) == 0)
            column = c;
    if (column.isEmpty()) {
        t.error = QStringLiteral("Η παράμετρος EshopProductImages πρέπει να ορίζει μία από τις στήλες: %1.").arg(pictureColumns().join(QStringLiteral(", ")));
        return t;
    }
    const QVariant v = db.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                 {{QStringLiteral("p"), productId}, {QStringLiteral("c"), company}});
    if (!v.isValid() || v.isNull()) {
        t.error = QStringLiteral("Το προϊόν δεν έχει τιμή για τη φωτογραφία του.");
        return t;
    }
    const QString address = fillPictureAddress(value1, v.toString());
    if (isWeb(address)) {
        t.url = webUrl(address);
        if (!t.ok())
            t.error = QStringLiteral("Η διεύθυνση της φωτογραφίας δεν είναι έγκυρη.");
        return t;
    }
    // A local picture: an image file inside the pictures' folder, nothing else.
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
                                    QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("tif"), QStringLiteral("tiff")};
    const QFileInfo file(address);
    // Canonical paths have links and ".." resolved and are empty for a file that does not exist.
    // The "/" added to the root in the comparison keeps a folder "pics2" from passing as "pics".
    const QString root = folder.trimmed().isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    const QString path = file.canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(QDir(root).absolutePath() + u'/') || !images.contains(file.suffix().toLower())) {
        t.error = QStringLiteral("Η φωτογραφία «%1» δεν είναι αρχείο εικόνας του φακέλου φωτογραφιών.").arg(address);
        return t;
    }
    t.url = QUrl::fromLocalFile(path);
    return t;
}

QUrl freeFieldUrl(const QString &content) { return webUrl(content); }

} // namespace kovira::products
