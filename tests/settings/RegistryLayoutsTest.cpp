/*
 * Tests how the store saves window placements, column widths, check lists and recent-entry menus
 * as values under a key, and how it reads them back. Each test starts from a fresh store file in a
 * temporary folder. The parameter tables pair stored content with what a reader should produce
 * from a known starting value. They show which malformed inputs leave the caller's data untouched
 * and which are partly applied. Placement text is read as height, left, top, width and state,
 * separated by comma and space. Check lists are kept as one integer value per item, and menus as a
 * Count value plus numbered items.
 */
#include "settings/SettingsPrinters.h"
#include "settings/SettingsStore.h"
#include "testsupport/TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Every test builds its store on this file inside its own TempDir, so no case sees another case's
// values.
QString StoreFile(const TempDir& dir) {
    return dir.File(QStringLiteral("settings.json"));
}

// ---- Window placement ------------------------------------------------------------------------

struct PlacementCase {
    const char* Name;
    std::optional<TStoreValue> Stored; // at "FormInfo\Main Window"; nullopt: nothing stored
    // When true and nothing usable is stored (missing or an empty string), GetFormInfo centres the
    // form on the screen. Malformed text never centres; it leaves the starting placement as it
    // was.
    bool CenterDefault;
    TFormPlacement Expected; // starting from Start below on a 1920x1080 screen
};
// gtest calls this to name a failing parameter by its Name instead of printing its raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.Name;
}

// Each number here differs from the stored 621, 266, 123, 957, so the assertions can tell a
// restored field from a kept one.
const TFormPlacement Start{600, 10, 20, 800, TFormState::Maximized};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, RestoreFollowsTheStoredText) {
    const PlacementCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    if (c.Stored) {
        ASSERT_TRUE(store.SetStoreValue("FormInfo\\Main Window", *c.Stored));
    }
    // Starting from Start rather than a zeroed placement shows which fields the reader leaves
    // alone.
    TFormPlacement form = Start;
    // The QSize is the screen size, and it is used only for centring.
    store.GetFormInfo("FormInfo\\Main Window", form, c.CenterDefault, QSize(1920, 1080));
    EXPECT_EQ(form.Height, c.Expected.Height);
    EXPECT_EQ(form.Left, c.Expected.Left);
    EXPECT_EQ(form.Top, c.Expected.Top);
    EXPECT_EQ(form.Width, c.Expected.Width);
    EXPECT_EQ(form.State, c.Expected.State);
}

// Centring keeps height, width and state and moves only left and top: left is (1920 - 800) / 2 =
// 560 and top is (1080 - 600) / 2 = 240.
const TFormPlacement Centred{600, 560, 240, 800, TFormState::Maximized};
// An empty or unknown state piece keeps the form's state, while the four numbers still apply.
// Other malformed text is ignored entirely: the wrong number of pieces, a non-number, commas
// without a space, or a non-string value.
INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    testing::Values(PlacementCase{"Normal",
                                  QStringLiteral("621, 266, 123, 957, wsNormal"),
                                  true,
                                  {621, 266, 123, 957, TFormState::Normal}},
                    PlacementCase{"Maximized",
                                  QStringLiteral("621, -8, 123, 957, wsMaximized"),
                                  false,
                                  {621, -8, 123, 957, TFormState::Maximized}},
                    PlacementCase{"EmptyStateKeepsState",
                                  QStringLiteral("621, 266, 123, 957, "),
                                  true,
                                  {621, 266, 123, 957, TFormState::Maximized}},
                    PlacementCase{"UnknownStateKeepsState",
                                  QStringLiteral("621, 266, 123, 957, wsHidden"),
                                  true,
                                  {621, 266, 123, 957, TFormState::Maximized}},
                    PlacementCase{"ThreePiecesIgnored", QStringLiteral("621, 266, 123"), true,
                                  Start},
                    PlacementCase{"SixPiecesIgnored",
                                  QStringLiteral("621, 266, 123, 957, wsNormal, x"), true, Start},
                    PlacementCase{"NotANumberIgnored", QStringLiteral("621, 266, x, 957, wsNormal"),
                                  true, Start},
                    PlacementCase{"CommaWithoutSpaceIgnored",
                                  QStringLiteral("621,266,123,957,wsNormal"), true, Start},
                    PlacementCase{"OtherKindIgnored", TStoreValue(qint32(621)), true, Start},
                    PlacementCase{"MissingCentred", std::nullopt, true, Centred},
                    PlacementCase{"EmptyCentred", QString(), true, Centred},
                    PlacementCase{"MissingNotCentred", std::nullopt, false, Start}),
    [](const auto& info) { return std::string(info.param.Name); });

