#include "reader/speech_module.h"

#include "base/program_module.h"

namespace reader {

namespace {

std::unique_ptr<SpeechEngine> makeFromModule(const QStringList &folders)
{
    QString error;
    const auto entry = reinterpret_cast<SpeechModuleEntry>(
        modules::resolveEntry(QLatin1String(kSpeechModuleFile), kSpeechModuleEntry, folders, &error));
    if (!entry)
        throw SpeechError(QStringLiteral("the speech module cannot be loaded: %1").arg(error));
    return std::unique_ptr<SpeechEngine>(entry());
}

} // namespace

SpeechEngineFactory speechModuleFactory()
{
    // The folders are known only once the application object exists; the
    // factory is called long after.
    return [] { return makeFromModule(modules::searchFolders()); };
}

SpeechEngineFactory speechModuleFactory(const QStringList &folders)
{
    return [folders] { return makeFromModule(folders); };
}

} // namespace reader
