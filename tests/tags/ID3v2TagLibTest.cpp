// Interoperability with TagLib, the outside oracle: what TagLib writes reads here with the same
// values, and what is written here reads in TagLib with the same values.
#include "ID3v2TestBytes.h"
#include "tags/Genres.h"
#include "tags/ID3Timestamp.h"
#include "tags/ID3v2Tag.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

using namespace ID3v2TestBytes;

namespace {

// Converts through a UTF-8 std::string and tells TagLib the bytes are UTF-8, so characters outside
// Latin-1, such as the Cyrillic and CJK sample values, reach TagLib unchanged.
TagLib::String ToTagLib(const QString& text) {
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// to8Bit(true) asks TagLib for UTF-8, and fromStdString decodes UTF-8, so a value written through
// ToTagLib comes back identical and can be compared with EXPECT_EQ.
QString FromTagLib(const TagLib::String& text) {
    return QString::fromStdString(text.to8Bit(true));
}

// The explicit size carries embedded zero bytes across, which the picture data and the comparisons
// of raw bytes need.
TagLib::ByteVector ToBytes(const QByteArray& bytes) {
    return TagLib::ByteVector(bytes.constData(), uint(bytes.size()));
}

QByteArray FromBytes(const TagLib::ByteVector& bytes) {
    return QByteArray(bytes.data(), int(bytes.size()));
}

// The explicit lengths keep the embedded zero bytes that the C-string constructor would otherwise
// stop at. Both images contain 0xFF followed by 0x00 or by 0xE0 and above, which ID3v2
// unsynchronisation must escape, so the unsynchronised cases have bytes to escape and restore.
const QByteArray FrontPicture("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\x00\xFF\xE1\xFF\xD9", 17);
const QByteArray BackPicture("\x89PNG\r\n\x1A\n\xFF\xFB\x00\x00", 12);

// type holds the numeric ID3 picture type. It is cast straight to TagLib's
// AttachedPictureFrame::Type and to the program's TID3PictureType, so both sides must use the same
// numbering.
struct Picture {
    QString mime;
    int type;
    QString description;
    QByteArray data;
};

// language is a three-letter code that goes to TagLib as Latin-1 bytes and is compared as exactly
// three bytes when read back.
struct Comment {
    QString language;
    QString description;
    QString text;
};

// The values both sides exchange.
struct Values {
    QString title;
    QStringList artists;
    QString album;
    QString track;
    QStringList genres;
    // A plain number. Version 2.3 exchanges it as the year, and 2.4 as the year of the recording
    // time.
    int year;
    QList<Comment> comments;
    QList<Picture> pictures;
};

// With unicode set, the title, first artist, album, genre, first comment and first description
// hold characters outside Latin-1, so a writer must choose UTF-16. Without it, the values still
// hold accented letters that fit Latin-1. The empty description of the first comment and of the
// back picture check that empty fields survive.
Values SampleValues(bool unicode) {
    Values v;
    v.title = unicode ? QString::fromUtf8("Ĳsland 日本") : QString::fromUtf8("Café Müller");
    v.artists = unicode ? QStringList({QString::fromUtf8("Дмитрий"), "Second"})
                        : QStringList({"First", QString::fromUtf8("Zweité")});
    v.album = unicode ? QString::fromUtf8("Ålbum ☃") : QStringLiteral("Album");
    v.track = QStringLiteral("3/12");
    v.genres =
        QStringList({unicode ? QString::fromUtf8("Träumerei ♫") : QStringLiteral("Chillwave")});
    v.year = 2004;
    v.comments = {{"eng", "", unicode ? QString::fromUtf8("Ünïcödé ✓") : QStringLiteral("First")},
                  {"ger", "Notiz", QStringLiteral("Second")}};
    v.pictures = {{"image/jpeg", 3, unicode ? QString::fromUtf8("Vorn ✓") : QStringLiteral("Front"),
                   FrontPicture},
                  {"image/png", 4, QString(), BackPicture}};
    return v;
}

struct InteropCase {
    const char* name;
    // The ID3v2 major version: 2, 3 or 4.
    int major;
    bool unicode;        // values that need UTF-16
    bool unsynchronised; // written here only
    // Lets gtest print a case by its name instead of dumping its bytes.
    friend void PrintTo(const InteropCase& c, std::ostream* os) { *os << c.name; }
};

// --- TagLib writes, the program reads

void WriteWithTagLib(const QString& path, const Values& v, int major, bool unicode) {
    // QFile::encodeName gives the file name in the local 8-bit encoding that TagLib's char*
    // constructor takes. ID3v2Tag(true) creates a tag when the file has none.
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    // Every frame written here uses the same encoding. Latin-1 is enough for the non-unicode
    // values, and UTF-16 is needed for the rest.
    const TagLib::String::Type encoding = unicode ? TagLib::String::UTF16 : TagLib::String::Latin1;
    // Builds one text frame that holds all the values as a TagLib StringList, and hands it to the
    // tag through addFrame.
    auto text = [&](const char* id, const QStringList& values) {
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, encoding);
        TagLib::StringList list;
        for (const QString& value : values)
            list.append(ToTagLib(value));
        frame->setText(list);
        tag->addFrame(frame);
    };
    text("TIT2", {v.title});
    text("TPE1", v.artists);
    text("TALB", {v.album});
    text("TRCK", {v.track});
    text("TCON", v.genres);
    // The date is written as TDRC for both versions. For 2.3, the reader below expects it back as
    // the year.
    text("TDRC", {QString::number(v.year)});
    for (const Comment& c : v.comments) {
        auto* frame = new TagLib::ID3v2::CommentsFrame(encoding);
        frame->setLanguage(ToBytes(c.language.toLatin1()));
        frame->setDescription(ToTagLib(c.description));
        frame->setText(ToTagLib(c.text));
        tag->addFrame(frame);
    }
    for (const Picture& p : v.pictures) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setTextEncoding(encoding);
        frame->setMimeType(ToTagLib(p.mime));
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::Type(p.type));
        frame->setDescription(ToTagLib(p.description));
        frame->setPicture(ToBytes(p.data));
        tag->addFrame(frame);
    }
    // StripNone leaves any other tags in the file alone. Because ASSERT_TRUE sits in a void
    // helper, a failed save ends only this helper, but the test is still marked as failed.
    ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                          major == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4));
}

