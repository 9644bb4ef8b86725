#pragma once

#include "support/embedded_backend.h"
#include "support/every_editor.h"
#include "support/keys.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"

#include <QThreadPool>
#include <QWidget>

namespace veltaro::test {

// Where the every-editor tests open an editor: the embedded project signed in as the
// administrator with one site, the clock ticking from 09:00 of kEditorDay, and an active
// 1440 x 900 window.
struct EditorBench {
    EmbeddedBackend backend;
    SiteRef site;
    QWidget window;

    explicit EditorBench(EmbeddedOptions options = {}) : backend(std::move(options))
    {
        pinTickingClock(QDateTime(kEditorDay, QTime(9, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = SampleSites::addSite(QStringLiteral("한빛 신축공사"));
        window.resize(1440, 900);
        showActive(&window);
    }
    ~EditorBench()
    {
        QThreadPool::globalInstance()->waitForDone(30000);
        unpinClock();
    }
    EditorBench(const EditorBench&) = delete;
    EditorBench& operator=(const EditorBench&) = delete;
};

} // namespace veltaro::test
