/*
 * Builds and runs the editing window for one optical prescription. The values live in m_record: an
 * accepted entry is written there, and fill reads the record back into the widgets, which are
 * found through m_editors by lower-case column and through m_columnOf by widget. While the form
 * itself changes widgets it sets m_filling, so that their signals are not taken for user input.
 * The sun section is a separate row, loaded when it is first needed. Control enters through
 * OpenAfterPrescription or add_newClick and leaves through the store, the delete or closeEvent.
 */
#include "optics/ui/Tprescription_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FrameHooks.h"
#include "core/ui/widgets/DateBox.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/ui/launch/SharedOpeners.h"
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

#include <QAction>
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
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace care = parties::care;
using namespace optics;

namespace {

const QString kCaption = QStringLiteral(" Συνταγή");

// The title is also a key: tabChanged and selectFirstSection find a tab by comparing its text with
// this one, and valuesPage picks a section's further columns by comparing it with the column's
// group. Changing a title here alone breaks those matches. An unknown section gives an empty
// string.
QString tabTitle(const QString &section)
{
    static const QHash<QString, QString> t{{QStringLiteral("makran"), QStringLiteral("Μακράν")},     {QStringLiteral("sun"), QStringLiteral("Ηλίου")},
                                           {QStringLiteral("fakoi"), QStringLiteral("Φακοί Επαφής")}, {QStringLiteral("plhsion"), QStringLiteral("Πλησίον")},
                                           {QStringLiteral("polyestiaka"), QStringLiteral("Πολυεστιακά")}, {QStringLiteral("mesaia"), QStringLiteral("Μεσαία")}};
    return t.value(section);
}

// The letter is the prefix of the numbered editor names built in editorName. Its order is not the
// order of the tabs: sun is the second tab but has the letter f.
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
    // These names do not follow the numbering further down. The right eye gets the even or odd
    // start and the left eye the next number: d32 and d33, a33 and a34, f17 and f18, otherwise 26
    // and 27 behind the section's letter.
    if (kind == QLatin1String("Oksythta")) {
        if (section == QLatin1String("polyestiaka"))
            return QStringLiteral("d%1").arg(32 + e);
        // The prefix here is a, not the section's own letter e. It cannot clash with makran, whose
        // names in this function stop at a27.
        if (section == QLatin1String("fakoi"))
            return QStringLiteral("a%1").arg(33 + e);
        if (section == QLatin1String("sun"))
            return QStringLiteral("f%1").arg(17 + e);
        return QStringLiteral("%1%2").arg(l).arg(26 + e);
    }
    if (kind == QLatin1String("ep"))
        return QStringLiteral("%1_ep_%2").arg(section, QString(eye));
    // The position in this list decides the number in the name, so entries must not be moved or
    // inserted. Sun has dec before prism and base; the other sections have it after them.
    const QStringList order = section == QLatin1String("sun")
                                  ? QStringList{QStringLiteral("sphere"), QStringLiteral("cylinder"), QStringLiteral("axis"), QStringLiteral("sh"),
                                                QStringLiteral("dec"), QStringLiteral("prism"), QStringLiteral("base"), QStringLiteral("pd")}
                                  : QStringList{QStringLiteral("sphere"), QStringLiteral("cylinder"), QStringLiteral("axis"), QStringLiteral("sh"),
                                                QStringLiteral("prism"), QStringLiteral("base"), QStringLiteral("dec"), QStringLiteral("pd")};
    // Two numbers per kind, right eye odd and left eye even. For makran the cylinder is at
    // position 1, so 1 * 2 + 1 gives a3 for the right eye and a4 for the left; pd at position 7
    // gives a15 and a16. For sun, dec at position 4 gives f9 and f10.
    return QStringLiteral("%1%2").arg(l).arg(order.indexOf(kind) * 2 + 1 + e);
}

// Covers both frames: the second frame's key column is the first one's name with a 1 behind it, as
// chooseLens builds it. valuesPage leaves such columns out, since a raw key means nothing to the
// user.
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

// Formats with Greek separators and two decimals, so 1234.5 becomes "1.234,50". The money page's
// entry handler has to undo exactly this form when it reads the text back.
QString moneyText(const QVariant &v)
{
    const Money m = Money::fromVariant(v);
    return QLocale(QLocale::Greek).toString(m.toDouble(), 'f', 2);
}

} // namespace

// Without a main database m_db stays null, and build then makes no record. The form can still be
// shown; the slots that load, store or delete return at once when m_record is null.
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