class TagLibWritesTest : public testing::TestWithParam<InteropCase> {};

TEST_P(TagLibWritesTest, ProgramReadsTheSameValues) {
    const InteropCase& c = GetParam();
    const Values v = SampleValues(c.unicode);
    TempDir dir;
    // The file starts as audio alone, so TagLib creates the tag in WriteWithTagLib.
    const QString path = dir.Write("a.mp3", Audio(30));
    WriteWithTagLib(path, v, c.major, c.unicode);

    TID3v2Tag tag;
    tag.SetFileName(path);
    tag.Open();
    EXPECT_EQ(tag.Version(), c.major == 3 ? ive2_3 : ive2_4);
    EXPECT_EQ(tag.Texts().Title(), v.title);
    EXPECT_EQ(tag.Texts().LeadArtist(), v.artists);
    EXPECT_EQ(tag.Texts().Album(), v.album);
    EXPECT_EQ(tag.Texts().TrackNum(), v.track);
    ASSERT_FALSE(tag.Texts().ContentType().isEmpty());
    // Only the first genre is compared, and it goes through DecodeGenreReferences because a writer
    // may store a genre as a numbered reference instead of its name.
    EXPECT_EQ(DecodeGenreReferences(tag.Texts().ContentType().first()), v.genres.first());
    // Version 2.3 keeps the year as a number. Version 2.4 keeps it as part of the recording time,
    // so the year is read out of the date.
    if (c.major == 3)
        EXPECT_EQ(int(tag.Texts().Year()), v.year);
    else
        EXPECT_EQ(tag.Texts().RecordingTime().date().year(), v.year);

    QList<const TID3ContentFrame*> comments;
    TID3Frame* frame = nullptr;
    // FindFirstFrame and FindNextFrame share the frame pointer as their cursor, so the comments
    // are collected in list order and can be matched to the written ones by index.
    for (bool found = tag.FindFirstFrame(fiComment, frame); found;
         found = tag.FindNextFrame(fiComment, frame))
        comments.append(frame->As<TID3ContentFrame>());
    // This is fatal so that the indexing below cannot run past either list.
    ASSERT_EQ(comments.size(), v.comments.size());
    for (int i = 0; i < comments.size(); ++i) {
        EXPECT_EQ(comments[i]->Language(), v.comments[i].language);
        EXPECT_EQ(comments[i]->Description(), v.comments[i].description);
        EXPECT_EQ(comments[i]->Text(), v.comments[i].text);
    }
    QList<const TID3PictureFrame*> pictures;
    for (bool found = tag.FindFirstFrame(fiPicture, frame); found;
         found = tag.FindNextFrame(fiPicture, frame))
        pictures.append(frame->As<TID3PictureFrame>());
    ASSERT_EQ(pictures.size(), v.pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i]->MIMEType(), v.pictures[i].mime);
        EXPECT_EQ(int(pictures[i]->PictureType()), v.pictures[i].type);
        EXPECT_EQ(pictures[i]->Description(), v.pictures[i].description);
        EXPECT_EQ(pictures[i]->PictureData(), v.pictures[i].data);
    }
}

