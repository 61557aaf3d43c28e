/*
 * Puts up message windows and turns the button pressed into an mr... modal result. A handler
 * registered while the library loads leads to a small painted form, which is built on first use,
 * filled again for each message and kept until the application ends. Filling must come before
 * running it, because that step sets the texts, measures them, resizes the box and picks the
 * focus. A second route builds a standard Qt message box whose buttons carry the caller's
 * captions, and maps the button kind to the same family of results.
 */
#include "core/ui/dialogs/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <array>
#include <utility>

namespace kovira {

namespace {

constexpr int kWidth = 411;
constexpr int kHeight = 93;
// The vertical layout adds up from here: the header ends at 57, the rule takes 2 more, and buttons
// of height 25 start at 64 and end at 89, leaving 4 of the 93.
constexpr int kHeaderHeight = 57;
// The picture column starts at 411 - 88 = 323, just right of the two texts, which both end at 319.
constexpr int kPictureWidth = 88;

const QColor kCream(255, 251, 240);
const QColor kOrange(255, 141, 34);

enum class Picture { Next, Attention, Error, Done };

// The pictures are painted here, so the box needs no image files; where the style has a
// matching standard icon it is drawn instead.
QPixmap paintPicture(Picture kind, const QStyle *style)
{
    // Sizes below are logical. The pixmap itself is allocated in device pixels, so at a ratio of 2
    // it holds 176 x 114 and still draws as 88 x 57 without blurring.
    const QSize size(kPictureWidth, kHeaderHeight);
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it must be cleared before the sign is painted over
    // it.
    pm.fill(Qt::transparent);

    QStyle::StandardPixmap sp = QStyle::SP_ArrowRight;
    switch (kind) {
    case Picture::Next: sp = QStyle::SP_ArrowRight; break;
    case Picture::Attention: sp = QStyle::SP_MessageBoxWarning; break;
    case Picture::Error: sp = QStyle::SP_MessageBoxCritical; break;
    case Picture::Done: sp = QStyle::SP_DialogApplyButton; break;
    }
    const int side = 40;
    // Centres the 40-pixel sign: (88 - 40) / 2 = 24 across and, with integer division, (57 - 40) /
    // 2 = 8 down.
    const QRect box((size.width() - side) / 2, (size.height() - side) / 2, side, side);

    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QIcon icon = style ? style->standardIcon(sp) : QIcon();
    // An icon can be non-null and still yield no picture, so both are tested before the drawn sign
    // is given up.
    if (!icon.isNull() && !icon.pixmap(side).isNull()) {
        icon.paint(&p, box);
        return pm;
    }

    // No icon in this style: a plain drawn sign.
    QColor fill;
    switch (kind) {
    case Picture::Next: fill = QColor(40, 110, 200); break;
    case Picture::Attention: fill = kOrange; break;
    case Picture::Error: fill = QColor(200, 30, 30); break;
    case Picture::Done: fill = QColor(40, 150, 60); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
    QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Without this the open arrow and tick paths below would be filled with the disc's colour as
    // well as stroked.
    p.setBrush(Qt::NoBrush);
    // Converted to QRectF first because QRect::center() rounds down: here it would give (43, 27)
    // instead of the true (44, 28).
    const QPointF c = QRectF(box).center();
    switch (kind) {
    case Picture::Next: {
        QPainterPath path;
        path.moveTo(c + QPointF(-6, -10));
        path.lineTo(c + QPointF(6, 0));
        path.lineTo(c + QPointF(-6, 10));
        p.drawPath(path);
        break;
    }
    case Picture::Attention:
        p.drawLine(c + QPointF(0, -11), c + QPointF(0, 3));
        // The 5-wide round-capped pen turns this single point into the dot of the exclamation
        // mark.
        p.drawPoint(c + QPointF(0, 11));
        break;
    case Picture::Error:
        p.drawLine(c + QPointF(-8, -8), c + QPointF(8, 8));
        p.drawLine(c + QPointF(8, -8), c + QPointF(-8, 8));
        break;
    case Picture::Done: {
        QPainterPath path;
        path.moveTo(c + QPointF(-10, 0));
        path.lineTo(c + QPointF(-3, 8));
        path.lineTo(c + QPointF(10, -8));
        p.drawPath(path);
        break;
    }
    }
    return pm;
}

// The form behind the message handler. The constructor creates every widget once with its base
// geometry; prepare() then sets the texts, visibility, height, focus and position for one message,
// and exec() returns the result that the pressed button passed to done().
class TDialogShow_Form : public QDialog {
public:
    TDialogShow_Form() : QDialog(nullptr)
    {
        setObjectName(QStringLiteral("TDialogShow_Form"));
        // A tool window with a title but no system menu and no close box.
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setFixedSize(kWidth, kHeight);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kCream);
        setPalette(pal);

        auto *header = new QFrame(this);
        m_header = header;
        header->setObjectName(QStringLiteral("header_pnl"));
        header->setGeometry(0, 0, kWidth, kHeaderHeight);
        header->setAutoFillBackground(true);
        QPalette hp = header->palette();
        hp.setColor(QPalette::Window, Qt::white);
        header->setPalette(hp);

        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(8);
        QFont bold = font;
        bold.setBold(true);

        m_big = new QLabel(header);
        m_big->setObjectName(QStringLiteral("Big_lbl"));
        m_big->setFont(bold);
        // One line of the bold font, whatever height the installed font has; fitTexts() recomputes
        // this for each message.
        m_big->setGeometry(11, 6, 308, QFontMetrics(bold).height());
        m_big->setWordWrap(false);

        m_small = new QLabel(header);
        m_small->setObjectName(QStringLiteral("Small_lbl"));
        m_small->setFont(font);
        m_small->setGeometry(17, 24, 302, 29);
        m_small->setWordWrap(true);
        m_small->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        const std::array<std::pair<const char *, Picture>, 4> pictures{{{"next_img", Picture::Next},
                                                                         {"Attention_img", Picture::Attention},
                                                                         {"Error_img", Picture::Error},
                                                                         {"ok_img", Picture::Done}}};
        // All four pictures share one rectangle and start hidden, so prepare() must show at most
        // one. The order of this list fixes the indices that prepare() uses.
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            auto *img = new QLabel(header);
            img->setObjectName(QString::fromLatin1(pictures[i].first));
            img->setGeometry(kWidth - kPictureWidth, 0, kPictureWidth, kHeaderHeight);
            img->setAlignment(Qt::AlignCenter);
            img->setPixmap(paintPicture(pictures[i].second, style()));
            img->hide();
            m_pictures[i] = img;
        }

        auto *rule = new QFrame(this);
        m_rule = rule;
        rule->setObjectName(QStringLiteral("rule_shp"));
        rule->setGeometry(0, kHeaderHeight, kWidth, 2);
        rule->setAutoFillBackground(true);
        QPalette rp = rule->palette();
        rp.setColor(QPalette::Window, kOrange);
        rule->setPalette(rp);

        // Yes and No together span 120 to 306 and Continue spans 159 to 266, so either arrangement
        // is centred at about 213. fitTexts() repeats these positions when it moves the buttons,
        // so change both together.
        m_yes = makeButton("Yes_btn", QStringLiteral("ΝΑΙ"), QRect(120, 64, 90, 25), font, mrYes);
        m_no = makeButton("No_btn", QStringLiteral("ΟΧΙ"), QRect(216, 64, 90, 25), font, mrNo);
        m_ok = makeButton("ok_btn", QStringLiteral("Συνέχεια"), QRect(159, 64, 107, 25), font, mrOk);
    }

