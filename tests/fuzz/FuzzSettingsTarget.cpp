// Reads every input as the settings file: first through the parser alone, then as the program
// starts (every option, window placement, column widths, history menus) and makes one change.
#include "fuzz/FuzzFile.h"
#include "settings/OptionPersistence.h"
#include "settings/SettingsStore.h"
#include "settings/StoreNames.h"
#include "settings/StoreTree.h"

#include <QDir>
#include <QFile>

namespace {

// What the parser accepts is written back as a file that reads as the same tree.
bool CheckParser(const QByteArray& input) {
    QString error;
    const std::optional<TStoreKey> parsed = ParseStore(input, &error);
    if (!parsed) {
        // A refused input must come with a reason: a null result with an empty error string fails
        // the run.
        if (error.isEmpty())
            FuzzFile::Fail("a refused file has no reason");
        return false;
    }
    // The error string is reused for the second parse, so only the null check and the tree
    // comparison decide whether writing and reading back agree.
    const std::optional<TStoreKey> again = ParseStore(SerializeStore(*parsed), &error);
    if (!again || !(*again == *parsed))
        FuzzFile::Fail("a parsed store reads back differently after it is written");
    return true;
}

// Only integer options are checked: each descriptor whose Member holds a pointer to an int member
// of TOptionSet is read through that pointer and must lie within Minimum and Maximum inclusive,
// and descriptors of other member types are skipped.
void CheckOptions(const TOptionSet& options) {
    for (const TOptionDescriptor& option : OptionDescriptors())
        if (const auto* member = std::get_if<int TOptionSet::*>(&option.Member))
            if (options.**member < option.Minimum || options.**member > option.Maximum)
                FuzzFile::Fail("an option is outside its range");
}

// Loads every option with one genre and one genre file name, then reads the main window placement
// against a 1920 by 1080 screen, twelve column widths of 100 and both history menus; only ranges
// and sizes are checked, since the values follow the input.
void ReadAsAtStart(TSettingsStore& store) {
    CheckOptions(LoadOptionsFromRegistry(store, TOptionDefaults{}, {QStringLiteral("Rock")},
                                         {QStringLiteral("MP3Genres.def")}));
    TFormPlacement placement{400, 0, 0, 600, TFormState::Normal};
    store.GetFormInfo(StoreNames::MainWindowFormInfo, placement, true, QSize(1920, 1080));
    QList<int> widths(12, 100);
    store.GetListViewInfo(StoreNames::MainWindowListViewInfo, widths);
    // Whatever widths the store holds, the list must keep its twelve entries.
    if (widths.size() != 12)
        FuzzFile::Fail("restoring column widths changed the column count");
    for (const QString& name : {StoreNames::BrowseHistory, StoreNames::OpenHistory}) {
        QStringList menu;
        store.GetMenu(name, menu);
        if (menu.size() > TSettingsStore::MaxMenuEntries)
            FuzzFile::Fail("a menu holds more than its limit");
    }
    (void)store.GetValueDefault(StoreNames::DefFilesPath, QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData wraps the fuzzer's buffer without copying, so input is only valid during this
    // call.
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // Input that parses, or is empty or whitespace only, must be left as it is; any other input
    // counts as damaged and opening the store must move it to settings.json.bad.
    const bool readable = CheckParser(input) || input.trimmed().isEmpty();

    // A damaged file is set aside: the one of the previous input goes first.
    QDir folder(FuzzFile::Folder());
    // Leftover settings.json.bad files from an earlier input are removed first, so the check below
    // sees only this input's set-aside copy.
    for (const QString& aside : folder.entryList({QStringLiteral("settings.json.bad*")}))
        folder.remove(aside);
    const QString path = FuzzFile::Write(data, size, QStringLiteral("settings.json"));
    TSettingsStore store(path);
    ReadAsAtStart(store);
    if (readable) {
        FuzzFile::CheckUnchanged(path, data, size);
    } else {
        if (QFile::exists(path))
            FuzzFile::Fail("a damaged file was not set aside");
        FuzzFile::CheckUnchanged(path + QStringLiteral(".bad"), data, size);
    }

    // A change keeps what was stored and reads back.
    const QString value = QStringLiteral("Fuzz\\Value");
    // The write goes to a nested key under Fuzz; it must succeed and read back through the same
    // store.
    if (!store.SetValue(value, QStringLiteral("written")) ||
        store.GetValueDefault(value, QString()).toString() != QStringLiteral("written"))
        FuzzFile::Fail("a change did not read back");
    // The file on disk must parse after the change, whether or not the input was damaged.
    const std::optional<TStoreKey> stored = ParseStore(FuzzFile::Read(path));
    if (!stored)
        FuzzFile::Fail("the changed file does not parse");
    // Empty or whitespace-only input may not parse at all, so ParseStore's result is only
    // dereferenced for non-empty readable input; the file must then be the input's tree plus
    // exactly one value, Value, under DefaultKey split at backslashes followed by Fuzz.
    if (readable && !input.trimmed().isEmpty()) {
        TStoreKey expected = *ParseStore(input);
        const QStringList keys =
            TSettingsStore::DefaultKey.split(u'\\') + QStringList{QStringLiteral("Fuzz")};
        expected.CreatePath(keys).SetValue(QStringLiteral("Value"), QStringLiteral("written"));
        if (!(*stored == expected))
            FuzzFile::Fail("a change lost or altered other values");
    }
    return 0;
}
