/*
 * Builds a filter page for prescriptions, runs the search and offers actions on the rows found.
 * buildCriteria registers the editors by name in m_controls and fillLists then loads the combos
 * and the grid columns, so that order is fixed in the constructor. A refresh passes through
 * readCriteria, which may stop it with a message, and then the PrescriptionSearch procedure. The
 * chosen frame is kept apart in m_frame, since its line edit holds display text. Opening a
 * prescription uses the focused row, labels use the selected rows, and the printout uses the
 * result model.
 */
#include "optics/ui/TcustomersPrescriptionsSearch_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "optics/model/PrescriptionSearch.h"
#include "optics/procedures/DiagnosisRebuild.h"
#include "optics/procedures/PrescriptionSearchProcedures.h"
#include "parties/procedures/CustomerIndexActions.h"
#include "parties/procedures/PartyMessages.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "reports/model/ListPrint.h"
#include "reports/model/ReportDocument.h"
#include "reports/ui/ReportPrinter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
const QString kCaption = QStringLiteral(" Αναζήτηση Βάσει Συνταγών");
const QString kLayoutSection = QStringLiteral("CustomersPrescriptionsSearch");

Database &mainDatabase() { return DataModule::instance()->Varnholt(); }
// Falls back to a default-constructed Session when there is no current one.
Session currentSession() { return Session::current() ? *Session::current() : Session(); }

// The sections' boxes in the order of the page, with their captions.
const std::pair<const char *, const char *> kSections[] = {{"makran", " Μακράν"},           {"mesaia", " Μεσαία"}, {"plhsion", " Πλησίον"},
                                                           {"polyestiaka", " Πολυεστιακά"}, {"fakoi", " Φακοί Επαφής"}, {"sun", " Ηλίου"}};

} // namespace

TcustomersPrescriptionsSearch_form::TcustomersPrescriptionsSearch_form(QWidget *parent)
    : TcustomersPrescriptionsSearch_form(mainDatabase(), currentSession(), parent)
{
}

// fillLists looks the combos up in m_controls, so it can run only after buildCriteria has
// registered them. It also sets the grid columns, on success and on a database error alike.
TcustomersPrescriptionsSearch_form::TcustomersPrescriptionsSearch_form(Database &db, const Session &session, QWidget *parent)
    : CareSearchForm(db, session,
                     {kCaption, {QStringLiteral("Αναζήτηση Βάσει Συνταγών"), QStringLiteral("Πελατών")}, QStringLiteral("Customers_PrescriptionSearch"),
                      QStringLiteral("CustomersPrescriptionsSearch"), QStringLiteral("Εκτύπωση αποτελεσμάτων")},
                     parent)
{
    setObjectName(QStringLiteral("TcustomersPrescriptionsSearch_form"));
    build(buildCriteria());
    fillLists();
}

void TcustomersPrescriptionsSearch_form::addRowActions(QMenu &menu)
{
    addAction(menu, "showCustomer", QStringLiteral("Εμφάνιση Πελάτη"), [this] { openCustomer(); });
    addAction(menu, "showPrescription", QStringLiteral("Εμφάνιση Συνταγής"), [this] { openPrescription(); });
    menu.addSeparator();
    addAction(menu, "sms", QStringLiteral("Αποστολή SMS"), [this] { queueSms(); });
    menu.addSeparator();
    addAction(menu, "dxBarButton8", QStringLiteral("Προσθήκη σε Διαχείριση Ετικετών"), [this] { queueLabels(); });
}

