/*
 * Tests the store as a tree of keys and values kept in a JSON file inside a fresh temporary
 * folder. It covers how backslash paths name keys and values, how values keep their kind, how
 * deletion works, and what happens when the file is missing, damaged, too large or cannot be
 * written. Paths ignore case and empty pieces, and each name keeps the spelling it was first
 * created with. A damaged file is moved to a numbered .bad copy with a single warning, and the
 * store then starts empty. Instances sharing one file see each other's writes at once, and a batch
 * writes the file only when committed.
 */
#include "settings/SettingsStore.h"
#include "testsupport/ScriptedUiPort.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The nested folders must be created by the store on its first write. They also give the
// FolderIsAFile case a path piece to block.
QString StoreFile(const TempDir& dir) {
    return dir.File(QStringLiteral("Tessaly/Varnholm/settings.json"));
}

// ---- Paths -------------------------------------------------------------------------------

struct PathCase {
    const char* Name;
    const char* Written;
    const char* Read;
    // Whether a read at Read reaches the value written at Written; when false, the read must
    // answer the default -1.
    bool Found;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.Name;
}

class StorePaths : public testing::TestWithParam<PathCase> {};

TEST_P(StorePaths, ValuePathNamesTheValueItShould) {
    const PathCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    ASSERT_TRUE(store.SetValue(QString::fromUtf8(c.Written), 7));
    // The default -1 differs from the written 7, so a miss cannot pass as a hit.
    const QVariant read = store.GetValueDefault(QString::fromUtf8(c.Read), -1);
    EXPECT_EQ(read.toInt(), c.Found ? 7 : -1);
}

// Leading, trailing and doubled backslashes are dropped, and key and value names compare without
// case. Otherwise the path must match piece for piece: a value cannot be used as a key, the same
// value name at another key misses, and a prefix does not match.
INSTANTIATE_TEST_SUITE_P(
    Table, StorePaths,
    testing::Values(
        PathCase{"Plain", "Options\\Recursive", "Options\\Recursive", true},
        PathCase{"EmptyPiecesDropped", "\\Options\\\\Recursive\\", "Options\\Recursive", true},
        PathCase{"KeyAndValueIgnoreCase", "Options\\Recursive", "OPTIONS\\recursive", true},
        PathCase{"Mp3tagSpelling", "Options\\MP3tagPath", "Options\\Mp3tagPath", true},
        PathCase{"RootValue", "DefFilesPath", "\\DefFilesPath", true},
        PathCase{"OtherKey", "Options\\Recursive", "Recursive", false},
        PathCase{"ValueIsNotAKey", "Options\\Recursive", "Options\\Recursive\\X", false},
        PathCase{"NoPrefixMatch", "Options\\Recursive", "Options\\Recursiv", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StorePaths, WritingCreatesEveryMissingParentKeyBelowTheRoot) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    EXPECT_FALSE(store.KeyExists("A"));
    ASSERT_TRUE(store.SetValue("A\\B\\C", QStringLiteral("x")));
    EXPECT_TRUE(store.KeyExists("A"));
    EXPECT_TRUE(store.KeyExists("a\\b"));
    EXPECT_TRUE(store.KeyExists("\\A\\\\B\\"));
    EXPECT_FALSE(store.KeyExists("A\\B\\C")); // C is a value

    // The tree lives below Software\Tessaly\Varnholm of the per-user store.
    TSettingsStore top(StoreFile(dir));
    // With the root set to Software, the rest of the default root becomes part of the path. This
    // shows that SetKey replaces the whole root.
    top.SetKey("Software");
    EXPECT_EQ(top.GetValueDefault("Tessaly\\Varnholm\\A\\B\\C", {}).toString(), "x");
}

// The second write, in other case, updates the same value. The file keeps the first spelling of
// both key and value, while a read in any case sees the new data.
TEST(StorePaths, ANameKeepsTheSpellingItWasCreatedWith) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    store.SetValue("Options\\MP3tagPath", QStringLiteral("/a"));
    store.SetValue("OPTIONS\\Mp3tagPath", QStringLiteral("/b"));
    // The raw file bytes are read, so the check sees the spelling the file stores, not the lookup
    // result.
    const QByteArray file = dir.Read("Tessaly/Varnholm/settings.json");
    EXPECT_TRUE(file.contains("\"MP3tagPath\"")) << file.constData();
    EXPECT_FALSE(file.contains("Mp3tagPath"));
    EXPECT_FALSE(file.contains("OPTIONS"));
    EXPECT_EQ(store.GetValueDefault("Options\\mp3tagpath", {}).toString(), "/b");
}

