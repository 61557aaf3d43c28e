/*
 * Edits the extra charges of one document in a modal grid, one row per charge with its kind, net,
 * VAT and final amounts. The rows live in a ChargeLines object and the grid only mirrors it: an
 * edit goes from the cell handler to ChargeLines, and refresh then redraws the table from there. A
 * caller builds the dialog, sets the document's static id and the form state, and runs
 * ShowMyModal, which answers 1 after a store and 2 after a close. Form state 2 makes the dialog
 * read-only.
 */
#include "documents/ui/entry/TVoucherCreateCharges_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/DbError.h"
#include "core/model/util/Numbers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace kovira;
using kovira::docs::ChargeLine;

namespace {
// Net, Vat and Final must stay adjacent and in this order: refresh reads its amounts array with c
// - Net, so Final (3) gives index 2. Columns is the column count.
enum Column { Kind, Net, Vat, Final, Columns };
QString shown(Money m) { return moneyEditText(m); }
} // namespace

// With no main connection both pointers stay null, build creates no ChargeLines and refresh
// returns before it adds a row.
TVoucherCreateCharges_form::TVoucherCreateCharges_form(QWidget *parent) : QDialog(parent)
{
    DataModule *dm = DataModule::instance();
    if (dm && dm->hasMain()) {
        m_db = &dm->Varnholt();
        m_session = &dm->session();
    }
    build();
}

TVoucherCreateCharges_form::TVoucherCreateCharges_form(Database &db, Session &session, QWidget *parent)
    : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

TVoucherCreateCharges_form::~TVoucherCreateCharges_form() = default;

void TVoucherCreateCharges_form::build()
{
    setObjectName(QStringLiteral("TVoucherCreateCharges_form"));
    setWindowTitle(QStringLiteral(" Πρόσθετες Επιβαρύνσεις Παραστατικού"));
    setModal(true);
    resize(760, 420);
    ask = [this](const QString &q) {
        return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Confirmation")) == mrYes;
    };
    tell = [this](const QString &t) { QMessageBox::information(this, windowTitle(), t); };

    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    voucher_lbl = new QLabel(this);
    voucher_lbl->setObjectName(QStringLiteral("voucher_lbl"));
    voucherCustomer_lbl = new QLabel(this);
    voucherCustomer_lbl->setObjectName(QStringLiteral("voucherCustomer_lbl"));
    QFont bold = voucher_lbl->font();
    bold.setBold(true);
    voucher_lbl->setFont(bold);
    head->addWidget(voucher_lbl);
    head->addWidget(voucherCustomer_lbl, 1);
    layout->addLayout(head);

    m_grid = new QTableWidget(0, Columns, this);
    m_grid->setObjectName(QStringLiteral("VoucherCharges_grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Περιγραφή"), QStringLiteral("Καθ. Αξία"), QStringLiteral("ΦΠΑ"), QStringLiteral("Τελική Τιμή")});
    m_grid->horizontalHeader()->setSectionResizeMode(Kind, QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("footer_lbl"));
    m_footer->setAlignment(Qt::AlignRight);
    layout->addWidget(m_footer);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("FinalValue_lbl"));
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    m_total->setFont(big);
    m_total->setAlignment(Qt::AlignRight);
    layout->addWidget(m_total);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so without this Enter in a cell could press
        // one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_new = button("new_btn", "Νέα Εγγραφή [Ins]");
    m_delete = button("delete_btn", "Διαγραφή");
    m_store = button("store_btn", "Εισαγωγή [F8]");
    buttons->addStretch();
    m_close = button("close_btn", "Κλείσιμο [Esc]");
    layout->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &TVoucherCreateCharges_form::newClick);
    connect(m_delete, &QPushButton::clicked, this, &TVoucherCreateCharges_form::deleteClick);
    connect(m_store, &QPushButton::clicked, this, &TVoucherCreateCharges_form::storeClick);
    connect(m_close, &QPushButton::clicked, this, &TVoucherCreateCharges_form::closeClick);
    // refresh also raises cellChanged while it fills the cells; m_filling keeps those from being
    // taken for typing. A kind change comes from the row's combo box instead.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_filling)
            return;
        const QString text = m_grid->item(row, column)->text();
        if (column == Net)
            typeNet(row, text);
        else if (column == Final)
            typeFinal(row, text);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { refreshTotals(); });

    if (m_db && m_session)
        m_lines = std::make_unique<docs::ChargeLines>(*m_db, m_session->User_ID, m_session->ScratchKey);
    FormFrame::attach(this);
}

void TVoucherCreateCharges_form::Set_Voucher_StaticID(int staticId)
{
    if (!m_lines)
        return;
    // The kinds come first because refresh fills the row combos from m_kinds. After a DbError the
    // grid still shows what was loaded.
    try {
        m_kinds = m_lines->kinds();
        m_lines->setStaticId(staticId);
    } catch (const DbError &e) {
        tell(e.message());
    }
    refresh();
}

int TVoucherCreateCharges_form::Get_Voucher_StaticID() const { return m_lines ? int(m_lines->staticId()) : 0; }

