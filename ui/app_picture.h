// The application's picture: a 32 x 32, 16-colour drawing of a few dots on
// the grid, a ring of Red dots holding a captured Green one.
#pragma once

#include <QImage>

QImage AppPicture();
