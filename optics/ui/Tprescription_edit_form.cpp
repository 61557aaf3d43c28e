#include "optics/ui/Tprescription_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FrameHooks.h"
#include "core/ui/widgets/DateBox.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "optics/procedures/PrescriptionClHistory.h"
#include "optics/ui/GaugeWidgets.h"
#include "optics/procedures/PrescriptionOrder.h"
#include "optics/model/LensChoice.h"
#include "optics/model/PrescriptionMoney.h"
#include "optics/procedures/LensProducts.h"
#include "optics/model/PrescriptionRules.h"
#include "optics/procedures/LensPriceLists.h"
#include "optics/ui/PrescriptionPrintMenu.h"
#include "optics/ui/PrescriptionImagesPage.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "database/DbError.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"
#include "stock/model/StockCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace care = parties::care;
using namespace optics;

namespace {

const QString kCaption = QStringLiteral(" Συνταγή");
const QString kMeasurementsTab = QStringLiteral("Μετρήσεις");
const QString kTrialsPage = QStringLiteral("Δοκιμές");
const QString kClHistoryPage = QStringLiteral(" Ιστορικό Φακών Επαφής");
const QString kGaugePage = QStringLiteral("Μοίρες - PD");

// How a value of an examination shows in its editor.
QString examText(const care::CareColumn &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (c.kind) {
    case care::Kind::Date:
    case care::Kind::DateTime: {
        QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString().left(19), Qt::ISODate);
        return dt.isValid() ? dt.toString(c.kind == care::Kind::Date ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm")) : v.toString();
    }
    case care::Kind::Text:
    case care::Kind::Memo:
        return v.toString();
    case care::Kind::Signed:
        return rules::display(rules::Format::Signed, v);
    case care::Kind::Decimal:
    case care::Kind::OutOfTen:
    case care::Kind::Percent:
        return rules::display(rules::Format::Decimal, v);
    default:
        return rules::display(rules::Format::Whole, v);
    }
}

QString tabTitle(const QString &section)
{
    static const QHash<QString, QString> t{{QStringLiteral("makran"), QStringLiteral("Μακράν")},     {QStringLiteral("sun"), QStringLiteral("Ηλίου")},
                                           {QStringLiteral("fakoi"), QStringLiteral("Φακοί Επαφής")}, {QStringLiteral("plhsion"), QStringLiteral("Πλησίον")},
                                           {QStringLiteral("polyestiaka"), QStringLiteral("Πολυεστιακά")}, {QStringLiteral("mesaia"), QStringLiteral("Μεσαία")}};
    return t.value(section);
}

QChar letterOf(const QString &section)
{
    static const QHash<QString, QChar> l{{QStringLiteral("makran"), u'a'}, {QStringLiteral("mesaia"), u'b'}, {QStringLiteral("plhsion"), u'c'},
                                         {QStringLiteral("polyestiaka"), u'd'}, {QStringLiteral("fakoi"), u'e'}, {QStringLiteral("sun"), u'f'}};
    return l.value(section);
}

// The component name of a grid editor, as the form has always named them.
QString editorName(const QString &section, const QString &kind, QChar eye)
{
    const QChar l = letterOf(section);
    const int e = eye == u'r' ? 0 : 1;
    if (kind == QLatin1String("Oksythta")) {
        if (section == QLatin1String("polyestiaka"))
            return QStringLiteral("d%1").arg(32 + e);
        if (section == QLatin1String("fakoi"))
            return QStringLiteral("a%1").arg(33 + e);
        if (section == QLatin1String("sun"))
            return QStringLiteral("f%1").arg(17 + e);
        return QStringLiteral("%1%2").arg(l).arg(26 + e);
    }
    if (kind == QLatin1String("ep"))
        return QStringLiteral("%1_ep_%2").arg(section, QString(eye));
    const QStringList order = section == QLatin1String("sun")
                                  ? QStringList{QStringLiteral("sphere"), QStringLiteral("cylinder"), QStringLiteral("axis"), QStringLiteral("sh"),
                                                QStringLiteral("dec"), QStringLiteral("prism"), QStringLiteral("base"), QStringLiteral("pd")}
                                  : QStringList{QStringLiteral("sphere"), QStringLiteral("cylinder"), QStringLiteral("axis"), QStringLiteral("sh"),
                                                QStringLiteral("prism"), QStringLiteral("base"), QStringLiteral("dec"), QStringLiteral("pd")};
    return QStringLiteral("%1%2").arg(l).arg(order.indexOf(kind) * 2 + 1 + e);
}

bool isProductKey(const QString &column)
{
    const QString c = column.toLower();
    return c.endsWith(QLatin1String("_id")) || c.endsWith(QLatin1String("_id1"));
}

QString memoName(const QString &section)
{
    static const QHash<QString, QString> m{{QStringLiteral("makran"), QStringLiteral("a19")},      {QStringLiteral("mesaia"), QStringLiteral("b19")},
                                           {QStringLiteral("plhsion"), QStringLiteral("c19")},     {QStringLiteral("polyestiaka"), QStringLiteral("d20")},
                                           {QStringLiteral("fakoi"), QStringLiteral("e21")},       {QStringLiteral("sun"), QStringLiteral("f21")}};
    return m.value(section);
}

QString moneyText(const QVariant &v)
{
    const Money m = Money::fromVariant(v);
    return QLocale(QLocale::Greek).toString(m.toDouble(), 'f', 2);
}

} // namespace

Tprescription_edit_form::Tprescription_edit_form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    build();
}

Tprescription_edit_form::Tprescription_edit_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session)
{
    build();
}

Tprescription_edit_form::~Tprescription_edit_form() = default;

