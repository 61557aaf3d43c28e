#pragma once

// The web pages and the picture the product card's e-shop tab opens. Values put into an
// address are percent-encoded; the picture's parameter names a product column from a fixed
// list (never a statement), and only web addresses or image files inside the pictures'
// folder open.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kovira {
class Database;
}

namespace kovira::products {

// The web shop's edit page of one per-language text of a shop table's row: the session's
// edit page address followed by these keys, each value percent-encoded. The one builder
// of such addresses for the card and the shop's editors.
struct EditPageKeys {
    QString table;          // tbl_Name
    QString captionsTable;  // tblCaptions_Name
    QString linkIdName;     // linkID_Name
    QString linkIdValue;    // linkID_Value
    QString fieldIdName;    // fldID_Name
    QString languageIdName; // lngID_Name
    QString languageId = QStringLiteral("1"); // lngID_Value
    QString field;          // fldEdit_Name
    QStringList extraValues; // extraValues1, extraValues2 …
};
// Empty without an address or when the result is not a web address.
QUrl editPageUrl(const QString &editPageAddress, const EditPageKeys &keys);

// The product's texts page: the parameter's address followed by the product id.
QUrl textsPageUrl(const QString &pageAddress, qint64 productId);
// One specification's value page on the session's edit page address.
QUrl specValuePageUrl(const QString &editPageAddress, qint64 specId, qint64 productId);

// The columns a picture address may take its "##" from.
QStringList pictureColumns();

// Where the picture of a product is, from the parameter's two values: `value1` an address
// or a path containing "##", `value2` the column whose value fills it. `folder` is where
// picture files may be; a path elsewhere, or not a picture, opens nothing.
struct PictureTarget {
    QUrl url;      // a web address, or a local file
    QString error; // why nothing opens; empty with an empty url: the parameter is off ("0")
    bool ok() const { return url.isValid() && !url.isEmpty(); }
};
PictureTarget pictureTarget(Database &db, qint64 company, qint64 productId, const QString &value1, const QString &value2, const QString &folder);
// The address with every "##" replaced by the value (percent-encoded for a web address).
QString fillPictureAddress(const QString &value1, const QString &value);

// A free field's content as a web address; empty when it is not an http(s) address.
QUrl freeFieldUrl(const QString &content);

} // namespace kovira::products
