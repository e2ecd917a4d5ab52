/*
 * Builds the "Set Genre To" menu. InUse picks, in the given order, the genres that some row's
 * Genre cell holds, comparing case-folded text. Fill adds those genres first, then a separator,
 * then the rest. A group goes into evenly sized submenus of at most MenuRows items when the whole
 * genre list is longer than MenuRows; the in-use group stays flat if it alone fits one menu.
 */
#include "gui/GenreMenu.h"

#include "app/MainList.h"
#include "app/MainListColumns.h"
#include "gui/MenuCaption.h"

#include <QMenu>
#include <QSet>

namespace GenreMenu {

namespace {

void AddGenres(QMenu* menu, const QStringList& genres,
               const std::function<void(const QString&)>& choose) {
    // Each action captures its own copy of the genre text, which choose receives on a click.
    for (const QString& genre : genres)
        QObject::connect(menu->addAction(MenuCaption(genre)), &QAction::triggered, menu,
                         [choose, genre] { choose(genre); });
}

// Submenus of at most MenuRows genres each, of even sizes.
void AddPages(QMenu* menu, const QStringList& genres,
              const std::function<void(const QString&)>& choose) {
    // Pages round up: 60 genres give 3 pages and 26 give 2.
    const qsizetype pages = (genres.size() + MenuRows - 1) / MenuRows;
    for (qsizetype page = 0; page < pages; ++page) {
        // The bounds spread the genres evenly. For 26 over 2 pages they are 0–13 and 13–26, so no
        // page is left with a lone genre. Pages never outnumber genres, so each page has at least
        // one item for first() and last().
        const qsizetype first = genres.size() * page / pages;
        const qsizetype end = genres.size() * (page + 1) / pages;
        const QStringList items = genres.mid(first, end - first);
        QMenu* submenu =
            menu->addMenu(MenuCaption(items.first() + QStringLiteral(" – ") + items.last()));
        AddGenres(submenu, items, choose);
    }
}

} // namespace

// The genres are case-folded into a set first, so a row's cell matches a genre whatever its case.
QStringList InUse(const QStringList& genres, const TMainList& list) {
    QSet<QString> folded;
    for (const QString& genre : genres)
        folded.insert(genre.toCaseFolded());
    QSet<QString> used;
    QSet<QString> seen; // cells looked at already: a library holds few genres in many rows
    // The scan stops early once every wanted genre has been found.
    for (int row = 0; row < list.Count() && used.size() < folded.size(); ++row) {
        const QString& cell = list.Cell(row, mcGenre);
        // Cells already seen are skipped, so each distinct cell is folded and looked up only once.
        if (cell.isEmpty() || seen.contains(cell))
            continue;
        seen.insert(cell);
        if (const QString key = cell.toCaseFolded(); folded.contains(key))
            used.insert(key);
    }
    // The result keeps the caller's order and spelling. A genre listed twice, even in different
    // case, appears each time, since both fold to the same used key.
    QStringList inUse;
    for (const QString& genre : genres)
        if (used.contains(genre.toCaseFolded()))
            inUse << genre;
    return inUse;
}

void Fill(QMenu* menu, const QStringList& genres, const QStringList& inUse,
          const std::function<void(const QString&)>& choose) {
    QStringList others;
    for (const QString& genre : genres)
        if (!inUse.contains(genre))
            others << genre;
    // few is judged on the whole genre list. When it is not few, the others always go into pages,
    // even when they make a single page.
    const bool few = genres.size() <= MenuRows;
    if (few || inUse.size() <= MenuRows)
        AddGenres(menu, inUse, choose);
    else
        AddPages(menu, inUse, choose);
    // The separator appears only between two non-empty groups.
    if (!inUse.isEmpty() && !others.isEmpty())
        menu->addSeparator();
    if (few)
        AddGenres(menu, others, choose);
    else
        AddPages(menu, others, choose);
}

} // namespace GenreMenu