void Tprescription_edit_form::build()
{
    setObjectName(QStringLiteral("Tprescription_edit_form"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_db && m_session)
        m_record = std::make_unique<PrescriptionRecord>(*m_db, *m_session);
    auto *main = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption, const QString &hint, void (Tprescription_edit_form::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button("add_new", QStringLiteral("Νέα Καταχώρηση"), QStringLiteral("Δημιουργία Νέας Εγγραφής"), &Tprescription_edit_form::add_newClick);
    button("delete_btnmain", QStringLiteral("Διαγραφή"), QStringLiteral("Διαγραφή επιλεγμένου"), &Tprescription_edit_form::delete_btnmainClick);
    button("store_btn", QStringLiteral("Αποθήκευση"), QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"), &Tprescription_edit_form::store_btnClick);
    button("refreshbtn", QStringLiteral("Ανανέωση"), QStringLiteral("Ανανέωση της καρτέλας"), &Tprescription_edit_form::refreshbtnClick);
    button("Sales_Vouchers_create_btn", QStringLiteral("Συνταγή -> Παραστατικό"), QStringLiteral("Συνταγή -> Παραστατικό"),
           &Tprescription_edit_form::Sales_Vouchers_create_btnClick);
    button("Sales_Vouchers_View_btn", QStringLiteral("Παραστατικό από την συνταγή"), QStringLiteral("Παραστατικό από την συνταγή"),
           &Tprescription_edit_form::Sales_Vouchers_View_btnClick);
    button("dxBarButton10", QStringLiteral("Υπενθύμισε μου..."), QStringLiteral("Υπενθύμισε μου"), &Tprescription_edit_form::dxBarButton10Click);
    bar->addStretch();
    m_opsysLabel = new QLabel(QStringLiteral("Κωδικός Opsys:"), this);
    m_opsysLabel->setObjectName(QStringLiteral("opsysCodeLabel"));
    m_opsys = new QLineEdit(this);
    m_opsys->setObjectName(QStringLiteral("opsysCode"));
    m_opsys->setReadOnly(true);
    m_opsysLabel->hide();
    m_opsys->hide();
    bar->addWidget(m_opsysLabel);
    bar->addWidget(m_opsys);
    button("close_btn", QStringLiteral("Κλείσιμο"), QString(), &Tprescription_edit_form::close_btnClick);
    main->addLayout(bar);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("Label4"));
    QFont f = m_header->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_header->setFont(f);
    main->addWidget(m_header);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    for (const char *section : {"makran", "sun", "fakoi", "plhsion", "polyestiaka", "mesaia"})
        m_tabs->addTab(sectionPage(QLatin1String(section)), tabTitle(QLatin1String(section)));
    m_tabs->addTab(generalPage(), QStringLiteral("Γενικά Στοιχεία"));
    // Printing (optics/ui/PrescriptionPrintMenu).
    optics::installPrescriptionPrints(this, bar, qobject_cast<QFormLayout *>(m_tabs->widget(m_tabs->count() - 1)->layout()));
    optics::installPrescriptionImages(this, m_db, m_session); // the "Εικόνες" tab (optics/ui/PrescriptionImagesPage)
    m_tabs->addTab(dayPage(PrescriptionRecord::DayTable::Measurement), kMeasurementsTab);
    main->addWidget(m_tabs, 1);
    connect(m_tabs, &QTabWidget::currentChanged, this, &Tprescription_edit_form::tabChanged);
    if (m_session && m_session->NeverAutoCreateLenses == 1)
        for (QPushButton *b : findChildren<QPushButton *>())
            if (b->objectName().contains(QLatin1String("_Lenses_"), Qt::CaseInsensitive))
                b->setEnabled(false);
    resize(1100, 640);
}

QWidget *Tprescription_edit_form::sectionPage(const QString &section)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *box = new QCheckBox(section == QLatin1String("polyestiaka") ? QStringLiteral("Πολυεστιακά/Διπλεστιακά") : tabTitle(section), page);
    box->setObjectName(section + QStringLiteral("_active"));
    box->setEnabled(false); // the store sets it from what the section holds
    m_sectionBoxes.insert(section, box);
    v->addWidget(box);
    auto *inner = new QTabWidget(page);
    inner->setObjectName(section + QStringLiteral("_pages"));
    inner->addTab(valuesPage(section), QStringLiteral("Τιμές"));
    // The axes and PDs pictured, after the values; sunglasses have no such page.
    if (section != QLatin1String("sun")) {
        auto *gauges = new GaugePage(section, section == QLatin1String("fakoi"));
        inner->addTab(gauges, kGaugePage);
        connect(inner, &QTabWidget::currentChanged, this, [this, inner, gauges, section](int i) {
            if (inner->widget(i) != gauges || !m_record)
                return;
            optics::GaugeValues v;
            v.rightAxis = m_record->value(care::eyeColumn(section, QStringLiteral("axis"), u'r'));
            v.leftAxis = m_record->value(care::eyeColumn(section, QStringLiteral("axis"), u'l'));
            v.contactLenses = v.contactLensTab = section == QLatin1String("fakoi");
            if (!v.contactLenses) {
                v.rightPd = m_record->value(care::eyeColumn(section, QStringLiteral("pd"), u'r'));
                v.leftPd = m_record->value(care::eyeColumn(section, QStringLiteral("pd"), u'l'));
            }
            gauges->open(v);
        });
    }
    inner->addTab(moneyPage(section), QStringLiteral("Οικονομικά"));
    if (section != QLatin1String("fakoi")) // contact lenses have no extras
        inner->addTab(lensesPage(section), QStringLiteral("Φακοί"));
    if (section == QLatin1String("fakoi")) {
        inner->addTab(dayPage(PrescriptionRecord::DayTable::Trial), kTrialsPage);
        inner->addTab(clHistoryPage(), kClHistoryPage);
        connect(inner, &QTabWidget::currentChanged, this, [this, inner](int i) {
            if (inner->tabText(i) == kTrialsPage)
                enterDay(PrescriptionRecord::DayTable::Trial);
            else if (inner->tabText(i) == kClHistoryPage)
                enterClHistory();
        });
    }
    v->addWidget(inner, 1);
    return page;
}

QWidget *Tprescription_edit_form::lensesPage(const QString &section)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *frames = new QTabWidget(page);
    frames->setObjectName(section + QStringLiteral("Page"));
    for (int frame : {1, 2}) {
        const QString code = section + QStringLiteral("_active") + (frame == 1 ? QString() : QStringLiteral("1"));
        auto *framePage = new QWidget(frames);
        framePage->setObjectName(section + QStringLiteral("page%1").arg(frame));
        auto *h = new QHBoxLayout(framePage);
        auto *choose = new QVBoxLayout;
        for (int eye : {1, 2}) {
            auto *b = new QPushButton(eye == 1 ? QStringLiteral("Σύγκριση φακών Δ.Ο.") : QStringLiteral("Σύγκριση φακών Α.Ο."), framePage);
            b->setObjectName(code + (eye == 1 ? QStringLiteral("_compare_r") : QStringLiteral("_compare_l")));
            b->setAutoDefault(false);
            b->setToolTip(QStringLiteral("Οι τύποι φακών των τιμοκαταλόγων για τις διοπτρίες του ματιού· μετά την επιλογή, οι πρόσθετες αξίες του τύπου."));
            connect(b, &QPushButton::clicked, this, [this, code, section, eye] { chooseExtras(code, section, eye); });
            choose->addWidget(b);
        }
        choose->addStretch(1);
        h->addLayout(choose);
        auto *box = new QGroupBox(QStringLiteral(" Πρόσθετες Αξίες "), framePage);
        auto *bv = new QVBoxLayout(box);
        GridColumn title(QStringLiteral("title"), QStringLiteral("Περιγραφή"));
        GridColumn price(QStringLiteral("price"), QStringLiteral("Αξία"), ColumnType::Money);
        price.summary = SummaryKind::Sum;
        GridColumn percentage(QStringLiteral("percentage"), QStringLiteral("Ποσοστό"), ColumnType::Decimal);
        for (GridColumn *c : {&title, &price, &percentage})
            c->readOnly = true;
        auto *model = new GridTableModel({title, price, percentage}, this);
        m_extras.insert(code, model);
        auto *grid = new DataGrid(box);
        grid->setObjectName(code.section(u'_', 0, 0) + QStringLiteral("Adds_grid") + (frame == 1 ? QString() : QStringLiteral("1")));
        grid->quickFilterEdit()->hide();
        grid->setModel(model);
        auto *remove = new QAction(QStringLiteral("Διαγραφή Πρόσθετης Αξίας"), grid);
        remove->setObjectName(QStringLiteral("DeleteGlsAdd"));
        remove->setToolTip(remove->text());
        connect(remove, &QAction::triggered, this, &Tprescription_edit_form::DeleteGlsAddClick);
        grid->view()->addAction(remove);
        grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
        bv->addWidget(grid);
        h->addWidget(box, 1);
        frames->addTab(framePage, frame == 1 ? QStringLiteral("1ος Σκελετός") : QStringLiteral("2ος Σκελετός"));
    }
    v->addWidget(frames, 1);
    return page;
}

void Tprescription_edit_form::showExtras()
{
    for (auto it = m_extras.constBegin(); it != m_extras.constEnd(); ++it) {
        QList<QVariantList> rows;
        for (const optics::PrescriptionExtra &e : m_record->extras(it.key()))
            rows << QVariantList{e.title, e.price, e.percentage};
        it.value()->setRows(rows);
    }
}

void Tprescription_edit_form::chooseExtras(const QString &code, const QString &section, int eye, bool comparison)
{
    // The comparison reads the stored prescription: what was typed is stored first.
    if (m_record->isNew() || m_record->isDirty()) {
        store_btnClick();
        if (m_record->isNew() || m_record->isDirty())
            return;
    }
    MainLookups lookups(*m_db, *m_session);
    const int type = comparison ? lookups.PrescriptionLensesDialog(section + QStringLiteral("_active"), int(m_record->id()), eye, m_lastLensType)
                                : lookups.ManufacturersDialog(1);
    if (type <= 0)
        return;
    m_lastLensType = type;
    // The lens category is kept, 0 included (a type without categories).
    const int category = lookups.GlsCategoriesDialog(type);
    const std::optional<QList<qint64>> chosen = optics::parseExtrasList(lookups.GlsAddsDialog(type));
    if (chosen && !chosen->isEmpty()) {
        try {
            const ProcResult r = proc::SelectGlsOffers(*m_db, {.User_id = m_session->User_ID, .ManufacturerType_id = type, .Kind = 2});
            const ResultSet &rs = r.resultSet(0);
            QList<optics::PrescriptionExtra> offers;
            for (qint64 add : *chosen)
                for (int i = 0; i < rs.rowCount(); ++i)
                    if (rs.value(i, QStringLiteral("GlAddConnect_GlAdd_id")).toLongLong() == add) {
                        offers << optics::PrescriptionExtra{0, add, rs.value(i, QStringLiteral("GlAdd_Title")).toString(),
                                                            rs.value(i, QStringLiteral("GlAddConnect_price")),
                                                            rs.value(i, QStringLiteral("GlAddConnect_percentage"))};
                        break;
                    }
            m_record->chooseExtras(code, type, offers);
        } catch (const DbError &e) {
            say(e.message());
        }
        showExtras();
    }
    if (m_session->NeverAutoCreateLenses != 1)
        chooseLens(section, code.endsWith(u'1') ? 2 : 1, eye == 1 ? optics::LensEye::Right : optics::LensEye::Left, type, category);
}

void Tprescription_edit_form::chooseLens(const QString &section, int frame, optics::LensEye eye, int type, int category)
{
    const optics::LensSection *s = optics::lensSection(section);
    if (!s || s->category != 1)
        return;
    const bool sun = section == QLatin1String("sun");
    if (sun && !m_record->sunLoaded())
        m_record->loadSun();
    const QChar e = eye == optics::LensEye::Right ? u'r' : u'l';
    auto eyeValue = [&](const char *kind) {
        const QString column = care::eyeColumn(section, QLatin1String(kind), e);
        return optics::eyeNumber(sun ? m_record->sunValue(column) : m_record->value(column));
    };
    proc::Prescription_ProductManipulation_args a{.User_id = m_session->User_ID, .Prescription_id = m_record->id(),
                                                  .Type = optics::lensProcedureType(*s, eye), .Category_id = 1, .GlCategory_id = category};
    const QString parameter = s->typeParameter;
    for (auto [name, arg] : {std::pair{"@Makran_ManufacturerType_id", &a.Makran_ManufacturerType_id},
                             std::pair{"@Mesaia_ManufacturerType_id", &a.Mesaia_ManufacturerType_id},
                             std::pair{"@Plhsion_ManufacturerType_id", &a.Plhsion_ManufacturerType_id},
                             std::pair{"@Polyestiaka_ManufacturerType_id", &a.Polyestiaka_ManufacturerType_id},
                             std::pair{"@Sun_ManufacturerType_id", &a.Sun_ManufacturerType_id}})
        if (parameter == QLatin1String(name))
            *arg = type;
    const double add = section == QLatin1String("polyestiaka")
                           ? optics::eyeNumber(m_record->value(e == u'r' ? QStringLiteral("customerprescription_polyestiaka_AD")
                                                                          : QStringLiteral("customerprescription_polyestiaka_AD_l")))
                           : 0.0;
    if (e == u'r') {
        a.Fakoi_Sphere_r = eyeValue("sphere"), a.Fakoi_Cylinder_r = eyeValue("cylinder"), a.Fakoi_Axis_r = eyeValue("axis");
        a.Fakoi_Diametros_r = eyeValue("dec"), a.Fakoi_Add_r = add;
    } else {
        a.Fakoi_Sphere_l = eyeValue("sphere"), a.Fakoi_Cylinder_l = eyeValue("cylinder"), a.Fakoi_Axis_l = eyeValue("axis");
        a.Fakoi_Diametros_l = eyeValue("dec"), a.Fakoi_Add_l = add;
    }
    qint64 product = 0;
    QString caption;
    try {
        const ProcResult r = proc::Prescription_ProductManipulation(*m_db, a);
        product = r.output(QStringLiteral("@Product_ID")).toLongLong();
        caption = r.output(QStringLiteral("@Caption")).toString();
    } catch (const DbError &err) {
        say(err.message());
        return;
    }
    if (product <= 0)
        return;
    // The key and its text reach the database with the next store.
    const QString prefix = sun ? QStringLiteral("CustomerPrescriptionSun_") : QStringLiteral("customerprescription_%1_").arg(section);
    const QString side = e == u'r' ? QStringLiteral("Right") : QStringLiteral("Left");
    const QString f = frame == 2 ? QStringLiteral("1") : QString();
    if (const optics::Chooser *c = optics::chooserOf(prefix + QStringLiteral("product%1_id").arg(side) + f))
        setChosen(*c, product, caption);
}

