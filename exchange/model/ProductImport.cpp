/*
 * Imports a sheet of products: a row that matches a stored product updates it, a row that matches
 * none becomes a new product. The base class drives the run: it calls checkHeader and
 * beforeLookups, turns lookup texts into ids, then hands over to runRows, which reads those cells
 * as ids. For a row, match builds the search condition, rowValues converts the cells and a
 * procedure stores them; its return code decides whether the row is done, has failed or ends the
 * run. The edition given at construction switches the columns, the matching and the values derived
 * from model, color and size.
 */
#include "exchange/model/ProductImport.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "exchange/procedures/ExchangeProcedures.h"
#include "products/procedures/ProductColumns.h"
#include "products/procedures/ProductProcedures.h"
#include "products/procedures/ProductProceduresDecl.h"

#include <QSqlQuery>

namespace kovira::exchange {

namespace {

// These names must stay lower-case. Header lookups ignore case, but runRows puts some of them in
// the skip set, which rowValues searches with the lower-cased header.
const QString Code = QStringLiteral("product_code");
const QString SupplierBarcode = QStringLiteral("product_supplierbarcode");
const QString Barcode = QStringLiteral("product_barcode");
const QString Title = QStringLiteral("product_title");
const QString Typos = QStringLiteral("product_typos");
const QString Category = QStringLiteral("product_productcategory_id");
const QString Measures = QStringLiteral("product_measures_id");
const QString Manufacturer = QStringLiteral("product_manufacturer_id");
const QString Type = QStringLiteral("product_manufacturertype_id");
const QString Model = QStringLiteral("model");
const QString Color = QStringLiteral("color");
const QString Size = QStringLiteral("size");

QString emptyGeneral()
{
    return QStringLiteral("Τα πεδία Product_code ή Product_ProductCategory_id ή Product_title ή Product_Measures_id είναι κενά.");
}

QString emptyOptical()
{
    return QStringLiteral("Τα πεδία Model ή Product_ProductCategory_id ή Product_manufacturer_id ή Product_ManufacturerType_id είναι κενά.");
}

// Turns the return code of the insert or the update into the text for the row, so it covers
// NoNumbering as well as the PostResult codes. A code without a case is shown by its number.
QString postRefusal(int outcome)
{
    switch (outcome) {
    case products::PostResult::NotFound: return QStringLiteral("Το προϊόν δεν βρέθηκε στην εταιρία.");
    case products::PostResult::RowChanged: return QStringLiteral("Το προϊόν άλλαξε από άλλον χρήστη στο μεταξύ· ξανατρέξτε τη γραμμή.");
    case products::PostResult::NoRight: return QStringLiteral("Δεν έχετε δικαίωμα καταχώρησης προϊόντων.");
    case products::PostResult::BadValue: return QStringLiteral("Μια τιμή της γραμμής δεν χωράει στο πεδίο της.");
    case products::PostResult::SameCode: return QStringLiteral("Ο Κωδικός προϊόντος υπάρχει, η καταχώρηση της γραμμής δεν θα εκτελεστεί.");
    case products::PostResult::SameBarcode: return QStringLiteral("Το barcode υπάρχει ήδη σε άλλο προϊόν.");
    case products::PostResult::Incomplete: return QStringLiteral("Λείπει κωδικός, περιγραφή, κατηγορία ή μονάδα μέτρησης.");
    case NoNumbering: return QStringLiteral("Η αρίθμηση νέων προϊόντων (CodeForNewProduct / BarCodeForNewProduct) δεν έδωσε κωδικό.");
    default: return QStringLiteral("Η καταχώρηση απορρίφθηκε (%1).").arg(outcome);
    }
}

} // namespace

ProductImport::ProductImport(ImportSheet &sheet, ImportEnv env, ImportPrompts prompts, Edition edition)
    : SheetImport(sheet, env, std::move(prompts)), m_edition(edition)
{
}

QStringList ProductImport::allowedColumns() const
{
    // Capitals do not matter here, as headers are compared without regard to case. A name must
    // also be a column of the product table, or checkHeader refuses the sheet.
    static const QStringList general = QStringLiteral(
        "Product_code product_supplierbarcode Product_barcode Product_title Product_typos Product_measures_id Product_productcategory_id "
        "Product_manufacturer_id Product_manufacturertype_id product_supplierbarcode1 product_supplierbarcode2 product_supplierbarcode3 "
        "product_supplierbarcode4 product_barcode product_measuressecond_id product_measuressecond2first product_supplier_id product_bp_id "
        "product_pricelist_id product_onlineproductselements product_discount product_dateofexpiry product_position product_markuplianikhs "
        "product_pricelianikhs product_markupxodrikhs product_pricexodrikhs product_glagorwn product_glpwlhsewn product_info "
        "product_securitylimit product_orderlimit product_waiting product_blockedquantity product_freequantity product_totalquantity "
        "product_freefield product_freefield2 product_freefield3 product_freefield4 product_freeTextfield5 product_freeTextfield6 "
        "product_freeTextfield7 product_freeTextfield8 product_freeTextfield9 product_freeTextfield10 product_freeTextfield11 "
        "product_price01 product_price02 product_price03 product_price04 product_price05 product_price06 product_price07 product_price08 "
        "product_price09 product_price10 product_price11 product_price12 product_price13 product_price14 product_price15 product_price16 "
        "product_price17 product_price18 product_price19 product_price20 product_weight product_width product_height product_lenght "
        "product_eisfora product_syntelesthseisforas product_b2bisactive product_eshopisactive product_serialno product_ctid product_avid "
        "product_lotisactive product_mnfid")
                                           .split(u' ');
    if (!optical())
        return general;
    QStringList list = general;
    list.removeAt(2);
    list[0] = Code;
    return list;
}

QStringList ProductImport::insertColumns() const
{
    // The base header check accepts a column from either list, and this one is what lets model,
    // color and size through: allowedColumns does not hold them.
    if (optical())
        return {QStringLiteral("model"), QStringLiteral("color"), QStringLiteral("size"), QStringLiteral("Product_productcategory_id"),
                QStringLiteral("product_manufacturer_id"), QStringLiteral("product_manufacturertype_id")};
    return {QStringLiteral("Product_code"), QStringLiteral("Product_title"), QStringLiteral("Product_ProductCategory_id"),
            QStringLiteral("Product_Measures_id")};
}

// Lookups are resolved column by column from the left, and a child value reads its parent's cell
// as an id. With the type to the left of the manufacturer, a manufacturer typed by name would
// still be text at that point and the type would turn red. A sheet with just one of the two
// columns passes.
bool ProductImport::beforeLookups(QString *message)
{
    const int m = column(Manufacturer), t = column(Type);
    if (m >= 0 && t >= 0 && m > t) {
        *message = QStringLiteral("Η στήλη του Κατασκευαστή πρέπει να προηγείται του Τύπου Κατασκευαστή.");
        return false;
    }
    return true;
}

// A false here makes the base mark an unknown text red without asking the user whether to add it.
bool ProductImport::mayAdd(const Lookup &lookup) const
{
    // The optical edition never makes a category from a sheet.
    if (optical() && lookup.table.compare(QLatin1String("ProductsCategories"), Qt::CaseInsensitive) == 0)
        return false;
    return SheetImport::mayAdd(lookup);
}

// Adds the product rules to the base check, before any lookup is resolved or row written. The
// first fault found ends the check and its message holds the run.
bool ProductImport::checkHeader(QString *message)
{
    for (const QString &h : headers()) {
        // These three are not looked up among the product columns: they are parts from which
        // runRows forms other values.
        const bool descriptive = optical() && (h.compare(Model, Qt::CaseInsensitive) == 0 || h.compare(Color, Qt::CaseInsensitive) == 0
                                               || h.compare(Size, Qt::CaseInsensitive) == 0);
        if (descriptive)
            continue;
        if (!allowedColumns().contains(h, Qt::CaseInsensitive)) {
            *message = unknownFieldMessage(h);
            return false;
        }
        // A listed name the product table lacks would refuse every row: say so before any.
        if (!products::findProductColumn(h)) {
            *message = QStringLiteral("Το πεδίο %1 δεν υπάρχει στα προϊόντα· αφαιρέστε τη στήλη και ξαναδοκιμάστε.").arg(h);
            return false;
        }
    }
    // match and runRows read the three cells without testing for the columns, so their presence is
    // settled here.
    if (optical()) {
        if (column(Model) < 0 || column(Color) < 0 || column(Size) < 0) {
            *message = QStringLiteral("Το φύλλο πρέπει να έχει τις στήλες model, color και size· δεν γράφτηκε τίποτα.");
            return false;
        }
        // The title and the description are made of model, colour and size.
        for (const QString &named : {Title, Typos})
            if (column(named) >= 0) {
                *message = QStringLiteral("Η στήλη %1 δεν μπορεί να συνυπάρχει με τις στήλες model, color και size (σχηματίζεται από αυτές)· "
                                          "δεν γράφτηκε τίποτα.")
                               .arg(headers().at(column(named)));
                return false;
            }
    }
    // Last, because the base also records the accepted headers as ticked.
    return SheetImport::checkHeader(message);
}

// Builds the condition that finds the row's product within the company. Each path binds the
// searched value as "k", which runRows later reads back for the statement text, so a new path must
// bind it too.
ProductImport::Match ProductImport::match(int row) const
{
    Match m;
    m.binds.add(QStringLiteral("company"), m_env.companyId);
    const int code = column(Code), supplier = column(SupplierBarcode);
    if (!optical()) {
        // The code wins wherever its column stands. The barcode branch relies on runRows having
        // stopped a general sheet that has neither column.
        if (code >= 0) {
            m.sql = QStringLiteral("product_code = :k");
            m.binds.add(QStringLiteral("k"), cell(row, Code));
        } else {
            m.sql = QStringLiteral("Product_SupplierBarCode = :k");
            m.binds.add(QStringLiteral("k"), cell(row, SupplierBarcode));
        }
        return m;
    }
    // A supplier barcode or a title identifies an optical product just within one manufacturer and
    // type, so both ids join the condition. The search by code does without them.
    auto byManufacturer = [&] {
        m.binds.add(QStringLiteral("m"), cell(row, Manufacturer).toLongLong());
        m.binds.add(QStringLiteral("t"), cell(row, Type).toLongLong());
        return QStringLiteral(" AND product_manufacturer_id = :m AND product_manufacturerType_id = :t");
    };
    // The column further right decides. With the code in column 0 and the barcode in 3, the
    // barcode is searched; swapped, the code is. A missing code column counts as -1, so a barcode
    // column then wins wherever it stands.
    if (supplier >= 0 && supplier > code) {
        m.sql = QStringLiteral("Product_SupplierBarCode = :k");
        m.binds.add(QStringLiteral("k"), cell(row, SupplierBarcode));
        m.sql += byManufacturer();
    } else if (code >= 0) {
        m.sql = QStringLiteral("product_code = :k");
        m.binds.add(QStringLiteral("k"), cell(row, Code));
    } else {
        // Must have the same shape as the title given to new products in runRows, or a repeated
        // import would not find them and would insert them again. Cells A10, Black and 52 search
        // for "A10/Black/52".
        m.sql = QStringLiteral("product_title = :k");
        m.binds.add(QStringLiteral("k"), cell(row, Model) + u'/' + cell(row, Color) + u'/' + cell(row, Size));
        m.sql += byManufacturer();
    }
    return m;
}

// Handles the rows one after the other, each ending as stored, refused or failed. A refused or
// failed row normally lets the next one go on; an empty required cell, or a code that already
// exists on insert, stops the run and leaves the later rows untouched.
RunEnd ProductImport::runRows(RunOutcome &out)
{
    // An optical sheet needs neither column, since match can fall back on model, color and size.
    if (!optical() && column(Code) < 0 && column(SupplierBarcode) < 0) {
        out.message = QStringLiteral("Δεν βρέθηκε πεδίο Product_Code ή product_supplierbarcode.");
        return RunEnd::Stopped;
    }
    Database &db = *m_env.db;
    // These cells must be filled whenever they are checked. How an absent column counts differs by
    // edition, see the test further down.
    const QStringList required = optical() ? QStringList{Model, Category, Manufacturer, Type} : QStringList{Code, Category, Title, Measures};
    const QString emptyMessage = optical() ? emptyOptical() : emptyGeneral();
    // Row 0 holds the headers.
    for (int r = 1; r < m_rows; ++r) {
        const Match m = match(r);
        // Two rows are enough to tell a single match from an ambiguous one. The row version is
        // read along with the id so that the update can detect a change made in between.
        QSqlQuery &q = db.exec(QStringLiteral("SELECT product_id, Product_Locked, product_RowVersion FROM Products WHERE product_company_id = :company AND ")
                                   + m.sql + db.dialect().limit(2),
                               m.binds);
        QList<QVariantList> found;
        while (q.next())
            found << QVariantList{q.value(0), q.value(1), q.value(2)};
        // With several matches there is no telling which product is meant, so none is touched.
        if (found.size() > 1) {
            refuseRow(r, QStringLiteral("Εντοπίστηκαν παραπάνω προϊόντα με το ίδιο SupplierBarcode / Code."),
                      optical() ? QStringLiteral("RESULT=ERROR : MANY PRODUCTS WITH SAME Title")
                                : QStringLiteral("RESULT=ERROR : MANY PRODUCTS WITH SAME SUPPLIERBARCODE / CODE"));
            step(r);
            continue;
        }
        const bool inserting = found.isEmpty();
        if (!inserting && found.at(0).at(1).toInt() != 0) {
            refuseRow(r, QStringLiteral("Το προϊόν είναι κλειδωμένο για ενημερώσεις."));
            step(r);
            continue;
        }
        if (inserting) {
            // The general list leaves out the code: without that column the insert procedure is
            // told to take one from the numbering. Columns missing here refuse the row alone, so a
            // sheet without them can still update the products it finds.
            const QStringList needed = optical() ? QStringList{Model, Color, Size, Category} : QStringList{Title, Category, Measures};
            bool complete = true;
            for (const QString &n : needed)
                complete = complete && column(n) >= 0;
            if (!complete) {
                refuseRow(r, QStringLiteral("Δεν εντοπίστηκαν όλα τα απαραίτητα πεδία για δημιουργία νέου προϊόντος."));
                step(r);
                continue;
            }
        }
        bool empty = false;
        // In the general edition an absent column is no fault: an update may bring just a few
        // fields, and an insert has had its columns checked above. In the optical edition an
        // absent column reads as an empty cell and counts as empty.
        for (const QString &n : required)
            empty = empty || (optical() || column(n) >= 0 ? cell(r, n).isEmpty() : false);
        if (empty) {
            refuseRow(r, emptyMessage);
            out.message = emptyMessage;
            return RunEnd::Stopped;
        }
        // Model, color and size are not product columns and would be rejected as values. On an
        // update the code stays out as well, or the barcode when a general sheet has no code, so
        // the product keeps the key it is known by.
        QSet<QString> skip{Model, Color, Size};
        if (!inserting)
            skip.insert(optical() ? Code : (column(Code) >= 0 ? Code : SupplierBarcode));
        QVariantMap values;
        // rowValues has already marked and counted the row, so it must not be refused a second
        // time here.
        if (!rowValues(r, QStringLiteral("Products"), skip, &values)) {
            step(r);
            continue;
        }
        if (optical()) {
            // Read as an id: text that is not a number gives 0 and selects no prefix. Category 3
            // sends model A10 to product_skeletoi_modello, category 4 to product_hliou_modello,
            // and other categories leave these columns alone.
            const int category = cell(r, Category).toInt();
            const QString prefix = category == 3 ? QStringLiteral("product_skeletoi_") : category == 4 ? QStringLiteral("product_hliou_") : QString();
            if (!prefix.isEmpty()) {
                values.insert(prefix + QStringLiteral("modello"), cell(r, Model));
                values.insert(prefix + QStringLiteral("color"), cell(r, Color));
                values.insert(prefix + QStringLiteral("megethos"), cell(r, Size));
            }
            // Title and description are formed once, at insert; an update leaves the stored ones.
            // A10, Black and 52 give the title "A10/Black/52" and the description "A10 Black 52".
            if (inserting) {
                values.insert(QStringLiteral("product_title"), cell(r, Model) + u'/' + cell(r, Color) + u'/' + cell(r, Size));
                values.insert(QStringLiteral("product_typos"), cell(r, Model) + u' ' + cell(r, Color) + u' ' + cell(r, Size));
                // A product without a measure is refused as incomplete, so a sheet lacking the
                // column gets measure 1.
                if (column(Measures) < 0)
                    values.insert(QStringLiteral("product_measures_id"), 1);
            }
        }
        // A VAT state of 0 in the environment means there is none to hand on.
        if (inserting && column(QStringLiteral("product_vatstate_id")) < 0 && m_env.vatState > 0)
            values.insert(QStringLiteral("product_vatstate_id"), m_env.vatState);
        // Written before the call, so the row shows what was attempted even when the procedure
        // fails.
        beginStatement(r, (inserting ? QStringLiteral("INSERT Products ") : QStringLiteral("UPDATE Products ")) + m.binds.find(u"k")->toString());
        try {
            ProcResult res;
            if (inserting)
                res = proc::ExchangeInsertProduct(db, {.User_id = m_env.userId, .Company_id = m_env.companyId, .Values = values,
                                                       .TakeCode = column(Code) < 0, .TakeBarcode = column(Barcode) < 0});
            else
                res = proc::PostProduct(db, {.User_id = m_env.userId, .Company_id = m_env.companyId, .Product_id = found.at(0).at(0).toLongLong(),
                                             .RowVersion = found.at(0).at(2).toLongLong(), .Values = values});
            // A return code other than Stored is a refusal, reported without an exception;
            // database errors arrive through the catch below.
            if (res.returnValue == products::PostResult::Stored) {
                rowDone(r, inserting ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"),
                        optical() ? LightBlue : (inserting ? Green : Teal));
                ++(inserting ? out.counts.inserted : out.counts.updated);
            } else if (inserting && res.returnValue == products::PostResult::SameCode) {
                // Unlike other refusals, an existing code on insert ends the run. It goes through
                // refuseRow, which replaces the statement text with the reason.
                refuseRow(r, postRefusal(res.returnValue));
                out.message = postRefusal(res.returnValue);
                return RunEnd::Stopped;
            } else {
                rowFailed(r, postRefusal(res.returnValue));
            }
        } catch (const DbError &e) {
            // A database error costs this row alone; the loop goes on with the next.
            rowFailed(r, e.message());
        }
        step(r);
    }
    return RunEnd::Completed;
}

} // namespace kovira::exchange
