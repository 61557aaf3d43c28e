/*
 * Opens the cards, movement windows, print, import and e-mail dialogs that several areas share,
 * fills them from database rows and hands back their results. setInstance publishes one instance
 * and hooks it into the callbacks of the movement form and of the stock, product and ledger
 * services, so windows elsewhere reach these methods without knowing the class. Many forms are
 * created by class name and filled through the named-part helpers, which skip parts a form lacks;
 * other dialogs are constructed directly. Child windows free themselves on close, whereas modal
 * dialogs are owned by the method that runs them. The database and session are held for the whole
 * life of the object and must outlive it.
 */
#include "documents/ui/launch/SharedOpeners.h"
#include "documents/ui/print/TVoucherPrint_Form.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include <QPointer>
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "documents/procedures/imports/LineImports.h"
#include "documents/model/imports/BarcodeLists.h"
#include "core/pick/ui/Lookups.h"
#include "documents/ui/followup/SideDialogs.h"
#include "documents/ui/imports/ImportDialogs.h"

#include <QComboBox>
#include "documents/ui/save/TEDIVoucherType_Select_form.h"
#include "documents/ui/save/TVoucherCreateAdds_form.h"
#include "documents/ui/save/TVouchersDetailsTempCheckProduction_Form.h"
#include "parties/ui/LedgerForms.h"
#include "parties/ui/TDirectCustomerTransaction_Form.h"
#include "stock/ui/TStoragesTransactions_edit_form.h"
#include "products/ui/ProductCardServices.h"

#include <QDateEdit>
#include <QListWidget>
#include <QSqlRecord>

#include <memory>

namespace kovira::docs {

using namespace launch;

namespace {
// The published instance, not owned here. The destructor clears it when that instance goes away.
SharedOpeners *g_openers = nullptr;
QString u8(const char *t) { return QString::fromUtf8(t); }
QString systemError() { return u8("Εντοπίστηκε σφάλμα συστήματος.") + u'\n' + u8("Παρακαλώ, προσπαθήστε ξανά."); }

QVariantMap firstRow(Database &db, const QString &sql, const Binds &binds)
{
    QSqlQuery &q = db.exec(sql, binds);
    QVariantMap out;
    if (q.next()) {
        const QSqlRecord r = q.record();
        // Keys are lowercased so that lookups do not depend on the case in which the database
        // reports column names. When a join yields the same name twice, the later column wins. No
        // row gives an empty map, which callers test with isEmpty().
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i).toLower(), q.value(i));
    }
    return out;
}

// Fills the party editors of a transaction form from the party's row.
QVariantMap party(Database &db, int companyId, qint64 customerId)
{
    // Bound to the company, so the id of another company's party gives an empty map, just like an
    // unknown id.
    return firstRow(db,
                    QStringLiteral("SELECT Customer_id, Customer_Code, Customer_Lastname, Customer_Firstname, Customer_CustomerType,"
                                   " Customer_salesman_id FROM Customers WHERE Customer_id = :id AND Customer_Company_ID = :c"),
                    {{QStringLiteral("id"), customerId}, {QStringLiteral("c"), companyId}});
}
QString fullName(const QVariantMap &p)
{
    // Last name first. The space is added even when both names are empty, so an empty party gives
    // " " and not an empty string; callers that care test the map first.
    return p.value(QStringLiteral("customer_lastname")).toString() + u' ' + p.value(QStringLiteral("customer_firstname")).toString();
}
} // namespace

SharedOpeners::SharedOpeners(Database &db, Session &session, OpenContext context, QObject *parent)
    : QObject(parent), m_db(db), m_session(session), m_ctx(std::move(context))
{
}
SharedOpeners::~SharedOpeners()
{
    // The service callbacks hold a raw pointer to the published instance, so they must be unhooked
    // before it dies. Destroying an instance that is not the published one leaves the hooks alone.
    if (g_openers == this)
        setInstance(nullptr);
}
SharedOpeners *SharedOpeners::instance() { return g_openers; }
void SharedOpeners::setInstance(SharedOpeners *openers)
{
    // The callbacks below capture the raw pointer. Passing null replaces them with empty
    // functions, which a caller can test for, and passing another instance overwrites them.
    g_openers = openers;
    // The movement form prints through these openers.
    TDirectCustomerTransaction_Form::transactionPrinter() = openers ? std::function<void(int)>([openers](int id) { openers->TransactionPrintDialog(id); })
                                                                    : std::function<void(int)>();
    // The stock movements manager opens its movements through them.
    StockMovementServices::global().movement = openers ? std::function<void(qint64, QObject *, bool)>([openers](qint64 id, QObject *sender, bool edit) {
        edit ? openers->EditStorageTransaction(int(id), sender) : openers->ShowStorageTransaction(int(id), sender);
    })
                                                       : std::function<void(qint64, QObject *, bool)>();
    // The product card opens a new stock movement through them.
    ProductCardServices::global().newStockMovement = openers ? std::function<void(qint64)>([openers](qint64 id) {
        openers->OpenStorageTransactionForProduct(int(id));
    })
                                                             : std::function<void(qint64)>();
    // The product grids stage their selected products through them.
    ProductCardServices::global().importSelectedToVoucher =
        openers ? std::function<int(DataGrid *, const QString &, const QStringList &, const QStringList &)>(
                      [openers](DataGrid *view, const QString &id, const QStringList &choices, const QStringList &columns) {
                          // A null view takes the plain path, where importSelected tells the user
                          // that nothing is selected.
                          return view && view->isServerMode() ? openers->ImportSelectedProductsToVoucherServerMode(view, id, choices, columns)
                                                              : openers->ImportSelectedProductsToVoucher(view, id, choices, columns);
                      })
                : std::function<int(DataGrid *, const QString &, const QStringList &, const QStringList &)>();
    // The ledger windows open movements and documents through them.
    LedgerServices &ledger = LedgerServices::global();
    // The ledger callbacks are emptied here as a group, because the assignments below would
    // capture a null pointer.
    if (!openers) {
        ledger.movement = {};
        ledger.document = {};
        ledger.printMovement = {};
        return;
    }
    ledger.movement = [openers](qint64 id, int type, QObject *sender, bool edit) {
        edit ? openers->EditCustomerTransaction(int(id), type, sender) : openers->ShowCustomerTransaction(int(id), type, sender);
    };
    ledger.document = [openers](qint64 id, int type, QObject *sender, bool edit) {
        // The launchers are looked up when a document is opened, not when this is wired, so they
        // may be set later. This object's own launchers go before the global instance; with
        // neither, nothing opens.
        if (DocumentLaunchers *l = openers->m_launchers ? openers->m_launchers : DocumentLaunchers::instance())
            edit ? l->EditVoucher(int(id), type, sender) : l->ShowVoucher(int(id), type, sender);
    };
    ledger.printMovement = [openers](qint64 id) { openers->TransactionPrintDialog(int(id)); };
}

