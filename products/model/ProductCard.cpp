/*
 * Holds one product's row while it is edited and moves it to and from the database through stored
 * procedures. open() fills two copies of the row, a loaded one and a working one; edits touch the
 * working copy, and a store posts it, only the differences for an existing product, then rereads
 * the row. The row state decides what an action may do, while the requested flags and the user's
 * rights decide which commands are enabled. Generated codes are first shown and taken from their
 * numbering at the store. prepare() has to run first, since it loads the rights and the
 * description templates.
 */
#include "products/model/ProductCard.h"
#include "products/procedures/PriceProcedures.h"
#include "reference/procedures/NumberingDecl.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "products/procedures/ProductCopyRecalc.h"
#include "core/procedures/SessionProcedures.h"

#include "core/model/util/Messages.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "products/procedures/ProductColumns.h"
#include "products/procedures/ProductProcedures.h"
#include "reference/procedures/Numbering.h"
#include "products/model/ProductDescriptions.h"
#include "products/model/ProductStoreChecks.h"

namespace kovira::products {

namespace {

// Maps a column name to the spelling of the product column list, so that a value stored under one
// spelling is found under another. A name the list does not know is kept as given, and then has to
// be spelled the same way each time.
QString key(const QString &column)
{
    const QString c = canonicalProductColumn(column);
    return c.isEmpty() ? column : c;
}

// Compares as the form shows values: null, invalid and empty text all count as empty and equal
// each other, anything else is compared as text. So null equals "" but differs from 0, whose text
// is "0". Both setValue() and the posts rely on this to tell a real change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool na = a.isNull() || !a.isValid() || a.toString().isEmpty();
    const bool nb = b.isNull() || !b.isValid() || b.toString().isEmpty();
    if (na || nb)
        return na == nb;
    return a.toString() == b.toString();
}

// Hints of the editors a template may name, and their columns.
const QList<QPair<QString, QString>> &templateEditors()
{
    static const QList<QPair<QString, QString>> editors{
        {QStringLiteral("Κωδικός"), QStringLiteral("product_code")},
        {QStringLiteral("BarCode"), QStringLiteral("Product_BarCode")},
        {QStringLiteral("SupplierBarCode"), QStringLiteral("Product_SupplierBarCode")},
        {QStringLiteral("Περιγραφή"), QStringLiteral("product_title")},
        {QStringLiteral("Εναλλακτική Περ."), QStringLiteral("product_typos")},
        {QStringLiteral("Κατηγορία Είδους"), QStringLiteral("product_productcategory_id")},
        {QStringLiteral("Μον.Μέτρησης"), QStringLiteral("product_measures_id")},
        {QStringLiteral("Θέση"), QStringLiteral("product_position")},
        {QStringLiteral("Προμηθευτής"), QStringLiteral("product_supplier_id")},
        {QStringLiteral("Κατασκευαστής"), QStringLiteral("product_manufacturer_id")},
        {QStringLiteral("Τύπος Κατασκ."), QStringLiteral("product_manufacturerType_id")},
        {QStringLiteral("Χρώμα"), QStringLiteral("product_CharDetail1_id")},
        {QStringLiteral("Μέγεθος"), QStringLiteral("product_CharDetail2_id")},
    };
    return editors;
}

} // namespace

// The message box is a replaceable callback that starts as the standard dialog. If it is emptied,
// show() stays silent and questions count as answered with no.
ProductCard::ProductCard(Database &db, CardSession session) : m_db(db), m_session(session)
{
    messageBox = [](const QString &c, const QString &b, const QString &s, bool y, bool n, bool k, const QString &i) {
        return ShowMessageBox(c, b, s, y, n, k, i);
    };
}

// Everything isEnabled() and the description builders depend on is loaded here, before the first
// product. The card starts with no row, so New is the one command requested.
void ProductCard::prepare()
{
    m_rights.apply(LoadFormRights(m_db, int(m_session.userId), rightsFormName()));
    m_templates1 = ProductDescriptions::loadTemplates(m_db, 1);
    m_templates2 = ProductDescriptions::loadTemplates(m_db, 2);
    m_onlyGenerated = parameter(QStringLiteral("UseOnlyGeneratedCodes")) == QLatin1String("1");
    request(true, false, false, false);
}

// The slots are read back by isRequested() with the numeric value of CardAction, so the order New,
// Delete, Refresh, Store must stay in step with that enum.
void ProductCard::request(bool newProduct, bool remove, bool refresh, bool store)
{
    m_requested[0] = newProduct;
    m_requested[1] = remove;
    m_requested[2] = refresh;
    m_requested[3] = store;
}

bool ProductCard::isRequested(CardAction action) const { return m_requested[int(action)]; }

