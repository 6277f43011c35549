#include "app/startup.h"
#include "app/vennali_application.h"
#include "base/process.h"

int main(int argc, char *argv[])
{
    prepareProcess();
    VennaliApplication app(argc, argv);
    return runVennali(app);
}
