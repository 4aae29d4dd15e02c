// The main window, Form1. It holds the game (one GameState) and the host the
// game talks to the window through; every event is routed to the game's own
// handlers: paint, mouse press, close query and the menu commands.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QMainWindow>
#include <QStringList>

#include "core/game_state.h"
#include "core/platform.h"
#include "review/game_review.h"

class FieldView;
class HelpViewer;
class QAction;
class QMenu;
class QProgressBar;
class QScrollArea;
class QtHost;
class ReviewWindow;
class StatusPanels;
class TForm2;

class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    kn::GameState& State() { return state_; }
    QtHost& Host() { return *host_; }
    // The item's action; for a menu that opens items, the menu's own action.
    QAction* Action(kn::MenuItem item) const { return actions_[Index(item)]; }
    QMenu* Menu(kn::MenuItem item) const { return menus_[Index(item)]; }
    FieldView* Field() const { return field_; }
    QWidget* ClientArea() const { return central_; }
    QProgressBar* ProgressBar1() const { return progressBar1_; }
    StatusPanels* StatusBar1() const { return statusBar1_; }
    TForm2* Form2() const { return form2_; }
    HelpViewer* Help() const { return help_; }
    // The review's window; null until the first review.
    ReviewWindow* Review() const { return review_; }
    // What the review thinks with (tests: fewer playouts); the threshold
    // comes from the review's window.
    kn::review::Settings& ReviewSettings() { return reviewSettings_; }
    // Where HelpClick looks for the help file (beside the executable and in
    // the installed data folder unless set otherwise).
    void SetHelpFolders(QStringList folders) { helpFolders_ = std::move(folders); }

    // The window's contents are asked for again, as after being uncovered.
    void RequestRepaint();

public slots:
    void SaveGClick();
    void LoadGClick();
    void NewGClick();
    void ProtKompClick();
    void RedaktorClick();
    void BistrClick();
    void Na2Click();
    void Na3Click();
    void HodyClick();
    void UndoClick();
    void RedoClick();
    void LastDotClick();
    void PodskazClick();
    void ShagVvClick();
    void ShagVnClick();
    void HelpClick();
    void N1Click();
    void ExportSgfClick();
    void ImportSgfClick();
    void RazborClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::size_t Index(kn::MenuItem item) { return static_cast<std::size_t>(item); }

    void BuildMenu();
    void FormCreate();
    void FormPaint();
    void FormMouseDown(kn::MouseButton button, int x, int y);
    // Runs a menu command only while every menu above its item and the item
    // itself are enabled (the moves menu's items are updated first).
    void Run(kn::MenuItem item, const std::function<void()>& command);
    void FitToField(int widthPx, int heightPx);
    QSize FrameSize() const;
    void RefitForFrame();
    void ShowHelp();

    kn::GameState state_;
    std::unique_ptr<QtHost> host_;

    QWidget* central_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    FieldView* field_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    StatusPanels* statusBar1_ = nullptr;
    std::array<QAction*, kn::kMenuItemCount> actions_{};
    std::array<QMenu*, kn::kMenuItemCount> menus_{};
    TForm2* form2_ = nullptr;
    HelpViewer* help_ = nullptr;
    ReviewWindow* review_ = nullptr;
    kn::review::Settings reviewSettings_;
    QStringList helpFolders_;
    bool watchingWindow_ = false;
    QSize fittedFrame_;  // the window frame the last fit reckoned with
};
