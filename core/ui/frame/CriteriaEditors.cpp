/*
 * Builds the input widgets of a criteria panel and turns their state back into criteria values.
 * One sentinel day, noFilterDate(), stands for an empty date editor: dateOf reads it as a null
 * date and the day pairing skips it. The pairing and the manufacturer cascade are signal
 * connections that last as long as the widgets they join.
 */
#include "core/ui/frame/CriteriaEditors.h"

#include "core/model/lists/CompanyLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kovira::criteria {

QDateEdit *dateEdit(QWidget *parent, const QString &name) { return newDateBox(parent, name); }

QDate dateOf(const QWidget *w)
{
    const auto *d = qobject_cast<const QDateEdit *>(w);
    return d && d->date() != noFilterDate() ? d->date() : QDate();
}

Tri triOf(const QWidget *w)
{
    // Any other widget, or null, reads as Grey, the same answer as a partially checked box.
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
    // Setting the other editor fires its own dateChanged, but by then both days are equal and the
    // strict comparison stops the echo. With 1 to 10 May, moving the first to 15 May sets the
    // second to 15 May.
    QObject::connect(first, &QDateEdit::dateChanged, second, [none, second](const QDate &d) {
        if (d != none && second->date() != none && d > second->date())
            second->setDate(d);
    });
    QObject::connect(second, &QDateEdit::dateChanged, first, [none, first](const QDate &d) {
        if (d != none && first->date() != none && d < first->date())
            first->setDate(d);
    });
}

QPair<QLineEdit *, QLineEdit *> numberEditors(QWidget *parent, const QString &name, const QString &name2)
{
    auto *a = new QLineEdit(parent), *b = new QLineEdit(parent);
    a->setObjectName(name);
    b->setObjectName(name2);
    for (QLineEdit *e : {a, b})
        e->setAlignment(Qt::AlignRight);
    return {a, b};
}

void addPairRow(QGridLayout *g, int row, QWidget *label, QWidget *first, QWidget *second)
{
    QWidget *parent = first->parentWidget();
    if (label)
        g->addWidget(label, row, 0);
    g->addWidget(first, row, 1);
    g->addWidget(new QLabel(QStringLiteral("έως"), parent), row, 2);
    g->addWidget(second, row, 3);
}

void cascadeManufacturerTypes(Database &db, QComboBox *manufacturer, QComboBox *types)
{
    // db is captured by reference, so it has to outlive this connection.
    QObject::connect(manufacturer, &QComboBox::currentIndexChanged, types, [&db, manufacturer, types] {
        const QVariant m = manufacturer->currentData();
        if (m.isNull())
            return;
        const QVariant kept = types->currentData();
        // Silences the list while it is emptied and refilled, so listeners see no passing
        // selection.
        const QSignalBlocker block(types);
        types->clear();
        types->addItem(QString(), QVariant());
        for (const auto &[id, title] : lists::manufacturerTypesOf(db, m))
            types->addItem(title, id);
        // Row 0 is the blank entry, used when no type was chosen or the kept one is not in the new
        // list.
        const int i = kept.isNull() ? -1 : types->findData(kept);
        types->setCurrentIndex(i >= 0 ? i : 0);
    });
}

} // namespace kovira::criteria
