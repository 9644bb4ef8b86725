/*
 * Gets the bytes of a seal or signature image from the user, either drawn on a pad or read from a
 * picked file. The dialog only records which of its two buttons was clicked and closes.
 * chooseSealImage then reads that choice, runs the matching source and hands the bytes to the
 * caller's callback, which is not called when no image results.
 */
#include "desktop/widgets/workplan/seal_choice_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "platform/system/system_services.h"
#include "services/kit/seal_image.h"
#include "theme/app_style_sheet.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

SealChoiceDialog::SealChoiceDialog(QWidget* parent) : FormDialog(parent)
{
    setObjectName(QStringLiteral("sealChoiceDialog"));
    setWindowTitle(QStringLiteral("직인 / 서명 등록"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("직인 / 서명 등록"), "dialogTitle"));
    // Each button stores its own choice before accept(), because accept() ends exec() and the
    // caller reads choice() right after. `choice` is captured by value, since the parameter is
    // gone by the time of the click.
    const auto option = [this, column](const QString& text, Choice choice) {
        auto* button = new QPushButton(text);
        button->setCursor(Qt::PointingHandCursor);
        setRole(button, "signPadOutlined");
        connect(button, &QPushButton::clicked, this, [this, choice] {
            choice_ = choice;
            accept();
        });
        column->addWidget(button);
        return button;
    };
    draw_ = option(QStringLiteral("서명 그리기"), Choice::draw);
    draw_->setObjectName(QStringLiteral("drawButton"));
    upload_ = option(QStringLiteral("이미지 업로드 (직인)"), Choice::upload);
    upload_->setObjectName(QStringLiteral("uploadButton"));
}

void chooseSealImage(QWidget* page, std::function<void(QByteArray)> onImage)
{
    SealChoiceDialog dialog(page ? page->window() : nullptr);
    styleLikePage(&dialog, page);
    // The result of exec() is not needed: a dismissed dialog leaves choice() at none, and neither
    // branch below runs.
    dialog.exec();
    QPointer<QWidget> alive(page);
    if (!alive)
        return;
    if (dialog.choice() == SealChoiceDialog::Choice::draw) {
        showSignPad(page, QStringLiteral("직인 / 서명"), [onImage](std::optional<QByteArray> png) {
            // A missing image and an empty one are both dropped here, so onImage does not get
            // empty bytes from the pad.
            if (png && !png->isEmpty())
                onImage(*png);
        });
    } else if (dialog.choice() == SealChoiceDialog::Choice::upload) {
        const QString path =
            SystemServices::instance().openFile(page, QStringLiteral("직인 이미지 선택"), SealImage::extensions());
        if (path.isEmpty())
            return;
        // Declared outside the try so that onImage runs after it: an exception thrown by the
        // callback is then not reported as a failed file read.
        QByteArray bytes;
        try {
            bytes = SealImage::readFile(path); // kept as picked
        } catch (...) {
            Toast::showFailure(page, QStringLiteral("직인 등록"), std::current_exception());
            return;
        }
        onImage(bytes);
    }
}

} // namespace veltaro

#include "moc_seal_choice_dialog.cpp"
