/*
 * Maps the settings API's backslash paths onto a key tree held by TSettingsFile, below a root
 * split from FKey. Reads look up a key or value in FFile.Read() and answer a default when any part
 * is missing. Writes go through ModifyKey, which joins the root with the wanted keys inside one
 * FFile.Modify call and passes back whether the change altered anything. A blank root makes both
 * sides stop before touching the file. TBatch brackets several calls with BeginBatch and EndBatch
 * on the same file.
 */
#include "settings/SettingsStore.h"

#include "support/PlatformFolders.h"

#include <cstring>

QString TSettingsStore::DefaultFileName() {
    return PlatformFolders::ConfigFolder() + QStringLiteral("/settings.json");
}

TSettingsStore::TSettingsStore(const QString& fileName, UiPort* ui) : FFile(fileName, ui) {}

// Empty parts are dropped: "\Options\\Recursive\" gives ["Options", "Recursive"], and "\" gives an
// empty list, the disabled root.
QStringList TSettingsStore::SplitPath(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

// The last name is the value: "Options\Recursive" gives keys ["Options"] and name "Recursive"; a
// bare "Recursive" names a value of the root key itself.
TSettingsStore::TValuePath TSettingsStore::SplitValuePath(const QString& path) {
    TValuePath result;
    result.Keys = SplitPath(path);
    if (!result.Keys.isEmpty())
        result.Name = result.Keys.takeLast();
    return result;
}

QStringList TSettingsStore::RootPath() const {
    return SplitPath(FKey);
}

const TStoreKey* TSettingsStore::FindKey(const QStringList& keys) const {
    const QStringList root = RootPath();
    // A disabled root finds nothing, so every read answers its default.
    if (root.isEmpty())
        return nullptr;
    return FFile.Read().FindPath(root + keys);
}

const TStoreValue* TSettingsStore::FindValue(const QString& AValue) const {
    const TValuePath path = SplitValuePath(AValue);
    const TStoreKey* key = FindKey(path.Keys);
    return key ? key->FindValue(path.Name) : nullptr;
}

bool TSettingsStore::ModifyKey(const QStringList& keys, bool create,
                               const std::function<bool(TStoreKey&)>& change) {
    const QStringList root = RootPath();
    if (root.isEmpty())
        return false;
    // found records a missing key apart from the change's own answer, so a missing key makes the
    // result false whatever Modify reports.
    bool found = true;
    const bool stored = FFile.Modify([&](TStoreKey& tree) {
        // With create the whole path is made; without it a missing key is left missing and nothing
        // changes.
        TStoreKey* key = create ? &tree.CreatePath(root + keys) : tree.FindPath(root + keys);
        found = key != nullptr;
        return key && change(*key);
    });
    return stored && found;
}

bool TSettingsStore::KeyExists(const QString& ASubKey) const {
    return FindKey(SplitPath(ASubKey)) != nullptr;
}

bool TSettingsStore::SetStoreValue(const QString& AValue, const TStoreValue& AValueData) {
    const TValuePath path = SplitValuePath(AValue);
    return ModifyKey(path.Keys, true, [&](TStoreKey& key) {
        const TStoreValue* old = key.FindValue(path.Name);
        // An equal value counts as no change.
        if (old && *old == AValueData)
            return false;
        key.SetValue(path.Name, AValueData);
        return true;
    });
}

bool TSettingsStore::SetValue(const QString& AValue, bool AValueData) {
    return SetStoreValue(AValue, qint32(AValueData ? 1 : 0));
}

bool TSettingsStore::SetValue(const QString& AValue, int AValueData) {
    return SetStoreValue(AValue, qint32(AValueData));
}

bool TSettingsStore::SetValue(const QString& AValue, const QString& AValueData) {
    return SetStoreValue(AValue, AValueData);
}

bool TSettingsStore::SetValue(const QString& AValue, const char* AValueData) {
    return SetStoreValue(AValue, QString::fromUtf8(AValueData));
}

bool TSettingsStore::SetValue(const QString& AValue, double AValueData) {
    // The double's sizeof(double) bytes are copied in the machine's own byte order and stored as
    // binary.
    QByteArray bytes(sizeof AValueData, Qt::Uninitialized);
    std::memcpy(bytes.data(), &AValueData, sizeof AValueData);
    return SetStoreValue(AValue, bytes);
}

bool TSettingsStore::SetValue(const QString& AValue, const QByteArray& AValueData) {
    return SetStoreValue(AValue, AValueData);
}

QVariant TSettingsStore::GetValueDefault(const QString& AValue,
                                         const QVariant& AValueDataDefault) const {
    const TStoreValue* value = FindValue(AValue);
    if (!value)
        return AValueDataDefault;
    if (const auto* i = std::get_if<qint32>(value))
        return QVariant(int(*i));
    if (const auto* s = std::get_if<QString>(value))
        return QVariant(*s);
    // Binary data answers only its length, so a double stored by SetValue reads back as its byte
    // count.
    return QVariant(int(std::get<QByteArray>(*value).size()));
}

bool TSettingsStore::DeleteKey(const QString& AKey) {
    QStringList keys = SplitPath(AKey);
    // An empty path would name the root itself, which is not deleted.
    if (keys.isEmpty())
        return false;
    const QString name = keys.takeLast();
    bool removed = false;
    // The parent is looked up without being created; true needs both a successful modify and an
    // actual removal.
    return ModifyKey(keys, false,
                     [&](TStoreKey& parent) { return removed = parent.RemoveSubKey(name); }) &&
           removed;
}

bool TSettingsStore::DeleteValue(const QString& AValue) {
    const TValuePath path = SplitValuePath(AValue);
    bool removed = false;
    return ModifyKey(path.Keys, false,
                     [&](TStoreKey& key) { return removed = key.RemoveValue(path.Name); }) &&
           removed;
}

bool TSettingsStore::ReplaceKey(const QString& ASubKey,
                                const std::function<void(TStoreKey&)>& fill) {
    const QStringList keys = SplitPath(ASubKey);
    if (keys.isEmpty())
        return false;
    // Empty keys make ModifyKey pass the root key, below which keys is found or made.
    return ModifyKey({}, true, [&](TStoreKey& root) {
        const bool existed = root.FindPath(keys) != nullptr;
        TStoreKey& key = root.CreatePath(keys);
        // A copy taken before the clear decides whether filling changed anything; a newly made key
        // always counts as changed.
        const TStoreKey before = key;
        key.Values.clear();
        key.SubKeys.clear();
        fill(key);
        return !existed || !(key == before);
    });
}

TSettingsStore::TBatch::TBatch(TSettingsStore& store, Mode mode) : FStore(&store) {
    FStore->FFile.BeginBatch(mode == Mode::Write);
}

TSettingsStore::TBatch::~TBatch() {
    // Leaving scope ends the batch even without an explicit Commit.
    Commit();
}

bool TSettingsStore::TBatch::Commit() {
    if (!FStore)
        return true;
    const bool ok = FStore->FFile.EndBatch();
    // Clearing FStore makes a second Commit, and the destructor after one, answer true without
    // ending the batch again.
    FStore = nullptr;
    return ok;
}
