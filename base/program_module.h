#pragma once
// The parts of the program that need large libraries (the web engine, text to
// speech) are shared modules of their own, loaded only when first needed, so
// that none of those libraries is loaded or relocated before the first paint.

#include <QString>
#include <QStringList>

namespace modules {

// Where the program's modules are looked up, in order: beside the executable
// (the build's run folder) and the package's private library folder beside
// its bin folder (lib/vennali, or the multiarch equivalent).
QStringList searchFolders();

// Loads `fileName` from the first of `folders` that has it and resolves the
// C function `entry` in it. The library stays loaded for the rest of the
// process. Null when no folder has a copy that loads and has `entry`; then
// `error` (when given) says why.
using Entry = void (*)();
Entry resolveEntry(const QString &fileName, const char *entry, const QStringList &folders, QString *error = nullptr);

} // namespace modules
