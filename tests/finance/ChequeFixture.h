/*
 * Puts cheques, numbering templates and user rights into a test database, so that a test can start
 * from known rows. The id returned by addNumberTemplate is what lastUsed takes later, to see how
 * far the numbering has moved. The helpers keep no state of their own; what they share is the
 * database passed in.
 */
#pragma once

// Cheques of two companies, the card's rights and a numbering template.
#include "finance/procedures/Cheques.h"
#include "tests/parties/PartiesFixture.h"

#include <QDate>

namespace kovira::test {

// A cheque written straight into Bills (the fixture's rows, not the card's path).
inline qint64 addBill(Database &db, const CompanyFixture &f, qint64 shop, const QVariantMap &columns)
{
    // Names and placeholders grow in step, so the n-th column keeps the n-th value: two entries
    // give :company, :shop, :v0 and :v1. Values are bound, but the keys go into the statement as
    // they are and must be real column names of Bills.
    QStringList cols{QStringLiteral("bill_Company_ID"), QStringLiteral("Bill_Shop_id")};
    QStringList marks{QStringLiteral(":company"), QStringLiteral(":shop")};
    Binds b{{QStringLiteral("company"), f.company}, {QStringLiteral("shop"), shop}};
    int i = 0;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it, ++i) {
        cols << it.key();
        marks << QStringLiteral(":v%1").arg(i);
        b.add(QStringLiteral("v%1").arg(i), it.value());
    }
    return db.scalar(QStringLiteral("INSERT INTO Bills (%1) VALUES (%2) RETURNING bill_id").arg(cols.join(u','), marks.join(u',')), b)
        .toLongLong();
}

// A template of six digits, after `lastUsed`.
inline qint64 addNumberTemplate(Database &db, const CompanyFixture &f, qint64 lastUsed = 0)
{
    // The template row comes first because its detail row needs the new id.
    const qint64 id = db.scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed)"
                                               " VALUES (:c, 'Αξιόγραφα', 3, :l) RETURNING Code_ID"),
                                {{QStringLiteral("c"), f.company}, {QStringLiteral("l"), lastUsed}})
                          .toLongLong();
    db.exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldType, CodeDetail_FieldLength)"
                           " VALUES (:id, 1, :t, 6)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("t"), QStringLiteral("Αυτόματη Αρίθμηση")}});
    return id;
}

// Pass a shorter list to test a user who lacks one of the rights.
inline void grantChequeRights(Database &db, qint64 user, const QStringList &rights = {QStringLiteral("New"), QStringLiteral("Delete"),
                                                                                      QStringLiteral("Store")})
{
    grantFormRights(db, user, finance::chequeRightsForm(), rights);
}

// A null value reads as 0, the same as a template that has not been used.
inline qint64 lastUsed(Database &db, qint64 codeId)
{
    return db.scalar(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), codeId}}).toLongLong();
}

} // namespace kovira::test
