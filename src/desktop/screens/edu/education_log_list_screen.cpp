/*
 * Sets up the month list of education logs mostly by handing callbacks to MonthListPage: how a row
 * reads, which month it belongs to, what the search looks at, how it is copied, saved and
 * filtered. fetchFor() supplies the entries by joining the logs of the month with their site
 * names. The kind filter lives in kind_; chooseKind() changes it, keeps() applies it and the
 * button displays it. Opening or adding a log leaves the page through goTo() instead of showing an
 * editor inside it.
 */
#include "desktop/screens/edu/education_log_list_screen.h"

#include "constants/edu/edu_kind.h"
#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/edu/education_log_address.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "platform/clock/clock.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_service.h"
#include "services/sites/site_names.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

const QString EducationLogListScreen::docType = QStringLiteral("교육일지");

namespace {
const QString kAllKinds = QStringLiteral("모든 교육");
} // namespace

EducationLogListScreen::EducationLogListScreen(QWidget* parent)
    : MonthListPage(
        {.list = {.docType = docType,
                  .texts = {.newLabel = QStringLiteral("새 교육일지"),
                            .deleteTitle = QStringLiteral("삭제"),
                            .deleteQuestion = QStringLiteral("이 교육일지를 삭제할까요?")},
                  .revision = &EducationLogService::revision(),
                  .idOf = [](const EduListEntry& e) { return e.log.id; },
                  .row =
                      [](const EduListEntry& e) {
                          return DocRowView{{}, title(e.log), subtitle(e.log, e.siteName)};
                      },
                  .editor = [this](const Site&, const std::optional<EduListEntry>& entry, auto) -> QWidget* {
                      // The editor is a route of its own.
                      const QString address =
                          educationLogAddress + QLatin1Char('/') + (entry ? entry->log.id : QStringLiteral("new"));
                      // Deferred to the next turn of the event loop, so the route changes after
                      // this callback has returned to the base class. With this as context, the
                      // call is dropped if the page is destroyed first.
                      QTimer::singleShot(0, this, [this, address] { goTo(address); });
                      return nullptr;
                  }},
         .texts = {.searchHint = QStringLiteral("날짜·강사·업체 검색"),
                   .emptyMonth = QStringLiteral("%1년 %2월 교육일지가 없습니다."),
                   .deleteTicked = QStringLiteral("선택한 %1개 교육일지를 삭제할까요?")},
         .monthOf = &EducationLogListScreen::monthOf,
         .searchKeys = &EducationLogListScreen::searchKeys,
         .copy = [](const EduListEntry& e) { EducationLogService::create(copyOf(e.log, Clock::instance().today())); },
         .saveFile =
             [](const EduListEntry& e) {
                 return EduLogPdf::saveToFile(e.log, e.log.id, {0, 1});
             },
         .quietTickedDelete = true,
         .keeps = [this](const EduListEntry& e) { return keeps(e); },
         .readsShownMonth = true},
        parent)
{
    setObjectName(QStringLiteral("educationLogList"));
}

QString EducationLogListScreen::title(const EducationLog& log)
{
    const QString label = EduKind::labelOf(log.eduCategory);
    if (label.isEmpty())
        return docType;
    QString text = label;
    // Compared through the kind that byCode() finds, not the stored text. A special log with work
    // 12 and document 3 reads as the label followed by "(제12호) · 문서 3"; without a document number
    // that part is missing rather than shown as 1.
    const EduKind* kind = EduKind::byCode(log.eduCategory);
    if (kind && kind->code == EduKind::specialCode && log.specialWorkNo)
        text += QStringLiteral("(제%1호)").arg(*log.specialWorkNo);
    if (log.docNo)
        text += QStringLiteral(" · 문서 %1").arg(*log.docNo);
    return text;
}

QString EducationLogListScreen::subtitle(const EducationLog& log, const QString& siteName)
{
    const QString label = EduKind::labelOf(log.eduCategory);
    std::optional<QString> work;
    if (log.eduCategory == EduKind::specialCode && log.specialWorkNo)
        work = QStringLiteral("%1번 작업").arg(*log.specialWorkNo);
    // A blank label or site name is turned into none, the form in which metaLine receives a part
    // that is absent.
    return DocListKit::metaLine(
        {label.isEmpty() ? std::nullopt : std::optional(label), work, DocListKit::attendance(log.eduCount),
         siteName.isEmpty() ? std::nullopt : std::optional(siteName), DocListKit::dottedDate(log.logDate)});
}

QStringList EducationLogListScreen::searchKeys(const EduListEntry& entry)
{
    const EducationLog& log = entry.log;
    // The date is searched in its dotted form, the same one the subtitle shows. Hours, place and
    // instructor are searched too although the row does not show them, so a hit may have no
    // visible match.
    return {DocListKit::dottedDate(log.logDate).value_or(QString()),
            EduKind::labelOf(log.eduCategory),
            log.eduHours.value_or(QString()),
            log.eduPlace.value_or(QString()),
            log.instructor.value_or(QString()),
            log.companyName.value_or(QString()),
            entry.siteName};
}

std::optional<QDate> EducationLogListScreen::monthOf(const EduListEntry& entry)
{
    return entry.log.isDraft() ? std::nullopt : entry.log.logDate;
}

