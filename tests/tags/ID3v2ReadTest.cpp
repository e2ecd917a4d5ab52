// Reading ID3v2 tags: versions, encodings, frame kinds, unsynchronisation, extended headers.
#include "ID3v2TestBytes.h"
#include "support/Error.h"
#include "tags/ID3FileIO.h"
#include "tags/ID3Timestamp.h"
#include "tags/ID3v2Tag.h"
#include "testsupport/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ID3v2TestBytes;

namespace {

// Opens a tag over the bytes followed by some audio.
struct OpenedTag {
    // Declared before the tag, so members are destroyed in reverse order and the tag goes before
    // the directory that holds its file.
    TempDir dir;
    TID3v2Tag tag;
    // Writes a.mp3 as the tag bytes followed by Audio(2) and opens it at once. An exception from
    // Open leaves the constructor, so a case whose bytes fail to open fails the test here rather
    // than in its check.
    explicit OpenedTag(const QByteArray& tagBytes) {
        tag.SetFileName(dir.Write("a.mp3", tagBytes + Audio(2)));
        tag.Open();
    }
};

// Returns nullptr when the tag holds no frame with that identifier; otherwise the first match,
// cast through As<T>.
template <class T> T* First(TID3v2Tag& tag, TID3FrameID id) {
    TID3Frame* frame = nullptr;
    return tag.FindFirstFrame(id, frame) ? frame->As<T>() : nullptr;
}

QString CommentText(TID3v2Tag& tag) {
    const TID3ContentFrame* frame = TID3ContentFrame::Find(tag, fiComment);
    return frame ? frame->Text() : QStringLiteral("<none>");
}

// One parameter of ReadsValues: the tag bytes to open and the checks to run on the opened tag.
// PrintTo makes failure output show the name instead of the bytes.
struct ReadCase {
    const char* name;
    QByteArray tag;
    std::function<void(TID3v2Tag&)> check;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ID3v2ReadTest : public testing::TestWithParam<ReadCase> {};

// The assertion stops the case before its check when Open left the tag inactive, so every check
// can rely on an opened tag.
TEST_P(ID3v2ReadTest, ReadsValues) {
    OpenedTag opened(GetParam().tag);
    ASSERT_TRUE(opened.tag.Active());
    GetParam().check(opened.tag);
}

// Thirteen bytes given with their length because they hold NUL bytes; they also hold FF bytes, so
// reading the picture must keep both untouched.
const QByteArray Jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\xD9", 13);

// Matches the v23_latin1 bytes: E9 in Latin-1 reads as "é", and "AC/DC" splits at the slash into
// two artists. The genre "(17)Rock" with its closing NUL gives one value, and the comment splits
// into "eng", "desc" and "text". All eight frames written are counted.
void CheckV23Latin1(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Version(), ive2_3);
    EXPECT_EQ(tag.WriteVersion(), ive2_3);
    EXPECT_EQ(tag.Texts().Title(), QString::fromUtf8("Café"));
    EXPECT_EQ(tag.Texts().LeadArtist(), QStringList({"AC", "DC"}));
    EXPECT_EQ(tag.Texts().Album(), "Album");
    EXPECT_EQ(tag.Texts().TrackNum(), "3/12");
    EXPECT_EQ(tag.Texts().Year(), 1999u);
    EXPECT_EQ(tag.Texts().SongLen(), 215999u);
    EXPECT_EQ(tag.Texts().ContentType(), QStringList({"(17)Rock"}));
    const auto* comment = TID3ContentFrame::Find(tag, fiComment);
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->Language(), "eng");
    EXPECT_EQ(comment->Description(), "desc");
    EXPECT_EQ(comment->Text(), "text");
    EXPECT_EQ(tag.FrameCount(), 8);
}

