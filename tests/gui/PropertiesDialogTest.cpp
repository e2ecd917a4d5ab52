/*
 * Tests the track properties dialog through the main window. Each slot builds a Session, writes a
 * tagged MP3 into a folder of its own with LoadOne and selects it, then opens the dialog with a
 * gesture inside WhileShown, whose polling timer runs the checks while the modal dialog's event
 * loop is running. Checks find the dialog's children by object name through Control, or by button
 * text through Button. Afterwards they look at the main list's cells, the file's bytes on disk,
 * and the session's queued picks and messages. Sample supplies the tag values the field checks
 * expect, and Png builds the picture bytes used as cover art and as the chooser's pick.
 */
#include "gui/PropertiesDialog.h"
#include "GuiSession.h"
#include "GuiTests.h"
#include "app/MainListColumns.h"
#include "app/PropertiesDialogState.h"
#include "gui/TrackNumberSpinBox.h"
#include "testsupport/Mp3Fixture.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Encodes a solid image of the given size as PNG bytes, so a test can embed it in a tag or write
// it to a file, and later search a file's bytes for it.
QByteArray Png(QSize size, Qt::GlobalColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Null when no child of type T has that object name.
template <class T> T* Control(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// Compares each button's text with its '&' mnemonic markers removed, so "&OK" matches "OK"; the
// first match in findChildren order wins, and the result is null when none matches.
QPushButton* Button(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == text)
            return b;
    return nullptr;
}

// One file in a folder of its own, browsed and selected.
QString LoadOne(Session& s, const QByteArray& bytes) {
    // The returned path is where the file was written, which tests reread to see what OK saved.
    const QString path = s.home.Write("lib/a.mp3", bytes);
    s.Browse(s.home.File("lib"));
    s.State().MainList().SelectOnly(0);
    return path;
}

Mp3Fixture Sample() {
    return Mp3Fixture(3)
        .Text("TPE1", "Artist")
        .Text("TIT2", "Song")
        .Text("TALB", "Album")
        .Text("TRCK", "7")
        .Text("TYER", "1999")
        .Text("TCON", "Rock")
        .Comment("note");
}

// Runs a gesture that should open the dialog; steps act on it while it is shown, after which
// it is cancelled unless the steps closed it. False when the dialog never showed.
bool WhileShown(Session& s, const std::function<void()>& gesture,
                const std::function<void(PropertiesDialog*)>& steps) {
    // The dialog object is fetched before the gesture, so the timer watches the same instance the
    // gesture will show, and the connection's context ends the lambda if that dialog is destroyed.
    PropertiesDialog* dialog = s.window->Properties();
    bool shown = false;
    // Polled, since a gesture may let events run before the dialog opens.
    QTimer poll;
    // The gesture blocks inside the dialog's modal loop, so this 5 ms timer is what gets control
    // while the dialog is up.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible())
            return;
        // Stopped before the steps so they run once, even if they spin the event loop themselves.
        poll.stop();
        // Counts as shown only if the dialog is modal, so a non-modal show fails the caller's
        // QVERIFY.
        shown = dialog->isModal();
        steps(dialog);
        // Rejecting ends the modal loop so that gesture() returns; steps that pressed OK have
        // already hidden it.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    gesture();
    // One more pass of events before the local timer is destroyed on return; a dialog that has not
    // shown by then counts as never shown.
    QCoreApplication::processEvents();
    return shown;
}

} // namespace

class PropertiesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void ContextMenuDefaultItemShowsTheRow() {
        Session s;
        // The expected combo list leaves out Jazz, whose flag is false, and puts blues before Rock
        // even though the options list Rock first.
        s.State().Options().Genres = {{"Rock", true}, {"blues", true}, {"Jazz", false}};
        LoadOne(s, Sample().Picture(3, "image/png", Png({400, 100}, Qt::blue)).Bytes());
        // The title is changed only in the list row, and the dialog must show this value rather
        // than the tag's "Song".
        s.State().MainList().SetCell(0, mcTitle, "From The Row");
        QMenu* menu = s.window->ListContextMenu();
        QAction* properties = menu->defaultAction();
        QVERIFY(properties && properties->text() == "Properties" && properties->isEnabled());
        QVERIFY(WhileShown(
            s, [&] { properties->trigger(); },
            [&](PropertiesDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Properties"));
                QCOMPARE(d->focusWidget(), Control<QLineEdit>(d, "ArtistEdit"));
                QCOMPARE(Control<QLineEdit>(d, "ArtistEdit")->text(), QStringLiteral("Artist"));
                QCOMPARE(Control<QLineEdit>(d, "TitleEdit")->text(),
                         QStringLiteral("From The Row"));
                QCOMPARE(Control<TrackNumberSpinBox>(d, "TrackNumberEdit")->Text(),
                         QStringLiteral("7"));
                QCOMPARE(Control<QLineEdit>(d, "YearEdit")->text(), QStringLiteral("1999"));
                QCOMPARE(Control<QLineEdit>(d, "YearEdit")->maxLength(), 4);
                auto* genre = Control<QComboBox>(d, "GenreComboBox");
                QCOMPARE(genre->currentText(), QStringLiteral("Rock"));
                QStringList items;
                for (int i = 0; i < genre->count(); ++i)
                    items << genre->itemText(i);
                QCOMPARE(items, QStringList({"blues", "Rock"}));
                QCOMPARE(Control<QLineEdit>(d, "CommentsEdit")->text(), QStringLiteral("note"));
                // Scaled to fit the 200 by 200 view, its shape kept.
                QCOMPARE(d->CoverView()->size(), QSize(200, 200));
                const QPixmap pixmap = d->CoverView()->pixmap();
                QVERIFY(!pixmap.isNull());
                QVERIFY(pixmap.width() <= 200 && pixmap.width() >= 190);
                QCOMPARE(pixmap.width() / pixmap.height(), 4);
            }));
    }

    void TrackNumberArrowsStepWithinTheirRange() {
        TrackNumberSpinBox box;
        box.SetText("999");
        // Stepping 5 up from 999 gives 1000, not 1004, so the arrows stop at 1000; stepping down
        // from 0 stays at 0.
        box.stepBy(5);
        QCOMPARE(box.Text(), QStringLiteral("1000"));
        box.SetText("0");
        box.stepBy(-1);
        QCOMPARE(box.Text(), QStringLiteral("0"));
        box.SetText("4321"); // a number a file holds is shown as it is
        QCOMPARE(box.Text(), QStringLiteral("4321"));
        QString typed = "12a";
        int pos = 0;
        // Letters are refused while typing, even after digits.
        QCOMPARE(box.validate(typed, pos), QValidator::Invalid);
    }

    void AssignWithTheChooserThenOkEmbedsThePicture() {
        Session s;
        // The old picture is tagged as JPEG and the new one is PNG, so the cover-art cell can only
        // read "Yes (image/png)" if the picture was replaced.
        const QByteArray old = Png({10, 10}, Qt::green);
        const QString path = LoadOne(s, Sample().Picture(3, "image/jpeg", old).Bytes());
        const QByteArray chosen = Png({30, 60}, Qt::red);
        const QString picture = s.home.Write("pictures/new.png", chosen);
        QVERIFY(WhileShown(
            s, [&] { s.window->Properties()->Execute(); },
            [&](PropertiesDialog* d) {
                // Queued before the click, so the chooser the Assign button opens returns this
                // path.
                s.ui->Picks.enqueue(picture);
                QTest::mouseClick(Control<QPushButton>(d, "CoverArtAssignButton"), Qt::LeftButton);
                const QPixmap shown = d->CoverView()->pixmap();
                QCOMPARE(shown.height(), d->CoverView()->contentsRect().height());
                // The 30 by 60 picture is scaled to the view's full content height, and its shape
                // is kept: 60 / 30 gives 2.
                QCOMPARE(shown.height() / shown.width(), 2);
                Control<QLineEdit>(d, "TitleEdit")->setText("New Title");
                QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
                QVERIFY(!d->isVisible());
            }));
        QCOMPARE(s.State().MainList().Cell(0, mcTitle), QStringLiteral("New Title"));
        QCOMPARE(s.State().MainList().Cell(0, mcCoverArt), QStringLiteral("Yes (image/png)"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains(chosen));
        QVERIFY(!bytes.contains(old));
        QVERIFY(s.ui->Messages.isEmpty());
    }

    void OkWithAnEmptyArtistKeepsTheDialogOpen() {
        Session s;
        const QString path = LoadOne(s, Sample().Bytes());
        // The file's bytes are saved first, so the test can show that a refused OK writes nothing.
        const QByteArray before = s.home.Read("lib/a.mp3");
        QVERIFY(WhileShown(
            s, [&] { s.window->Properties()->Execute(); },
            [&](PropertiesDialog* d) {
                Control<QLineEdit>(d, "ArtistEdit")->clear();
                QTest::mouseClick(Button(d, "OK"), Qt::LeftButton);
                QVERIFY(d->isVisible());
                QCOMPARE(s.ui->Messages, QStringList("The artist value must be non-empty."));
            }));
        QCOMPARE(s.home.Read("lib/a.mp3"), before);
        QCOMPARE(s.State().MainList().Cell(0, mcArtist), QStringLiteral("Artist"));
    }

    void EnterInAnyFieldIsOkAndTheDialogNamesItsFile() {
        Session s;
        const QString path = LoadOne(s, Sample().Bytes());
        const QByteArray pictureBytes = Png({30, 30}, Qt::red);
        const QString picture = s.home.Write("pictures/new.png", pictureBytes);
        const char* fields[] = {"ArtistEdit", "TitleEdit",     "TrackNumberEdit", "AlbumTitleEdit",
                                "YearEdit",   "GenreComboBox", "CommentsEdit"};
        for (const char* field : fields) {
            // A picker that opened would take the picture and embed it.
            s.ui->Picks.clear();
            s.ui->Picks.enqueue(picture);
            const QString title = QStringLiteral("Enter in ") + field;
            QVERIFY(WhileShown(
                s, [&] { s.window->Properties()->Execute(); },
                [&](PropertiesDialog* d) {
                    QCOMPARE(d->FileNameLabel()->text(), QStringLiteral("a.mp3"));
                    QCOMPARE(d->FileNameLabel()->toolTip(), path);
                    QVERIFY(Button(d, "OK")->isDefault());
                    QVERIFY(!Control<QPushButton>(d, "CoverArtAssignButton")->isDefault());
                    Control<QLineEdit>(d, "TitleEdit")->setText(title);
                    auto* target = Control<QWidget>(d, field);
                    target->setFocus();
                    // The key goes to whatever actually holds focus, which for the spin box or
                    // combo box may be an inner editor rather than the widget named.
                    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                    QVERIFY2(!d->isVisible(), field);
                }));
            QCOMPARE(s.State().MainList().Cell(0, mcTitle), title);
            QCOMPARE(s.ui->Picks.size(), 1);
            QVERIFY(!s.home.Read("lib/a.mp3").contains(pictureBytes));
        }
        QVERIFY(s.ui->Messages.isEmpty());
    }

    void DoubleClickAndEnterOpenIt() {
        Session s;
        LoadOne(s, Sample().Bytes());
        QTableView* list = s.window->ListView();
        s.window->show();
        // The window must be exposed before mouse events are sent, or the clicks would not land on
        // the cell.
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        // A double click follows a click, as it does under a hand.
        const bool ok = WhileShown(
            s,
            [&] {
                // The single click comes first, as it does under a real hand, so the row is
                // current before the double click.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            },
            [](PropertiesDialog*) {});
        QVERIFY(ok);
        list->setFocus();
        QVERIFY(WhileShown(
            s, [&] { QTest::keyClick(list, Qt::Key_Return); }, [](PropertiesDialog*) {}));
        // Two rows selected: nothing opens.
        s.home.Write("lib/b.mp3", Sample().Bytes());
        s.Browse(s.home.File("lib"));
        s.State().MainList().SetSelected(0, true);
        s.State().MainList().SetSelected(1, true);
        // Called directly without WhileShown: with two rows selected no dialog opens, so no modal
        // loop blocks, and Execute reports false.
        QVERIFY(!s.window->Properties()->Execute());
    }
};

VARNHOLM_GUI_TEST(PropertiesDialogTest)
#include "PropertiesDialogTest.moc"
