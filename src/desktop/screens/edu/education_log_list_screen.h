#pragma once

#include "desktop/widgets/kit/month_list_base.h"
#include "models/edu/education_log.h"

#include <QDate>
#include <QPointer>

#include <optional>

class QPushButton;

namespace veltaro {

// One listed log with the name of its site.
struct EduListEntry {
    EducationLog log;
    QString siteName;
};

// "교육일지" ("/desktop/edu"): the logs of every visible site, month by month, with a kind
// filter and a search; the first of the education tabs. New logs and edits open the editor's
// own route.
class EducationLogListScreen : public MonthListPage<EduListEntry> {
public:
    explicit EducationLogListScreen(QWidget* parent = nullptr);

    static const QString docType;

    // The kind label, "(제N호)" for a special education with its work, " · 문서 N"; a log of
    // no known kind is "교육일지".
    static QString title(const EducationLog& log);
    // Label, "N번 작업", "참석 N명", site and "yyyy.MM.dd", each when present.
    static QString subtitle(const EducationLog& log, const QString& siteName);
    static QStringList searchKeys(const EduListEntry& entry);
    // Drafts and logs without a date are filed under no month.
    static std::optional<QDate> monthOf(const EduListEntry& entry);
    // The log "복사" stores: dated `today`, without document number, session content,
    // instructor signature or attendees.
    static EducationLog copyOf(const EducationLog& log, const QDate& today);

    // The kind filter: none shows every kind; an older code counts as its kind.
    std::optional<QString> chosenKind() const { return kind_; }
    void chooseKind(const std::optional<QString>& code);
    QPushButton* kindButton() const { return kindButton_; }

    void goTo(const QString& address);

protected:
    Fetch fetchFor(const QString& siteId) const override;
    QWidget* buildTopBar() override;
    QWidget* buildListFace() override;
    bool listsWithoutSite() const override { return true; }

private:
    void pickKind();
    bool keeps(const EduListEntry& entry) const;

    std::optional<QString> kind_;
    QPointer<QPushButton> kindButton_;
};

} // namespace veltaro
