/*
 * Turns "#…#" placeholders into text taken from database records. replaceIn finds the pairs, value
 * looks each one up in EmailTextFields for a record type and a column, recordValue picks the
 * record, and column reads the cell, which mailValueText formats. The party and the document are
 * read at first use and then kept, so one object goes on showing them as they were at that moment.
 * Undefined fields and a missing e-shop answer come back as marker texts, while a column absent
 * from a record throws.
 */
#include "crm/model/MailPlaceholders.h"

#include "database/Database.h"
#include "database/Dialect.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "documents/procedures/print/NumToWords.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "reference/procedures/tables/TableRules.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <memory>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// An empty optional means not read yet. A result without rows counts as read, so a record that is
// not found is not queried again. The cache is held by a shared pointer, so copies of a
// MailPlaceholders share what one of them has read.
struct MailPlaceholders::Cache {
    std::optional<ResultSet> customer;
    std::optional<ResultSet> voucher;
};

MailPlaceholders::MailPlaceholders(Database &db, qint64 companyId, qint64 userId, MailRecords records)
    : m_db(db), m_company(companyId), m_user(userId), m_records(records), m_cache(std::make_shared<Cache>())
{
}

// Both markers contain "#" themselves; replaceIn goes on after the inserted text, so they are not
// taken for placeholders.
QString MailPlaceholders::illegalField() { return s("#ERROR: ILLEGAL FIELD#"); }
QString MailPlaceholders::noEshop() { return s("#ERROR: CANNOT CONNECT TO ECOM DATABASE#"); }

QString mailValueText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(s("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        // Midnight stands for a date without a time: 5 March 2024 at 00:00 gives 05/03/2024, at
        // 14:30 it gives 05/03/2024 14:30.
        return d.time() == QTime(0, 0) ? d.date().toString(s("dd/MM/yyyy")) : d.toString(s("dd/MM/yyyy hh:mm"));
    }
    case QMetaType::Double:
    // The shortest form adds no padding zeros: 1234.5 becomes 1.234,5.
    case QMetaType::Float: return QLocale(QLocale::Greek, QLocale::Greece).toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QString: {
        // An engine that keeps dates as text gives them in ISO form.
        static const QRegularExpression iso(s("^(\\d{4}-\\d{2}-\\d{2})(?:[T ](\\d{2}:\\d{2})(?::\\d{2}(?:\\.\\d+)?)?)?$"));
        const QString text = v.toString();
        // "2024-03-05T14:30:10.5" gives the date and "14:30", the seconds being dropped, and so
        // reads 05/03/2024 14:30, the same as a real date-time value.
        if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch()) {
            const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
            // Text such as 2024-13-40 fits the pattern but is no date, so it is returned
            // unchanged.
            if (d.isValid()) {
                const QString time = m.captured(2);
                return time.isEmpty() || time == QLatin1String("00:00") ? d.toString(s("dd/MM/yyyy")) : d.toString(s("dd/MM/yyyy ")) + time;
            }
        }
        return text;
    }
    default: return v.toString();
    }
}

const ResultSet &MailPlaceholders::customer()
{
    if (!m_cache->customer) {
        // The party's own side: the lookup reads customers or suppliers.
        const int type = m_db.scalar(s("SELECT Customer_CustomerType FROM Customers WHERE Customer_id = :k AND Customer_Company_ID = :c"),
                                     {{s("k"), m_records.customerId}, {s("c"), m_company}})
                             .toInt();
        const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_company, .User_ID = m_user, .Customer_ID = m_records.customerId,
                                                         .Customer_Type = type == 2 ? 2 : 1, .Customer_SearchString = QString(), .Search_Type = 0, .Page_Offset = 0,
                                                         .Page_Size = 0});
        // Without a result set an empty one is kept, and column then answers with empty text.
        m_cache->customer = r.resultSets.isEmpty() ? ResultSet{} : r.resultSets.first();
    }
    return *m_cache->customer;
}

