#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/sites/worker_profile.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// Picks attendees among the registered worker profiles of a site. Profiles whose key is
// already in the caller's document start unticked and carry the tag "등록됨".
class WorkerProfilePickerDialog : public FormDialog {
    Q_OBJECT
public:
    using KeyOf = std::function<QString(const WorkerProfile&)>;
    using OnDone = std::function<void(std::optional<QList<WorkerProfile>>)>;

    WorkerProfilePickerDialog(QList<WorkerProfile> profiles, QSet<QString> presentKeys, KeyOf keyOf,
                              QWidget* parent = nullptr);

    // Loads the profiles of siteIds; on failure or without profiles shows a toast on
    // `screen` and answers nothing, else opens the dialog and answers its choice.
    // Nothing is answered when `screen` closes first.
    static void show(QWidget* screen, QSet<QString> presentKeys, KeyOf keyOf, QStringList siteIds, OnDone onDone);

    // The caller's key of every profile: the name without surrounding blanks.
    static QString nameKey(const WorkerProfile& profile);

    void setSearch(const QString& text);
    void setSelected(const QString& profileId, bool selected);
    bool isSelected(const QString& profileId) const { return selected_.contains(profileId); }
    // Ids of the rows the search shows, in loaded order.
    QStringList shownIds() const;
    QPushButton* confirmButton() const { return confirm_; }
    // The loaded profiles that are ticked, in loaded order, shown or not.
    QList<WorkerProfile> chosen() const;

private:
    void rebuildRows();
    QWidget* rowFor(const WorkerProfile& profile);
    void refreshConfirm();

    QList<WorkerProfile> profiles_;
    QSet<QString> present_;
    KeyOf keyOf_;
    QSet<QString> selected_;
    QString search_;
    QLineEdit* searchField_;
    QVBoxLayout* rows_;
    QPushButton* confirm_;
};

// The signature image at a stored URL as standard base64, or nothing for a blank or
// non-http(s) URL, any status but 200, a body that is not an image or is larger than a
// signature slot takes (SealImage::maxBytes, what its row's bound holds), or a transport
// error. Blocking: run it off the UI thread.
std::optional<QString> fetchSignatureBase64(const std::optional<QString>& url);

} // namespace veltaro
