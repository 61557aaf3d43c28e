/*
 * Fills a DateLockDialogs with three callbacks that show a refusal, ask for a code and give a
 * plain notice. The prompt and the notice keep the raw parent pointer, so a parent that is given
 * must still exist when they are called.
 */
#include "core/ui/frame/DateLockDialogs.h"

#include "core/model/util/Messages.h"

#include "core/ui/dialogs/MessageBox.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace kovira {

DateLockDialogs standardDateLockDialogs(QWidget *parent)
{
    DateLockDialogs d;
    d.refuse = [](const QString &explanation) {
        ShowMessageBox(QStringLiteral(" Έλεγχος Ημερομηνιών κινήσεων"), QStringLiteral("Η ημερομηνία δεν είναι αποδεκτή !"), explanation,
                       false, false, true, QStringLiteral("Attention"));
    };
    d.askCode = [parent]() -> std::optional<QString> {
        bool ok = false;
        const QString code = QInputDialog::getText(parent, QStringLiteral("Εισάγετε αναγνωριστικό"), QStringLiteral("Κωδικός Administrator"),
                                                   QLineEdit::Password, QString(), &ok);
        // Cancel gives nullopt while OK on an empty field gives an empty string, so the caller can
        // tell them apart.
        if (!ok)
            return std::nullopt;
        return code;
    };
    d.tell = [parent](const QString &text) { QMessageBox::information(parent, QString(), messageLines(text)); };
    return d;
}

} // namespace kovira
