#pragma once

#include "desktop/widgets/kit/unsaved_question.h"

#include <memory>

namespace veltaro::test {

// Answers the question an editor asks before it is left with unsaved changes, and counts
// how often it was asked, for the scope of a test.
class ScopedUnsavedAnswers {
public:
    explicit ScopedUnsavedAnswers(UnsavedChoice answer = UnsavedChoice::cancel)
        : answers_(std::make_shared<Answers>(answer))
    {
        UnsavedQuestion::setInstance(answers_);
    }
    ~ScopedUnsavedAnswers() { UnsavedQuestion::setInstance(nullptr); }
    ScopedUnsavedAnswers(const ScopedUnsavedAnswers&) = delete;
    ScopedUnsavedAnswers& operator=(const ScopedUnsavedAnswers&) = delete;

    void answer(UnsavedChoice choice) { answers_->choice = choice; }
    int asks() const { return answers_->asks; }

private:
    struct Answers final : UnsavedQuestion {
        explicit Answers(UnsavedChoice c) : choice(c) {}
        UnsavedChoice ask(QWidget*) override
        {
            ++asks;
            return choice;
        }
        UnsavedChoice choice;
        int asks = 0;
    };
    std::shared_ptr<Answers> answers_;
};

} // namespace veltaro::test
