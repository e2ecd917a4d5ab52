#pragma once

#include <QStringList>
#include <functional>

class QMenu;
class TMainList;

// The items of the list's "Set Genre To" menu. All the genres of a long list at once would cover
// the screen: the genres that the list's rows hold come first, and the others follow in
// submenus of a screenful each, captioned with their first and last genre as a dictionary's
// pages are. A short list stays in one menu, the genres in use first.
namespace GenreMenu {

// The most items a menu or submenu shows.
inline constexpr int MenuRows = 25;

// The genres, in their order, that the Genre column of some row holds, compared without regard
// to case.
QStringList InUse(const QStringList& genres, const TMainList& list);

// Adds the genres to the menu; choose gets the chosen genre's text.
void Fill(QMenu* menu, const QStringList& genres, const QStringList& inUse,
          const std::function<void(const QString&)>& choose);

} // namespace GenreMenu
