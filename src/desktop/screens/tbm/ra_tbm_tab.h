#pragma once

#include "desktop/widgets/kit/doc_list_base.h"
#include "models/tbm/tbm.h"
#include "services/tbm/tbm_service.h"

namespace veltaro {

// The TBM logs of the scoped site ("TBM 일지"), drafts included, newest meeting first;
// each row prints or saves the log's PDF from its stored rows.
class RaTbmTab : public DocListPage<TbmLog> {
    Q_OBJECT
public:
    static inline const QString& docType = TbmService::docType;

    explicit RaTbmTab(QWidget* parent = nullptr);

    const QList<TbmLog>& logs() const { return records(); }

    // Title "yyyy-MM-dd TBM 일지" ("- TBM 일지" undated); subtitle the work name, place and
    // company that are set, joined by " · ", else the site name.
    static DocRowView rowView(const TbmLog& log);
    // The PDF of the log as stored: its pairs, potentials and attendees are read first.
    static QByteArray buildStoredPdf(const TbmLog& log);
};

} // namespace veltaro
