/*
 * Builds the main window and ties its widgets to the game functions, which work on state_ and
 * reach the widgets through host_. A menu action triggers a slot, and the slot passes its command
 * to Run, which decides whether it may run and afterwards brings the actions back in line with the
 * game. Presses and paint requests from the field go to the game without Run. Sizes travel the
 * other way: the host is given FitToField as a callback, and the window's size follows from the
 * field's. The constructor's order matters, since the host needs finished widgets and actions, and
 * FormCreate needs the host.
 */
#include "ui/unit1.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include "core/texts.h"
#include "game/hint.h"
#include "game/main_window.h"
#include "game/menu_commands.h"
#include "game/sgf_commands.h"
#include "game/turn_cycle.h"
#include "history/history.h"
#include "history/saved_game.h"
#include "review/review_commands.h"
#include "ui/Unit2.h"
#include "ui/field_view.h"
#include "ui/help_viewer.h"
#include "ui/menu_design.h"
#include "ui/qt_host.h"
#include "ui/review_window.h"
#include "ui/status_panels.h"
#include "ui/text_fit.h"

namespace {

constexpr int kProgressHeight = 17;
// Below the field: the progress bar two pixels under the frame, then a strip
// of the form's colour down to the status bar.
constexpr int kBelowField = 20;
// Window frame and title bar, until the platform tells the real ones.
constexpr int kGuessedFrameWidth = 16;
constexpr int kGuessedFrameHeight = 40;
// The least view in pixels, so that a very small screen cannot make the room for the field zero or
// negative.
constexpr int kMinView = 100;

QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }

// The narrowest client area that shows every menu title, every status text
// and each of the window's fixed captions whole; a smaller field lies at
// its left, with the form's colour beside it.
int MinimumClientWidth(const QMenuBar& menu, const StatusPanels& status) {
    namespace t = kn::text;
    // All the fixed captions are measured, not just the current one, so the minimum does not
    // change as the caption does.
    int w = std::max(menu.sizeHint().width(), status.MinimumWidth());
    for (const char* caption : {t::kAppTitle, t::kThinking, t::kYourMove})
        w = std::max(w, TitleBarWidthFor(QString::fromUtf8(caption)));
    return w;
}

}  // namespace

// With CustomizeWindowHint the title bar gets only the parts named here, so it has no maximize
// button.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      helpFolders_(DefaultHelpFolders()) {
    setWindowTitle(QString::fromUtf8(kn::text::kAppTitle));

    central_ = new QWidget(this);
    QPalette form = central_->palette();
    form.setColor(QPalette::Window, Q(kn::cl3DLight));
    central_->setPalette(form);
    central_->setAutoFillBackground(true);
    setCentralWidget(central_);

    scroll_ = new QScrollArea(central_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The field keeps its own size inside the scroll area; FitToField decides how much of it is
    // seen.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setPalette(form);
    scroll_->viewport()->setAutoFillBackground(true);
    field_ = new FieldView;
    scroll_->setWidget(field_);

    progressBar1_ = new QProgressBar(central_);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    progressBar1_->setFixedHeight(kProgressHeight);

    statusBar1_ = new StatusPanels(this);
    setStatusBar(statusBar1_);

    BuildMenu();
    // The window now follows its layout's size and cannot be dragged to another. To resize it,
    // FitToField fixes the size of the central widget.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    QtHostParts parts;
    parts.window = this;
    parts.field = field_;
    parts.panels = {statusBar1_->Panel(0), statusBar1_->Panel(1)};
    parts.progress = progressBar1_;
    // The array is copied, so BuildMenu must have filled it by now; actions made later would not
    // reach the host.
    parts.actions = actions_;
    parts.fitToField = [this](int w, int h) { FitToField(w, h); };
    host_ = std::make_unique<QtHost>(std::move(parts));

    field_->SetPaintHandler([this] { FormPaint(); });
    connect(field_, &FieldView::Pressed, this, &TForm1::FormMouseDown);

    // The game's start-up may already size the field and set texts, so the host and the field's
    // handlers have to be in place.
    FormCreate();
    // The About box is made after the main window's own creation, hidden.
    form2_ = new TForm2(this);
}

TForm1::~TForm1() = default;

