/*
 * Every context-menu edit is described as a TRowEdit and run by EditRow, which opens the file's
 * tags, lets the edit change them, commits them, then applies the matching change to a copy of the
 * row and of the record value. Title and genre edits share helpers that apply one change to the
 * ID3v1 field, the ID3v2 frame and the cell. The copies replace the row and record only after the
 * write succeeded; a thrown exception logs the file and leaves both untouched.
 */
#include "fixing/BulkTagEdits.h"

#include "catalogue/FileAnalysis.h"
#include "fixing/CoverArt.h"
#include "fixing/FileTimes.h"
#include "fixing/FileWriter.h"
#include "fixing/FixEngine.h"
#include "fixing/MP3FileTags.h"
#include "fixing/TagEditing.h"
#include "settings/OptionSet.h"
#include "tags/ID3v1Tag.h"
#include "tags/ID3v2Tag.h"

#include <functional>

namespace {

// One edit: what it does to the open tags (and whether the ID3v1 tag takes part), then what it
// does to the row and the record once the file is written.
struct TRowEdit {
    // Passed to Commit; the cover edits set it false so the ID3v1 tag is left out of the commit.
    bool ID3v1 = true;
    std::function<void(TMP3FileTags&)> ChangeTags;
    // Runs only after Commit succeeded, so it can read tag state the commit left.
    std::function<void(TFixRow&, TMP3TagData&, TMP3FileTags&)> ChangeRow;
};

TRowResult EditRow(TFixRow& item, TFixContext& context, const TRowEdit& edit) {
    TRowResult result;
    const QString fileName = RowFilePath(item);
    context.Files.PrepareFolder(RowFolder(item));
    // Taken before the tags are opened, so the time saved is the one the file had before the
    // write; it is put back on both the failure and the success path.
    const TPreservedFileTime time(fileName, context.Options.PreserveFileDateTime);
    // Copies: a failure anywhere below leaves item and its record as they were. Without item.Data
    // the record copy is a default value that is later dropped.
    TFixRow row = item;
    TMP3TagData values = item.Data ? item.Data->MP3TagData : TMP3TagData();
    try {
        TMP3FileTags tags(fileName, context.ID3v2Tag1, context.ID3v1Tag1, context.Files);
        edit.ChangeTags(tags);
        tags.Commit(edit.ID3v1);
        edit.ChangeRow(row, values, tags);
    } catch (const std::exception& e) {
        // The file may have been partly written before the throw, so its time is restored here
        // too.
        RestoreFileTime(context, time, fileName);
        result.Outcome = TRowOutcome::Failed;
        result.Error = QString::fromUtf8(e.what());
        LogFileNotWritten(context, QStringLiteral("File not changed"), fileName, result.Error);
        return result;
    }
    RestoreFileTime(context, time, fileName);
    // The record is updated before item is overwritten, since row was copied from item and shares
    // its Data.
    if (item.Data)
        item.Data->MP3TagData = values;
    item = row;
    result.Outcome = TRowOutcome::Done;
    return result;
}

// The title edits: the same change to the ID3v1 title, the TIT2 text and the Title cell.
TRowResult EditTitle(TFixRow& row, TFixContext& context,
                     const std::function<QString(const QString&)>& change) {
    TRowEdit edit;
    // The lambdas hold change by reference; they run only inside EditRow, while the caller's
    // function is alive.
    edit.ChangeTags = [&change](TMP3FileTags& tags) {
        tags.ID3v1().SongName = change(tags.ID3v1().SongName);
        tags.ID3v2().Texts().SetTitle(change(tags.ID3v2().Texts().Title()));
    };
    edit.ChangeRow = [&change](TFixRow& r, TMP3TagData& values, TMP3FileTags&) {
        r.Title = change(r.Title);
        values.Title = r.Title;
    };
    return EditRow(row, context, edit);
}

TRowResult EditGenre(TFixRow& row, TFixContext& context, const QString& genre) {
    TRowEdit edit;
    edit.ChangeTags = [&genre](TMP3FileTags& tags) {
        tags.ID3v1().SetGenreAsString(genre);
        SetFirstOfList(tags.ID3v2().Texts().ContentType(), genre);
    };
    edit.ChangeRow = [&genre](TFixRow& r, TMP3TagData& values, TMP3FileTags&) {
        r.Genre = genre;
        values.Genre = genre;
    };
    return EditRow(row, context, edit);
}

void ShowCoverArt(TFixRow& row, TMP3TagData& values, const QString& cell) {
    row.CoverArt = cell;
    values.CoverArt = cell;
}

} // namespace