    // Everything visible is set anew, so nothing of the previous message remains.
    void prepare(const QString &caption, const QString &bigText, const QString &smallText, bool showYes, bool showNo,
                 bool showContinue, const QString &iconKind)
    {
        // The form is reused, so the answer to the previous message is cleared first.
        setResult(mrNone);
        setWindowTitle(caption);
        // Plain text, whatever it holds, with its lines as the caller joined them.
        m_big->setTextFormat(Qt::PlainText);
        m_small->setTextFormat(Qt::PlainText);
        m_big->setText(messageLines(bigText));
        m_small->setText(messageLines(smallText));
        // Must follow setText(), since it measures the text held by the labels; the height it
        // returns is needed below for centring.
        const int extra = fitTexts();
        // A box with no button could never be answered; it falls back to "Συνέχεια".
        if (!showYes && !showNo && !showContinue)
            showContinue = true;
        m_yes->setVisible(showYes);
        m_no->setVisible(showNo);
        m_ok->setVisible(showContinue);
        for (QLabel *img : m_pictures)
            img->hide();
        // The match is exact and case-sensitive. Another string, or an empty one, leaves all
        // pictures hidden and the space blank.
        if (iconKind == QLatin1String("Next"))
            m_pictures[0]->show();
        else if (iconKind == QLatin1String("Attention"))
            m_pictures[1]->show();
        else if (iconKind == QLatin1String("Error"))
            m_pictures[2]->show();
        else if (iconKind == QLatin1String("Done"))
            m_pictures[3]->show();

        // Focus starts on the first visible button, not where the last message left it.
        for (QPushButton *b : {m_yes, m_no, m_ok}) {
            // The form is usually still hidden here, so isVisible() would be false for each
            // button. isVisibleTo() asks whether the button will show once the form does.
            if (b->isVisibleTo(this)) {
                b->setFocus(Qt::OtherFocusReason);
                break;
            }
        }

        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Uses the grown height, so a long message is centred too. With an available area of
            // 1920 x 1080 at the origin and no extra height, the corner lands at (959 - 205, 539 -
            // 46) = (754, 493).
            move(area.center() - QPoint(kWidth / 2, (kHeight + extra) / 2));
        }
    }

protected:
    // No cancel button: Esc does nothing, and the window closes only through a button.
    void keyPressEvent(QKeyEvent *e) override
    {
        // QDialog would treat Esc as a rejection and end exec() without a button.
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // A close request from the window system while the box is on screen is refused, so exec()
        // keeps waiting for a button.
        if (isVisible())
            e->ignore();
        else
            QDialog::closeEvent(e);
    }

private:
    // The box keeps its size while the headline fits on one line and the explanation in its
    // two; a longer text is wrapped and the box grows downwards, so no message is cut off.
    // Returns the height added.
    int fitTexts()
    {
        const QFontMetrics bigFm(m_big->font()), smallFm(m_small->font());
        const int oneLine = bigFm.height();
        // The widths 308 and 302 must equal the label widths set below, or the measured wrapping
        // would differ from the drawn one. The height of 100000 only keeps the measurement from
        // being limited.
        const int bigH = bigFm.boundingRect(QRect(0, 0, 308, 100000), Qt::TextWordWrap, m_big->text()).height();
        const int smallH = m_small->text().isEmpty()
                               ? 0
                               : smallFm.boundingRect(QRect(0, 0, 302, 100000), Qt::TextWordWrap, m_small->text()).height();
        int extra = 0;
        // The compact case also restores the base geometry, which a longer message may have
        // changed earlier.
        if (bigH <= oneLine && smallH <= 29) {
            m_big->setWordWrap(false);
            m_big->setGeometry(11, 6, 308, oneLine);
            m_small->setGeometry(17, 24, 302, 29);
        } else {
            m_big->setWordWrap(true);
            m_big->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_big->setGeometry(11, 6, 308, qMax(bigH, oneLine));
            // The explanation starts 5 below the headline but never above its usual 24. A headline
            // 39 high puts it at 6 + 39 + 5 = 50.
            const int smallTop = qMax(24, 6 + qMax(bigH, oneLine) + 5);
            m_small->setGeometry(17, smallTop, 302, qMax(smallH, 29));
            // Only the height that the header lacks is added, with a margin of 4. With the
            // explanation at 50 and two lines in it, 50 + 29 + 4 - 57 = 26; with no explanation,
            // 50 + 0 + 4 - 57 is negative and the box does not grow.
            extra = qMax(0, smallTop + qMax(smallH, smallH > 0 ? 29 : 0) + 4 - kHeaderHeight);
        }
        // Each position is computed from its base value plus extra, not from the current one, so
        // growth never accumulates from message to message. With extra at 26 the buttons move to
        // 90 and the box is 119 high.
        m_header->setGeometry(0, 0, kWidth, kHeaderHeight + extra);
        m_rule->setGeometry(0, kHeaderHeight + extra, kWidth, 2);
        m_yes->move(120, 64 + extra);
        m_no->move(216, 64 + extra);
        m_ok->move(159, 64 + extra);
        setFixedSize(kWidth, kHeight + extra);
        return extra;
    }

