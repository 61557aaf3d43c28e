/*
 * Builds a four-tab window for one entry of a customer's history, taking most captions and the
 * choice of fields from historyTable() and its companion lists. Each column's editor is entered in
 * m_editors and carries the column as object name, so fill() can load nearly the whole window in
 * one loop. Change signals send the user's edits to the record's setValue(), and m_filling keeps
 * loaded values from coming back the same way. Edits wait in the record until store() is called by
 * the store button, a new entry, the text pop-up or closing. Printing builds a report from the
 * record's row.
 */
#include "optics/ui/Thistory_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/TaskForms.h"
#include "core/ui/widgets/DateBox.h"
#include "database/Database.h"
#include "optics/model/HearingRecord.h"
#include "optics/model/HistoryPrint.h"
#include "optics/procedures/HistoryColumns.h"
#include "reports/ui/ReportPrinter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace optics;
namespace care = parties::care;

namespace {

const QString kCaption = QStringLiteral(" Ιστορικό Πελάτη");

} // namespace

Thistory_edit_form::Thistory_edit_form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    build();
}

Thistory_edit_form::Thistory_edit_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(&db), m_session(&session)
{
    build();
}

Thistory_edit_form::~Thistory_edit_form() = default;

void Thistory_edit_form::build()
{
    setObjectName(QStringLiteral("Thistory_edit_form"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_db && m_session)
        m_record = std::make_unique<HistoryRecord>(*m_db, *m_session);
    auto *main = new QVBoxLayout(this);
    m_header = new QLabel(QStringLiteral("---"), this);
    m_header->setObjectName(QStringLiteral("Label1"));
    QFont f = m_header->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_header->setFont(f);
    main->addWidget(m_header);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    m_tabs->addTab(generalPage(), QStringLiteral("Γενικά Στοιχεία"));
    m_tabs->addTab(symptomsPage(), QStringLiteral("Συμπτώματα"));
    m_tabs->addTab(lowVisionPage(), QStringLiteral("Χαμηλή Όραση"));
    m_tabs->addTab(remarksPage(), QStringLiteral("Παρατηρήσεις"));
    main->addWidget(m_tabs, 1);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption, void (Thistory_edit_form::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    button("add_new", QStringLiteral("Νέα Καταχώρηση"), &Thistory_edit_form::add_newClick);
    button("delete_btn", QStringLiteral("Διαγραφή"), &Thistory_edit_form::delete_btnClick);
    button("store_btn", QStringLiteral("Αποθήκευση"), &Thistory_edit_form::store_btnClick);
    button("print_btn", QStringLiteral("Εκτύπωση"), &Thistory_edit_form::print_btnClick);
    bar->addStretch();
    button("close_btn", QStringLiteral("Κλείσιμο"), &Thistory_edit_form::close_btnClick);
    main->addLayout(bar);
    resize(900, 640);
}

// Makes the check box for a flag column and links it both ways. The m_editors key is lower-cased,
// but the object name keeps the column's own spelling, because fill() reads the record by object
// name.
QCheckBox *Thistory_edit_form::tick(QWidget *parent, const QString &column, const QString &caption)
{
    auto *box = new QCheckBox(u' ' + caption, parent);
    box->setObjectName(column);
    box->installEventFilter(this);
    m_editors.insert(column.toLower(), box);
    connect(box, &QCheckBox::clicked, this, [this, column](bool on) {
        if (m_filling || !m_record)
            return;
        // The operation answer goes through setOperation() and also controls its detail fields.
        // They are shown or hidden with the tick and emptied in both cases, so unticking and
        // ticking again gives blank details. clear() does not emit textEdited, so the record's
        // side of the details is left to setOperation().
        if (column == historyOperation()) {
            m_record->setOperation(on);
            for (QWidget *w : std::as_const(m_operationDetails))
                w->setVisible(on);
            m_filling = true;
            // Every detail column must have a line edit from textEdit(); a column that got a combo
            // box would make the cast null.
            for (const QString &c : historyOperationDetails())
                qobject_cast<QLineEdit *>(editorOf(c))->clear();
            m_filling = false;
            return;
        }
        m_record->setValue(column, on ? 1 : 0);
    });
    return box;
}

QWidget *Thistory_edit_form::textEdit(QWidget *parent, const QString &column)
{
    if (column == QLatin1String("history_WearingLast")) {
        auto *c = new QComboBox(parent);
        c->setObjectName(column);
        c->addItem(QString());
        c->addItems(historyWearingChoices());
        c->installEventFilter(this);
        m_editors.insert(column.toLower(), c);
        // Connected once the items are in, since filling an empty combo box selects its first
        // item. Unlike textEdited, currentTextChanged also fires for changes made by code, so
        // m_filling matters here.
        connect(c, &QComboBox::currentTextChanged, this, [this, column](const QString &t) {
            if (!m_filling && m_record)
                m_record->setValue(column, t);
        });
        return c;
    }
    auto *e = new QLineEdit(parent);
    e->setObjectName(column);
    e->installEventFilter(this);
    m_editors.insert(column.toLower(), e);
    connect(e, &QLineEdit::textEdited, this, [this, column](const QString &t) {
        if (!m_filling && m_record)
            m_record->setValue(column, t);
    });
    return e;
}

QWidget *Thistory_edit_form::generalPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *top = new QFormLayout;
    m_date = newDateBox(page, QStringLiteral("history_date"));
    // Registered with the others, but the loop in fill() has no case for a date box, which is set
    // afterwards through setBoxDate().
    m_editors.insert(QStringLiteral("history_date"), m_date);
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_filling || !m_record)
            return;
        const QDate d = boxDate(m_date);
        // The picked day is stored as a date and time at the start of that day; an invalid date
        // becomes null.
        m_record->setValue(QStringLiteral("history_date"), d.isValid() ? QVariant(d.startOfDay()) : QVariant());
    });
    top->addRow(historyTable().column(QStringLiteral("history_date"))->caption, m_date);
    v->addLayout(top);
    auto *group = new QGroupBox(QStringLiteral(" Γενικά Στοιχεία"), page);
    auto *form = new QFormLayout(group);
    for (const care::CareColumn &c : historyTable().columns) {
        // The general tab follows the table: a column added to this group gets its field here
        // without further code. The group name is compared exactly, leading blank included, and
        // history_date is left out because it already stands above the box.
        if (c.group != QStringLiteral(" Γενικά Στοιχεία") || c.name == QLatin1String("history_date"))
            continue;
        if (c.kind == care::Kind::Flag) {
            form->addRow(tick(group, c.name, c.caption));
            continue;
        }
        QWidget *w = textEdit(group, c.name);
        if (c.name == QLatin1String("history_aitiaEpiskepshs")) {
            auto *row = new QHBoxLayout;
            row->addWidget(w, 1);
            auto *more = new QToolButton(group);
            more->setObjectName(QStringLiteral("aitiaMemo_btn"));
            more->setText(QStringLiteral("…"));
            connect(more, &QToolButton::clicked, this, &Thistory_edit_form::editAitia);
            row->addWidget(more);
            form->addRow(c.caption, row);
        } else {
            form->addRow(c.caption, w);
        }
    }
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget *Thistory_edit_form::symptomsPage()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const care::CareTable &t = historyTable();
    int row = 0;
    // row advances once per question, and the operation's detail fields share the row of their
    // question in columns 2 and 3. Captions and editors go into one list so that they appear and
    // vanish together.
    for (const QString &q : historyQuestions()) {
        grid->addWidget(tick(page, q, t.column(q)->caption), row, 0, 1, 2);
        if (q == historyOperation()) {
            auto *details = new QHBoxLayout;
            for (const QString &c : historyOperationDetails()) {
                auto *caption = new QLabel(t.column(c)->caption, page);
                QWidget *e = textEdit(page, c);
                details->addWidget(caption);
                details->addWidget(e);
                m_operationDetails << caption << e;
            }
            grid->addLayout(details, row, 2, 1, 2);
        }
        ++row;
    }
    auto *eyes = new QHBoxLayout;
    eyes->addWidget(new QLabel(t.column(QStringLiteral("history_epipefykitides_r"))->caption, page));
    eyes->addWidget(tick(page, QStringLiteral("history_epipefykitides_r"), QStringLiteral("Δ.Ο")));
    eyes->addWidget(tick(page, QStringLiteral("history_epipefykitides_l"), QStringLiteral("Α.Ο")));
    eyes->addStretch();
    grid->addLayout(eyes, row++, 0, 1, 2);
    for (const char *c : {"history_pregnancy", "history_insomnia", "history_Drives"})
        grid->addWidget(tick(page, QLatin1String(c), t.column(QLatin1String(c))->caption), row++, 0, 1, 2);
    for (const HistoryPair &m : historyMeasures()) {
        // A measure is a tick and a text on one row: first names the flag column, second the text
        // column. The row number goes up after the second widget, so both calls see the same
        // value.
        grid->addWidget(tick(page, m.first, m.caption), row, 0, 1, 2);
        grid->addWidget(textEdit(page, m.second), row++, 2);
    }
    grid->setRowStretch(row, 1);
    scroll->setWidget(page);
    return scroll;
}