QString SharedOpeners::noVoucherForBarcodeMessage() { return u8("Δεν βρέθηκε παραστατικό με αυτό το barcode."); }
QString SharedOpeners::noRowsMessage() { return u8("Δεν βρέθηκαν εγγραφές με αυτά τα στοιχεία."); }

void SharedOpeners::lockDateAndStorage(QWidget *form)
{
    // This can lock but does not unlock: with a session flag off, the part stays as the form made
    // it. Read-only stops the user and not the code, so values can still be set by the openers.
    if (m_session.TransactionLockDate)
        setReadOnly(form, QStringLiteral("date_edit"), true);
    if (m_session.TransactionLockStorage)
        setReadOnly(form, QStringLiteral("shopstorage"), true);
}

// Loads one party movement and copies it into the movement form, for viewing or for editing. Side
// 1 is a customer and 2 a supplier; other values are refused. The result is 0 on every path, so
// callers cannot tell from it whether a form opened.
int SharedOpeners::openCustomerTransaction(int id, int side, QObject *sender, bool edit)
{
    if (side != 1 && side != 2)
        return 0;
    // The left join keeps a movement whose kind has no row in Transactions; it opens with an empty
    // code and description.
    const QVariantMap row = firstRow(m_db,
                                     QStringLiteral("SELECT t.*, x.Transaction_Code, x.Transaction_Description FROM CustomersTransactions t"
                                                    " LEFT JOIN Transactions x ON x.Transaction_id = t.CustomerTransaction_Transaction_id"
                                                    " WHERE t.CustomerTransaction_id = :id AND t.CustomerTransaction_Company_id = :c"),
                                     {{QStringLiteral("id"), id}, {QStringLiteral("c"), m_session.Company_ID}});
    // Only the session company's transactions open; no row, no form.
    if (row.isEmpty())
        return 0;
    QWidget *form = openChild(m_ctx, QStringLiteral("TDirectCustomerTransaction_Form"));
    if (!form)
        return 0;
    // Lowercases the name to match the keys made by firstRow, so the columns can be written here
    // in their usual spelling. A column that is not in the row gives an invalid QVariant.
    auto v = [&row](const char *c) { return row.value(QString::fromLatin1(c).toLower()); };
    // Editing stores the sender and the id of the existing movement in the form. Viewing disables
    // the panel and hides the store button, so the same form serves as a plain display.
    if (edit) {
        setField(form, "MySenderForm", QVariant::fromValue(sender));
        setField(form, "Editing_CustomerTransaction", true);
        setField(form, "Tran2Delete_ID", v("CustomerTransaction_ID"));
    } else {
        setEnabled(form, QStringLiteral("Panel2"), false);
        setVisible(form, QStringLiteral("store"), false);
    }
    const bool c = side == 1;
    // The empty part name addresses the form itself, so this sets the window title.
    setText(form, QString(),
            edit ? (c ? u8(" Επεξεργασία Κίνησης Πελάτη") : u8(" Επεξεργασία Κίνησης Προμηθευτή"))
                 : (c ? u8(" Προβολή Κίνησης Πελάτη") : u8(" Προβολή Κίνησης Προμηθευτή")));
    setField(form, "CustomerType", side);
    setText(form, QStringLiteral("Label37"), c ? u8("Πελάτη") : u8("Προμηθευτή"));
    const QVariantMap p = party(m_db, m_session.Company_ID, v("CustomerTransaction_Customer_ID").toLongLong());
    setText(form, QStringLiteral("code_edit"), p.value(QStringLiteral("customer_code")).toString());
    // The test keeps the name empty for a missing party, where fullName would give a single space.
    setText(form, QStringLiteral("name_edit"), p.isEmpty() ? QString() : fullName(p));
    setField(form, "var_transaction_id", v("CustomerTransaction_Transaction_ID"));
    setText(form, QStringLiteral("transaction"), v("Transaction_Code").toString());
    setText(form, QStringLiteral("Voucher_Number"), v("CustomerTransaction_VoucherNumber").toString());
    setText(form, QStringLiteral("transaction_lbl"), v("Transaction_Description").toString());
    setText(form, QStringLiteral("info"), v("CustomerTransaction_info").toString());
    // Ids are passed through setValue because it selects a combo box item by its data; setText
    // would look at the shown text instead.
    setValue(form, QStringLiteral("LogariasmosBank"), v("CustomerTransaction_LogariasmosBank_id"));
    setText(form, QStringLiteral("sxetiko_voucher"), v("customertransaction_sxetikovoucher_id").toString());
    setField(form, "sxetiko", v("customertransaction_sxetikovoucher_id").toInt());
    setValue(form, QStringLiteral("Bank"), v("customertransaction_Bank_id"));
    setValue(form, QStringLiteral("BankCreditCard"), v("customertransaction_BankCreditCard_id"));
    setText(form, QStringLiteral("BankCreditCardNumber"), v("customertransaction_BankCreditCardNumber").toString());
    setField(form, "TempCustomer_id", v("CustomerTransaction_Customer_ID"));
    // Taken from the party's own row and not from the side argument, so it is an invalid value
    // when the party was not found.
    setField(form, "TempCustomerType", p.value(QStringLiteral("customer_customertype")));
    setField(form, "TempCustomerTransaction_id", v("CustomerTransaction_ID"));
    // Narrowed to a date so that setValue changes just the date of the editor and does not treat
    // the value as a full date and time.
    setValue(form, QStringLiteral("date_edit"), v("CustomerTransaction_Date").toDate());
    setValue(form, QStringLiteral("time"), v("CustomerTransaction_Time"));
    setValue(form, QStringLiteral("shopstorage"), v("CustomerTransaction_Shopstorage_id"));
    setValue(form, QStringLiteral("salesman_id"), v("CustomerTransaction_salesman_id"));
    setValue(form, QStringLiteral("net"), v("CustomerTransaction_NetValue"));
    setValue(form, QStringLiteral("vat"), v("CustomerTransaction_VatValue"));
    setValue(form, QStringLiteral("sum"), v("CustomerTransaction_TotalValue"));
    if (m_session.Offline)
        setChecked(form, QStringLiteral("Offline_chkbox"), true);
    // Done after the filling, and in view mode as well as edit mode, since the session's locks do
    // not depend on how the form was opened.
    lockDateAndStorage(form);
    return 0;
}

