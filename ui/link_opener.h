// Opening the About box's links through the desktop. The desktop's opener
// may be missing, or find nothing to open a link with (no browser, no mail
// program); the box is then told, so that it can show the address instead.
#pragma once

#include <functional>

class QUrl;

// Asks the desktop to open the link; calls `failed` when it cannot, either
// at once or later, from the event loop.
using LinkOpener = std::function<void(const QUrl& url, std::function<void()> failed)>;

// The desktop's own opener: xdg-open where it is installed, whose exit
// status tells whether anything took the link; otherwise Qt's desktop
// services, which tell only whether they found an opener.
void OpenThroughDesktop(const QUrl& url, std::function<void()> failed);
