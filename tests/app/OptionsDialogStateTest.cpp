/*
 * Tests the options dialog state of the main window, using a fixture that has its own data folder
 * and one executable tool on PATH. Each test opens the dialog, edits the dialog's working copy
 * through Values() or a page command, and then confirms or cancels. It then checks the program's
 * options, the settings store, the status texts and which fields are enabled. Open has to succeed
 * before the working copy is edited. Confirm applies and saves the copy; Cancel brings back the
 * program's values.
 */
#include "MainWindowFixture.h"

#include "app/OptionsDialogState.h"
#include "settings/OptionPersistence.h"
#include "settings/SettingsPrinters.h"
#include "settings/StoreNames.h"

#include <QDir>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A started main window over its own data folder: a genre file with a comment, an update list
// with two entries, and one outside tool on PATH so that its default folder exists.
class OptionsDialog : public MainWindowFixture {
protected:
    // Holds the definition files that startup reads through the store's DefFilesPath.
    TempDir Data;
    // Holds the executable script that PATH is made to find, so the default tool folder exists.
    TempDir Tools;
    // Captured when the member is initialised, before the constructor body changes PATH, so the
    // destructor can put the earlier value back.
    QByteArray SavedPath = qgetenv("PATH");
    // A reference into the state, bound once; it stays valid for the fixture's whole lifetime.
    TOptionsDialogState& Dialog = State.OptionsDialog();

    OptionsDialog() {
        // A comment line and mixed letter case, with CRLF endings: the Genres default is expected
        // to drop the comment, keep each spelling and sort the names.
        Data.Write("MP3Genres.def", "# genres\r\nRock\r\nblues\r\nAmbient\r\n");
        // Each line is a tab-separated name and source. The Genres source carries a '|' suffix,
        // and UpdateDataFileSource is expected to return only the part before it.
        Data.Write("Quenlor.def", "Genres\thttps://example.org/g.def|MP3Genres.def\r\n"
                                  "Artists\t/mnt/share/a.def\r\n");
        QFile tool(Tools.Write("mp3val", "#!/bin/sh\n"));
        // Without the owner execute bit the file would not count as an executable when PATH is
        // searched.
        tool.setPermissions(tool.permissions() | QFile::ExeOwner);
        // Prepended, so this folder wins over any real tool of the same name;
        // OptionDefaults().MP3valFolder is then expected to be this folder.
        qputenv("PATH", Tools.Path().toUtf8() + ':' + SavedPath);
        // Set before Startup so that startup loads the data files from this folder and not from
        // the user's own.
        State.Store().SetValue(StoreNames::DefFilesPath, Data.Path());
        State.Startup();
    }
    // Restores PATH so that later tests do not find the temporary tool folder.
    ~OptionsDialog() override { qputenv("PATH", SavedPath); }

    // A row whose Genre cell reads as given.
    void AddRow(const QString& genre) {
        // The catalogue owns the record. The raw pointer handed to the list stays valid after the
        // move, because moving a unique_ptr does not move the object it points to.
        auto data = std::make_unique<TMP3FileData>();
        std::array<QString, MainListColumnCount> cells;
        cells[mcGenre] = genre;
        State.MainList().Append(data.get(), cells);
        State.Catalogue().push_back(std::move(data));
    }

    // The program shows this status text only when it recomputes the list, so its presence shows
    // that a refresh happened.
    bool Refreshed() const { return Ui.StatusTexts.contains("Refreshing files"); }
};

// Every value of the set changed, so that a page command shows what it touches.
TOptionSet EveryValueChanged(TOptionSet o) {
    // Works through every descriptor's pointer-to-member. A bool is flipped. An int becomes
    // Maximum if it equals Minimum and Minimum otherwise; for example, with limits 1 and 10 a
    // value of 5 becomes 1. A string becomes "/changed/" plus the option's name.
    for (const TOptionDescriptor& d : OptionDescriptors())
        std::visit(
            [&](auto member) {
                auto& value = o.*member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    value = !value;
                else if constexpr (std::is_same_v<T, int>)
                    value = value == d.Minimum ? d.Maximum : d.Minimum;
                else
                    value = u"/changed/"_s + QString::fromLatin1(d.Name);
            },
            d.Member);
    // These fields are set by hand so that the Update page and the three check-list pages each
    // have something for their default to reset.
    o.UseProxyServer = true;
    o.ProxyPort = "8080";
    o.Genres = {{"Jazz", false}};
    o.Suffixes = {{"(Edit)", false}};
    o.UpdateDataFiles = {{"Old", false}};
    return o;
}

