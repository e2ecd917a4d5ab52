// The output window of MP3val and MP3Gain, shown by the real commands over files made by lame.
#include "gui/OutputWindow.h"
#include "GuiSession.h"
#include "GuiTests.h"
#include "ModalWindows.h"
#include "testsupport/LameMp3.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString ReFixQuestion = QStringLiteral(
    "MP3val has been run succesfully against file(s).\rDo you want to re-fix file(s)?");

// What the window showed when it opened.
struct Seen {
    QString Title;
    QStringList Report;
    bool ErrorCountShown = false;
    QString ErrorCount;
    bool BoxShown = false;
    bool BoxChecked = false;
    bool FixIsDefault = false;
    bool CloseIsDefault = false;
};

Seen Look(OutputWindow* w) {
    return {w->windowTitle(),
            w->Report()->toPlainText().split(u'\n'),
            !w->ErrorCountLabel()->isHidden(),
            w->ErrorCountLabel()->text(),
            !w->DeleteBackupFilesBox()->isHidden(),
            w->DeleteBackupFilesBox()->isChecked(),
            w->FixButton()->isDefault(),
            w->CloseButton()->isDefault()};
}

// Runs the command; its output window is looked at, then act presses what the test wants.
Seen RunShowing(Session& s, TCommand command, const std::function<void(OutputWindow*)>& act) {
    Seen seen;
    bool opened = false;
    WhenModal<OutputWindow>(s.window.get(), [&](OutputWindow* w) {
        opened = true;
        seen = Look(w);
        act(w);
    });
    s.window->Action(command)->trigger();
    [&] { QVERIFY(opened); }();
    return seen;
}

// Where each cell of a tab-separated line of the report begins, and where each cell but the last
// ends, in the report's viewport.
struct CellEdges {
    QList<int> Starts;
    QList<int> Ends;
};

CellEdges Edges(QPlainTextEdit* report, int lineNumber) {
    const QTextBlock block = report->document()->findBlockByNumber(lineNumber);
    const auto x = [&](int offset) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + offset);
        return report->cursorRect(cursor).left();
    };
    CellEdges edges{{x(0)}, {}};
    const QString text = block.text();
    for (qsizetype tab = text.indexOf(u'\t'); tab >= 0; tab = text.indexOf(u'\t', tab + 1)) {
        edges.Ends << x(int(tab));
        edges.Starts << x(int(tab) + 1);
    }
    return edges;
}

QStringList Files(const TempDir& dir, const QString& pattern) {
    return QDir(dir.Path()).entryList({pattern}, QDir::Files, QDir::Name);
}

class OutputWindowTest : public QObject {
    Q_OBJECT
private slots:
    void MP3valShowsTheErrorsAndTheCheckBoxKeepsItsState() {
        Session s;
        TempDir music;
        LameMp3::Write(music.File("clean.mp3"), 0.3, "clean");
        LameMp3::InsertGarbage(LameMp3::Write(music.File("garbage.mp3"), 0.3, "garbage"));
        LameMp3::TruncateLastFrame(LameMp3::Write(music.File("truncated.mp3"), 0.3, "truncated"));
        s.State().BrowseMP3Folder(music.Path());
        QVERIFY(s.window->Action(TCommand::MP3val)->isEnabled());
        const QByteArray damaged = music.Read("garbage.mp3");

        // The report with its error count; the box is cleared, then Close changes nothing.
        const Seen first = RunShowing(s, TCommand::MP3val, [](OutputWindow* w) {
            w->DeleteBackupFilesBox()->click();
            w->CloseButton()->click();
        });
        QCOMPARE(first.Title, QStringLiteral("MP3val Output"));
        const QStringList warnings = first.Report.filter(QRegularExpression("^WARNING"));
        QVERIFY(warnings.filter("garbage.mp3").size() >= 1);
        QVERIFY(warnings.filter("truncated.mp3").size() >= 1);
        QVERIFY(warnings.filter("clean.mp3").isEmpty());
        QVERIFY(first.ErrorCountShown);
        QCOMPARE(first.ErrorCount, QStringLiteral("%1 error(s)").arg(warnings.size()));
        QVERIFY(first.BoxShown);
        QVERIFY(first.BoxChecked);
        QVERIFY(!first.FixIsDefault);
        QVERIFY(first.CloseIsDefault);
        QCOMPARE(music.Read("garbage.mp3"), damaged);
        QVERIFY(s.ui->Messages.isEmpty());

        // Opened again, the box is as it was left; Fix repairs and keeps the backups.
        const Seen second =
            RunShowing(s, TCommand::MP3val, [](OutputWindow* w) { w->FixButton()->click(); });
        QVERIFY(second.BoxShown);
        QVERIFY(!second.BoxChecked);
        QCOMPARE(s.ui->Messages, QStringList{ReFixQuestion});
        QCOMPARE(Files(music, "*.bak"), (QStringList{"garbage.mp3.bak", "truncated.mp3.bak"}));
        QVERIFY(music.Read("garbage.mp3") != damaged);

        // Nothing is left to repair: no window, the message instead.
        s.ui->Messages.clear();
        s.window->Action(TCommand::MP3val)->trigger();
        QCOMPARE(s.ui->Messages, QStringList{"No need to run MP3val against file(s)."});
    }

