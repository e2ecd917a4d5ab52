/*
 * Names each column of the main list by its index and pairs it with a header caption and a default
 * width in pixels. MainListColumnCount sizes the table, so each entry must sit in its enumerator's
 * position.
 */
#pragma once

#include <QString>
#include <array>

// The twelve columns of the main list, in display order.
enum TMainListColumn {
    mcName,
    mcLocation,
    mcComputedName,
    mcMismatch,
    mcArtist,
    mcTitle,
    mcTrackNumber,
    mcAlbumTitle,
    mcYear,
    mcGenre,
    mcComments,
    mcCoverArt,
    MainListColumnCount
};

struct TMainListColumnInfo {
    const char* Caption;
    int DefaultWidth; // pixels
};

// A missing entry would be value-initialised, with a null caption and a zero width.
inline constexpr std::array<TMainListColumnInfo, MainListColumnCount> MainListColumns = {{
    {"Name", 200},
    {"Location", 300},
    {"MP3 Name (Computed)", 300},
    {"Mismatch", 150},
    {"Artist", 200},
    {"Title", 200},
    {"Track Number", 150},
    {"Album Title", 200},
    {"Year", 75},
    {"Genre", 150},
    {"Comments", 300},
    {"Cover Art", 150},
}};
