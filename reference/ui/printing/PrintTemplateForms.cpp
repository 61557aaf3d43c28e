/*
 * Two forms for print templates: a designer for the templates themselves and a list of the fields
 * that belong to one of them. In the designer the PrintTemplateEditor holds the working buffer and
 * the Browse or Insert state; typing goes into it through setText() and setRows(), and its changed
 * signal brings the buffer back to the widgets through showBuffer() and updateButtons(). The
 * m_showing flag breaks that circle while widgets are being filled by code. The field list is a
 * ReferenceListForm tied to one template id by setTemplate(), with its delete and store buttons
 * rewired to its own handlers.
 */
#include "reference/ui/printing/PrintTemplateForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;
using printing::Block;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
const QString Caption = QStringLiteral("Σχεδίαση Παραστατικών");

TableSpec fieldsSpec()
{
    TableSpec spec;
    spec.table = s("Print_Templates_Details");
    spec.key = s("TemplateDetail_ID");
    spec.columns = {GridColumn(s("TemplateDetail_ID"), s("ID"), ColumnType::Integer),
                    GridColumn(s("TemplateDetail_Template_ID"), s("Template"), ColumnType::Integer),
                    GridColumn(s("TemplateDetail_FieldCode"), s("Κωδικός Πεδίου")),
                    GridColumn(s("TemplateDetail_FieldName"), s("Όνομασία Πεδίου")),
                    GridColumn(s("TemplateDetail_Description"), s("Περιγραφή")),
                    GridColumn(s("TemplateDetail_Alignment"), s("Στοίχιση")),
                    GridColumn(s("TemplateDetail_Length"), s("Μήκος"), ColumnType::Integer),
                    GridColumn(s("TemplateDetail_isNumber"), s("Αριθμός"), ColumnType::Bool),
                    GridColumn(s("TemplateDetail_Decimals"), s("Δεκαδικά"), ColumnType::Bool)};
    // The two id columns are hidden by position, so they must stay first in the list above.
    spec.columns[0].visible = false;
    spec.columns[1].visible = false;
    spec.deleteProcedure = s("Delete_PrintTemplateDetail");
    spec.deleteKeyParam = s("@TemplateDetail_ID");
    return spec;
}

// The fixed-pitch font and the lack of wrapping keep every character at its printed column, in
// line with the ruler label above each block.
QPlainTextEdit *blockEditor(QWidget *parent, const char *name)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    return e;
}

} // namespace

Tprint_templates_form::Tprint_templates_form(QWidget *parent) : Tprint_templates_form(mainDatabase(), currentSession(), parent) {}

