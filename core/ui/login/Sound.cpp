/*
 * Plays sound files through one process-wide, replaceable function: play calls it, and setPlayer
 * swaps it and hands back the old one so that it can be restored.
 */
#include "core/ui/login/Sound.h"

#include "core/model/session/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kovira::sound {

namespace {

void desktopPlayer(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return;
    for (const char *name : {"paplay", "pw-play", "aplay"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        // The file is one argument: no shell ever reads it.
        if (!program.isEmpty() && QProcess::startDetached(program, {QStringLiteral("--"), file}))
            return;
    }
    QApplication::beep();
}

Player &current()
{
    static Player player = desktopPlayer;
    return player;
}

} // namespace

Player setPlayer(Player player)
{
    Player previous = current();
    // An empty player means the default again, as calling an empty std::function would throw.
    current() = player ? std::move(player) : Player(desktopPlayer);
    return previous;
}

void play(const QString &file) { current()(file); }

QString logonFile() { return QDir(Workstation::usesFolder()).filePath(QStringLiteral("Logon.wav")); }

} // namespace kovira::sound
