#pragma once

#include <QDateTime>
#include <QList>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <variant>

namespace kovira {

// Who is working, where, in which edition, against which database and with which
// settings. The start-up and the login fill it; every form reads it. Field names are
// the names every module uses, so they are public members, read and written directly.
class Session {
public:
    // The session of the running program (owned by the main window); null before it exists.
    static Session *current();
    static void setCurrent(Session *session);

    // Company (login)
    int Company_ID = 0;
    QString Company_Name;
    bool Company_Up2ChangeDateActive = false;
    QDateTime Company_Up2ChangeDate;
    QString Company_SMS_Name;
    QString Company_SMS_Code;
    int Company_SMS_Customer_id = 0;

    // User (login)
    int User_ID = 0;
    QString Username;
    QString User_Shop_Id;
    QString User_Shops2See_Ids;
    QString User_Shops2SeeReports_Ids;
    QString Security_User_HiddenDataFields;
    bool GOOD_LOGIN = false;

    // Rights and locks derived after login
    int LockStorages = 0;
    int LockStoragesForReport = 0;
    bool Voucher_Sale_EditProductPrice = false;
    bool Voucher_Sale_EditProductDiscount = false;
    bool Voucher_Sale_EditSumDiscount = false;
    bool Sales_VoucherCreateTranscations = false;
    bool Buys_VoucherCreateTranscations = false;

    // Edition, connection and versions (start-up)
    int Program_ID = 1;
    QString online;
    bool Offline = false;
    QString OnlineServer;
    QString OnlineDatabase;
    QString SQLUsername;
    QString SQLPassword; // stays empty: passwords come from the pass file, never from us
    QString OfflineServer;
    QString OfflineDatabase;
    QString OfflineSyncEvery;
    QString OfflineLatestSync;
    QString OnlineConnectionString; // a description of the online database, never a secret
    bool InternetConnection = false;
    QString EXE_VERSION;
    QString EXE_BUILD;
    QString SQL_VERSION;
    QString tmpEXE_Version;
    QString Param_Update_BUILD;
    QString Param_Update_BUILD_link;

    // Window and per-session values
    int MaxWidth = 0;
    int MaxHeight = 0;
    int SQL_Profiler = 0;
    int HasCheckedForOpenVoucher = 0;
    int OpenVoucher = 0;
    QString ScratchKey; // this window's scratch rows (ScratchSlot), with User_ID
    QString BarCodeAddZeroRemoveLast;
    int OrderVoucherCode_id = 0;
    QString RefreshOrdersFrequency;
    QString BannerLink;

    // Cached per-user parameters, copied at login in the order of parameterTable(); the
    // on/off ones are read as such once, there.
    int ShopStorageForVouchers = 0;
    QString ProductBuysValuesCheck;
    int Dot2Comma = 0;
    bool FullQuantityCheck = false;
    bool VoucherFullQuantityCheckRestrict = false;
    bool SecurityQuantityCheck = false;
    bool OrderQuantityCheck = false;
    QString VoucherProductDescriptionDefault;
    bool DoNotUpdateDetailRecord = false;
    bool GoToNextLineOnEnter = false;
    bool MergeSameProductLines = false;
    int VatStateForVouchers = 0;
    QString RetailCustomer_code;
    int Salesman_enable = 0;
    int PaymentWay_enable = 0;
    int DeliveryWay_enable = 0;
    int Payman_enable = 0;
    int VoucherStayOpen = 0;
    int DefaultSalesman_id = 0;
    int VoucherBeepAtBarcodes = 0;
    QString Barcode4VoucherLabelsReportFile;
    int WhyMove_enable = 0;
    int OneNumberingForCustomersTransactions = 0;
    QString LinkForEshopEditPage;
    QString Region;
    QString DriveLetterForVoucherFiles;
    QString MaxDiscountPerLine;
    QString DefaultPingCheck;
    bool VoucherLockDate = false;
    bool TransactionLockDate = false;
    bool VoucherLockStorage = false;
    bool TransactionLockStorage = false;
    QString VorlaneEshopDatabase;
    QString VorlaneEshopServer;
    bool VoucherFooterOnlyLastPage = false;
    bool ADHME_AutoPrint = false;
    QString User2Remind_id;
    bool SerialNo_Enable = false;
    bool SerialNo_forBuys = false;
    bool SerialNo_forSales = false;
    QString AADEMYDATA_User_id;
    int AADEMYDATA_Enabled = 0;
    bool CannotChangeDate = false;
    QString tmp_PrinterName;
    QString tmp_DefaultVoucherPrinter;
    int VoucherDontConvertEditOtherShopStorage = 0;
    int PossibleShopStorageViolation = 0;
    int UniqueAFMEnforced = 0;
    QString XLSorXLSX;
    int UniqueAFMEnforcedPerShopGroup = 0;
    int Insurance_Enabled = 0;
    int ForceDefaultPriceInVoucher = 0;
    int VoucherInsurancePaymentWay = 0;
    int CustomersGroupsRestrictions_Enabled = 0;
    int NeverAutoCreateLenses = 0;
    QString GSISUsername;
    QString GSISPassword;
    int InformPrescriptionNotConverted = 0;
    QString GDriveKey;
    QString GDriveSecret;
    QString GDriveFolderSetting;
    int GDriveSyncRate = 0;
    int GDriveRefusalDelay = 0;
    int RegionalSettingsEnforced = 0;
    QString Price01;
    QString Price02;
    QString Price03;
    QString Price04;
    QString Price05;
    QString Price06;
    QString Price07;
    QString Price08;
    QString Price09;
    QString Price10;
    QString Price11;
    QString Price12;
    QString Price13;
    QString Price14;
    QString Price15;
    QString Price16;
    QString Price17;
    QString Price18;
    QString Price19;
    QString Price20;
    QString Field01;
    QString Field02;
    QString Field03;
    QString Field04;
    QString Field05;
    QString Field06;
    QString Field07;
    QString Field08;
    QString Field09;
    QString Field10;
    QString NewCustomerRequiredFields;
    QString CustomerDoc1;
    QString CustomerDoc2;
    QString CustomerDoc3;
    QString CustomerDoc4;
    QString CustomerDoc5;
    QString CustomerDoc6;
    QString CustomerDoc7;
    QString CustomerDoc8;
    QString CustomerDoc9;
    QString CustomerDoc10;

