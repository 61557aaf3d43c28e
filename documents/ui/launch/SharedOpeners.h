#pragma once

// One set of operations through which every caller opens the transaction editors, the
// party statements and managers, and the print dialogs of other areas. The forms are
// reached by class name; one that is not built yet says so and opens nothing.
#include "core/types/Money.h"
#include "documents/ui/launch/FormParts.h"

#include <QDate>
#include <QObject>

#include <functional>

namespace kovira {
class Database;
class DataGrid;
class Session;
class TVoucherPrint_Form;
} // namespace kovira

namespace kovira::docs {

class DocumentLaunchers;

class SharedOpeners : public QObject {
    Q_OBJECT
public:
    SharedOpeners(Database &db, Session &session, launch::OpenContext context, QObject *parent = nullptr);
    ~SharedOpeners() override;
    static SharedOpeners *instance();
    static void setInstance(SharedOpeners *openers);
    // The document view OpenVoucherByBarcode opens.
    void setDocumentLaunchers(DocumentLaunchers *launchers) { m_launchers = launchers; }

    // ---- transaction launchers
    int ShowCustomerTransaction(int CustomerTransaction_ID, int CustomerType, QObject *SenderForm);
    int EditCustomerTransaction(int CustomerTransaction_ID, int CustomerType, QObject *SenderForm);
    int ShowStorageTransaction(int StorageTransaction_ID, QObject *SenderForm);
    int EditStorageTransaction(int StorageTransaction_ID, QObject *SenderForm);

    // ---- shared openers
    void OpenSupplierTransactions(int SupplierId, const QString &Code, const QString &Name);
    void OpenCustomerTransactions(int CustomerId, const QString &Code, const QString &Name);
    void OpenSupplierVoucherCard(int SupplierId);
    void OpenCustomerVoucherCard(int CustomerId);
    void OpenVoucherByBarcode(const QString &StaticIdText);
    // The customer (1) or supplier (2) card opened on one party; true when it opened.
    bool OpenPartyCard(int CustomerId, int CustomerType);
    // The company's customer (or product) whose barcode is the text: one opens its card,
    // several go through the lookup first, none says so. True when a card opened.
    bool OpenCustomerByBarcode(const QString &Barcode);
    bool OpenProductByBarcode(const QString &Barcode);
    // Set by tests: the lookup of several matches (the main window's lookups otherwise).
    std::function<int(const QString &)> pickCustomer, pickProduct;
    void OpenDirectCustomerTransaction(int CustomerId, int CustomerType);
    // A new stock movement of one product (the product card's "Νέα κίνηση").
    void OpenStorageTransactionForProduct(int ProductId);
    // The remind date of NewCustomerReminderInMonths: one calendar month per step, each
    // step clamping the day to its month.
    static QDate remindDateAfterMonths(const QDate &start, int Months);
    // ---- contact reminders: only while the menu's reminders item shows to the user
    // A new, unsaved reminder for the party, with that user (above 0) as its assignee.
    void NewCustomerReminder(int CustomerId, int UserId);
    // The same, its one-time date the start date moved Months calendar months ahead.
    void NewCustomerReminderInMonths(int CustomerId, int UserId, int Months);
    // The reminders form on a new entry (the two above and the cheque card's reminder);
    // null when the user may not use reminders or the form is not part of the program.
    QWidget *OpenNewReminder(int CustomerId, int CustomerType, int UserId);
    // Whether a main-menu item shows to the user (the main window's menu; unset: shows).
    std::function<bool(const QString &item)> menuItemShown;

    // ---- document side dialogs: the dialog's modal result (1 whenever it closes)
    int ShowPrintBonus(int VoucherStaticId);
    int ShowVouchersMores(int VoucherStaticId);
    // The products related to one product (TImportRelatedProductsToVoucherFill_Form,
    // modal); 0.
    int ShowRelatedProducts(int ProductId);

