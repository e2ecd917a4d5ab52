/*
 * Makes real MP3 files for tests by piping a generated WAV tone into the lame command-line
 * encoder, and can then damage them in place. Wave builds a mono 16-bit 44.1 kHz sine tone at 440
 * Hz with a 44-byte WAV header, all in memory. Encode starts lame with a fixed bitrate plus the
 * caller's tag options, feeds it the WAV on stdin and waits for it, and Write adds the ID3v2 title
 * and artist options. InsertGarbage and TruncateLastFrame read the whole encoded file, edit the
 * bytes and rewrite it.
 */
#include "testsupport/LameMp3.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <stdexcept>

namespace LameMp3 {

namespace {

constexpr int SampleRate = 44100;

QByteArray Wave(double amplitude, int seconds) {
    const int samples = SampleRate * seconds;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        // The peak sample is 32767 times amplitude, so 0.5 gives 16384 after rounding.
        const auto value =
            qint16(std::lround(32767 * amplitude * std::sin(2 * M_PI * 440.0 * i / SampleRate)));
        qToLittleEndian(value, pcm.data() + 2 * i);
    }
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data. One
    // second gives 88200 data bytes and a RIFF size of 88236.
    return "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(SampleRate) + le32(SampleRate * 2) + le16(2) + le16(16) + "data" +
           le32(quint32(pcm.size())) + pcm;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

QString Encode(const QString& path, const QStringList& tagOptions, double amplitude, int seconds) {
    QProcess lame;
    lame.start(QStringLiteral("lame"), QStringList{QStringLiteral("--silent"), QStringLiteral("-b"),
                                                   QStringLiteral("128")} +
                                           tagOptions + QStringList{QStringLiteral("-"), path});
    if (!lame.waitForStarted())
        throw std::runtime_error("lame cannot be started");
    lame.write(Wave(amplitude, seconds));
    // Closing stdin is what lets lame finish, since the "-" argument makes it read the WAV until
    // end of input; the wait below has no timeout.
    lame.closeWriteChannel();
    if (!lame.waitForFinished(-1) || lame.exitCode() != 0)
        throw std::runtime_error("lame failed for " + path.toStdString());
    return path;
}

QString Write(const QString& path, double amplitude, const QString& title, int seconds) {
    return Encode(path,
                  {QStringLiteral("--add-id3v2"), QStringLiteral("--tt"), title,
                   QStringLiteral("--ta"), QStringLiteral("Tester")},
                  amplitude, seconds);
}

void InsertGarbage(const QString& path) {
    QByteArray bytes = ReadAll(path);
    // Well inside the audio, past the ID3v2 tag and the first frames.
    bytes.insert(bytes.size() / 2, QByteArray("GARBAGE-BYTES-").repeated(20));
    WriteAll(path, bytes);
}

void TruncateLastFrame(const QString& path) {
    QByteArray bytes = ReadAll(path);
    constexpr int ID3v1Size = 128;
    // Removes the 200 bytes that end just before the last 128, which are taken to be the ID3v1
    // tag; nothing checks that the tag is there. A 5000-byte file loses bytes 4672 to 4871.
    bytes.remove(bytes.size() - ID3v1Size - 200, 200);
    WriteAll(path, bytes);
}

} // namespace LameMp3
