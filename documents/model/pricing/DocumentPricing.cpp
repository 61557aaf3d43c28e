/*
 * Carries a chosen party into a document header and a chosen product into a document line, using
 * maps keyed by column name. SetCustomersValues writes what needs no consent and turns the rest
 * into questions; PartyHeaderFill::resolve asks them and builds the final header, price level and
 * messages. LinePricer fills a line in steps for description, VAT, price and discount policy,
 * where later steps read or overwrite what earlier ones wrote, so their order matters. Between
 * lines it remembers whether the article 39 note was already raised.
 */
#include "documents/model/pricing/DocumentPricing.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "documents/procedures/pricing/PricingProcedures.h"

#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/calc/LineCalc.h"
#include "documents/procedures/pricing/PricingRules.h"
#include "core/model/util/Numbers.h"

namespace kovira::docs::pricing {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

QString text(const QVariantMap &row, const char *name) { return column(row, QString::fromLatin1(name)).toString(); }

QString amount(Money m) { return moneyText(m); }

QList<QVariantMap> rowsOf(const ResultSet &rs)
{
    QList<QVariantMap> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QVariantMap m;
        // If two columns share a name, the later one overwrites the earlier in the map.
        for (int c = 0; c < rs.columns.size(); ++c)
            m.insert(rs.columns.at(c), rs.rows.at(r).at(c));
        out << m;
    }
    return out;
}

Money lineMoney(const QVariantMap &line, const char *name) { return moneyColumn(line, QString::fromLatin1(name)); }

} // namespace

// ---- The party into the header -------------------------------------------------------

PartyOutcome PartyHeaderFill::resolve(const std::function<bool(const PartyQuestion &)> &ask) const
{
    // Answers are applied to copies, so the fill stays unchanged and can be resolved again with
    // other answers.
    PartyOutcome out;
    out.header = header;
    out.defaultPrice = defaultPrice;
    if (!reminder.isEmpty())
        out.messages << reminder;
    // Questions run in list order, so a later yes overwrites a header key set by an earlier one. A
    // no skips the question's header values, price level, VAT flag and follow-up message together.
    for (const PartyQuestion &q : questions) {
        if (!ask(q))
            continue;
        for (auto it = q.headerOnYes.constBegin(); it != q.headerOnYes.constEnd(); ++it)
            out.header.insert(it.key(), it.value());
        if (!q.defaultPriceOnYes.isEmpty())
            out.defaultPrice = q.defaultPriceOnYes;
        // Once a yes has set this, later questions cannot clear it.
        out.setAllVat = out.setAllVat || q.setAllVatOnYes;
        if (!q.messageAfterYes.isEmpty())
            out.messages << q.messageAfterYes;
    }
    return out;
}

