/*
 * Builds a small dialog with three radio choices and one input box, and sends the text entered
 * there to the shared opener for the checked choice. The radio button ids link construction and
 * dispatch, since `build` numbers them and `barcodeEntered` switches on them. Showing the dialog
 * applies user rights and saved size, and fetches the session's barcode parameter if it is still
 * empty. That parameter is used only for product searches, so it has to be loaded before the first
 * product scan.
 */
#include "documents/ui/imports/TBarcodeSearch_Form.h"

#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "documents/model/imports/BarcodeLists.h"
#include "documents/ui/imports/ImportWidgets.h"
#include "documents/ui/launch/SharedOpeners.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

TBarcodeSearch_Form::TBarcodeSearch_Form(QWidget *parent) : QDialog(parent)
{
    // Without a main connection both pointers stay null. The dialog still builds, but `showEvent`
    // skips the parameter and `barcodeEntered` returns at once.
    importui::mainDatabase(m_db, m_session);
    build();
}

TBarcodeSearch_Form::TBarcodeSearch_Form(Database &db, Session &session, QWidget *parent) : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

void TBarcodeSearch_Form::build()
{
    setObjectName(QStringLiteral("BarcodeSearch_Form"));
    setProperty("formClass", QStringLiteral("TBarcodeSearch_Form"));
    setWindowTitle(u8(" Barcode Αναζήτηση"));
    setMinimumSize(480, 300);
    auto *root = new QVBoxLayout(this);
    auto *heading = new QLabel(u8("Φόρμα αναζήτησης με Barcode"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    root->addWidget(heading);
    auto *hint = new QLabel(u8("Επιλέξτε από τις κατηγορίες αναζήτησης και διαβάστε τον γραμμωτό κώδικα, με την συσκευή barcode."), this);
    hint->setWordWrap(true);
    root->addWidget(hint);
    auto *box = new QGroupBox(u8(" Επιλογές αναζήτησης "), this);
    box->setObjectName(QStringLiteral("RadioGroup"));
    auto *bl = new QVBoxLayout(box);
    RadioGroup = new QButtonGroup(box);
    const QStringList kinds{u8("Πελάτης"), u8("Είδος Αποθήκης"), u8("Παραστατικό")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds.at(i), box);
        // The id is the position in `kinds`, and `barcodeEntered` switches on the same numbers, so
        // reordering the list means reordering the cases too.
        RadioGroup->addButton(r, i);
        bl->addWidget(r);
    }
    RadioGroup->button(0)->setChecked(true);
    root->addWidget(box);
    barcode = new QLineEdit(this);
    barcode->setObjectName(QStringLiteral("barcode"));
    root->addWidget(barcode);
    // Clicking a choice takes the focus, so it is handed back to the box for the next scan to land
    // there.
    connect(RadioGroup, &QButtonGroup::idClicked, this, [this] { barcode->setFocus(); });
    connect(barcode, &QLineEdit::returnPressed, this, &TBarcodeSearch_Form::barcodeEntered);
}

void TBarcodeSearch_Form::showEvent(QShowEvent *event)
{
    if (FormFrame *frame = FormFrame::current()) {
        frame->ApplyUserRights(this);
        frame->RestoreFormSize(this);
    }
    // The value is kept in the session, so later openings skip the query. After a `DbError` it
    // stays empty and the next showing tries again.
    if (m_db && m_session && m_session->BarCodeAddZeroRemoveLast.isEmpty()) {
        try {
            m_session->BarCodeAddZeroRemoveLast = proc::SelectParameter(*m_db, {.User_id = m_session->User_ID,
                                                                                 .Parameter_Code = QStringLiteral("BarCodeAddZeroRemoveLast"),
                                                                                 .Company_id = m_session->Company_ID,
                                                                                 .Value1 = {}, .Value2 = {}, .Value3 = {}})
                                                      .output(QStringLiteral("@Value1"))
                                                      .toString();
        } catch (const DbError &) {
        }
    }
    barcode->clear();
    barcode->setFocus();
    QDialog::showEvent(event);
}

void TBarcodeSearch_Form::barcodeEntered()
{
    docs::SharedOpeners *openers = docs::SharedOpeners::instance();
    const QString text = barcode->text();
    if (!openers || !m_session)
        return;
    // Only the customer and product openers set this, so the dialog closes on their success and
    // stays open after a document scan.
    bool found = false;
    switch (RadioGroup->checkedId()) {
    case 0: found = openers->OpenCustomerByBarcode(text); break;
    case 1: found = openers->OpenProductByBarcode(docs::barCodeAddZeroRemoveLast(text, m_session->BarCodeAddZeroRemoveLast)); break;
    case 2: openers->OpenVoucherByBarcode(text); break;
    default: break;
    }
    barcode->clear();
    if (found)
        accept();
}

KOVIRA_REGISTER_FORM(TBarcodeSearch_Form);

} // namespace kovira
