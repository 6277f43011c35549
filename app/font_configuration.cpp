#include "app/font_configuration.h"

#include <fontconfig/fontconfig.h>

std::future<void> loadFontConfigurationInBackground()
{
    // A failure here is the same failure the first text would meet, and
    // Qt reports it then.
    return std::async(std::launch::async, [] { FcInit(); });
}
