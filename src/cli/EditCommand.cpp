/*
 * Maps each operation name to a handler on the state and runs one of them over the whole list. Run
 * reads its arguments in a fixed order: first the operation name, then a VALUE if that operation
 * takes one, then the paths. A missing part is a usage error, returned before the session starts.
 * Otherwise the remaining paths and a callback go to RunOver from the writing-command base. The
 * callback selects every row and then calls the handler once with the value.
 */
#include "cli/EditCommand.h"

#include "app/MainWindowState.h"
#include "cli/CliSession.h"

#include <QCommandLineParser>
#include <array>

namespace {

// One row of the table: the word typed on the command line, whether the next argument is its
// VALUE, and the handler. The handler receives the loaded state and that value, which is an empty
// text when TakesValue is false.
struct TEditOperation {
    const char* Name;
    bool TakesValue;
    void (*Run)(TMainWindowState& state, const QString& value);
};

// Run matches names against this table exactly, so case matters. Operations lists the names in
// this order, and the usage error prints them in the same order.
const std::array<TEditOperation, 10> EditOperations = {{
    {"clear-comments", false, [](TMainWindowState& s, const QString&) { s.Comments1Click(); }},
    {"clear-cover-art", false, [](TMainWindowState& s, const QString&) { s.CoverArt1Click(); }},
    {"clear-genre", false, [](TMainWindowState& s, const QString&) { s.Genre1Click(); }},
    {"clear-title-suffix", false,
     [](TMainWindowState& s, const QString&) { s.TitleSuffix1Click(); }},
    {"clear-track-number", false,
     [](TMainWindowState& s, const QString&) { s.TrackNumber1Click(); }},
    {"add-suffix", true,
     [](TMainWindowState& s, const QString& v) { s.AddSuffixToTitlePopupMenuClick(v); }},
    {"lowercase-title", false,
     [](TMainWindowState& s, const QString&) { s.LowercaseTitle1Click(); }},
    {"replace-brackets", false,
     [](TMainWindowState& s, const QString&) { s.ReplaceByInTitle1Click(); }},
    {"set-genre", true,
     [](TMainWindowState& s, const QString& v) { s.SetGenreToPopupMenuClick(v); }},
    {"embed-cover-art", false,
     [](TMainWindowState& s, const QString&) { s.EmbedCoverArt1Click(); }},
}};

} // namespace

QStringList TEditCommand::Operations() {
    QStringList names;
    for (const TEditOperation& operation : EditOperations)
        names.append(QString::fromLatin1(operation.Name));
    return names;
}

TEditCommand::TEditCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TWritingCommand(
          session,
          {QStringLiteral("edit"),
           {QStringLiteral("OPERATION [VALUE] PATH...")},
           QStringLiteral("run one bulk edit over every file and print the list"),
           QStringLiteral(
               "Reads the paths as list does, runs one edit of the list's context menu\n"
               "over every row and prints the list as CSV. Edits never rename. OPERATION\n"
               "is one of clear-comments, clear-cover-art, clear-genre,\n"
               "clear-title-suffix, clear-track-number, lowercase-title, replace-brackets,\n"
               "embed-cover-art, add-suffix VALUE, set-genre VALUE. With --dry-run nothing\n"
               "is written and the plan of the changes is printed instead.\n"),
           {}},
          out, err) {}

// Worked example: "edit set-genre Rock a.mp3" gives name set-genre, value Rock and paths [a.mp3].
// "edit set-genre" alone leaves both the value and the paths empty and fails with "edit set-genre
// needs a VALUE and at least one PATH".
ExitCode TEditCommand::Run(const QCommandLineParser& parser) {
    QStringList args = parser.positionalArguments();
    // With no arguments the name is empty, matches no entry, and ends in the OPERATION usage
    // error.
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    const TEditOperation* operation = nullptr;
    for (const TEditOperation& candidate : EditOperations)
        if (name == QLatin1String(candidate.Name))
            operation = &candidate;
    if (!operation)
        return UsageError(QStringLiteral("edit needs an OPERATION, one of: %1")
                              .arg(Operations().join(QStringLiteral(", "))));
    // For an operation that takes a value, the argument after the name is always taken as the
    // VALUE. So "edit add-suffix a.mp3" uses a.mp3 as the suffix, leaves no PATH and is a usage
    // error.
    const QString value = operation->TakesValue && !args.isEmpty() ? args.takeFirst() : QString();
    if (args.isEmpty())
        return UsageError(
            QStringLiteral("edit %1 needs %2at least one PATH")
                .arg(QLatin1String(operation->Name),
                     operation->TakesValue ? QStringLiteral("a VALUE and ") : QString()));
    // The rows are selected by index from 0 to Count()-1, just before the handler runs. The edit
    // therefore starts with every row read from the paths selected.
    return RunOver(parser, args, [operation, &value](TMainWindowState& state) {
        for (int row = 0; row < state.MainList().Count(); ++row)
            state.MainList().SetSelected(row, true);
        operation->Run(state, value);
    });
}