    // Creates a button owned by the form. A click passes the given result to done(), which hides
    // the form and makes exec() return that value.
    QPushButton *makeButton(const char *name, const QString &caption, const QRect &geometry, const QFont &font, int result)
    {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        b->setFont(font);
        // Enter presses the focused button; there is no fixed default button.
        b->setAutoDefault(true);
        b->setDefault(false);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    }

    QFrame *m_header = nullptr;
    QFrame *m_rule = nullptr;
    QLabel *m_big = nullptr;
    QLabel *m_small = nullptr;
    // Indexed as Next, Attention, Error, Done, the order in which the constructor fills it.
    std::array<QLabel *, 4> m_pictures{};
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_ok = nullptr;
};

// Becomes null by itself when the form is deleted, so form() never hands out a dangling pointer.
QPointer<TDialogShow_Form> g_form;

void destroyForm()
{
    delete g_form.data();
}

// Builds the form on the first message rather than at load time, because a widget needs a running
// QApplication.
TDialogShow_Form *form()
{
    if (!g_form) {
        g_form = new TDialogShow_Form;
        // Kept until the application ends, then destroyed while it still exists.
        qAddPostRoutine(destroyForm);
    }
    return g_form;
}

// Standard button kinds in the order the captions are given to them.
constexpr std::array<QMessageBox::StandardButton, 18> kButtonOrder{
    QMessageBox::Yes,    QMessageBox::No,          QMessageBox::Ok,      QMessageBox::Cancel,  QMessageBox::Abort,
    QMessageBox::Retry,  QMessageBox::Ignore,      QMessageBox::NoToAll, QMessageBox::YesToAll, QMessageBox::Help,
    QMessageBox::Close,  QMessageBox::Save,        QMessageBox::SaveAll, QMessageBox::Open,    QMessageBox::Discard,
    QMessageBox::Apply,  QMessageBox::Reset,       QMessageBox::RestoreDefaults};

