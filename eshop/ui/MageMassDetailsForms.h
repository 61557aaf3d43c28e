#pragma once

// The mass insert " Μαζική Εισαγωγή Magento" and update "Μαζική Ενημέρωση Magento" of e-shop
// details: handed the selected ids ("(5,8,13)") and the search's site, they show the products
// and send the boxes' values to eshop::MassDetails. One class, the update's boxes shown in
// its mode.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/MageMassDetails.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace kovira {

class Database;

class MageMassDetailsDialog : public ModuleForm {
    Q_OBJECT
public:
    // The hand-over: the parenthesised comma list, then the site.
    Q_INVOKABLE void SetFProduct_ids(const QString &list);
    Q_INVOKABLE QString GetFProduct_ids() const { return m_list; }
    Q_INVOKABLE void setSite(int site);

    QTableWidget *productsGrid() const { return m_products; }
    QComboBox *siteBox() const { return m_site; }
    // The boxes as a MassInput, and the run of Sync_btn (true when it succeeded and closed).
    eshop::MassInput input() const;
    bool run();

protected:
    MageMassDetailsDialog(Database &db, eshop::Who who, eshop::Prompts prompts, std::function<bool(const QString &)> okCancel, bool update,
                          QWidget *parent);

private:
    void build();
    void siteChanged();
    void pickCategories();
    void applyDefaults(const eshop::MassInput &d);

    Database &m_db;
    eshop::Prompts m_prompts;
    std::function<bool(const QString &)> m_okCancel;
    eshop::MassDetails m_mass;
    bool m_update;
    QString m_list;
    QList<qint64> m_ids;
    QTableWidget *m_products = nullptr;
    QComboBox *m_site = nullptr, *m_set = nullptr, *m_tax = nullptr, *m_status = nullptr, *m_stock = nullptr, *m_availability = nullptr;
    QComboBox *m_prices[4] = {};
    QLineEdit *m_categories = nullptr;
    QLineEdit *m_dates[4] = {};
    QCheckBox *m_clears[4] = {};
    QCheckBox *m_visible = nullptr, *m_sync = nullptr;
};

class TMageDetailsMassInsert_Form : public MageMassDetailsDialog {
    Q_OBJECT
public:
    explicit TMageDetailsMassInsert_Form(QWidget *parent = nullptr);
    TMageDetailsMassInsert_Form(Database &db, eshop::Who who, eshop::Prompts prompts, std::function<bool(const QString &)> okCancel,
                                QWidget *parent = nullptr);
};

class TMageDetailsMassUpdate_Form : public MageMassDetailsDialog {
    Q_OBJECT
public:
    explicit TMageDetailsMassUpdate_Form(QWidget *parent = nullptr);
    TMageDetailsMassUpdate_Form(Database &db, eshop::Who who, eshop::Prompts prompts, QWidget *parent = nullptr);
};

} // namespace kovira
