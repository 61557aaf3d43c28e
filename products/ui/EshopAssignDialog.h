#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;

// The small modal dialogs with which the product index sets one web-shop attribute on the
// selected products, or picks the specification to fill in for them. One class for the
// family: the caller creates it, gives it the products (Set_Products_ids, the XML id list),
// reopens its list, and ShowMyModal gives 1 after an assignment or removal (or a pick) and
// 2 when closed. The dialogs only choose; the procedures do the change.
class EshopAssignDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Type, Availability, Manufacturer, Parent, Spec };

    struct Who {
        qint64 companyId = 0;
        qint64 userId = 0;
        bool dot2Comma = false; // a "." typed in a product search reads as ","
    };

    EshopAssignDialog(Kind kind, Database &db, Who who, QWidget *parent = nullptr);
    ~EshopAssignDialog() override;

    Kind kind() const { return m_kind; }

    // The products the assignment is for; kept per kind until the next call.
    void Set_Products_ids(const QString &xml);
    QString Get_Products_ids() const;
    // The specification dialog: the web-shop category whose specifications (and those of
    // the categories above it) it lists; -1 lists none.
    void Set_ctID(const QString &ctId);
    QString Get_ctID() const;

    // Reads the list again: the types, availabilities, manufacturers, the specifications of
    // the category; the leader dialog lists the products of `idList` ("(1,2)" or "1,2")
    // and preselects the first of them.
    void reopen(const QString &idList = QString());
    int ShowMyModal();

    // The leader dialog's products and the chosen one; the chosen specification.
    int listedCount() const;
    qint64 chosenId() const;
    void choose(qint64 id);
    // The type dialog's product tied to the type (0 for none), kept like the id list.
    qint64 tiedProduct() const;

    // The buttons ("Εισαγωγή", "Διαγραφή"): true when the dialog closed with result 1.
    bool store();
    bool remove();

    // The message box (the system's by default): caption, text, detail, yes, no, continue, icon.
    std::function<int(const QString &, const QString &, const QString &, bool, bool, bool, const QString &)> messageBox;
    // The product search of the type dialog's panel: the product id picked for the text, 0 for none.
    std::function<qint64(const QString &)> pickProduct;

    QWidget *control(const QString &name) const;

private:
    void build();
    void typeChosen();
    void lookUpProduct();
    int call(const QString &procedure, QVariantMap params, bool *ok);
    void say(const QString &text, const QString &icon = QStringLiteral("Next"));

    Kind m_kind;
    Database &m_db;
    Who m_who;
    QComboBox *m_choice = nullptr;
    QDateEdit *m_date1 = nullptr;
    QDateEdit *m_date2 = nullptr;
    QGroupBox *m_panel = nullptr;
    QLineEdit *m_productTitle = nullptr;
    DataGrid *m_grid = nullptr;
    std::unique_ptr<GridTableModel> m_model;
    QPushButton *m_store = nullptr;
    QPushButton *m_delete = nullptr;
    QString m_ctId = QStringLiteral("-1");
    int m_listed = 0;
};

} // namespace kovira