void Tprescription_edit_form::setChosen(const optics::Chooser &c, qint64 product, const QString &caption)
{
    const QVariant key = product > 0 ? QVariant(product) : QVariant();
    const QVariant text = product > 0 ? QVariant(caption) : QVariant();
    if (c.sunRow()) {
        if (!m_record->sunLoaded())
            m_record->loadSun();
        m_record->setSunValue(c.keyColumn, key);
        m_record->setSunValue(c.textColumn, text);
    } else {
        m_record->setValue(c.keyColumn, key);
        m_record->setValue(c.textColumn, text);
    }
    if (QLineEdit *e = m_choosers.value(c.keyColumn.toLower()))
        e->setText(text.toString());
}

void Tprescription_edit_form::loadCaptions()
{
    if (!m_db || !m_session || !m_record)
        return;
    QList<qint64> keys;
    auto keyOf = [this](const optics::Chooser &c) {
        return (c.sunRow() ? m_record->sunValue(c.keyColumn) : m_record->value(c.keyColumn)).toLongLong();
    };
    for (const optics::Chooser &c : optics::choosers())
        if (!c.sunRow() || m_record->sunLoaded())
            keys << keyOf(c);
    const QHash<qint64, QString> captions = optics::lensCaptions(*m_db, m_session->Company_ID, keys);
    for (const optics::Chooser &c : optics::choosers())
        if (QLineEdit *e = m_choosers.value(c.keyColumn.toLower()); e && (!c.sunRow() || m_record->sunLoaded()))
            e->setText(captions.value(keyOf(c)));
}

QWidget *Tprescription_edit_form::chooserBox(QWidget *parent, QLineEdit *edit, const optics::Chooser &c)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    edit->setParent(box);
    edit->setProperty("chooser", true); // its text is the search text, never a value
    h->addWidget(edit, 1);
    m_choosers.insert(c.keyColumn.toLower(), edit);
    QList<std::pair<QString, QString>> buttons; // caption, hint
    if (c.kind == optics::ChooserKind::Lens) {
        buttons << std::pair{QStringLiteral("…"), QStringLiteral("Επιλογή τύπου φακού")} << std::pair{QStringLiteral("Αναζ."), QStringLiteral("Αναζήτηση φακού")};
        if (c.eye == optics::LensEye::Right)
            buttons << std::pair{QStringLiteral("→"), QStringLiteral("Μεταφορά στον φακό Α.Ο.")};
    } else {
        buttons << std::pair{QStringLiteral("…"), c.kind == optics::ChooserKind::Frame ? QStringLiteral("Αναζήτηση σκελετού") : QStringLiteral("Αναζήτηση υγρού")};
    }
    buttons << std::pair{QStringLiteral("✕"), QStringLiteral("Καθαρισμός")};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons.at(i).first, box);
        b->setObjectName(c.textColumn + QStringLiteral("_b%1").arg(i));
        b->setToolTip(buttons.at(i).second);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMaximumWidth(i == 1 && c.kind == optics::ChooserKind::Lens ? 48 : 26);
        if (i == 0 && c.kind == optics::ChooserKind::Lens && m_session && m_session->NeverAutoCreateLenses == 1)
            b->setEnabled(false);
        const optics::Chooser *chooser = &c;
        connect(b, &QPushButton::clicked, this, [this, chooser, i] { chooserClicked(*chooser, i); });
        h->addWidget(b);
    }
    return box;
}

void Tprescription_edit_form::chooserClicked(const optics::Chooser &c, int button)
{
    QLineEdit *edit = m_choosers.value(c.keyColumn.toLower());
    if (!m_record || !edit)
        return;
    const bool lens = c.kind == optics::ChooserKind::Lens;
    const bool contact = c.section == QLatin1String("fakoi");
    const int last = lens && c.eye == optics::LensEye::Right ? 3 : lens ? 2 : 1;
    if (lens && button == 0 && !contact) {
        chooseExtras(optics::lensExtrasCode(*optics::lensSection(c.section), c.frame), c.section, c.eye == optics::LensEye::Right ? 1 : 2, false);
        return;
    }
    const QString typed = edit->text();
    store_btnClick();
    if (m_record->isNew() || m_record->isDirty())
        return; // Store refused and said why
    if (button == last) {
        setChosen(c, 0, QString());
        return;
    }
    if (lens && button == 2) {
        const optics::Chooser *left = optics::leftTwin(c);
        const QString text = edit->text();
        if (text.isEmpty() || !left) {
            say(QStringLiteral("Σφάλμα στη μεταφορά στοιχείων."));
            return;
        }
        setChosen(*left, (c.sunRow() ? m_record->sunValue(c.keyColumn) : m_record->value(c.keyColumn)).toLongLong(), text);
        return;
    }
    if (lens && button == 0) {
        contactLensLine(c);
        return;
    }
    MainLookups lookups(*m_db, *m_session);
    int product = 0;
    if (lens) {
        const QChar e = c.eye == optics::LensEye::Right ? u'r' : u'l';
        auto shown = [&](const char *kind) {
            auto *box = qobject_cast<QLineEdit *>(m_editors.value(care::eyeColumn(c.section, QLatin1String(kind), e).toLower()));
            return box ? box->text() : QString();
        };
        const QString text = optics::lensSearchText(typed, shown("sphere"), shown("cylinder"), m_session->Dot2Comma == 1);
        if (!typed.isEmpty())
            edit->setText(text);
        product = contact ? lookups.FakoiEpafhsDialog(text) : lookups.FakoiDialog(text);
    } else if (c.kind == optics::ChooserKind::Frame) {
        product = lookups.SkeletoiDialog(typed + u'*', 1);
        // The stock warns; it never stops the choice.
        if (product > 0 && ProcedureRegistry::global().find(QString::fromLatin1(StockCheck::Procedure)))
            StockCheck(*m_db, *m_session).CheckFreeQuantity(product, m_session->ShopStorageForVouchers, 1);
    } else {
        product = lookups.ProductsDialog(typed + u'*');
    }
    if (product <= 0) {
        edit->setText(typed);
        return;
    }
    setChosen(c, product, optics::lensCaptions(*m_db, m_session->Company_ID, {product}).value(product));
}

void Tprescription_edit_form::contactLensLine(const optics::Chooser &c)
{
    MainLookups lookups(*m_db, *m_session);
    const int type = lookups.ManufacturersDialog(2);
    if (type <= 0)
        return;
    const bool right = c.eye == optics::LensEye::Right;
    const QChar e = right ? u'r' : u'l';
    auto value = [&](const QString &column) { return optics::eyeNumber(m_record->value(column)); };
    const QString sfx = QString(u'_') + e;
    proc::Prescription_ProductManipulation_args a{.User_id = m_session->User_ID, .Prescription_id = m_record->id(),
                                                  .Type = optics::lensProcedureType(*optics::lensSection(c.section), c.eye), .Category_id = 2,
                                                  .Fakoi_ManufacturerType_id = type, .GlCategory_id = 0};
    const double sphere = value(care::eyeColumn(c.section, QStringLiteral("sphere"), e)), cylinder = value(care::eyeColumn(c.section, QStringLiteral("cylinder"), e)),
                 axis = value(care::eyeColumn(c.section, QStringLiteral("axis"), e)), diameter = value(care::eyeColumn(c.section, QStringLiteral("dec"), e)),
                 curve = value(QStringLiteral("customerperscription_fakoi_kabylothta") + sfx), add = value(QStringLiteral("customerprescription_Add_fakoi") + sfx);
    const QString curveText = m_record->value(QStringLiteral("customerprescription_fakoi_KabylothtaText") + sfx).toString();
    if (right) {
        a.FakoiEpafhs_Sphere_r = sphere, a.FakoiEpafhs_Cylinder_r = cylinder, a.FakoiEpafhs_Axis_r = axis, a.FakoiEpafhs_diametros_r = diameter;
        a.FakoiEpafhs_Kabylothta_r = curve, a.FakoiEpafhs_Add_r = add, a.FakoiEpafhs_KabylothtaText_r = curveText;
    } else {
        a.FakoiEpafhs_Sphere_l = sphere, a.FakoiEPafhs_Cylinder_l = cylinder, a.FakoiEpafhs_Axis_l = axis, a.FakoiEpafhs_diametros_l = diameter;
        a.FakoiEpafhs_Kabylothta_l = curve, a.FakoiEpafhs_Add_l = add, a.FakoiEpafhs_KabylothtaText_l = curveText;
    }
    try {
        const ProcResult r = proc::Prescription_ProductManipulation(*m_db, a);
        const qint64 product = r.output(QStringLiteral("@Product_ID")).toLongLong();
        if (product > 0)
            setChosen(c, product, r.output(QStringLiteral("@Caption")).toString());
    } catch (const DbError &err) {
        say(err.message());
    }
}

void Tprescription_edit_form::DeleteGlsAddClick()
{
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της πρόσθετης αξίας ;"), QString(), true, true, false,
                       QStringLiteral("Confirmation"))
        != mrYes)
        return;
    // The list of the section tab and frame page showing; other tabs do nothing.
    const QCheckBox *sectionBox = m_tabs->currentWidget() ? m_tabs->currentWidget()->findChild<QCheckBox *>() : nullptr;
    const QString section = sectionBox ? sectionBox->objectName().section(u'_', 0, 0) : QString();
    auto *inner = m_tabs->currentWidget() ? m_tabs->currentWidget()->findChild<QTabWidget *>(section + QStringLiteral("_pages")) : nullptr;
    if (!inner || inner->tabText(inner->currentIndex()) != QStringLiteral("Φακοί"))
        return;
    auto *frames = inner->currentWidget()->findChild<QTabWidget *>();
    if (!frames)
        return;
    const QString code = section + QStringLiteral("_active") + (frames->currentIndex() == 0 ? QString() : QStringLiteral("1"));
    auto *grid = frames->currentWidget()->findChild<DataGrid *>();
    if (!grid || grid->focusedRow() < 0)
        return;
    m_record->removeExtra(code, grid->focusedRow());
    showExtras();
}

