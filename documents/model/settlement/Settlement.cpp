/*
 * Holds the state behind settling one document: its figures, the payment lines and gift
 * certificates being prepared, and the movements already booked. setVoucherId() comes first, since
 * it loads the lists and figures the other methods read. Edits to a line change it in memory and
 * write it to the database at once through storeLine(), so the lines are a stored draft and not
 * yet movements. store() turns the draft into movements by calling the procedures for payments and
 * certificates, under an offline mark set beforehand. pay() charges a line's card through the
 * gateway and marks the line as executed, which settlePayments() requires of gateway lines before
 * it books anything.
 */
#include "documents/model/settlement/Settlement.h"

#include "core/model/session/OfflineMark.h"
#include "core/model/session/Session.h"
#include "core/model/session/Settings.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "documents/procedures/settlement/Settlement.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "core/model/util/Numbers.h"

#include <QLocale>
#include <QSqlQuery>

namespace kovira::settlement {

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }

QString amount(Money m) { return moneyText(m); }

} // namespace

// Read from the installation settings on each call. An empty value means that no payment way is
// treated as a gateway way, see isGatewayWay().
QString gatewayPaymentWayType() { return InstallationSettings::load().cardGateway; }

SettlementModel::SettlementModel(Database &db, const Session &session) : m_db(db), m_session(session) {}

// Trimmed, so that a parameter holding only spaces counts as unset in the tests that follow.
QString SettlementModel::parameter(const QString &code) const
{
    const ProcResult p = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code, .Company_id = m_session.Company_ID});
    return p.output(QStringLiteral("@Value1")).toString().trimmed();
}

// Loads everything for one document, in an order that matters: the id first because the reloads
// bind it, the figures before m_editable, and m_editable before reloadLines(), which returns no
// lines without it.
void SettlementModel::setVoucherId(qint64 voucherId)
{
    m_voucherId = voucherId;
    const Binds company{{QStringLiteral("c"), m_session.Company_ID}};
    m_ways.clear();
    // The order is more than display: newLine() takes the first way as the default. The type is
    // trimmed on reading because isGatewayWay() compares it whole with the configured one.
    QSqlQuery &w = m_db.exec(QStringLiteral("SELECT paymentway_id, paymentway_title, PaymentWay_Type FROM PaymentWays WHERE paymentway_company_id = :c"
                                            " ORDER BY PaymentWay_Order, paymentway_id"),
                             company);
    while (w.next())
        m_ways << Choice{w.value(0).toLongLong(), w.value(1).toString(), w.value(2).toString().trimmed()};
    // exec() hands out a reference to a query this code does not own, so the result is released as
    // soon as its rows are copied.
    w.finish();
    m_banks.clear();
    QSqlQuery &b = m_db.exec(QStringLiteral("SELECT bank_id, bank_title FROM Banks WHERE bank_company_id = :c ORDER BY bank_title, bank_id"), company);
    while (b.next())
        m_banks << Choice{b.value(0).toLongLong(), b.value(1).toString(), QString()};
    b.finish();

    // Reset before the query, so that a document not found in this company leaves empty figures
    // behind instead of those of the previous one, and with zero totals the model is not editable.
    m_doc = DocumentFigures();
    // The left joins keep a document that has no customer, no code or no row of additional data;
    // the figures from those tables are then null. A customer name stored on the document wins
    // over the one in the customer's record.
    QSqlQuery &d = m_db.exec(
        QStringLiteral("SELECT vc.vouchercode_shortcut, v.voucher_number, COALESCE(v.voucher_customer_name, c.Customer_Lastname), v.Voucher_old_Customer_Balance,"
                       " v.Voucher_new_Customer_Balance, c.Customer_Balance, c.Customer_Bonus, COALESCE(v.voucher_totalvalue, 0),"
                       " COALESCE(v.Voucher_TotalValuePaid, 0), COALESCE(vc.VoucherCode_GiftCert, 0),"
                       " a.VoucherAdd_ApprovalAmount, a.VoucherAdd_DeductableAmount, a.VoucherAdd_CustomerPayable"
                       " FROM Vouchers v LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " LEFT JOIN vouchersadds a ON a.VoucherAdd_VoucherStatic_id = v.Voucher_StaticID"
                       " WHERE v.Voucher_id = :v AND v.Voucher_Company_ID = :c"),
        {{QStringLiteral("v"), voucherId}, {QStringLiteral("c"), m_session.Company_ID}});
    if (d.next()) {
        // Shortcut and number joined by a dash: "INV" and "125" give "INV-125".
        m_doc.text = d.value(0).toString().trimmed() + u'-' + d.value(1).toString().trimmed();
        m_doc.customerName = d.value(2).toString();
        m_doc.oldBalance = Money::fromVariant(d.value(3));
        m_doc.newBalance = Money::fromVariant(d.value(4));
        m_doc.customerBalance = Money::fromVariant(d.value(5));
        m_doc.bonus = Money::fromVariant(d.value(6));
        m_doc.total = Money::fromVariant(d.value(7));
        m_doc.paid = Money::fromVariant(d.value(8));
        // What is still unpaid: a total of 120.00 with 50.00 paid leaves 70.00 open.
        // settlePayments() compares the lines with this figure.
        m_doc.open = m_doc.total - m_doc.paid;
        m_doc.giftCerts = d.value(9).toInt() != 0;
        m_doc.approval = Money::fromVariant(d.value(10));
        m_doc.deductable = Money::fromVariant(d.value(11));
        m_doc.customerPayable = Money::fromVariant(d.value(12));
    }
    d.finish();

    // A terminal parameter of "0" leaves the installation without card charges.
    const QString terminal = parameter(QStringLiteral("Tranzila_Supplier"));
    m_terminal = terminal == QLatin1String("0") ? QString() : terminal;
    const QString password = parameter(QStringLiteral("Tranzila_TranzilaPW")); // masked: only whether one is set
    m_passwordSet = !password.isEmpty() && password != QLatin1String("0");
    // Card charges need both the terminal and the password. Clearing the terminal when the
    // password is unset is enough to stop them: pay() copies it into the charge, and
    // CardCharge::complete() rejects an empty supplier.
    if (!m_passwordSet)
        m_terminal.clear();

    // Strictly greater, so a fully paid document, or one with a zero or negative total, cannot be
    // edited. store() and reloadLines() both depend on this flag.
    m_editable = m_doc.total > m_doc.paid;
    if (m_doc.giftCerts)
        reloadGifts();
    reloadLines();
    reloadHistory();
}

