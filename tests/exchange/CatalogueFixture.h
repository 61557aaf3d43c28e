/*
 * Builds a fresh test database with two companies, feeds single catalogue lines to the procedure
 * of a supplier kind and reads back what the procedure stored. setUp runs first, since every
 * helper reaches the database through tdb and the seeded ids are 0 until then. A test typically
 * makes a type for the kind, passes the line's text to line(), and then checks the return value,
 * the reason and the rows through products, lastProduct and column. The two free functions at the
 * end build that text, either TAB-separated or in fixed columns.
 */
#pragma once

// Two companies for the supplier catalogue lines: company A with the fixed categories of
// the optical edition (2 contact lenses, 3 frames, 4 sunglasses), measure 1, a supplier, the
// VAT state and numberings of new products; every manufacturer of the supplier kinds made
// on demand with the types a line names.
#include "exchange/procedures/CatalogueLines.h"
#include "tests/documents/UserParameters.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace kovira::test {

struct CatalogueFixture {
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a, b;
    qint64 vatA = 0, supplierA = 0, codeNumbering = 0, barcodeNumbering = 0;
    QHash<QString, qint64> manufacturers; // "company/name" → id

    // Dereferences tdb, which is null until setUp has run.
    Database &db() { return tdb->db(); }
    // The statements passed here end in RETURNING with the key column, and that key becomes the
    // result.
    qint64 id(const QString &sql, const Binds &binds = {}) { return insertId(db(), sql, binds); }
    QVariant value(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds); }
    int count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toInt(); }

    // Order matters: the companies come first because the later rows carry their ids, and the
    // numberings come before the user parameters that name them. Categories 2 to 5 are inserted
    // with explicit ids; 5 repeats the title of 3 in the other company, so the title alone does
    // not identify a category.
    void setUp()
    {
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), QStringLiteral("Οπτικά Α.Ε."), QStringLiteral("A"));
        b = makeCompany(db(), QStringLiteral("Οπτικά Β Ο.Ε."), QStringLiteral("B"));
        vatA = id(QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type, vatstate_basictype)"
                                 " VALUES (:c, 24, 'ΦΠΑ 24%', 0, 1) RETURNING vatstate_id"),
                  {{QStringLiteral("c"), a.company}});
        // The optical edition's fixed categories, by id, and company B's own.
        for (const auto &[cid, company, title] : {std::tuple{2, a.company, "ΦΑΚΟΙ ΕΠΑΦΗΣ"}, std::tuple{3, a.company, "ΣΚΕΛΕΤΟΙ"},
                                                  std::tuple{4, a.company, "ΓΥΑΛΙΑ ΗΛΙΟΥ"}, std::tuple{5, b.company, "ΣΚΕΛΕΤΟΙ"}})
            db().exec(QStringLiteral("INSERT INTO ProductsCategories (productcategory_id, productCategory_Company_ID, productcategory_title) VALUES (:id, :c, :t)"),
                      {{QStringLiteral("id"), cid}, {QStringLiteral("c"), company}, {QStringLiteral("t"), QString::fromUtf8(title)}});
        // The measure is inserted under the explicit id 1, so a row already holding that id must
        // be left alone or the key would clash.
        if (!value(QStringLiteral("SELECT COUNT(*) FROM Measures WHERE measure_id = 1")).toInt())
            db().exec(QStringLiteral("INSERT INTO Measures (measure_id, measure_Company_ID, measure_title) VALUES (1, :c, 'Τεμάχια')"),
                      {{QStringLiteral("c"), a.company}});
        supplierA = id(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Shop_id, Customer_Code, Customer_Lastname)"
                                      " VALUES (:c, 2, :s, 'S1', 'Προμηθευτής') RETURNING Customer_id"),
                       {{QStringLiteral("c"), a.company}, {QStringLiteral("s"), a.shop1}});
        // Makes one numbering of company A from a fixed text field followed by a counter field of
        // length 6, starting with nothing used. The field order 1, 2 puts the prefix ahead of the
        // counter: "520" gives a text field of length 3 and then the counter.
        auto numbering = [&](const QString &prefix) {
            const qint64 code = id(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed) VALUES (:c, 'Είδη', 1, 0)"
                                                  " RETURNING Code_ID"),
                                   {{QStringLiteral("c"), a.company}});
            db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType, CodeDetail_FieldLength,"
                                     " CodeDetail_FieldChar) VALUES (:id, 1, 'Κείμενο', :l, :x)"),
                      {{QStringLiteral("id"), code}, {QStringLiteral("l"), prefix.size()}, {QStringLiteral("x"), prefix}});
            db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType, CodeDetail_FieldLength)"
                                     " VALUES (:id, 2, 'Αυτόματη Αρίθμηση', 6)"),
                      {{QStringLiteral("id"), code}});
            return code;
        };
        codeNumbering = numbering(QStringLiteral("K"));
        barcodeNumbering = numbering(QStringLiteral("520"));
        // The parameters hold ids as text and belong to the user of company A. Company B gets no
        // numbering and no default VAT state here, which matters when line() runs as that company.
        setUserParameter(db(), a.company, a.user, QStringLiteral("CodeForNewProduct"), QString::number(codeNumbering));
        setUserParameter(db(), a.company, a.user, QStringLiteral("BarCodeForNewProduct"), QString::number(barcodeNumbering));
        setUserParameter(db(), a.company, a.user, QStringLiteral("DefaultVatstate_ID"), QString::number(vatA));
        // Ids remembered from an earlier setUp belong to the database just replaced, so keeping
        // them would hand out keys that no longer match a row.
        manufacturers.clear();
    }

    // Returns the same id for a repeated company and name, inserting only the first time. The map
    // knows just the rows made here, not those a procedure may have added. Only manufacturers of
    // company A get a supplier; for others the column stays NULL.
    qint64 manufacturer(qint64 company, const QString &name)
    {
        // The slash keeps number and name apart: company 1 with "2X" gives "1/2X" and company 12
        // with "X" gives "12/X", where plain joining would give "12X" for both.
        const QString key = QString::number(company) + u'/' + name;
        if (!manufacturers.contains(key))
            manufacturers.insert(key, id(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_supplier_id)"
                                                        " VALUES (:c, :n, :s) RETURNING manufacturer_id"),
                                         {{QStringLiteral("c"), company}, {QStringLiteral("n"), name},
                                          {QStringLiteral("s"), company == a.company ? QVariant(supplierA) : QVariant()}}));
        return manufacturers.value(key);
    }
    // A type of the member's manufacturer in company A; markups sole wholesale/retail, vista wholesale/retail.
    qint64 type(int kind, const QString &shortcut, std::array<int, 4> markups = {0, 0, 0, 0})
    {
        // The kind must be one the catalogue knows, because the member found is dereferenced at
        // once.
        const qint64 man = manufacturer(a.company, QString::fromUtf8(exchange::catalogue::memberOfKind(kind)->manufacturer));
        const QVariant known = value(QStringLiteral("SELECT ManufacturerType_id FROM ProductsManufacturersTypes WHERE ManufacturerType_ProductManufacturer_id = :m"
                                                    " AND ManufacturerType_ShortCut = :s"),
                                     {{QStringLiteral("m"), man}, {QStringLiteral("s"), shortcut}});
        // An existing type is returned as it stands, so markups passed for a shortcut already
        // present have no effect. Give them on the first call.
        if (known.isValid() && !known.isNull())
            return known.toLongLong();
        // The shortcut doubles as the title. Markups {10, 20, 30, 40} store 10 and 20 as the Sole
        // pair and 30 and 40 as the Vista pair.
        return id(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title, ManufacturerType_ShortCut,"
                                 " ManufacturerType_MarkupXodrikhsSole, ManufacturerType_MarkupLiakikhsSole, ManufacturerType_MarkupXodrikhsVista,"
                                 " ManufacturerType_MarkupLiakikhsVista) VALUES (:m, :s, :s2, :a, :b, :c, :d) RETURNING ManufacturerType_id"),
                  {{QStringLiteral("m"), man}, {QStringLiteral("s"), shortcut}, {QStringLiteral("s2"), shortcut}, {QStringLiteral("a"), markups[0]},
                   {QStringLiteral("b"), markups[1]}, {QStringLiteral("c"), markups[2]}, {QStringLiteral("d"), markups[3]}});
    }

    // One line through the kind's procedure as `user` of `company`; the reason of a refusal in *reason.
    int line(int kind, const QString &text, const QVariant &type = 1, QString *reason = nullptr, Database *on = nullptr, const CompanyFixture *as = nullptr)
    {
        // A given `as` replaces both user and company together, so the two always belong to each
        // other; `on` changes only the connection.
        const CompanyFixture &f = as ? *as : a;
        const ProcResult r = (on ? *on : db()).call(QString::fromLatin1(exchange::catalogue::memberOfKind(kind)->procedure),
                                                    {{QStringLiteral("@User_id"), f.user},
                                                     {QStringLiteral("@Company_id"), f.company},
                                                     {QStringLiteral("@Line"), text},
                                                     {QStringLiteral("@Type"), type}});
        // Overwritten on each call that passes a pointer, so a text from an earlier line does not
        // linger.
        if (reason)
            *reason = r.output(QStringLiteral("@Reason")).toString();
        return r.returnValue;
    }

    // A company of 0 stands for company A, which a default argument could not name directly.
    int products(qint64 company = 0) { return count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), company ? company : a.company}}); }
    // Takes the highest id as the newest product of company A. With no products MAX gives NULL,
    // which becomes 0.
    qint64 lastProduct() { return value(QStringLiteral("SELECT MAX(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), a.company}}).toLongLong(); }
    QVariant column(qint64 product, const QString &column)
    {
        // A column name cannot be bound as a value, so it is pasted into the statement; pass only
        // a real column name. The product id stays a bound value.
        return value(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :id").arg(column), {{QStringLiteral("id"), product}});
    }
    // setUp stores 0, so another value has been written since the fixture was built.
    qint64 lastUsed(qint64 numbering) { return value(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), numbering}}).toLongLong(); }
};

// A line of TAB-separated fields.
inline QString tabs(std::initializer_list<const char *> fields)
{
    // Empty fields keep their place: "a", "", "b" gives two TABs in a row between a and b. No TAB
    // follows the last field, so a line that must end in one needs a final "".
    QStringList out;
    for (const char *f : fields)
        out << QString::fromUtf8(f);
    return out.join(QLatin1Char('\t'));
}
// A fixed-width line: each text at its 1-based position in a line of blanks.
inline QString fixedLine(std::initializer_list<std::pair<int, const char *>> items, int width = 100)
{
    QString line(width, QLatin1Char(' '));
    for (const auto &[at, text] : items) {
        // Decoded before it is measured, so a Greek letter takes one column and not its two UTF-8
        // bytes.
        const QString t = QString::fromUtf8(text);
        // Replaces exactly as many characters as the text has, so later columns do not shift: "AB"
        // at 3 in a width of 5 gives two blanks, AB and one blank. Overlapping items overwrite
        // earlier ones, and a text running past the width lengthens the line.
        line.replace(at - 1, t.size(), t);
    }
    return line;
}

} // namespace kovira::test
