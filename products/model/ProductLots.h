#pragma once

// Batches of a product without widgets: the card's batches-flag rule, the batches editor
// (one product's batches, their store and delete, their quantities per storage) and the
// picker a document line chooses its batch with.
#include "database/Procedure.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::products {

namespace LotTexts {
QString notStored();
QString hasMovements();
QString hasBatches();
QString deleted();
QString keptWithMovements();
QString noRows();
QString noPick();
QString noCode();
} // namespace LotTexts

// What a change of the batches box ends in: the box's state and the messages in order.
struct LotFlagOutcome {
    bool checked = false;
    QStringList messages;
};
// `stored`: a stored product is shown; `wanted`: the state the user clicked the box to.
LotFlagOutcome lotFlagChange(bool stored, bool wanted, qint64 movements, qint64 batches);
struct LotUses {
    qint64 movements = 0, batches = 0;
};
LotUses lotUses(Database &db, qint64 productId);

struct ProductLot {
    qint64 id = 0; // 0: being inserted
    QString code;
    QDate expiry;
    QString info;
    QVariant total; // remaining quantity in the picker's storage; null without movement there
};

using AskBox = std::function<int(const QString &caption, const QString &big, const QString &small, bool yes, bool no, bool cont,
                                 const QString &icon)>;

class ProductLotsEditor {
public:
    ProductLotsEditor(Database &db, qint64 companyId, qint64 userId);
    static QString caption() { return QStringLiteral(" Παρτίδες Προϊόντων"); }

    // ShowMessageBox unless replaced.
    AskBox messageBox;

    // SelectProduct for the product, then its batches. False (nothing loaded) for a
    // product the user's company does not have.
    bool selectProduct(qint64 productId);
    qint64 productId() const { return m_productId; }
    QString productCode() const { return m_code; }
    QString productTitle() const { return m_title; }
    QString categoryTitle() const { return m_category; }

    const QList<ProductLot> &lots() const { return m_lots; }
    void reload();
    // "Νέα Καταχώρηση": a row for a new batch of the loaded product (false without one).
    bool newLot();
    // A typed value of a batch ("code", "expiry", "info"); the row is then being edited.
    void edit(int row, const QString &field, const QVariant &value);
    bool isEditing() const { return m_editingRow >= 0; }
    int editingRow() const { return m_editingRow; }
    // "Αποθήκευση": posts the row being edited or inserted. The procedure's value (1
    // stored; 0 nothing to store).
    int store();
    // "Διαγραφή": the question, DeleteProductLot, its message; the procedure's value
    // (0 declined).
    int deleteLot(int row);
    // Quantities per storage of a batch (the tab "Ποσότητες"): false, leaving `rows`
    // alone, while a batch is being edited or there is none.
    bool quantities(int row, ResultSet *rows) const;

private:
    void show(const QString &big, const QString &icon) const;

    Database &m_db;
    qint64 m_company, m_user;
    qint64 m_productId = 0;
    QString m_code, m_title, m_category;
    QList<ProductLot> m_lots;
    int m_editingRow = -1;
};

// The picker's shared product and pick, which outlive each dialog.
namespace LotPick {
void Set_Product_id(qint64 id);
qint64 Get_Product_id();
void Set_ProductLot_id(qint64 id);
qint64 Get_ProductLot_id();
} // namespace LotPick

// The picker's lists: the product's batches with their remaining quantity in `storageId`,
// and every batch's quantities per visible storage.
struct LotPickLists {
    QList<ProductLot> lots;
    ResultSet quantities;
};
LotPickLists lotPickLists(Database &db, qint64 userId, qint64 productId, qint64 storageId);

} // namespace kovira::products
