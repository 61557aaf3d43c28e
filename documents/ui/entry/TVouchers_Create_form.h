#pragma once

// The document entry form. Thin: the document lives in a DocumentSession; the form shows
// it and turns clicks into its calls.
//
// Launchers: create through FormRegistry ("TVouchers_Create_form"), set the public
// fields (properties of the same names) — VoucherFormState, VoucherCustomer_Type,
// Vouchers_Create_SenderForm, VoucherCode_id_Connected, VoucherCode_Type_Connected,
// VoucherOldID, DetailPostFlag — then for a stored or prepared document call
// loadDocument(voucherId) after filling the scratch tables, then click `FormInit`
// (not for view), then `UpdateDetailRecord` where the state asks for it.
// SetCustomersValues(), LoadOrCreateVouchersDetailsTemp(), SetLastDetailRecord() and
// AddVouchersDetailsTemp(n) are public slots.

#include "core/ui/frame/ModuleForm.h"
#include "documents/model/save/AfterStore.h"
#include "documents/model/save/LineTracking.h"
#include "documents/model/save/DocumentValidator.h"
#include "documents/model/save/PostingApproval.h"
#include "documents/model/save/UserSwitch.h"
#include "documents/model/session/HeaderControls.h"
#include "documents/ui/launch/FormParts.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QPushButton;
class QTableView;
class QCheckBox;
class QMenu;
class TSNsTemp_form;
class TVoucherCreateAdds_form;
class TVoucherCreateCharges_form;

namespace kovira {
class Database;
class Session;
class TVoucherPrint_Form;
} // namespace kovira

namespace kovira::docs::pricing {
struct Balloon;
}

namespace kovira::docs {
class DocumentSession;
class VoucherDetailGrid;
class VoucherLinesModel;
} // namespace kovira::docs

class TVouchers_Create_form : public kovira::ModuleForm {
    Q_OBJECT
    Q_PROPERTY(int VoucherFormState MEMBER VoucherFormState)
    Q_PROPERTY(int VoucherCustomer_Type MEMBER VoucherCustomer_Type)
    Q_PROPERTY(QObject *Vouchers_Create_SenderForm READ senderForm WRITE setSenderForm)
    Q_PROPERTY(int VoucherOldID MEMBER VoucherOldID)
    Q_PROPERTY(int VoucherCode_id_Connected MEMBER VoucherCode_id_Connected)
    Q_PROPERTY(int VoucherCode_Type_Connected MEMBER VoucherCode_Type_Connected)
    Q_PROPERTY(int VoucherNewFromOldStaticID MEMBER VoucherNewFromOldStaticID)
    Q_PROPERTY(int LastDetailRecord MEMBER LastDetailRecord)
    Q_PROPERTY(bool DetailPostFlag MEMBER DetailPostFlag)
    Q_PROPERTY(bool DoFocusedRecordChanged MEMBER DoFocusedRecordChanged)
    Q_PROPERTY(int StoreBtnPressed MEMBER StoreBtnPressed)
    Q_PROPERTY(int VoucherCode_id MEMBER VoucherCode_id)
    Q_PROPERTY(QString VoucherCodeShop_Defaultprice MEMBER VoucherCodeShop_Defaultprice)
    Q_PROPERTY(QString ForStorage_flag3 MEMBER ForStorage_flag3)
    Q_PROPERTY(int UnlockDiscountF9 MEMBER UnlockDiscountF9)
    Q_PROPERTY(int CheckSameVoucher MEMBER CheckSameVoucher)
    Q_PROPERTY(int myCustomer_CustomerGroup_id MEMBER myCustomer_CustomerGroup_id)
    Q_PROPERTY(int myInsurance_CustomerGroup_id MEMBER myInsurance_CustomerGroup_id)
    Q_PROPERTY(int myVoucherAdd_Insurance_id MEMBER myVoucherAdd_Insurance_id)
public:
    explicit TVouchers_Create_form(QWidget *parent = nullptr);
    TVouchers_Create_form(kovira::Database &db, kovira::Session &session, QWidget *parent = nullptr);
    ~TVouchers_Create_form() override;

