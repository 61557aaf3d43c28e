/*
 * Opens the settlement window only when a main database is open, passing the static id first
 * because setting the document id is what loads the form.
 */
#include "documents/ui/settlement/ShowVoucherTransactions.h"

#include "core/model/session/DataModule.h"
#include "documents/ui/settlement/TVoucherCreateTransactions_form.h"

namespace kovira::docs {

int ShowVoucherTransactions(int voucherId, int staticId, QWidget *parent)
{
    DataModule *dm = DataModule::instance();
    if (!dm || !dm->hasMain())
        return 0;
    auto *form = new TVoucherCreateTransactions_form(dm->Varnholt(), dm->session(), parent);
    form->Set_Voucher_StaticID(staticId);
    form->Set_Voucher_id(voucherId);
    return form->ShowMyModal();
}

} // namespace kovira::docs
