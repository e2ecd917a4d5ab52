/*
 * Tests the persistence of options. SaveOptionsToRegistry and LoadOptionsFromRegistry move a
 * TOptionSet through a TSettingsStore backed by a JSON file, and ReadGenreFileLines reads the
 * genre definitions. ActivateOptions pushes option values into components through the callbacks of
 * a TOptionTargets. The round-trip and table tests walk OptionDescriptors, where each entry
 * carries a name, a minimum and maximum, and a pointer to a TOptionSet member held in a variant
 * that std::visit applies. That way every option is covered without being named.
 */
#include "settings/OptionPersistence.h"
#include "settings/SettingsPrinters.h"
#include "settings/StoreNames.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Platform defaults handed to the loader. The system proxy settings become the proxy option
// defaults (see FirstRunWithAnEmptyStoreGivesTheDefaults).
TOptionDefaults Platform() {
    TOptionDefaults d;
    d.MusicFolder = "/home/u/Music";
    d.MP3valFolder = "/usr/bin";
    d.MP3GainFolder = "/usr/local/bin";
    d.Mp3tagFolder = "/home/u/.wine/drive_c/Program Files/Mp3tag";
    d.SystemUsesProxy = true;
    d.SystemProxyHost = "proxy.lan";
    d.SystemProxyPort = "3128";
    return d;
}

// An option set in which every value differs from its default.
TOptionSet EveryValueChanged() {
    // Flips every bool and moves every int to the opposite end of its range (the minimum becomes
    // the maximum, anything else becomes the minimum). Every string gets a distinct value with a
    // non-ASCII letter.
    TOptionSet o = TOptionSet::Defaults(Platform());
    for (const TOptionDescriptor& d : OptionDescriptors()) {
        const QString name = QString::fromLatin1(d.Name);
        std::visit(
            [&](auto member) {
                auto& value = o.*member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    value = !value;
                else if constexpr (std::is_same_v<T, int>)
                    value = value == d.Minimum ? d.Maximum : d.Minimum;
                else
                    value = QStringLiteral("/changed/") + name + QStringLiteral(" \u00e9");
            },
            d.Member);
    }
    // The loop gave ProxyPort a non-numeric string, and this replaces it with digits.
    o.ProxyPort = "8080";
    // The check lists include an empty item, a backslash and mixed case, to exercise how lists are
    // stored.
    o.Genres = {{"", false}, {"AC\\DC Rock", true}, {"blues", false}, {"Rock", true}};
    o.Suffixes = {{"(Demo)", false}, {"(Live)", true}};
    o.UpdateDataFiles = {{"Artists", false}, {"Genres", true}};
    return o;
}

TEST(OptionPersistence, EveryOptionSurvivesSaveAndLoad) {
    TempDir dir;
    TSettingsStore store(dir.File("settings.json"));
    const TOptionSet saved = EveryValueChanged();
    for (const TOptionDescriptor& d : OptionDescriptors())
        std::visit(
            [&](auto member) {
                // Every value must truly differ from its default, so a value lost in storage
                // cannot pass by falling back to the default.
                EXPECT_NE(saved.*member, TOptionSet::Defaults(Platform()).*member) << d.Name;
            },
            d.Member);
    ASSERT_TRUE(SaveOptionsToRegistry(store, saved));

    TSettingsStore fresh(dir.File("settings.json"));
    // Different genre lines and update-file names are passed in, so the loaded lists must come
    // from the store and not from these arguments.
    const TOptionSet loaded = LoadOptionsFromRegistry(fresh, Platform(), {"Other"}, {"Other"});
    for (const TOptionDescriptor& d : OptionDescriptors())
        std::visit([&](auto member) { EXPECT_EQ(loaded.*member, saved.*member) << d.Name; },
                   d.Member);
    EXPECT_EQ(loaded.Genres, saved.Genres);
    EXPECT_EQ(loaded.Suffixes, saved.Suffixes);
    EXPECT_EQ(loaded.UpdateDataFiles, saved.UpdateDataFiles);
    EXPECT_EQ(loaded, saved);
}