    // Public fields (the launchers set them before FormInit).
    int VoucherFormState = 1;
    int VoucherCustomer_Type = 1;
    QPointer<QObject> Vouchers_Create_SenderForm;
    int VoucherOldID = -1;
    int VoucherCode_id_Connected = 0;
    int VoucherCode_Type_Connected = 0;
    int VoucherNewFromOldStaticID = 0;
    int LastDetailRecord = 1;
    bool DetailPostFlag = false;
    bool DoFocusedRecordChanged = false;
    int StoreBtnPressed = 0;
    int VoucherCode_id = 0;
    QString VoucherCodeShop_Defaultprice;
    QString ForStorage_flag3;
    int UnlockDiscountF9 = 0;
    int CheckSameVoucher = 0;
    int myCustomer_CustomerGroup_id = 0;
    int myInsurance_CustomerGroup_id = 0;
    int myVoucherAdd_Insurance_id = 0;

    QObject *senderForm() const { return Vouchers_Create_SenderForm.data(); }
    void setSenderForm(QObject *form) { Vouchers_Create_SenderForm = form; }

    // The document behind the form (created by FormInit or loadDocument).
    kovira::docs::DocumentSession *documentSession() const { return m_doc.get(); }
    // The id and number of the document the last successful save stored.
    qint64 storedVoucherId() const { return m_storedId; }