// Each encoding byte is read as written: 3 for UTF-8, 2 for UTF-16 big endian without a mark (00
// 41 00 E9 gives "Aé"), and 1 with a mark (FE FF 00 42 gives "B"). The two genres are split at the
// NUL, the second carrying its own FF FE mark. The recording time parses as UTC, and the title
// keeps UTF-8 as its encoding.
void CheckV24Encodings(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Version(), ive2_4);
    EXPECT_EQ(tag.Texts().Title(), QString::fromUtf8("日本"));
    EXPECT_EQ(tag.Texts().Album(), QString::fromUtf8("Aé"));
    EXPECT_EQ(tag.Texts().LeadArtist(), QStringList({"B"}));
    EXPECT_EQ(tag.Texts().RecordingTime(),
              QDateTime(QDate(2004, 5, 12), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(tag.Texts().ContentType(), QStringList({"Pop", "R&B"}));
    EXPECT_EQ(First<TID3TextFrame>(tag, fiTitle)->Encoding(), ienUTF_8);
}

// Version 2.2 uses three-letter identifiers and a three-letter image format. "JPG" reads as MIME
// type image/jpeg, type byte 3 as the front cover, and "Front" up to its NUL as the description,
// with the picture bytes after it. The second PIC has type 4 and an empty description.
void CheckV22(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Version(), ive2_2);
    EXPECT_EQ(tag.WriteVersion(), ive2_2);
    EXPECT_EQ(tag.Texts().Title(), "Title");
    EXPECT_EQ(tag.Texts().LeadArtist(), QStringList({"Artist"}));
    EXPECT_EQ(tag.Texts().Album(), "Album");
    EXPECT_EQ(tag.Texts().TrackNum(), "7");
    EXPECT_EQ(tag.Texts().Year(), 1987u);
    EXPECT_EQ(tag.Texts().ContentType(), QStringList({"(13)"}));
    EXPECT_EQ(CommentText(tag), "Note");
    TID3Frame* frame = nullptr;
    ASSERT_TRUE(tag.FindFirstFrame(fiPicture, frame));
    auto* front = frame->As<TID3PictureFrame>();
    EXPECT_EQ(front->MIMEType(), "image/jpeg");
    EXPECT_EQ(front->PictureType(), ptCoverFront);
    EXPECT_EQ(front->Description(), "Front");
    EXPECT_EQ(front->PictureData(), Jpeg);
    ASSERT_TRUE(tag.FindNextFrame(fiPicture, frame));
    EXPECT_EQ(frame->As<TID3PictureFrame>()->MIMEType(), "image/gif");
    // After the last match FindNextFrame returns false and also sets the frame pointer to nullptr.
    EXPECT_FALSE(tag.FindNextFrame(fiPicture, frame));
    EXPECT_EQ(frame, nullptr);
}

// The title bytes T 00 i 00 carry encoding 1 but no byte order mark, so they read as an empty
// title rather than being guessed.
void CheckUtf16WithoutByteOrderMarkReadsEmpty(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().Title(), "");
    // The description without a mark is passed over; the
    // text after it reads.
    EXPECT_EQ(CommentText(tag), "OK");
}

// The single byte left after the UTF-16 text makes no character, so the title stays "Ab".
void CheckUtf16OddByteCount(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().Title(), "Ab");
}

// A header whose frame area holds only padding still counts as a tag, with no frames.
void CheckPaddingOnly(TID3v2Tag& tag) {
    EXPECT_TRUE(tag.HasTag());
    EXPECT_EQ(tag.FrameCount(), 0);
    EXPECT_EQ(tag.GetFrameCountFor(fiComment), 0);
}

// The lower-case a in "TaLB" stops frame reading, so the well-formed TALB after it is never read
// and only the title counts.
void CheckIdentifierOutsideAZ09EndsFrames(TID3v2Tag& tag) {
    EXPECT_EQ(tag.FrameCount(), 1);
    EXPECT_EQ(tag.Texts().Album(), "");
}

// XYZ1 is kept in first place as a skip frame with the unknown identifier, its name as read and
// its three data bytes. The TXXX frame after it makes two frames.
void CheckUnknownIdentifierIsKeptAsBytes(TID3v2Tag& tag) {
    ASSERT_EQ(tag.FrameCount(), 2);
    auto* skip = tag.Frames().At(0)->As<TID3SkipFrame>();
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->ID(), fiUnknown);
    EXPECT_EQ(skip->Format().Name, "XYZ1");
    EXPECT_EQ(skip->Data(), "\x01\x02\x03");
}

// The TALB header declares 00 00 10 00, which is 4096 bytes in 2.3, but only six bytes follow. The
// frame is still listed, as the second of two, yet holds nothing.
void CheckFrameLargerThanTagStaysEmptyAndEndsReading(TID3v2Tag& tag) {
    ASSERT_EQ(tag.FrameCount(), 2);
    EXPECT_EQ(tag.Texts().Album(), "");
    EXPECT_TRUE(tag.Frames().At(1)->IsEmpty());
}

// "A//B" gives an empty piece between the slashes, while an empty TOPE gives an empty list, not
// one empty value.
void CheckSlashListsKeepEmptyPieces(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().LeadArtist(), QStringList({"A", "", "B"}));
    EXPECT_EQ(tag.Texts().OrigArtist(), QStringList());
}

// In 2.4 only the NUL separates values, so the slash in "B/C" stays part of the second value.
void CheckV24SeveralValuesSeparatedByNulOnly(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().LeadArtist(), QStringList({"A", "B/C"}));
}

