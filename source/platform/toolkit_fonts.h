// Getting the toolkit's fonts ready before the first text needs them.
#pragma once

// Starts the system's font set-up (the font configuration and the caches of
// the installed fonts). The toolkit begins it only when the first window asks
// for a font, and then waits for it; begun before the first window is built,
// it runs on a thread of the font library's own while the window is built.
void StartFontSetUp();
