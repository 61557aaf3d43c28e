// The entry form's serial numbers, lots, additional data and save problem lists: members of
// TVouchers_Create_form kept beside the dialogs they open.
#include "documents/ui/entry/TVouchers_Create_form.h"

#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "database/Database.h"
#include "documents/model/pricing/DocumentPricing.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/ui/entry/VoucherDetailGrid.h"
#include "documents/ui/entry/VoucherLinesModel.h"
#include "documents/ui/save/ProblemListDialog.h"
#include "documents/ui/save/TSNsTemp_form.h"
#include "documents/ui/save/TVoucherCreateAdds_form.h"
#include "documents/ui/save/TVouchersDetailsTempCheckProduction_Form.h"
#include "products/ui/TProductsLots_Select_form.h"
#include "products/ui/TProductsLots_edit_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

using namespace kovira;
using namespace kovira::docs;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Gives the form's dialog hooks their real implementations. The click handlers below never open
// the serial, additional data or lot choice dialogs directly but call these hooks, so this has to
// run before a click or a save reaches one of them.
void TVouchers_Create_form::installTrackingDialogs()
{
    saveDialogs.problemList = [this](const ProblemList &list) {
        const QString header = problemListHeader(VoucherCode->currentText(), VoucherNumber->text(), shopstorage->currentText());
        ProblemListDialog dialog(*m_db, *m_session, list, header, this);
        // Only 1, an accepted supervisor code, lets the save continue; closing the list in another
        // way counts as a refusal.
        return dialog.ShowMyModal() == 1;
    };
    saveDialogs.productionShortage = [this](qint64 storage) {
        TVouchersDetailsTempCheckProduction_Form form(*m_db, *m_session, this);
        form.Set_ShopStorage_id(storage);
        form.ShowMyModal();
    };
    showSerialDialog = [](TSNsTemp_form &dialog) { return dialog.ShowMyModal(); };
    showVoucherAdds = [](TVoucherCreateAdds_form &dialog) { return dialog.ShowMyModal(); };
    pickLot = [this](qint64 product, qint64 storage) {
        LotPick pick;
        TProductsLots_Select_form picker(*m_db, *m_session, this);
        // The product and the lot travel through static members of the picker class, so they are
        // shared by all its instances. The lot is set to 0 first so that a choice left from an
        // earlier picker can't be read back as this one's.
        TProductsLots_Select_form::Set_Product_id(product);
        TProductsLots_Select_form::Set_ProductLot_id(0);
        pick.lots = picker.openLists(storage);
        // With no lots to offer the picker is not shown. The caller can tell this case from a
        // cancelled choice by the count in `lots`.
        if (pick.lots == 0)
            return pick;
        pick.result = picker.ShowMyModal();
        if (pick.result == 1)
            pick.lotId = TProductsLots_Select_form::Get_ProductLot_id();
        return pick;
    };
    confirmLotRemoval = [] {
        return ShowMessageBox(s(" Έλεγχος διαγραφής παρτίδας"), s("Θα διαγραφεί η επιλεγμένη παρτίδα."), s("Επιθυμείτε να συνεχίσετε;"), true, true, false,
                              s("Attention"))
            == mrYes;
    };
}

// Settles which line a tracking action is for: an explicit row wins, then the grid's current row,
// then the row remembered in m_menuRow. For example, 3 gives 3, while -1 with the grid standing on
// row 5 gives 5. The fallback is returned unchecked, so callers must still expect a row that does
// not exist.
int TVouchers_Create_form::trackingRow(int row) const
{
    if (row >= 0)
        return row;
    const QModelIndex at = voucherDetail_Grid->currentIndex();
    return at.isValid() ? at.row() : m_menuRow;
}

void TVouchers_Create_form::SerialNoBtnClick(int row)
{
    if (!m_doc)
        return;
    row = trackingRow(row);
    // openSerials decides whether this line may have serial numbers now and also supplies the
    // values for the dialog. A refusal can come without a message, and then the click simply does
    // nothing.
    const SerialOpening opening = openSerials(*m_doc, row, CheckSerials_check->isChecked());
    if (!opening.open) {
        if (!opening.message.isEmpty())
            say(opening.message);
        return;
    }
    TSNsTemp_form dialog(*m_db, *m_session, this);
    // Assigned before the setters below, because the dialog announces its mode from inside them,
    // as soon as it knows both the product's behaviour and the document's serial status. The text
    // is passed on to the document's own line balloon, if it has one.
    dialog.balloon = [this](const QString &title, const QString &text) {
        if (m_doc && m_doc->lineBalloon)
            m_doc->lineBalloon(pricing::Balloon{title, text, false, 10});
    };
    dialog.Set_voucherdetail_StaticID(opening.lineStaticId);
    dialog.Set_Product_id(opening.productId);
    dialog.Set_Voucher_StaticID(opening.voucherStaticId);
    dialog.Set_Product_SerialNo(opening.productSerialNo);
    dialog.Set_VoucherCode_SNStatus_id(opening.snStatus);
    dialog.Set_Quantity(opening.quantity.toDouble());
    // Comes after all the setters, since open() loads the serial lines from the values they
    // stored.
    dialog.open();
    if (showSerialDialog(dialog) != 1)
        say(s("Δεν επιλέξατε Σειριακούς Αριθμούς."));
}

