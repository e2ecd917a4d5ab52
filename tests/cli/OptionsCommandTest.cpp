/*
 * Tests the "options" command of the command-line program end to end, each test starting a fresh
 * CliRunner and running list, get, set or reset against its own settings file. Tables of cases
 * drive a set-then-get round trip, and a set of malformed calls that must exit 2 with usage and
 * create no config folder. Other tests write the settings file directly through TSettingsStore, or
 * put a genre file in the data folder, then check what the command reads, writes and keeps aside.
 * Option names match without regard to case, and checklist options address single items as
 * Name[Item].
 */
#include "CliRunner.h"
#include "settings/OptionSet.h"
#include "settings/SettingsStore.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// On a fresh home with no settings file, list prints each option as Name=Value with its default,
// checklists as one line per item.
TEST(OptionsCommand, FirstRunListsTheDefaults) {
    CliRunner cli;
    const CliRunner::Result r = cli.Run({"options", "list"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err, "");
    const QStringList lines = r.OutLines();
    for (const char* expected :
         {"Recursive=1", "PromptBeforeOverwritingFiles=1", "CleanAttributesDuringReadingProcess=0",
          "RememberColumnsSize=0", "RecentlyUsedFileList=5", "LimitSearchDepth=0",
          "MaxSearchDepth=8", "ExportPlaylistUsingExtendedM3UFormat=1", "MP3GainDefaultVolume=89",
          "MP3NameComputing=3", "UseProxyServer=0", "ProxyAddress=", "ProxyPort=80",
          "Suffixes[(Acoustic)]=1", "Suffixes[(Remix)]=1", "AdvancedLibraryFilesPath="})
        EXPECT_TRUE(lines.contains(expected)) << expected;
    // DefFilesPath defaults to the runner's data folder, so it is compared with cli.DataFolder()
    // rather than a fixed path.
    EXPECT_TRUE(lines.contains("DefFilesPath=" + cli.DataFolder()));
    // Start-up seeds a new data folder with the installed genre list, the genres' default:
    // its names, never its comments or empty lines.
    EXPECT_TRUE(lines.contains("Genres[Blues]=1"));
    // The pattern matches an item name that is empty or begins with '#', that is, a comment or
    // blank line of the genre list taken as an item; none may appear.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Genres\\[(#.*)?\\]="))),
              QStringList{});
    EXPECT_TRUE(lines.contains("MusicLibraryHomePath=" + cli.Home().File("home/Music")));
    // Every descriptor must appear exactly once as a line starting with its name and '=', so a
    // missing or doubled option fails here; item lines such as Genres[Blues] do not match
    // "^Genres=".
    for (const TOptionDescriptor& d : OptionDescriptors())
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^%1=").arg(d.Name))).size(), 1)
            << d.Name;
}

// One row of the set/get table: the name and value given to "options set", the name asked back
// (often cased differently), and the exact text get must print before its newline.
struct SetGetCase {
    const char* Name;
    QStringList Set; // NAME VALUE
    const char* GetName;
    const char* Printed;
};
// gtest finds this PrintTo and shows only the case name in failure messages.
void PrintTo(const SetGetCase& c, std::ostream* os) {
    *os << c.Name;
}

class SetThenGet : public testing::TestWithParam<SetGetCase> {};

TEST_P(SetThenGet, ValueIsStoredAndPrintedBack) {
    const SetGetCase& c = GetParam();
    CliRunner cli;
    // The two entries of c.Set follow "options set" as separate arguments, so the empty value of
    // EmptyString is still passed.
    const CliRunner::Result set = cli.Run(QStringList{"options", "set"} + c.Set);
    ASSERT_EQ(set.ExitCode, 0) << set.Err.toStdString();
    EXPECT_EQ(set.Err, "");
    const CliRunner::Result get = cli.Run({"options", "get", c.GetName});
    ASSERT_EQ(get.ExitCode, 0) << get.Err.toStdString();
    // get prints only the value and one newline; for BooleanOff, "off" was given and "0\n" comes
    // back, as booleans are stored as 0 or 1.
    EXPECT_EQ(get.Out, QString::fromUtf8(c.Printed) + u'\n');
    // The list shows the same value.
    EXPECT_TRUE(cli.Run({"options", "list"}).Out.contains(QString::fromUtf8(c.Printed)));
}

