/*
 * Checks TMainWindowState on its own: which commands are enabled, the status text, the genre
 * tooltip on a click, and how a long operation or a hold closes commands and opens them again.
 * Rows are built by hand with AddRow, which adds a record to the catalogue, a row to the list and,
 * for a mismatch, one to the count. The checks then call UpdateStatusBar, because that call is
 * what recomputes the enabled state from the rows, the count and the tool executables. The three
 * tool paths all point at one temporary folder, so MakeTool alone decides which tools exist.
 */
#include "app/MainWindowState.h"
#include "testsupport/ScriptedUiPort.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Kind = ScriptedUiPort::Kind;

class MainWindowStateTest : public testing::Test {
protected:
    ScriptedUiPort ui;
    TMainWindowState state{ui};
    TempDir tools;

    MainWindowStateTest() {
        // All three tools look in the same empty folder, so no tool counts as present until
        // MakeTool writes its file there.
        state.Options().MP3valPath = tools.Path();
        state.Options().MP3GainPath = tools.Path();
        state.Options().Mp3tagPath = tools.Path();
    }

    // Adds a record and a row whose Mismatch cell reads as given.
    void AddRow(bool mismatch, const QString& genre = {}, const QString& learned = {}) {
        // The row keeps the raw pointer taken from get() before the move, and the catalogue then
        // owns the record, so the pointer stays valid for the life of the state.
        auto data = std::make_unique<TMP3FileData>();
        data->MyMP3Genre = learned;
        std::array<QString, MainListColumnCount> cells;
        cells[mcMismatch] = mismatch ? "Yes" : "No";
        cells[mcGenre] = genre;
        state.MainList().Append(data.get(), cells);
        state.Catalogue().push_back(std::move(data));
        // The mismatch count is kept apart from the cells: the status text reads the count, not
        // the Mismatch column.
        if (mismatch)
            state.AddToMismatchCount(1);
    }

    void MakeTool(const QString& name) {
        // A shell script with the owner's execute bit set is enough for the state to count the
        // tool as present.
        QFile f(tools.Write(name, "#!/bin/sh\n"));
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
};

// Before any UpdateStatusBar, every command that needs rows or a tool is off, and every command
// that needs nothing is on.
TEST_F(MainWindowStateTest, ListDependentCommandsStayDisabledUntilTheFirstUpdate) {
    for (TCommand c : {TCommand::Export, TCommand::Find, TCommand::Fix, TCommand::Refresh,
                       TCommand::MP3val, TCommand::MP3Gain, TCommand::Mp3tag, TCommand::Statistics})
        EXPECT_FALSE(state.CommandEnabled(c));
    for (TCommand c :
         {TCommand::Browse, TCommand::Open, TCommand::UpdateDataFiles, TCommand::Options,
          TCommand::ReleaseNotes, TCommand::CheckForUpdates, TCommand::About, TCommand::Exit})
        EXPECT_TRUE(state.CommandEnabled(c));
}

TEST_F(MainWindowStateTest, EmptyListDisablesEverythingThatNeedsRows) {
    // The mp3val tool exists, yet with no rows MP3val still stays off.
    MakeTool("mp3val");
    state.UpdateStatusBar();
    EXPECT_EQ(state.StatusText(), "0 file(s) - 0 mismatch(es)");
    EXPECT_EQ(ui.StatusText, "0 file(s) - 0 mismatch(es)");
    for (TCommand c : {TCommand::Export, TCommand::Find, TCommand::Fix, TCommand::Refresh,
                       TCommand::MP3val, TCommand::Statistics})
        EXPECT_FALSE(state.CommandEnabled(c));
}

TEST_F(MainWindowStateTest, StatusTextAndFixState) {
    struct Case {
        const char* name;
        std::vector<bool> mismatches;
        bool force;
        const char* status;
        bool fix;
    } cases[] = {
        {"three mismatches", {true, false, true, true}, false, "4 file(s) - 3 mismatch(es)", true},
        {"no mismatch", {false, false}, false, "2 file(s) - 0 mismatch(es)", false},
        {"no mismatch, forced", {false, false}, true, "2 file(s) - 0 mismatch(es)", true},
    };
    // Each case gets its own port and state so rows and counts do not carry over. For example,
    // {true, false, true, true} adds four rows and 1+0+1+1 = 3 to the count, giving "4 file(s) - 3
    // mismatch(es)" with Fix on. A count of zero turns Fix off unless ForceFixStateToEnabled is
    // set.
    for (const Case& c : cases) {
        ScriptedUiPort caseUi;
        TMainWindowState s(caseUi);
        s.Options().ForceFixStateToEnabled = c.force;
        for (bool m : c.mismatches) {
            auto data = std::make_unique<TMP3FileData>();
            s.MainList().Append(data.get(), {});
            s.Catalogue().push_back(std::move(data));
            s.AddToMismatchCount(m ? 1 : 0);
        }
        s.UpdateStatusBar();
        EXPECT_EQ(s.StatusText(), c.status) << c.name;
        EXPECT_EQ(s.CommandEnabled(TCommand::Fix), c.fix) << c.name;
        EXPECT_TRUE(s.CommandEnabled(TCommand::Export)) << c.name;
        EXPECT_TRUE(s.CommandEnabled(TCommand::Statistics)) << c.name;
    }
}

TEST_F(MainWindowStateTest, ToolCommandsFollowTheirExecutables) {
    AddRow(false);
    state.UpdateStatusBar();
    EXPECT_FALSE(state.CommandEnabled(TCommand::MP3val));
    EXPECT_FALSE(state.CommandEnabled(TCommand::MP3Gain));

    MakeTool("mp3val");
    MakeTool("mp3gain");
    state.UpdateStatusBar();
    EXPECT_TRUE(state.CommandEnabled(TCommand::MP3val));
    EXPECT_TRUE(state.CommandEnabled(TCommand::MP3Gain));

    // MP3Gain's own window is a different executable.
    state.Options().UseMP3GainUserInterface = true;
    state.UpdateStatusBar();
    EXPECT_FALSE(state.CommandEnabled(TCommand::MP3Gain));
    MakeTool("MP3GainGUI.exe");
    state.UpdateStatusBar();
    EXPECT_TRUE(state.CommandEnabled(TCommand::MP3Gain));
}

// Row 0's learned genre equals its cell and row 2 has none, so only row 1 gets a tooltip.
TEST_F(MainWindowStateTest, ClickShowsTheSuggestedGenreOnlyWhenItDiffers) {
    AddRow(false, "Rock", "Rock");
    AddRow(false, "Rock", "Blues");
    AddRow(false, "Rock", "");
    const struct {
        int row;
        const char* tip;
    } cases[] = {{0, ""}, {1, "Suggested Genre: Blues"}, {2, ""}};
    for (const auto& c : cases) {
        // The selection is cleared first so that ListClick sees exactly one selected row.
        state.MainList().ClearSelection();
        state.MainList().SetSelected(c.row, true);
        state.ListClick();
        EXPECT_EQ(state.ListToolTip(), c.tip) << c.row;
    }
}

TEST_F(MainWindowStateTest, ClickWhileBusyAsksAndStopsAtTheNextItem) {
    // The answers are used in order: the first stop question gets No and the second gets Yes.
    ui.Answers << false << true;
    int handled = 0;
    {
        TLongOperation op(state, UiPort::Cursor::Busy, "Processing files", 5);
        EXPECT_TRUE(state.Busy());
        EXPECT_FALSE(state.CommandEnabled(TCommand::Browse));
        // Each Step handles pending events, so every step here acts as a click on the list while
        // the operation is busy.
        ui.OnPendingEvents = [&] { state.ListClick(); };
        while (op.Step())
            ++handled;
        EXPECT_TRUE(op.Stopped());
        EXPECT_FALSE(state.Busy());
    }
    // The first click was answered No, the second Yes: one item ran between them.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(ui.Texts(Kind::Question),
              QStringList({"Do you want to stop processing?", "Do you want to stop processing?"}));
    EXPECT_EQ(ui.ProgressMaximum, 5);
    EXPECT_EQ(ui.ProgressPosition, 1);
    // Ending the operation clears the stop request, so a later operation does not stop at once.
    EXPECT_FALSE(state.StopRequested());
    EXPECT_TRUE(state.CommandEnabled(TCommand::Browse));
    EXPECT_FALSE(state.CommandEnabled(TCommand::Export)); // no rows: follows the list
    EXPECT_EQ(ui.CurrentCursor, UiPort::Cursor::Normal);
}

