/*
 * Seeds a fresh database with two companies whose records deliberately collide, and supplies what
 * an import needs besides: its environment, scripted answers to its prompts and workbook files in
 * a temporary folder. setUp must run before anything else, because the database and the folder
 * exist only from then on. A test writes rows with xlsx, or raw parts with zipFile, and hands the
 * path to the import together with env and prompts. It then checks the recorded questions and
 * messages, and the tables through value and count.
 */
#pragma once

// Two companies, each with its shops, storages and administrator; the lookup lists the
// sheets name (a job, customer groups, categories, measures, manufacturers and their types);
// customers and products that carry the same codes in both companies; the numberings of
// new product codes and barcodes; and the sheets as files.
#include "exchange/model/ImportSheet.h"
#include "exchange/model/SheetImport.h"
#include "tests/documents/UserParameters.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>

#include <memory>
#include <zip.h>

namespace kovira::test {

struct ExchangeFixture {
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a, b;
    qint64 vatA = 0, catA = 0, catFrames = 0, catSun = 0, catB = 0, measA = 0, manA = 0, manA2 = 0, manB = 0, typeA = 0, typeA2 = 0;
    qint64 customerA = 0, supplierA = 0, customerB = 0, productA = 0, productB = 0;
    qint64 codeNumbering = 0, barcodeNumbering = 0;
    // Owns the folder of the written files; replacing it in a second setUp, or destroying the
    // fixture, removes the folder with its files.
    std::unique_ptr<QTemporaryDir> dir;

    Database &db() { return tdb->db(); }
    qint64 id(const QString &sql, const Binds &binds) { return insertId(db(), sql, binds); }
    QVariant value(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds); }