// A window larger than the screen gives odd negative differences, and these truncate towards zero,
// so the results are -39 and -60 rather than -40 and -61.
TEST(Placement, CentringRoundsTowardsZeroForAWindowLargerThanTheScreen) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    TFormPlacement form{1201, 0, 0, 1999, TFormState::Normal};
    store.GetFormInfo("FormInfo\\Main Window", form, true, QSize(1920, 1080));
    EXPECT_EQ(form.Left, -39); // (1920 - 1999) / 2 = -39.5
    EXPECT_EQ(form.Top, -60);  // (1080 - 1201) / 2 = -60.5
}

TEST(Placement, SavingWritesHeightLeftTopWidthState) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    // Minimized has no written name, so it is saved with an empty state piece. Reading that back
    // keeps whatever state the form already had, as the EmptyStateKeepsState row shows.
    const std::pair<TFormState, QString> cases[] = {
        {TFormState::Normal, "621, 266, 123, 957, wsNormal"},
        {TFormState::Maximized, "621, 266, 123, 957, wsMaximized"},
        {TFormState::Minimized, "621, 266, 123, 957, "}};
    // Each SetFormInfo overwrites the same value, so each check sees only the text for its own
    // state.
    for (const auto& [state, text] : cases) {
        ASSERT_TRUE(store.SetFormInfo("FormInfo\\Main Window", {621, 266, 123, 957, state}));
        EXPECT_EQ(store.GetValueDefault("FormInfo\\Main Window", {}).toString(), text);
    }
}

// ---- Column widths ------------------------------------------------------------------------

struct WidthsCase {
    const char* Name;
    std::optional<QString> Stored;
    QList<int> Expected; // starting from 1, 2, 3, 4
};
void PrintTo(const WidthsCase& c, std::ostream* os) {
    *os << c.Name;
}

// The starting widths 1, 2, 3, 4 never appear in a stored row, so any column the reader skips
// still shows its starting value.
class ColumnWidths : public testing::TestWithParam<WidthsCase> {};

TEST_P(ColumnWidths, RestoreSetsTheColumnsThatHaveAWidth) {
    const WidthsCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    if (c.Stored)
        store.SetValue("ListViewInfo\\Main Window", *c.Stored);
    QList<int> widths{1, 2, 3, 4};
    store.GetListViewInfo("ListViewInfo\\Main Window", widths);
    EXPECT_EQ(widths, c.Expected);
}