// The rows set the accepted forms: booleans as 0, off, TRUE or on in any case, MaxSearchDepth from
// 0 to 128, names matched case-insensitively including the item inside brackets, and a checklist
// item absent from the defaults (Genres[AC\DC Rock]) added by set. The lambda names each test
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, SetThenGet,
    testing::Values(
        SetGetCase{"BooleanZero", {"Recursive", "0"}, "Recursive", "0"},
        SetGetCase{"BooleanOff", {"recursive", "off"}, "RECURSIVE", "0"},
        SetGetCase{"BooleanTrue", {"LimitSearchDepth", "TRUE"}, "limitsearchdepth", "1"},
        SetGetCase{"BooleanOn", {"PreserveFileDateTime", "on"}, "PreserveFileDateTime", "1"},
        SetGetCase{"IntegerLowest", {"MaxSearchDepth", "0"}, "MaxSearchDepth", "0"},
        SetGetCase{"IntegerHighest", {"MaxSearchDepth", "128"}, "MaxSearchDepth", "128"},
        SetGetCase{"NamingMode", {"mp3namecomputing", "1"}, "MP3NameComputing", "1"},
        SetGetCase{"String",
                   {"MusicLibraryHomePath", "/m\u00fcsic/a b"},
                   "MusicLibraryHomePath",
                   "/m\u00fcsic/a b"},
        SetGetCase{"EmptyString", {"Mp3tagPath", ""}, "MP3tagPath", ""},
        SetGetCase{"Port", {"ProxyPort", "8080"}, "proxyport", "8080"},
        SetGetCase{"DataFolder", {"DefFilesPath", "/srv/defs"}, "deffilespath", "/srv/defs"},
        SetGetCase{"LearnedFolder",
                   {"AdvancedLibraryFilesPath", "/srv/learned"},
                   "AdvancedLibraryFilesPath",
                   "/srv/learned"},
        SetGetCase{"CheckListItem", {"Suffixes[(Live)]", "0"}, "suffixes[(live)]", "0"},
        SetGetCase{"NewCheckListItem", {"Genres[AC\\DC Rock]", "1"}, "Genres[ac\\dc rock]", "1"}),
    [](const auto& info) { return std::string(info.param.Name); });

// When ErrorLine is false, as for an unknown top-level command, the test checks only for the usage
// text.
struct UsageCase {
    const char* Name;
    QStringList Args;
    bool ErrorLine; // an "Error: " line besides the usage
};
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.Name;
}

class UsageErrors : public testing::TestWithParam<UsageCase> {};