QLineEdit *Tprescription_edit_form::valueEdit(QWidget *parent, const QString &name, const QString &column, bool sun)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setProperty("dataField", column);
    e->setProperty("sunRow", sun);
    // An axis shows "90 °" and water "55%": the entry rules check them, the generic number
    // check of the shown text would refuse every value.
    if (const rules::Format f = rules::formatOf(column); f == rules::Format::Axis || f == rules::Format::Water)
        e->setProperty(FrameProperty::PlainControl, true);
    e->installEventFilter(this);
    m_editors.insert(column.toLower(), e);
    m_columnOf.insert(e, column);
    connect(e, &QLineEdit::editingFinished, this, [this, e] { leaveEditor(e, true); });
    return e;
}

QCheckBox *Tprescription_edit_form::flagBox(QWidget *parent, const QString &name, const QString &caption, const QString &column)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    m_editors.insert(column.toLower(), box);
    m_columnOf.insert(box, column);
    connect(box, &QCheckBox::clicked, this, [this, column](bool on) {
        if (!m_filling)
            m_record->setValue(column, on ? 1 : 0);
    });
    return box;
}

QWidget *Tprescription_edit_form::valuesPage(const QString &section)
{
    const bool sun = section == QLatin1String("sun");
    const care::CareTable &t = sun ? care::prescriptionsSun() : care::prescriptions();
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    QStringList kinds = care::prescriptionKinds();
    if (sun)
        kinds.removeAll(QStringLiteral("ep"));
    static const QHash<QString, QString> heads{{QStringLiteral("sphere"), QStringLiteral("SPH")}, {QStringLiteral("cylinder"), QStringLiteral("CYL")},
                                               {QStringLiteral("axis"), QStringLiteral("AXIS")},  {QStringLiteral("sh"), QStringLiteral("ΥΨΟΣ")},
                                               {QStringLiteral("dec"), QStringLiteral("ΔΙΑΜ.")}, {QStringLiteral("prism"), QStringLiteral("PRISM")},
                                               {QStringLiteral("base"), QStringLiteral("BASE")},  {QStringLiteral("pd"), QStringLiteral("PD")},
                                               {QStringLiteral("Oksythta"), QStringLiteral("Οξύτητα")}, {QStringLiteral("ep"), QStringLiteral("Κυρίαρχο")}};
    for (int k = 0; k < kinds.size(); ++k) {
        QString head = heads.value(kinds.at(k));
        if (section == QLatin1String("fakoi") && kinds.at(k) == QLatin1String("sh"))
            head = QStringLiteral("Νερό%");
        if (section == QLatin1String("fakoi") && kinds.at(k) == QLatin1String("pd"))
            head = QStringLiteral("Κ.Κ.");
        auto *l = new QLabel(head, page);
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, 0, k + 1);
        if (section == QLatin1String("makran") && kinds.at(k) == QLatin1String("prism")) {
            m_addLabel = new QLabel(QStringLiteral("ADD"), page);
            m_addLabel->setObjectName(QStringLiteral("makranPrismAdd"));
            m_addLabel->hide();
            grid->addWidget(m_addLabel, 3, k + 1, Qt::AlignCenter);
        }
    }
    for (int e = 0; e < 2; ++e) {
        const QChar eye = e == 0 ? u'r' : u'l';
        grid->addWidget(new QLabel(e == 0 ? QStringLiteral("Δ.Ο.") : QStringLiteral("Α.Ο."), page), e + 1, 0);
        for (int k = 0; k < kinds.size(); ++k) {
            const QString column = care::eyeColumn(section, kinds.at(k), eye);
            if (kinds.at(k) == QLatin1String("ep")) {
                grid->addWidget(flagBox(page, editorName(section, kinds.at(k), eye), QString(), column), e + 1, k + 1, Qt::AlignCenter);
                continue;
            }
            auto *edit = valueEdit(page, editorName(section, kinds.at(k), eye), column, sun);
            edit->setMaximumWidth(80);
            if (kinds.at(k) == QLatin1String("axis"))
                edit->setEnabled(false); // until a cylinder opens it
            grid->addWidget(edit, e + 1, k + 1);
        }
    }
    if (section == QLatin1String("fakoi")) {
        grid->addWidget(new QLabel(QStringLiteral("M.O. Κ.Κ."), page), 0, kinds.size() + 1);
        m_avgR = new QLabel(page);
        m_avgR->setObjectName(QStringLiteral("avgkamp_r"));
        m_avgL = new QLabel(page);
        m_avgL->setObjectName(QStringLiteral("avgkamp_l"));
        grid->addWidget(m_avgR, 1, kinds.size() + 1);
        grid->addWidget(m_avgL, 2, kinds.size() + 1);
    }
    v->addLayout(grid);

    // The section's further values and its chosen products' texts.
    auto *more = new QGridLayout;
    int n = 0;
    QSet<QString> gridColumns;
    for (const QString &kind : kinds)
        for (QChar eye : {u'r', u'l'})
            gridColumns.insert(care::eyeColumn(section, kind, eye).toLower());
    for (const care::CareColumn &c : t.columns) {
        if (c.group != tabTitle(section) || gridColumns.contains(c.name.toLower()) || isProductKey(c.name) || c.caption.isEmpty())
            continue;
        if (c.kind == care::Kind::Memo)
            continue; // the notes below
        QWidget *w = nullptr;
        if (c.kind == care::Kind::Flag) {
            w = flagBox(page, c.name, c.caption, c.name);
            more->addWidget(w, n / 3, (n % 3) * 2, 1, 2);
        } else {
            QLineEdit *edit = valueEdit(page, c.name, c.name, sun);
            const optics::Chooser *chooser = nullptr;
            for (const optics::Chooser &ch : optics::choosers())
                if (ch.textColumn.compare(c.name, Qt::CaseInsensitive) == 0)
                    chooser = &ch;
            more->addWidget(new QLabel(c.caption, page), n / 3, (n % 3) * 2);
            more->addWidget(chooser ? chooserBox(page, edit, *chooser) : edit, n / 3, (n % 3) * 2 + 1);
        }
        ++n;
    }
    v->addLayout(more);
    auto *notes = new QPlainTextEdit(page);
    const QString memo = sun ? QStringLiteral("CustomerPrescriptionSun_memo_Sun") : QStringLiteral("customerprescription_%1_memo").arg(section);
    notes->setObjectName(memoName(section));
    notes->setMaximumHeight(70);
    m_editors.insert(memo.toLower(), notes);
    m_columnOf.insert(notes, memo);
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes, memo, sun] {
        if (m_filling)
            return;
        if (sun)
            m_record->setSunValue(memo, notes->toPlainText());
        else
            m_record->setValue(memo, notes->toPlainText());
    });
    v->addWidget(new QLabel(QStringLiteral("Κείμενο"), page));
    v->addWidget(notes);
    v->addStretch();
    return page;
}

QWidget *Tprescription_edit_form::moneyPage(const QString &section)
{
    auto *page = new QWidget;
    auto *h = new QHBoxLayout(page);
    auto *form = new QFormLayout;
    const QStringList amounts = care::moneyAmounts(section);
    for (int i = 0; i < 8; ++i) {
        const care::CareColumn *c = care::prescriptionMoney().column(amounts.at(i));
        auto *edit = new QLineEdit(page);
        edit->setObjectName(amounts.at(i));
        edit->setAlignment(Qt::AlignRight);
        edit->installEventFilter(this);
        edit->setEnabled(i != 3 && i != 7); // total and balance follow
        m_editors.insert(amounts.at(i).toLower(), edit);
        m_columnOf.insert(edit, amounts.at(i));
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, section, i, amounts] {
            if (m_filling || !edit->isModified())
                return;
            edit->setModified(false);
            bool ok = false;
            QString t = edit->text().remove(u'%').remove(u'.').trimmed();
            const Money m = t.isEmpty() ? Money() : Money::fromString(t, &ok);
            if (!t.isEmpty() && !ok) {
                showMoney(section);
                return;
            }
            if (i == 4)
                m_record->typePercentage(section, m);
            else
                m_record->typeMoney(section, amounts.at(i), m);
            showMoney(section);
        });
        form->addRow(c ? c->caption : amounts.at(i), edit);
    }
    auto *info = new QPlainTextEdit(page);
    const QString infoColumn = section + QStringLiteral("_info");
    info->setObjectName(infoColumn);
    info->setMaximumHeight(80);
    m_editors.insert(infoColumn.toLower(), info);
    connect(info, &QPlainTextEdit::textChanged, this, [this, info, infoColumn] {
        if (!m_filling)
            m_record->setMoneyText(infoColumn, info->toPlainText());
    });
    form->addRow(QStringLiteral("Κείμενο"), info);
    h->addLayout(form, 2);
    auto *figures = new QGroupBox(QStringLiteral("Πελάτης"), page);
    auto *ff = new QFormLayout(figures);
    for (const char *caption : {"Τζίρος :", "Ημ. Χρέωσης :", "Ημ. Πίστωσης :", "Υπόλοιπο :"}) {
        auto *l = new QLabel(figures);
        ff->addRow(QString::fromUtf8(caption), l);
        m_customerFigures[section] << l;
    }
    auto *move = new QPushButton(QStringLiteral("Κίνηση Πελάτη"), figures);
    move->setObjectName(section == QLatin1String("sun") ? QStringLiteral("cxButton8") : section + QStringLiteral("_transaction"));
    move->setAutoDefault(false);
    connect(move, &QPushButton::clicked, this, [this] {
        // The transaction opens only for a stored prescription: a refused store says why.
        store_btnClick();
        if (m_record->isDirty() || m_record->isNew())
            return;
        if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
            o->OpenDirectCustomerTransaction(int(m_record->customer()), 1);
    });
    ff->addRow(move);
    h->addWidget(figures, 1);
    return page;
}

