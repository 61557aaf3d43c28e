#pragma once

// The optical product matrix of the entry form: lenses typed by their characteristics,
// each found in the catalogue or created, into the document's next empty lines.
#include "documents/model/imports/OpticalMatrix.h"

#include <QDialog>

#include <functional>

class QTableWidget;
class QPushButton;

namespace kovira {

class Database;
class Session;

class Tvoucher_grid_form : public QDialog {
    Q_OBJECT
public:
    explicit Tvoucher_grid_form(QWidget *parent = nullptr);
    Tvoucher_grid_form(Database &db, Session &session, QWidget *parent = nullptr);

    qint64 grid_voucherCode_id = 0;
    int Grid_VoucherCustomer_Type = 1;
    qint64 grid_vatstate_combo = 0;
    void Set_lastDetailRecord2Grid(int n) { m_lastDetailRecord = n; }
    int Get_lastDetailRecord2Grid() const { return m_lastDetailRecord; }
    // 1 inserted, 2 closed.
    int ShowMyModal();
    void prepare(); // the user's earlier rows cleared, the first row added

    // The matrix columns, in order.
    enum Column { Category, TypeButton, TypeTitle, Sphere, Cylinder, Axis, Add, ColourButton, ColourTitle, Curve, CurveText, Side, Diameter, Quantity, Retail, Wholesale, ColumnCount };
    void appendRow();
    void deleteRow();
    void setRow(int row, const docs::MatrixRow &values);
    docs::MatrixRow row(int r) const;
    int rowCount() const;
    // The lookups (the main window's unless replaced): the chosen id, 0 for none.
    std::function<qint64(int category)> pickManufacturerType;
    std::function<qint64(int category)> pickColour;
    void chooseManufacturerType(int row);
    void chooseColour(int row);
    bool insertClick();
    // "Διαμόρφωση": the columns shown, ticked in a list (shown modally unless a test takes it).
    void showColumnChooser();
    std::function<void(QDialog &)> columnChooserShown;
    // The grid's columns in the user's layout file: restored by prepare(), stored by the insertion.
    void storeRestoreLayout(int mode);
    static const QStringList &layoutFields();

    QTableWidget *vouchersProducts_Grid = nullptr;
    QPushButton *new_btn = nullptr, *delete_btn = nullptr, *insert_btn = nullptr, *close_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void cellChanged(int row, int column);
    void say(const QString &text);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    int m_lastDetailRecord = 1;
    bool m_filling = false;
    QList<QPair<qint64, QString>> m_categories;
};

} // namespace kovira
