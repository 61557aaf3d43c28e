/*
 * Describes the pick lists: each kind number leads to a PickKind, which names a procedure, a view
 * and the field handed back, and the view name leads to the columns to show. The built-in kinds
 * and views are constant tables built on first use. Further ones come in through registerPickKind
 * and live in two separate stores, so the built-in tables never change. Lookups try the built-in
 * tables first and then the added ones, and registration refuses whatever would collide with a
 * built-in entry.
 */
#include "core/pick/model/PickKinds.h"

#include <QHash>

#include <map>

namespace kovira {

namespace {

GridColumn text(const char *caption, const char *field)
{
    // Captions are Greek and need UTF-8 decoding; field names are plain ASCII, for which Latin-1
    // is enough. The helpers below follow the same pattern and differ in the column type.
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption));
}
GridColumn integer(const char *caption, const char *field)
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), ColumnType::Integer);
}
GridColumn money(const char *caption, const char *field)
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), ColumnType::Money);
}
GridColumn decimal(const char *caption, const char *field)
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), ColumnType::Decimal);
}
GridColumn date(const char *caption, const char *field)
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), ColumnType::Date);
}
GridColumn hidden(const char *field, ColumnType type = ColumnType::Integer)
{
    // No caption is needed as the column is not shown. It keeps its field in the view's column
    // list, and the type defaults to Integer because the one use here is an id.
    GridColumn c(QString::fromLatin1(field), {}, type);
    c.visible = false;
    return c;
}

using Views = QHash<QString, QList<GridColumn>>;

// Node-based, so the pointers pickKind() hands out stay valid.
std::map<int, PickKind> &extraKinds()
{
    // Created on first use and kept until the program ends, so registration does not depend on the
    // order in which static objects are initialised.
    static std::map<int, PickKind> k;
    return k;
}
Views &extraViews()
{
    // Handed out by value through pickViewColumns, so a rehash of this table cannot leave a caller
    // with a dangling reference.
    static Views v;
    return v;
}

// Builds the columns for two product views that differ little: without resales there are 15
// columns, with it 14, since the total quantity is left out. The caption of the contact lens
// colour also differs in spelling between the two. A column added to the first list or after the
// condition reaches both views.
QList<GridColumn> productUlvar(bool resales)
{
    QList<GridColumn> c{text("Κωδικός", "product_code"),
                        text("Περιγραφή", "product_title"),
                        decimal("Διαθέσιμα", "product_freeQuantity"),
                        text("Κατηγορία", "productcategory_title"),
                        text("Κατασκευαστής", "manufacturer_name"),
                        text("Τύπος", "ManufacturerType_Title"),
                        money("Λιανικής", "product_priceLianikhs"),
                        money("Χονδρικής", "product_priceXodrikhs"),
                        text("Φακοί Χρώμα", "Fakoi_Color_Title"),
                        text(resales ? "Φ.Ε. χρώμα" : "Φ.Ε Χρώμα", "fakoiEpafhs_Color_title"),
                        text("Ελεύθερο πεδίο", "product_freeField")};
    // Added here and not at the end, so the total stands right before the storage quantity.
    if (!resales)
        c << decimal("Σύνολο", "product_TotalQuantity");
    c << decimal("Ελεύθερα Αποθήκης", "prodStorage_FreeQuantity") << money("Τελ.Τιμή Πώλησης", "product_priceLastSale")
      << money("Τελ.Τιμή Αγοράς", "product_priceLastBuy");
    return c;
}

