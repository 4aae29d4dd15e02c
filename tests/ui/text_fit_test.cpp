// Every fixed text of the main window, the About box and the dialogs shows
// whole in the font in use (DejaVu Sans on a plain Debian desktop): each is
// measured with the font's own metrics against the actual geometry of the
// widget that shows it, and of every widget around that one. The test runs
// at a scale factor of 1 and again at 2.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/game_state.h"
#include "core/texts.h"
#include "tests/ui/ui_test_support.h"
#include "ui/Unit2.h"
#include "ui/field_view.h"
#include "ui/link_label.h"
#include "ui/qt_host.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"
#include "view/field.h"

using kn::MenuItem;

namespace {

QString T(const char* s) { return QString::fromUtf8(s); }

// What is wrong with the way `label` shows `text`, or an empty string when
// it shows it whole: the text's width from where the label starts drawing
// it, and a line's height, must lie inside the label's contents, and the
// label inside each widget around it up to its window.
QString Cut(const QLabel& label, const QString& text) {
    const QFontMetricsF fm(label.font(), &label);
    const QRect contents =
        label.contentsRect().marginsRemoved(QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
    int indent = label.indent();
    if (indent < 0) indent = label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    QString why;
    if (label.wordWrap()) {
        const QRectF need = fm.boundingRect(QRectF(0, 0, contents.width(), 1e6), Qt::TextWordWrap, text);
        if (need.height() > contents.height() || need.width() > contents.width())
            why = QStringLiteral("wrapped it takes %1 x %2 of %3 x %4")
                      .arg(need.width())
                      .arg(need.height())
                      .arg(contents.width())
                      .arg(contents.height());
    } else {
        const qreal w = fm.horizontalAdvance(text);
        if (w > contents.width() - indent)
            why = QStringLiteral("%1 wide, %2 free").arg(w).arg(contents.width() - indent);
        if (fm.height() > contents.height())
            why += QStringLiteral(" a line %1 high, %2 free").arg(fm.height()).arg(contents.height());
    }
    for (const QWidget* w = &label; !w->isWindow(); w = w->parentWidget()) {
        const QRect inParent = QRect(label.mapTo(w->parentWidget(), QPoint(0, 0)), label.size());
        if (!w->parentWidget()->rect().contains(inParent))
            why += QStringLiteral(" the label reaches out of ") + w->parentWidget()->metaObject()->className();
    }
    return why.isEmpty() ? QString() : QLatin1Char('"') + text + QStringLiteral("\": ") + why;
}

#define VERIFY_WHOLE(label, text)                 \
    do {                                          \
        const QString cut = Cut(label, text);     \
        QVERIFY2(cut.isEmpty(), qPrintable(cut)); \
    } while (false)

// A title bar holds the window's icon, up to three buttons and some room
// between them: five times its height. The rest must hold the caption in
// the bold face of the application's font, as window managers draw it.
void VerifyCaptionFits(const QWidget& window, const QString& caption) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const qreal need = QFontMetricsF(bold, &window).horizontalAdvance(caption);
    const int room = window.frameGeometry().width() - 5 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QVERIFY2(
        need <= room,
        qPrintable(
            QStringLiteral("caption \"%1\" is %2 wide, the title bar leaves %3").arg(caption).arg(need).arg(room)));
}

// Every label of a dialog shows its text whole.
void VerifyLabelsWhole(const QWidget& dialog) {
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        VERIFY_WHOLE(*label, label->text());
    }
}

void UseField(TForm1& form, int size, int step) {
    kn::GameState& s = form.State();
    s.FieldCols = size;
    s.FieldRows = size;
    s.CellStep = step;
    kn::DrawField(s, form.Host(), false);
    QTRY_VERIFY(form.size() == form.minimumSize());
}

