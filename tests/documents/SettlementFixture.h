/*
 * Prepares everything a settlement reads and wraps the procedures that carry it out. After
 * setUpSettlement a test makes a document, types its payment lines with payLine or a certificate
 * with enterGift, and then calls settle. The payment lines belong to the document's static id
 * while settle takes its row id; document makes the two equal, so one number serves both. The
 * counting helpers at the end read the tables, so a test can compare them before and after a
 * settlement.
 */
#pragma once

// A company ready to settle documents: the movement fixture's parties and kinds, payment
// ways for customers and suppliers (one books the shop's bank account), a bank account on
// the first shop, a gift-certificate kind and helpers that type lines and certificates.
#include "database/DbError.h"
#include "documents/procedures/settlement/Settlement.h"
#include "tests/parties/MovementFixture.h"

#include <QDateTime>
#include <QTime>

namespace kovira::test {

struct SettlementFixture : MovementFixture {
    // The ids below stay 0 until setUpSettlement has run; running only the base fixture's set-up
    // leaves them so.
    qint64 supplierPayment = 0; // type 2, settles
    qint64 giftKind = 0;
    qint64 cash = 0, card = 0;  // payment ways; card books the bank account
    qint64 bankAccount = 0;

    void setUpSettlement()
    {
        // Must run first, as the calls below use the company, the sales code and the receipt kind
        // that come from the base fixture.
        setUpMovements();
        // Has to exist before the payment ways are made, because paymentWay writes this id into
        // every row.
        supplierPayment = kind(2, QStringLiteral("ΠΛΗ"), {{0, u'+'}, {1, u'+'}, {8, u'+'}});
        giftKind = kind(1, QStringLiteral("ΔΩΡ"), {{0, u'+'}, {2, u'+'}, {8, u'+'}});
        db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_shortcut = 'ΤΔΑ' WHERE vouchercode_id = :c"), {{QStringLiteral("c"), salesCode}});
        // The two ways share both movement kinds and differ in title, order and bank sign: it is
        // empty for cash and "+" for card.
        cash = paymentWay(QStringLiteral("Μετρητά"), QString(), 1);
        card = paymentWay(QStringLiteral("Κάρτα"), QStringLiteral("+"), 2);
        bankAccount = insertId(db(), QStringLiteral("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Description)"
                                                    " VALUES (:c, 'Όψεως') RETURNING LogariasmosBank_id"),
                               {{QStringLiteral("c"), co.company}});
        // Links the account to the first shop only, so shops other than this one get no account
        // here. The account row has to be inserted before its id can be used.
        db().exec(QStringLiteral("UPDATE Shops SET shop_LogariasmosBank_id = :a WHERE shop_id = :s"), {{QStringLiteral("a"), bankAccount}, {QStringLiteral("s"), co.shop1}});
        // Must be the same text as the code of giftKind above, since the parameter names the kind
        // by text and not by id.
        parameter(QStringLiteral("GiftCertCustometransaction_code"), QStringLiteral("ΔΩΡ"));
    }

    qint64 paymentWay(const QString &title, const QString &bankSign, int order, const QString &type = QString())
    {
        // Each way carries a customer kind and a supplier kind, so the same way can be used on
        // documents of either side. Both ids are read at the time of the call, so a way made
        // before they are set would store 0.
        return insertId(db(), QStringLiteral("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title, PaymentWay_CustomerTransaction_id,"
                                             " PaymentWay_SupplierTransaction_id, PaymentWay_Order, PaymentWay_CreateBankTransaction, PaymentWay_Type)"
                                             " VALUES (:c, :t, :k, :s, :o, :b, :ty) RETURNING paymentway_id"),
                        {{QStringLiteral("c"), co.company},
                         {QStringLiteral("t"), title},
                         {QStringLiteral("k"), receipt},
                         {QStringLiteral("s"), supplierPayment},
                         {QStringLiteral("o"), order},
                         {QStringLiteral("b"), bankSign},
                         {QStringLiteral("ty"), type}});
    }