// Replaces the lines in memory with the stored ones, so row numbers held by a caller are out of
// date afterwards. A document that is not editable shows none, even if the table still holds some.
void SettlementModel::reloadLines()
{
    m_lines.clear();
    if (!m_editable)
        return;
    // The join through Vouchers limits the result to the user's company and finds the lines by the
    // document's static id. Columns are read by position below, so the select list and the reads
    // must change together.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT l.VoucherCreateTransaction_id, l.VoucherCreateTransaction_date, l.VoucherCreateTransaction_PaymentWay_ID,"
                                            " l.VoucherCreateTransaction_Bank_ID, l.VoucherCreateTransaction_BankCreditCard_ID,"
                                            " l.VoucherCreateTransaction_BankCreditCardNumber, l.VoucherCreateTransaction_dose, l.VoucherCreateTransaction_DoseValue,"
                                            " l.VoucherCreateTransaction_SumValue, l.VoucherCreateTransaction_Info, l.VoucherCreateTransaction_PaymentAPIExecuted"
                                            " FROM VouchersCreateTransactions l JOIN Vouchers v ON v.Voucher_id = :v AND v.Voucher_Company_ID = :c"
                                            "  AND v.Voucher_StaticID = l.VoucherCreateTransaction_Voucher_StaticID"
                                            " ORDER BY l.VoucherCreateTransaction_id"),
                             {{QStringLiteral("v"), m_voucherId}, {QStringLiteral("c"), m_session.Company_ID}});
    while (q.next()) {
        PaymentLine l;
        l.id = q.value(0).toLongLong();
        l.date = ledger::toDate(q.value(1));
        l.paymentWay = q.value(2).toLongLong();
        l.bank = q.value(3).toLongLong();
        l.card = q.value(4).toLongLong();
        l.cardNumber = q.value(5).toString();
        l.dose = q.value(6).toInt();
        l.doseValue = Money::fromVariant(q.value(7));
        l.sumValue = Money::fromVariant(q.value(8));
        l.info = q.value(9).toString();
        l.apiExecuted = q.value(10).toInt() != 0;
        m_lines << l;
    }
    q.finish();
}

