/*
 * Tests TID3v1Tag against the fixed 128-byte trailer of an audio file. Each test writes bytes into
 * a TempDir, points a tag at them with SetFileName, calls Open, and then checks the parsed fields,
 * or edits them, calls Commit and inspects the bytes on disk. TagBytes builds the expected or
 * input trailer field by field at fixed offsets, and Audio supplies filler ahead of it. Three
 * parameterised suites cover reading, overwriting versus appending, and the trade between a
 * 30-byte comment and a track number. Single tests cover missing files, FIFOs, renaming, Close,
 * Latin-1 conversion, genre names and a full round trip.
 */
#include "tags/ID3v1Tag.h"
#include "support/Error.h"
#include "tags/Genres.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A 128-byte ID3v1 tag built field by field, as another tagger would have written it.
struct TagBytes {
    // Starts as 128 zero bytes with the marker in front, so any field not set reads as empty and
    // track and genre both read as 0.
    QByteArray bytes = QByteArray(TID3v1Tag::TagSize, '\0');
    TagBytes() { bytes.replace(0, 3, "TAG"); }
    // Writes exactly value.size() bytes and neither pads nor clips them, so a shorter value leaves
    // the zeros after it in place.
    TagBytes& Put(int offset, const QByteArray& value) {
        bytes.replace(offset, value.size(), value);
        return *this;
    }
    // Text areas are 30 bytes from offsets 3, 33 and 63, the year is 4 bytes at 93, and the
    // comment spans 97 to 126. Byte(126, n) therefore overlays the comment's last byte with a
    // track number, and byte 127 holds the genre.
    TagBytes& Title(const QByteArray& v) { return Put(3, v); }
    TagBytes& Artist(const QByteArray& v) { return Put(33, v); }
    TagBytes& Album(const QByteArray& v) { return Put(63, v); }
    TagBytes& Year(const QByteArray& v) { return Put(93, v); }
    TagBytes& Comment(const QByteArray& v) { return Put(97, v); }
    // Sets one raw byte, which is how the track (126) and genre (127) values are given.
    TagBytes& Byte(int offset, int value) {
        bytes[offset] = char(value);
        return *this;
    }
};

// Bytes that stand in for MPEG audio frames; 0xFF and "TAG" inside must not confuse anything.
QByteArray Audio(int size) {
    // Appends either the 3-byte "TAG" or one byte from 0xFF down to 0xFB until the size is
    // reached, then trims the overshoot. For Audio(10), i = 0..6 gives 9 bytes, i = 7 adds "TAG"
    // for 12, and left(10) keeps only "TA" of it.
    QByteArray audio;
    for (int i = 0; audio.size() < size; ++i)
        audio += i % 7 == 0 ? QByteArray("TAG") : QByteArray(1, char(0xFF - i % 5));
    return audio.left(size);
}

// The name labels the case in gtest output. genre is the raw byte and genreName what GenreAsString
// returns for it.
struct ReadCase {
    const char* name;
    QByteArray file;
    bool hasTag;
    QString title, artist, album, year, comment;
    int genre;
    int track;
    QString genreName;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ID3v1ReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ID3v1ReadTest, ReadsFields) {
    const ReadCase& c = GetParam();
    TempDir dir;
    TID3v1Tag tag;
    tag.SetFileName(dir.Write("a.mp3", c.file));
    // Open leaves the tag active even when no trailer is found, which the cases without a tag rely
    // on.
    tag.Open();
    EXPECT_TRUE(tag.Active());
    EXPECT_EQ(tag.HasTag(), c.hasTag);
    EXPECT_EQ(tag.SongName, c.title);
    EXPECT_EQ(tag.Artist, c.artist);
    EXPECT_EQ(tag.Album, c.album);
    EXPECT_EQ(tag.Year, c.year);
    EXPECT_EQ(tag.Comment, c.comment);
    EXPECT_EQ(tag.Genre, c.genre);
    EXPECT_EQ(tag.AlbumTrack, c.track);
    EXPECT_EQ(tag.GenreAsString(), c.genreName);
    // Reading never changes the file.
    EXPECT_EQ(dir.Read("a.mp3"), c.file);
}

// Thirty spaces, sliced with left() to pad fields the way space-padding taggers do.
const QByteArray Spaces30(30, ' ');

