/*
 * Runs a monthly check, per company, for the company's own unpaid cheques. The day picks the
 * month, a row in BillsCheck says whether that month is already settled, and a count over Bills
 * decides between an information text and a question. The month is marked as settled when nothing
 * is found or when the user answers Yes. After a No it stays open, so the question comes back at
 * the next check within the allowed days.
 */
#include "app/model/background/ChequeNotice.h"

#include "app/model/background/BackgroundPolls.h"
#include "app/model/background/BackgroundRules.h"
#include "core/model/session/Session.h"
#include "database/Database.h"

namespace kovira::background {

ChequeNotice::ChequeNotice(Database &db, const Session &session, Hooks hooks)
    : m_db(db), m_session(session), m_hooks(std::move(hooks))
{
}

// The parameter test sits only here; a direct call of CheckUnpaidChecks skips it but still keeps
// to the allowed days.
ChequeNotice::Outcome ChequeNotice::CheckExpiredBills()
{
    const ParameterValue p = readParameter(m_db, m_session.User_ID, m_session.Company_ID, QStringLiteral("CheckExpiredBills"));
    if (!chequeCheckAllowed(p.value1, p.value2, m_session.User_ID))
        return Outcome::NotAllowed;
    return CheckUnpaidChecks(m_hooks.today ? m_hooks.today() : serverToday(m_db));
}

qint64 ChequeNotice::countUnpaid(const QDate &month)
{
    // Any day of the month will do as input. The upper bound is exclusive: for December 2024 the
    // range runs from 2024-12-01 to before 2025-01-01, which also keeps a value with a time on the
    // 31st.
    const QDate from(month.year(), month.month(), 1);
    // A range on the expiry date, so that the index on (company, state, expiry) serves it.
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_Company_ID = :company AND bill_billstate_id = 1"
                                      " AND bill_dateOfExpiry >= :from AND bill_dateOfExpiry < :to AND bill_id <> -1"
                                      " AND bill_issuedByCustomer_Lastname = :issuer"),
                       {{QStringLiteral("company"), m_session.Company_ID},
                        {QStringLiteral("from"), from},
                        {QStringLiteral("to"), from.addMonths(1)},
                        {QStringLiteral("issuer"), texts::ownIssuer()}})
        .toLongLong();
}

bool ChequeNotice::alreadyChecked(const QDate &month)
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM BillsCheck WHERE BillCheck_Company_ID = :company"
                                      " AND BillCheck_Month = :m AND BillCheck_Year = :y"),
                       {{QStringLiteral("company"), m_session.Company_ID},
                        {QStringLiteral("m"), month.month()},
                        {QStringLiteral("y"), month.year()}})
               .toLongLong()
           > 0;
}

void ChequeNotice::markChecked(const QDate &month)
{
    // Another workstation may have stored the month a moment ago: one row per month.
    m_db.exec(QStringLiteral("INSERT INTO BillsCheck (BillCheck_Company_ID, BillCheck_Month, BillCheck_Year)"
                             " SELECT :company, :m, :y WHERE NOT EXISTS (SELECT 1 FROM BillsCheck WHERE BillCheck_Company_ID = :company2"
                             " AND BillCheck_Month = :m2 AND BillCheck_Year = :y2)"),
              {{QStringLiteral("company"), m_session.Company_ID},
               {QStringLiteral("m"), month.month()},
               {QStringLiteral("y"), month.year()},
               {QStringLiteral("company2"), m_session.Company_ID},
               {QStringLiteral("m2"), month.month()},
               {QStringLiteral("y2"), month.year()}});
}

ChequeNotice::Outcome ChequeNotice::CheckUnpaidChecks(const QDate &today)
{
    const std::optional<QDate> month = chequeMonthToCheck(today);
    if (!month)
        return Outcome::OutsideDays;
    // Tested before the count, so a settled month costs one small query and shows nothing.
    if (alreadyChecked(*month))
        return Outcome::AlreadyChecked;
    if (countUnpaid(*month) == 0) {
        markChecked(*month);
        if (m_hooks.inform)
            m_hooks.inform(texts::chequesNone());
        return Outcome::NoneFound;
    }
    // A missing ask hook counts as No, and the month is left unmarked.
    if (!(m_hooks.ask && m_hooks.ask(texts::chequesQuestion())))
        return Outcome::Declined;
    markChecked(*month);
    // The last day comes from stepping back one day from the next month: 2024-02-01 gives
    // 2024-03-01, then 2024-02-29.
    if (m_hooks.openSearch)
        m_hooks.openSearch(*month, month->addMonths(1).addDays(-1));
    return Outcome::Opened;
}

} // namespace kovira::background