// Lists the certificates attached to the document, in the order they were entered. A missing
// status or publisher does not hide a certificate, because both tables are left joined.
void SettlementModel::reloadGifts()
{
    m_gifts.clear();
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT l.VoucherCreateGiftCert_id, g.GiftCert_id, g.GiftCert_Code, g.GiftCert_Title, g.GiftCert_GiftCertStatus_id,"
                                            " s.GiftCertStatus_Title, p.GiftCertPublisher_Title, g.GiftCert_StartDate, g.GiftCert_EndDate,"
                                            " l.VoucherCreateGiftCert_Date, g.GiftCert_Value"
                                            " FROM VouchersCreateGiftsCerts l JOIN Vouchers v ON v.Voucher_id = l.VoucherCreateGiftCert_Voucher_id AND v.Voucher_Company_ID = :c"
                                            " JOIN GiftsCerts g ON g.GiftCert_id = l.VoucherCreateGiftCert_GiftCert_id"
                                            " LEFT JOIN GiftsCertsStatus s ON s.GiftCertStatus_id = g.GiftCert_GiftCertStatus_id"
                                            " LEFT JOIN GiftsCertsPublishers p ON p.GiftCertPublisher_id = g.GiftCert_GiftCertPublisher_id"
                                            " WHERE l.VoucherCreateGiftCert_Voucher_id = :v ORDER BY l.VoucherCreateGiftCert_id"),
                             {{QStringLiteral("v"), m_voucherId}, {QStringLiteral("c"), m_session.Company_ID}});
    while (q.next()) {
        GiftLine g;
        g.id = q.value(0).toLongLong();
        g.giftId = q.value(1).toLongLong();
        g.code = q.value(2).toString();
        g.title = q.value(3).toString();
        g.status = q.value(5).toString();
        // A status without a title is named from its id: 1 reads as redeemable, any other id as
        // redeemed.
        if (g.status.isEmpty())
            g.status = q.value(4).toInt() == 1 ? u8("Προς εξόφληση") : u8("Εξοφλημένη");
        g.publisher = q.value(6).toString();
        g.start = ledger::toDate(q.value(7));
        g.end = ledger::toDate(q.value(8));
        g.date = ledger::toDate(q.value(9));
        g.value = Money::fromVariant(q.value(10));
        m_gifts << g;
    }
    q.finish();
}

// Columns are taken by name here, so the procedure may reorder its result, but the names have to
// stay as they are.
void SettlementModel::reloadHistory()
{
    m_history.clear();
    if (m_staticId <= 0)
        return;
    const ProcResult r = proc::VoucherCreateTransactions_History(m_db, {.User_id = m_session.User_ID, .CustomerTransaction_sxetikoVoucher_ID = m_staticId});
    const ResultSet &rows = r.resultSet();
    for (int i = 0; i < rows.rowCount(); ++i) {
        HistoryRow h;
        h.id = rows.value(i, QStringLiteral("CustomerTransaction_ID")).toLongLong();
        h.date = ledger::toDate(rows.value(i, QStringLiteral("CustomerTransaction_Date")));
        h.kind = rows.value(i, QStringLiteral("Transaction_Description")).toString();
        h.bank = rows.value(i, QStringLiteral("Bank_Title")).toString();
        h.card = rows.value(i, QStringLiteral("BankCreditCard_Title")).toString();
        h.value = Money::fromVariant(rows.value(i, QStringLiteral("CustomerTransaction_TotalValue")));
        h.info = rows.value(i, QStringLiteral("CustomerTransaction_Info")).toString();
        m_history << h;
    }
}

// The card row carries no company test of its own; it is reached through its bank, and the bank
// must belong to the session's company. No card chosen gives an empty title without a query.
QString SettlementModel::cardTitle(qint64 card) const
{
    if (card <= 0)
        return {};
    return m_db.scalar(QStringLiteral("SELECT c.BankCreditCard_Title FROM BanksCreditCards c JOIN Banks b ON b.bank_id = c.BankCreditCard_bank_id"
                                      " WHERE c.BankCreditCard_id = :k AND b.bank_company_id = :c"),
                       {{QStringLiteral("k"), card}, {QStringLiteral("c"), m_session.Company_ID}})
        .toString();
}

