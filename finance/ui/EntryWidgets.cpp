#include "finance/ui/EntryWidgets.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira::finance::entry {

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton *ellipsis(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(QStringLiteral("…"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(28);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QWidget *withButton(QWidget *parent, QWidget *editor, QPushButton *button)
{
    auto *w = new QWidget(parent);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(editor, 1);
    h->addWidget(button);
    return w;
}

QWidget *heading(QWidget *parent, const char *first, const char *second)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("HeaderPanel"));
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(4, 4, 4, 4);
    for (const char *t : {first, second}) {
        auto *l = new QLabel(u8(t), w);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        l->setFont(f);
        v->addWidget(l);
    }
    return w;
}

void fillStorages(QComboBox *box, Database &db, const Session &session)
{
    box->clear();
    for (const auto &[id, title] : lists::storagesOfShops(db, session.Company_ID, session.User_Shops2See_Ids))
        box->addItem(title, id);
    box->setCurrentIndex(box->findData(qint64(session.ShopStorageForVouchers)));
    box->setEnabled(session.LockStorages != 1);
}

} // namespace kovira::finance::entry
