/*
 * Builds open orders row by row and reads them back through the Orders procedure. setUp comes
 * first; order then returns the header id that line needs, and at picks a cell of the result by
 * the id that line returned. Stock is set on its own by productStock and storageFree, and nothing
 * here derives it from the order lines, so a test must give figures that suit its case. The second
 * company has a customer, a product and a code of its own, which lets a test see whether foreign
 * orders stay out.
 */
#pragma once

// Customer and supplier orders of a posting company, written straight into the tables: a
// header per order, its lines with what is owed, stock per storage and the user's order
// codes. A second company holds orders of its own.
#include "documents/procedures/orders/OrdersProcedures.h"
#include "documents/procedures/states/StateProcedures.h"
#include "tests/stock/PostingFixture.h"

namespace kovira::test {

struct OrdersFixture {
    PostingFixture p;
    CompanyFixture other;
    // Ids of the second company's rows, to be passed to order and line for an order that must not
    // mix with the first company's.
    qint64 otherCustomer = 0, otherProduct = 0, otherCode = 0;
    qint64 lineState = 0, lineState2 = 0;

    Database &db() { return p.db(); }

    void setUp()
    {
        // Must come first: db() belongs to the posting fixture, and the steps below write through
        // it.
        p.setUp();
        // The parameters hold the text of a code, not its id.
        p.parameter(QStringLiteral("DefaultSalesOrderVoucherCode_code"), QStringLiteral("ΤΔΑ"));
        p.parameter(QStringLiteral("DefaultBuysOrderVoucherCode_code"), QStringLiteral("ΤΑΓ"));
        other = makeCompany(db(), QStringLiteral("Άλλη Α.Ε."), QStringLiteral("Q"));
        otherCustomer = addParty(db(), other.company, other.shop1, 1,
                                 {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0001")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Ξένος")}});
        otherProduct = insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'X1', 'X')"
                                                     " RETURNING product_id"),
                                {{QStringLiteral("c"), other.company}});
        // Carries the same text as the sales order parameter above, so a lookup by text that
        // ignores the company would find this code too.
        otherCode = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code)"
                                                  " VALUES (:c, 1, 'ΤΔΑ') RETURNING vouchercode_id"),
                             {{QStringLiteral("c"), other.company}});
        lineState = state(QStringLiteral("Σε αναμονή"));
        lineState2 = state(QStringLiteral("Παραγγέλθηκε"));
    }

    qint64 state(const QString &title)
    {
        // Every state gets the same order value 1, so tests cannot rely on that column to sort
        // them.
        return insertId(db(), QStringLiteral("INSERT INTO VouchersDetailsStates (VoucherdetailState_Title, VoucherdetailState_order) VALUES (:t, 1)"
                                             " RETURNING VoucherdetailState_id"),
                        {{QStringLiteral("t"), title}});
    }

    // A stored order header of the company (or of `company`), its static id its own id.
    qint64 order(qint64 customer, const QDate &date, qint64 code = 0, qint64 company = 0, qint64 storage = 0)
    {
        // A 0 for code, company or storage means the first company's default, each chosen
        // separately. Passing only another company would leave the first company's code and
        // storage on the header, so a clean foreign order needs its own code as well. The number
        // is always 1 and does not tell orders apart.
        const qint64 id = insertId(db(),
                                   QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                  " voucher_shopstorage_id, voucher_Customer_ID) VALUES (:c, :code, 1, :d, :s, :cu) RETURNING Voucher_id"),
                                   {{QStringLiteral("c"), company ? company : p.co.company},
                                    {QStringLiteral("code"), code ? code : p.salesCode},
                                    {QStringLiteral("d"), date},
                                    {QStringLiteral("s"), storage ? storage : p.co.storage1},
                                    {QStringLiteral("cu"), customer}});
        // Can only follow the insert, which is what hands out the id.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
        return id;
    }

    // A line owing quantity - invoiced; returns its id (= its static id).
    qint64 line(qint64 voucher, qint64 product, const QString &quantity, const QString &invoiced = QStringLiteral("0"))
    {
        // Quantities travel as text, so a value such as "2.5" is not turned into a double on the
        // way. What is owed is not stored: "10" with "4" invoiced writes both figures, and the 6
        // is left for the reader of the row to work out.
        const qint64 id = insertId(db(),
                                   QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                                                  " voucherdetail_productdescription, voucherdetail_quantity, voucherdetail_convertedQ)"
                                                  " VALUES (:v, :p, 'P', 'Είδος', :q, :i) RETURNING VoucherDetail_id"),
                                   {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), product}, {QStringLiteral("q"), quantity}, {QStringLiteral("i"), invoiced}});
        db().exec(QStringLiteral("UPDATE VouchersDetails SET VoucherDetail_StaticID = VoucherDetail_id WHERE VoucherDetail_id = :l"), {{QStringLiteral("l"), id}});
        return id;
    }

    void productStock(qint64 product, const QString &total, const QString &waiting = QStringLiteral("0"))
    {
        // Overwrites the figures of an existing product; an id without a row changes nothing and
        // goes unnoticed here.
        db().exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = :t, product_Waiting = :w WHERE product_id = :p"),
                  {{QStringLiteral("t"), total}, {QStringLiteral("w"), waiting}, {QStringLiteral("p"), product}});
    }

    void storageFree(qint64 product, qint64 storage, const QString &free)
    {
        // Inserts and never updates, so a second call for the same product and storage does not
        // replace the first figure. The one value is bound twice, as total and as free quantity.
        db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                 " prodStorage_totalquantity, prodStorage_FreeQuantity) VALUES (:c, :p, :s, :f, :f2)"),
                  {{QStringLiteral("c"), p.co.company}, {QStringLiteral("p"), product}, {QStringLiteral("s"), storage}, {QStringLiteral("f"), free},
                   {QStringLiteral("f2"), free}});
    }

    void central(qint64 shop, bool on)
    {
        db().exec(QStringLiteral("UPDATE Shops SET shop_isCentral = :o WHERE shop_id = :s"), {{QStringLiteral("o"), on ? 1 : 0}, {QStringLiteral("s"), shop}});
    }

    ResultSet orders(int side = 1, int productsThat = 0, const QString &storage = {}, const QString &code = {}, const QVariant &date1 = {},
                     const QVariant &date2 = {})
    {
        // Filters that tests do not vary are passed as 0.0 or an empty string, and dates left out
        // are invalid variants. Designated initializers must follow the order in which the
        // parameter struct declares its fields, so a new filter has to go in at its declared
        // place. Only the first result set is handed back.
        return proc::Orders(db(), {.User_id = p.co.user, .CustomerType = side, .Start_Sphere = 0.0, .End_Sphere = 0.0,
                                   .Start_Cylinder = 0.0, .End_Cylinder = 0.0, .Start_Diametros = 0.0, .End_Diametros = 0.0,
                                   .Customer_code = code, .Product_Category_ID = QString(), .Supplier_ID = QString(),
                                   .Manufacturer_id = QString(), .Date1 = date1, .Date2 = date2, .Doctor_id = QString(),
                                   .Products_That = productsThat, .ShopStorage_ID = storage})
            .resultSet(0);
    }

    static QVariant at(const ResultSet &r, qint64 lineId, const QString &column)
    {
        // Searches row by row and stops at the first one with this line id.
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, QStringLiteral("voucherdetail_id")).toLongLong() == lineId)
                return r.value(i, column);
        // A marker text instead of a null, so a comparison tells a line that is absent from one
        // whose cell is empty.
        return QVariant(QStringLiteral("<missing>"));
    }

    static QString xml(const QList<qint64> &ids)
    {
        // The encoding is only text in the declaration; the string itself is not converted, and
        // the content is plain ASCII. Each id becomes one REC element in list order, repeats
        // included, so 5 and 9 give two elements and an empty list gives an empty ROOT.
        QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT>");
        for (qint64 id : ids)
            out += QStringLiteral("<REC ID=\"%1\" />").arg(id);
        return out + QStringLiteral("</ROOT>");
    }
};

} // namespace kovira::test