PartyHeaderFill SetCustomersValues(const QVariantMap &c, const PartyHeaderInput &in)
{
    PartyHeaderFill f;
    auto val = [&](const char *name) { return column(c, QString::fromLatin1(name)); };
    // The joining space stays even when street and number are both empty, giving " ", which the
    // loading place test at the end compares against.
    const QString address = text(c, "Customer_address") + u' ' + text(c, "Customer_addressNumber");
    f.code_edit = text(c, "Customer_code");
    f.name_edit = text(c, "Customer_lastname") + u' ' + text(c, "Customer_Firstname");
    f.address_edit = address;
    f.header.insert(s("voucher_Customer_ID"), idColumn(c, s("Customer_id")));
    f.header.insert(s("voucher_customer_code"), f.code_edit);
    f.header.insert(s("voucher_customer_name"), f.name_edit);
    f.header.insert(s("voucher_customer_address"), f.address_edit);

    // An empty discount adds no key at all, so the caller can tell it from a discount of zero. The
    // optional ids and texts below follow the same rule.
    if (!isEmptyValue(val("customer_discount")))
        f.header.insert(s("voucher_discount"), moneyColumn(c, s("customer_discount")).toVariant());
    if (!isEmptyValue(val("Customer_bonus")))
        f.bonus_lbl = s("BONUS: ") + amount(moneyColumn(c, s("Customer_bonus"))) + u' ' + in.currencySymbol;
    f.ExistsInArchive_visible = flagColumn(c, s("Customer_ExistsInArchive"));
    if (!isEmptyValue(val("Customer_balance")))
        f.balance_lbl = s("ΥΠΟΛΟΙΠΟ:") + u' ' + amount(moneyColumn(c, s("Customer_balance"))) + u' ' + in.currencySymbol;

    if (!isEmptyId(val("customer_shipmentway_id")))
        f.header.insert(s("voucher_shipmentWay_id"), idColumn(c, s("customer_shipmentway_id")));
    if (!isEmptyId(val("customer_paymentway_id")))
        f.header.insert(s("voucher_paymentWay_id"), idColumn(c, s("customer_paymentway_id")));
    if (!isEmptyValue(val("customer_district")))
        f.header.insert(s("voucher_customer_district"), text(c, "customer_district"));
    if (!isEmptyValue(val("customer_city")))
        f.header.insert(s("voucher_customer_city"), text(c, "customer_city"));

    const qint64 vat = idColumn(c, s("customer_vatstate_id"));
    // Asks when the party has a VAT class and the document has none or another one: party 2
    // against document 1 asks, 2 against 2 does not.
    if (vat != 0 && (isEmptyId(in.voucher_vatstate_id) || in.voucher_vatstate_id.toLongLong() != vat)) {
        // The true makes this the one question whose yes asks for the VAT of all lines to be set.
        PartyQuestion q{s(" Αλλαγή κλάσης ΦΠΑ"), s("Συνέχεια ;"), s("Θα χρησιμοποιηθεί η κλάση ΦΠΑ του επιλεγμένου συναλλασόμενου."), {}, {}, true, {}};
        q.headerOnYes.insert(s("voucher_vatstate_id"), vat);
        f.questions << q;
    }

    const QString level = text(c, "customer_VoucherDefaultPrices").trimmed();
    // Both sides are trimmed, so padding alone is no change of price level. When the level is
    // forced it is taken over directly and the user is not asked.
    if (!level.isEmpty() && level != in.VoucherCodeShop_Defaultprice.trimmed()) {
        if (in.ForceDefaultPriceInVoucher)
            f.defaultPrice = level;
        else
            f.questions << PartyQuestion{s(" Αλλαγή επιπέδου τιμών"), s("Συνέχεια ;"),
                                         s("Θα χρησιμοποιηθεί το επίπεδο τιμών του επιλεγμένου συναλλασόμενου."), {}, level, false, {}};
    }

    // Tested trimmed but stored as written, so a reminder of spaces brings no blank message while
    // a real one keeps its layout.
    f.reminder = text(c, "customer_reminder").trimmed().isEmpty() ? QString() : text(c, "customer_reminder");

    const QString destination = text(c, "customer_DestinationPlace");
    // Type 2 is the purchase side, as in SetProductPrice, so the party's place is where goods are
    // loaded; for other types it is where they go.
    if (!destination.trimmed().isEmpty())
        f.header.insert(in.VoucherCustomer_Type == 2 ? s("Voucher_loadingPlace") : s("voucher_DestinationPlace"), destination);

    const qint64 salesman = idColumn(c, s("customer_salesman_id"));
    // Same rule as for the VAT class: a missing or different salesman on the document raises the
    // question.
    if (salesman != 0 && (isEmptyId(in.voucher_salesman_id) || in.voucher_salesman_id.toLongLong() != salesman)) {
        PartyQuestion q{s(" Αλλαγή πωλητή"), s("Συνέχεια ;"), s("Θα χρησιμοποιηθεί ο πωλητής του επιλεγμένου συναλλασόμενου."), {}, {}, false, {}};
        q.headerOnYes.insert(s("voucher_salesman_id"), salesman);
        f.questions << q;
    }

    f.Branch_Customer_id = idColumn(c, s("Customer_id"));
    f.customerGroupId = idColumn(c, s("customer_customergroup_id"));

    // A yes here is applied after the header values above, so it replaces a loading or destination
    // place already taken from the party.
    if (in.VoucherCodeShop_ReverseShipment) {
        PartyQuestion q{s(" Αλλαγή τόπων φόρτωσης/προορισμού"), s("Συνέχεια ;"), s("Θα γίνει η αλλαγή τόπων φόρτωσης/προορισμού"), {}, {}, false, {}};
        QString loading;
        // On a purchase the goods now go to the party's address and load at "ΕΔΡΑ ΜΑΣ"; otherwise
        // the two places are the other way round.
        if (in.VoucherCustomer_Type == 2) {
            q.headerOnYes.insert(s("voucher_DestinationPlace"), address);
            loading = s("ΕΔΡΑ ΜΑΣ");
        } else {
            q.headerOnYes.insert(s("voucher_DestinationPlace"), s("ΕΔΡΑ ΜΑΣ"));
            loading = address;
        }
        q.headerOnYes.insert(s("Voucher_loadingPlace"), loading);
        // A lone space means the party has neither street nor number. The message waits in the
        // question, so it appears only if the user agrees to the change.
        if (loading == QLatin1String(" "))
            q.messageAfterYes = s("Προσοχή ο τόπος φόρτωσης είναι κενός!");
        f.questions << q;
    }
    return f;
}

