/*
 * Runs the shared window of the care searches: a filter page, a results page with grid and tools,
 * and a bottom bar. A derived window calls build() once and then setColumns(), and its
 * refresh_btnClick() can hand a reading function to showRows(), which fills m_model and turns to
 * the results. The results tab and its buttons are switched on and off together; they go off
 * whenever the user returns to the filters. The shared row actions, the customer card and the SMS
 * queue, work from the Customer_id of the grid's rows.
 */
#include "optics/ui/CareSearchForm.h"

#include "core/model/grid/GridModel.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "database/DbError.h"
#include "parties/procedures/PartyMessages.h"
#include "parties/ui/Tcustomers_edit_form.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

CareSearchForm::CareSearchForm(Database &db, const Session &session, Frame frame, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_frame(std::move(frame))
{
    setWindowTitle(m_frame.caption);
}

CareSearchForm::~CareSearchForm()
{
    // The grid is a child widget and outlives m_model, which goes with the members before the
    // QWidget base deletes its children. Detaching here keeps the grid from holding a dead model.
    // m_grid is null when build() never ran.
    if (m_grid)
        m_grid->setModel(nullptr);
}

QWidget *CareSearchForm::control(const QString &name) const
{
    // Names entered in m_controls win; findChild() then searches the whole tree under the window
    // and gives null when nothing has that object name.
    if (QWidget *w = m_controls.value(name))
        return w;
    return findChild<QWidget *>(name);
}

void CareSearchForm::say(const QString &text)
{
    ShowMessageBox(m_frame.caption, m_frame.caption.trimmed(), text, false, false, true, QStringLiteral("Next"));
}

void CareSearchForm::build(QWidget *criteria)
{
    auto *root = new QVBoxLayout(this);
    for (const QString &line : m_frame.headings) {
        auto *h = new QLabel(line, this);
        QFont f = h->font();
        f.setBold(true);
        // Only the first heading is enlarged, as the layout is still empty when it is reached.
        if (root->count() == 0)
            f.setPointSizeF(f.pointSizeF() * 1.3);
        h->setFont(f);
        root->addWidget(h);
    }
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(m_pages, 1);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("Filtra_tab"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(criteria);
    m_pages->addTab(scroll, QStringLiteral("Φίλτρα"));

    auto *results = new QWidget(m_pages);
    results->setObjectName(QStringLiteral("results_tab"));
    auto *rl = new QVBoxLayout(results);
    auto *tools = new ButtonBar(results, ButtonBar::Close::None);
    QPushButton *excel = tools->add(QStringLiteral("Excel_btn"), QStringLiteral("Εξαγωγή Πίνακα σε Excel"));
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    m_resultButtons << excel;
    if (!m_frame.printHint.isEmpty()) {
        QPushButton *print = tools->add(QStringLiteral("Print_btn"), QStringLiteral("Εκτύπωση"));
        print->setToolTip(m_frame.printHint);
        connect(print, &QPushButton::clicked, this, [this] { printResults(); });
        m_resultButtons << print;
    }
    QPushButton *customise = tools->add(QStringLiteral("Customise_btn"), QStringLiteral("Διαμόρφωση"));
    connect(customise, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    tools->addStretch();
    QPushButton *printGrid = tools->add(QStringLiteral("PrintGrid_btn"), QStringLiteral("Εκτύπωση Αποτελεσμάτων"));
    connect(printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    m_resultButtons << customise << printGrid;
    rl->addLayout(tools);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(m_frame.gridName);
    m_grid->setUserName(m_session.Username);
    rl->addWidget(m_grid, 1);
    // The right button opens the actions on the rows, not the cell menu.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    // pos is in the viewport's coordinates, hence the mapping through viewport() below. Without
    // rows no menu opens, so the actions start from a grid that has at least one.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_model || m_model->rowCount() == 0)
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("Results_popup"));
        addRowActions(menu);
        menu.exec(m_grid->view()->viewport()->mapToGlobal(pos));
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { openCustomer(); });
    m_count = new QLabel(results);
    m_count->setObjectName(QStringLiteral("ResultCount_pane"));
    rl->addWidget(m_count);
    m_pages->addTab(results, QStringLiteral("Αποτελέσματα"));
    // Connected after both pages are added, as adding the first tab already changes the current
    // index. Going back to the filters locks the results page until a search finds rows again.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            setResultsEnabled(false);
    });

    auto *bar = new ButtonBar(this);
    QPushButton *search = bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Προβολή"));
    search->setToolTip(QStringLiteral("Προβολή"));
    connect(search, &QPushButton::clicked, this, [this] { refresh_btnClick(); });
    QPushButton *clear = bar->add(QStringLiteral("new"), QStringLiteral("Καθαρισμός Κριτηρίων"));
    clear->setToolTip(QStringLiteral("Καθαρισμός πεδίων"));
    connect(clear, &QPushButton::clicked, this, [this] { newClick(); });
    // The button's existing connections are dropped so that a click goes through close_btnClick(),
    // which stores the grid layout first.
    if (QPushButton *close = bar->closeButton()) {
        disconnect(close, nullptr, nullptr, nullptr);
        connect(close, &QPushButton::clicked, this, &CareSearchForm::close_btnClick);
    }
    root->addLayout(bar);
    // The window filters its own events, so eventFilter() sees an Escape that reaches the form and
    // closes it the same way as the button.
    installEventFilter(this);
    setResultsEnabled(false);
    resize(1150, 760);
}

