/*
 * Edits voucher numbering for one family at a time, with a second grid of per-shop rows, and the
 * per-shop numbering of one transaction. In the first form applyPresets picks the family, fixes
 * the table on it and arranges the columns, after which refresh loads the codes and showShops
 * loads the rows of the focused code. A store writes the codes, then the shop rows, then runs an
 * update procedure and reads everything again. The second form fixes its table on a transaction
 * id. Both return early when asked for the value they already show, so their members start at
 * values that let the first call through.
 */
#include "reference/ui/CountersForms.h"
#include "reference/procedures/VoucherCodesProcedures.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "reference/model/ReferenceLookups.h"
#include "reference/model/ReferenceTables.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;

namespace {

// Fixing a link column on an id limits a per-shop table to the rows of that parent.
const QString CodeLink = QStringLiteral("VoucherCodeShop_VoucherCode_id");
const QString TransactionLink = QStringLiteral("TransactionShop_Transaction_id");

// The codes as the numbering form edits them: what the design form sets is not shown and
// not written; the shortcut, code and description are shown only.
TableSpec countersSpec()
{
    // The design form starts from the same spec. A column added there therefore also appears here,
    // and becomes writable unless it is named in one of the two lists below.
    TableSpec s = voucherCodesSpec();
    const QStringList design{QStringLiteral("VoucherCode_isActive"),
                             QStringLiteral("vouchercode_storageTransaction_id"),
                             QStringLiteral("vouchercode_customerTransaction_id"),
                             QStringLiteral("vouchercode_storageTransaction2transfer_id"),
                             QStringLiteral("vouchercode_storageTransaction2Production_id"),
                             QStringLiteral("VoucherCode_PaymentWay_ID"),
                             QStringLiteral("VoucherCode_Whymove_id"),
                             QStringLiteral("VoucherCode_GiftCert"),
                             QStringLiteral("VoucherCode_KepyoCount"),
                             QStringLiteral("VoucherCode_KepyoValue"),
                             QStringLiteral("VoucherCode_MHFCount"),
                             QStringLiteral("VoucherCode_MHFValue"),
                             QStringLiteral("VoucherCode_MHFNote"),
                             QStringLiteral("VoucherCode_MHFType"),
                             QStringLiteral("VoucherCode_AdhmePayment")};
    const QStringList shownOnly{QStringLiteral("vouchercode_shortcut"), QStringLiteral("vouchercode_code"), QStringLiteral("vouchercode_description")};
    // The write list is rebuilt from nothing; otherwise the columns of the design form would stay
    // in it and be written from here too.
    s.writeColumns.clear();
    for (GridColumn &c : s.columns) {
        if (design.contains(c.field, Qt::CaseInsensitive)) {
            c.visible = false;
            c.readOnly = true;
        } else if (shownOnly.contains(c.field, Qt::CaseInsensitive)) {
            c.readOnly = true;
        } else if (c.field.compare(s.key, Qt::CaseInsensitive) != 0 && c.field.compare(s.companyColumn, Qt::CaseInsensitive) != 0) {
            // Reached only by columns in neither list that are not the key or the company column.
            // Those two keep their display flags from the shared spec but are not written.
            s.writeColumns << c.field;
        }
    }
    return s;
}

QString pageName(int family)
{
    // The default branch serves family 1, because applyPresets has already turned any unlisted
    // number into 1.
    switch (family) {
    case 2: return QStringLiteral("Αγορών");
    case 1089: return QStringLiteral("Γενική Λογιστική");
    case 1282: return QStringLiteral("Φάκελοι Κοστολόγησης");
    default: return QStringLiteral("Πωλήσεων");
    }
}

} // namespace

ReferenceListForm::Texts voucherCodeFormTexts(const QString &formKey, const QString &caption)
{
    // The header text is empty because both forms using these texts hide the header label. The
    // last two texts answer delete results 1 and 2.
    return {formKey, caption, QString(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του τύπου παραστατικών ;"),
            QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."), QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε λόγω ύπαρξης παραστατικών.")};
}

TVouchersCounters_form::TVouchersCounters_form(QWidget *parent) : TVouchersCounters_form(mainDatabase(), currentSession(), parent) {}

