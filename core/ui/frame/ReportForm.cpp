#include "core/ui/frame/ReportForm.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
const QDate kEmptyDate = emptyBoxDate();

QDateEdit *dateEdit(const QString &name, QWidget *parent) { return newDateBox(parent, name); }
} // namespace

ReportForm::ReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_texts(std::move(texts)), m_results(std::move(columns))
{
    setObjectName(m_texts.objectName);
    setProperty("formClass", m_texts.formClass);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_texts.caption);
    tell = [this](const QString &t) { ShowMessageBox(windowTitle(), t, QString(), false, false, true, QStringLiteral("Attention")); };
    pickProduct = [this](const QString &text) { return MainLookups(m_db, m_session).VoucherDetailsDialog(text); };

    auto *root = new QVBoxLayout(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    m_excel = m_toolbar->addAction(u8("Εξαγωγή Πίνακα σε Excel"));
    m_excel->setObjectName(QStringLiteral("Excel_btn"));
    m_print = m_toolbar->addAction(u8("Εκτύπωση αποτελεσμάτων"));
    m_print->setObjectName(QStringLiteral("Print_btn"));
    m_printGrid = m_toolbar->addAction(u8("Εκτύπωση Αποτελεσμάτων"));
    m_printGrid->setObjectName(QStringLiteral("PrintGrid_btn"));
    QAction *close = m_toolbar->addAction(u8("Κλείσιμο"));
    close->setObjectName(QStringLiteral("dxBarButton3"));
    m_customise = m_toolbar->addAction(u8("Διαμόρφωση"));
    m_customise->setObjectName(QStringLiteral("Customise_btn"));
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    root->addWidget(m_toolbar);

    auto *header = new QHBoxLayout;
    auto *group = new QLabel(m_texts.groupTitle, this);
    group->setObjectName(QStringLiteral("GroupTitle_lbl"));
    auto *title = new QLabel(m_texts.reportTitle, this);
    title->setObjectName(QStringLiteral("ReportTitle_lbl"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    header->addWidget(group);
    header->addStretch();
    header->addWidget(title);
    root->addLayout(header);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_filterTab = new QWidget(m_pages);
    m_filterTab->setObjectName(QStringLiteral("Filtra_tab"));
    m_filters = new QFormLayout(m_filterTab);
    m_pages->addTab(m_filterTab, u8("Φίλτρα"));
    m_resultsTab = new QWidget(m_pages);
    m_resultsTab->setObjectName(QStringLiteral("results_tab"));
    auto *resultsLayout = new QVBoxLayout(m_resultsTab);
    m_grid = new DataGrid(m_resultsTab);
    m_grid->setObjectName(QStringLiteral("results_grid"));
    m_grid->setModel(&m_results);
    m_grid->setUserName(m_session.Username);
    resultsLayout->addWidget(m_grid, 1);
    m_count = new QLabel(m_resultsTab);
    m_count->setObjectName(QStringLiteral("RowCount_lbl"));
    resultsLayout->addWidget(m_count);
    m_pages->addTab(m_resultsTab, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);

    auto *bottom = new QHBoxLayout;
    m_refresh = new QPushButton(u8("Προβολή"), this);
    m_refresh->setObjectName(QStringLiteral("refresh_btn"));
    m_refresh->setToolTip(u8("Προβολή"));
    m_new = new QPushButton(u8("Καθαρισμός Κριτηρίων"), this);
    m_new->setObjectName(QStringLiteral("new"));
    m_new->setToolTip(u8("Καθαρισμός πεδίων"));
    m_close = new QPushButton(u8("Κλείσιμο"), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(m_refresh);
    bottom->addWidget(m_new);
    bottom->addStretch();
    bottom->addWidget(m_close);
    root->addLayout(bottom);

    connect(m_refresh, &QPushButton::clicked, this, &ReportForm::refresh_btnClick);
    connect(m_new, &QPushButton::clicked, this, &ReportForm::newClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(close, &QAction::triggered, m_close, &QPushButton::click);
    connect(m_excel, &QAction::triggered, this, [this] { ExportGridToExcel(m_grid); });
    connect(m_printGrid, &QAction::triggered, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(m_customise, &QAction::triggered, this, [this] { ShowColumnCustomization(m_grid); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // Back on the filters, the results wait for the next run.
        if (m_pages->widget(index) == m_filterTab)
            setResultsEnabled(false);
    });
    setResultsEnabled(false);
}

ReportForm::~ReportForm()
{
    // A run still finishing keeps its connection until its thread ends.
    if (m_run)
        m_run->wait();
    delete m_grid;
}

void ReportForm::setResultsEnabled(bool on)
{
    m_pages->setTabEnabled(m_pages->indexOf(m_resultsTab), on);
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(on);
}

void ReportForm::addPeriod()
{
    auto *row = new QHBoxLayout;
    m_date1 = dateEdit(QStringLiteral("date1"), m_filterTab);
    m_date2 = dateEdit(QStringLiteral("date2"), m_filterTab);
    row->addWidget(m_date1);
    row->addWidget(new QLabel(u8("έως"), m_filterTab));
    row->addWidget(m_date2);
    row->addStretch();
    m_filters->addRow(u8("Ημερομηνία :"), row);
    connect(m_date1, &QDateEdit::dateChanged, this, [this] {
        if (m_filling)
            return;
        QDate end = endDate();
        report::startChanged(startDate(), end);
        if (end != endDate())
            setEndDate(end);
    });
    connect(m_date2, &QDateEdit::dateChanged, this, [this] {
        if (m_filling)
            return;
        QDate start = startDate();
        report::endChanged(start, endDate());
        if (start != startDate())
            setStartDate(start);
    });
    // An empty edit starts from today when entered, so a date can be typed over it.
    for (QDateEdit *e : {m_date1, m_date2})
        e->installEventFilter(this);
    if (m_session.CannotChangeDate) {
        setStartDate(QDate::currentDate());
        setEndDate(QDate::currentDate());
        m_date1->setEnabled(false);
        m_date2->setEnabled(false);
    }
}

bool ReportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_date1 || watched == m_date2)) {
        auto *e = static_cast<QDateEdit *>(watched);
        if (e->date() == kEmptyDate)
            e->setDate(QDate::currentDate());
    }
    return ModuleForm::eventFilter(watched, event);
}

QDate ReportForm::startDate() const { return m_date1 && m_date1->date() != kEmptyDate ? m_date1->date() : QDate(); }
QDate ReportForm::endDate() const { return m_date2 && m_date2->date() != kEmptyDate ? m_date2->date() : QDate(); }
void ReportForm::setStartDate(const QDate &d)
{
    if (m_date1)
        m_date1->setDate(d.isValid() ? d : kEmptyDate);
}
void ReportForm::setEndDate(const QDate &d)
{
    if (m_date2)
        m_date2->setDate(d.isValid() ? d : kEmptyDate);
}

void ReportForm::addJournal(const QString &table, const QString &stem)
{
    m_journal = new QComboBox(m_filterTab);
    m_journal->setObjectName(QStringLiteral("Calendar"));
    m_journal->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::journals(m_db, m_session.Company_ID, table, stem))
        m_journal->addItem(title, id);
    m_filters->addRow(u8("Επιλογή Κινήσεων από ημερολόγιο :"), m_journal);
    connect(m_journal, &QComboBox::activated, m_refresh, qOverload<>(&QWidget::setFocus));
}

QVariant ReportForm::journalId() const { return m_journal ? m_journal->currentData() : QVariant(); }
QString ReportForm::journalTitle() const { return m_journal ? m_journal->currentText() : QString(); }

void ReportForm::setJournal(qint64 id)
{
    if (!m_journal)
        return;
    // A company without that journal shows none chosen.
    const int i = m_journal->findData(id);
    m_journal->setCurrentIndex(i < 0 ? 0 : i);
}

void ReportForm::addProduct()
{
    auto *row = new QHBoxLayout;
    m_code = new QLineEdit(m_filterTab);
    m_code->setObjectName(QStringLiteral("code1"));
    auto *pick = new QPushButton(QStringLiteral("…"), m_filterTab);
    pick->setObjectName(QStringLiteral("code1_btn"));
    pick->setFixedWidth(28);
    row->addWidget(m_code);
    row->addWidget(pick);
    m_filters->addRow(u8("Κωδ. Προϊόντος :"), row);
    m_title = new QLineEdit(m_filterTab);
    m_title->setObjectName(QStringLiteral("product_title"));
    m_title->setReadOnly(true);
    m_filters->addRow(u8("Περιγραφή Προϊόντος :"), m_title);
    auto choose = [this](const QString &text) {
        const int id = pickProduct(text);
        if (id > 0)
            setProduct(id);
    };
    connect(m_code, &QLineEdit::returnPressed, this, [this, choose] {
        choose(m_code->text());
        m_refresh->setFocus();
    });
    connect(pick, &QPushButton::clicked, this, [choose] { choose(QStringLiteral("*")); });
}

void ReportForm::setProduct(qint64 id)
{
    QString code, title;
    if (id > 0 && report::productCodeTitle(m_db, m_session.Company_ID, id, &code, &title)) {
        m_productId = id;
    } else {
        m_productId = 0;
        code.clear();
        title.clear();
    }
    if (m_code)
        m_code->setText(code);
    if (m_title)
        m_title->setText(title);
}

void ReportForm::addStorages(bool recheck)
{
    m_storages = report::StorageChecks(recheck);
    auto *box = new QGroupBox(u8(" Επιλογή Αποθηκευτικών Χώρων"), m_filterTab);
    auto *layout = new QVBoxLayout(box);
    m_groups = new QComboBox(box);
    m_groups->setObjectName(QStringLiteral("shopGroups_lkp"));
    m_groups->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::shopGroups(m_db))
        m_groups->addItem(title, id);
    layout->addWidget(m_groups);
    m_storageList = new QListWidget(box);
    m_storageList->setObjectName(QStringLiteral("Storage_list"));
    layout->addWidget(m_storageList);
    auto *buttons = new QHBoxLayout;
    auto *all = new QPushButton(u8("Επιλογή Όλων"), box);
    all->setObjectName(QStringLiteral("selectAll"));
    auto *none = new QPushButton(u8("Αναίρεση Όλων"), box);
    none->setObjectName(QStringLiteral("cxButton1"));
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_filters->addRow(box);
    connect(all, &QPushButton::clicked, this, &ReportForm::selectAllClick);
    connect(none, &QPushButton::clicked, this, &ReportForm::deselectAllClick);
    connect(m_storageList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        m_storages.toggle(m_storageList->row(item), item->checkState() == Qt::Checked);
        showStorageChecks();
    });
    connect(m_groups, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_storages.applyGroup(lists::storageTitlesOfGroup(m_db, m_session.Company_ID, m_groups->currentData()));
        showStorageChecks();
    });
    loadStorages();
}

