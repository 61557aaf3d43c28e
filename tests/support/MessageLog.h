#pragma once

// The headlines of the system message boxes a test caused, answered with "Συνέχεια":
// setMessageBoxHandler(recordMessage) in initTestCase, shownMessages().clear() per test.

#include "core/model/util/Messages.h"

#include <QStringList>

namespace kovira::test {

inline QStringList &shownMessages()
{
    static QStringList m;
    return m;
}

inline int recordMessage(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    shownMessages() << big;
    return mrOk;
}

} // namespace kovira::test