// Reading unsynchronised tags is left out here because TagLib is not asked to write them.
INSTANTIATE_TEST_SUITE_P(Versions, TagLibWritesTest,
                         testing::Values(InteropCase{"v23_latin1", 3, false, false},
                                         InteropCase{"v23_utf16", 3, true, false},
                                         InteropCase{"v24_latin1", 4, false, false},
                                         InteropCase{"v24_utf16", 4, true, false}));

// Passing the whole list checks that several TCON values written by TagLib in 2.4 come back as
// separate values, compared without any genre decoding.
TEST(TagLibWritesTest, SeveralGenresInVersion24) {
    TempDir dir;
    const QString path = dir.Write("a.mp3", Audio(10));
    Values v = SampleValues(true);
    v.genres = QStringList({"Rock", QString::fromUtf8("Pöp"), "Jazz"});
    WriteWithTagLib(path, v, 4, true);
    TID3v2Tag tag;
    tag.SetFileName(path);
    tag.Open();
    EXPECT_EQ(tag.Texts().ContentType(), v.genres);
}

// --- The program writes, TagLib reads

// A file whose tag is of the case's version (a file without a tag gets version 2.4).
QByteArray StartingFile(const InteropCase& c) {
    // Bit 0x80 of the header flags is the ID3v2 unsynchronisation flag. For versions 2 and 3, the
    // file must already carry a tag of that version so that the test can expect the same major
    // version back. The "old" title is overwritten by the sample title.
    const quint8 flags = c.unsynchronised ? 0x80 : 0;
    switch (c.major) {
    case 2:
        return Tag(2, Frame22("TT2", Latin1("old")), flags, 64) + Audio(30);
    case 3:
        return Tag(3, Frame23("TIT2", Latin1("old")), flags, 64) + Audio(30);
    default:
        return c.unsynchronised ? Tag(4, Frame24("TIT2", Latin1("old")), flags, 64) + Audio(30)
                                : Audio(30);
    }
}

