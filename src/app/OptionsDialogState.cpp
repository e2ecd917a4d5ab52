/*
 * Keeps the options dialog's working copy of the option set in FValues and moves it between the
 * main window state and the store. Open copies the current options into FValues and remembers the
 * naming mode. The page commands, editors and pickers then change only FValues. Confirm copies
 * FValues back, applies and saves them, and refreshes rows when the naming mode differs from the
 * remembered one. Cancel reloads from the store instead.
 */
#include "app/OptionsDialogState.h"

#include "app/MainWindowState.h"
#include "net/SystemProxy.h"
#include "settings/CheckListText.h"
#include "settings/OptionPersistence.h"

#include <QFileInfo>

namespace {

// Builds a check list with every text checked, then sorts it with SortCheckList; the texts are not
// deduplicated here.
TCheckList AllChecked(const QStringList& texts) {
    TCheckList list;
    for (const QString& text : texts)
        list.append({text, true});
    SortCheckList(list);
    return list;
}

// The Suffixes page's "Default" list; a first run starts with another one.
QStringList SuffixesPageDefault() {
    return {QStringLiteral("(Acoustic)"),     QStringLiteral("(Demo)"),
            QStringLiteral("(Instrumental)"), QStringLiteral("(Live)"),
            QStringLiteral("(Reimagined)"),   QStringLiteral("(Remix)")};
}

} // namespace

TOptionsDialogState::TOptionsDialogState(TMainWindowState& state)
    : FState(state), FValues(state.Options()) {}

bool TOptionsDialogState::Open() {
    if (!FState.CanRun(TCommand::Options))
        return false;
    FValues = FState.Options();
    // Confirm compares against this value, so it must be taken when the dialog opens; until Open
    // runs it is 0.
    FRememberedMP3NameComputing = FValues.MP3NameComputing;
    return true;
}

void TOptionsDialogState::Confirm() {
    // The options are replaced before ApplyOptions and the save, so both work on the dialog's
    // values.
    FState.Options() = FValues;
    FState.ApplyOptions();
    // The store says nothing when its file cannot be written; the person would only find out
    // at the next start that the options were lost.
    if (!SaveOptionsToRegistry(FState.Store(), FValues))
        FState.Ui().ShowMessage(
            UiPort::MessageKind::Warning,
            QStringLiteral("The options could not be saved to \"%1\". They apply until the "
                           "program ends.")
                .arg(FState.Store().FileName()));
    // Compared with the mode remembered at Open, so a mode changed and then changed back within
    // one session refreshes nothing.
    if (FValues.MP3NameComputing != FRememberedMP3NameComputing)
        FState.RefreshToolButtonClick();
}

void TOptionsDialogState::Cancel() {
    FState.LoadAndApplyOptions();
    // FValues is taken back from the reloaded options, so the dialog state matches what is in
    // effect.
    FValues = FState.Options();
}

bool TOptionsDialogState::OptionEnabled(const QString& optionName) const {
    if (optionName == u"MaxSearchDepth")
        return FValues.LimitSearchDepth;
    if (optionName == u"ProxyAddress" || optionName == u"ProxyPort")
        return FValues.UseProxyServer;
    if (optionName == u"MP3GainDefaultVolume")
        return !FValues.UseMP3GainUserInterface;
    return true;
}

TUpdateDataFilesMenuState TOptionsDialogState::UpdateDataFilesMenu(int selectedIndex) const {
    TUpdateDataFilesMenuState menu;
    // Browse needs a real item. CheckAll is offered when any item is unchecked and UncheckAll when
    // any is checked, so an empty list offers neither. Example: two items, one checked, index -1
    // gives Browse false, CheckAll true, UncheckAll true.
    menu.Browse = selectedIndex >= 0 && selectedIndex < FValues.UpdateDataFiles.size();
    for (const TCheckListItem& item : FValues.UpdateDataFiles) {
        menu.CheckAll = menu.CheckAll || !item.Checked;
        menu.UncheckAll = menu.UncheckAll || item.Checked;
    }
    return menu;
}