QWidget *Tprescription_edit_form::generalPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_date = newDateBox(page, QStringLiteral("customerprescription_date"));
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_filling)
            return;
        const QDate d = boxDate(m_date);
        m_record->setValue(QStringLiteral("customerprescription_date"), d.isValid() ? QVariant(d.startOfDay()) : QVariant());
        m_header->setText(m_record->header());
        // A page of the day's rows showing reads the new day (nothing is stored here).
        if (dayPageShowing())
            m_record->loadDay();
        showDay(PrescriptionRecord::DayTable::Measurement);
        showDay(PrescriptionRecord::DayTable::Trial);
    });
    form->addRow(QStringLiteral("Ημερομηνία :"), m_date);
    auto combo = [&](const QString &column, const QString &caption, const QString &sql) {
        auto *c = new QComboBox(page);
        c->setObjectName(column);
        c->addItem(QString(), QVariant());
        if (m_db && m_session) {
            QSqlQuery &q = m_db->exec(sql, {{QStringLiteral("c"), m_session->Company_ID}});
            while (q.next())
                c->addItem(q.value(1).toString(), q.value(0));
            q.finish();
        }
        m_editors.insert(column.toLower(), c);
        connect(c, &QComboBox::currentIndexChanged, this, [this, c, column] {
            if (!m_filling)
                m_record->setValue(column, c->currentData());
        });
        form->addRow(caption, c);
    };
    combo(QStringLiteral("customerPrescription_shop_id"), QStringLiteral("Κατάστημα :"),
          QStringLiteral("SELECT shop_id, shop_name FROM Shops WHERE shop_company_id = :c ORDER BY shop_name"));
    combo(QStringLiteral("customerprescription_doctor_id"), QStringLiteral("Οπτομέτρης - Γιατρός :"),
          QStringLiteral("SELECT doctor_id, doctor_name FROM Doctors WHERE doctor_company_id = :c ORDER BY doctor_name"));
    combo(QStringLiteral("customerprescription_Salesman_id"), QStringLiteral("Πωλητής :"),
          QStringLiteral("SELECT salesman_id, salesman_name FROM Salesmen WHERE salesman_company_id = :c ORDER BY salesman_name"));
    combo(QStringLiteral("customerprescription_Salesman2Register_id"), QStringLiteral("Καταχωρητής :"),
          QStringLiteral("SELECT salesman_id, salesman_name FROM Salesmen WHERE salesman_company_id = :c ORDER BY salesman_name"));
    auto *user = new QLineEdit(page);
    user->setObjectName(QStringLiteral("customerprescription_user_id"));
    user->setReadOnly(true);
    m_editors.insert(QStringLiteral("customerprescription_user_id"), user);
    form->addRow(QStringLiteral("Χρήστης :"), user);
    auto *converted = new QCheckBox(QStringLiteral("Έχει μετατραπεί σε Παραγγελία"), page);
    converted->setObjectName(QStringLiteral("customerprescription_IsTransformed"));
    converted->setEnabled(false);
    m_editors.insert(QStringLiteral("customerprescription_istransformed"), converted);
    form->addRow(converted);
    auto *info = new QPlainTextEdit(page);
    info->setObjectName(QStringLiteral("customerperscription_info"));
    m_editors.insert(QStringLiteral("customerperscription_info"), info);
    connect(info, &QPlainTextEdit::textChanged, this, [this, info] {
        if (!m_filling)
            m_record->setValue(QStringLiteral("customerperscription_info"), info->toPlainText());
    });
    form->addRow(QStringLiteral(" Παρατηρήσεις"), info);
    return page;
}

namespace {
// The texts of a kind of the day's rows.
struct DayTexts {
    QString caption, several, none, create, ask, deleteAsk;
};
DayTexts dayTexts(PrescriptionRecord::DayTable t)
{
    if (t == PrescriptionRecord::DayTable::Measurement)
        return {QStringLiteral(" Συνδεόμενες μετρήσεις"), QStringLiteral("Υπάρχουν παραπάνω από μία συνδεδεμένες μετρήσεις !"),
                QStringLiteral("Δεν υπάρχουν μετρήσεις με την ημερομηνία της επιλεγμένης συνταγής."), QStringLiteral("Δημιουργία Μετρήσεων"),
                QStringLiteral("Να δημιουργηθούν μετρήσεις ;"), QStringLiteral("Είστε σίγουρος για τη διαγραφή των μετρήσεων ;")};
    return {QStringLiteral(" Συνδεόμενες δοκιμές"), QStringLiteral("Υπάρχουν παραπάνω από μία συνδεδεμένες δοκιμές !"),
            QStringLiteral("Δεν υπάρχουν δοκιμές με την ημερομηνία της επιλεγμένης συνταγής."), QStringLiteral("Δημιουργία Δοκιμής"),
            QStringLiteral("Να δημιουργηθεί δοκιμή ;"), QStringLiteral("Είστε σίγουρος για τη διαγραφή της δοκιμής ;")};
}
const QString kSeveralSmall = QStringLiteral("Από καρτέλα διαχείρισης πελατών μπορείτε να τις δείτε όλες.");
const care::CareTable &careTable(PrescriptionRecord::DayTable t)
{
    return t == PrescriptionRecord::DayTable::Measurement ? care::measurements() : care::trials();
}
} // namespace

QWidget *Tprescription_edit_form::dayPage(PrescriptionRecord::DayTable table)
{
    const bool exam = table == PrescriptionRecord::DayTable::Measurement;
    DayView &view = m_dayViews[int(table)];
    const DayTexts texts = dayTexts(table);
    const QString name = exam ? QStringLiteral("measurements") : QStringLiteral("trials");
    auto *page = new QWidget;
    page->setObjectName(name + QStringLiteral("Tab"));
    auto *box = new QVBoxLayout(page);
    auto *title = new QLabel(texts.caption, page);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    view.message = new QLabel(page);
    view.message->setObjectName(name + QStringLiteral("Message"));
    view.create = new QPushButton(texts.create, page);
    view.create->setObjectName(name + QStringLiteral("Create"));
    view.create->setAutoDefault(false);
    connect(view.create, &QPushButton::clicked, this, [this, table] { createDayRow(table); });
    auto *top = new QHBoxLayout;
    top->addWidget(title);
    top->addWidget(view.message, 1);
    top->addWidget(view.create);
    box->addLayout(top);
    view.pages = new QTabWidget(page);
    view.pages->setObjectName(name + QStringLiteral("Pages"));
    box->addWidget(view.pages, 1);
    // The examination: the acuity's groups on one page, keratometry and the slit lamp from
    // their group on; the trial: a page a trial.
    const care::CareTable &t = careTable(table);
    QWidget *current = nullptr;
    QVBoxLayout *inner = nullptr;
    auto newPage = [&](const QString &caption) {
        auto *scroll = new QScrollArea(view.pages);
        scroll->setWidgetResizable(true);
        current = new QWidget;
        inner = new QVBoxLayout(current);
        scroll->setWidget(current);
        view.pages->addTab(scroll, caption);
    };
    if (exam)
        newPage(QStringLiteral(" Οπτική Οξύτητα"));
    for (const QString &group : t.groups()) {
        if (exam && group == QStringLiteral(" Μέτρηση Κερατοειδούς (RC)"))
            newPage(QStringLiteral(" Κερατ/Λυχνία"));
        else if (!exam)
            newPage(group.trimmed().isEmpty() ? QStringLiteral("Ημερομηνία") : group);
        auto *g = new QGroupBox(group.trimmed(), current);
        auto *grid = new QGridLayout(g);
        // A trial's values come by eye, right then left: two to a row.
        const int perRow = exam ? 3 : 2;
        int n = 0;
        for (const care::CareColumn &c : t.columns) {
            if (c.group != group)
                continue;
            QWidget *editor = nullptr;
            if (c.kind == care::Kind::Flag) {
                auto *check = new QCheckBox(c.caption, g);
                connect(check, &QCheckBox::clicked, this, [this, check] { leaveDayEditor(check); });
                editor = check;
                grid->addWidget(check, n / perRow, (n % perRow) * 2, 1, 2);
            } else {
                auto *e = new QLineEdit(g);
                // The prescription dates the rows; the lookups and the doctor and salesman
                // (keys of the company's lists) are chosen on the card.
                e->setReadOnly(c.kind == care::Kind::Date || c.kind == care::Kind::DateTime || c.kind == care::Kind::Lookup || c.kind == care::Kind::LookupEye
                               || c.name.endsWith(QLatin1String("_id"), Qt::CaseInsensitive));
                connect(e, &QLineEdit::editingFinished, this, [this, e] { leaveDayEditor(e); });
                editor = e;
                grid->addWidget(new QLabel(c.caption, g), n / perRow, (n % perRow) * 2);
                grid->addWidget(e, n / perRow, (n % perRow) * 2 + 1);
            }
            editor->setObjectName((exam ? QStringLiteral("exam_") : QStringLiteral("trial_")) + c.name);
            editor->setProperty("dayColumn", c.name);
            editor->setProperty("dayTable", int(table));
            view.editors.insert(c.name.toLower(), editor);
            ++n;
        }
        inner->addWidget(g);
    }
    const QStringList deletes = exam ? QStringList{QStringLiteral("cxButton9"), QStringLiteral("cxButton5")} : QStringList{QStringLiteral("cxButton6")};
    for (const QString &button : deletes) {
        auto *del = new QPushButton(QStringLiteral("Διαγραφή"), page);
        del->setObjectName(button);
        del->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου"));
        del->setAutoDefault(false);
        connect(del, &QPushButton::clicked, this, [this, table] { deleteDayRow(table); });
        view.deletes << del;
        if (exam) {
            auto *scroll = qobject_cast<QScrollArea *>(view.pages->widget(int(view.deletes.size()) - 1));
            auto *row = new QHBoxLayout;
            row->addStretch();
            row->addWidget(del);
            static_cast<QVBoxLayout *>(scroll->widget()->layout())->addLayout(row);
        } else {
            top->addWidget(del);
        }
    }
    for (int i = 0; i < view.pages->count(); ++i)
        static_cast<QVBoxLayout *>(qobject_cast<QScrollArea *>(view.pages->widget(i))->widget()->layout())->addStretch();
    return page;
}

