/*
 * The main window. It builds one QAction per command-table entry and places the actions in menus
 * and the toolbar. It shows the main list through MainListModel in a table view and hands every
 * command to TMainWindowState. The selection lives both in the list's rows and in the view's
 * selection model, and it is copied in either direction under a reentrancy flag. The constructor
 * creates the UI port before the state and the actions before the menus and toolbar. It runs the
 * state's Startup before building the dialogs from the state's parts. Closing first refuses while
 * an operation runs, then shuts the state down and stores the placement.
 */
#include "gui/MainWindow.h"

#include "app/AppUpdateCheck.h"
#include "app/DataFileUpdate.h"
#include "app/ExportCommand.h"
#include "app/ToolCommands.h"
#include "app/Version.h"
#include "gui/DataFileUpdateDialog.h"
#include "gui/DesktopOpen.h"
#include "gui/FindDialog.h"
#include "gui/GenreMenu.h"
#include "gui/GuiUiPort.h"
#include "gui/MainListModel.h"
#include "gui/MenuCaption.h"
#include "gui/OptionsDialog.h"
#include "gui/PropertiesDialog.h"
#include "gui/StatisticsWindow.h"
#include "gui/UndoHistoryDialog.h"
#include "gui/UpdateNotificationWindow.h"
#include "refdata/DataFileNames.h"
#include "settings/StoreNames.h"
#include "support/PlatformFolders.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Commands whose work is built; the others stay disabled until theirs is.
bool Implemented(TCommand c) {
    // A command listed here can be enabled. RefreshActions combines this with the state's own
    // CommandEnabled answer.
    switch (c) {
    case TCommand::Browse:
    case TCommand::Open:
    case TCommand::Export:
    case TCommand::Exit:
    case TCommand::Find:
    case TCommand::Fix:
    case TCommand::Refresh:
    case TCommand::UndoLastChanges:
    case TCommand::UndoHistory:
    case TCommand::MP3val:
    case TCommand::MP3Gain:
    case TCommand::Mp3tag:
    case TCommand::Statistics:
    case TCommand::Options:
    case TCommand::UpdateDataFiles:
    case TCommand::ReleaseNotes:
    case TCommand::CheckForUpdates:
    case TCommand::About:
        return true;
    default:
        return false;
    }
}

// Only actions whose command has a toolbar hint take an icon from here, drawn from the current
// style.
QStyle::StandardPixmap IconOf(TCommand c) {
    switch (c) {
    case TCommand::Browse:
        return QStyle::SP_DirOpenIcon;
    case TCommand::Open:
        return QStyle::SP_DialogOpenButton;
    case TCommand::Export:
        return QStyle::SP_DialogSaveButton;
    case TCommand::Find:
        return QStyle::SP_FileDialogContentsView;
    case TCommand::Fix:
        return QStyle::SP_DialogApplyButton;
    case TCommand::Refresh:
        return QStyle::SP_BrowserReload;
    case TCommand::MP3val:
        return QStyle::SP_DialogYesButton;
    case TCommand::MP3Gain:
        return QStyle::SP_MediaVolume;
    case TCommand::Mp3tag:
        return QStyle::SP_FileDialogDetailedView;
    case TCommand::Statistics:
        return QStyle::SP_FileDialogInfoView;
    case TCommand::UpdateDataFiles:
        return QStyle::SP_ArrowDown;
    case TCommand::Options:
        return QStyle::SP_FileDialogListView;
    case TCommand::About:
        return QStyle::SP_MessageBoxInformation;
    case TCommand::Exit:
        return QStyle::SP_DialogCloseButton;
    default:
        return QStyle::SP_CustomBase;
    }
}

// Only local files count. A drag that carries only web addresses gives an empty list, so it is
// neither accepted nor dropped.
QStringList LocalPaths(const QMimeData* mime) {
    QStringList paths;
    if (mime)
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
    return paths;
}

} // namespace

