/*
 * Fills six pages of a customer card: prescriptions, hearing tests, history, measurements, trials
 * and point tests. The first three list records whose buttons open a separate form or call a
 * database procedure; the others hold PartyChildList rows that are edited here and saved through
 * stampAndPost(). load() sets the customer, fills the lists and runs the refreshers, which copy
 * the current row into the editors, while edits go back through the editors' signals. m_measureRow
 * is the measurement open in the detail pages, or -1 in list mode. Code that changes that row must
 * run the refreshers afterwards.
 */
#include "parties/ui/CustomerCareTabs.h"

#include "core/ui/frame/PartyTasks.h"

#include "core/model/grid/GridModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/TaskForms.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/model/CareRecords.h"
#include "parties/model/MeasurementPrints.h"
#include "parties/procedures/CareProcedures.h"
#include "parties/ui/PartyListGrid.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace parties;
using namespace parties::care;

namespace {

const QString kPrescriptionForm = QStringLiteral("Tprescription_edit_form");
const QString kHearingForm = QStringLiteral("Thearing_edit_form");
const QString kHistoryForm = QStringLiteral("Thistory_edit_form");

// shown() uses the same mapping to normalise a raw value, so a change here affects the displayed
// text as well as the grid. Kinds not named in the switch, such as flags, degrees and lookups,
// fall to the default and are treated as integers.
GridColumn gridColumnOf(const CareColumn &c)
{
    ColumnType t = ColumnType::Text;
    switch (c.kind) {
    case Kind::Decimal:
    case Kind::Signed:
    case Kind::Percent:
        t = ColumnType::Decimal;
        break;
    case Kind::Date:
        t = ColumnType::Date;
        break;
    case Kind::DateTime:
        t = ColumnType::DateTime;
        break;
    case Kind::Text:
    case Kind::Memo:
        break;
    default:
        t = ColumnType::Integer;
    }
    return GridColumn(c.name, c.caption, t);
}

// The text an editor shows for a stored value.
QString shown(const CareColumn &c, const QVariant &raw)
{
    // Normalising first lets the conversions below work on a value of the column's own type. A
    // null shows as an empty text, not as 0.
    const QVariant v = gridColumnOf(c).normalise(raw);
    if (v.isNull() || !v.isValid())
        return {};
    switch (c.kind) {
    case Kind::Decimal:
    case Kind::Percent:
        // QString::number() writes a dot whatever the locale, so it is swapped for the decimal
        // comma: a Decimal of 1.5 shows as "1,50" and a Percent of 12.5 as "12,5".
        return QString::number(v.toDouble(), 'f', c.kind == Kind::Percent ? 1 : 2).replace(u'.', u',');
    case Kind::Signed: {
        // The plus is added above zero only: 1.25 shows as "+1,25", 0 as "0,00" and -0.5 as
        // "-0,50".
        const double d = v.toDouble();
        return (d > 0 ? QStringLiteral("+") : QString()) + QString::number(d, 'f', 2).replace(u'.', u',');
    }
    case Kind::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Kind::DateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    default:
        return v.toString();
    }
}

// A typed text as the column's value: empty is null; false for a text that is not one.
QVariant typed(const CareColumn &c, const QString &text, bool *ok)
{
    *ok = true;
    // Blanks alone count as empty. That leaves ok true, so clearing an editor clears the stored
    // value instead of raising an error.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (c.kind) {
    case Kind::Decimal:
    case Kind::Signed:
    case Kind::Percent: {
        QString n = t;
        n.replace(u',', u'.');
        const double d = n.toDouble(ok);
        return *ok ? QVariant(d) : QVariant();
    }
    case Kind::Integer:
    case Kind::Degrees:
    case Kind::OutOfTen: {
        // Whole numbers only: "12" passes, "12,5" sets ok to false.
        const int i = t.toInt(ok);
        return *ok ? QVariant(i) : QVariant();
    }
    case Kind::Date:
    case Kind::DateTime: {
        // The formats are tried in order and each must match the whole text. "05/03/2024" fails
        // the two formats with a time, matches dd/MM/yyyy and gives midnight of 5 March 2024.
        for (const char *f : {"dd/MM/yyyy HH:mm", "d/M/yyyy H:mm", "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
            const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
            if (d.isValid())
                return d;
        }
        *ok = false;
        return {};
    }
    default:
        return t;
    }
}

// Gives the fixed texts offered for a column, or an empty list when it has none; buildEditors()
// makes a combo box when the list is not empty. It drops the first entry with mid(1), having added
// a blank of its own, so the blank must stay first here.
QStringList choicesOf(const QString &column)
{
    // A prefix match in either letter case, so columns that differ only in what follows this
    // beginning share the same colours.
    if (column.startsWith(QLatin1String("customeroptici_twoColor"), Qt::CaseInsensitive))
        return {QString(), QStringLiteral("ΚΟΚΚΙΝΟ"), QStringLiteral("ΠΡΑΣΙΝΟ"), QStringLiteral("ΙΔΙΑ")};
    if (column.compare(QLatin1String("customeroptici_eksetashMe"), Qt::CaseInsensitive) == 0)
        return {QString(), QStringLiteral("ΚΥΚΛΟΠΛΗΓΙΑ"), QStringLiteral("ΜΕΘΟΔΟ ΟΜΙΧΛΗΣ"), QStringLiteral("ΦΟΡΟΠΤΕΡΟ"), QStringLiteral("ΔΟΚΙΜΑΣΤΙΚΟΣ ΣΚΕΛΕΤΟΣ")};
    return {};
}

// Copies a whole row into a map keyed by field name, the form in which the care rules and the
// reports take it. The map is detached from the list: a change made to it reaches the list only
// through setValue().
QVariantMap rowMap(const PartyChildList &list, int row)
{
    QVariantMap m;
    for (const QString &f : list.desc().fields())
        m.insert(f, list.value(row, f));
    return m;
}

QPushButton *button(QWidget *parent, QLayout *layout, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
}

} // namespace

