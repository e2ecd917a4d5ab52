/*
 * Implements the settings file: every read, single change and batch goes through LoadFile, which
 * turns the file into a key tree and classes the outcome as loaded, missing, unreadable or
 * damaged. Reads outside a batch parse the file afresh into FSnapshot, normally without the lock,
 * while Modify takes the lock, reloads the tree, applies the change and writes atomically. A batch
 * locks and loads once in BeginBatch, gathers changes in FBatchTree and writes in EndBatch, which
 * must be called once for each BeginBatch. Damaged files are moved aside only while the lock is
 * held, and FDamageReported keeps repeated warnings down.
 */
#include "settings/StoreFile.h"

#include "settings/StoreFileLock.h"
#include "support/TextFile.h"
#include "support/UiPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A real settings file holds a few KB: one far beyond that is not read at all, since every read
// of the settings reads the whole file.
constexpr qint64 LargestSettingsFile = 16 * 1024 * 1024;

} // namespace

TSettingsFile::TSettingsFile(QString fileName, UiPort* ui)
    : FFileName(std::move(fileName)), FUi(ui) {}

// Forcing the depth to one makes EndBatch close the outermost batch at once, writing pending
// changes and releasing the lock however deep the nesting was.
TSettingsFile::~TSettingsFile() {
    if (FBatchDepth > 0) {
        FBatchDepth = 1;
        EndBatch();
    }
}

TSettingsFile::LoadResult TSettingsFile::LoadFile(TStoreKey& tree, QString& error) const {
    // Emptied first, so every outcome but a successful parse leaves an empty tree.
    tree = TStoreKey{};
    QFile file(FFileName);
    if (!file.exists())
        return LoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        // The file can vanish between the exists check and the open; only a file still present
        // counts as unreadable.
        return QFileInfo(FFileName).exists() ? LoadResult::Unreadable : LoadResult::Missing;
    }
    // Checked before readAll so an oversized file is never loaded; as Damaged it is set aside like
    // an unparsable one.
    if (file.size() > LargestSettingsFile) {
        error = QStringLiteral("it is larger than %1 MiB").arg(LargestSettingsFile / (1024 * 1024));
        return LoadResult::Damaged;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return LoadResult::Unreadable;
    }
    if (bytes.trimmed().isEmpty()) // nothing to lose: an empty file is an empty store
        return LoadResult::Loaded;
    std::optional<TStoreKey> parsed = ParseStore(bytes, &error);
    if (!parsed)
        return LoadResult::Damaged;
    tree = std::move(*parsed);
    return LoadResult::Loaded;
}

std::unique_ptr<TStoreFileLock> TSettingsFile::Lock() {
    const QString folder = QFileInfo(FFileName).absolutePath();
    QDir().mkpath(folder);
    auto lock = std::make_unique<TStoreFileLock>(FFileName + QStringLiteral(".lock"));
    // A failed lock is still returned; callers test IsLocked and find the reason in FLastError.
    if (!lock->IsLocked())
        FLastError =
            QStringLiteral("cannot lock \"%1.lock\": %2").arg(FFileName, lock->ErrorString());
    return lock;
}

void TSettingsFile::SetDamagedFileAside(const QString& parseError) {
    QString aside = FFileName + QStringLiteral(".bad");
    // Takes the first free name, "<name>.bad", then "<name>.bad.1", "<name>.bad.2" and so on, so
    // earlier damaged files are kept.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = FFileName + QStringLiteral(".bad.") + QString::number(n);
    // QFile::rename never replaces an existing file.
    const bool kept = QFile::rename(FFileName, aside);
    // A file that stays in place is met again at every read: say it once.
    if (!FUi || (!kept && FDamageReported))
        return;
    // A successful move clears the flag, so a later file that cannot be moved is reported once
    // more; without a UI the flag is left unchanged.
    FDamageReported = !kept;
    const QString text =
        kept ? QStringLiteral("The settings file \"%1\" could not be read (%2). It has been kept "
                              "as \"%3\" and the default settings are used.")
                   .arg(FFileName, parseError, aside)
             : QStringLiteral("The settings file \"%1\" could not be read (%2). The default "
                              "settings are used and the file is left as it is.")
                   .arg(FFileName, parseError);
    FUi->ShowMessage(UiPort::MessageKind::Warning, text);
}

