#pragma once

#include <QWidget>

namespace veltaro {

// Frame of the document pages opened from the forms grid: a back button to the grid,
// the title, a divider and the page under them.
class FormPageShell : public QWidget {
    Q_OBJECT
public:
    static const QString formsAddress;

    FormPageShell(const QString& title, QWidget* child, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QWidget* child() const { return child_; }

private:
    QString title_;
    QWidget* child_;
};

} // namespace veltaro
