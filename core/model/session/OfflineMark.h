#pragma once

#include "core/types/IniFile.h"

#include <QString>

namespace kovira {

// The upload mark of Offline.ini: key `key` of section Sync set to 1, written through the
// byte-exact INI class and only when the session works offline and the file exists. Set
// before the store, so stored work is never left unmarked; undo() puts back what was there
// when the store is refused.
class OfflineMark {
public:
    OfflineMark(bool offline, const QString &key);
    // False when the file cannot be written: the store must not go on unmarked.
    bool set();
    void undo();

private:
    QString m_path;
    QString m_key;
    IniFile m_ini;
    QString m_before;
    bool m_active = false;
    bool m_had = false;
    bool m_changed = false;
};

} // namespace kovira