// The name given to each helper is both the object name and the key in m_controls. readCriteria,
// newClick and fillLists repeat these names and cast to the widget type created here, so a rename
// or a change of type must be carried through all of them.
QWidget *TcustomersPrescriptionsSearch_form::buildCriteria()
{
    auto *w = new QWidget;
    auto *cols = new QHBoxLayout(w);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    // The box starts without a parent. Both columns already belong to the layout of w, so adding
    // the box to one of them makes w its parent and owner.
    auto group = [](const char *caption, QVBoxLayout *into) {
        auto *box = new QGroupBox(s(caption));
        auto *g = new QGridLayout(box);
        into->addWidget(box);
        return std::pair{box, g};
    };
    auto text = [this](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        m_controls.insert(QLatin1String(name), e);
        return e;
    };
    auto combo = [this](QWidget *parent, const char *name) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        c->installEventFilter(this); // Delete empties it
        m_controls.insert(QLatin1String(name), c);
        return c;
    };
    auto tick = [this](QWidget *parent, const char *name, const char *caption) {
        auto *c = new QCheckBox(s(caption), parent);
        c->setObjectName(QLatin1String(name));
        m_controls.insert(QLatin1String(name), c);
        return c;
    };
    // Registers the two editors under the name with 1 and 2 appended, for example MeasurementDate1
    // and MeasurementDate2, and returns both so that the caller can lay them out and connect them.
    auto days = [this](QWidget *parent, const char *name) {
        QDateEdit *a = criteria::dateEdit(parent, QLatin1String(name) + u'1'), *b = criteria::dateEdit(parent, QLatin1String(name) + u'2');
        m_controls.insert(QLatin1String(name) + u'1', a);
        m_controls.insert(QLatin1String(name) + u'2', b);
        criteria::pairDayEditors(a, b);
        return std::pair{a, b};
    };
    // The row number is read before the label is added; reading it again for the editor would put
    // the editor one row lower. The editor spans columns 1 to 3, which makes the grid four columns
    // wide like the tick boxes that span it.
    auto row = [](QGridLayout *g, const char *caption, QWidget *editor) {
        const int r = g->rowCount();
        g->addWidget(new QLabel(s(caption)), r, 0);
        g->addWidget(editor, r, 1, 1, 3);
    };

    auto [personal, pg] = group(" Προσωπικά ", left);
    row(pg, "Επώνυμο :", text(personal, "last_name"));
    row(pg, "Όνομα :", text(personal, "first_name"));
    QComboBox *systhse = combo(personal, "systhse");
    systhse->setEditable(false);
    row(pg, "Ποιός σύστησε :", systhse);
    row(pg, "Γιατρός :", combo(personal, "CustDoctor"));
    row(pg, "E-mail :", text(personal, "email"));
    row(pg, "Κινητό :", text(personal, "cellphone"));
    const auto [entry1, entry2] = days(personal, "DateOfEntry");
    criteria::addPairRow(pg, pg->rowCount(), new QLabel(s(" Ημ.Καταχ. :")), entry1, entry2);
    row(pg, "Κατάστημα :", combo(personal, "shop"));
    pg->addWidget(tick(personal, "ExistsInArchive", "Υπάρχει στο Αρχείο"), pg->rowCount(), 0, 1, 4);
    pg->addWidget(tick(personal, "DistinctCustomer", " Μόνο μία φορά ο κάθε πελάτης"), pg->rowCount(), 0, 1, 4);

    auto [general, gg] = group(" Γενικά ", left);
    row(gg, "Οπτομέτρης :", combo(general, "doctors"));
    const auto [date1, date2] = days(general, "MeasurementDate");
    criteria::addPairRow(gg, gg->rowCount(), new QLabel(s(" Ημερομηνία :")), date1, date2);
    // A change of the first measurement day moves the focus to the second. The pointer is copied
    // into the lambda because date2 is a local name that ends with this method.
    connect(date1, &QDateEdit::dateChanged, this, [d2 = date2] { d2->setFocus(); });
    row(gg, "Προέλευση :", combo(general, "PrescriptionFrom"));
    row(gg, "Πωλητής :", combo(general, "Salesman"));
    left->addStretch();

    auto [rx, rg] = group(" Στοιχεία Συνταγής ", right);
    auto *boxes = new QGridLayout;
    // The running index places the boxes three to a row: index 2 goes to row 0, column 2, and
    // index 3 to row 1, column 0. It is raised only after the widget has been added, so both
    // coordinates come from the same value.
    int i = 0;
    for (const auto &[name, caption] : kSections)
        boxes->addWidget(tick(rx, name, caption), i / 3, i % 3), ++i;
    // Rows 0 and 1 are given explicitly here; the row helper continues below them because it asks
    // the grid for its current row count.
    rg->addLayout(boxes, 0, 0, 1, 4);
    rg->addWidget(tick(rx, "opsys", " Συνταγή από Opsys"), 1, 0, 1, 4);
    row(rg, "Παρατηρήσεις :", text(rx, "memo"));
    QComboBox *maker = combo(rx, "manufacturer"), *line = combo(rx, "manufacturerType");
    row(rg, "Κατασκευαστής :", maker);
    row(rg, "Τύπος Κατασκ. :", line);
    // fillLists loads the manufacturer combos but not the type combos; those are left to this
    // pairing. The same is done for the frame's own pair further down.
    criteria::cascadeManufacturerTypes(m_db, maker, line);
    auto *frameRow = new QWidget(rx);
    auto *fl = new QHBoxLayout(frameRow);
    fl->setContentsMargins(0, 0, 0, 0);
    // Shows the chosen frame but is not the criterion itself: readCriteria uses m_frame. Text
    // typed here serves as the search text when the pick button is pressed.
    QLineEdit *frame = text(frameRow, "a22");
    auto *pick = new QToolButton(frameRow);
    pick->setObjectName(QStringLiteral("a22_pick"));
    pick->setText(QStringLiteral("…"));
    auto *drop = new QToolButton(frameRow);
    drop->setObjectName(QStringLiteral("a22_clear"));
    drop->setText(QStringLiteral("✕"));
    fl->addWidget(frame, 1);
    fl->addWidget(pick);
    fl->addWidget(drop);
    connect(pick, &QToolButton::clicked, this, &TcustomersPrescriptionsSearch_form::pickFrame);
    connect(drop, &QToolButton::clicked, this, [this] { setFrameProduct(0); });
    row(rg, "Σκελετός :", frameRow);
    QComboBox *frameMaker = combo(rx, "man_skel"), *frameLine = combo(rx, "mantype_skel");
    row(rg, "Κατασκευαστής :", frameMaker);
    row(rg, "Τύπος Κατασκ. :", frameLine);
    criteria::cascadeManufacturerTypes(m_db, frameMaker, frameLine);

    auto [dioptres, dg] = group(" Διοπτρίες ", right);
    // The first argument after the caption is the criterion's name, the other two are the control
    // names. The table in readCriteria repeats all three, so a new pair of numbers must be entered
    // in both places.
    auto pair = [&](const char *caption, const char *name, const char *first, const char *second) {
        const auto [a, b] = criteria::numberEditors(dioptres, QLatin1String(first), QLatin1String(second));
        m_controls.insert(QLatin1String(first), a);
        m_controls.insert(QLatin1String(second), b);
        a->setProperty("criterion", QLatin1String(name));
        criteria::addPairRow(dg, dg->rowCount(), new QLabel(s(caption)), a, b);
        return std::pair{a, b};
    };
    pair("SPH :", "sph", "sph1", "sph2");
    pair("CYL :", "cyl", "cyl1", "cyl2");
    pair("AXIS :", "axis", "axis1", "axis2");
    const auto [k1, k2] = pair("Καμπυλότητα :", "kabylothta", "fakoi_kabylothta_r", "fakoi_kabylothta_l");
    const auto [p1, p2] = pair("Κ.Κ. :", "pd", "pd_fakoi_r", "pd_fakoi_l");
    // Curvature and pupil editors can be used only while the fakoi box is ticked. The box is
    // looked up when the lambda runs, so each call sees its present state; the four editor
    // pointers are copied in, because the lambda outlives this method.
    auto contactLenses = [this, k1 = k1, k2 = k2, p1 = p1, p2 = p2] {
        const bool on = qobject_cast<QCheckBox *>(m_controls.value(QStringLiteral("fakoi")))->isChecked();
        for (QLineEdit *e : {k1, k2, p1, p2})
            e->setEnabled(on);
    };
    for (const char *box : {"fakoi", "sun"})
        connect(qobject_cast<QCheckBox *>(m_controls.value(QLatin1String(box))), &QCheckBox::toggled, this, contactLenses);
    // No toggled signal has been sent yet, so this call sets the starting state: the box is
    // unticked and the four editors are disabled.
    contactLenses();

    // The repair of the diagnosis texts, on the filter page.
    auto *repair = new QPushButton(QStringLiteral("Αναδιοργάνωση"), w);
    repair->setObjectName(QStringLiteral("cxButton1"));
    repair->setToolTip(QStringLiteral("Η εργασία αναδιοργάνωσης αρχείου συνταγών χρησιμοποιείται για την επαναδημιουργία των διαγνώσεων."));
    connect(repair, &QPushButton::clicked, this, &TcustomersPrescriptionsSearch_form::rebuildDiagnoses);
    right->addWidget(repair, 0, Qt::AlignRight);
    right->addStretch();
    return w;
}

