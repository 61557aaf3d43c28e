/*
 * Resolves scanned text to a product, stores the wanted pieces as rows of Barcodes for the
 * session's user, and lists or deletes that user's rows. The list lives in the database, not in
 * the class, so counts and listings are read afresh on each call. A scan passes through lookup,
 * optional quantity question and insertion, and its result carries the label and colour to show.
 * The free functions at the end serve searches and return ids without storing anything.
 */
#include "documents/model/imports/BarcodeLists.h"

#include "core/model/session/Session.h"
#include "core/model/util/Sound.h"
#include "database/Database.h"
#include "documents/procedures/imports/LineImports.h"
#include "stock/procedures/StockCount.h"

#include <QRegularExpression>
#include <QSet>

namespace kovira::docs {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

BarcodeList::BarcodeList(Database &db, const Session &session) : m_db(db), m_session(session) {}

QString BarcodeList::caption(const QString &userName, int userId)
{
    return QStringLiteral(" Barcodes Χρήστη") + QStringLiteral("  [") + userName + QStringLiteral("]  -  ") + u'[' + QString::number(userId) + u']';
}

BarcodeScanResult BarcodeList::scan(const QString &text, Search search, QuantityChoice choice)
{
    BarcodeScanResult out;
    if (text.isEmpty())
        return out;
    // The local reference hides the member of the same name, so a caller's own Sound is used when
    // set and the system one otherwise.
    Sound &sound = this->sound ? *this->sound : Sound::system();
    out.product = proc::SelectProduct_idUsingBarcode(m_db, {.Company_id = m_session.Company_ID,
                                                            .User_ID = m_session.User_ID,
                                                            .Product_SearchString = text,
                                                            .type = search == MainBarcodeOnly ? 1 : 0})
                      .returnValue;
    if (out.product == 0) {
        out.label = u8("ΔΕΝ ΥΠΑΡΧΕΙ");
        out.colour = QStringLiteral("red");
        sound.play(QStringLiteral("Close"));
        return out;
    }
    // Any negative answer means several products match; it is folded to -1 so that callers can
    // test one value. Nothing is stored, since the product is undecided.
    if (out.product < 0) {
        out.product = -1;
        out.label = u8("ΠΑΡΑΠΑΝΩ ΑΠΟ 1");
        out.colour = QStringLiteral("yellow");
        sound.play(QStringLiteral("APPGPFAULT"));
        return out;
    }
    int pieces = 1;
    if (choice == AskQuantity) {
        static const QRegularExpression whole(QStringLiteral("^\\s*[-+]?\\d{1,9}\\s*$"));
        // Starts at 0 so that Cancel, or a missing askQuantity handler, leaves nothing to store.
        pieces = 0;
        while (askQuantity) {
            const std::optional<QString> typed = askQuantity();
            if (!typed) // Cancel: the scan stores nothing
                break;
            // At most nine digits are accepted, so the largest number, 999999999, still fits an
            // int. Zero and negative numbers also end the question, but the test below then stores
            // nothing.
            if (whole.match(*typed).hasMatch()) {
                pieces = typed->trimmed().toInt();
                break;
            }
        }
    }
    if (pieces > 0) {
        // The stored figure is the growth of the user's row count across the insertion, not the
        // number of pieces asked for.
        const int before = count();
        proc::InsertBarcodes(m_db, {.User_ID = m_session.User_ID, .Product_id = out.product, .Quantity = pieces});
        out.stored = count() - before;
    }
    // The label tells that the product was found, so it stays green even when the quantity
    // question was cancelled.
    out.label = u8("ΥΠΑΡΧΕΙ");
    out.colour = QStringLiteral("green");
    return out;
}

int BarcodeList::count() const
{
    return int(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcodes WHERE Barcode_User_id = :u"), {{QStringLiteral("u"), m_session.User_ID}}).toLongLong());
}

QSqlQuery &BarcodeList::latest(int records)
{
    // The query is returned open and its rows are not copied. Descending ids put the newest rows
    // first, and a negative limit is raised to 0.
    return m_db.exec(QStringLiteral("SELECT b.Barcode_id, b.Barcode_user_id, p.Product_code, b.Barcode_used, p.Product_Barcode, b.Barcode_Product_id"
                                    " FROM Barcodes b LEFT JOIN Products p ON p.product_id = b.Barcode_Product_id WHERE b.Barcode_User_id = :u"
                                    " ORDER BY b.Barcode_id DESC")
                         + m_db.dialect().limit(std::max(0, records)),
                     {{QStringLiteral("u"), m_session.User_ID}});
}

QSqlQuery &BarcodeList::problems()
{
    // The left join keeps a row whose product no longer exists; its code and barcode are then
    // NULL.
    return m_db.exec(QStringLiteral("SELECT b.Barcode_id, u.Security_User_UserName, p.Product_code, b.Barcode_used, p.Product_Barcode, b.Barcode_Product_id"
                                    " FROM Barcodes b JOIN Security_Users u ON u.Security_User_id = b.Barcode_User_id"
                                    " LEFT JOIN Products p ON p.product_id = b.Barcode_Product_id WHERE b.Barcode_User_id = :u AND b.Barcode_Used = 0"
                                    " ORDER BY u.Security_User_UserName, p.Product_code, b.Barcode_id"),
                     {{QStringLiteral("u"), m_session.User_ID}});
}

int BarcodeList::deleteOne(qint64 barcodeId)
{
    // Type 1 deletes the one row named by the id, while clear() passes type 0 with id 0 to empty
    // the user's list.
    return proc::Delete_Barcodes(m_db, {.User_ID = m_session.User_ID, .Barcode_id = barcodeId, .Type = 1}).returnValue;
}

int BarcodeList::clear() { return proc::Delete_Barcodes(m_db, {.User_ID = m_session.User_ID, .Barcode_id = 0, .Type = 0}).returnValue; }

QString barCodeAddZeroRemoveLast(const QString &text, const QString &setting)
{
    if (setting.trimmed() != QLatin1String("1") || text.isEmpty())
        return text;
    // The length stays the same, so a text of one character becomes "0".
    return u'0' + text.left(text.size() - 1);
}

QList<qint64> customersByBarcode(Database &db, qint64 company, const QString &text)
{
    QList<qint64> ids;
    // Blank text returns before the query; otherwise it would match customers whose barcode is
    // stored as an empty string.
    if (text.trimmed().isEmpty())
        return ids;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Customer_id FROM Customers WHERE kfold(Customer_BarCode) = kfold(:t) AND Customer_Company_ID = :c"
                                          " ORDER BY Customer_id"),
                           {{QStringLiteral("t"), text.trimmed()}, {QStringLiteral("c"), company}});
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QList<qint64> productsByBarcode(Database &db, qint64 company, const QString &text)
{
    QList<qint64> ids;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return ids;
    // One equality per barcode column, each served by its (company, column) index.
    static const QStringList columns{QStringLiteral("Product_BarCode"),          QStringLiteral("Product_SupplierBarCode"),
                                     QStringLiteral("Product_SupplierBarCode1"), QStringLiteral("Product_SupplierBarCode2"),
                                     QStringLiteral("Product_SupplierBarCode3"), QStringLiteral("Product_SupplierBarCode4")};
    QStringList parts;
    Binds b;
    for (int i = 0; i < columns.size(); ++i) {
        // Each part gets placeholders of its own, c0 and t0 up to c5 and t5, bound to the same two
        // values. The column names come from the fixed list above, while the scanned text is
        // bound.
        parts << QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c%1 AND %2 = :t%1").arg(i).arg(columns.at(i));
        b.add(QStringLiteral("c%1").arg(i), company);
        b.add(QStringLiteral("t%1").arg(i), t);
    }
    // UNION drops a product found through several of its barcodes, and ORDER BY 1 sorts the
    // combined result by id.
    QSqlQuery &q = db.exec(parts.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY 1"), b);
    QSet<qint64> seen;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

} // namespace kovira::docs
