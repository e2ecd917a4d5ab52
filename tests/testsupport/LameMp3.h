#pragma once

#include <QString>
#include <QStringList>

// Real MP3 files for the tests that run the outside tools: a sine tone encoded by lame (mono,
// 44.1 kHz, 128 kbit/s), with the tags lame writes itself.
namespace LameMp3 {

// With an ID3v2 and an ID3v1 tag holding the title and the artist "Tester". amplitude is a
// fraction of full scale (0.5 is loud, 0.02 quiet). Returns the path.
QString Write(const QString& path, double amplitude, const QString& title, int seconds = 1);

// The same tone with the tags that lame's own options ask for (--tt, --id3v2-only...): none
// without options.
QString Encode(const QString& path, const QStringList& tagOptions, double amplitude = 0.02,
               int seconds = 1);

// Damage an encoded file on purpose: bytes of garbage between two audio frames, or the last
// audio frame cut short (the ID3v1 tag after it kept).
void InsertGarbage(const QString& path);
void TruncateLastFrame(const QString& path);

} // namespace LameMp3
