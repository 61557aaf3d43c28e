#pragma once

// The frame of the money and the bank movements managers (and of the two account searches):
// the filter and results tabs, the search on the condition builder into the server-mode
// grid, the rights of the movements managers' item, the row menu after the stale-row check,
// the export and the grid print.
#include "core/model/criteria/Conditions.h"
#include "core/ui/frame/ModuleForm.h"
#include "finance/model/MoneyMovements.h"

#include <QHash>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class Database;
class ServerModeModel;
class Session;

class MovementsManagerForm : public ModuleForm {
    Q_OBJECT
public:
    ~MovementsManagerForm() override;

    QString Transaction_SearchString;
    bool Security_Delete = false;
    bool Security_Store = false;
    qint64 var_logariasmos_id = 0;

    QWidget *control(const QString &name) const;
    DataGrid *grid() const { return m_grid; }
    ServerModeModel *resultModel() const { return m_model.get(); }
    // The delete and change a row menu offers, by rights and offline.
    finance::RowActions actions() const;
    // The row menu for the focused row (after the stale-row check); null when there is no
    // row or it was stale.
    QMenu *rowMenu();
    // The focused row's value of a result column.
    QVariant focused(const QString &field) const;
    // A print over the last search's rows; null (and *error) before a search.
    std::unique_ptr<report::ReportDocument> printDocument(finance::MovementsPrint which, QString *error = nullptr);

    std::function<void(const QString &)> tell;
    finance::ManagerDialogs dialogs;

public Q_SLOTS:
    void refresh_btnClick();
    void newClick();

protected:
    MovementsManagerForm(Database *db, Session *session, QWidget *parent);
    // Built by the subclass's constructor, in this order.
    void init(const QString &objectName, const QString &caption, const char *heading1, const char *heading2);

    virtual void buildFilters(QWidget *page) = 0;
    // The filters as the criteria read them; empty when every field reads, else a message.
    virtual QString readValues(criteria::Values &values) const = 0;
    virtual QString condition(const criteria::Values &values, QVariantMap &binds) const = 0;
    virtual ServerModeSource source(const QString &condition, const QVariantMap &binds) const = 0;
    virtual QStringList shownColumns() const = 0;
    virtual QString keyField() const = 0;
    virtual QString layoutSection() const = 0;
    virtual bool rowExists(qint64 id) const = 0;
    virtual void resetFilters() = 0;
    virtual void fillRowMenu(QMenu *menu, qint64 id) = 0;
    virtual void viewFocused() = 0;

    // Filter helpers: editors registered by name.
    QLineEdit *line(QWidget *parent, const char *name);
    QComboBox *combo(QWidget *parent, const char *name);
    QPair<QDateEdit *, QDateEdit *> dayPair(QGridLayout *grid, int row, const char *name1, const char *name2, const char *caption);
    QPair<QLineEdit *, QLineEdit *> numberPair(QGridLayout *grid, int row, const char *name1, const char *name2, const char *caption);
    // The storage lookup with the user's visible storages, locked by LockStorages.
    QComboBox *storageLookup(QWidget *parent);
    QString text(const char *name) const;
    // Both date pairs and the amount pair; empty, or the message of an amount that is no number.
    QString readDaysAndAmounts(criteria::Values &values) const;
    QVariant comboId(const char *name) const;
    void clearFilters(const QStringList &lines, bool storageToo);
    void addAction(QMenu *menu, const char *name, const char *text, bool enabled, const std::function<void()> &run);
    // An entry of the toolbar's "Εκτυπώσεις".
    void addPrint(const char *name, const char *text, finance::MovementsPrint which);
    // The main window's command when the user may use it.
    void clickMainCommand(const QString &name);

    Database *m_db = nullptr;
    Session *m_session = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build(const char *heading1, const char *heading2);
    void loadRights();
    void showResults();
    void setResultsEnabled(bool on);
    bool staleRowCheck();

    QTabWidget *m_pages = nullptr;
    QHash<QString, QWidget *> m_controls;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QList<QWidget *> m_resultButtons;
    QMenu *m_prints = nullptr;
    std::unique_ptr<ServerModeModel> m_model;
};

// " Διαχείριση Κινήσεων Λογαριασμών".
class TLogariasmoiTransactions_edit_form : public MovementsManagerForm {
    Q_OBJECT
public:
    explicit TLogariasmoiTransactions_edit_form(QWidget *parent = nullptr);
    TLogariasmoiTransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    qint64 var_transaction_id = 0;
    std::function<int(const QString &text, const QString &year)> pickAccount;
    std::function<int(const QString &text)> pickKind;

    // The focused movement in a new entry window; `edit` makes its store replace it.
    QWidget *openFocused(bool edit);
    void deleteFocused();

protected:
    void buildFilters(QWidget *page) override;
    QString readValues(criteria::Values &values) const override;
    QString condition(const criteria::Values &values, QVariantMap &binds) const override;
    ServerModeSource source(const QString &condition, const QVariantMap &binds) const override;
    QStringList shownColumns() const override { return finance::moneyMovementShownColumns(); }
    QString keyField() const override { return QStringLiteral("LogariasmosTransaction_id"); }
    QString layoutSection() const override { return QStringLiteral("LogariasmoiTransactions_gridDBTableView1"); }
    bool rowExists(qint64 id) const override;
    void resetFilters() override;
    void fillRowMenu(QMenu *menu, qint64 id) override;
    void viewFocused() override { openFocused(false); }

private:
    void accountLookup(QLineEdit *box, const QString &text);
    void kindLookup(const QString &text);
};

// " Διαχείριση Κινήσεων Τραπεζικών Λογαριασμών".
class TLogariasmoiBanksTransactions_edit_form : public MovementsManagerForm {
    Q_OBJECT
public:
    explicit TLogariasmoiBanksTransactions_edit_form(QWidget *parent = nullptr);
    TLogariasmoiBanksTransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    std::function<int(const QString &text)> pickAccount;

    // View or change of the focused movement; a change another movement owns is refused
    // with its message (null then).
    QWidget *openFocused(bool edit);
    void deleteFocused();

protected:
    void buildFilters(QWidget *page) override;
    QString readValues(criteria::Values &values) const override;
    QString condition(const criteria::Values &values, QVariantMap &binds) const override;
    ServerModeSource source(const QString &condition, const QVariantMap &binds) const override;
    QStringList shownColumns() const override { return finance::bankMovementShownColumns(); }
    QString keyField() const override { return QStringLiteral("LogariasmosBankTransaction_id"); }
    QString layoutSection() const override { return QStringLiteral("LogariasmoiBanksTransactions_gridDBTableView1"); }
    bool rowExists(qint64 id) const override;
    void resetFilters() override;
    void fillRowMenu(QMenu *menu, qint64 id) override;
    void viewFocused() override { openFocused(false); }

private:
    void accountLookup(QLineEdit *box, bool fromCode, const QString &text);
};

} // namespace kovira
