// Linked into programs that carry the web module's code themselves instead
// of loading the shared module: it is in place before main() runs.

#include "about/web_engine_module.h"

namespace {

const bool kProvided = [] {
    web::provideWebModule(&web::webEngineModule());
    return true;
}();

} // namespace