int SharedOpeners::ShowCustomerTransaction(int id, int type, QObject *sender) { return openCustomerTransaction(id, type, sender, false); }
int SharedOpeners::EditCustomerTransaction(int id, int type, QObject *sender) { return openCustomerTransaction(id, type, sender, true); }

// The stock counterpart of openCustomerTransaction: the same row check, edit fields and view-mode
// locking, and again 0 on every path. The customer type is joined in, but the party's details are
// read separately through party(), which also checks the company.
int SharedOpeners::openStorageTransaction(int id, QObject *sender, bool edit)
{
    const QVariantMap row = firstRow(m_db,
                                     QStringLiteral("SELECT t.*, x.*, c.Customer_CustomerType FROM StoragesTransactions t"
                                                    " LEFT JOIN Transactions x ON x.Transaction_id = t.StorageTransaction_Transaction_id"
                                                    " LEFT JOIN Customers c ON c.Customer_id = t.StorageTransaction_Customer_id"
                                                    " WHERE t.StorageTransaction_id = :id AND t.StorageTransaction_Company_id = :c"),
                                     {{QStringLiteral("id"), id}, {QStringLiteral("c"), m_session.Company_ID}});
    if (row.isEmpty())
        return 0;
    QWidget *form = openChild(m_ctx, QStringLiteral("TDirectStorageTransaction_Form"));
    if (!form)
        return 0;
    auto v = [&row](const char *c) { return row.value(QString::fromLatin1(c).toLower()); };
    if (edit) {
        setField(form, "MySenderForm", QVariant::fromValue(sender));
        setField(form, "Editing_StorageTransaction", true);
        setField(form, "Tran2Delete_ID", v("StorageTransaction_ID"));
    }
    setText(form, QString(), edit ? u8(" Επεξεργασία Κίνησης Αποθήκης") : u8(" Προβολή Κίνησης Αποθήκης"));
    const QVariantMap p = party(m_db, m_session.Company_ID, v("StorageTransaction_Customer_ID").toLongLong());
    // Both boxes are cleared first, so the one chosen below does not stand next to a check the
    // form started with.
    setChecked(form, QStringLiteral("Cust_check"), false);
    setChecked(form, QStringLiteral("supplier_check"), false);
    // A transaction without a party counts as a supplier's.
    if (p.value(QStringLiteral("customer_customertype")).toInt() == 1)
        setChecked(form, QStringLiteral("Cust_check"), true);
    else
        setChecked(form, QStringLiteral("supplier_check"), true);
    setText(form, QStringLiteral("customer_edit"), p.value(QStringLiteral("customer_lastname")).toString());
    // The party the store sends again.
    setField(form, "var_customer_id", p.value(QStringLiteral("customer_id")).toLongLong());
    const QVariantMap product = firstRow(m_db,
                                         QStringLiteral("SELECT product_id, product_code, product_title, product_priceLastBuy, product_ProodeftikhImport"
                                                        " FROM Products WHERE product_id = :id"),
                                         {{QStringLiteral("id"), v("StorageTransaction_Product_ID")}});
    setText(form, QStringLiteral("code_edit"), product.value(QStringLiteral("product_code")).toString());
    setText(form, QStringLiteral("name_edit"), product.value(QStringLiteral("product_title")).toString());
    setField(form, "var_product_id", product.value(QStringLiteral("product_id")));
    // These two figures come from the product's row as it is now, while the quantity, price and
    // discount further down are those recorded in the movement.
    setValue(form, QStringLiteral("LastPurchasePrice_edit"), product.value(QStringLiteral("product_pricelastbuy")));
    setValue(form, QStringLiteral("AverageRegressive_edit"), product.value(QStringLiteral("product_proodeftikhimport")));
    setField(form, "var_transaction_id", v("StorageTransaction_Transaction_ID"));
    setText(form, QStringLiteral("transaction"), v("Transaction_Code").toString());
    setValue(form, QStringLiteral("quantity"), v("StorageTransaction_ProductQuantity"));
    setValue(form, QStringLiteral("price"), v("StorageTransaction_ProductPrice"));
    setValue(form, QStringLiteral("discount"), v("StorageTransaction_ProductDiscount"));
    setValue(form, QStringLiteral("net"), v("StorageTransaction_NetValue"));
    setValue(form, QStringLiteral("shopstorage"), v("StorageTransaction_ShopStorage_ID"));
    setText(form, QStringLiteral("Voucher_Number"), v("StorageTransaction_VoucherNumber").toString());
    setText(form, QStringLiteral("transaction_lbl"), v("Transaction_Description").toString());
    setText(form, QStringLiteral("info"), v("StorageTransaction_info").toString());
    setValue(form, QStringLiteral("date_edit"), v("StorageTransaction_date").toDate());
    // In view mode the panel is disabled once the fields are filled; the edit path leaves it and
    // the store button as the form made them.
    if (!edit) {
        setEnabled(form, QStringLiteral("Panel2"), false);
        setVisible(form, QStringLiteral("store_btn"), false);
    }
    lockDateAndStorage(form);
    return 0;
}

int SharedOpeners::ShowStorageTransaction(int id, QObject *sender) { return openStorageTransaction(id, sender, false); }
int SharedOpeners::EditStorageTransaction(int id, QObject *sender) { return openStorageTransaction(id, sender, true); }