void Tprescription_edit_form::enterDay(PrescriptionRecord::DayTable table)
{
    if (!m_record || m_enteringDay)
        return;
    m_enteringDay = true;
    // Stored first, then read again: the rows of the day as the database holds them.
    const bool stored = !(m_record->isNew() || m_record->isDirty()) || storeNow();
    if (stored) {
        m_record->reloadDay();
        const DayTexts texts = dayTexts(table);
        const auto rows = m_record->dayRows(table);
        if (rows == PrescriptionRecord::DayRows::Several)
            ShowMessageBox(texts.caption, texts.several, kSeveralSmall, false, false, true, QStringLiteral("Done"));
        else if (rows == PrescriptionRecord::DayRows::None
                 && ShowMessageBox(texts.caption, texts.ask, texts.none, true, true, false, QStringLiteral("Attention")) == mrYes)
            m_record->startDayRow(table);
    }
    showDay(PrescriptionRecord::DayTable::Measurement);
    showDay(PrescriptionRecord::DayTable::Trial);
    m_enteringDay = false;
}

void Tprescription_edit_form::showDay(PrescriptionRecord::DayTable table)
{
    DayView &view = m_dayViews[int(table)];
    if (!view.pages || !m_record)
        return;
    using R = PrescriptionRecord::DayRows;
    const bool loaded = m_record->dayLoaded();
    const R rows = loaded ? m_record->dayRows(table) : R::None;
    const bool shown = loaded && rows != R::None;
    const DayTexts texts = dayTexts(table);
    view.pages->setEnabled(shown);
    view.create->setVisible(loaded && rows == R::None);
    for (QPushButton *b : std::as_const(view.deletes))
        b->setEnabled(shown);
    view.message->setText(!loaded || rows == R::One ? QString() : rows == R::None ? texts.none : texts.several);
    const bool was = m_filling;
    m_filling = true;
    for (const care::CareColumn &c : careTable(table).columns) {
        const QVariant v = shown ? m_record->dayValue(table, c.name) : QVariant();
        QWidget *w = view.editors.value(c.name.toLower());
        if (auto *check = qobject_cast<QCheckBox *>(w))
            check->setChecked(v.toInt() == 1);
        else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(examText(c, v));
            e->setModified(false);
        }
    }
    m_filling = was;
}

void Tprescription_edit_form::leaveDayEditor(QWidget *editor)
{
    if (m_filling || !m_record)
        return;
    const auto table = PrescriptionRecord::DayTable(editor->property("dayTable").toInt());
    const QString column = editor->property("dayColumn").toString();
    const care::CareColumn *c = careTable(table).column(column);
    if (!c)
        return;
    if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        m_record->setDayValue(table, column, check->isChecked() ? 1 : 0);
        return;
    }
    auto *e = qobject_cast<QLineEdit *>(editor);
    if (!e || e->isReadOnly() || !e->isModified())
        return;
    e->setModified(false);
    QVariant value;
    if (c->kind == care::Kind::Text || c->kind == care::Kind::Memo) {
        value = e->text();
    } else {
        bool ok = false;
        value = rules::parseNumber(e->text(), &ok);
        if (!ok) {
            showDay(table); // not a number: the value it had
            return;
        }
    }
    m_record->setDayValue(table, column, value);
    const bool was = m_filling;
    m_filling = true;
    e->setText(examText(*c, m_record->dayValue(table, column)));
    e->setModified(false);
    m_filling = was;
}

void Tprescription_edit_form::createDayRow(PrescriptionRecord::DayTable table)
{
    if (!m_record || !m_record->dayLoaded() || m_record->dayRows(table) != PrescriptionRecord::DayRows::None)
        return;
    const DayTexts texts = dayTexts(table);
    if (ShowMessageBox(texts.caption, texts.ask, texts.none, true, true, false, QStringLiteral("Attention")) != mrYes)
        return;
    m_record->startDayRow(table);
    showDay(table);
}

void Tprescription_edit_form::deleteDayRow(PrescriptionRecord::DayTable table)
{
    if (!m_record || !m_record->dayLoaded() || m_record->dayRows(table) == PrescriptionRecord::DayRows::None)
        return;
    if (!ask(dayTexts(table).deleteAsk))
        return;
    if (!m_record->deleteDayRow(table))
        say(m_record->message());
    showDay(table);
}

QWidget *Tprescription_edit_form::clHistoryPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("clHistoryTab"));
    auto *box = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    m_clMessage = new QLabel(page);
    m_clMessage->setObjectName(QStringLiteral("clHistoryMessage"));
    top->addWidget(m_clMessage, 1);
    m_clCreate = new QPushButton(QStringLiteral("Δημιουργία Ιστορικού"), page);
    m_clCreate->setObjectName(QStringLiteral("clHistoryCreate"));
    m_clCreate->setAutoDefault(false);
    connect(m_clCreate, &QPushButton::clicked, this, [this] {
        if (m_record && m_record->clHistoryLoaded() && !m_record->hasClHistory() && askClHistory()) {
            m_record->startClHistory();
            showClHistory();
        }
    });
    top->addWidget(m_clCreate);
    m_clDelete = new QPushButton(QStringLiteral("Διαγραφή"), page);
    m_clDelete->setObjectName(QStringLiteral("cxButton7"));
    m_clDelete->setAutoDefault(false);
    connect(m_clDelete, &QPushButton::clicked, this, [this] {
        if (!m_record || !m_record->hasClHistory() || !ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή του ιστορικού ΦΕ ;")))
            return;
        if (!m_record->deleteClHistory())
            say(m_record->message());
        showClHistory();
    });
    top->addWidget(m_clDelete);
    box->addLayout(top);
    m_clFields = new QWidget(page);
    auto *form = new QFormLayout(m_clFields);
    for (const care::CareColumn &c : clHistory().columns) {
        QWidget *editor = nullptr;
        const auto bar = std::find_if(clTrackBars().begin(), clTrackBars().end(), [&](const ClTrackBar &b) { return b.column == c.name; });
        if (bar != clTrackBars().end()) {
            auto *holder = new QWidget(m_clFields);
            auto *v = new QVBoxLayout(holder);
            v->setContentsMargins(0, 0, 0, 0);
            auto *slider = new QSlider(Qt::Horizontal, holder);
            slider->setRange(0, bar->highest);
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setObjectName(QStringLiteral("cl_") + c.name);
            connect(slider, &QSlider::valueChanged, this, [this, column = c.name](int v) {
                if (!m_filling && m_record)
                    m_record->setClHistoryValue(column, v);
            });
            auto *marks = new QHBoxLayout;
            for (int i = 0; i < bar->marks.size(); ++i) {
                if (i > 0)
                    marks->addStretch();
                marks->addWidget(new QLabel(bar->marks.at(i), holder));
            }
            v->addWidget(slider);
            v->addLayout(marks);
            m_clEditors.insert(c.name.toLower(), slider);
            editor = holder;
        } else if (c.kind == care::Kind::Flag) {
            auto *check = new QCheckBox(m_clFields);
            check->setObjectName(QStringLiteral("cl_") + c.name);
            connect(check, &QCheckBox::clicked, this, [this, column = c.name](bool on) {
                if (!m_filling && m_record)
                    m_record->setClHistoryValue(column, on ? 1 : 0);
            });
            m_clEditors.insert(c.name.toLower(), check);
            editor = check;
        } else {
            auto *e = new QLineEdit(m_clFields);
            e->setObjectName(QStringLiteral("cl_") + c.name);
            connect(e, &QLineEdit::textEdited, this, [this, e, column = c.name] {
                if (!m_filling && m_record)
                    m_record->setClHistoryValue(column, e->text());
            });
            m_clEditors.insert(c.name.toLower(), e);
            editor = e;
        }
        form->addRow(c.caption, editor);
    }
    box->addWidget(m_clFields, 1);
    return page;
}

bool Tprescription_edit_form::askClHistory()
{
    return ShowMessageBox(QStringLiteral(" Συνδεόμενο Ιστορικό ΦΕ"), QStringLiteral("Να δημιουργηθεί ιστορικό ;"),
                          QStringLiteral("Δεν υπάρχει ιστορικό με την ημερομηνία της επιλεγμένης συνταγής."), true, true, false, QStringLiteral("Attention"))
           == mrYes;
}

void Tprescription_edit_form::enterClHistory()
{
    if (!m_record || m_enteringDay)
        return;
    m_enteringDay = true;
    // Stored first (the history hangs on the stored prescription), then read again.
    if (!(m_record->isNew() || m_record->isDirty()) || storeNow()) {
        m_record->loadClHistory();
        if (!m_record->hasClHistory() && askClHistory())
            m_record->startClHistory();
    }
    showClHistory();
    m_enteringDay = false;
}

void Tprescription_edit_form::showClHistory()
{
    if (!m_clFields || !m_record)
        return;
    const bool loaded = m_record->clHistoryLoaded(), shown = m_record->hasClHistory();
    m_clFields->setEnabled(shown);
    m_clCreate->setVisible(loaded && !shown);
    m_clDelete->setEnabled(shown);
    m_clMessage->setText(loaded && !shown ? QStringLiteral("Δεν υπάρχει ιστορικό με την ημερομηνία της επιλεγμένης συνταγής.") : QString());
    const bool was = m_filling;
    m_filling = true;
    for (const care::CareColumn &c : clHistory().columns) {
        const QVariant v = shown ? m_record->clHistoryValue(c.name) : QVariant();
        QWidget *w = m_clEditors.value(c.name.toLower());
        if (auto *slider = qobject_cast<QSlider *>(w))
            slider->setValue(v.toInt());
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            check->setChecked(v.toInt() == 1);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(v.toString());
    }
    m_filling = was;
}

void Tprescription_edit_form::say(const QString &text) { ShowMessageBox(kCaption, text, QString(), false, false, true, QStringLiteral("Information")); }