// Loads the combos and gives the grid its columns with titles in place of ids. A DbError ends the
// loading where it occurs: combos filled before it keep their items, the later ones stay empty,
// and the grid still gets its plain columns.
void TcustomersPrescriptionsSearch_form::fillLists()
{
    const qint64 c = m_session.Company_ID;
    auto fill = [this](const char *name, const lists::Items &items) {
        auto *combo = qobject_cast<QComboBox *>(m_controls.value(QLatin1String(name)));
        // clear() and the first added item would both report an index change; the blocker keeps
        // handlers connected to the combo from running on a half-filled list.
        const QSignalBlocker block(combo);
        combo->clear();
        // Item 0 is blank and carries an invalid QVariant, so it stands for no choice. newClick
        // relies on this when it sets index 0, and readCriteria passes its data on like that of
        // the other items.
        combo->addItem(QString(), QVariant());
        for (const auto &[id, title] : items)
            combo->addItem(title, id);
    };
    try {
        const lists::Items doctors = lists::doctors(m_db, c), salesmen = lists::salesmen(m_db, c), makers = lists::manufacturers(m_db, c);
        fill("CustDoctor", doctors);
        fill("doctors", doctors);
        fill("Salesman", salesmen);
        fill("shop", lists::shops(m_db, c, lists::By::Title));
        fill("manufacturer", makers);
        fill("man_skel", makers);
        // Referrers are plain texts without an id, so the text fills both halves of the pair.
        // readCriteria accordingly reads this combo by its text.
        lists::Items referrers;
        for (const QString &r : lists::referrers(m_db, c))
            referrers << qMakePair(QVariant(r), r);
        fill("systhse", referrers);
        lists::Items origins;
        // exec() returns a reference, so the query object is not owned here. It is read to its end
        // and finished before the next lists are queried on the same database.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT CustomerPrescriptionFrom_id, CustomerPrescriptionFrom_Title FROM CustomersPrescriptionsFroms"
                                                " ORDER BY CustomerPrescriptionFrom_Title"));
        while (q.next())
            origins << qMakePair(q.value(0), q.value(1).toString());
        q.finish();
        fill("PrescriptionFrom", origins);
        // The grid shows these ids by their titles.
        const QHash<QString, lists::Items> shown{{QStringLiteral("doctors"), doctors},
                                                 {QStringLiteral("tameia"), lists::insuranceFunds(m_db)},
                                                 {QStringLiteral("salesmen"), salesmen},
                                                 {QStringLiteral("users"), lists::users(m_db, c, lists::By::Title)}};
        QList<GridColumn> columns = optics::prescriptionResultColumns();
        // Each pair names a column and the list that translates it. A list name not found in the
        // hash gives an empty list, and that column keeps showing its ids. For a list with items
        // the field must exist among the columns, because its index is used directly.
        for (const auto &[field, list] : optics::resultLookupColumns()) {
            const int i = findColumn(columns, field);
            for (const auto &[id, title] : shown.value(list))
                columns[i].codeTitles.append({id.toLongLong(), title});
        }
        setColumns(columns, optics::resultKeyFields());
    } catch (const DbError &e) {
        setColumns(optics::prescriptionResultColumns(), optics::resultKeyFields());
        say(e.message());
    }
}