// Every malformed call must exit 2, print nothing on standard output, show the usage on standard
// error and leave no config folder behind.
TEST_P(UsageErrors, ExitTwoWithUsageAndNothingStored) {
    const UsageCase& c = GetParam();
    CliRunner cli;
    const CliRunner::Result r = cli.Run(c.Args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(r.Err.contains("Usage:")) << r.Err.toStdString();
    if (c.ErrorLine) {
        ASSERT_FALSE(r.ErrLines().isEmpty());
        EXPECT_TRUE(r.ErrLines().first().startsWith("Error: ")) << r.Err.toStdString();
    }
    // Each CliRunner starts without a config folder, so one existing here means the store was
    // created despite the error.
    EXPECT_FALSE(QFileInfo::exists(cli.ConfigFolder()));
}

// The rows mark the limits: 129 is above MaxSearchDepth's range, -1 below RecentlyUsedFileList's,
// 99999999999 does not fit 32 bits, a port must be all digits, and a whole checklist cannot be set
// without an item.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    testing::Values(UsageCase{"GetUnknown", {"options", "get", "Nope"}, true},
                    UsageCase{"SetUnknown", {"options", "set", "Nope", "1"}, true},
                    UsageCase{"NotABoolean", {"options", "set", "Recursive", "yes"}, true},
                    UsageCase{"BooleanTwo", {"options", "set", "Recursive", "2"}, true},
                    UsageCase{"AboveRange", {"options", "set", "MaxSearchDepth", "129"}, true},
                    UsageCase{"BelowRange", {"options", "set", "RecentlyUsedFileList", "-1"}, true},
                    UsageCase{"NotANumber", {"options", "set", "MP3GainDefaultVolume", "5x"}, true},
                    UsageCase{
                        "Beyond32Bits", {"options", "set", "MaxSearchDepth", "99999999999"}, true},
                    UsageCase{"PortNotDigits", {"options", "set", "ProxyPort", "80a"}, true},
                    UsageCase{"WholeCheckList", {"options", "set", "Genres", "1"}, true},
                    UsageCase{"ItemNotABoolean", {"options", "set", "Genres[Rock]", "x"}, true},
                    UsageCase{"NoVerb", {"options"}, true},
                    UsageCase{"UnknownVerb", {"options", "frob"}, true},
                    UsageCase{"GetWithoutName", {"options", "get"}, true},
                    UsageCase{"SetWithoutValue", {"options", "set", "Recursive"}, true},
                    UsageCase{"ListWithArgument", {"options", "list", "x"}, true},
                    UsageCase{"UnknownCommand", {"frobnicate"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// reset must bring every option and checklist back to the first list's output, yet keep stored
// keys that are not options.
TEST(OptionsCommand, ResetBringsBackTheDefaults) {
    CliRunner cli;
    // Taken before any set, so it is the list of defaults.
    const QString defaults = cli.Run({"options", "list"}).Out;
    for (const QStringList& set : {QStringList{"Recursive", "0"},
                                   {"ExportPlaylistUsingExtendedM3UFormat", "0"},
                                   {"Genres[Rock]", "1"},
                                   {"Suffixes[(Live)]", "0"},
                                   {"DefFilesPath", "/srv"},
                                   {"ProxyPort", "1"}})
        ASSERT_EQ(cli.Run(QStringList{"options", "set"} + set).ExitCode, 0);
    // State of the main window is not an option and stays.
    TSettingsStore(cli.SettingsFile()).SetMenu("History Lists\\Browse", {"/music"});
    // Shows the sets took effect; without it the final equality would prove nothing.
    EXPECT_NE(cli.Run({"options", "list"}).Out, defaults);

    const CliRunner::Result reset = cli.Run({"options", "reset"});
    EXPECT_EQ(reset.ExitCode, 0);
    EXPECT_EQ(reset.Err, "");
    EXPECT_EQ(cli.Run({"options", "list"}).Out, defaults);
    // The history key written straight through the store must survive the reset.
    EXPECT_TRUE(TSettingsStore(cli.SettingsFile()).KeyExists("History Lists\\Browse"));
}

// Values stored under the desktop program's keys ("Options\\Name", checklists by SetCheckListBox)
// must be listed, and values set by the command must land under the same keys.
TEST(OptionsCommand, ReadsWhatTheDesktopProgramStored) {
    CliRunner cli;
    TSettingsStore store(cli.SettingsFile());
    store.SetValue("Options\\MP3tagPath", QStringLiteral("/opt/mp3tag"));
    store.SetValue("Options\\ProxyPort", QStringLiteral("8080"));
    store.SetCheckListBox("Genres", {{"Rock", true}, {"blues", false}});
    const CliRunner::Result r = cli.Run({"options", "list"});
    ASSERT_EQ(r.ExitCode, 0);
    const QStringList lines = r.OutLines();
    EXPECT_TRUE(lines.contains("Mp3tagPath=/opt/mp3tag"));
    EXPECT_TRUE(lines.contains("ProxyPort=8080"));
    // Sorted without regard to case.
    EXPECT_EQ(lines.filter("Genres["), (QStringList{"Genres[blues]=0", "Genres[Rock]=1"}));

    // and writes what the desktop program reads, under the name it knows
    ASSERT_EQ(cli.Run({"options", "set", "mp3TAGpath", "/usr/mp3tag"}).ExitCode, 0);
    // The name given as mp3TAGpath is written under Options\\Mp3tagPath.
    EXPECT_EQ(store.GetValueDefault("Options\\Mp3tagPath", {}).toString(), "/usr/mp3tag");
    ASSERT_EQ(cli.Run({"options", "set", "ProxyPort", "3128"}).ExitCode, 0);
    // The port goes into the store as a string, in the same form the test wrote 8080 above.
    EXPECT_EQ(store.GetValueDefault("Options\\ProxyPort", {}).typeId(), QMetaType::QString);
}

// An MP3Genres.def written to the data folder before the first run becomes the genre default, with
// its comment and empty lines dropped, here with CRLF line ends.
TEST(OptionsCommand, GenreDefaultIsTheDataFolderFileWithoutItsComments) {
    CliRunner cli;
    QDir().mkpath(cli.DataFolder());
    QFile file(cli.DataFolder() + "/MP3Genres.def");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Genre names\r\n\r\nRock\r\nacid Jazz\r\n");
    file.close();
    const QStringList lines = cli.Run({"options", "list"}).OutLines();
    EXPECT_EQ(lines.filter("Genres["), (QStringList{"Genres[acid Jazz]=1", "Genres[Rock]=1"}));
    // Item lookup ignores case: rock finds Rock.
    EXPECT_EQ(cli.Run({"options", "get", "Genres[rock]"}).Out, "1\n");
    const CliRunner::Result missing = cli.Run({"options", "get", "Genres[Polka]"});
    // An item missing from the list is not a usage error: get exits 1 with a single error line,
    // unlike an unknown option, which exits 2.
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.ErrLines().size(), 1);
}

TEST(OptionsCommand, ProxyDefaultsComeFromTheEnvironment) {
    CliRunner cli;
    // Inserted before the first Run, so every child process started by the runner sees it.
    cli.Environment().insert("http_proxy", "http://proxy.test:3128/");
    EXPECT_EQ(cli.Run({"options", "get", "UseProxyServer"}).Out, "1\n");
    EXPECT_EQ(cli.Run({"options", "get", "ProxyAddress"}).Out, "proxy.test\n");
    EXPECT_EQ(cli.Run({"options", "get", "ProxyPort"}).Out, "3128\n");
    ASSERT_EQ(cli.Run({"options", "set", "UseProxyServer", "0"}).ExitCode, 0);
    EXPECT_EQ(cli.Run({"options", "get", "UseProxyServer"}).Out, "0\n");
}

// A settings file that is not JSON, or one far larger than settings ever grow (not read at all:
// every read of a setting reads the whole file), is kept aside with one warning.
struct DamagedStoreCase {
    const char* Name;
    // Only these bytes are written; the rest up to Size stays unwritten.
    QByteArray Start; // the file's first bytes
    qint64 Size;      // its size: beyond the first bytes a sparse file, costing no disk
    // Text the warning must contain, for example the 16 MiB limit for the oversized file.
    const char* Reason;
};
void PrintTo(const DamagedStoreCase& c, std::ostream* os) {
    *os << c.Name;
}

class DamagedStore : public testing::TestWithParam<DamagedStoreCase> {};

// A damaged file makes get fall back to the defaults (Recursive prints 1) with exactly one warning
// naming settings.json.bad, and moves the file there whole; the next set then succeeds without any
// message.
TEST_P(DamagedStore, IsKeptAsideWithOneWarningAndTheDefaultsAreUsed) {
    const DamagedStoreCase& c = GetParam();
    CliRunner cli;
    QDir().mkpath(cli.ConfigFolder());
    QFile file(cli.SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Start);
    // resize extends the file past the written bytes, so FarTooLarge reaches 300 MiB while only
    // its first ten bytes were written.
    ASSERT_TRUE(file.resize(c.Size));
    file.close();
    const CliRunner::Result r = cli.Run({"options", "get", "Recursive"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "1\n");
    ASSERT_EQ(r.ErrLines().size(), 1);
    EXPECT_TRUE(r.ErrLines()[0].startsWith("Warning: ")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("settings.json.bad"));
    EXPECT_TRUE(r.Err.contains(c.Reason)) << r.Err.toStdString();
    QFile bad(cli.SettingsFile() + ".bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // Size and leading bytes show the file was moved, not rewritten, without reading 300 MiB back.
    EXPECT_EQ(bad.size(), c.Size);
    EXPECT_EQ(bad.read(c.Start.size()), c.Start);
    const CliRunner::Result again = cli.Run({"options", "set", "Recursive", "0"});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Err, "");
}

// 300 * 1024 * 1024 bytes is 300 MiB, well beyond the 16 MiB the warning names.
INSTANTIATE_TEST_SUITE_P(Table, DamagedStore,
                         testing::Values(DamagedStoreCase{"NotJson", "{ not json", 10, ""},
                                         DamagedStoreCase{"FarTooLarge", "{\"keys\": [",
                                                          300LL * 1024 * 1024,
                                                          "larger than 16 MiB"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A plain file at config/Tessaly sits where the settings folder belongs, so creating it fails: set
// and reset exit 1 with one "Error: " line, while get still reads the defaults and exits 0.
TEST(OptionsCommand, UnwritableStoreFailsWithOneLineAndReadsStillWork) {
    CliRunner cli;
    QDir().mkpath(cli.Home().File("config"));
    // Must match the folder name the program uses under config, or nothing is blocked.
    QFile blocker(cli.Home().File("config/Tessaly")); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CliRunner::Result set = cli.Run({"options", "set", "Recursive", "0"});
    EXPECT_EQ(set.ExitCode, 1);
    ASSERT_EQ(set.ErrLines().size(), 1);
    EXPECT_TRUE(set.ErrLines()[0].startsWith("Error: ")) << set.Err.toStdString();
    EXPECT_EQ(cli.Run({"options", "reset"}).ExitCode, 1);
    const CliRunner::Result get = cli.Run({"options", "get", "Recursive"});
    EXPECT_EQ(get.ExitCode, 0);
    EXPECT_EQ(get.Out, "1\n");
}

// The top-level help must show the options synopsis with all four verbs exactly as written here.
TEST(OptionsCommand, HelpNamesTheCommand) {
    CliRunner cli;
    const CliRunner::Result r = cli.Run({"--help"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(r.Out.contains("options list | get NAME | set NAME VALUE | reset"));
}

} // namespace