// The four lists are created before the pages are built, because grids and editors refer to them.
// The pages are picked by index, so there must be at least six, in the order prescriptions,
// hearings, history, measurements, trials, point tests.
CustomerCareTabs::CustomerCareTabs(Database &db, Session &session, QWidget *cardWidget, QList<QWidget *> pages, Card card)
    : QObject(cardWidget), m_db(db), m_session(session), m_cardWidget(cardWidget), m_pages(pages), m_card(std::move(card)),
      m_trials(std::make_unique<PartyChildList>(db, session, trialsList())),
      m_points(std::make_unique<PartyChildList>(db, session, pointTestsList())),
      m_measurements(std::make_unique<PartyChildList>(db, session, measurementsList())),
      m_pressures(std::make_unique<PartyChildList>(db, session, pressuresList()))
{
    // Prescriptions.
    {
        QWidget *page = pages.at(0);
        // The empty caption marks the id column, which buildRecordList() hides while focusedId()
        // still reads it.
        buildRecordList(page, QStringLiteral("Prescriptions"), m_rxGrid, m_rxModel,
                        {{QStringLiteral("customerprescription_date"), QStringLiteral("Ημερομηνία")},
                         {QStringLiteral("customerprescription_Diagnwsh"), QStringLiteral("Διάγνωση")},
                         {QStringLiteral("customerprescription_DiagnwshMemo"), QStringLiteral("Παρατηρήσεις")},
                         {QStringLiteral("customerperscription_info"), QStringLiteral("Παρατηρήσεις Συνολικές")},
                         {QStringLiteral("salesman_name"), QStringLiteral("Πωλητής")},
                         {QStringLiteral("doctor_name"), QStringLiteral("Γιατρός")},
                         {QStringLiteral("CustomerPrescription_ID"), QString()}});
        // buildRecordList() puts an empty horizontal layout first on the page, and this cast
        // depends on it staying at index 0.
        auto *bar = static_cast<QHBoxLayout *>(page->layout()->itemAt(0)->layout());
        QPushButton *add = button(page, bar, QStringLiteral("NewPrescription_btn"), QStringLiteral("Νέα Συνταγή"));
        QPushButton *edit = button(page, bar, QStringLiteral("EditPrescription_btn"), QStringLiteral("Επεξεργασία"));
        QPushButton *del = button(page, bar, QStringLiteral("DeletePrescription_btn"), QStringLiteral("Διαγραφή"));
        QPushButton *copy = button(page, bar, QStringLiteral("PrescriptionFromOld_btn"), QStringLiteral("Νέα από επιλεγμένη"));
        QPushButton *refresh = button(page, bar, QStringLiteral("RefreshPrescriptions_btn"), QStringLiteral("Ανανέωση"));
        bar->addStretch();
        connect(add, &QPushButton::clicked, this, &CustomerCareTabs::newPrescriptionClick);
        connect(edit, &QPushButton::clicked, this, &CustomerCareTabs::editPrescriptionClick);
        connect(del, &QPushButton::clicked, this, &CustomerCareTabs::deletePrescriptionClick);
        connect(copy, &QPushButton::clicked, this, &CustomerCareTabs::prescriptionFromOldClick);
        connect(refresh, &QPushButton::clicked, this, [this] { m_card.refresh(); });
        // A double click does not pass through the Edit button, so the button being disabled would
        // not stop it; the registry is asked again here.
        connect(m_rxGrid->view(), &QAbstractItemView::doubleClicked, this, [this] {
            if (FormRegistry::global().has(kPrescriptionForm))
                editPrescriptionClick();
        });
        m_rxGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_rxGrid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            QMenu menu;
            QAction *a = menu.addAction(QStringLiteral("Νέα συνταγή από επιλεγμένη"));
            a->setEnabled(FormRegistry::global().has(kPrescriptionForm));
            // exec() returns null when the menu is closed without a choice, which does not equal
            // a. For a scrolling view the point is in viewport coordinates, so the viewport does
            // the mapping.
            if (menu.exec(m_rxGrid->view()->viewport()->mapToGlobal(at)) == a)
                prescriptionFromOldClick();
        });
        // Only the buttons that lead to the form are noted; delete and refresh work without it.
        m_formButtons << std::pair{add, kPrescriptionForm} << std::pair{edit, kPrescriptionForm} << std::pair{copy, kPrescriptionForm};
    }
    // Hearing tests.
    {
        QWidget *page = pages.at(1);
        buildRecordList(page, QStringLiteral("Hearings"), m_hearingGrid, m_hearingModel,
                        {{QStringLiteral("CustomerHearing_date"), QStringLiteral("Ημερομηνία")},
                         {QStringLiteral("product_title"), QStringLiteral("Ακουστικό")},
                         {QStringLiteral("CustomerHearing_Product_Info"), QStringLiteral("Παρατηρήσεις")},
                         {QStringLiteral("CustomerHearing_ID"), QString()}});
        auto *bar = static_cast<QHBoxLayout *>(page->layout()->itemAt(0)->layout());
        QPushButton *add = button(page, bar, QStringLiteral("NewHearing_btn"), QStringLiteral("Νέα Καταχώρηση"));
        QPushButton *edit = button(page, bar, QStringLiteral("EditHearing_btn"), QStringLiteral("Επεξεργασία"));
        QPushButton *del = button(page, bar, QStringLiteral("DeleteHearing_btn"), QStringLiteral("Διαγραφή"));
        QPushButton *refresh = button(page, bar, QStringLiteral("RefreshHearings_btn"), QStringLiteral("Ανανέωση"));
        bar->addStretch();
        connect(add, &QPushButton::clicked, this, &CustomerCareTabs::newHearingClick);
        connect(edit, &QPushButton::clicked, this, &CustomerCareTabs::editHearingClick);
        connect(del, &QPushButton::clicked, this, &CustomerCareTabs::deleteHearingClick);
        connect(refresh, &QPushButton::clicked, this, [this] { m_card.refresh(); });
        connect(m_hearingGrid->view(), &QAbstractItemView::doubleClicked, this, [this] {
            if (FormRegistry::global().has(kHearingForm))
                editHearingClick();
        });
        m_formButtons << std::pair{add, kHearingForm} << std::pair{edit, kHearingForm};
    }
    // History.
    {
        QWidget *page = pages.at(2);
        buildRecordList(page, QStringLiteral("History"), m_historyGrid, m_historyModel,
                        {{QStringLiteral("history_date"), QStringLiteral("Ημερομηνία")},
                         {QStringLiteral("history_aitiaEpiskepshs"), QStringLiteral("Αιτία Επίσκεψης")},
                         {QStringLiteral("history_id"), QString()}});
        auto *bar = static_cast<QHBoxLayout *>(page->layout()->itemAt(0)->layout());
        QPushButton *add = button(page, bar, QStringLiteral("NewHistory_btn"), QStringLiteral("Νέα Καταχώρηση"));
        QPushButton *edit = button(page, bar, QStringLiteral("EditHistory_btn"), QStringLiteral("Επεξεργασία"));
        QPushButton *del = button(page, bar, QStringLiteral("DeleteHistory_btn"), QStringLiteral("Διαγραφή"));
        QPushButton *refresh = button(page, bar, QStringLiteral("RefreshHistory_btn"), QStringLiteral("Ανανέωση"));
        bar->addStretch();
        connect(add, &QPushButton::clicked, this, &CustomerCareTabs::newHistoryClick);
        connect(edit, &QPushButton::clicked, this, &CustomerCareTabs::editHistoryClick);
        connect(del, &QPushButton::clicked, this, &CustomerCareTabs::deleteHistoryClick);
        connect(refresh, &QPushButton::clicked, this, [this] { m_card.refresh(); });
        connect(m_historyGrid->view(), &QAbstractItemView::doubleClicked, this, [this] {
            if (FormRegistry::global().has(kHistoryForm))
                editHistoryClick();
        });
        m_formButtons << std::pair{add, kHistoryForm} << std::pair{edit, kHistoryForm};
    }
    buildMeasurements(pages.at(3));
    buildEditedTable(pages.at(4), trials(), *m_trials, m_trialsGrid, QStringLiteral("CustomersTests"));
    buildEditedTable(pages.at(5), pointTests(), *m_points, m_pointsGrid, QStringLiteral("CustomersPointsTests"));
    // Runs after the pages have added their buttons. The registry is read once here, so a form
    // registered later does not enable its buttons.
    for (const auto &[b, form] : m_formButtons)
        b->setEnabled(FormRegistry::global().has(form));
    // Entering the trials tab puts the focus on the trial's date.
    if (auto *tabs = qobject_cast<QTabWidget *>(pages.at(4)->parentWidget() ? pages.at(4)->parentWidget()->parentWidget() : nullptr))
        connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, pages](int index) {
            QWidget *w = tabs->widget(index);
            if (w == pages.at(4)) {
                if (QWidget *date = editor(trials().dateField))
                    date->setFocus();
            } else if (w == pages.at(3) && m_customer > 0) {
                // Coming to this page rereads the measurements and falls back to list mode, so a
                // row has to be opened again before its detail pages can be used.
                reloadMeasurements();
                // Index 4 is the pressures page, which has a list of its own that
                // reloadMeasurements() does not read.
                if (m_measurePages->currentIndex() == 4) {
                    m_pressures->load(m_customer);
                    m_pressureGrid->refill();
                }
            }
        });
}

CustomerCareTabs::~CustomerCareTabs() = default;