// A command needs to be requested by the card's state and also allowed by the user's right and the
// offline flag. Refresh has no right of its own here and follows the request alone.
bool ProductCard::isEnabled(CardAction action) const
{
    const bool asked = isRequested(action);
    switch (action) {
    case CardAction::New:
        return FormRights::commandEnabled(asked, m_rights.Security_New, m_session.offline, true);
    case CardAction::Delete:
        return FormRights::commandEnabled(asked, m_rights.Security_Delete, m_session.offline, true);
    case CardAction::Store:
        return FormRights::commandEnabled(asked, m_rights.Security_Store, m_session.offline, true);
    case CardAction::Refresh:
        return asked;
    }
    return false;
}

// The value comes back trimmed. A parameter without a value gives empty text, so the switches
// compared with "1" read as off.
QString ProductCard::parameter(const QString &code) const
{
    const ProcResult r = proc::SelectParameter(m_db, {.User_id = m_session.userId, .Parameter_Code = code});
    return r.output(QStringLiteral("@Value1")).toString().trimmed();
}

// Works on a copy, so the typed text itself is unchanged: with dot2Comma on, "12.5" becomes
// "12,5".
QString ProductCard::searchText(const QString &typed, bool dot2Comma)
{
    return dot2Comma ? QString(typed).replace(u'.', u',') : typed;
}

// The id and the row version go to their own members instead of the value maps, so they can
// neither be edited through setValue() nor slip into a post. Loaded and working values start
// equal, which is what makes the later comparison show only the user's changes.
void ProductCard::readRow(const QVariantMap &row)
{
    m_loaded.clear();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (it.key().compare(QLatin1String("product_id"), Qt::CaseInsensitive) == 0)
            m_id = it.value().toLongLong();
        else if (it.key().compare(QLatin1String("product_RowVersion"), Qt::CaseInsensitive) == 0)
            m_rowVersion = it.value().toLongLong();
        else
            m_loaded.insert(key(it.key()), it.value());
    }
    m_values = m_loaded;
}

// When no row comes back the card is emptied completely and falls to state None, so no later
// action can work on the previous product's id. Otherwise the first row is taken and all four
// commands are requested.
bool ProductCard::open(qint64 productId)
{
    const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_session.companyId, .User_ID = m_session.userId, .Product_ID = productId, .Product_SearchString = QString(), .Search_Type = 0});
    const ResultSet &rows = r.resultSet(0);
    if (rows.rowCount() == 0) {
        m_state = RowState::None;
        m_id = 0;
        m_rowVersion = 0;
        m_loaded.clear();
        m_values.clear();
        request(true, false, false, false);
        return false;
    }
    QVariantMap row;
    for (int c = 0; c < rows.columns.size(); ++c)
        row.insert(rows.columns.at(c), rows.rows.at(0).at(c));
    readRow(row);
    m_state = RowState::Browsing;
    // These are read after readRow() because value() looks in the working copy. The store checks
    // receive them as the code and barcode the product had before the user's edits.
    oldCode = value(QStringLiteral("product_code")).toString();
    oldBarCode = value(QStringLiteral("Product_BarCode")).toString();
    request(true, true, true, true);
    return true;
}

// Rereads the row by its id, which replaces the working copy and drops edits not yet stored.
// Without a stored product the id passed is -1. Callers that have just stored must set m_id and
// the state first, or the reread would not find the new product.
void ProductCard::refresh() { open(m_state == RowState::None || m_id <= 0 ? -1 : m_id); }

QVariant ProductCard::value(const QString &column) const { return m_values.value(key(column)); }

// Refuses when no product is open. An equal value is accepted without marking the card as edited,
// but only if the column is already present: setting null on a column the row lacks still adds it.
// The first real change turns Browsing into Editing, while a new product stays New.
bool ProductCard::setValue(const QString &column, const QVariant &v)
{
    if (m_state == RowState::None)
        return false;
    const QString k = key(column);
    if (sameValue(m_values.value(k), v) && m_values.contains(k))
        return true;
    m_values.insert(k, v);
    if (m_state == RowState::Browsing)
        m_state = RowState::Editing;
    return true;
}

// Type selects what happens to the numbering: 0 only looks at the next code, 1 advances the
// counter, 2 does both in one call. A null or empty code becomes nullopt, so callers can tell that
// no number was given.
std::optional<QString> ProductCard::returnCode(qint64 codeId, const QString &prefix, int type) const
{
    const ProcResult r = proc::Return_Code(m_db, {.User_id = m_session.userId, .Code_id = codeId, .Code_BeginWith = prefix, .Type = type});
    const QVariant code = r.output(QStringLiteral("@Code"));
    if (code.isNull() || code.toString().isEmpty())
        return std::nullopt;
    return code.toString();
}