bool TSettingsFile::LoadLocked(TStoreKey& tree) {
    QString error;
    switch (LoadFile(tree, error)) {
    case LoadResult::Loaded:
    // A missing file is success with an empty tree, so the first change creates it.
    case LoadResult::Missing:
        return true;
    case LoadResult::Unreadable:
        FLastError = QStringLiteral("cannot read \"%1\": %2").arg(FFileName, error);
        return false;
    case LoadResult::Damaged:
        SetDamagedFileAside(error);
        // A damaged file that could not be moved makes the load fail, so Modify and a writing
        // batch never replace it with a tree built from nothing.
        if (QFileInfo::exists(FFileName)) {
            FLastError =
                QStringLiteral("\"%1\" is damaged and could not be set aside").arg(FFileName);
            return false;
        }
        tree = TStoreKey{};
        return true;
    }
    return false;
}

void TSettingsFile::LoadUnlocked(TStoreKey& tree) {
    QString error;
    // Missing and unreadable files read as the empty tree LoadFile left; only a damaged file needs
    // the lock.
    if (LoadFile(tree, error) != LoadResult::Damaged)
        return;
    // Only the lock holder may move the file, and another instance may have replaced it
    // meanwhile: look again under the lock. A store opened for reading only (a dry run) leaves
    // the file, and the folder, as they are.
    const std::unique_ptr<TStoreFileLock> lock = FReadingOnly ? nullptr : Lock();
    if (lock && lock->IsLocked()) {
        if (!LoadLocked(tree))
            tree = TStoreKey{};
        return;
    }
    if (FUi && !FDamageReported)
        FUi->ShowMessage(UiPort::MessageKind::Warning,
                         QStringLiteral("The settings file \"%1\" could not be read (%2). The "
                                        "default settings are used.")
                             .arg(FFileName, error));
    FDamageReported = true;
    tree = TStoreKey{};
}

const TStoreKey& TSettingsFile::Read() {
    if (FBatchDepth > 0)
        return FBatchTree;
    // Every read re-parses the file, and the returned reference holds only until the next Read
    // refills FSnapshot.
    LoadUnlocked(FSnapshot);
    return FSnapshot;
}

bool TSettingsFile::WriteLocked(const TStoreKey& tree) {
    if (!TextFile::WriteAtomically(FFileName, SerializeStore(tree))) {
        FLastError = QStringLiteral("cannot write \"%1\"").arg(FFileName);
        return false;
    }
    return true;
}

bool TSettingsFile::Modify(const std::function<bool(TStoreKey&)>& change) {
    if (FBatchDepth > 0) {
        // A batch that could not lock or load refuses every change and remembers it, so that
        // EndBatch answers false.
        if (!FBatchUsable) {
            FBatchFailed = true;
            return false;
        }
        if (change(FBatchTree))
            FBatchChanged = true;
        return true;
    }
    FLastError.clear();
    const std::unique_ptr<TStoreFileLock> lock = Lock();
    if (!lock->IsLocked())
        return false;
    TStoreKey tree;
    // Reloaded under the lock so that changes another instance wrote since the last read are kept.
    if (!LoadLocked(tree))
        return false;
    // A change that altered nothing is not written and still succeeds.
    if (!change(tree))
        return true;
    return WriteLocked(tree);
}

void TSettingsFile::BeginBatch(bool forWriting) {
    // Only the outermost call sets up the batch; an inner call's forWriting is ignored.
    if (FBatchDepth++ > 0)
        return;
    FBatchChanged = false;
    FBatchFailed = false;
    FLastError.clear();
    FBatchUsable = false;
    // Set before any load so that LoadUnlocked takes no lock and moves no file in a reading batch.
    FReadingOnly = !forWriting;
    if (forWriting) {
        FBatchLock = Lock();
        FBatchUsable = FBatchLock->IsLocked() && LoadLocked(FBatchTree);
    } else {
        FLastError = QStringLiteral("the settings were opened for reading only");
    }
    // Reads inside the batch still see what can be read.
    if (!FBatchUsable)
        LoadUnlocked(FBatchTree);
}

bool TSettingsFile::EndBatch() {
    // An EndBatch without an open batch, or an inner one, answers true and does nothing else.
    if (FBatchDepth == 0 || --FBatchDepth > 0)
        return true;
    bool ok = !FBatchFailed;
    // Writes only for a usable batch that changed something; a refused change still makes the
    // answer false even when the write succeeds.
    if (FBatchUsable && FBatchChanged)
        ok = WriteLocked(FBatchTree) && ok;
    // Released only after the write, so no other instance can change the file between load and
    // write.
    FBatchLock.reset();
    FBatchTree = TStoreKey{};
    FReadingOnly = false;
    return ok;
}
