#pragma once

// The typed lookups of the main window: one operation per kind of record, each a thin
// call of the pick protocol (core/Pick.h) with its kind, title, size and parameters.
// Every one returns the chosen key, or 0 for no choice.

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kovira {

class Database;
class Session;
class TSelectManufacturerType_Form;

class MainLookups {
public:
    MainLookups(Database &db, const Session &session);
    ~MainLookups();
    MainLookups(const MainLookups &) = delete;
    MainLookups &operator=(const MainLookups &) = delete;

    int CustomersDialog(const QString &SearchString);
    int SuppliersDialog(const QString &SearchString);
    int ProductsDialog(const QString &SearchString);
    int ProductsEshopDialog(const QString &SearchString);
    int ProductLotIsActiveDialog(const QString &SearchString);
    int FakoiDialog(const QString &SearchString);
    int FakoiEpafhsDialog(const QString &SearchString);
    // Kind 4, 5 or 6 by the session's edition; 0 without a dialog for any other edition.
    int VoucherDetailsDialog(const QString &SearchString);
    int ParentProductsDialog(const QString &SearchString);
    int VoucherCodesSalesDialog(const QString &SearchString, int VoucherCodes_IDConnected, int VoucherCodes_TypeConnected);
    int VoucherCodesBuysDialog(const QString &SearchString, int VoucherCodes_IDConnected, int VoucherCodes_TypeConnected);
    int TransactionStorageCodesDialog(const QString &SearchString);
    int TransactionCustomersCodesDialog(const QString &SearchString);
    int TransactionSuppliersCodesDialog(const QString &SearchString);
    int TransactionLogariasmoiCodesDialog(const QString &SearchString);
    int UsersDialog(const QString &SearchString);
    int SkeletoiDialog(const QString &SearchString, int SearchType);
    int AkoustikaDialog(const QString &SearchString, int SearchType);
    int ManufacturersXLDialog();
    int BillsDialog(const QString &SearchString);
    int CompaniesDialog(const QString &SearchString);
    int VouchersNotPaidDialog(const QString &SearchString, int Customer_Type, int Customer_id);
    int Vouchers4EtiketesDialog(const QString &SearchString, int Customer_Type, const QString &Date1Str, const QString &Date2Str);
    int Vouchers4GDriveDialog(const QString &SearchString, const QString &VoucherCode, int VoucherNumber);
    int LogariasmoiDialog(const QString &SearchString, const QString &tmpDate);
    int LogariasmoiBanksDialog(const QString &SearchString);
    int FakoiColorsDialog();
    int FakoiEpafhsColorsDialog();
    // The chosen reason's title; empty for no choice.
    QString VouchersInfosDialog();
    int Vouchers4Emails(int Customer_Type, const QString &Customer_code, int VoucherCode_id);
    int BankCreditCardsDialog(int Bank_ID);
    int BranchesDialog(int Customer_id);
    int ChargesDialog(const QString &SearchString);
    int InsurancesDialog(const QString &SearchString);

    // The lens pickers (core/ui/pick/LensPickers.h). Failures show the system error: 0
    // (GlsAddsDialog: an empty text; "0" when the type has no add-ons or the user cancels).
    int ManufacturersDialog(int Man_Types);
    int GlsCategoriesDialog(int ManType_id);
    QString GlsAddsDialog(int ManType_id);
    // The lens comparison of one eye and section of a prescription (core/ui/lens): the
    // ManufacturerType_id chosen, or 0 (cancelled, failed, or not available here).
    int PrescriptionLensesDialog(const QString &tmp, int pre_id, int r_l, int preselected_id);
    // The form kept by ManufacturersDialog (null before its first use).
    TSelectManufacturerType_Form *manufacturerTypeForm() const { return m_typeForm.get(); }

    // One parameter of a call: its name and its value as text.
    using Param = std::pair<QString, QString>;
    // The pick protocol with the given pairs (tests and callers of kinds without an operation).
    int ShowSelectDialog(int kind, const QString &field, const QString &title, int width, int height,
                         const std::vector<Param> &params);

private:
    // The product kinds that take only a search text.
    int productSearch(int kind, const QString &title, int width, int height, const QString &search);
    int ShowManufacturerTypeSelect(const QString &title, int width, int height, const QString &field, int company, int types);
    int ShowGlsCategoriesConnectSelect(const QString &title, int width, int height, const QString &field, int manTypeId);
    QString ShowGlsAddsConnectSelect(const QString &title, int width, int height, int manTypeId);
    int ShowPrescriptionLensesCompare(const QString &title, int width, int height, const QString &section, int prescriptionId,
                                      int rightLeft, int previousTypeId);

    Database &m_db;
    const Session &m_session;
    // Kept from its first use to the end of the session, with its lists.
    std::unique_ptr<TSelectManufacturerType_Form> m_typeForm;
};

} // namespace kovira
