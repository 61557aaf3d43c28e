/*
 * Ties the attribute sets and attributes of a slave site to those of the master site, over three
 * tabs: the master's attributes, the slave's sets and the slave's attributes. Tables are filled
 * from the MageReplication member, and each tick or row choice is written back through it at once,
 * so there is no save step. Refusals are shown through the prompts. The two slave tabs hold
 * separate site choices, and m_filling keeps the form's own changes to the master table from being
 * taken for the user's.
 */
#include "eshop/ui/MageReplicateForm.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {
// At namespace scope, so the lambdas of the default constructor can use it without capturing
// anything.
const QString kCaption = QStringLiteral(" Magento Replicate");

QString s(const char *text) { return QString::fromUtf8(text); }

// Switching off the edit triggers stops text editing only; a check box still responds where its
// item has ItemIsUserCheckable.
QTableWidget *table(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

QTableWidgetItem *cell(const QVariant &value)
{
    auto *item = new QTableWidgetItem(value.toString());
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Without ItemIsUserCheckable the box shows its state but can't be clicked. readMaster adds that
// flag for the sync column alone.
QTableWidgetItem *flag(bool on)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

QComboBox *slaveBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(220);
    return box;
}
} // namespace

TMageAttributesReplicate_form::TMageAttributesReplicate_form(QWidget *parent)
    : TMageAttributesReplicate_form(DataModule::instance()->Varnholt(),
                                    {Session::current() ? Session::current()->User_ID : 0, Session::current() ? Session::current()->Company_ID : 0},
                                    {[](const QString &t) { ShowMessageBox(kCaption, t, QString(), false, false, true, QStringLiteral("Attention")); },
                                     [](const QString &t) { return ShowMessageBox(kCaption, t, QString(), true, true, false, QStringLiteral("Next")) == mrYes; }},
                                    parent)
{
}

