#pragma once

// The prescription form as the customer card opens it, and the message boxes a form test
// answers.
#include "core/model/session/Session.h"
#include "optics/ui/Tprescription_edit_form.h"
#include "tests/support/ModalDriver.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace kovira::test {

// A stored prescription (id > 0) of the customer opened, or a new one ("add_new").
inline QPointer<Tprescription_edit_form> openPrescriptionForm(Database &db, Session &session, qint64 customer, qint64 id)
{
    auto *form = new Tprescription_edit_form(db, session);
    form->setProperty("User_ID", session.User_ID);
    form->setProperty("Customer_ID", customer);
    form->setProperty("Type", 2);
    form->setProperty("Prescription_ID", id);
    form->show();
    if (id > 0)
        QMetaObject::invokeMethod(form, "OpenAfterPrescription");
    else
        form->findChild<QPushButton *>(QStringLiteral("add_new"))->click();
    return form;
}

// The visible texts of a window, joined by '|'.
inline QString windowTexts(QWidget *w)
{
    QStringList t;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            t << l->text();
    return t.join(u'|');
}

inline bool sawText(const QStringList &texts, const QString &text)
{
    for (const QString &t : texts)
        if (t.contains(text))
            return true;
    return false;
}

// Message boxes answered by `answer` ("ΝΑΙ" unless told), else "Συνέχεια"; any other modal
// window closed unanswered. What they said and which windows they were are kept.
struct MessageBoxes {
    QString answer = QStringLiteral("ΝΑΙ");
    QStringList texts, windows;
    ModalDriver driver{[this](QWidget *w) {
        if (const QString t = windowTexts(w); !t.isEmpty())
            texts << t;
        windows << QString::fromLatin1(w->metaObject()->className());
        if (!ModalDriver::click(w, answer) && !ModalDriver::click(w, QStringLiteral("Συνέχεια")))
            w->close();
    }};
    bool saw(const QString &text) const { return sawText(texts, text); }
};

} // namespace kovira::test