void CareSearchForm::setColumns(const QList<GridColumn> &columns, const QStringList &keys)
{
    // The old model is detached before the assignment below deletes it. The stored layout comes
    // last, when the grid has its new columns and the key fields are hidden.
    m_grid->setModel(nullptr);
    m_model = std::make_unique<GridTableModel>(columns);
    m_grid->setModel(m_model.get());
    for (const QString &key : keys)
        m_grid->hideDataField(key);
    layouts(2);
}

int CareSearchForm::showRows(const std::function<ResultSet()> &read)
{
    setEnabled(false);
    // -1 stands for a failed read and 0 for a read without rows; each gets its own message, and
    // neither turns to the results page.
    int found = -1;
    try {
        // read() runs before clear(), so a read that throws leaves the model as it was.
        const ResultSet rows = read();
        m_model->clear();
        m_model->loadResult(rows);
        found = m_model->rowCount();
    } catch (const DbError &e) {
        say(e.message());
    }
    if (found == 0) {
        say(QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
    } else if (found > 0) {
        setResultsEnabled(true);
        m_pages->setCurrentIndex(1);
        // Focusing the first row gives openCustomer() a row to work on at once.
        m_grid->setFocusedRow(0);
    }
    m_count->setText(QStringLiteral(" Αποτελέσματα :  ") + QString::number(qMax(0, found)));
    setEnabled(true);
    return found;
}

void CareSearchForm::addAction(QMenu &menu, const char *name, const QString &text, std::function<void()> slot)
{
    QAction *a = menu.addAction(text);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, std::move(slot));
}

void CareSearchForm::layouts(int mode)
{
    // Mode 2 restores the layout, and mode 1, used on closing, stores it. Layouts are kept per
    // user, so without a user name nothing is read or written.
    if (!m_model || m_session.Username.isEmpty())
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(m_session.Username), m_grid, m_frame.layoutSection);
    // Hides the key columns again, so a restored layout cannot bring them back into view.
    if (mode == 2)
        m_grid->reapplyHiddenFields();
}

void CareSearchForm::setResultsEnabled(bool on)
{
    m_pages->setTabEnabled(1, on);
    for (QPushButton *b : m_resultButtons)
        b->setEnabled(on);
}

void CareSearchForm::close_btnClick()
{
    // Stored before close(), while the grid and its columns are certain to exist.
    layouts(1);
    close();
}

QWidget *CareSearchForm::openRegistered(const QString &formClass)
{
    // Null when no form is registered under the name or the registry creates none, so callers have
    // to test the result.
    QWidget *w = FormRegistry::global().has(formClass) ? FormRegistry::global().create(formClass) : nullptr;
    if (w)
        FormWindows::showInArea(w, this);
    return w;
}

void CareSearchForm::openCustomer()
{
    // 0 covers each case without a usable customer: no model, no rows, or a value that is not a
    // number, for which toLongLong() gives 0.
    const qint64 id = m_model && m_model->rowCount() > 0 ? m_grid->focusedValue(QStringLiteral("Customer_id")).toLongLong() : 0;
    if (id <= 0)
        return;
    // qobject_cast passes a null through, so a form that could not be opened ends here without a
    // message.
    if (auto *card = qobject_cast<Tcustomers_edit_form *>(openRegistered(QStringLiteral("Tcustomers_edit_form"))))
        card->openCustomer(id);
}

int CareSearchForm::queueSms()
{
    if (!m_model)
        return -1;
    if (ShowMessageBox(QStringLiteral(" Εισαγωγή μηνυμάτων [SMS]"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                       QStringLiteral("Θα προσθέσετε τους επιλεγμένους πελάτες για αποστολή SMS."), true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return -1;
    // Each customer once; with no selection the routine says so and nothing is queued.
    QString xml;
    if (!SelectedDistinctIdsAsXml(m_grid, QStringLiteral("Customer_id"), xml))
        return -1;
    int queued = 0;
    try {
        queued = proc::Sms2SendInsert(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Customer_id = xml, .Skipped = {}})
                     .returnValue;
    } catch (const DbError &e) {
        say(e.message());
        return -1;
    }
    // The customers are already queued at this point; the message is shown only when the SMS
    // window did not open to show them.
    if (!openRegistered(QStringLiteral("TSms2Customers_form")))
        say(QStringLiteral("Οι πελάτες προστέθηκαν στην ουρά αποστολής SMS."));
    return queued;
}

bool CareSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Delete sets a plain drop-down back to its first entry and is consumed. An editable combo
        // keeps the key for its text. Only combos that have this window installed as their event
        // filter get here.
        if (auto *combo = qobject_cast<QComboBox *>(watched); combo && key == Qt::Key_Delete && !combo->isEditable()) {
            combo->setCurrentIndex(0);
            return true;
        }
        if (watched == this && key == Qt::Key_Escape) {
            close_btnClick();
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

} // namespace kovira