// Creates the record first, then the button bar, the header and the tabs. The widgets start empty;
// nothing is read from a prescription until OpenAfterPrescription or add_newClick calls fill.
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
    // makran has to stay first, because add_newClick shows tab 0 for a new prescription. The order
    // in which selectFirstSection looks for a section in use is a different one.
    for (const char *section : {"makran", "sun", "fakoi", "plhsion", "polyestiaka", "mesaia"})
        m_tabs->addTab(sectionPage(QLatin1String(section)), tabTitle(QLatin1String(section)));
    m_tabs->addTab(generalPage(), QStringLiteral("Γενικά Στοιχεία"));
    // Printing (optics/ui/PrescriptionPrintMenu).
    optics::installPrescriptionPrints(this, bar, qobject_cast<QFormLayout *>(m_tabs->widget(m_tabs->count() - 1)->layout()));
    // Must come after the print setup, which takes the layout of the last tab as the general
    // page's form. With the images tab already added, the last tab would be another page.
    optics::installPrescriptionImages(this, m_db, m_session); // the "Εικόνες" tab (optics/ui/PrescriptionImagesPage)
    main->addWidget(m_tabs, 1);
    // Connected only once the tabs are in place, so that adding the first one, which makes it
    // current, does not run tabChanged during construction.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Tprescription_edit_form::tabChanged);
    // Runs after the print and image parts are installed, so buttons they add to the form are
    // searched too. The compare buttons have names like "makran_active1_compare_l", do not match
    // and stay usable; chooseExtras checks the same setting before it goes on to chooseLens.
    if (m_session && m_session->NeverAutoCreateLenses == 1)
        for (QPushButton *b : findChildren<QPushButton *>())
            if (b->objectName().contains(QLatin1String("_Lenses_"), Qt::CaseInsensitive))
                b->setEnabled(false);
    resize(1100, 640);
}

// One section tab: the disabled in-use box on top and an inner tab widget below. The object names
// "<section>_active" and "<section>_pages" are needed later, since DeleteGlsAddClick works out
// from them which section is showing.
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
    inner->addTab(moneyPage(section), QStringLiteral("Οικονομικά"));
    if (section != QLatin1String("fakoi")) // contact lenses have no extras
        inner->addTab(lensesPage(section), QStringLiteral("Φακοί"));
    v->addWidget(inner, 1);
    return page;
}