// The numbering to use is itself a parameter whose text is an id. Text that is not a number gives
// 0.
qint64 ProductCard::numberingId(const QString &parameterCode) const { return parameter(parameterCode).toLongLong(); }

// Prepares an empty row with its defaults. The loaded copy stays empty, since there is nothing
// stored to compare with, and the values are inserted directly because setValue() is for the
// user's edits. Store is the only command requested until the product is stored or cancelled.
void ProductCard::startNew()
{
    m_state = RowState::New;
    m_id = 0;
    m_rowVersion = 0;
    m_loaded.clear();
    m_values.clear();
    has_clicked = false;
    // The lens card sets the user at every post instead.
    if (!m_lens)
        m_values.insert(QStringLiteral("product_user_id"), m_session.userId);

    // The next codes are only looked at; the store takes them.
    m_codeSource = {numberingId(QStringLiteral("CodeForNewProduct")), QString()};
    const std::optional<QString> code = returnCode(m_codeSource.codeId, QString(), 0);
    if (!code && !m_lens)
        show(QStringLiteral("Return_Code failed to get new code for : CodeForNewProduct"), {}, QStringLiteral("Error"), caption());
    // The code shown is remembered so that confirmCodes() can tell later whether the user left it
    // alone. A missing code is stored as empty text, which confirmCodes() takes as nothing to
    // confirm.
    Temporary_Return_Code = code.value_or(QString());
    m_values.insert(QStringLiteral("product_code"), Temporary_Return_Code);
    const std::optional<QString> barcode = returnCode(numberingId(QStringLiteral("BarCodeForNewProduct")), QString(), 0);
    if (!barcode && !m_lens)
        show(QStringLiteral("Return_Code failed to get new code for : BarCodeForNewProduct"), {}, QStringLiteral("Error"), caption());
    Temporary_Return_BarCode = barcode.value_or(QString());
    m_values.insert(QStringLiteral("Product_BarCode"), Temporary_Return_BarCode);
    oldBarCode = Temporary_Return_BarCode;
    oldCode.clear();
    // The lens card keeps its barcode apart. With Temporary_Return_BarCode empty, confirmCodes()
    // handles the code alone and storeLens() decides about the barcode; leaving it filled would
    // advance the barcode numbering twice in one store.
    if (m_lens) {
        m_lensBarcode = Temporary_Return_BarCode;
        Temporary_Return_BarCode.clear();
        oldBarCode.clear();
    }

    const QString vat = parameter(QStringLiteral("DefaultVatstate_ID"));
    m_values.insert(QStringLiteral("product_vatstate_id"), vat.isEmpty() ? QVariant() : QVariant(vat.toLongLong()));
    m_values.insert(QStringLiteral("product_dateofentry"), QDate::currentDate());
    m_values.insert(QStringLiteral("product_measures_id"), 1);
    request(false, false, false, true);

    // With this parameter on, the new product takes over manufacturer, type, supplier and category
    // from the newest product the same user entered in the same company. Ordering by id descending
    // with a limit of one finds it.
    if (parameter(QStringLiteral("LastProductValues")) == QLatin1String("1")) {
        const ResultSet last = [&] {
            ResultSet rs;
            QSqlQuery &q = m_db.exec(QStringLiteral("SELECT product_manufacturer_id, product_manufacturerType_id, product_supplier_id,"
                                                    " product_productcategory_id FROM Products WHERE product_user_id = :u"
                                                    " AND product_company_id = :c ORDER BY product_id DESC")
                                         + m_db.dialect().limit(1),
                                     {{QStringLiteral("u"), m_session.userId}, {QStringLiteral("c"), m_session.companyId}});
            return ResultSet::fromQuery(q);
        }();
        if (last.rowCount() > 0) {
            for (const char *column : {"product_manufacturer_id", "product_manufacturerType_id", "product_supplier_id",
                                       "product_productcategory_id"}) {
                const QVariant v = last.value(0, QString::fromLatin1(column));
                // A null in the previous product is skipped, so it does not add an empty entry to
                // the working copy.
                if (!v.isNull())
                    m_values.insert(key(QString::fromLatin1(column)), v);
            }
        }
    }
}

// Dropping a new product empties the card; dropping edits restores the loaded copy without going
// to the database. The numbers shown on a new product were only looked at, so cancelling uses none
// up.
void ProductCard::cancel()
{
    if (m_state == RowState::New) {
        m_state = RowState::None;
        m_values.clear();
        m_loaded.clear();
        m_id = 0;
        request(true, false, false, false);
    } else if (m_state == RowState::Editing) {
        m_values = m_loaded;
        m_state = RowState::Browsing;
        request(true, true, true, true);
    }
    has_clicked = false;
}

