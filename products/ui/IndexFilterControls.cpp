#include "products/ui/IndexFilterControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace kovira::products {

QDateEdit *dateEdit(QWidget *parent, const QString &name) { return newDateBox(parent, name); }

QDate dateOf(const QWidget *w)
{
    const auto *d = qobject_cast<const QDateEdit *>(w);
    return d && d->date() != noFilterDate() ? d->date() : QDate();
}

Tri triOf(const QWidget *w)
{
    const auto *c = qobject_cast<const QCheckBox *>(w);
    if (!c)
        return Tri::Grey;
    switch (c->checkState()) {
    case Qt::Checked: return Tri::Ticked;
    case Qt::Unchecked: return Tri::Cleared;
    default: return Tri::Grey;
    }
}

QCheckBox *triBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setTristate(true);
    c->setCheckState(Qt::PartiallyChecked);
    return c;
}

void pairDayEditors(QDateEdit *first, QDateEdit *second)
{
    const QDate none = noFilterDate();
    QObject::connect(first, &QDateEdit::dateChanged, second, [none, second](const QDate &d) {
        if (d != none && second->date() != none && d > second->date())
            second->setDate(d);
    });
    QObject::connect(second, &QDateEdit::dateChanged, first, [none, first](const QDate &d) {
        if (d != none && first->date() != none && d < first->date())
            first->setDate(d);
    });
}

QString readFilterControls(const QHash<QString, QWidget *> &controls, IndexCriteria &c)
{
    for (const IndexFilter &f : indexFilters()) {
        const QString name = QString::fromLatin1(f.control);
        QWidget *w = controls.value(name);
        if (!w)
            continue;
        switch (f.kind) {
        case IndexFilterKind::Prefix:
        case IndexFilterKind::OpticalText:
        case IndexFilterKind::ParentOrCode:
            c.setText(name, qobject_cast<QLineEdit *>(w)->text());
            break;
        case IndexFilterKind::Lookup:
        case IndexFilterKind::EcomLookup:
        case IndexFilterKind::EcomType:
        case IndexFilterKind::MageChoice:
            c.setLookup(name, qobject_cast<QComboBox *>(w)->currentData());
            break;
        case IndexFilterKind::Range: {
            const QString msg = c.setRange(name, qobject_cast<QLineEdit *>(w)->text(),
                                           qobject_cast<QLineEdit *>(controls.value(QString::fromLatin1(f.control2)))->text());
            if (!msg.isEmpty())
                return msg;
            break;
        }
        case IndexFilterKind::DateRange:
        case IndexFilterKind::MageDates:
            c.setDates(name, dateOf(w), dateOf(controls.value(QString::fromLatin1(f.control2))));
            break;
        case IndexFilterKind::Flag:
        case IndexFilterKind::Gifts:
        case IndexFilterKind::MageFlag:
        case IndexFilterKind::Magento2:
            c.setFlag(name, triOf(w));
            break;
        case IndexFilterKind::Activity:
            c.setActivity(qobject_cast<QComboBox *>(w)->currentIndex());
            break;
        case IndexFilterKind::MageCategories: {
            const QString msg = c.setMageCategories(qobject_cast<QLineEdit *>(w)->text());
            if (!msg.isEmpty())
                return msg;
            break;
        }
        }
    }
    c.setFlag(QStringLiteral("tpIDisActive"), triOf(controls.value(QStringLiteral("tpIDisActive"))));
    return QString();
}

} // namespace kovira::products