// LeadArtist() and ContentType() return references to the frame's list, so plain assignment fills
// the frames in place. Nothing reaches the file until Commit.
void WriteWithProgram(const QString& path, const Values& v, int major) {
    TID3v2Tag tag;
    tag.SetFileName(path);
    tag.Open();
    tag.Texts().SetTitle(v.title);
    tag.Texts().LeadArtist() = v.artists;
    tag.Texts().SetAlbum(v.album);
    tag.Texts().SetTrackNum(v.track);
    tag.Texts().ContentType() = v.genres;
    if (major == 4)
        tag.Texts().SetRecordingTime(QDateTime(QDate(v.year, 1, 1), QTime(0, 0), Qt::UTC));
    else
        tag.Texts().SetYear(quint32(v.year));
    for (const Comment& c : v.comments) {
        auto* comment = tag.AddFrameAs<TID3ContentFrame>(fiComment);
        comment->SetLanguage(c.language);
        comment->SetDescription(c.description);
        comment->SetText(c.text);
    }
    for (const Picture& p : v.pictures) {
        auto* picture = tag.AddFrameAs<TID3PictureFrame>(fiPicture);
        picture->SetMIMEType(p.mime);
        picture->SetPictureType(TID3PictureType(p.type));
        picture->SetDescription(p.description);
        picture->SetPictureData(p.data);
    }
    tag.Commit();
}

QString TagLibText(TagLib::ID3v2::Tag* tag, const char* id) {
    const TagLib::ID3v2::FrameList& list = tag->frameListMap()[id];
    return list.isEmpty() ? QStringLiteral("<none>") : FromTagLib(list.front()->toString());
}

// Gives each field of the first frame as a separate value. The result is empty when the frame is
// missing or is not a text identification frame.
QStringList TagLibValues(TagLib::ID3v2::Tag* tag, const char* id) {
    QStringList values;
    const TagLib::ID3v2::FrameList& list = tag->frameListMap()[id];
    if (list.isEmpty())
        return values;
    auto* frame = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(list.front());
    if (frame)
        for (const TagLib::String& value : frame->fieldList())
            values.append(FromTagLib(value));
    return values;
}

class ProgramWritesTest : public testing::TestWithParam<InteropCase> {};

TEST_P(ProgramWritesTest, TagLibReadsTheSameValues) {
    const InteropCase& c = GetParam();
    const Values v = SampleValues(c.unicode);
    TempDir dir;
    const QByteArray start = StartingFile(c);
    const QString path = dir.Write("a.mp3", start);
    WriteWithProgram(path, v, c.major);

    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    ASSERT_TRUE(tag);
    // The program must keep the version of the tag it opened, and must set the unsynchronisation
    // flag only when the starting tag had it.
    EXPECT_EQ(int(tag->header()->majorVersion()), c.major);
    EXPECT_EQ(tag->header()->unsynchronisation(), c.unsynchronised);
    EXPECT_EQ(TagLibText(tag, "TIT2"), v.title);
    // "/" separates the artists in one string up to version 2.3; 2.4 separates the values by
    // terminators, which TagLib reads as its fields.
    if (c.major == 4) {
        // Under 2.4, each artist must be its own TagLib field.
        EXPECT_EQ(TagLibValues(tag, "TPE1"), v.artists);
    } else {
        EXPECT_EQ(TagLibText(tag, "TPE1"), v.artists.join(u'/'));
    }
    EXPECT_EQ(TagLibText(tag, "TALB"), v.album);
    EXPECT_EQ(TagLibText(tag, "TRCK"), v.track);
    EXPECT_EQ(TagLibValues(tag, "TCON"), v.genres);
    // The title is also checked through TagLib's generic accessor, not only by its frame
    // identifier.
    EXPECT_EQ(FromTagLib(tag->title()), v.title);
    // TagLib's year() works for both versions, so one check covers SetYear and SetRecordingTime.
    EXPECT_EQ(int(tag->year()), v.year);

    const TagLib::ID3v2::FrameList& comments = tag->frameListMap()["COMM"];
    ASSERT_EQ(int(comments.size()), v.comments.size());
    int i = 0;
    for (TagLib::ID3v2::Frame* frame : comments) {
        auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame);
        ASSERT_TRUE(comment);
        // The language is compared as exactly three bytes, because language() is a raw byte vector
        // without a terminator.
        EXPECT_EQ(QByteArray(comment->language().data(), 3), v.comments[i].language.toLatin1());
        EXPECT_EQ(FromTagLib(comment->description()), v.comments[i].description);
        EXPECT_EQ(FromTagLib(comment->text()), v.comments[i].text);
        ++i;
    }
    const TagLib::ID3v2::FrameList& pictures = tag->frameListMap()["APIC"];
    ASSERT_EQ(int(pictures.size()), v.pictures.size());
    i = 0;
    for (TagLib::ID3v2::Frame* frame : pictures) {
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        ASSERT_TRUE(picture);
        EXPECT_EQ(FromTagLib(picture->mimeType()), v.pictures[i].mime);
        EXPECT_EQ(int(picture->type()), v.pictures[i].type);
        EXPECT_EQ(FromTagLib(picture->description()), v.pictures[i].description);
        EXPECT_EQ(FromBytes(picture->picture()), v.pictures[i].data);
        ++i;
    }
    // TagLib finds the audio where it was.
    EXPECT_TRUE(file.audioProperties());
    // completeTagSize counts the header as well as the frames, so everything after it must be the
    // original 30 units of audio. A tag that overlaps the audio or leaves a gap before it would
    // fail this check.
    const QByteArray after = dir.Read("a.mp3");
    EXPECT_EQ(after.mid(int(tag->header()->completeTagSize())), Audio(30));
}