void SharedOpeners::transactionsManager(bool suppliers, int id, const QString &code, const QString &name)
{
    // One form class serves both sides. The side decides the labels, the title, the CustomerType
    // field and the name under which rights are loaded.
    QWidget *form = openChild(m_ctx, QStringLiteral("TCustomersTransactions_edit_form"));
    if (!form)
        return;
    setText(form, QStringLiteral("Label37"), suppliers ? u8("Προμηθευτών") : u8("Πελατών"));
    setText(form, QStringLiteral("Label1"), suppliers ? u8("Κωδ.Προμηθευτή :") : u8("Κωδ.Πελάτη"));
    setText(form, QString(), suppliers ? u8("Διαχείριση Κινήσεων Προμηθευτών") : u8("Διαχείριση Κινήσεων Πελατών"));
    setText(form, QStringLiteral("CustomersTransactions_gridDBTableView1CustomerTransaction_Customer_ID"),
            suppliers ? u8("Προμηθευτής") : u8("Πελάτης"));
    setField(form, "CustomerType", suppliers ? 2 : 1);
    // The form applies the rights of this name to its new, delete and store actions.
    setField(form, "RightsFormName", suppliers ? QStringLiteral("SuppliersTransactions_edit_Form") : QStringLiteral("CustomersTransactions_Edit_Form"));
    // Runs before the test of the id, so the rights also apply to a window opened without a party.
    invoke(form, "loadFormRights", {suppliers ? QStringLiteral("SuppliersTransactions_edit_Form") : QStringLiteral("CustomersTransactions_Edit_Form")});
    // Without a party the window stays open and empty for the user to fill in the filters; no
    // refresh is started.
    if (id <= 0)
        return;
    setText(form, QStringLiteral("code_edit"), code);
    setText(form, QStringLiteral("name_edit"), name);
    setField(form, "var_Customer_ID", id);
    // Both dates emptied: every movement of the party is listed.
    for (const char *name : {"TransactionDate2", "TransactionDate1"})
        if (auto *d = form->findChild<QDateEdit *>(QLatin1String(name)))
            d->setDate(d->minimumDate());
    // The refresh comes last because the party and the dates above are the filter it should work
    // with.
    click(form, QStringLiteral("refresh_btn"));
}

void SharedOpeners::OpenSupplierTransactions(int id, const QString &code, const QString &name) { transactionsManager(true, id, code, name); }
void SharedOpeners::OpenCustomerTransactions(int id, const QString &code, const QString &name) { transactionsManager(false, id, code, name); }

// Opens the card of a party's documents for one side, lists the document codes the user may tick,
// and refreshes it when a party id was given.
void SharedOpeners::voucherCard(bool suppliers, int id)
{
    QWidget *form = openChild(m_ctx, QStringLiteral("TReport_CustomerVouchers_Form"));
    if (!form)
        return;
    const int side = suppliers ? 2 : 1;
    setField(form, "CustomerType", side);
    setText(form, QStringLiteral("Label37"), suppliers ? u8("Προμηθευτών") : u8("Πελατών"));
    setText(form, QStringLiteral("Label16"), suppliers ? u8("Κωδ. Προμηθευτή :") : u8("Κωδ. Πελάτη :"));
    setText(form, QString(), suppliers ? u8(" Καρτέλα προμηθευτή") : u8(" Καρτέλα πελάτη"));
    // The side's codes with a shortcut that the user is not denied, in code order.
    if (auto *list = form->findChild<QListWidget *>(QStringLiteral("VoucherCodes_list"))) {
        // Items the form may already have put in the list are dropped, so the codes do not appear
        // twice.
        list->clear();
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT vouchercode_description, vouchercode_id FROM VouchersCodes WHERE vouchercode_company_id = :c"
                                                " AND vouchercode_id NOT IN (SELECT Security_VoucherCode_VoucherCode_id FROM Security_VouchersCodes"
                                                " WHERE Security_VoucherCode_User_id = :u) AND COALESCE(vouchercode_shortcut, '') <> ''"
                                                " AND vouchercode_Type = :t ORDER BY vouchercode_order, vouchercode_id"),
                                 {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("u"), m_session.User_ID}, {QStringLiteral("t"), side}});
        while (q.next()) {
            auto *item = new QListWidgetItem(q.value(0).toString(), list);
            // The type is kept by its id: two types may share a description.
            item->setData(Qt::UserRole, q.value(1).toLongLong());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A list item shows its check box only once it has a check state, so setting it to
            // unchecked is what makes the box appear.
            item->setCheckState(Qt::Unchecked);
        }
    }
    if (id <= 0)
        return;
    const QVariantMap p = party(m_db, m_session.Company_ID, id);
    // A party is filled in just when its type fits the side. Asking for the supplier card with the
    // id of a type 1 party opens the card without a party, though the refresh below still runs.
    if (!p.isEmpty() && p.value(QStringLiteral("customer_customertype")).toInt() == side) {
        setField(form, "var_Customer_ID", p.value(QStringLiteral("customer_id")).toLongLong());
        // The form may name these editors either way. Both names are tried, and setText ignores
        // the one that does not exist.
        for (const char *c : {"code1", "code"})
            setText(form, QLatin1String(c), p.value(QStringLiteral("customer_code")).toString());
        for (const char *n : {"name_text", "name"})
            setText(form, QLatin1String(n), fullName(p));
    }
    click(form, QStringLiteral("refresh_btn"));
}

void SharedOpeners::OpenSupplierVoucherCard(int id) { voucherCard(true, id); }
void SharedOpeners::OpenCustomerVoucherCard(int id) { voucherCard(false, id); }