// Builds one page per frame, each with a compare button per eye and a list of extras. The two eyes
// of a frame share that one list.
QWidget *Tprescription_edit_form::lensesPage(const QString &section)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *frames = new QTabWidget(page);
    frames->setObjectName(section + QStringLiteral("Page"));
    for (int frame : {1, 2}) {
        // The code identifies a section and frame towards the record: "makran_active" is the first
        // frame and "makran_active1" the second. It is the key of m_extras and is rebuilt in the
        // same way in DeleteGlsAddClick.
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
        // The loop goes over pointers because the columns are copied into the model below; the
        // flag has to be set on the originals before that.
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
        // The action of each grid calls the same slot, without saying which grid it came from. The
        // slot finds the list from the tabs that are showing.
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

// Refills the lists of all sections and frames from the record. The rows must keep the order of
// the record's list, because DeleteGlsAddClick hands a row number to removeExtra.
void Tprescription_edit_form::showExtras()
{
    for (auto it = m_extras.constBegin(); it != m_extras.constEnd(); ++it) {
        QList<QVariantList> rows;
        for (const optics::PrescriptionExtra &e : m_record->extras(it.key()))
            rows << QVariantList{e.title, e.price, e.percentage};
        it.value()->setRows(rows);
    }
}

// Leads the user from the comparison through type, category and extras, and then to the lens
// product. The code carries the section and the frame, while the eye is 1 for right and 2 for
// left. Cancelling the type choice ends everything; choosing no extras only skips that step.
void Tprescription_edit_form::chooseExtras(const QString &code, const QString &section, int eye)
{
    // The comparison reads the stored prescription: what was typed is stored first.
    if (m_record->isNew() || m_record->isDirty()) {
        store_btnClick();
        // A refused store leaves the record new or changed. store_btnClick has already shown the
        // reason, so this only stops.
        if (m_record->isNew() || m_record->isDirty())
            return;
    }
    MainLookups lookups(*m_db, *m_session);
    const int type = lookups.PrescriptionLensesDialog(section + QStringLiteral("_active"), int(m_record->id()), eye, m_lastLensType);
    if (type <= 0)
        return;
    // Remembered for the next comparison, which passes it to the dialog again, whichever section
    // or eye that one is for.
    m_lastLensType = type;
    // The lens category is kept, 0 included (a type without categories).
    const int category = lookups.GlsCategoriesDialog(type);
    // With no result or an empty list the extras held so far stay as they are; the lens step below
    // still runs.
    const std::optional<QList<qint64>> chosen = optics::parseExtrasList(lookups.GlsAddsDialog(type));
    if (chosen && !chosen->isEmpty()) {
        try {
            const ProcResult r = proc::SelectGlsOffers(*m_db, {.User_id = m_session->User_ID, .ManufacturerType_id = type, .Kind = 2});
            const ResultSet &rs = r.resultSet(0);
            QList<optics::PrescriptionExtra> offers;
            // Builds the offers in the order of the choice and takes the first row with a matching
            // key. A chosen key without a row among the type's offers is left out.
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
            // A failed read is reported, and the extras in the record are untouched because
            // chooseExtras was not reached. The flow still continues with the lens.
            say(e.message());
        }
        showExtras();
    }
    // The frame is read from the code's last character: "sun_active1" gives 2 and "sun_active"
    // gives 1.
    if (m_session->NeverAutoCreateLenses != 1)
        chooseLens(section, code.endsWith(u'1') ? 2 : 1, eye == 1 ? optics::LensEye::Right : optics::LensEye::Left, type, category);
}

// Asks the database procedure for the product that fits one eye's values and the chosen type, then
// puts its key and text into the record. The procedure receives the prescription's id, which is
// why chooseExtras insists on a stored prescription first.
void Tprescription_edit_form::chooseLens(const QString &section, int frame, optics::LensEye eye, int type, int category)
{
    const optics::LensSection *s = optics::lensSection(section);
    // Only sections that lensSection knows and that have category 1 go further; for others the
    // choice ends with the extras.
    if (!s || s->category != 1)
        return;
    const bool sun = section == QLatin1String("sun");
    // The comparison can be reached without the sun row in the record, and the eye values below
    // are read from that row.
    if (sun && !m_record->sunLoaded())
        m_record->loadSun();
    const QChar e = eye == optics::LensEye::Right ? u'r' : u'l';
    auto eyeValue = [&](const char *kind) {
        const QString column = care::eyeColumn(section, QLatin1String(kind), e);
        return optics::eyeNumber(sun ? m_record->sunValue(column) : m_record->value(column));
    };
    proc::Prescription_ProductManipulation_args a{.User_id = m_session->User_ID, .Prescription_id = m_record->id(),
                                                  .Type = optics::lensProcedureType(*s, eye), .Category_id = 1, .GlCategory_id = category};
    // The procedure has one type parameter per section. Exactly the one named by the section's
    // description gets the chosen type; the others keep their defaults.
    const QString parameter = s->typeParameter;
    for (auto [name, arg] : {std::pair{"@Makran_ManufacturerType_id", &a.Makran_ManufacturerType_id},
                             std::pair{"@Mesaia_ManufacturerType_id", &a.Mesaia_ManufacturerType_id},
                             std::pair{"@Plhsion_ManufacturerType_id", &a.Plhsion_ManufacturerType_id},
                             std::pair{"@Polyestiaka_ManufacturerType_id", &a.Polyestiaka_ManufacturerType_id},
                             std::pair{"@Sun_ManufacturerType_id", &a.Sun_ManufacturerType_id}})
        if (parameter == QLatin1String(name))
            *arg = type;
    // Only polyestiaka has an addition of its own, read from the eye's AD column: the left eye's
    // column ends in "_l", the right eye's has no suffix. Other sections pass 0.
    const double add = section == QLatin1String("polyestiaka")
                           ? optics::eyeNumber(m_record->value(e == u'r' ? QStringLiteral("customerprescription_polyestiaka_AD")
                                                                          : QStringLiteral("customerprescription_polyestiaka_AD_l")))
                           : 0.0;
    // Only the arguments of the chosen eye are filled; those of the other eye keep their defaults.
    // The dec value is passed as the diameter, matching its column heading in valuesPage.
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
    // No product came back, so the key and text already held for this eye and frame are kept.
    if (product <= 0)
        return;
    // The key and its text reach the database with the next store.
    const QString prefix = sun ? QStringLiteral("CustomerPrescriptionSun_") : QStringLiteral("customerprescription_%1_").arg(section);
    const QString side = e == u'r' ? QStringLiteral("Right") : QStringLiteral("Left");
    const QString f = frame == 2 ? QStringLiteral("1") : QString();
    // For the left eye and second frame of makran this gives
    // "customerprescription_makran_productLeft_id1" and
    // "customerprescription_makran_productLeft_Typos1". The trailing 1 marks the second frame; the
    // first has no suffix. Key and text have to be set as a pair, or the form would show one
    // product and store another.
    const QString keyColumn = prefix + QStringLiteral("product%1_id").arg(side) + f, textColumn = prefix + QStringLiteral("product%1_Typos").arg(side) + f;
    if (sun) {
        m_record->setSunValue(keyColumn, product);
        m_record->setSunValue(textColumn, caption);
    } else {
        m_record->setValue(keyColumn, product);
        m_record->setValue(textColumn, caption);
    }
    // The earlier state is put back rather than false, so this also works when called while the
    // form is being filled.
    const bool was = m_filling;
    m_filling = true;
    showValue(textColumn);
    m_filling = was;
}

// Removes the focused extra from the record and redraws the lists. It only changes the record; the
// deletion is kept by a later store.
void Tprescription_edit_form::DeleteGlsAddClick()
{
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της πρόσθετης αξίας ;"), QString(), true, true, false,
                       QStringLiteral("Confirmation"))
        != mrYes)
        return;
    // The list of the section tab and frame page showing; other tabs do nothing.
    const QCheckBox *sectionBox = m_tabs->currentWidget() ? m_tabs->currentWidget()->findChild<QCheckBox *>() : nullptr;
    // findChild prefers the nearest match, so this finds the section's own box, a direct child of
    // the page, before the flag boxes deeper down. "makran_active" cut at the first underscore
    // gives "makran". On the general page the cut gives "customerprescription", for which no
    // "_pages" widget exists, and the slot ends below.
    const QString section = sectionBox ? sectionBox->objectName().section(u'_', 0, 0) : QString();
    auto *inner = m_tabs->currentWidget() ? m_tabs->currentWidget()->findChild<QTabWidget *>(section + QStringLiteral("_pages")) : nullptr;
    if (!inner || inner->tabText(inner->currentIndex()) != QStringLiteral("Φακοί"))
        return;
    auto *frames = inner->currentWidget()->findChild<QTabWidget *>();
    if (!frames)
        return;
    const QString code = section + QStringLiteral("_active") + (frames->currentIndex() == 0 ? QString() : QStringLiteral("1"));
    auto *grid = frames->currentWidget()->findChild<DataGrid *>();
    // Without a focused row there is nothing to remove; a negative row must not reach removeExtra.
    if (!grid || grid->focusedRow() < 0)
        return;
    m_record->removeExtra(code, grid->focusedRow());
    showExtras();
}