Tprint_templates_form::Tprint_templates_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_editor(new PrintTemplateEditor(db, Scope::fromSession(session), this))
{
    setObjectName(s("print_templates_form"));
    setWindowTitle(Caption);
    auto *lay = new QVBoxLayout(this);
    auto *bar = new ButtonBar(this, ButtonBar::Close::Shown, s("Επιστροφή"));
    m_newBtn = bar->addNew(s("NewTemplate_btn"), s("Νέο Template"));
    m_saveBtn = bar->addStore(s("Save_btn"));
    m_cancelBtn = bar->add(s("Cancel_btn"), s("Ακύρωση Αλλαγών"));
    m_deleteBtn = bar->addDelete(s("Delete_btn"));
    m_priorBtn = bar->add(s("Prior_btn"), s("Προηγούμενο"));
    m_nextBtn = bar->add(s("Next_btn"), s("Επόμενο"));
    m_fieldsBtn = bar->add(s("Fields_btn"), s("Πεδία Παραστατικών"));
    m_closeBtn = bar->closeButton();
    lay->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(s("PageControl1"));
    lay->addWidget(m_pages, 1);
    m_grid = new DataGrid(m_pages);
    m_grid->setObjectName(s("Templates_grid"));
    m_grid->setUserName(session.Username);
    // The grid shows the editor's own list, which is why grid row numbers are passed straight to
    // setCurrent() and current() straight to setFocusedRow().
    m_grid->setModel(m_editor->list());
    m_pages->addTab(m_grid, s("Templates"));

    auto *design = new QWidget(m_pages);
    auto *form = new QVBoxLayout(design);
    auto *top = new QFormLayout;
    m_title = new QLineEdit(design);
    m_title->setObjectName(s("Template_Title_txt"));
    m_title->setMaxLength(100);
    top->addRow(s("Τίτλος Παραστατικού"), m_title);
    m_description = new QPlainTextEdit(design);
    m_description->setObjectName(s("Template_Description_txt"));
    m_description->setMaximumHeight(60);
    top->addRow(s("Περιγραφή"), m_description);
    form->addLayout(top);
    // Ten digits repeated ten times mark 100 columns; column 37, for example, stands under the 7
    // of the fourth group.
    const QString ruler = s("1234567890").repeated(10);
    // Builds one block of the design page: ruler, text editor and row count. The widget pointers
    // are passed by reference because the members are assigned here, so the three calls must come
    // before the signal hookups below, which copy those pointers.
    auto block = [&](const char *name, const char *rowsName, QPlainTextEdit *&edit, QSpinBox *&rows) {
        auto *r = new QLabel(ruler, design);
        r->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        form->addWidget(r);
        edit = blockEditor(design, name);
        form->addWidget(edit, 1);
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(s("Αριθμός γραμμών:"), design));
        rows = new QSpinBox(design);
        rows->setObjectName(QString::fromLatin1(rowsName));
        // A spin box clamps what it is given. A stored count of 1200 would show as 1000, but
        // m_showing keeps that clamped number from being written back to the buffer by
        // showBuffer().
        rows->setRange(0, 1000);
        line->addWidget(rows);
        line->addStretch();
        form->addLayout(line);
    };
    block("Template_Header_memo", "Template_HeaderRows_spin", m_header, m_headerRows);
    block("Template_Details_memo", "Template_DetailsRows_spin", m_details, m_detailsRows);
    block("Template_Footer_memo", "Template_FooterRows_spin", m_footer, m_footerRows);
    m_pages->addTab(design, s("Σχεδίαση"));

    // textChanged also fires when code fills the widget, so without the m_showing test showing a
    // template would count as typing in it.
    auto text = [this](QPlainTextEdit *e, PrintTemplateEditor::Text which) {
        connect(e, &QPlainTextEdit::textChanged, this, [this, e, which] {
            if (!m_showing)
                m_editor->setText(which, e->toPlainText());
        });
    };
    text(m_description, PrintTemplateEditor::Text::Description);
    text(m_header, PrintTemplateEditor::Text::Header);
    text(m_details, PrintTemplateEditor::Text::Details);
    text(m_footer, PrintTemplateEditor::Text::Footer);
    // textEdited fires for the user's typing only, not for setText(), so this connection needs no
    // m_showing test.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &t) { m_editor->setText(PrintTemplateEditor::Text::Title, t); });
    // Like textChanged, valueChanged fires for setValue() too, hence the same guard.
    auto rows = [this](QSpinBox *b, Block which) {
        connect(b, &QSpinBox::valueChanged, this, [this, which](int v) {
            if (!m_showing)
                m_editor->setRows(which, v);
        });
    };
    rows(m_headerRows, Block::Header);
    rows(m_detailsRows, Block::Details);
    rows(m_footerRows, Block::Footer);

    connect(m_newBtn, &QPushButton::clicked, this, &Tprint_templates_form::NewTemplate_btnClick);
    connect(m_saveBtn, &QPushButton::clicked, this, &Tprint_templates_form::Save_btnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &Tprint_templates_form::Cancel_btnClick);
    connect(m_deleteBtn, &QPushButton::clicked, this, &Tprint_templates_form::Delete_btnClick);
    connect(m_priorBtn, &QPushButton::clicked, this, &Tprint_templates_form::Prior_btnClick);
    connect(m_nextBtn, &QPushButton::clicked, this, &Tprint_templates_form::Next_btnClick);
    connect(m_fieldsBtn, &QPushButton::clicked, this, &Tprint_templates_form::Fields_btnClick);
    // The single way back from the editor to the screen. The button handlers below therefore do
    // not refresh anything themselves after insert(), post(), cancel(), remove() or move().
    connect(m_editor, &PrintTemplateEditor::changed, this, [this] {
        showBuffer();
        updateButtons();
    });
    // A click changes the current template only while browsing, so it can't pull the buffer away
    // from an unfinished edit. Pressing the row that is already current does nothing.
    connect(m_grid->view(), &QAbstractItemView::pressed, this, [this] {
        if (m_editor->state() == PrintTemplateEditor::State::Browse && m_grid->focusedRow() != m_editor->current())
            m_editor->setCurrent(m_grid->focusedRow());
    });
    // The design page is index 1 because it was added second. During an edit the page still opens,
    // but it keeps showing the template being edited.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_editor->state() == PrintTemplateEditor::State::Browse)
            m_editor->setCurrent(m_grid->focusedRow());
        m_pages->setCurrentIndex(1);
    });

    // Rights are read first, so an error there also skips reading the templates. The calls after
    // the catch run in either case, which leaves the fields and buttons matching whatever state
    // was reached.
    try {
        m_rights.apply(LoadFormRights(db, session.User_ID, s("print_templates_form")));
        m_editor->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    showBuffer();
    updateButtons();
    move(0, 0);
}

void Tprint_templates_form::showError(const QString &text) const
{
    ShowMessageBox(Caption, text, QString(), false, false, true, s("Error"));
}

