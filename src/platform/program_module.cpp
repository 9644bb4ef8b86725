/*
 * Finds a function in a shared library by trying candidate folders in order, the application's own
 * first, and returns the first address that resolves. Errors are gathered per folder and logged
 * together only when none succeeds.
 */
#include "platform/program_module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace veltaro {

namespace {

QStringList moduleFolders()
{
    QStringList folders;
    // applicationDirPath() needs an application object, so without one this folder is skipped.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
#ifdef VELTARO_MODULE_BUILD_DIR
    folders << QStringLiteral(VELTARO_MODULE_BUILD_DIR);
#endif
    return folders;
}

} // namespace

void* programModuleEntry(const char* moduleName, const char* entryName)
{
    QStringList errors;
    for (const QString& folder : moduleFolders()) {
        QLibrary module(QDir(folder).filePath(QLatin1String(moduleName)));
        // Stays loaded: QLibrary does not unload on destruction.
        if (QFunctionPointer entry = module.resolve(entryName))
            return reinterpret_cast<void*>(entry);
        errors << module.errorString();
    }
    qWarning().noquote() << moduleName << "module:" << errors.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace veltaro