// Decides which lines pay() accepts and which must be charged before settlePayments() goes on. An
// id that is not among the loaded ways is never a gateway way.
bool SettlementModel::isGatewayWay(qint64 paymentWay) const
{
    const QString gateway = gatewayPaymentWayType();
    for (const Choice &w : m_ways)
        if (w.id == paymentWay)
            return !gateway.isEmpty() && w.type.compare(gateway, Qt::CaseInsensitive) == 0;
    return false;
}

// Adds up the lines in memory, including changes that have just been made to them; zero when there
// are none.
Money SettlementModel::linesTotal() const
{
    Money sum;
    for (const PaymentLine &l : m_lines)
        sum += l.sumValue;
    return sum;
}

// The setters end here, so each edit is saved immediately. The row must exist, as it is not
// checked. Amounts travel as text with two decimals.
void SettlementModel::storeLine(int row)
{
    PaymentLine &l = m_lines[row];
    const ProcResult r = proc::VoucherCreateTransactionStore(m_db, {.User_id = m_session.User_ID,
                                                                    .VoucherCreateTransaction_id = l.id,
                                                                    .Voucher_StaticID = m_staticId,
                                                                    .Date = QDateTime(l.date, QTime(0, 0)),
                                                                    .PaymentWay_ID = l.paymentWay,
                                                                    .Bank_ID = l.bank,
                                                                    .BankCreditCard_ID = l.card,
                                                                    .BankCreditCardNumber = l.cardNumber,
                                                                    .Dose = l.dose,
                                                                    .DoseValue = l.doseValue.toString(2),
                                                                    .SumValue = l.sumValue.toString(2),
                                                                    .Info = l.info,
                                                                    .PaymentAPIExecuted = l.apiExecuted});
    // The procedure's id is taken over after each store, so that a new line has one for its next
    // store and for deleteLine(), which calls the procedure only for ids above zero.
    l.id = r.output(QStringLiteral("@NewVoucherCreateTransaction_id")).toLongLong();
    // The typed number goes to the procedure once; after that memory keeps only what cardTail()
    // returns, and later stores of the line send that.
    l.cardNumber = cardTail(l.cardNumber);
}

// Returns the index of the added line. It is stored at once, before the user has typed anything,
// so an unwanted line must be removed with deleteLine().
int SettlementModel::newLine(qint64 paymentWay)
{
    PaymentLine l;
    l.date = QDate::currentDate();
    // A way given by the caller wins, otherwise the first loaded one is used; 0 when the company
    // has none.
    l.paymentWay = paymentWay > 0 ? paymentWay : m_ways.isEmpty() ? 0 : m_ways.first().id;
    // Taken before the new line joins the list. When remaining() is already negative the line
    // starts at zero instead of with a negative proposal.
    Money value = remaining();
    if (value.isNegative())
        value = Money();
    l.doseValue = value;
    l.sumValue = value;
    m_lines << l;
    storeLine(int(m_lines.size()) - 1);
    return int(m_lines.size()) - 1;
}

// The fallback after an unacceptable entry: one instalment with zero value. Date, payment way,
// bank and card are kept, and storing is left to the caller.
void SettlementModel::resetLine(int row)
{
    PaymentLine &l = m_lines[row];
    l.dose = 1;
    l.doseValue = Money();
    l.sumValue = Money();
}

namespace {
QString negativeMessage() { return u8("Δεν επιτρέπεται η εισαγωγή αρνητικών τιμών."); }
} // namespace

// Recomputes the total from the instalment value: 3 × 40.00 gives 120.00. A dose of 0 is accepted
// and makes the total zero while the instalment value stays. The returned message is empty unless
// the entry was negative.
QString SettlementModel::setDose(int row, int dose)
{
    QString message;
    if (dose < 0) {
        resetLine(row);
        message = negativeMessage();
    } else {
        PaymentLine &l = m_lines[row];
        l.dose = dose;
        l.sumValue = l.doseValue * qint64(dose);
    }
    // Tested after the change, so it judges the new amount. An entry that leaves remaining()
    // negative resets the line without a message, so the caller has to show the line afresh even
    // when the returned text is empty.
    if (remaining().isNegative())
        resetLine(row);
    storeLine(row);
    return message;
}

