// What the entry sets on the application before the windows are made: its
// name ("Krannovelt", also the display name), version, icon and the Russian
// texts of Qt's own dialogs.
#pragma once

#include "game/open_at_start.h"

class QApplication;
class TForm1;

void SetUpApplication(QApplication& app);

// Shows the main window and, when the command line named a saved game,
// opens it once the window is on screen at the place the desktop gave it,
// so that "Неправильный файл" for a bad file stands over the new game.
void StartMainWindow(TForm1& form1, const kn::StartRequest& start);
