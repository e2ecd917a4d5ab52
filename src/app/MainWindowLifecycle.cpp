/*
 * Builds the default file locations and runs the window state's start-up and shut-down. Startup
 * reads the history lists, seeds and loads the data folder, and picks an update list before it
 * loads the options, because the options take their genre list and update entries from those.
 * Shutdown saves the settings in one batch unless the session is read-only, then frees the rows
 * before the records they point into.
 */
#include "app/MainWindowState.h"

#include "app/Version.h"
#include "refdata/DataFileNames.h"
#include "refdata/DataFolders.h"
#include "settings/OptionPersistence.h"
#include "settings/StoreNames.h"
#include "support/Error.h"
#include "support/PlatformFolders.h"

#include <QCoreApplication>
#include <QFileInfo>

TMainWindowPaths TMainWindowPaths::Defaults() {
    TMainWindowPaths paths;
    paths.StoreFileName = TSettingsStore::DefaultFileName();
    paths.LogFileName = TActivityLog::DefaultFileName();
    paths.InstalledDataFolder = PlatformFolders::InstalledDataFolder();
    // Only for bench/run-fix-bench.sh, which measures what the journal costs: no folder, no
    // journal.
    if (!qEnvironmentVariableIsSet("VARNHOLM_BENCH_NO_JOURNAL"))
        paths.JournalFolder = PlatformFolders::DataFolder() + QStringLiteral("/journal");
    // With no application object the folder stays empty, and Shutdown then stores no program path.
    if (QCoreApplication::instance())
        paths.ApplicationFolder = QCoreApplication::applicationDirPath();
    return paths;
}

void TMainWindowState::Startup() {
    FOptionDefaults = TOptionDefaults::FromPlatform();
    FStore.GetMenu(StoreNames::BrowseHistory, FBrowseHistory);
    FStore.GetMenu(StoreNames::OpenHistory, FOpenHistory);

    const QString defFilesPath =
        FStore.GetValueDefault(StoreNames::DefFilesPath, QString()).toString();
    const QString learnedPath =
        FStore.GetValueDefault(StoreNames::AdvancedLibraryFilesPath, QString()).toString();
    if (!FPaths.ReadOnly)
        DataFolders::SeedDataFolder(DataFolders::DataFolderFromSetting(defFilesPath),
                                    FPaths.InstalledDataFolder);
    FReferenceData.Load(defFilesPath, learnedPath, FUi,
                        FPaths.ReadOnly ? FPaths.InstalledDataFolder : QString());

    // The update list of the data folder, else the one installed with the program.
    QString updateList = FReferenceData.DataFolder() + DataFileNames::UpdateList;
    if (!QFileInfo::exists(updateList))
        updateList =
            DataFolders::WithTrailingSlash(FPaths.InstalledDataFolder) + DataFileNames::UpdateList;
    FUpdateListFile.SetFileName(updateList);
    // A failure to read the update list is shown and start-up goes on; the options then take
    // whatever FUpdateListFile.Values() holds.
    try {
        FUpdateListFile.Initialize();
    } catch (const TError& e) {
        FUi.ShowMessage(UiPort::MessageKind::Error, e.Message());
    }

    // Column 0 is mcName.
    FListView.Sort(0, true);
    LoadAndApplyOptions();
}

TOptionSet TMainWindowState::ReadOptionsFromStore() {
    return LoadOptionsFromRegistry(FStore, FOptionDefaults,
                                   ReadGenreFileLines(FReferenceData.DataFolder()),
                                   FUpdateListFile.Values());
}

void TMainWindowState::LoadAndApplyOptions() {
    FOptions = ReadOptionsFromStore();
    ApplyOptions();
}

void TMainWindowState::ApplyOptions() {
    TOptionTargets targets;
    targets.SetFileSearchRecursive = [this](bool recursive) { FFileFind.SetRecursive(recursive); };
    targets.MainListColumnWidths = MainListColumnWidths;
    targets.SetMainListColumnWidths = SetMainListColumnWidths;
    ActivateOptions(FOptions, FStore, targets);
    // The tool folders decide whether the tool commands can run.
    UpdateCommandStates();
}

void TMainWindowState::Shutdown(TRowsAtShutdown rows) {
    // The flag is set before anything is saved, so a second call returns at once, even when the
    // first stopped at LeftToProcessEnd and kept the rows.
    if (FShutDown)
        return;
    FShutDown = true;
    if (!FPaths.ReadOnly) {
        TSettingsStore::TBatch batch(FStore);
        // Widths are saved only when remembering is on and a getter was supplied. With remembering
        // off, the whole list view key is deleted. With remembering on but no getter, the stored
        // widths stay as they are.
        if (FOptions.RememberColumnsSize && MainListColumnWidths)
            FStore.SetListViewInfo(StoreNames::MainWindowListViewInfo, MainListColumnWidths());
        else if (!FOptions.RememberColumnsSize)
            FStore.DeleteKey(StoreNames::ListViewInfoKey);
        if (!FPaths.ApplicationFolder.isEmpty())
            FStore.SetValue(StoreNames::ApplicationPath,
                            DataFolders::WithTrailingSlash(FPaths.ApplicationFolder));
        FStore.SetValue(StoreNames::Version, VersionTextWithBuild());
        FStore.SetMenu(StoreNames::BrowseHistory, FBrowseHistory);
        FStore.SetMenu(StoreNames::OpenHistory, FOpenHistory);
        batch.Commit();
        // The learned data is saved after the batch has been committed, not inside it.
        if (FReferenceData.LearnedDataFolderPresent())
            FReferenceData.SaveLearnedData(FLog, FUi);
    }
    if (rows == TRowsAtShutdown::LeftToProcessEnd)
        return;
    // This follows the destructor's order: first the rows, then the records.
    ClearMainList();
    ClearMP3FileDataList(FCatalogue);
    FKeptTagBytes.Clear();
}
