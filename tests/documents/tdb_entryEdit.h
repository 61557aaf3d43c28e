#pragma once

// A stored document opened for editing as the edit launcher prepares it: the launcher's
// working copy loaded into a session with its code, party and lines; null when the launcher
// refuses it.
#include "core/model/session/Session.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"
#include "tests/documents/tdb_entryFixture.h"

#include <memory>

namespace kovira::test {

inline std::unique_ptr<docs::DocumentSession> openForEdit(EntryFixture &f, Session &s, qint64 stored)
{
    const ProcResult r = f.db().call(QStringLiteral("VoucherLaunch_Edit"), {{QStringLiteral("@User_id"), f.a.user},
                                                                            {QStringLiteral("@Scratch_Key"), s.ScratchKey},
                                                                            {QStringLiteral("@Voucher_id"), stored}});
    if (r.returnValue != 1)
        return nullptr;
    const qint64 copy = r.output(QStringLiteral("@NewVoucher_id")).toLongLong();
    auto doc = std::make_unique<docs::DocumentSession>(f.db(), s, 1, docs::StateEdit);
    doc->loadCodes();
    if (!doc->loadHeader(copy))
        return nullptr;
    doc->reloadLines(copy);
    doc->SetLastDetailRecord();
    doc->selectCodeById(doc->value(QStringLiteral("voucher_vouchercode_id")).toLongLong());
    doc->setCustomerById(doc->value(QStringLiteral("voucher_Customer_ID")).toLongLong());
    doc->formInit();
    return doc;
}

} // namespace kovira::test