// Collects the values even when a number is bad, so the caller must look at error before using
// them. error may be null, in which case a bad number is not reported; otherwise it must come in
// empty, because a text already in it blocks new messages.
criteria::Values TcustomersPrescriptionsSearch_form::readCriteria(QString *error) const
{
    criteria::Values v;
    for (const char *name : {"last_name", "first_name", "email", "cellphone", "memo"})
        v.setText(QLatin1String(name), qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(name)))->text());
    v.setText(QStringLiteral("systhse"), qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("systhse")))->currentText());
    for (const char *name : {"CustDoctor", "doctors", "shop", "Salesman", "PrescriptionFrom", "manufacturer", "manufacturerType", "man_skel", "mantype_skel"})
        v.setId(QLatin1String(name), qobject_cast<QComboBox *>(m_controls.value(QLatin1String(name)))->currentData());
    // The frame is added only when one is set; m_frame is 0 for none, and whatever text stands in
    // the field plays no part.
    if (m_frame > 0)
        v.setId(QStringLiteral("a22"), m_frame);
    for (const auto &[name, caption] : kSections)
        v.setTri(QLatin1String(name), criteria::triOf(m_controls.value(QLatin1String(name))));
    for (const char *name : {"opsys", "ExistsInArchive"})
        v.setTri(QLatin1String(name), criteria::triOf(m_controls.value(QLatin1String(name))));
    for (const char *name : {"MeasurementDate", "DateOfEntry"})
        v.setDays(QLatin1String(name), criteria::dateOf(m_controls.value(QLatin1String(name) + u'1')),
                  criteria::dateOf(m_controls.value(QLatin1String(name) + u'2')));
    // Criterion name, its two control names and the caption handed to setNumbers with the texts.
    // The order decides which message wins.
    const std::tuple<const char *, const char *, const char *, const char *> numbers[] = {
        {"sph", "sph1", "sph2", "SPH"},
        {"cyl", "cyl1", "cyl2", "CYL"},
        {"axis", "axis1", "axis2", "AXIS"},
        {"kabylothta", "fakoi_kabylothta_r", "fakoi_kabylothta_l", "Καμπυλότητα"},
        {"pd", "pd_fakoi_r", "pd_fakoi_l", "Κ.Κ."}};
    for (const auto &[name, first, second, caption] : numbers) {
        const QString bad = v.setNumbers(QLatin1String(name), s(caption), qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(first)))->text(),
                                         qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(second)))->text());
        // Keeps the first message only: with a bad SPH and a bad AXIS the user is told about SPH,
        // and about AXIS on the next try.
        if (!bad.isEmpty() && error && error->isEmpty())
            *error = bad;
    }
    return v;
}