// While the gate is held only what needs nothing runs; the end of an operation started under
// another hold (which the commands refuse) leaves the gate closed.
TEST_F(MainWindowStateTest, TheGateClosesEverythingThatNeedsTheListUntilTheLastHoldEnds) {
    AddRow(true);
    state.UpdateStatusBar();
    // Collects, in CommandTable order, the menu texts of the commands that are both allowed to run
    // and enabled.
    const auto open = [&] {
        QStringList commands;
        for (const TCommandInfo& info : CommandTable)
            if (state.CanRun(info.Command) && state.CommandEnabled(info.Command))
                commands << info.MenuText;
        return commands;
    };
    const QStringList idle = open();
    EXPECT_TRUE(idle.contains("Fix") && idle.contains("Statistics") && idle.contains("About..."));
    {
        const TOperationHold transfer(state);
        EXPECT_EQ(open(), QStringList({"Exit", "Release Notes"}));
        EXPECT_FALSE(state.CanChangeList());
        { TLongOperation inner(state, UiPort::Cursor::Busy, "x", 1); }
        EXPECT_EQ(open(), QStringList({"Exit", "Release Notes"}));
        EXPECT_FALSE(state.CanChangeList());
    }
    // Only when the last hold ends is the set of open commands the same as before.
    EXPECT_EQ(open(), idle);
    EXPECT_TRUE(state.CanChangeList());
}

TEST_F(MainWindowStateTest, AnOperationEndedByAnErrorStillPutsEverythingBack) {
    AddRow(true);
    try {
        // Stack unwinding runs the operation's destructor, and that alone must clear Busy, reopen
        // the commands and give back the normal cursor.
        TLongOperation op(state, UiPort::Cursor::Busy, "x", 1);
        EXPECT_FALSE(state.CommandEnabled(TCommand::Fix));
        throw std::runtime_error("disk gone");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(state.Busy());
    EXPECT_TRUE(state.CommandEnabled(TCommand::Browse));
    EXPECT_TRUE(state.CommandEnabled(TCommand::Fix));
    EXPECT_EQ(ui.CurrentCursor, UiPort::Cursor::Normal);
}

} // namespace
