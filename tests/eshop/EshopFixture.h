#pragma once

// A company ready to take web orders in and to synchronise (PostingFixture), a second
// company, and the web shop's own database: a second database built from the same scripts,
// its settings row naming the first company.
#include "eshop/model/EshopOrders.h"
#include "eshop/model/EshopSync.h"
#include "tests/stock/PostingFixture.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <functional>

namespace kovira::test {

struct EshopFixture {
    PostingFixture f;
    CompanyFixture other;
    std::unique_ptr<TestDatabase> shopDb;
    QStringList said, asked;
    bool answer = true; // the answer to every question

    Database &main() { return f.db(); }
    Database &shop() { return shopDb->db(); }

    void setUp()
    {
        f.setUp();
        other = makeCompany(main(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("Q"));
        shopDb = std::make_unique<TestDatabase>();
        shop().exec(QStringLiteral("INSERT INTO ECOM_Settings (setID, set_Company_linkID) VALUES (1, :c)"), {{QStringLiteral("c"), f.co.company}});
        said.clear();
        asked.clear();
        answer = true;
    }

    eshop::Prompts prompts()
    {
        return {[this](const QString &t) { said << t; }, [this](const QString &t) {
                    asked << t;
                    return answer;
                }};
    }
    eshop::ShopAccess access(qint64 user = 0, qint64 company = 0, std::function<Database *()> connect = {})
    {
        if (!connect)
            connect = [this] { return &shop(); };
        return eshop::ShopAccess(main(), {user ? user : f.co.user, company ? company : f.co.company}, std::move(connect), prompts());
    }

    qint64 count(Database &db, const QString &sql, const Binds &b = {}) { return db.scalar(sql, b).toLongLong(); }

    // `call` on two connections of their own at the same moment, as two workstations; the
    // two results, empty when a thread did not end in time.
    QList<int> atOnce(const std::function<int(Database &)> &call)
    {
        const ConnectionSettings settings = f.tdb->settings();
        QList<int> results(2, 0);
        QList<QThread *> threads;
        for (int i = 0; i < 2; ++i)
            threads << QThread::create([&, i] {
                auto db = Database::open(settings);
                results[i] = call(*db);
            });
        for (QThread *t : threads)
            t->start();
        bool ended = true;
        for (QThread *t : threads) {
            ended = t->wait(60000) && ended;
            delete t;
        }
        return ended ? results : QList<int>();
    }
    qint64 documents() { return count(main(), QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE COALESCE(Voucher_myMode, 0) = 0")); }
};

} // namespace kovira::test
