// The customers' web-shop and B2B passwords, once kept in clear for the shop's copy, are
// hashed in place by the upgrade; the shop verifies against the hash it is sent.
#include "core/procedures/PasswordHash.h"
#include "database/Database.h"
#include "database/Schema.h"

#include <QSqlQuery>

namespace kovira {

namespace {

bool isHash(const QString &text) { return text.startsWith(QLatin1String("pbkdf2-sha256$")) && text.count(u'$') == 3; }

void hashInPlace(Database &db)
{
    for (const QString column : {QStringLiteral("Customer_eshopPassword"), QStringLiteral("Customer_b2bPassword")}) {
        QList<std::pair<qint64, QString>> clear;
        QSqlQuery &q = db.exec(QStringLiteral("SELECT Customer_id, %1 FROM Customers WHERE %1 IS NOT NULL AND %1 <> ''").arg(column));
        while (q.next())
            if (!isHash(q.value(1).toString()))
                clear << std::pair{q.value(0).toLongLong(), q.value(1).toString()};
        for (const auto &[id, password] : clear)
            db.exec(QStringLiteral("UPDATE Customers SET %1 = :h WHERE Customer_id = :id").arg(column),
                    {{QStringLiteral("h"), PasswordHash::make(password)}, {QStringLiteral("id"), id}});
    }
}

const SchemaStepRegistrar portalPasswords(936, hashInPlace);

} // namespace

} // namespace kovira
