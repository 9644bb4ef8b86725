#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// The persisted sign-in: one JSON file readable by its owner only (0600) in a
// folder created owner-only (0700). An empty path keeps nothing on disk.
class SessionStore {
public:
    explicit SessionStore(QString filePath) : filePath_(std::move(filePath)) {}

    std::optional<QJsonObject> load() const;
    // Throws std::runtime_error when the file cannot be written.
    void save(const QJsonObject& session) const;
    void clear() const;

    const QString& filePath() const { return filePath_; }

private:
    QString filePath_;
};

} // namespace veltaro
