/*
 * Builds three windows: an editable grid of parameters, a wizard that steps through parameters
 * page by page, and an about box. The grid stores a row as soon as one of its cells is edited,
 * through a ParameterAdmin made from the session for that call. The wizard loads its pages once,
 * in its constructor, and stores a page when the user moves past it or finishes on it. Code that
 * needs the database asks db() at that moment and copes with null, so the windows also open
 * without a connection, just empty.
 */
#include "admin/ui/ParametersForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "admin/model/AboutInfo.h"
#include "admin/model/AdminSettings.h"
#include "admin/ui/AdminFormKit.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace adminkit;

namespace {

// Made afresh for each call, so a change of user, company or program in the session is picked up
// by the next one.
ParameterAdmin parameterAdmin(Database &db)
{
    const Session &s = session();
    return ParameterAdmin(db, s.User_ID, s.Company_ID, s.Program_ID);
}

// The group caption of a row's kind ("user" or "system" as stored).
QString typeCaption(const QString &type)
{
    if (type == QLatin1String("user"))
        return QStringLiteral("Χρήστη");
    if (type == QLatin1String("system"))
        return QStringLiteral("Συστήματος");
    // An unknown kind is shown as stored, so its rows still get a group of their own.
    return type;
}

// The header picture: a click asks for the maker's service code.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A plain function instead of a signal, because the class has no Q_OBJECT and so cannot
    // declare signals of its own.
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Calling an empty std::function throws, so a label without a handler has to skip it.
        if (clicked)
            clicked();
        // The base class still runs after the handler, so the handler must not delete the label.
        QLabel::mousePressEvent(e);
    }
};

} // namespace

TParameters_form::TParameters_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("Parameters_form"));
    setWindowTitle(ParameterAdmin::caption());
    auto *lay = new QVBoxLayout(this);
    auto *image = new ClickLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setMinimumHeight(24);
    image->clicked = [this] { Image1Click(); };
    lay->addWidget(image);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("ParametersGrid"));
    lay->addWidget(m_grid, 1);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("cxDBMemo1"));
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(80);
    lay->addWidget(new QLabel(QStringLiteral(" Περιγραφή "), this));
    lay->addWidget(m_description);
    auto *row = new ButtonBar(this);
    auto *store = row->add("store_btn", QStringLiteral("Αποθήκευση"));
    m_rebuild = row->add("DeleteUsersParameters", QStringLiteral("Διαγραφή κ Επαναφορά [όλοι οι Χρήστες]"));
    auto *wizard = row->add("cxButton1", QStringLiteral("Οδηγός Νέων Παραμέτρων"));
    auto *translate = row->add("cxButton2", QStringLiteral("Μετάφραση Δικαιωμάτων από το Μενού"));
    lay->addLayout(row);
    // Stores nothing itself, since saving happens cell by cell in reload()'s cellEdited handler.
    // Giving the focus to the grid view takes it from an open cell editor, which makes the editor
    // commit its text.
    connect(store, &QPushButton::clicked, this, [this] { m_grid->view()->setFocus(); });
    connect(m_rebuild, &QPushButton::clicked, this, &TParameters_form::DeleteUsersParametersClick);
    connect(wizard, &QPushButton::clicked, this, &TParameters_form::cxButton1Click);
    connect(translate, &QPushButton::clicked, this, &TParameters_form::cxButton2Click);

    auto *menu = new QMenu(this);
    auto *push = menu->addAction(QStringLiteral("Εισαγωγή σε όλους τους χρήστες"));
    push->setObjectName(QStringLiteral("restoreParameter"));
    connect(push, &QAction::triggered, this, &TParameters_form::restoreParameterClick);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &pos) {
        const int focused = m_grid->focusedRow();
        // The cell holds the translated caption, not the stored word, because reload() runs the
        // type through typeCaption(); the test therefore compares with the caption of "user". It
        // looks at the focused row, the same one restoreParameterClick() reads later. A scroll
        // area reports the position in viewport coordinates, hence the mapping through the
        // viewport.
        if (focused >= 0 && m_grid->value(focused, QStringLiteral("parameter_type")).toString() == typeCaption(QStringLiteral("user")))
            menu->popup(m_grid->view()->viewport()->mapToGlobal(pos));
    });
    // Double-clicking toggles the column of program ids, which starts hidden.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        m_grid->setColumnVisible(QStringLiteral("parameter_program_id"), !m_grid->isColumnVisible(QStringLiteral("parameter_program_id")));
    });
    move(0, 0);
    // Comes last: reload() fills m_grid, and the selection handler it connects writes into
    // m_description, so both must exist by now.
    reload(false);
}

