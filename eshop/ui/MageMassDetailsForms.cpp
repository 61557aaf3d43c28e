/*
 * Applies one set of e-shop values to many products at once, in an insert or an update mode fixed
 * by a flag at construction. The constructor builds the boxes, picks a site and loads that site's
 * lists; a later change of site reloads them, and in insert mode the defaults as well. The caller
 * hands over the product ids, then the site. The run button gathers the boxes into a MassInput,
 * passes it with the ids to the MassDetails member, shows the message that comes back and closes
 * the dialog on success.
 */
#include "eshop/ui/MageMassDetailsForms.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "eshop/ui/MageForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

Who sessionWho() { return {Session::current() ? Session::current()->User_ID : 0, Session::current() ? Session::current()->Company_ID : 0}; }

// Order matters: say first, ask second. The caption is captured by value because the lambdas
// outlive this call, and just mrYes counts as a yes.
Prompts boxPrompts(const QString &caption)
{
    return {[caption](const QString &t) { ShowMessageBox(caption, messageLines(t), QString(), false, false, true, QStringLiteral("Attention")); },
            [caption](const QString &t) { return ShowMessageBox(caption, t, QString(), true, true, false, QStringLiteral("Next")) == mrYes; }};
}

// Reloads a box from a query giving id, then title, with the site bound to :s. The old choice is
// kept by id if the new list has it: with 7 chosen and a new list of 3 and 5, findData gives -1
// and qMax turns that into 0, the blank item.
void fill(QComboBox *box, Database &db, const QString &sql, qint64 site)
{
    const QVariant keep = box->currentData();
    // Clearing and adding items move the current index; without the blocker those steps would be
    // signalled as choices.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString(), QVariant());
    QSqlQuery &q = db.exec(sql, {{s("s"), site}});
    while (q.next())
        box->addItem(q.value(1).toString(), q.value(0).toLongLong());
    q.finish();
    const int i = keep.isNull() ? 0 : box->findData(keep.toLongLong());
    box->setCurrentIndex(qMax(0, i));
}

// Text is looked up as text, other values as 64-bit numbers, the form in which fill stores its
// ids. Null and a value missing from the list both select the first item.
void choose(QComboBox *box, const QVariant &value)
{
    const int i = value.isNull() ? 0 : box->findData(value.metaType().id() == QMetaType::QString ? value : QVariant(value.toLongLong()));
    box->setCurrentIndex(qMax(0, i));
}

QVariant chosen(const QComboBox *box) { return box->currentData().isValid() ? box->currentData() : QVariant(); }

// The partly checked state gives nullopt, which keeps a box left undecided apart from an explicit
// no.
std::optional<bool> tri(const QCheckBox *box)
{
    if (box->checkState() == Qt::PartiallyChecked)
        return std::nullopt;
    return box->checkState() == Qt::Checked;
}
} // namespace

MageMassDetailsDialog::MageMassDetailsDialog(Database &db, Who who, Prompts prompts, std::function<bool(const QString &)> okCancel, bool update,
                                             QWidget *parent)
    : ModuleForm(parent), m_db(db), m_prompts(std::move(prompts)), m_okCancel(std::move(okCancel)), m_mass(db, who), m_update(update)
{
    setWindowTitle(update ? s("Μαζική Ενημέρωση Magento") : s(" Μαζική Εισαγωγή Magento"));
    build();
    // The insert starts from the first site's defaults; the update from site 1 and empty boxes.
    const QSignalBlocker block(m_site);
    // Signals are blocked here, so the lists load once, through the direct call below, even if the
    // index doesn't move. In the update, a list without site 1 gives -1 and falls back to the
    // first site.
    if (m_site->count() > 0)
        m_site->setCurrentIndex(update ? qMax(0, m_site->findData(1LL)) : 0);
    siteChanged();
}

