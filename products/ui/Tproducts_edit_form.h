#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/ProductCard.h"
#include "products/model/ProductLookups.h"

#include <QList>
#include <QMultiHash>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace kovira {

class Database;
class ProductEshopTab;
class ProductListPages;

// The product master card " Διαχείριση Ειδών". A thin widget over products::ProductCard:
// editors bound to the record's columns, buttons by the card's enabling rule.
class Tproducts_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tproducts_edit_form(QWidget *parent = nullptr);
    // For callers and tests that bring their own connection and session.
    Tproducts_edit_form(Database &db, products::CardSession session, QWidget *parent = nullptr);
    ~Tproducts_edit_form() override;

    products::ProductCard &card() { return *m_card; }
    // The "e-shop" sub-tab's lists, pages and picture.
    ProductEshopTab *eshopTab() const { return m_eshopTab; }
    // The logged-in session as the card sees it.
    static products::CardSession currentCardSession();
    // Opening protocol 1: show a product.
    Q_INVOKABLE bool openProduct(qint64 productId);
    // The category list limited to some ids (document lines: frames and sunglasses).
    void restrictCategories(const QList<qint64> &ids);
    // The editors bound to a column (any case); the first one, or nullptr.
    QWidget *editor(const QString &column) const;
    QList<QWidget *> editors(const QString &column) const;

    // The search box's pick dialog (ProductsDialog of the main window unless replaced):
    // the chosen product's id, 0 for none.
    std::function<qint64(const QString &text)> productsDialog;

public slots:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    void close_btnClick();
    void Search_txt1Enter();
    void SetProductPriceCalcClick();
    void CustomersGroupsAgreementsClick();
    void CopyProductClick();
    void RecalcProductClick();
    void LotIsActiveClick(bool wanted);
    void ProductsLots_btnClick();
    void NewStorageTransactionClick();
    void StoragesTransactionsEditClick();
    void SalesStatisticsClick();
    void ProductsValuationClick();
    void LabelClick();

protected:
    // `lensCard`: the reduced card of document lines (TProducts4Vouchers_form).
    Tproducts_edit_form(Database &db, products::CardSession session, bool lensCard, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The card's values on the editors, and the page of the product's kind.
    void showCard();

    QTabWidget *m_pages = nullptr;
    QTabWidget *m_generalPages = nullptr;
    ProductEshopTab *m_eshopTab = nullptr;
    QLabel *m_eshopCategory = nullptr;
    QList<QWidget *> m_opticalPages;
    QToolBar *m_toolbar = nullptr;
    QLabel *m_headerCode = nullptr;
    QLabel *m_headerTitle = nullptr;

private:
    void build();
    void buildGeneral();
    void buildEconomics();
    void buildStockAndStatistics();
    void buildOther();
    void buildOptical();
    void buildButtons(QVBoxLayout *root);
    void prepareCard();
    void loadLists();
    void fillCombo(QComboBox *combo, const lists::Items &items);
    QLineEdit *lineFor(const QString &column, const QString &hint = {}, const QString &name = {});
    QComboBox *comboFor(const QString &column, const QString &hint = {});
    QCheckBox *checkFor(const QString &column, const QString &text, const QString &hint = {});
    QPlainTextEdit *textFor(const QString &column);
    void bindLine(QLineEdit *edit, const QString &column);
    void bindCombo(QComboBox *combo, const QString &column);
    void bindCheck(QCheckBox *box, const QString &column);
    void bindText(QPlainTextEdit *edit, const QString &column);
    void edited(const QString &column, const QVariant &value, QWidget *from);
    void toScreen();
    void updateButtons();
    void updateHeader();
    void showKindTab();
    QWidget *page(const QString &title);
    QWidget *buildTasks();
    // A linked form of another area by class name, or null while it is not built.
    QWidget *linkedForm(const QString &formClass);
    bool storedProductShown() const;
    // Stores a product being typed; true when a stored product is then shown.
    bool storeFirst();

    Database &m_db;
    products::CardSession m_session;
    std::unique_ptr<products::ProductCard> m_card;
    bool m_loading = false;
    QTabWidget *m_economicsPages = nullptr;
    QWidget *m_limitsPage = nullptr, *m_productionPage = nullptr;
    QAction *m_newBar = nullptr, *m_storeBar = nullptr, *m_deleteBar = nullptr, *m_closeBar = nullptr;
    QPushButton *m_new = nullptr, *m_store = nullptr, *m_delete = nullptr, *m_refresh = nullptr, *m_close = nullptr;
    QPushButton *m_agreements = nullptr;
    ProductListPages *m_lists = nullptr;
    qint64 m_listsProduct = -1;
    QCheckBox *m_lotBox = nullptr;
    QPushButton *m_lotsButton = nullptr;
    // The card's actions, enabled while a stored product is shown (and their form exists).
    QList<QPair<QWidget *, QString>> m_actions;
    QAction *m_printBar = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_category = nullptr, *m_measure = nullptr, *m_manufacturer = nullptr, *m_contactMaterial = nullptr;
    QList<QLabel *> m_requiredLabels;
    QMultiHash<QString, QWidget *> m_editors; // column (lower case) → editors
};

} // namespace kovira