TParameters_form::~TParameters_form() = default;

// Builds a new model from the loaded rows, swaps it into the grid and connects the handlers again.
// Other code addresses the columns by number: 0 is the id, 6 to 8 are the three values and 9 is
// the description. Inserting or moving a column means changing those numbers here and in
// restoreParameterClick().
void TParameters_form::reload(bool makersView)
{
    Database *d = db();
    // Without a database the result is empty, and the grid shows its columns with no rows.
    const ResultSet rows = d ? parameterAdmin(*d).load(makersView) : ResultSet{};
    auto hidden = [](const char *f, const QString &c, ColumnType t = ColumnType::Text) {
        GridColumn col(QString::fromLatin1(f), c, t);
        col.visible = false;
        return col;
    };
    // Codes and titles are read whole; the values are short.
    auto shown = [](const char *f, const QString &c, int width) {
        GridColumn col(QString::fromLatin1(f), c);
        col.width = width;
        return col;
    };
    // Hidden columns still carry data the form needs: the id identifies the row when it is stored,
    // the description feeds the memo, and type and category drive the grouping.
    const QList<GridColumn> columns{hidden("parameter_id", QString(), ColumnType::Integer),
                                    hidden("parameter_company_id", QString(), ColumnType::Integer),
                                    hidden("parameter_type", QStringLiteral("Τύπος")),
                                    shown("parameter_code", QStringLiteral("Κωδικός"), 230),
                                    hidden("parameter_Category", QStringLiteral("Κατηγορία")),
                                    shown("parameter_title", QStringLiteral("Τίτλος"), 380),
                                    shown("parameter_Value1", QStringLiteral("Τιμή #1"), 110),
                                    shown("parameter_Value2", QStringLiteral("Τιμή #2"), 110),
                                    shown("parameter_Value3", QStringLiteral("Τιμή #3"), 110),
                                    hidden("parameter_Description", QString()),
                                    hidden("parameter_program_id", QStringLiteral("Εφαρμογές"))};
    auto *model = new MaskedParameterModel(columns, QStringLiteral("parameter_code"),
                                           {QStringLiteral("parameter_Value1"), QStringLiteral("parameter_Value2"), QStringLiteral("parameter_Value3")},
                                           this);
    QList<QVariantList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        // Cells are added in the order of the column list, so a cell's index in the row equals its
        // column number.
        for (const GridColumn &c : columns)
            row << (c.field == QLatin1String("parameter_type") ? QVariant(typeCaption(rows.value(r, c.field).toString())) : rows.value(r, c.field));
        out << row;
    }
    model->setRows(out);
    // Leaves just the three values open for editing. The title (5) and the description (9) are
    // locked, while 6, 7 and 8 fail both tests and stay editable.
    for (int c = 0; c < columns.size(); ++c)
        model->setColumnLocked(c, c < 6 || c > 8);
    model->setEditingEnabled(true);
    // Sends all three values of the row, whichever cell was changed. The database is asked for
    // again because an edit comes long after reload() has returned. A text that is too long gets
    // its own message, and any other refusal shares the second one.
    connect(model, &GridDataModel::cellEdited, this, [this, model](int row, const QString &, const QVariant &) {
        Database *db2 = db();
        if (!db2)
            return;
        const int r = parameterAdmin(*db2).store(model->value(row, 0).toLongLong(), model->value(row, 6).toString(),
                                                 model->value(row, 7).toString(), model->value(row, 8).toString());
        if (r != ParameterAdmin::Stored)
            tell(r == ParameterAdmin::TooLong ? ParameterAdmin::tooLongText() : ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
    });
    m_grid->setModel(model);
    m_grid->setGroupFields({QStringLiteral("parameter_type"), QStringLiteral("parameter_Category")});
    // The old model goes after the grid has received the new one, so the view is not left pointing
    // at a deleted object. On the first call m_model is null and delete does nothing.
    delete m_model;
    m_model = model;
    // Connected on each reload and after setModel(), since a Qt view that gets a new model gets a
    // new selection model with it. A negative row, meaning no parameter is focused, empties the
    // memo.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const int row = m_grid->focusedRow();
        m_description->setPlainText(row >= 0 ? m_model->value(row, 9).toString() : QString());
    });
}

