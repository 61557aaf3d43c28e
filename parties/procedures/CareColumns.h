#pragma once

#include "parties/procedures/PartyListDescs.h"

#include <QList>
#include <QString>
#include <QStringList>

// The optical care records of a customer whose columns follow patterns: the contact-lens
// trials (measure x trial x eye), the 21-point examinations (point x value) and the eye
// measurements. One description per table drives the schema script, the lists and the
// editors, so they agree column for column.
namespace kovira::parties::care {

enum class Kind { Text, Memo, Decimal, Signed, Integer, Degrees, OutOfTen, Percent, Date, DateTime, Flag, Lookup, LookupEye };

struct CareColumn {
    QString name;
    QString caption;
    Kind kind = Kind::Text;
    QString group; // the editor group's caption
};

struct CareTable {
    QString table, key, pointer, dateField;
    QList<CareColumn> columns; // every column but the key and the pointer
    // Further pointer columns the card loads but neither shows nor sets.
    QStringList extra;
    // The column type of the schema script.
    static QString sqlType(Kind kind);
    // CREATE TABLE IF NOT EXISTS with every column, in order, and the pointer's index.
    QString createSql() const;
    QStringList columnNames() const; // key, pointer, extra, then columns
    QStringList groups() const;      // in order of first use
    const CareColumn *column(const QString &name) const;
};

const CareTable &trials();      // customersTests
const CareTable &pointTests();  // CustomersPointsTests
const CareTable &measurements(); // CustomersMeasurements
const CareTable &pressures();   // CustomersPressures

// The lists of the card that read and write these tables through the generic list
// procedures, and the history list (its entry form is elsewhere).
const PartyListDesc &historyList();
const PartyListDesc &trialsList();
const PartyListDesc &pointTestsList();
const PartyListDesc &measurementsList();
const PartyListDesc &pressuresList();
const QList<const PartyListDesc *> &lists();

// The trial parts of a trial column name: measures, trials and eyes.
QStringList trialMeasures();
QStringList trialNames(); // first, second, third, result

} // namespace kovira::parties::care
