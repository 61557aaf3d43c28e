#pragma once

// The orders manager without its widgets: the filters turned into the parameters of
// Orders, the availability texts and colours, the date pair and the three reports.
#include "database/Database.h"
#include "database/Procedure.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kovira::report {
class ReportDocument;
}

namespace kovira::docs::orders {

struct Filters {
    QString code;
    QVariant category, supplier, manufacturer, doctor, storage; // null: any
    double sphereFrom = 0, sphereTo = 0, cylinderFrom = 0, cylinderTo = 0, diameterFrom = 0, diameterTo = 0;
    QDate date1, date2; // null: open
    int productsThat = 0;
};

// The parameters of Orders for a search of `side` (1 customer orders, 2 supplier orders).
Params ordersParams(const Filters &f, int side, int userId, int companyId);

// "Κλεισμένη", "Διαθέσιμο από Επιλ.Αποθήκη", "Διαθέσιμο από Κεντρική Αποθήκη", "Μη Διαθέσιμο".
QString weHaveText(const QVariant &weHave);

struct Colours {
    QColor fontAvailable = Qt::black, fontNotAvailable = Qt::white;
    QColor lineAvailable = QColor(0xC0, 0xFF, 0xC0), lineNotAvailable = QColor(0xD0, 0x30, 0x30);
};
// A user parameter's colour (a Delphi colour number); nullopt when empty or not a number.
std::optional<QColor> parameterColour(const QString &value1);

struct RowColour {
    QColor background, text;
};
// The colours of a row: customer orders only, after "Έλεγχος", for a row still owing
// something with a known deliverability.
std::optional<RowColour> rowColour(int side, bool checked, const QVariant &weCanDeliver, const QVariant &owed, const Colours &c);

// The other date after one changed: the end never before the start.
void keepDatePair(QDate &from, QDate &to, bool fromChanged);

enum class Report { Detailed, OphthalmicLenses, ContactLenses };
// The report over the result rows, grouped by trader for the detailed one; nullptr and
// *error when its layout cannot be read.
std::unique_ptr<report::ReportDocument> ordersReport(Report which, const ResultSet &rows, int side, const QString &companyName,
                                                     const QDate &printed, QString *error = nullptr);
// The report's title by kind and side.
QString reportTitle(Report which, int side);

} // namespace kovira::docs::orders