// The typed code is compared with the hash kept in the settings. Cancelling or a wrong code leaves
// the grid as it is, without a message.
void TParameters_form::Image1Click()
{
    bool ok = false;
    const QString code = QInputDialog::getText(this, QStringLiteral("Εισάγετε Κωδικό"), QStringLiteral("Κωδικός : "), QLineEdit::Password, QString(), &ok);
    if (ok && serviceCodeMatches(code, AdminSettings::load().serviceCodeHash))
        reload(true);
}

void TParameters_form::DeleteUsersParametersClick()
{
    if (ParameterAdmin::rebuildRefused(session().online)) {
        tell(ParameterAdmin::onlineRefusal(), QStringLiteral("Error"));
        return;
    }
    // The same question is put twice, and a no to either one stops the rebuild. A no to the first
    // skips the second.
    if (!ask(ParameterAdmin::rebuildQuestion()) || !ask(ParameterAdmin::rebuildQuestion()))
        return;
    Database *d = db();
    if (!d)
        return;
    m_rebuild->setEnabled(false);
    const int r = parameterAdmin(*d).rebuildAllUsers();
    m_rebuild->setEnabled(true);
    // The result 1 means done; every other result is reported as not allowed.
    tell(r == 1 ? ParameterAdmin::doneText() : ParameterAdmin::notAllowedText(), r == 1 ? QStringLiteral("Done") : QStringLiteral("Error"));
}

