#pragma once

// What the line import dialogs build alike: their buttons and, when the registry creates
// them without arguments, the main connection and session of the data module.
#include "core/model/session/DataModule.h"

#include <QPushButton>

namespace kovira::importui {

inline QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

inline void mainDatabase(Database *&db, Session *&session)
{
    DataModule *dm = DataModule::instance();
    if (dm && dm->hasMain()) {
        db = &dm->Varnholt();
        session = &dm->session();
    }
}

} // namespace kovira::importui
