#pragma once

// The central SMS database of a test: a second database beside the test's own (a second
// file on SQLite, a second database on the test's PostgreSQL server, reached under the
// login the program uses for it), with the company's account, and the user's parameters
// that point the data module at it.

#include "crm/model/SmsQueue.h"
#include "tests/documents/UserParameters.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace kovira::test {

class SmsCentral {
public:
    // The central tables and one account under `code`.
    SmsCentral(const QString &code, const QString &name)
    {
        m_db = std::make_unique<TestDatabase>(false);
        crm::createSmsCentralSchema(m_db->db());
        m_db->db().exec(QStringLiteral("INSERT INTO Customers (Customer_Code, Customer_Name) VALUES (:c, :n)"),
                        {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}});
    }
    ~SmsCentral()
    {
        if (m_role.isEmpty())
            return;
        m_db->db().execScript(QStringLiteral("DROP OWNED BY \"%1\";").arg(m_role));
        m_db.reset();
        auto server = Database::open(postgresServer());
        server->execScript(QStringLiteral("DROP ROLE IF EXISTS \"%1\";").arg(m_role));
    }

    Database &db() { return m_db->db(); }
    qint64 account(const QString &code)
    {
        return db().scalar(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Code = :c"), {{QStringLiteral("c"), code}}).toLongLong();
    }

    // The user's parameters naming this database as the data module reaches it.
    void pointAt(Database &own, qint64 company, qint64 user)
    {
        const ConnectionSettings &c = m_db->settings();
        const auto param = [&](const char *code, const QString &value) { setUserParameter(own, company, user, QString::fromUtf8(code), value); };
        if (c.engine == Engine::SQLite) {
            param("VorlaneSmsServer", QStringLiteral("(embedded)"));
            param("VorlaneSmsDatabase", c.database);
            return;
        }
        m_role = QStringLiteral("USR_") + c.database.toUpper();
        // A member of kovira_trusted, which the test server lets in without a password.
        db().execScript(QStringLiteral("DO $$ BEGIN CREATE ROLE kovira_trusted NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$;\n"
                                       "DO $$ BEGIN CREATE ROLE \"%1\" LOGIN IN ROLE kovira_trusted; EXCEPTION WHEN duplicate_object THEN NULL; END $$;\n"
                                       "GRANT ALL ON ALL TABLES IN SCHEMA public TO \"%1\";\n"
                                       "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO \"%1\";")
                            .arg(m_role));
        param("VorlaneSmsServer", QStringLiteral("%1:%2").arg(c.host).arg(c.port));
        param("VorlaneSmsDatabase", c.database);
    }

private:
    std::unique_ptr<TestDatabase> m_db;
    QString m_role;
};

} // namespace kovira::test
