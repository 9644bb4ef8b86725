#pragma once

#include <QObject>

#include <atomic>

namespace veltaro {

// An observable counter that services raise after each successful write, so that open
// lists reload. Safe to raise from any thread; `changed` arrives on the counter's thread.
class RevisionCounter : public QObject {
    Q_OBJECT
public:
    int value() const { return value_.load(); }
    void bump();

signals:
    void changed(int value);

private:
    std::atomic<int> value_{0};
};

} // namespace veltaro
