/*
 * Asks what to do with one exported file whose name is already taken in the target folder. ask()
 * runs the dialog modally; a button click goes to answer(), which stores the choice with the state
 * of the checkbox and closes the dialog, and ask() then returns what was stored.
 */
#include "desktop/screens/archive/archive_duplicate_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

ArchiveDuplicateDialog::ArchiveDuplicateDialog(QWidget* parent, const QString& fileName) : FormDialog(parent)
{
    setObjectName(QStringLiteral("duplicateDialog"));
    setWindowTitle(QStringLiteral("PC로 내보내기"));
    setModal(true);
    setFixedWidth(430);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(14);

    auto* header = new QLabel(QStringLiteral("PC로 내보내기 — 같은 이름 파일 발견"));
    header->setObjectName(QStringLiteral("duplicateHeader"));
    column->addWidget(header);

    auto* message = new QLabel(QStringLiteral("<b>%1</b> 가 대상 폴더에 이미 있습니다.").arg(fileName.toHtmlEscaped()));
    message->setObjectName(QStringLiteral("duplicateMessage"));
    message->setTextFormat(Qt::RichText); // our markup around an escaped name
    message->setWordWrap(true);
    message->setContentsMargins(18, 0, 18, 0);
    column->addWidget(message);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 0, 18, 0);
    buttons->setSpacing(8);
    // Each button's look goes by its object name.
    const struct {
        const char* name;
        QString text;
        ArchiveExport::Choice choice;
    } choices[] = {
        {"skipButton", QStringLiteral("건너뛰기 (기본)"), ArchiveExport::Choice::skip},
        {"overwriteButton", QStringLiteral("덮어쓰기"), ArchiveExport::Choice::overwrite},
        {"renameButton", QStringLiteral("이름 변경"), ArchiveExport::Choice::rename},
    };
    // The handler copies the choice, because the array is local to the constructor and is gone by
    // the time a button is clicked.
    for (const auto& choice : choices) {
        auto* button = new QPushButton(choice.text);
        button->setObjectName(QString::fromLatin1(choice.name));
        connect(button, &QPushButton::clicked, this, [this, c = choice.choice] { answer(c); });
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);

    // Makes the whole row, caption included, toggle the checkbox. The handler reads applyToAll_
    // when it is clicked, so it may be created before the box is.
    auto* toggle = new ClickableFrame([this] { applyToAll_->toggle(); });
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(18, 0, 18, 0);
    applyToAll_ = new QCheckBox;
    applyToAll_->setObjectName(QStringLiteral("applyToAll"));
    toggleRow->addWidget(applyToAll_);
    toggleRow->addWidget(styledLabel(QStringLiteral("이후 모든 중복에 동일 적용"), "duplicateApplyToAll"), 1);
    column->addWidget(toggle);
}

// The answer is stored before accept() ends exec(), since ask() reads it right after.
void ArchiveDuplicateDialog::answer(ArchiveExport::Choice choice)
{
    answer_ = ArchiveExport::Answer{choice, applyToAll_->isChecked()};
    accept();
}

std::optional<ArchiveExport::Answer> ArchiveDuplicateDialog::ask(QWidget* parent, const QString& fileName)
{
    // The dialog lives on the stack, so its answer is copied out before it is destroyed; closing
    // it without a button leaves the optional empty.
    ArchiveDuplicateDialog dialog(parent, fileName);
    dialog.exec();
    return dialog.answer_;
}

} // namespace veltaro

#include "moc_archive_duplicate_dialog.cpp"