TEST(OptionPersistence, SavingWritesEachValueInItsKind) {
    TempDir dir;
    TSettingsStore store(dir.File("settings.json"));
    TOptionSet o = TOptionSet::Defaults(Platform());
    o.ProxyPort = "8080";
    ASSERT_TRUE(SaveOptionsToRegistry(store, o));
    const auto kind = [&](const char* name) {
        return store.GetValueDefault(OptionValuePath(name), {}).typeId();
    };
    // Bools are stored as integers (Recursive as 1) and strings as strings. ProxyPort stays a
    // string even though it holds digits.
    EXPECT_EQ(kind("Recursive"), QMetaType::Int);
    EXPECT_EQ(kind("MP3NameComputing"), QMetaType::Int);
    EXPECT_EQ(kind("MusicLibraryHomePath"), QMetaType::QString);
    EXPECT_EQ(kind("ProxyPort"), QMetaType::QString);
    EXPECT_EQ(store.GetValueDefault("Options\\ProxyPort", {}).toString(), "8080");
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", {}), QVariant(1));
    EXPECT_TRUE(store.KeyExists("Update Data Files"));
}

TEST(OptionPersistence, FirstRunWithAnEmptyStoreGivesTheDefaults) {
    TempDir dir;
    TSettingsStore store(dir.File("settings.json"));
    // Genre file lines are taken verbatim, comments and second columns included.
    const QStringList genreLines = {"# Genres", "rock", "Blues\tx", "", "Acid Jazz"};
    // Loading from an empty store builds the genre list from the given lines exactly as they
    // stand, every one checked.
    const TOptionSet o = LoadOptionsFromRegistry(store, Platform(), genreLines, {"b", "A"});

    TOptionSet expected = TOptionSet::Defaults(Platform());
    expected.Genres = {
        {"", true}, {"# Genres", true}, {"Acid Jazz", true}, {"Blues\tx", true}, {"rock", true}};
    expected.UpdateDataFiles = {{"A", true}, {"b", true}};
    EXPECT_EQ(o, expected);
    EXPECT_TRUE(o.ExportPlaylistUsingExtendedM3UFormat);
    EXPECT_TRUE(o.Recursive);
    EXPECT_EQ(o.MP3NameComputing, 3);
    EXPECT_EQ(o.RecentlyUsedFileList, 5);
    EXPECT_EQ(o.MP3GainDefaultVolume, 89);
    EXPECT_TRUE(o.UseProxyServer);
    EXPECT_EQ(o.ProxyAddress, "proxy.lan");
    EXPECT_EQ(o.ProxyPort, "3128");
    EXPECT_EQ(o.Suffixes, TOptionSet::DefaultSuffixes());
    EXPECT_FALSE(QFileInfo::exists(dir.File("settings.json"))); // loading writes nothing
}

struct StoredCase {
    const char* Name;
    const char* Path;
    TStoreValue Stored;
    const char* Option;
    QVariant Expected; // bool, int or QString, as the option holds it
};
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.Name;
}

class LoadingStoredValues : public testing::TestWithParam<StoredCase> {};

// Writes one raw value, loads, then compares only the option whose descriptor name matches Option
// exactly.
TEST_P(LoadingStoredValues, ValueOfTheWrongKindOrRangeGivesTheDefault) {
    const StoredCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(dir.File("settings.json"));
    ASSERT_TRUE(store.SetStoreValue(c.Path, c.Stored));
    const TOptionSet o = LoadOptionsFromRegistry(store, Platform(), {}, {});
    for (const TOptionDescriptor& d : OptionDescriptors())
        if (qstrcmp(d.Name, c.Option) == 0)
            std::visit([&](auto member) { EXPECT_EQ(QVariant(o.*member), c.Expected); }, d.Member);
}