// Makes a line editor for one column and enters it in both maps. The sunRow property decides later
// whether showValue and leaveEditor use the sun row or the main one, so it must be right from the
// start.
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
    // The filter handles Enter and the arrow keys. Leaving by mouse or Tab reaches leaveEditor
    // through editingFinished instead.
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
    // clicked is sent for user actions and not by setChecked, so showing a value does not write it
    // back. Clearing the box stores 0, not null.
    connect(box, &QCheckBox::clicked, this, [this, column](bool on) {
        if (!m_filling)
            m_record->setValue(column, on ? 1 : 0);
    });
    return box;
}

// Lays out the grid with a column per kind and a row per eye, then the section's remaining
// columns, then the notes. The further fields come from the table description, so a new captioned
// column of the right group appears here without extra code.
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
        // Contact lenses reuse two columns of the common grid for other measurements: sh holds the
        // water percentage and pd the value headed "Κ.Κ.". Only the headings change; the column
        // names are built as for the other sections.
        if (section == QLatin1String("fakoi") && kinds.at(k) == QLatin1String("sh"))
            head = QStringLiteral("Νερό%");
        if (section == QLatin1String("fakoi") && kinds.at(k) == QLatin1String("pd"))
            head = QStringLiteral("Κ.Κ.");
        auto *l = new QLabel(head, page);
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, 0, k + 1);
        // The label sits in grid row 3, below the two eye rows, in the prism column. It stays
        // hidden until fill finds an Opsys code on the prescription.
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
    // The grid's columns are collected in lower case so that the pass over the table description
    // does not create a second editor for them. A second one would replace the first in m_editors.
    QSet<QString> gridColumns;
    for (const QString &kind : kinds)
        for (QChar eye : {u'r', u'l'})
            gridColumns.insert(care::eyeColumn(section, kind, eye).toLower());
    // A column is passed over when it belongs to another section, is already in the grid, is a
    // product key or has no caption.
    for (const care::CareColumn &c : t.columns) {
        if (c.group != tabTitle(section) || gridColumns.contains(c.name.toLower()) || isProductKey(c.name) || c.caption.isEmpty())
            continue;
        if (c.kind == care::Kind::Memo)
            continue; // the notes below
        QWidget *w = nullptr;
        if (c.kind == care::Kind::Flag) {
            w = flagBox(page, c.name, c.caption, c.name);
            // Three fields fit in a row and each takes two cells, caption and editor. The fifth
            // field has n = 4, so it goes to row 1 with its caption in cell 2 and its editor in
            // cell 3; a flag spans both cells.
            more->addWidget(w, n / 3, (n % 3) * 2, 1, 2);
        } else {
            QLineEdit *edit = valueEdit(page, c.name, c.name, sun);
            const QString lower = c.name.toLower();
            if (lower.contains(QLatin1String("typos")) || lower.contains(QLatin1String("skeletos_code")))
                edit->setReadOnly(true); // the choosers fill them
            more->addWidget(new QLabel(c.caption, page), n / 3, (n % 3) * 2);
            more->addWidget(edit, n / 3, (n % 3) * 2 + 1);
        }
        // Counted only for fields that were placed; the skipped columns jump past this and leave
        // no gap in the layout.
        ++n;
    }
    v->addLayout(more);
    auto *notes = new QPlainTextEdit(page);
    const QString memo = sun ? QStringLiteral("CustomerPrescriptionSun_memo_Sun") : QStringLiteral("customerprescription_%1_memo").arg(section);
    notes->setObjectName(memoName(section));
    notes->setMaximumHeight(70);
    m_editors.insert(memo.toLower(), notes);
    m_columnOf.insert(notes, memo);
    // textChanged also fires when the form sets the text, hence the m_filling check. The notes
    // reach the record with each change and do not wait for the focus to leave.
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

