#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::products {

// The checks the card runs before it posts a product (store steps 4 to 11), in their
// fixed order. Each refusal has its own large and small line; the first refusal stops.
class ProductStoreChecks {
public:
    enum class Step {
        EmptyCode,
        NoCategory,
        NoMeasure,
        RebuildDescriptions, // not a check: the descriptions are rebuilt when the parameters ask for it
        NoDescription,
        SameCode,
        SameBarcode,
        SameProduct, // a question: the user may go on
    };

    struct Message {
        QString big;
        QString small;
    };

    // What the checks read of the card.
    struct Input {
        bool isNew = false;
        qint64 productId = 0; // 0 for a new product
        QString oldCode;
        QString oldBarCode;
        std::function<QVariant(const QString &column)> value; // the row as edited
    };

    static QString caption() { return QStringLiteral(" Έλεγχος στοιχείων προϊόντος"); }
    static QList<Step> order();
    // The message of a refusal (or of the question of SameProduct).
    static Message message(Step step);

    ProductStoreChecks(Database &db, qint64 companyId) : m_db(db), m_company(companyId) {}

    // Runs the steps in order. `rebuild` runs at RebuildDescriptions; `goOnWithSame` is
    // asked at SameProduct and true lets the store go on. Returns the step that stopped
    // the store, or nullopt when the row may be posted.
    std::optional<Step> run(const Input &input, const std::function<void()> &rebuild,
                            const std::function<bool()> &goOnWithSame) const;

    // Other products of the company with the code / barcode (equality, so "%" and "_"
    // are plain characters; an empty barcode matches a missing one).
    qint64 countSameCode(const QString &code, qint64 exceptId) const;
    // Products of the company with the same description and, where the new product has
    // them, the same category, manufacturer, manufacturer line and supplier.
    qint64 countSameProduct(const Input &input) const;

private:
    Database &m_db;
    qint64 m_company;
};

} // namespace kovira::products
