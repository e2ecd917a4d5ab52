#include "gui/BarChart.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A margin around the chart, the room between a label and the axis or the next label, and the
// least height the bars keep whatever the labels take.
constexpr int Margin = 6;
constexpr int LabelGap = 4;
constexpr int MinimumPlotHeight = 60;
// Years further apart than this are drawn without their gap, so that one odd year does not
// squeeze every bar to a line.
constexpr int MaximumYearSpan = 300;

} // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {}

void BarChart::SetBars(QList<Bar> bars, TAxis axis) {
    FBars = std::move(bars);
    FAxis = axis;
    FMaximum = 0;
    for (const Bar& bar : FBars)
        FMaximum = std::max(FMaximum, bar.Value);
    MeasureLabels();
}

void BarChart::MeasureLabels() {
    FLongestLabel = 0;
    for (const Bar& bar : FBars)
        FLongestLabel = std::max(FLongestLabel, fontMetrics().horizontalAdvance(bar.Label));
    FUpright = UprightLabels();
    updateGeometry();
    update();
}

int BarChart::SideMargin() const {
    // Half a label on either side, so that the first and the last one are not cut.
    const int across =
        FAxis == TAxis::Sequence ? FLongestLabel : std::min(FLongestLabel, fontMetrics().height());
    return std::max(Margin, (across + 1) / 2);
}

double BarChart::Slot() const {
    const int width = std::max(0, this->width() - 2 * SideMargin());
    return FBars.isEmpty() ? 0.0 : double(width) / double(FBars.size());
}

bool BarChart::UprightLabels() const {
    return FAxis == TAxis::Categories && FLongestLabel + LabelGap > Slot();
}

int BarChart::LabelAreaHeight() const {
    return UprightLabels() ? FLongestLabel : fontMetrics().height();
}

int BarChart::LabelEvery() const {
    // What one label takes across, with the gap to the next: its width lying down, a line's
    // height standing up.
    const int across = (UprightLabels() ? fontMetrics().height() : FLongestLabel) + LabelGap;
    const double slot = Slot();
    return slot > 0 ? std::max(1, int(std::ceil(across / slot))) : 1;
}

QSize BarChart::minimumSizeHint() const {
    return {2 * SideMargin() + fontMetrics().height(),
            2 * Margin + MinimumPlotHeight + LabelGap + LabelAreaHeight()};
}

QRect BarChart::PlotArea() const {
    const int side = SideMargin();
    return rect().adjusted(side, Margin, -side, -Margin - LabelGap - LabelAreaHeight());
}

QRect BarChart::BarRect(int index) const {
    if (index < 0 || index >= FBars.size() || FMaximum <= 0)
        return {};
    const QRect plot = PlotArea();
    const double slot = Slot();
    const int height = int(double(plot.height()) * FBars[index].Value / FMaximum);
    const int left = plot.left() + int(slot * index);
    const int width = std::max(1, int(slot * 0.8));
    return {left + int(slot * 0.1), plot.bottom() - height + 1, width, height};
}

QRect BarChart::LabelRect(int index) const {
    if (index < 0 || index >= FBars.size() || index % LabelEvery() != 0)
        return {};
    const QRect plot = PlotArea();
    const QSize size = UprightLabels() ? QSize(fontMetrics().height(), FLongestLabel)
                                       : QSize(fontMetrics().horizontalAdvance(FBars[index].Label),
                                               fontMetrics().height());
    // Centred under its bar; the side margins leave room for the outer ones.
    const int centre = plot.left() + int(Slot() * (index + 0.5));
    return {QPoint(centre - size.width() / 2, plot.bottom() + 1 + LabelGap), size};
}

bool BarChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = BarAt(help->pos());
        if (index >= 0)
            QToolTip::showText(
                help->globalPos(),
                QStringLiteral("%1: %2").arg(FBars[index].Label).arg(FBars[index].Value), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void BarChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        MeasureLabels();
}

void BarChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Labels that stand up need more room under the bars than those that lie.
    if (UprightLabels() != FUpright) {
        FUpright = UprightLabels();
        updateGeometry();
    }
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = PlotArea();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setPen(palette().color(QPalette::Text));
    const bool upright = UprightLabels();
    for (int i = 0; i < FBars.size(); ++i) {
        painter.fillRect(BarRect(i), palette().highlight());
        const QRect label = LabelRect(i);
        if (label.isEmpty())
            continue;
        if (!upright) {
            painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, FBars[i].Label);
            continue;
        }
        // Turned a quarter to the left about the label's bottom left corner, and ending at the
        // axis.
        painter.save();
        painter.translate(label.bottomLeft() + QPoint(0, 1));
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, label.height(), label.width()),
                         Qt::AlignRight | Qt::AlignVCenter, FBars[i].Label);
        painter.restore();
    }
}

int BarChart::BarAt(const QPoint& point) const {
    const QRect plot = PlotArea();
    if (FBars.isEmpty() || !plot.contains(point))
        return -1;
    const int index = int((point.x() - plot.left()) / Slot());
    return index >= 0 && index < FBars.size() ? index : -1;
}

void BarChart::mousePressEvent(QMouseEvent* event) {
    const int index = BarAt(event->position().toPoint());
    if (index >= 0 && FBars[index].Entry >= 0)
        emit EntryClicked(FBars[index].Entry);
}

QList<BarChart::Bar> YearBars(const QList<std::pair<QString, int>>& entries) {
    std::map<int, std::pair<int, int>> years; // year: tracks, entry
    for (int i = 0; i < entries.size(); ++i) {
        bool isYear = false;
        const int year = entries[i].first.toInt(&isYear);
        if (isYear)
            years[year] = {entries[i].second, i};
    }
    QList<BarChart::Bar> bars;
    if (years.empty())
        return bars;
    const bool gaps = years.rbegin()->first - years.begin()->first <= MaximumYearSpan;
    int previous = years.begin()->first - 1;
    for (const auto& [year, value] : years) {
        for (int missing = previous + 1; gaps && missing < year; ++missing)
            bars.append({QString::number(missing), 0, -1});
        bars.append({QString::number(year), value.first, value.second});
        previous = year;
    }
    return bars;
}

QList<BarChart::Bar> BiggestFirstBars(const QList<std::pair<QString, int>>& entries) {
    QList<BarChart::Bar> bars;
    for (int i = 0; i < entries.size(); ++i)
        bars.append({entries[i].first, entries[i].second, i});
    std::stable_sort(bars.begin(), bars.end(), [](const BarChart::Bar& a, const BarChart::Bar& b) {
        return a.Value > b.Value;
    });
    return bars;
}