// Uses the code in the field as the source of a prefix and asks for the next code that begins with
// it. The prefix is kept in m_codeSource with numbering id 0, so confirmCodes() takes the number
// from the same series that was shown. has_clicked makes the store confirm codes on an existing
// product too.
void ProductCard::generateCode()
{
    if (m_state == RowState::None)
        return;
    has_clicked = true;
    // The lens card takes the text before the first "-" only.
    const QString prefix = reference::codePrefix(value(QStringLiteral("product_code")).toString(), !m_lens);
    m_codeSource = {0, prefix};
    Temporary_Return_Code = returnCode(0, prefix, 0).value_or(QString());
    setValue(QStringLiteral("product_code"), Temporary_Return_Code);
}

void ProductCard::generateBarcode()
{
    if (m_state == RowState::None)
        return;
    Temporary_Return_BarCode = returnCode(numberingId(QStringLiteral("BarCodeForNewProduct")), QString(), 0).value_or(QString());
    has_clicked = true;
    setValue(QStringLiteral("Product_BarCode"), Temporary_Return_BarCode);
    // The barcode moves to the lens card's own member only after setValue() has put it in the
    // field, for the same split of work as in startNew().
    if (m_lens) {
        m_lensBarcode = Temporary_Return_BarCode;
        Temporary_Return_BarCode.clear();
    }
}

// Each number still shown as generated is taken now, from the numbering that gave it: the
// counter advances and the code of the number taken replaces the one shown, in one call,
// so a number another card took meanwhile is never stored twice.
bool ProductCard::confirmCodes()
{
    const QString code = value(QStringLiteral("product_code")).toString();
    // A code typed over no longer equals the one shown, so no number is taken for it. For example,
    // 101 is shown and another card takes it meanwhile: the call with type 2 returns 102 and that
    // is what gets stored. If the user had typed 500, it would stay 500.
    if (!Temporary_Return_Code.isEmpty() && code == Temporary_Return_Code) {
        const std::optional<QString> taken = returnCode(m_codeSource.codeId, m_codeSource.prefix, 2);
        if (taken) {
            Temporary_Return_Code = *taken;
            m_values.insert(QStringLiteral("product_code"), *taken);
        }
    }
    const QString barcode = value(QStringLiteral("Product_BarCode")).toString();
    // The barcode follows the same rule with its own numbering, looked up again from the
    // parameter. On a lens card the remembered barcode is empty, so this step is passed over.
    if (!Temporary_Return_BarCode.isEmpty() && barcode == Temporary_Return_BarCode) {
        const std::optional<QString> taken = returnCode(numberingId(QStringLiteral("BarCodeForNewProduct")), QString(), 2);
        if (taken) {
            Temporary_Return_BarCode = *taken;
            m_values.insert(QStringLiteral("Product_BarCode"), *taken);
            if (m_state == RowState::New)
                oldBarCode = *taken; // a generated barcode needs no uniqueness count
        }
    }
    return true;
}

// Shows a plain notice with a single confirming button. An empty caption is replaced by that of
// the store checks.
void ProductCard::show(const QString &big, const QString &small, const QString &icon, const QString &cap) const
{
    if (messageBox)
        messageBox(cap.isEmpty() ? ProductStoreChecks::caption() : cap, big, small, false, false, true, icon);
}

// One message per refusal of PostProduct, for the card and the lens card alike; a value
// refused by a column must not read as a change made elsewhere.
void ProductCard::showRefusal(int result) const
{
    using Step = ProductStoreChecks::Step;
    auto step = [this](Step st) { show(ProductStoreChecks::message(st).big, ProductStoreChecks::message(st).small); };
    // The first three results reuse the texts of the checks made before the post, so a duplicate
    // reads the same whether the card or the procedure found it. Any result without a case of its
    // own is reported as a row changed elsewhere.
    switch (result) {
    case PostResult::SameCode: step(Step::SameCode); break;
    case PostResult::SameBarcode: step(Step::SameBarcode); break;
    case PostResult::Incomplete: step(Step::NoDescription); break;
    case PostResult::NoRight: show(QStringLiteral("Δεν έχετε δικαίωμα αποθήκευσης προϊόντων.")); break;
    case PostResult::BadValue: show(QStringLiteral("Μη αποδεκτή τιμή σε πεδίο του προϊόντος.")); break;
    default: show(changedMessage()); break;
    }
}

