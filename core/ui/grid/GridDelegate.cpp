/*
 * Opens, fills and reads back the grid's cell editors, choosing by the column type that the
 * model's horizontal header gives. createEditor builds the widget, setEditorData loads the model's
 * value, and setModelData writes the result back unless a text or date fails its check. Text and
 * number cells share one rule, built in limitOf: createEditor takes the length from it and refusal
 * tests the typed text against it. eventFilter takes over Tab, and Enter where the view asks for
 * it, commits through the same path and then moves on.
 */
#include "core/ui/grid/GridDelegate.h"

#include "core/ui/dialogs/MessageBox.h"
#include "core/model/limits/EditorLimits.h"
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "core/ui/grid/GridCells.h"
#include "core/ui/widgets/DateBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

namespace kovira {

namespace {

// The type is a property of the column, kept in its header under GridTypeRole. A column without
// one is edited as text. The index must be valid, since its model is used unchecked.
ColumnType typeOf(const QModelIndex &index)
{
    const QVariant t = index.model()->headerData(index.column(), Qt::Horizontal, GridTypeRole);
    return t.isValid() ? ColumnType(t.toInt()) : ColumnType::Text;
}

QString fieldOf(const QModelIndex &index)
{
    return index.model()->headerData(index.column(), Qt::Horizontal, GridDataModel::FieldRole).toString();
}

QString captionOf(const QModelIndex &index)
{
    const QString caption = index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
    return caption.isEmpty() ? fieldOf(index) : caption;
}

// Starts from the rule registered for the field, or from a default EditorLimit when no limits are
// installed, then tightens it by column type.
EditorLimit limitOf(const QModelIndex &index)
{
    EditorLimit limit;
    if (const EditorLimits *limits = EditorLimits::current())
        limit = limits->find(fieldOf(index));
    switch (typeOf(index)) {
    case ColumnType::Integer: limit.integer = true; break;
    case ColumnType::Decimal:
    case ColumnType::Money:
        // Amounts are exact to four decimals and fourteen whole digits, whatever the column.
        if (limit.precision == 0 || limit.scale > Money::Decimals || limit.precision - limit.scale > 14) {
            // Precision counts all digits, scale those after the comma. With no precision given,
            // or a scale above four, the rule becomes scale 4 and precision 18. A column of
            // precision 18 and scale 2 would allow 16 whole digits, so it keeps scale 2 and drops
            // to precision 16. Precision 10 with scale 2 passes unchanged.
            limit.scale = limit.precision == 0 || limit.scale > Money::Decimals ? Money::Decimals : limit.scale;
            limit.precision = 14 + limit.scale;
        }
        break;
    default: break;
    }
    return limit;
}

// A number as the user types it in Greek: comma decimals, no grouping.
QString editText(const QVariant &value, ColumnType type)
{
    if (value.isNull() || !value.isValid())
        return {};
    QString text;
    if (type == ColumnType::Money)
        text = Money::fromVariant(value).toString(Money::Decimals);
    else if (type == ColumnType::Decimal)
        text = QString::number(value.toDouble(), 'f', 6);
    else
        return value.toString();
    // Zeros are trimmed only behind a decimal point, so 100 keeps its zeros. A Decimal of 1.5
    // comes here as 1.500000 and leaves as 1,5, while 2.000000 loses its zeros, then the bare
    // point, and leaves as 2.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', u',');
}

} // namespace

// Returns a reference to one function shared by the whole program, so assigning to the result
// replaces the message box for all grids. An empty function is allowed: setModelData tests it
// before the call.
std::function<void(const QString &)> &GridDelegate::showRefusal()
{
    static std::function<void(const QString &)> show = [](const QString &message) {
        ShowMessageBox(QStringLiteral(" Έλεγχος τιμής"), message, QString(), false, false, true, QStringLiteral("Attention"));
    };
    return show;
}

QString GridDelegate::refusal(const QModelIndex &index, const QString &typed)
{
    if (!index.isValid())
        return {};
    const ColumnType type = typeOf(index);
    // Yes/no and date columns have no typed text to judge here, so they pass.
    if (type != ColumnType::Text && type != ColumnType::Integer && type != ColumnType::Decimal && type != ColumnType::Money)
        return {};
    return EditorLimits::check(limitOf(index), typed, captionOf(index));
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (typeOf(index)) {
    case ColumnType::Bool: {
        auto *box = new QComboBox(parent);
        // The order matters: setEditorData picks entry 0 for true and entry 1 for false. The true
        // and false stored as item data are what setModelData writes back.
        box->addItem(QStringLiteral("Ναι"), true);
        box->addItem(QStringLiteral("Όχι"), false);
        return box;
    }
    case ColumnType::Date: {
        auto *edit = new DateBox(parent);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    }
    case ColumnType::DateTime: {
        auto *edit = new DateTimeBox(parent);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        edit->setCalendarPopup(true);
        return edit;
    }
    case ColumnType::Text:
    case ColumnType::Integer:
    case ColumnType::Decimal:
    case ColumnType::Money: {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        const EditorLimit limit = limitOf(index);
        if (limit.maxLength > 0)
            edit->setMaxLength(limit.maxLength);
        // Numbers are right-aligned while being typed; only text columns keep the default
        // alignment.
        if (typeOf(index) != ColumnType::Text)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QComboBox *>(editor); box && typeOf(index) == ColumnType::Bool) {
        box->setCurrentIndex(value.toBool() ? 0 : 1);
    } else if (auto *dt = qobject_cast<QDateTimeEdit *>(editor)) {
        // A cell without a valid date opens on today, or on the present moment for a date with
        // time, so committing it untouched stores that value.
        if (typeOf(index) == ColumnType::Date)
            dt->setDate(value.toDate().isValid() ? value.toDate() : QDate::currentDate());
        else
            dt->setDateTime(value.toDateTime().isValid() ? value.toDateTime() : QDateTime::currentDateTime());
        // Typing starts at the day, wherever the cursor was left.
        dt->setCurrentSection(QDateTimeEdit::DaySection);
        dt->setSelectedSection(QDateTimeEdit::DaySection);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(editText(value, typeOf(index)));
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && typeOf(index) == ColumnType::Bool) {
        model->setData(index, box->currentData(), Qt::EditRole);
    } else if (auto *dt = qobject_cast<QDateTimeEdit *>(editor)) {
        // A date typed but not yet taken is taken now; one that does not exist is refused.
        if (!acceptTypedDate(dt))
            return;
        model->setData(index, typeOf(index) == ColumnType::Date ? QVariant(dt->date()) : QVariant(dt->dateTime()), Qt::EditRole);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QString message = refusal(index, line->text());
        if (message.isEmpty()) {
            model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        // Refused at the cell: the value is kept out, the user told which column and
        // brought back to it with the text typed, to correct it.
        const QString typed = line->text();
        // An item view parents its editors to its viewport, so the view is two levels up. The
        // guarded pointer turns null if the view is destroyed before the timer fires.
        QPointer<QAbstractItemView> view = qobject_cast<QAbstractItemView *>(editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr);
        // A plain index may go stale before the timer fires; the persistent one follows its row or
        // becomes invalid if the row is removed.
        const QPersistentModelIndex at(index);
        // The delay lets the current editor finish closing, and lets a Tab or Enter in eventFilter
        // finish its move, before the user is brought back here. The view, or failing that the
        // delegate, is the timer's context, so nothing runs once that object is gone.
        QTimer::singleShot(0, view ? static_cast<QObject *>(view.data()) : this, [view, at, typed, message] {
            if (showRefusal())
                showRefusal()(message);
            // Tested after the message, because a modal box runs its own event loop and the view
            // or the row can disappear meanwhile.
            if (!view || !at.isValid())
                return;
            // edit() reloads the model's old value through setEditorData, so the refused text has
            // to be put back after it.
            view->setCurrentIndex(at);
            view->edit(at);
            if (auto *again = qobject_cast<QLineEdit *>(view->indexWidget(at)))
                again->setText(typed);
            else if (auto *focused = qobject_cast<QLineEdit *>(view->focusWidget()))
                focused->setText(typed);
        });
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && object->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = static_cast<QWidget *>(object);
        GridView *view = editor->parentWidget() ? qobject_cast<GridView *>(editor->parentWidget()->parentWidget()) : nullptr;
        if (view && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            const QModelIndex from = view->currentIndex();
            // The order is fixed: commit while the editor still holds the text, then close, then
            // move. NoHint keeps the view from choosing a next cell itself, since the step is made
            // below.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            const QModelIndex to = forward ? view->nextCell(from) : previousGridCell(view, from);
            if (to.isValid()) {
                view->setCurrentIndex(to);
                // A read-only cell still becomes current, but no editor is opened on it.
                if (to.flags() & Qt::ItemIsEditable)
                    view->edit(to);
            }
            return true;
        }
        // Where Enter walks the cells, the Enter that ends a cell's typing walks on too.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Enter and Alt+Enter are left to the base class; Shift+Enter steps forward like
        // plain Enter. Unlike Tab, this only selects the next cell and opens no editor.
        if (view && enter && view->enterMovesToNextCell && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QModelIndex from = view->currentIndex();
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            const QModelIndex to = view->nextCell(from);
            if (to.isValid())
                view->setCurrentIndex(to);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace kovira