void SharedOpeners::OpenVoucherByBarcode(const QString &StaticIdText)
{
    // The column is cast to text and compared with the trimmed input, so a barcode that is not a
    // number simply finds nothing instead of having to be converted. The mode filter counts a null
    // as 0, and the search stays within the session's company.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT v.Voucher_id, c.Customer_CustomerType FROM Vouchers v"
                                            " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID WHERE ")
                                 + m_db.dialect().castText(QStringLiteral("v.Voucher_StaticID"))
                                 + QStringLiteral(" = :s AND COALESCE(v.Voucher_myMode, 0) = 0 AND v.Voucher_Company_ID = :c"),
                             {{QStringLiteral("s"), StaticIdText.trimmed()}, {QStringLiteral("c"), m_session.Company_ID}});
    QList<QPair<int, int>> rows;
    while (q.next())
        rows << qMakePair(q.value(0).toInt(), q.value(1).toInt());
    // Exactly one match is needed: two documents with the same number give the same message as
    // none, because there is no basis for choosing. Missing launchers also end here.
    if (rows.size() != 1 || !m_launchers) {
        m_ctx.tell(noVoucherForBarcodeMessage());
        return;
    }
    // The first value is the document id and the second the party's type, which is 0 when the left
    // join found no party.
    m_launchers->ShowVoucher(rows[0].first, rows[0].second, m_ctx.mainWindow);
}

QString SharedOpeners::noRecordForBarcodeMessage() { return u8("Δεν βρέθηκε εγγραφή με τα συγκεκριμένα στοιχεία."); }

bool SharedOpeners::OpenCustomerByBarcode(const QString &Barcode)
{
    // One match opens at once and several go through a picker. The picker is pickCustomer when it
    // is set and the standard lookup otherwise.
    const QList<qint64> ids = customersByBarcode(m_db, m_session.Company_ID, Barcode);
    qint64 id = ids.size() == 1 ? ids.first() : 0;
    if (ids.size() > 1)
        id = pickCustomer ? pickCustomer(Barcode.trimmed()) : MainLookups(m_db, m_session).CustomersDialog(Barcode.trimmed());
    if (id <= 0) {
        // The message appears when the barcode matched nothing. An id of 0 after several matches
        // means the picker gave no choice, and that ends silently.
        if (ids.isEmpty())
            m_ctx.tell(noRecordForBarcodeMessage());
        return false;
    }
    // The card's side follows the type in the party's row. If the row is not found the type
    // becomes 0, which OpenPartyCard treats as a customer.
    const QVariantMap p = party(m_db, m_session.Company_ID, int(id));
    return OpenPartyCard(int(id), p.value(QStringLiteral("customer_customertype")).toInt());
}

bool SharedOpeners::OpenPartyCard(int CustomerId, int CustomerType)
{
    if (CustomerId <= 0)
        return false;
    // Type 2 opens the supplier card; every other value, 0 included, is normalised to 1 and opens
    // the customer card.
    const int side = CustomerType == 2 ? 2 : 1;
    QWidget *card = openChild(m_ctx, side == 2 ? QStringLiteral("Tsuppliers_edit_form") : QStringLiteral("Tcustomers_edit_form"));
    if (!card)
        return false;
    card->setProperty("CustomerType", side);
    card->setProperty("Customer_id", CustomerId);
    return true;
}

bool SharedOpeners::OpenProductByBarcode(const QString &Barcode)
{
    // Follows the same steps as OpenCustomerByBarcode: a single match opens directly, several go
    // to the picker, and just an empty result is reported to the user.
    const QList<qint64> ids = productsByBarcode(m_db, m_session.Company_ID, Barcode);
    qint64 id = ids.size() == 1 ? ids.first() : 0;
    if (ids.size() > 1)
        id = pickProduct ? pickProduct(Barcode.trimmed()) : MainLookups(m_db, m_session).ProductsDialog(Barcode.trimmed());
    if (id <= 0) {
        if (ids.isEmpty())
            m_ctx.tell(noRecordForBarcodeMessage());
        return false;
    }
    QWidget *card = openChild(m_ctx, QStringLiteral("Tproducts_edit_form"));
    if (!card)
        return false;
    // The argument type must be exactly qint64, because invokeMethod does not convert here as the
    // launch helper does. The true returned below says that the card opened, not that the product
    // was loaded.
    QMetaObject::invokeMethod(card, "openProduct", Q_ARG(qint64, id));
    return true;
}

void SharedOpeners::OpenDirectCustomerTransaction(int CustomerId, int CustomerType)
{
    QWidget *form = openChild(m_ctx, QStringLiteral("TDirectCustomerTransaction_Form"));
    if (!form)
        return;
    // Any type other than 1 gets the supplier's texts, but the field keeps the type that was
    // passed in.
    const bool c = CustomerType == 1;
    setField(form, "CustomerType", CustomerType);
    setText(form, QString(), c ? u8(" Δημιουργία Κίνησης Πελάτη") : u8(" Δημιουργία Κίνησης Προμηθευτή"));
    setText(form, QStringLiteral("Label37"), c ? u8("Πελάτη") : u8("Προμηθευτή"));
    // The session's defaults go in first, so that the kind lookup and the party loaded below can
    // still replace them.
    setValue(form, QStringLiteral("date_edit"), QDate::currentDate());
    setValue(form, QStringLiteral("shopstorage"), m_session.ShopStorageForVouchers);
    setValue(form, QStringLiteral("salesman_id"), m_session.DefaultSalesman_id);
    setVisible(form, QStringLiteral("Vouchers2Pay_btn"), false);
    lockDateAndStorage(form);
    // The kind first: its lookup opens at once and a chosen kind proposes its number.
    invoke(form, "TransactionLookup", {QStringLiteral("*")});
    const QVariantMap p = party(m_db, m_session.Company_ID, CustomerId);
    // A party of the other type counts as not found. The message is shown, but the form stays open
    // so that the user can choose a party there.
    if (p.isEmpty() || p.value(QStringLiteral("customer_customertype")).toInt() != CustomerType) {
        m_ctx.tell(noRowsMessage());
    } else {
        invoke(form, "loadCustomer", {CustomerId});
        setText(form, QStringLiteral("code_edit"), p.value(QStringLiteral("customer_code")).toString());
        setText(form, QStringLiteral("name_edit"), fullName(p));
        // The party's own salesman replaces the session default set above; a null leaves the
        // default in place.
        if (!p.value(QStringLiteral("customer_salesman_id")).isNull())
            setValue(form, QStringLiteral("salesman_id"), p.value(QStringLiteral("customer_salesman_id")));
    }
    focus(form, QStringLiteral("net"));
}

