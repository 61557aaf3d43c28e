#pragma once

// The staging dialogs of document line imports: the quantity-column choice, the staged list
// review, the related products, and the two file imports (spreadsheet, supplier invoice).
#include "documents/model/imports/FileImports.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;
class SheetReader;

// " Εισαγωγή επιλεγμένων προϊόντων σε παραστατικά": which column gives the quantities.
class TImportProductsToVoucher_Form : public QDialog {
    Q_OBJECT
public:
    explicit TImportProductsToVoucher_Form(QWidget *parent = nullptr);
    void Set_Quantity(int q) { m_quantity = q; }
    int Get_Quantity() const { return m_quantity; }
    int ShowMyModal() { return exec(); }

    QComboBox *QuantityList = nullptr;
    QPushButton *import_btn = nullptr, *cancel_btn = nullptr;

private:
    int m_quantity = -1;
};

// The user's staged products, with their quantity, price and discount editable.
class TImportProductsToVoucherFill_Form : public QDialog {
    Q_OBJECT
public:
    explicit TImportProductsToVoucherFill_Form(QWidget *parent = nullptr);
    TImportProductsToVoucherFill_Form(Database &db, Session &session, QWidget *parent = nullptr);

    void init(); // reads the staging list
    void setImportAllowed(bool allowed);
    int Get_lastDetailRecord2Grid() const { return m_result; }
    int ShowMyModal() { return exec(); }
    int rowCount() const;
    GridTableModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

    QPushButton *refresh_btn = nullptr, *deleteAll_btn = nullptr, *close_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void storeEdits();
    void importClick();
    void deleteAllClick();

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    GridTableModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QList<QVariantList> m_loaded;
    int m_result = -1;
};

// The products related to one product, seen from either side of the relation.
class TImportRelatedProductsToVoucherFill_Form : public QDialog {
    Q_OBJECT
public:
    explicit TImportRelatedProductsToVoucherFill_Form(QWidget *parent = nullptr);
    TImportRelatedProductsToVoucherFill_Form(Database &db, Session &session, QWidget *parent = nullptr);
    void openFor(qint64 productId);
    int rowCount() const;
    GridTableModel *model() const { return m_model; }

    QPushButton *close_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    Database *m_db = nullptr;
    Session *m_session = nullptr;
    GridTableModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};

// "Εισαγωγή προϊόντων σε Παραστατικό από Excel".
class TImportDrasmereProductsTimologio_Form : public QDialog {
    Q_OBJECT
public:
    explicit TImportDrasmereProductsTimologio_Form(QWidget *parent = nullptr);
    TImportDrasmereProductsTimologio_Form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TImportDrasmereProductsTimologio_Form() override;
    // Loads a file into the view; false (with the message shown) when it is not a sheet.
    bool loadFile(const QString &path);
    int ShowMyModal() { return exec(); }
    int rowCount() const;
    // "Επιλογή": stages every row after the header.
    void selectClick();
    QStringList lastErrors() const { return m_errors; }

    QPushButton *open_btn = nullptr, *select_btn = nullptr, *close_btn = nullptr;
    QTableWidget *sheet_view = nullptr;

private:
    void build();
    Database *m_db = nullptr;
    Session *m_session = nullptr;
    SheetReader *m_sheet = nullptr;
    QStringList m_errors;
};

// The supplier invoice file: the supplier's parser over the file's lines, then staging.
class TImportUlvarProductsTimologio_Form : public QDialog {
    Q_OBJECT
public:
    explicit TImportUlvarProductsTimologio_Form(QWidget *parent = nullptr);
    TImportUlvarProductsTimologio_Form(Database &db, Session &session, const QString &TextFileAddress, QWidget *parent = nullptr);
    void setFile(const QString &path) { m_path = path; }
    int ShowMyModal() { return exec(); }
    // "Επιλογή" with supplier `index` (0 Safillo, 1 Luxottica); false when nothing was read.
    bool chooseSupplier(int index);
    void importClick();

    QComboBox *supplier_box = nullptr;
    QPushButton *choose_btn = nullptr, *close1_btn = nullptr, *import_btn = nullptr, *deleteAll_btn = nullptr, *close_btn = nullptr;
    QTableWidget *lines_grid = nullptr;
    QLabel *quantity_footer = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void fill();
    Database *m_db = nullptr;
    Session *m_session = nullptr;
    QString m_path;
    QStackedWidget *m_pages = nullptr;
    QList<docs::InvoiceLine> m_lines;
};

} // namespace kovira
