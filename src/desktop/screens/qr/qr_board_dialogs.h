#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class QrView;

// "<board> QR — <site>": the board's QR code and its address, to show workers on screen.
class QrBoardDialog : public FormDialog {
    Q_OBJECT
public:
    QrBoardDialog(const QString& title, const QString& url, QWidget* parent = nullptr);

    QrView* qrView() const { return qr_; }
    QLabel* urlLabel() const { return url_; }

private:
    QrView* qr_;
    QLabel* url_;
};

// "파일 관리 — <title>": a card's files, each with a delete button that acts at once.
class QrFilesDialog : public FormDialog {
    Q_OBJECT
public:
    QrFilesDialog(const QString& cardTitle, std::function<void(const QString& url)> onDelete,
                  QWidget* parent = nullptr);

    // Lists the files again (by their display names).
    void setUrls(const QStringList& urls);
    QStringList shownNames() const;
    QList<QPushButton*> deleteButtons() const { return deletes_; }
    QLabel* emptyLabel() const { return empty_; }

private:
    std::function<void(const QString&)> onDelete_;
    QWidget* rows_;
    QVBoxLayout* rowLayout_;
    QLabel* empty_;
    QList<QPushButton*> deletes_;
    QStringList names_;
};

} // namespace veltaro
