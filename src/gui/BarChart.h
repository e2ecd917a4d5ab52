#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// Bars painted from a statistics table: one bar per entry with its label under it, scaled to
// the largest value, in the palette's highlight colour. A click on a bar reports its entry; the
// tooltip over a bar names it with its value. Labels are never cut: the room under the bars is
// made from the font and the longest label.
class BarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString Label;
        int Value = 0;
        int Entry = -1; // the table row it stands for; -1 for a gap (a year without tracks)
    };
    // How the labels are shown. A sequence (years) labels every n-th bar across, as often as
    // there is room, since the bars between tell their own labels; categories (genres) label
    // every bar, upright when they do not fit across.
    enum class TAxis { Sequence, Categories };

    explicit BarChart(QWidget* parent = nullptr);

    void SetBars(QList<Bar> bars, TAxis axis);
    const QList<Bar>& Bars() const { return FBars; }
    // Where a bar is drawn, for clicks and tests; empty when it is not shown.
    QRect BarRect(int index) const;
    // Where a bar's label is drawn, for tests; empty when it is left out for want of room.
    QRect LabelRect(int index) const;
    // Whether the labels are drawn upright, read from the bottom up.
    bool UprightLabels() const;

    QSize sizeHint() const override { return {480, 160}; }
    QSize minimumSizeHint() const override;

signals:
    void EntryClicked(int entry);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void MeasureLabels();
    // The room under the plot that the labels take, and one label in every how many bars.
    int LabelAreaHeight() const;
    int LabelEvery() const;
    int SideMargin() const;
    double Slot() const;
    QRect PlotArea() const;
    // The bar under a point of the plot; -1 where there is none.
    int BarAt(const QPoint& point) const;

    QList<Bar> FBars;
    TAxis FAxis = TAxis::Categories;
    int FMaximum = 0;
    int FLongestLabel = 0; // the width of the widest label in the widget's font
    bool FUpright = false; // as UprightLabels() was at the last resize, to notice a change
};

// The tracks per year, oldest first, with an empty slot for every year between that has none;
// entries whose caption is no year (such as "<Undefined>") stay out.
QList<BarChart::Bar> YearBars(const QList<std::pair<QString, int>>& entries);
// The entries as bars, biggest first (ties in their table order).
QList<BarChart::Bar> BiggestFirstBars(const QList<std::pair<QString, int>>& entries);
