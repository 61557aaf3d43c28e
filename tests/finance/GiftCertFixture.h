/*
 * Builds a company with five gift certificates in known states on top of the settlement fixture,
 * and offers short ways to read them back. A test calls setUpGifts() first; it fills the cert map,
 * through which ids() turns letters into ids and states() reports the stored states. Tests that
 * need clashing codes can install a CollidingSource, which replaces real randomness by a small
 * repeatable pool.
 */
#pragma once

// A company that settles documents, its user holding the certificates window's rights,
// publishers, and certificates in every state: open, cancelled, redeemed through a stored
// document's payment, and staged on a document's payment but not yet booked.
#include "finance/model/GiftCertificates.h"
#include "finance/procedures/GiftCertCodes.h"
#include "finance/procedures/GiftCerts.h"
#include "tests/documents/SettlementFixture.h"
#include "tests/parties/PartiesFixture.h"

#include <QMap>
#include <QSqlQuery>

#include <random>

namespace kovira::test {

// Numbers from a pool of `width` values (1000 …), picked by a seeded generator: codes
// collide often, so every redraw path runs.
class CollidingSource final : public giftcerts::RandomSource {
public:
    // The same seed gives the same sequence, so a failing run can be repeated. The width must not
    // be 0, as it is used as a divisor.
    CollidingSource(unsigned seed, quint32 width) : m_rng(seed), m_width(width) {}
    void fill(unsigned char *out, int count) override
    {
        // Works in whole 4-byte words, low byte first: a word of 258 is written as 2, 1, 0, 0.
        // Each word is below the width and counts once in words(), so a test can tell how many
        // numbers were drawn.
        for (int i = 0; i + 3 < count; i += 4) {
            const quint32 w = m_rng() % m_width;
            for (int b = 0; b < 4; ++b)
                out[i + b] = (w >> (8 * b)) & 0xff;
            ++m_words;
        }
    }
    int words() const { return m_words; }

private:
    std::mt19937 m_rng;
    quint32 m_width;
    int m_words = 0;
};

struct GiftCertFixture : SettlementFixture {
    qint64 publisher = 0, otherPublisher = 0;
    QMap<QString, qint64> cert; // A, B open; C cancelled; R redeemed; S staged

    // The order matters: certificates must exist before their codes can be entered on a document,
    // and the payment must be entered before it can be booked.
    void setUpGifts()
    {
        setUpSettlement();
        // The source is set through a free function and outlives a single test, so one left by an
        // earlier test is dropped here.
        giftcerts::setRandomSource(nullptr);
        grantFormRights(db(), co.user, giftcerts::rightsForm(), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        publisher = addPublisher(QStringLiteral("Κατάστημα"));
        otherPublisher = addPublisher(QStringLiteral("Συνεργάτης"));
        cert.clear();
        cert[QStringLiteral("A")] = giftCert(QStringLiteral("1111-1111"), QStringLiteral("10"));
        cert[QStringLiteral("B")] = giftCert(QStringLiteral("2222-2222"), QStringLiteral("20"));
        cert[QStringLiteral("C")] = giftCert(QStringLiteral("3333-3333"), QStringLiteral("30"), giftcerts::kCancelled);
        cert[QStringLiteral("R")] = giftCert(QStringLiteral("4444-4444"), QStringLiteral("25"));
        cert[QStringLiteral("S")] = giftCert(QStringLiteral("5555-5555"), QStringLiteral("15"));
        // R takes both steps, entering the code on a document and then booking the transactions. S
        // below stops after the first, which leaves it staged.
        const qint64 paid = document(QStringLiteral("100"));
        QCOMPARE(enterGift(paid, QStringLiteral("4444-4444")), 1);
        QCOMPARE(proc::VoucherCreateTransactionsGiftsCerts(db(), {.User_id = co.user, .Voucher_id = paid}).returnValue, 1);
        const qint64 staged = document(QStringLiteral("50"), 0, 0, 0, QStringLiteral("2"));
        QCOMPARE(enterGift(staged, QStringLiteral("5555-5555")), 1);
        for (auto it = cert.constBegin(); it != cert.constEnd(); ++it)
            db().exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_GiftCertPublisher_id = :p, GiftCert_CreateDate = :d WHERE GiftCert_id = :g"),
                      {{QStringLiteral("p"), publisher}, {QStringLiteral("d"), date}, {QStringLiteral("g"), it.value()}});
    }

    qint64 addPublisher(const QString &title)
    {
        return insertId(db(), QStringLiteral("INSERT INTO GiftsCertsPublishers (GiftCertPublisher_Title) VALUES (:t) RETURNING GiftCertPublisher_id"),
                        {{QStringLiteral("t"), title}});
    }

    // "A,R" → the ids.
    QList<qint64> ids(const QString &names)
    {
        // The ids come in the order of the names. An unknown letter gives 0, not an error, which
        // can stand for a certificate that does not exist.
        QList<qint64> out;
        for (const QString &n : names.split(u',', Qt::SkipEmptyParts))
            out << cert.value(n.trimmed());
        return out;
    }
    // "A1 B1 C3 R2 S1": each named certificate's state, "-" when deleted.
    QString states()
    {
        // The map is ordered by key, so the text runs A, B, C, R, S however the certificates were
        // added. With C deleted it would read "A1 B1 C- R2 S1".
        QStringList out;
        for (auto it = cert.constBegin(); it != cert.constEnd(); ++it) {
            const QVariant s = db().scalar(QStringLiteral("SELECT GiftCert_GiftCertStatus_id FROM GiftsCerts WHERE GiftCert_id = :g"),
                                           {{QStringLiteral("g"), it.value()}});
            out << it.key() + (s.isValid() ? s.toString() : QStringLiteral("-"));
        }
        return out.join(u' ');
    }
    qint64 logs() { return count(QStringLiteral("SELECT COUNT(*) FROM Logs")); }
    QStringList codes(const QString &where = QStringLiteral("1 = 1"))
    {
        // The condition is placed in the statement as SQL text. Sorting by id lists the codes in
        // the order their rows were numbered.
        QStringList out;
        QSqlQuery &q = db().exec(QStringLiteral("SELECT GiftCert_Code FROM GiftsCerts WHERE %1 ORDER BY GiftCert_id").arg(where));
        while (q.next())
            out << q.value(0).toString();
        q.finish();
        return out;
    }

    // A complete request that a test can alter in one field. The publisher is 0 until setUpGifts()
    // has run.
    giftcerts::IssueRequest request(int counter, const QString &value = QStringLiteral("50"))
    {
        giftcerts::IssueRequest r;
        r.counter = counter;
        r.value = value;
        r.startDate = QDate(2026, 1, 1);
        r.endDate = QDate(2026, 12, 31);
        r.publisherId = publisher;
        r.title = QStringLiteral("Χριστούγεννα");
        return r;
    }
};

} // namespace kovira::test
