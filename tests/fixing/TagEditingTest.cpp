/*
 * Checks the small tag-editing helpers against worked cases: replacing the first entry of a list,
 * changing the year in an ID3v2.4 timestamp frame, track-number digits and their ID3v1 byte,
 * lower-casing a fixed set of accented capitals, and embedding, reading and removing front covers.
 * The cover tests share a fixture that writes a.mp3 into a temporary folder and opens it as a
 * TID3v2Tag.
 */
#include "fixing/TagEditing.h"
#include "fixing/CoverArt.h"
#include "support/Error.h"
#include "tags/ID3FrameKinds.h"
#include "tags/ID3v2Tag.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(SetFirstOfList, AddsToAnEmptyListOrReplacesTheFirstValue) {
    QStringList empty;
    SetFirstOfList(empty, "Rock");
    EXPECT_EQ(empty, QStringList({"Rock"}));
    QStringList two{"Rock", "Pop"};
    SetFirstOfList(two, "");
    // An empty value still replaces the first entry instead of removing it, so the list keeps its
    // length.
    EXPECT_EQ(two, QStringList({"", "Pop"}));
}

// When the year changes, the month and day stay but a time survives only if the year is unchanged.
// 29 February becomes 28 in a year without it. Unparsable text becomes the bare year. Year 0 is
// refused, while 9999 is taken.
TEST(TimestampYear, KeepsWhatTheDateHoldsAndInventsNothing) {
    const struct {
        const char* read; // the frame's text; nullptr: a frame made here
        int year;
        const char* written; // nullptr: the year is refused
    } cases[] = {
        {"2013", 2013, "2013"},
        {"2013", 2014, "2014"},
        {"2013-05", 2014, "2014-05"},
        {"2010-04-03", 2010, "2010-04-03"},
        {"2010-04-03", 2011, "2011-04-03"},
        {"2001-05-17T10:30:00", 2001, "2001-05-17T10:30:00"},
        {"2001-05-17T10:30", 2003, "2003-05-17"},
        {"2004-02-29", 2001, "2001-02-28"},
        {"2004-02-29", 2008, "2008-02-29"},
        {"someday", 1999, "1999"},
        {nullptr, 2004, "2004"},
        {"2004-03-01", 0, nullptr},
        {"2004-03-01", 9999, "9999-03-01"},
    };
    for (const auto& c : cases) {
        TID3TimestampFrame frame(fiRecordingTime);
        if (c.read)
            frame.SetText(c.read);
        // The content is kept from before the change so that a refused year can be shown to leave
        // the frame untouched. mid(1) skips the leading byte, so only the text is compared.
        const QByteArray before = frame.BuildContent(ive2_4);
        EXPECT_EQ(frame.SetYear(c.year), c.written != nullptr) << c.read << " " << c.year;
        const QByteArray content = frame.BuildContent(ive2_4);
        EXPECT_EQ(content.mid(1), c.written ? QByteArray(c.written) : before.mid(1))
            << c.read << " " << c.year;
    }
}

// Only digits are kept and joined, so 3/12 becomes 312. The ID3v1 number is that value modulo 256:
// 312 - 256 = 56, and 256 gives 0.
TEST(TrackNumber, DigitsOfTheCellAndTheID3v1NumberModulo256) {
    const struct {
        const char* cell;
        const char* written;
        int id3v1;
    } cases[] = {
        {"7", "7", 7},
        {"3/12", "312", 56},
        {"", "0", 0},
        {"A-side", "0", 0},
        {" 1 2 ", "12", 12},
        {"256", "256", 0},
        {"123456789012345678901234567890", "123456789012345678901234567890", 210},
    };
    for (const auto& c : cases) {
        const QString written = TrackNumberDigits(c.cell);
        EXPECT_EQ(written, c.written) << c.cell;
        EXPECT_EQ(ID3v1TrackNumber(written), c.id3v1) << c.cell;
    }
}