// Rounds before multiplying, so the total matches what is stored: 33.333 becomes 33.33, and with
// three instalments the total is 99.99.
QString SettlementModel::setDoseValue(int row, Money value)
{
    QString message;
    if (value.isNegative()) {
        resetLine(row);
        message = negativeMessage();
    } else {
        PaymentLine &l = m_lines[row];
        l.doseValue = value.round(2);
        l.sumValue = l.doseValue * qint64(l.dose);
    }
    if (remaining().isNegative())
        resetLine(row);
    storeLine(row);
    return message;
}

// Works the other way round from setDoseValue(): the total is what the user fixed and the
// instalment value follows. With 3 instalments, 100.00 gives 33.33 each, and the total stays
// 100.00 and is not recomputed to 99.99.
QString SettlementModel::setTotal(int row, Money value)
{
    QString message;
    if (value.isNegative()) {
        resetLine(row);
        message = negativeMessage();
    } else {
        PaymentLine &l = m_lines[row];
        l.sumValue = value.round(2);
        // Without movements the total stays as typed and nothing is divided.
        l.doseValue = l.dose > 0 ? (l.sumValue / qint64(l.dose)).round(2) : Money();
    }
    if (remaining().isNegative())
        resetLine(row);
    storeLine(row);
    return message;
}

void SettlementModel::setDate(int row, const QDate &date)
{
    m_lines[row].date = date;
    storeLine(row);
}
void SettlementModel::setPaymentWay(int row, qint64 way)
{
    m_lines[row].paymentWay = way;
    storeLine(row);
}
void SettlementModel::setBank(int row, qint64 bank)
{
    // A card belongs to one bank, so a change of bank drops the chosen card. Setting the same bank
    // again keeps it, which is why the test comes before the assignment.
    if (m_lines[row].bank != bank)
        m_lines[row].card = 0;
    m_lines[row].bank = bank;
    storeLine(row);
}
void SettlementModel::setCard(int row, qint64 card)
{
    m_lines[row].card = card;
    storeLine(row);
}
void SettlementModel::setCardNumber(int row, const QString &number)
{
    m_lines[row].cardNumber = number;
    storeLine(row);
}
void SettlementModel::setInfo(int row, const QString &info)
{
    m_lines[row].info = info;
    storeLine(row);
}

// An invalid row is ignored. The list is read again afterwards, so the rows behind the deleted one
// move up by one.
void SettlementModel::deleteLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    if (m_lines.at(row).id > 0)
        proc::VoucherCreateTransactionDelete(m_db, {.User_id = m_session.User_ID, .VoucherCreateTransaction_id = m_lines.at(row).id});
    reloadLines();
}

// Returns the text to show, empty on success. A blank code does nothing and is not reported.
QString SettlementModel::addGift(const QString &code)
{
    const QString typed = code.trimmed();
    if (typed.isEmpty())
        return {};
    const int rv = proc::VoucherCreateGiftCertInsert(m_db, {.User_id = m_session.User_ID, .Voucher_id = m_voucherId, .GiftCert_Code = typed}).returnValue;
    // Done whatever the result was, so the list shows the database's state before the message is
    // chosen.
    reloadGifts();
    // 1 is success, -2 a certificate already entered and -3 one that is not redeemable; any other
    // value is reported as not found.
    switch (rv) {
    case 1:
        return {};
    case -2:
        return u8("Έχετε εισάγει την επιλεγμένη δωροεπιταγή.");
    case -3:
        return u8("Η δωροεπιταγή δεν είναι \"Προς εξόφληση\"");
    default:
        return u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια");
    }
}

void SettlementModel::deleteGift(int row)
{
    if (row < 0 || row >= m_gifts.size())
        return;
    proc::Delete_VoucherCreateGiftCert(m_db, {.User_id = m_session.User_ID, .VoucherCreateGiftCert_id = m_gifts.at(row).id});
    reloadGifts();
}

// The change-lock box gives its own title line ("Η ημερομηνία δεν είναι αποδεκτή !"): only the consequence goes here.
static QString lockedEntryText() { return QStringLiteral("Η Καταχώρηση δεν θα εκτελεστεί."); }