// Lays the page out as a button bar above a grid and hands back the grid and its model through the
// reference parameters. The order of the columns given here is also the order in which the load
// methods must supply a row's values.
void CustomerCareTabs::buildRecordList(QWidget *page, const QString &name, DataGrid *&grid, GridTableModel *&model,
                                       QList<QPair<QString, QString>> columns)
{
    // A widget can have only one layout, so the old one must go before the new one can be
    // installed.
    delete page->layout();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(new QHBoxLayout);
    QList<GridColumn> cols;
    for (const auto &[field, caption] : columns) {
        // The type comes from the field's name: customerprescription_date ends in _date and
        // becomes a Date, salesman_name becomes Text. A column without a caption is then turned
        // into a hidden integer.
        GridColumn c(field, caption, field.endsWith(QLatin1String("_date"), Qt::CaseInsensitive) ? ColumnType::Date : ColumnType::Text);
        if (caption.isEmpty()) {
            c.type = ColumnType::Integer;
            c.visible = false;
        }
        cols << c;
    }
    grid = new DataGrid(page);
    grid->setObjectName(name + QStringLiteral("_grid"));
    model = new GridTableModel(cols, grid);
    grid->setModel(model);
    for (const GridColumn &c : cols)
        if (!c.visible)
            grid->setColumnVisible(c.field, false);
    layout->addWidget(grid, 1);
}

// Builds an editor for each column of the wanted groups, or of all the table's groups when none
// are named, and returns the scroll area around them. The editors are not tied to a fixed row:
// they ask row() whenever they read or write. The lambdas keep list by reference, so it must stay
// alive as long as the editors can send signals.
QWidget *CustomerCareTabs::buildEditors(QWidget *parent, const CareTable &table, const QStringList &groups, PartyChildList &list,
                                        std::function<int()> row)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    auto *inner = new QWidget(area);
    auto *v = new QVBoxLayout(inner);
    area->setWidget(inner);
    const QStringList wanted = groups.isEmpty() ? table.groups() : groups;
    QList<std::function<void(int)>> fills;
    for (const QString &group : wanted) {
        auto *box = new QGroupBox(group, inner);
        auto *grid = new QGridLayout(box);
        v->addWidget(box);
        int k = 0;
        for (const CareColumn &c : table.columns) {
            if (c.group != group)
                continue;
            // Three editors go on a line, each with a caption cell and an editor cell. The fifth
            // one, k = 4, lands in row 1 with its caption in column 2 and its editor in column 3.
            const int r = k / 3, col = (k % 3) * 2;
            ++k;
            const QString field = c.name;
            auto set = [this, &list, row, field](const QVariant &value) {
                // Filling a check box, memo or combo box from code fires the same signals as the
                // user does. Without this check a refresh would write the shown values back into
                // the list.
                if (m_showing)
                    return;
                const int at = row();
                if (at >= 0)
                    list.setValue(at, field, value);
            };
            QWidget *w = nullptr;
            const QStringList choices = choicesOf(c.name);
            // These two columns are chosen from a list of people by id, whatever kind the table
            // gives them.
            const bool doctor = c.name.compare(QLatin1String("CustomerMeasurement_Doctor_ID"), Qt::CaseInsensitive) == 0;
            const bool salesman = c.name.compare(QLatin1String("customeroptici_salesman_id"), Qt::CaseInsensitive) == 0;
            if (c.kind == Kind::Flag) {
                auto *b = new QCheckBox(c.caption, box);
                // A click stores 1 or 0; a value that is still null shows as unchecked and stays
                // null until the box is toggled.
                connect(b, &QCheckBox::toggled, this, [set](bool on) { set(on ? 1 : 0); });
                fills << [this, b, &list, field](int at) { b->setChecked(at >= 0 && list.value(at, field).toInt() != 0); };
                w = b;
            } else if (c.kind == Kind::Memo) {
                auto *e = new QPlainTextEdit(box);
                e->setMaximumHeight(60);
                // An emptied memo is stored as null, not as an empty text.
                connect(e, &QPlainTextEdit::textChanged, this, [e, set] { set(e->toPlainText().isEmpty() ? QVariant() : QVariant(e->toPlainText())); });
                fills << [e, &list, field](int at) { e->setPlainText(at >= 0 ? list.value(at, field).toString() : QString()); };
                w = e;
            } else if (c.kind == Kind::Lookup || c.kind == Kind::LookupEye || doctor || salesman || !choices.isEmpty()) {
                auto *b = new QComboBox(box);
                // Index 0 is the blank choice and carries an invalid QVariant, so picking it
                // clears the field.
                b->addItem(QString(), QVariant());
                if (c.kind == Kind::Lookup) {
                    b->addItem(QStringLiteral("Εσωφορία"), 1);
                    b->addItem(QStringLiteral("Εξωφορία"), 2);
                } else if (c.kind == Kind::LookupEye) {
                    b->addItem(QStringLiteral("Δ.Ο."), 1);
                    b->addItem(QStringLiteral("Α.Ο."), 2);
                } else if (doctor || salesman) {
                    // Read once while the editors are built, for the company of the session at
                    // that moment.
                    for (const auto &[id, title] : doctor ? lists::doctors(m_db, m_session.Company_ID) : lists::salesmen(m_db, m_session.Company_ID))
                        b->addItem(title, id);
                } else {
                    for (const QString &t : choices.mid(1))
                        b->addItem(t, t);
                }
                connect(b, &QComboBox::currentIndexChanged, this, [b, set] { set(b->currentData()); });
                fills << [b, &list, field](int at) {
                    const QVariant v = at >= 0 ? list.value(at, field) : QVariant();
                    // Values are compared as text, so an id matches whether it is held as a number
                    // or a string: 2 equals "2". A null or unknown value falls back to the blank
                    // entry, and since m_showing is set during the fill this does not erase what
                    // is stored.
                    int found = 0;
                    for (int i = 1; i < b->count(); ++i)
                        if (!v.isNull() && b->itemData(i).toString() == v.toString())
                            found = i;
                    b->setCurrentIndex(found);
                };
                w = b;
            } else {
                auto *e = new QLineEdit(box);
                const CareColumn column = c;
                connect(e, &QLineEdit::editingFinished, this, [this, e, set, column] {
                    bool ok = false;
                    const QVariant v = typed(column, e->text(), &ok);
                    if (!ok) {
                        // The refused text stays in the box to be corrected, while the list keeps
                        // its former value.
                        ShowMessageBox(m_card.caption(), QStringLiteral("Μη αποδεκτή τιμή στο πεδίο «%1».").arg(column.caption.trimmed()), QString(), false, false,
                                       true, QStringLiteral("Error"));
                        return;
                    }
                    set(v);
                    // Puts the text into its display form, so "1,5" typed in a Decimal column
                    // becomes "1,50". setText() does not emit editingFinished, so this does not
                    // start the handler again.
                    e->setText(shown(column, v));
                });
                fills << [e, &list, column](int at) { e->setText(at >= 0 ? shown(column, list.value(at, column.name)) : QString()); };
                w = e;
            }
            w->setObjectName(c.name);
            w->setProperty("dataField", c.name);
            // The map is shared by all the tables, so of two columns with the same name only the
            // editor built last would be found.
            m_editors.insert(c.name.toLower(), w);
            // A check box carries its own caption and needs no label beside it.
            if (c.kind != Kind::Flag)
                grid->addWidget(new QLabel(c.caption.trimmed(), box), r, col);
            grid->addWidget(w, r, col + 1);
        }
    }
    v->addStretch();
    // Stored under the scroll area, so that a caller can refresh one set of editors or all of
    // them. The row is asked for once per pass, and a negative one blanks the editors. m_showing
    // must come down again at the end, or later typing would be ignored.
    m_refreshers.insert(area, [this, fills, row] {
        m_showing = true;
        const int at = row();
        for (const auto &fill : fills)
            fill(at);
        m_showing = false;
    });
    return area;
}

