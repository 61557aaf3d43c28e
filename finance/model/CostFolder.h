#pragma once

#include "core/model/grid/GridModel.h"
#include "finance/procedures/CostFolderRules.h"

#include <QDate>
#include <QDateTime>

namespace kovira {
class Database;
}

namespace kovira::finance {

// The two grids of the folder window, in their columns' order.
enum PurchaseColumn { PurchaseId, PurchaseFolderId, PurchaseStaticId, PurchaseDate, PurchaseParastatiko, PurchaseSupplier, PurchaseNet, PurchaseCurrencyNet };
enum ExpenseColumn { ExpenseId, ExpenseFolderId, ExpenseTitle, ExpenseDate, ExpenseCategory, ExpenseNet, ExpenseVat };

// One import cost folder as its window holds it: the header, the purchase and expense
// rows, the sums and the factor; store, delete, close and cancel each one procedure call.
class CostFolder {
public:
    CostFolder(Database &db, qint64 userId, qint64 companyId, QString scratchKey = QString());

    GridTableModel *purchases() { return &m_purchases; }
    GridTableModel *expenses() { return &m_expenses; }

    // 0 (or less) prepares a new folder with `storage` and today; throws DbError.
    void load(qint64 folderId, qint64 defaultStorage = 0);
    qint64 id() const { return m_id; }
    bool isNew() const { return m_id <= 0; }

    qint64 voucherCodeId = 0;
    qint64 storageId = 0;
    QDate date;
    QString title;
    qint64 accountId = 0;
    qint64 closeAccountId = 0;
    QDate closeDate;
    qint64 number = 0;
    QDateTime realDate;
    qint64 userId = 0;
    bool closed = false;
    qint64 costStaticId = 0;
    QString costDocument; // the cost document's code shortcut "-" number

    // Every account of the chart by code, and the expense categories: (id, text).
    QList<QPair<QVariant, QString>> accounts() const;
    QList<QPair<QVariant, QString>> categories() const;

    // The number a new folder of the code receives (its counter; 0 when empty).
    qint64 nextNumber(qint64 codeId) const;

    // Puts a picked document into a purchase row (its values as they are now); false when
    // the document is not the company's.
    bool pickDocument(int row, qint64 voucherId);
    // Ensures each grid ends with one empty row.
    void keepOneEmptyRow();

    // Drops the incomplete rows of both grids and sums the rest; no factor (an empty
    // text) when the net sum is 0.
    FolderSums calcDetails();
    const FolderSums &sums() const { return m_sums; }
    QString factorText() const { return m_factorText; }

    // Each returns the refusal's text, empty when done; throws DbError.
    QString store();
    QString remove();
    // Makes the cost document; its id in `voucherId`.
    QString close(qint64 *voucherId);
    // The cost document with that static id was stored.
    QString setClosed(qint64 staticId);
    QString cancelClose();

private:
    QList<FolderPurchase> purchaseRows() const;
    QList<FolderExpense> expenseRows() const;

    Database &m_db;
    qint64 m_user;
    qint64 m_company;
    QString m_scratchKey;
    qint64 m_id = 0;
    GridTableModel m_purchases;
    GridTableModel m_expenses;
    FolderSums m_sums;
    QString m_factorText;
};

} // namespace kovira::finance
