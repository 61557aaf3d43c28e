/*
 * Builds a small fixed-size window that takes a sphere, cylinder and axis and shows them
 * transposed, either for spectacles or for contact lenses. One base form does all the work; two
 * thin subclasses choose the kind of window and set its name and title. The input boxes hold text,
 * which is turned into numbers only on leaving a box or pressing the convert button. The numbers
 * then go to transpose(), and its outcome decides between a message, no change and filled result
 * boxes. An event filter on the inputs and the button supplies the Enter and Esc keys and the
 * reformatting.
 */
#include "optics/ui/TranspositionForms.h"

#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "optics/model/PrescriptionRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kovira {

using namespace optics;

namespace {

// Rounds to the same two decimals as typed(), so the text shown matches the number that is
// calculated with.
QString signedText(Money m) { return rules::display(rules::Format::Signed, m.round(2).toString()); }

// What an editor holds as a number; an empty one counts as 0 (the editors allow no empty value).
Money typed(const QLineEdit *e)
{
    // Text that does not parse, such as a lone sign let through by the validator, yields zero just
    // like an empty box, so callers get no error from here.
    bool ok = false;
    const QVariant v = rules::parseNumber(e->text(), &ok);
    return ok && v.isValid() && !v.isNull() ? Money::fromVariant(v).round(2) : Money();
}

} // namespace