// The window opens at 957×621 until RestorePlacement applies any stored geometry.
MainWindow::MainWindow(const TMainWindowPaths& paths, const UiFactory& uiFactory, QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Varnholm"));
    setObjectName(QStringLiteral("MainWindow"));
    setAcceptDrops(true);
    resize(957, 621);

    // The progress bar and status label are created before the UI port, which receives them.
    // CreateList and the status bar place them in the window later.
    FProgressBar = new QProgressBar;
    FStatusLabel = new QLabel;
    // A given factory builds the UI port in place of GuiUiPort.
    FUi = uiFactory ? uiFactory(this, FProgressBar, FStatusLabel)
                    : std::make_unique<GuiUiPort>(this, FProgressBar, FStatusLabel);
    // The state and the export command receive references to the port and the state, so these
    // members must be created in this order.
    FState = std::make_unique<TMainWindowState>(*FUi, paths);
    FExport = std::make_unique<TExportCommand>(*FState);

    // Actions come first, because menus, toolbar and context menu look them up by command. Every
    // action starts disabled until RefreshActions at the end.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateList();
    CreateContextMenu();
    statusBar()->addWidget(FStatusLabel, 1);
    ConnectState();

    // Startup runs before the dialogs, the data file update and the statistics and undo windows
    // are built from the state's parts.
    FState->Startup();
    FOptionsDialog = new OptionsDialog(FState->OptionsDialog(), this);
    FPropertiesDialog = new PropertiesDialog(FState->PropertiesDialog(), this);
    FDataFileUpdate =
        std::make_unique<TDataFileUpdate>(FState->Ui(), FState->Options(), FState->UpdateListFile(),
                                          FState->ReferenceData(), FState->Log());
    FDataFileUpdateDialog = new DataFileUpdateDialog(*FDataFileUpdate, this);
    FStatistics = new StatisticsWindow(*FState, this);
    FUndoHistory = new UndoHistoryDialog(*FState, this);
    FUndoHistory->Connect(Action(TCommand::UndoLastChanges), Action(TCommand::UndoHistory));
    FAppUpdate = std::make_unique<TAppUpdateCheck>(*FUi);
    ConnectToDesktop(*FAppUpdate, this, *FUi);
    // Status bar, placement, sort arrow and action states are taken from the state last, after
    // Startup.
    FState->UpdateStatusBar();
    RestorePlacement();
    ShowSortArrow();
    RefreshActions();
}

MainWindow::~MainWindow() {
    // The state goes before the widgets that follow it: nothing may reach them any more.
    FState->MainList().disconnect();
    FState->disconnect();
}

void MainWindow::CreateActions() {
    // FActions is indexed by the command's enum value.
    for (const TCommandInfo& info : CommandTable) {
        auto* action = new QAction(QString::fromLatin1(info.MenuText), this);
        // The test reads the first character, so an empty string leaves the action without a
        // shortcut. The same holds for the toolbar hint below.
        if (*info.Shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(info.Shortcut)));
        if (*info.ToolbarHint) {
            action->setIconText(QString::fromLatin1(info.ToolbarHint));
            action->setToolTip(QString::fromLatin1(info.ToolbarHint));
            action->setIcon(style()->standardIcon(IconOf(info.Command)));
        }
        action->setEnabled(false);
        FActions[static_cast<int>(info.Command)] = action;
    }
    connect(Action(TCommand::Browse), &QAction::triggered, this,
            [this] { FState->BrowseCommand(); });
    connect(Action(TCommand::Open), &QAction::triggered, this, [this] { FState->OpenCommand(); });
    connect(Action(TCommand::Export), &QAction::triggered, this,
            [this] { FExport->ExportToolButtonClick(); });
    // Statistics goes through the statistics window's own state object.
    connect(Action(TCommand::Statistics), &QAction::triggered, this,
            [this] { FStatistics->State().StatisticsToolButtonClick(); });
    // Exit closes the window, so it passes through closeEvent and its refusal while an operation
    // runs.
    connect(Action(TCommand::Exit), &QAction::triggered, this, &QWidget::close);
    connect(Action(TCommand::Fix), &QAction::triggered, this,
            [this] { FState->FixToolButtonClick(); });
    connect(Action(TCommand::Refresh), &QAction::triggered, this,
            [this] { FState->RefreshToolButtonClick(); });
    connect(Action(TCommand::MP3val), &QAction::triggered, this,
            [this] { FState->Tools().MP3valToolButtonClick(); });
    connect(Action(TCommand::MP3Gain), &QAction::triggered, this,
            [this] { FState->Tools().MP3GainToolButtonClick(); });
    connect(Action(TCommand::Mp3tag), &QAction::triggered, this,
            [this] { FState->Tools().Mp3tagToolButtonClick(); });
    // Find does nothing on an empty list.
    connect(Action(TCommand::Find), &QAction::triggered, this, [this] {
        if (FState->MainList().Count() > 0)
            FState->ListView().Find();
    });
    connect(Action(TCommand::Options), &QAction::triggered, this,
            [this] { FOptionsDialog->Execute(); });
    // The transfers let the window handle its events: they hold the gate while they run.
    connect(Action(TCommand::UpdateDataFiles), &QAction::triggered, this, [this] {
        const TOperationHold hold(*FState);
        FDataFileUpdateDialog->Execute();
    });
    connect(Action(TCommand::ReleaseNotes), &QAction::triggered, this,
            &MainWindow::ShowReleaseNotes);
    connect(Action(TCommand::CheckForUpdates), &QAction::triggered, this, [this] {
        // The hold lasts until the lambda returns, which covers the whole update check.
        const TOperationHold hold(*FState);
        RunCheckForUpdates(*FAppUpdate, FState->Options(), this);
    });
    connect(Action(TCommand::About), &QAction::triggered, this, &MainWindow::ShowAbout);
}

