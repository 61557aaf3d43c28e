#include "optics/ui/InsuranceDocumentsForm.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Settings.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "database/DbError.h"
#include "documents/model/browser/VoucherBrowser.h"
#include "documents/model/browser/VoucherRowsModel.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "optics/procedures/InsuranceClaims.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace optics;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

QPushButton *button(QWidget *parent, QBoxLayout *l, const char *name, const char *text)
{
    auto *b = new QPushButton(u8(text), parent);
    b->setObjectName(QLatin1String(name));
    l->addWidget(b);
    return b;
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

void fill(QComboBox *c, const QList<QPair<QVariant, QString>> &items)
{
    c->clear();
    c->addItem(QString());
    for (const auto &[id, title] : items)
        c->addItem(title, id);
}

QVariant chosen(const QComboBox *c) { return c->currentIndex() > 0 ? c->currentData() : QVariant(); }

QVariant dayParam(QDateEdit *box)
{
    const QDate d = boxDate(box);
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>());
}

GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true, int width = 100)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.width = width;
    c.readOnly = true;
    return c;
}

QList<GridColumn> resultColumns()
{
    return {col("ExistsInDhs", "DHS", ColumnType::Bool, true, 40),
            col("Voucher_id", "Voucher_id", ColumnType::Integer, false),
            col("Voucher_StaticID", "StaticID", ColumnType::Integer, true, 70),
            col("Insurance_ID", "Insurance_ID", ColumnType::Integer, false),
            col("Insurance_Title", "Ασφαλιστική", ColumnType::Text, true, 140),
            col("Voucher_Date", "Ημερομηνία", ColumnType::Date, true, 80),
            col("InsurancePolicy_Company", "Εταιρεία Πολιτικής", ColumnType::Text, true, 130),
            col("Voucher_Customer_name", "Όνομα Πελάτη", ColumnType::Text, true, 160),
            col("VoucherAdd_MemberShipNo", "Αρ. Μέλους"),
            col("InsurancePolicy_Number", "Αριθμός Πολιτικής"),
            col("InsuranceBranchCode_Code", "Κωδικός Καταστήματος"),
            col("Voucher_Number", "Αρ. Παραστατικού", ColumnType::Integer, true, 80),
            col("Parastatiko", "Παραστατικό"),
            col("Sxetiko", "Σχετικό"),
            col("Reference", "Αναφορά"),
            col("VoucherAdd_ApprovalAmount", "Ποσό Έγκρισης", ColumnType::Money),
            col("Voucher_ProductsNetValue", "Τελική Τιμή Παραστατικού", ColumnType::Money),
            col("Voucher_TotalValue", "Voucher_TotalValue", ColumnType::Money, false),
            col("calced5", "calced5", ColumnType::Money, false),
            col("calced7", "calced7", ColumnType::Money, false),
            col("voucher_customer_id", "voucher_customer_id", ColumnType::Integer, false),
            col("Voucher_VoucherState_id", "Voucher_VoucherState_id", ColumnType::Integer, false)};
}

// The staging's fixed values of the installation.
ClaimsProfile installationProfile()
{
    const InstallationSettings s = InstallationSettings::load();
    return ClaimsProfile{s.claimsCompanyCode, s.claimsCountryCode, s.claimsBenType, s.claimsBenHead, s.claimsDiagnosisCode, s.claimsDiagnosisText};
}

void info(const QString &text) { ShowMessageBox(u8("Πληροφορία"), text, QString(), false, false, true, QStringLiteral("Attention")); }
void error(const QString &text) { ShowMessageBox(u8("Σφάλμα"), text, QString(), false, false, true, QStringLiteral("Error")); }
bool ask(const QString &text, const QString &small = {})
{
    return ShowMessageBox(u8("Ερώτηση"), text, small, true, true, false, QStringLiteral("Next")) == mrYes;
}

} // namespace