// The NULs after "B" end the text and add no empty values.
void CheckV23SeveralValuesSeparatedByNul(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().LeadArtist(), QStringList({"A", "B"}));
}

// The closing NUL after the one-character value "X" must not hide that value.
void CheckContentTypeShortLastValue(TID3v2Tag& tag) {
    // Read, so that a commit never drops a
    // one-character genre.
    EXPECT_EQ(tag.Texts().ContentType(), QStringList({"X"}));
}

// Several NULs after "Rock" give no empty genres. The TCOM frame after it keeps the genre frame
// from being the last frame read.
void CheckContentTypeTrailingTerminators(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().ContentType(), QStringList({"Rock"}));
}

// Non-numeric texts such as "19x9" and "-5" read as zero, yet the year frame stays in the tag.
void CheckNumbersThatAreNotNumbers(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().Year(), 0u);
    EXPECT_EQ(tag.Texts().SongLen(), 0u);
    EXPECT_EQ(tag.GetFrameCountFor(fiYear), 1);
}

// Type byte 0x63, which is 99, lies above the known types and reads as ptOther. With MIME type
// "-->" the data is kept as the link's text.
void CheckPictureTypeAbove20AndLink(TID3v2Tag& tag) {
    TID3Frame* frame = nullptr;
    ASSERT_TRUE(tag.FindFirstFrame(fiPicture, frame));
    auto* picture = frame->As<TID3PictureFrame>();
    EXPECT_EQ(picture->PictureType(), ptOther);
    EXPECT_EQ(picture->Description(), "d");
    EXPECT_EQ(picture->PictureData(), "PNG");
    ASSERT_TRUE(tag.FindNextFrame(fiPicture, frame));
    picture = frame->As<TID3PictureFrame>();
    EXPECT_EQ(picture->MIMEType(), "-->");
    EXPECT_EQ(picture->PictureData(), "http://x/y.jpg");
}

// The frame has an encoding byte and only two language bytes, so the language reads "en" and the
// text is empty, with no failure.
void CheckCommentShorterThanItsFields(TID3v2Tag& tag) {
    const auto* comment = TID3ContentFrame::Find(tag, fiComment);
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->Language(), "en");
    EXPECT_EQ(comment->Text(), "");
}

// With version byte 5 the header is kept and the version reported as above 2.4, but no frame is
// read and a write would use 2.4.
void CheckUnknownVersionKeepsHeaderOnly(TID3v2Tag& tag) {
    EXPECT_TRUE(tag.HasTag());
    EXPECT_EQ(tag.Version(), iveHigherThan2_4);
    EXPECT_EQ(tag.WriteVersion(), ive2_4);
    EXPECT_EQ(tag.FrameCount(), 0);
}

// Version byte 1 gives the below-2.2 version; writes use 2.4.
void CheckVersionBelow22(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Version(), iveLowerThan2_2);
    EXPECT_EQ(tag.WriteVersion(), ive2_4);
}

