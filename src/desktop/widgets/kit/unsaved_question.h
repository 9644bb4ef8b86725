#pragma once

#include <memory>

class QWidget;

namespace veltaro {

// What a person answers when leaving a form that holds typed or picked work.
enum class UnsavedChoice { save, discard, cancel };

// What the question offers: to save first (a form with a save of its own), or only to drop
// the work (a picker or a dialog whose values go nowhere until it is confirmed).
enum class UnsavedOffer { saveOrDiscard, discardOnly };

// The question "저장하지 않은 변경 사항": 취소 / 저장 안 함 / 저장, or 취소 / 버리기 where
// there is nothing to save to. Forms call UnsavedQuestion::instance(); tests install an
// answering double with setInstance().
class UnsavedQuestion {
public:
    virtual ~UnsavedQuestion() = default;

    // `discardOnly` answers discard or cancel.
    virtual UnsavedChoice ask(QWidget* parent, UnsavedOffer offer) = 0;

    static UnsavedQuestion& instance();
    // Replaces the process-wide question; nullptr restores the dialog.
    static void setInstance(std::shared_ptr<UnsavedQuestion> question);

    static inline const char* const title = "저장하지 않은 변경 사항";
    static inline const char* const message = "작성 중인 내용이 저장되지 않았습니다. 저장할까요?";
    static inline const char* const discardMessage = "입력하거나 고른 내용이 사라집니다. 버릴까요?";
};

// The modal dialog.
class UnsavedDialogQuestion final : public UnsavedQuestion {
public:
    UnsavedChoice ask(QWidget* parent, UnsavedOffer offer) override;
};

} // namespace veltaro