// Sets up a page with the list on the left and the editors of its focused row on the right. The
// buttons go through the grid's insertRow, postRows and deleteRow hooks instead of calling the
// list, so the rules for adding, saving and deleting live in the hooks.
void CustomerCareTabs::buildEditedTable(QWidget *page, const CareTable &table, PartyChildList &list, PartyListGrid *&grid, const QString &name)
{
    delete page->layout();
    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    QPushButton *add = button(page, bar, name + QStringLiteral("_new"), QStringLiteral("Νέα Καταχώρηση"));
    QPushButton *store = button(page, bar, name + QStringLiteral("_store"), QStringLiteral("Αποθήκευση"));
    QPushButton *del = button(page, bar, name + QStringLiteral("_del"), QStringLiteral("Διαγραφή"));
    left->addLayout(bar);
    grid = new PartyListGrid(list, name, page);
    grid->setMaximumWidth(260);
    left->addWidget(grid, 1);
    layout->addLayout(left);
    PartyListGrid *g = grid;
    QWidget *editors = buildEditors(page, table, {}, list, [g] { return g->focusedRow(); });
    layout->addWidget(editors, 1);
    auto refresh = [this, editors] { m_refreshers.value(editors)(); };
    const QString dateField = table.dateField;
    grid->insertRow = [&list, dateField] {
        const int row = list.addRow();
        // A new row starts with today's date at midnight, which the user can change.
        list.setValue(row, dateField, QDate::currentDate().startOfDay());
        return row;
    };
    grid->deleteRow = [this, &list, g, refresh](int row) {
        if (!ask(m_card.caption(), list.desc().confirmText, QString()))
            return;
        // When the removal does not go through, the grid and the editors are left as they were.
        if (list.remove(row)) {
            g->refill();
            refresh();
        }
    };
    grid->postRows = [this, &list, g, refresh] {
        stampAndPost(list, g, false);
        refresh();
    };
    // The editors are bound to the focused row, so they have to be filled again whenever the focus
    // moves.
    connect(grid->grid(), &DataGrid::focusedRowChanged, this, [refresh] { refresh(); });
    connect(add, &QPushButton::clicked, this, [g, refresh] {
        // The order matters: the row must be in the list before refill() can show it, and in the
        // grid before it can take the focus.
        const int row = g->insertRow();
        g->refill();
        g->grid()->setFocusedRow(row);
        refresh();
    });
    connect(store, &QPushButton::clicked, this, [g] { g->postRows(); });
    connect(del, &QPushButton::clicked, this, [g] {
        if (g->focusedRow() >= 0)
            g->deleteRow(g->focusedRow());
    });
}

