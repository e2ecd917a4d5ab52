/*
 * Loads the supplied genre and artist-exception tables and the learned artist/album/genre lines at
 * start-up, answers genre and exception lookups, collects this run's notes, and at shut-down
 * merges them and rebuilds the artist-to-genre list. Load decides FLearnedDataFolderPresent, which
 * gates noting and saving. Notes go to FNewArtistAlbumGenreList; SaveLearnedData folds them into
 * FArtistAlbumGenreList and then derives FArtistGenreList, which GetGenreByArtist searches. The
 * one-entry caches FLastGenreLookup and FLastNote are reset where the lists they reflect are
 * cleared or rebuilt.
 */
#include "refdata/ReferenceData.h"

#include "refdata/DataFileNames.h"
#include "refdata/DataFolders.h"
#include "refdata/LearnedData.h"
#include "refdata/LearnedFile.h"
#include "refdata/LearnedLine.h"
#include "support/Error.h"
#include "support/LogFile.h"
#include "support/UiPort.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The user's own file wins when it exists; the two are never merged.
QString ChooseDataFile(const QString& folder, const QString& myName, const QString& name,
                       const QString& fallbackFolder) {
    // With folder "/data/", the user's file is taken whenever it exists, even if the supplied file
    // is there too.
    if (QFileInfo::exists(folder + myName))
        return folder + myName;
    // The fallback is used only when it is given and the data folder lacks the supplied file.
    if (!fallbackFolder.isEmpty() && !QFileInfo::exists(folder + name))
        return DataFolders::WithTrailingSlash(fallbackFolder) + name;
    // Otherwise the data folder's supplied file is taken whether or not it exists; reading it is
    // left to LoadTable.
    return folder + name;
}

// The table is pointed at its file before Initialize reads it; a TError is shown through ui and
// becomes false, so one bad table does not stop the next from loading.
bool LoadTable(TFlatFile& table, const QString& fileName, UiPort& ui) {
    table.SetFileName(fileName);
    try {
        table.Initialize();
        return true;
    } catch (const TError& e) {
        ui.ShowMessage(UiPort::MessageKind::Error, e.Message());
        return false;
    }
}

// On failure lines is cleared, so nothing it held before the call survives a failed read.
bool LoadLearnedLines(const QString& path, QStringList& lines, UiPort& ui) {
    try {
        lines = LearnedFile::Load(path);
        return true;
    } catch (const TError& e) {
        ui.ShowMessage(UiPort::MessageKind::Error, e.Message());
        lines.clear();
        return false;
    }
}

QString OneLine(QString value) {
    // Most values hold no break: they are returned without a copy.
    const auto isBreak = [](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n'; };
    if (std::none_of(value.cbegin(), value.cend(), isBreak))
        return value;
    // Each tab, CR or LF becomes one space with the length unchanged: "A\tB\r\n" gives "A B  ".
    for (QChar& c : value)
        if (isBreak(c))
            c = u' ';
    return value;
}

} // namespace

void TReferenceData::Load(const QString& defFilesPath, const QString& advancedLibraryFilesPath,
                          UiPort& ui, const QString& fallbackFolder) {
    // Both tables are chosen inside FDataFolder, so it is set first; the learned folder setting
    // also falls back on it.
    FDataFolder = DataFolders::DataFolderFromSetting(defFilesPath);
    LoadTable(FArtistExceptionsFile,
              ChooseDataFile(FDataFolder, DataFileNames::MyMP3ArtistExceptions,
                             DataFileNames::MP3ArtistExceptions, fallbackFolder),
              ui);
    LoadTable(FGenresFile,
              ChooseDataFile(FDataFolder, DataFileNames::MyMP3Genres, DataFileNames::MP3Genres,
                             fallbackFolder),
              ui);

    FLearnedDataFolder =
        DataFolders::LearnedDataFolderFromSetting(advancedLibraryFilesPath, FDataFolder);
    FLearnedDataFolderPresent = QFileInfo(FLearnedDataFolder).isDir();
    // The learned lists and both caches are emptied before the folder check, so a Load without the
    // folder keeps nothing from an earlier one.
    FArtistAlbumGenreList.clear();
    FArtistGenreList.Clear();
    FNewArtistAlbumGenreList.Clear();
    FLastGenreLookup.reset();
    FLastNote.reset();
    if (!FLearnedDataFolderPresent)
        return;
    if (!LoadLearnedLines(FLearnedDataFolder + DataFileNames::ArtistsAlbumsGenres,
                          FArtistAlbumGenreList, ui)) {
        // Turning learning off here also stops SaveLearnedData from writing a file that was read
        // only in part or not at all.
        FLearnedDataFolderPresent = false;
        return;
    }
    QStringList artistGenres;
    // A failure here is reported but keeps learning on; the artist list stays empty until
    // SaveLearnedData derives it again.
    LoadLearnedLines(FLearnedDataFolder + DataFileNames::ArtistGenre, artistGenres, ui);
    for (const QString& line : std::as_const(artistGenres))
        FArtistGenreList.Add(line);
}