void ReportForm::loadStorages()
{
    QList<report::StorageEntry> entries;
    for (const auto &[id, title] : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2SeeReports_Ids))
        entries << report::StorageEntry{id.toLongLong(), title};
    m_storages.setStorages(entries);
    m_storages.selectAll();
    showStorageChecks();
}

void ReportForm::showStorageChecks()
{
    if (!m_storageList)
        return;
    m_filling = true;
    if (m_storageList->count() != m_storages.storages().size()) {
        m_storageList->clear();
        for (const report::StorageEntry &s : m_storages.storages()) {
            auto *item = new QListWidgetItem(s.title, m_storageList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < m_storageList->count(); ++i)
        m_storageList->item(i)->setCheckState(m_storages.isChecked(i) ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void ReportForm::selectAllClick()
{
    m_storages.selectAll();
    showStorageChecks();
}

void ReportForm::deselectAllClick()
{
    m_storages.deselectAll();
    showStorageChecks();
}

void ReportForm::newClick()
{
    if (!m_session.CannotChangeDate) {
        setStartDate(QDate());
        setEndDate(QDate());
    }
    setProduct(0);
    resetOwn();
}

void ReportForm::refresh_btnClick()
{
    if (m_running)
        return;
    const QString refusal = validate();
    if (!refusal.isEmpty()) {
        tell(refusal);
        emit runFinished(false);
        return;
    }
    Params params = parameters();
    params.insert(QStringLiteral("@User_id"), m_session.User_ID);
    m_running = true;
    setEnabled(false);
    auto *run = new report::ReportRun(m_db.settings(), procedureName(), params);
    m_run = run;
    connect(run, &report::ReportRun::finishedRows, this, &ReportForm::onRows);
    connect(run, &report::ReportRun::failed, this, &ReportForm::onFailed);
    run->start();
}

void ReportForm::onRows(const ResultSet &rows)
{
    m_running = false;
    setEnabled(true);
    QList<QVariantList> data;
    QList<int> from;
    for (const GridColumn &c : m_results.columns())
        from << rows.column(c.field);
    for (const QVariantList &r : rows.rows) {
        QVariantList row;
        for (int i : std::as_const(from))
            row << (i < 0 ? QVariant() : r.at(i));
        data << row;
    }
    m_results.setRows(data);
    if (data.isEmpty()) {
        m_pages->setCurrentWidget(m_filterTab);
        setResultsEnabled(false);
        tell(u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        emit runFinished(true);
        return;
    }
    setResultsEnabled(true);
    m_count->setText(u8(" Αποτελέσματα :  ") + QString::number(data.size()));
    m_pages->setCurrentWidget(m_resultsTab);
    afterRows();
    emit runFinished(true);
}

void ReportForm::onFailed(const QString &message)
{
    m_running = false;
    setEnabled(true);
    tell(message);
    emit runFinished(false);
}

} // namespace kovira