// Builds the eight amounts of a section, its note and the customer's figures. The positions in
// moneyAmounts carry meaning: 3 and 7 are calculated and locked, 4 is the percentage. This page
// and showMoney depend on that order.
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
            // The signal can arrive twice for one entry, once from leaveEditor on Enter and again
            // when the focus moves on. Clearing the modified mark makes the second one do nothing.
            if (m_filling || !edit->isModified())
                return;
            edit->setModified(false);
            bool ok = false;
            // Turns shown text back into a plain number: "1.234,50" becomes "1234,50" and "15 %"
            // becomes "15". The dot is a thousands separator here, not a decimal point.
            QString t = edit->text().remove(u'%').remove(u'.').trimmed();
            // An emptied field counts as zero. ok stays false in that case, which is why the error
            // check below also asks whether there was any text.
            const Money m = t.isEmpty() ? Money() : Money::fromString(t, &ok);
            if (!t.isEmpty() && !ok) {
                // Text that is no amount is dropped, and the amounts held in the record are shown
                // again.
                showMoney(section);
                return;
            }
            if (i == 4)
                m_record->typePercentage(section, m);
            else
                m_record->typeMoney(section, amounts.at(i), m);
            // All eight amounts are shown again, not just the typed one, because the total and the
            // balance follow from the others.
            showMoney(section);
        });
        form->addRow(c ? c->caption : amounts.at(i), edit);
    }
    auto *info = new QPlainTextEdit(page);
    const QString infoColumn = section + QStringLiteral("_info");
    info->setObjectName(infoColumn);
    info->setMaximumHeight(80);
    // Entered in m_editors only. As it is missing from m_columnOf, the general loop in fill passes
    // it by and showMoney fills it.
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
        // The order of these labels must match the list of texts in fill, which assigns them by
        // position.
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

// Builds the page of values that belong to the whole prescription. Its editors are not entered in
// m_columnOf, so fill names their columns one by one; a field added here has to be added there
// too.
QWidget *Tprescription_edit_form::generalPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_date = newDateBox(page, QStringLiteral("customerprescription_date"));
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_filling)
            return;
        const QDate d = boxDate(m_date);
        // A cleared date is stored as null, a valid one as the start of that day. The header is
        // rebuilt at once from the changed record.
        m_record->setValue(QStringLiteral("customerprescription_date"), d.isValid() ? QVariant(d.startOfDay()) : QVariant());
        m_header->setText(m_record->header());
    });
    form->addRow(QStringLiteral("Ημερομηνία :"), m_date);
    auto combo = [&](const QString &column, const QString &caption, const QString &sql) {
        auto *c = new QComboBox(page);
        c->setObjectName(column);
        // Entry 0 is blank and carries an empty value, so choosing it clears the column. showValue
        // falls back on this index as well.
        c->addItem(QString(), QVariant());
        if (m_db && m_session) {
            QSqlQuery &q = m_db->exec(sql, {{QStringLiteral("c"), m_session->Company_ID}});
            while (q.next())
                c->addItem(q.value(1).toString(), q.value(0));
            q.finish();
        }
        m_editors.insert(column.toLower(), c);
        // Connected after the items are loaded, because adding the first item already changes the
        // current index and would otherwise write to the record.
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

void Tprescription_edit_form::say(const QString &text) { ShowMessageBox(kCaption, text, QString(), false, false, true, QStringLiteral("Information")); }

// Shows one column in whichever kind of widget holds it; a column without an editor is ignored.
// Callers set m_filling first when the widget may be a note or a list, since those report changes
// made by code and would write the value back.
void Tprescription_edit_form::showValue(const QString &column)
{
    QWidget *w = m_editors.value(column.toLower());
    const bool sun = w && w->property("sunRow").toBool();
    const QVariant v = sun ? m_record->sunValue(column) : m_record->value(column);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(rules::display(rules::formatOf(column), v));
        e->setModified(false);
    } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
        // Only 1 counts as ticked; null and other numbers show as unticked.
        b->setChecked(v.toInt() == 1);
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
        t->setPlainText(v.toString());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // A null key, or one that is not in the company's list, shows the blank entry. With
        // m_filling set the record still keeps its key, so merely opening the prescription does
        // not lose it.
        const int i = v.isNull() ? 0 : c->findData(v.toLongLong());
        c->setCurrentIndex(i < 0 ? 0 : i);
    }
}

