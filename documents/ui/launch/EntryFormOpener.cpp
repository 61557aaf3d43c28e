/*
 * Builds the document entry form and drives it into the state a launch plan describes.
 * attachEntryForm installs a callback on the launchers; a launch then hands its plan to
 * openEntryForm, which creates and shows the form, loads the prepared document, replays the plan's
 * edits, visibility changes and button clicks, and returns the form. The order of these steps
 * matters, because later ones overwrite or depend on what earlier ones set.
 */
#include "documents/ui/launch/EntryFormOpener.h"

#include "documents/model/session/DocumentSession.h"
#include "documents/ui/entry/TVouchers_Create_form.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include <stdexcept>

namespace kovira::docs {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// The line grid of the entry form (the view the launchers make read-only).
const char *kLinesGrid = "voucherDetail_Grid";

QObject *openEntryForm(Database &db, Session &session, const launch::OpenContext &ctx, const LaunchPlan &plan)
{
    // Created without a parent. showChild marks it to be freed on close, so the pointer returned
    // at the end does not own the form.
    auto *form = new TVouchers_Create_form(db, session);
    // The form asks and tells through the launcher's context when it has one.
    if (ctx.inform)
        form->tell = [ctx = ctx](const QString &text, bool) { ctx.tell(text); };
    // The handlers capture a copy of the context, since the form calls them long after this
    // function has returned. Without an ask prompt the form keeps the handlers it was built with.
    if (ctx.ask) {
        form->askDiscard = [ctx = ctx] {
            return ctx.confirm(u8(" Έλεγχος κλεισίματος παραστατικού"), u8("Ακύρωση ;"), u8("Όλες οι αλλαγές θα ακυρωθούν."));
        };
        form->askRecoverLines = [ctx = ctx] {
            return ctx.confirm(u8(" Υπάρχει ανοικτό παραστατικό"), u8("Επιθυμείτε να φορτωθούν τα στοιχεία ;"),
                               u8("Υπάρχει παραστατικό στο οποίο δεν έχει ολοκληρωθεί η καταχώρηση."));
        };
    }
    launch::showChild(ctx, form);
        // The form is already on screen while it is being filled, so the panel stays disabled
        // until the end to keep the user from typing into half-set fields.
        launch::setEnabled(form, QStringLiteral("VoucherPanel"), false);
    // The fields are read when the form makes its document, so they come first.
    form->VoucherFormState = plan.state;
    if (plan.clearDetailPostFlag)
        form->DetailPostFlag = false;
    form->Vouchers_Create_SenderForm = plan.sender.data();
    // Plans of other launchers leave the connected code and its type as the form initialised them.
    if (plan.launcher == QLatin1String("ConvertOneVoucher") || plan.launcher == QLatin1String("VoucherNewFromOld")) {
        form->VoucherCode_id_Connected = plan.codeConnected;
        form->VoucherCode_Type_Connected = plan.codeTypeConnected;
    }
    if (plan.newFromOldStaticId)
        form->VoucherNewFromOldStaticID = int(plan.newFromOldStaticId);
    form->setWindowTitle(plan.caption);
    form->VoucherCustomer_Type = plan.customerType;

    // The scratch lines are filled: the form opens the header, its lines, code and party.
    if (!form->loadDocument(plan.destination))
        throw std::runtime_error("the prepared document is missing");
    launch::setText(form, QStringLiteral("RzGroupBox1"), plan.partyCaption);
    DocumentSession *doc = form->documentSession();
    // Loading the lines takes precedence over a planned last record. Otherwise a value of 0 or
    // more goes to both the form and its document session, which must agree; a negative value
    // means the plan has none.
    if (plan.loadOrCreateLines)
        form->LoadOrCreateVouchersDetailsTemp();
    else if (plan.lastDetailRecord >= 0) {
        form->LastDetailRecord = plan.lastDetailRecord;
        doc->setLastDetailRecord(plan.lastDetailRecord);
    }
    // What the form holds unsaved until the user stores.
    for (auto it = plan.headerEdits.constBegin(); it != plan.headerEdits.constEnd(); ++it)
        doc->setValue(it.key(), it.value());
    if (plan.setCustomersValues)
        form->SetCustomersValues();
    // Comes after the header edits and the party's values, so that what is shown includes them.
    form->showHeader();
    if (plan.partyCleared)
        ctx.tell(DocumentLaunchers::reselectPartyMessage());
    if (plan.setsVoucherOldId)
        form->VoucherOldID = int(plan.voucherOldId);
    // Hiding runs before showing, so a part named in both lists ends up visible.
    for (const QString &p : plan.hidden)
        launch::setVisible(form, p, false);
    for (const QString &p : plan.shown)
        launch::setVisible(form, p, true);
    for (const QString &p : plan.disabled)
        launch::setEnabled(form, p, false);
    if (plan.readOnlyLines)
        if (auto *grid = form->findChild<QAbstractItemView *>(QLatin1String(kLinesGrid))) {
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            grid->setSelectionMode(QAbstractItemView::NoSelection);
        }
    // Clicks run in the plan's order. A non-zero stateAfterInit is written to form and session
    // right after FormInit, so the clicks that follow it already work with that state.
    for (const QString &b : plan.clicks) {
        launch::click(form, b);
        if (b == QLatin1String("FormInit") && plan.stateAfterInit) {
            form->VoucherFormState = plan.stateAfterInit;
            doc->setState(plan.stateAfterInit);
        }
    }
    // After FormInit, which takes the code's price column.
    if (!plan.defaultPrices.isEmpty()) {
        form->VoucherCodeShop_Defaultprice = plan.defaultPrices;
        launch::setText(form, QStringLiteral("DefaultPrices_lbl"), plan.defaultPrices);
    }
    // Setting text from code does not make a line edit emit editingFinished, so the signal is sent
    // by hand to run the form's handling of the discount.
    if (plan.validateDiscount)
        if (auto *discount = form->findChild<QLineEdit *>(QStringLiteral("VoucherDiscount_Percentage")))
            emit discount->editingFinished();
    // Enabled again before the focus is set, because a disabled widget cannot take the keyboard
    // focus.
    launch::setEnabled(form, QStringLiteral("VoucherPanel"), true);
    if (!plan.focus.isEmpty())
        launch::focus(form, plan.focus);

    return form;
}

} // namespace

void attachEntryForm(DocumentLaunchers &launchers, Database &db, Session &session, launch::OpenContext context)
{
    // The context is moved into the callback, but db and session are captured by reference and
    // must outlive the launchers' use of it.
    launchers.openForm = [&db, &session, ctx = std::move(context)](const LaunchPlan &plan) {
        return openEntryForm(db, session, ctx, plan);
    };
}

} // namespace kovira::docs