TVouchersCounters_form::TVouchersCounters_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, countersSpec(), voucherCodeFormTexts(QStringLiteral("VouchersCounters_form"), QStringLiteral("Αρίθμηση Παραστατικών")),
                        parent),
      m_shops(new ScopedTable(db, Scope::fromSession(session), voucherCodesShopsSpec(), this))
{
    setObjectName(QStringLiteral("VouchersCounters_form"));
    m_header->hide();
    // Codes are created only in the design form.
    m_new->hide();
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("page_lbl"));
    body()->addWidget(m_page);
    m_shopsGrid = new DataGrid(this);
    m_shopsGrid->setObjectName(QStringLiteral("shops_grid"));
    m_shopsGrid->setUserName(session.Username);
    m_shopsGrid->setModel(m_shops->model());
    m_shopLookups = new LookupDelegate(m_shopsGrid->view());
    m_shopsGrid->view()->setItemDelegate(m_shopLookups);
    body()->addWidget(m_shopsGrid, 1);
    m_refresh = new QPushButton(QStringLiteral("Ανανέωση"), this);
    m_refresh->setObjectName(QStringLiteral("refresh_btn"));
    body()->addWidget(m_refresh);
    connect(m_refresh, &QPushButton::clicked, this, &TVouchersCounters_form::refresh);
    // A press on a row and a model reset both end in showShops. Overlapping calls cost no second
    // load, since it returns when the code has not changed.
    connect(m_grid->view(), &QAbstractItemView::pressed, this, [this] { showShops(); });
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, [this] { showShops(); });
    // m_family starts at 0, which no family resolves to, so this first call always goes on to
    // load. Properties set on the form after construction take effect only when applyPresets is
    // called again.
    applyPresets();
}

TVouchersCounters_form::~TVouchersCounters_form() = default;

void TVouchersCounters_form::applyPresets()
{
    // The menu passes the family as VoucherCode_type; CustomerType as the design form reads it.
    int family = 1;
    // VoucherCode_type wins over CustomerType when both are set. A value of 1282 is kept, while 5,
    // or text that toInt reads as 0, falls back to 1.
    if (property("VoucherCode_type").isValid())
        family = property("VoucherCode_type").toInt();
    else if (property("CustomerType").isValid())
        family = property("CustomerType").toInt();
    if (family != 1 && family != 2 && family != 1089 && family != 1282)
        family = 1;
    // A repeated call for the same family stops here, so it does not reload the list over values
    // typed but not yet stored.
    if (family == m_family)
        return;
    m_family = family;
    m_page->setText(pageName(family));
    m_table->setFixed(QStringLiteral("vouchercode_Type"), family);
    const bool perShop = family == 1 || family == 2;
    // Visibility is set in both directions on each change of family, so that a switch brings back
    // what the previous family had hidden. Going from 2 to 1, for example, shows
    // vouchercode_number again and hides VoucherCode_AlwaysUseAutoNumbering.
    m_shopsGrid->setVisible(perShop);
    m_grid->setColumnVisible(QStringLiteral("vouchercode_number"), family != 2);
    m_grid->setColumnVisible(QStringLiteral("VoucherCode_Group4Numbering"), family != 2);
    m_grid->setColumnVisible(QStringLiteral("VoucherCode_CalendarAccount_id"), family == 1089);
    m_grid->setColumnVisible(QStringLiteral("VoucherCode_Type2"), family == 1089);
    m_grid->setColumnVisible(QStringLiteral("VoucherCode_CostFolderVoucherCode_id"), family == 1282);
    m_grid->setColumnVisible(QStringLiteral("VoucherCode_AlwaysUseAutoNumbering"), family == 2);
    refresh();
}

void TVouchersCounters_form::refresh()
{
    reload();
    // The per-shop rows shown are those of the current code; the first one after a reload.
    if (m_grid->focusedRow() < 0 && m_table->rowCount() > 0)
        m_grid->setFocusedRow(0);
    // Forgets the current code so that showShops reads the shop rows again even when the same code
    // is still focused.
    m_shopsCode = -1;
    showShops();
}