    // "Company: user/id - server:database", the text of the status bar's session pane.
    QString statusText() const;
    // "Κατάστημα: … - Πρόσβαση: … - Reports: …"
    QString shopsText() const;
};

// An on/off parameter, stored as text: on when it reads "1" (surrounding spaces aside).
struct ParameterSwitch {
    bool Session::*field;
};
bool switchIsOn(const QString &stored);

// One cached parameter: its code, the value column (1 to 3) and the session field.
struct SessionParameter {
    using Field = std::variant<int Session::*, QString Session::*, bool Session::*, ParameterSwitch>;
    const char *code;
    int column;
    Field field;
};

// The cached parameters, in the order the login copies them.
const QList<SessionParameter> &parameterTable();

// One row of a user's parameters (the user's rows and the company's system rows).
struct ParameterRow {
    QString code;
    QVariant value1, value2, value3; // null when the column is null
    QVariant value(int column) const;
};

// A value read as a whole number that is not one: it stops the login at that point.
class ParameterError : public std::runtime_error {
public:
    ParameterError(const QString &code, const QString &value);
    QString message() const { return m_message; }
    QString code() const { return m_code; }

private:
    QString m_message;
    QString m_code;
};

// The user's rows looked up by code without regard to case (the first row of a code counts).
class ParameterRows {
public:
    ParameterRows() = default;
    explicit ParameterRows(QList<ParameterRow> rows);
    const ParameterRow *find(const QString &code) const;
    bool contains(const QString &code) const { return find(code) != nullptr; }
    // Value of the column as text; empty when the code or the value is missing.
    QString text(const QString &code, int column = 1) const;
    bool isNull(const QString &code, int column = 1) const;
    // Whole number; 0 when the code has no row; ParameterError when the row holds an
    // empty or non-numeric value.
    int integer(const QString &code, int column = 1) const;
    int size() const { return int(m_rows.size()); }

private:
    QList<ParameterRow> m_rows;
    QHash<QString, int> m_index; // lower-cased code -> row
};

// Steps that the copy takes right after one parameter, in order.
struct ParameterHooks {
    std::function<void(const Session &)> afterMyData;   // after "AADEMYDATA_Enabled"
    std::function<void(const Session &)> afterGDrive;   // after "GDriveKeys"
    std::function<void(const Session &)> afterRegional; // after "RegionalSettingsEnforced"
};

// Copies every cached parameter into the session, in table order. A ParameterError stops
// the copy at that parameter: the fields before it are set, the later ones untouched.
void copyParameters(Session &session, const ParameterRows &rows, const ParameterHooks &hooks = {});

} // namespace kovira
