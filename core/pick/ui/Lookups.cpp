/*
 * Maps each business lookup to one call of the pick dialog, described by a kind number, a key
 * field, a title, a window size and a list of named parameters held as text. The methods pass
 * through the ShowSelectDialog member, which adds the database and session and returns the
 * dialog's integer result. Two work differently: VouchersInfosDialog turns the picked id into its
 * title with a second query, and PrescriptionLensesDialog opens its own form instead of the pick
 * dialog. The session also shapes some lookups, choosing the kind in VoucherDetailsDialog and
 * supplying the company and user in Vouchers4GDriveDialog.
 */
#include "core/pick/ui/Lookups.h"

#include "core/pick/ui/Pick.h"
#include "core/model/session/Session.h"
#include "core/pick/model/PickKinds.h"
#include "optics/ui/TPrescriptionLenses_form.h"
#include "database/Procedure.h"
#include "database/Database.h"

#include <QStringList>

namespace kovira {

namespace {

// Parameters travel as text, so numbers are converted here; QString::number ignores the locale,
// and 1234 becomes "1234" with no group separator.
QString num(int v) { return QString::number(v); }

const QString Empty;
// The SQL LIKE wildcard that matches any text. It can stand in for an id as well, because
// parameter values are passed as strings.
const QString Any = QStringLiteral("%");

} // namespace

// Names and values are filled in the same loop, so the n-th name always belongs to the n-th value.
// The pairs (@Product_SearchString, abc) and (@Search_Type, 1) become the lists
// "@Product_SearchString, @Search_Type" and "abc, 1". An empty params gives two empty lists.
int MainLookups::ShowSelectDialog(int kind, const QString &field, const QString &title, int width, int height,
                                  const std::vector<Param> &params)
{
    QStringList names, values;
    for (const Param &p : params) {
        names << p.first;
        values << p.second;
    }
    // The kovira:: prefix is needed: inside the class the plain name finds this member first,
    // which hides the free function of the same name.
    return kovira::ShowSelectDialog(m_db, m_session, kind, field, title, width, height, joinPickList(names), joinPickList(values));
}

// Customers and suppliers share the key field customer_id and the same four parameters.
// @Customer_Type separates them, 1 here and 2 in SuppliersDialog, together with the kind number.
int MainLookups::CustomersDialog(const QString &S)
{
    return ShowSelectDialog(1, QStringLiteral("customer_id"), QStringLiteral("Επιλογή Πελάτη"), 970, 600,
                            {{QStringLiteral("@Customer_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Customer_Type"), QStringLiteral("1")},
                             {QStringLiteral("@Customer_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// Since the key is customer_id here too, the returned number alone does not tell a supplier from a
// customer; the caller has to remember which dialog it opened.
int MainLookups::SuppliersDialog(const QString &S)
{
    return ShowSelectDialog(2, QStringLiteral("customer_id"), QStringLiteral("Επιλογή Προμηθευτή"), 600, 600,
                            {{QStringLiteral("@Customer_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Customer_Type"), QStringLiteral("2")},
                             {QStringLiteral("@Customer_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// Common part of the five product pickers that send only a search text and @Search_Type 1. Their
// parameters are identical, so the kind is what distinguishes one list from another; title and
// size only affect the window.
int MainLookups::productSearch(int kind, const QString &title, int width, int height, const QString &search)
{
    return ShowSelectDialog(kind, QStringLiteral("product_id"), title, width, height,
                            {{QStringLiteral("@Product_SearchString"), search}, {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

int MainLookups::ProductsDialog(const QString &S)
{
    return productSearch(3, QStringLiteral("Επιλογή Προϊόντος"), 970, 600, S);
}

int MainLookups::ProductsEshopDialog(const QString &S)
{
    return productSearch(31, QStringLiteral("Επιλογή Προϊόντος eshop"), 970, 600, S);
}

// Takes the same search text as ProductsDialog; the restriction to products with active lots named
// in the title hangs on kind 30 alone, as no parameter expresses it.
int MainLookups::ProductLotIsActiveDialog(const QString &S)
{
    return productSearch(30, QStringLiteral("Επιλογή Προϊόντος με ενεργές παρτίδες"), 970, 600, S);
}

int MainLookups::FakoiDialog(const QString &S)
{
    return productSearch(28, QStringLiteral("Επιλογή Οφθαλμικού Φακού"), 850, 400, S);
}

int MainLookups::FakoiEpafhsDialog(const QString &S)
{
    return productSearch(29, QStringLiteral("Επιλογή Φακού Επαφής"), 850, 400, S);
}

// Picks one of three kinds by the session's Program_ID: 1 gives kind 4, 2 gives kind 5 and 3 gives
// kind 6.
int MainLookups::VoucherDetailsDialog(const QString &S)
{
    const int edition = m_session.Program_ID;
    // Without this check the sum below would land on an unrelated picker: Program_ID 0 would give
    // kind 3, the product search, and 4 would give kind 7, the parent products. Outside 1 to 3 no
    // dialog opens and the caller gets 0.
    if (edition < 1 || edition > 3)
        return 0;
    return ShowSelectDialog(3 + edition, QStringLiteral("product_id"), QStringLiteral("Επιλογή Προϊόντος"), 890, 500,
                            {{QStringLiteral("@Product_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Product_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// Sends the same three parameters as VoucherDetailsDialog, but with @Search_Type 2 instead of 1.
int MainLookups::ParentProductsDialog(const QString &S)
{
    return ShowSelectDialog(7, QStringLiteral("product_id"), QStringLiteral("Επιλογή Αρχικού Προϊόντος"), 690, 400,
                            {{QStringLiteral("@Product_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Product_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("2")}});
}

// The first argument is accepted but not used, so text passed by the caller does not narrow the
// list. The rows depend on the fixed type 1 and on the connected voucher code's id and type.
// VoucherCodesBuysDialog differs by sending type 2 and using kind 8.
int MainLookups::VoucherCodesSalesDialog(const QString &, int idConnected, int typeConnected)
{
    return ShowSelectDialog(9, QStringLiteral("vouchercode_id"), QStringLiteral("Επιλογή Παραστατικού"), 330, 500,
                            {{QStringLiteral("@VoucherCode_type"), QStringLiteral("1")},
                             {QStringLiteral("@VoucherCodeConnected_VoucherCode_ID"), num(idConnected)},
                             {QStringLiteral("@VoucherCodeConnected_VoucherCode_Type"), num(typeConnected)}});
}

// The two integers have the same type and sit side by side, so swapping them compiles without
// complaint; the id comes first, then the type.
int MainLookups::VoucherCodesBuysDialog(const QString &, int idConnected, int typeConnected)
{
    return ShowSelectDialog(8, QStringLiteral("vouchercode_id"), QStringLiteral("Επιλογή Παραστατικού"), 330, 500,
                            {{QStringLiteral("@VoucherCode_type"), QStringLiteral("2")},
                             {QStringLiteral("@VoucherCodeConnected_VoucherCode_ID"), num(idConnected)},
                             {QStringLiteral("@VoucherCodeConnected_VoucherCode_Type"), num(typeConnected)}});
}

namespace {
// Shared by the four transaction pickers, which pass 3 for storage, 1 for customers, 2 for
// suppliers and 4 for logariasmoi. The search mode is called @SearchType here, without the
// underscore used in the other pickers, so a pair copied from one of them would carry a different
// name.
std::vector<MainLookups::Param> transactionParams(int type, const QString &S)
{
    return {{QStringLiteral("@Transactrion_Type"), num(type)}, {QStringLiteral("@SearchString"), S}, {QStringLiteral("@SearchType"), QStringLiteral("1")}};
}
} // namespace

// The transaction type and the dialog kind are separate numberings: type 3 goes with kind 10 here,
// while type 1 goes with kind 11 in the next method. Changing one does not change the other.
int MainLookups::TransactionStorageCodesDialog(const QString &S)
{
    return ShowSelectDialog(10, QStringLiteral("transaction_id"), QStringLiteral("Επιλογή Kίνησης"), 330, 500, transactionParams(3, S));
}

int MainLookups::TransactionCustomersCodesDialog(const QString &S)
{
    return ShowSelectDialog(11, QStringLiteral("transaction_id"), QStringLiteral("Επιλογή Kίνησης"), 330, 500, transactionParams(1, S));
}

int MainLookups::TransactionSuppliersCodesDialog(const QString &S)
{
    return ShowSelectDialog(12, QStringLiteral("transaction_id"), QStringLiteral("Επιλογή Kίνησης"), 330, 500, transactionParams(2, S));
}

int MainLookups::TransactionLogariasmoiCodesDialog(const QString &S)
{
    return ShowSelectDialog(13, QStringLiteral("transaction_id"), QStringLiteral("Επιλογή Kίνησης"), 330, 500, transactionParams(4, S));
}

int MainLookups::UsersDialog(const QString &S)
{
    return ShowSelectDialog(14, QStringLiteral("Security_User_id"), QStringLiteral("Επιλογή Χρήστη"), 530, 500,
                            {{QStringLiteral("@Security_User_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Security_User_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// Unlike most pickers here, the search mode comes from the caller and is forwarded unchecked.
// AkoustikaDialog builds the same two parameters and differs in its kind and window width.
int MainLookups::SkeletoiDialog(const QString &S, int SearchType)
{
    return ShowSelectDialog(15, QStringLiteral("product_id"), QStringLiteral("Επιλογή Προϊόντος"), 722, 400,
                            {{QStringLiteral("@Product_SearchString"), S}, {QStringLiteral("@Search_Type"), num(SearchType)}});
}

int MainLookups::AkoustikaDialog(const QString &S, int SearchType)
{
    return ShowSelectDialog(26, QStringLiteral("product_id"), QStringLiteral("Επιλογή Προϊόντος"), 850, 400,
                            {{QStringLiteral("@Product_SearchString"), S}, {QStringLiteral("@Search_Type"), num(SearchType)}});
}

// The empty list means the procedure gets no parameters from here, and there is no search text to
// pass on.
int MainLookups::ManufacturersXLDialog()
{
    return ShowSelectDialog(32, QStringLiteral("manufacturer_id"), QStringLiteral("Επιλογή Κατασκευαστή"), 400, 600, {});
}

int MainLookups::BillsDialog(const QString &S)
{
    return ShowSelectDialog(16, QStringLiteral("bill_id"), QStringLiteral("Επιλογή Αξιογράφου"), 520, 520,
                            {{QStringLiteral("@Bill_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Bill_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

int MainLookups::CompaniesDialog(const QString &S)
{
    return ShowSelectDialog(17, QStringLiteral("company_id"), QStringLiteral("Επιλογή Εταιρίας"), 325, 400,
                            {{QStringLiteral("@Company_SearchString"), S}, {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// Returns a Voucher_StaticID, whereas Vouchers4EtiketesDialog and Vouchers4Emails use voucher_id,
// so the results are not interchangeable. The list is narrowed by customer type and id; the dates
// are a fixed, very wide range, and the unnamed first argument is ignored. A bound such as
// 1/1/1999 reads the same whether the day or the month comes first.
int MainLookups::VouchersNotPaidDialog(const QString &, int Customer_Type, int Customer_id)
{
    return ShowSelectDialog(18, QStringLiteral("Voucher_StaticID"), QStringLiteral("Επιλογή Σχετικού Παραστατικού"), 850, 400,
                            {{QStringLiteral("@CustomerType"), num(Customer_Type)},
                             {QStringLiteral("@Customer_id"), num(Customer_id)},
                             {QStringLiteral("@Customer_code"), Empty},
                             {QStringLiteral("@Start_Date"), QStringLiteral("1/1/1999")},
                             {QStringLiteral("@End_Date"), QStringLiteral("1/1/2222")},
                             {QStringLiteral("@ShopStorage_ID"), Any},
                             {QStringLiteral("@Type"), QStringLiteral("3")}});
}

// The caller's two dates are forwarded exactly as given, with no parsing or check, so they must
// already be in a form the procedure accepts. Delivery dates are left wide open, and the remaining
// filters are fixed to the wildcard, to empty text or to 0.
int MainLookups::Vouchers4EtiketesDialog(const QString &, int Customer_Type, const QString &Date1Str, const QString &Date2Str)
{
    return ShowSelectDialog(19, QStringLiteral("voucher_id"), QStringLiteral("Επιλογή Παραστατικού"), 550, 400,
                            {{QStringLiteral("@CustomerType"), num(Customer_Type)},
                             {QStringLiteral("@Start_Customer_code"), Empty},
                             {QStringLiteral("@VoucherCode_id"), Empty},
                             {QStringLiteral("@Voucher_syndeomeno"), Empty},
                             {QStringLiteral("@Date1"), Date1Str},
                             {QStringLiteral("@Date2"), Date2Str},
                             {QStringLiteral("@DateOfDelivery1"), QStringLiteral("1/1/1900")},
                             {QStringLiteral("@DateOfDelivery2"), QStringLiteral("1/1/2222")},
                             {QStringLiteral("@WhyMove_ID"), Empty},
                             {QStringLiteral("@PaymentWay_ID"), Empty},
                             {QStringLiteral("@Product_ID"), Any},
                             {QStringLiteral("@ShopStorage_ID"), Any},
                             {QStringLiteral("@Security_User_ID"), Any},
                             {QStringLiteral("@barcode"), Any},
                             {QStringLiteral("@VoucherStatus"), Any},
                             {QStringLiteral("@VoucherState_id"), Any},
                             {QStringLiteral("@Voucher_Number"), Empty},
                             {QStringLiteral("@VoucherCodes_string"), Empty},
                             {QStringLiteral("@Type"), QStringLiteral("0")},
                             {QStringLiteral("@salesman_id"), Any},
                             {QStringLiteral("@Insurance_ID"), Empty},
                             {QStringLiteral("@InsurancePolicy_ID"), Empty},
                             {QStringLiteral("@MembershipNo"), Empty},
                             {QStringLiteral("@PoNumber"), Empty},
                             {QStringLiteral("@GRN"), Empty},
                             {QStringLiteral("@Stateless"), QStringLiteral("0")},
                             {QStringLiteral("@CustomerGroup_id"), Empty},
                             {QStringLiteral("@Voucher_Order4Main"), Empty},
                             {QStringLiteral("@ShipmentNumber"), Empty}});
}

// Nearly the same list as Vouchers4EtiketesDialog, but kept separately, so an edit to one does not
// reach the other. This one takes the voucher code from the caller, fixes the date range, sends
// @Product_ID as 0 instead of the wildcard and has no @VoucherState_id. The unnamed second
// argument is not used.
int MainLookups::Vouchers4Emails(int Customer_Type, const QString &, int VoucherCode_id)
{
    return ShowSelectDialog(23, QStringLiteral("voucher_id"), QStringLiteral("Επιλογή Παραστατικού"), 530, 400,
                            {{QStringLiteral("@CustomerType"), num(Customer_Type)},
                             {QStringLiteral("@Start_Customer_code"), Empty},
                             {QStringLiteral("@VoucherCode_id"), num(VoucherCode_id)},
                             {QStringLiteral("@Voucher_syndeomeno"), Empty},
                             {QStringLiteral("@Date1"), QStringLiteral("1/1/1999")},
                             {QStringLiteral("@Date2"), QStringLiteral("1/1/2222")},
                             {QStringLiteral("@DateOfDelivery1"), QStringLiteral("1/1/1900")},
                             {QStringLiteral("@DateOfDelivery2"), QStringLiteral("1/1/2222")},
                             {QStringLiteral("@WhyMove_ID"), Empty},
                             {QStringLiteral("@PaymentWay_ID"), Empty},
                             {QStringLiteral("@Product_ID"), QStringLiteral("0")},
                             {QStringLiteral("@ShopStorage_ID"), Any},
                             {QStringLiteral("@Security_User_ID"), Any},
                             {QStringLiteral("@barcode"), Any},
                             {QStringLiteral("@VoucherStatus"), Any},
                             {QStringLiteral("@Voucher_Number"), Empty},
                             {QStringLiteral("@VoucherCodes_string"), Empty},
                             {QStringLiteral("@Type"), QStringLiteral("0")},
                             {QStringLiteral("@Salesman_id"), Any},
                             {QStringLiteral("@Insurance_ID"), Empty},
                             {QStringLiteral("@InsurancePolicy_ID"), Empty},
                             {QStringLiteral("@MembershipNo"), Empty},
                             {QStringLiteral("@PoNumber"), Empty},
                             {QStringLiteral("@GRN"), Empty},
                             {QStringLiteral("@Stateless"), QStringLiteral("0")},
                             {QStringLiteral("@CustomerGroup_id"), Empty},
                             {QStringLiteral("@Voucher_Order4Main"), Empty},
                             {QStringLiteral("@ShipmentNumber"), Empty}});
}

// Company and user are read from the session at the moment of the call, so the list follows
// whoever is logged in then. The key is voucher_StaticID, as in VouchersNotPaidDialog.
// VoucherNumber is always sent, so a caller passing 0 sends the text "0" and not an empty value.
int MainLookups::Vouchers4GDriveDialog(const QString &, const QString &VoucherCode, int VoucherNumber)
{
    return ShowSelectDialog(36, QStringLiteral("voucher_StaticID"), QStringLiteral("Επιλογή Παραστατικού"), 550, 400,
                            {{QStringLiteral("@Company_ID"), num(m_session.Company_ID)},
                             {QStringLiteral("@User_ID"), num(m_session.User_ID)},
                             {QStringLiteral("@Vouchercode_Shortcut"), VoucherCode},
                             {QStringLiteral("@Voucher_Number"), num(VoucherNumber)}});
}

// tmpDate goes through as plain text, unchecked. @ShopStorage_ID is sent empty here, while the
// voucher lists above send the wildcard for it.
int MainLookups::LogariasmoiDialog(const QString &S, const QString &tmpDate)
{
    return ShowSelectDialog(20, QStringLiteral("logariasmos_id"), QStringLiteral("Επιλογή Λογαριασμού"), 430, 500,
                            {{QStringLiteral("@Logariasmos_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Logariasmos_SearchString"), S},
                             {QStringLiteral("@Date"), tmpDate},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")},
                             {QStringLiteral("@ShopStorage_ID"), Empty}});
}

// Uses its own key, logariasmosBank_id, so the result must not be handed to code that expects an
// id from LogariasmoiDialog.
int MainLookups::LogariasmoiBanksDialog(const QString &S)
{
    return ShowSelectDialog(33, QStringLiteral("logariasmosBank_id"), QStringLiteral("Επιλογή Τραπεζικού Λογαριασμού"), 850, 500,
                            {{QStringLiteral("@LogariasmosBank_ID"), QStringLiteral("0")},
                             {QStringLiteral("@LogariasmosBank_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// @Category_id 1 selects the colours for this picker and 2 those for FakoiEpafhsColorsDialog. The
// key fields differ as well, so the category, kind and field have to be changed together.
int MainLookups::FakoiColorsDialog()
{
    return ShowSelectDialog(21, QStringLiteral("Fakoi_Color_id"), QStringLiteral("Επιλογή Χρώματος Οφθαλμικού Φακού"), 370, 400,
                            {{QStringLiteral("@Category_id"), QStringLiteral("1")}});
}

int MainLookups::FakoiEpafhsColorsDialog()
{
    return ShowSelectDialog(22, QStringLiteral("FakoiEpafhs_Color_id"), QStringLiteral("Επιλογή Χρώματος Φακού Επαφής"), 370, 400,
                            {{QStringLiteral("@Category_id"), QStringLiteral("2")}});
}

// Works in two steps: the dialog yields an id, then a query reads the title for it. The caller
// therefore receives text to display and never sees the id.
QString MainLookups::VouchersInfosDialog()
{
    const int id = ShowSelectDialog(27, QStringLiteral("VoucherInfo_id"), QStringLiteral("Επιλογή Αιτιολογίας Παραστατικού"), 370, 400, {});
    // Zero or a negative result counts as nothing picked; the method then returns a null string
    // without touching the database.
    if (id <= 0)
        return {};
    // Only DbError is handled here: the user sees the system error message and the caller gets a
    // null string, the same value as when nothing was picked. Other exceptions pass on to the
    // caller. The id is bound as :id and not pasted into the SQL text.
    try {
        return m_db.scalar(QStringLiteral("SELECT VoucherInfo_Title FROM VouchersInfos WHERE VoucherInfo_id = :id"), {{QStringLiteral("id"), id}})
            .toString();
    } catch (const DbError &) {
        ShowPickMessage(PickText::SystemError);
        return {};
    }
}

// The bank is the only thing the caller can choose; the search text "*" and search mode 0 are
// fixed.
int MainLookups::BankCreditCardsDialog(int Bank_ID)
{
    return ShowSelectDialog(24, QStringLiteral("BankCreditCard_id"), QStringLiteral("Επιλογή Πιστωτικής Κάρτας"), 250, 400,
                            {{QStringLiteral("@Bank_ID"), num(Bank_ID)},
                             {QStringLiteral("@BankCreditCard_SearchString"), QStringLiteral("*")},
                             {QStringLiteral("@Search_Type"), QStringLiteral("0")}});
}

// Lists by customer only. As in BankCreditCardsDialog, the search mode is 0, where the pickers
// that take a search text mostly send 1.
int MainLookups::BranchesDialog(int Customer_id)
{
    return ShowSelectDialog(25, QStringLiteral("Branch_id"), QStringLiteral("Επιλογή Υποκαταστήματος"), 620, 400,
                            {{QStringLiteral("@Customer_ID"), num(Customer_id)},
                             {QStringLiteral("@Branch_SearchString"), Empty},
                             {QStringLiteral("@Search_Type"), QStringLiteral("0")}});
}

int MainLookups::ChargesDialog(const QString &S)
{
    return ShowSelectDialog(34, QStringLiteral("charge_id"), QStringLiteral("Επιλογή Επιβάρυνσης"), 520, 520,
                            {{QStringLiteral("@Charge_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Charge_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// Has the same shape as ChargesDialog: id 0, the caller's text and search mode 1. Only the
// parameter names, kind, key field and title change.
int MainLookups::InsurancesDialog(const QString &S)
{
    return ShowSelectDialog(35, QStringLiteral("insurance_id"), QStringLiteral("Επιλογή Ασφάλειας"), 520, 520,
                            {{QStringLiteral("@Insurance_ID"), QStringLiteral("0")},
                             {QStringLiteral("@Insurance_SearchString"), S},
                             {QStringLiteral("@Search_Type"), QStringLiteral("1")}});
}

// The arguments are matched by position: tmp becomes the section, pre_id the prescription, r_l the
// side and preselected_id the previous type. The last three are all int, so a changed order would
// still compile.
int MainLookups::PrescriptionLensesDialog(const QString &tmp, int pre_id, int r_l, int preselected_id)
{
    try {
        return ShowPrescriptionLensesCompare(LensCompareText::Title, 813, 600, tmp, pre_id, r_l, preselected_id);
    } catch (const std::exception &) {
        // A failure derived from std::exception, such as one thrown while the form is being
        // filled, ends as a message and a result of 0, so callers need no handler of their own for
        // it.
        ShowPickMessage(PickText::SystemError);
        return 0;
    }
}

int MainLookups::ShowPrescriptionLensesCompare(const QString &title, int width, int height, const QString &section, int prescriptionId,
                                               int rightLeft, int previousTypeId)
{
    // Checked before the form is built: if the prices procedure is not registered, the user is
    // told the comparison is not available and gets 0, instead of an empty window or a late error.
    if (!ProcedureRegistry::global().find(TPrescriptionLenses_form::PricesProcedure)) {
        ShowPickMessage(LensCompareText::NotAvailable);
        return 0;
    }
    // A fresh form for every comparison, released on every path.
    TPrescriptionLenses_form form;
    // setWindowFlags replaces the whole set, so a button not listed, such as maximize, is not
    // requested. It also hides a window that is already visible, which is why it comes before
    // exec.
    form.setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint
                        | Qt::WindowCloseButtonHint);
    form.setModal(true);
    form.setWindowTitle(title);
    form.resize(width, height);
    // Has to run before exec, which does not return until the form closes; rows loaded afterwards
    // would never be seen. An exception here leaves the method before the window is shown, and the
    // form on the stack is still destroyed.
    FillPrescriptionLenses(&form, m_db, m_session.User_ID, section, prescriptionId, rightLeft, previousTypeId);
    form.exec();
    // Read while the form still exists, and without looking at the result of exec: the form itself
    // decides what is reported when the user closes it without choosing.
    return form.chosenManufacturerType();
}

} // namespace kovira