// Copies the editor's buffer to the widgets. Texts are set only when they differ, because
// setPlainText() and setText() move the cursor and drop the undo history, which would disturb a
// user in mid-word if the signal was caused by that typing.
void Tprint_templates_form::showBuffer()
{
    m_showing = true;
    const printing::PrintTemplate &t = m_editor->buffer();
    if (m_title->text() != t.title)
        m_title->setText(t.title);
    auto set = [](QPlainTextEdit *e, const QString &v) {
        if (e->toPlainText() != v)
            e->setPlainText(v);
    };
    set(m_description, t.description);
    set(m_header, t.header);
    set(m_details, t.details);
    set(m_footer, t.footer);
    m_headerRows->setValue(t.headerRows);
    m_detailsRows->setValue(t.detailsRows);
    m_footerRows->setValue(t.footerRows);
    // While inserting, or with no current template (a negative index), the grid focus is left
    // where it is.
    if (m_editor->current() >= 0 && m_editor->state() != PrintTemplateEditor::State::Insert)
        m_grid->setFocusedRow(m_editor->current());
    m_showing = false;
}

// Derives every button from three facts: offline, browsing and whether there is a current
// template. It must run after each change of state, which the changed connection takes care of.
void Tprint_templates_form::updateButtons()
{
    const bool offline = m_session.Offline;
    const bool browsing = m_editor->state() == PrintTemplateEditor::State::Browse;
    const bool has = m_editor->current() >= 0;
    m_newBtn->setEnabled(FormRights::commandEnabled(browsing, m_rights.Security_New, offline, true));
    m_saveBtn->setEnabled(FormRights::commandEnabled(!browsing, m_rights.Security_Store, offline, true));
    m_cancelBtn->setEnabled(!browsing);
    // Delete is also offered during an edit. On an empty list with a new template started, has is
    // false but !browsing is true, so the condition still holds and only rights and offline
    // decide.
    m_deleteBtn->setEnabled(FormRights::commandEnabled(has || !browsing, m_rights.Security_Delete, offline, true));
    m_fieldsBtn->setEnabled(has && m_editor->state() != PrintTemplateEditor::State::Insert);
    m_priorBtn->setEnabled(has);
    m_nextBtn->setEnabled(has);
    // Without the store right the design is read-only.
    const bool editable = FormRights::commandEnabled(true, m_rights.Security_Store, offline, true) || m_editor->state() == PrintTemplateEditor::State::Insert;
    // Read-only rather than disabled, so the text can still be selected and copied. A template
    // being inserted stays editable even where the store right is missing.
    for (QPlainTextEdit *e : {m_description, m_header, m_details, m_footer})
        e->setReadOnly(!editable);
    m_title->setReadOnly(!editable);
    for (QSpinBox *b : {m_headerRows, m_detailsRows, m_footerRows})
        b->setReadOnly(!editable);
}

void Tprint_templates_form::NewTemplate_btnClick()
{
    // The slots are public and can be called without a click, so the button state is tested again
    // here.
    if (!m_newBtn->isEnabled())
        return;
    m_editor->insert();
    m_pages->setCurrentIndex(1);
    m_title->setFocus();
}