// Each entry pairs the bytes of a tag with the check run on it once opened.
const ReadCase VersionsCases[] = {
    // Versions, encodings and frame kinds.
    {"v23_latin1",
     Tag(3,
         Frame23("TIT2", Latin1("Caf\xE9")) + Frame23("TPE1", Latin1("AC/DC")) +
             Frame23("TALB", Latin1("Album")) + Frame23("TRCK", Latin1("3/12")) +
             Frame23("TYER", Latin1("1999")) +
             Frame23("TCON", Latin1(QByteArray("(17)Rock\0", 9))) +
             Frame23("COMM", Latin1(QByteArray("engdesc\0text", 12))) +
             Frame23("TLEN", Latin1("215999")),
         0, 100),
     CheckV23Latin1},
    {"v24_encodings",
     Tag(4, Frame24("TIT2", Encoded(3, "\xE6\x97\xA5\xE6\x9C\xAC")) +
                Frame24("TALB", Encoded(2, QByteArray("\x00\x41\x00\xE9", 4))) +
                Frame24("TPE1", Encoded(1, QByteArray("\xFE\xFF\x00\x42", 4))) +
                Frame24("TDRC", Latin1("2004-05-12T10:20:30")) +
                Frame24("TCON", Utf16("Pop", true) + QByteArray("\xFF\xFE"
                                                                "R\0"
                                                                "&\0"
                                                                "B\0\0\0",
                                                                10))),
     CheckV24Encodings},
    {"v22",
     Tag(2, Frame22("TT2", Latin1("Title")) + Frame22("TP1", Latin1("Artist")) +
                Frame22("TAL", Latin1("Album")) + Frame22("TRK", Latin1("7")) +
                Frame22("TYE", Latin1("1987")) + Frame22("TCO", Latin1("(13)")) +
                Frame22("COM", Latin1(QByteArray("eng\0Note", 8))) +
                Frame22("PIC", Latin1(QByteArray("JPG\x03"
                                                 "Front\0",
                                                 10) +
                                      Jpeg)) +
                Frame22("PIC", Latin1(QByteArray("GIF\x04\0", 5) + "GIF8"))),
     CheckV22},
    {"utf16_without_byte_order_mark_reads_empty",
     Tag(3, Frame23("TIT2", Encoded(1, QByteArray("T\0i\0", 4))) +
                Frame23("COMM", Encoded(1, QByteArray("eng\0\0\xFF\xFEO\0K\0", 11)))),
     CheckUtf16WithoutByteOrderMarkReadsEmpty},
    {"utf16_odd_byte_count", Tag(3, Frame23("TIT2", Utf16("Ab") + "\x43")), CheckUtf16OddByteCount},
    {"padding_only", Tag(3, QByteArray(), 0, 512), CheckPaddingOnly},
    {"identifier_outside_A_Z_0_9_ends_frames",
     Tag(3, Frame23("TIT2", Latin1("One")) + Frame23("TaLB", Latin1("x")) +
                Frame23("TALB", Latin1("Never"))),
     CheckIdentifierOutsideAZ09EndsFrames},
    {"unknown_identifier_is_kept_as_bytes",
     Tag(4, Frame24("XYZ1", "\x01\x02\x03") + Frame24("TXXX", Latin1(QByteArray("k\0v", 3)))),
     CheckUnknownIdentifierIsKeptAsBytes},
    {"frame_larger_than_tag_stays_empty_and_ends_reading",
     Tag(3, Frame23("TIT2", Latin1("Ok")) + QByteArray("TALB\x00\x00\x10\x00\x00\x00"
                                                       "\x00Short",
                                                       16)),
     CheckFrameLargerThanTagStaysEmptyAndEndsReading},
    {"slash_lists_keep_empty_pieces",
     Tag(3, Frame23("TPE1", Latin1("A//B")) + Frame23("TOPE", Latin1(""))),
     CheckSlashListsKeepEmptyPieces},
    {"v24_several_values_separated_by_nul_only",
     Tag(4, Frame24("TPE1", Latin1(QByteArray("A\0B/C", 5)))),
     CheckV24SeveralValuesSeparatedByNulOnly},
    {"v23_several_values_separated_by_nul",
     Tag(3, Frame23("TPE1", Latin1(QByteArray("A\0B\0\0", 5)))),
     CheckV23SeveralValuesSeparatedByNul},
    {"content_type_short_last_value", Tag(3, Frame23("TCON", Latin1(QByteArray("X\0", 2)))),
     CheckContentTypeShortLastValue},
    {"content_type_trailing_terminators",
     Tag(3, Frame23("TCON", Latin1(QByteArray("Rock\0\0\0", 7))) + Frame23("TCOM", Latin1("x"))),
     CheckContentTypeTrailingTerminators},
    {"numbers_that_are_not_numbers",
     Tag(3, Frame23("TYER", Latin1("19x9")) + Frame23("TLEN", Latin1("-5"))),
     CheckNumbersThatAreNotNumbers},
    {"picture_type_above_20_and_link",
     Tag(3, Frame23("APIC", Latin1(QByteArray("image/png\0\x63"
                                              "d\0",
                                              13) +
                                   "PNG")) +
                Frame23("APIC", Latin1(QByteArray("-->\0\x03\0", 6) + "http"
                                                                      "://"
                                                                      "x/"
                                                                      "y."
                                                                      "jp"
                                                                      "g"))),
     CheckPictureTypeAbove20AndLink},
    {"comment_shorter_than_its_fields",
     Tag(3, Frame23("COMM", QByteArray("\x00"
                                       "en",
                                       3))),
     CheckCommentShorterThanItsFields},
    {"unknown_version_keeps_header_only", Tag(5, Frame24("TIT2", Latin1("x"))),
     CheckUnknownVersionKeepsHeaderOnly},
    {"version_below_2_2", Tag(1, QByteArray()), CheckVersionBelow22},
};

// Runs ReadsValues once for each entry of the versions cases.
INSTANTIATE_TEST_SUITE_P(Versions, ID3v2ReadTest, testing::ValuesIn(VersionsCases));

