// The window's commands that change files while another run (a quenlor-cli fix, a second window)
// is changing the same library: each is refused with one message box and changes nothing, and
// runs as usual once the other run is over, or beside a run on another folder.
#include "MainWindowFixture.h"

#include "app/PropertiesDialogState.h"
#include "app/UndoRuns.h"
#include "fixing/FilePlan.h"
#include "testsupport/LibraryHolder.h"

#include <functional>

namespace {

using Kind = ScriptedUiPort::Kind;

// The one error text each refused command must show; the tests compare it whole, so any change of
// wording must be made here too.
const QString InUse = QStringLiteral("Another run is changing this library");

class LibraryInUse : public MainWindowFixture {
protected:
    // Two albums whose files the fix renames and retags.
    void WriteLibrary() {
        // Two albums times two titles make four files; toLower turns "a/One.mp3" into "a/one.mp3",
        // so each album holds one.mp3 and two.mp3, and the Name "one.mp3" fits two rows.
        for (const char* album : {"a", "b"})
            for (const char* title : {"One", "Two"})
                Write(QStringLiteral("%1/%2.mp3").arg(album, title).toLower(),
                      Mp3Fixture(3)
                          .Text("TPE1", "Band")
                          .Text("TIT2", QString::fromLatin1(title))
                          .Text("TALB", QStringLiteral("Album %1").arg(album)));
        // Load browses the whole music folder, so the window's library spans both albums.
        Load();
    }
    // The journal's runs as the undo history reads them; a refused command must add none and a
    // finished one exactly one.
    QList<TJournalRun> Runs() { return TUndoRuns(*state).Runs(); }
};

struct Command {
    const char* Name;
    std::function<void(LibraryInUse&)> Run;
    // Gives gtest the command's name when it prints a parameter.
    friend void PrintTo(const Command& c, std::ostream* os) { *os << c.Name; }
};

class RefusedCommand : public LibraryInUse, public testing::WithParamInterface<Command> {};

TEST_P(RefusedCommand, ChangesNothingWhileAnotherRunHoldsTheLibraryAndRunsOnceItIsOver) {
    WriteLibrary();
    const QMap<QString, QByteArray> before = MusicFiles();
    {
        // The other run holds one album; the command's library holds both.
        LibraryHolder other(music.File("a"));
        ASSERT_TRUE(other.Held());
        GetParam().Run(*this);
        EXPECT_EQ(ui.Texts(Kind::Error), QStringList{InUse});
        EXPECT_EQ(ui.Messages.size(), 1);
        EXPECT_EQ(MusicFiles(), before);
        EXPECT_TRUE(Runs().isEmpty());
        ExpectIdle();
    }
    // Clears the refusal so that the second run's check sees only what that run shows.
    ui.Messages.clear();
    // The holder's scope has ended, so the same command now changes the files and journals one
    // run.
    GetParam().Run(*this);
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_NE(MusicFiles(), before);
    EXPECT_EQ(Runs().size(), 1);
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Window, RefusedCommand,
    testing::Values(Command{"Fix", [](LibraryInUse& t) { t.state->FixToolButtonClick(); }},
                    Command{"FixSelected",
                            [](LibraryInUse& t) {
                                t.SelectAll();
                                t.state->Fix1Click();
                            }},
                    Command{"BulkEdit",
                            [](LibraryInUse& t) {
                                t.SelectAll();
                                t.state->SetGenreToPopupMenuClick("Jazz");
                            }},
                    Command{"Properties",
                            [](LibraryInUse& t) {
                                // Row returns the first row named "one.mp3", so only one of the
                                // two such files is selected.
                                t.Select({"one.mp3"});
                                TPropertiesDialogState& dialog = t.state->PropertiesDialog();
                                // A failed ASSERT leaves only this lambda, so the test's own
                                // checks still run and report the missing change.
                                ASSERT_TRUE(dialog.Open());
                                dialog.Values().Title = "Retitled";
                                dialog.Confirm();
                            }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LibraryInUse, AnUndoIsRefusedWhileAnotherRunHoldsTheFilesLibrary) {
    WriteLibrary();
    const QMap<QString, QByteArray> start = MusicFiles();
    state->FixToolButtonClick();
    const QMap<QString, QByteArray> fixed = MusicFiles();
    const QList<TJournalRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1);
    TUndoRuns undo(*state);
    {
        // The holder takes album b while the journalled fix covered files in both albums, so the
        // undo overlaps it.
        LibraryHolder other(music.File("b"));
        ASSERT_TRUE(other.Held());
        // The third argument false undoes for real; the empty result and Refused() show that
        // nothing was restored.
        EXPECT_TRUE(undo.Undo(runs, 0, false).isEmpty());
        EXPECT_TRUE(undo.Refused());
        // The window's Undo History: the question, then the refusal; the list stays.
        ui.Answers.enqueue(true);
        EXPECT_FALSE(undo.UndoRunClick(runs, 0));
        // Two refusals: one from the Undo call above and one from UndoRunClick.
        EXPECT_EQ(ui.Texts(Kind::Error), (QStringList{InUse, InUse}));
        EXPECT_EQ(MusicFiles(), fixed);
        EXPECT_EQ(Runs().size(), 1);
        ExpectIdle();
        // Its dry run claims nothing.
        EXPECT_EQ(undo.Undo(runs, 0, true).size(), 4);
        // Four is one entry per file the fix changed, and Refused() stays false although album b
        // is still held.
        EXPECT_FALSE(undo.Refused());
    }
    // With the holder gone, the real undo brings all four files back to their bytes from before
    // the fix.
    EXPECT_EQ(undo.Undo(runs, 0, false).size(), 4);
    EXPECT_FALSE(undo.Refused());
    EXPECT_EQ(MusicFiles(), start);
}

TEST_F(LibraryInUse, TheWindowsRunsGoOnBesideARunOnAnotherFolderAndLetTheLibraryGo) {
    WriteLibrary();
    const QMap<QString, QByteArray> before = MusicFiles();
    TempDir elsewhere;
    // The other run holds an unrelated temporary folder, which does not overlap the music folder.
    LibraryHolder other(elsewhere.Path());
    ASSERT_TRUE(other.Held());
    state->FixToolButtonClick();
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_NE(MusicFiles(), before);
    // A fresh holder getting the music folder shows that the fix let its claim go when it
    // finished.
    EXPECT_TRUE(LibraryHolder(music.Path()).Held());
}

TEST_F(LibraryInUse, APlanClaimsNothing) {
    WriteLibrary();
    const QMap<QString, QByteArray> before = MusicFiles();
    // The other run holds the whole music folder, yet the planned fix still goes ahead.
    LibraryHolder other(music.Path());
    ASSERT_TRUE(other.Held());
    TFilePlan plan;
    // With a plan set, the fix records its changes in the plan and leaves the files as they were.
    state->SetPlan(&plan);
    state->FixToolButtonClick();
    // Clearing the plan before the checks leaves the state with no pointer to the local plan.
    state->SetPlan(nullptr);
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_TRUE(plan.HasChanges());
    EXPECT_EQ(MusicFiles(), before);
}

} // namespace
