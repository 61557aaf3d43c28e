#pragma once

// The data side of the pick dialog: the parameter lists of the pick protocol turned into a
// procedure call, and the rows of the call as a grid model. A procedure that takes the
// paging parameters (database/procedures/pick/PickPaging.h) is read one window at a time.

#include "core/model/grid/GridModel.h"
#include "database/Database.h"

#include <QStringList>

#include <stdexcept>

namespace kovira {

struct Procedure;

// A parameter list that cannot be applied (unknown name, missing or unreadable value).
class PickError : public std::runtime_error {
public:
    explicit PickError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Splits at carriage returns, empty pieces kept; an empty text gives no pieces.
QStringList splitPickList(const QString &text);

// A date typed the way the dialogs pass them ("1/1/1999"), in the user's short format.
QDate parsePickDate(const QString &text);

// The values of the call: @Company_ID and @User_ID from the session (when the procedure
// takes them), then each named parameter (any case) from the value at the same position,
// read by the parameter's declared type; surplus values are ignored. Throws PickError.
Params pickParams(const Procedure &proc, int companyId, int userId, const QString &names, const QString &values);

class PickModel : public GridDataModel {
    Q_OBJECT
public:
    static constexpr int DefaultPageSize = 200;

    // Throws DbError when the procedure is not registered.
    PickModel(Database &db, const QString &procedure, Params params, QList<GridColumn> columns, QObject *parent = nullptr);

    void setPageSize(int rows) { m_pageSize = qMax(2, rows); }
    int pageSize() const { return m_pageSize; }
    bool isPaged() const { return m_paged; }

    // Runs the call (the first window of a paged procedure). Throws DbError.
    void open();
    bool isOpen() const { return m_open; }
    void close();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant value(int row, int column) const override;
    // Any field of the result set (any case), shown or not; null when missing.
    QVariant fieldValue(int row, const QString &field) const;
    bool hasField(const QString &field) const;
    // The rows are all read (an unpaged call, or a window shorter than the page).
    bool atEnd() const { return m_atEnd; }

    bool canFetchMore(const QModelIndex &parent) const override;
    // Reads the next window; a failure is reported by fetchFailed and ends the paging.
    void fetchMore(const QModelIndex &parent) override;

    // Calls of the procedure made so far (tests and benchmarks).
    int fetches() const { return m_fetches; }

Q_SIGNALS:
    void fetchFailed(const QString &message);

private:
    QList<QVariantList> readWindow(bool first);

    Database &m_db;
    QString m_procedure;
    Params m_params;
    bool m_paged = false;
    bool m_open = false;
    bool m_atEnd = true;
    int m_pageSize = DefaultPageSize;
    int m_fetches = 0;
    QStringList m_resultColumns;
    QList<int> m_columnMap; // grid column -> result column (-1: not in the result)
    QList<QVariantList> m_rows;
};

} // namespace kovira