struct RootCase {
    const char* Name;
    const char* Key;
    // Whether the root reduces to the default tree. A root with no pieces left disables every read
    // and write of that instance.
    bool Enabled;
};
void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.Name;
}

class StoreRoot : public testing::TestWithParam<RootCase> {};

TEST_P(StoreRoot, RootKeyIsNormalisedOrDisablesTheStore) {
    const RootCase& c = GetParam();
    TempDir dir;
    // The reference instance uses the default root, so it shows what the instance under test
    // actually wrote.
    TSettingsStore reference(StoreFile(dir));
    ASSERT_TRUE(reference.SetValue("Options\\Recursive", true));

    TSettingsStore store(StoreFile(dir));
    store.SetKey(QString::fromUtf8(c.Key));
    // The expected value is 1, not true, because booleans come back as integers (see StoreKinds).
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", 5).toInt(), c.Enabled ? 1 : 5);
    EXPECT_EQ(store.KeyExists("Options"), c.Enabled);
    EXPECT_EQ(store.SetValue("Options\\Other", 3), c.Enabled);
    EXPECT_EQ(reference.GetValueDefault("Options\\Other", 0).toInt(), c.Enabled ? 3 : 0);
    EXPECT_EQ(store.SetCheckListBox("Genres", {{"Rock", true}}), c.Enabled);
    EXPECT_EQ(reference.KeyExists("Genres"), c.Enabled);
}

// A root is normalised like any path, so stray backslashes and case do not matter. An empty or
// backslash-only root disables the store: reads give defaults, KeyExists is false, and writes
// answer false and store nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreRoot,
    testing::Values(RootCase{"Default", "Software\\Tessaly\\Varnholm", true},
                    RootCase{"TrailingBackslash", "Software\\Tessaly\\Varnholm\\", true},
                    RootCase{"LeadingBackslash", "\\Software\\Tessaly\\Varnholm", true},
                    RootCase{"OtherCase", "software\\TESSALY\\varnholm", true},
                    RootCase{"Empty", "", false}, RootCase{"Backslash", "\\", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Kinds -------------------------------------------------------------------------------

struct KindCase {
    const char* Name;
    // Writes a value at the given path and reports success, so each row can exercise a different
    // SetValue overload.
    std::function<bool(TSettingsStore&, const QString&)> Write;
    QVariant Expected; // what GetValueDefault answers, kind included
};
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.Name;
}

class StoreKinds : public testing::TestWithParam<KindCase> {};

TEST_P(StoreKinds, ValueComesBackInTheKindItWasStored) {
    const KindCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    ASSERT_TRUE(c.Write(store, "Kinds\\V"));
    // The default is a string, so a missing value would fail the typeId check even where it might
    // compare equal.
    const QVariant read = store.GetValueDefault("Kinds\\V", QStringLiteral("default"));
    EXPECT_EQ(read.typeId(), c.Expected.typeId());
    EXPECT_EQ(read, c.Expected);
    // The same through the file, in a fresh instance.
    TSettingsStore other(StoreFile(dir));
    // A second instance parses the file and looks the value up in other case, showing that the
    // kind survives the round trip through the file.
    EXPECT_EQ(other.GetValueDefault("kinds\\v", QStringLiteral("default")), c.Expected);
}

using W = TSettingsStore;
// Booleans come back as the integers 1 and 0, and the full 32-bit integer range is kept. Strings
// stay strings even when they hold digits, and a char pointer is taken as a string. A double or a
// byte array reads back only as its byte size: 1.5 gives 8, three bytes give 3, and empty gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreKinds,
    testing::Values(
        KindCase{"True", [](W& s, const QString& p) { return s.SetValue(p, true); }, QVariant(1)},
        KindCase{"False", [](W& s, const QString& p) { return s.SetValue(p, false); }, QVariant(0)},
        KindCase{"Integer", [](W& s, const QString& p) { return s.SetValue(p, -42); },
                 QVariant(-42)},
        KindCase{"IntegerMin",
                 [](W& s, const QString& p) {
                     return s.SetValue(p, std::numeric_limits<qint32>::min());
                 },
                 QVariant(std::numeric_limits<qint32>::min())},
        KindCase{"IntegerMax",
                 [](W& s, const QString& p) {
                     return s.SetValue(p, std::numeric_limits<qint32>::max());
                 },
                 QVariant(std::numeric_limits<qint32>::max())},
        KindCase{"DigitsStayAString",
                 [](W& s, const QString& p) { return s.SetValue(p, QStringLiteral("8080")); },
                 QVariant(QStringLiteral("8080"))},
        KindCase{"EmptyString", [](W& s, const QString& p) { return s.SetValue(p, QString()); },
                 QVariant(QString())},
        KindCase{"CharPointerIsAString", [](W& s, const QString& p) { return s.SetValue(p, "0"); },
                 QVariant(QStringLiteral("0"))},
        KindCase{"UnicodeString",
                 [](W& s, const QString& p) {
                     return s.SetValue(p, QStringLiteral("Bj\u00f6rk \u221a \"q\" \\ /"));
                 },
                 QVariant(QStringLiteral("Bj\u00f6rk \u221a \"q\" \\ /"))},
        KindCase{"DoubleIsEightBytes", [](W& s, const QString& p) { return s.SetValue(p, 1.5); },
                 QVariant(8)},
        KindCase{
            "BinaryGivesItsSize",
            [](W& s, const QString& p) { return s.SetValue(p, QByteArray("\x00\xff\x10", 3)); },
            QVariant(3)},
        KindCase{"EmptyBinary", [](W& s, const QString& p) { return s.SetValue(p, QByteArray()); },
                 QVariant(0)}),
    [](const auto& info) { return std::string(info.param.Name); });

