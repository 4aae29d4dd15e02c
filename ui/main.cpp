// The program's entry: the application, the main window (which makes the
// About box after itself), the saved game named on the command line, and
// the message loop until the window closes.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>

#include "game/open_at_start.h"
#include "ui/application.h"
#include "ui/unit1.h"

int main(int argc, char* argv[]) {
    // Qt takes its own options (-platform, -style, ...) off argv here.
    QApplication app(argc, argv);
    SetUpApplication(app);
    const kn::StartRequest start = kn::ReadStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (start.kind) {
        case kn::StartRequest::Kind::Usage:
        case kn::StartRequest::Kind::Version:
            std::fputs(start.text.c_str(), stdout);
            return 0;
        case kn::StartRequest::Kind::Refused:
            std::fputs(start.text.c_str(), stderr);
            return 2;
        case kn::StartRequest::Kind::NewGame:
        case kn::StartRequest::Kind::OpenFile:
            break;
    }
    TForm1 form1;
    StartMainWindow(form1, start);
    return QApplication::exec();
}
