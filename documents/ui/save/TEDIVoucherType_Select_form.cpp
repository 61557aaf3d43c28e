/*
 * Lets the user pick one EDI document type from a combo box. ShowMyModal fills the list and runs
 * the dialog, and a result of 1 means that chosenType holds a real id. The blank first entry
 * carries 0 and stands for no choice.
 */
#include "documents/ui/save/TEDIVoucherType_Select_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/lists/CompanyLists.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kovira;

// Uses the main connection and the logged-in session, which must exist because its pointer is
// dereferenced here.
TEDIVoucherType_Select_form::TEDIVoucherType_Select_form(QWidget *parent)
    : TEDIVoucherType_Select_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TEDIVoucherType_Select_form::TEDIVoucherType_Select_form(Database &db, Session &, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("EDIVoucherType_Select_form"));
    setProperty("formClass", QStringLiteral("TEDIVoucherType_Select_form"));
    setWindowTitle(QStringLiteral(" Επιλογή EDI Τύπου"));
    auto *root = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Επιλογή EDI :")));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("EDIVoucherType_lookup"));
    row->addWidget(m_type, 1);
    root->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *insert = new QPushButton(QStringLiteral("Εισαγωγή"));
    insert->setObjectName(QStringLiteral("insert_btn"));
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο [Esc]"));
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(insert);
    buttons->addWidget(close);
    root->addLayout(buttons);
    connect(insert, &QPushButton::clicked, this, &TEDIVoucherType_Select_form::insertClick);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    resize(420, 120);
}

// Can still be read after the dialog closes, as the combo keeps its selection until the next
// ShowMyModal.
qint64 TEDIVoucherType_Select_form::chosenType() const { return m_type->currentData().toLongLong(); }

// Inserting with the blank entry selected ends like a cancel: id 7 gives 1, id 0 gives 2.
void TEDIVoucherType_Select_form::insertClick() { done(chosenType() > 0 ? 1 : 2); }

int TEDIVoucherType_Select_form::ShowMyModal()
{
    ApplyUserRights(this);
    // The list is rebuilt at each opening, so a second run neither repeats entries nor starts from
    // the earlier choice.
    m_type->clear();
    m_type->addItem(QString(), 0);
    lists::Items types = lists::ediVoucherTypes(m_db);
    // Sorted by title in the user's language order. The blank entry was added beforehand and so
    // keeps index 0, which the Del key relies on.
    std::stable_sort(types.begin(), types.end(), [](const auto &a, const auto &b) { return a.second.localeAwareCompare(b.second) < 0; });
    for (const auto &item : types)
        m_type->addItem(item.second, item.first);
    // Escape gives 0 from exec(), which is reported as 2.
    return exec() == 1 ? 1 : 2;
}

void TEDIVoucherType_Select_form::keyPressEvent(QKeyEvent *event)
{
    // Del clears the choice.
    if (event->key() == Qt::Key_Delete) {
        m_type->setCurrentIndex(0);
        return;
    }
    QDialog::keyPressEvent(event);
}

KOVIRA_REGISTER_FORM(TEDIVoucherType_Select_form);
