#include "gui/OutputWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Room between one column of a tab-separated report and the next, in characters.
constexpr int ColumnGap = 2;

// How a report is laid out: tab stops that line up the columns of its tab-separated lines
// (MP3Gain's), each column starting after the widest cell of the one before it, and the width
// of its widest line.
struct TReportLayout {
    QList<QTextOption::Tab> Tabs;
    qreal Width = 0;
};

TReportLayout LayOut(const QStringList& lines, const QFontMetricsF& metrics) {
    QList<qreal> columns;   // the widest cell of each column that a tab ends
    QList<qreal> lastCells; // the widest last cell of the lines with one tab more than its index
    const QString* longest = nullptr; // the longest line without a tab
    for (const QString& line : lines) {
        if (!line.contains(u'\t')) {
            if (!longest || line.size() > longest->size())
                longest = &line;
            continue;
        }
        const QStringList cells = line.split(u'\t');
        const qsizetype tabs = cells.size() - 1;
        if (columns.size() < tabs)
            columns.resize(tabs, 0);
        if (lastCells.size() < tabs)
            lastCells.resize(tabs, 0);
        for (qsizetype i = 0; i < tabs; ++i)
            columns[i] = std::max(columns[i], metrics.horizontalAdvance(cells[i]));
        lastCells[tabs - 1] =
            std::max(lastCells[tabs - 1], metrics.horizontalAdvance(cells.last()));
    }
    TReportLayout layout;
    // In a fixed font the longest line is the widest (but for wide glyphs, which then scroll):
    // a report of many thousand lines is not measured line by line.
    if (longest)
        layout.Width = metrics.horizontalAdvance(*longest);
    const qreal gap = metrics.horizontalAdvance(QString(ColumnGap, u' '));
    qreal position = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        position += columns[i] + gap;
        layout.Tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
        layout.Width = std::max(layout.Width, position + lastCells[i]);
    }
    return layout;
}

} // namespace

OutputWindow::OutputWindow(QWidget* parent)
    : QDialog(parent), FText(new QPlainTextEdit(this)),
      FErrorCount(new QLabel(QStringLiteral("0 error"), this)),
      FDeleteBackupFiles(new QCheckBox(QStringLiteral("Delete backup files"), this)) {
    setWindowTitle(QStringLiteral("Output"));
    setObjectName(QStringLiteral("OutputWindow"));
    FText->setReadOnly(true);
    // A report is read in columns: one font width, and lines scroll sideways rather than wrap.
    FText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    FText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FText->setMinimumSize(640, 360);
    FDeleteBackupFiles->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    FFix = buttons->addButton(QStringLiteral("Fix"), QDialogButtonBox::AcceptRole);
    FClose = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // Fix changes files: Enter must never press it, not even after a Tab put the focus on it.
    FFix->setAutoDefault(false);
    FClose->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FErrorCount);
    bottom->addWidget(FDeleteBackupFiles);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText);
    layout->addLayout(bottom);
}

bool OutputWindow::Show(TToolOutput& output) {
    setWindowTitle(output.Caption);
    const TReportLayout report = LayOut(output.Lines, QFontMetricsF(FText->font()));
    QTextOption option = FText->document()->defaultTextOption();
    option.setTabs(report.Tabs);
    FText->document()->setDefaultTextOption(option);
    FText->setPlainText(output.Lines.join(u'\n'));
    FErrorCount->setText(output.ErrorCountText);
    FErrorCount->setVisible(!output.ErrorCountText.isEmpty());
    FDeleteBackupFiles->setChecked(output.DeleteBackupFiles);
    FDeleteBackupFiles->setVisible(output.DeleteBackupFilesShown);
    FitTo(report.Width);
    const bool fix = exec() == QDialog::Accepted;
    output.DeleteBackupFiles = FDeleteBackupFiles->isChecked();
    return fix;
}

void OutputWindow::FitTo(qreal reportWidth) {
    // As wide as the report's widest line where the screen has room; the rest scrolls.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : 1024;
    const int chrome = FText->verticalScrollBar()->sizeHint().width() +
                       2 * (FText->frameWidth() + int(FText->document()->documentMargin())) +
                       layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const int wanted = int(std::ceil(reportWidth)) + chrome;
    resize(std::clamp(wanted, minimumSizeHint().width(), std::max(room, minimumSizeHint().width())),
           sizeHint().height());
}