void MainWindow::CreateMenus() {
    // Each menu gathers, in table order, the commands whose Menu field names it.
    const std::pair<TMenu, const char*> menus[] = {
        {TMenu::File, "&File"}, {TMenu::Tools, "&Tools"}, {TMenu::Help, "&Help"}};
    for (const auto& [menuId, title] : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
        for (const TCommandInfo& info : CommandTable) {
            if (info.Menu != menuId)
                continue;
            if (info.SeparatorBefore)
                menu->addSeparator();
            menu->addAction(Action(info.Command));
        }
    }
}

void MainWindow::CreateToolBar() {
    QToolBar* toolBar = addToolBar(QStringLiteral("Toolbar"));
    toolBar->setObjectName(QStringLiteral("MainToolBar"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // ToolbarOrder, not the command table, fixes the toolbar's order and separators.
    for (TCommand command : ToolbarOrder) {
        if (CommandInfo(command).ToolbarSeparatorBefore)
            toolBar->addSeparator();
        toolBar->addAction(Action(command));
    }
    // A right click on Browse or Open offers the recently used folders or files.
    const std::pair<TCommand, QMenu* (MainWindow::*)()> histories[] = {
        {TCommand::Browse, &MainWindow::BuildBrowseHistoryMenu},
        {TCommand::Open, &MainWindow::BuildOpenHistoryMenu}};
    for (const auto& [command, build] : histories) {
        // widgetForAction returns the button that the toolbar made for the action. The history
        // menu is opened at that button.
        QWidget* button = toolBar->widgetForAction(Action(command));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button, build = build](const QPoint& pos) {
                    // The menu is built afresh on each right click, so it shows the current
                    // history. unique_ptr deletes it once exec returns.
                    std::unique_ptr<QMenu> menu((this->*build)());
                    menu->exec(button->mapToGlobal(pos));
                });
    }
}

QMenu* MainWindow::BuildBrowseHistoryMenu() {
    auto* menu = new QMenu(this);
    // Each item passes its index, not its text, to the state. The index refers to the history as
    // it stood when the menu was built.
    const QStringList& history = FState->BrowseHistory();
    for (int i = 0; i < history.size(); ++i)
        connect(menu->addAction(MenuCaption(history[i])), &QAction::triggered, this,
                [this, i] { FState->BrowseHistoryClick(i); });
    return menu;
}

QMenu* MainWindow::BuildOpenHistoryMenu() {
    auto* menu = new QMenu(this);
    const QStringList& history = FState->OpenHistory();
    for (int i = 0; i < history.size(); ++i)
        connect(menu->addAction(MenuCaption(history[i])), &QAction::triggered, this,
                [this, i] { FState->OpenHistoryClick(i); });
    return menu;
}