// Pieces match columns by position. A piece that is empty, negative or not a number leaves its
// column alone but still uses up that position. Pieces beyond the column count are dropped.
// Without a space after the comma, the whole text is one piece that fails to parse, as in "10,20".
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnWidths,
    testing::Values(WidthsCase{"All", "10, 20, 30, 40", {10, 20, 30, 40}},
                    WidthsCase{"ExtraPiecesIgnored", "10, 20, 30, 40, 50", {10, 20, 30, 40}},
                    WidthsCase{"FewerPieces", "10, 20", {10, 20, 3, 4}},
                    WidthsCase{"NotANumberSkipped", "10, x, 30", {10, 2, 30, 4}},
                    WidthsCase{"EmptyPieceSkipped", ", 20", {1, 20, 3, 4}},
                    WidthsCase{"NegativeSkipped", "-5, 20", {1, 20, 3, 4}},
                    WidthsCase{"CommaWithoutSpaceIsOnePiece", "10,20", {1, 2, 3, 4}},
                    WidthsCase{"Empty", "", {1, 2, 3, 4}},
                    WidthsCase{"Missing", std::nullopt, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Twelve widths are written as one comma-space string. Reading thirteen pieces back fills the
// twelve columns in order and drops the last piece.
TEST(ColumnWidths, ThirteenPiecesForTwelveColumns) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    const QList<int> initial{200, 300, 300, 150, 200, 200, 150, 200, 75, 150, 300, 150};
    ASSERT_TRUE(store.SetListViewInfo("ListViewInfo\\Main Window", initial));
    EXPECT_EQ(store.GetValueDefault("ListViewInfo\\Main Window", {}).toString(),
              "200, 300, 300, 150, 200, 200, 150, 200, 75, 150, 300, 150");
    store.SetValue("ListViewInfo\\Main Window",
                   QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13"));
    QList<int> widths = initial;
    store.GetListViewInfo("ListViewInfo\\Main Window", widths);
    EXPECT_EQ(widths, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

struct ImportCase {
    const char* Name;
    std::optional<QString> OldSizes; // nullopt: the old key exists without a Sizes value
    // Whether the old key is removed after the import, which the test checks through KeyExists on
    // the old path.
    bool DeleteSubKey;
    QString Expected;
};
void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.Name;
}

class ImportWidths : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportWidths, OldLayoutIsRewrittenWithCommaSpace) {
    const ImportCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    // This extra value makes the old key exist in every row, so the NoSizes row still reaches the
    // import.
    store.SetValue("Old\\Main Window\\Other", 1);
    if (c.OldSizes)
        store.SetValue("Old\\Main Window\\Columns\\Sizes", *c.OldSizes);
    // The widths are read from the Sizes value of the old key's Columns subkey and written as one
    // string at the new path.
    ASSERT_TRUE(store.ImportListViewInfo("Old\\Main Window", "New\\Main Window", c.DeleteSubKey));
    // The default is 0, not a string, so the NoSizes row proves that an empty string is actually
    // written.
    EXPECT_EQ(store.GetValueDefault("New\\Main Window", 0), QVariant(c.Expected));
    EXPECT_EQ(store.KeyExists("Old\\Main Window"), !c.DeleteSubKey);
}

// Sizes are split on bare commas and rejoined with comma and space, keeping empty and non-numeric
// pieces as they are. With no Sizes value, the new value is an empty string.
INSTANTIATE_TEST_SUITE_P(Table, ImportWidths,
                         testing::Values(ImportCase{"Plain", "200,300,150", true, "200, 300, 150"},
                                         ImportCase{"EmptyPiecesKept", "200,,x", true, "200, , x"},
                                         ImportCase{"KeyKept", "200,300", false, "200, 300"},
                                         ImportCase{"NoSizes", std::nullopt, true, ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Without the old key, the import still answers true but creates nothing, not even the store file.
TEST(ImportWidths, NothingHappensWithoutTheOldKey) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    EXPECT_TRUE(store.ImportListViewInfo("Old\\Main Window", "New\\Main Window", true));
    EXPECT_FALSE(store.KeyExists("New"));
    EXPECT_FALSE(QFileInfo::exists(StoreFile(dir)));
}

// ---- Check lists ----------------------------------------------------------------------------

TEST(CheckLists, SavingReplacesTheKeyWithOneValuePerItem) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    // A stale value and a deeper subkey under Genres show that saving clears the whole key before
    // writing one value per item: 1 for checked, 0 for unchecked.
    store.SetValue("Genres\\Old", 1);
    store.SetValue("Genres\\Sub\\Deep", 1);
    ASSERT_TRUE(store.SetCheckListBox("Genres", {{"Rock", true}, {"Pop", false}}));
    TCheckList read;
    // The third argument matters only when the key is missing. Here the key exists, so the list is
    // replaced by the stored items.
    store.GetCheckListBox("Genres", read, false);
    EXPECT_EQ(read, (TCheckList{{"Rock", true}, {"Pop", false}}));
    EXPECT_EQ(store.GetValueDefault("Genres\\Rock", {}), QVariant(1));
    EXPECT_EQ(store.GetValueDefault("Genres\\Pop", {}), QVariant(0));
    EXPECT_FALSE(store.KeyExists("Genres\\Sub"));
}

struct CheckListCase {
    const char* Name;
    TCheckList Saved;
    TCheckList Restored;
};
void PrintTo(const CheckListCase& c, std::ostream* os) {
    *os << c.Name;
}

class CheckListRoundTrip : public testing::TestWithParam<CheckListCase> {};

// The stale entry, read through a second instance, shows that restoring replaces the whole list
// from the file and keeps nothing that was in the list before.
TEST_P(CheckListRoundTrip, WhatIsSavedComesBack) {
    const CheckListCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    ASSERT_TRUE(store.SetCheckListBox("Suffixes", c.Saved));
    TCheckList read{{"stale", true}};
    TSettingsStore(StoreFile(dir)).GetCheckListBox("Suffixes", read, true);
    EXPECT_EQ(read, c.Restored);
}

// Items come back in saved order. Names match without case, so a later case twin sets the state
// but the first spelling stays. An empty text becomes a value with an empty name. A backslash in
// an item survives the round trip. Saving an empty list leaves an empty key, which restores as an
// empty list rather than keeping the stale entry.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckListRoundTrip,
    testing::Values(CheckListCase{"Order",
                                  {{"b", true}, {"A", false}, {"c", true}},
                                  {{"b", true}, {"A", false}, {"c", true}}},
                    CheckListCase{"CaseTwinsMergeLastStateWins",
                                  {{"Rock", true}, {"ROCK", false}},
                                  {{"Rock", false}}},
                    CheckListCase{"EmptyItemIsTheUnnamedValue",
                                  {{"", true}, {"Live", false}},
                                  {{"", true}, {"Live", false}}},
                    CheckListCase{"BackslashInText",
                                  {{"AC\\DC", true}, {"\\", false}},
                                  {{"AC\\DC", true}, {"\\", false}}},
                    CheckListCase{"CheckMark", {{"\u221aRock", true}}, {{"\u221aRock", true}}},
                    CheckListCase{"EmptyKeyEmptiesTheList", {}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without the key, the list keeps its items. The third argument only chooses whether to check them
// all: false leaves each state, and true checks every item.
TEST(CheckLists, RestoringWithoutTheKey) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    TCheckList list{{"a", false}, {"b", true}};
    store.GetCheckListBox("Suffixes", list, false);
    EXPECT_EQ(list, (TCheckList{{"a", false}, {"b", true}}));
    store.GetCheckListBox("Suffixes", list, true);
    EXPECT_EQ(list, (TCheckList{{"a", true}, {"b", true}}));
}

// Any non-zero integer counts as checked, negatives included. A string "1" or a binary value reads
// as unchecked but still appears as an item, in the order written.
TEST(CheckLists, AnItemIsCheckedOnlyByANonZeroInteger) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    store.SetValue("Genres\\Five", 5);
    store.SetValue("Genres\\Minus", -1);
    store.SetValue("Genres\\Zero", 0);
    store.SetValue("Genres\\Text", QStringLiteral("1"));
    store.SetValue("Genres\\Binary", QByteArray("\x01"));
    TCheckList list;
    store.GetCheckListBox("Genres", list, true);
    EXPECT_EQ(
        list,
        (TCheckList{
            {"Five", true}, {"Minus", true}, {"Zero", false}, {"Text", false}, {"Binary", false}}));
}

// ---- Menus of recent entries -------------------------------------------------------------------

TEST(Menus, SavingReplacesTheKeyWithCountAndItems) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    // The stale Item7 proves that saving deletes the key's old values before writing Count, Item0
    // and Item1.
    store.SetValue("History Lists\\Browse\\Item7", QStringLiteral("stale"));
    ASSERT_TRUE(store.SetMenu("History Lists\\Browse", {"/music/a", "/music/b"}));
    EXPECT_EQ(store.GetValueDefault("History Lists\\Browse\\Count", {}), QVariant(2));
    EXPECT_EQ(store.GetValueDefault("History Lists\\Browse\\Item0", {}), QVariant("/music/a"));
    EXPECT_EQ(store.GetValueDefault("History Lists\\Browse\\Item1", {}), QVariant("/music/b"));
    EXPECT_FALSE(store.GetValueDefault("History Lists\\Browse\\Item7", {}).isValid());
}

struct MenuCase {
    const char* Name;
    std::vector<std::pair<const char*, TStoreValue>> Values; // in the key "History Lists\Open"
    QStringList Expected;                                    // starting from {"old"}
};
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.Name;
}

class MenuRestore : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuRestore, EntriesFollowCount) {
    const MenuCase& c = GetParam();
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    store.SetValue("History Lists\\Open\\Marker", 0); // the key exists in every case
    // Each value is written in its own kind, so a row can store a Count or an item that is not the
    // kind the reader expects.
    for (const auto& [name, value] : c.Values)
        store.SetStoreValue(QStringLiteral("History Lists\\Open\\") + name, value);
    QStringList menu{"old"};
    store.GetMenu("History Lists\\Open", menu);
    EXPECT_EQ(menu, c.Expected);
}