// Walks the design table once. A menu must stand in the table before its items, because each item
// looks up its parent among the menus already made, and an entry that is no submenu must have a
// parent. MenuItem::Count as the parent means the menu bar.
void TForm1::BuildMenu() {
    QActionGroup* level = nullptr;
    for (const MenuDesign& d : MainMenuDesign()) {
        const QString caption = QString::fromUtf8(d.caption);
        QMenu* parentMenu = d.parent == kn::MenuItem::Count ? nullptr : menus_[Index(d.parent)];
        if (d.submenu) {
            QMenu* menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
            menus_[Index(d.item)] = menu;
            // The menu's own action stands for the item, so enabling or disabling that item acts
            // on the whole menu.
            actions_[Index(d.item)] = menu->menuAction();
            continue;
        }
        QAction* a = parentMenu->addAction(caption);
        a->setShortcut(d.shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setCheckable(d.checkable);
        if (d.radio) {
            // All radio items share one group, made at the first of them; Qt then keeps at most
            // one checked.
            if (!level) level = new QActionGroup(this);
            level->addAction(a);
        }
        actions_[Index(d.item)] = a;
    }

    using Slot = void (TForm1::*)();
    // The slots take no argument, so the checked flag that triggered carries is dropped; the
    // game's state decides what is checked.
    const std::pair<kn::MenuItem, Slot> commands[] = {
        {kn::MenuItem::SaveG, &TForm1::SaveGClick},         {kn::MenuItem::LoadG, &TForm1::LoadGClick},
        {kn::MenuItem::NewG, &TForm1::NewGClick},           {kn::MenuItem::ProtKomp, &TForm1::ProtKompClick},
        {kn::MenuItem::Redaktor, &TForm1::RedaktorClick},   {kn::MenuItem::Bistr, &TForm1::BistrClick},
        {kn::MenuItem::Undo, &TForm1::UndoClick},           {kn::MenuItem::Redo, &TForm1::RedoClick},
        {kn::MenuItem::LastDot, &TForm1::LastDotClick},     {kn::MenuItem::Podskaz, &TForm1::PodskazClick},
        {kn::MenuItem::ShagVv, &TForm1::ShagVvClick},       {kn::MenuItem::ShagVn, &TForm1::ShagVnClick},
        {kn::MenuItem::Help, &TForm1::HelpClick},           {kn::MenuItem::N1, &TForm1::N1Click},
        {kn::MenuItem::ExportSgf, &TForm1::ExportSgfClick}, {kn::MenuItem::ImportSgf, &TForm1::ImportSgfClick},
        {kn::MenuItem::Razbor, &TForm1::RazborClick},
    };
    for (const auto& [item, slot] : commands) connect(Action(item), &QAction::triggered, this, slot);
    // Each level of the table is one item of the «Уровень Сложности» menu.
    for (const kn::Level& level : kn::kLevels) {
        // The captured reference is to the element of kLevels itself, not to a variable that ends
        // with the loop.
        connect(Action(level.item), &QAction::triggered, this,
                [this, &level] { Run(level.item, [this, &level] { kn::LevelClick(state_, *host_, level); }); });
    }

    // Opening the moves menu updates its items first.
    QMenu* moves = Menu(kn::MenuItem::Hody);
    // The host is told first, so that the states HodyClick sets are handled as those of an open
    // menu.
    connect(moves, &QMenu::aboutToShow, this, [this] {
        host_->SetMovesMenuOpen(true);
        HodyClick();
    });
    connect(moves, &QMenu::aboutToHide, this, [this] { host_->SetMovesMenuOpen(false); });
}

void TForm1::FormCreate() { kn::FormCreate(state_, *host_); }

void TForm1::FormPaint() { kn::FormPaint(state_, *host_); }

void TForm1::FormMouseDown(kn::MouseButton button, int x, int y) { kn::FormMouseDown(state_, *host_, button, x, y); }

void TForm1::RequestRepaint() { field_->RequestFormPaint(); }

// The common gate of the menu commands. An item under a disabled menu does nothing. For the moves
// menu the items are brought up to date before Enabled is asked: with the menu closed their
// short-cuts stay live, so an Undo short-cut can arrive when there is nothing to undo, and only
// the fresh state tells. SyncActions runs even when the command was refused, because Qt has by
// then toggled a checkable action.
void TForm1::Run(kn::MenuItem item, const std::function<void()>& command) {
    if (!host_->Reachable(item)) return;
    if (DesignOf(item).parent == kn::MenuItem::Hody) kn::HodyClick(state_, *host_);
    if (host_->Enabled(item)) command();
    host_->SyncActions();
}

void TForm1::SaveGClick() {
    Run(kn::MenuItem::SaveG, [this] { kn::SaveGClick(state_, *host_); });
}
void TForm1::LoadGClick() {
    Run(kn::MenuItem::LoadG, [this] { kn::LoadGClick(state_, *host_); });
}
void TForm1::NewGClick() {
    Run(kn::MenuItem::NewG, [this] { kn::NewGClick(state_, *host_); });
}
void TForm1::ProtKompClick() {
    Run(kn::MenuItem::ProtKomp, [this] { kn::ProtKompClick(state_, *host_); });
}
void TForm1::RedaktorClick() {
    Run(kn::MenuItem::Redaktor, [this] { kn::RedaktorClick(state_, *host_); });
}
void TForm1::BistrClick() {
    Run(kn::MenuItem::Bistr, [this] { kn::BistrClick(state_, *host_); });
}
void TForm1::Na2Click() {
    Run(kn::MenuItem::Na2, [this] { kn::Na2Click(state_, *host_); });
}
void TForm1::Na3Click() {
    Run(kn::MenuItem::Na3, [this] { kn::Na3Click(state_, *host_); });
}
// Updates the items without going through Run, as it is no command itself; Run makes the same
// update for short-cuts.
void TForm1::HodyClick() {
    if (host_->Enabled(kn::MenuItem::Hody)) kn::HodyClick(state_, *host_);
}
void TForm1::UndoClick() {
    Run(kn::MenuItem::Undo, [this] { kn::UndoMove(state_, *host_); });
}
void TForm1::RedoClick() {
    Run(kn::MenuItem::Redo, [this] { kn::RedoMove(state_, *host_); });
}
void TForm1::LastDotClick() {
    Run(kn::MenuItem::LastDot, [this] { kn::FlashLastDot(state_, *host_); });
}
void TForm1::PodskazClick() {
    Run(kn::MenuItem::Podskaz, [this] { kn::PodskazClick(state_, *host_); });
}
void TForm1::ShagVvClick() {
    Run(kn::MenuItem::ShagVv, [this] { kn::ShagVvClick(state_, *host_); });
}
void TForm1::ShagVnClick() {
    Run(kn::MenuItem::ShagVn, [this] { kn::ShagVnClick(state_, *host_); });
}
void TForm1::HelpClick() {
    Run(kn::MenuItem::Help, [this] { ShowHelp(); });
}
void TForm1::N1Click() {
    // The box is modal, so Run does not go on to SyncActions until it is closed.
    Run(kn::MenuItem::N1, [this] { form2_->exec(); });
}
void TForm1::ExportSgfClick() {
    Run(kn::MenuItem::ExportSgf, [this] { kn::ExportSgfClick(state_, *host_); });
}
void TForm1::ImportSgfClick() {
    Run(kn::MenuItem::ImportSgf, [this] { kn::ImportSgfClick(state_, *host_); });
}

// The window is made at the first review and used again for later ones, so dotChosen is connected
// only once.
void TForm1::RazborClick() {
    Run(kn::MenuItem::Razbor, [this] {
        if (!review_) {
            review_ = new ReviewWindow(this);
            connect(review_, &ReviewWindow::dotChosen, this, [this](int dot) {
                // Not while the game thinks: the steps would change its position.
                if (state_.ComputerBusy == 1) return;
                review_->Describe(dot);
                kn::review::ShowReviewedDot(state_, *host_, review_->Review(), dot);
                // A press on the chart does not pass through Run, so the actions are brought in
                // line here.
                host_->SyncActions();
            });
        }
        // Only a hidden window is placed; one that is already open stays where the user put it.
        if (!review_->isVisible()) {
            const QRect place = HelpPlacement(frameGeometry(), screen() ? screen()->availableGeometry() : geometry());
            review_->resize(review_->sizeHint().expandedTo(QSize(kHelpNarrowestWidth, 0)));
            review_->move(place.topLeft());
        }
        // Must come before the review runs: closing the window leaves its cancel flag raised, and
        // the next review would otherwise be told to stop at once.
        review_->Start();
        review_->show();
        review_->raise();
        kn::review::GameReview result;
        // A copy, so the threshold from the box does not change the stored settings.
        kn::review::Settings settings = reviewSettings_;
        settings.threshold = review_->Threshold();
        // The callback answers true to go on and false once cancel is pressed or the window is
        // closed.
        kn::review::RazborClick(state_, *host_, settings, [this] { return !review_->CancelRequested(); }, result);
        // Reached after a cancelled review as well, and needed then too, since it ends the running
        // state and disables the cancel button.
        review_->ShowReview(result);
    });
}

// The file is looked for at each call, so a help file that appears later is found without a
// restart. The viewer is made only once there is something to open.
void TForm1::ShowHelp() {
    const QString path = FindHelpFile(helpFolders_);
    if (path.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kn::text::kAppTitle),
                        QString::fromUtf8(kn::text::kHelpMissing), QMessageBox::Ok, this);
        FitCaption(box);
        box.exec();
        return;
    }
    if (!help_) help_ = new HelpViewer(this);
    help_->Open(path);
    // Placed only while hidden, and before show, so it does not jump and a moved window keeps its
    // place.
    if (!help_->isVisible()) help_->PlaceBeside(*this);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// The field keeps the size the formulas give it; the window shows all of it
