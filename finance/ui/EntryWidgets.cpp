/*
 * Builds the small controls that the entry windows have in common and fills two of their combo
 * boxes from the database. New widgets are parented to the widget passed in, so Qt deletes them
 * with it and callers only borrow the pointers. Most get an object name by which they can be found
 * later. The fill functions empty the box first, so they can be called again to reload it.
 */
#include "finance/ui/EntryWidgets.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/Session.h"
#include "database/Database.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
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
    // Without a focus policy the button stays out of the tab order, and a click leaves the
    // keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The layout moves both widgets under the new wrapper. The editor has the stretch, so it takes all
// extra width while the button keeps its own.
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
        // Enlarges relative to the current font: a 10 pt label becomes 12 pt.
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
    // There is no empty entry here. If the session's storage is not among those listed, findData
    // returns -1 and the box shows no choice.
    box->setCurrentIndex(box->findData(qint64(session.ShopStorageForVouchers)));
    box->setEnabled(session.LockStorages != 1);
}

void fillCategories(QComboBox *box, Database &db)
{
    box->clear();
    box->addItem(QString(), QVariant());
    // `q` is a reference to a query that the Database object hands out, not a local one, so it is
    // released with finish() after the last row.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT LogariasmosCategory_id, LogariasmosCategory_title FROM LogariasmoiCategories ORDER BY LogariasmosCategory_title"));
    while (q.next())
        box->addItem(q.value(1).toString(), q.value(0).toLongLong());
    q.finish();
}

EntryButtons addEntryButtons(QWidget *window, QBoxLayout *layout)
{
    EntryButtons b;
    auto *row = new QHBoxLayout;
    b.store = new QPushButton(u8("Καταχώρηση"), window);
    b.store->setObjectName(QStringLiteral("store_btn"));
    b.store->setToolTip(u8("Αποθήκευση και εκτέλεση του παραστατικού"));
    b.refresh = new QPushButton(u8("Καθαρισμός πεδίων"), window);
    b.refresh->setObjectName(QStringLiteral("refresh_btn"));
    b.refresh->setToolTip(u8("Καθαρισμός Πεδίων"));
    b.close = new QPushButton(u8("Κλείσιμο"), window);
    b.close->setObjectName(QStringLiteral("close_btn"));
    row->addStretch();
    for (QPushButton *p : {b.store, b.refresh, b.close})
        row->addWidget(p);
    // The row was made without a parent; adding it here gives it to the window's layout.
    layout->addLayout(row);
    return b;
}

} // namespace kovira::finance::entry