TVouchers_ViewInsurances_Form::TVouchers_ViewInsurances_Form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("Vouchers_ViewInsurances_Form"));
    setWindowTitle(u8(" Παραστατικά Ασφαλειών"));
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    build();
    if (!m_db || !m_session)
        return;
    launch::Prompts prompts;
    prompts.owner = this;
    m_actions = std::make_unique<docs::browser::BrowserActions>(*m_db, *m_session, prompts);
    m_actions->loadUserRules();
    setBoxDate(m_date1, QDate::currentDate());
    setBoxDate(m_date2, QDate::currentDate());
    fill(m_shop, lists::shops(*m_db, m_session->Company_ID, lists::By::Title));
    if (const int i = m_shop->findData(QVariant(m_session->User_Shop_Id.toLongLong())); i > 0)
        m_shop->setCurrentIndex(i);
    fill(m_insurance, docs::browser::insurers(*m_db));
    fill(m_state, docs::browser::states(*m_db));
    applyPresets();
}

TVouchers_ViewInsurances_Form::~TVouchers_ViewInsurances_Form() = default;

void TVouchers_ViewInsurances_Form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_excel = button(this, bar, "Excel_btn", "Εξαγωγή Πίνακα σε Excel");
    bar->addStretch();
    root->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("Filtra_tab"));
    auto *results = new QWidget;
    results->setObjectName(QStringLiteral("results_tab"));
    auto *claims = new QWidget;
    claims->setObjectName(QStringLiteral("DHS_tab"));
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("DHS_Details_tab"));
    m_pages->addTab(filters, u8("Φίλτρα"));
    m_pages->addTab(results, u8("Αποτελέσματα"));
    m_pages->addTab(claims, u8("DHS_tab"));
    m_pages->addTab(details, u8("DHS_Details_tab"));
    root->addWidget(m_pages, 1);

    // ---- filters
    auto *fl = new QHBoxLayout(filters);
    auto *left = new QVBoxLayout;
    auto *criteria = new QGroupBox(u8(" Κριτήρια Αναζήτησης "), filters);
    auto *cf = new QFormLayout(criteria);
    m_insurance = combo(criteria, "Insurance_Edit");
    cf->addRow(u8("Επιλογή Ασφάλειας :"), m_insurance);
    m_voucherCode = combo(criteria, "voucherCode");
    cf->addRow(u8("Επιλογή Παραστατικού :"), m_voucherCode);
    m_state = combo(criteria, "State");
    cf->addRow(u8("Κατάσταση Παρ. :"), m_state);
    left->addWidget(criteria);
    auto *range = new QGroupBox(u8(" Εύρος  "), filters);
    auto *rl = new QHBoxLayout(range);
    m_date1 = newDateBox(range, QStringLiteral("Date1"));
    m_date2 = newDateBox(range, QStringLiteral("Date2"));
    rl->addWidget(new QLabel(u8("Ημερομηνία : "), range));
    rl->addWidget(m_date1);
    rl->addWidget(new QLabel(u8("έως"), range));
    rl->addWidget(m_date2);
    rl->addStretch();
    left->addWidget(range);
    auto *shops = new QGroupBox(u8(" Χώροι Αποθήκευσης "), filters);
    auto *sf = new QFormLayout(shops);
    m_shop = combo(shops, "shops_lkp");
    sf->addRow(u8("Αποθηκευτικός Χώρος :"), m_shop);
    left->addWidget(shops);
    auto *batch = new QGroupBox(u8(" Batch "), filters);
    auto *bf = new QFormLayout(batch);
    m_batch = new QLineEdit(batch);
    m_batch->setObjectName(QStringLiteral("BatchNo"));
    m_batch->setMaxLength(20);
    bf->addRow(u8("Batch No : "), m_batch);
    left->addWidget(batch);
    left->addStretch();
    fl->addLayout(left, 3);
    auto *typesBox = new QGroupBox(u8(" Επιλογή Παραστατικών"), filters);
    auto *tl = new QVBoxLayout(typesBox);
    m_typesList = new QListWidget(typesBox);
    m_typesList->setObjectName(QStringLiteral("VoucherCodes_list"));
    tl->addWidget(m_typesList);
    auto *tb = new QHBoxLayout;
    QPushButton *all = button(typesBox, tb, "selectAll", "Επιλογή Όλων");
    QPushButton *none = button(typesBox, tb, "DeSelectAll", "Αναίρεση Όλων");
    tl->addLayout(tb);
    fl->addWidget(typesBox, 2);

    // ---- results
    auto *resl = new QVBoxLayout(results);
    m_model = new GridTableModel(resultColumns(), this);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(QStringLiteral("InsurancesVouchers_grid"));
    m_grid->setModel(m_model);
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    resl->addWidget(m_grid, 1);
    m_count = new QLabel(results);
    m_count->setObjectName(QStringLiteral("Results_lbl"));
    resl->addWidget(m_count);

    // ---- claims
    auto *cl = new QVBoxLayout(claims);
    auto *cb = new QHBoxLayout;
    QPushButton *refreshClaimsBtn = button(claims, cb, "Refresh_DHS", "Ανανέωση");
    QPushButton *storeClaims = button(claims, cb, "store_btn", "Αποθήκευση");
    cb->addStretch();
    cl->addLayout(cb);
    m_claims.list = 0;
    m_claims.model = new GridTableModel({}, this);
    m_claims.grid = new DataGrid(claims);
    m_claims.grid->setObjectName(QStringLiteral("DHSClaims_grid"));
    m_claims.grid->setModel(m_claims.model);
    m_claims.grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    cl->addWidget(m_claims.grid, 1);
    m_claimsCount = new QLabel(claims);
    m_claimsCount->setObjectName(QStringLiteral("DHSClaims_lbl"));
    cl->addWidget(m_claimsCount);

    // ---- claim details
    auto *dl = new QVBoxLayout(details);
    auto *db = new QHBoxLayout;
    QPushButton *refreshDetailsBtn = button(details, db, "RefreshDHSDetailsTables", "Ανανέωση");
    QPushButton *storeDetails = button(details, db, "cxButton2", "Αποθήκευση");
    db->addStretch();
    dl->addLayout(db);
    const char *titles[] = {"Service Details", "Item Details", "Diagnosis Details", "Optical Vital Signs"};
    for (int i = 1; i <= 4; ++i) {
        dl->addWidget(new QLabel(QString::fromLatin1(titles[i - 1]), details));
        ClaimGrid g;
        g.list = i;
        g.model = new GridTableModel({}, this);
        g.grid = new DataGrid(details);
        g.grid->setObjectName(QStringLiteral("DHSDetails%1_grid").arg(i));
        g.grid->setModel(g.model);
        dl->addWidget(g.grid, 1);
        m_details << g;
    }

    auto *buttons = new QHBoxLayout;
    QPushButton *clear = button(this, buttons, "new", "Καθαρισμός πεδίων");
    QPushButton *refresh = button(this, buttons, "refresh_btn", "Αναζήτηση");
    QPushButton *hidden = button(this, buttons, "Hidden_Refresh_btn", "");
    hidden->setVisible(false);
    buttons->addStretch();
    QPushButton *close = button(this, buttons, "close_btn", "Κλείσιμο");
    root->addLayout(buttons);

    m_pages->setTabEnabled(1, false);
    setExportEnabled(false);

    // The second date never before the first, whichever changed.
    connect(m_date1, &QDateEdit::dateChanged, this, [this] {
        QDate a = boxDate(m_date1), b = boxDate(m_date2);
        docs::browser::keepDatePair(a, b, true);
        const QSignalBlocker x(m_date2);
        setBoxDate(m_date2, b);
    });
    connect(m_date2, &QDateEdit::dateChanged, this, [this] {
        QDate a = boxDate(m_date1), b = boxDate(m_date2);
        docs::browser::keepDatePair(a, b, false);
        const QSignalBlocker x(m_date1);
        setBoxDate(m_date1, a);
    });
    connect(refresh, &QPushButton::clicked, this, &TVouchers_ViewInsurances_Form::search);
    connect(hidden, &QPushButton::clicked, this, &TVouchers_ViewInsurances_Form::search);
    connect(clear, &QPushButton::clicked, this, &TVouchers_ViewInsurances_Form::clearFilters);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_typesList, &QListWidget::itemChanged, this, [this] { VoucherCodes_listClickCheck(); });
    auto checkAll = [this](Qt::CheckState state) {
        {
            const QSignalBlocker block(m_typesList);
            for (int i = 0; i < m_typesList->count(); ++i)
                m_typesList->item(i)->setCheckState(state);
        }
        VoucherCodes_listClickCheck();
    };
    connect(all, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Unchecked); });
    connect(m_excel, &QPushButton::clicked, this, [this] {
        if (m_pages->currentIndex() == 1)
            ExportGridToExcel(m_grid);
        else if (m_pages->currentIndex() == 2)
            ExportGridToExcel(m_claims.grid);
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            setExportEnabled(false);
        else if (index == 2)
            setExportEnabled(m_claims.model->rowCount() > 0);
        else if (index == 1)
            setExportEnabled(m_model->rowCount() > 0);
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this,
            [this] { openDocument(focusedRecord().value(QStringLiteral("Voucher_id")).toLongLong(), false); });
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = resultsMenu()) {
            menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        }
    });
    connect(refreshClaimsBtn, &QPushButton::clicked, this, &TVouchers_ViewInsurances_Form::refreshClaims);
    connect(storeClaims, &QPushButton::clicked, this, &TVouchers_ViewInsurances_Form::storeClaimEdits);
    connect(refreshDetailsBtn, &QPushButton::clicked, this, &TVouchers_ViewInsurances_Form::refreshDetails);
    connect(storeDetails, &QPushButton::clicked, this, &TVouchers_ViewInsurances_Form::storeDetailEdits);
    connect(m_claims.grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        m_pages->setCurrentIndex(3);
        refreshDetails();
    });
    disconnect(m_claims.grid->view(), &QWidget::customContextMenuRequested, m_claims.grid, nullptr);
    connect(m_claims.grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (focusedClaim() <= 0)
            return;
        QMenu menu(this);
        QAction *show = menu.addAction(u8("Προβολή Παραστατικού (DHS)"));
        show->setObjectName(QStringLiteral("ShowDhsVoucher_btn"));
        QAction *remove = menu.addAction(u8("Διαγραφή DHS Voucher"));
        remove->setObjectName(QStringLiteral("DeleteDhsVoucher_btn"));
        QAction *picked = menu.exec(m_claims.grid->view()->viewport()->mapToGlobal(pos));
        if (picked == show && m_db && m_session) {
            const qint64 id = m_db->scalar(QStringLiteral("SELECT MAX(Voucher_id) FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_myMode <> 1"
                                                          " AND Voucher_Company_ID = :c"),
                                           {{QStringLiteral("s"), focusedClaim()}, {QStringLiteral("c"), m_session->Company_ID}})
                                  .toLongLong();
            openDocument(id, false);
        } else if (picked == remove) {
            deleteFocusedClaim();
        }
    });
    // The edits of a claims list wait for its "Αποθήκευση".
    auto track = [this](ClaimGrid *g) {
        connect(g->model, &GridDataModel::cellEdited, this, [g](int row, const QString &field, const QVariant &value) {
            g->pending[row].insert(field, value);
        });
    };
    track(&m_claims);
    for (ClaimGrid &g : m_details)
        track(&g);
}

