#include "crm/ui/CrmForms.h"

#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace kovira::crm {

QWidget *openForm(const QString &formClass, QWidget *opener)
{
    QWidget *form = FormRegistry::global().create(formClass, nullptr);
    if (!form)
        return nullptr;
    form->setAttribute(Qt::WA_DeleteOnClose);
    FormWindows::showInArea(form, opener);
    return form;
}

bool popupKey(QWidget *form, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        form->close();
        return true;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && watched != form) {
        QWidget *w = qobject_cast<QWidget *>(watched);
        if (!w || (w->focusPolicy() & Qt::TabFocus) == 0)
            return false;
        for (QWidget *n = key == Qt::Key_Down ? w->nextInFocusChain() : w->previousInFocusChain(); n && n != w;
             n = key == Qt::Key_Down ? n->nextInFocusChain() : n->previousInFocusChain()) {
            if (form->isAncestorOf(n) && n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus)) {
                n->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return false;
}

void tell(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Attention")); }

bool askYesNo(const QString &caption, const QString &text)
{
    return ShowMessageBox(caption, text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
}


AssigneeGrid::AssigneeGrid(QWidget *parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Χρήστης"), QStringLiteral("Ειδοποιήθηκε")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    verticalHeader()->hide();
}

void AssigneeGrid::setUsers(const QList<QPair<qint64, QString>> &users)
{
    const QList<Assignee> rows = assignees();
    m_users = users;
    setAssignees(rows);
}

void AssigneeGrid::addRow(qint64 userId, bool notified)
{
    const int row = rowCount();
    insertRow(row);
    auto *box = new QComboBox(this);
    for (const auto &[id, name] : std::as_const(m_users))
        box->addItem(name, id);
    int at = box->findData(userId);
    if (at < 0 && userId > 0) {
        box->addItem(QString::number(userId), userId); // not among the company's users: the store refuses it
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
    setCellWidget(row, 0, box);
    auto *flag = new QTableWidgetItem;
    flag->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    flag->setCheckState(notified ? Qt::Checked : Qt::Unchecked);
    setItem(row, 1, flag);
}

void AssigneeGrid::setAssignees(const QList<Assignee> &rows)
{
    setRowCount(0);
    for (const Assignee &a : rows)
        addRow(a.userId, a.notified);
}

QList<Assignee> AssigneeGrid::assignees() const
{
    QList<Assignee> out;
    for (int r = 0; r < rowCount(); ++r) {
        const auto *box = qobject_cast<QComboBox *>(cellWidget(r, 0));
        const qint64 id = box ? box->currentData().toLongLong() : 0;
        if (id > 0)
            out.append({id, item(r, 1) && item(r, 1)->checkState() == Qt::Checked});
    }
    return out;
}

AssigneeBox assigneeBox(QWidget *parent, const QString &title)
{
    AssigneeBox b;
    b.box = new QGroupBox(title, parent);
    auto *wl = new QVBoxLayout(b.box);
    auto *nav = new QHBoxLayout;
    b.insert = new QToolButton(b.box);
    b.insert->setObjectName(QStringLiteral("userInsert"));
    b.insert->setText(QStringLiteral("+"));
    b.insert->setToolTip(QStringLiteral("Νέος χρήστης"));
    b.remove = new QToolButton(b.box);
    b.remove->setObjectName(QStringLiteral("userDelete"));
    b.remove->setText(QStringLiteral("−"));
    b.remove->setToolTip(QStringLiteral("Διαγραφή χρήστη"));
    nav->addWidget(b.insert);
    nav->addWidget(b.remove);
    nav->addStretch(1);
    wl->addLayout(nav);
    b.grid = new AssigneeGrid(b.box);
    b.grid->setObjectName(QStringLiteral("users"));
    wl->addWidget(b.grid, 1);
    return b;
}

} // namespace kovira::crm
