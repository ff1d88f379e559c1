#include "app/full_screen.h"

int heightBeforeFullScreen(int screenHeight) { return screenHeight > 1 ? screenHeight - 1 : screenHeight; }
