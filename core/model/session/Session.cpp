/*
 * Moves a user's parameter rows into the fields of the session. parameterTable ties a code and a
 * value column to a member pointer, ParameterRows finds rows by code, and copyParameters walks the
 * table from top to bottom, converts each value by the kind of its field and calls a hook after
 * certain codes. A further parameter of a known kind therefore needs only its field and a table
 * line. The pointer to the current session and two display texts are kept here too.
 */
#include "core/model/session/Session.h"

#include <QLocale>

namespace kovira {

namespace {
// Not owned, and null until setCurrent runs, so callers of current() must be ready for null.
Session *g_current = nullptr;
} // namespace

Session *Session::current() { return g_current; }
void Session::setCurrent(Session *session) { g_current = session; }

QString Session::statusText() const
{
    // Server and database are both chosen by Offline, so the text never mixes the two modes. It
    // reads "company:user/7 - server:database".
    const QString server = Offline ? OfflineServer : OnlineServer;
    const QString database = Offline ? OfflineDatabase : OnlineDatabase;
    return Company_Name + u':' + Username + u'/' + QString::number(User_ID) + QStringLiteral(" - ") + server + u':'
           + database;
}

QString Session::shopsText() const
{
    return QStringLiteral("Κατάστημα: ") + User_Shop_Id + QStringLiteral(" - Πρόσβαση: ") + User_Shops2See_Ids
           + QStringLiteral(" - Αναφορές: ") + User_Shops2SeeReports_Ids;
}

// The order of the lines is the order of copying, and hooks run in the middle of it: a hook finds
// the fields of the lines above it filled and those below still at their earlier values. Moving a
// line across a hook's code changes what that hook sees.
const QList<SessionParameter> &parameterTable()
{
    // The number is the value column, from 1 to 3; GDriveSyncSettings appears three times to fill
    // three fields from one row. The type of the pointer selects the conversion, and
    // ParameterSwitch marks fields to be read by switchIsOn. Code and field can differ in name, as
    // FHM_Directory does from tmp_PrinterName, so search for both before renaming either.
    static const QList<SessionParameter> table{
    {"ShopStorageForVouchers", 1, &Session::ShopStorageForVouchers},
    {"ProductBuysValuesCheck", 1, &Session::ProductBuysValuesCheck},
    {"Dot2Comma", 1, &Session::Dot2Comma},
    {"FullQuantityCheck", 1, ParameterSwitch{&Session::FullQuantityCheck}},
    {"FullQuantityCheckRestrict", 1, ParameterSwitch{&Session::VoucherFullQuantityCheckRestrict}},
    {"SecurityQuantityCheck", 1, ParameterSwitch{&Session::SecurityQuantityCheck}},
    {"OrderQuantityCheck", 1, ParameterSwitch{&Session::OrderQuantityCheck}},
    {"VoucherProductDescriptionDefault", 1, &Session::VoucherProductDescriptionDefault},
    {"DoNotUpdateDetailRecord", 1, ParameterSwitch{&Session::DoNotUpdateDetailRecord}},
    {"GoToNextLineOnEnter", 1, ParameterSwitch{&Session::GoToNextLineOnEnter}},
    {"MergeSameProductLines", 1, ParameterSwitch{&Session::MergeSameProductLines}},
    {"VatStateForVouchers", 1, &Session::VatStateForVouchers},
    {"RetailCustomer_code", 1, &Session::RetailCustomer_code},
    {"Salesman_enable", 1, &Session::Salesman_enable},
    {"PaymentWay_enable", 1, &Session::PaymentWay_enable},
    {"DeliveryWay_enable", 1, &Session::DeliveryWay_enable},
    {"Payman_enable", 1, &Session::Payman_enable},
    {"VoucherStayOpen", 1, &Session::VoucherStayOpen},
    {"DefaultSalesman_id", 1, &Session::DefaultSalesman_id},
    {"VoucherBeepAtBarcodes", 1, &Session::VoucherBeepAtBarcodes},
    {"Barcode4VoucherLabelsReportFile", 1, &Session::Barcode4VoucherLabelsReportFile},
    {"WhyMove_enable", 1, &Session::WhyMove_enable},
    {"OneNumberingForCustomersTransactions", 1, &Session::OneNumberingForCustomersTransactions},
    {"LinkForEshopEditPage", 1, &Session::LinkForEshopEditPage},
    {"Region", 1, &Session::Region},
    {"DriveLetterForVoucherFiles", 1, &Session::DriveLetterForVoucherFiles},
    {"MaxDiscountPerLine", 1, &Session::MaxDiscountPerLine},
    {"DefaultPingCheck", 1, &Session::DefaultPingCheck},
    {"VoucherLockDate", 1, ParameterSwitch{&Session::VoucherLockDate}},
    {"TransactionLockDate", 1, ParameterSwitch{&Session::TransactionLockDate}},
    {"VoucherLockStorage", 1, ParameterSwitch{&Session::VoucherLockStorage}},
    {"TransactionLockStorage", 1, ParameterSwitch{&Session::TransactionLockStorage}},
    {"VorlaneEshopDatabase", 1, &Session::VorlaneEshopDatabase},
    {"VorlaneEshopServer", 1, &Session::VorlaneEshopServer},
    {"VoucherFooterOnlyLastPage", 1, ParameterSwitch{&Session::VoucherFooterOnlyLastPage}},
    {"ADHME_AutoPrint", 1, ParameterSwitch{&Session::ADHME_AutoPrint}},
    {"User2Remind_id", 1, &Session::User2Remind_id},
    {"SerialNo_Enable", 1, ParameterSwitch{&Session::SerialNo_Enable}},
    {"SerialNo_ForBuys", 1, ParameterSwitch{&Session::SerialNo_forBuys}},
    {"SerialNo_ForSales", 1, ParameterSwitch{&Session::SerialNo_forSales}},
    {"AADEMYDATA_User_id", 1, &Session::AADEMYDATA_User_id},
    {"AADEMYDATA_Enabled", 1, &Session::AADEMYDATA_Enabled},
    {"CannotChangeDate", 1, &Session::CannotChangeDate},
    {"FHM_Directory", 1, &Session::tmp_PrinterName},
    {"DefaultVoucherPrinter", 1, &Session::tmp_DefaultVoucherPrinter},
    {"VoucherDontConvertEditOtherShopStorage", 1, &Session::VoucherDontConvertEditOtherShopStorage},
    {"PossibleShopStorageViolation", 1, &Session::PossibleShopStorageViolation},
    {"UniqueAFMEnforced", 1, &Session::UniqueAFMEnforced},
    {"XLSorXLSX", 1, &Session::XLSorXLSX},
    {"UniqueAFMEnforcedPerShopGroup", 1, &Session::UniqueAFMEnforcedPerShopGroup},
    {"Insurance_Enabled", 1, &Session::Insurance_Enabled},
    {"ForceDefaultPriceInVoucher", 1, &Session::ForceDefaultPriceInVoucher},
    {"VoucherInsurancePaymentWay", 1, &Session::VoucherInsurancePaymentWay},
    {"CustomerGroupsRestrictions_Enabled", 1, &Session::CustomersGroupsRestrictions_Enabled},
    {"NeverAutoCreateLenses", 1, &Session::NeverAutoCreateLenses},
    {"GSISUsername", 1, &Session::GSISUsername},
    {"InformPrescriptionNotConverted", 1, &Session::InformPrescriptionNotConverted},
    {"GDriveKeys", 1, &Session::GDriveKey},
    {"GDriveSyncSettings", 1, &Session::GDriveFolderSetting},
    {"GDriveSyncSettings", 2, &Session::GDriveSyncRate},
    {"GDriveSyncSettings", 3, &Session::GDriveRefusalDelay},
    {"RegionalSettingsEnforced", 1, &Session::RegionalSettingsEnforced},
    {"Price01", 1, &Session::Price01},
    {"Price02", 1, &Session::Price02},
    {"Price03", 1, &Session::Price03},
    {"Price04", 1, &Session::Price04},
    {"Price05", 1, &Session::Price05},
    {"Price06", 1, &Session::Price06},
    {"Price07", 1, &Session::Price07},
    {"Price08", 1, &Session::Price08},
    {"Price09", 1, &Session::Price09},
    {"Price10", 1, &Session::Price10},
    {"Price11", 1, &Session::Price11},
    {"Price12", 1, &Session::Price12},
    {"Price13", 1, &Session::Price13},
    {"Price14", 1, &Session::Price14},
    {"Price15", 1, &Session::Price15},
    {"Price16", 1, &Session::Price16},
    {"Price17", 1, &Session::Price17},
    {"Price18", 1, &Session::Price18},
    {"Price19", 1, &Session::Price19},
    {"Price20", 1, &Session::Price20},
    {"FreeField01", 1, &Session::Field01},
    {"FreeField02", 1, &Session::Field02},
    {"FreeField03", 1, &Session::Field03},
    {"FreeField04", 1, &Session::Field04},
    {"FreeField05", 1, &Session::Field05},
    {"FreeField06", 1, &Session::Field06},
    {"FreeField07", 1, &Session::Field07},
    {"FreeField08", 1, &Session::Field08},
    {"FreeField09", 1, &Session::Field09},
    {"FreeField10", 1, &Session::Field10},
    {"NewCustomerRequiredFields", 1, &Session::NewCustomerRequiredFields},
    {"CustomerDoc1", 1, &Session::CustomerDoc1},
    {"CustomerDoc2", 1, &Session::CustomerDoc2},
    {"CustomerDoc3", 1, &Session::CustomerDoc3},
    {"CustomerDoc4", 1, &Session::CustomerDoc4},
    {"CustomerDoc5", 1, &Session::CustomerDoc5},
    {"CustomerDoc6", 1, &Session::CustomerDoc6},
    {"CustomerDoc7", 1, &Session::CustomerDoc7},
    {"CustomerDoc8", 1, &Session::CustomerDoc8},
    {"CustomerDoc9", 1, &Session::CustomerDoc9},
    {"CustomerDoc10", 1, &Session::CustomerDoc10},
    };
    return table;
}

// Spaces around the digit are tolerated: " 1 " is on, while "true", "01" and empty text are off.
bool switchIsOn(const QString &stored) { return stored.trimmed() == QLatin1String("1"); }

QVariant ParameterRow::value(int column) const
{
    // Columns count from 1. Another number gives an invalid QVariant, which text() turns into an
    // empty string and isNull() reports as null.
    switch (column) {
    case 1: return value1;
    case 2: return value2;
    case 3: return value3;
    default: return {};
    }
}

// what() carries only the code; the sentence for the user is in m_message. Both arguments go into
// a single arg call, so a value that itself contains "%2" is shown as it is.
ParameterError::ParameterError(const QString &code, const QString &value)
    : std::runtime_error(code.toStdString()),
      m_message(QStringLiteral("Η τιμή «%1» της παραμέτρου %2 δεν είναι ακέραιος αριθμός.").arg(value, code)),
      m_code(code)
{
}

// Indexes the rows by lower-case code. The index holds positions rather than pointers, so it stays
// right when the object is copied or moved, as it is when load assigns m_parameters.
ParameterRows::ParameterRows(QList<ParameterRow> rows) : m_rows(std::move(rows))
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString key = m_rows.at(i).code.toLower();
        // The first of several rows with the same code wins. With "Price01" followed by "PRICE01",
        // the second stays in m_rows but find never returns it.
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

const ParameterRow *ParameterRows::find(const QString &code) const
{
    const auto it = m_index.constFind(code.toLower());
    // The pointer leads into m_rows, so it must not be kept after this object is assigned or
    // destroyed.
    return it == m_index.cend() ? nullptr : &m_rows.at(*it);
}

QString ParameterRows::text(const QString &code, int column) const
{
    const ParameterRow *row = find(code);
    // A missing row and a null value both come back as empty text; find tells them apart.
    return row ? row->value(column).toString() : QString();
}

bool ParameterRows::isNull(const QString &code, int column) const
{
    const ParameterRow *row = find(code);
    // True for a missing row too, so callers need no separate test for existence.
    return !row || row->value(column).isNull();
}

// A missing row counts as 0, but a row that is there must hold a whole number: " 12 " gives 12,
// while null, empty text, "12.5" and a number beyond the range of int throw.
int ParameterRows::integer(const QString &code, int column) const
{
    const ParameterRow *row = find(code);
    if (!row)
        return 0;
    const QString value = row->value(column).toString();
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    // The error gets the text as stored, before trimming, so the message shows the user what is
    // really in the row.
    if (!ok)
        throw ParameterError(code, value);
    return n;
}

// An exception from integer() or from a hook stops the walk: fields of earlier lines keep their
// new values, later ones stay as they were and later hooks do not run.
void copyParameters(Session &session, const ParameterRows &rows, const ParameterHooks &hooks)
{
    for (const SessionParameter &p : parameterTable()) {
        const QString code = QString::fromLatin1(p.code);
        // Each get_if matches one type of the field's variant, so one branch at most runs for a
        // line.
        if (auto *f = std::get_if<int Session::*>(&p.field)) {
            session.*(*f) = rows.integer(code, p.column);
        } else if (auto *t = std::get_if<QString Session::*>(&p.field)) {
            // A missing row clears the field, because text() then returns an empty string.
            QString value = rows.text(code, p.column);
            // Comparing member pointers singles out this one field. Its spaces are dropped, so "a,
            // b" is stored as "a,b".
            if (*t == &Session::NewCustomerRequiredFields)
                value.remove(u' ');
            session.*(*t) = value;
        } else if (auto *on = std::get_if<ParameterSwitch>(&p.field)) {
            session.*(on->field) = switchIsOn(rows.text(code, p.column));
        } else if (auto *b = std::get_if<bool Session::*>(&p.field)) {
            // Stricter than switchIsOn about spaces but open to a word: "1" and "true" are on,
            // while " 1 " and "True" are off.
            const QString value = rows.text(code, p.column);
            session.*(*b) = value == QLatin1String("1") || value == QLatin1String("true");
        }
        // Tested after the assignment, so a hook already sees the new value of its own field.
        // afterGDrive, for one, runs before the GDriveSyncSettings lines are copied. An empty
        // std::function tests false, so a hook that was not set is skipped.
        if (code == QLatin1String("AADEMYDATA_Enabled") && hooks.afterMyData)
            hooks.afterMyData(session);
        else if (code == QLatin1String("GDriveKeys") && p.column == 1 && hooks.afterGDrive)
            hooks.afterGDrive(session);
        else if (code == QLatin1String("RegionalSettingsEnforced") && hooks.afterRegional)
            hooks.afterRegional(session);
    }
}

} // namespace kovira
