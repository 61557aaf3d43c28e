#pragma once

// One product's specification values in the web shop, one page per shop language, and the
// values a specification already has (the picker on F2). Values are written straight into
// the shop's database; after each row written the shop is told which row changed and what
// it held before.
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace kovira {
class Database;
}

namespace kovira::eshop {

namespace texts {
inline const QString SpecsNoProduct = QStringLiteral("Δεν έχετε επιλέξει προϊόν ενεργό στο eshop/b2b.");
inline const QString SpecsUnsynced = QStringLiteral("Το προϊόν δεν έχει συγχρονιστεί με το eshop,\nΕκτελέστε Συγχρονισμό Προϊόντων.");
inline const QString SpecsNoValueChosen = QStringLiteral("Δεν επιλέξατε χαρακτηριστικό.");
} // namespace texts

struct SpecValueRow {
    qint64 id = 0; // prspcpID
    QString code;  // spCode
    QString value; // prspcpValue, as stored (an empty value is empty text)
    qint64 language = 0;
    qint64 spec = 0;
};

struct SpecPage {
    qint64 language = 0;
    QString title;
    QList<SpecValueRow> rows;
};

// What the shop was told for one written row.
struct SpecValueWritten {
    qint64 id = 0;
    QString old;
    bool operator==(const SpecValueWritten &o) const { return id == o.id && old == o.old; }
};

struct DistinctValue {
    int rowId = 0;
    QString value;
};

class ProductSpecValues {
public:
    explicit ProductSpecValues(Database &shop) : m_shop(shop) {}

    enum class Refresh { NoProduct, Unsynced, Done };
    // The pages built again from the shop's languages, in their order; edits not stored are
    // dropped. Unsynced: the page of the language the shop refused is the last one, empty.
    Refresh refresh(qint64 product);
    const QList<SpecPage> &pages() const { return m_pages; }

    // A value typed in a row (kept until store()); the value before the first edit is kept.
    void setValue(int page, int row, const QString &value);
    bool pending() const { return !m_pending.isEmpty(); }
    // Every edited row written, each followed by the shop's fix with the row's value
    // before the edit; the rows as told, in the order edited.
    QList<SpecValueWritten> store();

private:
    struct Pending {
        int page = 0, row = 0;
        QString old;
    };
    Database &m_shop;
    QList<SpecPage> m_pages;
    QList<Pending> m_pending;
};

// The product's code, title, manufacturer, manufacturer type and category title, as the
// values form shows them; empty when it is not a product of `company`.
QStringList specProductHeader(Database &main, qint64 company, qint64 product);

// The categories a specification may be attached to (ctID, ctTitle), in the tree's order.
QList<std::pair<qint64, QString>> specCategories(Database &main);

// The distinct values a specification has in one language, numbered in their order.
QList<DistinctValue> distinctSpecValues(Database &shop, qint64 language, qint64 spec);

} // namespace kovira::eshop
