/*
 * Takes one lookup from the caller's parameter lists to a single integer key. The rows are read
 * before anything is shown, and their number then decides between a message, an immediate answer
 * and the modal dialog. The kind goes into the form first, because opening the dataset depends on
 * it. The form lives for one call only.
 */
#include "core/pick/ui/Pick.h"

#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/pick/model/PickKinds.h"
#include "core/pick/model/PickModel.h"
#include "core/pick/ui/TSelect_Form.h"
#include "database/Procedure.h"

#include <QLabel>
#include <QStringList>

#include <memory>

namespace kovira {

void ShowPickMessage(const QString &text)
{
    MessageDlgCaptions(text, QMessageBox::Information, QMessageBox::Ok, {});
}

QString joinPickList(const QStringList &items) { return items.join(QChar(13)); }

int ShowSelectDialog(Database &db, const Session &session, int kind, const QString &fieldName, const QString &title, int width,
                     int height, const QString &paramNames, const QString &paramValues)
{
    try {
        auto form = std::make_unique<TSelect_Form>();
        form->Set_Fieldname(fieldName);
        form->Set_winTitle(title);
        form->Set_winWidth(width);
        form->Set_winHeight(height);
        form->Set_SP(kind);
        const PickKind *k = form->kind();
        if (!k)
            throw PickError(QStringLiteral("Άγνωστο είδος αναζήτησης %1").arg(kind));
        const Procedure *proc = ProcedureRegistry::global().find(k->procedure);
        if (!proc) {
            ShowPickMessage(PickText::notAvailable(*k));
            return 0;
        }
        const Params params = pickParams(*proc, session.Company_ID, session.User_ID, paramNames, paramValues);
        form->OpenDataset(db, params, session.Username);
        PickModel *rows = form->dataset();

        if (rows->rowCount() >= 100 && width >= 700)
            form->recordsLabel()->show();
        if (rows->rowCount() == 0) {
            form->dataset()->close();
            ShowPickMessage(kind == 36 ? PickText::NoDriveRecord : PickText::NoRecords);
            return 0;
        }
        // One row read so far does not prove a single match, so atEnd() must agree before the
        // dialog is skipped. OpenDataset has already focused row 0, which is the row
        // Get_ReturnValue reads here.
        if (rows->rowCount() == 1 && rows->atEnd()) {
            return form->Get_ReturnValue();
        }
        int result = 0;
        if (form->ShowMyModal() == 1)
            result = form->Get_ReturnValue();
        // Comes after the key is read: closing deletes the model, and Get_ReturnValue would then
        // give 0.
        form->CloseDataset();
        return result;
    } catch (const std::exception &) {
        ShowPickMessage(PickText::SystemError);
        return 0;
    }
}

} // namespace kovira
