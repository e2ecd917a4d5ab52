/*
 * Wraps one edit of main-list rows. TRowEditRun claims the rows' common folder and opens a journal
 * when one is wanted. It also bundles the tags, reference data, log, options and file writer into
 * the context the fixing code uses. Callers read rows with Row, write them back with SetRow, and
 * tally results with Count before ReportFailures. With a plan set, the plan takes the writer's
 * place, no journal is made and the claimed folder is empty.
 */
#include "app/RowEditing.h"

#include "app/MainWindowState.h"
#include "fixing/FixEngine.h"

namespace {

std::optional<TRunJournal> JournalFor(const TMainWindowState& state, const QString& operation) {
    // No journal is made while a plan is set or when no journal folder is configured.
    if (state.Plan() || state.JournalFolder().isEmpty())
        return std::nullopt;
    return std::optional<TRunJournal>(std::in_place, state.JournalFolder(), operation);
}

} // namespace

// The library is CommonFolder of the rows' Location cells.
QString LibraryOfRows(const TMainList& list, std::span<const int> rows) {
    QStringList folders;
    folders.reserve(qsizetype(rows.size()));
    for (const int index : rows)
        folders.append(list.Cell(index, mcLocation));
    return CommonFolder(folders);
}

// FDiskWriter takes the address of the journal held in FJournal. When the claim is refused, every
// row counts as failed from the start.
TRowEditRun::TRowEditRun(TMainWindowState& state, const QString& operation,
                         std::span<const int> rows)
    : FState(state),
      FClaim(state.LibraryClaims(),
             state.Plan() ? QString() : LibraryOfRows(state.MainList(), rows), state.Ui()),
      FJournal(JournalFor(state, operation)), FDiskWriter(FJournal ? &*FJournal : nullptr),
      FContext{state.ID3v2Tag1(),    state.ID3v1Tag1(), state.ReferenceData(),
               state.Log(),          state.Options(),   state.Plan() ? *state.Plan() : FDiskWriter,
               &state.KeptTagBytes()},
      FFailed(FClaim.Refused() ? int(rows.size()) : 0) {}

// Copies each cell into the matching TFixRow field and keeps the record pointer; SetRow does the
// reverse.
TFixRow TRowEditRun::Row(int index) const {
    const TMainListRow& r = FState.MainList().Row(index);
    TFixRow row;
    row.Name = r.Cells[mcName];
    row.Location = r.Cells[mcLocation];
    row.ComputedName = r.Cells[mcComputedName];
    row.Mismatch = r.Cells[mcMismatch];
    row.Artist = r.Cells[mcArtist];
    row.Title = r.Cells[mcTitle];
    row.TrackNumber = r.Cells[mcTrackNumber];
    row.AlbumTitle = r.Cells[mcAlbumTitle];
    row.Year = r.Cells[mcYear];
    row.Genre = r.Cells[mcGenre];
    row.Comments = r.Cells[mcComments];
    row.CoverArt = r.Cells[mcCoverArt];
    row.Data = r.Data;
    return row;
}

void TRowEditRun::AnnounceFixes(std::span<const int> indexes) {
    QList<TFixRow> rows;
    rows.reserve(qsizetype(indexes.size()));
    for (const int index : indexes)
        rows.append(Row(index));
    ::AnnounceFixes(rows, FContext);
}

void TRowEditRun::SetRow(int index, const TFixRow& row) {
    TMainList& list = FState.MainList();
    const bool wasMismatch = list.Cell(index, mcMismatch) == u"Yes";
    const bool isMismatch = row.Mismatch == u"Yes";
    // The count moves only when the Yes state flips. Example: a row going from Yes to No lowers it
    // by one.
    if (wasMismatch != isMismatch)
        FState.AddToMismatchCount(isMismatch ? 1 : -1);
    std::array<QString, MainListColumnCount> cells;
    cells[mcName] = row.Name;
    cells[mcLocation] = row.Location;
    cells[mcComputedName] = row.ComputedName;
    cells[mcMismatch] = row.Mismatch;
    cells[mcArtist] = row.Artist;
    cells[mcTitle] = row.Title;
    cells[mcTrackNumber] = row.TrackNumber;
    cells[mcAlbumTitle] = row.AlbumTitle;
    cells[mcYear] = row.Year;
    cells[mcGenre] = row.Genre;
    cells[mcComments] = row.Comments;
    cells[mcCoverArt] = row.CoverArt;
    // The cells are set only when at least one of them differs.
    if (cells != list.Row(index).Cells)
        list.SetCells(index, cells);
}

void TRowEditRun::Count(const TRowResult& result) {
    if (result.Failed())
        ++FFailed;
}

void TRowEditRun::ReportFailures(const QString& failedWhat) const {
    // Nothing is reported when no row failed or when the context's file writer does not write
    // files.
    if (FFailed == 0 || !FContext.Files.WritesFiles())
        return;
    FState.Ui().ShowMessage(UiPort::MessageKind::Warning,
                            QStringLiteral("%1 file(s) could not be %2.\rThe activity log names "
                                           "each file and the error:\r%3")
                                .arg(FFailed)
                                .arg(failedWhat, FState.Log().FileName()));
}