const ResultSet &MailPlaceholders::voucher()
{
    if (!m_cache->voucher) {
        // The document with its related records; the first of two same-named columns is read.
        const Dialect &d = m_db.dialect();
        // This SQL expression fills the Sxetiko column below: shortcut INV and number 12 give
        // INV-12. The query uses it when the related document is found in the same company, shows
        // "**" for the id -999 and leaves the column empty otherwise.
        const QString related = d.concat({s("COALESCE(sxc.vouchercode_shortcut, '')"), s("'-'"), s("COALESCE(%1, '')").arg(d.castText(s("sx.voucher_number")))});
        // Left joins keep the document's row when a related record is missing; its columns are
        // then null and read as empty text.
        QSqlQuery &q = m_db.exec(s("SELECT v.*, c.*, vc.*, u.Security_User_active, u.Security_User_firstname, u.Security_User_lastname,"
                                   " u.Security_User_username, u.Security_User_address, u.Security_User_phone1, u.Security_User_cellphone,"
                                   " u.Security_User_email, u.Security_User_fax, u.Security_User_city, u.Security_User_zipcode, u.Security_User_district,"
                                   " u.Security_User_info, sm.*, pw.*, sw.*, st.*, wm.*, co.*, j.job_title, sto.storage_title, sto.storage_info, vcs.*,"
                                   " vs.VoucherStatus_Title, vm.VoucherMore_Voucher_StaticID, vm.VoucherMore_Memo, vm.VoucherMore_ShipmentNumber,"
                                   " CASE WHEN v.Voucher_sxetiko_id = -999 THEN '**' WHEN sx.Voucher_id IS NULL THEN '' ELSE %1 END AS Sxetiko"
                                   " FROM Vouchers v"
                                   " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                   " LEFT JOIN Jobs j ON j.job_id = c.Customer_job_id"
                                   " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                   " LEFT JOIN ShopsStorages sto ON sto.storage_ID = v.voucher_shopstorage_id"
                                   " LEFT JOIN VouchersCodesShops vcs ON vcs.VoucherCodeShop_VoucherCode_id = v.voucher_vouchercode_id"
                                   "  AND vcs.VoucherCodeShop_Shop_id = sto.storage_shop_id"
                                   " LEFT JOIN Security_Users u ON u.Security_User_id = v.voucher_User_ID"
                                   " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
                                   " LEFT JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
                                   " LEFT JOIN ShipmentWays sw ON sw.shipmentway_id = v.voucher_shipmentway_id"
                                   " LEFT JOIN VouchersStatus vs ON vs.VoucherStatus_id = v.voucher_VoucherStatus_id"
                                   " LEFT JOIN VouchersStates st ON st.VoucherState_id = v.voucher_voucherstate_id"
                                   " LEFT JOIN WhyMoves wm ON wm.Whymove_ID = v.voucher_whymove_id"
                                   " LEFT JOIN Countries co ON co.country_id = c.Customer_Country_id"
                                   " LEFT JOIN VouchersMores vm ON vm.VoucherMore_Voucher_StaticID = v.Voucher_StaticID"
                                   " LEFT JOIN Vouchers sx ON sx.Voucher_id = v.Voucher_sxetiko_id AND sx.Voucher_Company_ID = :c2"
                                   " LEFT JOIN VouchersCodes sxc ON sxc.vouchercode_id = sx.voucher_vouchercode_id"
                                   " WHERE v.Voucher_id = :v AND v.Voucher_Company_ID = :c")
                                     .arg(related),
                                 {{s("v"), m_records.voucherId}, {s("c"), m_company}, {s("c2"), m_company}});
        ResultSet r = ResultSet::fromQuery(q);
        q.finish();
        // The total written out, in Greek and in English.
        const int total = r.column(s("voucher_totalvalue"));
        r.columns << s("Voucher_TotalInWordsGR") << s("Voucher_TotalInWordsEN");
        // Each row gets its two values in the order of the two column names just added, since
        // cells are found by position. A missing total column or a null total gives empty words.
        for (QVariantList &row : r.rows) {
            const QVariant value = total >= 0 ? row.value(total) : QVariant();
            row << (value.isNull() ? QString() : fnNum_ToWords(value, 1)) << (value.isNull() ? QString() : fnNum_ToWords(value, 2));
        }
        m_cache->voucher = r;
    }
    return *m_cache->voucher;
}