// Builds the inner tab set, whose positions are used as plain numbers elsewhere in the class: 0 is
// the list of dates, 1 acuity, 2 RC, 3 Λυχνία and 4 pressures. Moving or inserting a page means
// changing those numbers too. Pages 1 to 3 edit the measurement in m_measureRow and stay disabled
// until one is opened, while page 4 has its own list.
void CustomerCareTabs::buildMeasurements(QWidget *page)
{
    delete page->layout();
    auto *layout = new QVBoxLayout(page);
    m_measurePages = new QTabWidget(page);
    m_measurePages->setObjectName(QStringLiteral("Measurements_PageControl"));
    layout->addWidget(m_measurePages);
    // "Ημερομηνίες": the list, its buttons and the prints.
    auto *dates = new QWidget(m_measurePages);
    dates->setObjectName(QStringLiteral("MeasurementDates_tab"));
    auto *dl = new QVBoxLayout(dates);
    auto *bar = new QHBoxLayout;
    dl->addLayout(bar);
    QPushButton *add = button(dates, bar, QStringLiteral("NewMeasurement_btn"), QStringLiteral("Νέα Καταχώρηση"));
    QPushButton *edit = button(dates, bar, QStringLiteral("EditMeasurement_btn"), QStringLiteral("Επεξεργασία"));
    QPushButton *del = button(dates, bar, QStringLiteral("DeleteMeasurement_btn"), QStringLiteral("Διαγραφή"));
    QPushButton *refresh = button(dates, bar, QStringLiteral("RefreshMeasurements_btn"), QStringLiteral("Ανανέωση"));
    QPushButton *copy = button(dates, bar, QStringLiteral("MeasurementFromOld_btn"), QStringLiteral("Νέα από επιλεγμένη"));
    bar->addStretch();
    m_measureGrid = new PartyListGrid(*m_measurements, QStringLiteral("CustomersMeasurements"), dates);
    // The grid only lists the measurements; their values are edited on the detail pages.
    m_measureGrid->grid()->setEditing(false);
    dl->addWidget(m_measureGrid, 1);
    auto *prints = new QGroupBox(QStringLiteral(" Εκτυπώσεις"), dates);
    auto *pl = new QGridLayout(prints);
    // The index i goes on to printClick(), which looks up the same measurementReports() list, so
    // button and report match by position. The small button beside each print passes true and
    // opens the designer.
    for (int i = 0; i < measurementReports().size(); ++i) {
        const MeasurementReportInfo &r = measurementReports().at(i);
        auto *p = new QPushButton(r.caption, prints);
        p->setObjectName(r.button);
        auto *d = new QToolButton(prints);
        d->setObjectName(r.button + QStringLiteral("_design"));
        d->setText(QStringLiteral("…"));
        d->setToolTip(QStringLiteral("Σχεδίαση"));
        pl->addWidget(p, i, 0);
        pl->addWidget(d, i, 1);
        connect(p, &QPushButton::clicked, this, [this, i] { printClick(i, false); });
        connect(d, &QToolButton::clicked, this, [this, i] { printClick(i, true); });
    }
    dl->addWidget(prints);
    m_measurePages->addTab(dates, QStringLiteral("Ημερομηνίες"));
    connect(add, &QPushButton::clicked, this, &CustomerCareTabs::newMeasurementClick);
    connect(edit, &QPushButton::clicked, this, [this] { editMeasurementClick(false); });
    connect(del, &QPushButton::clicked, this, &CustomerCareTabs::deleteMeasurementClick);
    connect(refresh, &QPushButton::clicked, this, [this] { reloadMeasurements(); });
    connect(copy, &QPushButton::clicked, this, &CustomerCareTabs::measurementFromOldClick);
    connect(m_measureGrid->grid()->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_measurements->rowCount() > 0)
            editMeasurementClick(true);
    });
    m_measureGrid->grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_measureGrid->grid()->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        QAction *a = menu.addAction(QStringLiteral("Νέα μέτρηση από επιλεγμένη"));
        if (menu.exec(m_measureGrid->grid()->view()->viewport()->mapToGlobal(at)) == a)
            measurementFromOldClick();
    });
    // The true makes stampAndPost() date the examinations and find the open measurement again
    // after the post. Deletion ignores the row it is given and works on the focused one.
    m_measureGrid->postRows = [this] { stampAndPost(*m_measurements, m_measureGrid, true); };
    m_measureGrid->deleteRow = [this](int) { deleteMeasurementClick(); };

    // The edited tables follow the grid's focus, but these editors follow m_measureRow, so moving
    // the focus in the list does not change which measurement they write to.
    auto row = [this] { return m_measureRow; };
    // "Οπτική Οξύτητα" with the birth date, the age, copy buttons, the new prescription.
    auto *acuity = new QWidget(m_measurePages);
    acuity->setObjectName(QStringLiteral("MeasurementAcuity_tab"));
    auto *al = new QVBoxLayout(acuity);
    auto *birthRow = new QHBoxLayout;
    birthRow->addWidget(new QLabel(QStringLiteral("Ημερ.Γέννησης :"), acuity));
    auto *birth = new QLineEdit(acuity);
    // updateAge() finds this field by its object name, so both strings must stay the same.
    birth->setObjectName(QStringLiteral("customer_dateofbirth"));
    birthRow->addWidget(birth);
    m_age = new QLabel(acuity);
    m_age->setObjectName(QStringLiteral("age_lbl"));
    birthRow->addWidget(m_age);
    QPushButton *fromOld = button(acuity, birthRow, QStringLiteral("CopyOldToNew_btn"), QStringLiteral("Αντιγραφή σε Νέους (παλιοί)"));
    QPushButton *fromDoc = button(acuity, birthRow, QStringLiteral("CopyDocToNew_btn"), QStringLiteral("Αντιγραφή σε Νέους (ιατρού)"));
    auto *remind = new QToolButton(acuity);
    remind->setObjectName(QStringLiteral("Reminder_btn"));
    remind->setText(QStringLiteral("Υπενθ."));
    remind->setToolTip(QStringLiteral("Ορισμός Υπενθύμισης"));
    // A reminder for the re-examination, the months typed on the measurement ahead.
    remind->setEnabled(bool(PartyTasks::installed().newReminder));
    connect(remind, &QToolButton::clicked, this, [this] {
        // The button's state was set once, when the page was built. Whether there is a customer
        // and an open measurement is known only at the click, and without both nothing happens.
        const auto &open = PartyTasks::installed().newReminder;
        if (!open || m_customer <= 0 || m_measureRow < 0)
            return;
        open(int(m_customer), m_measurements->value(m_measureRow, QStringLiteral("customeroptici_MonthsForReExamination")).toInt());
    });
    birthRow->addWidget(remind);
    birthRow->addStretch();
    al->addLayout(birthRow);
    al->addWidget(buildEditors(acuity, care::measurements(), {QStringLiteral(" Οπτική Οξύτητα"), QStringLiteral(" Παρατηρήσεις")}, *m_measurements, row), 1);
    auto *rxRow = new QHBoxLayout;
    auto *kindBox = new QGroupBox(QStringLiteral(" Είδος συνταγής"), acuity);
    auto *kl = new QHBoxLayout(kindBox);
    m_kind = new QComboBox(kindBox);
    m_kind->setObjectName(QStringLiteral("PrescriptionKind"));
    // The index of the chosen entry is sent as the Type of MeasurementToPrescription, so the order
    // of these texts carries meaning: Πλησίον, the fourth, sends 3.
    m_kind->addItems({QStringLiteral("Μακράν / Πλησιον"), QStringLiteral("Πολυεστιακά"), QStringLiteral("Μακράν"), QStringLiteral("Πλησίον"),
                      QStringLiteral("Μεσαία"), QStringLiteral("Φακοί Επαφής"), QStringLiteral("Ηλίου")});
    m_kind->setCurrentIndex(0);
    kl->addWidget(m_kind);
    rxRow->addWidget(kindBox);
    QPushButton *newRx = button(acuity, rxRow, QStringLiteral("MeasurementToPrescription_btn"), QStringLiteral("Νέα Συνταγή"));
    rxRow->addStretch();
    al->addLayout(rxRow);
    connect(newRx, &QPushButton::clicked, this, &CustomerCareTabs::measurementToPrescriptionClick);
    connect(fromOld, &QPushButton::clicked, this, [this] { copyToNewClick(QStringLiteral("old")); });
    connect(fromDoc, &QPushButton::clicked, this, [this] { copyToNewClick(QStringLiteral("doc")); });
    connect(birth, &QLineEdit::editingFinished, this, [this, birth] {
        // Only a complete dd/MM/yyyy date is accepted; for other text the card's date is not
        // touched.
        const QDate d = QDate::fromString(birth->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            return;
        // The setter is optional. updateAge() afterwards reads the date back from the card, not
        // from this field.
        if (m_card.setValue)
            m_card.setValue(QStringLiteral("Customer_dateofBirth"), d);
        updateAge();
    });
    m_measurePages->addTab(acuity, QStringLiteral("Οπτική Οξύτητα"));
    auto addPage = [&](const char *name, const QString &title, const QString &group) {
        auto *w = new QWidget(m_measurePages);
        w->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(w);
        l->addWidget(buildEditors(w, care::measurements(), {group}, *m_measurements, row));
        m_measurePages->addTab(w, title);
    };
    // The group text must equal the one in the table, leading space included, or the page would
    // come out with an empty box and no editors.
    addPage("MeasurementRC_tab", QStringLiteral("Κερατοειδής RC"), QStringLiteral(" Μέτρηση Κερατοειδούς (RC)"));
    addPage("MeasurementLyxnia_tab", QStringLiteral("Λυχνία"), QStringLiteral(" Αποτελέσματα"));
    // "Πιέσεις": edited in place.
    auto *pressures = new QWidget(m_measurePages);
    pressures->setObjectName(QStringLiteral("MeasurementPressures_tab"));
    auto *pv = new QVBoxLayout(pressures);
    auto *pbar = new QHBoxLayout;
    pv->addLayout(pbar);
    QPushButton *padd = button(pressures, pbar, QStringLiteral("NewPressure_btn"), QStringLiteral("Νέα Καταχώρηση"));
    QPushButton *pedit = button(pressures, pbar, QStringLiteral("EditPressure_btn"), QStringLiteral("Επεξεργασία"));
    QPushButton *pdel = button(pressures, pbar, QStringLiteral("DeletePressure_btn"), QStringLiteral("Διαγραφή"));
    QPushButton *prefresh = button(pressures, pbar, QStringLiteral("RefreshPressures_btn"), QStringLiteral("Ανανέωση"));
    pbar->addStretch();
    m_pressureGrid = new PartyListGrid(*m_pressures, QStringLiteral("CustomersPressures"), pressures);
    pv->addWidget(m_pressureGrid, 1);
    m_pressureGrid->insertRow = [this] { return m_pressures->addRow(); };
    m_pressureGrid->postRows = [this] { stampAndPost(*m_pressures, m_pressureGrid, false); };
    m_pressureGrid->deleteRow = [this](int row) {
        if (!ask(m_card.caption(), pressuresList().confirmText, QString()))
            return;
        // A row with an id above 0 is deleted by the procedure and the whole card is reread. A row
        // without one is just taken out of the list, with no call to the database.
        if (m_pressures->rowId(row) > 0) {
            proc::DeletePressure(m_db, {.User_id = m_session.User_ID, .Pressure_id = m_pressures->rowId(row)});
            m_card.refresh();
        } else {
            m_pressures->remove(row);
            m_pressureGrid->refill();
        }
    };
    connect(padd, &QPushButton::clicked, this, [this] {
        const int row = m_pressureGrid->insertRow();
        m_pressureGrid->refill();
        m_pressureGrid->grid()->setFocusedRow(row);
    });
    connect(pedit, &QPushButton::clicked, this, [this] { m_pressureGrid->grid()->setFocus(); });
    connect(pdel, &QPushButton::clicked, this, [this] {
        if (m_pressureGrid->focusedRow() >= 0)
            m_pressureGrid->deleteRow(m_pressureGrid->focusedRow());
    });
    connect(prefresh, &QPushButton::clicked, this, [this] { m_card.refresh(); });
    m_measurePages->addTab(pressures, QStringLiteral("Πιέσεις"));
    for (int i = 1; i <= 3; ++i)
        m_measurePages->setTabEnabled(i, false);
    // Connected after the last addTab(), because adding the first page already emits
    // currentChanged, before the other pages exist.
    connect(m_measurePages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 && m_customer > 0) {
            // Back on the list: the list mode again.
            if (m_measurements->hasPending())
                stampAndPost(*m_measurements, m_measureGrid, true);
            // Must follow the post above: it rereads the rows from the database, so unsaved edits
            // have to be written first.
            reloadMeasurements();
        } else if (index == 1) {
            updateAge();
        }
        // Runs only the refreshers whose editors sit on the page now shown; the list and the
        // pressures page have none.
        for (auto it = m_refreshers.constBegin(); it != m_refreshers.constEnd(); ++it)
            if (m_measurePages->widget(index) && m_measurePages->widget(index)->isAncestorOf(it.key()))
                it.value()();
    });
}

// m_customer has to be set first, because the three load methods read it. The editors are filled
// last, after showMeasurements() has set m_measureRow to -1, so the measurement editors come up
// blank.
void CustomerCareTabs::load(qint64 customer)
{
    m_customer = customer;
    loadPrescriptions();
    loadHearings();
    loadHistory();
    PartyChildList::loadAll({m_trials.get(), m_points.get(), m_pressures.get(), m_measurements.get()}, customer);
    m_trialsGrid->refill();
    m_pointsGrid->refill();
    m_pressureGrid->refill();
    showMeasurements();
    for (const auto &refresh : std::as_const(m_refreshers))
        refresh();
}

