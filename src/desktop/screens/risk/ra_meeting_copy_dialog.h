#pragma once

#include "models/risk/ra_meeting.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;

namespace veltaro {

// "위험성평가 회의록 복사": one earlier meeting of the site to pour into a new one.
class RaMeetingCopyDialog : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const RaMeetingLog&, const QList<RaMeetingRow>&, const QList<RaMeetingAttendee>&)>;

    explicit RaMeetingCopyDialog(QList<RaMeetingLog> candidates, QWidget* parent = nullptr);

    // Meetings of the list worth copying: not `ownId` and with one of the six copied texts.
    static QList<RaMeetingLog> candidatesOf(const QList<RaMeetingLog>& meetings, const QString& ownId);
    // "2025-03-07 (금)  철근"; "위험성평가 회의록" without a work type.
    static QString entryTitle(const RaMeetingLog& meeting);
    // "place · writer", the present ones.
    static QString entrySubtitle(const RaMeetingLog& meeting);

    // Reads the site's meetings, asks, reads the chosen one's rows and attendees and hands
    // them to `apply` while `editor` is shown. Toasts on `editor` say what went wrong.
    static void run(QWidget* editor, const QString& siteId, const QString& ownId, Apply apply);

    std::optional<RaMeetingLog> chosen() const;
    void setTicked(int index, bool ticked);
    QPushButton* copyButton() const { return copy_; }
    QList<QCheckBox*> tickBoxes() const { return boxes_; }

private:
    QList<RaMeetingLog> candidates_;
    int ticked_ = -1;
    QList<QCheckBox*> boxes_;
    QPushButton* copy_ = nullptr;
};

} // namespace veltaro
