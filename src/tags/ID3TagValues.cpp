#include "tags/ID3TagValues.h"

#include "support/Error.h"
#include "tags/ID3FrameKinds.h"
#include "tags/ID3Timestamp.h"
#include "tags/ID3v1Tag.h"
#include "tags/ID3v2Tag.h"

#include <QFileInfo>
#include <bitset>

namespace {

QStringList ListOf(const TID3v2Tag& tag, TID3FrameID id) {
    const auto* frame = tag.Frames().FindFirst(id);
    const auto* list = frame ? frame->As<TID3SimpleListFrame>() : nullptr;
    return list ? list->Strings() : QStringList();
}

QString YearOf(const QDateTime& recordingTime) {
    const int year = recordingTime.date().year();
    return year >= 1900 ? QString::number(year) : QString();
}

// The two frames a year is found in, as far as the tag has them: the recording time (the
// frame of 2.4) and the year frame (of the versions before).
struct TYearFrames {
    std::optional<QString> OfDate;
    std::optional<QString> OfYearFrame;

    // The version's own frame gives the year; taggers also write the other version's frame,
    // which gives it when the version's own is missing.
    QString Year(TID3Version version) const {
        const bool v24 = version == ive2_4;
        if (const auto& own = v24 ? OfDate : OfYearFrame)
            return *own;
        if (const auto& other = v24 ? OfYearFrame : OfDate)
            return *other;
        return v24 ? YearOf(ID3ZeroDate()) : QString::number(0);
    }
};

// Takes the values as the frames are walked, building only the frames they come from (the
// first of each single value, every comment, the head of every picture), the way the lookups
// of TakeID3v2TagValues find them. Listing a library reads each tag once, and most of a tag is
// frames the list does not show and picture bytes. The other frames are checked only for what
// parsing them could fail on, so that a damaged tag fails as when read whole.
class TValueTaker {
public:
    explicit TValueTaker(TID3TagValues& values) : FValues(values) {}

    void Take(const TID3FrameBytes& frame) {
        // A compressed or encrypted frame reads as an unknown one, its bytes unparsed.
        if (frame.KeptEncoded)
            return;
        switch (frame.ID) {
        case fiLeadArtist:
            if (First(frame))
                FValues.LeadArtists = Parsed<TID3SimpleListFrame>(frame).Strings();
            return;
        case fiOrigArtist:
            if (First(frame))
                FValues.OrigArtist = Parsed<TID3SimpleListFrame>(frame).Strings().value(0);
            return;
        case fiContentType:
            if (First(frame))
                FValues.ContentType = Parsed<TID3SimpleListFrame>(frame).Strings().value(0);
            return;
        case fiTitle:
            if (First(frame))
                FValues.Title = Parsed<TID3TextFrame>(frame).Text();
            return;
        case fiTrackNum:
            if (First(frame))
                FValues.TrackNum = Parsed<TID3TextFrame>(frame).Text();
            return;
        case fiAlbum:
            if (First(frame))
                FValues.Album = Parsed<TID3TextFrame>(frame).Text();
            return;
        case fiRecordingTime:
            if (First(frame))
                FYears.OfDate = YearOf(Parsed<TID3TimestampFrame>(frame).DateTime());
            return;
        case fiYear:
            if (First(frame))
                FYears.OfYearFrame = QString::number(Parsed<TID3NumberFrame>(frame).Number());
            return;
        case fiComment:
            if (const Parsed<TID3ContentFrame> comment(frame); comment.Description().isEmpty())
                FValues.Comments.append(comment.Text());
            return;
        case fiPicture:
            TakePicture(frame);
            return;
        default:
            Check(frame);
            return;
        }
    }

    const TYearFrames& Years() const { return FYears; }

private:
    // True for the first frame of its identifier; a later one is only checked, as the values
    // come from the first.
    bool First(const TID3FrameBytes& frame) {
        if (!FTaken[frame.ID]) {
            FTaken.set(frame.ID);
            return true;
        }
        Check(frame);
        return false;
    }

    static void Check(const TID3FrameBytes& frame) {
        if (frame.Content)
            CheckID3FrameEncoding(frame.ID, *frame.Content);
    }