// Keeps m_frame and the shown text in step. Negative ids become 0, and 0 blanks the field without
// a query. An id that is not found for the user's company also falls back to 0, so a foreign
// product can never become a criterion.
void TcustomersPrescriptionsSearch_form::setFrameProduct(qint64 productId)
{
    m_frame = qMax<qint64>(0, productId);
    QString shown;
    if (m_frame > 0) {
        // The frame's line and title, of the user's company only.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT COALESCE(t.ManufacturerType_title, ''), COALESCE(p.product_title, '') FROM Products p"
                                                " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
                                                " WHERE p.product_id = :p AND p.product_company_id = :c"),
                                 {{QStringLiteral("p"), m_frame}, {QStringLiteral("c"), m_session.Company_ID}});
        // Line and title are joined by a slash: "Classic" and "A12" show as "Classic/A12". A
        // product without a line is still found through the left join and shows as "/A12".
        if (q.next())
            shown = q.value(0).toString() + u'/' + q.value(1).toString();
        else
            m_frame = 0;
        q.finish();
    }
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("a22")))->setText(shown);
}

// Hands the field's present text with an asterisk appended to the lookup, so "Classic" is sent as
// "Classic*". A result of 0 or less leaves the current frame as it was.
void TcustomersPrescriptionsSearch_form::pickFrame()
{
    MainLookups lookups(m_db, m_session);
    const int id = lookups.SkeletoiDialog(qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("a22")))->text() + u'*', 1);
    if (id > 0)
        setFrameProduct(id);
}