// Shows the amounts and the note of one section. It runs both inside fill and after a single
// entry, so it puts back the earlier m_filling instead of clearing it.
void Tprescription_edit_form::showMoney(const QString &section)
{
    const bool was = m_filling;
    m_filling = true;
    const QStringList amounts = care::moneyAmounts(section);
    for (int i = 0; i < 8; ++i)
        if (auto *e = qobject_cast<QLineEdit *>(m_editors.value(amounts.at(i).toLower()))) {
            const QVariant v = m_record->moneyValue(amounts.at(i));
            // The percentage is shown as a whole number, for example 33.4 as "33 %". The rounding
            // stays on the screen, because only a field the user modified is read back.
            e->setText(i == 4 ? QString::number(qRound(Money::fromVariant(v).toDouble())) + QStringLiteral(" %") : moneyText(v));
            e->setModified(false);
        }
    // The text is replaced only when it differs, since setPlainText resets the cursor and the undo
    // history.
    if (auto *t = qobject_cast<QPlainTextEdit *>(m_editors.value((section + QStringLiteral("_info")).toLower())))
        if (t->toPlainText() != m_record->moneyValue(section + QStringLiteral("_info")).toString())
            t->setPlainText(m_record->moneyValue(section + QStringLiteral("_info")).toString());
    m_filling = was;
}

// Brings the whole form in line with the record, without writing to it. It clears m_filling at the
// end regardless of the earlier state, so it must not be called while another method is still
// filling.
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
    // Some values arrive as text that does not convert by itself. The first 19 characters are the
    // form yyyy-MM-ddTHH:mm:ss; what follows, such as fractions of a second, is cut off.
    if (!dt.isValid())
        dt = QDateTime::fromString(date.toString().left(19), Qt::ISODate);
    setBoxDate(m_date, dt.date());
    // Must follow the loop over m_columnOf, which also contains the amount fields. showMoney then
    // puts in the amounts of the money record, formatted as money.
    for (const QString &section : care::moneySections())
        showMoney(section);
    for (auto it = m_sectionBoxes.constBegin(); it != m_sectionBoxes.constEnd(); ++it)
        it.value()->setChecked(m_record->value(care::sectionFlag(it.key())).toInt() == 1);
    // An Opsys code changes the look of the form: the code field and the ADD label appear, and the
    // makran box is captioned "Opsys". The tab's title and the box's object name stay the same, so
    // lookups by them still work.
    const QString opsys = m_record->value(QStringLiteral("customerprescription_opsysCode")).toString();
    m_opsys->setText(opsys);
    m_opsys->setVisible(!opsys.isEmpty());
    m_opsysLabel->setVisible(!opsys.isEmpty());
    if (m_addLabel)
        m_addLabel->setVisible(!opsys.isEmpty());
    m_sectionBoxes.value(QStringLiteral("makran"))->setText(opsys.isEmpty() ? tabTitle(QStringLiteral("makran")) : QStringLiteral("Opsys"));
    m_header->setText(m_record->header());
    showExtras();
    // The averages are blank after loading and appear once one of the pd_fakoi values is entered,
    // when leaveEditor calls updateAverages.
    if (m_avgR)
        m_avgR->clear();
    if (m_avgL)
        m_avgL->clear();
    updateAxes();
    // The customer's figures as they stand now.
    if (m_db && m_record->customer() > 0) {
        // Read from the customer's row each time rather than kept with the prescription. The
        // labels of every section show the same figures.
        QSqlQuery &q = m_db->exec(QStringLiteral("SELECT customer_sumTziros, customer_xrewsh_dateoflast, customer_pistwsh_dateoflast, customer_balance"
                                                 " FROM Customers WHERE Customer_id = :c"),
                                  {{QStringLiteral("c"), m_record->customer()}});
        // Blank texts stand in when the customer's row is not found, so the loop below still has a
        // text for each of the four labels.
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

// Enables the axis of an eye only while the rules accept one for its cylinder. It goes through
// both eyes of all sections, so it can be called after any change without saying which field it
// was.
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
                // When the user's entry closes the axis, its value is removed from the record as
                // well, or a hidden leftover would be stored. While fill runs the field is only
                // disabled and the record is not touched.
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
    // Both labels are made together on the contact lens page, so checking one is enough.
    if (!m_avgR)
        return;
    const rules::Format f = rules::Format::Decimal;
    m_avgR->setText(rules::display(f, rules::average(m_record->value(QStringLiteral("customerperscription_pd_fakoi_r")),
                                                     m_record->value(QStringLiteral("customerperscription_pd_fakoi_r1")))));
    m_avgL->setText(rules::display(f, rules::average(m_record->value(QStringLiteral("customerperscription_pd_fakoi_l")),
                                                     m_record->value(QStringLiteral("customerperscription_pd_fakoi_l1")))));
}

