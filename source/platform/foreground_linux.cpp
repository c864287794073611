// On Linux every process that opens a window is already a foreground
// application, and the window manager raises new top-level windows itself.
#include "foreground.h"

void BringProcessToForeground()
{
}
