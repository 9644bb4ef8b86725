#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/sites/site.h"
#include "models/sites/worker_profile.h"

#include <QDate>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltaro {

class QrView;
class WorkerSetKeyFields;

// "근로자 복제": the new set key of a copy of a profile.
class WorkerCloneDialog : public FormDialog {
    Q_OBJECT
public:
    struct Choice {
        QDate date;
        QString kind;
        std::optional<int> specialWorkNo; // only for the kind "special"
        int docNo = 1;
        QString companyName; // trimmed, never blank
    };

    WorkerCloneDialog(const WorkerProfile& source, const QDate& today, QWidget* parent = nullptr);

    WorkerSetKeyFields* setKey() const { return setKey_; }
    QLineEdit* companyField() const { return company_; }
    QPushButton* cloneButton() const { return clone_; }
    QPushButton* cancelButton() const { return cancel_; }
    const std::optional<Choice>& choice() const { return choice_; }

private:
    void confirm();

    WorkerSetKeyFields* setKey_;
    QLineEdit* company_;
    QPushButton* cancel_;
    QPushButton* clone_;
    std::optional<Choice> choice_;
};

// "근로자 등록 QR": the site's registration address as a QR code, with print, PNG save
// and token rotation. The address follows the current token.
class WorkerRegQrDialog : public FormDialog {
    Q_OBJECT
public:
    WorkerRegQrDialog(const Site& site, const QString& token, QWidget* parent = nullptr);

    QString url() const;
    QString token() const { return token_; }
    QrView* qrView() const { return qr_; }
    QLabel* urlLabel() const { return urlLabel_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* rotateButton() const { return rotate_; }
    QPushButton* closeButton() const { return close_; }

    void printQr();
    // Writes the PNG into Downloads; answers the path, or nothing after a failure toast.
    std::optional<QString> savePng();
    // Asks first; on "재발급" stores a new token and redraws.
    void confirmRotate();
    void rotate();

signals:
    void rotated();

private:
    void redraw();

    Site site_;
    QString token_;
    QrView* qr_;
    QLabel* urlLabel_;
    QPushButton *print_, *save_, *rotate_, *close_;
};

} // namespace veltaro
