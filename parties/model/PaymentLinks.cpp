/*
 * Loads a settlement movement's stored document links into a grid, lets links be added, removed or
 * given another amount there, and writes the whole set back through one procedure call. The grid
 * is the only working copy: add() and allocated() read the amounts from it as they currently
 * stand, and store() sends what it holds. load() has to run first, because it sets the movement id
 * that store() writes to and the movement value that limits the total. After a successful store()
 * the same load() runs again, so the grid then shows what the database holds.
 */
#include "parties/model/PaymentLinks.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "parties/procedures/ledger/DirectMovements.h"

namespace kovira::parties {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// The entries stand in the order of PaymentLinks::Column, since the enum values index this list
// below and the cells of each row. A column inserted here needs its enum value at the same place,
// and a cell in documentRow() too.
QList<GridColumn> columns()
{
    QList<GridColumn> c{{QStringLiteral("Voucher2Pay_Executed"), QStringLiteral(" "), ColumnType::Bool},
                        {QStringLiteral("Parastatiko"), u8("Παραστ."), ColumnType::Text},
                        {QStringLiteral("voucher_date"), u8("Ημερομηνία"), ColumnType::Date},
                        {QStringLiteral("voucher_totalvalue"), u8("Αξία"), ColumnType::Money},
                        {QStringLiteral("voucher_totalvaluePaid"), u8("Εξοφλημένο"), ColumnType::Money},
                        {QStringLiteral("Ypolipo"), u8("Υπόλοιπο"), ColumnType::Money},
                        {QStringLiteral("Voucher2Pay_Value2Pay"), u8("Εξόφληση"), ColumnType::Money},
                        {QStringLiteral("Voucher_StaticID"), QString(), ColumnType::Integer}};
    // Only the amount to pay can be typed; the other cells come from the document or the stored
    // link.
    for (int i = 0; i < c.size(); ++i)
        c[i].readOnly = i != PaymentLinks::Value2Pay;
    c[PaymentLinks::Value2Pay].nullable = false;
    c[PaymentLinks::Value2Pay].summary = SummaryKind::Sum;
    c[PaymentLinks::Value2Pay].width = 110;
    c[PaymentLinks::Parastatiko].width = 140;
    c[PaymentLinks::Executed].width = 45;
    c[PaymentLinks::StaticId].visible = false;
    return c;
}

// The document as a link row shows it (its current version); empty when it is not a
// document of the company.
QVariantList documentRow(Database &db, qint64 company, qint64 staticId)
{
    // Several rows can share one Voucher_StaticID, so the ORDER BY decides which is shown: the
    // lowest Voucher_myMode, and within it the highest Voucher_id. Only that first row is read.
    // The LEFT JOIN keeps a document without a code row, whose label then starts with the dash, as
    // in "-15".
    QSqlQuery &q = db.exec(QStringLiteral("SELECT COALESCE(c.vouchercode_shortcut, '') || '-' || COALESCE(") + db.dialect().castText(QStringLiteral("v.voucher_number"))
                               + QStringLiteral(", ''), v.voucher_date, v.voucher_totalvalue, COALESCE(v.Voucher_TotalValuePaid, 0)"
                                                " FROM Vouchers v LEFT JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id"
                                                " WHERE v.Voucher_StaticID = :s AND v.Voucher_Company_ID = :c ORDER BY v.Voucher_myMode, v.Voucher_id DESC"),
                           {{QStringLiteral("s"), staticId}, {QStringLiteral("c"), company}});
    QVariantList row;
    if (q.next()) {
        const Money total = Money::fromVariant(q.value(2));
        const Money paid = Money::fromVariant(q.value(3));
        // Cells in Column order. With a total of 100 and 30 already paid, Rest is 70. Executed and
        // Value2Pay start as false and zero; load() puts the stored link's values over them, and
        // add() the allocated amount.
        row = {false, q.value(0), q.value(1), QVariant::fromValue(total), QVariant::fromValue(paid), QVariant::fromValue(total - paid),
               QVariant::fromValue(Money()), staticId};
    }
    q.finish();
    return row;
}
} // namespace

PaymentLinks::PaymentLinks(Database &db, const Session &session) : m_db(db), m_session(session), m_grid(std::make_unique<GridTableModel>(columns())) {}
PaymentLinks::~PaymentLinks() = default;

QString PaymentLinks::duplicateMessage() { return u8("Το συγκεκριμένο παραστατικό έχει επιλεγεί ως συνδεόμενο."); }