    // How the form asks and tells; tests and launchers may replace them.
    std::function<bool()> askRecoverLines;                  // " Υπάρχει ανοικτό παραστατικό"
    std::function<bool()> askDiscard;                       // " Έλεγχος κλεισίματος παραστατικού"
    std::function<bool()> askClearLines;                    // " Καθαρισμός γραμμών παραστατικού": true clears
    std::function<void(const QString &text, bool error)> tell; // refusals and errors
    kovira::docs::SaveDialogs saveDialogs;
    // The posting approval code the save asks for (the masked prompt by default).
    kovira::docs::ApprovalDialogs approvalDialogs;
    bool CheckUnlockVoucher();
    // The discount code of F9 (the masked prompt "Κωδικός Εκπτώσεων" by default).
    kovira::docs::ApprovalDialogs discountDialogs;
    // The user switch after a store (name and masked secret code by default).
    kovira::docs::UserSwitchDialogs userSwitchDialogs;
    // The header's lists and questions; tests may replace them.
    std::function<qint64()> pickVoucherCode;              // the side's code list (0: none)
    std::function<qint64(qint64 customerId)> pickBranch;  // the party's branches (0: none)
    std::function<bool()> askBranchChange;                // " Πρόκειται να αλλάξουν τα στοιχεία τιμολόγησης…"
    std::function<bool()> askVatChange;                   // " Αλλαγή κλάσης ΦΠΑ"
    std::function<bool()> askSameVoucher;                 // " Έλεγχος αρίθμισης παραστατικού": true goes on
    kovira::docs::NumberingDialogs numberingDialogs;      // offline numbering prompt
    // Enter in the code: the typed shortcut (upper case) chooses the code and keeps the
    // header's payment way and reason; an unknown one opens the list.
    void VoucherCodeEntered();
    // The code's list button: a picked code also brings its payment way and reason.
    void VoucherCodePropertiesButtonClick();
    // The branch's list button: the party's branch as billing address.
    void BranchPropertiesButtonClick();
    // Leaving the header of a purchase: a number the supplier already used is asked about
    // once per opening; "No" closes the form.
    void checkSamePurchaseNumber();
    std::function<qint64(const QString &text)> pickParty; // the side's party list (0: none)
    // Opens the chosen party's card: the card's class and the party (the card in a new
    // window by default).
    std::function<void(const QString &cardClass, qint64 partyId)> openPartyCard;
    // The card button of the party code: the customer's or supplier's card.
    void code_editCardButtonClick();
    std::function<QString()> pickReason;                  // the company's standard texts (empty: none)
    // Enter in the name: the party by its name (one found: chosen; several: the list).
    void name_editKeyDown();
    // The reason button: a standard text becomes the document's reason.
    void VouchersInfosbtnPropertiesButtonClick();
    // The e-invoicing indicator of a sales code (Greek region with myDATA on).
    void MyDataLogo();
    // "Χειροκίνητη Αποτίμηση": the three amounts only while the switch is on.
    void voucher_manualusePropertiesChange();
    // The line menu ("popup"): the right click prepares it for the clicked line and opens it.
    QMenu *lineMenu() const { return popup; }
    void prepareLineMenu(int row);
    void voucherDetail_GridMouseDown(const QPoint &pos);
    // Its actions (the focused line's product for the single-line ones).
    void Voucher_SetLastPriceClick();
    void ExecuteBP_btnClick();
    void ExecuteBPAll_btnClick();
    void SetPrices_btnClick();
    void SetAllPrices_btnClick();
    void SetAllVatClick();
    void productEditClick();
    void ProcicesSold_btnClick();
    void RelatedProducts_btnClick();
    // "Εξαγωγή σε Excel": the product lines, columns as shown; "Διαμόρφωση": the column chooser.
    void Export2ExcelClick();
    void Customise_btnClick();
    // "Εμφάνιση επιπλέων στηλών": the ten stock and price columns shown and filled for all
    // lines in one read (product and header storage); they empty when the lines are read again.
    void GetQuantities_btnClick();
    kovira::docs::VoucherDetailGrid *linesGrid() const { return voucherDetail_Grid; }
    // Lines from outside the grid: the barcode dialog ("Barcodes"), the staged list (the
    // line menu's "Εισαγωγή προϊόντων από λίστα", F10), a file ("Εισαγωγή από αρχείο": a
    // spreadsheet in the general edition, a supplier's invoice file in the optical one) and
    // the optical matrix (F6, outside the general edition).
    void Barcodes4VoucherClick();
    void ImportProductsToVouchersClick();
    void ImportFromTextClick();
    void ShowVoucherGrid();
    // After lines came in: every line repriced by the document's level (or, after a
    // spreadsheet, keeping the imported prices) and the document recalculated once.
    void SetAllAfterBarcodes();
    void SetAllAfterImport();
    bool ImportFromTextFlag = false;
    // The file the optical edition's import reads (a file dialog by default).
    std::function<QString()> pickInvoiceFile;
    // F9: a sales document's discount code; an accepted code without maximum opens the
    // price, discount and line-value cells and the document discount editors.
    void CheckPassToEnableDiscounts();
    // The user switch of the follow-up, on the stored document.
    void ChangeUserFromPass();
    // Called after a successful save with the stored document; by default the follow-up
    // sequence (runFollowUp).
    std::function<void(qint64 voucherId)> afterStore;
    // The loading panel's text while the document is stored and its follow-ups run.
    static QString processingText();
    // Opens the next document after a stored new one with `VoucherStayOpen` 1: by default the
    // main window's command of that name, once this form has closed.
    std::function<void(const QString &command)> openNextDocument;
    // Shows one print dialog until it closes (modal by default; tests answer it).
    std::function<void(kovira::TVoucherPrint_Form &)> showPrintDialog;
    // Several products match a typed code: the product the user picks (0: none). By
    // default the product pick list of the main window (`VoucherDetailsDialog`).
    std::function<qint64(const QString &typed)> pickProduct;
    // The stock warnings after a sales line's quantity; by default `CheckFreeQuantity`.
    std::function<void(qint64 productId, qint64 storageId, double quantity)> checkFreeQuantity;
    // The non-modal notices of a line's discounts and policies: the main window's tray
    // icon when there is one that shows messages, else the form's status text
    // (`Balloon_lbl`).
    void showBalloon(const kovira::docs::pricing::Balloon &balloon);
    // The print step after a store: the print dialogs the document's code asks for, in
    // order, when the print dialog is registered.
    void offerPrint(qint64 voucherId);
    // One print dialog of the follow-up, until it closes.
    void printOne(qint64 voucherId, const kovira::docs::PrintRequest &request);
    // The follow-up after a store: the document session's steps through the dialogs of the
    // program (followUpActions).
    void runFollowUp(qint64 voucherId);
    kovira::docs::FollowUpActions followUpActions();

