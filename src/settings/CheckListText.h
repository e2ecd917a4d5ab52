#pragma once

#include "settings/OptionSet.h"

#include <QString>

// The string list editor shows a check list as plain text, one line per item: a checked item
// is "√" followed by its text, an unchecked item its text alone.
namespace CheckListText {

inline constexpr QChar CheckMark = QChar(0x221A);

// Every item on a line of its own, each line ending in a line break.
QString Format(const TCheckList& list);

// One item per line; a line with nothing but blanks after its mark is no item. A line beginning
// with "√" gives a checked item of the text after that first "√". Any other line gives an item of
// the whole line: unchecked when that text is an item of before (the list the text was made from,
// so that taking away a mark unchecks an item), checked when it is new. The result is sorted.
TCheckList Parse(const QString& text, const TCheckList& before);

} // namespace CheckListText
