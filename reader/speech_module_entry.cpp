// The entry the program resolves after loading libvennali_speech.so.

#include "reader/speech_module.h"
#include "reader/speech_qt_engine.h"

#include <QtGlobal>

#include <memory>
#include <type_traits>

extern "C" Q_DECL_EXPORT reader::SpeechEngine *vennaliMakeSpeechEngine()
{
    static_assert(std::is_same_v<decltype(&vennaliMakeSpeechEngine), reader::SpeechModuleEntry>);
    return std::make_unique<reader::QtSpeechEngine>().release();
}
