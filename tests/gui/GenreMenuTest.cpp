// The list's "Set Genre To" menu over a long genre list: the genres in use first, the others in
// pages of a screenful.
#include "gui/GenreMenu.h"
#include "GuiSession.h"
#include "GuiTests.h"
#include "app/MainListColumns.h"
#include "testsupport/Mp3Fixture.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

namespace {

QMenu* SetGenreTo(MainWindow& window) {
    for (QAction* a : window.ListContextMenu()->actions())
        if (a->text() == "Set Genre To")
            return a->menu();
    return nullptr;
}

// The menu's items as "Text|-|Page >", a submenu marked with " >".
QString Describe(const QMenu* menu) {
    QStringList parts;
    for (const QAction* a : menu->actions())
        parts << (a->isSeparator() ? QStringLiteral("-")
                  : a->menu()      ? a->text() + QStringLiteral(" >")
                                   : a->text());
    return parts.join(u'|');
}

// Every genre item of the menu and its submenus, in order.
QList<QAction*> Leaves(const QMenu* menu) {
    QList<QAction*> leaves;
    for (QAction* a : menu->actions())
        if (a->menu())
            leaves += Leaves(a->menu());
        else if (!a->isSeparator())
            leaves << a;
    return leaves;
}

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* a : actions)
        texts << a->text();
    return texts;
}

} // namespace

class GenreMenuTest : public QObject {
    Q_OBJECT
private slots:
    void ALongListShowsTheGenresInUseFirstAndTheRestInPages() {
        Session s;
        TCheckList genres = {{"Jazz", true}, {"Rock", true}, {"Hidden", false}};
        for (int i = 0; i < 60; ++i)
            genres.append({QStringLiteral("Genre %1").arg(i, 2, 10, QChar(u'0')), true});
        SortCheckList(genres);
        s.State().Options().Genres = genres;
        // "rock" in another case is Rock in use; Polka is no genre of the list.
        const std::pair<const char*, const char*> files[] = {
            {"a", "rock"}, {"b", "Jazz"}, {"c", "Polka"}, {"d", ""}};
        for (const auto& [name, genre] : files)
            s.home.Write(QStringLiteral("lib/%1.mp3").arg(name),
                         Mp3Fixture().Text("TIT2", name).Text("TCON", genre).Bytes());
        s.Browse(s.home.File("lib"));
        s.State().MainList().SelectOnly(0);

        QMenu* menu = SetGenreTo(*s.window);
        QVERIFY(menu && menu->isEnabled());
        QCOMPARE(Describe(menu), QStringLiteral("Jazz|Rock|-|Genre 00 – Genre 19 >|"
                                                "Genre 20 – Genre 39 >|Genre 40 – Genre 59 >"));
        const QList<QAction*> leaves = Leaves(menu);
        QStringList offered;
        for (const TCheckListItem& item : genres)
            if (item.Checked)
                offered << item.Text;
        QStringList sorted = Texts(leaves);
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(sorted, offered);
        for (const QAction* a : menu->actions())
            if (a->menu())
                QVERIFY(a->menu()->actions().size() <= GenreMenu::MenuRows);

        // An item in a page sets its genre as the item of a flat menu did.
        for (QAction* a : leaves)
            if (a->text() == "Genre 42")
                a->trigger();
        const int row = s.State().MainList().FirstSelected();
        QCOMPARE(s.State().MainList().Cell(row, mcGenre), QStringLiteral("Genre 42"));
        QCOMPARE(Describe(SetGenreTo(*s.window)).section(u'|', 0, 3),
                 QStringLiteral("Genre 42|Jazz|-|Genre 00 – Genre 19 >"));
    }

    void AShortListStaysInOneMenuTheGenresInUseFirst() {
        Session s;
        s.State().Options().Genres = {{"Blues", true}, {"Jazz", true}, {"R&B", true}};
        s.home.Write("lib/a.mp3", Mp3Fixture().Text("TIT2", "a").Text("TCON", "R&B").Bytes());
        s.Browse(s.home.File("lib"));
        s.State().MainList().SelectOnly(0);
        QMenu* menu = SetGenreTo(*s.window);
        QCOMPARE(Describe(menu), QStringLiteral("R&&B|-|Blues|Jazz"));
        menu->actions().first()->trigger();
        QCOMPARE(s.State().MainList().Cell(0, mcGenre), QStringLiteral("R&B"));
    }
};

VARNHOLM_GUI_TEST(GenreMenuTest)
#include "GenreMenuTest.moc"
