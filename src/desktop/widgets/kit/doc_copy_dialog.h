#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QPushButton;

namespace veltaro {

// One earlier document as the copy dialog lists it.
struct DocCopyEntry {
    QString title;    // "2025-03-04 (화)  제 7 차"
    QString subtitle; // "현장 회의실 · 홍길동"; no line when empty

    // The date with its weekday, two spaces and the label, or `fallback` for an empty label.
    static QString titleOf(const std::optional<QDate>& date, const std::optional<QString>& label,
                           const QString& fallback);
    // The present parts, trimmed, joined by " · ".
    static QString subtitleOf(const QList<std::optional<QString>>& parts);
};

// "<docType> 복사": one earlier document of the site to pour into the editor. At most one
// entry is ticked; "복사" waits for a tick.
class DocCopyDialog : public FormDialog {
    Q_OBJECT
public:
    static inline const QString defaultHint = QStringLiteral("복사할 회의록을 선택하세요");

    DocCopyDialog(const QString& docType, const QList<DocCopyEntry>& entries, QWidget* parent = nullptr,
                  const QString& hint = defaultHint);

    // "복사할 이전 위험성평가 회의록이 없습니다.", "복사할 이전 작업허가서가 없습니다."
    static QString noneText(const QString& docType);

    // Ticking one clears the others; unticking the ticked one clears the choice.
    void setTicked(int index, bool ticked);
    std::optional<int> chosen() const;
    QPushButton* copyButton() const { return copy_; }
    QList<QCheckBox*> tickBoxes() const { return boxes_; }

private:
    int ticked_ = -1;
    QList<QCheckBox*> boxes_;
    QPushButton* copy_ = nullptr;
};

// The untyped halves of the two below (doc_copy_dialog.cpp). `read` runs off the UI thread;
// `apply` runs after it while `editor` lives, followed by the copied toast; a failed read
// toasts "복사 실패: ...".
void copyInto(QWidget* editor, const QString& docType, std::function<void()> read, std::function<void()> apply);
// `list` runs off the UI thread, `listed` after it while `editor` lives; a failed read
// toasts "불러오기 실패: ...".
void listEarlier(QWidget* editor, std::function<void()> list, std::function<void()> listed);
// "복사할 이전 ...이 없습니다." on `page`'s window.
void toastNothingToCopy(QWidget* page, const QString& docType);

// After the choice: reads the chosen document's child rows off the UI thread and hands them
// to `apply` while `editor` is shown, then "<docType> 내용을 복사했습니다. 수정 후 저장하세요.";
// a failed read toasts "복사 실패: ...".
template <class Children>
void copyChildrenInto(QWidget* editor, const QString& docType, std::function<Children()> read,
                      std::function<void(const Children&)> apply)
{
    // Filled on the worker, read back on the editor's thread after the answer arrives.
    auto children = std::make_shared<std::optional<Children>>();
    copyInto(
        editor, docType, [read = std::move(read), children] { children->emplace(read()); },
        [apply = std::move(apply), children] { apply(**children); });
}

// "복사" of a new document's editor: the site's documents of the type, the `candidates`
// among them (never the editor's own), the dialog, then the chosen one's children into the
// editor.
template <class Record, class Children>
struct DocCopySetup {
    QString docType;
    std::function<QList<Record>()> list; // worker thread
    std::function<QList<Record>(const QList<Record>&)> candidates;
    std::function<DocCopyEntry(const Record&)> entry;
    std::function<Children(const Record&)> children; // worker thread
    std::function<void(const Record&, const Children&)> apply;
    QString hint = DocCopyDialog::defaultHint;
};

template <class Record, class Children>
void copyFromEarlier(QWidget* editor, DocCopySetup<Record, Children> setup)
{
    QPointer<QWidget> page(editor);
    auto records = std::make_shared<std::optional<QList<Record>>>();
    listEarlier(
        editor, [list = setup.list, records] { records->emplace(list()); },
        [page, setup, records] {
            const QList<Record> candidates = setup.candidates(**records);
            if (candidates.isEmpty()) {
                toastNothingToCopy(page, setup.docType);
                return;
            }
            QList<DocCopyEntry> entries;
            for (const Record& r : candidates)
                entries.append(setup.entry(r));
            DocCopyDialog dialog(setup.docType, entries, page, setup.hint);
            if (dialog.exec() != QDialog::Accepted || !page || !dialog.chosen())
                return;
            const Record source = candidates[*dialog.chosen()];
            copyChildrenInto<Children>(
                page, setup.docType, [children = setup.children, source] { return children(source); },
                [apply = setup.apply, source](const Children& c) { apply(source, c); });
        });
}

} // namespace veltaro
