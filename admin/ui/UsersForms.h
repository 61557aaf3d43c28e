/*
 * Declares the ModuleForm subclasses for user administration, most of which take their commands
 * through public slots. The list form reaches the card form through openCard, and the card form
 * holds one UserCard as its state and gets its UserAdmin from admin(). Widget and model pointers
 * are raw and start null, so they can be used only once something has set them.
 */
#pragma once

// The users administration forms: the list, the card, the groups, the rights catalogue and
// the action log. Thin widgets over UserAdmin, UserGroups and LogsModel.

#include "admin/model/UserAdmin.h"
#include "core/ui/frame/ModuleForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace kovira {

class DataGrid;
class GridTableModel;
class LogsModel;
class MaskedParameterModel;

// Declared ahead of its definition because TUsersShow_form::openCard returns a pointer to it.
class TUsersManage_form;

class TUsersShow_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TUsersShow_form(QWidget *parent = nullptr);
    ~TUsersShow_form() override;
    DataGrid *grid() const { return m_grid; }

public slots:
    void Refresh_btnClick();
    void New_btnClick();
    void RestoreParameters_btnClick();
    void DeleteParameters_btnClick();
    void GridDblClick();

private:
    TUsersManage_form *openCard();
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QPushButton *m_restore = nullptr;
};

class TUsersManage_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TUsersManage_form(QWidget *parent = nullptr);
    ~TUsersManage_form() override;
    void loadUser(qint64 id);
    // Returns a reference into the form, not a copy: it is valid only while the form lives and
    // shows later changes to m_card.
    const UserCard &card() const { return m_card; }

public slots:
    void NewUser_btnClick();
    void DeleteUser_btnClick();
    void Store_btnClick();
    void Refresh_btnClick();
    void RestoreParameters_btnClick();
    void DeleteParameters_btnClick();
    void CopyRights_btnClick();
    void CopyParameters_btnClick();
    void DeleteFormSizes_btnClick();
    // The flags run new, delete, refresh, store, while the button members below are declared new,
    // delete, store, refresh. All four are plain bools, so the compiler won't notice swapped
    // arguments.
    void SetEnabledProperty(bool newOn, bool deleteOn, bool refreshOn, bool storeOn);

private:
    void showCard();
    void readCard();
    void loadRights();
    void loadParameters();
    void setRequiredBold(bool bold);
    qint64 pickUser();
    // The returned pointer passes ownership to the caller, so the object is destroyed with a
    // temporary unless the caller keeps it.
    std::unique_ptr<UserAdmin> admin() const;

    UserCard m_card;
    bool m_open = false;
    bool m_isNew = false;
    bool m_loadingRights = false;
    QTabWidget *m_pages = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_names = nullptr;
    QLineEdit *m_search = nullptr;
    // Look edits up with value() or find(): operator[] on a non-const QHash inserts a null pointer
    // for an unknown key.
    QHash<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_info = nullptr;
    QComboBox *m_group = nullptr;
    QComboBox *m_shop = nullptr;
    QList<QLabel *> m_required;
    QTreeWidget *m_rights = nullptr;
    DataGrid *m_paramGrid = nullptr;
    MaskedParameterModel *m_params = nullptr;
    QLabel *m_paramDescription = nullptr;
    QPushButton *m_new = nullptr, *m_delete = nullptr, *m_store = nullptr, *m_refresh = nullptr;
};

class TUsersGroups_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TUsersGroups_form(QWidget *parent = nullptr);
    ~TUsersGroups_form() override;

public slots:
    void New_btnClick();
    void Delete_btnClick();
    void Store_btnClick();

private:
    void reload();
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

class TSecurity_Rights_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TSecurity_Rights_form(QWidget *parent = nullptr);
    ~TSecurity_Rights_form() override;

public slots:
    void New_btnClick();
    void Delete_btnClick();
    void Store_btnClick();

private:
    void reload();
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

class Tuserslogs_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tuserslogs_form(QWidget *parent = nullptr);
    ~Tuserslogs_form() override;
    // Lends the grid without giving up the form's own pointer; null until m_grid is set.
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid = nullptr;
    LogsModel *m_model = nullptr;
};

} // namespace kovira
