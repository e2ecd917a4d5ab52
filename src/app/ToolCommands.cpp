/*
 * Runs the outside tools over the main list's files through TToolProcess runners, one kept per
 * tool plus one for winepath. Each command resets the failure flag and report in Prepare and
 * checks the executable first. MP3val and MP3Gain read the files under a TToolRun, show the
 * report, and only when the person chooses Fix claim the library of all listed files and write
 * them with stopping refused, then refresh the rows. Mp3tag's paths pass through winepath first,
 * and Mp3tag must take all of them in a single run.
 */
#include "app/ToolCommands.h"

#include "app/MainWindowState.h"
#include "app/RowEditing.h"
#include "app/ToolExecutables.h"
#include "discovery/MP3FileSearch.h"
#include "tools/ArgumentBatches.h"
#include "tools/ToolReports.h"

#include <QFileInfo>
#include <QSet>
#include <numeric>

namespace {

// A tool run under its operation; when it ends, done, failed or stopped, the status bar goes back
// from what the run was doing to the list's counts.
class TToolRun {
public:
    TToolRun(TMainWindowState& state, const QString& statusText)
        : FStatusBack{state}, FOperation(state, UiPort::Cursor::Busy, statusText, 0) {}

    // A repair or adjustment cannot be stopped: ending it mid-write could damage a file.
    void RefuseStop() { FOperation.RefuseStop(); }

private:
    // Restores the status bar from its destructor, so the counts come back on every way out of the
    // run's scope, early returns and exceptions included.
    struct TStatusBack {
        TMainWindowState& State;
        ~TStatusBack() { State.UpdateStatusBar(); }
    };
    // Declared first, so that it goes last, once the operation has ended.
    TStatusBack FStatusBack;
    TLongOperation FOperation;
};

// Avoids a doubled separator: "/music/" and "/music" with "a.mp3" both give "/music/a.mp3".
QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The library of every listed file, which a tool claims while it changes them.
QString ListLibrary(const TMainList& list) {
    // iota fills the indexes 0, 1, 2 up to Count-1, so every listed row takes part.
    std::vector<int> rows(static_cast<size_t>(list.Count()));
    std::iota(rows.begin(), rows.end(), 0);
    return LibraryOfRows(list, rows);
}

} // namespace

TToolCommands::TToolCommands(TMainWindowState& state)
    : FState(state), FMP3valProcess(&state.Ui()), FMP3GainProcess(&state.Ui()),
      FMp3tagProcess(&state.Ui()), FWinePath(&state.Ui()) {
    // The check, gain and winepath runners capture output and wait for the tool to end, since
    // their output is read afterwards; the Mp3tag runner is left as constructed.
    for (TToolProcess* exec : {&FMP3valProcess, &FMP3GainProcess, &FWinePath}) {
        exec->RedirectOutput = true;
        exec->Wait = true;
    }
    FWinePath.SetExeName(QStringLiteral("winepath"));
}

// The location and name cells joined per row, in the list's order, which the batches and reports
// follow.
QStringList TToolCommands::FileArguments() const {
    const TMainList& list = FState.MainList();
    QStringList files;
    files.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        files << JoinPath(list.Cell(i, mcLocation), list.Cell(i, mcName));
    return files;
}

QString TToolCommands::GetCommonPath() {
    const TMainList& list = FState.MainList();
    QSet<QString> folded;
    QString folder;
    // Folders are compared case-folded: rows in "/M/Rock" and "/m/rock" count as one folder,
    // spelled as in the first of them.
    for (int i = 0; i < list.Count(); ++i)
        if (!folded.contains(list.Cell(i, mcLocation).toCaseFolded())) {
            folder = list.Cell(i, mcLocation);
            folded.insert(folder.toCaseFolded());
        }
    // Several folders, no rows at all, or the library home itself: no common path.
    if (folded.size() != 1 || folder == FState.Options().MusicLibraryHomePath)
        return {};
    // The folder stands for the list only when its search finds exactly the listed files.
    TFileFinder find;
    // The search runs with the current options, so a folder holding files they would skip, or
    // files not listed, fails the comparison below.
    PrepareMP3FileSearch(find, folder, FState.Options());
    const QStringList found = RunMP3FileSearch(find, FState.Options());
    const QStringList listed = FileArguments();
    const QSet<QString> listedSet(listed.begin(), listed.end());
    // The size check also catches a path listed twice, which comparing the sets alone would miss.
    if (found.size() != listed.size() || QSet<QString>(found.begin(), found.end()) != listedSet)
        return {};
    return folder;
}