void SharedOpeners::OpenStorageTransactionForProduct(int ProductId)
{
    QWidget *form = openChild(m_ctx, QStringLiteral("TDirectStorageTransaction_Form"));
    if (!form)
        return;
    setText(form, QString(), u8(" Δημιουργία Κίνησης Αποθήκης"));
    // The same session defaults as for a new party movement, set before the product so that
    // setProduct runs on a prepared form.
    setValue(form, QStringLiteral("date_edit"), QDate::currentDate());
    setValue(form, QStringLiteral("shopstorage"), m_session.ShopStorageForVouchers);
    lockDateAndStorage(form);
    // The product's fields, prices and the default price of the user's parameter.
    invoke(form, "setProduct", {ProductId});
    // The focus visits name_edit before it settles on the transaction field, so handling the form
    // ties to entering or leaving name_edit can run.
    focus(form, QStringLiteral("name_edit"));
    focus(form, QStringLiteral("transaction"));
}

QDate SharedOpeners::remindDateAfterMonths(const QDate &start, int Months)
{
    QDate d = start;
    // Moves one month at a time and cuts the day to the length of the month reached, and a day
    // once cut does not grow back. From 31 January 2023, three months go over 28 February and 28
    // March to 28 April, where a single jump would give 30 April. Zero or negative months return
    // the start unchanged.
    for (int i = 0; i < Months; ++i) {
        // The month is advanced from its first day, which exists in every month, so the day needs
        // fitting just once, in the line that builds the result.
        const QDate first(d.year(), d.month(), 1);
        const QDate next = first.addMonths(1);
        d = QDate(next.year(), next.month(), qMin(d.day(), next.daysInMonth()));
    }
    return d;
}