void ShowForm(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.Field()->FormPaintDue());
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void aboutBoxLabels_data();
    void aboutBoxLabels();
    void aboutBoxGroupTitleAndCaption();
    void statusPanelsShowEveryText_data();
    void statusPanelsShowEveryText();
    void menuTitlesAndCaptionsOnTheSmallestField();
    void dialogsShowTheirCaptionsAndTexts_data();
    void dialogsShowTheirCaptionsAndTexts();
};

void TextFitTest::aboutBoxLabels_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("designed");
    QTest::newRow("Label1 name") << "Label1" << T(kn::text::kAboutName) << QRect(48, 8, 151, 20);
    QTest::newRow("Label2 rights") << "Label2" << T(kn::text::kAboutRights) << QRect(5, 176, 264, 13);
    QTest::newRow("Label5 date") << "Label5" << T("Дата последней компиляции 21.01.2005") << QRect(48, 30, 205, 13);
    QTest::newRow("Label3 site") << "Label3" << T("Офицальный сайт Ombrelunaquestrix") << QRect(8, 90, 194, 13);
    QTest::newRow("Label4 mail") << "Label4" << T("Написать автору") << QRect(8, 104, 86, 13);
}

void TextFitTest::aboutBoxLabels() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QRect, designed);
    TForm2 box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QMap<QString, QLabel*> labels{{"Label1", box.Label1},
                                        {"Label2", box.Label2},
                                        {"Label5", box.Label5},
                                        {"Label3", box.Label3},
                                        {"Label4", box.Label4}};
    const QLabel* label = labels.value(control);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), designed.topLeft());
    QVERIFY(label->width() >= designed.width() && label->height() >= designed.height());
    VERIFY_WHOLE(*label, text);
    // The frame around the whole box still frames it.
    QCOMPARE(box.Bevel1->geometry(), QRect(0, 1, box.width(), box.height() - 1));
}

void TextFitTest::aboutBoxGroupTitleAndCaption() {
    TForm2 box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QGroupBox* group = box.GroupBox1;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    QVERIFY(QFontMetricsF(group->font(), group).horizontalAdvance(group->title()) <= title.width());
    QVERIFY(group->rect().contains(title));
    QVERIFY(box.rect().contains(group->geometry()));
    VerifyCaptionFits(box, box.windowTitle());
}

void TextFitTest::statusPanelsShowEveryText_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("step");
    QTest::newRow("15 x 15 at 20") << 15 << 20;
    QTest::newRow("10 x 10 at 5") << 10 << 5;
    QTest::newRow("63 x 63 at 35") << 63 << 35;
}

// Each of panel 0's texts, reached by the commands that show it, and the
// widest score panel 1 can show.
void TextFitTest::statusPanelsShowEveryText() {
    QFETCH(int, size);
    QFETCH(int, step);
    TForm1 form;
    ShowForm(form);
    UseField(form, size, step);
    const QLabel& panel0 = *form.StatusBar1()->Panel(0);
    const QLabel& panel1 = *form.StatusBar1()->Panel(1);
    QCOMPARE(panel0.pos(), QPoint(0, 0));
    QVERIFY(panel0.width() >= StatusPanels::kPanel0Width);
    QCOMPARE(panel1.geometry().left(), panel0.geometry().right() + 1);
    QCOMPARE(panel1.geometry().right(), form.StatusBar1()->width() - 1);

    VERIFY_WHOLE(panel0, T("Ходят Красные"));
    form.Action(MenuItem::ProtKomp)->trigger();  // two humans
    form.Action(MenuItem::Redaktor)->trigger();  // editing
    QCOMPARE(panel0.text(), T("Ходит любой из игроков"));
    VERIFY_WHOLE(panel0, panel0.text());
    form.Action(MenuItem::Redaktor)->trigger();  // two humans again, Red to move
    QCOMPARE(panel0.text(), T("Ходит Красные"));
    VERIFY_WHOLE(panel0, panel0.text());
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(step + 3, step + 3));
    QCOMPARE(panel0.text(), T("Ходят Зелёные"));
    VERIFY_WHOLE(panel0, panel0.text());

    VERIFY_WHOLE(panel1, QStringLiteral("0:0"));
    VERIFY_WHOLE(panel1, QString::fromStdString(kn::text::ScoreText(kn::kMaxTurns, kn::kMaxTurns)));
}

