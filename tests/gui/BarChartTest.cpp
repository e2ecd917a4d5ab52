// The statistics charts' labels: whole, inside the chart, apart from each other and the bars.
#include "gui/BarChart.h"
#include "GuiTests.h"

#include <QImage>
#include <QtTest>

namespace {

QList<BarChart::Bar> Categories(const QStringList& labels) {
    // Counts fall by one from the first label, so the first label has the largest count; three
    // labels get 3, 2 and 1.
    QList<std::pair<QString, int>> entries;
    for (int i = 0; i < labels.size(); ++i)
        entries.append({labels[i], labels.size() - i});
    return BiggestFirstBars(entries);
}

QList<BarChart::Bar> Years(int first, int last) {
    // Every third year from first to last, with a count of year % 7 + 1, always between 1 and 7;
    // 2001 gives 6 + 1 = 7, and Years(2001, 2004) gives two bars.
    QList<std::pair<QString, int>> entries;
    for (int year = first; year <= last; year += 3)
        entries.append({QString::number(year), year % 7 + 1});
    return YearBars(entries);
}

QStringList ManyGenres(int count) {
    QStringList genres;
    for (int i = 0; i < count; ++i)
        genres << QStringLiteral("Genre number %1").arg(i);
    return genres;
}

QList<int> DrawnLabels(const BarChart& chart) {
    // A bar whose label rect is empty is taken as having no drawn label.
    QList<int> drawn;
    for (int i = 0; i < chart.Bars().size(); ++i)
        if (!chart.LabelRect(i).isEmpty())
            drawn << i;
    return drawn;
}

} // namespace

class BarChartTest : public QObject {
    Q_OBJECT
private slots:
    // For each case: the orientation must match, the first label must be drawn, and each drawn
    // label must lie inside the widget, be long enough along its text direction to hold the text,
    // and overlap no other label and no bar.
    void LabelsAreWholeInsideTheChartAndApart() {
        const struct {
            const char* Case;
            QList<BarChart::Bar> Bars;
            BarChart::TAxis Axis;
            int Width;
            bool Upright;
            bool Every; // every bar has its label
        } cases[] = {
            {"a few short genres lie across", Categories({"Jazz", "Rock", "Pop"}),
             BarChart::TAxis::Categories, 480, false, true},
            {"long genre names stand up",
             Categories({"Contemporary Christian", "Country", "Hip-Hop", "Rock", "Jazz", "Pop",
                         "Alternative Rock", "Soundtrack", "Classical", "Reggae"}),
             BarChart::TAxis::Categories, 480, true, true},
            {"too many genres for a label each", Categories(ManyGenres(80)),
             BarChart::TAxis::Categories, 480, true, false},
            {"half a century of years", Years(1966, 2018), BarChart::TAxis::Sequence, 600, false,
             false},
            {"a few years", Years(2001, 2004), BarChart::TAxis::Sequence, 600, false, true},
        };
        for (const auto& c : cases) {
            BarChart chart;
            chart.SetBars(c.Bars, c.Axis);
            // The room the labels take depends on the width.
            chart.resize(c.Width, 100);
            // The second resize takes the minimum height the hint gives for this width, plus 40
            // pixels of spare room.
            chart.resize(c.Width, chart.minimumSizeHint().height() + 40);
            const QByteArray name = c.Case;
            QVERIFY2(chart.UprightLabels() == c.Upright, name);
            const QList<int> drawn = DrawnLabels(chart);
            QVERIFY2(drawn.contains(0), name);
            if (c.Every)
                QVERIFY2(drawn.size() == c.Bars.size(), name);
            for (int i : drawn) {
                const QRect label = chart.LabelRect(i);
                QVERIFY2(chart.rect().contains(label), name);
                // Upright labels run along the rect's height, so the text's advance is measured
                // against height rather than width.
                const int room = c.Upright ? label.height() : label.width();
                QVERIFY2(room >= chart.fontMetrics().horizontalAdvance(c.Bars[i].Label), name);
                for (int j : drawn)
                    QVERIFY2(j == i || !label.intersects(chart.LabelRect(j)), name);
                for (int bar = 0; bar < c.Bars.size(); ++bar)
                    QVERIFY2(!label.intersects(chart.BarRect(bar)), name);
            }
        }
    }

    void UprightLabelsAreDrawnInTheirPlace() {
        BarChart chart;
        chart.SetBars(Categories({"Contemporary Christian", "Country", "Hip-Hop", "Soundtrack"}),
                      BarChart::TAxis::Categories);
        // At width 200 these labels stand up, which is verified before any pixel is read.
        chart.resize(200, 100);
        chart.resize(200, chart.minimumSizeHint().height());
        QVERIFY(chart.UprightLabels());
        const QImage image = chart.grab().toImage();
        // The top-left pixel is taken as the background; every pixel that differs from it counts
        // as ink.
        const QRgb background = image.pixel(0, 0);
        // Ink below the axis only within a label's place (a pixel's grace for smoothing), and
        // in every label's place.
        QList<int> inked(chart.Bars().size(), 0);
        for (int y = chart.BarRect(0).bottom() + 1; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == background)
                    continue;
                // The last label whose widened rect holds the pixel owns it; -1 means ink outside
                // every label's place, which fails the test.
                int owner = -1;
                for (int i = 0; i < chart.Bars().size(); ++i)
                    if (chart.LabelRect(i).adjusted(-1, -1, 1, 1).contains(x, y))
                        owner = i;
                QVERIFY2(owner >= 0, qPrintable(QString("ink at %1,%2").arg(x).arg(y)));
                ++inked[owner];
            }
        // Each label's place must hold at least one inked pixel, so no label is missing from the
        // image.
        for (int i = 0; i < inked.size(); ++i)
            QVERIFY2(inked[i] > 0, qPrintable(chart.Bars()[i].Label));
    }
};

VARNHOLM_GUI_TEST(BarChartTest)
#include "BarChartTest.moc"
