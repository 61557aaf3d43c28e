#pragma once

// The links of one settlement movement to the open documents it pays, as the link dialog
// edits them: kept here until store, which writes them and the documents' paid values in
// one procedure; closing without a store writes nothing.
#include "core/model/grid/GridModel.h"
#include "core/types/Money.h"

#include <QString>

#include <memory>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::parties {

class PaymentLinks {
public:
    // Grid columns, in order.
    enum Column { Executed, Parastatiko, Date, Total, Paid, Rest, Value2Pay, StaticId };

    PaymentLinks(Database &db, const Session &session);
    ~PaymentLinks();

    // The party's names, the movement's stored value and its stored links.
    void load(qint64 partyId, int customerType, qint64 movementId);
    GridTableModel *grid() const { return m_grid.get(); }
    QString partyName() const { return m_partyName; }
    Money movementValue() const { return m_value; }
    qint64 movementId() const { return m_movement; }

    // What a new link takes: the document's unpaid value while the movement's rest covers
    // it, else the rest (0 when nothing is left).
    static Money allocation(Money value, Money allocated, Money toPay);
    Money allocated() const;

    enum class Added { Added, Duplicate, NotFound };
    // A link to the document (Voucher_StaticID) with the allocation rule's amount.
    Added add(qint64 staticId);
    void remove(int row);
    bool overAllocated() const { return allocated() > m_value; }

    // Writes the links and the documents' paid values; false with *message when refused.
    bool store(QString *message);

    static QString duplicateMessage();

private:
    Database &m_db;
    const Session &m_session;
    std::unique_ptr<GridTableModel> m_grid;
    QString m_partyName;
    Money m_value;
    qint64 m_movement = 0;
};

} // namespace kovira::parties