// Sets the flag Failed() reports and shows the message as an error.
void TToolCommands::Fail(const QString& message) {
    FFailed = true;
    FState.Ui().ShowMessage(UiPort::MessageKind::Error, message);
}

bool TToolCommands::Prepare(TToolProcess& exec, const QString& executable) {
    // Resets the per-command results before anything else, so Failed, FixOffered and Report
    // describe only this command even when it ends early.
    FFailed = false;
    FFixOffered = false;
    FReport.clear();
    if (executable.isEmpty()) {
        Fail(TToolProcess::ErrorString(2));
        return false;
    }
    const QFileInfo info(executable);
    // The runner keeps folder and file name apart; RunBatches joins them again to size its
    // batches.
    exec.SetExePath(info.path());
    exec.SetExeName(info.fileName());
    return true;
}

bool TToolCommands::RunOnce(TToolProcess& exec) {
    try {
        exec.Execute();
    } catch (const EToolNotStarted& e) {
        Fail(e.Message());
        return false;
    }
    // A stopped run returns false with no message and without setting FFailed.
    if (exec.Stopped())
        return false;
    // The exit checks apply only to a waited run; a run started without waiting, such as MP3Gain's
    // own window, counts as done once it has started.
    if (exec.Wait && (exec.Crashed() || exec.ErrorNumber() != 0)) {
        // The message reads, for example, "mp3val ended with exit code 1.", followed after a
        // carriage return by the tool's error output when there is any.
        const QString said = exec.ErrorOutput().trimmed();
        Fail(QStringLiteral("%1 ended with exit code %2.")
                 .arg(exec.ExeName())
                 .arg(exec.ErrorNumber()) +
             (said.isEmpty() ? QString() : u'\r' + said));
        return false;
    }
    return true;
}

bool TToolCommands::RunBatches(TToolProcess& exec, const QStringList& leading,
                               const QStringList& files, const QStringList& trailing,
                               QStringList* report) {
    // Batches are sized with the full program path and both switch lists counted in, so each
    // command line built below fits as a whole.
    const std::vector<QStringList> batches = ArgumentBatches::Split(
        QStringList{JoinPath(exec.ExePath(), exec.ExeName())} + leading + trailing, files);
    for (const QStringList& batch : batches) {
        exec.ExeParams = leading + batch + trailing;
        // The first failing batch ends the run; batches already run stay done.
        if (!RunOnce(exec))
            return false;
        // Each batch's output is appended, so the report reads as one run over all files.
        if (report)
            *report += exec.Output();
    }
    return true;
}

