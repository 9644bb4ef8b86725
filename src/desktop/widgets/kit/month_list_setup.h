#pragma once

#include "desktop/widgets/kit/doc_list_setup.h"
#include "desktop/widgets/kit/month_list_base.h"
#include "widgets/confirm_dialog.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace veltaro {

// The round tabs of a month list ("총괄분", "1차분", ...) between its top row and its month
// bar: the chosen round filters the rows and leads the empty text ("총괄분 2025년 3월 ...").
// Off without names.
template <typename Record>
struct MonthListRounds {
    QStringList names;
    std::function<QString(const Record&)> roundOf;
};

// The selection bar's "PDF 다운로드", offered when `save` is given: the ticked rows the search
// shows, one after another (worker thread). `save` writes a record's file as the `copy`-th
// of its `name` in this run (0: the name itself, then "(1)", "(2)", ...), so one record's file
// never replaces another's, and answers the path.
template <typename Record>
struct MonthListDownload {
    std::function<QString(const Record&)> name;
    std::function<QString(const Record&, int copy)> save;
};

// A month list is a DocListSetup (its `row` gives each row's title and subtitle) and the
// following. A new document type also adds its MonthListPage and DocListPage to
// desktop/screens/month_list_pages.cpp and doc_list_pages.cpp.
template <typename Record>
struct MonthListSetup {
    DocListSetup<Record> list;
    MonthListTexts texts;
    // The date that files a record under its month; none: listed in no month.
    std::function<std::optional<QDate>(const Record&)> monthOf;
    // The texts a search looks in (lower-cased, joined by spaces).
    std::function<QStringList(const Record&)> searchKeys;
    // "복사": stores a copy (worker thread).
    std::function<void(const Record&)> copy;
    // Or "복사" that answers what its toast says instead of "복사했습니다." (worker thread).
    std::function<QString(const Record&)> copySaying;
    // "PDF": the builder (worker thread) and the file name, saved into a chosen folder.
    std::function<std::pair<DocOutput::Build, QString>(const Record&)> pdf;
    // A record "PDF" cannot be made of: the toast, before any folder is asked for; empty: none.
    std::function<QString(const Record&)> pdfRefusal;
    // The failure toast of "PDF": "<word> 실패: ...".
    QString pdfFailureWord = QStringLiteral("저장");
    // Or "PDF" writes the file itself where its document keeps it (worker thread) and answers
    // the path: no folder dialog.
    std::function<QString(const Record&)> saveFile;
    // The question of a row's "삭제" naming the record; the list's deleteQuestion without one.
    std::function<QString(const Record&)> deleteQuestionOf;
    // Shown after a row's delete; nothing when empty.
    QString deletedToast;
    // "선택 삭제" stops at a failure without a toast.
    bool quietTickedDelete = false;
    // The "삭제" button of a row's delete question.
    ConfirmDialog::Action deleteAction = ConfirmDialog::Action::destructive;
    // A filter of the page's own beside month and search (a kind picked on the page); none:
    // every record of the month.
    std::function<bool(const Record&)> keeps;
    MonthListRounds<Record> rounds;
    MonthListDownload<Record> tickedDownload;
    // The page's fetchFor reads only shownMonth(): another month is read again.
    bool readsShownMonth = false;
};

} // namespace veltaro
