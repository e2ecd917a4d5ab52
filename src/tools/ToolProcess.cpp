/*
 * Turns a configured program name, folder and arguments into an argument vector and starts it. The
 * program is either detached with every standard stream on the null device, or started as a child
 * that is polled until it ends. Resolve does the lookup and reports a start failure as a number
 * that ErrorString turns into text; Execute and CommandLine both go through Resolve, so the
 * command shown is the command run. Execute clears the last run's results before anything else.
 * FErrorNumber carries the start failure's number, 32 once started, then the exit code or -1 after
 * a wait.
 */
#include "tools/ToolProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The start failures, numbered as the error texts below.
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int InvalidExecutable = 11;
// ErrorString reads this number and every number above it as success, so exit codes of 32 or more
// also read as "No error".
constexpr int Started = 32;

// How often a waiting run looks at the program and lets the window handle events.
constexpr int PollMilliseconds = 20;

// The final line end leaves one empty piece, which is dropped, and a '\r' from "\r\n" is chopped;
// "a\r\nb\r\n" gives ["a","b"], "a\n\n" gives ["a",""] and empty input gives an empty list.
QStringList SplitLines(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// Only the suffix decides, in any letter case: "TOOL.EXE" runs through wine, a Windows program
// without that suffix does not.
bool IsWindowsProgram(const QString& path) {
    return path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
}

} // namespace

void TToolProcess::SetExePath(const QString& path) {
    FExePath = path;
    // The size check keeps "/" as it is; only one slash is removed, so "/opt/tool/" becomes
    // "/opt/tool" but "a//" becomes "a/".
    if (FExePath.size() > 1 && FExePath.endsWith(u'/'))
        FExePath.chop(1);
}

// Numbers not listed here and below 32, such as 1, 7 or -1, give an empty string.
QString TToolProcess::ErrorString(int number) {
    switch (number) {
    case 0:
        return QStringLiteral(
            "System was out of memory, executable file was corrupt, or relocations were invalid");
    case 2:
        return QStringLiteral("File was not found");
    case 3:
        return QStringLiteral("Path was not found");
    case 5:
        return QStringLiteral("Attempt was made to dynamically link to a task, or there was a "
                              "sharing or network-protection error");
    case 6:
        return QStringLiteral("Library required separate data segments for each task");
    case 8:
        return QStringLiteral("There was insufficient memory to start the application");
    case 10:
        return QStringLiteral("Windows version was incorrect");
    case 11:
        return QStringLiteral("Executable file was invalid. Either it was not a Windows "
                              "application or there was an error in the .EXE image");
    case 12:
        return QStringLiteral("Application was designed for a different operating system");
    case 13:
        return QStringLiteral("Application was designed for MS-DOS 4.0");
    case 14:
        return QStringLiteral("Type of executable file was unknown");
    case 15:
        return QStringLiteral("Attempt was made to load a real-mode application (developed for "
                              "an earlier version of Windows)");
    case 16:
        return QStringLiteral("Attempt to load second instance of an executable containing "
                              "multiple data segments not marked read-only");
    case 19:
        return QStringLiteral("Attempt was made to load a compressed executable file. The file "
                              "must be decompressed before it can be loaded");
    case 20:
        return QStringLiteral("Dynamic-link library (DLL) file was invalid. One of the DLLs "
                              "required to run this application was corrupt");
    case 21:
        return QStringLiteral("Application requires 32-bit extensions");
    default:
        return number >= Started ? QStringLiteral("No error") : QString();
    }
}

QString TToolProcess::WorkingFolder() const {
    // An empty folder leaves QProcess's working directory unset; this also happens when ExePath is
    // empty.
    return ChangeDir ? FExePath : QString();
}

