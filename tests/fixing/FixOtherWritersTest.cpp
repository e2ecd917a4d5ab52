// Fix of tags that other programs wrote their own way, read back with TagLib: each is written in
// the standard's form with every value it held.
#include "FixValues.h"

namespace {

// A player's cover: with the fields before it the frame holds 36,074 bytes, a size that reads
// differently synchsafe and plain.
const QByteArray BigCover = Mp3Bytes::PictureBytes(36060);

// The usual frames behind a cover, as some writers lay a 2.4 tag out: frame sizes as plain
// numbers, or the extended header flag set without an extended header.
Mp3Fixture PlayersTag(Mp3Fixture file) {
    return std::move(file.Picture(3, "image/jpeg", BigCover)
                         .Text("TIT2", "Title")
                         .Text("TPE1", "Artist")
                         .Text("TALB", "Album")
                         .Text("TRCK", "3")
                         .Text("TDRC", "1999")
                         .Text("TCON", "35")
                         .Comment("Note")
                         .Text("TPE2", "Band")
                         .ID3v1({"Title", "Artist", "Album", "1999", "", 3, 35}));
}

// The frames of a player's tag, as TagLib reads them after a fix; the size field of the cover
// is synchsafe.
void ExpectPlayersFrames(const TTagLibView& v, const QByteArray& bytes) {
    EXPECT_EQ(v.Version, 4);
    EXPECT_EQ(v.Text("TIT2"), "Title");
    EXPECT_EQ(v.Text("TPE1"), "Artist");
    EXPECT_EQ(v.Text("TALB"), "Album");
    EXPECT_EQ(v.Text("TRCK"), "3");
    EXPECT_TRUE(v.Text("TDRC").startsWith("1999")) << v.Text("TDRC").toStdString();
    EXPECT_EQ(v.Text("TCON"), "House");
    EXPECT_EQ(v.Text("TPE2"), "Band");
    ASSERT_EQ(v.Comments.size(), 1);
    EXPECT_EQ(v.Comments[0].Text, "Note");
    ASSERT_EQ(v.Pictures.size(), 1);
    EXPECT_EQ(v.Pictures[0].Data, BigCover);
    EXPECT_EQ(v.V1Genre, 35);
    const qsizetype cover = bytes.indexOf("APIC");
    ASSERT_GT(cover, 0);
    quint32 size = 0;
    for (const char c : bytes.mid(cover + 4, 4)) {
        EXPECT_EQ(quint8(c) & 0x80, 0);
        size = (size << 7) | quint8(c);
    }
    EXPECT_EQ(size, 36074u);
    EXPECT_EQ(bytes[5] & 0x40, 0) << "no extended header is claimed";
}

const FixCase OtherWritersCases[] = {
    {"PlainFrameSizesWrittenSynchsafe", PlayersTag(std::move(Mp3Fixture(4).PlainFrameSizes())),
     nullptr, ExpectPlayersFrames},
    {"ExtendedHeaderFlagWithoutOneDropped", PlayersTag(std::move(Mp3Fixture(4).Flags(0x40))),
     nullptr, ExpectPlayersFrames},
    {"GenreNumberAloneWrittenByName",
     Mp3Fixture(4).Text("TPE1", "A").Text("TCON", "35").ID3v1({"T", "A", "B", "1999", "", 3, 35}),
     nullptr,
     [](const TTagLibView& v, const QByteArray&) {
         EXPECT_EQ(v.Texts.value("TCON"), QStringList({"House"}));
         EXPECT_EQ(v.V1Genre, 35);
     }},
    {"GenreNumberAndItsNameWrittenOnce",
     Mp3Fixture(4).Text("TPE1", "A").Text("TCON", {"35", "House"}), nullptr,
     [](const TTagLibView& v, const QByteArray&) {
         EXPECT_EQ(v.Texts.value("TCON"), QStringList({"House"}));
     }},
    {"GenreReferenceAndItsName",
     Mp3Fixture(3)
         .Text("TPE1", "A")
         .Text("TCON", "(35)House")
         .ID3v1({"T", "A", "B", "1999", "", 3, 35}),
     nullptr,
     [](const TTagLibView& v, const QByteArray&) {
         EXPECT_EQ(v.Texts.value("TCON"), QStringList({"House"}));
         EXPECT_EQ(v.V1Genre, 35);
     }},
    {"Version24SlashInsideAnArtist", Mp3Fixture(4).Text("TPE1", "Foo/Bar Band").Text("TIT2", "T"),
     nullptr,
     [](const TTagLibView& v, const QByteArray&) {
         EXPECT_EQ(v.Texts.value("TPE1"), QStringList({"Foo/Bar Band"}));
     }},
    {"Version24ArtistsStaySeparate",
     Mp3Fixture(4).Text("TPE1", {"Artist One", "Artist Two"}).Text("TIT2", "T"), nullptr,
     [](const TTagLibView& v, const QByteArray&) {
         EXPECT_EQ(v.Texts.value("TPE1"), QStringList({"Artist One", "Artist Two"}));
     }},
};

INSTANTIATE_TEST_SUITE_P(OtherWriters, FixValues, testing::ValuesIn(OtherWritersCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FixOtherWritersTest : public MainWindowFixture {};

// Version 2.4 separates values by terminators: a name keeps its "/" in one value, in the list,
// the file's name and the tag; an exception replaces the first value as any other name does.
TEST_F(FixOtherWritersTest, Version24ArtistKeepsItsSlashInOneValue) {
    LoadReferenceData({}, {"AC/DC"});
    Write("a.mp3", Mp3Fixture(4).Text("TPE1", {"X", "Extra"}).Text("TIT2", "T"));
    Write("b.mp3", Mp3Fixture(4).Text("TPE1", "Foo/Bar Band").Text("TIT2", "U"));
    Load();
    EXPECT_EQ(Cell("b.mp3", mcArtist), "Foo/Bar Band");
    const QString name = Cell("b.mp3", mcComputedName);
    EXPECT_TRUE(name.contains("Bar Band")) << name.toStdString();
    SetCell("a.mp3", mcArtist, "AC/DC");
    state->FixToolButtonClick();
    QMap<QString, QStringList> artists;
    for (int row = 0; row < List().Count(); ++row)
        artists[List().Cell(row, mcTitle)] =
            ReadWithTagLib(PathOf(List().Cell(row, mcName))).Texts.value("TPE1");
    EXPECT_EQ(artists.value("T"), QStringList({"AC/DC", "Extra"}));
    EXPECT_EQ(artists.value("U"), QStringList({"Foo/Bar Band"}));
    Load();
    EXPECT_EQ(Cell(name, mcArtist), "Foo/Bar Band");
    ExpectAudioIntact();
}

} // namespace
