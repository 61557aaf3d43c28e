#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "finance/model/GiftCertificates.h"

#include <QHash>
#include <QPointer>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

// " Διαχείριση Δωροεπιταγών": the search of certificates, the mass issue and the state
// actions over the selected rows.
class TGiftsCerts_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TGiftsCerts_form(QWidget *parent = nullptr);
    TGiftsCerts_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TGiftsCerts_form() override;

    giftcerts::GiftCertList &list() { return *m_list; }
    DataGrid *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }
    QMenu *rowMenu() const { return m_menu; }
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    bool issueRunning() const { return m_run != nullptr; }

    // What the message boxes would be asked and told (tests replace them).
    giftcerts::GiftCertList::Dialogs dialogs;

public slots:
    void refresh_btnClick();
    void newClick();
    void createClick();
    void limitClick();
    void deleteClick();
    void openClick();
    void cancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init();
    void build();
    void loadLookups();
    void loadRights();
    void showCount();
    void afterAction();
    // Stores a typed row before the list is read again or the window closes.
    void storePending();
    QList<qint64> selectedIds() const;
    void storeLayout();
    void tell(const QString &text);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<giftcerts::GiftCertList> m_list;
    FormRights m_rights;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QMenu *m_menu = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_create = nullptr;
    QHash<QString, QWidget *> m_controls;
    QPointer<giftcerts::IssueRun> m_run;
    int m_lastRow = -1;
    bool m_placed = false;
    bool m_layoutRestored = false;
};

} // namespace kovira
