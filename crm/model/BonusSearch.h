#pragma once

// The customer list of the bonus setting, headless: the filters through the condition
// builder, every value bound, the age by calendar years, an optional restriction to chosen
// ids. Only the acting company's retail customers of the visible shops are listed.
#include "database/Procedure.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kovira {
class Database;
class Dialect;
class Session;
} // namespace kovira

namespace kovira::crm {

namespace texts {
inline QString bonusCaption() { return QStringLiteral(" Καθορισμός Bonus"); }
inline QString bonusAgeMessage() { return QStringLiteral("Η ηλικία δίνεται σε ακέραια έτη, μηδέν ή περισσότερα, και η αρχή όχι μεγαλύτερη από το τέλος."); }
inline QString bonusQuestion(int n)
{
    return QStringLiteral("Θα αλλάξει το Bonus %1 πελατών. Επιθυμείτε να συνεχίσετε  ;").arg(n);
}
} // namespace texts

// What the user filled; an empty text or a null id adds nothing. The ages and the entry
// dates count only with both ends.
struct BonusSearchFilter {
    QString code, lastName, firstName, afm, sex, phone1, cellPhone, referrer, address, city, district, zip, fatherName;
    QVariant doy, job, group;
    QString ageFrom, ageTo; // as typed
    QDate entryFrom, entryTo;
};

class BonusSearch {
public:
    // The ages as whole years: false (with the message) for a text that is not one, a
    // negative one or a reversed pair. One end alone is no filter.
    static bool ages(const BonusSearchFilter &filter, int *from, int *to, QString *message);
    // `restriction` is a comma list of ids or empty; `year` the current calendar year.
    static QString statement(const Dialect &dialect, qint64 company, const QString &shops, const BonusSearchFilter &filter,
                             const QString &restriction, int year, QVariantMap &binds);
    static ResultSet run(Database &db, const Session &session, const BonusSearchFilter &filter, const QString &restriction);
};

} // namespace kovira::crm