TRowResult ReplaceBracketsInTitle(TFixRow& row, TFixContext& context) {
    // Every title is written, even one without brackets, because EditTitle does not compare before
    // writing.
    return EditTitle(row, context, [](const QString& title) {
        QString s = title;
        s.replace(u'[', u'(');
        s.replace(u']', u')');
        return s;
    });
}

TRowResult AddSuffixToTitle(TFixRow& row, TFixContext& context, const QString& suffix) {
    return EditTitle(row, context,
                     [&suffix](const QString& title) { return title + u' ' + suffix; });
}

TRowResult LowercaseTitle(TFixRow& row, TFixContext& context) {
    return EditTitle(row, context, LowerCaseWithAccents);
}

TRowResult SetGenreTo(TFixRow& row, TFixContext& context, const QString& genre) {
    return EditGenre(row, context, genre);
}

TRowResult ClearGenre(TFixRow& row, TFixContext& context) {
    return EditGenre(row, context, QString());
}

TRowResult EmbedCoverArt(TFixRow& row, TFixContext& context) {
    QString picture;
    TRowEdit edit;
    edit.ID3v1 = false;
    // The picture is looked up here and kept in picture, which ChangeRow reads after the commit;
    // an empty name embeds nothing and leaves the cell as it is.
    edit.ChangeTags = [&](TMP3FileTags& tags) {
        tags.ID3v2().Frames().RemoveEmptyFrames();
        picture = GetPictureFileName(RowFilePath(row), context.Log);
        if (!picture.isEmpty())
            EmbedFrontCover(tags.ID3v2(), picture);
    };
    edit.ChangeRow = [&picture](TFixRow& r, TMP3TagData& values, TMP3FileTags& tags) {
        if (!picture.isEmpty())
            ShowCoverArt(r, values, CoverArtCell(tags.ID3v2(), picture));
    };
    return EditRow(row, context, edit);
}

TRowResult ClearComments(TFixRow& row, TFixContext& context) {
    TRowEdit edit;
    edit.ChangeTags = [](TMP3FileTags& tags) { WriteComment(tags.ID3v2(), tags.ID3v1(), {}); };
    edit.ChangeRow = [](TFixRow& r, TMP3TagData& values, TMP3FileTags&) {
        r.Comments.clear();
        values.Comment.clear();
    };
    return EditRow(row, context, edit);
}

TRowResult ClearCoverArt(TFixRow& row, TFixContext& context) {
    TRowEdit edit;
    edit.ID3v1 = false;
    edit.ChangeTags = [](TMP3FileTags& tags) { RemoveFrontCovers(tags.ID3v2()); };
    edit.ChangeRow = [](TFixRow& r, TMP3TagData& values, TMP3FileTags& tags) {
        ShowCoverArt(r, values, CoverArtCell(tags.ID3v2(), QString()));
    };
    return EditRow(row, context, edit);
}

TRowResult ClearTrackNumber(TFixRow& row, TFixContext& context) {
    TRowEdit edit;
    edit.ChangeTags = [](TMP3FileTags& tags) {
        tags.ID3v1().AlbumTrack = 0;
        // ID3v1 gets 0 and TRCK the text "0", while the cell and record value become empty.
        tags.ID3v2().Texts().SetTrackNum(QStringLiteral("0"));
    };
    edit.ChangeRow = [](TFixRow& r, TMP3TagData& values, TMP3FileTags&) {
        r.TrackNumber.clear();
        values.TrackNumber.clear();
    };
    return EditRow(row, context, edit);
}

QString TitleWithoutSuffixes(const QString& title, const TFixContext& context) {
    QString t = title;
    for (const TCheckListItem& suffix : context.Options.Suffixes) {
        if (!suffix.Checked || suffix.Text.isEmpty())
            continue;
        // Only a suffix preceded by a space counts, and everything from it to the end is cut.
        // Example: "Song Live Edit" with suffix "Live" finds " Live" at 4 and keeps "Song"; a
        // later checked suffix is then searched only in "Song".
        const qsizetype at = t.indexOf(u' ' + suffix.Text);
        if (at >= 0)
            t.truncate(at);
    }
    return t;
}

TRowResult ClearTitleSuffix(TFixRow& row, TFixContext& context) {
    const QString title = TitleWithoutSuffixes(row.Title, context);
    // Nothing was cut, so the file is not opened and a default result is returned.
    if (title == row.Title)
        return {};
    // The new title is computed once above; the change ignores each field's own text and writes
    // that title to ID3v1, TIT2 and the cell alike.
    return EditTitle(row, context, [&title](const QString&) { return title; });
}
