/*
 * Moves transfer receptions between the database procedures and a grid model. The column list ties
 * the two directions together: `refresh` fills the model by its field names, and `store` reads one
 * edited row back by the same names. A renamed field must therefore change in the list, in `store`
 * and in the procedure's result alike. Only `store` turns a database error into an outcome; one
 * thrown during `refresh` reaches the caller.
 */
#include "stock/model/TransferReceptions.h"

#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "stock/procedures/Transfers.h"

namespace kovira::stock {

namespace {

// `width`: wide enough for the caption and the values it shows.
GridColumn column(const char *field, const char *caption, ColumnType type, bool readOnly, int width = 100, bool visible = true)
{
    // Captions hold Greek text and need the UTF-8 conversion; field names are plain ASCII.
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.readOnly = readOnly;
    c.visible = visible;
    c.width = width;
    return c;
}

} // namespace

// The editable columns are the three that `store` insists on, plus the confirmation. The last four
// are hidden but still carried in the model, because `store` takes `Voucher_StaticID` from there.
QList<GridColumn> TransferReceptions::columns()
{
    return {column("Parastatiko", "Παραστατικό", ColumnType::Text, true, 110),
            column("FromStorage", "Από Αποθήκη", ColumnType::Text, true, 170),
            column("ToStorage", "Προς Αποθήκη", ColumnType::Text, true, 170),
            column("Voucher_Date", "Ημερομ. Παραστατικού", ColumnType::Date, true, 160),
            column("Voucher_time", "Ώρα Παραστατικού", ColumnType::DateTime, true, 150),
            column("Receiver_Name", "Όνομα Παραλήπτη", ColumnType::Text, true, 150),
            column("VoucherTransfer_Date", "Ημερομηνία Παραλαβής", ColumnType::DateTime, false, 170),
            column("VoucherTransfer_Comments", "Σχόλια Παραλαβής", ColumnType::Text, false, 200),
            column("VoucherTransfer_UserCheckedSignature", "Υπογραφή Παραλήπτη", ColumnType::Text, false, 160),
            column("VoucherTransfer_Confirmed", "Παραλαβή Έκλεισε", ColumnType::Bool, false, 140),
            column("Voucher_StaticID", "", ColumnType::Integer, true, 100, false),
            column("Voucher_id", "", ColumnType::Integer, true, 100, false),
            column("VoucherTransfer_Voucher_StaticID", "", ColumnType::Integer, true, 100, false),
            column("VoucherTransfer_user_id", "", ColumnType::Integer, true, 100, false)};
}

QString TransferReceptions::chooseText() { return QStringLiteral("Επιλέξτε αποθηκευτικό χώρο και έτος."); }

QString TransferReceptions::missingFieldsQuestion()
{
    return QStringLiteral("Η εγγραφή δεν μπορεί να αποθηκευτεί γιατί υπάρχουν κενά πεδία.\nΕαν επιθυμείτε να συνεχίσετε την επεξεργασία πατήστε Ναι.");
}

QString TransferReceptions::refresh(GridTableModel &rows, const QVariant &storage, int year, Kind kind)
{
    // Text that is not a number converts to 0 and is turned away here too. The model keeps its
    // previous rows in that case.
    if (storage.isNull() || storage.toLongLong() <= 0 || year <= 0)
        return chooseText();
    proc::VouchersTransfers_Prepare(m_db, {.User_id = m_session.User_ID, .ShopStorage2Transfer_id = storage.toLongLong(), .Year = year});
    const ProcResult r =
        proc::VouchersTransfers_List(m_db, {.User_id = m_session.User_ID, .ShopStorage2Transfer_id = storage.toLongLong(), .Year = year, .Type = int(kind)});
    const ResultSet &rs = r.resultSet(0);
    // Position in the result of each grid column, or below 0 when the result lacks it. Such a
    // column gets an empty value, so the row keeps its width and the later fields their places.
    QList<int> from;
    for (const GridColumn &c : rows.columns())
        from << rs.column(c.field);
    QList<QVariantList> data;
    for (const QVariantList &src : rs.rows) {
        QVariantList row;
        for (int i : std::as_const(from))
            row << (i < 0 ? QVariant() : src.at(i));
        data << row;
    }
    // The rows are replaced only after both procedures have run, so an error thrown by either
    // leaves the old list in the grid.
    rows.setRows(data);
    return QString();
}

TransferReceptions::Outcome TransferReceptions::store(const GridTableModel &rows, int row)
{
    // The default outcome is `NoRow`, the same answer as for a write that returns anything but 1.
    if (row < 0 || row >= rows.rowCount())
        return {};
    auto at = [&](const char *field) { return rows.value(row, rows.columnIndex(QString::fromLatin1(field))); };
    const QVariant date = at("VoucherTransfer_Date");
    const QString comments = at("VoucherTransfer_Comments").toString().trimmed();
    const QString signature = at("VoucherTransfer_UserCheckedSignature").toString().trimmed();
    // Comments and signature are already trimmed, so blanks alone count as empty. The confirmation
    // is not tested, as an unticked box is a valid value.
    if (date.isNull() || comments.isEmpty() || signature.isEmpty())
        return {Stored::Missing, {}};
    try {
        const ProcResult r = proc::VouchersTransfers_Store(m_db, {.User_id = m_session.User_ID,
                                                                 .Voucher_StaticID = at("Voucher_StaticID").toLongLong(),
                                                                 .VoucherTransfer_Date = date,
                                                                 .VoucherTransfer_Comments = comments,
                                                                 .VoucherTransfer_UserCheckedSignature = signature,
                                                                 .VoucherTransfer_Confirmed = at("VoucherTransfer_Confirmed").toBool()});
        // `NoRow` here means the procedure ran without an error but did not return 1.
        return {r.returnValue == 1 ? Stored::Written : Stored::NoRow, {}};
    } catch (const DbError &e) {
        return {Stored::Failed, e.message()};
    }
}

} // namespace kovira::stock