// Only 2.3 and 2.4 with UTF-16 values are tested with unsynchronisation. For 2.4 the starting file
// then carries a tag, so the flag has something to come from.
INSTANTIATE_TEST_SUITE_P(Versions, ProgramWritesTest,
                         testing::Values(InteropCase{"v22_latin1", 2, false, false},
                                         InteropCase{"v22_utf16", 2, true, false},
                                         InteropCase{"v23_latin1", 3, false, false},
                                         InteropCase{"v23_utf16", 3, true, false},
                                         InteropCase{"v24_latin1", 4, false, false},
                                         InteropCase{"v24_utf16", 4, true, false},
                                         InteropCase{"v23_unsynchronised", 3, true, true},
                                         InteropCase{"v24_unsynchronised", 4, true, true}));

// --- Tags other writers lay out against the standard, read as TagLib reads them

// What a reader makes of a tag, TagLib and the program alike.
struct Seen {
    // The defaulted operator== compares every field, so one EXPECT_EQ checks the whole picture of
    // a tag, and PrintTo shows it when they differ.
    int frames = 0;
    QString title;
    QStringList artists;
    QString album;
    QString track;
    QString genre; // the genre as shown: references decoded, numbers named
    QString comment;
    QByteArray cover;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << s.frames << " frames, " << s.title.toStdString() << " / "
            << s.artists.join(u'|').toStdString() << " / " << s.album.toStdString() << " / "
            << s.track.toStdString() << " / " << s.genre.toStdString() << " / "
            << s.comment.toStdString() << " / cover of " << s.cover.size() << " bytes";
    }
};

// A file without a tag gives a default Seen with no frames. The track is the first TRCK field, or
// empty when there is none. The genre comes from TagLib's genre(), so it is the genre as TagLib
// shows it.
Seen SeenByTagLib(const QString& path) {
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    Seen seen;
    if (!tag)
        return seen;
    seen.frames = int(tag->frameList().size());
    seen.title = FromTagLib(tag->title());
    seen.artists = TagLibValues(tag, "TPE1");
    seen.album = FromTagLib(tag->album());
    seen.track = TagLibValues(tag, "TRCK").value(0);
    seen.genre = FromTagLib(tag->genre());
    seen.comment = FromTagLib(tag->comment());
    const TagLib::ID3v2::FrameList& pictures = tag->frameListMap()["APIC"];
    if (!pictures.isEmpty())
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pictures.front()))
            seen.cover = FromBytes(picture->picture());
    return seen;
}

