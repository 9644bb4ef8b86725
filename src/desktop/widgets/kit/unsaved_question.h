#pragma once

#include <memory>

class QWidget;

namespace veltaro {

// What a person answers when leaving an editor that holds unsaved changes.
enum class UnsavedChoice { save, discard, cancel };

// The question "저장하지 않은 변경 사항" with 저장 / 저장 안 함 / 취소. Editors call
// UnsavedQuestion::instance(); tests install an answering double with setInstance().
class UnsavedQuestion {
public:
    virtual ~UnsavedQuestion() = default;

    virtual UnsavedChoice ask(QWidget* parent) = 0;

    static UnsavedQuestion& instance();
    // Replaces the process-wide question; nullptr restores the dialog.
    static void setInstance(std::shared_ptr<UnsavedQuestion> question);

    static inline const char* const title = "저장하지 않은 변경 사항";
    static inline const char* const message = "작성 중인 내용이 저장되지 않았습니다. 저장할까요?";
};

// The modal dialog.
class UnsavedDialogQuestion final : public UnsavedQuestion {
public:
    UnsavedChoice ask(QWidget* parent) override;
};

} // namespace veltaro
