#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/ProductCard.h"
#include "products/model/ProductLookups.h"

#include <QHash>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kovira {

class Database;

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
    // Opening protocol 1: show a product.
    bool openProduct(qint64 productId);
    // The category list limited to some ids (document lines: frames and sunglasses).
    void restrictCategories(const QList<qint64> &ids);

public slots:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    void close_btnClick();
    void Search_txt1Enter();

signals:
    // A product other than the one shown was asked for through the search box; the
    // main window's pick dialog answers (ProductsDialog), 0 when cancelled.
    void productSearchRequested(const QString &text);

private:
    void build();
    void showCard();
    void loadLists();
    void fillCombo(QComboBox *combo, const QList<products::LookupItem> &items);
    void bindLine(QLineEdit *edit, const QString &column);
    void bindCombo(QComboBox *combo, const QString &column);
    void bindCheck(QCheckBox *box, const QString &column);
    void bindText(QPlainTextEdit *edit, const QString &column);
    void toScreen();
    void updateButtons();
    void updateHeader();
    void showKindTab();
    QWidget *page(const QString &title);

    Database &m_db;
    products::CardSession m_session;
    std::unique_ptr<products::ProductCard> m_card;
    bool m_loading = false;
    QTabWidget *m_pages = nullptr;
    QList<QWidget *> m_opticalPages;
    QLabel *m_headerCode = nullptr;
    QLabel *m_headerTitle = nullptr;
    QPushButton *m_new = nullptr, *m_store = nullptr, *m_delete = nullptr, *m_refresh = nullptr, *m_close = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_category = nullptr, *m_measure = nullptr, *m_supplier = nullptr, *m_manufacturer = nullptr, *m_type = nullptr,
              *m_vat = nullptr;
    QList<QLabel *> m_requiredLabels;
    QHash<QString, QWidget *> m_editors; // column → editor
};

} // namespace kovira