// Works only on a stored product, and only after an explicit yes. Returns the procedure's result,
// or 0 when nothing was attempted. The procedure is given the product's id and none of the card's
// values, so edits not yet stored are not handed to it.
int ProductCard::copyProduct()
{
    if (m_state == RowState::None || m_id <= 0)
        return 0;
    if (!messageBox
        || messageBox(caption(), QStringLiteral("Είστε σίγουρος για τη δημιουργία νέου προϊόντος ;"), QString(), true, true, false,
                      QStringLiteral("Attention"))
               != mrYes)
        return 0;
    const ProcResult r = proc::Products2Copy(m_db, {.User_id = m_session.userId, .CopyFrom_Product_id = m_id, .NewProduct_id = 0});
    show(QStringLiteral("Αριθμός προϊόντων που δημιουργήθηκαν : %1\nΕπεξεργαστείτε άμεσα το νέο προϊόν για να αποφύγετε όμοιες εγγραφές.")
             .arg(r.returnValue),
         {}, QStringLiteral("Done"), caption());
    const qint64 made = r.output(QStringLiteral("@NewProduct_id")).toLongLong();
    // The card moves on to the copy only if one was made and its id came back; otherwise it stays
    // on the original.
    if (r.returnValue > 0 && made > 0)
        open(made);
    return r.returnValue;
}

// The procedure changes the stored row, so the card has to reread it to show the result. That
// reread replaces the working copy, including edits that were not stored.
void ProductCard::recalculate()
{
    if (m_state == RowState::None || m_id <= 0)
        return;
    proc::Recalc_Products(m_db, {.User_id = m_session.userId, .Product_id = m_id});
    refresh();
}

// The retail price is worked out by a procedure on the stored row, so the card stores first,
// calculates next and rereads last. The question and the markup check come before the store: a
// declined question or a markup of zero leaves the product unstored.
PriceCalcOutcome ProductCard::calculatePricesFromMarkups()
{
    if (m_state == RowState::None)
        return PriceCalcOutcome::Declined;
    if (!messageBox
        || messageBox(QStringLiteral(" Υπολογισμός βάσει"), QStringLiteral("Επιθυμείτε να προχωρήσει η καταχώρηση;"),
                      QStringLiteral("Η Τιμή Λιανικής θα υπολογιστεί βάσει της χονδρικής + markup."), true, true, false,
                      QStringLiteral("Attention"))
               != mrYes)
        return PriceCalcOutcome::Declined;
    if (!Money::fromVariant(value(QStringLiteral("product_markupLianikhs"))).isPositive())
        return PriceCalcOutcome::NoMarkup;
    // A refused store stops here, so the reread cannot drop what the user typed.
    const StoreOutcome stored = store();
    // Nothing and Close pass this test, because an unchanged product is already stored as shown.
    // The id is tested as well, since the reread at the end of a store sets it to 0 when the row
    // is no longer found.
    if (stored == StoreOutcome::Refused || stored == StoreOutcome::Failed || m_id <= 0)
        return PriceCalcOutcome::StoreRefused;
    try {
        proc::SetProductPriceCalc(m_db, {.User_id = m_session.userId, .Product_id = m_id});
    } catch (const DbError &e) {
        // The store before this has already gone through, so the reread shows the product as
        // stored, without the new prices.
        show(e.message());
        refresh();
        return PriceCalcOutcome::StoreRefused;
    }
    refresh();
    return PriceCalcOutcome::Calculated;
}

