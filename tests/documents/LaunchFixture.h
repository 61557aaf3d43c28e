/*
 * Fills a fresh test database by plain SQL and keeps the ids that tests need to refer to the rows.
 * setUp must run first, because the other helpers reach the database through it and document uses
 * the company, user, storage and sales code it stored. document then adds headers with lines on
 * demand, while the counting helpers read the tables back, so a test can compare the state before
 * and after the action it tries. The session is filled for the first company's user, and its
 * scratch key decides which scratch lines are counted.
 */
#pragma once

// Two companies, a sales code, a customer and a supplier of company A, and stored
// documents with lines.
#include "core/model/session/Session.h"
#include "database/Database.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"

#include <QDate>


namespace kovira::test {

struct LaunchFixture {
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a, b;
    // These stay 0 until setUp has inserted the rows.
    qint64 salesCode = 0, otherCompanyCode = 0, customer = 0, supplier = 0;
    Session session;

    // tdb is null before setUp, so calling this earlier dereferences a null pointer.
    Database &db() { return tdb->db(); }

    void setUp()
    {
        // A second setUp replaces the database, and ids or references taken from the first one no
        // longer apply.
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), QStringLiteral("Εταιρεία Α"), QStringLiteral("A"));
        b = makeCompany(db(), QStringLiteral("Εταιρεία Β"), QStringLiteral("B"));
        salesCode = code(a.company, QStringLiteral("ΤΔΑ"), QStringLiteral("Τιμολόγιο - Δελτίο Αποστολής"));
        otherCompanyCode = code(b.company, QStringLiteral("ΤΙΜ"), QStringLiteral("Τιμολόγιο"));
        // The party type is 1 for a customer and 2 for a supplier; both live in the same table.
        customer = party(a.company, 1, QStringLiteral("Π001"), QStringLiteral("Παπαδόπουλος"));
        supplier = party(a.company, 2, QStringLiteral("Σ001"), QStringLiteral("Προμηθευτική ΑΕ"));
        db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_lastname = 'Γεωργίου', Security_User_firstname = 'Νίκος'"
                                 " WHERE Security_User_id = :u"),
                  {{QStringLiteral("u"), a.user}});
        // The session keeps int ids while the fixture keeps qint64, hence the casts.
        session.Company_ID = int(a.company);
        session.User_ID = int(a.user);
        // The same storage document falls back to, so a document made without a storage belongs to
        // the session's own.
        session.ShopStorageForVouchers = int(a.storage1);
        // scratchLines filters by this value, so a test that changes it counts another slot's
        // lines.
        session.ScratchKey = QStringLiteral("slot-1");
    }

    qint64 code(qint64 company, const QString &shortcut, const QString &description)
    {
        // The shortcut is bound twice and serves as the code too, so the two columns are always
        // equal here. The type is fixed at 1.
        return insertId(db(),
                        QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code,"
                                       " vouchercode_description) VALUES (:c, 1, :s, :s2, :d) RETURNING vouchercode_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("s"), shortcut}, {QStringLiteral("s2"), shortcut}, {QStringLiteral("d"), description}});
    }
    qint64 party(qint64 company, int type, const QString &code, const QString &name)
    {
        return insertId(db(),
                        QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                                       " Customer_Address) VALUES (:c, :t, :code, :n, 'Οδός 1') RETURNING Customer_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("t"), type}, {QStringLiteral("code"), code}, {QStringLiteral("n"), name}});
    }

    // A stored document of company A (static id = its own id) with `lines` product lines
    // of quantity 4 and final price 40, the first `converted` of them half converted.
    qint64 document(int number, qint64 partyId, int lines, int converted = 0, qint64 storage = 0)
    {
        // The totals 100, 124 and 50 are constants and do not follow the lines: three lines of 40
        // still stand under a net value of 100. The customer's code, name and address are
        // constants as well, so a document made for the supplier carries the customer's texts
        // beside the supplier's id. A storage of 0 means the first company's storage1.
        const qint64 id = insertId(db(),
                                   QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                  " voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_code, voucher_customer_name,"
                                                  " voucher_customer_address, voucher_netvalue, voucher_totalvalue, Voucher_TotalValuePaid,"
                                                  " voucher_voucherstate_id, voucher_FHM_Code, Voucher_isPrinted, voucher_User_ID)"
                                                  " VALUES (:c, :code, :n, :d, :s, :p, 'Π001', 'Παπαδόπουλος', 'Οδός 1', 100, 124, 50, 3, 'SIG', 1, :u)"
                                                  " RETURNING Voucher_id"),
                                   {{QStringLiteral("c"), a.company},
                                    {QStringLiteral("code"), salesCode},
                                    {QStringLiteral("n"), number},
                                    {QStringLiteral("d"), QDate(2023, 5, 10)},
                                    {QStringLiteral("s"), storage ? storage : a.storage1},
                                    {QStringLiteral("p"), partyId},
                                    {QStringLiteral("u"), a.user}});
        // A second statement is needed because the id is known only after the insert.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
        for (int i = 0; i < lines; ++i)
            db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                                     " voucherdetail_quantity, voucherdetail_finalPrice, voucherdetail_convertedQ, VoucherDetail_StaticID)"
                                     " VALUES (:v, :p, :code, 4, 40, :cq, :st)"),
                      {{QStringLiteral("v"), id},
                       {QStringLiteral("p"), 100 + i},
                       {QStringLiteral("code"), QStringLiteral("P%1").arg(i)},
                       {QStringLiteral("cq"), i < converted ? 2 : 0},
                       {QStringLiteral("st"), id * 1000 + i}});
        return id;
    }

    // A null or missing scalar turns into 0.
    qint64 count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toLongLong(); }
    // Counts the documents of both companies.
    qint64 headers() { return count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")); }
    qint64 scratchLines()
    {
        // User and scratch key must both match, so lines of the same user in another slot are left
        // out.
        return count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"),
                     {{QStringLiteral("u"), a.user}, {QStringLiteral("k"), session.ScratchKey}});
    }
};

} // namespace kovira::test