void TToolCommands::MP3valToolButtonClick() {
    // Empty list, or a command that cannot run now: returns before Prepare, leaving the previous
    // command's flags and report as they were.
    if (FState.MainList().Count() == 0 || !FState.CanRun(TCommand::MP3val))
        return;
    TToolProcess& exec = FMP3valProcess;
    if (!Prepare(exec, ToolExecutables::MP3val(FState.Options())))
        return;
    const QStringList files = FileArguments();
    QStringList report;
    {
        TToolRun run(FState, QStringLiteral("Checking files with MP3val"));
        // Only the check may be stopped; the callback is cleared before the runner is reused for
        // the repair.
        exec.StopRequested = [this] { return FState.StopRequested(); };
        const bool done = RunBatches(exec, {}, files, {}, &report);
        exec.StopRequested = nullptr;
        if (!done)
            return;
    }
    // The report is kept only when the check ran to its end.
    FReport = report;
    const int count = ToolReports::MP3valWarningCount(report);
    if (count == 0) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Information,
                                QStringLiteral("No need to run MP3val against file(s)."));
        return;
    }
    // The window gets the current Delete backup files choice and hands back what the person left
    // it at, which the repair switches and the next run use.
    TToolOutput output{QStringLiteral("MP3val Output"), report,
                       QStringLiteral("%1 error(s)").arg(count), true, FDeleteBackupFiles};
    FFixOffered = true;
    const bool fix = FState.Ui().ShowToolOutput(output);
    FDeleteBackupFiles = output.DeleteBackupFiles;
    if (!fix)
        return;
    {
        // The claim covers the library of every listed file; refused, FFailed is set and no file
        // is written.
        const TLibraryClaim claim(FState.LibraryClaims(), ListLibrary(FState.MainList()),
                                  FState.Ui());
        FFailed = claim.Refused();
        if (FFailed)
            return;
        TToolRun run(FState, QStringLiteral("Repairing files with MP3val"));
        run.RefuseStop();
        // The same file list as the check, with repair switches after the files, chosen by the
        // date-preserving option and the backup choice.
        const QStringList switches = ToolReports::MP3valFixSwitches(
            FState.Options().PreserveFileDateTime, FDeleteBackupFiles);
        if (!RunBatches(exec, {}, files, switches, nullptr))
            return;
    }
    // The claim and the run have ended with the block, so the rows are refreshed and the re-fix is
    // offered only after both are gone.
    FState.RefreshToolButtonClick();
    if (FState.Ui().AskYesNo(QStringLiteral("MP3val has been run succesfully against file(s).\r"
                                            "Do you want to re-fix file(s)?")))
        FState.FixToolButtonClick();
}

void TToolCommands::MP3GainToolButtonClick() {
    if (FState.MainList().Count() == 0 || !FState.CanRun(TCommand::MP3Gain))
        return;
    TToolProcess& exec = FMP3GainProcess;
    const TOptionSet& options = FState.Options();
    if (!Prepare(exec, ToolExecutables::MP3Gain(options)))
        return;
    const QStringList files = FileArguments();
    // The GUI is started without capturing output or waiting: it gets the common folder when there
    // is one, else every file, and the command ends once it has started.
    if (options.UseMP3GainUserInterface) {
        exec.RedirectOutput = false;
        exec.Wait = false;
        const QString common = GetCommonPath();
        exec.ExeParams = common.isEmpty() ? files : QStringList{common};
        RunOnce(exec);
        return;
    }
    // Set back because a GUI run leaves this shared runner with both off.
    exec.RedirectOutput = true;
    exec.Wait = true;
    // The album gain is worked out over all files at once: they must fit in one run.
    const QStringList apply = ToolReports::MP3GainApplySwitches(
        int(files.size()), options.MP3GainDefaultVolume, options.PreserveFileDateTime);
    const QStringList program{JoinPath(exec.ExePath(), exec.ExeName())};
    // The apply and the analysis command lines must each fit in one batch; otherwise the command
    // fails before any file is read or changed.
    if (ArgumentBatches::Split(program + apply, files).size() > 1 ||
        ArgumentBatches::Split(program + ToolReports::MP3GainAnalysisSwitches(), files).size() >
            1) {
        Fail(QStringLiteral("The %1 files are too many for one MP3Gain run, which the album gain "
                            "needs. Nothing was done; run MP3Gain over fewer files.")
                 .arg(files.size()));
        return;
    }
    {
        TToolRun run(FState, QStringLiteral("Analysing files with MP3Gain"));
        exec.StopRequested = [this] { return FState.StopRequested(); };
        // The analysis switches go before the files, unlike MP3val's trailing repair switches.
        exec.ExeParams = ToolReports::MP3GainAnalysisSwitches() + files;
        const bool done = RunOnce(exec);
        exec.StopRequested = nullptr;
        if (!done)
            return;
    }
    FReport = exec.Output();
    int adjustment = 0;
    try {
        // The adjustment is read from the analysis output against the default volume; a report
        // that cannot be read fails the command.
        adjustment = ToolReports::MP3GainAdjustment(exec.Output(), options.MP3GainDefaultVolume);
    } catch (const TError& e) {
        Fail(e.Message());
        return;
    }
    if (!ToolReports::MP3GainAdjustmentNeeded(adjustment)) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Information,
                                QStringLiteral("No need to run MP3Gain against file(s)."));
        return;
    }
    TToolOutput output{
        QStringLiteral("MP3Gain Output"), exec.Output(), {}, false, FDeleteBackupFiles};
    FFixOffered = true;
    if (!FState.Ui().ShowToolOutput(output))
        return;
    {
        const TLibraryClaim claim(FState.LibraryClaims(), ListLibrary(FState.MainList()),
                                  FState.Ui());
        FFailed = claim.Refused();
        if (FFailed)
            return;
        TToolRun run(FState, QStringLiteral("Adjusting files with MP3Gain"));
        run.RefuseStop();
        // The apply switches were built from this file count before the analysis, so the same file
        // list is passed.
        exec.ExeParams = apply + files;
        if (!RunOnce(exec))
            return;
    }
    FState.RefreshToolButtonClick();
    FState.Ui().ShowMessage(UiPort::MessageKind::Information,
                            QStringLiteral("MP3Gain has been run succesfully against file(s)."));
}