    // Serial numbers, lots and additional data of the document (their bodies in
    // documents/ui/save/EntryFormTracking.cpp). A row of -1 is the focused line.
    void SerialNoBtnClick(int row = -1);
    void SelectLotClick(int row = -1);
    void DeselectLotClick(int row = -1);
    void NewLotClick(int row = -1);
    void VoucherAdds_btnClick();
    // After a product or a price on a purchase line: the held-product reminder and the
    // price warnings (the hidden "ImportValuesCheck" button the line entry clicks).
    void ImportValuesCheckClick(int row = -1);
    // Shows the serial dialog of a line until it closes (modal by default; tests answer it).
    std::function<int(TSNsTemp_form &)> showSerialDialog;
    // The lot picker for a product in a storage (TProductsLots_Select_form by default).
    std::function<kovira::docs::LotPick(qint64 productId, qint64 storageId)> pickLot;
    // " Έλεγχος διαγραφής παρτίδας": true removes the lot.
    std::function<bool()> confirmLotRemoval;
    // The additional-data dialog, shown until it closes (modal by default).
    std::function<int(TVoucherCreateAdds_form &)> showVoucherAdds;

    // The key map (preview of every key of the form, Ctrl+L on release).
    bool entryKey(int key, int modifiers, bool release);
    // F1: the product card on a new product, its add, delete and refresh hidden.
    void CreateNewProduct();
    // "Υπολογισμός φόρου": the tax line of the user's TaxPercentage and TaxProduct_code.
    void Tax_btnClick();
    QString TaxProduct_code;
    // "Βοήθεια": the keys of the edition.
    void shortcuts_helpClick();
    // "Επιβαρύνσεις": the document charges dialog, then the document recalculated.
    void Charges_btnClick();
    // After a successful store: the party's SMS reminder (queue, then the mass SMS window),
    // or the tray balloon when the party has no mobile number.
    void RemindSMS();
    // A user parameter's Value1 (SelectParameter of the logged-in user by default).
    std::function<QString(const QString &name)> readParameter;
    // Shows the charges dialog until it closes (modal by default; tests answer it).
    std::function<int(TVoucherCreateCharges_form &)> showChargesDialog;
    // The SMS question " Εισαγωγή μηνυμάτων [SMS]"; true goes on.
    std::function<bool()> askSmsReminder;
    // The tray balloon of a party without a mobile number (title, text).
    std::function<void(const QString &title, const QString &text)> trayBalloon;
    // Opens the mass SMS window on the queue (when it is part of the program).
    std::function<void()> openSmsWindow;
    QPushButton *chargesButton() const { return Charges_btn; }

public slots:
    void FormInitClick();
    void UpdateDetailRecordClick();
    void storeClick();
    void close_btnClick();
    void payment_btnClick();
    void SetCustomersValues();
    void LoadOrCreateVouchersDetailsTemp();
    int SetLastDetailRecord();
    void AddVouchersDetailsTemp(int howMany);
    // Reads the lines again and keeps the focused cell where it was.
    void refreshLinesKeepingFocus();
    // Enter in the line grid after a filled line: with "Αλλαγή Γραμμής" one line down.
    void MoveToNextRow();
    // The option boxes' change handler: Enter walks the cells unless "Αλλαγή Γραμμής" is on.
    void GoToNextLineOnEnter_CheckPropertiesEditValueChanged();
    // "Σύμπτυξη ποσοτήτων γραμμών": lines of the same product become one, and the
    // default prices are applied to every line.
    void Voucher_NoDupsDetailsTempClick();
    // "Καθαρισμός Προϊόντων παραστατικού": after the question every line is blanked.
    void ClearVouchersDetailsTempClick();
    // The buttons of the product-code column: 0 the product list, 1 to 3 a new product in
    // the card (F2–F4), 4 the user's last product (F5).
    void cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(QObject *Sender, int AButtonIndex);
    // Entering the line grid: a missing storage or VAT regime is told and focused.
    void voucherDetail_GridEnter();
    // Opens a stored or prepared document (the scratch tables already filled for it).
    bool loadDocument(qint64 voucherId);
    void applyPresets();
    // Shows the session's header and totals in the editors.
    void showHeader();
    // The customer's group, the insurer of the extra data and the insurer's group, by title.
    void ShowMyInsuranceAndGroups();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void ensureSession();
    void fillCodes();
    void fillCombos();
    void codeChosen(int index);
    void partyCodeEntered();
    void lookupParty();
    void headerEdited();
    void showTotals();
    void applyCode(qint64 id, bool fromList);
    void buildLineMenu();
    // A price or VAT action on all lines (row -1) or the focused one: repainting off, one
    // recalculation, the focus back on the same cell.
    void lineAction(int row, const std::function<void()> &work);
    int m_menuRow = -1;
    QMenu *popup = nullptr;
    void discountPercentageEntered();
    void discountValueEntered();
    void documentDiscountEntered(bool amount);
    void applyDiscountRights();
    void say(const QString &text, bool error = false);
    void fillLineLookups(); // the lists of the lines' lookup columns
    void placeProductById(int row, qint64 productId, bool merge);
    void openProductCard(int button);
    kovira::launch::OpenContext openContext();

