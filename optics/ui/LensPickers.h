#pragma once

// The pickers of the lens side of the catalogue: a manufacturer's lens type (narrowed by
// manufacturer and category, with a new type added on the spot), one price-list category
// linked to a type, and the add-ons linked to a type. A picker says "no choice" by
// closing its list; the opener reads the choice from the list it left open.

#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kovira {

class Database;

// The category values of a lens type: 1 ophthalmic lenses, 2 contact lenses, else none.
QStringList lensTypeCategories(int types);
// Every value the category column offers, "-" first.
QStringList allLensTypeCategories();

class TSelectManufacturerType_Form : public QDialog {
    Q_OBJECT
public:
    explicit TSelectManufacturerType_Form(Database &db, QWidget *parent = nullptr);

    int MyCompany = 0;
    int MyTypes = 0;

    // Lists the company's active manufacturers and fills the category box for the types;
    // the type list keeps what it showed.
    void PrepareData();
    // Empties the manufacturer and category boxes.
    void ClearChoices();

    // The type list: open until the user cancels.
    bool isTypeListOpen() const { return m_typesOpen; }
    // The current type row's field as an integer (0 without a row or for a null value).
    int currentValue(const QString &field) const;

    QComboBox *manufacturers() const { return Manufacturers_Lookup; }
    QComboBox *categories() const { return cxComboBox1; }
    QLineEdit *searchBox() const { return cxTextEdit1; }
    DataGrid *grid() const { return m_grid; }
    GridTableModel *types() const { return m_types; }

    // Loads the chosen manufacturer's active types whose category begins with the box's text.
    void reloadTypes();
    // Adds a row for a new type of the chosen manufacturer and opens the grid for typing.
    void add_newClick();
    // Stores the new rows and closes the grid for typing again.
    void store_btnClick();
    void chooseClick();
    void cancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Database &m_db;
    QComboBox *Manufacturers_Lookup = nullptr;
    QComboBox *cxComboBox1 = nullptr;
    QLineEdit *cxTextEdit1 = nullptr;
    QPushButton *add_new = nullptr;
    QPushButton *store_btn = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_types = nullptr;
    bool m_typesOpen = false;
    bool m_adding = false;
};

// One category (single) or several add-ons (multi) linked to a lens type.
class LensLinkPicker : public QDialog {
    Q_OBJECT
public:
    int ManufacturerType_id = 0;
    int User_id = 0; // the session's user: the offers are read for the user's company

    bool isListOpen() const { return m_open; }
    DataGrid *grid() const { return m_grid; }
    GridTableModel *links() const { return m_links; }
    // Reads the links of the type (also done when the picker shows). Throws DbError, also for
    // a type of another company.
    void loadLinks();
    void chooseClick();
    void cancelClick();

protected:
    LensLinkPicker(Database &db, bool multi, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    virtual int offersKind() const = 0; // SelectGlsOffers' @Kind
    virtual bool shiftChooses() const { return false; }

    Database &m_db;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_links = nullptr;
    bool m_open = false;
    bool m_sized = false;
};

class TSelectGlsCategoriesConnect_Form : public LensLinkPicker {
    Q_OBJECT
public:
    explicit TSelectGlsCategoriesConnect_Form(Database &db, QWidget *parent = nullptr);

protected:
    int offersKind() const override { return 4; }
    bool shiftChooses() const override { return true; }
};

class TSelectGlsAddsConnect_Form : public LensLinkPicker {
    Q_OBJECT
public:
    explicit TSelectGlsAddsConnect_Form(Database &db, QWidget *parent = nullptr);

protected:
    int offersKind() const override { return 2; }
};

} // namespace kovira
