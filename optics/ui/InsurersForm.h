/*
 * Declares a form that edits one insurer at a time through a card object it owns, while the
 * database and the session are only borrowed. Messages, questions and choices of insurer or file
 * are modelled as replaceable function objects, so the slots can be driven without a dialog on
 * screen. The widgets are kept as plain pointers beside the card.
 */
#pragma once

// " Διαχείριση Ασφαλειών": one insurer at a time, found through the search box, with its
// card, credentials, logo and agreement file, and the seven child lists on tabs. Every
// check and write is the card model's (optics::InsurersCard).
#include "core/ui/frame/ModuleForm.h"
#include "optics/model/InsurersCard.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kovira {

class Database;
class DataGrid;
class Session;

class Tinsurances_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tinsurances_edit_form(QWidget *parent = nullptr);
    Tinsurances_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~Tinsurances_edit_form() override;

    optics::InsurersCard &card() { return *m_card; }

    // The dialogs, replaced by tests.
    struct Services {
        std::function<void(const QString &)> tell;
        std::function<bool(const QString &)> ask;
        std::function<void(const QString &big, const QString &small)> checkFailed;
        // The result is an int while openInsurer takes a qint64; the widening loses no value.
        std::function<int(const QString &)> pickInsurer; // InsurancesDialog
        std::function<QString(const QString &start)> chooseFile;
    };
    // Calling an empty std::function throws std::bad_function_call, so a test that swaps this
    // struct has to fill each member its path reaches.
    Services services;

    bool openInsurer(qint64 id); // asks first when there are unstored changes

public Q_SLOTS:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    void searchEntered();
    void importShopsClick();
    void logoClick();
    void agreementClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    QWidget *listPage(optics::InsurerList list, const QString &caption, QWidget *extra = nullptr);
    void listControls(QWidget *box, QVBoxLayout *layout, optics::InsurerList list, const QString &tag, QWidget *extra = nullptr);
    void showCard();
    void showState();
    void edited();
    bool mayLeave();

    // Held by reference, as is the session: both must outlive the form, and neither can be
    // exchanged after construction.
    Database &m_db;
    Session &m_session;
    // Members are destroyed before the base class, so the card is already gone when Qt deletes the
    // remaining child widgets. Nothing a child does while being destroyed may reach for it.
    std::unique_ptr<optics::InsurersCard> m_card;
    bool m_filling = false;
    bool m_closing = false;

    QTabWidget *m_pages = nullptr;
    QLabel *m_header = nullptr, *m_logo = nullptr, *m_codeLbl = nullptr, *m_titleLbl = nullptr, *m_passwordState = nullptr;
    QLineEdit *m_search = nullptr;
    QList<std::pair<QString, QLineEdit *>> m_edits;
    QLineEdit *m_password = nullptr, *m_supervisor = nullptr;
    QComboBox *m_group = nullptr;
    QPushButton *m_addNew = nullptr, *m_delete = nullptr, *m_refresh = nullptr, *m_store = nullptr, *m_showPassword = nullptr,
                *m_clearPassword = nullptr, *m_clearSupervisor = nullptr;
    QAction *m_addNewBar = nullptr, *m_deleteBar = nullptr, *m_refreshBar = nullptr, *m_storeBar = nullptr, *m_logoBar = nullptr,
            *m_agreementBar = nullptr;
    // On a non-const hash, operator[] with an absent key inserts a null pointer; value() looks up
    // without adding an entry.
    QHash<int, DataGrid *> m_grids;
    QHash<int, QWidget *> m_listBoxes;
};

} // namespace kovira
