#pragma once
// Running the whole program, as main() does, inside a test: over a one-poem
// collection in a temporary working folder, with a look at its windows every
// 50 ms until the test has seen what it wanted.

#include <functional>

class Tftangshi;
class TForm3;
class Tfz;

namespace support {

// The program's top-level windows made so far; null where one is not yet.
struct ProgramWindows
{
    Tftangshi *main = nullptr;
    TForm3 *about = nullptr;
    Tfz *rotator = nullptr;
};

// Runs the program until `look` returns true, which quits it, or for ten
// seconds at most. Returns the program's exit code; false when the folder
// could not be made current.
bool runWholeProgram(const std::function<bool(const ProgramWindows &)> &look, int *exitCode = nullptr);

} // namespace support