QWidget *Thistory_edit_form::lowVisionPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Δ.Ο."), page), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Α.Ο."), page), 0, 2, Qt::AlignCenter);
    int row = 1;
    for (const HistoryPair &p : historyLowVision()) {
        // first is the column for Δ.Ο. and second the one for Α.Ο.; a pair with an empty second
        // gets one tick and leaves the other cell blank. Rows start at 1 because row 0 holds the
        // headings.
        grid->addWidget(new QLabel(p.caption, page), row, 0);
        grid->addWidget(tick(page, p.first, QString()), row, 1, Qt::AlignCenter);
        if (!p.second.isEmpty())
            grid->addWidget(tick(page, p.second, QString()), row, 2, Qt::AlignCenter);
        ++row;
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget *Thistory_edit_form::remarksPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *memo = new QPlainTextEdit(page);
    memo->setObjectName(QStringLiteral("history_info"));
    // No event filter is installed on this memo, so Enter and the arrow keys work inside the text
    // instead of moving to the next field.
    m_editors.insert(QStringLiteral("history_info"), memo);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (!m_filling && m_record)
            m_record->setValue(QStringLiteral("history_info"), memo->toPlainText());
    });
    v->addWidget(memo, 1);
    auto *defaults = new QPushButton(QStringLiteral("Ρύθμιση προεπιλεγμένου στυλ"), page);
    defaults->setObjectName(QStringLiteral("store_btn1"));
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &Thistory_edit_form::store_btn1Click);
    auto *h = new QHBoxLayout;
    h->addWidget(defaults);
    h->addStretch();
    v->addLayout(h);
    return page;
}