TranspositionForm::TranspositionForm(TranspositionWindow window, QWidget *parent) : ModuleForm(parent), m_window(window)
{
    const bool spectacles = window == TranspositionWindow::Spectacles;
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    messageBox = [](const QString &caption, const QString &big, const QString &small) {
        ShowMessageBox(caption, big, small, false, false, true, QStringLiteral("Next"));
    };
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(spectacles ? QStringLiteral("Καρτέλα Μετατροπών διοπτριών") : QStringLiteral("Καρτέλα Μετατροπής σε Φακούς Επαφής"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    root->addWidget(title);
    auto *note = new QLabel(QStringLiteral("Εμφανίζονται οι πιθανές μετατροπές για τις επιλεγμένες διοπτρίες."), this);
    note->setWordWrap(true);
    root->addWidget(note);

    // The index order is shared with m_in and m_out: 0 sphere, 1 cylinder, 2 axis. Other methods
    // rely on index 2 being the whole-number field.
    static const char *const names[3] = {"sphere", "cylinder", "axis"};
    static const char *const captions[3] = {"Sph", "Cyl", "Axis"};
    // Fills the array passed by reference, so m_in and m_out must each go through it before any
    // handler runs. Result boxes get a "1" suffix on the object name: "sphere" is the input,
    // "sphere1" the result.
    auto group = [&](const QString &caption, QLineEdit *(&editors)[3], bool result) {
        auto *box = new QGroupBox(caption, this);
        auto *g = new QGridLayout(box);
        for (int i = 0; i < 3; ++i) {
            g->addWidget(new QLabel(QString::fromLatin1(captions[i]), box), 0, i);
            auto *e = new QLineEdit(box);
            e->setObjectName(QString::fromLatin1(names[i]) + (result ? QStringLiteral("1") : QString()));
            e->setAlignment(Qt::AlignRight);
            if (result) {
                e->setReadOnly(true);
                // Click focus keeps the result boxes out of the Tab chain, so Enter on the axis
                // box moves straight on to the convert button.
                e->setFocusPolicy(Qt::ClickFocus);
                e->setPlaceholderText(i == 2 ? QStringLiteral("0") : QStringLiteral("+0,00"));
            } else {
                // Numbers only: dioptres of two decimals, whole degrees.
                const QString pattern = i == 2 ? QStringLiteral("-?\\d{0,4}") : QStringLiteral("[+-]?\\d{0,3}([.,]\\d{0,2})?");
                // The pattern also matches an empty text and a lone sign, since these occur while
                // typing; typed() and transformClick() therefore have to cope with both.
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
                e->setText(i == 2 ? QStringLiteral("0") : signedText(Money()));
                e->installEventFilter(this);
            }
            g->addWidget(e, 1, i);
            editors[i] = e;
        }
        root->addWidget(box);
        return box;
    };
    group(QStringLiteral(" Αρχικές Διοπτρίες "), m_in, false);
    auto *transform = new QPushButton(QStringLiteral("Μετατροπή"), this);
    transform->setObjectName(QStringLiteral("transform_btn"));
    transform->installEventFilter(this);
    root->addWidget(transform, 0, Qt::AlignHCenter);
    group(spectacles ? QStringLiteral(" Μετατροπή για [+] κύλινδρο ") : QStringLiteral(" Μετατροπή σε φακούς επαφής"), m_out, true);
    root->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Επιστροφή [Esc]"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    root->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(transform, &QPushButton::clicked, this, &TranspositionForm::transformClick);
    setFixedSize(spectacles ? QSize(388, 415) : QSize(641, 415));
    move(10, 10);
    m_in[0]->setFocus();
}

void TranspositionForm::transformClick()
{
    bool axisOk = false;
    const int axisValue = m_in[2]->text().trimmed().isEmpty() ? 0 : m_in[2]->text().trimmed().toInt(&axisOk);
    Dioptres in{typed(m_in[0]), typed(m_in[1]), axisValue};
    // axisOk is also false for a blank box, hence the second test. "90" gives 90, blank gives 0,
    // and "-" fails toInt and gives -1 instead of passing as 0.
    if (!axisOk && !m_in[2]->text().trimmed().isEmpty())
        in.axis = -1; // not a number of degrees: refused like an axis out of range
    const Transposition t = transpose(m_window, in);
    if (t.outcome == Transposition::Refused) {
        messageBox(windowTitle(), t.error, QString());
        m_in[2]->setFocus();
        m_in[2]->selectAll();
        return;
    }
    // Returns before the result boxes are written, so they keep whatever they showed before.
    if (t.outcome == Transposition::Unchanged)
        return;
    m_out[0]->setText(signedText(t.result.sphere));
    m_out[1]->setText(signedText(t.result.cylinder));
    m_out[2]->setText(QString::number(t.result.axis));
    // The results are already filled in at this point, so the notice comes on top of them and does
    // not replace them.
    if (t.compound)
        messageBox(compoundCaption(), compoundText(), compoundDetail());
}

bool TranspositionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (qobject_cast<QPushButton *>(watched))
                static_cast<QPushButton *>(watched)->click();
            else
                focusNextChild();
            // Consuming the key stops the button or the window from handling the same Enter a
            // second time.
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // A value left shows in its format; an empty editor shows 0 again (none holds no value).
        for (int i = 0; i < 3; ++i)
            if (watched == m_in[i]) {
                // Only sphere and cylinder are rewritten. A non-empty axis stays as typed, so an
                // unreadable one is still there for transformClick() to detect.
                if (i < 2)
                    m_in[i]->setText(signedText(typed(m_in[i])));
                else if (m_in[i]->text().trimmed().isEmpty())
                    m_in[i]->setText(QStringLiteral("0"));
            }
    }
    // Focus-out is passed on even after reformatting, because the editor still needs the event for
    // its own handling.
    return ModuleForm::eventFilter(watched, event);
}

TPrescriptionLensesTransformation_form::TPrescriptionLensesTransformation_form(QWidget *parent)
    : TranspositionForm(TranspositionWindow::Spectacles, parent)
{
    setObjectName(QStringLiteral("PrescriptionLensesTransformation_form"));
    // Set after the base constructor has run; the base reads windowTitle() only when a refusal is
    // shown, so the message carries this caption.
    setWindowTitle(QStringLiteral(" Καρτέλα Μετατροπών διοπτριών"));
}

TPrescriptionContactLensesTransformation_form::TPrescriptionContactLensesTransformation_form(QWidget *parent)
    : TranspositionForm(TranspositionWindow::ContactLenses, parent)
{
    setObjectName(QStringLiteral("PrescriptionContactLensesTransformation_form"));
    setWindowTitle(QStringLiteral(" Καρτέλα Μετατροπής ο.φ. σε φακούς επαφής"));
}

// The two subclasses are registered and not the base, whose constructor needs a window kind that
// each subclass fixes.
KOVIRA_REGISTER_FORM(TPrescriptionLensesTransformation_form);
KOVIRA_REGISTER_FORM(TPrescriptionContactLensesTransformation_form);

} // namespace kovira
