/*
 * Turns one MP3 file's tag values into a catalogue record. AddMP3FileToMP3FileDataList takes the
 * tag values, reading them itself when the reader did not, and logs unreadable or non-standard
 * ID3v2 tags. It then finds or creates the record, and TRecordFiller fills each field from the
 * ID3v2 values, falling back to ID3v1 and the file name and noting any correction. The expected
 * file name is computed to decide the mismatch, and tag bytes are kept for files a fix will write.
 * A new record shares equal field text with the previous record before it is appended.
 */
#include "catalogue/FileAnalysis.h"

#include "catalogue/KeptTagBytes.h"
#include "catalogue/NameComputing.h"
#include "catalogue/TextHelpers.h"
#include "refdata/ReferenceData.h"
#include "settings/OptionSet.h"
#include "support/Error.h"
#include "support/LogFile.h"
#include "tags/Genres.h"
#include "tags/ID3TagValues.h"
#include "tags/ID3Types.h"

#include <QFileInfo>

namespace {

// The featuring markers, in the order they are looked for; the first one found is used.
struct TFeaturingMarker {
    // The text searched for, with a space before it so that it matches only at a word's start.
    const char* Marker;
    // True for the parenthesised forms: a ")" ending the featured part is dropped.
    bool StripClosingParenthesis;
};
// "Song (feat. X)" does not contain " feat. ", since "(" comes before feat, so " (feat. " matches.
// This gives the comment "Feat. X" and the title "Song ".
constexpr TFeaturingMarker FeaturingMarkers[] = {
    {" feat. ", false},     {" (feat. ", true},     {" feat ", false}, {" (feat ", true},
    {" ft. ", false},       {" (ft. ", true},       {" ft ", false},   {" (ft ", true},
    {" featuring ", false}, {" (featuring ", true},
};

// Lower-cases the ASCII letters only, as the marker search does.
QString LowerAscii(QString s) {
    // Non-ASCII letters stay as they are. Each character maps to one character, so the length
    // never changes.
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

// Keeps the ASCII digits in order: "A12b3" gives "123".
QString DigitsOnly(const QString& s) {
    QString digits;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QString FileNameOf(const QString& path) {
    // A path without "/" is returned whole, since lastIndexOf gives -1 and mid starts at 0.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Fills a record's values from the values of the file's tags; true when some value had to be
// corrected.
class TRecordFiller {
public:
    TRecordFiller(TFileAnalysisContext& context, const QString& fileName,
                  const TID3TagValues& values)
        : FContext(context), FFileName(fileName), FValues(values) {}

    // The order matters. The artist is set before the genre, which is looked up by artist. The
    // title is set before the featuring and track steps, which cut it. MoveFeaturing sets a
    // comment that FillComment keeps.
    bool Fill(TMP3FileData& record) {
        TMP3TagData& tag = record.MP3TagData;
        FillArtist(tag);
        FillTitle(tag);
        MoveFeaturing(tag);
        FillTrackNumber(tag);
        FillAlbum(tag);
        FillYear(tag);
        FillGenre(record);
        FillComment(tag);
        FillCoverArt(tag);
        return FCorrected;
    }

private:
    void Flag() { FCorrected = true; }

    void FillArtist(TMP3TagData& tag) {
        // The first lead artist is the artist, and OrigArtist is used when that is empty.
        QStringList parts = FValues.LeadArtists;
        tag.Artist = parts.value(0);
        if (tag.Artist.isEmpty())
            tag.Artist = FValues.OrigArtist;
        // Empty parts are dropped, so they add no extra separators when joined.
        parts.removeAll(QString());
        // A single name that is the artist already joins to itself.
        const bool joinsToItself = parts.size() == 1 && parts.first() == tag.Artist;
        if (!tag.Artist.isEmpty() && !joinsToItself &&
            ID3SlashSeparatesValues(FValues.ID3v2Version)) {
            // Up to version 2.3 the tag splits a lead artist at every "/": a name that holds "/"
            // itself is put together again only when the exception list knows it.
            for (const QString& separator : {QStringLiteral("/"), QStringLiteral("//")}) {
                // "/" is tried before "//". Parts "AC" and "DC" join to "AC/DC", which replaces
                // the artist only when the exception list holds that exact text.
                const QString joined = parts.join(separator);
                if (FContext.ReferenceData.IsArtistException(joined)) {
                    tag.Artist = joined;
                    break;
                }
            }
        }
        // An ID3v1 fallback counts as a correction.
        if (tag.Artist.isEmpty() && !FValues.V1Artist.isEmpty()) {
            tag.Artist = FValues.V1Artist;
            Flag();
        }
    }

    void FillTitle(TMP3TagData& tag) {
        tag.Title = FValues.Title;
        if (tag.Title.isEmpty() && !FValues.V1SongName.isEmpty()) {
            tag.Title = FValues.V1SongName;
            Flag();
        }
        // The file-name fallback is flagged even when nothing can be taken from the name.
        if (tag.Title.isEmpty()) {
            tag.Title = ExtractTitleFromFileName(FFileName);
            Flag();
        }
    }

    void MoveFeaturing(TMP3TagData& tag) {
        if (!FContext.Options.MoveFeaturingsFromTitleToComments)
            return;
        // The lowered copy is only used to test whether a marker is present.
        const QString lowered = LowerAscii(tag.Title);
        for (const TFeaturingMarker& m : FeaturingMarkers) {
            const QString marker = QString::fromLatin1(m.Marker);
            if (!lowered.contains(marker))
                continue;
            // The cut position is taken from the title itself, so its own case is kept in both
            // halves.
            const qsizetype at = tag.Title.indexOf(marker, 0, Qt::CaseInsensitive);
            QString featured = tag.Title.mid(at + marker.size());
            if (m.StripClosingParenthesis && featured.endsWith(u')'))
                featured.chop(1);
            // Any earlier comment is replaced.
            tag.Comment = QStringLiteral("Feat. ") + featured;
            tag.Title = tag.Title.left(at);
            Flag();
            return;
        }
    }

    void FillTrackNumber(TMP3TagData& tag) {
        QString track = FValues.TrackNum;
        // Cuts at the first separator found, tried in this order: "3/12" gives "3".
        for (QChar separator : {u'\\', u'/', u'.'}) {
            const qsizetype at = track.indexOf(separator);
            if (at >= 0) {
                track = track.left(at);
                break;
            }
        }
        // A text that is not a plain number keeps only its digits: "Track 7" gives "7".
        if (track.isEmpty() || !IsDecimalNumber(track))
            track = DigitsOnly(track);
        // An empty or zero track is taken from ID3v1 first, then from the file name.
        if ((track.isEmpty() || track == u"0") && FValues.V1AlbumTrack > 0) {
            track = QString::number(FValues.V1AlbumTrack);
            Flag();
        }
        if (track.isEmpty() || track == u"0") {
            const QString fromName = ExtractTrackNumberFromFileName(FFileName);
            if (fromName != u"0") {
                track = fromName;
                Flag();
            }
        }
        // Only one leading zero goes: "07" gives "7", and "007" gives "07".
        if (track.size() > 1 && track.startsWith(u'0')) {
            track.remove(0, 1);
            Flag();
        }
        // A track of "0" is stored as no track.
        if (track == u"0") {
            track.clear();
        } else if (!track.isEmpty()) {
            qsizetype prefix = 0;
            // Track "7" with title "07 Song" strips 2 characters. Otherwise a title that begins
            // with the track text loses that text, and any separators after it go too.
            if (track.size() == 1 && tag.Title.size() >= 2 && tag.Title.at(0) == u'0' &&
                tag.Title.at(1) == track.at(0))
                prefix = 2;
            else if (tag.Title.startsWith(track))
                prefix = track.size();
            if (prefix > 0)
                tag.Title = RemoveLeadingTrackSeparators(tag.Title.mid(prefix));
        }
        tag.TrackNumber = track;
    }

    void FillAlbum(TMP3TagData& tag) {
        tag.AlbumTitle = FValues.Album;
        if (tag.AlbumTitle.isEmpty() && !FValues.V1Album.isEmpty()) {
            tag.AlbumTitle = FValues.V1Album;
            Flag();
        }
    }

    void FillYear(TMP3TagData& tag) {
        // An unreadable ID3v2 tag yields "0", so the ID3v1 year is used when it has one.
        tag.Year = FValues.ID3v2Readable ? FValues.Year : QStringLiteral("0");
        const QString& v1Year = FValues.V1Year;
        // An empty year, "0" and "1899" are all treated as missing.
        if ((tag.Year.isEmpty() || tag.Year == u"0" || tag.Year == u"1899") && !v1Year.isEmpty() &&
            v1Year != u"0") {
            tag.Year = v1Year;
            Flag();
        }
        // A "0" still left after the fallback is stored as no year.
        if (tag.Year == u"0")
            tag.Year.clear();
    }

    void FillGenre(TMP3FileData& record) {
        TMP3TagData& tag = record.MP3TagData;
        tag.Genre = DecodeGenreReferences(FValues.ContentType);
        // The artist lookup uses the final artist, ID3v1 fallback included, since FillArtist has
        // run.
        record.MyMP3Genre = FContext.ReferenceData.GetGenreByArtist(tag.Artist);
        if (tag.Genre.isEmpty() && !FValues.V1Genre.isEmpty()) {
            tag.Genre = FValues.V1Genre;
            Flag();
        }
        // A differing genre from the reference data flags the file and is logged with the old and
        // new values. The tag's genre itself is not changed here.
        if (!record.MyMP3Genre.isEmpty() && record.MyMP3Genre != tag.Genre) {
            Flag();
            FContext.ActivityLog.SetLogText(QStringLiteral("Genre mismatch for ") + tag.Artist +
                                            QStringLiteral(" // OLD=") + tag.Genre +
                                            QStringLiteral(" NEW=") + record.MyMP3Genre);
        }
    }

    void FillComment(TMP3TagData& tag) {
        // A comment set by MoveFeaturing is kept. Several comments give the first when it is not
        // empty, else the last non-empty one found scanning back to index 1: ["", "", "B", "C"]
        // gives "C".
        if (tag.Comment.isEmpty()) {
            const QStringList& texts = FValues.Comments;
            if (texts.size() <= 1) {
                tag.Comment = texts.value(0);
            } else if (!texts.first().isEmpty()) {
                tag.Comment = texts.first();
            } else {
                for (qsizetype i = texts.size() - 1; i > 0 && tag.Comment.isEmpty(); --i)
                    tag.Comment = texts[i];
            }
        }
        // The ID3v1 comment fills in only when the ID3v2 tag gave none.
        if (tag.Comment.isEmpty() && !FValues.V1Comment.isEmpty()) {
            tag.Comment = FValues.V1Comment;
            Flag();
        }
    }

    void FillCoverArt(TMP3TagData& tag) {
        // The text reads "Yes (image/jpeg)" for a front cover of that MIME type, or "No".
        tag.CoverArt = FValues.FrontCoverMIME
                           ? QStringLiteral("Yes (") + *FValues.FrontCoverMIME + u')'
                           : QStringLiteral("No");
        // A file without a cover counts as corrected when the fix would embed a picture found
        // beside it.
        if (tag.CoverArt == u"No" && FContext.Options.EmbedCoverArtDuringFixingProcess &&
            !GetPictureFileName(FFileName, FContext.ActivityLog).isEmpty())
            Flag();
    }

    // The references are to the caller's objects, so the filler lives only for one Fill call.
    TFileAnalysisContext& FContext;
    const QString& FFileName;
    const TID3TagValues& FValues;
    bool FCorrected = false;
};

// Tells where the ID3v2 tag broke the standard and was read as other readers read it: a fix
// writes it back in the standard's form.
void LogReadNotes(const TID3v2ReadNotes& notes, const QString& fileName, TActivityLog& log) {
    if (notes.PlainFrameSizes)
        log.SetLogText(QStringLiteral("ID3v2 frame sizes read as plain numbers // File=") +
                       fileName);
    if (notes.ExtendedHeaderIgnored)
        log.SetLogText(QStringLiteral("ID3v2 extended header flag ignored // File=") + fileName);
}

// Files come album by album: a value equal to the last record's shares its text, so that a
// large library holds an album's artist, title, year and genre once rather than once a file.
void ShareWithLast(TMP3TagData& tag, const TMP3FileDataList& records) {
    if (records.empty())
        return;
    const TMP3TagData& last = records.back()->MP3TagData;
    for (auto field : {&TMP3TagData::Artist, &TMP3TagData::AlbumTitle, &TMP3TagData::Year,
                       &TMP3TagData::Genre, &TMP3TagData::Comment, &TMP3TagData::CoverArt})
        if (tag.*field == last.*field)
            tag.*field = last.*field;
}

} // namespace

TMP3FileData* AddMP3FileToMP3FileDataList(const QString& FileName, bool EnableFind,
                                          TFileAnalysisContext& context) {
    // The reader's result is built with no values, so the other overload reads them.
    TID3FileEndsReader::TResult read{FileName, ReadID3FileEnds(FileName), std::nullopt};
    return AddMP3FileToMP3FileDataList(FileName, EnableFind, context, read);
}

TMP3FileData* AddMP3FileToMP3FileDataList(const QString& FileName, bool EnableFind,
                                          TFileAnalysisContext& context,
                                          const TID3FileEndsReader::TResult& read) {
    const TID3FileEnds& ends = read.Ends;
    // Taken here when the reader did not take them.
    std::optional<TID3TagValues> taken;
    if (!read.Values)
        taken = ReadID3TagValues(FileName, ends);
    const TID3TagValues& values = read.Values ? *read.Values : *taken;
    // A path that is not a file returns before anything is logged or created.
    if (!values.IsFile)
        return nullptr;
    // An unreadable tag is logged, named for the person when the caller collects such names, and
    // analysed as if absent.
    if (!values.ID3v2Readable) {
        context.ActivityLog.SetLogText(QStringLiteral("Unreadable ID3v2 tag // File=") + FileName +
                                       QStringLiteral(" // ") + values.ID3v2Error);
        if (context.UnreadableTags)
            context.UnreadableTags->append(
                QStringLiteral(
                    "The ID3v2 tag of %1 cannot be read (%2); a fix leaves the file as it is.")
                    .arg(FileName, values.ID3v2Error));
    }
    LogReadNotes(values.ID3v2Notes, FileName, context.ActivityLog);

    // The lookup is by exact path and runs only with EnableFind.
    TMP3FileData* record =
        EnableFind ? GetMP3FileDataFromFileName(context.MP3FileDataList, FileName) : nullptr;
    std::unique_ptr<TMP3FileData> created;
    // created owns a new record until it is appended, so the record is freed if a later step
    // throws.
    if (!record) {
        created = std::make_unique<TMP3FileData>();
        created->FileName = FileName;
        record = created.get();
    }
    // A reused record is read afresh, its comment included, so that it shows what the file
    // holds now rather than what it held when it was first read.
    record->MP3TagData = TMP3TagData();

    // A file whose tag could not be read always needs attention.
    const bool corrected =
        TRecordFiller(context, FileName, values).Fill(*record) || !values.ID3v2Readable;

    TMP3TagData& tag = record->MP3TagData;
    // The naming mode is taken from the filled tag and options, and the expected name is built
    // from it.
    const int mode = GetMP3NameComputingMode(tag, FileName, context.Options);
    record->ComputedMP3Name = BuildMP3Name(tag, mode, context.Options);
    // A correct name still counts as a mismatch when any value was corrected.
    record->MP3Mismatch = FileNameOf(FileName) != record->ComputedMP3Name || corrected;

    // Kept for the fix: only a file that the fix will write is worth the memory.
    if (context.KeptTagBytes && (record->MP3Mismatch || context.Options.ForceFixStateToEnabled))
        context.KeptTagBytes->Keep(record, ends);
    if (created) {
        // Sharing happens before the push, so it compares with the previous last record. A reused
        // record is never shared or appended again.
        ShareWithLast(tag, context.MP3FileDataList);
        context.MP3FileDataList.push_back(std::move(created));
    }
    // Every analysed record, new or reused, is noted in the reference data.
    context.ReferenceData.NoteArtistAlbumGenre(tag.Artist, tag.AlbumTitle, tag.Genre);
    return record;
}

QString GetPictureFileName(const QString& MP3FileName, TActivityLog& log) {
    // The folder keeps its trailing "/". A bare file name gives "", so the pictures are looked for
    // relative to the working folder.
    const QString folder = MP3FileName.left(MP3FileName.lastIndexOf(u'/') + 1);
    for (const char* name : {"Cover.jpg", "Front.jpg", "Folder.jpg"}) {
        const QString path = folder + QString::fromLatin1(name);
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        // A read-only picture is only noted; its path is still returned.
        if (!info.isWritable())
            log.SetLogText(QStringLiteral("Covert art file is read-only // File=") + path);
        return path;
    }
    return {};
}