// Finds a measurement or a trial by id, brings its page forward and focuses its row. The search
// covers only the rows already loaded, so load() must have run for the right customer. An id of 0
// or less, or one not in the list, returns false and leaves the pages as they are.
bool CustomerCareTabs::showRecord(bool measurement, qint64 id)
{
    PartyChildList &list = measurement ? *m_measurements : *m_trials;
    int row = -1;
    for (int i = 0; id > 0 && row < 0 && i < list.rowCount(); ++i)
        if (list.rowId(i) == id)
            row = i;
    if (row < 0)
        return false;
    // Every tab set between the card and the record's page brought to that page.
    QWidget *page = m_pages.value(measurement ? 3 : 4);
    // QTabWidget keeps its pages in an inner stacked widget, so the tab set that owns w is two
    // parents up, and indexOf() confirms that w is one of its pages. Climbing on to the top also
    // handles tab sets nested inside others.
    for (QWidget *w = page; w; w = w->parentWidget())
        if (auto *tabs = w->parentWidget() ? qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()) : nullptr; tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    (measurement ? m_measureGrid : m_trialsGrid)->grid()->setFocusedRow(row);
    if (measurement) {
        // Has to come after the focus is set, because it opens whichever row is focused.
        editMeasurementClick(true);
        for (int i = 0; i < m_measurePages->count(); ++i)
            if (m_measurePages->tabText(i) == QStringLiteral("Οπτική Οξύτητα"))
                m_measurePages->setCurrentIndex(i);
    }
    return true;
}

// Row numbers need not be the same after a reread, so the open measurement is given up and the
// list mode restored.
void CustomerCareTabs::reloadMeasurements()
{
    m_measurements->load(m_customer);
    showMeasurements();
}

// Puts the measurements into list mode without reading the database: load() calls it after
// loadAll(), reloadMeasurements() after its own read.
void CustomerCareTabs::showMeasurements()
{
    m_measureGrid->refill();
    m_measureRow = -1;
    for (int i = 1; i <= 3; ++i)
        m_measurePages->setTabEnabled(i, false);
}

// The model is cleared before the customer is checked, so a card without a customer shows an empty
// list and not the previous customer's rows.
void CustomerCareTabs::loadPrescriptions()
{
    m_rxModel->clear();
    if (m_customer <= 0)
        return;
    // Type 1 goes with a customer id and gives the list; openPrescription() calls the same
    // procedure with Type 2 and a prescription id for a single record.
    const ProcResult r = proc::SelectPrescription(m_db, {.User_ID = m_session.User_ID, .Customer_ID = m_customer, .Prescription_ID = 0, .Type = 1});
    QList<QVariantList> rows;
    for (int i = 0; i < r.resultSet(0).rowCount(); ++i) {
        QVariantList row;
        // The values are looked up by field name but stored by position, so they must follow the
        // model's columns, the hidden id included.
        for (const GridColumn &c : m_rxModel->columns())
            row << r.resultSet(0).value(i, c.field);
        rows << row;
    }
    m_rxModel->setRows(rows);
}

void CustomerCareTabs::loadHearings()
{
    m_hearingModel->clear();
    if (m_customer <= 0)
        return;
    const ProcResult r = proc::SelectHearing(m_db, {.User_ID = m_session.User_ID, .Customer_ID = m_customer, .Hearing_ID = 0, .Type = 1});
    QList<QVariantList> rows;
    for (int i = 0; i < r.resultSet(0).rowCount(); ++i) {
        QVariantList row;
        for (const GridColumn &c : m_hearingModel->columns())
            row << r.resultSet(0).value(i, c.field);
        rows << row;
    }
    m_hearingModel->setRows(rows);
}

void CustomerCareTabs::loadHistory()
{
    m_historyModel->clear();
    if (m_customer <= 0)
        return;
    // A short-lived list does the reading, since history rows are only shown here and are edited
    // in their own form.
    PartyChildList history(m_db, m_session, historyList());
    history.load(m_customer);
    QList<QVariantList> rows;
    // The order must match the columns set in the constructor: date, reason, id. Otherwise
    // focusedId() would take its id from the wrong value.
    for (int i = 0; i < history.rowCount(); ++i)
        rows << QVariantList{history.value(i, QStringLiteral("history_date")), history.value(i, QStringLiteral("history_aitiaEpiskepshs")),
                             history.rowId(i)};
    m_historyModel->setRows(rows);
}

// Saves what is still unsaved in the four editable lists and leaves alone those with nothing
// pending. Measurements are posted apart from the others because they need their examinations
// dated and their open row found again. A refusal is shown by stampAndPost() and does not stop the
// lists that follow.
void CustomerCareTabs::postPending()
{
    for (auto [list, grid] : {std::pair{m_trials.get(), m_trialsGrid}, std::pair{m_points.get(), m_pointsGrid},
                              std::pair{m_pressures.get(), m_pressureGrid}})
        if (list->hasPending())
            stampAndPost(*list, grid, false);
    if (m_measurements->hasPending())
        stampAndPost(*m_measurements, m_measureGrid, true);
}

// The one way the four editable lists are posted: it fills in missing dates on the pending rows,
// posts, refills the grid and shows a refusal if there is one. A rule added here applies to each
// of those lists, with measurement choosing between the two ways of dating.
void CustomerCareTabs::stampAndPost(PartyChildList &list, PartyListGrid *grid, bool measurement)
{
    const QString dateField = list.desc().dateField;
    for (int row : list.pendingRows()) {
        if (measurement) {
            // Each examination filled in is dated today; a typed date stays.
            QVariantMap m = rowMap(list, row);
            // dateExaminations() works on the map and returns the names of the columns to carry
            // over. The map is only a copy of the row, so those values must be written to the list
            // before it is posted.
            for (const QString &date : dateExaminations(m, QDateTime(QDate::currentDate(), QTime::currentTime())))
                list.setValue(row, date, valueOf(m, date));
        } else if (&list.desc() != &pressuresList() && !isFilled(list.value(row, dateField))) {
            // Reached when the row's own date is empty, except for pressures, which are not dated
            // here. That exception compares addresses, so it depends on desc() returning the very
            // object that pressuresList() returns.
            list.setValue(row, dateField, QDate::currentDate().startOfDay());
        }
    }
    // The open measurement is remembered by its id because row positions may change with the post;
    // the loop below looks it up again. With an id of 0 there is nothing to look for and
    // m_measureRow keeps its value.
    const qint64 kept = m_measureRow >= 0 && measurement ? list.rowId(m_measureRow) : 0;
    const bool ok = list.post();
    grid->refill();
    if (measurement && kept > 0)
        for (int i = 0; i < list.rowCount(); ++i)
            if (list.rowId(i) == kept)
                m_measureRow = i;
    if (!ok && !list.lastRefusal().isEmpty())
        ShowMessageBox(m_card.caption(), list.lastRefusal(), QString(), false, false, true, QStringLiteral("Error"));
}

// Returns the id held in the key column of the focused row, or 0 when there is no such row or
// column; the callers take 0 as nothing selected. The row is also checked against the model, in
// case the focus points past the rows now loaded.
qint64 CustomerCareTabs::focusedId(DataGrid *grid, GridTableModel *model, const QString &key) const
{
    const int row = grid->focusedRow();
    if (row < 0 || row >= model->rowCount())
        return 0;
    for (int c = 0; c < model->columns().size(); ++c)
        if (model->columns().at(c).field.compare(key, Qt::CaseInsensitive) == 0)
            return model->value(row, c).toLongLong();
    return 0;
}

