/*
 * Fills the top of a card in two steps, first a toolbar with the commands and the search box, then
 * a heading row with code and title, both appended to the given layout. Nothing is connected and
 * the labels stay empty, so the caller wires the actions and sets the texts. The widgets belong to
 * the card or its toolbar, so the returned pointers last only as long as the card.
 */
#include "finance/ui/MasterCardTop.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

MasterCardTop addMasterCardTop(QWidget *card, QVBoxLayout *root, const std::pair<QString, QString> &extra)
{
    MasterCardTop top;
    auto *bar = new QToolBar(card);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    root->addWidget(bar);
    auto action = [bar](const char *name, const QString &text) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    top.addNew = action("add_new_bar", QStringLiteral("Νέα Εγγραφή"));
    top.remove = action("delete_btn_bar", QStringLiteral("Διαγραφή"));
    top.refresh = action("refresh_bar", QStringLiteral("Ανανέωση"));
    top.store = action("store_btn_bar", QStringLiteral("Αποθήκευση"));
    // An empty object name means no extra command, whatever its text.
    if (!extra.first.isEmpty()) {
        top.extra = bar->addAction(extra.second);
        top.extra->setObjectName(extra.first);
    }
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("Αναζήτηση:"), bar));
    top.search = new QLineEdit(bar);
    top.search->setObjectName(QStringLiteral("search_txt1"));
    top.search->setMaximumWidth(200);
    bar->addWidget(top.search);
    top.close = action("dxBarButton3", QStringLiteral("Κλείσιμο"));

    auto *header = new QHBoxLayout;
    top.code = new QLabel(card);
    top.code->setObjectName(QStringLiteral("code_lbl"));
    top.title = new QLabel(card);
    top.title->setObjectName(QStringLiteral("title_lbl"));
    QFont big = top.title->font();
    big.setBold(true);
    // Three points above the label's default, so 9 becomes 12.
    big.setPointSize(big.pointSize() + 3);
    top.code->setFont(big);
    top.title->setFont(big);
    header->addWidget(top.code);
    header->addWidget(top.title, 1);
    root->addLayout(header);
    return top;
}

} // namespace kovira
