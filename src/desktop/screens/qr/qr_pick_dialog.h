#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

class QPushButton;

namespace veltaro {

// A titled list of entries; tapping one closes the dialog with it, closing it otherwise
// chooses nothing. The sub-tab choice of "복사"/"이동" and the fixed items of "공통형에서 복사".
class QrPickDialog : public FormDialog {
    Q_OBJECT
public:
    struct Entry {
        QIcon icon;
        QString text;
    };
    // `listSize` fixes the scrolling list's size; empty lets it take its entries' size.
    QrPickDialog(const QString& title, const QList<Entry>& entries, QSize listSize = {}, QWidget* parent = nullptr);

    // Shows the dialog modally and answers the tapped entry's position.
    static std::optional<int> pick(QWidget* parent, const QString& title, const QList<Entry>& entries,
                                   QSize listSize = {});

    void choose(int index);
    QList<QPushButton*> entryButtons() const { return buttons_; }
    std::optional<int> chosen() const { return chosen_; }

private:
    QList<QPushButton*> buttons_;
    std::optional<int> chosen_;
};

} // namespace veltaro
