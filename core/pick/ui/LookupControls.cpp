/*
 * Binds a combo box to a lookup dataset that can be read again by double-click, and sets up a date
 * edit with a fixed display format. A double-click reaches refreshList through the widget itself
 * or, in an editable box, through the filter that setListSource puts on the line edit. The message
 * after a refresh goes through one handler shared by all the combo boxes.
 */
#include "core/pick/ui/LookupControls.h"

#include "core/ui/frame/FrameHooks.h"
#include "core/pick/model/LookupDataset.h"

#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>

namespace kovira {

LookupComboBox::LookupComboBox(QWidget *parent, ControlFlavour flavour) : QComboBox(parent), m_flavour(flavour)
{
    // The second flavour behaves the same but is not recognised by the form frame.
    if (flavour == ControlFlavour::Second)
        setProperty(FrameProperty::PlainControl, true);
}

void LookupComboBox::setListSource(LookupDataset *source, const QString &display)
{
    m_source = source;
    setModel(source);
    if (source && !display.isEmpty()) {
        const int c = source->column(display);
        if (c >= 0)
            setModelColumn(c);
    }
    // Only a line edit that exists by now gets the filter, so the box must be made editable before
    // this call.
    if (lineEdit())
        lineEdit()->installEventFilter(this);
}

void LookupComboBox::refreshList()
{
    if (!m_source)
        return;
    // Kept by position, not by key: if a row is inserted above row 4, row 4 comes back as another
    // record.
    const int current = currentIndex();
    m_source->reopen();
    if (current < count())
        setCurrentIndex(current);
    messageHandler()(this, QStringLiteral("Refreshing : ") + m_source->objectName());
}

std::function<void(QWidget *, const QString &)> &LookupComboBox::messageHandler()
{
    // Handed out by reference, so one assignment replaces the message for the whole program.
    static std::function<void(QWidget *, const QString &)> handler = [](QWidget *parent, const QString &text) {
        QMessageBox::information(parent, QString(), text);
    };
    return handler;
}

void LookupComboBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QComboBox::mouseDoubleClickEvent(event);
    refreshList();
}

bool LookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // An editable box receives the double-click in its line edit.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        refreshList();
        return false;
    }
    return QComboBox::eventFilter(watched, event);
}

DateEdit::DateEdit(QWidget *parent, ControlFlavour flavour) : DateBox(parent), m_flavour(flavour)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    if (flavour == ControlFlavour::Second)
        setProperty(FrameProperty::PlainControl, true);
}

} // namespace kovira
