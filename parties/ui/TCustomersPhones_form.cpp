/*
 * Edits the phone numbers of one customer as rows of a PartyChildList shown in a PartyListGrid.
 * openFor loads the rows, called directly or through the dynamic property Cust_ID. The buttons
 * below the grid and the grid's own navigator work on the same list, and deleting and storing
 * share the same slots. The grid is refilled after a load, an added row, a removal or a successful
 * post.
 */
#include "parties/ui/TCustomersPhones_form.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/grid/DataGrid.h"
#include "parties/ui/PartyListGrid.h"

#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

namespace {
const QString kCaption = QStringLiteral(" Τηλέφωνα επικοινωνίας πελάτη");
}

TCustomersPhones_form::TCustomersPhones_form(QWidget *parent)
    : TCustomersPhones_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TCustomersPhones_form::TCustomersPhones_form(Database &db, const Session &session, QWidget *parent)
    : ModuleForm(parent), m_list(db, session, parties::partyLists::phones())
{
    setObjectName(QStringLiteral("CustomersPhones_form"));
    setProperty("formClass", QStringLiteral("TCustomersPhones_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Διαχείριση  στοιχείων επικοινωνίας πελάτη"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    m_heading2 = new QLabel(this);
    m_heading2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(heading);
    layout->addWidget(m_heading2);
    m_grid = new PartyListGrid(m_list, QStringLiteral("CustomersPhones"), this);
    m_grid->insertRow = [this] { return m_list.addRow(); };
    // The row passed in is not used: delete_btnClick takes the focused row, asks and deletes.
    m_grid->deleteRow = [this](int) { delete_btnClick(); };
    m_grid->postRows = [this] { store_btnClick(); };
    layout->addWidget(m_grid);
    auto *buttons = new ButtonBar(this);
    connect(buttons->addNew(QStringLiteral("new_btn")), &QPushButton::clicked, this, &TCustomersPhones_form::new_btnClick);
    connect(buttons->addDelete(QStringLiteral("delete_btn")), &QPushButton::clicked, this, &TCustomersPhones_form::delete_btnClick);
    connect(buttons->addStore(QStringLiteral("store_btn")), &QPushButton::clicked, this, &TCustomersPhones_form::store_btnClick);
    layout->addLayout(buttons);
}

bool TCustomersPhones_form::event(QEvent *e)
{
    // Any dynamic property sends this event, also formClass during construction, when m_heading2
    // does not exist yet; hence the check of the name. The property brings only an id, so the
    // heading on show is kept.
    if (e->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == QByteArrayLiteral("Cust_ID"))
        openFor(property("Cust_ID").toLongLong(), m_heading2->text());
    return ModuleForm::event(e);
}

void TCustomersPhones_form::openFor(qint64 customerId, const QString &heading)
{
    Cust_ID = customerId;
    m_heading2->setText(heading);
    m_list.load(customerId);
    m_grid->refill();
}

void TCustomersPhones_form::new_btnClick()
{
    if (Cust_ID <= 0)
        return;
    // The grid must be refilled before the focus is set, since it does not show the new row until
    // then.
    const int row = m_list.addRow();
    m_grid->refill();
    m_grid->grid()->setFocusedRow(row);
}

void TCustomersPhones_form::delete_btnClick()
{
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της επικοινωνίας ;"), QString(), true, true, false,
                       QStringLiteral("Attention"))
        != mrYes)
        return;
    if (m_list.remove(row)) {
        m_grid->refill();
        ShowMessageBox(kCaption, QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."), QString(), false, false, true,
                       QStringLiteral("Done"));
    }
}

void TCustomersPhones_form::store_btnClick()
{
    // When the post fails the grid is left alone, so the rows stay on show as they were typed.
    if (m_list.post())
        m_grid->refill();
}

KOVIRA_REGISTER_FORM(TCustomersPhones_form);

} // namespace kovira
