#pragma once

#include <QObject>

#include <atomic>

namespace veltaro {

// An observable counter that services raise after each successful write, so that open
// lists reload. Safe to raise from any thread; `changed` arrives on the counter's thread.
//
//   RevisionCounter& PhotoSheetService::revision() { return RevisionCounter::shared<PhotoSheetService>(); }
class RevisionCounter : public QObject {
    Q_OBJECT
public:
    int value() const { return value_.load(); }
    void bump();

    // The one process-wide counter of `Owner`, made on first use and kept on the UI thread
    // whichever thread asks first.
    template <typename Owner>
    static RevisionCounter& shared()
    {
        static RevisionCounter* counter = makeOnUiThread();
        return *counter;
    }

signals:
    void changed(int value);

private:
    static RevisionCounter* makeOnUiThread();

    std::atomic<int> value_{0};
};

} // namespace veltaro
