/*
 * Builds the pick-one list of earlier documents and runs the background reads on either side of
 * it. The copy flow calls listEarlier first, shows the dialog on the rows it brought, then calls
 * copyInto for the children of the picked row. Inside the dialog ticked_ is the only record of the
 * choice: the check boxes and the copy button are set from it after each click. Both read helpers
 * hand their work to runAsync and report through toasts on the editor.
 */
#include "desktop/widgets/kit/doc_copy_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "platform/async/async.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setProperty("divider", true);
    return line;
}
} // namespace

QString DocCopyEntry::titleOf(const std::optional<QDate>& date, const std::optional<QString>& label,
                              const QString& fallback)
{
    // The Korean locale, not the system's, names the weekday, so a title reads the same on any
    // machine.
    const QString day = date ? QLocale(QLocale::Korean).toString(*date, QStringLiteral("yyyy-MM-dd (ddd)")) : QString();
    const QString text = label.value_or(QString()).trimmed();
    // The outer trim removes the two spaces when one side is missing: no date with label "제 7 차"
    // gives just "제 7 차".
    return (day + QStringLiteral("  ") + (text.isEmpty() ? fallback : text)).trimmed();
}

QString DocCopyEntry::subtitleOf(const QList<std::optional<QString>>& parts)
{
    QStringList present;
    // Absent and whitespace-only parts are skipped before the join, so no separator is left
    // dangling: {"A", none, " B "} gives "A · B".
    for (const std::optional<QString>& part : parts)
        if (const QString text = part.value_or(QString()).trimmed(); !text.isEmpty())
            present << text;
    return present.join(QStringLiteral(" · "));
}

QString DocCopyDialog::noneText(const QString& docType)
{
    // The subject particle follows the last syllable: 이 after a final consonant, else 가.
    const QChar last = docType.isEmpty() ? QChar() : docType.back();
    const bool hangul = last.unicode() >= 0xAC00 && last.unicode() <= 0xD7A3;
    // Hangul syllables are encoded in runs of 28, the first of each run having no final consonant.
    // 서 (U+C11C) is offset 5404, remainder 0, so 가; 록 (U+B85D) is offset 3165, remainder 1, so 이.
    // A name ending in a digit, Latin letter or bracket gets 가.
    const bool closed = hangul && (last.unicode() - 0xAC00) % 28 != 0;
    return QStringLiteral("복사할 이전 %1%2 없습니다.")
        .arg(docType, closed ? QStringLiteral("이") : QStringLiteral("가"));
}

DocCopyDialog::DocCopyDialog(const QString& docType, const QList<DocCopyEntry>& entries, QWidget* parent,
                             const QString& hint)
    : FormDialog(parent)
{
    setObjectName(QStringLiteral("docCopyDialog"));
    setWindowTitle(docType + QStringLiteral(" 복사"));
    resize(600, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout;
    head->addWidget(styledLabel(docType + QStringLiteral(" 복사"), "copyDialogTitle"));
    head->addStretch(1);
    head->addWidget(styledLabel(hint, "copyDialogHint"));
    column->addLayout(head);
    column->addWidget(divider());

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < entries.size(); ++i) {
        auto* entry = new QWidget;
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(4, 10, 4, 10);
        auto* box = new QCheckBox;
        // Uses clicked rather than toggled: setChecked does not emit clicked, so setTicked can
        // reset the boxes without calling itself again.
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) { setTicked(i, on); });
        boxes_ << box;
        row->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledLabel(entries[i].title, "copyEntryTitle"));
        if (!entries[i].subtitle.isEmpty())
            texts->addWidget(styledLabel(entries[i].subtitle, "copyEntrySubtitle"));
        row->addLayout(texts, 1);
        rows->addWidget(entry);
        rows->addWidget(divider());
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    column->addWidget(plainScrollArea(list), 1);
    column->addWidget(divider());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("cancelButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    copy_ = new QPushButton(QStringLiteral("복사"));
    copy_->setObjectName(QStringLiteral("actionButton"));
    copy_->setProperty("kind", QStringLiteral("filled"));
    copy_->setEnabled(false);
    connect(copy_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(copy_);
    column->addLayout(buttons);
}

void DocCopyDialog::setTicked(int index, bool ticked)
{
    // With 2 ticked, ticking 5 gives 5, then unticking 5 gives -1. Unticking an entry that is not
    // the chosen one leaves the choice alone.
    ticked_ = ticked ? index : (ticked_ == index ? -1 : ticked_);
    for (int i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setChecked(i == ticked_);
    copy_->setEnabled(ticked_ >= 0);
}

// A position in the entries given to the constructor, so the caller must keep its own list in that
// order. A tick survives closing the dialog, so check the result of exec() as well.
std::optional<int> DocCopyDialog::chosen() const { return ticked_ >= 0 ? std::optional(ticked_) : std::nullopt; }

void copyInto(QWidget* editor, const QString& docType, std::function<void()> read, std::function<void()> apply)
{
    // Becomes null if the editor is destroyed, so the callbacks never hold a dangling pointer,
    // even when apply itself closes the editor.
    QPointer<QWidget> page(editor);
    runAsync(
        editor, std::move(read),
        [page, docType, apply = std::move(apply)] {
            apply();
            Toast::show(page, docType + QStringLiteral(" 내용을 복사했습니다. 수정 후 저장하세요."));
        },
        [page](std::exception_ptr error) { Toast::showFailure(page, QStringLiteral("복사"), error); });
}

// Shows no toast on success, unlike copyInto: listed decides what follows, either the dialog or
// the nothing-to-copy message.
void listEarlier(QWidget* editor, std::function<void()> list, std::function<void()> listed)
{
    QPointer<QWidget> page(editor);
    runAsync(editor, std::move(list), std::move(listed),
             [page](std::exception_ptr error) { Toast::showFailure(page, QStringLiteral("불러오기"), error); });
}

void toastNothingToCopy(QWidget* page, const QString& docType) { Toast::show(page, DocCopyDialog::noneText(docType)); }

} // namespace veltaro

#include "moc_doc_copy_dialog.cpp"