// reload writes into the label, boxes and tables, so it has to come after build.
TMageAttributesReplicate_form::TMageAttributesReplicate_form(Database &db, Who who, Prompts prompts, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_prompts(std::move(prompts)), m_replication(db, who)
{
    setObjectName(QStringLiteral("TMageAttributesReplicate_form"));
    setWindowTitle(kCaption);
    build();
    reload();
}

void TMageAttributesReplicate_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(s(" Κύριο Site"), this));
    m_master = new QLabel(this);
    m_master->setObjectName(QStringLiteral("Master_label"));
    QFont bold = m_master->font();
    bold.setBold(true);
    m_master->setFont(bold);
    head->addWidget(m_master, 1);
    layout->addLayout(head);

    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);

    // ---- the master's attributes
    m_masterTable = table(m_tabs, "Master_grid", {s("Entity_id"), s("attribute_code"), s("attribute_type"), s("attribute_required"), s("attribute_scope"), s("attribute_sync")});
    m_tabs->addTab(m_masterTable, s("Master Χαρακτηριστικά"));
    // itemChanged fires for changes made by code as well as by the user, hence the m_filling test.
    // Column 5 is the sync tick, the one cell here that the user can change.
    connect(m_masterTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != 5)
            return;
        // The id is read back from the text of column 0, so that column must keep showing the
        // plain entity number.
        const qint64 entity = m_masterTable->item(item->row(), 0)->text().toLongLong();
        QString why;
        if (!m_replication.setSync(entity, item->checkState() == Qt::Checked, &why)) {
            m_prompts.say(why);
            // The write was refused, so the tick goes back to its former state. Without the guard
            // this would raise itemChanged again and send a second write.
            m_filling = true;
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            m_filling = false;
        }
    });

    // ---- the slave's sets
    auto *setsPage = new QWidget(m_tabs);
    auto *setsLayout = new QVBoxLayout(setsPage);
    auto *setsRow = new QHBoxLayout;
    setsRow->addWidget(new QLabel(s("Επιλέξτε Slave Site:"), setsPage));
    m_setsSlave = slaveBox(setsPage, "SetsSlave_combo");
    setsRow->addWidget(m_setsSlave);
    auto *setsAuto = new QPushButton(QStringLiteral("Auto Sync"), setsPage);
    setsAuto->setObjectName(QStringLiteral("SetsAutoSync_btn"));
    setsRow->addWidget(setsAuto);
    setsRow->addStretch();
    setsLayout->addLayout(setsRow);
    m_setsTable = table(setsPage, "Sets_grid", {s("master_attributeset_entity_id"), s("attributeset_entity_id"), s("attributeset_title"), s("attributeset_is_default")});
    setsLayout->addWidget(m_setsTable, 1);
    m_tabs->addTab(setsPage, s("Συγχρονισμός Slave Σετ Χαρακτηριστικών"));
    connect(m_setsSlave, &QComboBox::currentIndexChanged, this, [this] { readSets(); });
    connect(setsAuto, &QPushButton::clicked, this, [this] { autoSyncSets(); });

    // ---- the slave's attributes
    auto *attrPage = new QWidget(m_tabs);
    auto *attrLayout = new QVBoxLayout(attrPage);
    auto *attrRow = new QHBoxLayout;
    attrRow->addWidget(new QLabel(s("Επιλέξτε Slave Site:"), attrPage));
    m_attrSlave = slaveBox(attrPage, "AttributesSlave_combo");
    attrRow->addWidget(m_attrSlave);
    auto *attrAuto = new QPushButton(QStringLiteral("Auto Sync"), attrPage);
    attrAuto->setObjectName(QStringLiteral("AttributesAutoSync_btn"));
    attrRow->addWidget(attrAuto);
    auto *products = new QPushButton(QStringLiteral("Sync Products To Slaves"), attrPage);
    products->setObjectName(QStringLiteral("SyncProducts_btn"));
    attrRow->addWidget(products);
    attrRow->addStretch();
    attrLayout->addLayout(attrRow);
    m_attrTable = table(attrPage, "Attributes_grid",
                        {s("master_attribute_entity_id"), s("Entity_id"), s("attribute_code"), s("attribute_type"), s("attribute_required"), s("attribute_scope")});
    attrLayout->addWidget(m_attrTable, 1);
    m_tabs->addTab(attrPage, s("Συγχρονισμός Slave Χαρακτηριστικών"));
    connect(m_attrSlave, &QComboBox::currentIndexChanged, this, [this] { readAttributes(); });
    connect(attrAuto, &QPushButton::clicked, this, [this] { autoSyncAttributes(); });
    connect(products, &QPushButton::clicked, this, [this] { syncProducts(); });
    // Entering the attributes tab reads the master's replicated attributes again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Tabs count from 0 in the order they were added, so 2 is the slave's attributes. Sync
        // ticks changed on tab 0 alter the master attributes offered there, which makes the
        // earlier choices stale; moving a tab means changing this number.
        if (index == 2)
            readAttributes();
    });

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(s("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(900, 560);
}

// Gives 0 for the blank item and also for an empty box, and the callers treat 0 as no slave
// chosen.
qint64 TMageAttributesReplicate_form::chosen(QComboBox *box) const { return box->currentData().toLongLong(); }

// Each blocker lasts for one pass of the loop, so refilling a box doesn't trigger its read method.
// Both boxes end on the blank item, and the reads that follow therefore just empty the two slave
// tables.
void TMageAttributesReplicate_form::reload()
{
    const ReplicaSite master = m_replication.master();
    m_master->setText(master.title);
    for (QComboBox *box : {m_setsSlave, m_attrSlave}) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QString(), 0); // no slave chosen
        for (const ReplicaSite &site : m_replication.slaves())
            box->addItem(site.title, site.id);
    }
    readMaster();
    readSets();
    readAttributes();
}

void TMageAttributesReplicate_form::readMaster()
{
    // Placing items raises itemChanged; without this flag, loading the table would write the sync
    // values straight back.
    m_filling = true;
    const QList<ReplicaAttribute> rows = m_replication.attributes(m_replication.master().id);
    m_masterTable->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const ReplicaAttribute &a = rows.at(i);
        m_masterTable->setItem(i, 0, cell(a.entity));
        m_masterTable->setItem(i, 1, cell(a.code));
        m_masterTable->setItem(i, 2, cell(a.type));
        m_masterTable->setItem(i, 3, flag(a.required));
        m_masterTable->setItem(i, 4, cell(a.scope));
        QTableWidgetItem *sync = flag(a.sync);
        sync->setFlags(sync->flags() | Qt::ItemIsUserCheckable);
        m_masterTable->setItem(i, 5, sync);
    }
    m_masterTable->resizeColumnsToContents();
    m_filling = false;
}

