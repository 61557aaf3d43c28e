#pragma once

// The placeholders of an e-mail template: a name between two "#" (#όνομα#) stands for a
// column of the record its EmailTextFields row names (CUSTOMER: the party; VOUCHER: the
// document with its party and the party's job, code, storage and the code's settings in the
// storage's shop, user, salesman, payment and shipment ways, status, state, purpose,
// follow-up memo, its total in Greek and English words and its related document as
// "Sxetiko"). Only columns of the editor's fixed list are read.

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira {
class Database;
struct ResultSet;
}

namespace kovira::crm {

struct MailRecords {
    qint64 customerId = 0;
    qint64 voucherId = 0;
    qint64 wishListId = 0;

    bool any() const { return customerId > 0 || voucherId > 0 || wishListId > 0; }
};

class MailPlaceholders {
public:
    MailPlaceholders(Database &db, qint64 companyId, qint64 userId, MailRecords records);

    // The value of "#name#": "#ERROR: ILLEGAL FIELD#" when not exactly one definition (of
    // a column of the fixed list) matches, empty when the definition's record was not
    // given. A column the record lacks throws DbError.
    QString value(const QString &placeholder);
    // Every closed "#…#" pair of `text` replaced by its value, scanning on after each
    // value; a lone "#" stays. `replaced` is set when any pair was found.
    // The column `field` (of the fixed list) of the record of `type` (CUSTOMER, VOUCHER,
    // ECOM_WISHLIST), empty when that record was not given.
    QString recordValue(const QString &type, const QString &field);
    QString replaceIn(const QString &text, bool *replaced = nullptr);

    // The e-shop's wish-list entry, when one is given (no e-shop connection: nullopt).
    std::function<std::optional<QVariantMap>(qint64 wishListId)> wishList;

    static QString illegalField();
    static QString noEshop();

private:
    QString column(const ResultSet &record, const QString &field, const QString &what) const;
    const ResultSet &customer();
    const ResultSet &voucher();

    Database &m_db;
    qint64 m_company;
    qint64 m_user;
    MailRecords m_records;
    std::optional<QHash<QString, QVariant>> m_wish;
    struct Cache;
    std::shared_ptr<Cache> m_cache;
};

// A value as the program shows it: dates day first, numbers with a decimal comma.
QString mailValueText(const QVariant &v);

} // namespace kovira::crm
