#pragma once

// The lists of the product card's pages without widgets: stock per storage (read-only),
// limits per storage, components and related products of the shown product, each read
// again for another product and written row by row through its procedures.
#include "database/Procedure.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::products {

class ProductChildLists {
public:
    ProductChildLists(Database &db, qint64 companyId, qint64 userId);

    // The question before a delete (Yes → true) and the message after it; ShowMessageBox
    // unless replaced.
    std::function<bool(const QString &question)> confirm;
    std::function<void(const QString &text)> tell;

    static QString deleteQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"); }
    static QString deletedMessage() { return QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία."); }

    void setProduct(qint64 productId);
    qint64 productId() const { return m_product; }

    ResultSet stock() const;
    ResultSet limits() const;
    ResultSet elements() const;
    // Related rows with `ProductSimilar_Relation`: empty for the product's own
    // declarations (listed first), else the code of the product that declared it.
    ResultSet similars() const;
    // A related row is editable here only when the shown product declared it.
    static bool similarEditable(const ResultSet &rows, int row);

    // Stores: the procedure's value (1 stored); the messages of a refusal are told.
    int storeLimit(qint64 limitId, qint64 storageId, const QString &safety, const QString &reorder);
    int storeElement(qint64 elementId, qint64 componentId, const QString &quantity);
    int storeSimilar(qint64 similarId, qint64 otherProductId);
    // Deletes after the question: the procedure's value (0 declined). Only 1 tells the
    // success; any other value shows nothing.
    int deleteLimit(qint64 limitId);
    int deleteElement(qint64 elementId);
    int deleteSimilar(qint64 similarId);

private:
    int deleted(int result);

    Database &m_db;
    qint64 m_company, m_user;
    qint64 m_product = 0;
};

} // namespace kovira::products
