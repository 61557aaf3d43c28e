/*
 * Reads a query's rows on a worker thread in key-ordered batches and hands them over whole after
 * the last one. start() launches fill(), which gathers rows in a list of its own and ends as
 * Ready, Failed or Cancelled; the state leaves Filling once. State, error and rows are shared
 * under the mutex, while the cancel flag and the row counter are atomics. Callers check wait() or
 * state() before rows() or toModel(), which give nothing until Ready.
 */
#include "core/model/grid/BackgroundDataset.h"

#include "core/model/grid/GridModel.h"

#include <QSqlRecord>

#include <chrono>

namespace kovira {

std::shared_ptr<BackgroundDataset> BackgroundDataset::start(const ConnectionSettings &settings, const QString &sql, const QVariantMap &binds,
                                                            QList<GridColumn> columns, const QString &keyField, int batch)
{
    std::shared_ptr<BackgroundDataset> set(new BackgroundDataset(std::move(columns)));
    // The key becomes part of the SQL text, where a name cannot be a bind value. On failure no
    // thread starts, so wait() returns at once and the destructor has nothing to join.
    if (!isValidFieldName(keyField)) {
        set->finish(State::Failed, QStringLiteral("Το κλειδί «%1» δεν είναι όνομα στήλης.").arg(keyField));
        return set;
    }
    // The worker works on the object only; the object outlives it (the destructor joins).
    set->m_worker = std::thread([raw = set.get(), settings, sql, binds, keyField, batch] { raw->fill(settings, sql, binds, keyField, batch); });
    return set;
}

BackgroundDataset::BackgroundDataset(QList<GridColumn> columns) : m_columns(std::move(columns)) {}

BackgroundDataset::~BackgroundDataset()
{
    m_cancel.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void BackgroundDataset::fill(const ConnectionSettings &settings, const QString &sql, const QVariantMap &binds, const QString &keyField,
                             int batch)
{
    QList<QVariantList> rows;
    try {
        std::unique_ptr<Database> db = Database::open(settings);
        // Each further batch continues after the last key read instead of using an offset. With
        // batches of 5000, a result of 12000 rows comes as 5000, 5000 and 2000, and the short
        // batch ends the loop; exactly 10000 rows need a third, empty read to end it.
        const QString paged = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") bd WHERE bd.") + keyField
            + QStringLiteral(" > :bd_last ORDER BY bd.") + keyField + QStringLiteral(" LIMIT :bd_n");
        const QString first = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") bd ORDER BY bd.") + keyField
            + QStringLiteral(" LIMIT :bd_n");
        bool cancelled = false;
        // One read transaction: every batch from one snapshot.
        db->transaction(Database::Mode::Read, [&] {
            QVariant last;
            QList<int> at;
            int keyAt = -1;
            for (;;) {
                if (m_cancel.load()) {
                    cancelled = true;
                    return;
                }
                Binds b(binds);
                b.add(QStringLiteral("bd_n"), qMax(1, batch));
                if (last.isValid())
                    b.add(QStringLiteral("bd_last"), last);
                QSqlQuery &q = db->exec(last.isValid() ? paged : first, b);
                // Field positions are kept from the first result for the later batches. The key is
                // located separately because it need not be among the columns shown.
                if (at.isEmpty()) {
                    const QSqlRecord rec = q.record();
                    for (const GridColumn &c : m_columns) {
                        int i = -1;
                        for (int f = 0; f < rec.count() && i < 0; ++f)
                            if (rec.fieldName(f).compare(c.field, Qt::CaseInsensitive) == 0)
                                i = f;
                        at << i;
                    }
                    for (int f = 0; f < rec.count() && keyAt < 0; ++f)
                        if (rec.fieldName(f).compare(keyField, Qt::CaseInsensitive) == 0)
                            keyAt = f;
                    if (keyAt < 0)
                        throw DbError(DbError::Kind::Statement, QStringLiteral("Το αποτέλεσμα δεν έχει τη στήλη «%1».").arg(keyField));
                }
                int n = 0;
                while (q.next()) {
                    QVariantList r;
                    r.reserve(at.size());
                    for (qsizetype c = 0; c < at.size(); ++c)
                        r << (at.at(c) < 0 ? QVariant() : m_columns.at(c).normalise(q.value(at.at(c))));
                    // Kept as the driver returned it, not normalised, so the next batch compares
                    // the key in the database's own form.
                    last = q.value(keyAt);
                    rows << std::move(r);
                    ++n;
                }
                q.finish();
                m_read.store(rows.size());
                if (n < batch)
                    return;
            }
        });
        // The connection goes before waiters are woken; on an exception, unwinding has already
        // destroyed it when a handler runs.
        db.reset();
        if (cancelled) {
            finish(State::Cancelled);
            return;
        }
    } catch (const DbError &e) {
        finish(State::Failed, e.message());
        return;
    } catch (const std::exception &e) {
        finish(State::Failed, QString::fromLocal8Bit(e.what()));
        return;
    }
    // Rows and state change under one lock, so whoever sees Ready also finds the full rows.
    std::lock_guard lock(m_mutex);
    m_rows = std::move(rows);
    m_state = State::Ready;
    m_done.notify_all();
}

void BackgroundDataset::finish(State state, const QString &error)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
    m_error = error;
    m_done.notify_all();
}

BackgroundDataset::State BackgroundDataset::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool BackgroundDataset::wait(int ms) const
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wake-ups and a fill that ended before the call. Failed and
    // Cancelled also count as ended, so the caller still has to check state().
    auto ended = [this] { return m_state != State::Filling; };
    if (ms < 0) {
        m_done.wait(lock, ended);
        return true;
    }
    return m_done.wait_for(lock, std::chrono::milliseconds(ms), ended);
}

// Only sets the flag and leaves the state alone; a fill already past its last check still ends
// Ready.
void BackgroundDataset::cancel() { m_cancel.store(true); }

QString BackgroundDataset::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

QList<QVariantList> BackgroundDataset::rows() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Ready ? m_rows : QList<QVariantList>();
}

std::unique_ptr<GridTableModel> BackgroundDataset::toModel() const
{
    if (state() != State::Ready)
        return nullptr;
    auto model = std::make_unique<GridTableModel>(m_columns);
    model->setRows(rows());
    return model;
}

} // namespace kovira