// Unsynchronisation and the header's additions.
void CheckV23TagUnsynchronisation(TID3v2Tag& tag) {
    TID3Frame* frame = nullptr;
    ASSERT_TRUE(tag.FindFirstFrame(fiPicture, frame));
    // The frame declares 16 bytes, counted after restoring. It is stored as 11 bytes of fields,
    // then FF 00 00, FF 00 E0, FF and the 00 after the string. Those last 9 bytes restore to FF
    // 00, FF E0 and FF, so 11 + 5 = 16 and the title frame starts right after.
    EXPECT_EQ(frame->As<TID3PictureFrame>()->PictureData(), QByteArray("\xFF\x00\xFF\xE0\xFF", 5));
    EXPECT_EQ(tag.Texts().Title(), "After");
}

void CheckV24FrameUnsynchronisation(TID3v2Tag& tag) {
    TID3Frame* frame = nullptr;
    ASSERT_TRUE(tag.FindFirstFrame(fiPicture, frame));
    // Size 0x15, which is 21, counts the stored bytes: a 4-byte data length indicator of 15, then
    // 11 bytes of fields and FF 00 00 FF 00 E0. Restoring gives 11 + 4 = 15 bytes, matching the
    // indicator.
    EXPECT_EQ(frame->As<TID3PictureFrame>()->PictureData(), QByteArray("\xFF\x00\xFF\xE0", 4));
    EXPECT_EQ(tag.Texts().Title(), "After");
}

void CheckV24HeaderAndFrameUnsynchronisationNested(TID3v2Tag& tag) {
    TID3Frame* frame = nullptr;
    ASSERT_TRUE(tag.FindFirstFrame(fiPicture, frame));
    // The picture's own flag and the header flag both ask for restoring, yet FF 00 00 becomes FF
    // 00 only once; undoing it again would drop the 00. The album frame has no flag of its own and
    // is still restored through the header flag: 41 FF 00 gives "A" and FF.
    EXPECT_EQ(frame->As<TID3PictureFrame>()->PictureData(), QByteArray("\xFF\x00\xFF\xE0\x41", 5));
    EXPECT_EQ(tag.Texts().Album(), QString::fromLatin1("A\xFF"));
    EXPECT_EQ(tag.Texts().Title(), "After");
}

// The extended header is 4 size bytes and 10 more. Flags 80 00 ask for a CRC, then come 4
// padding-size bytes and the 4-byte CRC. The title frame is read after all 14 bytes.
void CheckV23ExtendedHeaderWithCrc(TID3v2Tag& tag) {
    ASSERT_TRUE(tag.ExtendedHeader());
    EXPECT_TRUE(tag.ExtendedHeader()->HasCRC);
    EXPECT_EQ(tag.Texts().Title(), "T");
}

// The 2.4 extended header counts its own size bytes in its size of 9. Its one flag byte, 0x50,
// sets the update and restrictions bits but not CRC. The update's data length is 0, and the
// restrictions carry one byte, 0x23.
void CheckV24ExtendedHeaderWithRestrictions(TID3v2Tag& tag) {
    ASSERT_TRUE(tag.ExtendedHeader());
    EXPECT_TRUE(tag.ExtendedHeader()->TagIsUpdate);
    EXPECT_FALSE(tag.ExtendedHeader()->HasCRC);
    EXPECT_EQ(tag.ExtendedHeader()->Restrictions, quint8(0x23));
    EXPECT_EQ(tag.Texts().Title(), "T");
}

// In 2.2 the header bit 0x40 leaves no extended header, and the title is read from the first byte
// after the header.
void CheckV22IgnoresTheExtendedHeaderBit(TID3v2Tag& tag) {
    EXPECT_FALSE(tag.ExtendedHeader());
    EXPECT_EQ(tag.Texts().Title(), "T");
}

// In 2.3, 0x0080 marks the title compressed and 0x0040 the album encrypted. Neither is decoded:
// each stays a skip frame with its stored bytes, the title's still starting with its 4-byte size.
// So no title frame is counted, and the plain artist frame after them reads.
void CheckCompressedAndEncryptedFramesKeptAsBytes(TID3v2Tag& tag) {
    EXPECT_EQ(tag.Texts().Title(), "");
    EXPECT_EQ(tag.GetFrameCountFor(fiTitle), 0);
    auto* kept = tag.Frames().At(0)->As<TID3SkipFrame>();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->Format().KeptEncoded);
    EXPECT_EQ(kept->Data(), QByteArray("\x00\x00\x00\x05xxxx", 8));
    EXPECT_EQ(tag.Texts().LeadArtist(), QStringList({"Plain"}));
}

