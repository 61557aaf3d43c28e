#pragma once

// The label window's model: the queue of the user's shop, one of two configurations of the
// one mechanism (products or customers). It adds items with their numbers of labels, changes
// and deletes rows, expands the queue for a sheet after the blank labels, and keeps the
// window's layout: the file of the user's parameter when it is a file of the template folder
// and exists, else the built-in sheet.
#include "database/Procedure.h"
#include "parties/procedures/LabelQueues.h"
#include "reports/model/ReportDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::labels {

enum class QueueKind { Products, Customers };

class LabelQueue {
public:
    LabelQueue(Database &db, const Session &session, QueueKind kind);

    QueueKind kind() const { return m_kind; }
    bool products() const { return m_kind == QueueKind::Products; }
    // The queue's key, item and quantity columns in rows().
    QString keyField() const;
    QString itemField() const;
    QString quantityField() const;
    // The user's parameter that names the layout file, and the built-in layout.
    QString layoutParameter() const;
    QString builtInLayout() const;

    // Reads the layout parameter (the window's show).
    void open();
    // The queue of the user's shop with the items' columns, in queue order.
    ResultSet rows() const;
    // The one insert routine: the items with their numbers of labels. Returns the rows queued.
    int add(const QList<QueuedItem> &items);
    // An XML id list whose values are the quantities (made whole by the procedure).
    int add(const QString &xml);
    // Every line of a document (products only).
    int importDocument(qint64 voucherId);
    // False when the number is refused (below 0 or above the limit) or the row is not the shop's.
    bool setQuantity(qint64 row, qint64 quantity);
    // Deletes the rows, one call each; returns how many went.
    int remove(const QList<qint64> &rows);
    // The rows of the sheet after `offset` blank labels.
    ResultSet printRows(int offset) const;

    // "Λευκές": empty is 0; nullopt for anything but a whole number from 0 to the limit.
    static std::optional<int> blanks(const QString &typed);
    static QString blanksRefused();

    // The layout in use and its origin.
    QString layoutName() const { return m_layout; }
    bool layoutFromParameter() const { return m_fromParameter; }
    // A layout chosen from the list for this window's life; false (and the old one kept)
    // when it does not load.
    bool chooseLayout(const QString &name, QString *error = nullptr);
    bool loadLayout(report::ReportTemplate *out, QString *error = nullptr) const;
    QStringList layoutFiles() const;
    // The sheet of the queue after `offset` blank labels, on the layout in use.
    std::optional<report::ReportDocument> sheet(int offset, QString *error = nullptr) const;
    // One label's columns for the designer's preview.
    report::ReportTable sample() const;

    // The optical editions' free quantity of the same frame or sunglasses model.
    double sameModelQuantity(qint64 product) const;
    bool showsSameModel() const;
    // The search text of "Παραπλήσια Προϊόντα": the title up to and with its first "/".
    static QString similarSearch(const QString &title);

private:
    QString userParameter(const QString &code) const;

    Database &m_db;
    const Session &m_session;
    QueueKind m_kind;
    QString m_layout;
    bool m_fromParameter = false;
};

} // namespace kovira::labels
