/*
 * Decides whether an edited product may be stored. run() walks the sequence from order(), stops at
 * the first step that fails and returns it, and message() gives the text for that step. Values are
 * read through the input's function at the moment a step needs them, so later steps see what the
 * rebuild changed. The required fields are tested before the checks that look for other products
 * in the database.
 */
#include "products/model/ProductStoreChecks.h"

#include "database/Database.h"
#include "products/procedures/ProductProcedures.h"

namespace kovira::products {

// The rebuild has to stand before NoDescription and SameProduct, because both read the title it
// may have changed.
QList<ProductStoreChecks::Step> ProductStoreChecks::order()
{
    return {Step::EmptyCode, Step::NoCategory,  Step::NoMeasure,   Step::RebuildDescriptions,
            Step::NoDescription, Step::SameCode, Step::SameBarcode, Step::SameProduct};
}

ProductStoreChecks::Message ProductStoreChecks::message(Step step)
{
    switch (step) {
    case Step::EmptyCode:
        return {QStringLiteral("Δεν έχει συμπληρωθεί ο κωδικός."),
                QStringLiteral("Ο κωδικός του προϊόντος είναι απαραίτητος για την καταχώρηση του.")};
    case Step::NoCategory:
        return {QStringLiteral("Δεν έχει συμπληρωθεί η κατηγορία προϊόντος."),
                QStringLiteral("Η κατηγορία του προϊόντος είναι απαραίτητη για την καταχώρηση του.")};
    case Step::NoMeasure:
        return {QStringLiteral("Δεν έχει συμπληρωθεί η μον.μέτησης του προϊόντος."),
                QStringLiteral("Η μονάδα μέτρησης του προϊόντος είναι απαραίτητη για την καταχώρηση του.")};
    case Step::NoDescription:
        return {QStringLiteral("Δεν έχει συμπληρωθεί η περιγραφή του προϊόντος."),
                QStringLiteral("Η περιγραφή του προϊόντος είναι απαραίτητη για την καταχώρηση του.")};
    case Step::SameCode:
        return {QStringLiteral("Βρέθηκε προϊόν με ίδιο κωδικό. Εισάγετε νέα στοιχεία."),
                QStringLiteral("Ο κωδικός του προϊόντος πρέπει να είναι μοναδικός.")};
    case Step::SameBarcode:
        return {QStringLiteral("Βρέθηκε προϊόν με ίδιο BarCode Συστήματος."),
                QStringLiteral("Ο κωδικός του προϊόντος πρέπει να είναι μοναδικός.")};
    case Step::SameProduct:
        return {QStringLiteral("Επιθυμείτε να προχωρήσει η καταχώρηση;"),
                QStringLiteral("Βρέθηκε ακριβώς ίδιο προϊόν. Αν επιλέξετε να προχωρήσει η καταχώρηση θα δημιουργηθούν δύο ίδια προϊόντα.")};
    // This step refuses nothing, so its message is empty.
    case Step::RebuildDescriptions:
        break;
    }
    return {};
}

namespace {

// Null, invalid and whitespace-only values count as missing.
bool blank(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }
// A lookup left at 0 names nothing.
bool noId(const QVariant &v) { return blank(v) || v.toLongLong() == 0; }

} // namespace

std::optional<ProductStoreChecks::Step> ProductStoreChecks::run(const Input &input, const std::function<void()> &rebuild,
                                                                const std::function<bool()> &goOnWithSame) const
{
    auto text = [&](const char *column) { return input.value(QString::fromLatin1(column)).toString(); };
    for (const Step step : order()) {
        switch (step) {
        case Step::EmptyCode:
            if (blank(input.value(QStringLiteral("product_code"))))
                return step;
            break;
        case Step::NoCategory:
            if (noId(input.value(QStringLiteral("product_productcategory_id"))))
                return step;
            break;
        case Step::NoMeasure:
            if (noId(input.value(QStringLiteral("product_measures_id"))))
                return step;
            break;
        case Step::RebuildDescriptions:
            if (rebuild)
                rebuild();
            break;
        case Step::NoDescription:
            if (blank(input.value(QStringLiteral("product_title"))))
                return step;
            break;
        case Step::SameCode:
            // An unchanged code is not looked up, so a stored product can be saved again under the
            // code it already has.
            if (text("product_code") != input.oldCode && countSameCode(text("product_code"), input.productId) > 0)
                return step;
            break;
        case Step::SameBarcode:
            // barcodeTaken() gets its count through the function passed here, which runs on this
            // object's database.
            if (barcodeTaken(input.oldBarCode, text("Product_BarCode"),
                             [this](const QString &sql, const Binds &b) { return m_db.scalar(sql, b).toLongLong(); }, m_company, input.productId))
                return step;
            break;
        case Step::SameProduct:
            // The question comes after a match is found, and for a new product alone. A missing
            // callback counts as a no.
            if (input.isNew && countSameProduct(input) > 0 && !(goOnWithSame && goOnWithSame()))
                return step;
            break;
        }
    }
    return std::nullopt;
}

qint64 ProductStoreChecks::countSameCode(const QString &code, qint64 exceptId) const
{
    // A null QString would be bound as SQL null, and equality with null matches no row, hence the
    // empty string in its place. The id condition keeps a stored product from matching itself.
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_code = :code AND product_id <> :id"),
                {{QStringLiteral("c"), m_company}, {QStringLiteral("code"), code.isNull() ? QStringLiteral("") : code}, {QStringLiteral("id"), exceptId}})
        .toLongLong();
}

// Narrows the match by the ids the product has. With category 5, supplier 9 and no manufacturer or
// line, the query gains the category as :v0 and the supplier as :v1, and a match may then have any
// manufacturer. The product itself is not excluded, so the count suits a row that is not stored
// yet, which is how run() uses it.
qint64 ProductStoreChecks::countSameProduct(const Input &input) const
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_title = :t");
    Binds binds{{QStringLiteral("c"), m_company}, {QStringLiteral("t"), input.value(QStringLiteral("product_title")).toString()}};
    // Column names are this class's own constants.
    const char *const columns[] = {"product_productcategory_id", "product_manufacturer_id", "product_manufacturerType_id",
                                   "product_supplier_id"};
    int n = 0;
    for (const char *column : columns) {
        const QVariant v = input.value(QString::fromLatin1(column));
        if (noId(v))
            continue;
        // The counter advances for used columns alone, so the names run on without gaps.
        const QString name = QStringLiteral("v%1").arg(n++);
        sql += QStringLiteral(" AND %1 = :%2").arg(QString::fromLatin1(column), name);
        binds.add(name, v.toLongLong());
    }
    return m_db.scalar(sql, binds).toLongLong();
}

} // namespace kovira::products