int TcustomersPrescriptionsSearch_form::refresh_btnClick()
{
    QString error;
    const criteria::Values v = readCriteria(&error);
    // A bad number ends the search here with -1, before the procedure is called.
    if (!error.isEmpty()) {
        say(error);
        return -1;
    }
    const bool perCustomer = criteria::triOf(m_controls.value(QStringLiteral("DistinctCustomer"))) == criteria::Tri::Ticked;
    const QVariantMap criteria = optics::valuesToMap(v);
    m_searchString = QVariant(criteria).toString();
    // criteria and perCustomer are borrowed by reference, so showRows must run the lambda before
    // this method returns. Without a result set it gets an empty ResultSet.
    return showRows([&] {
        const ProcResult r = proc::PrescriptionSearch(m_db, {.User_id = m_session.User_ID, .Todo = perCustomer ? 1 : 0, .Criteria = criteria});
        return r.resultSets.isEmpty() ? ResultSet() : r.resultSet(0);
    });
}

// Returns to page 0 and resets the filters. Unticking fakoi also disables its four number editors
// through the toggled signal; they are still cleared below, since clear() works on a disabled
// editor.
void TcustomersPrescriptionsSearch_form::newClick()
{
    pages()->setCurrentIndex(0);
    for (const auto &[name, caption] : kSections)
        qobject_cast<QCheckBox *>(m_controls.value(QLatin1String(name)))->setChecked(false);
    for (const char *name : {"DistinctCustomer", "ExistsInArchive"})
        qobject_cast<QCheckBox *>(m_controls.value(QLatin1String(name)))->setChecked(false);
    // Each manufacturer combo comes before its type combo, so if the change of maker reloads the
    // types, the blank type is chosen afterwards.
    for (const char *name : {"doctors", "CustDoctor", "shop", "Salesman", "PrescriptionFrom", "manufacturer", "manufacturerType", "man_skel", "mantype_skel",
                             "systhse"})
        qobject_cast<QComboBox *>(m_controls.value(QLatin1String(name)))->setCurrentIndex(0);
    for (const char *name : {"MeasurementDate1", "MeasurementDate2", "DateOfEntry1", "DateOfEntry2"})
        qobject_cast<QDateEdit *>(m_controls.value(QLatin1String(name)))->setDate(criteria::noFilterDate());
    // The Opsys box and the e-mail keep their values.
    for (const char *name : {"last_name", "first_name", "memo", "cellphone", "sph1", "sph2", "cyl1", "cyl2", "axis1", "axis2", "fakoi_kabylothta_r",
                             "fakoi_kabylothta_l", "pd_fakoi_r", "pd_fakoi_l"})
        qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(name)))->clear();
    // The frame is reset through its setter, not by clearing the line edit, because m_frame has to
    // drop to 0 together with the text.
    setFrameProduct(0);
}

// Opens the prescription of the focused row. Ids of 0 or less, which is also what a null cell
// converts to, stop it before a form is opened. The properties must be set before
// OpenAfterPrescription is invoked at the end, as that call takes no arguments and can learn the
// ids only from them.
void TcustomersPrescriptionsSearch_form::openPrescription()
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const qint64 customer = grid()->focusedValue(QStringLiteral("Customer_id")).toLongLong();
    const qint64 id = grid()->focusedValue(QStringLiteral("customerprescription_id")).toLongLong();
    if (customer <= 0 || id <= 0)
        return;
    QWidget *form = openRegistered(QStringLiteral("Tprescription_edit_form"));
    if (!form)
        return;
    // The opening protocol of an existing prescription.
    form->setProperty("User_ID", m_session.User_ID);
    form->setProperty("Customer_ID", customer);
    form->setProperty("Type", 2);
    form->setProperty("Prescription_ID", id);
    const QDate date = grid()->focusedValue(QStringLiteral("customerprescription_date")).toDate();
    // A form without Label4 opens all the same, just without this caption. If the date is null,
    // toString() gives an empty text and the brackets stay empty.
    if (auto *label = form->findChild<QLabel *>(QStringLiteral("Label4")))
        label->setText(u'[' + date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("] - ")
                       + grid()->focusedValue(QStringLiteral("customer_lastname")).toString() + u' '
                       + grid()->focusedValue(QStringLiteral("customer_firstname")).toString());
    QMetaObject::invokeMethod(form, "OpenAfterPrescription");
}