void TParameters_form::restoreParameterClick()
{
    const int row = m_grid->focusedRow();
    Database *d = db();
    // The question stands last in the condition, so it is not asked when there is no database or
    // no focused row.
    if (!d || row < 0
        || !ask(QStringLiteral("Είστε σίγουρος για εισαγωγή της επιλεγμένης παραμέτρου σε όλους τους χρήστες.")))
        return;
    // The row's values and the push to every user in one transaction.
    const int r = parameterAdmin(*d).store(m_model->value(row, 0).toLongLong(), m_model->value(row, 6).toString(),
                                           m_model->value(row, 7).toString(), m_model->value(row, 8).toString(), true);
    if (r != ParameterAdmin::Stored)
        tell(ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
}

void TParameters_form::cxButton1Click() { FormWindows::showInArea(new TParameterWizard_Form, this); }

void TParameters_form::cxButton2Click()
{
    Database *d = db();
    if (!d || !ask(QStringLiteral("Είστε σίγουρος για την μετάφραση των δικαιωμάτων των χρηστών από το Interface ;")))
        return;
    // Any region but 2 counts as 1: "2" gives 2, while "3" gives 1, and so does text that is not a
    // number, because toInt() then returns 0.
    const int region = session().Region.toInt() == 2 ? 2 : 1;
    // The captions of the main window's menu items, by their names.
    QWidget *main = window()->parentWidget() ? window()->parentWidget()->window() : nullptr;
    // Handed to translateRights() as a lookup from a component name to its menu text. Case is
    // ignored and the first match wins. The result is empty when the form has no parent window or
    // no action bears the name.
    const auto caption = [main](const QString &component) -> QString {
        if (!main)
            return {};
        for (QAction *a : main->findChildren<QAction *>())
            if (a->objectName().compare(component, Qt::CaseInsensitive) == 0)
                return a->text();
        return {};
    };
    parameterAdmin(*d).translateRights(region, caption);
}

// ---- wizard ---------------------------------------------------------------------------

TParameterWizard_Form::TParameterWizard_Form(QWidget *parent) : ModuleForm(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window flags ask for a title bar without the usual close button, so the wizard is meant
    // to be left through Finish or Cancel.
    setObjectName(QStringLiteral("ParameterWizard_Form"));
    setWindowTitle(ParameterWizard::caption());
    auto *lay = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_stack = new QStackedWidget(this);
    lay->addWidget(m_title);
    lay->addWidget(m_description);
    lay->addWidget(m_stack, 1);
    // Without a database the page list stays empty: Next then does nothing, and Finish just
    // closes.
    if (Database *d = db())
        m_pages = ParameterWizard(*d, session().User_ID, session().Company_ID).load();
    // One stack page is added per entry, in the same order, so an index into m_pages is also the
    // index into m_stack. read() and moveTo() depend on that.
    for (const WizardPage &p : m_pages) {
        auto *page = new QWidget;
        page->setProperty("tag", p.id);
        auto *form = new QFormLayout(page);
        const QString values[] = {p.value1, p.value2, p.value3};
        for (int i = 0; i < 3; ++i) {
            auto *e = new QLineEdit(values[i], page);
            // read() finds the edits again by this name. The first value on the page with id 57 is
            // called "Value1Edit57".
            e->setObjectName(QStringLiteral("Value%1Edit%2").arg(i + 1).arg(p.id));
            // Password mode hides the text on screen alone; text() still returns what was typed,
            // so read() needs no special case.
            if (p.isSecret())
                e->setEchoMode(QLineEdit::Password);
            form->addRow(QStringLiteral("Τιμή #%1").arg(i + 1), e);
        }
        m_stack->addWidget(page);
    }
    auto *row = new ButtonBar(this, ButtonBar::Close::None);
    auto *next = row->add("Next_btn", QStringLiteral("Επόμενο"));
    auto *finish = row->add("Finish_btn", QStringLiteral("Τέλος"));
    auto *cancel = row->add("Cancel_btn", QStringLiteral("Άκυρο"));
    lay->addLayout(row);
    connect(next, &QPushButton::clicked, this, &TParameterWizard_Form::Next);
    connect(finish, &QPushButton::clicked, this, &TParameterWizard_Form::Finish);
    connect(cancel, &QPushButton::clicked, this, &TParameterWizard_Form::Cancel);
    // Shows the first page directly: no page has been left yet, so there is nothing to store.
    if (!m_pages.isEmpty()) {
        m_current = 0;
        m_stack->setCurrentIndex(0);
        m_title->setText(m_pages.first().headerTitle());
        m_description->setText(m_pages.first().headerDescription());
    }
}

// Returns a copy of the loaded page with its three values replaced by what the edits hold now;
// m_pages itself keeps the loaded values. The page must be a valid index.
WizardPage TParameterWizard_Form::read(int page) const
{
    WizardPage p = m_pages.at(page);
    QWidget *w = m_stack->widget(page);
    // Counts from 1, matching the i + 1 in the names given by the constructor.
    auto value = [&](int i) { return w->findChild<QLineEdit *>(QStringLiteral("Value%1Edit%2").arg(i).arg(p.id))->text(); };
    p.value1 = value(1);
    p.value2 = value(2);
    p.value3 = value(3);
    return p;
}

void TParameterWizard_Form::moveTo(int page)
{
    Database *d = db();
    // Without a database the wizard stays where it is, so a page that could not be stored is not
    // passed by.
    if (!d || page < 0 || page >= m_pages.size())
        return;
    // Moving on stores the page before the one shown; a user parameter may go to every user.
    if (page > 0) {
        // Next() moves one page at a time, so page - 1 is the page being left: going from 0 to 1
        // stores page 0.
        const WizardPage before = read(page - 1);
        // System parameters skip the question, because the first test already fails for them; they
        // are stored with push false.
        const bool push = !before.isSystem() && ask(ParameterWizard::userParameterQuestion());
        if (before.isSystem() || push)
            ParameterWizard(*d, session().User_ID, session().Company_ID).store(before, push);
    }
    m_current = page;
    m_stack->setCurrentIndex(page);
    m_title->setText(m_pages.at(page).headerTitle());
    m_description->setText(m_pages.at(page).headerDescription());
}

void TParameterWizard_Form::Next()
{
    // Does nothing on the last page: with three pages and m_current at 2, the test is 3 < 3.
    if (m_current + 1 < m_pages.size())
        moveTo(m_current + 1);
}

// Stores the page on show, which moveTo() has not handled because it stores a page when leaving
// it. Pages after this one are not written.
void TParameterWizard_Form::Finish()
{
    if (Database *d = db(); d && !m_pages.isEmpty())
        ParameterWizard(*d, session().User_ID, session().Company_ID).store(read(m_current));
    close();
}

// Drops what was typed on the page on show. Pages already stored by Next() stay stored.
void TParameterWizard_Form::Cancel() { close(); }

// ---- about ----------------------------------------------------------------------------

Tabout_form::Tabout_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("about_form"));
    setWindowTitle(QStringLiteral("About"));
    auto *lay = new QVBoxLayout(this);
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("AboutImage"));
    image->setText(QStringLiteral("Kovira"));
    lay->addWidget(image);
    auto *form = new QFormLayout;
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("lbl_9"));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("lbl_7"));
    m_ram = new QProgressBar(this);
    m_ram->setObjectName(QStringLiteral("Ram"));
    form->addRow(QStringLiteral("Έκδοση :"), m_version);
    form->addRow(QStringLiteral("Ημ/νία Ενημέρωσης :"), m_date);
    form->addRow(QStringLiteral("Διαθέσιμη μνήμη(RAM):"), m_ram);
    lay->addLayout(form);
    lay->addLayout(new ButtonBar(this));

    const int edition = session().Program_ID;
    if (edition >= 1 && edition <= 3) {
        const QString grey = QStringLiteral("color: #808080;");
        // Has to run after the layouts are attached: addRow() makes the caption labels itself, and
        // they become children of the form when its layout joins the main one. The progress bar is
        // no QLabel and gets its own style below.
        for (QLabel *l : findChildren<QLabel *>())
            l->setStyleSheet(grey);
        m_ram->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #808080; }"));
    }
    const qint64 total = AboutInfo::totalMemoryMiB();
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    // Counted in MiB the sizes fit an int easily: 16 GiB is 16384.
    m_ram->setRange(0, int(qMax<qint64>(1, total)));
    m_ram->setValue(int(AboutInfo::availableMemoryMiB()));
    // Qt replaces %v with the bar's value, so 8192 MiB available reads "8192 MB".
    m_ram->setFormat(QStringLiteral("%v MB"));

    if (Database *d = db()) {
        const AboutInfo info = AboutInfo::read(*d);
        m_version->setText(info.version);
        m_date->setText(info.date);
        if (info.state == AboutInfo::State::Several) {
            // Put off until the event loop runs, because the form is still being constructed and
            // closing it here would come before it is shown. With this as context the call is
            // dropped if the form is destroyed first.
            QTimer::singleShot(0, this, [this] {
                tell(AboutInfo::severalText(), QStringLiteral("Attention"));
                close();
            });
        }
    }
}

KOVIRA_REGISTER_FORM(TParameters_form);
KOVIRA_REGISTER_FORM(TParameterWizard_Form);
KOVIRA_REGISTER_FORM(Tabout_form);

} // namespace kovira
