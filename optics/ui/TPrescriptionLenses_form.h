#pragma once

// The lens comparison of a prescription: the lens types of the suppliers' price lists
// that fit one eye of one section, with the price of the eye's cylinder band, and under
// the focused type the extras its manufacturer offers. The user picks a type; the opener
// reads ManufacturerType_id of the focused row while the price list is still open. It
// reads only.

#include "optics/model/LensCompare.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;

// What the comparison tells the user.
namespace LensCompareText {
inline const QString Title = QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων");
inline const QString PreviousTypeMissing = QStringLiteral("Δεν εντοπίστηκε ίδιος τύπος φακού με την προηγούμενη επιλογή.");
// This installation has no price-list procedure yet.
inline const QString NotAvailable = QStringLiteral("Η σύγκριση φακών δεν είναι ακόμη διαθέσιμη σε αυτή την εγκατάσταση.");
} // namespace LensCompareText

class TPrescriptionLenses_form : public QDialog {
    Q_OBJECT
public:
    // The price-list procedure the comparison runs.
    static inline const QString PricesProcedure = QStringLiteral("SelectGlsPrices");

    explicit TPrescriptionLenses_form(QWidget *parent = nullptr);
    ~TPrescriptionLenses_form() override;

    // The fields the filling sets (what the dialog is showing).
    int Prescription_id = 0;
    int makran_active = 0, mesaia_active = 0, plhsion_active = 0, fakoi_active = 0, polyestiaka_active = 0, sun_active = 0;
    double SPH_r = 0, SPH_l = 0, CYL_r = 0, CYL_l = 0;
    int DIAM_r = 0, DIAM_l = 0;
    int Right_Left = 0;
    int CYLXX = 0; // the band asked of the price list

    // Takes the filled state: fields, caption, labels and the band's retail column.
    void applyState(const PrescriptionLensesState &state);
    // Opens the price list (rows as the procedure returns them) and the extras.
    void openPrices(Database &db, int userId, const QString &section);
    // Focuses the row of the previous type; false when the list has none (first row focused).
    bool locateType(int manufacturerTypeId);

    bool isPriceListOpen() const { return m_pricesOpen; }
    // ManufacturerType_id of the focused row; 0 when the list is closed or empty.
    int chosenManufacturerType() const;

    // "Cyl00" … "Cyl68": the band's retail column shown; empty for none.
    QString visiblePriceColumn() const;
    // The band's wholesale and profit columns are shown beside the retail one.
    bool showsWholesale() const;
    // The picture of the header: shows or hides the band's wholesale and profit columns
    // (the dialog 150 pixels wider or narrower).
    void toggleWholesale();
    // The search by lens type: rows whose title holds the text (any position).
    void setTypeSearch(const QString &text);

    // Enter / "Επιλογή [Enter]": closes keeping the list (the focused row is the choice).
    void chooseClick();
    // Esc / "Επιστροφή [Esc]": closes the list, then the dialog (no choice).
    void cancelClick();
    // Any close but the choice, the window's title bar included: no choice.
    void reject() override;

    DataGrid *prices() const { return cxGrid1; }
    DataGrid *extras() const { return cxGrid2; }
    GridTableModel *pricesModel() const { return m_prices; }
    GridTableModel *extrasModel() const { return m_extrasShown; }
    QLineEdit *searchBox() const { return Search_txt; }
    QLabel *sphLabel() const { return SPH_label; }
    QLabel *cylLabel() const { return CYL_label; }
    QLabel *diamLabel() const { return DIAM_Label; }

    // The field of a band's columns: retail "GlPrice_Cyl02_lianikhs", wholesale
    // "GlPrice_Cyl02_xodrikhs", profit "CYL02_kerdos"; band "02" … "68".
    static QString retailField(const QString &band);
    static QString wholesaleField(const QString &band);
    static QString profitField(const QString &band);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showExtrasOfFocusedRow();

    QLabel *SPH_label = nullptr;
    QLabel *CYL_label = nullptr;
    QLabel *DIAM_Label = nullptr;
    QLineEdit *Search_txt = nullptr;
    QToolButton *Wholesale_img = nullptr;
    DataGrid *cxGrid1 = nullptr;
    DataGrid *cxGrid2 = nullptr;
    QPushButton *btn_select = nullptr;
    QPushButton *btn_return = nullptr;
    GridTableModel *m_prices = nullptr;
    GridTableModel *m_extrasAll = nullptr;
    GridTableModel *m_extrasShown = nullptr;
    bool m_pricesOpen = false;
};

// Fills a comparison form just created: the section's row of the prescription read for
// the eye, the band chosen, the price list opened with @User_id, @CustomerPrescription_id,
// @Type, @R_L and @CYLXX, the previous type focused (its absence said once) and the
// extras read. Throws DbError.
void FillPrescriptionLenses(TPrescriptionLenses_form *form, Database &db, int userId, const QString &section, int prescriptionId,
                            int rightLeft, int prevManufacturerTypeId);

} // namespace kovira