bool TReferenceData::IsGenreName(const QString& genre) const {
    return FGenresFile.ContainsValue(genre);
}

bool TReferenceData::IsArtistException(const QString& artist) const {
    return FArtistExceptionsFile.ContainsValue(artist);
}

QString TReferenceData::GetGenreByArtist(const QString& Artist) const {
    if (Artist.isEmpty())
        return {};
    // Empty answers are cached too, so an unknown artist asked for file after file costs one
    // search.
    if (FLastGenreLookup && FLastGenreLookup->Artist == Artist)
        return FLastGenreLookup->Genre;
    const QString prefix = Artist + u'\t';
    // The lines are sorted without regard to case, so every line that begins with the prefix in
    // any letter case stands in one run, starting at the first line not below the prefix; the
    // first exact match of that run is the first of the whole list. Each analysed file asks.
    const QStringList& lines = FArtistGenreList.Lines();
    // lower_bound needs the lines in case-insensitive order: with prefix "abba\t" and lines
    // "ABBA\tPop", "abba\tRock", it lands on "ABBA\tPop".
    auto line = std::lower_bound(lines.begin(), lines.end(), prefix,
                                 [](const QString& present, const QString& wanted) {
                                     return present.compare(wanted, Qt::CaseInsensitive) < 0;
                                 });
    QString genre;
    for (; line != lines.end() && line->startsWith(prefix, Qt::CaseInsensitive); ++line) {
        // Only an exact-case match counts: the example passes over "ABBA\tPop" and answers "Rock".
        if (line->startsWith(prefix)) {
            genre = line->mid(prefix.size());
            break;
        }
    }
    FLastGenreLookup = TArtistGenre{Artist, genre};
    return genre;
}

void TReferenceData::NoteArtistAlbumGenre(const QString& artist, const QString& album,
                                          const QString& genre) {
    if (!FLearnedDataFolderPresent)
        return;
    // The same note as the last one is in the list already.
    if (FLastNote && FLastNote->Artist == artist && FLastNote->Album == album &&
        FLastNote->Genre == genre)
        return;
    // FLastNote keeps the raw values, since the next call compares them with raw arguments.
    FNewArtistAlbumGenreList.Add(
        LearnedLine::Make(OneLine(artist), OneLine(album), OneLine(genre)));
    FLastNote = TNote{artist, album, genre};
}

void TReferenceData::RemoveNotedArtistAlbum(const QString& artist, const QString& album) {
    const QStringList& lines = FNewArtistAlbumGenreList.Lines();
    const qsizetype found = LearnedLine::Find(lines, OneLine(artist), OneLine(album), lines.size());
    if (found >= 0) {
        FNewArtistAlbumGenreList.RemoveAt(found);
        // Forgetting the last note lets the same note be added again after its line was removed;
        // otherwise the check in NoteArtistAlbumGenre would skip it.
        FLastNote.reset();
    }
}

void TReferenceData::SaveLearnedData(TActivityLog& log, UiPort& ui) {
    if (!FLearnedDataFolderPresent)
        return;
    if (!FNewArtistAlbumGenreList.IsEmpty()) {
        // Only a run with notes rewrites the artist/album file.
        LearnedData::MergeNewLines(FArtistAlbumGenreList, FNewArtistAlbumGenreList.Lines());
        SortLearnedLines(FArtistAlbumGenreList);
        LearnedFile::Save(FLearnedDataFolder + DataFileNames::ArtistsAlbumsGenres,
                          FArtistAlbumGenreList, ui);
    }

    SortLearnedLines(FArtistAlbumGenreList);
    // The artist list is rebuilt from the whole artist/album list, and the lookup cache is dropped
    // with it.
    FArtistGenreList.Clear();
    FLastGenreLookup.reset();
    // With no learned lines the artist list stays empty and its file is not written.
    if (FArtistAlbumGenreList.isEmpty())
        return;
    // Genres are checked against the genre table, and each log line goes to the activity log.
    const QStringList derived = LearnedData::DeriveArtistGenres(
        FArtistAlbumGenreList, [this](const QString& genre) { return IsGenreName(genre); },
        [&log](const QString& line) { log.SetLogText(line); });
    for (const QString& line : derived)
        FArtistGenreList.Add(line);
    LearnedFile::Save(FLearnedDataFolder + DataFileNames::ArtistGenre, FArtistGenreList.Lines(),
                      ui);
}
