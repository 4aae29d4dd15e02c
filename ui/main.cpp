// The program's entry: the application, the main window (which makes the
// About box after itself), and the message loop until the window closes.
#include <QApplication>

#include "ui/application.h"
#include "ui/unit1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    TForm1 form1;
    form1.show();
    return QApplication::exec();
}
