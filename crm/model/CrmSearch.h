#pragma once

// The CRM search, headless: the filters as criteria of the one condition builder, and the
// statement that lists each customer of the company in the visible shops through his
// activities of his latest activity date (two on that date: two rows).
#include "core/model/criteria/Conditions.h"
#include "database/Procedure.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace kovira {
class Database;
class Dialect;
class Session;
} // namespace kovira

namespace kovira::crm {

namespace texts {
inline QString crmSearchCaption() { return QStringLiteral(" Ευρετήριο CRM"); }
inline QString crmNothingFound() { return QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
inline QString crmResults(int n) { return QStringLiteral(" Αποτελέσματα :  ") + QString::number(n); }
inline QString smsQueueCaption() { return QStringLiteral(" Εισαγωγή μηνυμάτων [SMS]"); }
inline QString smsQueueQuestion() { return QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"); }
inline QString smsQueueNote() { return QStringLiteral("Θα προσθέσετε τους επιλεγμένους πελάτες για αποστολή SMS."); }
} // namespace texts

// The filters by control name (what the form's editors are called).
namespace filter {
inline constexpr const char *lastname = "CrmLastName_txt", *firstname = "CrmFirstName_txt", *entryFrom = "CrmEntryFrom_date",
                            *entryTo = "CrmEntryTo_date", *zip = "CrmZip_txt", *address = "CrmAddress_cmb", *city = "CrmCity_cmb",
                            *district = "CrmDistrict_cmb", *job = "CrmJob_cmb", *country = "CrmCountry_cmb", *group = "CrmGroup_cmb",
                            *geocode = "CrmGeocode_cmb", *customerSalesman = "CrmCustomerSalesman_cmb", *dateFrom = "CrmDateFrom_date",
                            *dateTo = "CrmDateTo_date", *type = "CrmType_cmb", *salesman = "CrmSalesman_cmb", *text = "CrmText_txt",
                            *nextFrom = "CrmNextFrom_date", *nextTo = "CrmNextTo_date", *nextType = "CrmNextType_cmb",
                            *nextText = "CrmNextText_txt", *cat1 = "CrmCat1_cmb", *cat2 = "CrmCat2_cmb", *cat3 = "CrmCat3_cmb",
                            *cat4 = "CrmCat4_cmb";
} // namespace filter

// The criteria that the builder renders as they are (the prefix texts are added literally
// by the search itself).
const QList<criteria::Criterion> &crmCriteria();

class CrmSearch {
public:
    // The statement and its binds for the company `company`, the visible shops `shops`, the
    // filled values and a salesman the user is locked to (0: none; it overrides the box).
    static QString statement(const Dialect &dialect, qint64 company, const QString &shops, const criteria::Values &values,
                             qint64 lockedSalesman, QVariantMap &binds);
    // Runs it for the session (its company, its visible shops, its lock).
    static ResultSet run(Database &db, const Session &session, const criteria::Values &values);
};

} // namespace kovira::crm
