#pragma once

// The certificates window without its widgets: the search on the condition builder, the
// restriction to the selection, the in-place edits stored when a row is left, the mass
// issue (on a thread of its own, with progress) and the state actions and delete over the
// selected ids.

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/GridModel.h"
#include "database/Database.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <functional>

namespace kovira {
class Session;
} // namespace kovira

namespace kovira::giftcerts {

// The filters by the window's control names: code, Title (begin with the text), status_id,
// publisher_id (ids), CreateDate1/2, StartDate1/2, EndDate1/2 (day pairs, both ends needed).
const QList<criteria::Criterion> &searchCriteria();
// The bound condition of the filters over GiftsCerts g.
QString searchCondition(const Dialect &dialect, const criteria::Values &values, QVariantMap &binds);
// The certificates with the state's and publisher's titles, under a condition over g.
QString listSql(const QString &condition);
// The result grid's columns, in the window's order; the id and state id hidden.
QList<GridColumn> listColumns();

QString incompleteMessage();     // "Για να προχωρήσει η δημιουργία πρέπει να συμπληρώσετε όλα τα πεδία!"
QString noSelectionMessage();    // "Δεν έχετε επιλέξει δωροεπιταγές."
QString noRowsMessage();         // "Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"
QString noRightMessage();
QString offlineMessage();
QString valueMessage();          // a value not above 0
QString redeemedMessage();       // an edit of a redeemed certificate
QString deleteQuestion();
QString skippedMessage(int deleted, int skipped);
QString countText(int rows);     // "Αποτελέσματα : 12"

// What "Καταχώρηση" sends.
struct IssueRequest {
    QString value; // as typed, Greek comma or point
    int counter = 0;
    QDate startDate, endDate;
    qint64 publisherId = 0;
    QString title;
};
// The value as the procedure takes it ("12.50"), or empty when it is not a positive amount.
QString valueText(const QString &typed);
// Whether every field is filled (the quantity and value above 0).
bool issueComplete(const IssueRequest &request);
// The typed call: the procedure's return value, *created set.
int issue(Database &db, qint64 userId, const IssueRequest &request, int *created = nullptr);

// The issue on a connection of its own, so the window shows its progress.
class IssueRun : public QThread {
    Q_OBJECT
public:
    IssueRun(ConnectionSettings settings, qint64 userId, IssueRequest request, QObject *parent = nullptr);

Q_SIGNALS:
    void progressed(int done, int total);
    void finishedIssue(int returnValue, int created);
    void failed(const QString &message);

protected:
    void run() override;

private:
    ConnectionSettings m_settings;
    qint64 m_userId;
    IssueRequest m_request;
};

// The window's list: the last condition (a search or the selection), its rows, the edits.
class GiftCertList {
public:
    struct Dialogs {
        std::function<bool(const QString &question)> confirm;
        std::function<void(const QString &text)> tell;
    };

    GiftCertList(Database &db, const Session &session);

    GridTableModel *model() { return &m_model; }
    const GridTableModel *model() const { return &m_model; }
    int rowCount() const { return m_model.rowCount(); }
    qint64 id(int row) const;
    QVariant value(int row, const QString &field) const;

    // Builds the condition from the filters and reads the list; the number of rows.
    int search(const criteria::Values &values);
    // The condition becomes "one of these ids" and the list is read again.
    int restrictTo(const QList<qint64> &ids);
    // Reads the list again under its current condition.
    int reload();

    // A cell typed in the grid (the model keeps the value until the row is stored).
    void edited(int row);
    bool isDirty(int row) const { return m_dirty.contains(id(row)); }
    // Stores a typed row through GiftCertUpdate; a refused one is read back as stored.
    // Empty on success or nothing to store, else the message.
    QString storeRow(int row);

    // The actions over the selected ids. Each refuses an empty selection, offline work and a
    // missing right with its message (through dialogs.tell) and reads the list again after
    // a change. Return the rows the call changed (-1 refused or not asked).
    int setStatus(const QList<qint64> &ids, int status, const Dialogs &dialogs);
    int remove(const QList<qint64> &ids, const Dialogs &dialogs);

private:
    int read();
    bool refusedUpfront(const QList<qint64> &ids, const Dialogs &dialogs) const;

    Database &m_db;
    const Session &m_session;
    GridTableModel m_model;
    QString m_condition = QStringLiteral("g.GiftCert_id <> -1");
    QVariantMap m_binds;
    QSet<qint64> m_dirty;
};

} // namespace kovira::giftcerts
