#pragma once

// The filter state every report window shares, without widgets: the storage check list
// and its text, the period that keeps its order, and the report run on a worker thread
// with a connection of its own.
#include "database/Database.h"
#include "database/Procedure.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

namespace kovira::report {

struct StorageEntry {
    qint64 id = 0;
    QString title;
};

// The storage list of a report: one entry per storage in list order, each checked or not.
class StorageChecks {
public:
    // Under the re-check rule a list left with nothing checked by a click checks every
    // storage again; "Αναίρεση Όλων" still empties it.
    explicit StorageChecks(bool recheck = false) : m_recheck(recheck) {}

    void setStorages(const QList<StorageEntry> &storages); // all unchecked
    const QList<StorageEntry> &storages() const { return m_storages; }
    bool recheck() const { return m_recheck; }
    bool isChecked(int i) const { return m_checked.value(i); }
    int checkedCount() const;

    // A click on an item's box.
    void toggle(int i, bool checked);
    void selectAll();
    void deselectAll();
    // The storages of a shop group (their titles): exactly those checked; an empty group
    // (or a cleared one) leaves none, then the re-check rule applies.
    void applyGroup(const QStringList &groupTitles);

    // The ids of the checked items in list order, each taken from the first storage of the
    // item's title, comma-separated with the last comma turned into a blank ("3,5,8 ");
    // empty when nothing is checked.
    QString storageString() const;

private:
    void afterClick();

    bool m_recheck;
    QList<StorageEntry> m_storages;
    QList<bool> m_checked;
};

// The period's two dates keep their order: a start after the end moves the end to it, an
// end before the start moves the start to it. A null date is an empty edit.
void startChanged(const QDate &start, QDate &end);
void endChanged(QDate &start, const QDate &end);

// The code and title of the company's product `id`; false when it is not one.
bool productCodeTitle(Database &db, qint64 company, qint64 id, QString *code, QString *title);

// The code and names of the company's party `id` of the side (1 customers, 2 suppliers);
// false when it is not one.
struct PartyNames {
    QString code, lastName, firstName;
};
bool partyCodeNames(Database &db, qint64 company, int customerType, qint64 id, PartyNames *out);

// One report procedure call on a thread of its own, over its own connection to the
// database of `settings`; the rows with the procedure's outputs, or the error's text, come
// back on the thread that owns the object (queued), and the object deletes itself after it
// has told.
class ReportRun : public QThread {
    Q_OBJECT
public:
    ReportRun(ConnectionSettings settings, QString procedure, Params params, QObject *parent = nullptr);

Q_SIGNALS:
    void finishedRows(const kovira::ResultSet &rows, const QVariantMap &outputs);
    void failed(const QString &message);

protected:
    void run() override;

private:
    ConnectionSettings m_settings;
    QString m_procedure;
    Params m_params;
};

} // namespace kovira::report
