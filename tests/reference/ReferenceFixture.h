#pragma once

// Two companies, each with a user, two shops and a storage per shop, so every test can
// show that nothing of one company is seen or changed from the other.
#include "database/Database.h"

#include <QString>

namespace kovira::test {

struct CompanyFixture {
    qint64 company = 0;
    qint64 user = 0;
    qint64 shop1 = 0, shop2 = 0;
    qint64 storage1 = 0, storage2 = 0;
};

inline qint64 insertId(Database &db, const QString &sql, const Binds &binds) { return db.scalar(sql, binds).toLongLong(); }

inline CompanyFixture makeCompany(Database &db, const QString &name, const QString &shopCode)
{
    CompanyFixture f;
    f.company = insertId(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), name}});
    auto shop = [&](const QString &code) {
        return insertId(db,
                        QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, :code, :n) RETURNING shop_id"),
                        {{QStringLiteral("c"), f.company}, {QStringLiteral("code"), code}, {QStringLiteral("n"), name + QStringLiteral(" ") + code}});
    };
    f.shop1 = shop(shopCode + QStringLiteral("1"));
    f.shop2 = shop(shopCode + QStringLiteral("2"));
    auto storage = [&](qint64 s) {
        return insertId(db,
                        QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"
                                       " RETURNING storage_ID"),
                        {{QStringLiteral("c"), f.company}, {QStringLiteral("s"), s}, {QStringLiteral("t"), QStringLiteral("Αποθήκη %1").arg(s)}});
    };
    f.storage1 = storage(f.shop1);
    f.storage2 = storage(f.shop2);
    f.user = insertId(db,
                      QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                     " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, :u, 'x', :s, :see)"
                                     " RETURNING Security_User_id"),
                      {{QStringLiteral("c"), f.company},
                       {QStringLiteral("u"), QStringLiteral("admin_") + shopCode},
                       {QStringLiteral("s"), f.shop1},
                       {QStringLiteral("see"), QStringLiteral("%1,%2").arg(f.shop1).arg(f.shop2)}});
    return f;
}

} // namespace kovira::test
