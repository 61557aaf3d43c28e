#pragma once

// The monthly summary statement: the computation of one click, the statement's sections as
// stored, and the XML file the tax authority takes.

#include "core/types/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kovira {
class Database;
}

namespace kovira::finance {

struct StatementRow {
    QString afm;       // revenues, expenses; the cash register's id for retail
    Money amount, tax;
    qint64 invoices = 0;
    QString note;      // "normal" / "credit"
    QString nonObl;    // expenses only
    QDate date;
};

struct Statement {
    qint64 id = 0;
    QString afm, branch;
    int year = 0, month = 0;
    bool locked = false;
    QString revenuesAction, expensesAction, cashRegistersAction;
    QList<StatementRow> revenues, expenses, cashRegisters;
    bool hasOtherExpenses = false;
    StatementRow otherExpenses;
};

// The sections the XML carries, as the check boxes tick them.
struct StatementSections {
    bool revenues = true, expenses = true, cashRegisters = true, otherExpenses = true;
};

// Runs the four sections (revenues, expenses, retail, other expenses) of one statement in one
// transaction: all four are replaced or none. An empty date is the statement's month's first
// or last day. Returns 1, or the first refusal (-1 locked).
int computeStatement(Database &db, qint64 user, const QDate &date1, const QDate &date2, qint64 storage, qint64 statement, bool grouped);

// The years a statement may take: 2014 to the current year.
QStringList statementYears();

// Every statement (heads only): VAT number ascending, year descending, month ascending.
QList<Statement> listStatements(Database &db);

// Inserts (id 0) or updates a statement's head; the VAT number digits only, a year of the
// list, a month 1 to 12, each action "replace" or "incremental". Returns the id, 0 with
// *error set when refused.
qint64 storeStatementHead(Database &db, const Statement &statement, QString *error);

// Replaces the statement's revenue, expense, retail and other-expense rows with the ones
// given, in one transaction.
void storeSections(Database &db, const Statement &statement);

// The statement with its sections in stored order; id 0 when there is none.
Statement loadStatement(Database &db, qint64 statement);

// The decimal separator the file writes: the user's (the regional parameters, else the locale's).
QChar statementDecimalSeparator();

// An amount as the file writes it: the given decimal separator, no grouping, no trailing
// zeros, no sign.
QString xmlAmount(const Money &amount, QChar decimalSeparator);

// UTF-8 without a byte-order mark, child elements indented; amounts with the user's separator.
QByteArray statementXml(const Statement &statement, const StatementSections &sections);
QByteArray statementXml(const Statement &statement, const StatementSections &sections, QChar decimalSeparator);

// Rows of a ticked section whose amount or tax is negative under the note "normal": the file
// drops the sign, so the user is warned before it is written. One text per row.
QStringList negativeNormalRows(const Statement &statement, const StatementSections &sections);

// "<afm>_<year>_<month>.xml"; empty with *error set when the VAT number is not digits only.
QString statementFileName(const Statement &statement, QString *error = nullptr);

// Writes the file into the folder (replacing one of that name) through a temporary file.
bool writeStatementXml(const QString &folder, const Statement &statement, const StatementSections &sections, QString *path,
                       QString *error);

} // namespace kovira::finance
