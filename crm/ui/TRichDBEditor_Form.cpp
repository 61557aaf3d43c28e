/*
 * Builds a modal mail composer whose rich text can be kept as a template of the company or sent as
 * a mail. The Set_ slots come first: they load a template and note the customer, voucher or
 * wish-list entry whose data fills the placeholders. sendClick then drives the rest in a fixed
 * order: replace the placeholders, save the template if nothing was replaced, read the mail
 * settings, send, and log. The flag m_replaced ties these steps together, because once it is set
 * storeClick refuses to write. Database errors in the replace, store and log steps end in a
 * message box instead of leaving the dialog.
 */
#include "crm/ui/TRichDBEditor_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "crm/model/MailDocument.h"
#include "crm/model/MailLog.h"
#include "crm/model/MailService.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

namespace {
// Decodes the literal as UTF-8, which the Greek texts below need to come out right.
QString s(const char *t) { return QString::fromUtf8(t); }

QString noEshopConnection()
{
    return s("Η σύνδεση με τον Vorlane Server δεν ολοκληρώθηκε,\rΠαρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.");
}

// The panel of the settings shown while sending; a click hides it.
class SettingsPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // Hides the panel only until the next sendClick, which fills it with the current settings and
    // shows it again.
    void mousePressEvent(QMouseEvent *e) override
    {
        hide();
        QFrame::mousePressEvent(e);
    }
};
} // namespace

