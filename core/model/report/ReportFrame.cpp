/*
 * Keeps the storage choice and period of a report consistent, looks up products and parties, and
 * runs the report's procedure on a worker thread. Clicks and shop groups change the checks and
 * then pass through one common rule, and the checks are finally turned into an id string. The run
 * opens its own connection and answers with one of two signals.
 */
#include "core/model/report/ReportFrame.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace kovira::report {

void StorageChecks::setStorages(const QList<StorageEntry> &storages)
{
    m_storages = storages;
    // Both lists must keep the same length, because the other methods use one index for both.
    m_checked = QList<bool>(storages.size(), false);
}

int StorageChecks::checkedCount() const { return int(std::count(m_checked.begin(), m_checked.end(), true)); }

void StorageChecks::toggle(int i, bool checked)
{
    if (i < 0 || i >= m_checked.size())
        return;
    m_checked[i] = checked;
    afterClick();
}

void StorageChecks::selectAll() { m_checked.fill(true); }

void StorageChecks::deselectAll() { m_checked.fill(false); }

void StorageChecks::applyGroup(const QStringList &groupTitles)
{
    for (int i = 0; i < m_storages.size(); ++i)
        m_checked[i] = groupTitles.contains(m_storages.at(i).title);
    afterClick();
}

void StorageChecks::afterClick()
{
    // With the rule on, unchecking the last checked box therefore checks every box. deselectAll
    // does not come through here, so it can leave the list empty.
    if (m_recheck && checkedCount() == 0)
        selectAll();
}

QString StorageChecks::storageString() const
{
    QString out;
    for (int i = 0; i < m_storages.size(); ++i) {
        if (!m_checked.at(i))
            continue;
        // Two storages of one title: the item stands for the first.
        for (const StorageEntry &s : m_storages)
            if (s.title == m_storages.at(i).title) {
                out += QString::number(s.id) + u',';
                break;
            }
    }
    if (out.endsWith(u','))
        out[out.size() - 1] = u' ';
    return out;
}

void startChanged(const QDate &start, QDate &end)
{
    // A start of 10 May with an end of 3 May moves the end to 10 May; an invalid date on either
    // side changes nothing.
    if (start.isValid() && end.isValid() && end < start)
        end = start;
}

void endChanged(QDate &start, const QDate &end)
{
    if (start.isValid() && end.isValid() && start > end)
        start = end;
}

bool productCodeTitle(Database &db, qint64 company, qint64 id, QString *code, QString *title)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT product_code, product_title FROM Products WHERE product_id = :p AND product_company_id = :c"),
                           {{QStringLiteral("p"), id}, {QStringLiteral("c"), company}});
    // The values are read before finish() ends the result; when no row is found, code and title
    // keep what they held.
    const bool found = q.next();
    if (found) {
        *code = q.value(0).toString();
        *title = q.value(1).toString();
    }
    q.finish();
    return found;
}

bool partyCodeNames(Database &db, qint64 company, int customerType, qint64 id, PartyNames *out)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Customer_Code, Customer_Lastname, Customer_Firstname FROM Customers"
                                          " WHERE Customer_id = :p AND Customer_Company_ID = :c AND Customer_CustomerType = :t"),
                           {{QStringLiteral("p"), id}, {QStringLiteral("c"), company}, {QStringLiteral("t"), customerType}});
    const bool found = q.next();
    if (found)
        *out = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    q.finish();
    return found;
}

ReportRun::ReportRun(ConnectionSettings settings, QString procedure, Params params, QObject *parent)
    : QThread(parent), m_settings(std::move(settings)), m_procedure(std::move(procedure)), m_params(std::move(params))
{
    setObjectName(QStringLiteral("ReportRun"));
    // The object frees itself once the thread ends, so the caller must not delete it or keep a
    // plain pointer to it past that point.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void ReportRun::run()
{
    // An exception leaving run() would end the program, so errors become the failed signal.
    try {
        // SQLite would create a missing file and the report would run on an empty database.
        if (m_settings.engine == Engine::SQLite && !QFileInfo::exists(m_settings.database))
            throw DbError(DbError::Kind::Connection, QStringLiteral("Δεν βρέθηκε η βάση δεδομένων %1.").arg(m_settings.database));
        // Opened here and not in the constructor, since a Qt SQL connection may be used only in
        // the thread that created it.
        auto db = Database::open(m_settings);
        const ProcResult r = db->call(m_procedure, m_params);
        emit finishedRows(r.resultSets.isEmpty() ? ResultSet() : r.resultSets.first(), r.outputs);
    } catch (const DbError &e) {
        emit failed(e.message());
    } catch (const std::exception &e) {
        emit failed(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace kovira::report
