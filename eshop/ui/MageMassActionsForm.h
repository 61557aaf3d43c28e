#pragma once

// " Magento Μαζικές Κινήσεις": the product index's criteria (one more user of IndexCriteria)
// over the company's products joined to one chosen site's e-shop details, the result in the
// server-mode grid, and the selected products handed to the mass insert or update dialog
// with the search's site.
#include "core/ui/frame/ModuleForm.h"
#include "products/model/ProductIndex.h"

#include <QHash>

#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridDataModel;
class MageMassDetailsDialog;

struct MassSearchSession {
    qint64 companyId = 0;
    qint64 userId = 0;
    QString userName;
    int programId = 1;
};

class TMageMassActions_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TMageMassActions_Form(QWidget *parent = nullptr);
    TMageMassActions_Form(Database &db, MassSearchSession session, QWidget *parent = nullptr);
    ~TMageMassActions_Form() override;

    // Ask(caption, big text, small text, yes/no): true for Yes; say(text) shows a message.
    std::function<bool(const QString &)> confirm;
    std::function<void(const QString &)> say;
    // The dialog of the hand-over (update or insert), shown by the caller of handOver.
    std::function<MageMassDetailsDialog *(bool update)> createDialog;
    std::function<void(qint64 product)> openProduct;

    QWidget *control(const QString &name) const { return m_controls.value(name); }
    QComboBox *siteBox() const { return m_site; }
    DataGrid *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }
    QLabel *statusPane() const { return m_status; }
    qint64 site() const;

    // Search_btn; "Καθαρισμός Κριτηρίων"; the pop-up's hand-over (the opened dialog, or
    // null when it was refused or nothing was selected).
    void search();
    void clearCriteria();
    MageMassDetailsDialog *handOver(bool update);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    QWidget *buildPage(const QString &page);
    QWidget *buildMagento(QWidget *parent);
    QWidget *buildDocuments(QWidget *parent);
    void addFilter(const products::IndexFilter &f, QWidget *parent, QGridLayout *g);
    void fillLists();
    void pickDocument(int partyType);
    void pickCategories();
    QString readCriteria(products::IndexCriteria &c) const;
    void layouts(int mode);

    Database &m_db;
    MassSearchSession m_session;
    QHash<QString, QWidget *> m_controls;
    QTabWidget *m_pages = nullptr, *m_filterPages = nullptr;
    QComboBox *m_site = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_customise = nullptr;
    std::unique_ptr<GridDataModel> m_model;
    qint64 m_voucher = 0;
};

} // namespace kovira