    void MP3GainShowsTheAnalysisWithoutCountOrCheckBox() {
        Session s;
        TempDir music;
        LameMp3::Write(music.File("loud.mp3"), 0.9, "loud");
        LameMp3::Write(music.File("quiet.mp3"), 0.01, "quiet");
        s.State().BrowseMP3Folder(music.Path());
        const QByteArray loud = music.Read("loud.mp3");

        // Enter closes the window: it must not apply the gain.
        bool enterClosed = false;
        const Seen closed = RunShowing(s, TCommand::MP3Gain, [&](OutputWindow* w) {
            QTest::keyClick(w->Report(), Qt::Key_Return);
            enterClosed = !w->isVisible();
            if (w->isVisible())
                w->CloseButton()->click();
        });
        QVERIFY(enterClosed);
        QCOMPARE(closed.Title, QStringLiteral("MP3Gain Output"));
        QVERIFY(closed.Report.filter("loud.mp3").size() == 1);
        QVERIFY(closed.Report.filter("\"Album\"").size() == 1);
        QVERIFY(!closed.ErrorCountShown);
        QVERIFY(!closed.BoxShown);
        QCOMPARE(music.Read("loud.mp3"), loud);
        QVERIFY(s.ui->Messages.isEmpty());

        RunShowing(s, TCommand::MP3Gain, [](OutputWindow* w) { w->FixButton()->click(); });
        QVERIFY(music.Read("loud.mp3") != loud);
        QCOMPARE(s.ui->Messages, QStringList{"MP3Gain has been run succesfully against file(s)."});
    }

    void TheReportLinesUpItsColumnsScrollsLongLinesAndEnterDoesNotFix() {
        // MP3Gain's report, with file names of different lengths (one in wide glyphs), and a line
        // far wider than any screen.
        const QString longLine = "WARNING: " + QString(400, u'x') + " end";
        TToolOutput output{QStringLiteral("MP3Gain Output"),
                           {"File\tMP3 gain\tdB gain\tMax Amplitude\tMax global_gain\tMin "
                            "global_gain",
                            "/music/a.mp3\t-3\t-4.500000\t30000.5\t210\t120",
                            "/music/a much longer folder name/b.mp3\t2\t3.100000\t1000.0\t200\t100",
                            u"/music/日本語のフォルダ/c.mp3\t0\t0.0\t1.0\t1\t1"_s,
                            "\"Album\"\t-1\t-1.2\t30000.5\t210\t100", longLine},
                           {},
                           false,
                           true};
        OutputWindow window(nullptr);
        bool checked = false;
        bool enterClosed = false;
        WhenModal<OutputWindow>(&window, [&](OutputWindow* w) {
            QPlainTextEdit* report = w->Report();
            // Closed with Enter however the checks end.
            const auto close = qScopeGuard([&] {
                QTest::keyClick(report, Qt::Key_Return);
                enterClosed = !w->isVisible();
                if (w->isVisible())
                    w->CloseButton()->click();
            });
            // One width for every character (fontconfig does not call every such font "mono").
            const QFontMetrics metrics(report->font());
            for (QChar c : u"W.0 -\""_s)
                QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(u'i'));
            const CellEdges header = Edges(report, 0);
            QCOMPARE(header.Starts.size(), 6);
            for (int line = 0; line < 5; ++line) {
                const CellEdges cells = Edges(report, line);
                QCOMPARE(cells.Starts, header.Starts);
                // Every cell ends before the next column begins.
                for (int column = 0; column < cells.Ends.size(); ++column)
                    QVERIFY2(cells.Ends[column] < cells.Starts[column + 1],
                             qPrintable(QString("line %1, column %2").arg(line).arg(column)));
            }
            // The long line can be scrolled to its end.
            QScrollBar* bar = report->horizontalScrollBar();
            bar->setValue(bar->maximum());
            QTextCursor end(report->document()->findBlockByNumber(5));
            end.movePosition(QTextCursor::EndOfBlock);
            QVERIFY(report->cursorRect(end).right() <= report->viewport()->width());
            QVERIFY(report->cursorRect(end).left() > 0);
            checked = true;
        });
        QVERIFY(!window.Show(output));
        QVERIFY(checked);
        QVERIFY(enterClosed);
    }
};

} // namespace

VARNHOLM_GUI_TEST(OutputWindowTest)
#include "OutputWindowTest.moc"
