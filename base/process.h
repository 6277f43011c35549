#pragma once
// What the whole process needs before its application object exists. The
// program, the screenshot tool, the benchmarks and the tests' own main all
// start this way, so they run the program as it runs on a desktop.

// The web views share OpenGL contexts with the widgets; no compiled shaders
// are saved in the user's cache, neither by Qt nor by the Mesa driver (the
// program writes no files); as root the web engine runs without its sandbox,
// which refuses to start as root and would end the whole program; fonts are
// matched for Simplified Chinese unless FC_LANG says otherwise.
void prepareProcess();