// Books the payment lines. False means that a check stopped it before the procedure ran; true
// means that the procedure was called, and its own refusal is reported by message only.
bool SettlementModel::settlePayments(const SettlementPrompts &p)
{
    auto tell = [&](const QString &t) {
        if (p.tell)
            p.tell(t);
    };
    // The dates of all lines are checked before anything is booked, so one locked date holds back
    // the whole set and not just its own line.
    for (const PaymentLine &l : std::as_const(m_lines))
        if (!CheckCompanyDateLock(m_db, m_session, l.date, true, lockedEntryText(), p.dateLock))
            return false;
    // A gateway line whose card has not been charged blocks the settlement, otherwise it would be
    // booked as paid without a charge. pay() sets the flag tested here.
    for (const PaymentLine &l : std::as_const(m_lines))
        if (isGatewayWay(l.paymentWay) && !l.apiExecuted) {
            tell(u8("Υπάρχουν κινησεις πληρωμών μέσω API για τις οποίες δεν έχετε εισάγει στοιχεία πληρωμής."));
            return false;
        }
    // A warning only, since a part payment is allowed: with 70.00 open and lines of 50.00 the user
    // is told and the booking goes on.
    if (linesTotal() < m_doc.open)
        tell(u8("Θα παραμείνει ανεξόφλητο υπόλοιπο.\nΟι κινήσεις δεν επαρκούν για το κλείσιμο του παραστατικού."));
    const ProcResult r = proc::VoucherCreateTransactions(m_db, {.User_id = m_session.User_ID, .Voucher_id = m_voucherId});
    if (r.returnValue == -1) {
        tell(u8("Η καταχώρηση εξοφλητικών κινήσεων απέτυχε.\nΔεν έχει συμπληρωθεί ο τρόπος πληρωμής."));
    } else if (r.returnValue != 1) {
        tell(u8("Η καταχώρηση εξοφλητικών κινήσεων απέτυχε.\n") + r.output(QStringLiteral("@ErrorMessage")).toString());
    } else {
        // Change due to the customer, as the procedure reports it. Zero or less shows no box.
        const Money change = Money::fromVariant(r.output(QStringLiteral("@Resta")));
        if (change.isPositive()) {
            const QString line(24, u'-');
            tell(line + u'\n' + QStringLiteral("  ") + u8("Ρέστα") + QStringLiteral(" = ") + amount(change) + u'\n' + line);
        }
    }
    return true;
}

bool SettlementModel::settleGifts(const SettlementPrompts &p)
{
    if (m_session.Company_Up2ChangeDateActive) {
        for (const GiftLine &g : std::as_const(m_gifts)) {
            // Both ends are inclusive: a certificate ending on the 31st is accepted on the 31st
            // and refused on the 1st. A missing start or end leaves that side unlimited.
            if ((g.start.isValid() && g.start > g.date) || (g.end.isValid() && g.end < g.date)) {
                if (p.tell)
                    p.tell(u8("Η δωροεπιταγή είναι εκτός επιτρεπόμενων ημερομηνιών χρήσης.") + u8(" Κωδικός: ") + g.code);
                return false;
            }
            if (!CheckCompanyDateLock(m_db, m_session, g.date, true, lockedEntryText(), p.dateLock))
                return false;
        }
    }
    try {
        if (proc::VoucherCreateTransactionsGiftsCerts(m_db, {.User_id = m_session.User_ID, .Voucher_id = m_voucherId}).returnValue == -1 && p.tell)
            p.tell(u8("Η καταχώρηση κινήσεων απέτυχε."));
    } catch (const DbError &e) {
        // The procedure's refusal: its text is shown and the certificate lines stay.
        if (p.tell)
            p.tell(e.message());
        // Read again after the refusal, so the screen matches what the database still holds. The
        // false result tells store() that no certificates were booked.
        reloadGifts();
        return false;
    }
    return true;
}

