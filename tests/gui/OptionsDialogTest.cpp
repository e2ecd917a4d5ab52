/*
 * Qt Test cases for the Options dialog, driven through the toolbar Options command of a test
 * Session. Each case calls RunOptions, which queues its steps on a zero-delay timer so that they
 * run inside the modal dialog's own event loop. The steps find controls by object name and use
 * Click, EditList and the context menus to change them. RunOptions then closes the dialog with OK
 * or Cancel, and the checks read the session's option set, its settings store, a restarted session
 * or the command-line tool to see what was kept.
 */
#include "gui/OptionsDialog.h"
#include "GuiSession.h"
#include "GuiTests.h"
#include "app/MainListColumns.h"
#include "gui/StringListEditor.h"
#include "settings/OptionPersistence.h"
#include "testsupport/Mp3Fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Chooses how RunOptions and EditList end a dialog that the steps left open: accept() for Ok,
// reject() for Cancel.
enum class Close { Ok, Cancel };

// Runs the Options command from the toolbar; steps act on the shown dialog, which is then
// closed with OK or Cancel unless the steps closed it.
void RunOptions(Session& s, const std::function<void(OptionsDialog&)>& steps,
                Close close = Close::Ok) {
    // The dialog is fetched before the command runs so the timer below can use it as its context.
    // The lambda captures by reference, and those references stay valid because trigger() only
    // returns after the modal dialog has closed.
    OptionsDialog* dialog = s.window->Options();
    // A zero-delay single shot runs once an event loop processes events, here the modal loop that
    // trigger() starts. Since the dialog is the context object, the call is dropped if the dialog
    // is destroyed first.
    QTimer::singleShot(0, dialog, [&] {
        // A failing QVERIFY returns only from this lambda, so the steps are skipped and the
        // failure is recorded for the running test slot.
        QVERIFY(dialog->isVisible() && dialog->isModal());
        steps(*dialog);
        // The steps may have closed it with a key already.
        if (dialog->isVisible())
            close == Close::Ok ? dialog->accept() : dialog->reject();
    });
    // Opens the dialog modally; control comes back here once the dialog is closed by the steps, by
    // accept() or by reject().
    s.window->Action(TCommand::Options)->trigger();
    QVERIFY(!dialog->isVisible());
}

// findChild searches all descendants recursively by objectName. When nothing matches, the warning
// names the control and nullptr is returned.
template <class T> T* Control(OptionsDialog& d, const char* name) {
    T* control = d.findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qWarning("no control %s", name);
    return control;
}