// Makes the title of a record form: 5 March 2024 gives "[05/03/2024] - " followed by the last and
// the first name. A value that does not convert to a date is shown as its own text, and a new
// record, which has none, starts with "[] - ".
QString CustomerCareTabs::header(const QVariant &date) const
{
    QString d = date.toString();
    const QDateTime dt = date.toDateTime();
    if (dt.isValid())
        d = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return u'[' + d + QStringLiteral("] - ") + m_card.value(QStringLiteral("Customer_Lastname")).toString() + u' '
           + m_card.value(QStringLiteral("Customer_Firstname")).toString();
}

// Only Yes gives true; other answers count as no, so the callers can simply return before they
// have changed anything.
bool CustomerCareTabs::ask(const QString &caption, const QString &big, const QString &small)
{
    return ShowMessageBox(caption, big, small, true, true, false, QStringLiteral("Attention")) == mrYes;
}

// Opens a form by its class name and hands it the user, the customer and the record as Qt
// properties, so this code needs no knowledge of the form's type. The caller starts the form's own
// loading afterwards, when the properties are already set. Returns null when no form was opened,
// and the callers then do nothing more.
QWidget *CustomerCareTabs::openRecordForm(const QString &formClass, const QString &idProperty, qint64 id, const QString &headerLabel,
                                          const QVariant &date)
{
    QWidget *form = openFormBeside(m_cardWidget, formClass);
    if (!form)
        return nullptr;
    form->setProperty("User_ID", m_session.User_ID);
    form->setProperty("Customer_ID", m_customer);
    form->setProperty("Type", 2);
    // The property's name differs by form, for example Prescription_ID or History_ID. A value of
    // -1 stands for a new record.
    form->setProperty(idProperty.toLatin1().constData(), id);
    setChildText(form, headerLabel, header(date));
    return form;
}

// Used for editing, for a fresh copy and for a prescription made from a measurement. The record is
// read here only to put its date in the title; if it is not found the form still opens, with an
// empty date.
void CustomerCareTabs::openPrescription(qint64 id)
{
    QVariant date;
    if (id > 0) {
        const ProcResult r = proc::SelectPrescription(m_db, {.User_ID = m_session.User_ID, .Customer_ID = 0, .Prescription_ID = id, .Type = 2});
        if (r.resultSet(0).rowCount() > 0)
            date = r.resultSet(0).value(0, QStringLiteral("Customerprescription_Date"));
    }
    // The method is looked up by name at run time, so renaming it in the form would still compile
    // here, and the call would then fail with just a warning.
    if (QWidget *form = openRecordForm(kPrescriptionForm, QStringLiteral("Prescription_ID"), id, QStringLiteral("Label4"), date))
        QMetaObject::invokeMethod(form, "OpenAfterPrescription");
}

void CustomerCareTabs::newPrescriptionClick()
{
    // A new record does not use the form's open method: it passes -1 and presses the form's own
    // add_new button, so the form starts the entry exactly as it does for a user.
    if (QWidget *form = openRecordForm(kPrescriptionForm, QStringLiteral("Prescription_ID"), -1, QStringLiteral("Label4"), QVariant()))
        clickChild(form, QStringLiteral("add_new"));
}

void CustomerCareTabs::editPrescriptionClick()
{
    const qint64 id = focusedId(m_rxGrid, m_rxModel, QStringLiteral("CustomerPrescription_ID"));
    if (id > 0)
        openPrescription(id);
}

