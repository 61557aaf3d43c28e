#pragma once

// Serial numbers and lots of document lines: when the serial dialog opens and in which
// mode, the rows it edits and their store rules, the lot choice of a line and the missing-lot
// check of the save.
#include "core/types/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

class DocumentSession;

// Checked: only the product's serials in stock may be chosen. Free: any text.
enum class SerialMode { Checked, Free };
SerialMode serialMode(int voucherCodeSnStatus, int productSerialNo);
QString serialModeTitle(SerialMode mode);
QString serialModeText(SerialMode mode);

// What the entry form gives the serial dialog of one line, or why it does not open.
struct SerialOpening {
    bool open = false;
    QString message; // told when not open (empty: nothing happens)
    qint64 lineStaticId = 0;
    qint64 productId = 0;
    qint64 voucherStaticId = 0;
    int productSerialNo = 0;
    int snStatus = 0;
    Money quantity;
};
SerialOpening openSerials(DocumentSession &doc, int row, bool checkSerials);

// The product's serials whose latest row means in stock.
QStringList serialsInStock(Database &db, const Session &session, qint64 productId);

// The serial rows of one line in the user's slot, written as they are posted.
class SerialLines {
public:
    struct Row {
        qint64 id = 0;
        QString serial;
        int status = 0;
    };
    SerialLines(Database &db, const Session &session, const SerialOpening &line);
    void load();
    const QList<Row> &rows() const { return m_rows; }
    // A new row with the code's status (and the serial given); its index.
    int append(const QString &serial = QString());
    void setSerial(int index, const QString &serial);
    void remove(int index);
    // One row per line of the text; empty lines are skipped. False (nothing added) for an
    // empty text.
    bool appendMany(const QString &text);
    static QString emptyMultipleText();
    // Empty when the rows may be stored: their count equals the quantity and no serial
    // repeats; otherwise the message to show.
    QString storeProblem() const;

private:
    void post(Row &row);
    Database &m_db;
    const Session &m_session;
    SerialOpening m_line;
    QList<Row> m_rows;
};

// The line's product keeps lots.
bool lineTakesLots(DocumentSession &doc, int row);

// What the lot picker answered: how many lots it offered, its modal result (1 picked) and
// the pick.
struct LotPick {
    int lots = 0;
    int result = 2;
    qint64 lotId = 0;
    bool failed = false; // it could not be prepared
};
// Chooses the line's lot through the picker (given the product and the document's storage).
// Returns the message to tell; empty when the lot was written or the line takes no lots.
QString chooseLot(DocumentSession &doc, int row, const std::function<LotPick(qint64 productId, qint64 storageId)> &picker);
// Removes the line's lot after `confirm` says yes; false when nothing changed.
bool removeLot(DocumentSession &doc, int row, const std::function<bool()> &confirm);

// The save's check: lines of lot products without a lot, unless the code is exempt (an
// order code of the company's parameter for the side, or a code that does not check lots).
bool VoucherCheckIfLotsAreMissing(DocumentSession &doc);

} // namespace kovira::docs