// Maps each built-in view name to its columns, in the order they are listed. The lambda runs once,
// on the first call, and the result is constant afterwards. Each name must be inserted once only,
// since a second insert under the same key would replace the first. Every view named in
// pickKinds() needs an entry here, or pickViewColumns would find no columns for it.
const Views &views()
{
    static const Views v = [] {
        Views m;
        // Kind 1 hands back customer_id, which is not among these columns, so it has to come from
        // the row and not from a displayed cell. The address number, postcode and tax number are
        // text columns although they mostly hold digits.
        m.insert(QStringLiteral("tv_SelectCustomer"),
                 {text("Κωδικός", "customer_code"), text("Επώνυμο", "customer_lastname"), text("Όνομα", "customer_firstname"),
                  text("Πατρός", "customer_fatherName"), text("Τηλέφωνο", "customer_phone1"), text("Κινητό", "customer_cellphone"),
                  text("Πόλη", "customer_city"), text("Περιοχή", "customer_district"), text("Διεύθυνση", "customer_address"),
                  text("Αριθμός", "customer_addressNumber"), text("Ποιος Σύστησε", "Customer_Systhse"), text("Τ.Κ.", "customer_zipcode"),
                  text("ΑΦΜ", "customer_afm"), money("Υπόλοιπο", "customer_balance")});
        // Suppliers come from the same procedure as customers, so the fields keep their customer_
        // names; only the captions change, with the last name shown as the company name and the
        // first name as the trade title.
        m.insert(QStringLiteral("tv_SelectSupplier"),
                 {text("Κωδικός", "customer_code"), text("Επωνυμία", "customer_lastname"), text("Διακριτικός", "customer_firstname"),
                  text("Α.Φ.Μ.", "customer_afm"), text("Τηλέφωνο", "customer_phone1")});
        // Shared by kinds 3 and 7, so a change here shows in both.
        m.insert(QStringLiteral("tv_SelectProduct"),
                 {text("Κωδικός", "product_code"), text("Περιγραφή", "product_title"), text("Τύπος", "ManufacturerType_Title"),
                  text("Κατηγορία", "productcategory_title"), money("Λιανικής", "product_priceLianikhs"),
                  money("Χονδρικής", "product_priceXodrikhs"), decimal("Συνολ. Ελεύθερα", "product_freeQuantity"),
                  decimal("Σύνολο", "product_TotalQuantity"), text("Κατασκευαστής", "manufacturer_name"),
                  text("Θέση", "product_position"), decimal("Ελεύθερα Αποθήκης", "prodStorage_FreeQuantity"),
                  text("Barcode", "Product_BarCode"), date("Ημ/νία τελ. Εισαγωγής", "product_dateLastImport"),
                  date("Ημ/νία τελ. Εξαγωγής", "product_dateLastExport")});
        // The same fields in the same order as productUlvar(true), without the two colour columns.
        // It is a list of its own, so a change there does not reach it.
        m.insert(QStringLiteral("tv_SelectProductDrasmere"),
                 {text("Κωδικός", "product_code"), text("Περιγραφή", "product_title"), decimal("Ελεύθερα", "product_freeQuantity"),
                  text("Κατηγορία", "productcategory_title"), text("Κατασκευαστής", "manufacturer_name"),
                  text("Τύπος", "ManufacturerType_Title"), money("Λιανικής", "product_priceLianikhs"),
                  money("Χονδρικής", "product_priceXodrikhs"), text("Ελεύθερο πεδίο", "product_freeField"),
                  decimal("Ελεύθερα Αποθήκης", "prodStorage_FreeQuantity"), money("Τελ.Τιμή Πώλησης", "product_priceLastSale"),
                  money("Τελ.Τιμή Αγοράς", "product_priceLastBuy")});
        // Used by kind 5, and the resales form below by kind 6; both kinds call SelectProduct.
        m.insert(QStringLiteral("tv_SelectProductUlvar"), productUlvar(false));
        m.insert(QStringLiteral("tv_SelectProductUlvarResales"), productUlvar(true));
        // Shared by kinds 8 and 9, which also agree in procedure and returned field.
        m.insert(QStringLiteral("tv_SelectVoucherCode"), {text("Συντόμευση", "vouchercode_shortcut"), text("Περιγραφή", "vouchercode_description")});
        // Shared by kinds 10 to 13, whose table rows differ in nothing but the number.
        m.insert(QStringLiteral("tv_SelectTransactions"), {text("Κωδικός", "transaction_code"), text("Περιγραφή", "transaction_description")});
        // Kind 14 hands back Security_User_id, which has no column here.
        m.insert(QStringLiteral("tv_SelectUser"),
                 {text("Username", "Security_User_username"), text("Όνομα", "Security_User_firstname"), text("Επώνυμο", "Security_User_lastname")});
        // Frames are listed by free quantity, maker, type and category, without a price column,
        // unlike the lens and hearing aid views below.
        m.insert(QStringLiteral("tv_SelectSkeletoi"),
                 {text("Κωδικός", "product_code"), text("Περιγραφή", "product_title"), decimal("Διαθέσιμα", "product_freeQuantity"),
                  text("Κατασκευαστής", "manufacturer_name"), text("Τύπος", "ManufacturerType_Title"), text("Κατηγορία", "productcategory_title")});
        // Both parties of a bill are shown by name; the bill_id that kind 16 hands back is not
        // shown.
        m.insert(QStringLiteral("tv_SelectBill"),
                 {text("Αριθμός", "bill_number"), text("Εκδόθηκε από", "bill_issuedByCustomer_LastName"),
                  text("Ελήφθη από", "bill_TakenByCustomer_LastName"), date("Ημ. Λήξης", "bill_dateofexpiry"), money("Αξία", "bill_sum")});
        // Here the id is a visible column and also the field that kind 17 hands back.
        m.insert(QStringLiteral("tv_SelectCompany"), {integer("Α.Α", "company_id"), text("Περιγραφή", "company_name")});
        // Kind 18 hands back Voucher_StaticID, while kinds 19 and 23 hand back voucher_id, so the
        // results of these voucher lists are not interchangeable. The paid percentage is a Decimal
        // column, the amounts around it are Money.
        m.insert(QStringLiteral("tv_Report_Vouchers_NotPaid"),
                 {date("Ημερομηνία", "voucher_date"), text("Παραστατικό", "Parastatiko"), text("Επωνυμία", "voucher_customer_name"),
                  money("Αξία", "voucher_totalvalue"), money("Εξοφλημένη Αξία", "voucher_totalvaluePaid"),
                  decimal("Εξοφλημένο Ποσοστό", "PaidPercentage"), money("Υπόλοιπο", "Ypolipo"), text("Αποθηκ.", "storage_title")});
        // Belongs to kind 19, which keeps its layout.
        m.insert(QStringLiteral("tv_Vouchers_View"),
                 {text("Παραστατικό", "Parastatiko"), date("Ημερομηνία", "voucher_date"), text("Επωνυμία", "voucher_customer_name"),
                  money("Συνολική Αξία", "voucher_totalvalue")});
        // Has the same columns as tv_Vouchers_View, and kind 23 calls the same procedure as kind
        // 19. The separate name goes with a different setting: kind 23 does not keep its layout.
        m.insert(QStringLiteral("tv_Vouchers4Emails"),
                 {text("Παραστατικό", "Parastatiko"), date("Ημερομηνία", "voucher_date"), text("Επωνυμία", "voucher_customer_name"),
                  money("Συνολική Αξία", "voucher_totalvalue")});
        // Four text columns; the logariasmos_id handed back by kind 20 is not one of them.
        m.insert(QStringLiteral("tv_SelectLogariasmo"),
                 {text("Κωδικός", "Logariasmos_code"), text("Κατηγορία", "LogariasmosCategory_title"), text("Τίτλος", "Logariasmos_title"),
                  text("Περιγραφή", "Logariasmos_description")});
        // Kinds 21 and 22 both call SelectProductsColors, but this view and the next read
        // different fields from the result, so the two cannot be swapped.
        m.insert(QStringLiteral("tv_SelectFakoiColors"), {integer("Α.Α", "Fakoi_Color_id"), text("Περιγραφή", "Fakoi_Color_Title")});
        m.insert(QStringLiteral("tv_SelectFakoiEpafhsColors"),
                 {integer("Α.Α", "fakoiEpafhs_Color_id"), text("Περιγραφή", "fakoiEpafhs_Color_title")});
        // A single column, the card's title; kind 24 hands back the id that goes with it.
        m.insert(QStringLiteral("tv_SelectBankCreditCard"), {text("Περιγραφή", "BankCreditCard_Title")});
        m.insert(QStringLiteral("tv_SelectBranch"),
                 {text("Διεύθυνση", "Branch_Address"), text("Περιοχή", "Branch_District"), text("Πόλη", "Branch_City"),
                  text("Τ.Κ.", "Branch_zipcode"), text("Τηλ 1", "Branch_phone1")});
        // Lists the same fields in the same order as tv_SelectFakoi, with another caption for the
        // free quantity.
        m.insert(QStringLiteral("tv_SelectAkoustika"),
                 {text("Κωδικός", "product_code"), text("Περιγραφή", "product_title"), decimal("Διαθέσιμα", "product_freeQuantity"),
                  text("Κατασκευαστής", "manufacturer_name"), text("Τύπος Κατασκευαστή", "ManufacturerType_Title"),
                  money("Τιμή Λιανικής", "product_priceLianikhs")});
        // The id is shown as the running number and is also what kind 27 hands back.
        m.insert(QStringLiteral("tv_SelectVouchersInfos"), {integer("Α.Α.", "VoucherInfo_id"), text("Περιγραφή", "VoucherInfo_Title")});
        m.insert(QStringLiteral("tv_SelectFakoi"),
                 {text("Κωδικός", "product_code"), text("Περιγραφή", "product_title"), decimal("Ελεύθερα", "product_freeQuantity"),
                  text("Κατασκευαστής", "manufacturer_name"), text("Τύπος Κατασκευαστή", "ManufacturerType_Title"),
                  money("Τιμή Λιανικής", "product_priceLianikhs")});
        // The same fields as tv_SelectFakoi, but the retail price stands before the maker and not
        // at the end.
        m.insert(QStringLiteral("tv_SelectFakoiEpafhs"),
                 {text("Κωδικός", "product_code"), text("Περιγραφή", "product_title"), decimal("Ελεύθερα", "product_freeQuantity"),
                  money("Τιμή Λιανικής", "product_priceLianikhs"), text("Κατασκευαστής", "manufacturer_name"),
                  text("Τύπος Κατασκευαστή", "ManufacturerType_Title")});
        // The only product view here without a quantity column.
        m.insert(QStringLiteral("tv_SelectProductLotIsActive"),
                 {text("Κωδικός", "product_code"), text("Τίτλος", "product_title"), money("Λιανικής", "product_priceLianikhs"),
                  money("Χονδρικής", "product_priceXodrikhs"), text("Κατηγορία", "productcategory_title"),
                  text("Κατασκευαστής", "manufacturer_name"), text("Τύπος Κατασκευαστή", "ManufacturerType_Title")});
        // Shows the free and the total quantity side by side, both as Decimal, and no storage
        // quantity as tv_SelectProduct does.
        m.insert(QStringLiteral("tv_SelectProductEshop"),
                 {text("Κωδικός", "product_code"), text("Περιγραφή", "product_title"), text("Τύπος", "ManufacturerType_Title"),
                  text("Κατηγορία", "productcategory_title"), text("Κατασκευαστής", "manufacturer_name"),
                  money("Λιανικής", "product_priceLianikhs"), money("Χονδρικής", "product_priceXodrikhs"),
                  decimal("Ελεύθερα", "product_freeQuantity"), decimal("Σύνολο", "product_TotalQuantity")});
        // The id that kind 32 hands back is listed as a hidden column, so the user sees the name
        // alone.
        m.insert(QStringLiteral("tv_SelectManufacturers"), {hidden("manufacturer_id"), text("Όνομα Κατασκευαστή", "manufacturer_name")});
        // Joins account data with the bank's title; the code, IBAN and account number are all
        // text.
        m.insert(QStringLiteral("tv_SelectLogariasmoBank"),
                 {text("Κωδικός Λογαριασμού", "LogariasmosBank_Code"), text("Περιγραφή", "LogariasmosBank_Description"),
                  text("Όνομα Δικαιούχου", "LogariasmosBank_Dikaiouxos"), text("Επωνυμία Τράπεζας", "bank_title"),
                  text("IBAN", "LogariasmosBank_IBAN"), text("Αριθμός Λογαριασμού", "LogariasmosBank_Number")});
        // Kind 34 names its returned field charge_id while the column here is Charge_id, so the
        // two match only where case is ignored.
        m.insert(QStringLiteral("tv_SelectCharge"), {integer("AA", "Charge_id"), text("Περιγραφή", "Charge_Title"), text("ΦΠΑ", "vatstate_title")});
        // The insurer's user password is never put in a pick list, masked or not.
        m.insert(QStringLiteral("tv_SelectInsurance"),
                 {integer("Κωδικός", "Insurance_id"), text("Τίτλος", "Insurance_Title"), text("Κωδικός Πάροχου", "Insurance_ProviderCode"),
                  text("Ιστοσελίδα", "Insurance_Website"), text("Ιστοσελίδα Έγκρισης", "Insurance_ApprovalWebsite"),
                  text("Όν. Χρήστη", "Insurance_username"), text("Διεύθυνση", "Insurance_BillingAddress")});
        // Shows the same fields as tv_Vouchers_View with the name captioned as the customer's.
        // Kind 36 hands back voucher_StaticID, not voucher_id.
        m.insert(QStringLiteral("tv_SelectVoucherFromCode"),
                 {text("Παραστατικό", "Parastatiko"), date("Ημερομηνία", "voucher_date"), text("Όνομα Πελάτη", "voucher_customer_name"),
                  money("Συνολική Αξία", "voucher_totalvalue")});
        return m;
    }();
    return v;
}

} // namespace

