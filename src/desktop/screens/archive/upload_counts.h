#pragma once

#include <QString>

namespace veltaro {

// What a batch of uploads came to, and the toast that says so.
struct UploadCounts {
    int done = 0;
    int failed = 0;

    QString summary() const
    {
        QString text = QStringLiteral("업로드 완료 %1건").arg(done);
        if (failed > 0)
            text += QStringLiteral(" · 실패 %1건").arg(failed);
        return text;
    }
};

} // namespace veltaro