// Writing a string over an integer replaces the value's kind, not just its content.
TEST(StoreKinds, RewritingAValueChangesItsKind) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    store.SetValue("Options\\ProxyPort", 8080);
    store.SetValue("Options\\ProxyPort", QStringLiteral("8080"));
    EXPECT_EQ(store.GetValueDefault("Options\\ProxyPort", {}).typeId(), QMetaType::QString);
}

// ---- Deleting ----------------------------------------------------------------------------

TEST(StoreDelete, DeleteKeyTakesEverythingBelowAndAnswersWhetherItDeleted) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    store.SetValue("History Lists\\Browse\\Item0", QStringLiteral("/music"));
    store.SetValue("History Lists\\Open\\Count", 0);
    store.SetValue("Keep", 1);
    // A trailing backslash and other case still name the key, and deleting it removes its subkeys
    // and their values too.
    EXPECT_TRUE(store.DeleteKey("history lists\\"));
    EXPECT_FALSE(store.KeyExists("History Lists"));
    EXPECT_FALSE(store.KeyExists("History Lists\\Browse"));
    // A second delete of the same key and a delete of a missing path both answer false.
    EXPECT_FALSE(store.DeleteKey("History Lists"));
    EXPECT_FALSE(store.DeleteKey("Missing\\Deeper"));
    EXPECT_FALSE(store.DeleteKey("")); // never the root itself
    EXPECT_FALSE(store.DeleteKey("\\"));
    EXPECT_EQ(store.GetValueDefault("Keep", 0).toInt(), 1);
    // DeleteValue also matches without case and answers whether a value was there to delete.
    EXPECT_TRUE(store.DeleteValue("KEEP"));
    EXPECT_FALSE(store.DeleteValue("Keep"));
    EXPECT_EQ(store.GetValueDefault("Keep", 0).toInt(), 0);
}

// ---- Failure defaults ---------------------------------------------------------------------

struct FailureCase {
    const char* Name;
    // Sets up the temporary folder before the store is constructed on it.
    std::function<void(const TempDir&)> Prepare;
    // Whether writes should succeed. When they do not, LastError must hold text.
    bool WriteWorks;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.Name;
}

class StoreFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(StoreFailures, ReadsAnswerTheirDefaultsAndNothingStopsTheProgram) {
    const FailureCase& c = GetParam();
    TempDir dir;
    c.Prepare(dir);
    // ScriptedUiPort records every message, so the last check shows that none of these failures
    // reaches the user.
    ScriptedUiPort ui;
    TSettingsStore store(StoreFile(dir), &ui);
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", 9).toInt(), 9);
    EXPECT_EQ(store.GetValueDefault("Options", 9).toInt(), 9); // a key is no value
    EXPECT_FALSE(store.KeyExists("Options\\Deeper"));
    QStringList menu{"keep"};
    store.GetMenu("History Lists\\Browse", menu);
    EXPECT_EQ(menu, QStringList{"keep"});
    TCheckList list{{"Rock", false}};
    store.GetCheckListBox("Genres", list, false);
    EXPECT_EQ(list, (TCheckList{{"Rock", false}}));

    EXPECT_EQ(store.SetValue("Options\\Recursive", 0), c.WriteWorks);
    EXPECT_EQ(store.SetMenu("History Lists\\Browse", {"a"}), c.WriteWorks);
    // LastError holds text after a failed write and is empty when every write worked.
    EXPECT_EQ(store.LastError().isEmpty(), c.WriteWorks);
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", 9).toInt(), c.WriteWorks ? 0 : 9);
    EXPECT_TRUE(ui.Messages.isEmpty());
}