// In 2.4, flag 0x0040 adds a group byte, here 7, before the frame's encoding byte and text.
void CheckGroupingByte(TID3v2Tag& tag) {
    auto* title = First<TID3TextFrame>(tag, fiTitle);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Format().Group, quint8(7));
    EXPECT_EQ(title->Text(), "Grouped");
}

// Flag 0x0001 asks for a 4-byte data length indicator, but the frame holds 2 bytes. The title
// stays empty and reading goes on with the album.
void CheckAdditionsLongerThanTheFrame(TID3v2Tag& tag) {
    EXPECT_TRUE(First<TID3TextFrame>(tag, fiTitle)->IsEmpty());
    EXPECT_EQ(tag.Texts().Album(), "Next");
}

// Each case builds the flagged frame by hand so that its sizes and flags can be checked byte by
// byte.
const ReadCase LayoutCases[] = {
    // Unsynchronisation, extended headers and the frame header's additions.
    // In 2.3 the whole tag is unsynchronised and frame sizes count the restored bytes.
    {"v23_tag_unsynchronisation",
     Tag(3,
         QByteArray("APIC\x00\x00\x00\x10\x00\x00"
                    "\x00image/x\x00\x03\x00"
                    "\xFF\x00\x00\xFF\x00\xE0\xFF",
                    28) +
             QByteArray("\x00", 1) + Frame23("TIT2", Latin1("After")),
         0x80),
     CheckV23TagUnsynchronisation},
    // In 2.4 each frame is unsynchronised on its own and its size counts stored bytes; the
    // data length indicator tells the size before.
    {"v24_frame_unsynchronisation",
     Tag(4, QByteArray("APIC\x00\x00\x00\x15\x00\x03"
                       "\x00\x00\x00\x0F"
                       "\x00image/x\x00\x03\x00\xFF\x00\x00\xFF\x00\xE0",
                       31) +
                Frame24("TIT2", Latin1("After"))),
     CheckV24FrameUnsynchronisation},
    // The 2.4 header flag says every frame is unsynchronised; each is restored once only,
    // also when its own flag says so too.
    {"v24_header_and_frame_unsynchronisation_nested",
     Tag(4,
         QByteArray("APIC\x00\x00\x00\x12\x00\x02"
                    "\x00image/x\x00\x03\x00\xFF\x00\x00\xFF\x00\xE0\x41",
                    28) +
             QByteArray("TALB\x00\x00\x00\x04\x00\x00"
                        "\x00"
                        "A\xFF\x00",
                        14) +
             Frame24("TIT2", Latin1("After")),
         0x80),
     CheckV24HeaderAndFrameUnsynchronisationNested},
    {"v23_extended_header_with_crc",
     Tag(3,
         QByteArray("\x00\x00\x00\x0A\x80\x00\x00\x00\x00\x00\x12\x34\x56\x78", 14) +
             Frame23("TIT2", Latin1("T")),
         0x40),
     CheckV23ExtendedHeaderWithCrc},
    {"v24_extended_header_with_restrictions",
     Tag(4, QByteArray("\x00\x00\x00\x09\x01\x50\x00\x01\x23", 9) + Frame24("TIT2", Latin1("T")),
         0x40),
     CheckV24ExtendedHeaderWithRestrictions},
    // Version 2.2 gives the extended header bit another meaning.
    {"v22_ignores_the_extended_header_bit", Tag(2, Frame22("TT2", Latin1("T")), 0x40),
     CheckV22IgnoresTheExtendedHeaderBit},
    {"compressed_and_encrypted_frames_kept_as_bytes",
     Tag(3, Frame23("TIT2", QByteArray("\x00\x00\x00\x05xxxx", 8), 0x0080) +
                Frame23("TALB", QByteArray("\x01yyyy", 5), 0x0040) +
                Frame23("TPE1", Latin1("Plain"))),
     CheckCompressedAndEncryptedFramesKeptAsBytes},
    {"grouping_byte", Tag(4, Frame24("TIT2", QByteArray("\x07\x00Grouped", 9), 0x0040)),
     CheckGroupingByte},
    {"additions_longer_than_the_frame",
     Tag(4, Frame24("TIT2", QByteArray("\x00\x00", 2), 0x0001) + Frame24("TALB", Latin1("Next"))),
     CheckAdditionsLongerThanTheFrame},
};

INSTANTIATE_TEST_SUITE_P(Layout, ID3v2ReadTest, testing::ValuesIn(LayoutCases));