// Mirrors SeenByTagLib. Only the first artist frame, comment and picture count, and the first
// genre value goes through DecodeGenreReferences so that numbers and references match TagLib's
// names.
Seen SeenHere(const TID3v2Tag& tag) {
    Seen seen;
    seen.frames = tag.FrameCount();
    seen.title = tag.Texts().Title();
    seen.artists = tag.Frames().FindFirst(fiLeadArtist)
                       ? tag.Frames().FindFirst(fiLeadArtist)->As<TID3SimpleListFrame>()->Strings()
                       : QStringList();
    seen.album = tag.Texts().Album();
    seen.track = tag.Texts().TrackNum();
    if (const TID3Frame* genres = tag.Frames().FindFirst(fiContentType))
        seen.genre = DecodeGenreReferences(genres->As<TID3SimpleListFrame>()->Strings().value(0));
    if (const TID3Frame* comment = tag.Frames().FindFirst(fiComment))
        seen.comment = comment->As<TID3ContentFrame>()->Text();
    if (const TID3Frame* picture = tag.Frames().FindFirst(fiPicture))
        seen.cover = picture->As<TID3PictureFrame>()->PictureData();
    return seen;
}

// Takes the tag by reference so that callers can inspect its ReadNotes, or change and commit it,
// after the comparison.
Seen OpenHere(const QString& path, TID3v2Tag& tag) {
    tag.SetFileName(path);
    tag.Open();
    return SeenHere(tag);
}

// A player's front cover of 36,074 bytes: its synchsafe and its plain size differ.
const QByteArray Cover = PictureBytes(36060);
const QByteArray CoverFrameContent = Latin1(QByteArray("image/jpeg\0\x03\0", 13)) + Cover;

using FrameMaker = QByteArray (*)(const char*, const QByteArray&, quint16);

// Eight text frames of versions 2.3 and 2.4, each made by frame.
QByteArray TextFrames(FrameMaker frame) {
    // Builds eight frames, which is why the cases expect 8 frames, or 9 with the cover. TCON holds
    // the bare number 35, so both readers must turn it into a name.
    return frame("TIT2", Latin1("Song"), 0) + frame("TPE1", Latin1("Artist"), 0) +
           frame("TALB", Latin1("Album"), 0) + frame("TRCK", Latin1("3/12"), 0) +
           frame("TCON", Latin1("35"), 0) + frame("TCOM", Latin1("Composer"), 0) +
           frame("COMM", Latin1(QByteArray("eng\0Note", 8)), 0) + frame("TPE2", Latin1("Band"), 0);
}

struct OtherWriterCase {
    const char* name;
    QByteArray tag;
    // The number of frames that TagLib, the program and a plain parser of the rewritten tag must
    // each find.
    int frames;
    // plainSizes and extendedHeaderIgnored give the values expected in ReadNotes after opening the
    // file as given.
    bool plainSizes;            // the reader's notes
    bool extendedHeaderIgnored; // ...
    bool extendedHeaderKept;    // written back with one
    friend void PrintTo(const OtherWriterCase& c, std::ostream* os) { *os << c.name; }
};

// The extended header put after the 0x40 header flag in the "a real extended header" case.
const QByteArray Ext24 = QByteArray("\0\0\0\x06\x01\0", 6);

