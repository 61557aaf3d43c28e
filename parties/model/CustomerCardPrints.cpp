/*
 * Turns a customer, product or contract id into a CardPrint: a layout, the rows it prints and the
 * PDF name and author. The print methods run their procedures for the session's user, check that
 * the rows and files they need exist, and pass the rows to sheet(), letter() or label(). Sheets
 * and labels load a named layout, while letters and contracts put a text file into a one-box
 * layout made in code. Nothing is printed here; a failure comes back as a CardPrint with its error
 * filled, so a caller tests ok() before using the layout.
 */
#include "parties/model/CustomerCardPrints.h"

#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "database/Database.h"
#include "parties/procedures/CustomerPrints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kovira::parties {

using report::ReportObject;
using report::ReportTable;
using report::ReportTemplate;

namespace {

// A letter or contract: A4 with 6.35 mm margins, one rich text over the page that goes on
// to the next pages when it is longer.
ReportTemplate letterLayout(const QString &text)
{
    ReportTemplate t;
    t.name = QStringLiteral("letter");
    t.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    report::ReportBand band;
    band.kind = report::ReportBand::Kind::Detail;
    band.height = 10;
    ReportObject box;
    box.kind = ReportObject::Kind::RichText;
    // contract() looks the box up by this exact name and uses the result directly, so the two must
    // change together.
    box.name = QStringLiteral("ppRichTextDocument");
    // The page width less both side margins, 2 x 6.35 = 12.7 mm: a page 210 mm wide leaves 197.3
    // mm. A change of the margins above needs a change here.
    box.rect = QRectF(0, 0, t.pageSizeMm().width() - 12.7, 10);
    box.text = text;
    // The 10 mm of the box and of its band are only the starting height; stretching lets the text
    // take what it needs.
    box.stretch = true;
    band.objects.append(box);
    t.bands.append(band);
    return t;
}

// Letter files are Qt rich text or plain text, in UTF-8.
QString readText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty text as an empty file, so the callers test
    // the path with isFile() first.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Keeps references, not copies: the database and the session must outlive this object.
CustomerCardPrints::CustomerCardPrints(Database &db, const Session &session) : m_db(db), m_session(session) {}

QString CustomerCardPrints::slotFileName(int slot)
{
    // Any slot below 2, so 0 as well, gives the unnumbered name; slot 2 gives Customers_Doc1.doc
    // and slot 10 Customers_Doc9.doc.
    return slot <= 1 ? QStringLiteral("Customers_Doc.doc") : QStringLiteral("Customers_Doc%1.doc").arg(slot - 1);
}

QString CustomerCardPrints::slotCaption(const Session &s, int slot)
{
    // Pointers to the session's strings, in slot order, so that only the chosen caption is copied;
    // slot 3 reads index 2. A slot outside 1 to 10 gives an empty caption.
    const QString *captions[] = {&s.CustomerDoc1, &s.CustomerDoc2, &s.CustomerDoc3, &s.CustomerDoc4, &s.CustomerDoc5,
                                 &s.CustomerDoc6, &s.CustomerDoc7, &s.CustomerDoc8, &s.CustomerDoc9, &s.CustomerDoc10};
    return slot >= 1 && slot <= 10 ? *captions[slot - 1] : QString();
}

std::optional<int> CustomerCardPrints::labelOffset(const QString &typed)
{
    const QString t = typed.trimmed();
    // Tested before toInt(), which fails on an empty text: a blank answer means no offset, not a
    // wrong number.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    // "2,5", "3a" and "-1" are refused; kMaxLabelsOffset itself is still accepted.
    if (!ok || n < 0 || n > kMaxLabelsOffset)
        return std::nullopt;
    return n;
}

CardPrint CustomerCardPrints::sheet(const QString &layout, const QString &nameLabel, const ResultSet &row)
{
    CardPrint p;
    // Answers an empty result before a layout is loaded; the code below reads row 0 and relies on
    // this test.
    if (row.rowCount() == 0) {
        p.error = QStringLiteral("Δεν βρέθηκε ο πελάτης.");
        return p;
    }
    // load() gets p.error to report into, so the returned print carries the reason.
    if (!report::ReportTemplates::load(layout, &p.layout, &p.error))
        return p;
    p.data.main = ReportTable::fromResultSet(row);
    // The name is written into the layout's label, not taken from a column. A layout without such
    // a label, or without CompanyName, still prints and just leaves that text out.
    if (ReportObject *name = p.layout.object(nameLabel))
        name->text = row.value(0, QStringLiteral("Customer_Lastname")).toString() + QStringLiteral("  ")
            + row.value(0, QStringLiteral("Customer_Firstname")).toString();
    if (ReportObject *company = p.layout.object(QStringLiteral("CompanyName")))
        company->text = m_session.Company_Name;
    p.options.author = m_session.Company_Name;
    p.options.documentName = row.value(0, QStringLiteral("Customer_Lastname")).toString();
    return p;
}

CardPrint CustomerCardPrints::personal(qint64 customer)
{
    const ResultSet row = proc::Customer_PersonalPrint(m_db, {.User_id = m_session.User_ID, .Customer_id = customer}).resultSet();
    // The kind comes from the party's own row, so the caller need not know it. With no row the
    // customer layout is named, but sheet() reports the missing party before loading it.
    const bool supplier = row.rowCount() > 0 && row.value(0, QStringLiteral("Customer_CustomerType")).toInt() == 2;
    return sheet(supplier ? QStringLiteral("supplier_personal.rtm") : QStringLiteral("customer_personal.rtm"), QStringLiteral("ppLabel3"), row);
}

CardPrint CustomerCardPrints::economics(qint64 customer)
{
    const ResultSet row = proc::Customer_EconomicsPrint(m_db, {.User_id = m_session.User_ID, .Customer_id = customer}).resultSet();
    // Goes the way of personal(), with its own procedure and layouts; here the name goes into
    // ppLabel4 instead of ppLabel3.
    const bool supplier = row.rowCount() > 0 && row.value(0, QStringLiteral("Customer_CustomerType")).toInt() == 2;
    return sheet(supplier ? QStringLiteral("supplier_economics.rtm") : QStringLiteral("customer_economics.rtm"), QStringLiteral("ppLabel4"), row);
}

CardPrint CustomerCardPrints::letter(const QString &text, const ResultSet &row)
{
    // Has no failure of its own: the callers check file and row first. They also set the document
    // name, which letters and contracts form differently.
    CardPrint p;
    p.layout = letterLayout(text);
    p.data.main = ReportTable::fromResultSet(row);
    p.options.author = m_session.Company_Name;
    return p;
}

CardPrint CustomerCardPrints::documentSlot(qint64 customer, int slot)
{
    const QString name = slotFileName(slot);
    const QString path = QDir(Workstation::path(QStringLiteral("RTMs"))).filePath(name);
    // The file is tested before the query, so an empty slot costs no database call. A folder of
    // that name is refused too.
    if (!QFileInfo(path).isFile()) {
        CardPrint p;
        p.error = QStringLiteral("Δεν υπάρχει αρχείο \\RTMs\\") + name;
        return p;
    }
    const ResultSet row = proc::Customer_PersonalPrint(m_db, {.User_id = m_session.User_ID, .Customer_id = customer}).resultSet();
    if (row.rowCount() == 0) {
        CardPrint p;
        p.error = QStringLiteral("Δεν βρέθηκε ο πελάτης.");
        return p;
    }
    CardPrint p = letter(readText(path), row);
    // Gives for example "Παπαδόπουλος-Γιώργος".
    p.options.documentName = row.value(0, QStringLiteral("Customer_Lastname")).toString() + u'-'
        + row.value(0, QStringLiteral("Customer_Firstname")).toString();
    return p;
}

CardPrint CustomerCardPrints::label(const QString &layout, const ResultSet &rows)
{
    CardPrint p;
    if (!report::ReportTemplates::load(layout, &p.layout, &p.error))
        return p;
    p.data.main = ReportTable::fromResultSet(rows);
    p.options.author = m_session.Company_Name;
    // The layout's file name without its ending: "Customers_1Label.rtm" gives "Customers_1Label".
    p.options.documentName = QFileInfo(layout).completeBaseName();
    return p;
}

CardPrint CustomerCardPrints::customerLabel(qint64 customer, int offset, int customerType)
{
    const ResultSet rows = proc::Customer_LabelPrint(m_db, {.User_id = m_session.User_ID, .Customer_id = customer, .Labels_Offset = offset}).resultSet();
    // The rows include the blank labels to skip, so a count equal to the offset means that no real
    // label followed them. With offset 3, three rows are an error and four print one label; with
    // offset 0 this is the plain empty test.
    if (rows.rowCount() == offset) {
        CardPrint p;
        p.error = QStringLiteral("Δεν βρέθηκε ο πελάτης.");
        return p;
    }
    // Unlike the sheets, the label takes the party's kind from the caller, not from the rows.
    return label(labelLayout(customerType), rows);
}

CardPrint CustomerCardPrints::productLabel(qint64 customerProduct, int offset)
{
    const ResultSet rows = proc::CustomerProduct_LabelPrint(
                               m_db, {.User_ID = m_session.User_ID, .CustomerProduct_id = customerProduct, .Labels_Offset = offset})
                               .resultSet();
    // The same count test as in customerLabel(): blank rows alone mean that the product was not
    // found.
    if (rows.rowCount() == offset) {
        CardPrint p;
        p.error = QStringLiteral("Δεν βρέθηκε το προϊόν του πελάτη.");
        return p;
    }
    return label(productLabelLayout(), rows);
}

CardPrint CustomerCardPrints::contract(qint64 contract)
{
    CardPrint p;
    const ResultSet row = proc::CustomersContracts2Print(m_db, {.User_id = m_session.User_ID, .CustomerContract_id = contract}).resultSet();
    if (row.rowCount() == 0) {
        p.error = QStringLiteral("Δεν βρέθηκε η σύμβαση.");
        return p;
    }
    // The kind's template is a file the user named; a bare name is looked for in RTMs/.
    QString path = row.value(0, QStringLiteral("CustomerContractType_Template")).toString().trimmed();
    // An absolute path is used as it stands. An empty one must stay empty, as filePath() would
    // turn it into the folder itself and the message about a kind without a template would never
    // show.
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = QDir(Workstation::path(QStringLiteral("RTMs"))).filePath(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        p.error = path.isEmpty() ? QStringLiteral("Το είδος της σύμβασης δεν έχει πρότυπο εκτύπωσης.")
                                 : QStringLiteral("Δεν υπάρχει το πρότυπο της σύμβασης: ") + QDir::toNativeSeparators(path);
        return p;
    }
    // Replaces the whole of p, so the pipeline and the document name can be set only after this.
    p = letter(readText(path), row);
    // letterLayout() always adds this box, so the lookup finds it. After the renaming it answers
    // only to the new name.
    p.layout.object(QStringLiteral("ppRichTextDocument"))->name = QStringLiteral("ppRichText2");
    // A second set of rows beside the main one, found by this name. The products are chosen by the
    // customer, number and product read from the contract's row, not by the contract's id.
    p.data.pipelines.insert(QStringLiteral("CustomersProducts2Print"),
                            ReportTable::fromResultSet(proc::CustomersProducts2Print(
                                                           m_db, {.User_id = m_session.User_ID,
                                                                  .CustomerProduct_Customer_ID = row.value(0, QStringLiteral("CustomerContract_Customer_id")).toLongLong(),
                                                                  .CustomerProduct_Contract_Number = row.value(0, QStringLiteral("CustomerContract_Number")).toString(),
                                                                  .CustomerProduct_Product_id = row.value(0, QStringLiteral("CustomerContract_Product_id")).toLongLong()})
                                                           .resultSet()));
    // Contract 15 of Παπαδόπουλος is named "ΣΥΜΒΑΣΗ-15-Παπαδόπουλος".
    p.options.documentName = QStringLiteral("ΣΥΜΒΑΣΗ-") + row.value(0, QStringLiteral("CustomerContract_Number")).toString() + u'-'
        + row.value(0, QStringLiteral("Customer_Lastname")).toString();
    return p;
}

ReportTable CustomerCardPrints::customerLabelSample()
{
    // One map is one row, so the preview shows a single label. The keys are column names and must
    // be spelled as the layout's fields expect them.
    return ReportTable::fromMaps({{{QStringLiteral("Customer_Firstname"), QStringLiteral("Γιώργος")},
                                   {QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")},
                                   {QStringLiteral("Customer_Address"), QStringLiteral("Σταδίου")},
                                   {QStringLiteral("Customer_AddressNumber"), QStringLiteral("10")},
                                   {QStringLiteral("Customer_District"), QStringLiteral("Κέντρο")},
                                   {QStringLiteral("Customer_Zipcode"), QStringLiteral("10564")},
                                   {QStringLiteral("Customer_City"), QStringLiteral("Αθήνα")},
                                   {QStringLiteral("Customer_Phone1"), QStringLiteral("2101234567")},
                                   {QStringLiteral("Customer_CellPhone"), QStringLiteral("6901234567")},
                                   {QStringLiteral("job_title"), QStringLiteral("Έμπορος")}}});
}

ReportTable CustomerCardPrints::productLabelSample()
{
    return ReportTable::fromMaps({{{QStringLiteral("Customer_AFM"), QStringLiteral("123456783")},
                                   {QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")},
                                   {QStringLiteral("Customer_Firstname"), QStringLiteral("Γιώργος")},
                                   {QStringLiteral("CustomerProduct_serialNo"), QStringLiteral("SN-000123")},
                                   {QStringLiteral("CustomerProduct_Product_Code"), QStringLiteral("P0001")},
                                   {QStringLiteral("CustomerProduct_Product_Description"), QStringLiteral("Συσκευή")}}});
}

} // namespace kovira::parties
