#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;

// The product card's "e-shop" sub-tab beside the card's own bound editors: the product's
// type links in three lists, the specifications its web-shop category offers, and the
// buttons to the web pages and web-shop windows. The picture of the card's toolbar is
// opened from here too.
class ProductEshopTab : public QWidget {
    Q_OBJECT
public:
    struct Parameter {
        QString value1, value2, value3;
    };

    ProductEshopTab(Database &db, qint64 companyId, QWidget *parent = nullptr);
    ~ProductEshopTab() override;

    // The product shown (0 for none) and its web-shop category (0 for none).
    void showProduct(qint64 productId, qint64 categoryId, const QString &code, const QString &title);
    qint64 productId() const { return m_product; }

    // "Φωτογραφία": true when an address or file was handed to the opener.
    bool openPicture();
    // "Επεξεργασία περιγραφών" and "web : Περιγραφή χαρακτηριστικού" (the focused one).
    bool openTextsPage();
    bool openSpecValuePage();
    // Free fields 2 to 4 hold links; only web addresses open.
    bool openFreeField(const QString &content);

    // The type links: a new row of list 0 (plain type, its period), 1 (a type linking a
    // product, the product picked from the typed text) or 2 (a type linking a web-shop
    // category, picked after typing); the focused row of a list deleted after the question.
    // True when the list changed.
    bool addLink(int list);
    bool deleteLink(int list);
    QComboBox *newLinkType(int list) const { return m_newType[list]; }
    QLineEdit *linkProductText() const { return m_linkText; }
    void pickLinkProduct();
    QLineEdit *linkCategoryText() const { return m_categoryText; }
    QPushButton *addLinkButton(int list) const { return m_add[list]; }
    void pickLinkCategory();

    DataGrid *typesGrid() const { return m_grids[0]; }
    DataGrid *linkedProductsGrid() const { return m_grids[1]; }
    DataGrid *linkedCategoriesGrid() const { return m_grids[2]; }
    DataGrid *specsGrid() const { return m_specs; }
    QWidget *specsPage() const { return m_specsPage; }

    // The user's parameter by code (the data module's by default).
    std::function<Parameter(const QString &code)> parameter;
    // The session's LinkForEshopEditPage.
    QString editPage;
    // Messages (the system's box by default) and Yes/No questions.
    std::function<void(const QString &)> say;
    std::function<bool(const QString &)> confirm;
    // The product search for a linked product: the id picked for the text, 0 for none.
    std::function<qint64(const QString &)> pickProduct;
    // The web-shop category for a category link (the registered picker by default).
    struct PickedCategory {
        int id = 0;
        QString title;
    };
    std::function<std::optional<PickedCategory>(qint64 productId)> pickCategory;

private:
    void reloadLinks();
    void reloadSpecs();
    bool open(const QUrl &url);

    Database &m_db;
    qint64 m_company = 0;
    qint64 m_product = 0;
    qint64 m_category = 0;
    QString m_code, m_title;
    QTabWidget *m_inner = nullptr;
    QWidget *m_specsPage = nullptr;
    DataGrid *m_grids[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<GridTableModel> m_models[3];
    DataGrid *m_specs = nullptr;
    std::unique_ptr<GridTableModel> m_specsModel;
    QComboBox *m_newType[3] = {nullptr, nullptr, nullptr};
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_linkText = nullptr;
    qint64 m_linkProduct = 0;
    QLineEdit *m_categoryText = nullptr;
    int m_linkCategory = 0;
    QPushButton *m_add[3] = {nullptr, nullptr, nullptr};
    QPushButton *m_magento = nullptr;
    QPushButton *m_specsForm = nullptr;
};

} // namespace kovira