// Frame23 inside a version 4 tag gives frames with plain sizes, and the cover is large enough for
// the two size codings to differ. "small frames" stays below that threshold, so no note is
// expected. The 0x40 cases set the extended-header flag without any header behind it.
const OtherWriterCase OtherWriterCases[] = {
    {"plain sizes, the cover first",
     Tag(4, Frame23("APIC", CoverFrameContent) + TextFrames(Frame23), 0, 1024), 9, true, false,
     false},
    {"plain sizes, the cover last at the end of the tag",
     Tag(4, TextFrames(Frame23) + Frame23("APIC", CoverFrameContent)), 9, true, false, false},
    {"plain sizes, the cover last before padding",
     Tag(4, TextFrames(Frame23) + Frame23("APIC", CoverFrameContent), 0, 300), 9, true, false,
     false},
    {"small frames read the same both ways", Tag(4, TextFrames(Frame23), 0, 64), 8, false, false,
     false},
    {"synchsafe sizes, the cover first",
     Tag(4, Frame24("APIC", CoverFrameContent) + TextFrames(Frame24), 0, 64), 9, false, false,
     false},
    {"2.4 extended header flag without one", Tag(4, TextFrames(Frame24), 0x40), 8, false, true,
     false},
    {"2.3 extended header flag without one", Tag(3, TextFrames(Frame23), 0x40), 8, false, true,
     false},
    {"extended header flag without one, plain sizes",
     Tag(4, Frame23("APIC", CoverFrameContent) + TextFrames(Frame23), 0x40, 64), 9, true, true,
     false},
    {"a real extended header", Tag(4, Ext24 + TextFrames(Frame24), 0x40, 64), 8, false, false,
     true},
};

class OtherWritersTest : public testing::TestWithParam<OtherWriterCase> {};

TEST_P(OtherWritersTest, ReadAsTagLibReadsAndWrittenBackInTheStandardsForm) {
    const OtherWriterCase& c = GetParam();
    TempDir dir;
    // The three units of audio behind the tag must survive the rewrite.
    const QString path = dir.Write("a.mp3", c.tag + Audio(3));
    const Seen byTagLib = SeenByTagLib(path);
    EXPECT_EQ(byTagLib.frames, c.frames);
    EXPECT_EQ(byTagLib.title, "Song");

    TID3v2Tag tag;
    // The program must see exactly what TagLib sees, not merely a version it considers correct.
    EXPECT_EQ(OpenHere(path, tag), byTagLib);
    EXPECT_EQ(tag.ReadNotes().PlainFrameSizes, c.plainSizes);
    EXPECT_EQ(tag.ReadNotes().ExtendedHeaderIgnored, c.extendedHeaderIgnored);
    // The tag read from the bytes the browse holds gives the same.
    TID3v2Tag fromBytes;
    // Opening from bytes the caller already read must give the same view as opening the file.
    fromBytes.SetFileName(path);
    fromBytes.OpenFromFileStart(dir.Read("a.mp3"));
    EXPECT_EQ(SeenHere(fromBytes), byTagLib);

    tag.Texts().SetAlbum("Changed");
    // Commit rewrites the whole tag, so every frame goes back out with synchsafe sizes, and TagLib
    // must still see the same tag apart from the album.
    tag.Commit();
    Seen expected = byTagLib;
    expected.album = "Changed";
    EXPECT_EQ(SeenByTagLib(path), expected);
    const QByteArray written = dir.Read("a.mp3");
    // Byte 5 is the header's flags byte, and 0x40 is its extended-header flag. Only a real
    // extended header is kept; a flag without one is dropped.
    EXPECT_EQ(bool(written[5] & 0x40), c.extendedHeaderKept);
    // Synchsafe sizes: a reader that knows nothing else finds every frame and the cover whole.
    const WrittenTag parsed = ParseWritten(written);
    // ParseWritten is used here as a reader that trusts only synchsafe sizes.
    EXPECT_EQ(parsed.frames.size(), c.frames);
    if (c.frames == 9) {
        EXPECT_TRUE(parsed.Data("APIC").endsWith(Cover));
    }
    TID3v2Tag again;
    OpenHere(path, again);
    // Reopening the rewritten file must raise neither note, which shows that the rewrite follows
    // the standard.
    EXPECT_FALSE(again.ReadNotes().PlainFrameSizes);
    EXPECT_FALSE(again.ReadNotes().ExtendedHeaderIgnored);
    EXPECT_TRUE(written.endsWith(Audio(3)));
}

