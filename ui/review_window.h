// The review's window, placed beside the main window: the chart of Red's
// share of wins dot by dot (Qt Charts: axes, grid and hit-testing come with
// it), the mistakes marked in their side's colour, the threshold that marks
// them, the summary, and the button that cancels a review under way. A
// click on the chart asks for the nearest dot (dotChosen); the main window
// steps the game there.
#pragma once

#include <QWidget>

#include "review/game_review.h"

class QChartView;
class QLabel;
class QPushButton;
class QSpinBox;
class ReviewChartView;

class ReviewWindow final : public QWidget {
    Q_OBJECT

public:
    explicit ReviewWindow(QWidget* parent = nullptr);

    // A review begins: the chart is emptied and the cancel button offered.
    void Start();
    // Whether the cancel button was pressed (or the window closed) since Start.
    bool CancelRequested() const { return cancelRequested_; }
    // Shows a finished or cancelled review.
    void ShowReview(const kn::review::GameReview& review);
    // Shows what a dot of the review was (its share, a mistake's better dot).
    void Describe(int dot);

    const kn::review::GameReview& Review() const { return review_; }
    double Threshold() const;
    QChartView* ChartView() const;
    QSpinBox* ThresholdBox() const { return threshold_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* SummaryLabel() const { return summary_; }
    QLabel* DotLabel() const { return dotText_; }
    // The point of dot `dot` in the chart view's viewport, for a click.
    QPoint PointOfDot(int dot) const;

signals:
    void dotChosen(int dot);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Redraw();

    kn::review::GameReview review_;
    ReviewChartView* chart_ = nullptr;
    QSpinBox* threshold_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* dotText_ = nullptr;
    bool cancelRequested_ = false;
};
