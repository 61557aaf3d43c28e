#pragma once

// The customer movements' sheet: each data row becomes one movement of a customer's account
// of the chosen kind, numbered and posted in one transaction.

#include "exchange/model/SheetImport.h"

namespace kovira::exchange {

class TransactionImport : public SheetImport {
public:
    using SheetImport::SheetImport;

    QStringList allowedColumns() const override; // the optional columns
    QStringList insertColumns() const override;  // the required ones

    bool validate(QString *message) override;

protected:
    QString masterTable() const override { return QString(); }
    bool checkHeader(QString *message) override;
    RunEnd runRows(RunOutcome &out) override;
};

// "dd/mm/yyyy" (day and month of one or two digits); invalid for anything else.
QDate sheetDate(const QString &text);

} // namespace kovira::exchange