namespace {
// Customer (1) or supplier (2): which lookup the reminder's party goes through.
int partyTypeOf(Database &db, int partyId)
{
    // No party counts as a customer. An id without a row gives 0, which OpenNewReminder also turns
    // into type 1.
    if (partyId <= 0)
        return 1;
    return db.scalar(QStringLiteral("SELECT Customer_Customertype FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), partyId}})
        .toInt();
}
} // namespace

QWidget *SharedOpeners::OpenNewReminder(int CustomerId, int CustomerType, int UserId)
{
    if (menuItemShown && !menuItemShown(QStringLiteral("RemindersAppointments_btn")))
        return nullptr; // no right to reminders: nothing opens, nothing is said
    QWidget *form = openChild(m_ctx, QStringLiteral("TRemindersAppointments_form"));
    if (!form)
        return nullptr;
    // The new entry is started first, so that the party and the assignee below go into it. The
    // party type precedes the party's id because it decides the lookup the id goes through.
    invoke(form, "add_newClick");
    invoke(form, "setPartyType", {CustomerType == 2 ? 2 : 1});
    if (CustomerId > 0)
        invoke(form, "SetReminderCustomer_id", {CustomerId});
    if (UserId > 0)
        invoke(form, "addAssignee", {UserId});
    // The form is already shown and frees itself on close, so callers may use this pointer to
    // finish filling it but must not delete it.
    return form;
}

void SharedOpeners::NewCustomerReminder(int CustomerId, int UserId)
{
    OpenNewReminder(CustomerId, partyTypeOf(m_db, CustomerId), UserId);
}

void SharedOpeners::NewCustomerReminderInMonths(int CustomerId, int UserId, int Months)
{
    // User 0 is passed so that no assignee is added yet; that happens at the end, once the date is
    // set.
    QWidget *form = OpenNewReminder(CustomerId, partyTypeOf(m_db, CustomerId), 0);
    if (!form)
        return;
    QDate start;
    // The months are counted from the start date the form itself proposes, not from today's date
    // taken here. A negative count is raised to 0 and leaves the reminder on that start date.
    QMetaObject::invokeMethod(form, "startDate", Q_RETURN_ARG(QDate, start));
    QMetaObject::invokeMethod(form, "setRemindDate", Q_ARG(QDate, remindDateAfterMonths(start, qMax(Months, 0))));
    if (UserId > 0)
        invoke(form, "addAssignee", {UserId});
}

int SharedOpeners::VoucherPrintDialog(bool isNew, bool usesFhm, int voucherId, int voucherType, const QString &parastatiko)
{
    try {
        // The namespace is spelled out because this member has the same name and would otherwise
        // hide the free function. An exception from it becomes a message, and the result is 0
        // either way.
        kovira::VoucherPrintDialog(isNew, usesFhm, voucherId, voucherType, parastatiko, m_ctx.mainWindow, {&m_db, &m_session, showPrintDialog});
    } catch (const std::exception &) {
        m_ctx.tell(systemError());
    }
    return 0;
}

int SharedOpeners::TransactionPrintDialog(int id)
{
    // Declared outside the try block, so the dialog is still owned when the error message is shown
    // and is released on return, whichever path was taken.
    std::unique_ptr<QWidget> form;
    try {
        form.reset(createDialog(m_ctx, QStringLiteral("TTransactionPrint_Form")));
        if (!form)
            return 0;
        // Set before the dialog is shown, since changing the window flags of a visible widget
        // hides it.
        form->setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        setField(form.get(), "CustomerTransaction_id", id);
        invoke(form.get(), "openTransaction", {id});
        const QVariantMap row = firstRow(m_db,
                                         QStringLiteral("SELECT x.Transaction_Description, t.CustomerTransaction_VoucherNumber FROM CustomersTransactions t"
                                                        " LEFT JOIN Transactions x ON x.Transaction_id = t.CustomerTransaction_Transaction_id"
                                                        " WHERE t.CustomerTransaction_id = :id"),
                                         {{QStringLiteral("id"), id}});
        // Appends the movement's description and number to the form's own title: "Print",
        // "Receipt" and 125 give "Print - Receipt [125]". If no row is found, the title ends in "
        // -  []".
        form->setWindowTitle(form->windowTitle() + QStringLiteral(" - ") + row.value(QStringLiteral("transaction_description")).toString()
                             + QStringLiteral(" [") + row.value(QStringLiteral("customertransaction_vouchernumber")).toString()
                             + QStringLiteral("]"));
        // The unique_ptr frees the form; if closing deleted it as well, it would be destroyed
        // twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        showModal(form.get());
    } catch (const std::exception &) {
        m_ctx.tell(systemError());
    }
    return 0;
}

namespace {
// A side dialog by class name with the document's static id; its modal result.
template<typename Dialog>
int sideDialog(const OpenContext &ctx, const QString &formClass, int staticId)
{
    std::unique_ptr<QWidget> form(createDialog(ctx, formClass));
    // A null form and a form of another class both give a null dialog here, so both return 0, and
    // the unique_ptr frees a form of the wrong class.
    auto *dialog = qobject_cast<Dialog *>(form.get());
    if (!dialog)
        return 0;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The id must be in place before ShowMyModal, which does not return until the dialog is
    // finished.
    dialog->Set_Voucher_StaticID(staticId);
    return dialog->ShowMyModal();
}
} // namespace

int SharedOpeners::ShowPrintBonus(int staticId) { return sideDialog<TPrintBonus_form>(m_ctx, QStringLiteral("TPrintBonus_form"), staticId); }

QString SharedOpeners::copiesDoneMessage() { return QStringLiteral("Εγγραφές δημιουργήθηκαν επιτυχώς."); }
QString SharedOpeners::copiesSkippedMessage() { return QStringLiteral("Δεν θα εκτελεστεί εισαγωγή."); }

int SharedOpeners::CopyBill(int billId, const QString &description)
{
    // The main window is the parent and could destroy the form while it runs modally. The QPointer
    // then turns null and the delete below does nothing. Unlike createDialog, a missing form is
    // not reported here.
    QPointer<QWidget> form = FormRegistry::global().create(QStringLiteral("TCopyBills_Form"), m_ctx.mainWindow.data());
    if (!form)
        return 0;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    QMetaObject::invokeMethod(form, "Set_Bill_id", Q_ARG(int, billId));
    QMetaObject::invokeMethod(form, "setGuide", Q_ARG(QString, description));
    QMetaObject::invokeMethod(form, "init");
    // Starts as 2 so that a form whose ShowMyModal cannot be called counts as skipped; only a
    // result of 1 leads to the success message.
    int result = 2;
    QMetaObject::invokeMethod(form, "ShowMyModal", Q_RETURN_ARG(int, result));
    // The dialog is removed before the message, so the user is not told the outcome on top of a
    // finished window.
    delete form.data();
    const QString text = result == 1 ? copiesDoneMessage() : copiesSkippedMessage();
    m_ctx.tell(text);
    return result;
}

int SharedOpeners::ShowVouchersMores(int staticId)
{
    return sideDialog<TVouchersMores_form>(m_ctx, QStringLiteral("TVouchersMores_form"), staticId);
}

int SharedOpeners::ShowRelatedProducts(int productId)
{
    // The dialog lives on the stack and is gone on return. Its exec() result is not passed on, so
    // the caller gets 0 whether or not lines were taken.
    TImportRelatedProductsToVoucherFill_Form form(m_db, m_session, m_ctx.mainWindow.data());
    form.openFor(productId);
    form.exec();
    return 0;
}

// Stages the selected products with a quantity and then shows the fill window. The chosen entry k
// decides the quantity: 0 means one of each product, a higher k reads it from column k of the
// grid. The rows travel to the staging procedure as XML. Returns the procedure's value, or 0 when
// the user backs out or the XML cannot be made.
int SharedOpeners::importSelected(DataGrid *view, const QString &idColumn, const QStringList &choices, const QStringList &columns, bool serverMode)
{
    if (!view || view->selectedRows().isEmpty()) {
        ShowMessageBox(QString(), noSelectionText(), QString(), false, false, true, QStringLiteral("Attention"));
        return 0;
    }
    int k = -1;
    {
        // The inner scope destroys the choice dialog before the next question or window opens.
        TImportProductsToVoucher_Form choice(m_ctx.mainWindow.data());
        // Starts with -1, the same value used below for no choice, and replaces the dialog's own
        // list of quantities with the caller's choices.
        choice.Set_Quantity(-1);
        choice.QuantityList->clear();
        choice.QuantityList->addItems(choices);
        const int r = choice.ShowMyModal();
        k = r == 1 ? choice.Get_Quantity() : -1;
    }
    // Choice 0 needs no column and passes even when columns is empty. Higher choices index the
    // columns directly: with three columns 1 and 2 are accepted and 3 is refused, while the entry
    // at position 0 is not read.
    if (k < 0 || (k > 0 && k >= columns.size())) {
        ShowMessageBox(QString(), noImportText(), QString(), false, false, true, QStringLiteral("Attention"));
        return 0;
    }
    QString xml;
    bool ok = false;
    // Server-mode grids have their own pair of helpers, so the mode and the kind of quantity
    // together select one of four calls. The fixed quantity is passed as the text "1".
    if (k == 0)
        ok = serverMode ? SelectedIdsWithValueAsXmlServerMode(view, idColumn, QStringLiteral("1"), xml)
                        : SelectedIdsWithValueAsXml(view, idColumn, QStringLiteral("1"), xml);
    else
        ok = serverMode ? SelectedIdValuesAsXmlServerMode(view, idColumn, columns.at(k), isAbsoluteChoice(choices, k), xml)
                        : SelectedIdValuesAsXml(view, idColumn, columns.at(k), isAbsoluteChoice(choices, k), xml);
    if (!ok)
        return 0;
    // Just a Yes sends ClearData as 1; another answer sends 0. The question comes after the XML is
    // ready, so a failed selection does not ask it.
    const bool clear = ShowMessageBox(QString(), clearStagedQuestion(), QString(), true, true, false, QStringLiteral("Next")) == mrYes;
    const int staged = proc::SelectProductsAndQuantitiesForImportToVoucher(
                           m_db, {.Company_id = m_session.Company_ID, .User_ID = m_session.User_ID, .ProductsQuanitities_Ids = xml, .ClearData = clear ? 1 : 0})
                           .returnValue;
    // Opened with importing switched off, so its result is not needed here; what goes back to the
    // caller is the staging procedure's value.
    ShowImportProductsToVoucherFill(false);
    return staged;
}

int SharedOpeners::ImportSelectedProductsToVoucher(DataGrid *view, const QString &idColumn, const QStringList &choices, const QStringList &columns)
{
    return importSelected(view, idColumn, choices, columns, false);
}

int SharedOpeners::ImportSelectedProductsToVoucherServerMode(DataGrid *view, const QString &idColumn, const QStringList &choices,
                                                             const QStringList &columns)
{
    return importSelected(view, idColumn, choices, columns, true);
}

int SharedOpeners::ShowImportProductsToVoucherFill(bool allowImport)
{
    TImportProductsToVoucherFill_Form form(m_db, m_session, m_ctx.mainWindow.data());
    form.init();
    form.setImportAllowed(allowImport);
    const int r = form.ShowMyModal();
    // A result of 1 gives the last detail record for the caller's grid. A result of 2 gives -1 and
    // a message, but just where importing was allowed, so a window opened for viewing closes
    // quietly with 0.
    if (r == 1)
        return form.Get_lastDetailRecord2Grid();
    if (r == 2 && allowImport) {
        ShowMessageBox(QString(), noImportText(), QString(), false, false, true, QStringLiteral("Attention"));
        return -1;
    }
    return 0;
}

SharedOpeners::VoucherAddsResult SharedOpeners::ShowVoucherAdds(int VoucherFormState, qint64 Voucher_id, qint64 VoucherState_id, qint64 Voucher_StaticID,
                                                              qint64 Voucher_Customer_ID, Money Voucher_TotalValue, const QString &documentText,
                                                              const QString &partyText)
{
    // Without an owner, as a window of its own.
    TVoucherCreateAdds_form form(m_db, m_session, nullptr);
    form.Set_VoucherFormState(VoucherFormState);
    form.Set_Voucher_id(Voucher_id);
    form.Set_VoucherState_id(VoucherState_id);
    form.Set_Voucher_StaticID(Voucher_StaticID);
    form.Set_Voucher_Customer_ID(Voucher_Customer_ID);
    form.Set_Voucher_TotalValue(Voucher_TotalValue);
    form.setHeaderTexts(documentText, partyText);
    VoucherAddsResult r;
    // The dialog is modal, so the values below are read after it has closed and while it still
    // exists. They are copied whatever the result was; callers must look at modalResult before
    // using them.
    r.modalResult = form.ShowMyModal();
    r.Adds_Insurance_CustomerGroup_id = form.Adds_Insurance_CustomerGroup_id();
    r.Adds_Insurance_id = form.Adds_Insurance_id();
    return r;
}

void SharedOpeners::ShowProductionShortage(qint64 ShopStorage_id)
{
    TVouchersDetailsTempCheckProduction_Form form(m_db, m_session, nullptr);
    // The storage is set before the dialog runs, since the call below blocks until the user closes
    // it. Nothing is reported back.
    form.Set_ShopStorage_id(ShopStorage_id);
    form.ShowMyModal();
}

qint64 SharedOpeners::PickEdiVoucherType()
{
    TEDIVoucherType_Select_form form(m_db, m_session, nullptr);
    // 0 stands for no choice, so a caller cannot confuse a dismissed dialog with a chosen type.
    return form.ShowMyModal() == 1 ? form.chosenType() : 0;
}

QString SharedOpeners::alreadySentQuestion() { return u8("Το παρόν email έχει αποσταλλεί παλαιότερα, θέλετε να συνεχίσετε ;"); }

int SharedOpeners::PickStoredEmail()
{
    std::unique_ptr<QWidget> form(createDialog(m_ctx, QStringLiteral("TEmailStored_Select_form")));
    if (!form)
        return 0;
    // The form has to survive its own closing, because the chosen id is read from its property
    // afterwards.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    invoke(form.get(), "reopenTemplates");
    if (showModal(form.get()) != 1)
        return 0;
    return form->property("EmailStored_ID").toInt();
}

void SharedOpeners::ComposeStoredEmail(int EmailStoredId, int CustomerId, int VoucherId, int VoucherStaticId, int WishListId)
{
    // Without a document there is nothing to look up among the messages already sent, so the
    // editor opens at once with both document ids as 0.
    if (VoucherId == 0 && VoucherStaticId == 0) {
        ShowEmailEditor(EmailStoredId, CustomerId, 0, 0, WishListId, 1);
        return;
    }
    // Counts earlier messages made from the same stored e-mail for the same document within the
    // company. The same document with another stored e-mail, or the reverse, does not count as
    // sent.
    const qint64 sent = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM EmailSendTo WHERE EmailSendTo_Voucher_StaticID = :s"
                                                   " AND EmailSendTo_EmailStored_id = :e AND EmailSendTo_Company_id = :c"),
                                    {{QStringLiteral("s"), VoucherStaticId}, {QStringLiteral("e"), EmailStoredId}, {QStringLiteral("c"), m_session.Company_ID}})
                             .toLongLong();
    // The question is asked only when there was such a message, and declining it opens no editor.
    if (sent > 0 && !m_ctx.prompts().confirm(QStringLiteral("Email"), alreadySentQuestion(), QString()))
        return;
    ShowEmailEditor(EmailStoredId, CustomerId, VoucherId, VoucherStaticId, WishListId, 1);
}

void SharedOpeners::ShowEmailEditor(int EmailId, int CustomerId, int VoucherId, int VoucherStaticId, int WishListId, int AutoReplace)
{
    std::unique_ptr<QWidget> form(createDialog(m_ctx, QStringLiteral("TRichDBEditor_Form")));
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // The ids are handed over before the dialog runs, through invoke, which quietly skips a setter
    // the form does not have.
    invoke(form.get(), "Set_EmailID", {EmailId});
    invoke(form.get(), "Set_Customer_ID", {CustomerId});
    invoke(form.get(), "Set_Voucher_ID", {VoucherId});
    invoke(form.get(), "Set_Voucher_StaticID", {VoucherStaticId});
    invoke(form.get(), "Set_AutoReplace", {AutoReplace});
    invoke(form.get(), "Set_WishList_ID", {WishListId});
    // Clicked once the ids are in place, so that what the button does can use them. With another
    // AutoReplace value the click is left to the user.
    if (AutoReplace == 1)
        click(form.get(), QStringLiteral("Replace_btn"));
    showModal(form.get());
}

} // namespace kovira::docs
