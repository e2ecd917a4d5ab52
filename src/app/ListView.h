#pragma once

#include "app/ListFind.h"
#include "app/ListSort.h"

// The list control without its pixels: the rows it shows, sorted by a clicked column and
// searched by the find. The desktop program draws it as a table view over the same rows.
class TListView : public TListSort, public TListFind {
public:
    TListView(TListRows& rows, UiPort& ui, const QLocale& locale = QLocale())
        : TListSort(rows, locale), TListFind(rows, ui) {}
};