    kovira::Database *m_db = nullptr;
    kovira::Session *m_session = nullptr;
    std::unique_ptr<kovira::docs::DocumentSession> m_doc;
    kovira::docs::VoucherLinesModel *m_model = nullptr;
    qint64 m_storedId = 0;
    bool m_closingConfirmed = false;
    bool m_filling = false;
    bool m_inGridEnter = false;

    QWidget *VoucherPanel = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Balloon_lbl = nullptr;
    QLCDNumber *digital_finalvalue = nullptr;
    QPushButton *store = nullptr, *close_btn = nullptr, *refresh_btn = nullptr, *delete_ = nullptr;
    QPushButton *FormInit = nullptr, *UpdateDetailRecord = nullptr, *RefreshVouchersDetailsTemp = nullptr;
    QLabel *Mydata_Active = nullptr, *Mydata_NotActive = nullptr;
    QGroupBox *ManualValuation_box = nullptr;
    QCheckBox *voucher_manualuse = nullptr;
    QCheckBox *cxDBCheckBox1 = nullptr; // "Εκτός Σύνδεσης", read-only: voucher_offline
    QLineEdit *voucher_manualNetValue = nullptr, *voucher_manualVatValue = nullptr, *voucher_manualTotalValue = nullptr;
    QPushButton *VouchersInfosbtn = nullptr;
    void partyChosen();
    QPushButton *CustomerCard_btn = nullptr;
    QPushButton *CustomerLookup_btn = nullptr, *VoucherCodeLookup_btn = nullptr, *BranchLookup_btn = nullptr;
    QGroupBox *RzGroupBox1 = nullptr, *RzGroupBox2 = nullptr, *RzGroupBox3 = nullptr;
    // The header's second page: the transfer's destination, the price level, the groups.
    QComboBox *shopstorage2Transfer_id = nullptr;
    QLabel *DefaultPrices_lbl = nullptr;
    QLineEdit *cstgroupid = nullptr, *insid = nullptr, *insgroupid = nullptr;
    std::array<int, 3> m_shownGroupIds{0, 0, 0}; // the ids whose titles the three boxes show
    QPushButton *payment_btn = nullptr, *VoucherAdds_btn = nullptr, *ImportValuesCheck = nullptr;
    QPushButton *Charges_btn = nullptr, *Tax_btn = nullptr, *shortcuts_help = nullptr;
    void installTrackingDialogs();
    int trackingRow(int row) const;
    QPushButton *Barcodes4Voucher = nullptr, *ImportFromText = nullptr, *GetQuantities_btn = nullptr;
    bool readyForImport();
    void afterImportedLines(bool keepPrices, bool keepDescriptions);
    QComboBox *VoucherCode = nullptr, *shopstorage = nullptr, *vatstate_combo = nullptr, *paymentway = nullptr;
    QComboBox *salesman = nullptr, *payman = nullptr;
    QLineEdit *VoucherNumber = nullptr, *code_edit = nullptr, *name_edit = nullptr, *address_edit = nullptr, *info = nullptr, *Branch = nullptr;
    QDateEdit *date_edit = nullptr, *date_ofDelivery = nullptr;
    kovira::docs::VoucherDetailGrid *voucherDetail_Grid = nullptr;
    QCheckBox *NoUpdateDetailRecord = nullptr, *CheckSerials_check = nullptr, *MergeLines_Check = nullptr, *GoToNextLineOnEnter_Check = nullptr;
    QLineEdit *VoucherDiscount_Percentage = nullptr, *VoucherDiscount_Value = nullptr, *Voucher_expenses = nullptr, *SumDetails = nullptr,
              *Voucher_ExpensesVatValue = nullptr, *Voucher_ProductsNetValue = nullptr, *Voucher_ProductsVatValue = nullptr,
              *FinalSum = nullptr, *VatValue = nullptr, *FinalValue = nullptr, *FHM_Code = nullptr;
};