TEST_F(OptionsDialog, EachDefaultChangesOnlyWhatItsPageNames) {
    // Each case pairs a page with the edits its default should make to a fully changed set; every
    // other field must stay as it was.
    const struct {
        TOptionsPage Page;
        std::function<void(TOptionSet&)> Expected;
    } cases[] = {
        {TOptionsPage::Preferences, [](TOptionSet& o) { o.RecentlyUsedFileList = 5; }},
        {TOptionsPage::Advanced, [](TOptionSet& o) { o.MaxSearchDepth = 8; }},
        {TOptionsPage::Integration, [](TOptionSet&) {}},
        {TOptionsPage::MP3Name, [](TOptionSet& o) { o.MP3NameComputing = nmMixed; }},
        // The genre file's values: its comment is no genre.
        {TOptionsPage::Genres,
         [](TOptionSet& o) {
             o.Genres = {{"Ambient", true}, {"blues", true}, {"Rock", true}};
         }},
        {TOptionsPage::Suffixes,
         [](TOptionSet& o) {
             o.Suffixes = {{"(Acoustic)", true}, {"(Demo)", true},       {"(Instrumental)", true},
                           {"(Live)", true},     {"(Reimagined)", true}, {"(Remix)", true}};
         }},
        {TOptionsPage::UpdateDataFiles,
         [](TOptionSet& o) {
             o.UpdateDataFiles = {{"Artists", true}, {"Genres", true}};
         }},
        {TOptionsPage::Update,
         [](TOptionSet& o) {
             o.UseProxyServer = false;
             o.ProxyAddress = "";
             o.ProxyPort = "80";
         }},
    };
    // Each case opens the dialog again and cancels at the end, so no case starts from another
    // case's changes.
    for (const auto& c : cases) {
        ASSERT_TRUE(Dialog.Open());
        // Starting from values that differ everywhere means a default that touches any field
        // outside its page would show up in the comparison.
        Dialog.Values() = EveryValueChanged(State.Options());
        TOptionSet expected = Dialog.Values();
        c.Expected(expected);
        // Integration has no default, so its Default call must leave the set as it is, which the
        // empty edit expects.
        EXPECT_EQ(TOptionsDialogState::HasDefault(c.Page), c.Page != TOptionsPage::Integration);
        Dialog.Default(c.Page);
        EXPECT_EQ(Dialog.Values(), expected) << int(c.Page);
        Dialog.Cancel();
    }
    // After the last Cancel the values are the program's own again, and there the proxy is off, so
    // the port field is disabled.
    EXPECT_FALSE(Dialog.OptionEnabled("ProxyPort"));
}

TEST_F(OptionsDialog, CancelDiscardsEveryChangePageCommandsIncluded) {
    State.Options().Genres = {{"Jazz", true}};
    // Saving first creates the settings file, so its bytes can be compared after the cancelled
    // edits.
    ASSERT_TRUE(SaveOptionsToRegistry(State.Store(), State.Options()));
    const TOptionSet before = State.Options();
    const QByteArray storeBefore = Home.Read("config/settings.json");

    ASSERT_TRUE(Dialog.Open());
    EXPECT_EQ(Dialog.Values(), before);
    // The working copy is changed in every way the dialog offers: page defaults, unchecking all
    // items, and direct field edits.
    Dialog.Default(TOptionsPage::Genres);
    Dialog.Default(TOptionsPage::Suffixes);
    Dialog.SetAllChecked(&TOptionSet::UpdateDataFiles, false);
    Dialog.Values().MP3valPath = "/elsewhere";
    Dialog.Values().MP3NameComputing = nmCompact;
    // Nothing reaches the program or the store before OK.
    EXPECT_EQ(State.Options(), before);
    Dialog.Cancel();

    EXPECT_EQ(State.Options(), before);
    EXPECT_EQ(Dialog.Values(), before);
    EXPECT_EQ(Home.Read("config/settings.json"), storeBefore);
    EXPECT_FALSE(Refreshed());
}