// Both the DataModule and the current session are dereferenced at once, so they must exist before
// a dialog is made this way.
TRichDBEditor_Form::TRichDBEditor_Form(QWidget *parent) : TRichDBEditor_Form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// Database and session are kept as references, so both must outlive the dialog. The default
// wishList reader is set here and can be replaced afterwards through the public member.
TRichDBEditor_Form::TRichDBEditor_Form(Database &db, const Session &session, QWidget *parent) : QDialog(parent), m_db(db), m_session(session)
{
    setObjectName(s("RichDBEditor_Form"));
    setProperty("formClass", s("TRichDBEditor_Form"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(980, 720);
    // Without a reader of its own the entry is read from the e-shop's database.
    wishList = [](qint64 id) -> std::optional<QVariantMap> {
        // Three things must hold before the query: a DataModule, a connection that succeeds and a
        // database object behind it. Failing one of them gives nullopt, which Set_WishList_ID
        // reports as a missing connection.
        DataModule *dm = DataModule::instance();
        if (!dm || !dm->ConnectEshopServer() || !dm->VorlaneEshopServer())
            return std::nullopt;
        try {
            const ResultSet r = ResultSet::fromQuery(dm->VorlaneEshopServer()->exec(s("SELECT * FROM ECOM_Wishlist WHERE wlID = :id"), {{s("id"), id}}));
            QVariantMap entry;
            // An id without a row leaves the map empty. That differs from nullopt: the caller then
            // shows no error and simply finds no address in it.
            if (r.rowCount() > 0)
                for (int i = 0; i < r.columns.size(); ++i)
                    entry.insert(r.columns.at(i), r.rows.first().value(i));
            return entry;
        } catch (const DbError &) {
            // A failed query counts as no connection, so the caller has one failure case to handle
            // and no exception to catch.
            return std::nullopt;
        }
    };
    // The widgets must exist before Set_EmailID(0), which writes into the subject and the editor
    // to start an empty template.
    build();
    Set_EmailID(0);
}

TRichDBEditor_Form::~TRichDBEditor_Form() = default;

// Creates the widgets first and the menus last, since the menu actions capture the editor and the
// toolbar. Most actions are small lambdas on the editor's cursor; the longer ones are slots of the
// dialog.
void TRichDBEditor_Form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    auto *tools = new QToolBar(this);
    tools->setObjectName(s("main_toolbar"));
    layout->addWidget(tools);

    auto *subjectRow = new QHBoxLayout;
    subjectRow->addWidget(new QLabel(s("Θέμα :"), this));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(s("Subject"));
    connect(m_subject, &QLineEdit::textChanged, this, &TRichDBEditor_Form::setCaptionFromSubject);
    subjectRow->addWidget(m_subject, 1);
    layout->addLayout(subjectRow);

    m_editor = new QTextEdit(this);
    m_editor->setObjectName(s("RichViewEdit1"));
    m_editor->setAcceptRichText(true);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_editor);
    auto *bottom = new QWidget(split);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    auto *toBox = new QVBoxLayout;
    toBox->addWidget(new QLabel(s("Παραλήπτες (ένας σε κάθε γραμμή) :"), bottom));
    m_to = new QPlainTextEdit(bottom);
    m_to->setObjectName(s("Send2Email"));
    toBox->addWidget(m_to);
    auto *attBox = new QVBoxLayout;
    attBox->addWidget(new QLabel(s("Συνημμένα (ένα αρχείο σε κάθε γραμμή) :"), bottom));
    m_attachments = new QPlainTextEdit(bottom);
    m_attachments->setObjectName(s("Attachments"));
    attBox->addWidget(m_attachments);
    bl->addLayout(toBox, 1);
    bl->addLayout(attBox, 1);
    split->addWidget(bottom);
    // Index 0 is the editor and index 1 the recipients and attachments below it, so extra height
    // is shared four to one in favour of the text.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto *panel = new SettingsPanel(this);
    m_panel = panel;
    m_panel->setObjectName(s("Mailpanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    auto *pl = new QHBoxLayout(m_panel);
    m_panelText = new QLabel(m_panel);
    m_panelText->setObjectName(s("MailSettings"));
    pl->addWidget(m_panelText, 1);
    m_panel->hide();
    layout->addWidget(m_panel);

    auto *buttons = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(s("ProgressBar"));
    // The range is a percentage: sendClick feeds it sent * 100 / total and sets 100 after a
    // successful send.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    buttons->addWidget(m_progress, 1);
    auto *replace = new QPushButton(s("Αντικατάσταση"), this);
    replace->setObjectName(s("Replace_btn"));
    // The button stays hidden because sendClick runs the same slot by itself before the mail goes
    // out.
    replace->hide();
    connect(replace, &QPushButton::clicked, this, &TRichDBEditor_Form::Replace_btnClick);
    m_send = new QPushButton(s("Αποστολή"), this);
    m_send->setObjectName(s("send"));
    connect(m_send, &QPushButton::clicked, this, &TRichDBEditor_Form::sendClick);
    m_store = new QPushButton(s("Αποθήκευση"), this);
    m_store->setObjectName(s("store"));
    connect(m_store, &QPushButton::clicked, this, &TRichDBEditor_Form::storeClick);
    auto *close = new QPushButton(s("Κλείσιμο"), this);
    close->setObjectName(s("close_btn"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(replace);
    buttons->addWidget(m_send);
    buttons->addWidget(m_store);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    QTextEdit *ed = m_editor;
    // The slot parameter is generic so that lambdas and member functions of the dialog both fit.
    // With onBar the same QAction goes on the toolbar, so the menu entry and the button share one
    // trigger and one shortcut; an empty key sequence means no shortcut.
    const auto add = [this, tools](QMenu *menu, const QString &text, auto slot, bool onBar = false, QKeySequence keys = {}) {
        QAction *a = menu->addAction(text);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        if (onBar)
            tools->addAction(a);
        return a;
    };
    // Wraps a change into a slot that fills a blank format and merges it. Only the property the
    // change sets is touched, so making a word italic keeps its colour and size. The current
    // format is passed in as well, which lets the change work as a toggle.
    const auto format = [ed](auto change) {
        return [ed, change] {
            QTextCharFormat f;
            change(f, ed->currentCharFormat());
            ed->mergeCurrentCharFormat(f);
        };
    };

    QMenu *file = menus->addMenu(s("Αρχείο"));
    add(file, s("Αποθήκευση"), [this] { storeClick(); }, true, QKeySequence::Save);
    add(file, s("Εισαγωγή αρχείου…"), [this] {
        const QString path = QFileDialog::getOpenFileName(this, s("Εισαγωγή αρχείου"), QString(), s("Κείμενο (*.htm *.html *.txt)"));
        QFile f(path);
        // The path is tested first because a cancelled dialog returns an empty one. peek looks at
        // up to 4096 bytes without moving the read position, so readAll still delivers the file
        // from its start. Plain text is escaped, otherwise a "<" in it would be read as markup by
        // insertHtml.
        if (!path.isEmpty() && f.open(QIODevice::ReadOnly))
            m_editor->textCursor().insertHtml(Qt::mightBeRichText(QString::fromUtf8(f.peek(4096))) ? QString::fromUtf8(f.readAll())
                                                                                                     : QString::fromUtf8(f.readAll()).toHtmlEscaped());
    });
    add(file, s("Εκτύπωση…"), [this] {
        QPrinter printer;
        printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            m_editor->print(&printer);
    });

    QMenu *edit = menus->addMenu(s("Επεξεργασία"));
    add(edit, s("Αναίρεση"), [ed] { ed->undo(); }, false, QKeySequence::Undo);
    add(edit, s("Επανάληψη"), [ed] { ed->redo(); }, false, QKeySequence::Redo);
    edit->addSeparator();
    add(edit, s("Αποκοπή"), [ed] { ed->cut(); });
    add(edit, s("Αντιγραφή"), [ed] { ed->copy(); });
    add(edit, s("Επικόλληση"), [ed] { ed->paste(); });
    // Takes only the text of the clipboard, so fonts and colours of the source are dropped and the
    // text takes on the format at the cursor.
    add(edit, s("Επικόλληση ως κείμενο"), [ed] { ed->insertPlainText(QGuiApplication::clipboard()->text()); });
    edit->addSeparator();
    add(edit, s("Επιλογή όλων"), [ed] { ed->selectAll(); });

    QMenu *font = menus->addMenu(s("Γραμματοσειρά"));
    // Toggles on the weight at the cursor: anything heavier than Normal goes back to Normal, the
    // rest becomes Bold.
    add(font, s("Έντονα"), format([](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold); }),
        true, QKeySequence::Bold);
    add(font, s("Πλάγια"), format([](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontItalic(!now.fontItalic()); }), true, QKeySequence::Italic);
    add(font, s("Υπογράμμιση"), format([](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontUnderline(!now.fontUnderline()); }), true,
        QKeySequence::Underline);
    add(font, s("Γραμματοσειρά…"), [this, ed] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, ed->currentFont(), this);
        if (ok) {
            QTextCharFormat f;
            // setFont fills in the whole font, so unlike the toggles above this merge also
            // overrides bold, italic and underline in the selection.
            f.setFont(chosen);
            ed->mergeCurrentCharFormat(f);
        }
    });
    add(font, s("Χρώμα κειμένου…"), [this, ed] {
        const QColor c = QColorDialog::getColor(ed->textColor(), this);
        // A cancelled colour dialog returns an invalid colour; the check keeps the present one in
        // that case.
        if (c.isValid())
            ed->setTextColor(c);
    });
    add(font, s("Χρώμα φόντου…"), [this, ed] {
        const QColor c = QColorDialog::getColor(Qt::yellow, this);
        if (c.isValid())
            ed->setTextBackgroundColor(c);
    });

    QMenu *para = menus->addMenu(s("Παράγραφος"));
    tools->addSeparator();
    // AlignAbsolute keeps left as left in a right-to-left paragraph too, where a plain AlignLeft
    // would be mirrored.
    add(para, s("Στοίχιση αριστερά"), [ed] { ed->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); }, true);
    add(para, s("Στοίχιση στο κέντρο"), [ed] { ed->setAlignment(Qt::AlignHCenter); }, true);
    add(para, s("Στοίχιση δεξιά"), [ed] { ed->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); }, true);
    add(para, s("Πλήρης στοίχιση"), [ed] { ed->setAlignment(Qt::AlignJustify); });
    // Makes a toggle for one list style. On a paragraph already in a list of that style it takes
    // the paragraph out; otherwise, also inside a list of the other style, it starts a new list.
    const auto list = [ed](QTextListFormat::Style style) {
        return [ed, style] {
            QTextCursor c = ed->textCursor();
            if (QTextList *l = c.currentList(); l && l->format().style() == style) {
                // The format is copied before the paragraph leaves the list, so it still names
                // that list. The object index of -1 cuts this link, without which setting the
                // format would put the paragraph back, and the indent of 0 returns it to the
                // margin.
                QTextBlockFormat b = c.blockFormat();
                l->remove(c.block());
                b.setIndent(0);
                b.setObjectIndex(-1);
                c.setBlockFormat(b);
                return;
            }
            c.createList(style);
        };
    };
    add(para, s("Κουκκίδες"), list(QTextListFormat::ListDisc), true);
    add(para, s("Αρίθμηση"), list(QTextListFormat::ListDecimal), true);
    const auto spacing = [ed](int percent) {
        return [ed, percent] {
            QTextBlockFormat b;
            // The height is a percentage of the normal line, so 150 gives one and a half lines.
            // Merging leaves the alignment and the list of the paragraph alone.
            b.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
            ed->textCursor().mergeBlockFormat(b);
        };
    };
    add(para, s("Διάστιχο 100 %"), spacing(100));
    add(para, s("Διάστιχο 150 %"), spacing(150));
    add(para, s("Διάστιχο 200 %"), spacing(200));

    QMenu *insert = menus->addMenu(s("Εισαγωγή"));
    tools->addSeparator();
    add(insert, s("Εικόνα…"), &TRichDBEditor_Form::insertPicture, true);
    add(insert, s("Οριζόντια γραμμή"), [ed] { ed->textCursor().insertHtml(s("<hr/>")); });
    add(insert, s("Σύνδεσμος…"), [this, ed] {
        bool ok = false;
        const QString url = QInputDialog::getText(this, s("Σύνδεσμος"), s("Διεύθυνση :"), QLineEdit::Normal, s("https://"), &ok).trimmed();
        if (!ok || url.isEmpty())
            return;
        QTextCursor c = ed->textCursor();
        // Selected text becomes the visible part of the link and is replaced by it; without a
        // selection the address itself is shown.
        const QString text = c.hasSelection() ? c.selectedText() : url;
        // Both parts are escaped, so a quote in the address cannot end the attribute early. They
        // go into a single arg call, which fills both places in one pass, so a "%2" inside the
        // address is not taken for the second place.
        c.insertHtml(s("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    });

    QMenu *table = menus->addMenu(s("Πίνακας"));
    add(table, s("Εισαγωγή πίνακα…"), &TRichDBEditor_Form::insertTable, true);
    add(table, s("Εισαγωγή γραμμής"), [ed] {
        QTextCursor c = ed->textCursor();
        // currentTable is null outside a table, so this and the other table actions do nothing
        // there. The new row goes below the current one: from row 0 it is inserted at 1.
        if (QTextTable *t = c.currentTable())
            t->insertRows(t->cellAt(c).row() + 1, 1);
    });
    add(table, s("Εισαγωγή στήλης"), [ed] {
        QTextCursor c = ed->textCursor();
        if (QTextTable *t = c.currentTable())
            t->insertColumns(t->cellAt(c).column() + 1, 1);
    });
    add(table, s("Διαγραφή γραμμής"), [ed] {
        QTextCursor c = ed->textCursor();
        if (QTextTable *t = c.currentTable())
            t->removeRows(t->cellAt(c).row(), 1);
    });
    add(table, s("Συγχώνευση κελιών"), [ed] {
        QTextCursor c = ed->textCursor();
        if (QTextTable *t = c.currentTable())
            t->mergeCells(c);
    });
}

// Checks the file's content, not its extension, and then inserts the picture by name. The order
// matters: addMailPicture must have given the picture its name in this document before an image
// format can refer to it.
void TRichDBEditor_Form::insertPicture()
{
    const QString path = QFileDialog::getOpenFileName(this, s("Εισαγωγή εικόνας"), QString(), s("Εικόνες (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (path.isEmpty())
        return;
    QFile f(path);
    // A file that cannot be opened gives empty bytes, so it goes through the same mailPicture test
    // as a readable one.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (!crm::mailPicture(bytes, 0)) {
        say(s("Το αρχείο «%1» δεν είναι εικόνα.").arg(path), s("Error"));
        return;
    }
    const QString name = crm::addMailPicture(*m_editor->document(), bytes);
    QTextImageFormat image;
    image.setName(name);
    m_editor->textCursor().insertImage(image);
}

// Asks for rows (1 to 100) and then columns (1 to 30). Cancelling either question leaves the
// document untouched, as the insertion comes after both.
void TRichDBEditor_Form::insertTable()
{
    bool ok = false;
    const int rows = QInputDialog::getInt(this, s("Εισαγωγή πίνακα"), s("Γραμμές :"), 2, 1, 100, 1, &ok);
    if (!ok)
        return;
    const int columns = QInputDialog::getInt(this, s("Εισαγωγή πίνακα"), s("Στήλες :"), 2, 1, 30, 1, &ok);
    if (!ok)
        return;
    QTextTableFormat f;
    f.setBorder(1);
    f.setCellPadding(3);
    f.setCellSpacing(0);
    m_editor->textCursor().insertTable(rows, columns, f);
}

void TRichDBEditor_Form::say(const QString &text, const QString &kind) const { ShowMessageBox(windowTitle(), text, QString(), false, false, true, kind); }

// Runs on each change of the subject. Up to 30 characters are kept and the dots are added whatever
// the length, so "Offer" gives "Offer...".
void TRichDBEditor_Form::setCaptionFromSubject()
{
    const QString subject = m_subject->text();
    setWindowTitle(subject.isEmpty() ? s("Email") : subject.left(30) + s("..."));
}

// Makes the placeholder object on first use from the records known at that moment. A setter that
// changes a record must therefore reset m_placeholders, or values of the previous customer or
// document would be used. The wishList reader is handed over at the same moment.
crm::MailPlaceholders &TRichDBEditor_Form::placeholders()
{
    if (!m_placeholders) {
        m_placeholders = std::make_unique<crm::MailPlaceholders>(m_db, m_session.Company_ID, m_session.User_ID, m_records);
        m_placeholders->wishList = wishList;
    }
    return *m_placeholders;
}

// Loads a template by id, or starts an empty one for 0. The company is part of the condition, so
// an id of another company behaves like one that does not exist.
void TRichDBEditor_Form::Set_EmailID(int id)
{
    QVariantList row;
    if (id > 0) {
        const ResultSet r = ResultSet::fromQuery(m_db.exec(s("SELECT EmailStored_Subject, EmailStored_Body FROM EmailStored"
                                                             " WHERE EmailStored_id = :i AND EmailStored_Company_id = :c"),
                                                           {{s("i"), id}, {s("c"), m_session.Company_ID}}));
        if (r.rowCount() > 0)
            row = r.rows.first();
    }
    // A template that is not there (or not the company's) starts a new one.
    m_emailId = row.isEmpty() ? 0 : id;
    m_subject->setText(row.isEmpty() ? QString() : row.value(0).toString());
    crm::loadMailBody(*m_editor->document(), row.isEmpty() ? QString() : row.value(1).toString());
    // Without this, undo could step back from the loaded template into the content that was there
    // before.
    m_editor->document()->clearUndoRedoStacks();
    m_editor->document()->setModified(false);
    // Called directly because setText emits textChanged only when the text differs. For the first
    // empty template nothing changes, and the caption would never be set.
    setCaptionFromSubject();
}

// Notes the customer for the placeholders and proposes the address on the customer's card as
// recipient. A customer without an address leaves the typed recipients as they are.
void TRichDBEditor_Form::Set_Customer_ID(int id)
{
    m_records.customerId = qMax(id, 0);
    // Must come after the id is stored and before placeholders() below, which then builds a new
    // object for the new customer.
    m_placeholders.reset();
    if (id <= 0)
        return;
    try {
        const QString email = placeholders().recordValue(s("CUSTOMER"), s("Customer_email")).trimmed();
        if (!email.isEmpty())
            m_to->setPlainText(email);
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
    }
}

void TRichDBEditor_Form::Set_Voucher_ID(int id)
{
    m_records.voucherId = qMax(id, 0);
    m_placeholders.reset();
}

// Kept apart from m_records: the placeholders do not get it, it only goes into the log row of a
// sent mail.
void TRichDBEditor_Form::Set_Voucher_StaticID(int id) { m_staticId = qMax(id, 0); }

void TRichDBEditor_Form::Set_WishList_ID(int id)
{
    m_records.wishListId = qMax(id, 0);
    m_placeholders.reset();
    if (id <= 0)
        return;
    // An unset reader is treated like a failed connection, since calling an empty std::function
    // would throw.
    const std::optional<QVariantMap> entry = wishList ? wishList(id) : std::nullopt;
    if (!entry) {
        say(noEshopConnection(), s("Error"));
        return;
    }
    // The column name is compared without regard to case, so "custemail" is found too. A blank
    // address does not overwrite the recipients.
    for (auto it = entry->cbegin(); it != entry->cend(); ++it)
        if (it.key().compare(s("CustEmail"), Qt::CaseInsensitive) == 0 && !it.value().toString().trimmed().isEmpty())
            m_to->setPlainText(it.value().toString().trimmed());
}

void TRichDBEditor_Form::Set_AutoReplace(int value) { m_autoReplace = value; }

// Fills the placeholders of subject and body from the noted records, and does nothing when there
// are none. The subject is worked out first but written only after the body is done, so a database
// error in either step leaves the subject as it was.
void TRichDBEditor_Form::Replace_btnClick()
{
    if (!m_records.any())
        return;
    try {
        bool inSubject = false;
        const QString subject = placeholders().replaceIn(m_subject->text(), &inSubject);
        QTextDocument *doc = m_editor->document();
        const bool inBody = crm::fillMailFields(*doc, [this](const QString &p) { return placeholders().value(p); });
        if (inSubject)
            m_subject->setText(subject);
        // From here on the text counts as personal. The flag is what storeClick tests; disabling
        // the button only shows the same state to the user.
        if (inSubject || inBody) {
            m_replaced = true;
            m_store->setEnabled(false);
        }
        // Clears the undo steps so that undo cannot bring the placeholders back into a text
        // already marked as replaced.
        doc->clearUndoRedoStacks();
        doc->setModified(true);
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
    }
}

bool TRichDBEditor_Form::storeClick()
{
    // Personal data never reaches the templates.
    if (m_replaced)
        return false;
    try {
        const QString body = crm::storedMailBody(*m_editor->document());
        // A known id updates its own row, limited to the company; 0 inserts one. The subject is
        // cut to 300 characters in both statements.
        if (m_emailId > 0) {
            m_db.exec(s("UPDATE EmailStored SET EmailStored_Subject = :s, EmailStored_Body = :b WHERE EmailStored_id = :i AND EmailStored_Company_id = :c"),
                      {{s("s"), m_subject->text().left(300)}, {s("b"), body}, {s("i"), m_emailId}, {s("c"), m_session.Company_ID}});
        } else {
            // Keeps the id that RETURNING delivers, so the next save updates this row instead of
            // inserting a second one.
            m_emailId = m_db.scalar(s("INSERT INTO EmailStored (EmailStored_Company_id, EmailStored_Subject, EmailStored_Body) VALUES (:c, :s, :b)"
                                      " RETURNING EmailStored_id"),
                                    {{s("c"), m_session.Company_ID}, {s("s"), m_subject->text().left(300)}, {s("b"), body}})
                            .toInt();
        }
        m_editor->document()->setModified(false);
        return true;
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
        return false;
    }
}

// Runs a whole sending from the address check to the log row. A failed sending closes the dialog
// with reject and writes no log; a successful one ends in accept.
void TRichDBEditor_Form::sendClick()
{
    if (crm::mailAddresses(m_to->toPlainText()).isEmpty()) {
        say(s("Δεν βρέθηκε διεύθυνση email !\rΗ αποστολή δεν μπορεί να ολοκληρωθεί."), s("Attention"));
        return;
    }
    // A second click while a mail goes does nothing.
    if (m_sending)
        return;
    // Must come before the message is put together below, which reads the subject and the document
    // as they stand then.
    if (!m_replaced)
        Replace_btnClick();
    // The result is ignored on purpose: after a replacement it is false and the mail still goes.
    // When the template is saved here, m_emailId is known for the log row.
    storeClick();
    // Set before sending because the progress callback processes events while the mail is still on
    // its way.
    m_sending = true;
    m_send->setEnabled(false);
    QString problem;
    const crm::MailSettings settings = crm::readMailSettings(m_db, m_session.User_ID, &problem);
    m_panelText->setText(s("Διακομιστής : %1    Θύρα : %2    Χρήστης : %3    Αποστολέας : %4    SSL/TLS : %5")
                             .arg(settings.server, QString::number(settings.port), settings.user, settings.from, settings.tls ? s("ΝΑΙ") : s("ΟΧΙ")));
    m_panel->show();
    m_progress->setValue(0);
    // With a problem in the settings the message is not built at all, and the text goes straight
    // to the error branch below. The panel is already visible then and shows which settings were
    // read.
    if (problem.isEmpty()) {
        crm::MailMessage message;
        message.from = settings.from;
        message.to = crm::mailAddresses(m_to->toPlainText());
        message.subject = m_subject->text();
        // The mail carries the text twice, as plain text and as HTML; the HTML step also collects
        // the pictures.
        message.text = m_editor->document()->toPlainText();
        crm::mailHtmlParts(*m_editor->document(), &message.html, &message.pictures);
        // One path per line; blank lines and outer spaces are dropped, so a trailing line break
        // adds no attachment.
        for (const QString &line : m_attachments->toPlainText().split(u'\n'))
            if (!line.trimmed().isEmpty())
                message.attachments << line.trimmed();
        std::unique_ptr<crm::MailSender> sender;
        if (makeSender) {
            sender = makeSender();
        } else {
            auto smtp = std::make_unique<crm::SmtpMailSender>(settings);
            smtp->progress = [this](qint64 sent, qint64 total) {
                // The product is formed in 64 bits before dividing: 512000 of 2048000 bytes gives
                // 25. An unknown total of 0 shows 0 and avoids a division by zero.
                m_progress->setValue(total > 0 ? int(sent * 100 / total) : 0);
                // Lets the bar repaint during the blocking send. User input is held back, so no
                // click can close the dialog or edit the text meanwhile.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                return true;
            };
            sender = std::move(smtp);
        }
        problem = sender->send(message);
    }
    // Released before any message box opens, whether the mail went or not.
    m_sending = false;
    m_send->setEnabled(true);
    if (!problem.isEmpty()) {
        say(problem, s("Error"));
        reject();
        return;
    }
    m_progress->setValue(100);
    // The mail has already gone at this point, so a failure to write the log is reported but the
    // dialog still ends as sent.
    try {
        crm::logSentMail(m_db, m_session.Company_ID,
                         {.userId = m_session.User_ID,
                          .customerId = m_records.customerId,
                          .voucherStaticId = m_staticId,
                          .templateId = m_emailId,
                          .subject = m_subject->text(),
                          .recipients = m_to->toPlainText()});
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
    }
    say(s("Η αποστολή ολοκληρώθηκε !"), s("Done"));
    accept();
}

KOVIRA_REGISTER_FORM(TRichDBEditor_Form);

} // namespace kovira