void Thistory_edit_form::say(const QString &text) { ShowMessageBox(kCaption, text, QString(), false, false, true, QStringLiteral("Information")); }

void Thistory_edit_form::fill()
{
    m_filling = true;
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const QVariant v = m_record->value(it.value()->objectName());
        // A flag is ticked for the value 1 alone, so null and 0 both show as unticked. A list text
        // that is not among the choices gives -1 from findText() and shows the blank item, while
        // the record keeps its text.
        if (auto *b = qobject_cast<QCheckBox *>(it.value()))
            b->setChecked(v.toInt() == 1);
        else if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            e->setText(v.toString());
        else if (auto *c = qobject_cast<QComboBox *>(it.value()))
            c->setCurrentIndex(qMax(0, c->findText(v.toString())));
        else if (auto *t = qobject_cast<QPlainTextEdit *>(it.value()))
            t->setPlainText(v.toString());
    }
    setBoxDate(m_date, storedDate(m_record->value(QStringLiteral("history_date"))));
    // The year and kind of an operation show whatever the stored answer.
    for (QWidget *w : std::as_const(m_operationDetails))
        w->setVisible(true);
    // This tick is made by symptomsPage(), so the pages must exist before the first fill().
    // Whether it can be used depends on the entry just loaded, so it is set again on each fill.
    auto *pregnancy = qobject_cast<QCheckBox *>(editorOf(historyPregnancy()));
    pregnancy->setEnabled(m_record->pregnancyAllowed());
    m_header->setText(m_record->header());
    m_filling = false;
}

// Edits one text in a modal dialog. Cancel changes nothing; OK updates the record and then the
// line edit. An entry already stored is written at once with store(), the call the store button
// uses, so other edits waiting in the record go with it; a new entry waits for a later store.
void Thistory_edit_form::editAitia()
{
    if (!m_record || !m_record->isOpen())
        return;
    QDialog d(this);
    d.setWindowTitle(historyTable().column(QStringLiteral("history_aitiaEpiskepshs"))->caption);
    auto *v = new QVBoxLayout(&d);
    auto *memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("aitiaMemo"));
    memo->setPlainText(m_record->value(QStringLiteral("history_aitiaEpiskepshs")).toString());
    v->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(buttons);
    if (d.exec() != QDialog::Accepted)
        return;
    m_record->setValue(QStringLiteral("history_aitiaEpiskepshs"), memo->toPlainText());
    m_filling = true;
    qobject_cast<QLineEdit *>(editorOf(QStringLiteral("history_aitiaEpiskepshs")))->setText(memo->toPlainText());
    m_filling = false;
    // The pop-up's text is written at once for a stored entry.
    if (!m_record->isNew() && !m_record->store())
        say(m_record->message());
}