TEST_F(OptionsDialog, ConfirmAppliesSavesAndRefreshesOnlyWhenTheNamingModeChanged) {
    Music.Write("a.mp3",
                Mp3Fixture().Text("TPE1", "Band").Text("TIT2", "Song").Text("TRCK", "1").Bytes());
    State.BrowseMP3Folder(Music.Path());
    ASSERT_EQ(State.MainList().Count(), 1);
    ASSERT_EQ(State.Options().MP3NameComputing, nmMixed);
    // Kept so that a later check can show the computed name really changes with the naming mode.
    const QString mixedName = State.MainList().Cell(0, mcComputedName);

    ASSERT_TRUE(Dialog.Open());
    // This option does not affect file names, so confirming it must apply and save it without a
    // list refresh.
    Dialog.Values().RecentlyUsedFileList = 7;
    Dialog.Confirm();
    EXPECT_FALSE(Refreshed());
    EXPECT_EQ(State.Options().RecentlyUsedFileList, 7);
    // Read under the store's "Options\\" key, which shows that Confirm writes to the store and not
    // only to the program's options.
    EXPECT_EQ(State.Store().GetValueDefault("Options\\RecentlyUsedFileList", 0).toInt(), 7);

    ASSERT_TRUE(Dialog.Open());
    Dialog.Values().MP3NameComputing = nmCompact;
    // A change of naming mode makes the program recompute every row; from the artist and title
    // tags the compact name comes out as "Band-Song.mp3".
    Dialog.Confirm();
    EXPECT_TRUE(Refreshed());
    EXPECT_NE(State.MainList().Cell(0, mcComputedName), mixedName);
    EXPECT_EQ(State.MainList().Cell(0, mcComputedName), "Band-Song.mp3");
    // The fallback of 3 differs from the expected 0, so the check cannot pass if the key is
    // missing.
    EXPECT_EQ(State.Store().GetValueDefault("Options\\MP3NameComputing", 3).toInt(), 0);
    EXPECT_TRUE(Ui.Messages.isEmpty());
}

TEST_F(OptionsDialog, AppliedOptionsReachTheToolCommandsAndTheHistories) {
    Song("a.mp3");
    Song("sub/b.mp3");
    State.BrowseMP3Folder(Music.Path());
    State.Options().MP3valPath = Home.Path();
    // Applied directly with a folder that has no mp3val in it, so the command starts out disabled
    // and Confirm has to turn it on.
    State.ApplyOptions();
    EXPECT_FALSE(State.CommandEnabled(TCommand::MP3val));

    ASSERT_TRUE(Dialog.Open());
    Dialog.Values().MP3valPath = Tools.Path();
    // With one history entry, browsing "sub" and then the music folder leaves only the last
    // folder.
    Dialog.Values().RecentlyUsedFileList = 1;
    Dialog.Confirm();
    EXPECT_TRUE(State.CommandEnabled(TCommand::MP3val));

    State.BrowseMP3Folder(Music.File("sub"));
    State.BrowseMP3Folder(Music.Path());
    EXPECT_EQ(State.BrowseHistory(), QStringList{Music.Path()});
}

TEST_F(OptionsDialog, ASaveThatFailsIsReported) {
    // A folder where the settings file should be: the store cannot replace it.
    ASSERT_TRUE(QFile::remove(Home.File("config/settings.json")));
    // A directory at the file's path stops the store from writing the file.
    ASSERT_TRUE(QDir().mkpath(Home.File("config/settings.json")));
    ASSERT_TRUE(Dialog.Open());
    Dialog.Values().Recursive = false;
    Dialog.Confirm();
    // The new value still reaches the program even though saving failed; the failure shows up only
    // as one warning.
    EXPECT_FALSE(State.Options().Recursive);
    ASSERT_EQ(Ui.Texts(ScriptedUiPort::Kind::Warning).size(), 1);
    EXPECT_TRUE(Ui.Texts(ScriptedUiPort::Kind::Warning)[0].startsWith("The options could not"));
}

TEST_F(OptionsDialog, EditorMarksNewLinesAndBlankLines) {
    ASSERT_TRUE(Dialog.Open());
    EXPECT_EQ(TOptionsDialogState::EditorTitle(&TOptionSet::Genres), "Genres Editor");
    EXPECT_EQ(TOptionsDialogState::EditorTitle(&TOptionSet::Suffixes), "Suffixes Editor");
    Dialog.Values().Genres = {{"Ambient", false}, {"Rock", true}};
    // One item per line. A checked item has one "√" in front of it; an unchecked item has no mark.
    EXPECT_EQ(Dialog.EditorText(&TOptionSet::Genres), u"Ambient\n√Rock\n"_s);

    // Ambient stays unchecked, Rock loses its mark, the new lines come in checked and the blank
    // line is left out.
    Dialog.SetEditorText(&TOptionSet::Genres, u"Ambient\nRock\n√√Rock\n\nPop\n"_s);
    const TCheckList edited = {
        {"Ambient", false}, {"Pop", true}, {"Rock", false}, {u"√Rock"_s, true}};
    EXPECT_EQ(Dialog.Values().Genres, edited);
    Dialog.Confirm();

    // Reading the store back shows that Confirm saved the edited list exactly, order included.
    EXPECT_EQ(State.ReadOptionsFromStore().Genres, edited);
}

