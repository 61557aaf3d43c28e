#pragma once

// The customer searches by eye measurements and by vision tests, headless: one family, its
// differences in a table. Only the acting company's customers of the visible shops are listed;
// every date is compared by day.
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
inline QString measurementsSearchCaption() { return QStringLiteral(" Αναζήτηση Βάσει Μετρήσεων"); }
inline QString testsSearchCaption() { return QStringLiteral(" Αναζήτηση Βάσει Δοκιμών"); }
inline QString noCustomersForLabels() { return QStringLiteral("Δεν έχετε επιλέξει πελάτες για εκτύπωση."); }
} // namespace texts

enum class CareSearchKind { Measurements, Tests };

// What the user filled; an empty text, an invalid day or a null doctor adds nothing. The
// dates count only with both ends.
struct CareSearchFilter {
    QDate from, to;
    QString lastName, firstName, cellPhone;
    QVariant doctor; // measurements only
};

// The side of the difference table.
struct CareSearchSide {
    const char *formClass, *formName, *layoutSection, *idColumn, *openCommand;
    QString caption;
};
const CareSearchSide &careSearchSide(CareSearchKind kind);

class CareSearch {
public:
    static QString statement(const Dialect &dialect, CareSearchKind kind, qint64 company, const QString &shops, const CareSearchFilter &filter,
                             QVariantMap &binds);
    static ResultSet run(Database &db, const Session &session, CareSearchKind kind, const CareSearchFilter &filter);
    // The company's doctors by name, for the doctor box.
    static QList<QPair<QVariant, QString>> doctors(Database &db, qint64 company);
};

} // namespace kovira::crm