EducationLog EducationLogListScreen::copyOf(const EducationLog& log, const QDate& today)
{
    // Starts from a full copy, so whatever is not reset below carries over, such as the seals, the
    // reviewers and the attendance count. A field later added to the log is copied too unless it
    // is reset here.
    EducationLog copy = log;
    copy.id.clear();
    copy.logDate = today;
    copy.docNo.reset();
    copy.sessionContent.reset();
    copy.instructorSignature.reset();
    return copy;
}

void EducationLogListScreen::chooseKind(const std::optional<QString>& code)
{
    kind_ = code;
    // The filter can be set before the list face is built or after its button is gone; the
    // QPointer is null then, and buildListFace() takes the label from kind_ later.
    if (kindButton_) {
        const EduKind* kind = EduKind::byCode(code);
        kindButton_->setText(kind ? kind->label : kAllKinds);
    }
    // Comes last because the filter is read back through keeps(), which looks at kind_.
    ownFilterChanged();
}

void EducationLogListScreen::goTo(const QString& address)
{
    // Does nothing when the page is not inside a router.
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(address);
}

bool EducationLogListScreen::keeps(const EduListEntry& entry) const
{
    if (!kind_)
        return true;
    // The entry's code is resolved first, but kind_ is compared as it stands, so it has to hold a
    // code from the kind table, as pickKind() passes. A log of unknown kind is seen only without a
    // filter.
    const EduKind* kind = EduKind::byCode(entry.log.eduCategory);
    return kind && kind->code == *kind_;
}

EducationLogListScreen::Fetch EducationLogListScreen::fetchFor(const QString&) const
{
    // Every visible site's logs of the shown month; a failed read of the names keeps those
    // already known.
    QHash<QString, QString> known;
    // Names already on the page are collected now, as a fallback for the fetch. The site id passed
    // in is not used.
    for (const EduListEntry& entry : records())
        if (entry.log.siteId)
            known.insert(*entry.log.siteId, entry.siteName);
    // Captures the names and the month by value and not the page, so the fetch keeps the month
    // shown when it was made, even if the user moves on before it runs.
    return [known, month = shownMonth()] {
        QHash<QString, QString> names = known;
        try {
            // A successful read replaces the known names altogether. After a failure, a site not
            // seen before gets an empty name. An error from reading the logs below is not caught
            // and reaches the caller.
            names = liveSiteNames();
        } catch (...) {
        }
        QList<EduListEntry> entries;
        for (const EducationLog& log : EducationLogService::list(scopedSiteIds(), month))
            entries << EduListEntry{log, names.value(log.siteId.value_or(QString()))};
        return entries;
    };
}

QWidget* EducationLogListScreen::buildTopBar()
{
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    QToolButton* back = iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text), QStringLiteral("뒤로"),
                                   [this] { goTo(FormPageShell::formsAddress); });
    back->setObjectName(QStringLiteral("backButton"));
    row->addWidget(back);
    // The stretch factor gives the title the spare width, which pushes the add button to the right
    // edge.
    row->addWidget(styledLabel(docType, "eduStatusTitle"), 1);
    QPushButton* add =
        DocListKit::newButton(texts_.newLabel, [this] { goTo(educationLogAddress + QStringLiteral("/new")); });
    add->setObjectName(QStringLiteral("newEducationLog"));
    row->addWidget(add);
    column->addWidget(bar);
    // Tab 0 is this page, so choosing it does nothing; the other two are routes of their own.
    column->addWidget(new SubTabBar({QStringLiteral("목록"), QStringLiteral("근로자정보"), QStringLiteral("교육현황")},
                                    0, [this](int index) {
                                        if (index == 1)
                                            goTo(educationLogAddress + QStringLiteral("/workers"));
                                        else if (index == 2)
                                            goTo(educationLogAddress + QStringLiteral("/status"));
                                    }));
    column->addWidget(DocListKit::divider());
    return top;
}

QWidget* EducationLogListScreen::buildListFace()
{
    // The base class builds the face, and the kind button is then added to its month bar.
    QWidget* face = MonthListPage::buildListFace();
    // The label comes from kind_, so a face built again shows the filter still in force.
    const EduKind* kind = EduKind::byCode(kind_);
    kindButton_ = new QPushButton(kind ? kind->label : kAllKinds);
    kindButton_->setObjectName(QStringLiteral("eduKindFilter"));
    kindButton_->setIcon(svgIcon(QStringLiteral("expand_more"), AppColors::text, 16));
    // Reversing the direction puts the arrow icon after the text instead of before it.
    kindButton_->setLayoutDirection(Qt::RightToLeft);
    kindButton_->setCursor(Qt::PointingHandCursor);
    setRole(kindButton_, "editorAction");
    connect(kindButton_, &QPushButton::clicked, this, [this] { pickKind(); });
    monthBar()->addFilter(kindButton_);
    return face;
}

void EducationLogListScreen::pickKind()
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu cannot live on the stack; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(kAllKinds, this, [this] { chooseKind(std::nullopt); });
    // The code is captured by value, as the action fires long after the loop has ended. The menu
    // opens at the button's lower left corner.
    for (const EduKind& kind : EduKind::all())
        menu->addAction(kind.label, this, [this, code = kind.code] { chooseKind(code); });
    menu->popup(kindButton_->mapToGlobal(QPoint(0, kindButton_->height())));
}

} // namespace veltaro
