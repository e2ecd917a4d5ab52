#pragma once

#include <array>

// The main window's commands, in menu order. The window's state keeps one enabled flag per
// command; the desktop program shows them as toolbar buttons and menu items.
enum class TCommand {
    Browse,
    Open,
    Export,
    Exit,
    Find,
    Fix,
    Refresh,
    UndoLastChanges,
    UndoHistory,
    MP3val,
    MP3Gain,
    Mp3tag,
    Statistics,
    UpdateDataFiles,
    Options,
    ReleaseNotes,
    CheckForUpdates,
    About,
    Count
};

enum class TMenu { File, Tools, Help };

// What a command needs of the list and the files. It decides whether the command may run while a
// long operation runs: only one that needs nothing does; every other is disabled and refused
// until the operation ends, so that it never runs inside the operation's event passes.
enum class TNeed {
    Nothing,   // over at once, touches no row, file or setting
    List,      // reads the rows as the running operation will leave them
    Change,    // changes files, the rows, or what reading the files relies on (options, data files)
    OwnWindow, // keeps the person in a box or a transfer of its own, which would hold the operation
};

struct TCommandInfo {
    TCommand Command;
    TMenu Menu;
    const char* MenuText;
    const char* Shortcut;    // QKeySequence text, empty for none
    const char* ToolbarHint; // empty when the command has no toolbar button
    bool SeparatorBefore;    // in its menu
    bool ToolbarSeparatorBefore;
    TNeed Need;
};

// Exit needs nothing: a close while an operation runs offers to stop it instead.
inline constexpr std::array<TCommandInfo, static_cast<int>(TCommand::Count)> CommandTable = {{
    {TCommand::Browse, TMenu::File, "Browse...", "", "Browse", false, false, TNeed::Change},
    {TCommand::Open, TMenu::File, "Open...", "Ctrl+O", "Open", false, false, TNeed::Change},
    {TCommand::Export, TMenu::File, "Export...", "", "Export", true, true, TNeed::List},
    {TCommand::Exit, TMenu::File, "Exit", "", "Exit", true, false, TNeed::Nothing},
    {TCommand::Find, TMenu::Tools, "Find...", "Ctrl+F", "Find", false, true, TNeed::List},
    {TCommand::Fix, TMenu::Tools, "Fix", "", "Fix", true, true, TNeed::Change},
    {TCommand::Refresh, TMenu::Tools, "Refresh", "F5", "Refresh", false, false, TNeed::Change},
    {TCommand::UndoLastChanges, TMenu::Tools, "Undo Last Changes", "Ctrl+Z", "", true, false,
     TNeed::Change},
    {TCommand::UndoHistory, TMenu::Tools, "Undo History...", "", "", false, false, TNeed::Change},
    {TCommand::MP3val, TMenu::Tools, "MP3val", "", "MP3val", true, true, TNeed::Change},
    {TCommand::MP3Gain, TMenu::Tools, "MP3Gain", "", "MP3Gain", false, false, TNeed::Change},
    {TCommand::Mp3tag, TMenu::Tools, "Mp3tag", "", "Mp3tag", false, false, TNeed::Change},
    {TCommand::Statistics, TMenu::Tools, "Statistics", "", "Statistics", true, true, TNeed::List},
    {TCommand::UpdateDataFiles, TMenu::Tools, "Update Data Files...", "Ctrl+U", "Update Data Files",
     true, true, TNeed::Change},
    {TCommand::Options, TMenu::Tools, "Options...", "", "Options", true, true, TNeed::Change},
    {TCommand::ReleaseNotes, TMenu::Help, "Release Notes", "F1", "", false, false, TNeed::Nothing},
    {TCommand::CheckForUpdates, TMenu::Help, "Check for Updates...", "F9", "", false, false,
     TNeed::OwnWindow},
    {TCommand::About, TMenu::Help, "About...", "", "About", true, true, TNeed::OwnWindow},
}};

// The toolbar order differs from the menu order only in where Exit stands: last, after About.
inline constexpr std::array<TCommand, 14> ToolbarOrder = {
    TCommand::Browse, TCommand::Open,       TCommand::Export,          TCommand::Find,
    TCommand::Fix,    TCommand::Refresh,    TCommand::MP3val,          TCommand::MP3Gain,
    TCommand::Mp3tag, TCommand::Statistics, TCommand::UpdateDataFiles, TCommand::Options,
    TCommand::About,  TCommand::Exit};

inline constexpr const TCommandInfo& CommandInfo(TCommand c) {
    return CommandTable[static_cast<int>(c)];
}
