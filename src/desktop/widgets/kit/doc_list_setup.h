#pragma once

#include "desktop/widgets/kit/doc_list_base.h"
#include "desktop/widgets/kit/doc_output.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace veltaro {

// The list page of one document type, configured rather than written:
//
//   PhotoSheetTab::PhotoSheetTab() : DocListPage(DocListSetup<PhotoSheet>{
//       .docType = "사진대지", .texts = {...}, .revision = &PhotoSheetService::revision(),
//       .list = [](const QString& siteId) { return PhotoSheetService::listSheets(siteId); },
//       .idOf = [](const PhotoSheet& s) { return s.id; },
//       .row = [](const PhotoSheet& s) { return DocRowView{...}; },
//       .editor = [](const Site& site, const std::optional<PhotoSheet>& s, auto close) { return new PhotoSheetWrite(...); },
//   }) {}
//
// A new document type also adds its DocListPage to desktop/screens/doc_list_pages.cpp.
template <typename Record>
struct DocListSetup {
    // The archive type, e.g. "사진대지": "삭제" is DocSourceDelete::deleteDocument of it.
    QString docType;
    DocListTexts texts;
    RevisionCounter* revision = nullptr;                      // the document service's counter
    std::function<QList<Record>(const QString& siteId)> list; // worker thread
    std::function<QString(const Record&)> idOf;
    std::function<DocRowView(const Record&)> row;
    std::function<QWidget*(const Site&, const std::optional<Record>&, std::function<void()> close)> editor;
    // "출력" of a row: the PDF builder (worker thread) and the file name. Optional.
    std::function<std::pair<DocOutput::Build, QString>(const Record&, const Site&)> output;
    QColor deleteColor = docListDeleteColor();
};

} // namespace veltaro
