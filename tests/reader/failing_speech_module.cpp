// A speech module whose entry fails the way the real one does when there is
// no speech service: by throwing SpeechError out of the module.

#include "reader/speech_module.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT reader::SpeechEngine *vennaliMakeSpeechEngine()
{
    throw reader::SpeechError(QStringLiteral("no speech service in this test"));
}
