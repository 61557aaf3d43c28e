#pragma once

// Sounds without an audio library: a file goes to the desktop's own player (paplay,
// pw-play or aplay, the first one installed), started without waiting; with none, the
// system beep stands in. A file that does not exist plays nothing.

#include <QString>

#include <functional>

namespace kovira::sound {

using Player = std::function<void(const QString &file)>;

// What plays a file; tests put their own. Returns the one it replaces.
Player setPlayer(Player player);
void play(const QString &file);

// The login's sound: Logon.wav in the workstation's Uses folder.
QString logonFile();

} // namespace kovira::sound