// Payments and certificates are settled independently: when one is stopped by its checks the other
// is still tried. The result is true when at least one got as far as its procedure.
bool SettlementModel::store(const SettlementPrompts &prompts)
{
    if (!m_editable)
        return false;
    // Set before any booking, so no movement is made without the mark in place; if it cannot be
    // written nothing is booked.
    OfflineMark mark(m_session.Offline, QStringLiteral("CustomersTransactions"));
    if (!mark.set()) {
        if (prompts.tell)
            prompts.tell(u8("Δεν ήταν δυνατή η εγγραφή του αρχείου Offline.ini."));
        return false;
    }
    bool reached = false;
    if (!m_lines.isEmpty())
        reached = settlePayments(prompts) || reached;
    // The call stands on the left of the || on purpose. With reached first, a successful payment
    // step would short-circuit the expression and the certificates would not be settled.
    if (!m_gifts.isEmpty())
        reached = settleGifts(prompts) || reached;
    // The mark is withdrawn only when neither step reached its procedure.
    if (!reached)
        mark.undo();
    reloadLines();
    return reached;
}

// The charge is taken by value, so the terminal and the password are put into a copy and the
// caller's object does not receive them. Only the path to the end marks the line; each earlier
// return leaves it as it was.
bool SettlementModel::pay(int row, CardCharge charge, CardGateway &gateway, const SettlementPrompts &p, const QString &relayUrl)
{
    auto tell = [&](const QString &t) {
        if (p.tell)
            p.tell(t);
    };
    // Without an ask callback each question counts as answered no, so nothing that needs
    // confirmation goes through unattended.
    auto ask = [&](const QString &t) { return p.ask && p.ask(t); };
    if (row < 0 || row >= m_lines.size() || !isGatewayWay(m_lines.at(row).paymentWay)) {
        tell(u8("Η επιλεγμένη κίνηση δεν υποστηρίζει API."));
        return false;
    }
    // Keeps a line from being charged twice; it has to be tested before the request is sent.
    if (m_lines.at(row).apiExecuted) {
        tell(u8("Για την επιλεγμένη κίνηση έχετε εκτελέσει το API."));
        return false;
    }
    charge.supplier = m_terminal;
    // The clear password only now, for the request; it is never kept or shown.
    charge.password = proc::SelectParameterSecret(m_db, {.User_id = m_session.User_ID, .Parameter_Code = QStringLiteral("Tranzila_TranzilaPW")})
                          .output(QStringLiteral("@Value1"))
                          .toString()
                          .trimmed();
    if (!charge.complete()) {
        tell(QStringLiteral("Fields Missing"));
        return false;
    }
    // For instalments the amount is computed and not typed, so the user confirms it before the
    // card is charged. Answering no ends here, with nothing sent.
    if (charge.instalments()
        && !ask(u8("Η νέα αξία υπολογίστηκε σε :") + amountText(charge.amount()) + u'\n' + u8("Θέλετε να καταχωρήσετε την κίνηση ;")))
        return false;
    // Masked text prepared from the same charge that is sent next; it is the only form of the
    // request that reaches the dialogs and the note.
    const QString shown = charge.shown(relayUrl);
    const GatewayReply reply = gateway.charge(charge);
    if (!reply.transferred) {
        tell(u8("Δεν υπαρχει ενεργή σύνδεση Internet") + QStringLiteral("\n\n") + reply.error);
        return false;
    }
    if (reply.known())
        tell(reply.code + u'\n' + reply.text);
    QString note = responseNote(reply, shown, QDateTime::currentDateTime());
    // Only "000" counts as approved. Other listed codes end here even when their text sounds
    // favourable, such as "010" for a partial approval or "700" for an approved test.
    if (reply.known() && !reply.approved())
        return false; // a refusal is never marked paid
    if (!ask(u8("Ολοκληρώθηκε επιτυχώς ?") + QStringLiteral("\n\n") + note))
        return false;
    // Reached with an approval or with digits the table does not hold. The second question applies
    // to the latter alone.
    if (!reply.known()) {
        // An answer the gateway's table does not hold: confirmed twice, and the note says so.
        if (!ask(u8("Η απάντηση της πύλης δεν είναι γνωστός κωδικός έγκρισης.\nΕπιβεβαιώνετε ότι η χρέωση της κάρτας ολοκληρώθηκε ;")))
            return false;
        note += u'\n' + u8("Επιβεβαιώθηκε από τον χρήστη χωρίς κωδικό έγκρισης.");
    }
    PaymentLine &l = m_lines[row];
    l.info = note;
    l.apiExecuted = true;
    // Saves the flag and the note together. Once stored, the line passes the gateway check in
    // settlePayments(), and a second pay() on it is refused.
    storeLine(row);
    return true;
}

} // namespace kovira::settlement