    // Rows are inserted parents first, since each later one carries ids returned by the earlier
    // ones: companies, then categories and manufacturers, then types, parties and products.
    void setUp()
    {
        tdb = std::make_unique<TestDatabase>();
        dir = std::make_unique<QTemporaryDir>();
        a = makeCompany(db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("A"));
        b = makeCompany(db(), QStringLiteral("Βόρειος Ο.Ε."), QStringLiteral("B"));
        vatA = id(QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type, vatstate_basictype)"
                                 " VALUES (:c, 24, 'ΦΠΑ 24%', 0, 1) RETURNING vatstate_id"),
                  {{QStringLiteral("c"), a.company}});
        auto category = [&](qint64 company, const char *title) {
            return id(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, :t)"
                                     " RETURNING productcategory_id"),
                      {{QStringLiteral("c"), company}, {QStringLiteral("t"), QString::fromUtf8(title)}});
        };
        // The optical edition knows frames and sunglasses by the categories 3 and 4.
        catA = category(a.company, "Γενικά");
        // The place of this row between the others counts. Where a new table hands out ids from 1,
        // the general categories of the two companies take 1 and 2, so frames and sunglasses land
        // on 3 and 4. Another category inserted before them would shift both.
        catB = category(b.company, "Γενικά");
        catFrames = category(a.company, "Σκελετοί");
        catSun = category(a.company, "Γυαλιά ηλίου");
        measA = id(QStringLiteral("INSERT INTO Measures (measure_Company_ID, measure_title) VALUES (:c, 'Τεμάχια') RETURNING measure_id"),
                   {{QStringLiteral("c"), a.company}});
        auto manufacturer = [&](qint64 company, const char *name) {
            return id(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, :n)"
                                     " RETURNING manufacturer_id"),
                      {{QStringLiteral("c"), company}, {QStringLiteral("n"), QString::fromUtf8(name)}});
        };
        manA = manufacturer(a.company, "Ray-Ban");
        manA2 = manufacturer(a.company, "Oakley");
        // Same name as the first manufacturer of company A, so a lookup by name without the
        // company finds two rows. It gets no type, unlike the two of company A.
        manB = manufacturer(b.company, "Ray-Ban");
        auto type = [&](qint64 manufacturer, const char *title) {
            return id(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                     " VALUES (:m, :t) RETURNING ManufacturerType_id"),
                      {{QStringLiteral("m"), manufacturer}, {QStringLiteral("t"), QString::fromUtf8(title)}});
        };
        typeA = type(manA, "Aviator");
        typeA2 = type(manA2, "Holbrook");
        // Makes a customer with kind 1 or a supplier with kind 2; both live in the Customers
        // table.
        auto party = [&](qint64 company, qint64 shop, int kind, const char *code, const char *last) {
            // The entry date is bound as text on SQLite, which has no date type of its own, and as
            // a QDateTime on the other engine. Both mean 2 January 2020, 10:00.
            return id(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Shop_id, Customer_Code,"
                                     " Customer_Lastname, Customer_Firstname, Customer_email, Customer_dateofEntry)"
                                     " VALUES (:c, :k, :s, :code, :l, 'Νίκος', 'nikos@example.gr', :d) RETURNING Customer_id"),
                      {{QStringLiteral("c"), company}, {QStringLiteral("k"), kind}, {QStringLiteral("s"), shop},
                       {QStringLiteral("code"), QString::fromUtf8(code)}, {QStringLiteral("l"), QString::fromUtf8(last)},
                       {QStringLiteral("d"), db().engine() == Engine::SQLite ? QVariant(QStringLiteral("2020-01-02 10:00:00"))
                                                                              : QVariant(QDateTime(QDate(2020, 1, 2), QTime(10, 0)))}});
        };
        customerA = party(a.company, a.shop1, 1, "C1", "Παπάς");
        // Shares the code C1 with the customer of the same company, so code and company together
        // still match two rows; only the kind separates them.
        supplierA = party(a.company, a.shop1, 2, "C1", "Προμηθευτής");
        customerB = party(b.company, b.shop1, 1, "C1", "Βορειάδης");
        // The measure is the literal 1 and not measA, so it refers to the measure seeded above
        // only where that row received id 1. Row version starts at 1.
        auto product = [&](qint64 company, qint64 category, const char *code, const char *title, const char *supplierBarcode) {
            return id(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_measures_id,"
                                     " product_productcategory_id, Product_SupplierBarCode, product_info, product_RowVersion)"
                                     " VALUES (:c, :code, :t, 1, :cat, :sb, 'σημείωση', 1) RETURNING product_id"),
                      {{QStringLiteral("c"), company}, {QStringLiteral("code"), QString::fromUtf8(code)}, {QStringLiteral("t"), QString::fromUtf8(title)},
                       {QStringLiteral("cat"), category}, {QStringLiteral("sb"), QString::fromUtf8(supplierBarcode)}});
        };
        // Both the product code and the supplier barcode recur in company B, so a match on either
        // must also filter by company to reach a single product.
        productA = product(a.company, catA, "P1", "Καφές", "SB-1");
        productB = product(b.company, catB, "P1", "Καφές Β", "SB-1");
        // Makes a numbering from an optional text field and a counter field of length 5. With "N"
        // the text is field 1 and the counter field 2; with an empty prefix the counter is the
        // only field and takes position 1.
        auto numbering = [&](qint64 company, const QString &prefix) {
            const qint64 code = id(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed) VALUES (:c, 'Είδη', 1, 0)"
                                                  " RETURNING Code_ID"),
                                   {{QStringLiteral("c"), company}});
            int order = 1;
            // The comma joins the insert and `order = 2` into one statement, so both depend on the
            // prefix. Splitting them without braces would move the counter to position 2 even when
            // no text field exists.
            if (!prefix.isEmpty())
                db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType, CodeDetail_FieldLength,"
                                         " CodeDetail_FieldChar) VALUES (:id, 1, :t, :l, :x)"),
                          {{QStringLiteral("id"), code}, {QStringLiteral("t"), QStringLiteral("Κείμενο")}, {QStringLiteral("l"), prefix.size()},
                           {QStringLiteral("x"), prefix}}),
                    order = 2;
            db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType, CodeDetail_FieldLength)"
                                     " VALUES (:id, :o, :t, 5)"),
                      {{QStringLiteral("id"), code}, {QStringLiteral("o"), order}, {QStringLiteral("t"), QStringLiteral("Αυτόματη Αρίθμηση")}});
            return code;
        };
        codeNumbering = numbering(a.company, QStringLiteral("N"));
        barcodeNumbering = numbering(a.company, QStringLiteral("520"));
        // Set for the user of company A alone; company B is left without numberings.
        setUserParameter(db(), a.company, a.user, QStringLiteral("CodeForNewProduct"), QString::number(codeNumbering));
        setUserParameter(db(), a.company, a.user, QStringLiteral("BarCodeForNewProduct"), QString::number(barcodeNumbering));
        // Points to the same numbering as new product codes, so customers and products share one
        // Code_LastUsed counter. A test that creates both must expect them to draw from one
        // sequence.
        setUserParameter(db(), a.company, a.user, QStringLiteral("CodeForNewCustomer"), QString::number(codeNumbering));
    }

    exchange::ImportEnv env(const CompanyFixture &f, Database *on = nullptr)
    {
        // The VAT state belongs to company A, so another company gets 0 and not a foreign id. The
        // result holds a pointer to the database, so it must not be used after a new setUp or once
        // `on` is gone.
        return {on ? on : &db(), f.user, f.company, f.company == a.company ? vatA : 0, false};
    }

    // The questions answered as given, every message kept.
    struct Answers {
        // By default the import is allowed to run, while adding a value it asks about is declined.
        bool run = true;
        bool add = false;
        qint64 manufacturer = 0;
        QStringList asked, messages;
    };
    // The callbacks hold a reference to answers, not a copy: the object must outlive the prompts,
    // and a field changed between two runs takes effect at once.
    static exchange::ImportPrompts prompts(Answers &answers)
    {
        return {[&answers] { return answers.run; },
                [&answers](const QString &v) {
                    // Recorded before the answer is given, so declined values show up in `asked`
                    // too.
                    answers.asked << v;
                    return answers.add;
                },
                [&answers](const QString &m) { answers.messages << m; }, [&answers] { return answers.manufacturer; }, {}};
    }

    // Only forms the path; no file is created.
    QString path(const QString &name) const { return dir->filePath(name); }

    // The rows as an .xlsx file written by the import's own save (shared strings).
    QString xlsx(const QString &name, const QList<QStringList> &rows)
    {
        exchange::ImportSheet sheet;
        sheet.setRows(rows);
        QString error;
        const QString p = path(name);
        // A failed save ends the whole test process, so a returned path always names a file that
        // was saved.
        if (!sheet.save(p, &error))
            qFatal("%s", qPrintable(error));
        return p;
    }

    // A zip of the given parts, as another program would write a workbook.
    QString zipFile(const QString &name, const QList<std::pair<const char *, QByteArray>> &parts)
    {
        const QString p = path(name);
        int err = 0;
        // Truncating makes a reused name start as an empty archive instead of keeping parts from
        // the earlier call.
        zip_t *z = zip_open(QFile::encodeName(p).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (const auto &[part, bytes] : parts) {
            // The copy must come from malloc, because libzip takes it over and releases it with
            // free.
            char *copy = static_cast<char *>(malloc(size_t(bytes.size())));
            memcpy(copy, bytes.constData(), size_t(bytes.size()));
            // The final 1 hands the buffer to the source. It must stay readable until the archive
            // is closed and must not be freed here.
            zip_source_t *s = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
            // A part name given twice keeps the later bytes, in place of failing on the duplicate.
            zip_file_add(z, part, s, ZIP_FL_OVERWRITE);
        }
        // libzip reads the sources and writes the archive only now, so the file is not complete
        // before this call.
        zip_close(z);
        return p;
    }

    int count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toInt(); }
};

// Builds one row for xlsx, one text per column. An empty text still takes its column: "P1", "",
// "x" leaves the second cell empty and keeps x in the third.
inline QStringList cells(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace kovira::test