void TOptionsDialogState::Default(TOptionsPage page) {
    switch (page) {
    case TOptionsPage::Preferences:
        FValues.RecentlyUsedFileList = 5;
        break;
    case TOptionsPage::Advanced:
        FValues.MaxSearchDepth = 8;
        break;
    // Integration has no default and Count only counts the pages, so both leave the values
    // unchanged.
    case TOptionsPage::Integration:
    case TOptionsPage::Count:
        break;
    case TOptionsPage::MP3Name:
        FValues.MP3NameComputing = nmMixed;
        break;
    case TOptionsPage::Genres:
        FValues.Genres = AllChecked(FState.ReferenceData().GenreNames());
        break;
    case TOptionsPage::Suffixes:
        FValues.Suffixes = AllChecked(SuffixesPageDefault());
        break;
    case TOptionsPage::UpdateDataFiles:
        FValues.UpdateDataFiles = AllChecked(FState.UpdateListFile().Values());
        break;
    case TOptionsPage::Update:
        FValues.UseProxyServer = false;
        FValues.ProxyAddress.clear();
        // This is the same port text UseSystemProxy falls back to when no system proxy is found.
        FValues.ProxyPort = QStringLiteral("80");
        break;
    }
}

// list names the check-list member of FValues to change, for example &TOptionSet::Genres.
void TOptionsDialogState::SetAllChecked(TCheckList TOptionSet::*list, bool checked) {
    for (TCheckListItem& item : FValues.*list)
        item.Checked = checked;
}

void TOptionsDialogState::LearnFromDataFile() {
    QStringList genres;
    const TMainList& rows = FState.MainList();
    for (int row = 0; row < rows.Count(); ++row) {
        const QString& genre = rows.Cell(row, mcGenre);
        // Genres compare case-insensitively. Example: the cells Rock, rock, Jazz and an empty one
        // give Rock and Jazz, spelled as first met; AllChecked then sorts them.
        if (!genre.isEmpty() && !genres.contains(genre, Qt::CaseInsensitive))
            genres.append(genre);
    }
    FValues.Genres = AllChecked(genres);
}

void TOptionsDialogState::UseSystemProxy(const QProcessEnvironment& env) {
    const std::optional<TSystemProxy> proxy = GetSystemProxy(QStringLiteral("http"), env);
    // UseProxyServer is true only when a proxy was found and it says to use it. With no proxy
    // found, the address is cleared and the port falls back to 80.
    FValues.UseProxyServer = proxy && proxy->UseProxy;
    FValues.ProxyAddress = proxy ? proxy->Address : QString();
    FValues.ProxyPort = proxy ? QString::number(proxy->Port) : QStringLiteral("80");
}

QString TOptionsDialogState::UpdateDataFileSource(int index) const {
    if (index < 0 || index >= FValues.UpdateDataFiles.size())
        return {};
    const QString data = FState.UpdateListFile().GetValueData(FValues.UpdateDataFiles[index].Text);
    // Keeps the text before the first '|', so "a|b|c" gives "a"; a value without '|' is returned
    // whole.
    return data.section(u'|', 0, 0);
}

void TOptionsDialogState::BrowseFolder(QString TOptionSet::*field, const QString& caption) {
    QString start = FValues.*field;
    if (start.isEmpty()) {
        // The default for the same member comes from TOptionSet::Defaults and is used only when it
        // names an existing folder.
        const QString defaultFolder = TOptionSet::Defaults(FState.OptionDefaults()).*field;
        if (!defaultFolder.isEmpty() && QFileInfo(defaultFolder).isDir())
            start = defaultFolder;
    }
    const QString picked = FState.Ui().PickFolder(caption, start);
    // An empty result means the picker was cancelled.
    if (!picked.isEmpty())
        FValues.*field = picked;
}

QString TOptionsDialogState::EditorTitle(TCheckList TOptionSet::*list) {
    // Any list other than Genres gets the Suffixes title.
    return list == &TOptionSet::Genres ? QStringLiteral("Genres Editor")
                                       : QStringLiteral("Suffixes Editor");
}

QString TOptionsDialogState::EditorText(TCheckList TOptionSet::*list) const {
    return CheckListText::Format(FValues.*list);
}

void TOptionsDialogState::SetEditorText(TCheckList TOptionSet::*list, const QString& text) {
    // The current list goes to Parse together with the edited text, so the new list is built
    // against the old one.
    FValues.*list = CheckListText::Parse(text, FValues.*list);
}