TEST_F(OptionsDialog, LearnFromDataFileKeepsTheFirstSpellingOfEachGenre) {
    for (const char* genre : {"Rock", "rock", "", "Ambient", "ROCK"})
        AddRow(genre);
    ASSERT_TRUE(Dialog.Open());
    Dialog.Values().Genres = {{"Jazz", false}};
    // The genres are collected from the Genre cells of the rows and replace the whole list, so
    // Jazz goes. Matching ignores case and the first spelling is kept ("Rock", not "rock" or
    // "ROCK"). The blank cell is skipped, and the result is sorted and checked.
    Dialog.LearnFromDataFile();
    EXPECT_EQ(Dialog.Values().Genres, TCheckList({{"Ambient", true}, {"Rock", true}}));
}

TEST_F(OptionsDialog, CheckAllUncheckAllAndTheUpdateListMenu) {
    ASSERT_TRUE(Dialog.Open());
    const TCheckList loaded = {{"Artists", true}, {"Genres", true}};
    ASSERT_EQ(Dialog.Values().UpdateDataFiles, loaded);
    using M = TUpdateDataFilesMenuState;
    // The expectations fit this reading: the first flag says whether the index names an item, the
    // second whether any item is unchecked, and the third whether any item is checked.
    EXPECT_EQ(Dialog.UpdateDataFilesMenu(-1), (M{false, false, true}));
    EXPECT_EQ(Dialog.UpdateDataFilesMenu(1), (M{true, false, true}));
    Dialog.Values().UpdateDataFiles[0].Checked = false;
    EXPECT_EQ(Dialog.UpdateDataFilesMenu(0), (M{true, true, true}));
    Dialog.SetAllChecked(&TOptionSet::UpdateDataFiles, false);
    EXPECT_EQ(Dialog.UpdateDataFilesMenu(2), (M{false, true, false}));
    Dialog.SetAllChecked(&TOptionSet::Suffixes, false);
    for (const TCheckListItem& item : Dialog.Values().Suffixes)
        EXPECT_FALSE(item.Checked);

    // Sources come from the update list file in the list's sorted order, and the Genres source
    // loses its '|' suffix; an index outside the list gives an empty string.
    EXPECT_EQ(Dialog.UpdateDataFileSource(0), "/mnt/share/a.def");
    EXPECT_EQ(Dialog.UpdateDataFileSource(1), "https://example.org/g.def");
    EXPECT_EQ(Dialog.UpdateDataFileSource(-1), "");
    EXPECT_EQ(Dialog.UpdateDataFileSource(2), "");
    Dialog.Values().UpdateDataFiles.clear();
    EXPECT_EQ(Dialog.UpdateDataFilesMenu(-1), (M{false, false, false}));
}

TEST_F(OptionsDialog, SystemProxyButton) {
    ASSERT_TRUE(Dialog.Open());
    QProcessEnvironment env;
    env.insert("http_proxy", "http://user:pw@proxy.lan:3128/");
    // The host and port are taken from http_proxy, and the user name and password in the URL are
    // dropped.
    Dialog.UseSystemProxy(env);
    EXPECT_TRUE(Dialog.Values().UseProxyServer);
    EXPECT_EQ(Dialog.Values().ProxyAddress, "proxy.lan");
    EXPECT_EQ(Dialog.Values().ProxyPort, "3128");
    EXPECT_TRUE(Dialog.OptionEnabled("ProxyAddress"));

    // With no proxy variable set, the proxy is switched off and the address and port go back to
    // blank and 80.
    Dialog.UseSystemProxy(QProcessEnvironment());
    EXPECT_FALSE(Dialog.Values().UseProxyServer);
    EXPECT_EQ(Dialog.Values().ProxyAddress, "");
    EXPECT_EQ(Dialog.Values().ProxyPort, "80");
    EXPECT_FALSE(Dialog.OptionEnabled("ProxyPort"));
}

