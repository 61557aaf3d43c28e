#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "database/Database.h"
#include "parties/model/ContractIndex.h"
#include "parties/ui/TcustomersAdvSearch_form.h"

#include <QHash>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class GridTableModel;

// The contracts index " Ευρετήριο Συμβάσεων": the customers' contracts by type, product,
// value, dates, whether in force and whether a copy, in one ordinary grid.
class TContractsAdvSearch_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TContractsAdvSearch_form(QWidget *parent = nullptr);
    TContractsAdvSearch_form(Database &db, CustomerIndexSession session, QWidget *parent = nullptr);
    ~TContractsAdvSearch_form() override;

    // The condition of the last search.
    QString Contracts_SearchString;

    DataGrid *grid() const { return m_grid; }
    GridTableModel *resultModel() const { return m_model.get(); }
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    QString readCriteria(parties::ContractCriteria &criteria) const;
    // The day the in-force rule is judged on (today unless a test sets it).
    QDate today;

    // The message box (the system's by default).
    std::function<int(const QString &, const QString &, const QString &, bool, bool, bool, const QString &)> messageBox;
    // The product lookup with the typed text: the chosen id, 0 for none.
    std::function<qint64(const QString &)> pickProduct;

    void lookupProduct();
    // Quick editing on or off; edits are written to the contract at once.
    void setQuickEdit(bool on);
    void openCard();

public slots:
    void refresh_btnClick();
    void close_btnClick();
    void newClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildCriteria();
    void showModel(std::unique_ptr<GridTableModel> model);
    void layouts(int mode);
    void cellEdited(int row, const QString &field, const QVariant &value);
    int ask(const QString &text);

    Database &m_db;
    CustomerIndexSession m_session;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_edit = nullptr;
    QList<QPushButton *> m_resultButtons;
    QHash<QString, QWidget *> m_controls;
    std::unique_ptr<GridTableModel> m_model;
    qint64 m_productId = 0; // the product last chosen through the lookup
};

} // namespace kovira