// Besides ASCII, only the capitals in the fourth case are lowered. Ú and Ì are absent from that
// list and stay capital, as do Ð, Þ, Ÿ and the Greek and Cyrillic letters.
TEST(LowerCaseWithAccents, TheKnownCapitalsOnly) {
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"ÉCOLE", "école"},
        {"ÚLTIMO", "Último"},
        {"ÌNDIA", "Ìndia"},
        {"ÀÁÂÃÄÅÆÇÈÉÊËÍÎÏÑÒÓÔÕÖØÙÛÜÝ", "àáâãäåæçèéêëíîïñòóôõöøùûüý"},
        {"ĆČĒĘŁŞŠŽ", "ćčēęłşšž"},
        {"ÐÞŸΣЖ ß 123 ×", "ÐÞŸΣЖ ß 123 ×"},
        {"Rock AND Roll", "rock and roll"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowerCaseWithAccents(QString::fromUtf8(c.from)), QString::fromUtf8(c.to))
            << c.from;
}

class CoverArtTest : public testing::Test {
protected:
    TempDir dir;
    TID3v2Tag tag;

    void Open(const Mp3Fixture& fixture) {
        tag.SetFileName(dir.Write("a.mp3", fixture.Bytes()));
        tag.Open();
    }
    // Collects the data of every front-cover picture frame in tag order, so a test can see which
    // covers remain and in what order.
    QList<QByteArray> FrontCovers() {
        QList<QByteArray> data;
        for (const auto& frame : tag.Frames())
            if (auto* p = frame->As<TID3PictureFrame>())
                if (p->PictureType() == ptCoverFront)
                    data.append(p->PictureData());
        return data;
    }
};

// Picture type 3 is a front cover and 4 a back cover. The returned frame is the last front cover,
// now holding new, and its MIME type comes from the .JPEG extension whatever its case.
TEST_F(CoverArtTest, EmbedFillsTheLastFrontCoverAndDropsEarlierUnnamedOnes) {
    Open(Mp3Fixture(3)
             .Picture(3, "image/png", "one")
             .Picture(4, "image/png", "back")
             .Picture(3, "image/png", "two"));
    const QString picture = dir.Write("Cover.JPEG", "new");
    TID3PictureFrame* cover = EmbedFrontCover(tag, picture);
    EXPECT_EQ(cover, LastFrontCover(tag));
    EXPECT_EQ(FrontCovers(), QList<QByteArray>({"new"}));
    EXPECT_EQ(tag.FrameCount(), 2); // the back cover stays
    EXPECT_EQ(cover->MIMEType(), "image/jpeg");
    EXPECT_EQ(CoverArtCell(tag, picture), "Yes (image/jpeg)");
}

TEST_F(CoverArtTest, UnreadablePictureLeavesTheTagAsItWas) {
    Open(Mp3Fixture(3).Picture(3, "image/png", "one").Picture(3, "image/png", "two"));
    // The missing picture throws before any frame is changed, so both front covers remain.
    EXPECT_THROW(EmbedFrontCover(tag, dir.File("missing.jpg")), TError);
    EXPECT_EQ(FrontCovers(), QList<QByteArray>({"one", "two"}));
}

TEST_F(CoverArtTest, CellFromTheLastFrontCover) {
    Open(Mp3Fixture(3).Picture(3, "image/png", "one").Picture(3, "", "two"));
    const QString picture = dir.Write("Folder.jpg", "x");
    // No MIME type in the frame: the picture file's type fills in.
    EXPECT_EQ(CoverArtCell(tag, picture), "Yes (image/jpeg)");
    // With no picture file, the empty MIME type shows as empty parentheses; after
    // RemoveFrontCovers the cell reads No.
    EXPECT_EQ(CoverArtCell(tag, QString()), "Yes ()");
    RemoveFrontCovers(tag);
    EXPECT_EQ(CoverArtCell(tag, picture), "No");
}

} // namespace