// Several prescriptions of one customer may be selected, but the customer is queued once: rows of
// customers 7, 7 and 9 give the ids 7 and 9. The labels form is opened only after the insert has
// succeeded, and the result is the procedure's return value.
int TcustomersPrescriptionsSearch_form::queueLabels()
{
    if (!m_model || grid()->selectedRows().isEmpty()) {
        say(QStringLiteral("Δεν έχετε επιλέξει πελάτες για εκτύπωση."));
        return -1;
    }
    QString xml;
    if (!SelectedDistinctIdsAsXml(grid(), QStringLiteral("Customer_id"), xml))
        return -1;
    int queued = 0;
    try {
        queued = proc::CustomersLabelsInsert(m_db, {.User_id = m_session.User_ID, .Customer_id = xml}).returnValue;
    } catch (const DbError &e) {
        say(QStringLiteral("Οι ετικέτες δεν προστέθηκαν: ") + e.message());
        return -1;
    }
    openRegistered(QStringLiteral("TCustomersLabels_Form"));
    return queued;
}

// Nothing is written unless the question is answered with yes. The form is disabled during the
// call, and DbError is caught in between, so the line that enables it again is reached after
// success and after a database error.
int TcustomersPrescriptionsSearch_form::rebuildDiagnoses()
{
    if (ShowMessageBox(kCaption, QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                       QStringLiteral("Θα ξαναγραφτούν η διάγνωση και οι παρατηρήσεις όλων των συνταγών των πελατών της εταιρείας."), true, true, false,
                       QStringLiteral("Attention"))
        != mrYes)
        return -1;
    setEnabled(false);
    // Stays -1 when the call fails, which skips the closing message. A run that rewrites 0
    // prescriptions is a success and is reported as such.
    int rewritten = -1;
    try {
        rewritten = proc::CreateDiagnwsh(m_db, {.User_id = m_session.User_ID, .Rewritten = {}}).output(QStringLiteral("@Rewritten")).toInt();
    } catch (const DbError &e) {
        say(e.message());
    }
    setEnabled(true);
    if (rewritten >= 0)
        say(QStringLiteral("Η αναδιοργάνωση ολοκληρώθηκε: %1 συνταγές ενημερώθηκαν.").arg(rewritten));
    return rewritten;
}

// Builds the document from the rows now in the model and lends it to the callback. The document,
// its data and its options are locals, so the callback must be done with them when it returns and
// must not keep the reference. Without rows the callback is not called and the result is false.
bool TcustomersPrescriptionsSearch_form::withPrintout(const std::function<bool(report::ReportDocument &)> &use)
{
    if (!m_model || m_model->rowCount() == 0)
        return false;
    report::ReportData data;
    data.main = report::gridTable(*m_model, {}, [](int) { return QVariantList(); });
    report::ReportOptions options;
    options.documentName = optics::prescriptionResultsName();
    report::ReportDocument doc(optics::prescriptionResultsLayout(m_session.Company_Name, QDateTime::currentDateTime()), data, options);
    return use(doc);
}

// False can mean a failed export or simply no rows; in the second case error is left untouched, so
// an empty error does not prove that a file was written.
bool TcustomersPrescriptionsSearch_form::printToPdf(const QString &file, QString *error)
{
    return withPrintout([&](report::ReportDocument &doc) { return doc.exportPdf(file, error); });
}

// With no rows no preview opens. The result of the preview is not used.
void TcustomersPrescriptionsSearch_form::printResults()
{
    // The grid does not follow the report through the rows.
    withPrintout([this](report::ReportDocument &doc) { return report::showPreview(doc, this); });
}

KOVIRA_REGISTER_FORM(TcustomersPrescriptionsSearch_form);

} // namespace kovira