    // A stored document of `party` in `storage` (static id = id), numbered `number`.
    qint64 document(const QString &total, qint64 storage = 0, qint64 party = 0, qint64 code = 0, const QString &number = QStringLiteral("1"))
    {
        // A 0 for code, storage or party stands for the sales code, the first storage and the
        // customer. The total is text, which keeps a decimal amount exact on its way in.
        const qint64 v = postHeader(db(), co.company, code ? code : salesCode, storage ? storage : co.storage1, party ? party : customer, total,
                                    QStringLiteral("0"), date, QVariant(number));
        // payLine, lines and movements all look a document up by its static id, so it must be set
        // before they are used.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        return v;
    }

    qint64 payLine(qint64 staticId, qint64 way, int dose, const QString &doseValue, const QString &sum, const QString &info = QString(),
                   const QString &cardNumber = QString(), Database *on = nullptr)
    {
        // The doses and sums are passed on as given and nothing here checks that they add up, so
        // the caller has to supply figures that agree. The date is the fixture's own at midnight.
        // With `on` the call runs on another connection, for tests where two of them work on the
        // same document; without it the fixture's connection is used.
        const ProcResult r = proc::VoucherCreateTransactionStore(*(on ? on : &db()), {.User_id = co.user,
                                                                                      .Voucher_StaticID = staticId,
                                                                                      .Date = QDateTime(date, QTime(0, 0)),
                                                                                      .PaymentWay_ID = way,
                                                                                      .BankCreditCardNumber = cardNumber,
                                                                                      .Dose = dose,
                                                                                      .DoseValue = doseValue,
                                                                                      .SumValue = sum,
                                                                                      .Info = info});
        return r.output(QStringLiteral("@NewVoucherCreateTransaction_id")).toLongLong();
    }

    ProcResult settle(qint64 voucher, Database *on = nullptr)
    {
        // Takes the row id, unlike payLine. The whole result is returned, so a test can look at
        // the return value as well as the outputs.
        return proc::VoucherCreateTransactions(*(on ? on : &db()), {.User_id = co.user, .Voucher_id = voucher});
    }

    qint64 giftCert(const QString &code, const QString &value, int status = 1, const QDate &from = {}, const QDate &to = {})
    {
        // A date left out is invalid and is bound as a null of type date, so that end of the
        // period is stored open. A certificate made with just a code and a value has neither start
        // nor end, and status 1.
        return insertId(db(), QStringLiteral("INSERT INTO GiftsCerts (GiftCert_Code, GiftCert_Title, GiftCert_Value, GiftCert_StartDate, GiftCert_EndDate,"
                                             " GiftCert_GiftCertStatus_id) VALUES (:c, :t, :v, :f, :e, :s) RETURNING GiftCert_id"),
                        {{QStringLiteral("c"), code},
                         {QStringLiteral("t"), QStringLiteral("Δωροεπιταγή ") + code},
                         {QStringLiteral("v"), value},
                         {QStringLiteral("f"), from.isValid() ? QVariant(from) : QVariant(QMetaType(QMetaType::QDate))},
                         {QStringLiteral("e"), to.isValid() ? QVariant(to) : QVariant(QMetaType(QMetaType::QDate))},
                         {QStringLiteral("s"), status}});
    }
    int enterGift(qint64 voucher, const QString &code)
    {
        // Hands back only the procedure's return value; what happened to the certificate itself is
        // read with giftStatus.
        return proc::VoucherCreateGiftCertInsert(db(), {.User_id = co.user, .Voucher_id = voucher, .GiftCert_Code = code}).returnValue;
    }
    int giftStatus(qint64 gift)
    {
        return int(count(QStringLiteral("SELECT GiftCert_GiftCertStatus_id FROM GiftsCerts WHERE GiftCert_id = :g"), {{QStringLiteral("g"), gift}}));
    }
    qint64 lines(qint64 staticId)
    {
        // Counts the typed payment lines of the document, not the movements booked from them.
        return count(QStringLiteral("SELECT COUNT(*) FROM VouchersCreateTransactions WHERE VoucherCreateTransaction_Voucher_StaticID = :s"),
                     {{QStringLiteral("s"), staticId}});
    }
    qint64 movements(qint64 staticId)
    {
        // The column's name ends in id, but it is matched with the static id. For documents made
        // by this fixture the two are the same number.
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s"),
                     {{QStringLiteral("s"), staticId}});
    }
};

} // namespace kovira::test
