#pragma once

#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/widgets/kit/doc_list_base.h"
#include "models/photosheet/photo_sheet.h"

namespace veltaro {

// The photo sheets of the scoped site, with the editor shown in place of the list.
class PhotoSheetTab : public DocListPage<PhotoSheet> {
    Q_OBJECT
public:
    explicit PhotoSheetTab(QWidget* parent = nullptr);

    PhotoSheetWrite* writer() const { return qobject_cast<PhotoSheetWrite*>(editor()); }
    const QList<PhotoSheet>& sheets() const { return records(); }

    // "(제목 없음)" for a sheet without title; the date as "yyyy.MM.dd" or "-".
    static DocRowView rowView(const PhotoSheet& sheet);
};

} // namespace veltaro