// Several kinds share a result, so a caller offering both Save and OK gets mrOk for either and
// cannot tell them apart.
int modalResultOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::NoToAll: return mrNoToAll;
    case QMessageBox::YesToAll: return mrYesToAll;
    case QMessageBox::Help: return mrHelp;
    case QMessageBox::Close: return mrClose;
    // Kinds with no modal result of their own answer as what they do.
    case QMessageBox::Save:
    case QMessageBox::SaveAll:
    case QMessageBox::Open:
    case QMessageBox::Apply: return mrOk;
    case QMessageBox::Discard: return mrNo;
    case QMessageBox::Reset:
    case QMessageBox::RestoreDefaults: return mrRetry;
    default: return mrCancel;
    }
}

QString titleOf(QMessageBox::Icon type)
{
    switch (type) {
    case QMessageBox::Warning: return QStringLiteral("Προειδοποίηση");
    case QMessageBox::Critical: return QStringLiteral("Σφάλμα");
    case QMessageBox::Information: return QStringLiteral("Πληροφορία");
    case QMessageBox::Question: return QStringLiteral("Επιβεβαίωση");
    default: return QApplication::applicationDisplayName();
    }
}

// The registered handler. It blocks until a button is pressed and returns that button's modal
// result.
int showWindow(const QString &caption, const QString &bigText, const QString &smallText, bool showYes, bool showNo,
               bool showContinue, const QString &iconKind)
{
    TDialogShow_Form *f = form();
    if (f->isVisible()) {
        // A message raised while the box is still open (a timer, a background poll) gets a
        // window of its own; the shared one must not be reset under the open message.
        TDialogShow_Form nested;
        nested.prepare(caption, bigText, smallText, showYes, showNo, showContinue, iconKind);
        return nested.exec();
    }
    f->prepare(caption, bigText, smallText, showYes, showNo, showContinue, iconKind);
    return f->exec();
}

// Loading the ui library puts the window behind every ShowMessageBox.
const bool kWindowInstalled = (setMessageBoxHandler(&showWindow), true);

} // namespace

int MessageDlgCaptions(const QString &msg, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                       const QStringList &captions)
{
    QMessageBox box(type, titleOf(type), messageLines(msg), QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageDlgCaptions"));
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);

    // Counts only the kinds that are present, so captions follow the requested buttons. For Yes,
    // No and Cancel with two captions, Yes takes the first, No the second, and Cancel keeps its
    // standard text.
    qsizetype next = 0;
    for (QMessageBox::StandardButton kind : kButtonOrder) {
        if (!buttons.testFlag(kind))
            continue;
        QAbstractButton *b = box.button(kind);
        if (b && next < captions.size())
            b->setText(captions.at(next));
        ++next;
    }
    // As the platform's dialog does: OK is the default, else yes, else retry.
    for (QMessageBox::StandardButton kind : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Retry}) {
        // The first match wins: with both Yes and OK present, OK becomes the default. If none of
        // the three is present, the choice is left to Qt.
        if (buttons.testFlag(kind)) {
            box.setDefaultButton(kind);
            break;
        }
    }

    box.exec();
    // Null when the box ended without a button, which counts as a cancel.
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked)
        return mrCancel;
    return modalResultOf(box.standardButton(clicked));
}

} // namespace kovira