// Positions in the price array are shared with applyDefaults and input, those in the date and
// clear arrays with input. Reordering the names here without changing those methods would send
// values to the wrong fields.
void MageMassDetailsDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(m_update ? s("Ενημέρωση των προϊόντων που επιλέχθηκαν στο Magento από το ευρετήριο και προεπισκόπηση αυτών στον παρακάτων πίνακα.")
                                          : s("Εισαγωγή των προϊόντων που επιλέχθηκαν στο Magento από το ευρετήριο και προεπισκόπηση αυτών στον παρακάτων πίνακα."),
                                 this));
    auto *middle = new QHBoxLayout;
    m_products = new QTableWidget(0, 1, this);
    m_products->setObjectName(QStringLiteral("SelectedProducts_grid"));
    m_products->setHorizontalHeaderLabels({s("Τίτλος Προϊόντος")});
    m_products->horizontalHeader()->setStretchLastSection(true);
    m_products->verticalHeader()->setVisible(false);
    m_products->setEditTriggers(QAbstractItemView::NoEditTriggers);
    middle->addWidget(m_products, 1);

    auto *form = new QFormLayout;
    auto combo = [this](const char *name) {
        auto *b = new QComboBox(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_site = combo(m_update ? "Site_Edit" : "Site_edit");
    QSqlQuery &q = m_db.exec(s("SELECT site_id, site_title FROM Mage_Sites ORDER BY site_id"));
    while (q.next())
        m_site->addItem(q.value(1).toString(), q.value(0).toLongLong());
    q.finish();
    form->addRow(s("Site :"), m_site);
    // Must follow the loop above: the first addItem moves the index from -1 to 0, and siteChanged
    // would then run while m_tax and m_availability are still null.
    connect(m_site, &QComboBox::currentIndexChanged, this, [this] { siteChanged(); });
    // Created in both modes but placed in the form for the insert alone. In the update no layout
    // positions it, so unless hidden it would be drawn over the dialog's corner.
    m_set = combo("attribute_sets_edit");
    if (!m_update)
        form->addRow(s("Σετ Χαρακτηριστικών :"), m_set);
    else
        m_set->hide();
    if (m_update) {
        m_visible = new QCheckBox(this);
        m_visible->setObjectName(QStringLiteral("Visibility_Checkbox"));
        m_sync = new QCheckBox(this);
        m_sync->setObjectName(QStringLiteral("Sync_Checkbox"));
        for (QCheckBox *b : {m_visible, m_sync}) {
            b->setTristate(true);
            b->setCheckState(Qt::PartiallyChecked);
        }
        form->addRow(s("Να υπάρχει :"), m_visible);
        form->addRow(s("Συγχρονισμένο :"), m_sync);
    }
    m_tax = combo("taxclasses_edit");
    form->addRow(s("Κλάση Φ.Π.Α. :"), m_tax);
    m_categories = new QLineEdit(this);
    m_categories->setObjectName(QStringLiteral("category_ids_edit"));
    auto *pick = new QToolButton(this);
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, [this] { pickCategories(); });
    auto *catRow = new QHBoxLayout;
    catRow->addWidget(m_categories, 1);
    catRow->addWidget(pick);
    form->addRow(s("Κατηγορίες :"), catRow);
    m_status = combo("Status_edit");
    mageui::fillStatus(m_status);
    form->addRow(s("Κατάσταση :"), m_status);
    m_stock = combo("stock_scenario");
    mageui::fillStockScenario(m_stock);
    form->addRow(s("Διαχείριση Τεμαχίων :"), m_stock);
    m_availability = combo("Availability_edit");
    form->addRow(s("Διαθεσιμότητα :"), m_availability);
    const char *priceNames[4] = {"detail_price_field", "detail_special_price_field", "detail_store_price_field", "detail_msrp_price_field"};
    const char *priceCaptions[4] = {"Κανονική Τιμή :", "Τιμή Έκπτωσης :", "Τιμή Καταστήματος :", "Τιμή Κατασκευαστή :"};
    for (int i = 0; i < 4; ++i) {
        m_prices[i] = combo(priceNames[i]);
        mageui::fillPriceFields(m_prices[i], true);
        form->addRow(s(priceCaptions[i]), m_prices[i]);
    }
    const char *dateNames[4] = {"NewFrom", "NewTo", "specialFrom", "specialTo"};
    const char *clearNames[4] = {"NewFromClear_chk", "NewToClear_chk", "SpecialFromClear_chk", "SpecialToClear_chk"};
    for (int i = 0; i < 4; ++i) {
        m_dates[i] = new QLineEdit(this);
        m_dates[i]->setObjectName(QLatin1String(dateNames[i]));
        m_dates[i]->setPlaceholderText(s("ηη/μμ/εεεε"));
        m_clears[i] = new QCheckBox(this);
        m_clears[i]->setObjectName(QLatin1String(clearNames[i]));
        m_clears[i]->setToolTip(s("Καθαρισμός Ημ/νίας"));
        m_clears[i]->setVisible(m_update);
        // Ticking empties and locks the date, so a typed date and a clear request can't go out
        // together. Unticking unlocks the field but doesn't restore its text.
        connect(m_clears[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (on)
                m_dates[i]->clear();
            m_dates[i]->setEnabled(!on);
        });
    }
    // Takes the from and to positions in the date arrays: pair(2, 3) lays out specialFrom and
    // specialTo, each with its clear box.
    auto pair = [&](int a, int b) {
        auto *h = new QHBoxLayout;
        h->addWidget(m_dates[a]);
        h->addWidget(m_clears[a]);
        h->addWidget(new QLabel(s("Έως :"), this));
        h->addWidget(m_dates[b]);
        h->addWidget(m_clears[b]);
        return h;
    };
    form->addRow(s("Νέο Από :"), pair(0, 1));
    form->addRow(s("Προσφορά Από :"), pair(2, 3));
    middle->addLayout(form, 1);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *sync = new QPushButton(m_update ? s("Ενημέρωση") : s("Εισαγωγή"), this);
    sync->setObjectName(QStringLiteral("Sync_btn"));
    connect(sync, &QPushButton::clicked, this, [this] { run(); });
    auto *close = new QPushButton(s("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(sync);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(900, 560);
}

// The lists are filled before the defaults because choose can select only items already present.
// In insert mode the defaults then overwrite the choices fill kept, and the categories, status,
// stock and price boxes too, so the site has to be settled before those are edited.
void MageMassDetailsDialog::siteChanged()
{
    const qint64 site = m_site->currentData().toLongLong();
    fill(m_tax, m_db, s("SELECT taxclass_entity_id, taxclass_title FROM Mage_TaxClasses WHERE taxclass_site_id = :s ORDER BY taxclass_title"), site);
    fill(m_availability, m_db,
         s("SELECT availability_option_id, availability_title FROM Mage_Availabilities WHERE availability_site_id = :s ORDER BY availability_title"), site);
    if (!m_update) {
        fill(m_set, m_db, s("SELECT attributeset_entity_id, attributeset_title FROM Mage_AttributesSets WHERE attributeset_site_id = :s ORDER BY attributeset_title"),
             site);
        // The defaults are the chosen site's own, read again for each site.
        applyDefaults(massDefaults(m_db, site));
    }
}

void MageMassDetailsDialog::applyDefaults(const MassInput &d)
{
    choose(m_set, d.attributeSet);
    choose(m_tax, d.taxClass);
    m_categories->setText(d.categories);
    choose(m_status, d.status);
    choose(m_stock, d.stockScenario);
    choose(m_availability, d.availability);
    const QString fields[4] = {d.priceField, d.specialPriceField, d.storePriceField, d.msrpPriceField};
    for (int i = 0; i < 4; ++i)
        choose(m_prices[i], fields[i]);
}

// The text is kept as given for GetFProduct_ids, and the ids come from a parsed copy. "(5,8,13)"
// has 8 characters, so mid(1, 6) leaves "5,8,13"; a list without brackets works as well. Text that
// IdList rejects gives no ids and an empty table.
void MageMassDetailsDialog::SetFProduct_ids(const QString &list)
{
    m_list = list;
    QString bare = list.trimmed();
    if (bare.startsWith(u'(') && bare.endsWith(u')'))
        bare = bare.mid(1, bare.size() - 2);
    m_ids = IdList::isValid(bare) ? IdList::split(bare) : QList<qint64>();
    const auto rows = m_mass.products(m_ids);
    // The rows come from the products returned, while run sends m_ids itself, so the table is a
    // preview and not the source of the selection.
    m_products->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new QTableWidgetItem(rows.at(i).second);
        item->setData(Qt::UserRole, rows.at(i).first);
        m_products->setItem(i, 0, item);
    }
}

// An unknown site leaves the present choice. Otherwise the index change sets off siteChanged, so
// in insert mode values entered before this call give way to the defaults.
void MageMassDetailsDialog::setSite(int site)
{
    const int i = m_site->findData(qint64(site));
    if (i >= 0)
        m_site->setCurrentIndex(i);
}

void MageMassDetailsDialog::pickCategories()
{
    TMage_ProductsCategories_Select_form picker(m_db);
    picker.Set_Products_ids(QString());
    picker.Set_SiteID(int(m_site->currentData().toLongLong()));
    picker.Set_CategoriesString(m_categories->text().trimmed());
    if (picker.ShowMyModal() == 1)
        m_categories->setText(picker.Get_CategoriesString());
}

// Copies the boxes unchecked; dates leave as typed text. Members of the other mode keep their
// MassInput defaults, and m_visible and m_sync may be read only in the update, since they are null
// in the insert.
MassInput MageMassDetailsDialog::input() const
{
    MassInput in;
    in.site = m_site->currentData().toLongLong();
    if (!m_update)
        in.attributeSet = chosen(m_set);
    in.taxClass = chosen(m_tax);
    in.categories = m_categories->text();
    in.status = chosen(m_status);
    in.stockScenario = chosen(m_stock);
    in.availability = chosen(m_availability);
    in.priceField = m_prices[0]->currentData().toString();
    in.specialPriceField = m_prices[1]->currentData().toString();
    in.storePriceField = m_prices[2]->currentData().toString();
    in.msrpPriceField = m_prices[3]->currentData().toString();
    in.newsFrom = m_dates[0]->text();
    in.newsTo = m_dates[1]->text();
    in.specialFrom = m_dates[2]->text();
    in.specialTo = m_dates[3]->text();
    if (m_update) {
        in.visible = tri(m_visible);
        in.sync = tri(m_sync);
        in.clearNewsFrom = m_clears[0]->isChecked();
        in.clearNewsTo = m_clears[1]->isChecked();
        in.clearSpecialFrom = m_clears[2]->isChecked();
        in.clearSpecialTo = m_clears[3]->isChecked();
    }
    return in;
}

// The message is shown after success and failure alike. On failure the dialog stays open with its
// boxes unchanged, so the user can correct them and run again.
bool MageMassDetailsDialog::run()
{
    QString message;
    const bool done = m_update ? m_mass.update(m_ids, input(), &message) : m_mass.insert(m_ids, input(), m_okCancel, &message);
    if (!message.isEmpty())
        m_prompts.say(message);
    if (done)
        close();
    return done;
}

TMageDetailsMassInsert_Form::TMageDetailsMassInsert_Form(QWidget *parent)
    : TMageDetailsMassInsert_Form(DataModule::instance()->Varnholt(), sessionWho(), boxPrompts(s(" Μαζική Εισαγωγή Magento")),
                                  [](const QString &t) {
                                      // Unlike the ask of boxPrompts, this question passes its
                                      // text through messageLines before showing it.
                                      return ShowMessageBox(s(" Μαζική Εισαγωγή Magento"), messageLines(t), QString(), true, true, false,
                                                            QStringLiteral("Attention"))
                                             == mrYes;
                                  },
                                  parent)
{
}

TMageDetailsMassInsert_Form::TMageDetailsMassInsert_Form(Database &db, Who who, Prompts prompts, std::function<bool(const QString &)> okCancel,
                                                         QWidget *parent)
    : MageMassDetailsDialog(db, who, std::move(prompts), std::move(okCancel), false, parent)
{
    setObjectName(QStringLiteral("TMageDetailsMassInsert_Form"));
}

TMageDetailsMassUpdate_Form::TMageDetailsMassUpdate_Form(QWidget *parent)
    : TMageDetailsMassUpdate_Form(DataModule::instance()->Varnholt(), sessionWho(), boxPrompts(s("Μαζική Ενημέρωση Magento")), parent)
{
}

// The empty callback is never called from here: run hands m_okCancel to insert alone, and true
// fixes the update mode.
TMageDetailsMassUpdate_Form::TMageDetailsMassUpdate_Form(Database &db, Who who, Prompts prompts, QWidget *parent)
    : MageMassDetailsDialog(db, who, std::move(prompts), {}, true, parent)
{
    setObjectName(QStringLiteral("TMageDetailsMassUpdate_Form"));
}

KOVIRA_REGISTER_FORM(TMageDetailsMassInsert_Form);
KOVIRA_REGISTER_FORM(TMageDetailsMassUpdate_Form);

} // namespace kovira