    // ---- products into documents
    // The selected products of a grid (their IdColumn) into the user's staging list, with
    // the quantity of the column the user picks among QuantityChoices (QuantityColumns has
    // one entry per choice; entry 0, "ΠΟΣΟΤΗΤΑ = 1", is never read); then the staged list
    // is shown. Returns the number of products staged (0 when nothing was).
    int ImportSelectedProductsToVoucher(DataGrid *View, const QString &IdColumn, const QStringList &QuantityChoices,
                                        const QStringList &QuantityColumns);
    int ImportSelectedProductsToVoucherServerMode(DataGrid *View, const QString &IdColumn, const QStringList &QuantityChoices,
                                                  const QStringList &QuantityColumns);
    // The staged list; with AllowImport its "Εισαγωγή" moves it into the open document.
    // The lines written on import, -1 when closed with AllowImport, else 0.
    int ShowImportProductsToVoucherFill(bool AllowImport);
    // ---- the document's additional data, the production shortage list and the EDI type
    struct VoucherAddsResult {
        int modalResult = 2;
        qint64 Adds_Insurance_CustomerGroup_id = 0;
        qint64 Adds_Insurance_id = 0;
    };
    // The entry form passes its own form state, the lists 10 (a stored document).
    VoucherAddsResult ShowVoucherAdds(int VoucherFormState, qint64 Voucher_id, qint64 VoucherState_id, qint64 Voucher_StaticID,
                                      qint64 Voucher_Customer_ID, Money Voucher_TotalValue, const QString &documentText, const QString &partyText);
    void ShowProductionShortage(qint64 ShopStorage_id);
    // The chosen EDIVoucherType_id, 0 when none.
    qint64 PickEdiVoucherType();

    // ---- stored e-mails
    // The chosen template's id, 0 when none was chosen.
    int PickStoredEmail();
    // For a document whose template was sent before, asks first; then the e-mail editor.
    void ComposeStoredEmail(int EmailStoredId, int CustomerId, int VoucherId, int VoucherStaticId, int WishListId);
    void ShowEmailEditor(int EmailId, int CustomerId, int VoucherId, int VoucherStaticId, int WishListId, int AutoReplace);
    static QString alreadySentQuestion();

    // ---- cheques
    // The copies of a cheque (TCopyBills_Form, modal) with its description as the guide;
    // then what came of it is told. The dialog's result (1 copies created, 2 closed), 0
    // when the dialog is not part of the program.
    int CopyBill(int Bill_id, const QString &Description);
    static QString copiesDoneMessage();    // "Εγγραφές δημιουργήθηκαν επιτυχώς."
    static QString copiesSkippedMessage(); // "Δεν θα εκτελεστεί εισαγωγή."

    // ---- print dialogs
    // The document print dialog through its one opener (kovira::VoucherPrintDialog); 0.
    int VoucherPrintDialog(bool tmp_isNewVoucher, bool tmp_UsesFhmSignature, int tmp_Voucher_id, int tmp_VoucherType,
                           const QString &tmp_Voucher_Parastatiko);
    // Set by tests: answers the print dialog in place of showing it.
    std::function<void(TVoucherPrint_Form &)> showPrintDialog;
    int TransactionPrintDialog(int tmp_Transaction_id);

    static QString noVoucherForBarcodeMessage();
    static QString noRecordForBarcodeMessage();
    static QString noRowsMessage();

private:
    int openCustomerTransaction(int id, int side, QObject *sender, bool edit);
    int openStorageTransaction(int id, QObject *sender, bool edit);
    void transactionsManager(bool suppliers, int id, const QString &code, const QString &name);
    void voucherCard(bool suppliers, int id);
    void lockDateAndStorage(QWidget *form);
    int importSelected(DataGrid *view, const QString &idColumn, const QStringList &choices, const QStringList &columns, bool serverMode);

    Database &m_db;
    Session &m_session;
    launch::OpenContext m_ctx;
    DocumentLaunchers *m_launchers = nullptr;
};

} // namespace kovira::docs