// The old rows go first, together with their combo boxes, so choosing the blank slave leaves an
// empty table and not the previous site's rows.
void TMageAttributesReplicate_form::readSets()
{
    const qint64 slave = chosen(m_setsSlave);
    m_setsTable->setRowCount(0);
    if (slave == 0)
        return;
    const QList<ReplicaSet> masterSets = m_replication.sets(m_replication.master().id);
    const QList<ReplicaSet> rows = m_replication.sets(slave);
    m_setsTable->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const ReplicaSet &set = rows.at(i);
        auto *choice = new QComboBox(m_setsTable);
        choice->addItem(QString(), QVariant());
        for (const ReplicaSet &m : masterSets)
            choice->addItem(m.title, m.entity);
        // With master sets 4 and 9 the items are blank, 4, 9, so a stored 9 selects index 2. A
        // null master, or one no longer in the list (findData gives -1), selects the blank item.
        choice->setCurrentIndex(qMax(0, set.master.isNull() ? 0 : choice->findData(set.master.toLongLong())));
        m_setsTable->setCellWidget(i, 0, choice);
        m_setsTable->setItem(i, 1, cell(set.entity));
        m_setsTable->setItem(i, 2, cell(set.title));
        m_setsTable->setItem(i, 3, flag(set.isDefault));
        // Connected after the stored choice is set, so showing it doesn't write it back. The slave
        // and entity are copied: the row data is gone when the signal comes, and the write must go
        // to the site this row was read for.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, slave, entity = set.entity, choice] {
            QString why;
            if (!m_replication.mapSet(slave, entity, choice->currentData(), &why))
                m_prompts.say(why);
        });
    }
    m_setsTable->resizeColumnsToContents();
}

// Works like readSets, except that the choices come from the master's replicated attributes and
// the blank one carries 0 where the sets use a null value.
void TMageAttributesReplicate_form::readAttributes()
{
    const qint64 slave = chosen(m_attrSlave);
    m_attrTable->setRowCount(0);
    if (slave == 0)
        return;
    const QList<ReplicaAttribute> synced = m_replication.attributes(m_replication.master().id, true);
    const QList<ReplicaAttribute> rows = m_replication.attributes(slave);
    m_attrTable->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const ReplicaAttribute &a = rows.at(i);
        auto *choice = new QComboBox(m_attrTable);
        choice->addItem(QString(), 0);
        for (const ReplicaAttribute &m : synced)
            choice->addItem(m.code, m.entity);
        // A master id that isn't among the choices, for instance after its sync tick was removed,
        // shows as blank; nothing is written, since the signal isn't connected yet.
        choice->setCurrentIndex(qMax(0, choice->findData(a.master)));
        m_attrTable->setCellWidget(i, 0, choice);
        m_attrTable->setItem(i, 1, cell(a.entity));
        m_attrTable->setItem(i, 2, cell(a.code));
        m_attrTable->setItem(i, 3, cell(a.type));
        m_attrTable->setItem(i, 4, flag(a.required));
        m_attrTable->setItem(i, 5, cell(a.scope));
        connect(choice, &QComboBox::currentIndexChanged, this, [this, slave, entity = a.entity, choice] {
            QString why;
            if (!m_replication.mapAttribute(slave, entity, choice->currentData().toLongLong(), &why))
                m_prompts.say(why);
        });
    }
    m_attrTable->resizeColumnsToContents();
}

// A negative result means failure, with the reason in why. The table is read again in either case,
// so it shows the mappings as stored.
void TMageAttributesReplicate_form::autoSyncSets()
{
    const qint64 slave = chosen(m_setsSlave);
    if (slave == 0)
        return;
    QString why;
    if (m_replication.autoMapSets(slave, &why) < 0)
        m_prompts.say(why);
    readSets();
}

void TMageAttributesReplicate_form::autoSyncAttributes()
{
    const qint64 slave = chosen(m_attrSlave);
    if (slave == 0)
        return;
    QString why;
    if (m_replication.autoMapAttributes(slave, &why) < 0)
        m_prompts.say(why);
    readAttributes();
}

// Runs only after a yes. copyToSlaves takes no site, so the slave chosen on this tab doesn't
// narrow the copy; its result is turned into text by copyReport and shown.
void TMageAttributesReplicate_form::syncProducts()
{
    if (!m_prompts.ask(replicate::SyncQuestion))
        return;
    m_prompts.say(MageReplication::copyReport(m_replication.copyToSlaves()));
}

KOVIRA_REGISTER_FORM(TMageAttributesReplicate_form);

} // namespace kovira