void TVouchers_ViewInsurances_Form::setExportEnabled(bool on) { m_excel->setEnabled(on); }

void TVouchers_ViewInsurances_Form::applyPresets()
{
    if (!m_db || !m_session)
        return;
    m_types = docs::browser::sideTypes(*m_db, m_session->Company_ID, m_session->User_ID, 1);
    m_voucherCode->clear();
    m_voucherCode->addItem(QString());
    for (const auto &[id, description] : m_types)
        m_voucherCode->addItem(description, id);
    const QSignalBlocker block(m_typesList);
    m_typesList->clear();
    for (const auto &t : m_types) {
        auto *item = new QListWidgetItem(t.second, m_typesList);
        item->setData(Qt::UserRole, t.first);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    VoucherCodes_listClickCheck();
}

void TVouchers_ViewInsurances_Form::VoucherCodes_listClickCheck()
{
    QStringList checked;
    for (int i = 0; i < m_typesList->count(); ++i)
        if (m_typesList->item(i)->checkState() == Qt::Checked)
            checked << m_typesList->item(i)->text();
    VoucherCodes_String = docs::browser::voucherCodesString(checked, m_types);
}

void TVouchers_ViewInsurances_Form::clearFilters()
{
    if (!m_session || !m_session->CannotChangeDate) {
        const QSignalBlocker a(m_date1), b(m_date2);
        setBoxDate(m_date1, {});
        setBoxDate(m_date2, {});
    }
    for (QComboBox *c : {m_insurance, m_voucherCode, m_state})
        c->setCurrentIndex(0);
}

void TVouchers_ViewInsurances_Form::search()
{
    if (!m_db || !m_session)
        return;
    auto idOrNull = [](const QComboBox *c) {
        const QVariant v = chosen(c);
        return v.isValid() && !v.isNull() ? QVariant(v.toLongLong()) : QVariant(QMetaType::fromType<qint64>());
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_rows = m_db->call(QStringLiteral("Vouchers_ViewInsurances"), {{QStringLiteral("@User_id"), m_session->User_ID},
                                                                       {QStringLiteral("@Company_id"), m_session->Company_ID},
                                                                       {QStringLiteral("@VoucherCode_id"), idOrNull(m_voucherCode)},
                                                                       {QStringLiteral("@VoucherCodes_String"), VoucherCodes_String.trimmed()},
                                                                       {QStringLiteral("@Date1"), dayParam(m_date1)},
                                                                       {QStringLiteral("@Date2"), dayParam(m_date2)},
                                                                       {QStringLiteral("@Shop_ID"), idOrNull(m_shop)},
                                                                       {QStringLiteral("@Insurance_ID"), idOrNull(m_insurance)},
                                                                       {QStringLiteral("@VoucherState_ID"), idOrNull(m_state)}})
                     .resultSet();
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        error(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    m_model->loadResult(m_rows);
    if (m_rows.rowCount() == 0) {
        info(u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        return;
    }
    m_pages->setTabEnabled(1, true);
    m_pages->setCurrentIndex(1);
    setExportEnabled(true);
    m_count->setText(u8(" Αποτελέσματα :  ") + QString::number(m_rows.rowCount()));
}

QVariantMap TVouchers_ViewInsurances_Form::focusedRecord() const
{
    QVariantMap r;
    const int row = m_grid->focusedRow();
    if (row < 0 || row >= m_rows.rowCount())
        return r;
    for (int i = 0; i < m_rows.columns.size(); ++i)
        r.insert(m_rows.columns.at(i), m_rows.rows.at(row).at(i));
    return r;
}

void TVouchers_ViewInsurances_Form::openDocument(qint64 voucherId, bool edit)
{
    if (!m_actions || voucherId <= 0)
        return;
    const docs::browser::Row row = docs::browser::rowFromRecord({{QStringLiteral("voucher_id"), voucherId}});
    const bool again = edit ? m_actions->edit(row, 1, this) : m_actions->view(row, 1, this);
    if (again)
        search();
}

QMenu *TVouchers_ViewInsurances_Form::resultsMenu()
{
    if (m_grid->focusedRow() < 0)
        return nullptr;
    const QVariantMap r = focusedRecord();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto entry = [&](const char *name, const char *text, auto &&action) {
        QAction *a = menu->addAction(u8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, action);
    };
    const qint64 voucher = r.value(QStringLiteral("Voucher_id")).toLongLong();
    entry("ShowVoucher_btn", "Προβολή Παραστατικού", [this, voucher] { openDocument(voucher, false); });
    entry("EditVoucher_btn", "Επεξεργασία Παραστατικού", [this, voucher] { openDocument(voucher, true); });
    entry("Edit_VoucherAdds", "Επιπλέον / Ασφαλιστικές", [this, r] {
        docs::SharedOpeners *o = docs::SharedOpeners::instance();
        if (!o)
            return;
        const auto result = o->ShowVoucherAdds(10, r.value(QStringLiteral("Voucher_id")).toLongLong(),
                                               r.value(QStringLiteral("Voucher_VoucherState_id")).toLongLong(),
                                               r.value(QStringLiteral("Voucher_StaticID")).toLongLong(),
                                               r.value(QStringLiteral("voucher_customer_id")).toLongLong(),
                                               Money::fromVariant(r.value(QStringLiteral("Voucher_TotalValue"))),
                                               r.value(QStringLiteral("Parastatiko")).toString(),
                                               r.value(QStringLiteral("Voucher_Customer_name")).toString());
        if (result.modalResult == 1)
            search();
    });
    entry("DHS_Connection", "DHS Connection", [this] { stageSelected(); });
    return menu;
}

void TVouchers_ViewInsurances_Form::stageSelected()
{
    if (!m_db || !m_session)
        return;
    if (!boxDate(m_date1).isValid() || !boxDate(m_date2).isValid() || m_batch->text().trimmed().isEmpty()) {
        info(u8("Η εισαγωγή δεν μπορεί να προχωρήσει με κενές ημερομηνίες ή Batch Number στα φίλτρα."));
        return;
    }
    const ClaimsProfile profile = installationProfile();
    if (const QString missing = profile.missing(); !missing.isEmpty()) {
        error(missing);
        return;
    }
    QStringList ids;
    const int idColumn = m_rows.column(QStringLiteral("Voucher_StaticID"));
    for (int row : m_grid->selectedRows())
        if (row >= 0 && row < m_rows.rowCount())
            ids << QString::number(m_rows.rows.at(row).at(idColumn).toLongLong());
    if (ids.isEmpty())
        return;
    if (!ask(ids.size() == 1 ? u8("Το επιλεγμένο παραστατικό θα εισαχθεί. Συνέχεια ;") : u8("Τα επιλεγμένα παραστατικά θα εισαχθούν. Συνέχεια ;")))
        return;
    try {
        // Claims already staged are replaced, corrections and all: the user says so first.
        const ResultSet staged = m_db->call(QStringLiteral("DHS_SelectClaims"), {{QStringLiteral("@User_id"), m_session->User_ID},
                                                                                 {QStringLiteral("@Voucher_StaticIDs"), ids.join(u',')}})
                                     .resultSet();
        if (staged.rowCount() > 0) {
            QStringList names;
            for (int i = 0; i < staged.rowCount(); ++i)
                names << staged.value(i, QStringLiteral("InvoiceNumber")).toString() + QStringLiteral(" (StaticID ")
                             + staged.value(i, QStringLiteral("ProIdclaim")).toString() + u')';
            if (!ask(u8("Τα παρακάτω παραστατικά έχουν ήδη εισαχθεί. Οι απαιτήσεις τους και οι διορθώσεις τους θα αντικατασταθούν. Συνέχεια ;"),
                     names.join(u'\n')))
                return;
        }
        FormFrame::ShowLoadingPanel(this, u8("Transfering Vouchers to DHS Tables : ") + QStringLiteral("0 / %1").arg(ids.size()));
        const ResultSet result = m_db->call(QStringLiteral("DHS_StageBatch"), {{QStringLiteral("@User_id"), m_session->User_ID},
                                                                               {QStringLiteral("@Voucher_StaticIDs"), ids.join(u',')},
                                                                               {QStringLiteral("@BatchNo"), m_batch->text().trimmed()},
                                                                               {QStringLiteral("@BatchStartDate"), dayParam(m_date1)},
                                                                               {QStringLiteral("@BatchEndDate"), dayParam(m_date2)},
                                                                               {QStringLiteral("@CompanyCode"), profile.companyCode},
                                                                               {QStringLiteral("@CountryCode"), profile.countryCode},
                                                                               {QStringLiteral("@BenType"), profile.benType},
                                                                               {QStringLiteral("@BenHead"), profile.benHead},
                                                                               {QStringLiteral("@DiagnosisCode"), profile.diagnosisCode},
                                                                               {QStringLiteral("@DiagnosisDesc"), profile.diagnosisText}})
                                     .resultSet();
        FormFrame::HideLoadingPanel(this);
        int done = 0;
        QStringList skipped;
        for (int i = 0; i < result.rowCount(); ++i) {
            const int code = result.value(i, QStringLiteral("Result")).toInt();
            const QString doc = result.value(i, QStringLiteral("Parastatiko")).toString();
            const QString id = result.value(i, QStringLiteral("Voucher_StaticID")).toString();
            if (code == ClaimStaged)
                ++done;
            else if (code == ClaimNoApproval)
                skipped << u8("%1 (StaticID %2): χωρίς ποσό έγκρισης").arg(doc, id);
            else
                skipped << u8("StaticID %1: δεν είναι παραστατικό της εταιρείας σας").arg(id);
        }
        ShowMessageBox(u8("Πληροφορία"), u8("Εισήχθησαν %1 από %2 παραστατικά.").arg(done).arg(result.rowCount()),
                       skipped.isEmpty() ? QString() : u8("Δεν εισήχθησαν:\n") + skipped.join(u'\n'), false, false, true, QStringLiteral("Done"));
    } catch (const DbError &e) {
        FormFrame::HideLoadingPanel(this);
        error(e.message());
        return;
    }
    m_pages->setCurrentIndex(2);
    refreshClaims();
}

void TVouchers_ViewInsurances_Form::fillClaimGrid(ClaimGrid &g, const ResultSet &rows)
{
    g.rows = rows;
    g.pending.clear();
    const ClaimList *spec = claimList(g.list);
    QList<GridColumn> columns;
    for (const QString &c : rows.columns) {
        GridColumn column(c, c);
        for (const QString &locked : spec ? spec->readOnly : QStringList())
            column.readOnly = column.readOnly || locked.compare(c, Qt::CaseInsensitive) == 0;
        if (g.list == 1 && (c.compare(QLatin1String("NetAmount"), Qt::CaseInsensitive) == 0 || c.compare(QLatin1String("CoInsurance"), Qt::CaseInsensitive) == 0
                            || c.compare(QLatin1String("CoPay"), Qt::CaseInsensitive) == 0)) {
            column.type = ColumnType::Money;
            column.summary = SummaryKind::Sum;
        }
        columns << column;
    }
    auto *model = new GridTableModel(columns, this);
    model->setEditingEnabled(true);
    model->loadResult(rows);
    connect(model, &GridDataModel::cellEdited, this, [&g](int row, const QString &field, const QVariant &value) { g.pending[row].insert(field, value); });
    g.grid->setModel(model);
    g.grid->setEditing(true);
    if (g.model)
        g.model->deleteLater();
    g.model = model;
}

void TVouchers_ViewInsurances_Form::refreshClaims()
{
    if (!m_db || !m_session)
        return;
    try {
        const ResultSet rows = m_db->call(QStringLiteral("DHS_SelectClaims"), {{QStringLiteral("@User_id"), m_session->User_ID},
                                                                              {QStringLiteral("@Date1"), dayParam(m_date1)},
                                                                              {QStringLiteral("@Date2"), dayParam(m_date2)}})
                                   .resultSet();
        fillClaimGrid(m_claims, rows);
        m_claimsCount->setText(u8(" Απαιτήσεις :  ") + QString::number(rows.rowCount()));
        setExportEnabled(m_pages->currentIndex() == 2 && rows.rowCount() > 0);
    } catch (const DbError &e) {
        error(e.message());
    }
}

qint64 TVouchers_ViewInsurances_Form::focusedClaim() const
{
    const int row = m_claims.grid->focusedRow();
    const int column = m_claims.rows.column(QStringLiteral("ProIdclaim"));
    if (row < 0 || row >= m_claims.rows.rowCount() || column < 0)
        return 0;
    return m_claims.rows.rows.at(row).at(column).toLongLong();
}

void TVouchers_ViewInsurances_Form::refreshDetails()
{
    if (!m_db || !m_session)
        return;
    m_detailsClaim = focusedClaim();
    try {
        for (ClaimGrid &g : m_details) {
            ResultSet rows;
            if (m_detailsClaim > 0)
                rows = m_db->call(QStringLiteral("DHS_SelectClaimDetails"), {{QStringLiteral("@User_id"), m_session->User_ID},
                                                                             {QStringLiteral("@Voucher_StaticID"), m_detailsClaim},
                                                                             {QStringLiteral("@List"), g.list}})
                           .resultSet();
            fillClaimGrid(g, rows);
        }
    } catch (const DbError &e) {
        error(e.message());
    }
}

bool TVouchers_ViewInsurances_Form::storeEdits(ClaimGrid &g, qint64 claim)
{
    const ClaimList *spec = claimList(g.list);
    if (!spec)
        return false;
    const int keyColumn = g.rows.column(spec->key);
    const int claimColumn = g.rows.column(g.list == 0 ? QStringLiteral("ProIdclaim") : QStringLiteral("ProIdClaim"));
    for (auto it = g.pending.constBegin(); it != g.pending.constEnd(); ++it) {
        if (it.key() < 0 || it.key() >= g.rows.rowCount())
            continue;
        const QVariantList &row = g.rows.rows.at(it.key());
        const qint64 rowClaim = claim > 0 ? claim : row.at(claimColumn).toLongLong();
        m_db->call(QStringLiteral("DHS_CorrectClaim"), {{QStringLiteral("@User_id"), m_session->User_ID},
                                                        {QStringLiteral("@Voucher_StaticID"), rowClaim},
                                                        {QStringLiteral("@List"), g.list},
                                                        {QStringLiteral("@Row_id"), keyColumn >= 0 ? row.at(keyColumn).toLongLong() : 0},
                                                        {QStringLiteral("@Values"), it.value()}});
    }
    const bool any = !g.pending.isEmpty();
    g.pending.clear();
    return any;
}

void TVouchers_ViewInsurances_Form::storeClaimEdits()
{
    if (!m_db || !m_session)
        return;
    try {
        storeEdits(m_claims, 0);
    } catch (const DbError &e) {
        error(e.message());
    }
    refreshClaims();
}

void TVouchers_ViewInsurances_Form::storeDetailEdits()
{
    if (!m_db || !m_session || m_detailsClaim <= 0)
        return;
    try {
        for (ClaimGrid &g : m_details)
            storeEdits(g, m_detailsClaim);
    } catch (const DbError &e) {
        error(e.message());
    }
    const qint64 claim = m_detailsClaim;
    for (int i = 0; i < m_claims.rows.rowCount(); ++i)
        if (m_claims.rows.value(i, QStringLiteral("ProIdclaim")).toLongLong() == claim)
            m_claims.grid->setFocusedRow(i);
    refreshDetails();
}

void TVouchers_ViewInsurances_Form::deleteFocusedClaim()
{
    const qint64 claim = focusedClaim();
    if (!m_db || !m_session || claim <= 0)
        return;
    if (!ask(QStringLiteral("Delete selected DHS Voucher ?")))
        return;
    try {
        m_db->call(QStringLiteral("DHS_DeleteOneVoucher"), {{QStringLiteral("@User_id"), m_session->User_ID}, {QStringLiteral("@Voucher_StaticID"), claim}});
    } catch (const DbError &e) {
        error(e.message());
    }
    refreshClaims();
}

KOVIRA_REGISTER_FORM(TVouchers_ViewInsurances_Form);

} // namespace kovira
