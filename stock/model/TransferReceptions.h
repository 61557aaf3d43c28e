#pragma once

// The receptions of the transfers sent to a storage in a year, without widgets: the
// refresh (preparation, then the list of the tab's kind) and the store of one row, which
// asks before writing a row with an empty field and keeps the row as edited when the write
// fails.
#include "core/model/grid/GridModel.h"

#include <QString>
#include <QVariant>

namespace kovira {

class Database;
class Session;

namespace stock {

class TransferReceptions {
public:
    enum Kind { Open = 1, Closed = 2, All = 3 };

    TransferReceptions(Database &db, const Session &session) : m_db(db), m_session(session) {}

    static QList<GridColumn> columns();
    static QString chooseText();         // "Επιλέξτε αποθηκευτικό χώρο και έτος."
    static QString missingFieldsQuestion(); // asked before a row with an empty field is written

    // Prepares and lists into `rows`; the message to show when storage or year is missing.
    QString refresh(GridTableModel &rows, const QVariant &storage, int year, Kind kind);

    enum class Stored { Written, Missing, Failed, NoRow };
    struct Outcome {
        Stored result = Stored::NoRow;
        QString message; // the write error's text when Failed
    };
    // Writes the row as edited (the receiver is the acting user). A row with an empty date,
    // comments or signature is not written (Missing): the caller asks missingFieldsQuestion.
    Outcome store(const GridTableModel &rows, int row);

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace stock
} // namespace kovira
