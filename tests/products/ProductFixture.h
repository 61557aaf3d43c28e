/*
 * Builds the database state that product tests start from and offers helpers to extend it. setUp()
 * has to run first, since it creates the database that the helpers write to. It works in order of
 * dependence: companies and users, then the catalogue's rights and their grants, then the
 * numberings, and last the user parameters that hold the numbering ids. Rights, numberings and
 * parameters are written straight into their tables, while products go through the PostProduct
 * procedure, so a stored product has passed that procedure's own checks.
 */
#pragma once

// Two companies with a user each, the card's rights granted, a code and a barcode
// numbering for company A, and helpers to add products.
#include "database/Database.h"
#include "database/ProcedureRight.h"
#include "database/Procedure.h"
#include "reference/procedures/Numbering.h"
#include "products/model/ProductCard.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"

namespace kovira::test {

// The ids are 0 and tdb is null until setUp() has run, and db() dereferences tdb unchecked. A
// second setUp() replaces the database, so ids kept from the earlier one no longer refer to
// anything.
struct ProductFixture {
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a, b;
    qint64 codeNumbering = 0, barcodeNumbering = 0;
    qint64 rightNew = 0, rightDelete = 0, rightStore = 0;

    Database &db() { return tdb->db(); }

    void setUp()
    {
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), QStringLiteral("Εταιρεία Α"), QStringLiteral("A"));
        b = makeCompany(db(), QStringLiteral("Εταιρεία Β"), QStringLiteral("B"));
        // The form's item hangs under parent -1, and its id becomes the parent of the three button
        // items, so it has to be found or added first.
        const qint64 form = right(-1, 2, QStringLiteral("Products_Edit_Form"));
        rightNew = right(form, 2, QStringLiteral("New"));
        rightDelete = right(form, 2, QStringLiteral("Delete"));
        rightStore = right(form, 2, QStringLiteral("Store"));
        // Both users get all three rights, so a refusal seen in a test of two companies does not
        // come from a missing grant. A test that wants a user without a right calls grant() again
        // with false.
        for (qint64 user : {a.user, b.user})
            for (qint64 r : {rightNew, rightDelete, rightStore})
                grant(user, r, true);
        codeNumbering = numbering(a.company, {{reference::CodeSegment::number(), QStringLiteral("6"), QString()}});
        // The text 200, nine digits of counter and one check digit make 3 + 9 + 1 = 13 characters,
        // the length of an EAN-13 barcode.
        barcodeNumbering = numbering(a.company, {{reference::CodeSegment::text(), QStringLiteral("3"), QStringLiteral("200")},
                                                 {reference::CodeSegment::number(), QStringLiteral("9"), QString()},
                                                 {reference::CodeSegment::eanCheckDigit(), QStringLiteral("1"), QString()}});
        // The parameter value is the numbering's id as text. Only the user of company A gets these
        // two parameters, so the user of company B has no numbering for new products.
        parameter(a.user, QStringLiteral("CodeForNewProduct"), QString::number(codeNumbering));
        parameter(a.user, QStringLiteral("BarCodeForNewProduct"), QString::number(barcodeNumbering));
    }

    // The catalogue's item (the program's catalogue holds the card's items), added when missing.
    qint64 right(qint64 parent, int type, const QString &component)
    {
        const QVariant found = db().scalar(QStringLiteral("SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_Parent_id = :p"
                                                          " AND Security_Right_Type = :ty AND Security_Right_component = :c"),
                                           {{QStringLiteral("p"), parent}, {QStringLiteral("ty"), type}, {QStringLiteral("c"), component}});
        // MIN over no rows still returns one row holding NULL, so a valid result alone does not
        // mean that the item exists.
        if (found.isValid() && !found.isNull())
            return found.toLongLong();
        return insertId(db(),
                        QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title, Security_Right_component,"
                                       " Security_Right_Program_id, Security_Right_Type) VALUES (:p, :t, :c, '1,2,3', :ty) RETURNING Security_Right_id"),
                        {{QStringLiteral("p"), parent}, {QStringLiteral("t"), component}, {QStringLiteral("c"), component}, {QStringLiteral("ty"), type}});
    }

    // Deleting first leaves one row per user and right however often it is called. A value of
    // false is stored as a row with 0, which is not the same as having no row. rightsChanged()
    // follows each of the two writes, and a further write to this table needs the call as well.
    void grant(qint64 user, qint64 right, bool value)
    {
        db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id = :r"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("r"), right}});
        kovira::rightsChanged();
        db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                 " VALUES (:u, :r, :v)"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("r"), right}, {QStringLiteral("v"), value ? 1 : 0}});
        kovira::rightsChanged();
    }

    // Each segment is a list of three texts: type, length and fixed characters. All three must be
    // present, because they are read with at(); a segment without fixed characters passes an empty
    // text. Returns the id of the new numbering, whose last used number is 0.
    qint64 numbering(qint64 company, const QList<QStringList> &segments)
    {
        const qint64 id = insertId(db(), QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed)"
                                                        " VALUES (:c, 'Είδη', 1, 0) RETURNING Code_ID"),
                                   {{QStringLiteral("c"), company}});
        int order = 0;
        for (const QStringList &s : segments)
            db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType,"
                                     " CodeDetail_FieldLength, CodeDetail_FieldChar) VALUES (:id, :o, :t, :l, :ch)"),
                      {{QStringLiteral("id"), id}, {QStringLiteral("o"), ++order}, {QStringLiteral("t"), s.at(0)},
                       {QStringLiteral("l"), s.at(1).toInt()}, {QStringLiteral("ch"), s.at(2)}});
        return id;
    }

    // Reads the stored counter afresh on each call, so a test can compare it before and after a
    // store to see whether a number was used up.
    qint64 counter(qint64 codeId)
    {
        return db().scalar(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), codeId}}).toLongLong();
    }

    // A per-user parameter, with the company's template row it needs.
    void parameter(qint64 user, const QString &code, const QString &value)
    {
        db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code)"
                                 " SELECT Security_User_Company_ID, 'user', :c FROM Security_Users WHERE Security_User_id = :u"
                                 " AND NOT EXISTS (SELECT 1 FROM Parameters p WHERE p.parameter_type = 'user' AND p.parameter_code = :c2"
                                 " AND p.parameter_company_id = Security_Users.Security_User_Company_ID)"),
                  {{QStringLiteral("c"), code}, {QStringLiteral("u"), user}, {QStringLiteral("c2"), code}});
        db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :c"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("c"), code}});
        db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                 " Security_UserParameter_Value1) VALUES (:u, :c, :v)"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("c"), code}, {QStringLiteral("v"), value}});
    }

    // A stored product of a company, written as the card writes it.
    qint64 product(const CompanyFixture &f, const QString &code, const QString &title, const QVariantMap &more = {})
    {
        QVariantMap values{{QStringLiteral("product_code"), code},
                           {QStringLiteral("product_title"), title},
                           {QStringLiteral("product_productcategory_id"), 10},
                           {QStringLiteral("product_measures_id"), 1}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            values.insert(it.key(), it.value());
        const ProcResult r = db().call(QStringLiteral("PostProduct"), {{QStringLiteral("@User_id"), f.user},
                                                                       {QStringLiteral("@Company_id"), f.company},
                                                                       {QStringLiteral("@Values"), values}});
        // QVERIFY cannot be used in a method that returns a value. Stopping the whole run also
        // keeps tests from going on with an id of 0 and failing somewhere less clear.
        if (r.returnValue != 1)
            qFatal("product fixture refused: %d", r.returnValue);
        return r.output(QStringLiteral("@New_Product_id")).toLongLong();
    }

    products::CardSession session(const CompanyFixture &f, int program = 1, bool offline = false)
    {
        return products::CardSession{f.company, f.user, program, offline};
    }
};

} // namespace kovira::test
