#pragma once
// The real speech engine lives in the shared module libvennali_speech.so, the
// only part of the program that links Qt TextToSpeech: it is loaded on the
// first request to read aloud, never before the first paint.

#include "reader/speech_engine.h"

#include <QStringList>

namespace reader {

inline constexpr char kSpeechModuleFile[] = "libvennali_speech.so";
// The C function in the module that makes an engine, which the caller then
// owns; it throws SpeechError as the engine does.
inline constexpr char kSpeechModuleEntry[] = "vennaliMakeSpeechEngine";
using SpeechModuleEntry = SpeechEngine *(*)();

// Makes the engine from the module found in `folders` (the program's module
// folders when none are given). The module is loaded when the factory is
// first called; when it cannot be found or loaded, each call throws
// SpeechError saying why, which is shown as any other speech failure.
SpeechEngineFactory speechModuleFactory();
SpeechEngineFactory speechModuleFactory(const QStringList &folders);

} // namespace reader
