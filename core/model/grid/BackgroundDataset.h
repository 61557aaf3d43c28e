#pragma once

// A dataset filled on a worker thread with a connection of its own: the print dataset of a
// search window, read while the user goes on working. The window holds it through a
// shared pointer and hands copies to whoever prints; the object is never freed while it
// fills, because its destructor cancels the fill and waits for the worker to end. The fill
// reads in batches ordered by the key, in one read transaction, and stops between batches
// when cancelled. A failure is kept for the one who asks for the rows.

#include "core/model/grid/GridColumn.h"
#include "database/Database.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kovira {

class GridTableModel;

class BackgroundDataset {
public:
    enum class State { Filling, Ready, Failed, Cancelled };

    // Starts filling: `sql` is one SELECT whose result has the column `keyField` (unique
    // and not null), read in batches of `batch` rows by that key. The result's fields are
    // matched to `columns` by name.
    static std::shared_ptr<BackgroundDataset> start(const ConnectionSettings &settings, const QString &sql, const QVariantMap &binds,
                                                    QList<GridColumn> columns, const QString &keyField, int batch = 5000);
    // Cancels a fill still running and waits for the worker.
    ~BackgroundDataset();
    BackgroundDataset(const BackgroundDataset &) = delete;
    BackgroundDataset &operator=(const BackgroundDataset &) = delete;

    State state() const;
    bool isFilling() const { return state() == State::Filling; }
    // Waits up to `ms` milliseconds (negative: until the end); true when the fill ended.
    bool wait(int ms = -1) const;
    // Asks the fill to stop at the next batch; the rows read so far are dropped.
    void cancel();
    // The engine's message when the fill failed.
    QString error() const;
    // Rows read so far (a progress figure while filling).
    qint64 rowsRead() const { return m_read.load(); }

    const QList<GridColumn> &columns() const { return m_columns; }
    // The rows, in key order, once the state is Ready (empty otherwise).
    QList<QVariantList> rows() const;
    // A grid model of the rows (for the print and export paths); null unless Ready.
    std::unique_ptr<GridTableModel> toModel() const;

private:
    BackgroundDataset(QList<GridColumn> columns);
    void fill(const ConnectionSettings &settings, const QString &sql, const QVariantMap &binds, const QString &keyField, int batch);
    void finish(State state, const QString &error = {});

    const QList<GridColumn> m_columns;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    State m_state = State::Filling;
    QString m_error;
    QList<QVariantList> m_rows;
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_read{0};
    std::thread m_worker;
};

} // namespace kovira
