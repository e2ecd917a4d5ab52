/*
 * Holds the main list's rows and tells views about each change. Every content change bumps the
 * contents version, then either emits a precise signal or, inside a BeginUpdate/EndUpdate batch,
 * only notes the change so that the outermost EndUpdate emits a single Reset. Selection and order
 * changes leave the version alone but follow the same signal-or-batch rule. Batches nest by depth.
 */
#include "app/MainList.h"

#include <algorithm>

int TMainList::Append(TMP3FileData* data, std::array<QString, MainListColumnCount> cells) {
    ContentsChanged();
    FRows.push_back({std::move(cells), data, false});
    const int index = Count() - 1;
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit RowsInserted(index, index);
    return index;
}

void TMainList::SetCells(int index, const std::array<QString, MainListColumnCount>& cells) {
    ContentsChanged();
    FRows[std::size_t(index)].Cells = cells;
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit RowChanged(index);
}

void TMainList::SetCell(int index, int column, const QString& text) {
    ContentsChanged();
    FRows[std::size_t(index)].Cells[std::size_t(column)] = text;
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit RowChanged(index);
}

void TMainList::Remove(int index) {
    ContentsChanged();
    FRows.erase(FRows.begin() + index);
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit RowRemoved(index);
}

void TMainList::Clear() {
    ContentsChanged();
    // The room stays: the list is mostly filled again at once, and about as long.
    FRows.clear();
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit Reset();
}

std::vector<TMainListRow> TMainList::TakeRows() {
    ContentsChanged();
    std::vector<TMainListRow> rows;
    // Unlike Clear, the swap gives FRows the empty vector's storage, so the room leaves along with
    // the returned rows.
    rows.swap(FRows);
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit Reset();
    return rows;
}

int TMainList::IndexOf(const TMP3FileData* data) const {
    for (int i = 0; i < Count(); ++i)
        if (FRows[std::size_t(i)].Data == data)
            return i;
    return -1;
}

void TMainList::SetSelected(int index, bool selected) {
    TMainListRow& row = FRows[std::size_t(index)];
    // An unchanged flag emits nothing and does not mark the batch.
    if (row.Selected == selected)
        return;
    row.Selected = selected;
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit SelectionChanged();
}

void TMainList::ClearSelection() {
    bool changed = false;
    for (TMainListRow& row : FRows) {
        // Every row is cleared, but a signal goes out only if at least one row was selected.
        changed = changed || row.Selected;
        row.Selected = false;
    }
    if (!changed)
        return;
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit SelectionChanged();
}

void TMainList::SelectOnly(int row) {
    // A signal goes out even when the selection did not change. A row outside the range leaves no
    // row selected.
    for (int i = 0; i < Count(); ++i)
        FRows[std::size_t(i)].Selected = i == row;
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit SelectionChanged();
}

std::vector<int> TMainList::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < Count(); ++i)
        if (FRows[std::size_t(i)].Selected)
            rows.push_back(i);
    return rows;
}

int TMainList::SelectedCount() const {
    return int(std::count_if(FRows.begin(), FRows.end(), [](const auto& r) { return r.Selected; }));
}

int TMainList::FirstSelected() const {
    for (int i = 0; i < Count(); ++i)
        if (FRows[std::size_t(i)].Selected)
            return i;
    return -1;
}

// The contents version is not bumped, since order is not content.
void TMainList::Reorder(const std::vector<int>& order) {
    std::vector<TMainListRow> rows;
    rows.reserve(order.size());
    for (int old : order)
        rows.push_back(std::move(FRows[std::size_t(old)]));
    FRows = std::move(rows);
    if (Batching())
        FChangedWhileBatching = true;
    else
        emit Reset();
}

void TMainList::BeginUpdate() {
    ++FUpdateDepth;
}

void TMainList::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored. With depth 2, the first EndUpdate
    // only drops it to 1; the second reaches 0 and flushes.
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    // One Reset covers everything gathered during the batch, selection changes included.
    if (FChangedWhileBatching) {
        FChangedWhileBatching = false;
        emit Reset();
    }
}

int FindMP3ListItem(const TMainList& list, const TMP3FileData* AMP3FileData) {
    // A null record answers -1 without a scan, even if some row has no record.
    return AMP3FileData ? list.IndexOf(AMP3FileData) : -1;
}