// A missing file or a whitespace-only file reads as empty and stays writable. A folder where the
// file belongs, or a file where its parent folder belongs, makes every write fail.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreFailures,
    testing::Values(
        FailureCase{"NoFileYet", [](const TempDir&) {}, true},
        FailureCase{"EmptyFile",
                    [](const TempDir& d) { d.Write("Tessaly/Varnholm/settings.json", " \n"); },
                    true},
        // The store path is taken by a folder: it cannot be read, and must not be replaced.
        FailureCase{"StoreIsAFolder",
                    [](const TempDir& d) {
                        QDir().mkpath(d.File("Tessaly/Varnholm/settings.json/inside"));
                    },
                    false},
        // The folder the store belongs in cannot be made.
        FailureCase{"FolderIsAFile",
                    [](const TempDir& d) { d.Write("Tessaly/Varnholm", "not a folder"); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The folder occupying the file's path is left in place after both a failed write and a failed
// delete.
TEST(StoreFailures, AStoreThatCannotBeReadIsNotReplaced) {
    TempDir dir;
    QDir().mkpath(dir.File("Tessaly/Varnholm/settings.json/inside"));
    TSettingsStore store(StoreFile(dir));
    EXPECT_FALSE(store.SetValue("A", 1));
    EXPECT_FALSE(store.DeleteKey("A"));
    EXPECT_TRUE(QFileInfo(dir.File("Tessaly/Varnholm/settings.json/inside")).isDir());
}

// ---- Damaged store file --------------------------------------------------------------------

struct DamageCase {
    const char* Name;
    const char* Content;
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.Name;
}

class StoreDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(StoreDamage, DamagedFileIsKeptAsideReportedOnceAndTheStoreStartsEmpty) {
    const DamageCase& c = GetParam();
    TempDir dir;
    const QByteArray damaged(c.Content);
    // Each content is either not JSON or JSON that breaks the expected shape, and each must be
    // treated the same way, as damage.
    dir.Write("Tessaly/Varnholm/settings.json", damaged);
    ScriptedUiPort ui;
    TSettingsStore store(StoreFile(dir), &ui);

    // By the first read, the file has been moved to settings.json.bad and one warning naming that
    // copy has been issued. The read answers the default as if the store were empty.
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", 5).toInt(), 5);
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Kind, ScriptedUiPort::Kind::Warning);
    EXPECT_TRUE(ui.Messages[0].Text.contains("settings.json.bad"))
        << ui.Messages[0].Text.toStdString();
    EXPECT_EQ(dir.Read("Tessaly/Varnholm/settings.json.bad"), damaged);
    EXPECT_FALSE(QFileInfo::exists(StoreFile(dir)));

    // A later write creates a new file, issues no second warning and leaves the kept copy
    // unchanged.
    EXPECT_TRUE(store.SetValue("Options\\Recursive", 0));
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", 5).toInt(), 0);
    EXPECT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(dir.Read("Tessaly/Varnholm/settings.json.bad"), damaged);
}

// Besides broken JSON, the shape is checked. The top must be an object, keys a list of named
// objects whose names hold no backslash, and each value must have exactly one kind. Integers must
// be whole and fit in 32 bits, binary must be valid base64, and no two names at one level may be
// equal when case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreDamage,
    testing::Values(
        DamageCase{"NotJson", "garbage"}, DamageCase{"CutShort", R"({"keys":[{"name":"Soft)"},
        DamageCase{"NotAnObject", "[1, 2]"}, DamageCase{"KeysNotAList", R"({"keys": 5})"},
        DamageCase{"KeyWithoutName", R"({"keys": [{"values": []}]})"},
        DamageCase{"KeyNameWithBackslash", R"({"keys": [{"name": "A\\B"}]})"},
        DamageCase{"FractionalInteger", R"({"values": [{"name": "X", "integer": 1.5}]})"},
        DamageCase{"IntegerBeyond32Bits", R"({"values": [{"name": "X", "integer": 4294967296}]})"},
        DamageCase{"TwoKinds", R"({"values": [{"name": "X", "integer": 1, "string": "1"}]})"},
        DamageCase{"NoKind", R"({"values": [{"name": "X"}]})"},
        DamageCase{"BadBase64", R"({"values": [{"name": "X", "binary": "@@@"}]})"},
        DamageCase{"ValueNamesDifferOnlyInCase",
                   R"({"values": [{"name": "a", "integer": 1}, {"name": "A", "integer": 2}]})"},
        DamageCase{"KeyNamesDifferOnlyInCase",
                   R"({"keys": [{"name": "Options"}, {"name": "OPTIONS"}]})"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StoreDamage, AWriteAlsoKeepsTheDamagedFileAndNumbersTheCopies) {
    TempDir dir;
    dir.Write("Tessaly/Varnholm/settings.json.bad", "first");
    dir.Write("Tessaly/Varnholm/settings.json.bad.1", "second");
    dir.Write("Tessaly/Varnholm/settings.json", "third");
    ScriptedUiPort ui;
    TSettingsStore store(StoreFile(dir), &ui);
    EXPECT_TRUE(store.SetValue("A", 1));
    EXPECT_EQ(dir.Read("Tessaly/Varnholm/settings.json.bad"), "first");
    EXPECT_EQ(dir.Read("Tessaly/Varnholm/settings.json.bad.1"), "second");
    EXPECT_EQ(dir.Read("Tessaly/Varnholm/settings.json.bad.2"), "third");
    ASSERT_EQ(ui.Texts(ScriptedUiPort::Kind::Warning).size(), 1);
    EXPECT_TRUE(ui.Texts(ScriptedUiPort::Kind::Warning)[0].contains("settings.json.bad.2"));
    // A fresh instance confirms the write reached the new file.
    EXPECT_EQ(TSettingsStore(StoreFile(dir)).GetValueDefault("A", 0).toInt(), 1);
}

// A file far larger than settings ever grow is set aside without being read: every read of a
// setting reads the whole file. A sparse file stands in for it, costing no disk.
TEST(StoreDamage, AFileFarTooLargeIsKeptAsideUnread) {
    TempDir dir;
    // 300 MiB, well past the 16 MiB limit that the warning names.
    constexpr qint64 Size = 300LL * 1024 * 1024;
    QDir().mkpath(dir.File("Tessaly/Varnholm"));
    {
        QFile file(StoreFile(dir));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(Size));
    }
    ScriptedUiPort ui;
    TSettingsStore store(StoreFile(dir), &ui);
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", 5).toInt(), 5);
    const QStringList warnings = ui.Texts(ScriptedUiPort::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // The reason is the size: its bytes were never parsed.
    EXPECT_TRUE(warnings[0].contains("larger than 16 MiB")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("settings.json.bad")) << warnings[0].toStdString();
    // The copy keeps the full size, so the oversized file was kept whole rather than truncated or
    // rewritten.
    EXPECT_EQ(QFileInfo(StoreFile(dir) + ".bad").size(), Size);
    EXPECT_FALSE(QFileInfo::exists(StoreFile(dir)));
    EXPECT_TRUE(store.SetValue("Options\\Recursive", 0));
    EXPECT_EQ(store.GetValueDefault("Options\\Recursive", 5).toInt(), 0);
    EXPECT_EQ(ui.Messages.size(), 1);
}

// ---- Instances -------------------------------------------------------------------------------

TEST(StoreInstances, EachInstanceSeesTheOthersWritesAtOnce) {
    TempDir dir;
    TSettingsStore a(StoreFile(dir));
    TSettingsStore b(StoreFile(dir));
    ASSERT_TRUE(a.SetValue("Options\\Recursive", false));
    ASSERT_TRUE(b.SetValue("Options\\MaxSearchDepth", 3));
    EXPECT_EQ(a.GetValueDefault("Options\\MaxSearchDepth", 0).toInt(), 3);
    // b's earlier write did not erase a's Recursive: writes to different values merge in the file
    // rather than one instance's tree replacing the other's.
    EXPECT_EQ(b.GetValueDefault("Options\\Recursive", 9).toInt(), 0);
    ASSERT_TRUE(a.SetValue("Options\\MaxSearchDepth", 4)); // the last writer of a value wins
    EXPECT_EQ(b.GetValueDefault("Options\\MaxSearchDepth", 0).toInt(), 4);
    EXPECT_EQ(b.GetValueDefault("Options\\Recursive", 9).toInt(), 0);
}

TEST(StoreInstances, ABatchWritesOnceWhenItEnds) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    {
        // While the batch is open, writes stay with this instance, and the file does not exist
        // until Commit.
        TSettingsStore::TBatch batch(store);
        store.SetValue("A", 1);
        store.SetValue("B", QStringLiteral("b"));
        EXPECT_EQ(store.GetValueDefault("A", 0).toInt(), 1); // the batch reads its own writes
        EXPECT_FALSE(QFileInfo::exists(StoreFile(dir)));
        EXPECT_TRUE(batch.Commit());
    }
    // A fresh instance sees both values, so the single write at Commit carried every change made
    // in the batch.
    TSettingsStore other(StoreFile(dir));
    EXPECT_EQ(other.GetValueDefault("A", 0).toInt(), 1);
    EXPECT_EQ(other.GetValueDefault("B", {}).toString(), "b");
}

TEST(StoreInstances, AReadOnlyBatchSeesOneStateAndRefusesWrites) {
    TempDir dir;
    TSettingsStore a(StoreFile(dir));
    TSettingsStore b(StoreFile(dir));
    ASSERT_TRUE(a.SetValue("A", 1));
    {
        // A read-only batch holds one view of the file for its whole lifetime. Writes through a
        // are refused, and Commit answers false.
        TSettingsStore::TBatch snapshot(a, TSettingsStore::TBatch::Mode::ReadOnly);
        EXPECT_TRUE(b.SetValue("A", 2)); // takes no lock, so the other instance goes on
        // b's change to 2 stays hidden from a while the snapshot lasts.
        EXPECT_EQ(a.GetValueDefault("A", 0).toInt(), 1);
        EXPECT_FALSE(a.SetValue("B", 1));
        EXPECT_FALSE(snapshot.Commit());
    }
    // After the batch ends, a reads the file again and sees b's write, and the refused write of B
    // left nothing behind.
    EXPECT_EQ(a.GetValueDefault("A", 0).toInt(), 2);
    EXPECT_EQ(a.GetValueDefault("B", 0).toInt(), 0);
}

// With the parent path taken by a file, the write inside the batch already answers false. Commit
// reports the failure too, and LastError is set.
TEST(StoreInstances, ABatchThatCannotStoreAnswersFalse) {
    TempDir dir;
    dir.Write("Tessaly/Varnholm", "not a folder");
    TSettingsStore store(StoreFile(dir));
    TSettingsStore::TBatch batch(store);
    EXPECT_FALSE(store.SetValue("A", 1));
    EXPECT_FALSE(batch.Commit());
    EXPECT_FALSE(store.LastError().isEmpty());
}

} // namespace