// The lens card's store. The code still shown as generated is taken now; so is the
// barcode: two lens cards opened together would otherwise both store the barcode they
// were shown. A barcode typed over the generated one is stored as typed and the
// numbering still advances by one. The post itself refuses a code or barcode another
// product has.
StoreOutcome ProductCard::storeLens()
{
    // Numbers are taken for a new product, or when a generate button was used on an existing one.
    // An ordinary edit leaves the numberings alone.
    if (m_state == RowState::New || has_clicked) {
        confirmCodes();
        const qint64 numbering = numberingId(QStringLiteral("BarCodeForNewProduct"));
        if (!m_lensBarcode.isEmpty() && value(QStringLiteral("Product_BarCode")).toString() == m_lensBarcode) {
            if (const std::optional<QString> taken = returnCode(numbering, QString(), 2)) {
                m_lensBarcode = *taken;
                m_values.insert(QStringLiteral("Product_BarCode"), *taken);
            }
        } else {
            returnCode(numbering, QString(), 1);
        }
    }
    // Reached with no new or edited row, this tells the form it can close without a post.
    if (m_state != RowState::New && m_state != RowState::Editing)
        return StoreOutcome::Close;
    // The user is written straight into the working copy on every post, which is why startNew()
    // leaves it out for a lens card. The descriptions are built after the codes are final and
    // before the values are gathered, so they are part of the same post.
    m_values.insert(QStringLiteral("product_user_id"), m_session.userId);
    if (parameter(QStringLiteral("AutoCreateProductDescription")) == QLatin1String("1"))
        buildDescription();
    if (parameter(QStringLiteral("AutoCreateProductAlternativeDescription")) == QLatin1String("1"))
        buildAlternativeDescription();
    const bool isNew = m_state == RowState::New;
    QVariantMap post;
    for (const ProductColumn &c : productColumns()) {
        const bool writable = c.access == ColumnAccess::Card || (isNew && c.access == ColumnAccess::OnInsert);
        // A column is posted if the card may write it, or if it is writable on insert and the
        // product is new. For an existing product, unchanged columns are left out: with only the
        // title edited, the post holds the title and product_user_id if that differs from the
        // loaded one and is writable.
        if (!writable || !m_values.contains(c.name) || (!isNew && sameValue(m_values.value(c.name), m_loaded.value(c.name))))
            continue;
        QVariant v = m_values.value(c.name);
        // Dates go as ISO text, such as 2024-03-05, so their form does not depend on the user's
        // locale.
        if (v.metaType().id() == QMetaType::QDate)
            v = v.toDate().toString(Qt::ISODate);
        post.insert(c.name, v);
    }
    const ProcResult r = proc::PostProduct(m_db, {.User_id = m_session.userId, .Company_id = m_session.companyId, .Product_id = isNew ? 0 : m_id, .RowVersion = m_rowVersion, .Values = post});
    if (r.returnValue != PostResult::Stored) {
        showRefusal(r.returnValue);
        return StoreOutcome::Failed;
    }
    has_clicked = false;
    // The id and the state are set before refresh(), which rereads by m_id and would ask for -1
    // while a new product still had id 0.
    m_id = r.output(QStringLiteral("@New_Product_id")).toLongLong();
    m_state = RowState::Browsing;
    refresh();
    request(true, true, true, true);
    return StoreOutcome::StoredClose;
}

// Stores the card in numbered steps and reports how it ended. Refused means a check stopped it
// before the post, Failed that the post itself did, and in both cases the working copy and the
// state are kept, so the user can correct and try again. Nothing or Close means there was no
// change to store.
StoreOutcome ProductCard::store()
{
    if (m_lens)
        return storeLens();
    // 1. Numbers shown as generated are taken first: a refused store leaves them used.
    if (m_state == RowState::New || has_clicked)
        confirmCodes();
    // 2. The child lists post their own rows (none on this card yet).
    // 3. Nothing to store.
    if (m_state != RowState::New && m_state != RowState::Editing)
        return categoryRows == 2 ? StoreOutcome::Close : StoreOutcome::Nothing;

    const bool autoTitle = parameter(QStringLiteral("AutoCreateProductDescription")) == QLatin1String("1");
    const bool autoAlternative = parameter(QStringLiteral("AutoCreateProductAlternativeDescription")) == QLatin1String("1");
    // The title is built before the alternative description, because the optical alternative is
    // made from the title. The same function is handed to the checks and called again before the
    // post.
    auto rebuild = [&] {
        if (autoTitle)
            buildDescription();
        if (autoAlternative)
            buildAlternativeDescription();
    };

    // 4 to 11.
    const ProductStoreChecks checks(m_db, m_session.companyId);
    // The old code and barcode go along with the current ones, so the checks can tell a changed
    // value from one the product already had. Values are read through a callback, so a description
    // rebuilt during the checks is seen by the later ones.
    ProductStoreChecks::Input input;
    input.isNew = m_state == RowState::New;
    input.productId = m_id;
    input.oldCode = oldCode;
    input.oldBarCode = oldBarCode;
    input.value = [this](const QString &column) { return value(column); };
    // The last callback asks the user whether to go on when a similar product exists; without a
    // message box the answer is no.
    const std::optional<ProductStoreChecks::Step> refused = checks.run(input, rebuild, [&] {
        const ProductStoreChecks::Message m = ProductStoreChecks::message(ProductStoreChecks::Step::SameProduct);
        return messageBox && messageBox(ProductStoreChecks::caption(), m.big, m.small, true, true, false, QStringLiteral("Attention")) == mrYes;
    });
    if (refused) {
        // SameProduct was already put to the user as a question, so a second message would only
        // repeat it.
        if (*refused != ProductStoreChecks::Step::SameProduct) {
            const ProductStoreChecks::Message m = ProductStoreChecks::message(*refused);
            show(m.big, m.small);
        }
        return StoreOutcome::Refused;
    }

    // 12. The post: only the card's columns, only those changed on an existing product.
    rebuild();
    const bool isNew = m_state == RowState::New;
    QVariantMap post;
    // The loop runs over the product column list and not over the working copy, so a value under
    // an unknown name never reaches the procedure.
    for (const ProductColumn &c : productColumns()) {
        const bool writable = c.access == ColumnAccess::Card || (isNew && c.access == ColumnAccess::OnInsert);
        if (!writable || !m_values.contains(c.name))
            continue;
        if (!isNew && sameValue(m_values.value(c.name), m_loaded.value(c.name)))
            continue;
        QVariant v = m_values.value(c.name);
        if (v.metaType().id() == QMetaType::QDate)
            v = v.toDate().toString(Qt::ISODate);
        post.insert(c.name, v);
    }
    // A database error is turned into the same kind of result as a refusal by the procedure, so
    // both end in showRefusal() and the card keeps what was typed.
    int result = 0;
    qint64 newId = 0;
    try {
        const ProcResult r = proc::PostProduct(m_db, {.User_id = m_session.userId, .Company_id = m_session.companyId, .Product_id = isNew ? 0 : m_id, .RowVersion = m_rowVersion, .Values = post});
        result = r.returnValue;
        newId = r.output(QStringLiteral("@New_Product_id")).toLongLong();
    } catch (const DbError &) {
        // A rule of the database refused the row (a code stored meanwhile by another card).
        result = PostResult::RowChanged;
    }
    if (result != PostResult::Stored) {
        showRefusal(result);
        return StoreOutcome::Failed;
    }

    // 13.
    oldCode = value(QStringLiteral("product_code")).toString();
    // The values just stored become the old ones for the next store. They are taken after
    // confirmCodes(), so they hold the numbers really used and not the ones first shown.
    oldBarCode = value(QStringLiteral("Product_BarCode")).toString();
    has_clicked = false;
    // The id returned by the post replaces m_id before the reread, which is how a product that had
    // id 0 finds its row.
    m_id = newId;
    m_state = RowState::Browsing;
    refresh();
    request(true, true, true, true);
    return categoryRows == 2 ? StoreOutcome::StoredClose : StoreOutcome::Stored;
}