// A page command: several pages have a "Default" button.
void Click(OptionsDialog& d, TOptionsPage page, const char* button) {
    // The page is made current first so that its widgets are shown; the isVisible check below
    // depends on this.
    d.Pages()->setCurrentIndex(int(page));
    // The search is limited to that page's widget because several pages hold a button with the
    // same object name, for example "Default".
    auto* b = d.Pages()->widget(int(page))->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY(b && b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens the string list editor with the page's "Edit..." button and answers it.
QString EditList(OptionsDialog& d, TOptionsPage page, const QString& newText, Close close) {
    // Receives the editor's title and text as shown, before the new text replaces them.
    QString shown;
    // As in RunOptions, the editor is fetched before the click so the timer can be bound to it.
    // The timer then answers the editor from the event loop that the "Edit" click starts.
    StringListEditor* editor = d.Editor();
    QTimer::singleShot(0, editor, [&] {
        // Joins the title and the text with '|', for example "Genres Editor|Polka Noir\n√Rock\n".
        shown = editor->windowTitle() + u'|' + editor->TextField()->toPlainText();
        editor->TextField()->setPlainText(newText);
        close == Close::Ok ? editor->accept() : editor->reject();
    });
    Click(d, page, "Edit");
    return shown;
}

// The list's items as «text=1» / «text=0».
QStringList Items(QListWidget* list) {
    // A checked item "Rock" is listed as "Rock=1". Any state other than Qt::Checked, partial
    // included, gives "=0".
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "=1" : "=0");
    return items;
}

// Returns the first action whose text matches exactly, or nullptr when there is none. Separators
// have empty text, so they never match a name.
QAction* MenuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Every slot builds its own Session, so settings changed in one case do not reach another.
class OptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void PagesButtonsAndKeys() {
        Session s;
        QVERIFY(s.window->Action(TCommand::Options)->isEnabled());
        RunOptions(
            s,
            [](OptionsDialog& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Options"));
                QStringList pages;
                for (int i = 0; i < d.Pages()->count(); ++i)
                    pages << d.Pages()->tabText(i);
                // The page order matters because TOptionsPage values are used as tab indexes, both
                // in setCurrentIndex and in widget(int(page)).
                QCOMPARE(pages, QStringList({"Preferences", "Advanced", "Integration", "MP3 Name",
                                             "Genres", "Suffixes", "Update Data Files", "Update"}));
                QCOMPARE(d.Pages()->currentIndex(), 0);
                QCOMPARE(Control<QPushButton>(d, "IE")->text(), QStringLiteral("System"));
                QCOMPARE(Control<QSpinBox>(d, "RecentlyUsedFileList")->maximum(), 100);
                QCOMPARE(Control<QSpinBox>(d, "MaxSearchDepth")->maximum(), 128);
                QCOMPARE(Control<QSpinBox>(d, "MP3GainDefaultVolume")->maximum(), 100);
                QCOMPARE(Control<QRadioButton>(d, "MP3NameComputing3")->text(),
                         QStringLiteral("Mixed (Expanded/Folded)"));
                // In a fresh session the mixed naming mode, MP3NameComputing3, is the one
                // selected.
                QVERIFY(Control<QRadioButton>(d, "MP3NameComputing3")->isChecked());
                // Integration is the one page without "Default".
                for (int page = 0; page < d.Pages()->count(); ++page)
                    QCOMPARE(d.Pages()->widget(page)->findChild<QPushButton*>("Default") != nullptr,
                             page != int(TOptionsPage::Integration));
                // Only digits reach the proxy port.
                auto* port = Control<QLineEdit>(d, "ProxyPort");
                // Each pair gives a port text and the state the validator must report for it:
                // digits only, with no letters and no leading space.
                for (const auto& [text, state] : {std::pair{"8080", QValidator::Acceptable},
                                                  std::pair{"80a", QValidator::Invalid},
                                                  std::pair{" 80", QValidator::Invalid}}) {
                    // validate() takes a non-const QString and an int position by reference, so
                    // both need local copies.
                    QString t = QString::fromLatin1(text);
                    int position = 0;
                    QCOMPARE(port->validator()->validate(t, position), state);
                }
                // Leaves the dialog on page 4 before cancelling, so the next run can check that it
                // opens on the first page again.
                d.Pages()->setCurrentIndex(4);
            },
            Close::Cancel);

        // Enter confirms, Escape cancels; the first page is shown each time.
        RunOptions(s, [](OptionsDialog& d) {
            QCOMPARE(d.Pages()->currentIndex(), 0);
            Control<QCheckBox>(d, "Recursive")->click();
            // Escape rejects the dialog, so the click on Recursive is discarded.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        // Recursive is still on, which shows both that a fresh session starts with it on and that
        // the click made before Escape was discarded.
        QVERIFY(s.State().Options().Recursive);
        RunOptions(
            s,
            [](OptionsDialog& d) {
                Control<QCheckBox>(d, "Recursive")->click();
                // Return activates the dialog's default button, which accepts the dialog. Cancel
                // is never applied because the dialog is already hidden when RunOptions checks it.
                QTest::keyClick(&d, Qt::Key_Return);
                // The default button answers with an animated click.
                QTRY_VERIFY(!d.isVisible());
            },
            Close::Cancel);
        // The Return press saved the unchecked Recursive box.
        QVERIFY(!s.State().Options().Recursive);
    }

    void EnablingRulesAfterLoadAndAfterEachToggle() {
        Session s;
        TSettingsStore& store = s.State().Store();
        // The values are written to the store before Restart so that the restarted session loads
        // them into the dialog.
        store.SetValue("Options\\LimitSearchDepth", true);
        store.SetValue("Options\\UseProxyServer", false);
        store.SetValue("Options\\UseMP3GainUserInterface", true);
        s.Restart();
        RunOptions(
            s,
            [](OptionsDialog& d) {
                // Each rule pairs a checkbox with the fields it enables. Inverted means the fields
                // are enabled while the box is unchecked.
                const struct {
                    const char* Box;
                    QStringList Fields;
                    bool Inverted;
                } rules[] = {
                    {"LimitSearchDepth", {"MaxSearchDepth"}, false},
                    {"UseProxyServer", {"ProxyAddress", "ProxyPort"}, false},
                    {"UseMP3GainUserInterface", {"MP3GainDefaultVolume"}, true},
                };
                for (const auto& rule : rules) {
                    auto* box = Control<QCheckBox>(d, rule.Box);
                    // Three clicks test both states of the box and then the first state again, so
                    // the rule is checked again after each toggle as well as right after loading.
                    for (int toggle = 0; toggle < 3; ++toggle) {
                        for (const QString& field : rule.Fields)
                            QCOMPARE(d.findChild<QWidget*>(field)->isEnabled(),
                                     box->isChecked() != rule.Inverted);
                        box->click();
                    }
                }
                // The Update page's "Default" turns the proxy off and its fields with it.
                Control<QCheckBox>(d, "UseProxyServer")->setChecked(true);
                QVERIFY(Control<QLineEdit>(d, "ProxyPort")->isEnabled());
                Click(d, TOptionsPage::Update, "Default");
                QVERIFY(!Control<QCheckBox>(d, "UseProxyServer")->isChecked());
                QVERIFY(!Control<QLineEdit>(d, "ProxyAddress")->isEnabled());
                // Besides turning the proxy off, the Update page's "Default" resets the port text
                // to "80".
                QCOMPARE(Control<QLineEdit>(d, "ProxyPort")->text(), QStringLiteral("80"));
            },
            Close::Cancel);
        // A cancelled dialog shows the loaded values and their rules again.
        RunOptions(
            s,
            [](OptionsDialog& d) {
                // After the cancelled run the loaded values come back: LimitSearchDepth is checked
                // again and MP3GainDefaultVolume is disabled again.
                QVERIFY(Control<QCheckBox>(d, "LimitSearchDepth")->isChecked());
                QVERIFY(Control<QSpinBox>(d, "MaxSearchDepth")->isEnabled());
                QVERIFY(!Control<QSpinBox>(d, "MP3GainDefaultVolume")->isEnabled());
            },
            Close::Cancel);
    }

    void PreferencesDefaultChangesOnlyTheHistoryLength() {
        Session s;
        const TOptionSet before = s.State().Options();
        RunOptions(s, [](OptionsDialog& d) {
            Control<QCheckBox>(d, "Recursive")->click();
            Control<QCheckBox>(d, "RememberColumnsSize")->click();
            Control<QSpinBox>(d, "RecentlyUsedFileList")->setValue(40);
            // After this click the history length is 5 and Recursive stays as the user left it,
            // which shows that this Default touches only the history length.
            Click(d, TOptionsPage::Preferences, "Default");
            QCOMPARE(Control<QSpinBox>(d, "RecentlyUsedFileList")->value(), 5);
            QVERIFY(!Control<QCheckBox>(d, "Recursive")->isChecked());
        });
        // The expected set keeps the original history length, so the fresh session's value must
        // also be 5; only the two clicked boxes differ from before.
        TOptionSet expected = before;
        expected.Recursive = false;
        expected.RememberColumnsSize = true;
        QCOMPARE(s.State().Options(), expected);
    }

    void GenresDefaultThenCancelKeepsTheList() {
        Session s;
        // A store key "Genres\\Jazz" set to 1 loads as a single checked genre, "Jazz".
        s.State().Store().SetValue("Genres\\Jazz", 1);
        s.Restart();
        RunOptions(
            s,
            [](OptionsDialog& d) {
                auto* genres = Control<QListWidget>(d, "Genres");
                QCOMPARE(Items(genres), QStringList({"Jazz=1"}));
                Click(d, TOptionsPage::Genres, "Default");
                // Default fills the list from the genre data file, which holds more than 20
                // entries, all checked.
                QVERIFY(genres->count() > 20);
                QVERIFY(Items(genres).contains("Rock=1"));
                // The data file's comments are no genres.
                for (const QString& item : Items(genres))
                    QVERIFY2(!item.startsWith(u'#') && !item.startsWith(u'='), qPrintable(item));
            },
            Close::Cancel);
        // Cancel throws away the Default list, so the saved genres are still the single Jazz
        // entry.
        QCOMPARE(s.State().Options().Genres, TCheckList({{"Jazz", true}}));
        RunOptions(
            s,
            [](OptionsDialog& d) {
                QCOMPARE(Items(Control<QListWidget>(d, "Genres")), QStringList({"Jazz=1"}));
            },
            Close::Cancel);
    }

    void RefreshOnlyWhenTheNamingModeChanged() {
        Session s;
        // One file with artist (TPE1) and title (TIT2) frames, so the computed name can be checked
        // against them.
        s.home.Write("lib/a.mp3", Mp3Fixture().Text("TPE1", "Band").Text("TIT2", "Song").Bytes());
        s.Browse(s.home.File("lib"));
        QCOMPARE(s.State().MainList().Count(), 1);
        QStringList statuses;
        // Records every status text so the test can see whether a refresh ran.
        QObject::connect(&s.State(), &TMainWindowState::StatusTextChanged,
                         [&](const QString& text) { statuses << text; });
        // OK with nothing changed must not refresh the list.
        RunOptions(s, [](OptionsDialog&) {});
        QVERIFY(!statuses.contains("Refreshing files"));
        RunOptions(s, [](OptionsDialog& d) {
            // The MP3Name Default leaves mode 3 selected, so switching to mode 0 is a real change;
            // after OK the list is refreshed and the computed name becomes "Band-Song.mp3".
            Click(d, TOptionsPage::MP3Name, "Default");
            QVERIFY(Control<QRadioButton>(d, "MP3NameComputing3")->isChecked());
            Control<QRadioButton>(d, "MP3NameComputing0")->click();
        });
        QVERIFY(statuses.contains("Refreshing files"));
        QCOMPARE(s.Column(mcComputedName), QStringList({"Band-Song.mp3"}));
    }

    void EditorMarksNewLinesAndBlankLines() {
        Session s;
        RunOptions(s, [](OptionsDialog& d) {
            auto* suffixes = Control<QListWidget>(d, "Suffixes");
            // Unchecking the first suffix shows how the editor marks items: checked lines get a
            // leading √ and unchecked lines get none, as "(Acoustic)" shows below.
            suffixes->item(0)->setCheckState(Qt::Unchecked);
            const QString shown = EditList(d, TOptionsPage::Suffixes, u"x\n"_s, Close::Cancel);
            QCOMPARE(shown, u"Suffixes Editor|(Acoustic)\n√(Demo)\n√(Instrumental)\n√(Live)\n"
                            u"√(Orchestral)\n√(Remastered)\n√(Remix)\n"_s);
            // The editor was cancelled, so the text "x" never reached the list.
            QCOMPARE(suffixes->count(), 7);
            // The editor says what the mark means.
            QVERIFY(!d.Editor()->Legend()->isHidden());
            QVERIFY(d.Editor()->Legend()->text().contains(u"√"_s));

            auto* genres = Control<QListWidget>(d, "Genres");
            // After OK the list is sorted, and each line is checked when it carries a √ or is new.
            // So "√Rock" becomes a checked "Rock" and the new "Polka Noir" becomes checked.
            EditList(d, TOptionsPage::Genres, u"√Rock\nPolka Noir\n"_s, Close::Ok);
            QCOMPARE(Items(genres), QStringList({"Polka Noir=1", "Rock=1"}));
            genres->item(0)->setCheckState(Qt::Unchecked);
            const QString genresShown =
                EditList(d, TOptionsPage::Genres, u"Polka Noir\n√√Rock\n √Rock\n\n√Pop\nblues\n"_s,
                         Close::Ok);
            QCOMPARE(genresShown, u"Genres Editor|Polka Noir\n√Rock\n"_s);
            // "blues" is placed before "Polka Noir", so the sort ignores case. " √Rock" comes
            // first and "√Rock" comes last.
            QCOMPARE(Items(genres), QStringList({u" √Rock=1"_s, "blues=1", "Polka Noir=0", "Pop=1",
                                                 u"√Rock=1"_s}));
        });
        // The restart shows that the OK saved both lists, including the unchecked first suffix.
        s.Restart();
        QCOMPARE(s.State().Options().Genres, TCheckList({{u" √Rock"_s, true},
                                                         {"blues", true},
                                                         {"Polka Noir", false},
                                                         {"Pop", true},
                                                         {u"√Rock"_s, true}}));
        QCOMPARE(s.State().Options().Suffixes.first(), TCheckListItem({"(Acoustic)", false}));
    }

    void LearnFromDataFileAndCheckAll() {
        Session s;
        // Genre tags "Rock", "rock" and an empty one. The learned list holds a single "Rock", so
        // the case variant and the empty genre add nothing.
        const char* genres[] = {"Rock", "rock", ""};
        for (int i = 0; i < 3; ++i)
            s.home.Write(u"lib/%1.mp3"_s.arg(i),
                         Mp3Fixture().Text("TIT2", "t").Text("TCON", genres[i]).Bytes());
        s.Browse(s.home.File("lib"));
        QCOMPARE(s.State().MainList().Count(), 3);
        RunOptions(s, [](OptionsDialog& d) {
            Click(d, TOptionsPage::Genres, "LearnFromDataFile");
            auto* list = Control<QListWidget>(d, "Genres");
            QCOMPARE(Items(list), QStringList({"Rock=1"}));
            QMenu* menu = d.ContextMenu(&TOptionSet::Genres);
            // The Genres menu holds just the two check actions.
            QCOMPARE(menu->actions().size(), 2);
            MenuItem(menu, "Uncheck All")->trigger();
            QCOMPARE(Items(list), QStringList({"Rock=0"}));
            // Always enabled on the Genres and Suffixes pages.
            menu = d.ContextMenu(&TOptionSet::Genres);
            QVERIFY(MenuItem(menu, "Uncheck All")->isEnabled());
            MenuItem(menu, "Check All")->trigger();
            QCOMPARE(Items(list), QStringList({"Rock=1"}));
        });
        QCOMPARE(s.State().Options().Genres, TCheckList({{"Rock", true}}));
    }

    void UpdateDataFilesListTooltipDoubleClickAndBrowse() {
        Session s;
        // Each line of the definition file is a name, a tab, then a source and a target separated
        // by '|', ending in CRLF. The list shows the names sorted, all checked.
        s.home.Write("data/Tessaly/Varnholm/Quenlor.def",
                     "Genres\thttps://example.org/g.def|MP3Genres.def\r\n"
                     "Artists\t/mnt/share/a.def|MP3ArtistExceptions.def\r\n");
        s.Restart();
        QStringList opened;
        // Replacing OpenSource records the sources that would be opened, so nothing is actually
        // opened.
        s.window->Options()->OpenSource = [&](const QString& source) { opened << source; };
        RunOptions(s, [&](OptionsDialog& d) {
            d.Pages()->setCurrentIndex(int(TOptionsPage::UpdateDataFiles));
            auto* list = Control<QListWidget>(d, "UpdateDataFiles");
            QCOMPARE(Items(list), QStringList({"Artists=1", "Genres=1"}));
            // Nothing selected: a double click does nothing and "Browse" is disabled.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                               QPoint(5, list->viewport()->height() - 3));
            QVERIFY(opened.isEmpty());
            QMenu* menu = d.ContextMenu(&TOptionSet::UpdateDataFiles);
            // This menu holds four actions, with a separator at index 1 and Browse as the default
            // action. Browse needs a selected item, and Check All is disabled while every item is
            // checked.
            QCOMPARE(menu->actions().size(), 4);
            QVERIFY(menu->actions()[1]->isSeparator());
            QCOMPARE(menu->defaultAction(), MenuItem(menu, "Browse"));
            QVERIFY(!MenuItem(menu, "Browse")->isEnabled());
            QVERIFY(!MenuItem(menu, "Check All")->isEnabled());
            QVERIFY(MenuItem(menu, "Uncheck All")->isEnabled());

            // After sorting, row 1 is "Genres". Selecting it shows its source in the list's
            // tooltip, and a double click passes that source to OpenSource.
            const QRect second = list->visualItemRect(list->item(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
            QCOMPARE(list->toolTip(), QStringLiteral("https://example.org/g.def"));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
            QCOMPARE(opened, QStringList({"https://example.org/g.def"}));
            // Changing the current row from code updates the tooltip too, here to the Artists
            // source.
            list->setCurrentRow(0);
            QCOMPARE(list->toolTip(), QStringLiteral("/mnt/share/a.def"));
            menu = d.ContextMenu(&TOptionSet::UpdateDataFiles);
            MenuItem(menu, "Browse")->trigger();
            QCOMPARE(opened.last(), QStringLiteral("/mnt/share/a.def"));
            // After Uncheck All, a menu built again has the opposite states: Check All is enabled
            // and Uncheck All is disabled.
            MenuItem(menu, "Uncheck All")->trigger();
            menu = d.ContextMenu(&TOptionSet::UpdateDataFiles);
            QVERIFY(MenuItem(menu, "Check All")->isEnabled());
            QVERIFY(!MenuItem(menu, "Uncheck All")->isEnabled());
        });
        // OK saves both entries unchecked.
        QCOMPARE(s.State().Options().UpdateDataFiles,
                 TCheckList({{"Artists", false}, {"Genres", false}}));
    }

    void FolderFieldsBrowse() {
        Session s;
        const QString music = s.home.File("music");
        QDir().mkpath(music);
        RunOptions(s, [&](OptionsDialog& d) {
            auto* field = Control<QLineEdit>(d, "MusicLibraryHomePath");
            field->setText(s.home.Path());
            // The queued folder is what the test UI port returns for the next pick. The second
            // click finds the queue empty and acts as a cancelled pick.
            s.ui->Picks.enqueue(music);
            QTest::mouseClick(Control<QToolButton>(d, "MusicLibraryHomePathBrowse"),
                              Qt::LeftButton);
            QCOMPARE(field->text(), music);
            // Cancelled: the field stays.
            QTest::mouseClick(Control<QToolButton>(d, "MusicLibraryHomePathBrowse"),
                              Qt::LeftButton);
            QCOMPARE(field->text(), music);
            // PickStarts records the starting folder of each pick, which is the field's text at
            // that moment: first the home path, then the folder picked the first time.
            QCOMPARE(s.ui->PickStarts, QStringList({s.home.Path(), music}));
            for (const char* browse : {"MP3valPathBrowse", "MP3GainPathBrowse", "Mp3tagPathBrowse"})
                QVERIFY(Control<QToolButton>(d, browse));
        });
        QCOMPARE(s.State().Options().MusicLibraryHomePath, music);
    }

    void TheFolderPickerOffersNoNewFolderButton() {
        TempDir dir;
        // A GuiUiPort built with no collaborators, so PickFolder shows a real QFileDialog.
        GuiUiPort port(nullptr, nullptr, nullptr);
        QString title, start;
        // Starts as true, so the test fails if the timer never finds a picker to inspect.
        bool newFolderShown = true;
        // No context object is given, so the call runs on the next event-loop pass, which here is
        // the picker's modal loop. If the active modal widget is not a QFileDialog, nothing is
        // recorded.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            title = picker->windowTitle();
            start = picker->directory().absolutePath();
            auto* newFolder = picker->findChild<QWidget*>("newFolderButton");
            newFolderShown = newFolder && newFolder->isVisible();
            // Rejecting the picker makes PickFolder return an empty string.
            picker->reject();
        });
        QCOMPARE(port.PickFolder("MP3val path", dir.Path()), QString());
        QCOMPARE(title, QStringLiteral("MP3val path"));
        QCOMPARE(start, dir.Path());
        QVERIFY(!newFolderShown);
    }

    void SavedValuesComeBackAfterARestartAndOnTheCommandLine() {
        Session s;
        RunOptions(s, [](OptionsDialog& d) {
            Control<QCheckBox>(d, "EmbedCoverArtDuringFixingProcess")->click();
            Control<QSpinBox>(d, "RecentlyUsedFileList")->setValue(12);
            Control<QCheckBox>(d, "LimitSearchDepth")->setChecked(true);
            Control<QSpinBox>(d, "MaxSearchDepth")->setValue(3);
            Control<QLineEdit>(d, "Mp3tagPath")->setText("/opt/mp3tag");
            Control<QRadioButton>(d, "MP3NameComputing2")->click();
            Control<QCheckBox>(d, "UseProxyServer")->setChecked(true);
            Control<QLineEdit>(d, "ProxyAddress")->setText("proxy.lan");
            Control<QLineEdit>(d, "ProxyPort")->setText("8080");
        });
        TSettingsStore& store = s.State().Store();
        // The 0 passed to GetValueDefault is the fallback used when the key is missing. The port
        // is read back as text.
        QCOMPARE(store.GetValueDefault("Options\\RecentlyUsedFileList", 0).toInt(), 12);
        QCOMPARE(store.GetValueDefault("Options\\ProxyPort", 0).toString(), QStringLiteral("8080"));

        s.Restart();
        RunOptions(
            s,
            [](OptionsDialog& d) {
                QVERIFY(Control<QCheckBox>(d, "EmbedCoverArtDuringFixingProcess")->isChecked());
                QCOMPARE(Control<QSpinBox>(d, "RecentlyUsedFileList")->value(), 12);
                QCOMPARE(Control<QSpinBox>(d, "MaxSearchDepth")->value(), 3);
                QVERIFY(Control<QSpinBox>(d, "MaxSearchDepth")->isEnabled());
                QCOMPARE(Control<QLineEdit>(d, "Mp3tagPath")->text(),
                         QStringLiteral("/opt/mp3tag"));
                QVERIFY(Control<QRadioButton>(d, "MP3NameComputing2")->isChecked());
                QCOMPARE(Control<QLineEdit>(d, "ProxyPort")->text(), QStringLiteral("8080"));
                QVERIFY(Control<QLineEdit>(d, "ProxyPort")->isEnabled());
            },
            Close::Cancel);

        // The command-line tool reads the same settings file.
        TempDir xdg;
        // Copies the session's settings file into the XDG config layout, so the command-line tool
        // reads the same values.
        xdg.Write("config/Tessaly/Varnholm/settings.json", s.home.Read("config/settings.json"));
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The XDG variables point the tool's config, data and state folders into the temporary
        // folder.
        env.insert("XDG_CONFIG_HOME", xdg.File("config"));
        env.insert("XDG_DATA_HOME", xdg.File("data"));
        env.insert("XDG_STATE_HOME", xdg.File("state"));
        cli.setProcessEnvironment(env);
        const QStringList names = {
            "RecentlyUsedFileList", "MaxSearchDepth", "MP3NameComputing",
            "ProxyAddress",         "ProxyPort",      "EmbedCoverArtDuringFixingProcess"};
        QStringList values;
        for (const QString& name : names) {
            cli.start(QString::fromUtf8(QUENLOR_CLI_PATH), {"options", "get", name});
            // Waits up to 30 seconds for each call; the tool must also exit with code 0.
            QVERIFY(cli.waitForFinished(30000));
            QCOMPARE(cli.exitCode(), 0);
            values << QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
        }
        // The values come in the order of the names: the naming mode reads back as "2" and the
        // checked box as "1".
        QCOMPARE(values, QStringList({"12", "3", "2", "proxy.lan", "8080", "1"}));
    }

    void AppliedToolFoldersDecideTheToolCommandsAtOnce() {
        Session s;
        s.Browse(s.Library("lib", {"1 - a.mp3"}));
        const QString tools = s.home.File("tools");
        // An executable mp3val inside the tools folder makes that folder valid for MP3val. A path
        // without it, "none", disables the MP3val command.
        QFile tool(s.home.Write("tools/mp3val", "#!/bin/sh\n"));
        tool.setPermissions(tool.permissions() | QFile::ExeOwner);
        RunOptions(s, [&](OptionsDialog& d) {
            Control<QLineEdit>(d, "MP3valPath")->setText(s.home.File("none"));
        });
        QVERIFY(!s.State().CommandEnabled(TCommand::MP3val));
        RunOptions(s,
                   [&](OptionsDialog& d) { Control<QLineEdit>(d, "MP3valPath")->setText(tools); });
        QVERIFY(s.State().CommandEnabled(TCommand::MP3val));
        // A cancelled change leaves the applied tools folder in effect, so the command stays
        // enabled.
        RunOptions(
            s,
            [&](OptionsDialog& d) {
                Control<QLineEdit>(d, "MP3valPath")->setText(s.home.File("none"));
            },
            Close::Cancel);
        QVERIFY(s.State().CommandEnabled(TCommand::MP3val));
    }
};

VARNHOLM_GUI_TEST(OptionsDialogTest)
#include "OptionsDialogTest.moc"
