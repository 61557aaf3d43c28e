#pragma once

// " Χαρακτηριστικά προϊόντων eshop": one product's specification values in the web shop,
// a page per shop language, written straight into the shop's database; F2 picks a value
// already used. Without the shop the window says so and closes, having written nothing.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/EshopShop.h"
#include "eshop/model/ProductSpecs.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kovira {

class Database;
class Session;

// " Επιλογή τιμής χαρακτηριστικού": the values a specification has in one language,
// numbered; with the panel, a new value typed instead.
class Rovud_ProductsSpecsDistinctValuesSelect_form : public QDialog {
    Q_OBJECT
public:
    Rovud_ProductsSpecsDistinctValuesSelect_form(Database &shop, QWidget *parent = nullptr);

    Q_INVOKABLE void Set_LngID(int id) { m_language = id; }
    Q_INVOKABLE int Get_lngID() const { return int(m_language); }
    Q_INVOKABLE void Set_spID(int id) { m_spec = id; }
    Q_INVOKABLE int Get_spID() const { return int(m_spec); }
    void setNewValuePanel(bool shown);
    // Reads the values of the language and specification again.
    void reopen();
    // 1 on "Εισαγωγή", Enter or a double click; 2 on close or Esc.
    Q_INVOKABLE int ShowMyModal();
    // The focused value, or the typed new one when the panel is shown and holds text.
    QString value() const;
    QTableWidget *values() const { return m_values; }

private:
    Database &m_shop;
    qint64 m_language = 0, m_spec = 0;
    QTableWidget *m_values = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_new = nullptr;
};

class Rovud_ProductsSpecs_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Rovud_ProductsSpecs_form(QWidget *parent = nullptr);
    Rovud_ProductsSpecs_form(Database &main, Session &session, eshop::ShopAccess access, QWidget *parent = nullptr);
    ~Rovud_ProductsSpecs_form() override;

    Q_INVOKABLE void Set_product_id(int id);
    Q_INVOKABLE int Get_product_id() const { return int(m_product); }

    void refresh();
    void store();
    // F2 on the focused row of the shown page.
    void pickValue();
    // The product search ("." as "," with Dot2Comma).
    void search();

    QTabWidget *pages() const { return m_pages; }
    QTableWidget *page(int i) const;
    const eshop::ProductSpecValues *values() const { return m_values.get(); }
    // The value picker: 1 with *value set, 2 closed. The window opens
    // Rovud_ProductsSpecsDistinctValuesSelect_form without the new-value panel.
    std::function<int(qint64 language, qint64 spec, QString *value)> chooseValue;
    // The e-shop product lookup with the typed text: the id picked, 0 none.
    std::function<qint64(const QString &text)> findProduct;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fillPages();

    Database &m_main;
    Session &m_session;
    eshop::ShopAccess m_access;
    Database *m_shop = nullptr;
    std::unique_ptr<eshop::ProductSpecValues> m_values;
    qint64 m_product = 0;
    bool m_shown = false, m_filling = false;
    QLineEdit *m_search = nullptr;
    QList<QLabel *> m_header;
    QTabWidget *m_pages = nullptr;
};

} // namespace kovira
