#pragma once

// A benchmark's process, made before its application object: drawn offscreen unless a
// platform is named, and its settings in a folder of its own, never the user's.
#include <QTemporaryDir>
#include <QtGlobal>

namespace veltaro::bench {

class HeadlessProcess {
public:
    HeadlessProcess()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

private:
    QTemporaryDir config_;
};

} // namespace veltaro::bench