// The rows must stay in number order from 1 without gaps, because pickKind takes row n from
// position n-1. The size of the list, 36 now, is also the highest number closed to registration: a
// row added here takes its number away from registerPickKind.
const QList<PickKind> &pickKinds()
{
    // kind, procedure, view, returned field, keeps layout, what it picks
    static const QList<PickKind> kinds{
        {1, QStringLiteral("SelectCustomer"), QStringLiteral("tv_SelectCustomer"), QStringLiteral("customer_id"), true, QStringLiteral("Πελάτες")},
        {2, QStringLiteral("SelectCustomer"), QStringLiteral("tv_SelectSupplier"), QStringLiteral("customer_id"), true, QStringLiteral("Προμηθευτές")},
        {3, QStringLiteral("SelectProduct"), QStringLiteral("tv_SelectProduct"), QStringLiteral("product_id"), true, QStringLiteral("Προϊόντα")},
        {4, QStringLiteral("SelectProduct"), QStringLiteral("tv_SelectProductDrasmere"), QStringLiteral("product_id"), true, QStringLiteral("Προϊόντα")},
        {5, QStringLiteral("SelectProduct"), QStringLiteral("tv_SelectProductUlvar"), QStringLiteral("product_id"), true, QStringLiteral("Προϊόντα")},
        {6, QStringLiteral("SelectProduct"), QStringLiteral("tv_SelectProductUlvarResales"), QStringLiteral("product_id"), true, QStringLiteral("Προϊόντα")},
        {7, QStringLiteral("SelectProduct"), QStringLiteral("tv_SelectProduct"), QStringLiteral("product_id"), true, QStringLiteral("Προϊόντα")},
        {8, QStringLiteral("SelectVoucherCodesOnlyActive"), QStringLiteral("tv_SelectVoucherCode"), QStringLiteral("vouchercode_id"), false, QStringLiteral("Παραστατικά")},
        {9, QStringLiteral("SelectVoucherCodesOnlyActive"), QStringLiteral("tv_SelectVoucherCode"), QStringLiteral("vouchercode_id"), false, QStringLiteral("Παραστατικά")},
        {10, QStringLiteral("SelectTransactions"), QStringLiteral("tv_SelectTransactions"), QStringLiteral("transaction_id"), false, QStringLiteral("Κινήσεις")},
        {11, QStringLiteral("SelectTransactions"), QStringLiteral("tv_SelectTransactions"), QStringLiteral("transaction_id"), false, QStringLiteral("Κινήσεις")},
        {12, QStringLiteral("SelectTransactions"), QStringLiteral("tv_SelectTransactions"), QStringLiteral("transaction_id"), false, QStringLiteral("Κινήσεις")},
        {13, QStringLiteral("SelectTransactions"), QStringLiteral("tv_SelectTransactions"), QStringLiteral("transaction_id"), false, QStringLiteral("Κινήσεις")},
        {14, QStringLiteral("SelectUser"), QStringLiteral("tv_SelectUser"), QStringLiteral("Security_User_id"), true, QStringLiteral("Χρήστες")},
        {15, QStringLiteral("SelectSkeletoi"), QStringLiteral("tv_SelectSkeletoi"), QStringLiteral("product_id"), true, QStringLiteral("Σκελετοί")},
        {16, QStringLiteral("SelectBill"), QStringLiteral("tv_SelectBill"), QStringLiteral("bill_id"), true, QStringLiteral("Αξιόγραφα")},
        {17, QStringLiteral("SelectCompany"), QStringLiteral("tv_SelectCompany"), QStringLiteral("company_id"), true, QStringLiteral("Εταιρίες")},
        {18, QStringLiteral("Report_Vouchers_NotPaid"), QStringLiteral("tv_Report_Vouchers_NotPaid"), QStringLiteral("Voucher_StaticID"), true, QStringLiteral("Ανεξόφλητα παραστατικά")},
        {19, QStringLiteral("Vouchers_View"), QStringLiteral("tv_Vouchers_View"), QStringLiteral("voucher_id"), true, QStringLiteral("Παραστατικά")},
        {20, QStringLiteral("SelectLogariasmo"), QStringLiteral("tv_SelectLogariasmo"), QStringLiteral("logariasmos_id"), true, QStringLiteral("Λογαριασμοί")},
        {21, QStringLiteral("SelectProductsColors"), QStringLiteral("tv_SelectFakoiColors"), QStringLiteral("Fakoi_Color_id"), true, QStringLiteral("Χρώματα φακών")},
        {22, QStringLiteral("SelectProductsColors"), QStringLiteral("tv_SelectFakoiEpafhsColors"), QStringLiteral("FakoiEpafhs_Color_id"), true, QStringLiteral("Χρώματα φακών επαφής")},
        {23, QStringLiteral("Vouchers_View"), QStringLiteral("tv_Vouchers4Emails"), QStringLiteral("voucher_id"), false, QStringLiteral("Παραστατικά")},
        {24, QStringLiteral("SelectBankCreditCard"), QStringLiteral("tv_SelectBankCreditCard"), QStringLiteral("BankCreditCard_id"), true, QStringLiteral("Πιστωτικές κάρτες")},
        {25, QStringLiteral("SelectBranch"), QStringLiteral("tv_SelectBranch"), QStringLiteral("Branch_id"), true, QStringLiteral("Υποκαταστήματα")},
        {26, QStringLiteral("SelectAkoustika"), QStringLiteral("tv_SelectAkoustika"), QStringLiteral("product_id"), true, QStringLiteral("Ακουστικά")},
        {27, QStringLiteral("SelectVouchersInfos"), QStringLiteral("tv_SelectVouchersInfos"), QStringLiteral("VoucherInfo_id"), true, QStringLiteral("Αιτιολογίες παραστατικών")},
        {28, QStringLiteral("SelectFakoi"), QStringLiteral("tv_SelectFakoi"), QStringLiteral("product_id"), true, QStringLiteral("Οφθαλμικοί φακοί")},
        {29, QStringLiteral("SelectFakoiEpafhs"), QStringLiteral("tv_SelectFakoiEpafhs"), QStringLiteral("product_id"), true, QStringLiteral("Φακοί επαφής")},
        {30, QStringLiteral("SelectProductLotIsActive"), QStringLiteral("tv_SelectProductLotIsActive"), QStringLiteral("product_id"), true, QStringLiteral("Προϊόντα με ενεργές παρτίδες")},
        {31, QStringLiteral("SelectProductEshop"), QStringLiteral("tv_SelectProductEshop"), QStringLiteral("product_id"), true, QStringLiteral("Προϊόντα eshop")},
        {32, QStringLiteral("SelectManufacturers"), QStringLiteral("tv_SelectManufacturers"), QStringLiteral("manufacturer_id"), true, QStringLiteral("Κατασκευαστές")},
        {33, QStringLiteral("SelectLogariasmoBank"), QStringLiteral("tv_SelectLogariasmoBank"), QStringLiteral("logariasmosBank_id"), true, QStringLiteral("Τραπεζικοί λογαριασμοί")},
        {34, QStringLiteral("SelectCharge"), QStringLiteral("tv_SelectCharge"), QStringLiteral("charge_id"), true, QStringLiteral("Επιβαρύνσεις")},
        {35, QStringLiteral("SelectInsurance"), QStringLiteral("tv_SelectInsurance"), QStringLiteral("insurance_id"), true, QStringLiteral("Ασφάλειες")},
        {36, QStringLiteral("SelectVouchersFromCode"), QStringLiteral("tv_SelectVoucherFromCode"), QStringLiteral("voucher_StaticID"), true, QStringLiteral("Παραστατικά")},
    };
    return kinds;
}

