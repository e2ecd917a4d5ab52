/*
 * Plain text rows, each with a selected flag. Reorder moves whole rows, so the selection travels
 * with its row.
 */
#include "app/ListRows.h"

#include "app/ListSort.h"

void TTextRows::AddRow(QStringList cells) {
    FRows.push_back({std::move(cells), false});
}

QString TTextRows::CellText(int row, int column) const {
    // QStringList::value answers an empty string past the row's last cell.
    return FRows.at(row).Cells.value(column);
}

void TTextRows::Reorder(const std::vector<int>& order) {
    PermuteRows(FRows, order);
}

int TTextRows::SelectedRow() const {
    for (int i = 0; i < RowCount(); ++i)
        if (FRows[i].Selected)
            return i;
    return -1;
}

void TTextRows::SelectOnly(int row) {
    for (int i = 0; i < RowCount(); ++i)
        FRows[i].Selected = i == row;
}