void MainWindow::CreateList() {
    FModel = new MainListModel(FState->MainList(), this);
    FListView = new QTableView;
    FListView->setModel(FModel);
    FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListView->setShowGrid(false);
    FListView->setWordWrap(false);
    FListView->setAlternatingRowColors(false);
    FListView->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels, so a 14-pixel font gives 20-pixel rows.
    FListView->verticalHeader()->setDefaultSectionSize(FListView->fontMetrics().height() + 6);
    QHeaderView* header = FListView->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < MainListColumnCount; ++c)
        FListView->setColumnWidth(c, MainListColumns[std::size_t(c)].DefaultWidth);
    // The selection of an unfocused list keeps the colours of a focused one.
    QPalette palette = FListView->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    FListView->setPalette(palette);
    // Clicks arrive at the viewport and keys at the view, so eventFilter needs a filter on both.
    FListView->viewport()->installEventFilter(this);
    FListView->installEventFilter(this);
    FListView->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FListView);
    // This range holds until a phase sets its own maximum through the UI port.
    FProgressBar->setRange(0, 32767);
    FProgressBar->setValue(0);
    FProgressBar->setTextVisible(false);
    layout->addWidget(FProgressBar);
    setCentralWidget(central);

    // A header click sorts, through HeaderClicked.
    connect(header, &QHeaderView::sectionClicked, this, &MainWindow::HeaderClicked);
    // View selection changes go to the list. A model reset clears the view's selection, so
    // RowsReplaced copies the list's selection back.
    connect(FListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::SyncSelectionToList);
    connect(FModel, &MainListModel::RowsReplaced, this, &MainWindow::SyncSelectionFromList);
    // A double click on empty space gives an invalid index and opens nothing.
    connect(FListView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            ShowProperties();
    });
    connect(FListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu is rebuilt before each showing. The position arrives in viewport coordinates,
        // so it is mapped from the viewport.
        PrepareContextMenu();
        FContextMenu->exec(FListView->viewport()->mapToGlobal(pos));
    });
}

void MainWindow::CreateContextMenu() {
    FContextMenu = new QMenu(this);
    // This first build gives the menu its items at start. Each right click rebuilds it.
    PrepareContextMenu();
}

