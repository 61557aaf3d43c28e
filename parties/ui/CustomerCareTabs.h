#pragma once

#include "parties/model/PartyLists.h"
#include "parties/procedures/CareColumns.h"

#include <QHash>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kovira {

class Database;
class Session;
class DataGrid;
class GridTableModel;
class PartyListGrid;

// The care records on the customer card of the optical edition: prescriptions, hearing
// tests and history listed and opened in their own forms; trials, 21-point examinations,
// measurements and pressures edited on the card, their editors made from the columns'
// description. The record forms are opened by class name; a button whose form is not part
// of the program is disabled.
//
// A record form receives, before it is shown, the dynamic properties "User_ID",
// "Customer_ID", the record's id ("Prescription_ID", "Hearing_ID", "History_ID"; -1 for a
// new one) and "Type" 2; its header label (Label4, Label1 for history) gets
// "[date] - surname name". Then the card clicks its add_new, or calls
// OpenAfterPrescription (prescriptions) or sets "CurrentID" and the audiogram editors
// a1..a24 (hearing tests).
class CustomerCareTabs : public QObject {
    Q_OBJECT
public:
    // The card's side: its customer, its values and its refresh.
    struct Card {
        std::function<qint64()> customerId;
        std::function<QVariant(const QString &column)> value;
        std::function<void(const QString &column, const QVariant &value)> setValue;
        std::function<void()> refresh;
        std::function<QString()> caption;
    };
    // The pages, by the card's page order: prescriptions, hearing, history, measurements,
    // trials, 21 points.
    CustomerCareTabs(Database &db, Session &session, QWidget *cardWidget, QList<QWidget *> pages, Card card);
    ~CustomerCareTabs() override;

    // Reads every list for the customer (0: empty lists).
    void load(qint64 customer);
    qint64 customer() const { return m_customer; }
    // Posts a pending trial, 21-point row, measurement and pressure (the card's store).
    void postPending();
    // Shows one record of the loaded customer as the care searches open it: a measurement in
    // its editor on "Οπτική Οξύτητα", or a trial selected in its list. False, and nothing
    // shown, for an id that is not one of this customer's records.
    bool showRecord(bool measurement, qint64 id);

    // What tests drive.
    void newPrescriptionClick();
    void editPrescriptionClick();
    void prescriptionFromOldClick();
    void deletePrescriptionClick();
    void newHearingClick();
    void editHearingClick();
    void deleteHearingClick();
    void newHistoryClick();
    void editHistoryClick();
    void deleteHistoryClick();
    void newMeasurementClick();
    void editMeasurementClick(bool enablePages);
    void measurementFromOldClick();
    void deleteMeasurementClick();
    void copyToNewClick(const QString &source);
    void measurementToPrescriptionClick();
    void printClick(int report, bool design);

    DataGrid *prescriptionsGrid() const { return m_rxGrid; }
    DataGrid *hearingGrid() const { return m_hearingGrid; }
    DataGrid *historyGrid() const { return m_historyGrid; }
    PartyListGrid *trialsGrid() const { return m_trialsGrid; }
    PartyListGrid *pointsGrid() const { return m_pointsGrid; }
    PartyListGrid *measurementsGrid() const { return m_measureGrid; }
    PartyListGrid *pressuresGrid() const { return m_pressureGrid; }
    QTabWidget *measurementPages() const { return m_measurePages; }
    parties::PartyChildList &measurements() { return *m_measurements; }
    // The editor of a described column on the card, or null.
    QWidget *editor(const QString &column) const { return m_editors.value(column.toLower()); }
    QLabel *ageLabel() const { return m_age; }
    QComboBox *prescriptionKind() const { return m_kind; }

private:
    QWidget *openRecordForm(const QString &formClass, const QString &idProperty, qint64 id, const QString &headerLabel, const QVariant &date);
    void openPrescription(qint64 id);
    void loadPrescriptions();
    void loadHearings();
    void loadHistory();
    void reloadMeasurements();
    // The measurements' list as read: the list mode, the detail pages closed.
    void showMeasurements();
    void buildRecordList(QWidget *page, const QString &name, DataGrid *&grid, GridTableModel *&model, QList<QPair<QString, QString>> columns);
    void buildEditedTable(QWidget *page, const parties::care::CareTable &table, parties::PartyChildList &list, PartyListGrid *&grid,
                          const QString &name);
    QWidget *buildEditors(QWidget *parent, const parties::care::CareTable &table, const QStringList &groups, parties::PartyChildList &list,
                          std::function<int()> row);
    void buildMeasurements(QWidget *page);
    void showRow(parties::PartyChildList &list, int row, const parties::care::CareTable &table);
    void stampAndPost(parties::PartyChildList &list, PartyListGrid *grid, bool measurement);
    void updateAge();
    qint64 focusedId(DataGrid *grid, GridTableModel *model, const QString &key) const;
    QString header(const QVariant &date) const;
    bool ask(const QString &caption, const QString &big, const QString &small);

    Database &m_db;
    Session &m_session;
    QWidget *m_cardWidget;
    QList<QWidget *> m_pages;
    Card m_card;
    qint64 m_customer = 0;
    DataGrid *m_rxGrid = nullptr, *m_hearingGrid = nullptr, *m_historyGrid = nullptr;
    GridTableModel *m_rxModel = nullptr, *m_hearingModel = nullptr, *m_historyModel = nullptr;
    std::unique_ptr<parties::PartyChildList> m_trials, m_points, m_measurements, m_pressures;
    PartyListGrid *m_trialsGrid = nullptr, *m_pointsGrid = nullptr, *m_measureGrid = nullptr, *m_pressureGrid = nullptr;
    QTabWidget *m_measurePages = nullptr;
    int m_measureRow = -1;
    QLabel *m_age = nullptr;
    QComboBox *m_kind = nullptr;
    QHash<QString, QWidget *> m_editors; // lower-cased column -> editor
    QHash<QWidget *, std::function<void()>> m_refreshers; // editor panels by their list
    QList<std::pair<QPushButton *, QString>> m_formButtons; // enabled when the form is registered
    bool m_showing = false;
};

} // namespace kovira