const PickKind *pickKind(int kind)
{
    const QList<PickKind> &all = pickKinds();
    // Kind 1 is at position 0 and kind 36 at position 35. The list is a constant static, so the
    // pointer stays valid for the life of the program.
    if (kind >= 1 && kind <= all.size())
        return &all.at(kind - 1);
    // Numbers of 0 or below also get here and are not found, since registerPickKind takes none of
    // them.
    auto it = extraKinds().find(kind);
    return it == extraKinds().end() ? nullptr : &it->second;
}

bool registerPickKind(const PickKind &kind, const QList<GridColumn> &columns)
{
    // Kind 36 is refused and 37 accepted, as are later numbers with gaps between them. A built-in
    // view name is refused too, even with a new number, so an added kind cannot reuse or change
    // the columns of a built-in view. Nothing is stored when the answer is false.
    if (kind.kind <= int(pickKinds().size()) || views().contains(kind.view))
        return false;
    // Registering an added number again overwrites the entry in place: pointers from pickKind stay
    // valid but then show the new content. If the view name changed, the columns under the old
    // name remain stored.
    extraKinds()[kind.kind] = kind;
    // Columns are held by view name, so two added kinds with the same view share one list, and the
    // later registration decides it.
    extraViews().insert(kind.view, columns);
    return true;
}

QList<GridColumn> pickViewColumns(const QString &view)
{
    // The two stores have no name in common, because registration refuses built-in ones. A name in
    // neither gives an empty list and no error.
    auto it = views().constFind(view);
    return it != views().constEnd() ? *it : extraViews().value(view);
}

// Built-in names only, without those added by registerPickKind, and in no fixed order, as they are
// the keys of a hash.
QStringList pickViewNames() { return views().keys(); }

QString PickText::notAvailable(const PickKind &kind)
{
    // The message names the kind by its title, so kinds with the same title, such as 3 to 7, give
    // the same text.
    return QStringLiteral("Η αναζήτηση «%1» δεν είναι ακόμη διαθέσιμη σε αυτή την εγκατάσταση.").arg(kind.title);
}

} // namespace kovira