void MainWindow::PrepareContextMenu() {
    // The items and their states are taken from the state each time the menu opens.
    const TContextMenuState menu = FState->PopupMenu1Popup();
    TMainWindowState* state = FState.get();
    // clear() leaves the submenus of the last time, which the menu owns: they go too.
    qDeleteAll(FContextMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    FContextMenu->clear();
    // add makes an action in the given menu with its enabled state and click handler. handler is
    // generic, so each call can pass its own lambda type.
    auto add = [this](QMenu* into, const char* caption, bool enabled, auto handler) {
        QAction* action = into->addAction(QString::fromLatin1(caption));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Properties is the default item, shown in bold as a double click would run it.
    QAction* properties =
        add(FContextMenu, "Properties", menu.Properties, [this] { ShowProperties(); });
    QFont bold = properties->font();
    bold.setBold(true);
    properties->setFont(bold);
    FContextMenu->setDefaultAction(properties);
    FContextMenu->addSeparator();
    add(FContextMenu, "Fix", menu.Fix, [state] { state->Fix1Click(); });
    add(FContextMenu, "Refresh", menu.Refresh, [state] { state->Refresh1Click(); });
    FContextMenu->addSeparator();
    add(FContextMenu, "Explore", menu.Explore, [this] { Explore(); });
    FContextMenu->addSeparator();
    add(FContextMenu, "Mp3tag", menu.Mp3tag, [state] { state->Tools().Mp3tag2Click(); });
    FContextMenu->addSeparator();
    QMenu* clear = FContextMenu->addMenu(QStringLiteral("Clear"));
    // The Clear items themselves are always enabled. Whether the submenu opens depends on the
    // state's Clear flag.
    clear->setEnabled(menu.Clear);
    add(clear, "Comments", true, [state] { state->Comments1Click(); });
    add(clear, "Cover Art", true, [state] { state->CoverArt1Click(); });
    add(clear, "Genre", true, [state] { state->Genre1Click(); });
    add(clear, "Title Suffix", true, [state] { state->TitleSuffix1Click(); });
    add(clear, "Track Number", true, [state] { state->TrackNumber1Click(); });
    FContextMenu->addSeparator();
    QMenu* suffixes = FContextMenu->addMenu(QStringLiteral("Add Suffix To Title"));
    suffixes->setEnabled(menu.AddSuffixToTitle);
    // Each suffix item captures its own text, which it passes to the state on a click.
    for (const QString& suffix : menu.AddSuffixToTitleItems)
        connect(suffixes->addAction(MenuCaption(suffix)), &QAction::triggered, this,
                [state, suffix] { state->AddSuffixToTitlePopupMenuClick(suffix); });
    add(FContextMenu, "Lowercase Title", menu.LowercaseTitle,
        [state] { state->LowercaseTitle1Click(); });
    add(FContextMenu, "Replace [] By () In Title", menu.ReplaceByInTitle,
        [state] { state->ReplaceByInTitle1Click(); });
    FContextMenu->addSeparator();
    QMenu* genres = FContextMenu->addMenu(QStringLiteral("Set Genre To"));
    genres->setEnabled(menu.SetGenreTo);
    // InUse scans the list each time the menu opens and stops early once every genre has been
    // found.
    GenreMenu::Fill(genres, menu.SetGenreToItems,
                    GenreMenu::InUse(menu.SetGenreToItems, state->MainList()),
                    [state](const QString& genre) { state->SetGenreToPopupMenuClick(genre); });
    FContextMenu->addSeparator();
    add(FContextMenu, "Embed Cover Art", menu.EmbedCoverArt,
        [state] { state->EmbedCoverArt1Click(); });
}

void MainWindow::ConnectState() {
    TMainWindowState& state = *FState;
    connect(&state, &TMainWindowState::CommandStatesChanged, this, &MainWindow::RefreshActions);
    connect(&state, &TMainWindowState::ListToolTipChanged, this,
            [this](const QString& tip) { FListView->setToolTip(tip); });
    connect(&state.MainList(), &TMainList::SelectionChanged, this,
            &MainWindow::SyncSelectionFromList);
    // FocusRequested moves the current row and scrolls to it.
    connect(&state.MainList(), &TMainList::FocusRequested, this, [this](int row) {
        const QModelIndex index = FModel->index(row, 0);
        // NoUpdate moves the current index without touching the selection, which the list keeps
        // for itself.
        FListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        FListView->scrollTo(index);
        FListView->setFocus();
    });
    // The state reaches the view's column widths only through these two callbacks.
    state.MainListColumnWidths = [this] {
        QList<int> widths;
        for (int c = 0; c < MainListColumnCount; ++c)
            widths.append(FListView->columnWidth(c));
        return widths;
    };
    state.SetMainListColumnWidths = [this](const QList<int>& widths) {
        // Widths beyond the column count are ignored. A shorter list leaves the remaining columns
        // as they are.
        for (int c = 0; c < widths.size() && c < MainListColumnCount; ++c)
            FListView->setColumnWidth(c, widths[c]);
    };
    // The find window follows the state's find dialog record through UpdateFindDialog.
    state.ListView().OnFindDialogChanged = [this] { UpdateFindDialog(); };
    state.ListView().OnFocusList = [this] { FListView->setFocus(); };
}

void MainWindow::RefreshActions() {
    // Every action is recomputed on each CommandStatesChanged, not only the one that changed.
    for (const TCommandInfo& info : CommandTable)
        Action(info.Command)
            ->setEnabled(Implemented(info.Command) && FState->CommandEnabled(info.Command));
}

void MainWindow::SyncSelectionFromList() {
    if (FSyncingSelection)
        return;
    // FSyncingSelection keeps the selectionChanged that this causes from being written back to the
    // list, and SyncSelectionToList keeps the reverse from happening.
    FSyncingSelection = true;
    QItemSelection selection;
    const TMainList& list = FState->MainList();
    int first = -1;
    // Runs of selected rows become ranges. The loop goes one past the end so that a run reaching
    // the last row is closed. With rows 2, 3, 4 and 7 selected in an 8-row list, this gives ranges
    // 2–4 and 7–7.
    for (int row = 0; row <= list.Count(); ++row) {
        const bool selected = row < list.Count() && list.Row(row).Selected;
        if (selected && first < 0)
            first = row;
        if (!selected && first >= 0) {
            selection.select(FModel->index(first, 0),
                             FModel->index(row - 1, MainListColumnCount - 1));
            first = -1;
        }
    }
    // ClearAndSelect replaces the view's whole selection with the list's in one step.
    FListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FSyncingSelection = false;
}

void MainWindow::SyncSelectionToList(const QItemSelection& selected,
                                     const QItemSelection& deselected) {
    if (FSyncingSelection)
        return;
    FSyncingSelection = true;
    TMainList& list = FState->MainList();
    // Only the changed ranges arrive, so rows outside them keep their flags. Rows at or past the
    // list's count are skipped.
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row < list.Count())
                list.SetSelected(row, false);
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row < list.Count())
                list.SetSelected(row, true);
    FSyncingSelection = false;
}

void MainWindow::HeaderClicked(int column) {
    // Reordering the rows under a running operation would move its rows away from it.
    if (!FState->CanChangeList())
        return;
    // ColumnClick sorts the list. The header arrow then shows whichever column and direction the
    // sort settled on.
    FState->ListView().ColumnClick(column);
    ShowSortArrow();
}

