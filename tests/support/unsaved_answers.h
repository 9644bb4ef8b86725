#pragma once

#include "desktop/widgets/kit/unsaved_question.h"

#include <memory>
#include <optional>

namespace veltaro::test {

// Answers the question a form asks before it is left with unsaved changes, and counts how
// often it was asked and what it offered, for the scope of a test. An answer of "저장" to a
// question that offers only 버리기 stays (취소).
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
    // What the latest question offered; none before the first.
    std::optional<UnsavedOffer> lastOffer() const { return answers_->lastOffer; }

private:
    struct Answers final : UnsavedQuestion {
        explicit Answers(UnsavedChoice c) : choice(c) {}
        UnsavedChoice ask(QWidget*, UnsavedOffer offer) override
        {
            ++asks;
            lastOffer = offer;
            if (offer == UnsavedOffer::discardOnly && choice == UnsavedChoice::save)
                return UnsavedChoice::cancel;
            return choice;
        }
        UnsavedChoice choice;
        int asks = 0;
        std::optional<UnsavedOffer> lastOffer;
    };
    std::shared_ptr<Answers> answers_;
};

} // namespace veltaro::test