    // The frame of the identifier's class read from the bytes; left empty when there is no
    // content to read.
    template <class T> class Parsed : public T {
    public:
        explicit Parsed(const TID3FrameBytes& frame) : T(frame.ID) {
            if (frame.Content)
                T::ParseContent(*frame.Content, frame.Version);
        }
    };

    void TakePicture(const TID3FrameBytes& frame) {
        TID3PictureFrame picture(frame.ID);
        if (frame.Content)
            picture.ParseContentHead(*frame.Content, frame.Version);
        if (picture.PictureType() == ptCoverFront)
            FValues.FrontCoverMIME = picture.MIMEType();
    }

    TID3TagValues& FValues;
    std::bitset<fiFrameIDCount> FTaken;
    TYearFrames FYears;
};

// The ID3v2 values from the tag bytes at the start of the file; throws as reading the tag does.
void TakeID3v2Values(const QString& fileName, QByteArrayView fileStart, TID3TagValues& values) {
    TValueTaker taker(values);
    const TID3v2TagWalk walk = VisitID3v2TagBytes(
        fileStart, fileName, [&taker](const TID3FrameBytes& frame) { taker.Take(frame); });
    values.ID3v2Version = walk.Header ? walk.Header->Version() : iveLowerThan2_2;
    values.ID3v2Notes = walk.Notes;
    values.Year = taker.Years().Year(values.ID3v2Version);
}

void TakeID3v1Values(const TID3v1Tag& tag, TID3TagValues& values) {
    values.V1SongName = tag.SongName;
    values.V1Artist = tag.Artist;
    values.V1Album = tag.Album;
    values.V1Year = tag.Year;
    values.V1Comment = tag.Comment;
    values.V1Genre = tag.GenreAsString();
    values.V1AlbumTrack = tag.AlbumTrack;
}

} // namespace

void TakeID3v2TagValues(const TID3v2Tag& tag, TID3TagValues& values) {
    values.ID3v2Version = tag.Version();
    values.ID3v2Notes = tag.ReadNotes();
    values.LeadArtists = ListOf(tag, fiLeadArtist);
    values.OrigArtist = ListOf(tag, fiOrigArtist).value(0);
    values.Title = tag.Texts().Title();
    values.TrackNum = tag.Texts().TrackNum();
    values.Album = tag.Texts().Album();
    values.ContentType = ListOf(tag, fiContentType).value(0);
    TYearFrames years;
    if (tag.Frames().FindFirst(fiRecordingTime))
        years.OfDate = YearOf(tag.Texts().RecordingTime());
    if (tag.Frames().FindFirst(fiYear))
        years.OfYearFrame = QString::number(tag.Texts().Year());
    values.Year = years.Year(tag.Version());
    for (const auto& frame : tag.Frames()) {
        if (frame->ID() == fiComment) {
            if (const auto* comment = frame->As<TID3ContentFrame>();
                comment && comment->Description().isEmpty())
                values.Comments.append(comment->Text());
        } else if (frame->ID() == fiPicture) {
            if (const auto* picture = frame->As<TID3PictureFrame>();
                picture && picture->PictureType() == ptCoverFront)
                values.FrontCoverMIME = picture->MIMEType();
        }
    }
}

TID3TagValues ReadID3TagValues(const QString& fileName, const TID3FileEnds& ends) {
    TID3TagValues values;
    // Reading a library is mostly opening files, so both tags come from the bytes one open read;
    // only a file that this failed on (not there, not a regular file, unreadable) is looked at
    // again, so that it is either no file at all or read as the tag components read it.
    const bool fromEnds = ends.Opened && ends.ErrorCode == 0;
    if (!fromEnds && !QFileInfo(fileName).isFile())
        return values;
    values.IsFile = true;
    try {
        if (fromEnds) {
            TakeID3v2Values(fileName, ends.Start, values);
        } else {
            TID3v2Tag v2;
            v2.SetFileName(fileName);
            v2.Open();
            TakeID3v2TagValues(v2, values);
        }
        values.ID3v2Readable = true;
    } catch (const TError& e) {
        // The values of a tag that failed part way are not kept.
        values = TID3TagValues();
        values.IsFile = true;
        values.ID3v2Error = e.Message();
    }
    TID3v1Tag v1;
    v1.SetFileName(fileName);
    fromEnds ? v1.OpenFromLastBytes(ends.Last) : v1.Open();
    TakeID3v1Values(v1, values);
    return values;
}