// Returns -1 when no stored product is open, otherwise the procedure's result. 1 means deleted; 0
// means the product is in use and the user is told it will be deactivated instead. Other results
// are returned without a message.
int ProductCard::deleteProduct()
{
    if (m_state == RowState::None || m_id <= 0)
        return -1;
    const ProcResult r = proc::DeleteProduct(m_db, {.User_id = m_session.userId, .Product_id = m_id});
    if (r.returnValue == 1)
        show(QStringLiteral("To προϊόν διαγράφηκε με επιτυχία."), {}, QStringLiteral("Done"), caption());
    else if (r.returnValue == 0)
        show(QStringLiteral("Το συγκεκριμένο προϊόν χρησιμοποιείται σε παραστατικά, κινήσεις ή είναι συνδεόμενο και δεν είναι"
                            " δυνατή η διαγραφή του.\nΤο προϊόν θα απενεργοποιηθεί."),
             {}, QStringLiteral("Attention"), caption());
    // After a deletion the reread finds no row and open() empties the card; after a deactivation
    // it brings in the changed row.
    refresh();
    return r.returnValue;
}

// Turns the id held by a column into the name shown for it. An empty id gives empty text, and a
// column without a lookup gives the id as text. For product_measures_id with 1, the title of
// measure 1 is read from measures.
QString ProductCard::defaultLookupName(const QString &column, const QVariant &id) const
{
    if (id.isNull() || !id.isValid() || id.toString().isEmpty())
        return QString();
    struct Lookup {
        const char *column, *sql;
    };
    // Fixed statements of this class; only the id is bound.
    static const Lookup lookups[] = {
        {"product_productcategory_id", "SELECT productcategory_title FROM ProductsCategories WHERE productcategory_id = :id"},
        {"product_measures_id", "SELECT measure_title FROM measures WHERE measure_id = :id"},
        {"product_supplier_id", "SELECT Customer_Lastname FROM Customers WHERE Customer_id = :id"},
        {"product_manufacturer_id", "SELECT manufacturer_name FROM productsManufacturers WHERE manufacturer_id = :id"},
        {"product_manufacturerType_id", "SELECT ManufacturerType_Title FROM productsManufacturersTypes WHERE ManufacturerType_id = :id"},
        {"product_CharDetail1_id", "SELECT CharDetail_Title FROM CharsDetails WHERE CharDetail_id = :id"},
        {"product_CharDetail2_id", "SELECT CharDetail_Title FROM CharsDetails WHERE CharDetail_id = :id"},
        {"product_fakoiEpafhs_color_id", "SELECT fakoiEpafhs_Color_title FROM ProductsFakoiEpafhs_Color WHERE fakoiEpafhs_Color_id = :id"},
    };
    for (const Lookup &l : lookups) {
        if (column.compare(QLatin1String(l.column), Qt::CaseInsensitive) != 0)
            continue;
        try {
            return m_db.scalar(QString::fromLatin1(l.sql), {{QStringLiteral("id"), id.toLongLong()}}).toString();
        } catch (const DbError &) {
            return QString(); // the list is not in this database yet
        }
    }
    return id.toString();
}

