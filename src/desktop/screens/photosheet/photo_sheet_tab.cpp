/*
 * Sets up the photo sheet list almost wholly by configuration: the constructor hands its base
 * class the texts and a set of callables, and the base calls back for the records, a row's look
 * and the editor. List, rows and editor share the PhotoSheet type. The revision is passed by
 * address, so the base refers to the service's own object, not a copy of it.
 */
#include "desktop/screens/photosheet/photo_sheet_tab.h"

#include "desktop/widgets/kit/doc_list_setup.h"
#include "models/sites/site.h"
#include "services/photosheet/photo_sheet_service.h"

namespace veltaro {

PhotoSheetTab::PhotoSheetTab(QWidget* parent)
    : DocListPage(DocListSetup<PhotoSheet>{
                      .docType = PhotoSheetWrite::docType,
                      .texts = {.newLabel = QStringLiteral("새 사진대지"),
                                .emptyText = QStringLiteral("작성한 사진대지가 없습니다."),
                                .deleteTitle = QStringLiteral("사진대지 삭제"),
                                .deleteQuestion = QStringLiteral("이 사진대지를 삭제할까요?")},
                      .revision = &PhotoSheetService::revision(),
                      .list = [](const QString& siteId) { return PhotoSheetService::listSheets(siteId); },
                      .idOf = [](const PhotoSheet& sheet) { return sheet.id; },
                      .row = &PhotoSheetTab::rowView,
                      .editor = [](const Site& site, const std::optional<PhotoSheet>& sheet,
                                   std::function<void()> close) -> QWidget* {
                          // `close` is moved on into the editor, which runs it to leave.
                          return new PhotoSheetWrite(site, sheet, std::move(close));
                      },
                  },
                  parent)
{
}

DocRowView PhotoSheetTab::rowView(const PhotoSheet& sheet)
{
    // A missing title and an empty one end alike: value_or turns the first into the second, so the
    // isEmpty test below covers both.
    const QString title = sheet.title.value_or(QString());
    return {
        .icon = QStringLiteral("photo_library"),
        .title = title.isEmpty() ? QStringLiteral("(제목 없음)") : title,
        .subtitle = sheet.sheetDate ? sheet.sheetDate->toString(QStringLiteral("yyyy.MM.dd")) : QStringLiteral("-"),
    };
}

} // namespace veltaro

#include "moc_photo_sheet_tab.cpp"
