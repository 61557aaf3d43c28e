#include "core/model/util/Sound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace kovira {

namespace {

class ToneSound : public Sound {
public:
    void play(const QString &name) override
    {
        // The named sounds as tones of their own: a short low one for "not found", a
        // falling pair for "more than one".
        if (name.compare(QLatin1String("APPGPFAULT"), Qt::CaseInsensitive) == 0)
            tone(330, 400);
        else
            tone(440, 200);
    }
    void tone(int hertz, int milliseconds) override
    {
        const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        if (player.isEmpty() || hertz <= 0 || milliseconds <= 0)
            return;
        const QString path = QDir::temp().filePath(QStringLiteral("kovira-tone-%1-%2.wav").arg(hertz).arg(milliseconds));
        if (!QFile::exists(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return;
            f.write(toneWav(hertz, milliseconds));
        }
        // A fixed program with the file as its one argument: nothing goes through a shell.
        QProcess::startDetached(player, {QStringLiteral("-q"), path});
    }
};

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

} // namespace

Sound &Sound::system()
{
    static ToneSound s;
    return s;
}

QByteArray Sound::toneWav(int hertz, int milliseconds)
{
    constexpr int rate = 8000;
    const int samples = std::max(0, rate * std::min(milliseconds, 10000) / 1000);
    QByteArray b;
    b.append("RIFF");
    put32(b, 36 + samples * 2);
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, rate);
    put32(b, rate * 2);
    put16(b, 2);
    put16(b, 16);
    b.append("data");
    put32(b, samples * 2);
    for (int i = 0; i < samples; ++i)
        put16(b, quint16(qint16(std::lround(12000.0 * std::sin(2.0 * M_PI * hertz * i / rate)))));
    return b;
}

} // namespace kovira
