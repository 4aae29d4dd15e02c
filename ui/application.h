// What the entry sets on the application before the windows are made: its
// name ("Krannovelt", also the display name), version, icon and the Russian
// texts of Qt's own dialogs.
#pragma once

class QApplication;

void SetUpApplication(QApplication& app);
