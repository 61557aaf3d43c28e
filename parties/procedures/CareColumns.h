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

// Axis: degrees kept as a decimal of two places (the prescriptions); Money: an amount of
// four places; Ratio: a percentage of four places.
enum class Kind { Text, Memo, Decimal, Signed, Integer, Degrees, OutOfTen, Percent, Date, DateTime, Flag, Lookup, LookupEye, Axis, Money, Ratio };

struct CareColumn {
    QString name;
    QString caption;
    Kind kind = Kind::Text;
    QString group; // the editor group's caption
};

struct CareTable {
    QString table, key, pointer, dateField;
    // What the pointer refers to; a row of another care table goes with it.
    QString parent = QStringLiteral("Customers (Customer_id)");
    bool onePerParent = false; // a unique index on the pointer
    QString indexColumns;      // the index, when not the pointer alone
    QString rowVersion;        // a row version column, INTEGER NOT NULL DEFAULT 1, after the pointer
    QList<CareColumn> columns; // every column but the key and the pointer
    // Further pointer columns the card loads but neither shows nor sets.
    QStringList extra;
    // The column type of the schema script.
    static QString sqlType(Kind kind);
    // CREATE TABLE IF NOT EXISTS with every column, in order, and the pointer's index.
    QString createSql() const { return createSql(table); }
    QString createSql(const QString &asTable) const; // the same under another name (a rebuild)
    QStringList columnNames() const; // key, pointer, row version, extra, then columns
    QStringList groups() const;      // in order of first use
    const CareColumn *column(const QString &name) const;
};

const CareTable &trials();      // customersTests
const CareTable &pointTests();  // CustomersPointsTests
const CareTable &measurements(); // CustomersMeasurements
const CareTable &pressures();   // CustomersPressures

// The prescription, its sunglasses row and its money row.
const CareTable &prescriptions();      // CustomersPrescriptions
const CareTable &prescriptionsSun();   // CustomersPrescriptionsSun
const CareTable &prescriptionMoney();  // CustomersPrescriptionsEconomics

// The sections of a prescription, in the order of its flags: makran, mesaia, plhsion,
// polyestiaka, fakoi, sun.
QStringList prescriptionSections();
// The value kinds of the grid, left to right: sphere, cylinder, axis, sh, dec, prism, base,
// pd, Oksythta, ep (the sunglasses row has no ep).
QStringList prescriptionKinds();
// The column of one value: kind of prescriptionKinds(), section, eye 'r' or 'l'; the sun
// section's columns are those of CustomersPrescriptionsSun.
QString eyeColumn(const QString &section, const QString &kind, QChar eye);
// The section flag of CustomersPrescriptions.
QString sectionFlag(const QString &section);
// The money page's sections in their column prefixes (makran, plhsion, mesaia, polyestiaka,
// fakoi, sun) and the nine amounts of one of them: right lens, left lens, frame (for fakoi
// the cleaning solution), total, percentage, discount, advance, balance, reserved sum.
QStringList moneySections();
QStringList moneyAmounts(const QString &section);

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
