#pragma once
// The start-up sequence, apart from creating the application object.

#include "collection/collection_opening.h"

#include <future>

class VennaliApplication;

// The whole program, as main() runs it: process set-up, the application
// object, then runVennali(). Returns the exit code.
int runProgram(int argc, char **argv);

// Creates the windows in their order, shows the main window and runs the
// event loop. A failure while the main window is created (the collection
// cannot be opened or read) is shown in an error box and ends start-up with
// exit code 1. The collection is opened from the current directory, or taken
// from an opening already under way.
int runVennali(VennaliApplication &app);
int runVennali(VennaliApplication &app, std::future<collection::OpenedCollection> collection);