QStringList TToolProcess::Resolve(int& error) const {
    error = 0;
    QString program;
    if (!FExePath.isEmpty()) {
        // An ExePath that is missing or names a file fails with PathNotFound before the name is
        // looked at.
        if (!QFileInfo(FExePath).isDir()) {
            error = PathNotFound;
            return {};
        }
        program = QDir(FExePath).filePath(FExeName);
        // A name without extension also finds the Windows build of the tool in that folder.
        if (!QFileInfo::exists(program) && QFileInfo(FExeName).suffix().isEmpty() &&
            QFileInfo::exists(program + QStringLiteral(".exe")))
            program += QStringLiteral(".exe");
    } else if (FExeName.contains(u'/')) {
        // A name holding a '/' is used as given, so a relative one is taken from the current
        // folder.
        program = FExeName;
    } else {
        // findExecutable returns an empty string when nothing on PATH matches; the check below
        // turns that into FileNotFound.
        program = QStandardPaths::findExecutable(FExeName);
    }
    const QFileInfo info(program);
    if (program.isEmpty() || !info.exists()) {
        error = FileNotFound;
        return {};
    }
    if (IsWindowsProgram(program)) {
        // A Windows program only has to be a file, since wine runs it and its execute bit is not
        // needed.
        if (!info.isFile()) {
            error = InvalidExecutable;
            return {};
        }
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        // A missing wine is reported as FileNotFound, the same as a missing program.
        if (wine.isEmpty()) {
            error = FileNotFound;
            return {};
        }
        return QStringList{wine, info.absoluteFilePath()} + ExeParams;
    }
    // A folder, or a file without execute permission, fails with InvalidExecutable (11).
    if (!info.isFile() || !info.isExecutable()) {
        error = InvalidExecutable;
        return {};
    }
    return QStringList{info.absoluteFilePath()} + ExeParams;
}

QStringList TToolProcess::CommandLine() const {
    // Unlike Execute, this leaves FErrorNumber untouched; the failure reaches the caller only in
    // the exception's text.
    int error = 0;
    QStringList command = Resolve(error);
    if (command.isEmpty())
        throw EToolNotStarted(ErrorString(error));
    return command;
}

void TToolProcess::Execute() {
    FOutput.clear();
    FErrorOutput.clear();
    FCrashed = false;
    FStopped = false;
    // The warning does not stop the run; a detached run sends its output to the null device, so
    // Output() stays empty.
    if (RedirectOutput && !Wait && FUi)
        FUi->ShowMessage(UiPort::MessageKind::Warning,
                         QStringLiteral("This warning indicates that output will not be redirected "
                                        "properly as Wait property is equal to False."));
    int error = 0;
    const QStringList command = Resolve(error);
    if (command.isEmpty()) {
        FErrorNumber = error;
        throw EToolNotStarted(GetErrorString());
    }
    if (Wait) {
        RunAndWait(command);
        return;
    }
    // The detached program gets no pipes and is not followed, so Crashed, Stopped and ErrorOutput
    // keep their cleared values.
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setWorkingDirectory(WorkingFolder());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        FErrorNumber = InvalidExecutable;
        throw EToolNotStarted(GetErrorString());
    }
    FErrorNumber = Started;
}

void TToolProcess::RunAndWait(const QStringList& command) {
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setWorkingDirectory(WorkingFolder());
    // With input on the null device, a program that reads input sees end of file instead of
    // waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    // Without redirection only standard output is discarded; standard error is still captured for
    // ErrorOutput.
    if (!RedirectOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        // The checks above found an executable file that the system would not run.
        FErrorNumber = InvalidExecutable;
        throw EToolNotStarted(GetErrorString());
    }
    FErrorNumber = Started;
    // waitForFinished returns false after each 20 ms that pass without an end, so the loop polls
    // and lets the window handle events in between.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(PollMilliseconds)) {
        if (FUi)
            FUi->ProcessPendingEvents();
        // An empty StopRequested is never called.
        if (StopRequested && StopRequested()) {
            process.kill();
            // This waits without a time limit for the killed program, so the exit status and
            // output below come from a finished process.
            process.waitForFinished(-1);
            FStopped = true;
            break;
        }
    }
    // A stopped run counts as crashed, and then the exit code is replaced by -1.
    FCrashed = FStopped || process.exitStatus() == QProcess::CrashExit;
    FErrorNumber = FCrashed ? -1 : process.exitCode();
    FErrorOutput = QString::fromUtf8(process.readAllStandardError());
    if (RedirectOutput)
        FOutput = SplitLines(process.readAllStandardOutput());
}