void MainWindow::ShowSortArrow() {
    QHeaderView* header = FListView->horizontalHeader();
    const TListSort& sort = FState->ListView();
    // A negative LastSortIndex means the list has not been sorted, so no arrow is shown.
    if (sort.LastSortIndex() < 0) {
        header->setSortIndicatorShown(false);
        return;
    }
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sort.LastSortIndex(),
                             sort.LastSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void MainWindow::UpdateFindDialog() {
    // The state's record decides. If it is absent or not Visible, the window is hidden. Otherwise
    // the window is created once, given the record's text, then shown and activated.
    const auto& dialog = FState->ListView().FindDialog();
    if (!dialog || !dialog->Visible) {
        if (FFindDialog)
            FFindDialog->hide();
        return;
    }
    if (!FFindDialog) {
        FFindDialog = new FindDialog(this);
        // The dialog stays open beside the window, also while a long operation runs.
        connect(FFindDialog, &FindDialog::FindClicked, this, [this](const QString& text) {
            // A search is passed on only while Find may run, since the dialog can still be used
            // during an operation.
            if (FState->CanRun(TCommand::Find))
                FState->ListView().FindDialogFind(text);
        });
        connect(FFindDialog, &FindDialog::Closed, this,
                [this] { FState->ListView().FindDialogClosed(); });
    }
    FFindDialog->SetText(dialog->Text);
    FFindDialog->show();
    FFindDialog->raise();
    FFindDialog->activateWindow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release, or an Up or Down key release, lets the state react to the new current row
    // through ListClick.
    if (watched == FListView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        FState->ListClick();
    } else if (watched == FListView && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            FState->ListClick();
    } else if (watched == FListView && event->type() == QEvent::KeyPress &&
               FState->MainList().Count() > 0) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_F3 && keyEvent->modifiers() == Qt::NoModifier &&
            FState->CanRun(TCommand::Find)) {
            FState->ListView().FindNext();
            return true;
        }
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            ShowProperties();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ShowProperties() {
    FPropertiesDialog->Execute();
}

void MainWindow::HandleCommandLine(const QStringList& arguments) {
    FState->HandleCommandLine(arguments);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only when it carries at least one local path.
    if (!LocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    FState->HandleDrop(paths);
}

void MainWindow::RestorePlacement() {
    // The current geometry is the default, which GetFormInfo may replace with stored values. It is
    // given the available screen size, or 1280×800 when the window has no screen yet.
    TFormPlacement placement{height(), x(), y(), width(), TFormState::Normal};
    const QScreen* screen = this->screen();
    const QSize screenSize = screen ? screen->availableSize() : QSize(1280, 800);
    FState->Store().GetFormInfo(StoreNames::MainWindowFormInfo, placement, true, screenSize);
    // A stored zero width or height leaves the geometry alone.
    if (placement.Width > 0 && placement.Height > 0)
        setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
    if (placement.State == TFormState::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::StorePlacement() {
    // A maximized or minimized window stores its normal geometry, so a restore gets the size the
    // window returns to.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const TFormState state = isMaximized()   ? TFormState::Maximized
                             : isMinimized() ? TFormState::Minimized
                                             : TFormState::Normal;
    FState->Store().SetFormInfo(StoreNames::MainWindowFormInfo,
                                {normal.height(), normal.x(), normal.y(), normal.width(), state});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running operation would go on over records that shut-down releases: ask it to stop.
    if (!FState->CanChangeList()) {
        // The close is ignored. The person must close again once the operation has stopped.
        FState->ListClick();
        event->ignore();
        return;
    }
    // FClosed limits Shutdown and StorePlacement to a single run even if close events repeat.
    if (!FClosed) {
        FClosed = true;
        if (FFindDialog)
            FFindDialog->close();
        FState->Shutdown();
        StorePlacement();
    }
    event->accept();
}

void MainWindow::ShowReleaseNotes() {
    const QString notes =
        PlatformFolders::InstalledDataFolder() + u'/' + DataFileNames::ReleaseNotes;
    // Nothing happens when the release notes file is missing.
    if (QFileInfo::exists(notes))
        OpenWithDesktop(*FUi, QUrl::fromLocalFile(notes));
}

void MainWindow::ShowAbout() {
    QMessageBox::about(
        this, QStringLiteral("About Varnholm"),
        QStringLiteral("Varnholm %1\nKeeps an MP3 library in order.").arg(VersionTextWithBuild()));
}

void MainWindow::Explore() {
    // Only the first selected row is explored. Its Location cell is opened by the desktop as a
    // local path, and with no selection nothing happens.
    const int row = FState->MainList().FirstSelected();
    if (row >= 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(FState->MainList().Cell(row, mcLocation)));
}
