/*
 * Turns a card charge into one form POST to the relay page, and turns the digits that come back
 * into a code, a text and a note. CardCharge::fields() builds the request for two uses: charge()
 * sends it, while shown() prints it with the secrets masked. The answer passes through
 * replyDigits() and then responseText(), and whether a text was found decides if GatewayReply
 * counts as known. Nothing here calls complete() before sending, so the caller has to do that
 * first, and has to look at transferred before it reads the code.
 */
#include "documents/model/settlement/CardGateway.h"

#include <QLocale>

namespace kovira::settlement {

// Used both for the request and for the question the user answers about an instalment charge, so
// the figure confirmed is written exactly like the figure sent.
QString amountText(Money value) { return value.round(2).toString(2); }

// Blank text counts as missing because each field is trimmed for the test. The holder's id and the
// security code are not tested, since fields() can leave them out. The amounts and the number of
// instalments are not tested either, so a zero sum still passes as complete.
bool CardCharge::complete() const
{
    for (const QString *f : {&supplier, &tranmode, &cardNumber, &currency, &expMonth, &expYear, &password})
        if (f->trimmed().isEmpty())
            return false;
    return true;
}

// With npay 3, spay 100.00 and fpay 150.50 the result is 100.00 × 3 + 150.50 = 450.50. For
// instalments the sum member plays no part, whatever it holds.
Money CardCharge::amount() const { return instalments() ? spay * qint64(npay) + fpay : sum; }

// The single source of the request: a field added here is both sent by charge() and printed by
// shown(). The values are raw at this point; the encoding happens when the form body is built from
// the list.
QList<QPair<QString, QString>> CardCharge::fields() const
{
    // The expiry is plain concatenation, month first: "05" and "27" give "0527". Nothing pads the
    // parts, so each must already have two digits. The sum comes from amount(), which keeps it in
    // step with the instalment fields appended further down.
    QList<QPair<QString, QString>> f{{QStringLiteral("supplier"), supplier},
                                     {QStringLiteral("TranzilaPW"), password},
                                     {QStringLiteral("tranmode"), tranmode},
                                     {QStringLiteral("ccno"), cardNumber.trimmed()},
                                     {QStringLiteral("expdate"), expMonth + expYear},
                                     {QStringLiteral("sum"), amountText(amount())},
                                     {QStringLiteral("currency"), currency},
                                     {QStringLiteral("cred_type"), creditType}};
    // An optional value that is empty is left out of the request altogether instead of being sent
    // as an empty field.
    if (!holderId.isEmpty())
        f.append({QStringLiteral("myid"), holderId});
    if (!cvv.isEmpty())
        f.append({QStringLiteral("mycvv"), cvv});
    // npay counts the fixed instalments without the first one, as the formula in amount() shows:
    // npay 3 means one payment of fpay followed by three of spay.
    if (instalments()) {
        f.append({QStringLiteral("npay"), QString::number(npay)});
        f.append({QStringLiteral("fpay"), amountText(fpay)});
        f.append({QStringLiteral("spay"), amountText(spay)});
    }
    return f;
}

// Walks the same list that is sent, so the text cannot drift from the real request. The result
// ends up in the line's remarks through responseNote(), which copies it unchanged; masking
// therefore has to be finished here.
QString CardCharge::shown(const QString &relayUrl) const
{
    QStringList parts;
    for (const auto &[name, value] : fields()) {
        QString v = value;
        // Masking goes by field name. When a field is renamed in fields(), or another secret is
        // added there, this test has to change with it, or the value appears in clear in the
        // dialogs and the stored note.
        if (name == QLatin1String("TranzilaPW") || name == QLatin1String("mycvv"))
            v = QString(v.size(), u'*');
        else if (name == QLatin1String("ccno"))
            v = v.right(4);
        // Values are joined without percent-encoding, because this text is for reading and is not
        // sent.
        parts << name + u'=' + v;
    }
    return relayUrl + u'?' + parts.join(u'&');
}

// The codes are three-character strings and not numbers, so that leading zeros survive: "000" and
// "036" are compared as text. Some numbers are absent, so a position in the list says nothing
// about the code.
const QList<ResponseCode> &responseCodes()
{
    // Built once, on the first call, and kept until the program ends, which is why a reference can
    // be returned. Each entry needs a text that is not empty, because GatewayReply::known() takes
    // an empty text to mean an unknown code.
    static const QList<ResponseCode> codes{
        {"000", "Transaction approved"},
        {"001", "Blocked confiscate card."},
        {"002", "Stolen confiscate card."},
        {"003", "Contact credit company."},
        {"004", "Refusal."},
        {"005", "Forged card, confiscate."},
        {"006", "Identity Number of CVV incorrect."},
        {"007", "CVV incorrect."},
        {"008", "Error in building the transaction key."},
        {"009", "Communication failure, repeat the transaction."},
        {"010", "Partial approval of the amount."},
        {"011", "Card not permitted for this terminal."},
        {"012", "Card not permitted for the credit type."},
        {"013", "Card not permitted for the currency."},
        {"014", "Card not supported by the terminal."},
        {"015", "Card not permitted for the transaction type."},
        {"017", "Last digits of the card not entered."},
        {"019", "Record in the transaction file invalid."},
        {"020", "Input error."},
        {"021", "Transaction file missing."},
        {"022", "Terminal parameters missing."},
        {"023", "Terminal parameters invalid."},
        {"024", "Amount above the terminal's ceiling."},
        {"025", "Card blocked by the terminal."},
        {"026", "Transaction declined by the terminal's rules."},
        {"027", "Duplicate transaction."},
        {"028", "Credit transaction not permitted."},
        {"029", "Cash transaction not permitted."},
        {"030", "Card not supported for this service."},
        {"031", "Identity number required."},
        {"032", "Card number length invalid."},
        {"033", "Defective card"},
        {"034", "Card not permitted in this terminal's list."},
        {"035", "Card not permitted for this transaction."},
        {"036", "Expired."},
        {"037", "Error in instalments - Amount of transaction needs to be equal to the first instalment + (fixed instalments times no. of instalments)"},
        {"038", "Amount above the card's ceiling."},
        {"039", "Check digit incorrect."},
        {"040", "Terminal permitted for credit only."},
        {"041", "Over the ceiling, approval required."},
        {"042", "Card blocked in this shop."},
        {"043", "Card blocked in the shop's chain."},
        {"044", "Terminal blocked."},
        {"045", "Transaction type not permitted for this terminal."},
        {"046", "Currency not permitted for this terminal."},
        {"047", "Credit type not permitted for this terminal."},
        {"051", "Vehicle number invalid."},
        {"052", "Odometer reading invalid."},
        {"053", "Terminal not registered for this service."},
        {"057", "Identity Number Not Entered"},
        {"058", "CVV2 Not Entered"},
        {"059", "Identity number and CVV2 not entered."},
        {"060", "Card reader failure."},
        {"061", "Card number not entered."},
        {"062", "Transaction type invalid."},
        {"063", "Service code invalid."},
        {"064", "Instalment plan not permitted."},
        {"065", "Currency invalid."},
        {"066", "Credit type invalid."},
        {"067", "Expiry date invalid."},
        {"068", "Amount invalid."},
        {"069", "Number of instalments invalid."},
        {"070", "First instalment invalid."},
        {"071", "Fixed instalment invalid."},
        {"072", "Instalment amounts do not add up."},
        {"073", "Authorisation number invalid."},
        {"074", "Authorisation number required."},
        {"079", "Terminal not permitted for foreign cards."},
        {"080", "Club transaction not permitted."},
        {"090", "Transaction cancelling is not allowed for this card."},
        {"091", "Transaction cancelling is not allowed for this card."},
        {"092", "Transaction cancelling is not allowed for this card."},
        {"099", "Cannot read, swipe the card again."},
        {"100", "Transaction not found."},
        {"101", "Terminal not found."},
        {"107", "Transaction amount too large - split into a number of transactions."},
        {"108", "Terminal not permitted for instalments."},
        {"109", "Terminal not permitted for this currency."},
        {"110", "Terminal not permitted for debit cards."},
        {"111", "Terminal not permitted for instalments on this card."},
        {"112", "Terminal not permitted for credit payments."},
        {"113", "Terminal not permitted for club payments."},
        {"114", "Terminal not permitted for telephone transactions."},
        {"115", "Terminal not permitted for signature-free transactions."},
        {"116", "Terminal not permitted for immediate charges."},
        {"117", "Terminal not permitted for deferred charges."},
        {"118", "Terminal not permitted for refunds."},
        {"119", "Terminal not permitted for forced transactions."},
        {"120", "Card not permitted for instalments."},
        {"121", "Card not permitted for credit payments."},
        {"122", "Card not permitted for club payments."},
        {"123", "Card not permitted for telephone transactions."},
        {"124", "Card not permitted for signature-free transactions."},
        {"125", "Card not permitted for immediate charges."},
        {"126", "Card not permitted for deferred charges."},
        {"127", "Card not permitted for refunds."},
        {"128", "Card not permitted for forced transactions."},
        {"129", "Card not permitted in this country."},
        {"130", "Amount below the minimum for instalments."},
        {"131", "Amount above the maximum for instalments."},
        {"132", "Too few instalments."},
        {"133", "Too many instalments."},
        {"134", "First instalment too small."},
        {"135", "First instalment too large."},
        {"136", "Fixed instalment too small."},
        {"137", "Fixed instalment too large."},
        {"138", "Instalment total does not match."},
        {"139", "Number of instalments not entered."},
        {"140", "First instalment not entered."},
        {"141", "Fixed instalment not entered."},
        {"142", "Service code not permitted."},
        {"143", "Card prefix not permitted."},
        {"144", "Card prefix not recognised."},
        {"145", "Card type not recognised."},
        {"146", "Debit card not permitted."},
        {"147", "Prepaid card not permitted."},
        {"148", "Business card not permitted."},
        {"149", "Foreign card not permitted."},
        {"150", "Card not activated."},
        {"151", "Card cancelled."},
        {"152", "Card replaced, use the new card."},
        {"153", "Card holder deceased."},
        {"154", "Card holder account closed."},
        {"155", "Account frozen."},
        {"156", "Credit limit exceeded."},
        {"157", "Daily limit exceeded."},
        {"158", "Monthly limit exceeded."},
        {"159", "Transaction count exceeded."},
        {"160", "Amount too small."},
        {"161", "Amount too large."},
        {"162", "Transaction date invalid."},
        {"163", "Transaction time invalid."},
        {"164", "Terminal date invalid."},
        {"165", "Terminal time invalid."},
        {"166", "Batch closed."},
        {"167", "Batch not found."},
        {"168", "Batch already transmitted."},
        {"169", "Batch rejected."},
        {"170", "Authorisation expired."},
        {"171", "Authorisation already used."},
        {"172", "Authorisation amount mismatch."},
        {"173", "Authorisation card mismatch."},
        {"174", "Authorisation not found."},
        {"175", "Original transaction not found."},
        {"176", "Original transaction already cancelled."},
        {"177", "Original transaction amount mismatch."},
        {"178", "Original transaction too old."},
        {"179", "Refund above the original amount."},
        {"180", "Refund not permitted."},
        {"200", "Application error."},
        {"700", "Approved TEST Masav transaction"},
        {"701", "Masav account invalid."},
        {"702", "Masav bank invalid."},
        {"703", "Masav branch invalid."},
        {"704", "Masav account holder invalid."},
        {"705", "Masav amount invalid."},
        {"706", "Masav date invalid."},
        {"707", "Masav authorisation missing."},
        {"708", "Charge amount zero or negative"},
        {"709", "Masav debit not permitted."},
        {"710", "Masav transaction rejected."},
        {"711", "Masav transaction cancelled."},
        {"712", "Masav transaction failed."},
        {"800", "Transaction Canceled"},
        {"900", "3D Secure Failed"},
        {"903", "Fraud suspected"},
        {"951", "Protocol error."},
        {"952", "Payment not completed"},
        {"954", "Payment Failed"},
        {"955", "Payment cancelled by the card holder."},
        {"959", "Payment timed out."},
    };
    return codes;
}

// The match is exact, so "36" does not find "036", and an empty code finds nothing. The texts are
// read as Latin-1; a text with characters outside that set would come out garbled.
QString responseText(const QString &code)
{
    for (const ResponseCode &c : responseCodes())
        if (code == QLatin1String(c.code))
            return QString::fromLatin1(c.text);
    return {};
}

// Anything that is not a digit is dropped, so "<b>036</b>" yields "036". Digits from elsewhere in
// the body are kept too: "036 at 12:30" yields "0361230", which the table does not hold and which
// is then handled as an unknown code. A body without digits gives an empty string.
QString replyDigits(const QByteArray &body)
{
    QString digits;
    // The comparison with '0' to '9' admits ASCII digits only and does not depend on the locale.
    for (char c : body)
        if (c >= '0' && c <= '9')
            digits += QLatin1Char(c);
    return digits;
}

// A listed code such as "036" reads "036 - Expired."; any other is appended to the not-found text,
// so the received digits stay visible in the note.
QString GatewayReply::outcome() const
{
    return known() ? code + QStringLiteral(" - ") + text : QStringLiteral("SORRY We could not locate the code:") + code;
}

// Puts the outcome, the time and the request on separate lines. The request must arrive already
// masked, as CardCharge::shown() returns it, because the caller stores the note with the payment
// line.
QString responseNote(const GatewayReply &reply, const QString &shownRequest, const QDateTime &at)
{
    // The default locale shapes the date and time, so the note is meant for people and is no
    // reliable source for parsing the moment back.
    const QLocale locale;
    return QStringLiteral("TRANZILA RESPONSE : ") + reply.outcome() + u'\n' + locale.toString(at.date(), QLocale::ShortFormat) + u' '
        + locale.toString(at.time(), QLocale::ShortFormat) + u'\n' + shownRequest;
}

RelayCardGateway::RelayCardGateway(QString relayUrl, net::HttpOptions options) : m_url(std::move(relayUrl)), m_options(std::move(options))
{
    // Set after the caller's options have been copied, so it overrides them: no caller can turn
    // plain HTTP on for a request that carries the card number and the terminal password.
    m_options.allowPlainHttp = false;
}

// Makes one attempt and does not repeat it. The reply starts with transferred false and changes
// only after a usable answer, so the caller can tell a transport failure from a refusal by the
// gateway.
GatewayReply RelayCardGateway::charge(const CardCharge &charge)
{
    GatewayReply reply;
    const net::HttpClient http(m_options);
    const net::HttpResult r = http.post(m_url, net::HttpClient::formBody(charge.fields()),
                                        {{"Accept", "*/*"}, {"Content-Type", "application/x-www-form-urlencoded"}});
    // Without a usable result only the error text is filled; code and text stay empty, so neither
    // known() nor approved() holds.
    if (!r.ok()) {
        reply.error = r.errorText();
        return reply;
    }
    // From here an answer exists, even if its code is unknown or its body has no digits.
    // Transferred therefore does not mean approved.
    reply.transferred = true;
    reply.code = replyDigits(r.body);
    // Looked up from the digits just stored. An empty result is what marks the reply as unknown
    // and makes the settlement code ask the user for a further confirmation.
    reply.text = responseText(reply.code);
    return reply;
}

} // namespace kovira::settlement