// when the screen allows, and otherwise as much as fits, with scroll bars.
void TForm1::FitToField(int widthPx, int heightPx) {
    // The two extra pixels are the gap above the progress bar.
    const int fieldH = heightPx + 2;
    const QScreen* scr = screen();
    const QRect avail = scr ? scr->availableGeometry() : QRect(0, 0, widthPx, fieldH + 2 * kBelowField);
    const QSize frame = FrameSize();
    fittedFrame_ = frame;
    const int menuH = menuBar()->sizeHint().height();
    // What is left of the screen after the frame and the fixed strips. With 1366 by 728 available,
    // a frame of 16 by 40 and a menu of 22, the view may be 1350 wide and 728 - 40 - 22 - 20 - 20
    // = 626 high.
    const int maxW = std::max(avail.width() - frame.width(), kMinView);
    const int maxH = std::max(avail.height() - frame.height() - menuH - kBelowField - StatusPanels::kHeight, kMinView);

    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    // Take that room of 1350 by 626, a scroll bar of 15 and a field of 1340 by 700. The first pass
    // finds only the height too large. In the second the vertical bar makes the width 1355, so the
    // horizontal bar is needed too, and the view becomes 1350 by 626.
    bool needH = false, needV = false;
    for (int pass = 0; pass < 2; ++pass) {  // a scroll bar can make the other one needed
        needH = widthPx + (needV ? bar : 0) > maxW;
        needV = fieldH + (needH ? bar : 0) > maxH;
    }
    const int viewW = std::min(widthPx + (needV ? bar : 0), maxW);
    const int viewH = std::min(fieldH + (needH ? bar : 0), maxH);

    scroll_->setFixedSize(viewW, viewH);
    // Bounded by the field as well as the view, so the bar does not reach under a vertical scroll
    // bar: a field of 900 in a view of 915 gives 896.
    progressBar1_->setGeometry(0, viewH, std::min(widthPx, viewW) - 4, kProgressHeight);
    central_->setFixedSize(std::max(viewW, MinimumClientWidth(*menuBar(), *statusBar1_)), viewH + kBelowField);
    // Applies the new size at once instead of at the next layout event.
    layout()->activate();
}