// Traced cases: MaxSearchDepth accepts 128, but 129 falls back to the default of 8. For booleans,
// the string "0" gives false and the non-numeric "no" gives true. An integer port 3129 loads as
// the string "3129". A value stored outside the Options key is ignored. A key written as
// "MP3tagPath" still fills Mp3tagPath.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadingStoredValues,
    testing::Values(
        StoredCase{"NameIgnoresCase", "Options\\MP3tagPath", QString("/opt/tag"), "Mp3tagPath",
                   QString("/opt/tag")},
        StoredCase{"PortString", "Options\\ProxyPort", QString("8080"), "ProxyPort",
                   QString("8080")},
        StoredCase{"PortInteger", "Options\\ProxyPort", qint32(3129), "ProxyPort", QString("3129")},
        StoredCase{"BooleanZero", "Options\\Recursive", qint32(0), "Recursive", false},
        StoredCase{"BooleanNonZero", "Options\\PreserveFileDateTime", qint32(7),
                   "PreserveFileDateTime", true},
        StoredCase{"BooleanDigitString", "Options\\Recursive", QString("0"), "Recursive", false},
        StoredCase{"BooleanText", "Options\\Recursive", QString("no"), "Recursive", true},
        StoredCase{"IntegerInRange", "Options\\MaxSearchDepth", qint32(128), "MaxSearchDepth", 128},
        StoredCase{"IntegerAboveRange", "Options\\MaxSearchDepth", qint32(129), "MaxSearchDepth",
                   8},
        StoredCase{"IntegerBelowRange", "Options\\MP3NameComputing", qint32(-1), "MP3NameComputing",
                   3},
        StoredCase{"IntegerString", "Options\\MP3NameComputing", QString("1"), "MP3NameComputing",
                   1},
        StoredCase{"IntegerNotANumber", "Options\\RecentlyUsedFileList", QString("many"),
                   "RecentlyUsedFileList", 5},
        StoredCase{"OutsideOptionsKey", "Recursive", qint32(0), "Recursive", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A stored list wins even when it is empty. Here Suffixes loads empty instead of taking
// DefaultSuffixes. The stored genres come back sorted ignoring case, Jazz before pop.
TEST(OptionPersistence, StoredCheckListsWinOverTheirDefaults) {
    TempDir dir;
    TSettingsStore store(dir.File("settings.json"));
    store.SetCheckListBox("Genres", {{"pop", false}, {"Jazz", true}});
    store.SetValue("Suffixes\\Keep", 1); // the key exists...
    store.DeleteValue("Suffixes\\Keep"); // ...but holds no value
    const TOptionSet o = LoadOptionsFromRegistry(store, Platform(), {"Rock"}, {"Genres"});
    EXPECT_EQ(o.Genres, (TCheckList{{"Jazz", true}, {"pop", false}}));
    EXPECT_TRUE(o.Suffixes.isEmpty());
    // With no stored update-file list, the list comes from the given names, all checked.
    EXPECT_EQ(o.UpdateDataFiles, (TCheckList{{"Genres", true}}));
}

TEST(OptionPersistence, GenreFileLinesAreReadWholeWithoutCommentsOrEmptyLines) {
    TempDir dir;
    // The sample starts with a UTF-8 mark, ends lines in CR LF and has no break after the last
    // line.
    dir.Write("MP3Genres.def",
              "\xEF\xBB\xBF# header\r\nBlues\r\n#\r\nCaf\xC3\xA9 Rock\tx\r\n\r\n  # kept\r\nPop");
    // Lines starting with "#" are dropped, and so are empty lines. A line with leading spaces
    // before "#" is kept, as is the text after a tab.
    EXPECT_EQ(ReadGenreFileLines(dir.Path()),
              (QStringList{"Blues", "Caf\u00e9 Rock\tx", "  # kept", "Pop"}));
    dir.Write("Latin/MP3Genres.def", "Caf\xE9\n");
    // Bytes that are not valid UTF-8 are still read, and 0xE9 comes back as é.
    EXPECT_EQ(ReadGenreFileLines(dir.File("Latin")), QStringList{"Caf\u00e9"});
    EXPECT_TRUE(ReadGenreFileLines(dir.File("missing")).isEmpty());
}

// When the stored genre list holds a line starting with "#", those lines and the empty items are
// removed on loading. Without such a line, an empty item is kept, as is text that only has a "#"
// after leading spaces.
TEST(OptionPersistence, AStoredGenreListHoldingTheFileCommentsIsCleaned) {
    const struct {
        TCheckList Stored;
        TCheckList Loaded;
    } cases[] = {
        // as an earlier version stored it on first start
        {{{"# MP3Genres.def - the genres", true}, {"", true}, {"#", true}, {"Rock", false}},
         {{"Rock", false}}},
        // an empty item typed on purpose into a list without comments stays
        {{{"", true}, {"Rock", true}}, {{"", true}, {"Rock", true}}},
        {{{" # not a comment", true}}, {{" # not a comment", true}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TSettingsStore store(dir.File("settings.json"));
        store.SetCheckListBox("Genres", c.Stored);
        EXPECT_EQ(LoadOptionsFromRegistry(store, Platform(), {"Jazz"}, {}).Genres, c.Loaded);
    }
}

// ---- Applying ---------------------------------------------------------------------------------

struct Recorder {
    QStringList Calls;
    QList<int> Widths{1, 2, 3};
    TOptionTargets Targets() {
        TOptionTargets t;
        t.SetFileSearchRecursive = [this](bool b) {
            Calls << QStringLiteral("recursive %1").arg(b);
        };
        t.MainListColumnWidths = [this] { return Widths; };
        t.SetMainListColumnWidths = [this](const QList<int>& w) {
            Widths = w;
            Calls << QStringLiteral("widths");
        };
        t.SetMP3valFolder = [this](const QString& f) { Calls << "mp3val " + f; };
        t.SetMP3GainFolder = [this](const QString& f) { Calls << "mp3gain " + f; };
        t.SetMP3GainDefaultVolumeEnabled = [this](bool b) {
            Calls << QStringLiteral("volume %1").arg(b);
        };
        t.SetMp3tagFolder = [this](const QString& f) { Calls << "mp3tag " + f; };
        t.SetUpdateCheckerProxy = [this](const QString& a, const QString& p) {
            Calls << "proxy " + a + ":" + p;
        };
        return t;
    }
};

TEST(ActivateOptions, PushesValuesIntoTheComponentsInOrder) {
    TempDir dir;
    TSettingsStore store(dir.File("settings.json"));
    TOptionSet o;
    o.Recursive = false;
    o.MP3valPath = "/v";
    o.MP3GainPath = "/g";
    o.Mp3tagPath = "/t";
    o.UseMP3GainUserInterface = true;
    o.UseProxyServer = true;
    o.ProxyAddress = "p";
    o.ProxyPort = "3128";
    Recorder r;
    ActivateOptions(o, store, r.Targets());
    // The volume call receives the inverse of UseMP3GainUserInterface, so true gives "volume 0".
    EXPECT_EQ(r.Calls, (QStringList{"recursive 0", "mp3val /v", "mp3gain /g", "volume 0",
                                    "mp3tag /t", "proxy p:3128"}));

    o.UseProxyServer = false;
    o.UseMP3GainUserInterface = false;
    r.Calls.clear();
    ActivateOptions(o, store, r.Targets());
    EXPECT_TRUE(r.Calls.contains("volume 1"));
    // With the proxy off, the update checker gets an empty address and port 80 instead of the
    // option values.
    EXPECT_TRUE(r.Calls.contains("proxy :80"));
}

TEST(ActivateOptions, ColumnWidthsAreRestoredOrForgotten) {
    TempDir dir;
    TSettingsStore store(dir.File("settings.json"));
    store.SetValue(StoreNames::MainWindowListViewInfo, QStringLiteral("10, 20"));
    TOptionSet o;
    o.RememberColumnsSize = true;
    Recorder r;
    ActivateOptions(o, store, r.Targets());
    // Stored widths "10, 20" replace only the first two columns, and the third keeps 3.
    EXPECT_EQ(r.Widths, (QList<int>{10, 20, 3}));

    // Switched off, the stored widths are deleted, so switching on again finds none.
    o.RememberColumnsSize = false;
    // Empty targets are passed here. This call only has to delete the stored widths.
    ActivateOptions(o, store, {});
    EXPECT_FALSE(store.KeyExists(StoreNames::ListViewInfoKey));
    o.RememberColumnsSize = true;
    Recorder again;
    ActivateOptions(o, store, again.Targets());
    EXPECT_EQ(again.Widths, (QList<int>{1, 2, 3}));
    // With nothing stored, the column widths are left alone and the setter is never called.
    EXPECT_FALSE(again.Calls.contains("widths"));
}

} // namespace
