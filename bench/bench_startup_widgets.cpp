// bench_startup's bare window from an executable linked to Qt Widgets alone
// (bench_startup runs it as a child).
#include "startup_probe.h"

int main(int argc, char **argv)
{
    return startup_probe::runBareWindow(argc, argv);
}
