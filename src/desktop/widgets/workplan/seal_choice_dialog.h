#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QByteArray>

#include <functional>

class QPushButton;

namespace veltaro {

// "직인 / 서명 등록": draw a signature on the pad ("직인 / 서명") or load a seal image (one
// png, jpg or jpeg file, its bytes unchanged). `onImage` gets the bytes; a dismissed dialog,
// a cancelled or blank pad and a cancelled file dialog give nothing, silently; a file that is
// not a whole image is refused with a toast ("직인 등록 실패: 이미지 파일이 아닙니다: ...").
// The work plan's seats and the work permit's seals and signatures are filled through it.
void chooseSealImage(QWidget* page, std::function<void(QByteArray)> onImage);

class SealChoiceDialog : public FormDialog {
    Q_OBJECT
public:
    enum class Choice { none, draw, upload };

    explicit SealChoiceDialog(QWidget* parent = nullptr);
    Choice choice() const { return choice_; }
    QPushButton* drawButton() const { return draw_; }
    QPushButton* uploadButton() const { return upload_; }

private:
    Choice choice_ = Choice::none;
    QPushButton* draw_ = nullptr;
    QPushButton* upload_ = nullptr;
};

} // namespace veltaro
