#pragma once

// A new document in the entry form as FormInit leaves it, on the engine under test: its
// questions answered "yes", its messages collected in `told`, nothing run after a store.
#include "documents/ui/entry/TVouchers_Create_form.h"

#include <QPointer>
#include <QStringList>

namespace kovira::test {

inline QPointer<TVouchers_Create_form> newEntryForm(Database &db, Session &session, int side, QStringList &told)
{
    auto *form = new TVouchers_Create_form(db, session);
    form->askRecoverLines = [] { return true; };
    form->askDiscard = [] { return true; };
    form->tell = [&told](const QString &text, bool) { told << text; };
    form->afterStore = nullptr;
    form->VoucherCustomer_Type = side;
    form->show();
    form->FormInitClick();
    return form;
}

} // namespace kovira::test
