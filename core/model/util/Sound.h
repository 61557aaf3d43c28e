#pragma once

// The sounds of the scanning windows: a named system sound ("Close", "APPGPFAULT") or a
// tone of a pitch and length. Windows play them through Sound::system(); tests give a
// recording one.
#include <QString>

namespace kovira {

class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString &name) = 0;
    virtual void tone(int hertz, int milliseconds) = 0;

    // The program's sound: generated tones written as WAV files under the temporary
    // folder and handed to the system's player (aplay) when there is one; silent otherwise.
    static Sound &system();
    // A mono 16-bit WAV of a sine tone (8 kHz).
    static QByteArray toneWav(int hertz, int milliseconds);
};

} // namespace kovira