// Gives the text a description template gets for an editor's hint, which must match exactly.
// Nullopt means the hint is unknown, which differs from a known editor that is empty.
std::optional<QString> ProductCard::defaultEditorText(const QString &hint) const
{
    for (const auto &[h, column] : templateEditors()) {
        if (h != hint)
            continue;
        const ProductColumn *c = findProductColumn(column);
        const QVariant v = value(column);
        // An integer column holds an id, so its name is looked up, through the form's lookup if
        // one is set. Other columns give their value as text.
        if (c && c->kind == ColumnKind::Integer)
            return lookupName ? lookupName(column, v) : defaultLookupName(column, v);
        return v.toString();
    }
    return std::nullopt;
}

// Builds the title by one of three routes: the lens rules, the optical rules for programs 2 and 3,
// or the general templates. The first two depend on the category, so without one the title stays
// as it is.
void ProductCard::buildDescription()
{
    if (m_state == RowState::None)
        return;
    if (m_lens) {
        const QVariant category = value(QStringLiteral("product_productcategory_id"));
        if (category.isNull() || category.toString().isEmpty())
            return;
        // No text means the lens rules could not make a title: the old one is kept and the user is
        // told why. The optical route below keeps the old title without a message.
        if (const std::optional<QString> text = ProductDescriptions::lens(category.toInt(), [this](const QString &c) { return value(c); }))
            setValue(QStringLiteral("product_title"), *text);
        else
            show(noAttributesMessage(), {}, QStringLiteral("Attention"), caption());
        return;
    }
    if (m_session.programId == 2 || m_session.programId == 3) {
        const QVariant category = value(QStringLiteral("product_productcategory_id"));
        if (category.isNull() || category.toString().isEmpty())
            return;
        const QString colour = lookupName ? lookupName(QStringLiteral("product_fakoiEpafhs_color_id"), value(QStringLiteral("product_fakoiEpafhs_color_id")))
                                          : defaultLookupName(QStringLiteral("product_fakoiEpafhs_color_id"), value(QStringLiteral("product_fakoiEpafhs_color_id")));
        const std::optional<QString> text =
            ProductDescriptions::optical(category.toInt(), [this](const QString &c) { return value(c); }, colour);
        if (text)
            setValue(QStringLiteral("product_title"), *text);
        return;
    }
    // The form may supply its own reader of editor texts; without one, the texts come from the
    // card's values.
    const auto text = editorText ? editorText : [this](const QString &h) { return defaultEditorText(h); };
    setValue(QStringLiteral("product_title"), ProductDescriptions::general(m_templates1, text));
}

void ProductCard::buildAlternativeDescription()
{
    if (m_state == RowState::None)
        return;
    // On a lens card only ophthalmic and contact lenses get an alternative description; other
    // categories keep what is there.
    if (m_lens && value(QStringLiteral("product_productcategory_id")).toInt() != ProductDescriptions::OphthalmicLenses
        && value(QStringLiteral("product_productcategory_id")).toInt() != ProductDescriptions::ContactLenses)
        return;
    if (m_lens || m_session.programId == 2 || m_session.programId == 3) {
        const QVariant category = value(QStringLiteral("product_productcategory_id"));
        if (category.isNull() || category.toString().isEmpty())
            return;
        const QString title = lookupName ? lookupName(QStringLiteral("product_productcategory_id"), category)
                                         : defaultLookupName(QStringLiteral("product_productcategory_id"), category);
        // The text is made from the category's name and the current title, so the title has to be
        // up to date before this runs.
        const std::optional<QString> text =
            ProductDescriptions::opticalAlternative(category.toInt(), title, value(QStringLiteral("product_title")).toString());
        if (text)
            setValue(QStringLiteral("product_typos"), *text);
        return;
    }
    const auto text = editorText ? editorText : [this](const QString &h) { return defaultEditorText(h); };
    setValue(QStringLiteral("product_typos"), ProductDescriptions::general(m_templates2, text));
}

// Goes through setValue(), so it does nothing without an open product and marks the card as edited
// only when the two texts differ.
void ProductCard::copyDescription() { setValue(QStringLiteral("product_typos"), value(QStringLiteral("product_title"))); }

} // namespace kovira::products
