#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/routes/site_route.h"

#include <QList>

#include <optional>

class QPushButton;

namespace veltaro {

// "현장경로에서 불러오기": the site's route drawings as cards, three to a row; one card is
// chosen and "이 경로 넣기" hands it back. Opens with nothing chosen.
class SiteRoutePickerDialog : public FormDialog {
    Q_OBJECT
public:
    explicit SiteRoutePickerDialog(QList<SiteRoute> routes, QWidget* parent = nullptr);

    std::optional<SiteRoute> chosen() const;
    void choose(const QString& id);
    QPushButton* confirmButton() const { return confirm_; }
    // "수정 2025.03.07": the update time, else the creation time; "수정 " with neither.
    static QString editedLabel(const SiteRoute& route);

private:
    QWidget* buildCards();
    void markCards();

    QList<SiteRoute> routes_;
    QString chosenId_;
    QList<QWidget*> cards_;
    QPushButton* confirm_ = nullptr;
};

} // namespace veltaro
