#pragma once

// Fixed-width text templates for character printers (dot matrix, the fiscal signature
// device): filling a template line with one row of the print data and paging a document
// into header, detail area and footer. The output is plain text, one string per print
// line; raw() encodes it for the printer's code page.
//
// Numbers longer than their field: a formatted number is never cut (a cut amount would
// print a wrong amount). Instead the whole field is filled with OverflowMarker ('*'), so
// the layout stays in place and the line shows plainly that the value did not fit.

#include "core/types/Money.h"
#include "core/types/TextCodec.h"
#include "database/Procedure.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kovira {
class Database;
}

namespace kovira::printing {

inline constexpr QChar OverflowMarker = u'*';
inline constexpr int CarriedLineWidth = 61;

const QString &alignLeftText();  // "Αριστερή"
const QString &alignRightText(); // "Δεξιά"
const QString &carriedFromText(); // "          ΑΠΟ ΜΕΤΑΦΟΡΑ"
const QString &carriedToText();   // "          ΠΡΟΣ ΜΕΤΑΦΟΡΑ"

struct TemplateField {
    QString code;      // written in the template after '@'
    QString fieldName; // the print-data column printed
    QString description;
    QString alignment; // "Αριστερή"; any other text counts as "Δεξιά"
    int length = 0;
    bool isNumber = false;
    bool decimals = false;

    bool alignsLeft() const { return alignment == alignLeftText(); }
};

struct PrintTemplate {
    qint64 id = 0;
    QString title, description;
    QString header, details, footer; // one print line per text line
    int headerRows = 0, detailsRows = 0, footerRows = 0;
    QList<TemplateField> fields;

    const TemplateField *field(QStringView code) const;
};

enum class Block { Header, Details, Footer };

// The lines of a text block ("" has none; a final line break adds no line; "\r\n" and
// "\n" both break).
QStringList blockLines(const QString &text);

// "##,#0.00" / "##,#0" as the Greek locale writes them: '.' groups thousands, ',' marks
// the decimals, rounded half away from zero; a null or non-numeric value counts as 0.
QString formatNumber(const QVariant &value, bool decimals);
// A value printed as text: dates day/month/year (a time only when not midnight), the
// rest as it stands.
QString valueText(const QVariant &value);

// One field's text, padded or cut to its length (a number too long: OverflowMarker x length).
QString fieldText(const TemplateField &field, const QVariant &value, Block block);

// One template line filled with row `row` of `data` (row -1: every value null).
QString fillLine(const PrintTemplate &tpl, QStringView line, const ResultSet &data, int row, Block block);

// "label   total" at CarriedLineWidth characters (no space when there is no room).
QString carriedLine(const QString &label, const Money &total);

// The whole document, page after page. `data` is one row per document line with the
// header's columns repeated (the running total reads VoucherDetail_FinalPrice).
QStringList render(const PrintTemplate &tpl, const ResultSet &data);

// The print lines as the printer takes them: CR LF after every line, in the code page.
QByteArray raw(const QStringList &lines, Codepage codepage);

// Reads a template and its fields; nullopt-like: id 0 when there is none. Throws DbError.
PrintTemplate loadTemplate(Database &db, qint64 templateId);

// A stored document printed with its code's template (vouchercode_Template_id) over the
// rows of VoucherGet4Print. Empty when the document is not of the user's company or its
// code names no template. Throws DbError.
QStringList renderVoucher(Database &db, qint64 userId, qint64 voucherId);

} // namespace kovira::printing
