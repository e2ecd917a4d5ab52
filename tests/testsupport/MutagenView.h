#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A file's tags as mutagen, the reader of the taggers that other programs build on, reads them
// (mutagen_view.py beside this file, run by the system's Python).
struct MutagenView {
    struct Frame {
        QString Text;        // mutagen's rendering: "COMM=Note=deu=other data", "TCON=Rock"
        QStringList Values;  // a numeric genre as its name, each of several artists apart
        QString Description; // of a comment or a user-defined text
        QString Exact;       // every field, the text encoding and a comment's language too
    };

    QString Version; // "2.3", "2.4"; empty without an ID3v2 tag
    // Every frame under the name a fix's plan gives it: "TPE1", "COMM 2" for a second comment,
    // "ID3v1 Title".
    QMap<QString, Frame> Frames;

    QString First(const QString& name) const { return Frames.value(name).Values.value(0); }
};

// Whether the system's Python has mutagen.
bool MutagenAvailable();

// Throws std::runtime_error when the file cannot be read.
MutagenView ReadWithMutagen(const QString& fileName);