// Takes over what was typed in an editor: check, convert, write to the record, show again. It
// returns false only for a refused sphere, cylinder or axis, and the caller must then not go on.
// With speak set the reason is shown.
bool Tprescription_edit_form::leaveEditor(QLineEdit *edit, bool speak)
{
    if (m_filling || !m_record || m_speaking)
        return true;
    const QString column = m_columnOf.value(edit);
    if (care::prescriptionMoney().column(column)) {
        // Amounts have their own handler on the money page, connected to this signal. Enter is
        // swallowed by eventFilter, so the signal has to be sent from here. Amount fields are not
        // connected to leaveEditor, so this does not loop.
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
            // The message box takes the focus away from the editor, which can send editingFinished
            // again. The mark makes that inner call return at once instead of opening a second
            // message.
            m_speaking = true;
            say(error);
            m_speaking = false;
        }
        edit->setFocus();
        return false;
    }
    // The check above runs even for unmodified text, but only modified text is written. Just
    // passing through a field therefore does not mark the record as changed.
    if (!edit->isModified())
        return true;
    edit->setModified(false);
    QVariant value;
    if (format == rules::Format::Text) {
        value = edit->text();
    } else {
        bool ok = false;
        // A lone minus sign is read as an empty entry.
        value = rules::parseNumber(edit->text() == QLatin1String("-") ? QString() : edit->text(), &ok);
        // Unlike a refused sphere or axis, an unreadable number does not hold the focus: the value
        // in the record is shown again and the user can move on.
        if (!ok) {
            showValue(column);
            return true;
        }
    }
    const bool sun = edit->property("sunRow").toBool();
    sun ? m_record->setSunValue(column, value) : m_record->setValue(column, value);
    const rules::LensReset reset = rules::lensReset(column);
    // m_filling was false on entry, since the first check returns otherwise, so setting it back to
    // false afterwards restores the right state.
    m_filling = true;
    showValue(column);
    // The reset rule can name a text column tied to the changed one. It is read again from the
    // record so that the screen does not keep an outdated lens text.
    if (!reset.text.isEmpty())
        showValue(reset.text);
    m_filling = false;
    // Must run after m_filling is cleared: only then does a cylinder that no longer allows an axis
    // also remove the axis value from the record.
    updateAxes();
    if (column.contains(QLatin1String("pd_fakoi"), Qt::CaseInsensitive))
        updateAverages();
    return true;
}

// Enters a text as if the user had typed it and left the field, with the same checks and messages.
// It returns false when the column has no line editor or the entry is refused.
bool Tprescription_edit_form::typeInto(const QString &column, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(m_editors.value(column.toLower()));
    if (!e)
        return false;
    e->setText(text);
    // setText clears the modified mark, and without it leaveEditor would skip the write.
    e->setModified(true);
    return leaveEditor(e, true);
}

