/*
 * Marks one Sync key around a store and remembers its earlier state, so that undo can restore or
 * remove it.
 */
#include "core/model/session/OfflineMark.h"

#include "core/model/session/Workstation.h"

#include <QFileInfo>

namespace kovira {

OfflineMark::OfflineMark(bool offline, const QString &key) : m_path(Workstation::offlineIniPath()), m_key(key)
{
    m_active = offline && QFileInfo::exists(m_path);
}

bool OfflineMark::set()
{
    if (!m_active)
        return true;
    if (!m_ini.load(m_path))
        return false;
    m_had = m_ini.contains(u"Sync", m_key);
    m_before = m_ini.value(u"Sync", m_key);
    // Without a modification nothing is written and m_changed stays false, so undo leaves the file
    // alone.
    if (!m_ini.setValue(u"Sync", m_key, QStringLiteral("1")) || !m_ini.isModified())
        return true;
    m_changed = m_ini.save(m_path);
    return m_changed;
}

void OfflineMark::undo()
{
    if (!m_changed)
        return;
    if (m_had)
        m_ini.setValue(u"Sync", m_key, m_before);
    else
        m_ini.remove(u"Sync", m_key);
    m_ini.save(m_path);
}

} // namespace kovira