void TextFitTest::menuTitlesAndCaptionsOnTheSmallestField() {
    TForm1 form;
    ShowForm(form);
    UseField(form, 10, 5);
    QMenuBar* bar = form.menuBar();
    // No title is pushed into the bar's overflow button.
    for (const QToolButton* more : bar->findChildren<QToolButton*>()) QVERIFY(!more->isVisible());
    for (QAction* top : bar->actions()) {
        const QRect place = bar->actionGeometry(top);
        QVERIFY2(!place.isEmpty() && bar->rect().contains(place), qPrintable(top->text()));
        QString shown = top->text();
        shown.remove(QLatin1Char('&'));
        QVERIFY(QFontMetricsF(bar->font(), bar).horizontalAdvance(shown) <= place.width());
    }
    // The field keeps its own size, at the left of the wider window.
    QCOMPARE(form.Field()->width(), 10 * 5 + 5 + 6);
    QCOMPARE(form.Field()->mapTo(&form, QPoint(0, 0)).x(), form.ClientArea()->mapTo(&form, QPoint(0, 0)).x());
    for (const char* caption : {kn::text::kAppTitle, kn::text::kThinking, kn::text::kYourMove}) {
        form.Host().SetCaption(caption);
        VerifyCaptionFits(form, T(caption));
    }
}

void TextFitTest::dialogsShowTheirCaptionsAndTexts_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("size box") << "size";
    QTest::newRow("bad file") << "badFile";
    QTest::newRow("no such file") << "noSuchFile";
    QTest::newRow("game over") << "gameOver";
    QTest::newRow("quit question") << "quit";
    QTest::newRow("no help file") << "noHelp";
}

void TextFitTest::dialogsShowTheirCaptionsAndTexts() {
    QFETCH(QString, dialog);
    QTemporaryDir empty;
    TForm1 form;
    form.SetHelpFolders({empty.path()});
    ShowForm(form);
    UseField(form, 10, 5);

    QString caption;
    const auto measure = [&](QWidget* w) {
        caption = w->windowTitle();
        VerifyCaptionFits(*w, caption);
        VerifyLabelsWhole(*w);
    };
    std::unique_ptr<uitest::ModalAnswer> second;
    if (dialog == QLatin1String("size")) {
        // The question first, then the size box.
        uitest::ModalAnswer first([&](QWidget* w) {
            second = std::make_unique<uitest::ModalAnswer>([&](QWidget* input) {
                measure(input);
                auto* box = qobject_cast<QInputDialog*>(input);
                if (box) box->setTextValue(QStringLiteral("15"));
                if (box)
                    box->accept();
                else
                    input->close();
            });
            uitest::ClickButton(QMessageBox::Ok)(w);
        });
        form.NewGClick();
        QVERIFY(first.Seen() && second && second->Seen());
        QCOMPARE(caption, T("Кол-во столбцов"));
        QCOMPARE(form.State().FieldCols, 15);
        return;
    }
    uitest::ModalAnswer answer([&](QWidget* w) {
        measure(w);
        uitest::ClickButton(QMessageBox::Ok)(w);
    });
    if (dialog == QLatin1String("badFile")) form.Host().ShowMessage(kn::text::kBadFile);
    if (dialog == QLatin1String("noSuchFile"))
        form.Host().ShowMessage(std::string(kn::text::kNoSuchFile) + "«/home/игрок/Игры/партия 1.knv»");
    if (dialog == QLatin1String("gameOver")) form.Host().ShowMessage(kn::text::kGameOver);
    if (dialog == QLatin1String("quit")) QVERIFY(form.Host().Confirm(kn::text::kQuitQuestion));
    if (dialog == QLatin1String("noHelp")) form.HelpClick();
    QVERIFY(answer.Seen());
    QCOMPARE(caption, QStringLiteral("Krannovelt"));
}

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
