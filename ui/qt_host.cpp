/*
 * Carries out the game's requests to its host with Qt widgets: status panels, menu actions,
 * progress bar, field and modal dialogs. The setters first record the value in BasicHost and then
 * show it. Menu changes all end in SyncActions, which derives every action's state from the
 * recorded ticks, enabled flags, locks and the open state of one menu. Questions to the user block
 * the caller until answered, though events are still processed meanwhile.
 */
#include "ui/qt_host.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QThread>

#include "core/texts.h"
#include "ui/field_view.h"
#include "ui/game_file_dialog.h"
#include "ui/menu_design.h"
#include "ui/text_fit.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The dialogs' filter: the description part of "name (*.knv)|*.knv".
QString FileFilter() { return QString::fromUtf8(kn::text::kFileFilter).section(QLatin1Char('|'), 0, 0); }

QString SgfFileFilter() { return QString::fromUtf8(kn::text::kSgfFileFilter).section(QLatin1Char('|'), 0, 0); }

// The file dialogs report a cancel as an empty name; callers get no value instead.
std::optional<std::string> Chosen(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

}  // namespace

// The first sync makes the actions match the recorded flags before anything is set.
QtHost::QtHost(QtHostParts parts) : parts_(std::move(parts)) { SyncActions(); }

kn::Canvas& QtHost::FieldCanvas() { return parts_.field->Canvas(); }

void QtHost::SetPanelText(int panel, const std::string& text) {
    BasicHost::SetPanelText(panel, text);
    parts_.panels.at(panel)->setText(Q(text));
}

void QtHost::SetCaption(const std::string& text) {
    BasicHost::SetCaption(text);
    parts_.window->setWindowTitle(Q(text));
}

void QtHost::SetChecked(kn::MenuItem item, bool on) {
    BasicHost::SetChecked(item, on);
    // Ticking one item of the level's radio group unticks the others.
    if (on && DesignOf(item).radio) {
        // The siblings are unticked through BasicHost, so the actions are synced once, after the
        // whole group is consistent. Clearing a radio item leaves its siblings alone.
        for (const MenuDesign& d : MainMenuDesign())
            if (d.radio && d.item != item && d.parent == DesignOf(item).parent) BasicHost::SetChecked(d.item, false);
    }
    SyncActions();
}

void QtHost::SetEnabled(kn::MenuItem item, bool on) {
    BasicHost::SetEnabled(item, on);
    SyncActions();
}

// Climbs the parents until Count, which marks the top. The item's own flag is not looked at;
// SyncActions tests it separately.
bool QtHost::Reachable(kn::MenuItem item) const {
    for (kn::MenuItem p = DesignOf(item).parent; p != kn::MenuItem::Count; p = DesignOf(p).parent)
        if (!Enabled(p)) return false;
    return true;
}

// A lock is kept apart from the enabled flag. SetEnabled can therefore change the flag during an
// online game, and unlocking shows its current value instead of an old one.
void QtHost::SetLocked(kn::MenuItem item, bool locked) {
    locked_[static_cast<std::size_t>(item)] = locked;
    SyncActions();
}

void QtHost::SetMovesMenuOpen(bool open) {
    movesMenuOpen_ = open;
    SyncActions();
}

void QtHost::SyncActions() {
    // Only `triggered` runs commands, so setting the states here runs none.
    // Unticks come before ticks, so that a radio group never holds two.
    for (int pass = 0; pass < 2; ++pass) {
        for (const MenuDesign& d : MainMenuDesign()) {
            QAction* a = parts_.actions[static_cast<std::size_t>(d.item)];
            // Items without an action of their own are skipped.
            if (!a) continue;
            if (pass == 0) {
                if (d.checkable && !Checked(d.item)) a->setChecked(false);
                continue;
            }
            if (d.checkable && Checked(d.item)) a->setChecked(true);
            // Qt does not fire the shortcut of a disabled action. While this menu is closed its
            // items therefore stay enabled for their keys, and once it opens they show their true
            // state.
            const bool liveShortcut = d.parent == kn::MenuItem::Hody && !movesMenuOpen_;
            // An item of that menu whose flag is off is enabled while the menu is closed and
            // greyed when it opens. A lock or a disabled parent disables it in both cases.
            a->setEnabled(Reachable(d.item) && !Locked(d.item) && (Enabled(d.item) || liveShortcut));
        }
    }
}

void QtHost::SetProgress(int position) {
    // Clamped first, so the record and the bar agree: 120 becomes 100 in both.
    position = std::clamp(position, 0, 100);
    BasicHost::SetProgress(position);
    parts_.progress->setValue(position);
}

void QtHost::SetFieldSize(int widthPx, int heightPx) {
    BasicHost::SetFieldSize(widthPx, heightPx);
    // The field widget reaches two pixels below the frame, down to the
    // progress bar.
    parts_.field->SetFieldSize(widthPx, heightPx + 2);
    // The window is fitted to the height as given, without the two extra pixels.
    if (parts_.fitToField) parts_.fitToField(widthPx, heightPx);
}

void QtHost::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kn::text::kAppTitle), Q(text), QMessageBox::Ok,
                    parts_.window);
    FitCaption(box);
    box.exec();
}

// Enter means OK; Escape or closing the box counts as Cancel and gives false. Timers and sockets
// run on while it is open, so callers must recheck anything that may have changed.
bool QtHost::Confirm(const std::string& text) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kn::text::kAppTitle), Q(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parts_.window);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    FitCaption(box);
    return box.exec() == QMessageBox::Ok;
}

std::string QtHost::InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
    QInputDialog dialog(parts_.window);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Q(caption));
    dialog.setLabelText(Q(prompt));
    dialog.setTextValue(Q(defaultText));
    FitCaption(dialog);
    // A cancel returns the default, which the caller cannot tell from accepting it unchanged. An
    // emptied field that is accepted returns an empty string.
    if (dialog.exec() != QDialog::Accepted) return defaultText;
    return dialog.textValue().toStdString();
}

std::optional<std::string> QtHost::AskSaveFileName() {
    return Chosen(AskGameFileName(parts_.window, GameFileDialog::Save, QString::fromUtf8(kn::text::kSaveDialogTitle),
                                  FileFilter()));
}

std::optional<std::string> QtHost::AskOpenFileName() {
    return Chosen(AskGameFileName(parts_.window, GameFileDialog::Open, QString::fromUtf8(kn::text::kOpenDialogTitle),
                                  FileFilter()));
}

std::optional<std::string> QtHost::AskSgfSaveFileName() {
    return Chosen(AskGameFileName(parts_.window, GameFileDialog::Save, QString::fromUtf8(kn::text::kMenuExportSgf),
                                  SgfFileFilter()));
}

std::optional<std::string> QtHost::AskSgfOpenFileName() {
    return Chosen(AskGameFileName(parts_.window, GameFileDialog::Open, QString::fromUtf8(kn::text::kMenuImportSgf),
                                  SgfFileFilter()));
}

// Lets long work keep the window responsive. closing_ is read after the events have run, so one
// that sets it is reported by this same call, and false tells the caller to stop.
bool QtHost::ProcessMessages() {
    QCoreApplication::processEvents();
    return !closing_;
}

void QtHost::ShowAndWait(int milliseconds) {
    // Drawn before the wait, because the sleep blocks this thread and no paint event is handled
    // during it.
    parts_.field->ShowNow();
    // Zero or less skips the wait; cast to unsigned, a negative value would become an enormous
    // one.
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}
