#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QPushButton;

namespace veltaro {

// The two result chips of a judged check line, "양호" and "불량". The chip whose text is the
// result shows picked; a tap on a plain chip picks its text, a tap on the picked one clears
// the result to none.
class ResultChips : public QFrame {
    Q_OBJECT
public:
    explicit ResultChips(std::optional<QString> result = std::nullopt, QWidget* parent = nullptr);

    const std::optional<QString>& result() const { return result_; }
    void setResult(const std::optional<QString>& result);
    QPushButton* goodChip() const { return good_; }
    QPushButton* badChip() const { return bad_; }

signals:
    void changed();

private:
    void tap(const QString& text);
    void redraw();

    std::optional<QString> result_;
    QPushButton* good_ = nullptr;
    QPushButton* bad_ = nullptr;
};

} // namespace veltaro