bool Thistory_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A list keeps Up and Down for changing its choice, so there only Enter and Return move
        // the focus. In a line edit or tick, Up goes to the previous field and the other keys to
        // the next.
        const bool list = qobject_cast<QComboBox *>(watched) != nullptr;
        if (key == Qt::Key_Return || key == Qt::Key_Enter || ((key == Qt::Key_Down || key == Qt::Key_Up) && !list)) {
            focusNextPrevChild(key != Qt::Key_Up);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

void Thistory_edit_form::OpenAfterHistory()
{
    if (!m_record)
        return;
    if (!m_record->open(property("History_ID").toLongLong(), property("Customer_ID").toLongLong())) {
        say(m_record->message());
        return;
    }
    fill();
}

void Thistory_edit_form::add_newClick()
{
    if (!m_record)
        return;
    // The entry being typed is written first.
    if (m_record->isOpen() && m_record->isDirty() && !m_record->store()) {
        say(m_record->message());
        return;
    }
    const qint64 customer = m_record->customer() > 0 ? m_record->customer() : property("Customer_ID").toLongLong();
    if (!m_record->startNew(customer)) {
        say(m_record->message());
        return;
    }
    fill();
    m_tabs->setCurrentIndex(0);
}

void Thistory_edit_form::store_btnClick()
{
    if (!m_record || !m_record->isOpen() || !acceptTypedDate(m_date))
        return;
    if (!m_record->store()) {
        say(m_record->message());
        return;
    }
    // Set after store() so that OpenAfterHistory() would reopen this entry, including one that was
    // new until now.
    setProperty("History_ID", m_record->id());
    m_header->setText(m_record->header());
}

void Thistory_edit_form::delete_btnClick()
{
    if (!m_record || !m_record->isOpen() || m_record->isNew())
        return;
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή του ιστορικού ;"), QString(), true, true, false,
                       QStringLiteral("Confirmation"))
        != mrYes)
        return;
    if (!m_record->remove()) {
        say(m_record->message());
        return;
    }
    // Tells closeEvent() not to offer to store an entry that has just been removed; it has to be
    // set before close().
    m_deleted = true;
    close();
}

// Builds the report for the open entry and hands it to use. The document is a local object, so use
// must finish with it before returning and must not keep the reference. With no open entry the
// result is false and use is not called, which leaves the error text of printToPdf() as it was.
bool Thistory_edit_form::withPrintout(const std::function<bool(report::ReportDocument &)> &use)
{
    if (!m_record || !m_record->isOpen())
        return false;
    report::ReportData data;
    // The row comes from the record and not from a fresh query, and no store is made before
    // printing. The same row also selects the layout.
    data.main = historyPrintRows(m_record->row(), m_record->lastName(), m_record->firstName());
    report::ReportOptions options;
    options.documentName = historyPrintName();
    const report::ReportTemplate layout = historyLayout(m_record->row());
    report::ReportDocument doc(layout, data, options);
    return use(doc);
}

bool Thistory_edit_form::printToPdf(const QString &file, QString *error)
{
    return withPrintout([&](report::ReportDocument &doc) { return doc.exportPdf(file, error); });
}

void Thistory_edit_form::print_btnClick()
{
    // The fields do not follow the data while the report runs.
    setUpdatesEnabled(false);
    withPrintout([this](report::ReportDocument &doc) { return report::showPreview(doc, this); });
    // Has to follow the report whatever its outcome, or the window would stop repainting; the
    // result of withPrintout() is ignored, so this line also runs when no entry is open.
    setUpdatesEnabled(true);
}

void Thistory_edit_form::store_btn1Click()
{
    if (QWidget *f = openFormBeside(this, QStringLiteral("TcustomersHistoryDefaults_form")))
        f->raise();
}

void Thistory_edit_form::close_btnClick() { close(); }

void Thistory_edit_form::closeEvent(QCloseEvent *event)
{
    if (!m_deleted && m_record && m_record->isOpen() && m_record->isDirty()) {
        // Yes with a successful store closes, and so does No, which drops the changes. Yes with a
        // refused store is the one case that keeps the window open. The && makes store() run only
        // after Yes.
        if (ShowMessageBox(kCaption, QStringLiteral("Να αποθηκευτούν οι αλλαγές;"), QString(), true, true, false, QStringLiteral("Confirmation")) == mrYes
            && !m_record->store()) {
            // Nothing typed is dropped: the form stays open and says why.
            say(m_record->message());
            event->ignore();
            return;
        }
    }
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(Thistory_edit_form);

} // namespace kovira
