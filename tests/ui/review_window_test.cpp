// «Разбор партии» in the window: the review runs with the progress bar
// moving and can be cancelled, its window shows the chart beside the game,
// and a click on a dot of the chart steps the game to that dot.
#include <QAction>
#include <QChartView>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "core/texts.h"
#include "review/review_commands.h"
#include "tests/ui/ui_test_support.h"
#include "ui/field_view.h"
#include "ui/qt_host.h"
#include "ui/review_window.h"
#include "ui/unit1.h"

using kn::MenuItem;

namespace {

QString T(const char* s) { return QString::fromUtf8(s); }

QPoint CrossingPixel(int c, int r) { return {c * 20 + 3, r * 20 + 3}; }

void Settle(TForm1& form) { QTRY_VERIFY(!form.Field()->FormPaintDue()); }

// Two humans put Red's ring round Green's square of four, open at 6,7; Red
// then plays far away (dot 15) and Green saves its dots (dot 16).
const int kGame[][2] = {{5, 4}, {5, 5}, {6, 4}, {6, 5}, {7, 5}, {5, 6}, {7, 6},  {6, 6},
                        {5, 7}, {9, 1}, {4, 6}, {1, 9}, {4, 5}, {10, 10}, {1, 1}, {6, 7}};
constexpr int kDots = 16;

void PlayTheGame(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Settle(form);
    form.Action(MenuItem::ProtKomp)->trigger();
    QVERIFY(!form.Host().Checked(MenuItem::ProtKomp));
    for (const auto& d : kGame) QTest::mouseClick(form.Field(), Qt::LeftButton, {}, CrossingPixel(d[0], d[1]));
    QCOMPARE(form.State().HistoryPos, kDots);
}

QLineSeries* Shares(ReviewWindow& w) {
    for (QAbstractSeries* s : w.ChartView()->chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(s); line && !qobject_cast<QScatterSeries*>(s)) return line;
    return nullptr;
}

int MarkedMistakes(ReviewWindow& w) {
    int n = 0;
    for (QAbstractSeries* s : w.ChartView()->chart()->series())
        if (auto* marks = qobject_cast<QScatterSeries*>(s)) n += marks->count();
    return n;
}

}  // namespace

class ReviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void reviewShowsTheChartAndAClickStepsToTheDot();
    void reviewCanBeCancelled();
};

void ReviewWindowTest::reviewShowsTheChartAndAClickStepsToTheDot() {
    TForm1 form;
    PlayTheGame(form);
    form.ReviewSettings().playouts = 6000;
    QAction* razbor = form.Action(MenuItem::Razbor);
    QVERIFY(razbor);
    QCOMPARE(razbor->text(), T("Разбор партии"));
    QVERIFY(form.Menu(MenuItem::Hody)->actions().contains(razbor));

    // While the review runs: the caption says so, the menus are off, the bar moves.
    int highest = 0;
    bool menusOff = false;
    QString caption;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        highest = std::max(highest, form.ProgressBar1()->value());
        if (!form.Action(MenuItem::Hody)->isEnabled()) menusOff = true;
        if (caption.isEmpty() && form.windowTitle() != T(kn::text::kAppTitle)) caption = form.windowTitle();
    });
    watch.start();
    razbor->trigger();
    watch.stop();
    QVERIFY(highest > 0);
    QVERIFY(menusOff);
    QCOMPARE(caption, T(kn::text::kThinking));
    QCOMPARE(form.windowTitle(), T(kn::text::kAppTitle));
    QCOMPARE(form.ProgressBar1()->value(), 0);
    QVERIFY(form.Action(MenuItem::Hody)->isEnabled());

    // The game is as it was.
    QCOMPARE(form.State().HistoryPos, kDots);
    QCOMPARE(form.State().HistoryCount, kDots);

    ReviewWindow* w = form.Review();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->Review().complete);
    QCOMPARE(static_cast<int>(w->Review().dots.size()), kDots);
    QLineSeries* shares = Shares(*w);
    QVERIFY(shares);
    QCOMPARE(shares->count(), kDots + 1);
    for (int k = 1; k <= kDots; ++k) QCOMPARE(shares->at(k).y(), w->Review().dots[k - 1].redShare * 100);
    // Dot 15 threw Red's capture away.
    QVERIFY(w->Review().dots[14].mistake);
    QVERIFY(MarkedMistakes(*w) >= 1);
    QVERIFY(!w->SummaryLabel()->text().isEmpty());

    // A click on dot 5 steps the game back to it, with the moves menu's steps.
    QTest::mouseClick(w->ChartView()->viewport(), Qt::LeftButton, {}, w->PointOfDot(5));
    QCOMPARE(form.State().HistoryPos, 5);
    QCOMPARE(form.State().Board[7][5], kn::CellRed);
    QCOMPARE(form.State().Board[5][6], kn::CellEmpty);
    QVERIFY(form.Action(MenuItem::Redo)->isEnabled());
    QVERIFY(w->DotLabel()->text().startsWith(T("Точка 5 ")));

    // The mistake: the game at dot 15, and its better dot named.
    QTest::mouseClick(w->ChartView()->viewport(), Qt::LeftButton, {}, w->PointOfDot(15));
    QCOMPARE(form.State().HistoryPos, 15);
    QCOMPARE(form.State().Board[1][1], kn::CellRed);
    QCOMPARE(form.State().Board[6][7], kn::CellEmpty);
    QVERIFY(w->DotLabel()->text().contains(T("Ошибка: лучше было 6,7")));

    // A higher threshold marks no mistake.
    w->ThresholdBox()->setValue(100);
    QCOMPARE(MarkedMistakes(*w), 0);
}

void ReviewWindowTest::reviewCanBeCancelled() {
    TForm1 form;
    PlayTheGame(form);
    form.ReviewSettings().playouts = 400000;
    // The review's window comes up with the review; its cancel button is pressed.
    QTimer press;
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (form.Review() && form.Review()->CancelButton()->isEnabled()) {
            form.Review()->CancelButton()->click();
            press.stop();
        }
    });
    press.start();
    QElapsedTimer clock;
    clock.start();
    form.Action(MenuItem::Razbor)->trigger();
    QVERIFY(clock.elapsed() < 60000);
    QVERIFY(form.Review());
    QVERIFY(!form.Review()->Review().complete);
    QVERIFY(static_cast<int>(form.Review()->Review().dots.size()) < kDots);
    QVERIFY(form.Review()->SummaryLabel()->text().startsWith(T(kn::text::kReviewCancelled)));
    QCOMPARE(form.windowTitle(), T(kn::text::kAppTitle));
    QCOMPARE(form.State().HistoryPos, kDots);
}

QTEST_MAIN(ReviewWindowTest)
#include "review_window_test.moc"
