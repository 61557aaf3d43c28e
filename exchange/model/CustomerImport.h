#pragma once

// The customers' sheet: each data row updates the company's customer of its code or makes a
// new one, through the customer card's store (its checks, the hashed portal passwords).

#include "exchange/model/SheetImport.h"

namespace kovira::exchange {

class CustomerImport : public SheetImport {
public:
    using SheetImport::SheetImport;

    QStringList allowedColumns() const override;
    QStringList insertColumns() const override;

    // "Δημιουργία Στήλης Κωδικών Πελατών": column 0 becomes customer_code with a new code of
    // the user's numbering in every data row. False with *message when the sheet already has
    // the column or the numbering gives no code (nothing changed then).
    bool createCodeColumn(qint64 numberingId, QString *message);

protected:
    QString masterTable() const override { return QStringLiteral("Customers"); }
    bool checkHeader(QString *message) override;
    RunEnd runRows(RunOutcome &out) override;
};

} // namespace kovira::exchange
