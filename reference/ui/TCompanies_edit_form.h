#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "reference/model/CompanyCardModel.h"

#include <QHash>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

namespace reference {
class LookupDelegate;
}

// The company card: the company row in editors, its bank accounts and the two pools of
// approval codes in grids. Only the logged-in company can be opened (the model refuses
// any other); a new company may be created.
class TCompanies_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TCompanies_edit_form(QWidget *parent = nullptr);
    TCompanies_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::CompanyCardModel *card() const { return m_card; }

public Q_SLOTS:
    // Opens the company whose id or name the search box holds.
    bool search(const QString &text);
    void newCompany();
    void deleteCompany();
    void refresh();
    bool store();
    // A logo (company_LogoSmall or company_LogoBig) read from an image file; a file that is
    // too large or not an image is refused with a message and the logo stays as it was.
    bool loadLogo(const QString &column, const QString &path);
    void clearLogo(const QString &column);
    // The bonus page's "Bonus επίπεδα" buttons: the form each policy is kept in.
    static QString bonusFormOf(const QString &button);

private:
    void addFlag(QWidget *page, QLayout *layout, const QString &column, const QString &text);
    QComboBox *addCombo(QWidget *page, const QString &column, const QList<QPair<QVariant, QString>> &items);
    QWidget *logoBox(QWidget *page, const QString &column, const QString &title);
    QWidget *bonusPage();
    void showLogos();
    void showCard();
    void bindGrids();
    void updateButtons();
    void addCode(reference::CompanyCardModel::CodeKind kind);
    void deleteDetail(DataGrid *grid, int which);
    void tell(const QString &text, const QString &icon) const;

    Database &m_db;
    Session &m_session;
    reference::CompanyCardModel *m_card;
    FormRights m_rights;
    QTabWidget *m_pages;
    QLabel *m_captionLine, *m_nameLabel;
    QLineEdit *m_search, *m_adminPass, *m_oldAdminPass;
    QLabel *m_oldAdminPassLabel;
    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QCheckBox *> m_flags;
    QHash<QString, QComboBox *> m_combos;
    QHash<QString, QLabel *> m_logos;
    QList<QWidget *> m_rowEditors; // editable only while a company is on the card
    QDateEdit *m_lockDate = nullptr;
    QPlainTextEdit *m_info = nullptr;
    QButtonGroup *m_rewardWay = nullptr;
    reference::LookupDelegate *m_accountLookups = nullptr;
    DataGrid *m_accounts, *m_discounts, *m_entries;
    QPushButton *m_new, *m_delete, *m_refresh, *m_store, *m_close;
    QList<QPushButton *> m_detailButtons;
    bool m_filling = false;
};

} // namespace kovira