void Tprint_templates_form::Save_btnClick()
{
    if (!m_saveBtn->isEnabled())
        return;
    try {
        // Failures arrive in two ways: a refusal comes back as a text, a database failure as a
        // DbError. Both end in the same message box.
        if (const QString error = m_editor->post(); !error.isEmpty())
            showError(error);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void Tprint_templates_form::Cancel_btnClick()
{
    try {
        m_editor->cancel();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void Tprint_templates_form::Delete_btnClick()
{
    if (!m_deleteBtn->isEnabled())
        return;
    try {
        // Only -1, a template still used by document codes, gets a message of its own.
        if (m_editor->remove() == -1)
            showError(s("Η φόρμα χρησιμοποιείται από κωδικούς παραστατικών και δεν μπορεί να διαγραφεί."));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Steps to the previous (-1) or next (1) template. The user is asked about unsaved changes only if
// the editor says so; otherwise mrNo is passed along. Acting on the answer is left to move(), and
// the form only shows the error text it returns.
void Tprint_templates_form::moveBy(int delta)
{
    int answer = mrNo;
    if (m_editor->mustAsk())
        answer = MessageDlgCaptions(s("Να καταχωρηθούν οι αλλαγές ;"), QMessageBox::Question,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {s("Ναι"), s("Όχι"), s("Άκυρο")});
    try {
        if (const QString error = m_editor->move(delta, answer); !error.isEmpty())
            showError(error);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void Tprint_templates_form::Prior_btnClick() { moveBy(-1); }
void Tprint_templates_form::Next_btnClick() { moveBy(1); }

// The returned form deletes itself when closed, so a caller must not keep the pointer past that.
// The template is set before the form is shown, so it opens with the right rows.
QWidget *Tprint_templates_form::Fields_btnClick()
{
    const qint64 id = m_editor->currentId();
    // Fields are bound to their template by id, so there is nothing to open without a positive id
    // or during an insert.
    if (id <= 0 || m_editor->state() == PrintTemplateEditor::State::Insert)
        return nullptr;
    auto *form = new Tprint_template_details_form(m_db, m_session);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setTemplate(id);
    FormWindows::showInArea(form, this);
    return form;
}

Tprint_template_details_form::Tprint_template_details_form(QWidget *parent)
    : Tprint_template_details_form(mainDatabase(), currentSession(), parent)
{
}

Tprint_template_details_form::Tprint_template_details_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, fieldsSpec(), {s("print_template_details_form"), s("Διαχείριση Πεδίων Παραστατικών"), QString(), s("-"), QString()},
                        parent)
{
    setObjectName(s("print_template_details_form"));
    m_header->hide();
    m_new->setText(s("Νέο Template"));
    m_close->setText(s("Επιστροφή"));
    auto *cancel = new QPushButton(s("Ακύρωση Αλλαγών"), this);
    cancel->setObjectName(s("cancel_btn"));
    body()->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &Tprint_template_details_form::cancelRow);
    // A null slot drops every connection from this button to the form, base handler included. It
    // has to come before the connect below, or it would remove the new handler as well.
    disconnect(m_delete, &QPushButton::clicked, this, nullptr);
    connect(m_delete, &QPushButton::clicked, this, &Tprint_template_details_form::deleteField);
    disconnect(m_store, &QPushButton::clicked, this, nullptr);
    connect(m_store, &QPushButton::clicked, this, &Tprint_template_details_form::checkAndStore);
    // Value and text are the same string in each pair: the lookup here limits the choice instead
    // of translating a code.
    m_lookups->setItems(s("TemplateDetail_Alignment"), {{printing::alignLeftText(), printing::alignLeftText()},
                                                        {printing::alignRightText(), printing::alignRightText()}});
    // A new row starts left-aligned with length 0, which passes the check in checkAndStore(). The
    // field code has no default, so the user must type one before the row can be stored.
    m_table->setDefaults({{s("TemplateDetail_Alignment"), printing::alignLeftText()},
                          {s("TemplateDetail_Length"), 0},
                          {s("TemplateDetail_isNumber"), false},
                          {s("TemplateDetail_Decimals"), false}});
    move(0, 0);
    // Until a real id is given the list is tied to template 0 and New is off.
    setTemplate(0);
}

// Ties the list to one template. The fixed value is set before reload() so that the rows are read
// for the new id and not the former one.
void Tprint_template_details_form::setTemplate(qint64 templateId)
{
    m_templateId = templateId;
    m_table->setFixed(s("TemplateDetail_Template_ID"), templateId);
    reload();
    // The id can only switch New off; it never enables a button that reload() left disabled.
    m_new->setEnabled(m_new->isEnabled() && templateId > 0);
}

void Tprint_template_details_form::cancelRow()
{
    const int row = m_grid->focusedRow();
    if (row >= 0)
        m_table->cancelRow(row);
    updateButtons();
}

// Buttons are refreshed after a failed delete as well, since the error is caught and shown first.
void Tprint_template_details_form::deleteField()
{
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0)
        return;
    try {
        m_table->remove(row);
    } catch (const DbError &e) {
        showError(e.message());
    }
    updateButtons();
}

// Checks all changed rows before anything is stored and stops at the first bad one. With row 0
// coded "QTY" and row 1 coded "A B", row 1 fails on its space, gets the focus, and row 0 is not
// stored either. Unchanged rows are skipped, so an old row that breaks the rules does not block
// the others.
bool Tprint_template_details_form::checkAndStore()
{
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (!m_table->isDirty(r))
            continue;
        QString error;
        // A null code becomes an empty string and is refused, whereas an empty length reads as 0
        // and is accepted.
        const QString code = m_table->value(r, s("TemplateDetail_FieldCode")).toString();
        if (code.isEmpty() || code.contains(u' ') || code.contains(u'@'))
            error = s("Ο κωδικός πεδίου είναι υποχρεωτικός, χωρίς κενά και χωρίς @.");
        else if (m_table->value(r, s("TemplateDetail_Length")).toInt() < 0)
            error = s("Το μήκος δεν μπορεί να είναι αρνητικό.");
        if (!error.isEmpty()) {
            m_grid->setFocusedRow(r);
            showError(error);
            return false;
        }
    }
    return storeRows();
}

KOVIRA_REGISTER_FORM(Tprint_templates_form);
KOVIRA_REGISTER_FORM(Tprint_template_details_form);

} // namespace kovira