void Tprescription_edit_form::showValue(const QString &column)
{
    QWidget *w = m_editors.value(column.toLower());
    const bool sun = w && w->property("sunRow").toBool();
    const QVariant v = sun ? m_record->sunValue(column) : m_record->value(column);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(rules::display(rules::formatOf(column), v));
        e->setModified(false);
    } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
        b->setChecked(v.toInt() == 1);
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
        t->setPlainText(v.toString());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        const int i = v.isNull() ? 0 : c->findData(v.toLongLong());
        c->setCurrentIndex(i < 0 ? 0 : i);
    }
}

void Tprescription_edit_form::showMoney(const QString &section)
{
    const bool was = m_filling;
    m_filling = true;
    const QStringList amounts = care::moneyAmounts(section);
    for (int i = 0; i < 8; ++i)
        if (auto *e = qobject_cast<QLineEdit *>(m_editors.value(amounts.at(i).toLower()))) {
            const QVariant v = m_record->moneyValue(amounts.at(i));
            e->setText(i == 4 ? QString::number(qRound(Money::fromVariant(v).toDouble())) + QStringLiteral(" %") : moneyText(v));
            e->setModified(false);
        }
    if (auto *t = qobject_cast<QPlainTextEdit *>(m_editors.value((section + QStringLiteral("_info")).toLower())))
        if (t->toPlainText() != m_record->moneyValue(section + QStringLiteral("_info")).toString())
            t->setPlainText(m_record->moneyValue(section + QStringLiteral("_info")).toString());
    m_filling = was;
}

void Tprescription_edit_form::fill()
{
    m_filling = true;
    for (auto it = m_columnOf.constBegin(); it != m_columnOf.constEnd(); ++it)
        showValue(it.value());
    for (const char *c : {"customerPrescription_shop_id", "customerprescription_doctor_id", "customerprescription_Salesman_id",
                          "customerprescription_Salesman2Register_id", "customerprescription_IsTransformed", "customerperscription_info"})
        showValue(QLatin1String(c));
    if (auto *u = qobject_cast<QLineEdit *>(m_editors.value(QStringLiteral("customerprescription_user_id"))))
        u->setText(m_record->value(QStringLiteral("customerprescription_user_id")).toString());
    const QVariant date = m_record->value(QStringLiteral("customerprescription_date"));
    QDateTime dt = date.toDateTime();
    if (!dt.isValid())
        dt = QDateTime::fromString(date.toString().left(19), Qt::ISODate);
    setBoxDate(m_date, dt.date());
    for (const QString &section : care::moneySections())
        showMoney(section);
    for (auto it = m_sectionBoxes.constBegin(); it != m_sectionBoxes.constEnd(); ++it)
        it.value()->setChecked(m_record->value(care::sectionFlag(it.key())).toInt() == 1);
    const QString opsys = m_record->value(QStringLiteral("customerprescription_opsysCode")).toString();
    m_opsys->setText(opsys);
    m_opsys->setVisible(!opsys.isEmpty());
    m_opsysLabel->setVisible(!opsys.isEmpty());
    if (m_addLabel)
        m_addLabel->setVisible(!opsys.isEmpty());
    m_sectionBoxes.value(QStringLiteral("makran"))->setText(opsys.isEmpty() ? tabTitle(QStringLiteral("makran")) : QStringLiteral("Opsys"));
    m_header->setText(m_record->header());
    showExtras();
    loadCaptions();
    if (m_avgR)
        m_avgR->clear();
    if (m_avgL)
        m_avgL->clear();
    updateAxes();
    showDay(PrescriptionRecord::DayTable::Measurement);
    showDay(PrescriptionRecord::DayTable::Trial);
    showClHistory();
    // The customer's figures as they stand now.
    if (m_db && m_record->customer() > 0) {
        QSqlQuery &q = m_db->exec(QStringLiteral("SELECT customer_sumTziros, customer_xrewsh_dateoflast, customer_pistwsh_dateoflast, customer_balance"
                                                 " FROM Customers WHERE Customer_id = :c"),
                                  {{QStringLiteral("c"), m_record->customer()}});
        QStringList texts{QString(), QString(), QString(), QString()};
        if (q.next())
            texts = {moneyText(q.value(0)), q.value(1).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                     q.value(2).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")), moneyText(q.value(3))};
        q.finish();
        for (const QList<QLabel *> &labels : std::as_const(m_customerFigures))
            for (int i = 0; i < labels.size(); ++i)
                labels.at(i)->setText(texts.at(i));
    }
    m_filling = false;
}

void Tprescription_edit_form::updateAxes()
{
    for (const QString &section : care::prescriptionSections())
        for (QChar eye : {u'r', u'l'}) {
            const QString cyl = care::eyeColumn(section, QStringLiteral("cylinder"), eye);
            auto *axis = qobject_cast<QLineEdit *>(m_editors.value(care::eyeColumn(section, QStringLiteral("axis"), eye).toLower()));
            const QVariant v = section == QLatin1String("sun") ? m_record->sunValue(cyl) : m_record->value(cyl);
            const bool on = rules::axisEnabled(v);
            if (axis && axis->isEnabled() != on) {
                axis->setEnabled(on);
                if (!on && !m_filling && !axis->text().isEmpty()) {
                    const QString column = m_columnOf.value(axis);
                    section == QLatin1String("sun") ? m_record->setSunValue(column, QVariant()) : m_record->setValue(column, QVariant());
                    axis->clear();
                }
            }
        }
}

void Tprescription_edit_form::updateAverages()
{
    if (!m_avgR)
        return;
    const rules::Format f = rules::Format::Decimal;
    m_avgR->setText(rules::display(f, rules::average(m_record->value(QStringLiteral("customerperscription_pd_fakoi_r")),
                                                     m_record->value(QStringLiteral("customerperscription_pd_fakoi_r1")))));
    m_avgL->setText(rules::display(f, rules::average(m_record->value(QStringLiteral("customerperscription_pd_fakoi_l")),
                                                     m_record->value(QStringLiteral("customerperscription_pd_fakoi_l1")))));
}

bool Tprescription_edit_form::leaveEditor(QLineEdit *edit, bool speak)
{
    if (m_filling || !m_record || m_speaking)
        return true;
    if (edit->property("chooser").toBool())
        return true; // a search text
    const QString column = m_columnOf.value(edit);
    if (care::prescriptionMoney().column(column)) {
        emit edit->editingFinished(); // the money page's own entry
        return true;
    }
    const rules::Format format = rules::formatOf(column);
    QString error;
    if (format == rules::Format::Signed)
        error = rules::checkSphereCylinder(edit->text());
    else if (format == rules::Format::Axis)
        error = rules::checkAxis(edit->text());
    if (!error.isEmpty()) {
        // Enter keeps the focus silently; leaving the editor says why and comes back.
        if (speak) {
            m_speaking = true;
            say(error);
            m_speaking = false;
        }
        edit->setFocus();
        return false;
    }
    if (!edit->isModified())
        return true;
    edit->setModified(false);
    QVariant value;
    if (format == rules::Format::Text) {
        value = edit->text();
    } else {
        bool ok = false;
        value = rules::parseNumber(edit->text() == QLatin1String("-") ? QString() : edit->text(), &ok);
        if (!ok) {
            showValue(column);
            return true;
        }
    }
    const bool sun = edit->property("sunRow").toBool();
    sun ? m_record->setSunValue(column, value) : m_record->setValue(column, value);
    const rules::LensReset reset = rules::lensReset(column);
    m_filling = true;
    showValue(column);
    if (!reset.text.isEmpty())
        showValue(reset.text);
    m_filling = false;
    updateAxes();
    if (column.contains(QLatin1String("pd_fakoi"), Qt::CaseInsensitive))
        updateAverages();
    return true;
}

bool Tprescription_edit_form::typeInto(const QString &column, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(m_editors.value(column.toLower()));
    if (!e)
        return false;
    e->setText(text);
    e->setModified(true);
    return leaveEditor(e, true);
}

bool Tprescription_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto *edit = qobject_cast<QLineEdit *>(watched);
            // Enter in a first frame's frame chooser searches.
            if (edit && edit->property("chooser").toBool())
                for (const optics::Chooser &c : optics::choosers())
                    if (c.kind == optics::ChooserKind::Frame && c.frame == 1 && m_choosers.value(c.keyColumn.toLower()) == edit) {
                        chooserClicked(c, 0);
                        return true;
                    }
            if (!edit || leaveEditor(edit, false))
                focusNextPrevChild(true);
            return true;
        }
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() == Qt::NoModifier) {
            focusNextPrevChild(key->key() == Qt::Key_Down);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

void Tprescription_edit_form::selectFirstSection()
{
    for (const char *section : {"makran", "fakoi", "plhsion", "polyestiaka", "mesaia", "sun"})
        if (m_record->value(care::sectionFlag(QLatin1String(section))).toInt() == 1) {
            for (int i = 0; i < m_tabs->count(); ++i)
                if (m_tabs->tabText(i) == tabTitle(QLatin1String(section)))
                    m_tabs->setCurrentIndex(i);
            tabChanged(m_tabs->currentIndex());
            return;
        }
}

void Tprescription_edit_form::tabChanged(int index)
{
    if (m_record && m_tabs->tabText(index) == kMeasurementsTab) {
        enterDay(PrescriptionRecord::DayTable::Measurement);
        return;
    }
    if (auto *inner = m_tabs->widget(index) ? m_tabs->widget(index)->findChild<QTabWidget *>(QStringLiteral("fakoi_pages")) : nullptr;
        m_record && inner && (inner->tabText(inner->currentIndex()) == kTrialsPage || inner->tabText(inner->currentIndex()) == kClHistoryPage)) {
        if (inner->tabText(inner->currentIndex()) == kTrialsPage)
            enterDay(PrescriptionRecord::DayTable::Trial);
        else
            enterClHistory();
        return;
    }
    if (!m_record || m_tabs->tabText(index) != tabTitle(QStringLiteral("sun")) || m_record->sunLoaded())
        return;
    m_record->loadSun();
    m_filling = true;
    for (auto it = m_columnOf.constBegin(); it != m_columnOf.constEnd(); ++it)
        if (qobject_cast<QWidget *>(it.key())->property("sunRow").toBool() || it.value().startsWith(QLatin1String("CustomerPrescriptionSun_")))
            showValue(it.value());
    m_sectionBoxes.value(QStringLiteral("sun"))->setChecked(rules::sectionInUse(QStringLiteral("sun"), [this] {
        QVariantMap m;
        for (const care::CareColumn &c : care::prescriptionsSun().columns)
            m.insert(c.name, m_record->sunValue(c.name));
        return m;
    }(), true));
    m_filling = false;
    loadCaptions();
    updateAxes();
}

void Tprescription_edit_form::OpenAfterPrescription()
{
    if (!m_record)
        return;
    const qint64 id = property("Prescription_ID").toLongLong();
    if (!m_record->open(id)) {
        say(m_record->message());
        return;
    }
    fill();
    selectFirstSection();
}

void Tprescription_edit_form::add_newClick()
{
    if (!m_record)
        return;
    // Unsaved changes of the held prescription are stored first.
    if (m_record->isDirty() && !m_record->isNew() && !m_record->store()) {
        say(m_record->message());
        return;
    }
    const qint64 customer = m_record->customer() > 0 ? m_record->customer() : property("Customer_ID").toLongLong();
    m_record->startNew(customer);
    fill();
    m_tabs->setCurrentIndex(0);
}

bool Tprescription_edit_form::storeNow()
{
    if (QWidget *f = focusWidget()) {
        if (f->property("dayColumn").isValid())
            leaveDayEditor(f);
        else if (auto *e = qobject_cast<QLineEdit *>(f))
            if (!leaveEditor(e, true))
                return false;
    }
    // The date links the day's rows: another date of a stored prescription leaves them behind.
    if (m_record->detachesDay())
        say(QStringLiteral("Άλλαξε η ημερομηνία της συνταγής. Οι μετρήσεις και οι δοκιμές της προηγούμενης ημερομηνίας δεν θα συνδέονται πλέον με τη συνταγή."));
    if (!m_record->store()) {
        say(m_record->message());
        return false;
    }
    setProperty("Prescription_ID", m_record->id());
    const int tab = m_tabs->currentIndex();
    fill();
    m_tabs->setCurrentIndex(tab);
    return true;
}

bool Tprescription_edit_form::dayPageShowing() const
{
    if (m_tabs->tabText(m_tabs->currentIndex()) == kMeasurementsTab)
        return true;
    auto *inner = m_tabs->currentWidget() ? m_tabs->currentWidget()->findChild<QTabWidget *>(QStringLiteral("fakoi_pages")) : nullptr;
    return inner && (inner->tabText(inner->currentIndex()) == kTrialsPage || inner->tabText(inner->currentIndex()) == kClHistoryPage);
}

void Tprescription_edit_form::store_btnClick()
{
    if (!m_record || !storeNow())
        return;
    // The day's pages show what the store read again; the others as on entering them.
    if (!dayPageShowing())
        tabChanged(m_tabs->currentIndex());
}

void Tprescription_edit_form::delete_btnmainClick()
{
    if (!m_record || m_record->isNew())
        return;
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της συνταγής;"), QString(), true, true, false,
                       QStringLiteral("Confirmation"))
        != mrYes)
        return;
    const ProcResult r = proc::DeletePrescription(*m_db, {.User_ID = m_session->User_ID, .Prescription_ID = m_record->id()});
    if (r.returnValue != parties::PrescriptionDone) {
        say(parties::prescriptionMessage(r.returnValue));
        return;
    }
    say(QStringLiteral("Η Διαγραφή ολοκληρώθηκε."));
    m_deleted = true;
    close();
}