void TVouchersCounters_form::showShops()
{
    const int row = m_grid->focusedRow();
    // 0 stands for no code: a family without shop rows, an empty list, or a focused row that lies
    // past the end of the reloaded table.
    const qint64 code = (m_family == 1 || m_family == 2) && row >= 0 && row < m_table->rowCount() ? m_table->id(row) : 0;
    // The same code is read a second time only while the table is not loaded.
    if (code == m_shopsCode && m_shops->isLoaded())
        return;
    m_shopsCode = code;
    m_shops->setFixed(CodeLink, code);
    try {
        m_shops->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    // The base updateButtons switches editing for the main grid only, so the shop grid has to
    // follow the store button here.
    m_shopsGrid->setEditing(m_store->isEnabled());
}

void TVouchersCounters_form::refreshLookups()
{
    // The lists depend on m_family, so applyPresets sets it before refresh. A DbError from here is
    // caught and shown by reload, which makes the call.
    for (const auto &[field, items] : voucherCodeLookups(m_db, m_session.Company_ID, m_family))
        m_lookups->setItems(field, items);
    for (const auto &[field, items] : voucherCodeShopLookups(m_db, m_session.Company_ID))
        m_shopLookups->setItems(field, items);
}

void TTransactionsShops_form::refreshLookups()
{
    for (const auto &[field, items] : transactionShopLookups(m_db, m_session.Company_ID))
        m_lookups->setItems(field, items);
}

void TVouchersCounters_form::afterDelete(int result)
{
    ReferenceListForm::afterDelete(result);
    // A refused delete changes nothing in the list, so the rows and anything typed into them stay
    // on screen.
    if (result == 1)
        refresh();
}

void TVouchersCounters_form::afterStore()
{
    try {
        // By now storeRows has written the codes. The shop rows must be stored before the
        // procedure runs and before refresh, which would replace typed values with stored ones; an
        // error skips the refresh, so the typed shop rows remain.
        m_shops->store();
        // The per-shop rows follow the codes as they are now.
        proc::VoucherCodesShops_Update(m_db, {.User_ID = m_table->scope().userId});
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    refresh();
}

TTransactionsShops_form::TTransactionsShops_form(QWidget *parent) : TTransactionsShops_form(mainDatabase(), currentSession(), parent) {}

TTransactionsShops_form::TTransactionsShops_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, transactionsShopsSpec(),
                        {QStringLiteral("TransactionsShops_form"), QStringLiteral(" Αρίθμηση κίνησης"),
                         QStringLiteral("Αρίθμηση κίνησης για υποκαταστήματα"), QString(), QString()},
                        parent)
{
    setObjectName(QStringLiteral("TransactionsShops_form"));
    // The empty delete question already hides the delete button, so with New hidden as well the
    // list offers only editing of existing rows.
    m_new->hide();
    // The list is opened from the movement-kind editor: it applies no rights of its own.
    m_rights.Security_Store = true;
    m_kind = new QLabel(this);
    m_kind->setObjectName(QStringLiteral("transaction_lbl"));
    body()->addWidget(m_kind);
    // Comes after the store right is set, because the reload it leads to ends in updateButtons,
    // which reads m_rights.
    applyPresets();
}

void TTransactionsShops_form::applyPresets()
{
    const QVariant id = property("Transaction_ID");
    // Without the property the id is 0. As m_transactionId starts at -1, even that 0 counts as a
    // change and the first load takes place.
    setTransaction(id.isValid() ? id.toLongLong() : 0);
}

void TTransactionsShops_form::setTransaction(qint64 transactionId)
{
    if (transactionId == m_transactionId)
        return;
    m_transactionId = transactionId;
    m_kind->clear();
    try {
        // One query both checks that the transaction belongs to the company and fetches the label.
        // Code A1 with description Sale is shown as [A1] - Sale.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT transaction_code, transaction_description FROM Transactions"
                                                " WHERE transaction_id = :t AND Transaction_Company_ID = :c"),
                                 {{QStringLiteral("t"), transactionId}, {QStringLiteral("c"), m_table->scope().companyId}});
        if (q.next())
            m_kind->setText(u'[' + q.value(0).toString() + QStringLiteral("] - ") + q.value(1).toString());
        else
            m_transactionId = transactionId = 0; // a kind of another company lists nothing
        // Releases the result set before the reload below sends further statements to the same
        // database.
        q.finish();
    } catch (const DbError &e) {
        showError(e.message());
    }
    // When the query found no row, both the member and the parameter are 0, so the table link
    // agrees with what transactionId() reports.
    m_table->setFixed(TransactionLink, transactionId);
    reload();
}

KOVIRA_REGISTER_FORM(TVouchersCounters_form);
KOVIRA_REGISTER_FORM(TTransactionsShops_form);

} // namespace kovira
