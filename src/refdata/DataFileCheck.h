#pragma once

#include <QByteArray>
#include <QString>

// What a fetched data file must be before it may replace the one in the data folder: a captive
// portal's login page or an error text answered with a success status must not become the
// genre list.
namespace DataFileCheck {

enum class TKind {
    Text,                // any other file: text, not a web page
    FlatFile,            // a ".def" file: lines of the flat data file format, one entry at least
    GenreList,           // names, from MinGenres to MaxNames of them
    ArtistExceptionList, // names that hold "/", up to MaxNames of them
};

inline constexpr int MinGenres = 20;
inline constexpr int MaxNames = 10000;
inline constexpr int MaxNameLength = 128;
inline constexpr int MaxLineLength = 1024;

// The kind of the file stored under localName (a file name without folder) that feeds the table
// named by feeds (an update list entry's tag, maybe empty).
TKind KindOf(const QString& localName, const QString& feeds);

// Why the bytes cannot be a file of the kind, as a sentence; empty when they can.
QString Defect(const QByteArray& bytes, TKind kind);

} // namespace DataFileCheck
