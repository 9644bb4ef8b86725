#pragma once

#include "desktop/screens/archive/doc_archive_tree.h"
#include "desktop/widgets/kit/form_dialog.h"

class QCheckBox;

namespace veltaro {

// "PC로 내보내기 — 같은 이름 파일 발견": skip, overwrite or rename one file that is already
// in the export folder, optionally for every later duplicate of the run.
class ArchiveDuplicateDialog : public FormDialog {
    Q_OBJECT
public:
    ArchiveDuplicateDialog(QWidget* parent, const QString& fileName);

    // Nothing when the dialog is dismissed without a button.
    static std::optional<ArchiveExport::Answer> ask(QWidget* parent, const QString& fileName);

private:
    void answer(ArchiveExport::Choice choice);

    QCheckBox* applyToAll_ = nullptr;
    std::optional<ArchiveExport::Answer> answer_;
};

} // namespace veltaro