INSTANTIATE_TEST_SUITE_P(Tags, OtherWritersTest, testing::ValuesIn(OtherWriterCases));

// Genres as the versions and their writers give them: numbers alone, references, a number
// with its name as a second value.
struct GenreCase {
    // content is the raw body of the TCON frame, and genre is the name both readers must show.
    const char* name;
    int major;
    QByteArray content; // of TCON
    QString genre;
    friend void PrintTo(const GenreCase& c, std::ostream* os) { *os << c.name; }
};

// A number alone, a number in parentheses, and a number followed by its own name all show as
// "House". A reference followed by other text shows the name and the text joined by a space, and a
// plain name is shown as written.
const GenreCase GenreCases[] = {
    {"2.4 number alone", 4, Latin1("35"), "House"},
    {"2.4 number and its name", 4, Latin1(QByteArray("35\0House", 8)), "House"},
    {"2.4 reference", 4, Latin1("(35)"), "House"},
    {"2.3 number alone", 3, Latin1("35"), "House"},
    {"2.3 reference", 3, Latin1("(35)"), "House"},
    {"2.3 reference and its name", 3, Latin1("(35)House"), "House"},
    {"2.3 reference and a refinement", 3, Latin1("(35)Deep"), "House Deep"},
    {"2.3 name", 3, Latin1("Chillwave"), "Chillwave"},
};

class GenresAsTagLibTest : public testing::TestWithParam<GenreCase> {};

// The TCON frame is built with the frame coding of the case's version, so 2.3 and 2.4 bodies are
// each read as that version.
TEST_P(GenresAsTagLibTest, ShowTheGenreTagLibShows) {
    const GenreCase& c = GetParam();
    TempDir dir;
    const QString path =
        dir.Write("a.mp3", Tag(c.major, Frame(c.major, "TCON", c.content), 0, 32) + Audio(3));
    EXPECT_EQ(SeenByTagLib(path).genre, c.genre);
    TID3v2Tag tag;
    EXPECT_EQ(OpenHere(path, tag).genre, c.genre);
}

INSTANTIATE_TEST_SUITE_P(Genres, GenresAsTagLibTest, testing::ValuesIn(GenreCases));

// In 2.4, only terminators separate values, so a "/" inside a value is never treated as a
// separator, whether it is read or written back.
TEST(TagLibReadsTest, Version24ArtistsAreSeparatedByTerminatorsOnly) {
    TempDir dir;
    const QString path = dir.Write(
        "a.mp3", Tag(4, Frame24("TPE1", Latin1(QByteArray("Artist One\0Artist Two", 21))) +
                            Frame24("TOPE", Latin1("Foo/Bar Band"))) +
                     Audio(3));
    TID3v2Tag tag;
    EXPECT_EQ(OpenHere(path, tag).artists, QStringList({"Artist One", "Artist Two"}));
    EXPECT_EQ(SeenByTagLib(path).artists, QStringList({"Artist One", "Artist Two"}));
    EXPECT_EQ(tag.Texts().OrigArtist(), QStringList({"Foo/Bar Band"}));

    // Written back as the values they are, a "/" inside one kept.
    tag.Texts().LeadArtist().append("AC/DC");
    tag.Commit();
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    EXPECT_EQ(TagLibValues(file.ID3v2Tag(false), "TPE1"),
              QStringList({"Artist One", "Artist Two", "AC/DC"}));
    EXPECT_EQ(TagLibValues(file.ID3v2Tag(false), "TOPE"), QStringList({"Foo/Bar Band"}));
}

} // namespace
