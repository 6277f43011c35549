#pragma once
// Fontconfig reads its configuration files and font caches the first time
// any thread of the process asks it anything, and keeps them for all. The
// main window's first text would ask on the main thread, in the middle of
// building the window; asking first on a thread of its own moves that work
// off the way to the first paint.

#include <future>

// Starts loading fontconfig's configuration on a new thread. Call it after
// the environment is final (fontconfig reads FC_LANG and its paths from it).
// Waiting is never needed for correctness: a thread that asks fontconfig
// before the loading has finished does the same work itself.
std::future<void> loadFontConfigurationInBackground();
