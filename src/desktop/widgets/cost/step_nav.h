#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace veltaro {

// "이전", "n / m", "다음" under a thin top rule: the pages of a previewed PDF, the sheets
// of a photo sheet.
class StepNav : public QWidget {
    Q_OBJECT
public:
    explicit StepNav(std::function<void(int index)> onStep, QWidget* parent = nullptr);

    void showStep(int index, int count);
    int index() const { return index_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QLabel* counter() const { return counter_; }

private:
    std::function<void(int)> onStep_;
    int index_ = 0;
    int count_ = 0;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* counter_ = nullptr;
};

} // namespace veltaro
