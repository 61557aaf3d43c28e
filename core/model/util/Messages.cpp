/*
 * Passes each message to one replaceable handler, a function pointer shared by the whole process,
 * and hands its answer back to the caller.
 */
#include "core/model/util/Messages.h"

#include <cstdio>

namespace kovira {

namespace {

int toStandardError(const QString &caption, const QString &bigText, const QString &smallText, bool, bool, bool,
                    const QString &)
{
    std::fprintf(stderr, "%s: %s %s\n", qPrintable(caption), qPrintable(messageLines(bigText)),
                 qPrintable(messageLines(smallText)));
    return mrNone;
}

MessageBoxHandler &current()
{
    // Being local, it is initialised on first use, so a handler can be installed while libraries
    // are still loading.
    static MessageBoxHandler handler = &toStandardError;
    return handler;
}

} // namespace

QString messageLines(const QString &text)
{
    QString lines = text;
    // Pairs go first; otherwise "a\r\nb" would end up with two line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return lines;
}

int ShowMessageBox(const QString &caption, const QString &bigText, const QString &smallText, bool showYes, bool showNo,
                   bool showContinue, const QString &iconKind)
{
    return current()(caption, bigText, smallText, showYes, showNo, showContinue, iconKind);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler old = current();
    // Null brings back the fallback, so the pointer called is never null.
    current() = handler ? handler : &toStandardError;
    return old;
}

} // namespace kovira