void TVouchers_Create_form::SelectLotClick(int row)
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    row = trackingRow(row);
    // chooseLot works on the document and calls pickLot itself when it needs the user. The grid is
    // refreshed whether or not a message comes back, and before it is shown, so the user reads it
    // over up-to-date lines.
    const QString message = chooseLot(*m_doc, row, pickLot);
    refreshLinesKeepingFocus();
    if (!message.isEmpty())
        say(message);
}

void TVouchers_Create_form::DeselectLotClick(int row)
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    // The confirmation is handed over as a callback, and the grid is redrawn only when removeLot
    // reports true.
    if (removeLot(*m_doc, trackingRow(row), confirmLotRemoval))
        refreshLinesKeepingFocus();
}

void TVouchers_Create_form::NewLotClick(int row)
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    row = trackingRow(row);
    // The lot card is opened for the product of this line, so the line must be one that takes lots
    // before its product id is read.
    if (!lineTakesLots(*m_doc, row))
        return;
    // Unlike the dialogs above, which live on the stack for one modal run, the card is allocated
    // here and handed to launch::showChild with the form's open context.
    auto *card = new TProductsLots_edit_form(*m_db, *m_session);
    card->Set_Product_id(int(m_doc->lines().at(row).calc.VoucherDetail_Product_id));
    launch::OpenContext ctx = openContext();
    launch::showChild(ctx, card);
}

void TVouchers_Create_form::VoucherAdds_btnClick()
{
    if (!m_doc)
        return;
    // A document without a positive id is passed as 0, and its static id is then withheld too.
    // With id 12 and static id 55 the dialog gets 12 and 55; with id 0 and static id 55 it gets 0
    // and 0.
    const qint64 voucher = m_doc->voucherId() > 0 ? m_doc->voucherId() : 0;
    const qint64 staticId = m_doc->value(s("Voucher_StaticID")).toLongLong();
    TVoucherCreateAdds_form dialog(*m_db, *m_session, nullptr);
    dialog.Set_VoucherFormState(VoucherFormState);
    dialog.Set_Voucher_id(voucher);
    dialog.Set_VoucherState_id(m_doc->value(s("voucher_voucherstate_id")).toLongLong());
    dialog.Set_Voucher_StaticID(voucher > 0 ? staticId : 0);
    dialog.Set_Voucher_Customer_ID(m_doc->value(s("voucher_Customer_ID")).toLongLong());
    dialog.Set_Voucher_TotalValue(Money::fromVariant(m_doc->value(s("voucher_totalvalue"))));
    dialog.setHeaderTexts(VoucherCode->currentText() + s(" - ") + VoucherNumber->text(), code_edit->text() + u' ' + name_edit->text());
    // The insurer and its customer group are taken back only on result 1; otherwise the form keeps
    // the values it had.
    if (showVoucherAdds(dialog) == 1) {
        myVoucherAdd_Insurance_id = int(dialog.Adds_Insurance_id());
        myInsurance_CustomerGroup_id = int(dialog.Adds_Insurance_CustomerGroup_id());
        ShowMyInsuranceAndGroups();
    }
}

// Checks the line's price against the product's purchase data and warns the user. It runs only on
// a new document with customer type 2, and on an existing line that has a product.
void TVouchers_Create_form::ImportValuesCheckClick(int row)
{
    if (!m_doc || VoucherCustomer_Type != 2 || VoucherFormState != StateNew)
        return;
    row = trackingRow(row);
    if (row < 0 || row >= m_doc->lines().size() || !m_doc->lines().at(row).calc.hasProduct())
        return;
    // The company condition keeps a product of another company from being used, and when no row
    // matches the check ends silently. The five values are copied into a map so that the query can
    // be finished before messages are shown.
    QSqlQuery &q = m_db->exec(s("SELECT product_title, product_code, product_blockedquantity, product_priceLastBuy, product_ProodeftikhImport"
                                " FROM Products WHERE product_id = :p AND product_company_id = :c"),
                              {{s("p"), m_doc->lines().at(row).calc.VoucherDetail_Product_id}, {s("c"), m_session->Company_ID}});
    if (!q.next())
        return;
    const QVariantMap product{{s("product_title"), q.value(0)},
                              {s("product_code"), q.value(1)},
                              {s("product_blockedquantity"), q.value(2)},
                              {s("product_priceLastBuy"), q.value(3)},
                              {s("product_ProodeftikhImport"), q.value(4)}};
    q.finish();
    // Stays false while the message boxes below are open and is set back on the last line, so a
    // return added in between would leave it false.
    DetailPostFlag = false;
    // The last argument is true only when the session setting, trimmed, is exactly "1".
    const PurchaseValueCheck check = purchaseValueCheck(product, m_doc->lines().at(row).calc.VoucherDetail_ProductPrice, m_session->User2Remind_id,
                                                        m_session->ProductBuysValuesCheck.trimmed() == u"1");
    if (!check.blockedMessage.isEmpty()) {
        say(check.blockedMessage);
        // A blocked product is told at once and also added to the document's reminder text, which
        // gathers such lines.
        m_doc->reminderInfo += check.reminderLine;
    }
    for (const PurchaseWarning &w : check.warnings)
        ShowMessageBox(purchaseValueCaption(), w.bigText, w.smallText, false, false, true, s("Attention"));
    DetailPostFlag = true;
}
