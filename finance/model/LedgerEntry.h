#pragma once

#include "core/model/grid/GridModel.h"
#include "finance/procedures/LedgerEntryRules.h"

#include <QDate>
#include <QDateTime>

namespace kovira {
class Database;
}

namespace kovira::finance {

// The lines of the entry window, in the grid's column order. A code typed into a line finds
// its account (the code is bound): the line takes the account's id and description; an
// unknown code is refused and the line keeps what it held.
class EntryLinesModel : public GridTableModel {
    Q_OBJECT
public:
    enum Column { LineId, HeaderId, AccountId, AccountCode, AccountTitle, Debit, Credit };

    EntryLinesModel(Database &db, QObject *parent = nullptr);

    // The line as the rules see it.
    EntryLine line(int row) const;
    QList<EntryLine> lines() const;
    void setLines(const QList<EntryLine> &lines);
    void appendEmpty() { appendRow(QVariantList(7)); }
    // Sets a line's code as the lookup does; false (and `refusal` set) for an unknown code.
    bool chooseAccount(int row, const QString &code, QString *refusal = nullptr);

Q_SIGNALS:
    void accountRefused(const QString &message);

protected:
    bool storeValue(int row, int column, const QVariant &value) override;

private:
    Database &m_db;
};

// One ledger entry as the entry window holds it: the header, the lines, the totals, the
// store and the delete, each a single procedure call.
class LedgerEntry {
public:
    LedgerEntry(Database &db, qint64 userId, qint64 companyId);

    EntryLinesModel *lines() { return &m_lines; }

    // 0 (or less) prepares a new entry with `storage` and today; throws DbError.
    void load(qint64 headerId, qint64 defaultStorage = 0);
    qint64 id() const { return m_id; }
    bool isNew() const { return m_id <= 0; }

    qint64 voucherCodeId = 0;
    qint64 storageId = 0;
    QDate date;
    QString title;
    qint64 number = 0;
    int isCalculated = 0;
    QDateTime realDate;
    qint64 userId = 0;
    bool numberedInJournal = false;

    // The number a new entry of the code receives (its counter; 0 when empty); throws DbError.
    qint64 nextNumber(qint64 codeId) const;
    // Drops the lines without an account and sums the rest.
    EntryTotals calcDetails();
    const EntryTotals &totals() const { return m_totals; }

    // Stores and reloads; returns the refusal's text, empty when stored. Throws DbError.
    QString store();
    // Deletes; returns the refusal's text, empty when deleted. Throws DbError.
    QString remove();

private:
    Database &m_db;
    qint64 m_user;
    qint64 m_company;
    qint64 m_id = 0;
    EntryLinesModel m_lines;
    EntryTotals m_totals;
};

} // namespace kovira::finance