// Refreshing is part of the switch: combos and item flags are set per row from m_formState, so
// rows already drawn would otherwise keep their old editing rights.
void TVoucherCreateCharges_form::Set_VoucherFormState(int state)
{
    m_formState = state;
    const bool view = state == 2;
    m_new->setEnabled(!view);
    m_delete->setEnabled(!view);
    m_store->setEnabled(!view);
    m_grid->setEditTriggers(view ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(view ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    refresh();
}

void TVoucherCreateCharges_form::refresh()
{
    if (!m_lines)
        return;
    m_filling = true;
    const bool view = m_formState == 2;
    // Read before the row count changes, as shrinking the table can move the current cell.
    const int current = m_grid->currentRow();
    m_grid->setRowCount(m_lines->count());
    for (int r = 0; r < m_lines->count(); ++r) {
        const ChargeLine &l = m_lines->lines().at(r);
        auto *kind = new QComboBox(m_grid);
        kind->addItem(QString(), QVariant());
        for (const auto &[id, title] : m_kinds)
            kind->addItem(title, id);
        // Set before the signal is connected, so drawing a row does not count as a choice. An id
        // not among the kinds gives -1, which max turns into the blank entry 0.
        kind->setCurrentIndex(std::max(0, kind->findData(l.chargeId)));
        kind->setEnabled(!view);
        // The row is found by the combo itself and not by a captured r, which would be wrong once
        // rows shift. The blank entry has no data and passes 0 as the kind.
        connect(kind, &QComboBox::currentIndexChanged, this, [this, kind] {
            for (int i = 0; i < m_grid->rowCount(); ++i)
                if (m_grid->cellWidget(i, Kind) == kind)
                    chooseKind(i, kind->currentData().toLongLong());
        });
        m_grid->setCellWidget(r, Kind, kind);
        const Money values[] = {l.amounts.net, l.amounts.vat, l.amounts.final};
        for (int c = Net; c <= Final; ++c) {
            auto *item = new QTableWidgetItem(shown(values[c - Net]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == Vat || view)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(r, c, item);
        }
    }
    // After deleting the last of three rows, current 2 is clamped to 1; with no current cell, -1
    // becomes 0.
    if (m_lines->count() > 0)
        m_grid->setCurrentCell(std::clamp(current, 0, m_lines->count() - 1), Net);
    m_filling = false;
    refreshTotals();
}

void TVoucherCreateCharges_form::refreshTotals()
{
    if (!m_lines)
        return;
    const docs::ChargeAmounts s = m_lines->sums();
    m_footer->setText(QStringLiteral("Καθ. Αξία: %1    ΦΠΑ: %2    Τελική Τιμή: %3").arg(shown(s.net), shown(s.vat), shown(s.final)));
    if (m_lines->count() > 0)
        m_total->setText(QStringLiteral("ΤΕΛΙΚΗ ΑΞΙΑ : ") + shown(s.net + s.vat));
}

void TVoucherCreateCharges_form::chooseKind(int row, qint64 chargeId)
{
    try {
        m_lines->setKind(row, chargeId);
    } catch (const DbError &e) {
        tell(e.message());
    }
    // The redraw also follows a failure, so the combo shows the kind the lines really hold.
    refresh();
}

// An empty answer means the value was taken; other text is the reason for the refusal. The refresh
// then replaces the typed text with the held amounts.
void TVoucherCreateCharges_form::typeNet(int row, const QString &text)
{
    const QString refused = m_lines->typeNet(row, text);
    if (!refused.isEmpty())
        tell(refused);
    refresh();
}

void TVoucherCreateCharges_form::typeFinal(int row, const QString &text)
{
    const QString refused = m_lines->typeFinal(row, text);
    if (!refused.isEmpty())
        tell(refused);
    refresh();
}

void TVoucherCreateCharges_form::newClick()
{
    if (!m_lines || m_formState == 2)
        return;
    const int row = m_lines->insert();
    refresh();
    // The new row exists in the grid only after refresh, so the focus is set last.
    m_grid->setCurrentCell(row, Kind);
    m_grid->setFocus();
}

void TVoucherCreateCharges_form::deleteClick()
{
    if (!m_lines || m_formState == 2 || m_lines->count() == 0)
        return;
    const int row = m_grid->currentRow();
    if (row < 0 || !ask(docs::deleteChargeQuestion()))
        return;
    m_lines->remove(row);
    refresh();
}

void TVoucherCreateCharges_form::storeClick()
{
    if (!m_lines || m_formState == 2)
        return;
    // Result 1 closes the dialog with 1; otherwise it stays open on the refreshed rows.
    const int r = m_lines->store();
    refresh();
    if (r == 1) {
        m_result = 1;
        done(1);
    }
}

void TVoucherCreateCharges_form::closeClick()
{
    if (m_lines && m_formState != 2)
        m_lines->close();
    m_result = 2;
    done(2);
}

// Escape is taken here because QDialog would reject on its own and skip closeClick, with its close
// of the lines and its result 2.
void TVoucherCreateCharges_form::keyPressEvent(QKeyEvent *event)
{
    const bool view = m_formState == 2;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (!view)
            m_new->click();
        return;
    case Qt::Key_Delete:
        if (!view)
            m_delete->click();
        return;
    case Qt::Key_F8:
        if (!view)
            m_store->click();
        return;
    case Qt::Key_Escape:
        m_close->click();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

int TVoucherCreateCharges_form::ShowMyModal()
{
    // exec can outlive the dialog if it is deleted on closing; the pointer is then null, m_result
    // cannot be read and 1 is returned.
    QPointer<TVoucherCreateCharges_form> self(this);
    exec();
    return self ? self->m_result : 1;
}

KOVIRA_REGISTER_FORM(TVoucherCreateCharges_form);