// Track is read only when byte 125 is NUL and 126 is not: a 29-byte comment leaves 126 zero, so
// the track is 0. Genre 0 names Blues and 17 names Rock. With no tag the genre reads as 255, which
// has no name. A trailer only counts when "TAG" in upper case starts the last 128 bytes of the
// file.
INSTANTIATE_TEST_SUITE_P(
    Files, ID3v1ReadTest,
    testing::Values(
        ReadCase{"Version11Track",
                 Audio(500) + TagBytes()
                                  .Title("Song")
                                  .Artist("Band")
                                  .Album("Record")
                                  .Year("1999")
                                  .Comment("Nice")
                                  .Byte(126, 5)
                                  .Byte(127, 17)
                                  .bytes,
                 true, "Song", "Band", "Record", "1999", "Nice", 17, 5, "Rock"},
        ReadCase{"Version10FullComment",
                 Audio(500) +
                     TagBytes().Comment("123456789012345678901234567890").Byte(127, 0).bytes,
                 true, "", "", "", "", "123456789012345678901234567890", 0, 0, "Blues"},
        ReadCase{"Comment29ZeroTrack",
                 Audio(10) + TagBytes().Comment("12345678901234567890123456789").bytes, true, "",
                 "", "", "", "12345678901234567890123456789", 0, 0, "Blues"},
        // Old taggers pad with spaces: they are part of the values, and the space at offset
        // 125 means there is no track number.
        ReadCase{"SpacePaddedFieldsKeepTheirSpaces",
                 Audio(10) + TagBytes()
                                 .Title("Song" + Spaces30.left(26))
                                 .Comment("Hi" + Spaces30.left(28))
                                 .Byte(127, 255)
                                 .bytes,
                 true, "Song" + QString(26, ' '), "", "", "", "Hi" + QString(28, ' '), 255, 0, ""},
        ReadCase{"TextEndsAtFirstNul",
                 Audio(10) + TagBytes().Title(QByteArray("Song\0junk", 9)).Year("19\0\0").bytes,
                 true, "Song", "", "", "19", "", 0, 0, "Blues"},
        ReadCase{"Latin1Bytes",
                 Audio(10) + TagBytes().Artist("Bj\xF6rk").Album("Caf\xE9 \xFF").bytes, true, "",
                 QString::fromUtf8("Björk"), QString::fromUtf8("Café ÿ"), "", "", 0, 0, "Blues"},
        ReadCase{"FullAreasWithoutNul",
                 Audio(10) + TagBytes()
                                 .Title("TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT")
                                 .Artist("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")
                                 .Album("LLLLLLLLLLLLLLLLLLLLLLLLLLLLLL")
                                 .Year("2001")
                                 .Comment("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC")
                                 .Byte(127, 147)
                                 .bytes,
                 true, QString(30, 'T'), QString(30, 'A'), QString(30, 'L'), "2001",
                 QString(30, 'C'), 147, 0, "SynthPop"},
        ReadCase{"GenreWithoutName", Audio(10) + TagBytes().Byte(127, 148).bytes, true, "", "", "",
                 "", "", 148, 0, ""},
        ReadCase{"FileIsOnlyATag", TagBytes().Title("Only").Byte(126, 9).bytes, true, "Only", "",
                 "", "", "", 0, 9, "Blues"},
        ReadCase{"ShorterThanATag", TagBytes().bytes.left(127), false, "", "", "", "", "", 255, 0,
                 ""},
        ReadCase{"EmptyFile", QByteArray(), false, "", "", "", "", "", 255, 0, ""},
        ReadCase{"NoTag", Audio(1000), false, "", "", "", "", "", 255, 0, ""},
        // A tag followed by anything (an APE tag, a stray byte) is not at the end.
        ReadCase{"TagNotAtTheEnd", Audio(10) + TagBytes().Title("X").bytes + "!", false, "", "", "",
                 "", "", 255, 0, ""},
        ReadCase{"LowerCaseMarker", Audio(10) + TagBytes().Put(0, "tag").Title("X").bytes, false,
                 "", "", "", "", "", 255, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that does not exist still opens, as an active tag without values.
TEST(ID3v1Tag, MissingFileReadsAsNoTag) {
    TempDir dir;
    TID3v1Tag tag;
    tag.SetFileName(dir.File("missing.mp3"));
    tag.Open();
    EXPECT_TRUE(tag.Active());
    EXPECT_FALSE(tag.HasTag());
    EXPECT_EQ(tag.Genre, ID3v1NoGenre);
}

// Both a directory and a FIFO must read as having no tag. If Open read the FIFO it would block,
// since nothing writes to it. Commit on either returns false rather than throwing.
TEST(ID3v1Tag, FolderAndFifoReadAsNoTagWithoutHanging) {
    TempDir dir;
    const QString fifo = dir.File("pipe.mp3");
    // mkfifo returns 0 on success. The ASSERT stops the test before the loop if the pipe could not
    // be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {dir.Path(), fifo}) {
        TID3v1Tag tag;
        tag.SetFileName(path);
        tag.Open();
        EXPECT_FALSE(tag.HasTag());
        tag.SongName = "x";
        EXPECT_FALSE(tag.Commit());
    }
}

// Switching the name of an active tag reopens it, and the fields the old file set must be cleared
// rather than kept.
TEST(ID3v1Tag, FileWithoutTagReadAfterOneWithTagHasNoValuesLeft) {
    TempDir dir;
    const QString with = dir.Write(
        "with.mp3",
        Audio(300) + TagBytes().Title("Song").Comment("C").Byte(126, 7).Byte(127, 17).bytes);
    const QString without = dir.Write("without.mp3", Audio(300));
    TID3v1Tag tag;
    tag.SetFileName(with);
    tag.Open();
    ASSERT_EQ(tag.AlbumTrack, 7);
    tag.SetFileName(without); // reopens, because the tag was active
    EXPECT_TRUE(tag.Active());
    EXPECT_FALSE(tag.HasTag());
    EXPECT_EQ(tag.AlbumTrack, 0);
    EXPECT_EQ(tag.SongName, "");
    EXPECT_EQ(tag.Comment, "");
    EXPECT_EQ(tag.Genre, ID3v1NoGenre);
}

// Setting the name the tag already has does not reopen it, so edits made since Open survive.
TEST(ID3v1Tag, SameFileNameKeepsTheValuesSet) {
    TempDir dir;
    const QString path = dir.Write("a.mp3", Audio(300) + TagBytes().Title("Old").bytes);
    TID3v1Tag tag;
    tag.SetFileName(path);
    tag.Open();
    tag.SongName = "New";
    tag.SetFileName(path);
    EXPECT_EQ(tag.SongName, "New");
}

// Close resets every field to its empty value and leaves the tag inactive.
TEST(ID3v1Tag, CloseClearsAndDeactivates) {
    TempDir dir;
    TID3v1Tag tag;
    tag.SetFileName(dir.Write("a.mp3", TagBytes().Title("T").Byte(126, 3).Byte(127, 8).bytes));
    tag.Open();
    tag.Close();
    EXPECT_FALSE(tag.Active());
    EXPECT_EQ(tag.SongName, "");
    EXPECT_EQ(tag.AlbumTrack, 0);
    EXPECT_EQ(tag.Genre, ID3v1NoGenre);
    // A different name does not open a closed tag.
    tag.SetFileName(dir.File("other.mp3"));
    EXPECT_FALSE(tag.Active());
}

// Commit on a tag that was never opened throws TError instead of returning false, and the file on
// disk stays as it was.
TEST(ID3v1Tag, CommitWithoutOpenFailsWithNotActive) {
    TempDir dir;
    const QByteArray original = Audio(300) + TagBytes().Title("Keep").bytes;
    TID3v1Tag tag;
    tag.SetFileName(dir.Write("a.mp3", original));
    tag.SongName = "Lost";
    try {
        tag.Commit();
        FAIL() << "Commit succeeded";
    } catch (const TError& e) {
        EXPECT_EQ(e.Message(), "Not active");
    }
    EXPECT_EQ(dir.Read("a.mp3"), original);
}

// Describes a file before a write and where the 128-byte tag must start afterwards.
struct WriteCase {
    const char* name;
    QByteArray before;
    qsizetype tagOffset; // where the tag is expected; the bytes before it are kept
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class ID3v1WriteTest : public testing::TestWithParam<WriteCase> {};

// Afterwards the file must be exactly tagOffset + 128 bytes long, with every earlier byte
// unchanged. "jazz" in lower case still maps to genre 8, so the genre lookup ignores case.
TEST_P(ID3v1WriteTest, OverwritesAnExistingTagAndAppendsOtherwise) {
    const WriteCase& c = GetParam();
    TempDir dir;
    TID3v1Tag tag;
    tag.SetFileName(dir.Write("a.mp3", c.before));
    tag.Open();
    tag.SongName = "Title";
    tag.Artist = "Artist";
    tag.Album = "Album";
    tag.Year = "2024";
    tag.Comment = "Comment";
    tag.AlbumTrack = 12;
    tag.SetGenreAsString("jazz");
    ASSERT_TRUE(tag.Commit());
    EXPECT_TRUE(tag.HasTag());

    const QByteArray after = dir.Read("a.mp3");
    ASSERT_EQ(after.size(), c.tagOffset + TID3v1Tag::TagSize);
    EXPECT_EQ(after.left(c.tagOffset), c.before.left(c.tagOffset));
    EXPECT_EQ(after.mid(c.tagOffset), TagBytes()
                                          .Title("Title")
                                          .Artist("Artist")
                                          .Album("Album")
                                          .Year("2024")
                                          .Comment("Comment")
                                          .Byte(126, 12)
                                          .Byte(127, 8)
                                          .bytes);
}

// Only a trailer ending the file is overwritten. In the last case the tag followed by "x" is kept
// as data, and the new tag starts at 50 + 128 + 1 = 179.
INSTANTIATE_TEST_SUITE_P(
    Files, ID3v1WriteTest,
    testing::Values(
        WriteCase{"ExistingTagInPlace", Audio(4000) + TagBytes().Title("Old title").bytes, 4000},
        WriteCase{"FileThatIsOnlyATag", TagBytes().Comment("Old").Byte(126, 3).bytes, 0},
        WriteCase{"NoTagAppends", Audio(4000), 4000},
        WriteCase{"ShortFileAppends", Audio(127), 127},
        WriteCase{"EmptyFileAppends", QByteArray(), 0},
        WriteCase{"TagNotAtTheEndAppends", Audio(50) + TagBytes().bytes + "x", 50 + 128 + 1}),
    [](const auto& info) { return std::string(info.param.name); });

// commentArea is the exact 30 bytes expected on disk, and expectedTrack the track read back after
// reopening.
struct CutCase {
    const char* name;
    QString comment;
    int track;
    QByteArray commentArea; // 30 bytes at offset 97
    int expectedTrack;      // as read back
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class ID3v1CommentTrackTest : public testing::TestWithParam<CutCase> {};

TEST_P(ID3v1CommentTrackTest, TrackNumberOnlyWhenTheCommentLeavesRoom) {
    const CutCase& c = GetParam();
    TempDir dir;
    TID3v1Tag tag;
    tag.SetFileName(dir.Write("a.mp3", Audio(200) + TagBytes().bytes));
    tag.Open();
    tag.Comment = c.comment;
    tag.AlbumTrack = quint8(c.track);
    ASSERT_TRUE(tag.Commit());
    EXPECT_EQ(dir.Read("a.mp3").mid(200 + 97, 30), c.commentArea);
    // Open on the same name re-reads the written file, so the check covers the bytes as parsed,
    // not the values left in memory.
    tag.Open();
    EXPECT_EQ(tag.AlbumTrack, c.expectedTrack);
    // The comment read back is the area up to its first NUL, decoded as Latin-1.
    EXPECT_EQ(tag.Comment, QString::fromLatin1(c.commentArea.split('\0').first()));
}

// With a nonzero track the comment keeps at most 28 bytes, followed by NUL and the track. For
// "Short", "Hi" plus 27 NULs fills 29 bytes, and the track byte 5 lands at offset 126. With track
// 0 the comment may use all 30 bytes, and longer input is cut to 30.
INSTANTIATE_TEST_SUITE_P(
    Comments, ID3v1CommentTrackTest,
    testing::Values(CutCase{"Short", "Hi", 5, QByteArray("Hi").leftJustified(29, '\0') + '\5', 5},
                    CutCase{"TwentyEight", QString(28, 'c'), 5,
                            QByteArray(28, 'c') + QByteArray("\0\5", 2), 5},
                    // A track number keeps its place: the comment is cut to 28 bytes.
                    CutCase{"TwentyNineKeepsTrack", QString(29, 'c'), 5,
                            QByteArray(28, 'c') + QByteArray("\0\5", 2), 5},
                    CutCase{"ThirtyKeepsTrack", QString(30, 'c'), 5,
                            QByteArray(28, 'c') + QByteArray("\0\5", 2), 5},
                    // Without one the comment takes all 30.
                    CutCase{"ThirtyWithoutTrack", QString(30, 'c'), 0, QByteArray(30, 'c'), 0},
                    CutCase{"LongerIsCut", QString(31, 'c'), 0, QByteArray(30, 'c'), 0},
                    CutCase{"NoTrack", "Hi", 0, QByteArray("Hi").leftJustified(30, '\0'), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each character outside Latin-1 becomes a single '?', the two-unit emoji included. So the artist
// turns into 14 bytes, and byte 33 + 14 = 47 stays NUL. "20245" keeps its first four digits, and
// the empty comment leaves byte 97 zero.
TEST(ID3v1Tag, WritesLatin1AndCutsToTheArea) {
    TempDir dir;
    TID3v1Tag tag;
    tag.SetFileName(dir.Write("a.mp3", Audio(100) + TagBytes().bytes));
    tag.Open();
    tag.SongName = QString(30, 'x') + "y";            // 31 characters: the first 30 are written
    tag.Artist = QString::fromUtf8("Björk Ωmega 🎵!"); // outside ISO-8859-1: one '?' each
    tag.Album = QString::fromUtf8("ÿ");
    tag.Year = "20245";
    ASSERT_TRUE(tag.Commit());
    const QByteArray written = dir.Read("a.mp3").mid(100);
    EXPECT_EQ(written.mid(3, 30), QByteArray(30, 'x'));
    EXPECT_EQ(written.mid(33, 14), QByteArray("Bj\xF6rk ?mega ?!"));
    EXPECT_EQ(written.at(47), '\0');
    EXPECT_EQ(written.mid(63, 2), QByteArray("\xFF\0", 2));
    EXPECT_EQ(written.mid(93, 4), QByteArray("2024"));
    EXPECT_EQ(written.at(97), '\0');
}

// Names are matched without regard to case, and "Psychadelic" as spelled maps to 67. An unknown or
// empty name gives 255, for which GenreAsString returns an empty string.
TEST(ID3v1Tag, UnknownGenreNameGivesNoGenre) {
    TID3v1Tag tag;
    tag.SetGenreAsString("rock");
    EXPECT_EQ(tag.Genre, 17);
    tag.SetGenreAsString("Psychadelic");
    EXPECT_EQ(tag.Genre, 67);
    tag.SetGenreAsString("Not a genre");
    EXPECT_EQ(tag.Genre, 255);
    EXPECT_EQ(tag.GenreAsString(), "");
    tag.SetGenreAsString("");
    EXPECT_EQ(tag.Genre, 255);
}

// Commit returns false for a file that is gone and does not create it.
TEST(ID3v1Tag, CommitToAMissingFileCreatesNothing) {
    TempDir dir;
    const QString path = dir.File("gone.mp3");
    TID3v1Tag tag;
    tag.SetFileName(path);
    tag.Open();
    tag.SongName = "x";
    EXPECT_FALSE(tag.Commit());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// HasTag answers before Open by looking at the file once. The answer is kept until the name
// changes or a commit writes the tag.
TEST(ID3v1Tag, HasTagFollowsTheFileAfterAWrite) {
    TempDir dir;
    const QString path = dir.Write("a.mp3", Audio(300));
    TID3v1Tag tag;
    tag.SetFileName(path);
    EXPECT_FALSE(tag.HasTag()); // looked up without opening
    EXPECT_FALSE(tag.Active());
    // Remembered until the name changes or the tag is written...
    dir.Write("a.mp3", Audio(300) + TagBytes().bytes);
    EXPECT_FALSE(tag.HasTag());
    tag.SetFileName(dir.File("b.mp3"));
    // Changing the name away and back forces a fresh look, which now finds the trailer written at
    // 365.
    tag.SetFileName(path);
    EXPECT_TRUE(tag.HasTag());
    // ...and a write looks again.
    dir.Write("a.mp3", Audio(300));
    tag.Open();
    EXPECT_FALSE(tag.HasTag());
    ASSERT_TRUE(tag.Commit());
    EXPECT_TRUE(tag.HasTag());
}

// Covers the edge values together: trailing spaces, a 30-byte artist with no NUL, a 28-byte
// comment beside track 255, and genre 200. The unchanged size of 300 + 128 shows the tag was
// overwritten in place rather than appended.
TEST(ID3v1Tag, RoundTripKeepsEveryValue) {
    TempDir dir;
    const QString path = dir.Write("a.mp3", Audio(300) + TagBytes().bytes);
    TID3v1Tag writer;
    writer.SetFileName(path);
    writer.Open();
    writer.SongName = QString::fromUtf8("Déjà vu  ");
    writer.Artist = QString(30, 'A');
    writer.Album = QString::fromUtf8("Ålbum");
    writer.Year = "1987";
    writer.Comment = QString(28, 'C');
    writer.AlbumTrack = 255;
    writer.Genre = 200;
    ASSERT_TRUE(writer.Commit());

    TID3v1Tag reader;
    reader.SetFileName(path);
    reader.Open();
    EXPECT_EQ(reader.SongName, writer.SongName);
    EXPECT_EQ(reader.Artist, writer.Artist);
    EXPECT_EQ(reader.Album, writer.Album);
    EXPECT_EQ(reader.Year, writer.Year);
    EXPECT_EQ(reader.Comment, writer.Comment);
    EXPECT_EQ(reader.AlbumTrack, 255);
    EXPECT_EQ(reader.Genre, 200);
    EXPECT_EQ(QFileInfo(path).size(), 300 + 128);
}

} // namespace
