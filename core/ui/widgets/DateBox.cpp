#include "core/ui/widgets/DateBox.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QObject>

namespace kovira {

namespace {
class EmptyDateKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *box = static_cast<QDateTimeEdit *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool empty = box->date() <= emptyBoxDate();
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (!empty && !box->isReadOnly())
                box->setDate(emptyBoxDate());
            return true;
        }
        const QString text = key->text();
        if (empty && !box->isReadOnly() && text.size() == 1 && text.at(0).isDigit()) {
            box->setDate(QDate::currentDate());
            box->setSelectedSection(QDateTimeEdit::DaySection);
        }
        return false; // the key itself goes on to the box
    }
};
} // namespace

void allowEmptyDate(QDateTimeEdit *box)
{
    box->setMinimumDate(emptyBoxDate());
    box->setSpecialValueText(QStringLiteral(" "));
    box->setDate(emptyBoxDate());
    box->installEventFilter(new EmptyDateKeys(box));
}

QDateEdit *newDateBox(QWidget *parent, const QString &objectName)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(objectName);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    allowEmptyDate(d);
    return d;
}

QDate boxDate(const QDateTimeEdit *box) { return box->date() <= emptyBoxDate() ? QDate() : box->date(); }

void setBoxDate(QDateTimeEdit *box, const QDate &date) { box->setDate(date.isValid() ? date : emptyBoxDate()); }

} // namespace kovira