// Makes Enter and the arrow keys move between the fields. The line editors of the values and money
// pages install it; other widgets keep their usual keys.
bool Tprescription_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter takes the entry over silently and moves on only if it was accepted. The key is
            // consumed either way, so it does not reach the line editor or a button.
            auto *edit = qobject_cast<QLineEdit *>(watched);
            if (!edit || leaveEditor(edit, false))
                focusNextPrevChild(true);
            return true;
        }
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() == Qt::NoModifier) {
            // The arrows only move the focus. Losing it sends editingFinished, so the entry is
            // still checked, this time with a message.
            focusNextPrevChild(key->key() == Qt::Key_Down);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// Opens the first section in use, in its own order of preference with sun last: with sun and fakoi
// both in use, fakoi is shown. If no section is flagged the current tab stays.
void Tprescription_edit_form::selectFirstSection()
{
    for (const char *section : {"makran", "fakoi", "plhsion", "polyestiaka", "mesaia", "sun"})
        if (m_record->value(care::sectionFlag(QLatin1String(section))).toInt() == 1) {
            for (int i = 0; i < m_tabs->count(); ++i)
                if (m_tabs->tabText(i) == tabTitle(QLatin1String(section)))
                    m_tabs->setCurrentIndex(i);
            // Called directly because setCurrentIndex sends no signal when the tab was already
            // current. A repeated call is harmless, since tabChanged returns once the sun row is
            // loaded.
            tabChanged(m_tabs->currentIndex());
            return;
        }
}

// Loads the sun row when its tab is shown and the record does not hold it yet. Other tabs return
// at once.
void Tprescription_edit_form::tabChanged(int index)
{
    if (!m_record || m_tabs->tabText(index) != tabTitle(QStringLiteral("sun")) || m_record->sunLoaded())
        return;
    m_record->loadSun();
    m_filling = true;
    for (auto it = m_columnOf.constBegin(); it != m_columnOf.constEnd(); ++it)
        if (qobject_cast<QWidget *>(it.key())->property("sunRow").toBool() || it.value().startsWith(QLatin1String("CustomerPrescriptionSun_")))
            showValue(it.value());
    // The box is worked out from the values just loaded, not from the flag that fill showed
    // before.
    m_sectionBoxes.value(QStringLiteral("sun"))->setChecked(rules::sectionInUse(QStringLiteral("sun"), [this] {
        QVariantMap m;
        for (const care::CareColumn &c : care::prescriptionsSun().columns)
            m.insert(c.name, m_record->sunValue(c.name));
        return m;
    }(), true));
    m_filling = false;
    // The sun cylinders may not have been loaded when fill set the axis fields, so they are set
    // again here.
    updateAxes();
}

// Expects the property Prescription_ID to be set beforehand. If the prescription cannot be opened,
// the reason is shown and the widgets keep what they had.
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
    // The customer of the prescription on screen comes first; the Customer_ID property counts only
    // when the record has none, as in a form opened just for a new entry.
    const qint64 customer = m_record->customer() > 0 ? m_record->customer() : property("Customer_ID").toLongLong();
    m_record->startNew(customer);
    fill();
    m_tabs->setCurrentIndex(0);
}

// Stores the record and shows it again on the same tab. Callers that need a stored prescription
// must check isNew and isDirty afterwards, because this reports failure only to the user.
void Tprescription_edit_form::store_btnClick()
{
    if (!m_record)
        return;
    // An editor that still has the focus has not handed over its text yet, and the last entry
    // would be missing from the store. A refused entry stops the store.
    if (QWidget *f = focusWidget())
        if (auto *e = qobject_cast<QLineEdit *>(f))
            if (!leaveEditor(e, true))
                return;
    if (!m_record->store()) {
        say(m_record->message());
        return;
    }
    // A new prescription gets its id with the store. With the property updated, a later
    // OpenAfterPrescription opens this same one.
    setProperty("Prescription_ID", m_record->id());
    const int tab = m_tabs->currentIndex();
    fill();
    m_tabs->setCurrentIndex(tab);
    // Setting an unchanged tab sends no signal, so this makes sure the sun row is loaded if its
    // tab is showing and the record does not hold it.
    tabChanged(tab);
}

// Deletes a stored prescription after a question. A new one has no row to delete, so nothing
// happens.
void Tprescription_edit_form::delete_btnmainClick()
{
    if (!m_record || m_record->isNew())
        return;
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της συνταγής;"), QString(), true, true, false,
                       QStringLiteral("Confirmation"))
        != mrYes)
        return;
    const ProcResult r = proc::DeletePrescription(*m_db, {.User_ID = m_session->User_ID, .Prescription_ID = m_record->id()});
    // Any other result means the procedure refused; its code is turned into a message and the form
    // stays open.
    if (r.returnValue != parties::PrescriptionDone) {
        say(parties::prescriptionMessage(r.returnValue));
        return;
    }
    say(QStringLiteral("Η Διαγραφή ολοκληρώθηκε."));
    // Set before closing, so that closeEvent does not offer to store changes to a prescription
    // that is gone.
    m_deleted = true;
    close();
}

void Tprescription_edit_form::refreshbtnClick()
{
    if (!m_record || m_record->isNew())
        return; // nothing stored to read again
    const int tab = m_tabs->currentIndex();
    // If reading again fails, the widgets are left as they are instead of being filled from a
    // failed read.
    if (m_record->open(m_record->id()))
        fill();
    m_tabs->setCurrentIndex(tab);
    tabChanged(tab);
}

void Tprescription_edit_form::close_btnClick() { close(); }

// Asks about unstored changes, whichever way the window is closed. Answering no closes it without
// storing. Accepting the close also destroys the form, because build set WA_DeleteOnClose.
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
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(Tprescription_edit_form);

} // namespace kovira