PartyLookup findParty(Database &db, qint64 companyId, qint64 userId, int customerType, const QString &typed)
{
    PartyLookup out;
    // Looks up by typed text, with Search_Type 1 and id 0; partyById does the reverse, with
    // Search_Type 0, an id and no text.
    const ProcResult r = proc::SelectCustomer(db, {.Company_ID = companyId, .User_ID = userId, .Customer_ID = 0, .Customer_Type = customerType, .Customer_SearchString = typed, .Search_Type = 1});
    if (!r.resultSets.isEmpty())
        out.rows = rowsOf(r.resultSet(0));
    // Covers both an empty result set and no result set at all, so a message always comes with
    // empty rows.
    if (out.rows.isEmpty())
        out.message = s("Δεν βρέθηκαν εγγραφές με αυτά τα στοιχεία.");
    return out;
}

QVariantMap partyById(Database &db, qint64 companyId, qint64 userId, qint64 customerId)
{
    // Zero and negative ids count as no party and return an empty map without a query.
    if (customerId <= 0)
        return {};
    const ProcResult r = proc::SelectCustomer(db, {.Company_ID = companyId, .User_ID = userId, .Customer_ID = customerId, .Customer_Type = 1, .Customer_SearchString = QString(), .Search_Type = 0});
    const QList<QVariantMap> rows = r.resultSets.isEmpty() ? QList<QVariantMap>() : rowsOf(r.resultSet(0));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// ---- The product into a line ---------------------------------------------------------

QString article39Note() { return s("Άρθρο 39α, υπόχρεος για την καταβολή του φόρου είναι ο αγοραστής. "); }

// Puts the note on a line above the existing text without looking whether it is already there; a
// second call would repeat it, which is why LinePricer raises its flag once.
QString withArticle39Note(const QString &voucherInfo) { return article39Note() + u'\n' + voucherInfo; }

std::optional<QString> productDescription(int rule, const QVariantMap &p)
{
    const QString title = text(p, "product_title"), typos = text(p, "product_typos");
    const QString category = text(p, "productcategory_title"), type = text(p, "manufacturertype_title");
    const QString slash = s("/");
    // Rule 3 joins category "A", type "B" and title "C" into "A/B/C"; the slashes stay when a part
    // is empty. An unlisted rule gives nullopt, which differs from an empty title: the caller then
    // leaves the description alone.
    switch (rule) {
    case 1: return title;
    case 2: return typos;
    case 3: return category + slash + type + slash + title;
    case 4: return type + slash + title;
    case 5: return category;
    case 6: return category + slash + type;
    default: return std::nullopt;
    }
}

LinePricer::LinePricer(Database &db, LinePricingContext context) : m_db(db), m_context(std::move(context)) {}

QList<QVariantMap> LinePricer::findProducts(const QString &typed)
{
    // Search by typed text; productById sends Search_Type 0 with the id and empty text instead.
    const ProcResult r = proc::SelectProduct4Voucher(m_db, {.Company_id = m_context.Company_ID, .User_ID = m_context.User_ID, .Product_ID = 0, .Product_SearchString = typed, .Search_Type = 1});
    return r.resultSets.isEmpty() ? QList<QVariantMap>() : rowsOf(r.resultSet(0));
}

QVariantMap LinePricer::productById(qint64 productId)
{
    const ProcResult r = proc::SelectProduct4Voucher(m_db, {.Company_id = m_context.Company_ID, .User_ID = m_context.User_ID, .Product_ID = productId, .Product_SearchString = QString(), .Search_Type = 0});
    const QList<QVariantMap> rows = r.resultSets.isEmpty() ? QList<QVariantMap>() : rowsOf(r.resultSet(0));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

void LinePricer::SetProductDescription(const QVariantMap &product, QVariantMap &line, QStringList &messages) const
{
    const QVariant own = m_context.VoucherCode_ProductDescription_id;
    // The document type's own rule wins, and the general default is read when it is empty. A
    // default that is not a number becomes 0, which matches no rule and leaves the description as
    // it was.
    const int rule = isEmptyValue(own) ? m_context.VoucherProductDescriptionDefault.toString().trimmed().toInt() : own.toInt();
    const QString reminder = text(product, "product_reminder");
    if (!reminder.trimmed().isEmpty())
        messages << reminder;
    if (const std::optional<QString> d = productDescription(rule, product))
        line.insert(s("voucherdetail_productdescription"), *d);
}

void LinePricer::SetVat(qint64 productId, QVariantMap &line, QStringList &messages, bool *addArticle39Note)
{
    // A warning and not a stop: the VAT is still requested below, with the ids as they are.
    if (m_context.VoucherCode_id <= 0 || m_context.Customer_id <= 0)
        messages << s("Δεν έχετε επιλέξει τύπο παραστατικού.\rΕαν υπάρχει κανόνας σύνδεσης παραστατικού με κατηγορία είδους δεν θα υπολογιστεί.");
    // Vatstate_id and Percentage go in as 0 and are read back as outputs.
    const ProcResult r = proc::Voucher_GetVatstatePercentage(m_db, {.User_id = m_context.User_ID, .VatstateKathestws = m_context.voucher_vatstate_id, .Customer_id = m_context.Customer_id, .Product_id = productId, .VoucherCode_id = m_context.VoucherCode_id, .Vatstate_id = 0, .Percentage = 0});
    // SetProductPrice reads this percentage from the line, so it has to be written before a price
    // that includes VAT is reduced.
    line.insert(s("voucherdetail_vatstate_percentage"), Money::fromVariant(r.output(s("@Percentage"))).toVariant());
    line.insert(s("voucherdetail_vatstate_id"), r.output(s("@Vatstate_id")).toLongLong());
    line.insert(s("voucherdetail_vatexclude_id"), r.output(s("@VatExclude_id")).toLongLong());
    // The first line reported this way raises the note. The member is set even when the caller
    // passes no pointer, so later lines of this pricer stay silent either way.
    if (r.output(s("@UseOfVoucherCodesConnectToCategories")).toBool() && !m_article39Noted) {
        m_article39Noted = true;
        if (addArticle39Note)
            *addArticle39Note = true;
    }
}

bool LinePricer::SetProductPrice(const QVariantMap &product, QVariantMap &line, QStringList &messages) const
{
    // Without a price level nothing on the line is changed, and false tells this apart from a
    // level that holds no price.
    if (m_context.VoucherCodeShop_Defaultprice.trimmed().isEmpty()) {
        messages << s("Δεν έχετε επιλέξει τύπο παραστατικού και επίπεδο τιμών");
        return false;
    }
    const LevelUse use = m_context.VoucherCustomer_Type == 2 ? LevelUse::PurchaseLine : LevelUse::SalesLine;
    // When the level gives no price, the one already on the line stays; for fillLine that is zero.
    if (std::optional<Money> price = levelPrice(product, m_context.VoucherCodeShop_Defaultprice, use)) {
        // Takes the VAT out of the level price, rounding to 2 decimals: 62.00 at 24% gives 62 x
        // 100 / 124 = 50.00.
        if (m_context.VoucherCode_VatCalculate)
            *price = mulDivRound(*price, Money(100), Money(100) + lineMoney(line, "voucherdetail_vatstate_percentage"), 2);
        line.insert(s("voucherdetail_productprice"), price->toVariant());
    }
    // Read back from the line, so the discount test below also covers a price that was not
    // replaced.
    const Money price = lineMoney(line, "voucherdetail_productprice");
    const bool documentDiscount = m_context.VoucherDiscount_Percentage.isPositive() && !price.isNegative();
    // The document discount has its own column, apart from the line discount that SetProductBP
    // writes. A negative price gets zero, written explicitly so that no earlier percentage
    // remains.
    line.insert(s("voucherdetail_discountpercentage1"), (documentDiscount ? m_context.VoucherDiscount_Percentage : Money()).toVariant());
    return true;
}

int LinePricer::SetProductBP(const QVariantMap &product, QVariantMap &line, Money quantity, QList<Balloon> &balloons)
{
    const qint64 productId = idColumn(product, s("Product_ID"));
    // Zero means no policy was applied, and is also the result of the other early exits below.
    if (m_context.Customer_id <= 0 || productId <= 0)
        return 0;
    const QString code = text(product, "product_Code");
    const Money catalogue = moneyColumn(product, m_context.VoucherCustomer_Type == 2 ? s("Product_Discount_Buys") : s("Product_Discount"));
    // Written before the policy lookup, so a policy found later replaces this discount and does
    // not add to it: 10 here and 15 from the policy leave 15.
    if (catalogue.isPositive()) {
        line.insert(s("voucherdetail_discountpercentage"), catalogue.toVariant());
        balloons << Balloon{code + s("  Έκπτωση από διαχείριση είδους"),
                            s("Χρησιμοποιήθηκε έκπτωση από διαχείριση είδους\rΈκπτωση : ") + amount(catalogue) + s("% ") + m_context.currencySymbol,
                            false, 10};
    }
    if (!m_context.VoucherCode_Bps)
        return 0;
    // With no group on either side, only an agreement of the customer's own could apply, so its
    // count decides whether the procedure is worth calling. The query does not run when a group is
    // set.
    if (m_context.CustomerGroup_id == 0 && m_context.InsurerGroup_id == 0
        && m_db.scalar(s("SELECT COUNT(*) FROM CustomersAgreements WHERE CustomerAgreement_Customer_id = :c"), {{s("c"), m_context.Customer_id}})
                   .toLongLong()
               == 0)
        return 0;
    // The insurer's group goes before the customer's: insurer group 7 and customer group 4 send 7.
    const qint64 group = m_context.InsurerGroup_id != 0 ? m_context.InsurerGroup_id : m_context.CustomerGroup_id;
    const ProcResult r = proc::Voucher_ProductBPs(m_db, {.User_id = m_context.User_ID, .Customer_id = m_context.Customer_id, .CustomerGroup_id = group, .Product_id = productId, .Quantity = quantity.toDouble(), .Title = QString()});
    const int ret = r.returnValue;
    // Positive results apply a policy, zero leaves the line alone, and negative ones are errors.
    if (ret > 0) {
        const Money discount = Money::fromVariant(r.output(s("@Discount")));
        const Money price = Money::fromVariant(r.output(s("@Price")));
        const QString title = r.output(s("@Title")).toString();
        line.insert(s("voucherdetail_BPused"), 1);
        // Written even when the policy discount is zero, which then cancels the catalogue discount
        // set above.
        line.insert(s("voucherdetail_discountpercentage"), discount.toVariant());
        // Zero or less stands for no price change, so the price already on the line is kept.
        if (price.isPositive())
            line.insert(s("voucherdetail_productprice"), price.toVariant());
        if (!title.isEmpty())
            line.insert(s("voucherdetail_productdescription"), title);
        QString kind;
        if (ret == 1)
            kind = s("Τιμολογιακή πολιτική");
        else if (ret == 2)
            kind = s("Συμφωνίες Ομάδων");
        else if (ret == 3)
            kind = s("Συμφωνία επιλεγμένου πελάτη");
        // A positive result other than 1, 2 or 3 still changes the line, but shows no balloon.
        if (!kind.isEmpty())
            balloons << Balloon{code + s("  ") + kind,
                                s("Χρησιμοποιήθηκε τιμολογιακή πολιτική / συμφωνία\rεκπτώσεις & αλλαγές τιμών εισήχθηκαν.\rΈκπτωση γραμμής : ")
                                    + amount(discount) + s("%   Αλλαγή τιμής σε : ") + amount(price) + u' ' + m_context.currencySymbol,
                                false, 10};
    } else if (ret < 0) {
        // An error leaves the line as it was, catalogue discount included, and the number is both
        // shown and returned.
        balloons << Balloon{s("-- ERROR : ") + QString::number(ret) + s(" --"), code, true, 10};
    }
    return ret;
}

bool LinePricer::beginLine(const QVariantMap &product, LineFill &f) const
{
    f.product = product;
    const qint64 id = idColumn(product, s("Product_ID"));
    // Without a product id the fill returns before found is set, carrying nothing but the product.
    if (id <= 0)
        return false;
    f.found = true;
    f.line.insert(s("voucherdetail_productcode"), text(product, "product_Code"));
    SetProductDescription(product, f.line, f.messages);
    // What ResetProductValues leaves on a newly chosen line, so the later steps read it.
    f.line.insert(s("voucherdetail_product_id"), id);
    f.line.insert(s("voucherdetail_measures_id"), idColumn(product, s("Product_Measures_ID")));
    // Must agree with the quantity of 1 that both fill methods pass to SetProductBP.
    f.line.insert(s("voucherdetail_quantity"), Money(1).toVariant());
    // This zero and the cleared flag below are what remains when neither the catalogue nor a
    // policy gives a discount.
    f.line.insert(s("voucherdetail_discountpercentage"), Money().toVariant());
    f.line.insert(s("voucherdetail_BPused"), 0);
    return true;
}

LineFill LinePricer::fillLine(const QVariantMap &product)
{
    LineFill f;
    if (!beginLine(product, f))
        return f;
    // Gives the line a price even if SetProductPrice finds none; its result is not checked here,
    // so the line then continues at zero with the message.
    f.line.insert(s("voucherdetail_productprice"), Money().toVariant());
    SetVat(idColumn(product, s("Product_ID")), f.line, f.messages, &f.addArticle39Note);
    SetProductPrice(product, f.line, f.messages);
    // Runs last so that a policy price replaces the level price.
    f.policyReturn = SetProductBP(product, f.line, Money(1), f.balloons);
    return f;
}

LineFill LinePricer::fillLineFixedPrice(const QVariantMap &product, Money price)
{
    LineFill f;
    if (!beginLine(product, f))
        return f;
    // SetProductPrice is left out on this path, so neither the price level nor the document
    // discount is applied to the given price.
    f.line.insert(s("voucherdetail_productprice"), price.toVariant());
    // A policy with a positive price still replaces the fixed one.
    f.policyReturn = SetProductBP(product, f.line, Money(1), f.balloons);
    // VAT can come last here because no earlier step on this path reads the percentage.
    SetVat(idColumn(product, s("Product_ID")), f.line, f.messages, &f.addArticle39Note);
    return f;
}

} // namespace kovira::docs::pricing
