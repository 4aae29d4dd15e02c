/*
 * Shows a game's review as a line chart with marked mistakes and a text summary, all rebuilt by
 * Redraw from the window's own copy of the review. Start empties that copy, and ShowReview fills
 * it and marks the mistakes by the threshold in the box. The cancel button's enabled state doubles
 * as the sign that a review is under way, so both set it before they call Redraw. A press on the
 * chart only emits dotChosen; the receiver is expected to call Describe for the text.
 */
#include "ui/review_window.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/texts.h"

namespace {

QString T(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// The chart view that turns a press into the nearest dot's number.
class ReviewChartView final : public QChartView {
public:
    explicit ReviewChartView(ReviewWindow* window) : window_(window) {}
    // Both are set anew by Redraw. The chart owns the series and deletes it at the next Redraw, so
    // the pointer must not be kept elsewhere.
    int dots = 0;
    QLineSeries* shares = nullptr;

protected:
    // Goes from view to scene to chart to axis values, then rounds to a whole dot. With 40 dots, a
    // press at 17.6 chooses 18, one left of the axis chooses 1 and one beyond its right end
    // chooses 40.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || dots == 0 || !shares) return;
        const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
        const QPointF value = chart()->mapToValue(inChart, shares);
        const int dot = std::clamp(static_cast<int>(std::lround(value.x())), 1, dots);
        emit window_->dotChosen(dot);
    }

private:
    ReviewWindow* window_;
};

ReviewWindow::ReviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    namespace t = kn::text;
    setWindowTitle(T(t::kReviewTitle));
    chart_ = new ReviewChartView(this);
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumSize(480, 280);
    chart_->chart()->legend()->hide();

    threshold_ = new QSpinBox(this);
    threshold_->setRange(1, 100);
    // The settings hold a fraction and the box whole percents. Rounding matters: 0.29 * 100 comes
    // out just under 29 and would be cut to 28.
    threshold_->setValue(static_cast<int>(std::lround(kn::review::Settings{}.threshold * 100)));
    threshold_->setSuffix(T(t::kReviewThresholdUnit));
    cancel_ = new QPushButton(T(t::kReviewCancel), this);
    summary_ = new QLabel(this);
    dotText_ = new QLabel(T(t::kReviewHowTo), this);
    summary_->setWordWrap(true);
    dotText_->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(T(t::kReviewThreshold), this));
    row->addWidget(threshold_);
    row->addStretch(1);
    row->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chart_, 1);
    layout->addLayout(row);
    layout->addWidget(summary_);
    layout->addWidget(dotText_);

    // Only a flag is raised here; the code that runs the review has to poll CancelRequested and
    // stop.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    // A new threshold marks the stored review again, so no position has to be searched a second
    // time.
    connect(threshold_, &QSpinBox::valueChanged, this, [this] {
        kn::review::MarkMistakes(review_, Threshold());
        Redraw();
    });
    cancel_->setEnabled(false);
    Redraw();
}

double ReviewWindow::Threshold() const { return threshold_->value() / 100.0; }

QChartView* ReviewWindow::ChartView() const { return chart_; }

// The button is enabled before Redraw; otherwise Redraw would write a summary of the empty review
// over the running line.
void ReviewWindow::Start() {
    cancelRequested_ = false;
    review_ = {};
    cancel_->setEnabled(true);
    summary_->setText(T(kn::text::kReviewRunning));
    dotText_->setText(T(kn::text::kReviewHowTo));
    Redraw();
}

// The marks are made here whatever the review came with, because the threshold box stays usable
// while the review runs.
void ReviewWindow::ShowReview(const kn::review::GameReview& review) {
    review_ = review;
    kn::review::MarkMistakes(review_, Threshold());
    cancel_->setEnabled(false);
    Redraw();
}

// Closing counts as cancelling, so that a review does not run on for a hidden window.
void ReviewWindow::closeEvent(QCloseEvent* event) {
    cancelRequested_ = true;
    QWidget::closeEvent(event);
}

void ReviewWindow::Redraw() {
    namespace t = kn::text;
    QChart* chart = chart_->chart();
    // This deletes the series too, while removeAxis hands each axis back to the caller, which must
    // delete it.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    const int n = static_cast<int>(review_.dots.size());
    auto* shares = new QLineSeries;
    shares->setColor(QColor(192, 0, 0));
    auto* redMistakes = new QScatterSeries;
    auto* greenMistakes = new QScatterSeries;
    redMistakes->setColor(QColor(255, 0, 0));
    greenMistakes->setColor(QColor(0, 128, 0));
    for (QScatterSeries* s : {redMistakes, greenMistakes}) s->setMarkerSize(11);
    // Point 0 is the share before the first dot, so n dots make n + 1 points: three dots run from
    // x = 0 to x = 3.
    if (n > 0) shares->append(0, review_.dots[0].redShareBefore * 100);
    for (int k = 1; k <= n; ++k) {
        const kn::review::ReviewedDot& d = review_.dots[k - 1];
        shares->append(k, d.redShare * 100);
        if (d.mistake) (d.side == 1 ? redMistakes : greenMistakes)->append(k, d.redShare * 100);
    }
    chart->addSeries(shares);
    chart->addSeries(redMistakes);
    chart->addSeries(greenMistakes);
    auto* x = new QValueAxis;
    // An empty review still gets the range 0 to 1, as an axis needs some length.
    x->setRange(0, std::max(n, 1));
    x->setLabelFormat("%d");
    x->setTitleText(T(t::kReviewAxisDot));
    auto* y = new QValueAxis;
    y->setRange(0, 100);
    y->setTickCount(5);
    y->setLabelFormat("%d");
    y->setTitleText(T(t::kReviewAxisShare));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Series and axes must both be in the chart before they are attached. Attaching all three
    // series to the same axes keeps the mistake marks on the line.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    chart_->dots = n;
    chart_->shares = shares;

    // A review under way keeps its «running» line.
    if (cancel_->isEnabled()) return;
    if (review_.complete && n == 0) {
        summary_->setText(T(t::kReviewNoDots));
        return;
    }
    // A cancelled review is still summed up for both sides, under a line that says it was
    // cancelled.
    QString text;
    if (!review_.complete) text = T(t::kReviewCancelled) + QLatin1Char('\n');
    for (int side = 1; side <= 2; ++side) {
        const kn::review::SideSummary s = kn::review::Summarize(review_, side);
        text += T(t::ReviewSideSummary(side, s.mistakes, s.averageLoss * 100)) + (side == 1 ? "\n" : "");
    }
    summary_->setText(text);
}

// Dots count from 1 and the vector from 0. A number outside the review leaves the old text
// standing.
void ReviewWindow::Describe(int dot) {
    if (dot < 1 || dot > static_cast<int>(review_.dots.size())) return;
    const kn::review::ReviewedDot& d = review_.dots[dot - 1];
    QString text = T(kn::text::ReviewDotText(dot, d.side, d.col, d.row, d.redShare * 100));
    if (d.mistake) text += QLatin1Char('\n') + T(kn::text::ReviewMistakeText(d.betterCol, d.betterRow));
    dotText_->setText(text);
}

// The way of mousePressEvent in reverse, from values to chart to scene to view. Without such a dot
// it returns a null point.
QPoint ReviewWindow::PointOfDot(int dot) const {
    if (!chart_->shares || dot < 1 || dot > static_cast<int>(review_.dots.size())) return {};
    const QPointF scene =
        chart_->chart()->mapToPosition(QPointF(dot, review_.dots[dot - 1].redShare * 100), chart_->shares);
    return chart_->mapFromScene(chart_->chart()->mapToScene(scene));
}