TEST_F(OptionsDialog, FolderPickerStartsAtTheFieldOrAnExistingDefault) {
    ASSERT_TRUE(Dialog.Open());
    // The fixture's PATH makes mp3val's folder the default, and the second and third cases expect
    // the picker to start there.
    ASSERT_EQ(State.OptionDefaults().MP3valFolder, Tools.Path());
    const QString gone = Home.File("no such folder");
    // Cleared so that the last check below falls back to the Mp3tag default folder.
    Dialog.Values().Mp3tagPath = "";
    const struct {
        QString TOptionSet::*Field;
        QString Text;
        QString Picked;
        QString ExpectedStart;
        QString ExpectedText;
    } cases[] = {
        {&TOptionSet::MP3valPath, Music.Path(), Home.Path(), Music.Path(), Home.Path()},
        {&TOptionSet::MP3valPath, "", Music.Path(), Tools.Path(), Music.Path()},
        {&TOptionSet::MP3valPath, "", "", Tools.Path(), ""},
        {&TOptionSet::MusicLibraryHomePath, gone, "", gone, gone},
    };
    // The cases cover these rules: a filled field is where the picker starts; an empty field
    // starts at the tool's default folder; an empty pick (the dialog cancelled) leaves the field
    // as it was; and a path that does not exist in the field is still where the picker starts.
    for (const auto& c : cases) {
        Dialog.Values().*c.Field = c.Text;
        // Exactly one picker answer is queued for each BrowseFolder call.
        Ui.PickerResults.enqueue({c.Picked});
        Ui.PickerStartFolders.clear();
        Dialog.BrowseFolder(c.Field, "Folder");
        EXPECT_EQ(Ui.PickerStartFolders, QStringList{c.ExpectedStart}) << c.Text.toStdString();
        EXPECT_EQ(Dialog.Values().*c.Field, c.ExpectedText) << c.Text.toStdString();
    }
    // A default folder that does not exist is not where the picker starts.
    if (!QFileInfo(State.OptionDefaults().Mp3tagFolder).isDir()) {
        // When the Mp3tag default folder is missing on this machine, the picker is expected to
        // start from an empty path.
        Ui.PickerStartFolders.clear();
        Dialog.BrowseFolder(&TOptionSet::Mp3tagPath, "Folder");
        EXPECT_EQ(Ui.PickerStartFolders, QStringList{""});
    }
}

TEST_F(OptionsDialog, EnablingRulesFollowTheirCheckBoxes) {
    ASSERT_TRUE(Dialog.Open());
    TOptionSet& v = Dialog.Values();
    // Both states are checked for each of the four dependent fields. The MP3Gain volume is enabled
    // only while the MP3Gain user interface is off.
    for (bool on : {true, false}) {
        v.LimitSearchDepth = on;
        v.UseProxyServer = on;
        v.UseMP3GainUserInterface = on;
        EXPECT_EQ(Dialog.OptionEnabled("MaxSearchDepth"), on);
        EXPECT_EQ(Dialog.OptionEnabled("ProxyAddress"), on);
        EXPECT_EQ(Dialog.OptionEnabled("ProxyPort"), on);
        EXPECT_EQ(Dialog.OptionEnabled("MP3GainDefaultVolume"), !on);
        // Every other described option must stay enabled whatever these check boxes say.
        for (const TOptionDescriptor& d : OptionDescriptors()) {
            const QString name = QString::fromLatin1(d.Name);
            if (name != "MaxSearchDepth" && name != "ProxyAddress" && name != "ProxyPort" &&
                name != "MP3GainDefaultVolume") {
                EXPECT_TRUE(Dialog.OptionEnabled(name)) << d.Name;
            }
        }
    }
}

TEST_F(OptionsDialog, NoOptionsWhileABrowseRuns) {
    Song("a.mp3");
    bool opened = true;
    // The browse pumps pending events while it runs, so Open is attempted in the middle of the
    // browse. The && keeps the result false once any attempt has been refused.
    Ui.OnPendingEvents = [&] { opened = opened && Dialog.Open(); };
    State.BrowseMP3Folder(Music.Path());
    EXPECT_FALSE(opened);
    // Once the browse has finished, the dialog opens again.
    EXPECT_TRUE(Dialog.Open());
}

} // namespace
