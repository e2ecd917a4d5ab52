/*
 * Builds the roff source of the program's manual page. ManPage writes a .TH title line carrying
 * the version, then the fixed head. Next comes one block per command, taken from its syntax: a .SS
 * heading per argument form, the summary, the trimmed description and a .TP entry per option. The
 * fixed tail comes last. Every text that comes from the commands or the version goes through Roff,
 * so it cannot be read as a roff request or escape.
 */
#include "cli/ManPage.h"

#include "app/Version.h"

namespace {

// Text as roff shows it: backslashes and hyphens escaped, no line taken for a request.
QString Roff(const QString& text) {
    QString out = text;
    // Backslashes must be escaped before hyphens. Done after them, each "\-" just made would
    // become "\e-" and show a literal backslash.
    out.replace(u'\\', QStringLiteral("\\e"));
    out.replace(u'-', QStringLiteral("\\-"));
    // The text is split into lines because a request is recognised at the start of any line, not
    // only at the start of the whole text.
    QStringList lines = out.split(u'\n');
    // A line starting with "." or "'" would be taken as a request. The zero-width "\&" put in
    // front keeps it as plain text: ".hidden" becomes "\&.hidden".
    for (QString& line : lines)
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(u'\n');
}

QString OptionNames(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString text =
        QStringLiteral("\\fB") + Roff(names.join(QStringLiteral(", "))) + QStringLiteral("\\fR");
    // The value name, when there is one, is shown in italics after the bold names, for example
    // "--format" followed by an italic FORMAT.
    if (!option.valueName().isEmpty())
        text += QStringLiteral(" \\fI") + Roff(option.valueName()) + QStringLiteral("\\fR");
    return text;
}

// Already written in roff, so it is appended as it stands and never passed through Roff.
const char Head[] = R"(.SH NAME
quenlor\-cli \- keep an MP3 library in order from the command line
.SH SYNOPSIS
.B quenlor\-cli
[\fB\-\-yes\fR | \fB\-\-no\fR] \fICOMMAND\fR [\fIOPTIONS\fR] [\fIARGS\fR...]
.br
.B quenlor\-cli help
[\fICOMMAND\fR]
.SH DESCRIPTION
.B quenlor\-cli
runs the commands of the Varnholm desktop program without its window: it lists MP3 files with
the names computed from their tags, fixes them (clean tags written, cover embedded, file renamed,
never over an existing file) and runs the bulk edits of the list's context menu. It starts up and
shuts down as the desktop program does and shares its settings, data files and activity log.
.PP
An argument that begins with \- and is not an option of its command is a usage error, reported
before anything is read or written.
.B \-\-
ends the options, so that a path may begin with \-.
.PP
Commands that write music files take
.BR \-\-dry\-run :
the same work is done, every check against the disk included, but nothing at all is written
(no music file, settings, learned data or log); the plan goes to stdout as CSV with the header
"File","Change","Field","Old","New" and one line per rename, changed tag field or skipped file,
or with
.B \-\-format json
as one JSON object per line.
.PP
When stderr is a terminal, list, fix and edit show one updating progress line there;
.B \-\-quiet
drops it and the status line.
.SH OPTIONS
.TP
\fB\-\-yes\fR, \fB\-\-no\fR
answer every question of the program with Yes or No (without either, questions are answered No)
.TP
\fB\-h\fR, \fB\-\-help\fR
show the program's help
.TP
\fB\-\-version\fR
show the program's version
.SH COMMANDS
)";

const char Tail[] = R"(.SH EXIT STATUS
.TP
.B 0
success (a plan with nothing to change included)
.TP
.B 1
failure: a file could not be written or an input could not be read (the activity log names
each file); for a plan without changes, a file the run would have to skip
.TP
.B 2
usage error: nothing was read or written
.TP
.B 3
\fB\-\-dry\-run\fR: the plan holds a change
.SH ENVIRONMENT
.TP
.B XDG_CONFIG_HOME
the settings, in Tessaly/Varnholm/settings.json
.TP
.B XDG_DATA_HOME
the data folder with the genre list, the artist exceptions and the learned genres
.TP
.B XDG_STATE_HOME
the activity log Quenlor.log
)";

} // namespace

QString ManPage(const std::vector<std::unique_ptr<TCliCommand>>& commands) {
    // The empty third field of .TH is the date, which is left blank. The version goes into the
    // source field.
    QString page = QStringLiteral(".TH QUENLOR\\-CLI 1 \"\" \"Varnholm %1\" \"User Commands\"\n")
                       .arg(Roff(VersionText()));
    page += QString::fromUtf8(Head);
    for (const auto& command : commands) {
        const TCommandSyntax& syntax = command->Syntax();
        // One .SS heading per argument form. The options command's four forms give the headings
        // "options list", "options get NAME", "options set NAME VALUE" and "options reset".
        for (const QString& arguments : syntax.Arguments)
            page += QStringLiteral(".SS \"") + Roff(syntax.Name + u' ' + arguments) +
                    QStringLiteral("\"\n");
        page += Roff(syntax.Summary) + u'\n';
        if (!syntax.Description.isEmpty())
            page += QStringLiteral(".PP\n") + Roff(syntax.Description.trimmed()) + u'\n';
        for (const QCommandLineOption& option : syntax.Options)
            page += QStringLiteral(".TP\n") + OptionNames(option) + u'\n' +
                    Roff(option.description()) + u'\n';
    }
    return page + QString::fromUtf8(Tail);
}