bool TToolCommands::ToWindowsPaths(QStringList& paths) {
    QStringList converted;
    // winepath runs with -w over the paths in batches, each batch printing its converted paths.
    if (!RunBatches(FWinePath, {QStringLiteral("-w")}, paths, {}, &converted))
        return false;
    // The output must match the input one line per path; paths are replaced only then, so a
    // failure leaves them as given.
    if (converted.size() != paths.size()) {
        Fail(QStringLiteral("winepath did not convert every path."));
        return false;
    }
    paths = converted;
    return true;
}

void TToolCommands::RunMp3tag(const QStringList& parameters) {
    // Sized with the bare executable name and the parameters only; more than one batch means
    // Mp3tag could not get them all in one run, so nothing runs.
    if (ArgumentBatches::Split({FMp3tagProcess.ExeName()}, parameters).size() > 1) {
        Fail(QStringLiteral("The %1 files are too many for one Mp3tag run. Nothing was done.")
                 .arg(parameters.size()));
        return;
    }
    FMp3tagProcess.ExeParams = parameters;
    RunOnce(FMp3tagProcess);
}

void TToolCommands::Mp3tagToolButtonClick() {
    if (FState.MainList().Count() == 0 || !FState.CanRun(TCommand::Mp3tag))
        return;
    if (!Prepare(FMp3tagProcess, ToolExecutables::Mp3tag(FState.Options())))
        return;
    const QString common = GetCommonPath();
    QStringList paths = common.isEmpty() ? FileArguments() : QStringList{common};
    // The paths become Windows paths first, since Mp3tag runs under wine.
    if (!ToWindowsPaths(paths))
        return;
    // "/fp:" opens the common folder, "/fn:" a single file, and several files are passed as bare
    // paths.
    if (!common.isEmpty())
        RunMp3tag({QStringLiteral("/fp:") + paths.first()});
    else if (paths.size() == 1)
        RunMp3tag({QStringLiteral("/fn:") + paths.first()});
    else
        RunMp3tag(paths);
}

void TToolCommands::Mp3tag2Click() {
    const TMainList& list = FState.MainList();
    // Exactly one selected row is needed; none or several do nothing.
    if (list.SelectedCount() != 1 || !FState.CanRun(TCommand::Mp3tag))
        return;
    if (!Prepare(FMp3tagProcess, ToolExecutables::Mp3tag(FState.Options())))
        return;
    const int row = list.FirstSelected();
    QStringList paths{JoinPath(list.Cell(row, mcLocation), list.Cell(row, mcName))};
    if (ToWindowsPaths(paths))
        RunMp3tag({QStringLiteral("/fn:") + paths.first()});
}
