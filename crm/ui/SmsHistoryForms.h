#pragma once

// The central SMS record of the company's account: the index " Ευρετήριο SMS" over at most
// seven days, and the search " Αναζήτηση SMS" by party and dates, whose chosen messages'
// parties can be queued again. Both close when the central database or the account is not
// found.

#include "core/ui/frame/ModuleForm.h"
#include "core/model/grid/GridColumn.h"
#include "database/Procedure.h"

#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class DataModule;
class Database;
class GridTableModel;
class Session;

// What both windows share: the filter and results tabs, the grid, the count line, the
// central connection on show and the party card on a row.
class SmsHistoryForm : public ModuleForm {
    Q_OBJECT
public:
    QTabWidget *tabs() const { return m_tabs; }
    DataGrid *grid() const { return m_grid; }
    QLabel *countLabel() const { return m_count; }
    bool isLoaded() const { return m_loaded; }

    // The lookup of a party by typed text: the chosen id or 0 (the main window's dialog).
    std::function<qint64(const QString &)> pickCustomer;

public slots:
    virtual void refresh_btnClick() = 0;
    void openCard();

protected:
    SmsHistoryForm(Database &db, Session &session, DataModule *module, const QString &formClass, const QString &caption, QWidget *parent);
    void showEvent(QShowEvent *e) override;
    // Builds the results tab over these columns (the grid's fields in the rows' order).
    void buildResults(const QString &tabCaption, const QList<GridColumn> &columns);
    // Shows the rows and the count; false (and the Greek message shown) when there are none.
    bool showRows(const ResultSet &rows);
    // Couples two date boxes: a start after the end moves the end to it, and the reverse.
    static void coupleDates(QDateEdit *from, QDateEdit *to);
    virtual void loaded() {}
    void say(const QString &text, const QString &icon = QStringLiteral("Attention")) const;

    Database &m_db;
    Session &m_session;
    DataModule *m_module = nullptr;
    qint64 m_account = 0;
    QWidget *m_filters = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *refresh_btn = nullptr;
    QPushButton *new_btn = nullptr;

private:
    bool m_shown = false;
    bool m_loaded = false;
};

class TSmsFromServer_form : public SmsHistoryForm {
    Q_OBJECT
public:
    explicit TSmsFromServer_form(QWidget *parent = nullptr);
    TSmsFromServer_form(Database &db, Session &session, DataModule *module, QWidget *parent = nullptr);

    QDateEdit *Date1 = nullptr;
    QDateEdit *Date2 = nullptr;

public slots:
    void refresh_btnClick() override;
    void clearClick();

protected:
    void showEvent(QShowEvent *e) override;
    void loaded() override;
};

class TcustomersSmsSearch_form : public SmsHistoryForm {
    Q_OBJECT
public:
    explicit TcustomersSmsSearch_form(QWidget *parent = nullptr);
    TcustomersSmsSearch_form(Database &db, Session &session, DataModule *module, QWidget *parent = nullptr);

    QLineEdit *code1 = nullptr;
    QLineEdit *name_edit = nullptr;
    QDateEdit *SmsDate1 = nullptr;
    QDateEdit *SmsDate2 = nullptr;
    qint64 chosenCustomer() const { return m_customer; }

    // The customers of the selected rows into the queue, each once; then the mass-SMS window.
    // Returns how many parties were queued (-1 when refused or nothing was chosen).
    // `confirm` false skips the question (the caller asked already).
    int queueSelected(bool confirm = true);

public slots:
    void refresh_btnClick() override;
    void clearClick();
    // The party of the typed text (Enter in the code box) or "*" (the pick button).
    void chooseCustomer(const QString &text);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void loaded() override;

private:
    void layouts(int mode);
    void enableResults(bool on);

    qint64 m_customer = 0;
    QList<QAction *> m_gridActions;
};

} // namespace kovira