void Tprescription_edit_form::refreshbtnClick()
{
    if (!m_record || m_record->isNew())
        return; // nothing stored to read again
    const int tab = m_tabs->currentIndex();
    if (m_record->open(m_record->id()))
        fill();
    m_tabs->setCurrentIndex(tab);
    tabChanged(tab);
}

void Tprescription_edit_form::close_btnClick() { close(); }

bool Tprescription_edit_form::ask(const QString &text)
{
    return ShowMessageBox(kCaption, text, QString(), true, true, false, QStringLiteral("Confirmation")) == mrYes;
}

void Tprescription_edit_form::Sales_Vouchers_create_btnClick()
{
    if (!m_record)
        return;
    store_btnClick();
    if (m_record->isNew() || m_record->isDirty())
        return; // Store refused and said why: nothing is made
    docs::DocumentLaunchers *launchers = docs::DocumentLaunchers::instance();
    if (!launchers || !docs::EntryFormLock::launchersEnabled()) {
        say(QStringLiteral("Υπάρχει ενεργή φόρμα παραστατικού."));
        return;
    }
    const int id = int(m_record->id());
    const ProcResult saved = proc::SelectPrescriptionVoucher(*m_db, {.User_ID = m_session->User_ID, .Prescription_ID = id, .Voucher_ID = 0, .Count = 0});
    if (saved.output(QStringLiteral("@Count")).toInt() > 0
        && !ask(QStringLiteral("Από τη συνταγή έχει ήδη καταχωρηθεί παραστατικό. Θέλετε να δημιουργηθεί νέο;")))
        return;
    const ProcResult made = proc::Transform_Prescription2Order(*m_db, {.Company_ID = m_session->Company_ID,
                                                                        .User_id = m_session->User_ID,
                                                                        .Scratch_Key = m_session->ScratchKey,
                                                                        .Prescription_id = id,
                                                                        .ShopStorage_id = m_session->ShopStorageForVouchers,
                                                                        .Voucher_ID = 0});
    const int voucher = made.output(QStringLiteral("@Voucher_ID")).toInt();
    if (made.returnValue != 1 || voucher <= 0) {
        say(made.returnValue == parties::PrescriptionNoRight ? QStringLiteral("Δεν έχετε πρόσβαση σε αυτή την λειτουργία.")
                                                            : parties::prescriptionMessage(parties::PrescriptionNotFound));
        return;
    }
    launchers->ShowPrescriptionVoucher(voucher, qApp);
    // The money page, the extras and the images as stored.
    const int tab = m_tabs->currentIndex();
    if (m_record->open(id))
        fill();
    m_tabs->setCurrentIndex(tab);
}

void Tprescription_edit_form::Sales_Vouchers_View_btnClick()
{
    if (!m_record)
        return;
    const qint64 voucher = m_record->isNew() ? 0
                                             : proc::SelectPrescriptionVoucher(*m_db, {.User_ID = m_session->User_ID, .Prescription_ID = int(m_record->id()), .Voucher_ID = 0, .Count = 0})
                                                   .output(QStringLiteral("@Voucher_ID"))
                                                   .toLongLong();
    if (voucher <= 0) {
        ShowMessageBox(QStringLiteral(" Παραστατικό συνταγής"), QStringLiteral("Δεν υπάρχει καταχωρημένο παραστατικό από την επιλεγμένη συνταγή."),
                       QStringLiteral("Για να δημιουργείσετε νέο παραστατικό επιλέξτε \"Συνταγή -> Παραστατικό\""), false, false, true, QStringLiteral("Done"));
        return;
    }
    if (docs::DocumentLaunchers *launchers = docs::DocumentLaunchers::instance())
        launchers->ShowVoucher(int(voucher), 1, this);
}

QVariant Tprescription_edit_form::reExaminationMonths() const
{
    if (!m_db || !m_record || m_record->customer() <= 0)
        return {};
    const QVariant date = m_record->value(QStringLiteral("customerprescription_date"));
    QDateTime dt = date.toDateTime();
    if (!dt.isValid())
        dt = QDateTime::fromString(date.toString().left(19), Qt::ISODate);
    if (!dt.isValid())
        return {};
    const QDate day = dt.date();
    // The day as a range, so the index on (customer, date) serves it.
    QSqlQuery &q = m_db->exec(QStringLiteral("SELECT customeroptici_MonthsForReExamination FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"
                                             " AND customeroptici_date >= :d AND customeroptici_date < :n ORDER BY customeroptici_date, CustomerMeasurement_ID"),
                              {{QStringLiteral("c"), m_record->customer()},
                               {QStringLiteral("d"), day},
                               {QStringLiteral("n"), day.addDays(1)}});
    const QVariant months = q.next() ? q.value(0) : QVariant();
    q.finish();
    return months;
}

void Tprescription_edit_form::dxBarButton10Click()
{
    docs::SharedOpeners *openers = docs::SharedOpeners::instance();
    if (!m_record || !openers || m_record->customer() <= 0)
        return;
    const int months = reExaminationMonths().toInt();
    if (months > 0)
        openers->NewCustomerReminderInMonths(int(m_record->customer()), m_session->User_ID, months);
    else
        openers->NewCustomerReminder(int(m_record->customer()), m_session->User_ID);
}

void Tprescription_edit_form::closeEvent(QCloseEvent *event)
{
    if (!m_deleted && m_record && m_record->isDirty()) {
        if (ShowMessageBox(kCaption, QStringLiteral("Να αποθηκευτούν οι αλλαγές;"), QString(), true, true, false, QStringLiteral("Confirmation")) == mrYes
            && !m_record->store()) {
            // Nothing is dropped: the form stays open with the edits and says why.
            say(m_record->message());
            event->ignore();
            return;
        }
    }
    // A stored prescription not sold yet: offered for conversion when the session asks so.
    if (!m_deleted && m_record && !m_record->isNew() && m_session && m_session->InformPrescriptionNotConverted == 1) {
        const QVariant converted = m_db->scalar(QStringLiteral("SELECT customerprescription_IsTransformed FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p"),
                                                {{QStringLiteral("p"), m_record->id()}});
        if (converted.toInt() != 1
            && ShowMessageBox(kCaption, QStringLiteral("Η Συνταγή δεν έχει μετατραπεί σε Παραγγελία, θα θέλατε να την μετατρέψετε τώρα;"), QString(), true, true,
                              false, QString())
                   == mrYes) {
            event->ignore();
            Sales_Vouchers_create_btnClick();
            return;
        }
    }
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(Tprescription_edit_form);

} // namespace kovira