// Reads one cell of the first row. The test for rows comes first, so a record that was not found
// gives empty text even for an unknown column; with a row present, an unknown column throws. The
// what argument serves the error message alone.
QString MailPlaceholders::column(const ResultSet &record, const QString &field, const QString &what) const
{
    if (record.rowCount() == 0)
        return {};
    const int i = record.column(field);
    if (i < 0)
        throw DbError(DbError::Kind::Statement, s("Το πεδίο «%1» δεν υπάρχει στα στοιχεία %2.").arg(field, what));
    return mailValueText(record.rows.first().value(i));
}

// The placeholder is compared with its two "#" still on, so a title in EmailTextFields must carry
// them as well.
QString MailPlaceholders::value(const QString &placeholder)
{
    // Compared without regard to case (or accents), as the database compares text.
    QSqlQuery &q = m_db.exec(s("SELECT EmailTextField_Type, EmailTextField_DataField FROM EmailTextFields WHERE %1 = %2")
                                 .arg(m_db.dialect().fold(s("EmailTextField_Title")), m_db.dialect().fold(s(":t"))),
                             {{s("t"), placeholder}});
    QString type, field;
    // Matches are counted because folding can make two titles equal; with two definitions the
    // choice would be arbitrary, so the result is the illegal-field marker.
    int found = 0;
    while (q.next()) {
        ++found;
        type = q.value(0).toString().trimmed();
        field = q.value(1).toString().trimmed();
    }
    q.finish();
    // Only a column of the editor's list reaches a record.
    if (found != 1 || !tables::emailFieldProblem(field).isEmpty())
        return illegalField();
    return recordValue(type, field);
}

// The type must match in upper case, and the record's id must be above 0; otherwise the answer is
// empty text, not an error.
QString MailPlaceholders::recordValue(const QString &type, const QString &field)
{
    if (type == QLatin1String("CUSTOMER") && m_records.customerId > 0)
        return column(customer(), field, s("του συναλλασσόμενου"));
    if (type == QLatin1String("VOUCHER") && m_records.voucherId > 0)
        return column(voucher(), field, s("του παραστατικού"));
    if (type == QLatin1String("ECOM_WISHLIST") && m_records.wishListId > 0) {
        if (!m_wish) {
            // No callback and no entry are treated alike. Nothing is stored then, so the next
            // wish-list placeholder asks again; a found entry is kept in m_wish.
            const std::optional<QVariantMap> entry = wishList ? wishList(m_records.wishListId) : std::nullopt;
            if (!entry)
                return noEshop();
            // Keys are lowered here and the field is lowered at each lookup, so the case of the
            // e-shop's names does not matter.
            QHash<QString, QVariant> byName;
            for (auto it = entry->cbegin(); it != entry->cend(); ++it)
                byName.insert(it.key().toLower(), it.value());
            m_wish = byName;
        }
        if (!m_wish->contains(field.toLower()))
            throw DbError(DbError::Kind::Statement, s("Το πεδίο «%1» δεν υπάρχει στα στοιχεία της λίστας επιθυμιών.").arg(field));
        return mailValueText(m_wish->value(field.toLower()));
    }
    return {};
}

// Works on a copy of the text, from left to right. With "Bob" for #a#, "Hi #a#, #b" has its pair
// at 3 and 5 and becomes "Hi Bob, #b"; the search goes on at 6, finds "#" at 8 with no partner,
// and stops.
QString MailPlaceholders::replaceIn(const QString &text, bool *replaced)
{
    QString out = text;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = out.indexOf(u'#', from);
        if (open < 0)
            break;
        const qsizetype close = out.indexOf(u'#', open + 1);
        if (close < 0)
            break; // a lone "#" stays
        // The flag is only ever set to true, so the caller must start it at false; it is set
        // before the lookup, which can throw.
        if (replaced)
            *replaced = true;
        const QString v = value(out.mid(open, close - open + 1));
        out.replace(open, close - open + 1, v);
        from = open + v.size();
    }
    return out;
}

} // namespace kovira::crm
