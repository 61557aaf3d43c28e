#pragma once

// The prints of the cash-desk reports that are not a grid's rows: the day analysis (its
// ticked sections, each a subreport, closed up in the printed order) and the Z report
// (the RTMs/ layout whatever the case of its name, else the built-in 92 mm one).
#include "reports/model/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace kovira {
class Database;
struct ResultSet;
}

namespace kovira::finance {

struct DayAnalysisRequest {
    qint64 user = 0;
    QString customer;    // the customer filter as typed
    QDate start, end;
    QVariant storage;    // the storage's id (null: every storage)
    QString storageText; // as the window shows it
    QList<int> sections; // the ticked sections (0 to 12)
    QString companyName;
    QDate printed;
};

// The sections in their printed order.
const QList<int> &dayAnalysisOrder();
// Runs each ticked section once (an unticked one is not called) and lays them out.
std::unique_ptr<report::ReportDocument> dayAnalysisDocument(Database &db, const DayAnalysisRequest &request, QString *error);

// The file of `folder` whose name is "Zreport.rtm" in any case; empty when there is none.
QString zReportFile(const QString &folder);
// The Z print of the one row of Z figures; `fromFile` tells whether the RTMs/ layout was used.
std::unique_ptr<report::ReportDocument> zReportDocument(const ResultSet &z, const QString &companyName, QString *error,
                                                        bool *fromFile = nullptr);

} // namespace kovira::finance
