// The entry the program resolves after loading libvennali_web.so.

#include "about/web_engine_module.h"

extern "C" Q_DECL_EXPORT web::WebModule *vennaliWebModule()
{
    return &web::webEngineModule();
}
