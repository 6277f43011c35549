/*
 * Looks for a shared module folder by folder and returns a C function from it as a plain Entry
 * pointer, which the caller casts to the function's real type before calling it. A copy that fails
 * to load or lacks the function does not end the search: its reason is noted and the next folder
 * is tried.
 */
#include "base/program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace modules {

QStringList searchFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders{programFolder, QDir::cleanPath(programFolder + QStringLiteral("/../lib/vennali"))};
#ifdef VENNALI_MULTIARCH
    folders << QDir::cleanPath(programFolder + QStringLiteral("/../lib/" VENNALI_MULTIARCH "/vennali"));
#endif
    // A folder listed twice would have a failing copy tried and reported twice.
    folders.removeDuplicates();
    return folders;
}

Entry resolveEntry(const QString &fileName, const char *entry, const QStringList &folders, QString *error)
{
    QStringList reasons;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: the objects it made may outlive any owner here.
        auto library = std::make_unique<QLibrary>(path);
        // Set before load(), so that the hint already holds when the library is opened.
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (!library->load()) {
            reasons << library->errorString();
            continue;
        }
        if (const auto found = reinterpret_cast<Entry>(library->resolve(entry)))
            return found;
        reasons << QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(entry));
    }
    // No reasons means that no folder had the file; otherwise each copy that failed adds its own,
    // joined by semicolons.
    if (error) {
        *error = reasons.isEmpty()
                     ? QStringLiteral("%1 is in none of %2").arg(fileName, folders.join(QStringLiteral(", ")))
                     : reasons.join(QStringLiteral("; "));
    }
    return nullptr;
}

} // namespace modules