// Count decides the length: missing items read as empty strings, and items past Count are ignored.
// A missing, non-integer or negative Count empties the menu, because the key exists. An item that
// is not a string becomes an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuRestore,
    testing::Values(
        MenuCase{"TwoEntries",
                 {{"Count", qint32(2)}, {"Item0", QString("a")}, {"Item1", QString("b")}},
                 {"a", "b"}},
        MenuCase{
            "MissingItemsAreEmpty", {{"Count", qint32(3)}, {"Item0", QString("a")}}, {"a", "", ""}},
        MenuCase{"ItemsBeyondCountIgnored",
                 {{"Count", qint32(1)}, {"Item0", QString("a")}, {"Item1", QString("b")}},
                 {"a"}},
        MenuCase{"NoCount", {{"Item0", QString("a")}}, {}},
        MenuCase{"CountNotAnInteger", {{"Count", QString("2")}, {"Item0", QString("a")}}, {}},
        MenuCase{"NegativeCount", {{"Count", qint32(-4)}}, {}},
        MenuCase{"ItemNotAString", {{"Count", qint32(1)}, {"Item0", qint32(5)}}, {""}}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no key the menu stays as it was. Once the key exists, a Count far above the limit yields
// exactly MaxMenuEntries entries.
TEST(Menus, RestoringWithoutTheKeyLeavesTheMenuAndAHugeCountIsCapped) {
    TempDir dir;
    TSettingsStore store(StoreFile(dir));
    QStringList menu{"old"};
    store.GetMenu("History Lists\\Open", menu);
    EXPECT_EQ(menu, QStringList{"old"});
    store.SetValue("History Lists\\Open\\Count", 2000000000);
    store.GetMenu("History Lists\\Open", menu);
    EXPECT_EQ(menu.size(), TSettingsStore::MaxMenuEntries);
}

} // namespace