// The difference of the two geometries means something only once the window is on the screen;
// until then the guess stands in.
QSize TForm1::FrameSize() const {
    if (isVisible() && windowHandle()) return frameGeometry().size() - geometry().size();
    return {kGuessedFrameWidth, kGuessedFrameHeight};
}

// Once the platform tells the real frame, a field near the screen's size is
// fitted again.
void TForm1::RefitForFrame() {
    // FitToField records the frame it reckoned with, so repeated expose events with the same frame
    // cause no new layout.
    if (FrameSize() != fittedFrame_) FitToField(host_->FieldWidth(), host_->FieldHeight());
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing is asked first: once the close is granted, a further close event does not put the
    // question again.
    if (host_->Closing() || kn::FormCloseQuery(state_, *host_)) {
        // A search that is still running sees this and stops.
        host_->SetClosing(true);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The platform's expose events are the paint requests.
    if (!watchingWindow_ && windowHandle()) {
        // The native window does not exist in the constructor, so the filter is installed at the
        // first show, and the flag keeps later shows from repeating it.
        windowHandle()->installEventFilter(this);
        watchingWindow_ = true;
    }
    RefitForFrame();
    RequestRepaint();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Covers the return from the minimized state; going into it needs no painting.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized)) RequestRepaint();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // An expose event also comes when the window stops being visible, hence the check of
    // isExposed. The event is passed on, so Qt still handles it.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        RefitForFrame();
        RequestRepaint();
    }
    return QMainWindow::eventFilter(watched, event);
}