void PaymentLinks::load(qint64 partyId, int customerType, qint64 movementId)
{
    m_movement = movementId;
    m_grid->clear();
    m_partyName.clear();
    const ProcResult p = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = partyId,
                                                     .Customer_Type = customerType, .Customer_SearchString = QString(), .Search_Type = 0});
    // The name is set only when the search returns exactly one customer; otherwise it stays empty,
    // as cleared above.
    if (!p.resultSets.isEmpty() && p.resultSet().rowCount() == 1)
        m_partyName = (p.resultSet().value(0, QStringLiteral("Customer_FirstName")).toString() + u' '
                       + p.resultSet().value(0, QStringLiteral("Customer_LastName")).toString())
                          .trimmed();
    m_value = Money::fromVariant(m_db.scalar(QStringLiteral("SELECT CustomerTransaction_TotalValue FROM CustomersTransactions"
                                                            " WHERE CustomerTransaction_id = :t AND CustomerTransaction_Company_id = :c"),
                                             {{QStringLiteral("t"), movementId}, {QStringLiteral("c"), m_session.Company_ID}}));
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT l.Voucher2Pay_Voucher_StaticID, l.Voucher2Pay_Value2Pay, l.Voucher2Pay_Executed"
                                            " FROM CustomersTransactions_Vouchers2Pay l WHERE l.Voucher2Pay_CustomerTransaction_id = :t"
                                            " AND l.Voucher2Pay_Company_id = :c ORDER BY l.Voucher2Pay_id"),
                             {{QStringLiteral("t"), movementId}, {QStringLiteral("c"), m_session.Company_ID}});
    // The links are copied out and the query finished before the loop below, because documentRow()
    // runs a query of its own on the same database for each link.
    QList<QVariantList> stored;
    while (q.next())
        stored << QVariantList{q.value(0), q.value(1), q.value(2)};
    q.finish();
    for (const QVariantList &s : stored) {
        QVariantList row = documentRow(m_db, m_session.Company_ID, s.at(0).toLongLong());
        // A link whose document is not found for this company gets no row, so it does not count in
        // allocated() either.
        if (row.isEmpty())
            continue;
        row[Executed] = s.at(2).toInt() != 0;
        row[Value2Pay] = QVariant::fromValue(Money::fromVariant(s.at(1)));
        m_grid->appendRow(row);
    }
}

Money PaymentLinks::allocation(Money value, Money allocated, Money toPay)
{
    // With a value of 100 and 70 allocated, 30 is left: a document with 20 unpaid takes 20, one
    // with 50 unpaid takes 30. With 120 allocated the rest is -20, and the same document takes 0
    // instead of a negative amount.
    const Money rest = value - allocated;
    if (rest >= toPay)
        return toPay;
    return rest.isNegative() ? Money() : rest;
}

Money PaymentLinks::allocated() const
{
    // Summed anew on each call, so amounts typed into the grid count at once, both for the next
    // add() and for the check in store().
    Money sum;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        sum += Money::fromVariant(m_grid->value(r, Value2Pay));
    return sum;
}

PaymentLinks::Added PaymentLinks::add(qint64 staticId)
{
    // A document can be linked once only. store() relies on this, since it keys the amounts by
    // Voucher_StaticID and a second row would replace the first one's amount.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->value(r, StaticId).toLongLong() == staticId)
            return Added::Duplicate;
    QVariantList row = documentRow(m_db, m_session.Company_ID, staticId);
    if (row.isEmpty())
        return Added::NotFound;
    // allocated() runs before the row is appended, so the sum covers only the other links.
    row[Value2Pay] = QVariant::fromValue(allocation(m_value, allocated(), Money::fromVariant(row.at(Rest))));
    m_grid->appendRow(row);
    return Added::Added;
}

void PaymentLinks::remove(int row)
{
    // A row outside the grid is ignored. Only the grid changes here; the database keeps the link
    // until store().
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->removeRows(row, 1);
}

bool PaymentLinks::store(QString *message)
{
    // A total equal to the movement's value passes: for a value of 100, links of 60 and 40 are
    // accepted, 60 and 41 refused. The message pointer is written on each refusal without a null
    // test, so the caller must pass a valid one.
    if (overAllocated()) {
        *message = u8("Το σύνολο προς εξόφληση είναι λάθος.");
        return false;
    }
    // Each grid row is sent, including those with a zero amount, under its Voucher_StaticID as
    // text.
    QVariantMap links;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        links.insert(QString::number(m_grid->value(r, StaticId).toLongLong()), Money::fromVariant(m_grid->value(r, Value2Pay)).toString(4));
    try {
        const ProcResult r = proc::Vouchers2Pay(m_db, {.User_id = m_session.User_ID, .Voucher2Pay_CustomerTransaction_id = m_movement, .Links = links});
        // Only return value 1 counts as stored. For another value the procedure's own message goes
        // to the caller, and the grid keeps its edits for another try.
        if (r.returnValue != 1) {
            *message = r.output(QStringLiteral("@ErrorMessage")).toString();
            return false;
        }
    } catch (const DbError &e) {
        *message = e.message();
        return false;
    }
    // load() clears the name and then searches for the party it is given, here 0, so the name is
    // put aside and restored afterwards.
    const QString name = m_partyName;
    load(0, 0, m_movement); // the stored state
    m_partyName = name;
    return true;
}

} // namespace kovira::parties
