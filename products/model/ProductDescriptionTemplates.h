#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::products {

// One list of the description-template editor: the rows of one type (1 the description,
// 2 the alternative description), of which only the order and the active mark are
// changed. Rows are neither added nor removed here.
class ProductDescriptionTemplates {
public:
    struct Row {
        qint64 id = 0;
        int order = 0;
        bool active = false;
        QString label;
        QString field;
    };

    static QString caption() { return QStringLiteral(" Στοιχεία δημιουργίας περιγραφής προϊόντων"); }
    static constexpr int MinOrder = 0;
    static constexpr int MaxOrder = 9999;

    ProductDescriptionTemplates(Database &db, qint64 userId, int type) : m_db(db), m_user(userId), m_type(type) {}

    int type() const { return m_type; }
    // Reads the rows in the stored order (same order: by key). Pending changes are dropped.
    void open();
    const QList<Row> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }

    // A changed order or mark waits for post(). False (and nothing changes) for a row that
    // is not there or an order outside MinOrder..MaxOrder.
    bool setOrder(int row, int order);
    bool setActive(int row, bool active);
    bool isPending() const { return !m_changed.isEmpty(); }

    // Stores the pending changes in one call and rereads the rows. Returns true when
    // nothing was pending or all were stored; otherwise false, the changes kept and
    // lastError() says why in words the user reads.
    bool post();
    QString lastError() const { return m_error; }

private:
    Database &m_db;
    qint64 m_user;
    int m_type;
    QList<Row> m_rows;
    QList<int> m_changed; // rows with a pending change
    QString m_error;
};

} // namespace kovira::products
