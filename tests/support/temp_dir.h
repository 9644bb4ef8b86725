#pragma once

#include <QString>
#include <QTemporaryDir>

namespace veltaro::test {

// A fresh folder removed with the fixture; path() is absolute.
class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace veltaro::test
