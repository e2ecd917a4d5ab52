/*
 * Checks DataFolders, which turns folder settings into paths and seeds the data folder with
 * supplied files. It then checks the data files shipped in the source tree through TFlatFile. An
 * empty data setting resolves to a per-user folder under XDG_DATA_HOME, and an empty learned-data
 * setting falls back to the resolved data folder. SeedDataFolder copies only supplied files that
 * are missing from the target and returns the names it copied.
 */
#include "refdata/DataFolders.h"
#include "refdata/DataFileNames.h"
#include "refdata/FlatFile.h"
#include "testsupport/TempDir.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(DataFolders, TrailingSlashAddedOnce) {
    // Exactly one slash ends a non-empty path, and "/" stays as it is. An empty path stays empty
    // rather than turning into "/".
    EXPECT_EQ(DataFolders::WithTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(DataFolders::WithTrailingSlash("/a/b/"), "/a/b/");
    EXPECT_EQ(DataFolders::WithTrailingSlash("/"), "/");
    EXPECT_EQ(DataFolders::WithTrailingSlash(""), "");
}

TEST(DataFolders, EmptySettingsMeanUserFoldersNotTheRoot) {
    TempDir dir;
    // Both the value and whether it was set are saved, so an unset variable is unset again
    // afterwards rather than left empty. Only EXPECT checks follow, so the restore at the end
    // always runs.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.Path().toUtf8());
    // With XDG_DATA_HOME pointed at the temp folder, an empty setting resolves to the program's
    // subfolders under it, with a trailing slash.
    EXPECT_EQ(DataFolders::DataFolderFromSetting(""), dir.Path() + "/Tessaly/Varnholm/");
    EXPECT_EQ(DataFolders::DataFolderFromSetting("/srv/defs"), "/srv/defs/");
    // An empty learned-data setting takes the data folder exactly as passed.
    EXPECT_EQ(DataFolders::LearnedDataFolderFromSetting("", "/srv/defs/"), "/srv/defs/");
    EXPECT_EQ(DataFolders::LearnedDataFolderFromSetting("/srv/learned", "/srv/defs/"),
              "/srv/learned/");
    if (wasSet)
        qputenv("XDG_DATA_HOME", before);
    else
        qunsetenv("XDG_DATA_HOME");
}

TEST(DataFolders, SeedingCopiesOnlyMissingSuppliedFiles) {
    TempDir dir;
    dir.Write("installed/MP3Genres.def", "Rock\n");
    dir.Write("installed/MP3ArtistExceptions.def", "AC/DC\n");
    dir.Write("installed/Quenlor.def", "# list\n");
    const QString data = dir.File("data/Tessaly/Varnholm");

    // The returned list names exactly the files copied, in this order.
    EXPECT_EQ(DataFolders::SeedDataFolder(data, dir.File("installed")),
              QStringList({"MP3Genres.def", "MP3ArtistExceptions.def"}));
    EXPECT_EQ(dir.Read("data/Tessaly/Varnholm/MP3Genres.def"), QByteArray("Rock\n"));
    EXPECT_EQ(dir.Read("data/Tessaly/Varnholm/MP3ArtistExceptions.def"), QByteArray("AC/DC\n"));
    // The update list stays with the program, so that a newer program brings a newer list.
    EXPECT_FALSE(QFileInfo::exists(data + "/Quenlor.def"));

    // A later start leaves the user's edits alone and only restores what is missing.
    dir.Write("data/Tessaly/Varnholm/MP3Genres.def", "Mine\n");
    QFile::remove(data + "/MP3ArtistExceptions.def");
    // The same folder given with a trailing slash is accepted too.
    EXPECT_EQ(DataFolders::SeedDataFolder(data + "/", dir.File("installed")),
              QStringList({"MP3ArtistExceptions.def"}));
    EXPECT_EQ(dir.Read("data/Tessaly/Varnholm/MP3Genres.def"), QByteArray("Mine\n"));
}

// blocker is a regular file, so no folder can be made beneath it. Seeding then returns an empty
// list rather than throwing, and a missing source folder likewise yields nothing.
TEST(DataFolders, SeedingIntoAnImpossibleFolderIsQuiet) {
    TempDir dir;
    dir.Write("installed/MP3Genres.def", "Rock\n");
    dir.Write("blocker", "x");
    EXPECT_TRUE(
        DataFolders::SeedDataFolder(dir.File("blocker/data"), dir.File("installed")).isEmpty());
    EXPECT_TRUE(DataFolders::SeedDataFolder(dir.File("data"), dir.File("nothing")).isEmpty());
}

// The data files shipped with the program load cleanly and say what they should.
class ShippedDataFiles : public testing::Test {
protected:
    // Builds a table from the source data folder; Initialize must come after SetFileName because
    // it reads the named file.
    static TFlatFile Load(const QString& name) {
        TFlatFile file;
        file.SetFileName(QString::fromUtf8(BuildInfo::SourceDataDir) + u'/' + name);
        file.Initialize();
        return file;
    }
};

TEST_F(ShippedDataFiles, GenresStartWithTheId3v1NamesAndHaveNoDuplicates) {
    const TFlatFile genres = Load(DataFileNames::MP3Genres);
    // ASSERT, so the fixed-index checks below never run against a shorter list.
    ASSERT_GT(genres.Count(), 147);
    EXPECT_EQ(genres.GetValueByIndex(0), "Blues");
    EXPECT_EQ(genres.GetValueByIndex(17), "Rock");
    EXPECT_EQ(genres.GetValueByIndex(67), "Psychedelic");
    EXPECT_EQ(genres.GetValueByIndex(79), "Hard Rock");
    EXPECT_EQ(genres.GetValueByIndex(123), "A capella");
    EXPECT_EQ(genres.GetValueByIndex(125), "Dance Hall");
    // ID3v1 genre 133 is left out of the offered list (its name is a slur), so the last
    // ID3v1 name stands one place earlier.
    EXPECT_EQ(genres.GetValueByIndex(146), "SynthPop");
    // For each entry the loop requires no value data, no surrounding whitespace, and no name equal
    // to an earlier one apart from case. The check compares lowercase copies kept in seen.
    QSet<QString> seen;
    for (const TFlatFileData& entry : genres.Entries()) {
        EXPECT_TRUE(entry.ValueData.isEmpty()) << entry.Value.toStdString();
        EXPECT_FALSE(entry.Value.trimmed() != entry.Value) << entry.Value.toStdString();
        EXPECT_TRUE(!seen.contains(entry.Value.toLower())) << entry.Value.toStdString();
        seen.insert(entry.Value.toLower());
    }
}

TEST_F(ShippedDataFiles, ArtistExceptionsAllHoldASlash) {
    const TFlatFile exceptions = Load(DataFileNames::MP3ArtistExceptions);
    // ContainsValue ignores case, so the lowercase query finds the entry.
    EXPECT_TRUE(exceptions.ContainsValue("ac/dc"));
    for (const QString& name : exceptions.Values())
        EXPECT_TRUE(name.contains(u'/')) << name.toStdString();
}

TEST_F(ShippedDataFiles, UpdateListHasNoActiveEntry) {
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(BuildInfo::SourceDataDir) + "/Quenlor.def"));
    // A count of zero means the shipped list holds only comments or blank lines; the .txt beside
    // it must exist as well.
    EXPECT_EQ(Load(DataFileNames::UpdateList).Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(BuildInfo::SourceDataDir) + "/Quenlor.txt"));
}

} // namespace