void CustomerCareTabs::prescriptionFromOldClick()
{
    const qint64 id = focusedId(m_rxGrid, m_rxModel, QStringLiteral("CustomerPrescription_ID"));
    if (id <= 0)
        return;
    if (!ask(QStringLiteral(" Δημιουργία νέας συνταγής"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
             QStringLiteral("Είστε σίγουροι για την δημιουργία νέας συνταγής με τα στοιχεία της επιλεγμένης;")))
        return;
    // The copy is made by the procedure, not here. Its return value tells whether it worked, and
    // the id of the new prescription comes back separately in the output parameter read below.
    const ProcResult r = proc::CustomerPrescriptionFromOld(m_db, {.User_id = m_session.User_ID, .Prescription_id = id, .NewPrescription_id = -1});
    if (r.returnValue != PrescriptionDone) {
        ShowMessageBox(m_card.caption(), prescriptionMessage(r.returnValue), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    const qint64 copy = r.output(QStringLiteral("@NewPrescription_id")).toLongLong();
    if (copy > 0)
        openPrescription(copy);
}

void CustomerCareTabs::deletePrescriptionClick()
{
    const qint64 id = focusedId(m_rxGrid, m_rxModel, QStringLiteral("CustomerPrescription_ID"));
    if (id <= 0 || !ask(m_card.caption(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της συνταγής;"), QString()))
        return;
    const ProcResult r = proc::DeletePrescription(m_db, {.User_ID = m_session.User_ID, .Prescription_ID = id});
    if (r.returnValue != PrescriptionDone)
        ShowMessageBox(m_card.caption(), prescriptionMessage(r.returnValue), QString(), false, false, true, QStringLiteral("Error"));
    // Also runs after a refusal, so the card shows what is stored in either case.
    m_card.refresh();
}

void CustomerCareTabs::newHearingClick()
{
    if (QWidget *form = openRecordForm(kHearingForm, QStringLiteral("Hearing_ID"), -1, QStringLiteral("Label4"), QVariant()))
        clickChild(form, QStringLiteral("add_new"));
}

void CustomerCareTabs::editHearingClick()
{
    const qint64 id = focusedId(m_hearingGrid, m_hearingModel, QStringLiteral("CustomerHearing_ID"));
    if (id <= 0)
        return;
    const ProcResult r = proc::SelectHearing(m_db, {.User_ID = m_session.User_ID, .Customer_ID = 0, .Hearing_ID = id, .Type = 2});
    const QVariant date = r.resultSet(0).rowCount() > 0 ? r.resultSet(0).value(0, QStringLiteral("CustomerHearing_Date")) : QVariant();
    // The form reads the test and its points itself.
    if (QWidget *form = openRecordForm(kHearingForm, QStringLiteral("Hearing_ID"), id, QStringLiteral("Label4"), date))
        QMetaObject::invokeMethod(form, "OpenAfterHearing");
}

void CustomerCareTabs::deleteHearingClick()
{
    const qint64 id = focusedId(m_hearingGrid, m_hearingModel, QStringLiteral("CustomerHearing_ID"));
    if (id <= 0 || !ask(m_card.caption(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του ακουογράμματος;"), QString()))
        return;
    proc::DeleteHearing(m_db, {.User_ID = m_session.User_ID, .Hearing_ID = id});
    m_card.refresh();
}

void CustomerCareTabs::newHistoryClick()
{
    if (QWidget *form = openRecordForm(kHistoryForm, QStringLiteral("History_ID"), -1, QStringLiteral("Label1"), QVariant()))
        clickChild(form, QStringLiteral("add_new"));
}

void CustomerCareTabs::editHistoryClick()
{
    const qint64 id = focusedId(m_historyGrid, m_historyModel, QStringLiteral("history_id"));
    if (id <= 0)
        return;
    const ProcResult r = proc::SelectHistory(m_db, {.User_ID = m_session.User_ID, .History_ID = id, .Customer_ID = m_customer});
    const QVariant date = r.resultSet(0).rowCount() > 0 ? r.resultSet(0).value(0, QStringLiteral("History_Date")) : QVariant();
    // The form reads the entry and applies the pregnancy rule from the customer itself.
    if (QWidget *form = openRecordForm(kHistoryForm, QStringLiteral("History_ID"), id, QStringLiteral("Label1"), date))
        QMetaObject::invokeMethod(form, "OpenAfterHistory");
}

void CustomerCareTabs::deleteHistoryClick()
{
    const qint64 id = focusedId(m_historyGrid, m_historyModel, QStringLiteral("history_id"));
    if (id <= 0 || !ask(m_card.caption(), historyList().confirmText, QString()))
        return;
    proc::DeleteHistory(m_db, {.User_id = m_session.User_ID, .History_id = id});
    // Only the history list is reread, whereas deleting a prescription or a hearing test refreshes
    // the whole card.
    loadHistory();
}

void CustomerCareTabs::newMeasurementClick()
{
    if (m_customer <= 0)
        return;
    // Must come before addRow(): it rereads the list, sets m_measureRow to -1 and disables the
    // detail pages, all of which would undo the steps below.
    reloadMeasurements();
    m_measureRow = m_measurements->addRow();
    m_measureGrid->refill();
    m_measureGrid->grid()->setFocusedRow(m_measureRow);
    for (int i = 1; i <= 3; ++i)
        m_measurePages->setTabEnabled(i, true);
    m_measurePages->setCurrentIndex(1);
    // Needed besides the page change above, because setCurrentIndex() emits nothing when page 1 is
    // already the current one.
    for (const auto &refresh : std::as_const(m_refreshers))
        refresh();
}

void CustomerCareTabs::editMeasurementClick(bool enablePages)
{
    const int row = m_measureGrid->focusedRow();
    if (row < 0)
        return;
    // Set before the refreshers run, as they read m_measureRow to know which row to show.
    m_measureRow = row;
    for (const auto &refresh : std::as_const(m_refreshers))
        refresh();
    if (!enablePages) {
        m_measurePages->setCurrentIndex(4);
        m_measurePages->setCurrentIndex(3);
        return;
    }
    for (int i = 1; i <= 3; ++i)
        m_measurePages->setTabEnabled(i, true);
    m_measurePages->setCurrentIndex(1);
}

void CustomerCareTabs::measurementFromOldClick()
{
    const int row = m_measureGrid->focusedRow();
    // A row without an id above 0 cannot be copied, since the procedure is given nothing but the
    // id of the measurement.
    const qint64 id = row >= 0 ? m_measurements->rowId(row) : 0;
    if (id <= 0)
        return;
    if (!ask(QStringLiteral(" Δημιουργία νέας μέτρησης"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
             QStringLiteral("Είστε σίγουροι για την δημιουργία νέας μέτρησης με τα στοιχεία της επιλεγμένης;")))
        return;
    proc::CustomerMeasurementFromOld(m_db, {.User_id = m_session.User_ID, .Measurement_id = id, .NewMeasurement_id = -1});
    m_measurePages->setCurrentIndex(1);
    reloadMeasurements();
}

void CustomerCareTabs::deleteMeasurementClick()
{
    const int row = m_measureGrid->focusedRow();
    if (row < 0 || !ask(m_card.caption(), measurementsList().confirmText, QString()))
        return;
    // For a row without an id above 0 there is no record to delete, and the reload that follows is
    // enough to drop it from the list.
    if (m_measurements->rowId(row) > 0)
        proc::DeleteMeasurement(m_db, {.User_id = m_session.User_ID, .Measurement_id = m_measurements->rowId(row)});
    reloadMeasurements();
}

// copyToNewLenses() works on a copy of the open row for the given source, "old" or "doc", and
// returns the names of the columns to take over. Only those are written to the list. Nothing is
// posted here, so the result can still be edited before it is saved.
void CustomerCareTabs::copyToNewClick(const QString &source)
{
    if (m_measureRow < 0)
        return;
    QVariantMap m = rowMap(*m_measurements, m_measureRow);
    for (const QString &column : copyToNewLenses(m, source))
        m_measurements->setValue(m_measureRow, column, valueOf(m, column));
    // Writing to the list does not update the editors by itself, so they are filled again to show
    // the copied values.
    for (const auto &refresh : std::as_const(m_refreshers))
        refresh();
}

void CustomerCareTabs::measurementToPrescriptionClick()
{
    if (!ask(QStringLiteral(" Δημιουργία νέας συνταγής"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
             QStringLiteral("Είστε σίγουροι για την δημιουργία νέας συνταγής με τα στοιχεία των νέων φακών;")))
        return;
    // The procedure receives only the measurement's id and works from what is stored, so edits
    // still in the list have to be posted first.
    if (m_measurements->hasPending())
        stampAndPost(*m_measurements, m_measureGrid, true);
    // Read after the post, since a new measurement may get its id only there. If there is still
    // none, no prescription is made.
    const qint64 id = m_measureRow >= 0 ? m_measurements->rowId(m_measureRow) : 0;
    if (id <= 0 || m_kind->currentIndex() < 0)
        return;
    const ProcResult r = proc::MeasurementToPrescription(
        m_db, {.User_ID = m_session.User_ID, .CustomerMeasurement_ID = id, .Type = m_kind->currentIndex(), .NewCustomerPrescription_id = 0});
    const qint64 prescription = r.output(QStringLiteral("@NewCustomerPrescription_id")).toLongLong();
    loadPrescriptions();
    if (prescription > 0)
        openPrescription(prescription);
}

void CustomerCareTabs::updateAge()
{
    QVariant birth = m_card.value(QStringLiteral("Customer_dateofBirth"));
    // The card may hold the date as a date or as text. When the direct conversion fails, the first
    // ten characters are read as an ISO date, so "1980-05-01 00:00:00" gives 1 May 1980.
    QDate d = birth.toDate();
    if (!d.isValid())
        d = QDate::fromString(birth.toString().left(10), Qt::ISODate);
    // setText() does not emit editingFinished, so showing the date does not write it back to the
    // card.
    if (auto *edit = m_measurePages->findChild<QLineEdit *>(QStringLiteral("customer_dateofbirth")))
        edit->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    const QString text = ageText(d, QDate::currentDate());
    if (!text.isEmpty())
        m_age->setText(text);
}

// Gathers the rows into one report table and either opens the report's template in the designer or
// previews it. Both ways use the same table, so the designer shows the customer's own rows and not
// a sample.
void CustomerCareTabs::printClick(int index, bool design)
{
    if (index < 0 || index >= measurementReports().size())
        return;
    const MeasurementReportInfo &info = measurementReports().at(index);
    const bool pressures = info.report == MeasurementReport::Pressures;
    PartyChildList &list = pressures ? *m_pressures : *m_measurements;
    QList<QVariantMap> rows;
    // The pressures report takes all rows. The others take only the open measurement, or the whole
    // list when none is open: m_measureRow = 2 gives row 2 alone, -1 gives every row.
    for (int i = 0; i < list.rowCount(); ++i)
        if (pressures || m_measureRow < 0 || i == m_measureRow)
            rows << rowMap(list, i);
    const QString name = m_card.value(QStringLiteral("Customer_Lastname")).toString() + u' ' + m_card.value(QStringLiteral("Customer_Firstname")).toString();
    const report::ReportTable table = reportRows(rows, name);
    // The lists do not repaint while the report runs.
    m_measureGrid->setUpdatesEnabled(false);
    if (pressures)
        m_pressureGrid->setUpdatesEnabled(false);
    // Both branches hand this to the step that prepares the template, and its text is shown at the
    // very end, once the grids can repaint.
    QString error;
    if (design) {
        // The designer works on a template file, so the file has to be there before it opens;
        // without it the designer is not started.
        if (ensureTemplateFile(info.report, &error))
            TReportDesigner_form::design(info.template_, table, m_cardWidget);
    } else {
        report::ReportTemplate layoutOf;
        if (layout(info.report, &layoutOf, &error)) {
            report::ReportData data;
            data.main = table;
            report::ReportOptions options;
            options.documentName = info.title;
            report::ReportDocument doc(layoutOf, data, options);
            report::showPreview(doc, m_cardWidget);
        }
    }
    // Both grids are switched on again whichever report ran. For a pressure grid that was not
    // switched off this changes nothing.
    m_measureGrid->setUpdatesEnabled(true);
    m_pressureGrid->setUpdatesEnabled(true);
    if (!error.isEmpty())
        ShowMessageBox(m_card.caption(), error, QString(), false, false, true, QStringLiteral("Error"));
}

} // namespace kovira
