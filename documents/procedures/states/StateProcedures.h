#pragma once

// Workflow states of documents and of document lines: one description per target, the
// line-state writer and the two histories. The document writer is UpdateVouchers_VouchersStates.
#include "database/ProcedureDecl.h"

#include <QString>

namespace kovira::docs::states {

enum class Target { Document, Line };

// What differs between the two targets; everything else is one implementation.
struct TargetInfo {
    Target target;
    QString statesTable, stateKey, stateTitle, stateOrder;
    QString updateProcedure, updateUser, updateIds, updateState, updateRemark; // remark empty: none
    QString historyProcedure, historyParam;
    QString dialogName, dialogCaption, historyName, historyCaption;
    bool hasRemark = false;
};
const TargetInfo &info(Target target);

} // namespace kovira::docs::states

// One history row per distinct line of the session company in the XML id list (by
// VoucherDetail_StaticID, in first-occurrence order), with the state (-1 for NULL: the
// state removed), the remark and the server time. Returns the rows written; -1 for a
// list that is not an id list, -2 for a state that does not exist (nothing written).
KOVIRA_DECLARE_PROCEDURE(UpdateVouchersDetails_VouchersDetailsStates, Company,
                         (User_ID, required, Int, ActingUser),
                         (VouchersDetail_StaticIDs, required, QString, None),
                         (VoucherDetailState_ID, in, Int, None, QVariant()),
                         (VoucherdetailStateChange_Description, in, QString, None, QString()))
// The recorded changes of a document, newest first, with user name and state title.
KOVIRA_DECLARE_PROCEDURE(VouchersStatesChanges_List, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic))
// The recorded changes of a line of the session company, newest first.
KOVIRA_DECLARE_PROCEDURE(VouchersDetailsStatesChanges_List, Company,
                         (User_id, required, Int, ActingUser),
                         (VoucherDetail_StaticID, required, Int, None))