// A text and the time it must parse to; PrintTo shows the text in quotes.
struct TimestampCase {
    const char* text;
    QDateTime expected;
    friend void PrintTo(const TimestampCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class ID3TimestampTest : public testing::TestWithParam<TimestampCase> {};

// Reads the case's text as Latin-1 before parsing it.
TEST_P(ID3TimestampTest, Parses) {
    EXPECT_EQ(ParseID3Timestamp(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

// Builds a UTC time; unset time fields default to zero.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// A partial time fills the rest with its earliest value: "2004" gives 1 January at 00:00. A field
// that is not two digits ends parsing, so "2004-5" keeps only the year. A date or time that does
// not exist, such as 30 February or hour 25, gives ID3ZeroDate, as do year 0000 and text without
// digits.
const TimestampCase TextsCases[] = {
    // Texts of the recording time frame.
    {"2004", At(2004, 1, 1)},
    {"2004-05", At(2004, 5, 1)},
    {"2004-5", At(2004, 1, 1)},
    {"2004-05-12", At(2004, 5, 12)},
    {"2004-05-12T10", At(2004, 5, 12, 10)},
    {"2004-05-12T10:20:30", At(2004, 5, 12, 10, 20, 30)},
    {"2004-05-12T10:20:30Z+junk", At(2004, 5, 12, 10, 20, 30)},
    // Separators are not checked, other non-digits end the parsing.
    {"2004/05/12", At(2004, 5, 12)},
    {"2004-0x-12", At(2004, 1, 1)},
    {"2004-02-30", ID3ZeroDate()},
    {"2004-05-12T25:00", ID3ZeroDate()},
    {"0000", ID3ZeroDate()},
    {"", ID3ZeroDate()},
    {"Unknown", ID3ZeroDate()},
};

INSTANTIATE_TEST_SUITE_P(Texts, ID3TimestampTest, testing::ValuesIn(TextsCases));

// Every frame keeps its identifier as read, whether the program knows it in that version, in
// another one, or not at all, and also a frame that runs past the end of its tag.
TEST(ID3v2ReadNamesTest, FramesKeepTheirIdentifiersAsRead) {
    // Each tag and the identifiers its frames must report, in order.
    const struct {
        QByteArray tag;
        QList<QByteArray> names;
    } cases[] = {
        {Tag(2, Frame22("TT2", Latin1("T")) + Frame22("XY1", "x") + Frame22("COM", Latin1("eng"))),
         {"TT2", "XY1", "COM"}},
        {Tag(3, Frame23("TIT2", Latin1("T")) + Frame23("TDRC", Latin1("2001")) +
                    Frame23("XYZ1", "x") + Frame23("TYER", Latin1("2001"))),
         {"TIT2", "TDRC", "XYZ1", "TYER"}},
        {Tag(4, Frame24("TYER", Latin1("2001")) + Frame24("PRIV", "p") +
                    Frame24("TALB", QByteArray("\0\0\0\x05zz", 7), 0x0008)),
         {"TYER", "PRIV", "TALB"}},
        {Tag(4, Frame24("TIT2", Latin1("T")) + QByteArray("TALB\0\0\0\x7F\0\0x", 11)),
         {"TIT2", "TALB"}},
    };
    // ReadID3v2TagBytes reads from the bytes alone, without a file. The cases hold an unknown XY1
    // in 2.2, a 2.4 identifier in a 2.3 tag, and a 2.3 identifier plus a frame flagged 0x0008 in a
    // 2.4 tag. The last has a TALB declaring 127 bytes with one left, and each frame keeps its
    // name.
    for (const auto& c : cases) {
        const TID3v2TagData data = ReadID3v2TagBytes(c.tag);
        QList<QByteArray> names;
        for (const auto& frame : data.Frames)
            names.append(frame->Format().Name);
        // A failing case prints its tag bytes in hex, as these cases have no names.
        EXPECT_EQ(names, c.names) << c.tag.toHex().constData();
    }
}

// Only the date is written when the time is midnight. Years are padded to four digits (987 gives
// 0987) and capped at 9999 (12000 gives 9999), and the zero date formats as 1899-12-30.
TEST(ID3TimestampTest, Formats) {
    EXPECT_EQ(FormatID3Timestamp(At(2004, 1, 1)), "2004-01-01");
    EXPECT_EQ(FormatID3Timestamp(At(987, 3, 4, 5, 6, 7)), "0987-03-04T05:06:07");
    EXPECT_EQ(FormatID3Timestamp(At(12000, 3, 4)), "9999-03-04");
    EXPECT_EQ(FormatID3Timestamp(ID3ZeroDate()), "1899-12-30");
}

// The bytes of a file that must fail to open, and the exact message expected.
struct FailureCase {
    const char* name;
    QByteArray file;
    const char* message; // nullptr: a file error whose message names the file
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ID3v2OpenFailureTest : public testing::TestWithParam<FailureCase> {};

// Open must throw either a file error whose message contains the path, or another TError with
// exactly the expected message. Afterwards the tag is inactive and holds no frames, and the file
// on disk is byte for byte as written.
TEST_P(ID3v2OpenFailureTest, FailsAndStaysClosed) {
    TempDir dir;
    const QString path = dir.Write("a.mp3", GetParam().file);
    TID3v2Tag tag;
    tag.SetFileName(path);
    try {
        tag.Open();
        FAIL() << "Open succeeded";
    } catch (const ID3FileIO::TFileError& error) {
        EXPECT_EQ(GetParam().message, nullptr) << error.what();
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    } catch (const TError& error) {
        ASSERT_NE(GetParam().message, nullptr) << error.what();
        EXPECT_EQ(error.Message(), GetParam().message);
    }
    EXPECT_FALSE(tag.Active());
    EXPECT_EQ(tag.FrameCount(), 0);
    EXPECT_EQ(dir.Read("a.mp3"), GetParam().file);
}

// An encoding byte above 3 fails the whole open, whether in a title, a comment or another text
// frame. Cut to 15 bytes, ten of header and five of the frame, a tag fails with a stream error
// when unsynchronised and with a file error otherwise. The bytes 7F 7F 7F 7F declare 268435455
// bytes, far more than the file holds.
const FailureCase MessagesCases[] = {
    // Inputs that make Open fail.
    {"encoding_above_3", Tag(3, Frame23("TIT2", Encoded(4, "x"))), "Unknown encoding"},
    {"encoding_above_3_in_a_comment", Tag(3, Frame23("COMM", Encoded(9, "engx"))),
     "Unknown encoding"},
    {"encoding_above_3_in_an_uninterpreted_text_frame", Tag(4, Frame24("TPE2", Encoded(5, "x"))),
     "Unknown encoding"},
    {"unsynchronised_tag_ends_before_its_size", Tag(3, Frame23("TIT2", Latin1("x")), 0x80).left(15),
     "Could not read data from stream"},
    {"tag_ends_before_its_size", Tag(3, Frame23("TIT2", Latin1("x"))).left(15), nullptr},
    {"declared_size_far_beyond_the_file",
     QByteArray("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + Audio(1), nullptr},
};

INSTANTIATE_TEST_SUITE_P(Messages, ID3v2OpenFailureTest, testing::ValuesIn(MessagesCases));

// A file that does not exist throws the file error and leaves the tag inactive.
TEST(ID3v2OpenTest, MissingFileFailsWithTheFileError) {
    TempDir dir;
    TID3v2Tag tag;
    tag.SetFileName(dir.File("none.mp3"));
    EXPECT_THROW(tag.Open(), ID3FileIO::TFileError);
    EXPECT_FALSE(tag.Active());
}

// An empty file, nine bytes that fall one short of a ten-byte header, a start other than "ID3" and
// audio alone all open without error. Each reports no tag, a version below 2.2 and 2.4 for
// writing.
TEST(ID3v2OpenTest, ShortFilesAndOtherStartsHaveNoTag) {
    for (const QByteArray& file : {QByteArray(), QByteArray("ID3\x03\x00\x00\x00\x00\x00", 9),
                                   QByteArray("ID2") + Audio(1), Audio(1)}) {
        // Used only for its temporary directory; its own tag opens a file of Audio(2) alone.
        OpenedTag opened(QByteArray{});
        TID3v2Tag tag;
        tag.SetFileName(opened.dir.Write("b.mp3", file));
        tag.Open();
        EXPECT_TRUE(tag.Active());
        EXPECT_FALSE(tag.HasTag());
        EXPECT_EQ(tag.Version(), iveLowerThan2_2);
        EXPECT_EQ(tag.WriteVersion(), ive2_4);
    }
}

TEST(ID3v2OpenTest, ReadingNeverChangesTheFile) {
    TempDir dir;
    const QByteArray file =
        Tag(3, Frame23("TIT2", Latin1("x")) + Frame23("TPE1", Latin1("")), 0, 40) + Audio(2);
    const QString path = dir.Write("a.mp3", file);
    TID3v2Tag tag;
    tag.SetFileName(path);
    tag.Open();
    (void)tag.Texts().LeadArtist();
    (void)tag.Texts().OrigArtist(); // adds an empty frame in memory only
    // The in-memory frame added by OrigArtist is not written on Close, so the file stays
    // identical.
    tag.Close();
    EXPECT_EQ(dir.Read("a.mp3"), file);
}

} // namespace
