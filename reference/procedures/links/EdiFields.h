#pragma once

// The fields an EDI layout may export. A layout row names one of these by key; the SQL
// behind each key is fixed here, so nothing typed into the layout editor reaches the
// database as SQL. Every value leaves as text in the export's own format.

#include <QList>
#include <QString>
#include <QVariant>

namespace kovira::edi {

enum class EdiFormat {
    Text,       // as stored
    Integer,    // digits, no grouping
    Amount,     // two decimals, '.' separator, no grouping
    Quantity,   // three decimals, '.' separator
    DateDMY,    // dd/MM/yyyy
    DateYMD,    // yyyyMMdd
    LineNumber, // 1, 2, … in the order of the document's lines
};

struct EdiField {
    QString key;     // stored in EDIVoucher_Select
    QString caption; // what the layout editor lists
    QString sql;     // the column expression over the export's fixed joins; empty: computed
    EdiFormat format = EdiFormat::Text;
};

// Every field, in the order the editor lists them.
const QList<EdiField> &ediFields();
// The field of a key (any case), or nullptr.
const EdiField *ediField(const QString &key);

// A value as the export writes it; lineNumber is the row's position from 1.
QString ediValue(const EdiField &field, const QVariant &value, int lineNumber);

// The export file's name: the code's shortcut and the document's number, anything but
// letters and digits replaced by '_' (no folder part can come from the data).
QString ediFileName(const QString &shortcut, const QVariant &number);

} // namespace kovira::edi
