#pragma once

// The state-choice dialog and the history window, one implementation for documents and
// for lines; the four class names callers know are thin.
#include "core/model/grid/GridModel.h"
#include "core/ui/frame/ModuleForm.h"
#include "documents/model/states/StateChoice.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kovira {
class DataGrid;
}

namespace kovira::docs::states {

class StateSelectDialog : public QDialog {
    Q_OBJECT
public:
    StateSelectDialog(Database &db, const Session &session, Target target, QWidget *parent = nullptr);

    // The list of the rows to change (kept for every dialog of the target until replaced).
    void setIds(const QString &xml) { StateChoice::setIds(m_choice.info().target, xml); }
    QString ids() const { return StateChoice::ids(m_choice.info().target); }
    // Reads the states again (the caller does before showing).
    void reopenStates();
    // 1 when a state was set or removed, 2 when closed without a change.
    int ShowMyModal();

    QComboBox *stateBox() const { return m_state; }
    // Asks Yes/No (the platform's message box unless a test replaces it).
    std::function<bool(const QString &question)> confirm;
    std::function<void(const QString &text)> tell;

public Q_SLOTS:
    void storeClick();
    void deleteClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool run(const std::function<void()> &write);

    StateChoice m_choice;
    QComboBox *m_state = nullptr;
    QLineEdit *m_remark = nullptr;
};

class StateHistoryForm : public ModuleForm {
    Q_OBJECT
public:
    StateHistoryForm(Database &db, const Session &session, Target target, QWidget *parent = nullptr);
    // The heading and the changes of one document or line.
    void openFor(qint64 staticId, const QString &heading);
    DataGrid *grid() const { return m_grid; }
    int rowCount() const { return m_model.rowCount(); }

private:
    StateChoice m_choice;
    GridTableModel m_model;
    DataGrid *m_grid = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace kovira::docs::states

namespace kovira {

class TVouchersStates_Select_form : public docs::states::StateSelectDialog {
    Q_OBJECT
public:
    explicit TVouchersStates_Select_form(QWidget *parent = nullptr);
    TVouchersStates_Select_form(Database &db, const Session &session, QWidget *parent = nullptr);
    void Set_Vouchers_ids(const QString &list) { setIds(list); }
    QString Get_Vouchers_ids() const { return ids(); }
};

class TVouchersDetailsStates_Select_form : public docs::states::StateSelectDialog {
    Q_OBJECT
public:
    explicit TVouchersDetailsStates_Select_form(QWidget *parent = nullptr);
    TVouchersDetailsStates_Select_form(Database &db, const Session &session, QWidget *parent = nullptr);
    void Set_VouchersDetail_StaticIDs(const QString &list) { setIds(list); }
    QString Get_VouchersDetail_StaticIDs() const { return ids(); }
};

class TVoucherStateChange_form : public docs::states::StateHistoryForm {
    Q_OBJECT
public:
    explicit TVoucherStateChange_form(QWidget *parent = nullptr);
    TVoucherStateChange_form(Database &db, const Session &session, QWidget *parent = nullptr);
};

class TVoucherDetailStateChange_form : public docs::states::StateHistoryForm {
    Q_OBJECT
public:
    explicit TVoucherDetailStateChange_form(QWidget *parent = nullptr);
    TVoucherDetailStateChange_form(Database &db, const Session &session, QWidget *parent = nullptr);
};

} // namespace kovira
