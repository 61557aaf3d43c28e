#pragma once

#include "core/model/session/Session.h"
#include "core/ui/frame/ModuleForm.h"
#include "database/Procedure.h"

#include <QHash>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
struct GridColumn;

// The frame of the care records' search windows: the filter page the window builds, the
// results page with its bar (export, printout, column chooser, grid print), the grid with the
// user's stored layout and its right-button actions, the count under it, and the bottom bar
// with "Προβολή" and "Καθαρισμός Κριτηρίων". The actions every search shares (the customer
// card, SMS to the selected customers) are here.
class CareSearchForm : public ModuleForm {
    Q_OBJECT
public:
    ~CareSearchForm() override;

    // A control of the filter page or the bars by its name.
    QWidget *control(const QString &name) const;
    DataGrid *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }

public slots:
    // The search; the number of rows found (-1 when the criteria did not read).
    virtual int refresh_btnClick() = 0;
    virtual void newClick() = 0;
    void close_btnClick();
    // Asks, then queues each selected customer once for SMS; the rows queued, -1 when it
    // stopped.
    int queueSms();
    void openCustomer();

protected:
    struct Frame {
        QString caption;        // the window's, with its leading blank
        QStringList headings;   // the header lines
        QString gridName;       // the grid's object name
        QString layoutSection;  // of the user's layout file
        QString printHint;      // "Print_btn" on the bar when not empty
    };
    CareSearchForm(Database &db, const Session &session, Frame frame, QWidget *parent);

    // Builds the window around the filter page; call once from the window's constructor.
    void build(QWidget *criteria);
    // The grid's columns (their keys hidden for good), the stored layout applied.
    void setColumns(const QList<GridColumn> &columns, const QStringList &keys);
    // The rows a search read: shown with the count, the results page when there are any,
    // the message when none. Returns their number, -1 when the read failed (said).
    int showRows(const std::function<ResultSet()> &read);
    // The window's own items of the right-button menu, in their order.
    virtual void addRowActions(QMenu &menu) = 0;
    virtual void printResults() {}
    void addAction(QMenu &menu, const char *name, const QString &text, std::function<void()> slot);
    QWidget *openRegistered(const QString &formClass);
    void say(const QString &text);
    void layouts(int mode);
    void setResultsEnabled(bool on);
    bool eventFilter(QObject *watched, QEvent *event) override;

    Database &m_db;
    Session m_session;
    Frame m_frame;
    QHash<QString, QWidget *> m_controls;
    std::unique_ptr<GridTableModel> m_model;

private:
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QList<QPushButton *> m_resultButtons;
};

} // namespace kovira
