/*
 * Lists a site's initial risk assessments and lets the user archive an original file, absorb a
 * filled-in form, and preview, download or delete a record. build() makes the page from the
 * members, first in its loading state; init() then reads the sites and the first site's records
 * and builds again. Later reads go through writeThenLoad(), which runs an optional write, lists
 * the selected site again and has showRecords() replace the list alone. selectedSiteId_, source_,
 * records_ and busy_ hold the state, and the widgets are set from them. Background jobs work on
 * captured copies and hand their results to callbacks that update the tab.
 */
#include "desktop/screens/risk/ra_initial_tab.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/risk/ra_level_chip.h"
#include "models/risk/ra_grade.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/system_services.h"
#include "services/risk/ra_templates.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace veltaro {

namespace {

QToolButton* rowButton(KitIcon icon, const QColor& color, const QString& tooltip)
{
    return iconButton(kitIcon(icon, color, 20), tooltip, {}, 20);
}

QLabel* iconLabel(KitIcon icon, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(kitIcon(icon, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// Tries the file name, then the title, then a fixed text. An empty string counts as absent, so a
// row is not left without a name.
QString displayName(const RaInitial& record)
{
    if (record.fileName && !record.fileName->isEmpty())
        return *record.fileName;
    if (record.title && !record.title->isEmpty())
        return *record.title;
    return QStringLiteral("최초 위험성평가");
}

// A key's text, "" when absent or not text.
QString textOf(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A key's number as an integer, 0 when absent or not a number.
int numberOf(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    // Drops the fraction towards zero, so 3.9 becomes 3 and -3.9 becomes -3. The range is tested
    // before the cast because converting a double that does not fit an int is undefined; a value
    // of 1e9 or more in size gives 0.
    const double whole = std::trunc(v.toDouble());
    return std::abs(whole) < 1e9 ? static_cast<int>(whole) : 0;
}

// A card of the upload row: icon and bold title (and an extra control), a grey
// description, and the card's button at the bottom right.
QFrame* uploadCard(KitIcon icon, const QColor& color, const QString& title, QWidget* extra, const QString& description,
                   QWidget* button)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("raUploadCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(icon, color, 22));
    head->addWidget(RaKit::label(title, "raCardTitle"), 1);
    if (extra)
        head->addWidget(extra);
    layout->addLayout(head);
    QLabel* text = RaKit::label(description, "raMuted");
    text->setWordWrap(true);
    // The description takes the spare height, which keeps the button at the bottom when a
    // neighbouring card in the same line is taller.
    layout->addWidget(text, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(button);
    layout->addLayout(foot);
    return card;
}
} // namespace

// --- row -------------------------------------------------------------------------------

RaInitialRow::RaInitialRow(const RaInitial& record, bool busy, QWidget* parent)
    : QFrame(parent), absorbed_(!record.isOriginal())
{
    // The whole row is built from one distinction: an absorbed record has a hand cursor, a preview
    // button and its row count, while an original has just its source and a download-only note.
    // The record itself is not kept, so a changed record needs a new row.
    setObjectName(QStringLiteral("raInitialRow"));
    if (absorbed_)
        setCursor(Qt::PointingHandCursor);
    const QColor color = absorbed_ ? AppColors::primary : AppColors::blueGrey;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(iconLabel(absorbed_ ? KitIcon::document : KitIcon::box, color, 24));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    tag_ = new QLabel(absorbed_ ? QStringLiteral("흡수") : QStringLiteral("원본"));
    tag_->setObjectName(QStringLiteral("raTag"));
    setRole(tag_, absorbed_ ? "raTagAbsorbed" : "raTagOriginal");
    // titleText() casts title_ back to ElidedLabel to get the uncut text, so this label must stay
    // an ElidedLabel.
    auto* name = new ElidedLabel(displayName(record));
    setRole(name, "raRowTitle");
    title_ = name;
    titleLine->addWidget(tag_);
    titleLine->addWidget(name, 1);
    texts->addLayout(titleLine);
    subtitle_ = RaKit::label(absorbed_ ? QStringLiteral("%1 · 흡수 %2행").arg(record.source).arg(record.rows.size())
                                       : record.source + QStringLiteral(" · 원본 보관 (다운로드 전용)"),
                             "raNote");
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);

    if (absorbed_) {
        preview_ = rowButton(KitIcon::search, AppColors::primary, QStringLiteral("미리보기"));
        connect(preview_, &QToolButton::clicked, this, &RaInitialRow::previewRequested);
        row->addWidget(preview_);
    }
    download_ = rowButton(KitIcon::download, AppColors::text, QStringLiteral("다운로드"));
    // A list can be built while a transfer is running, so a new row starts with the tab's current
    // busy state. Later changes reach it through setBusy().
    download_->setEnabled(!busy);
    connect(download_, &QToolButton::clicked, this, &RaInitialRow::downloadRequested);
    delete_ = rowButton(KitIcon::bin, AppColors::secondaryText, QStringLiteral("삭제"));
    connect(delete_, &QToolButton::clicked, this, &RaInitialRow::deleteRequested);
    row->addWidget(download_);
    row->addWidget(delete_);
}

QString RaInitialRow::titleText() const { return static_cast<ElidedLabel*>(title_)->fullText(); }
QString RaInitialRow::subtitleText() const { return subtitle_->text(); }
QString RaInitialRow::tagText() const { return tag_->text(); }

void RaInitialRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The click counts on release and inside the row, so pressing and dragging off it cancels.
    // Rows of originals ignore it, having no absorbed data to show.
    if (absorbed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit previewRequested();
}

// --- preview ---------------------------------------------------------------------------

RaInitialPreviewDialog::RaInitialPreviewDialog(const RaInitial& record, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("raInitialPreview"));
    setWindowTitle(QStringLiteral("흡수 데이터 미리보기 · %1행").arg(record.rows.size()));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(RaKit::label(windowTitle(), "raDialogTitle"));

    QWidget* content = nullptr;
    // Without rows no table is made; the text takes its place and gets the same fixed size below,
    // so the dialog is equally large in both cases.
    if (record.rows.isEmpty()) {
        content = RaKit::emptyText(QStringLiteral("흡수된 행이 없습니다."));
    } else {
        const QStringList headers{QStringLiteral("No"),       QStringLiteral("대표공종"), QStringLiteral("세부작업"),
                                  QStringLiteral("위험요인"), QStringLiteral("재해형태"), QStringLiteral("빈도"),
                                  QStringLiteral("강도"),     QStringLiteral("계"),       QStringLiteral("관리"),
                                  QStringLiteral("개선대책")};
        table_ = new QTableWidget(int(record.rows.size()), int(headers.size()));
        table_->setHorizontalHeaderLabels(headers);
        table_->verticalHeader()->hide();
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setSelectionMode(QAbstractItemView::NoSelection);
        table_->setWordWrap(true);
        table_->horizontalHeader()->setFixedHeight(36);
        table_->setObjectName(QStringLiteral("raPreviewTable"));
        // One width for each header, in the same order. They add up to 1030 pixels while the
        // content is 920 wide, so the table scrolls sideways.
        const QList<int> widths{44, 130, 130, 220, 90, 48, 48, 44, 56, 220};
        for (int c = 0; c < widths.size(); ++c)
            table_->setColumnWidth(c, widths[c]);
        for (int r = 0; r < record.rows.size(); ++r) {
            const QJsonObject& row = record.rows[r];
            const int frequency = numberOf(row, "frequency");
            const int severity = numberOf(row, "severity");
            // The total is worked out here from the two numbers rather than read from the row:
            // frequency 3 and severity 4 show 12. If either is missing it counts as 0 and so does
            // the total. The ninth cell stays blank because the level chip is laid over it. The
            // order must match the headers.
            const QStringList cells{QString::number(r + 1),
                                    textOf(row, "rep_work"),
                                    textOf(row, "sub_work"),
                                    textOf(row, "hazard"),
                                    textOf(row, "accident_type"),
                                    QString::number(frequency),
                                    QString::number(severity),
                                    QString::number(frequency * severity),
                                    QString(),
                                    textOf(row, "measure")};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // Columns 3 and 9, the hazard and the measure, hold long sentences and are
                // left-aligned; the others are centred.
                item->setTextAlignment(c == 3 || c == 9 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                                        : Qt::Alignment(Qt::AlignCenter));
                table_->setItem(r, c, item);
            }
            // A cell widget is stretched to fill its cell. The holder takes that stretching, and
            // the chip inside keeps its own size in the middle.
            auto* chipCell = new QWidget;
            auto* chipLayout = new QHBoxLayout(chipCell);
            chipLayout->setContentsMargins(0, 0, 0, 0);
            chipLayout->addWidget(new RaLevelChip(RaGrade::level(frequency, severity)), 0, Qt::AlignCenter);
            table_->setCellWidget(r, 8, chipCell);
        }
        // Heights depend on how the text wraps, so this has to follow the column widths and the
        // cell texts. Each height is then held between 32 and 84 pixels: a row that needs 120 gets
        // 84, and one that needs 20 gets 32.
        table_->resizeRowsToContents();
        for (int r = 0; r < table_->rowCount(); ++r)
            table_->setRowHeight(r, std::clamp(table_->rowHeight(r), 32, 84));
        content = table_;
    }
    content->setFixedSize(920, 520);
    layout->addWidget(content);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// --- tab -------------------------------------------------------------------------------

RaInitialTab::RaInitialTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("raInitialTab"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The page is built before the read starts, so there is a face to look at while the answer is
    // pending, and init()'s callbacks replace it.
    build();
    init();
}

void RaInitialTab::init()
{
    runAsync(
        this,
        [] {
            // Sites and records are read in one job, so the page appears once with both. The
            // records are those of the first site, the same one the callback selects; the two
            // choices must stay in step or the list would belong to another site than the dropdown
            // shows.
            const QList<Site> sites = SiteService::getScoped();
            QList<RaInitial> records;
            if (!sites.isEmpty())
                records = RiskAssessmentService::listInitial(sites.first().id);
            return std::pair{sites, records};
        },
        [this](std::pair<QList<Site>, QList<RaInitial>> loaded) {
            sites_ = loaded.first;
            // With no sites the selection stays unset, the case pickFile() checks for.
            if (!sites_.isEmpty())
                selectedSiteId_ = sites_.first().id;
            records_ = loaded.second;
            loading_ = false;
            build();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("불러오기"), error);
            // Cleared after a failure too, otherwise build() would show the spinner again and the
            // tab would never leave it.
            loading_ = false;
            build();
        });
}

void RaInitialTab::build()
{
    if (face_)
        face_->deleteLater();
    // These pointers refer to widgets inside the old face and would dangle once it is deleted. The
    // loading and no-site pages return early and leave them null, which is what showRecords() and
    // setBusy() test before touching the page.
    chips_.clear();
    siteDropdown_ = nullptr;
    count_ = countDetail_ = nullptr;
    listHolder_ = nullptr;
    originalButton_ = uploadButton_ = templateButton_ = nullptr;
    auto* face = new QWidget;
    face_ = face;
    layout_->addWidget(face);
    auto* page = new QVBoxLayout(face);
    if (loading_) {
        page->addWidget(new BusySpinner(AppColors::primary, 32, 3.0), 0, Qt::AlignCenter);
        return;
    }
    if (sites_.isEmpty()) {
        page->addWidget(RaKit::emptyText(QStringLiteral("먼저 현장을 등록하세요.")));
        return;
    }
    page->setContentsMargins(24, 16, 24, 8);
    page->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    siteDropdown_ = RaKit::addSiteDropdown(top, sites_, selectedSiteId_);
    // activated reports the user's choice and not a change made by code, so filling the dropdown
    // starts no read.
    connect(siteDropdown_, &QComboBox::activated, this, [this](int index) { selectSite(index); });
    top->addSpacing(16);
    top->addWidget(RaKit::label(QStringLiteral("작성 구분"), "raFieldLabel"));
    // A chip's text is also its key: setSource() and sourceChip() compare it with the source
    // string, so the text must stay equal to the constant.
    for (const QString& choice : {RaInitial::sourceService, RaInitial::sourceDirect}) {
        auto* chip = new QPushButton(choice);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setObjectName(QStringLiteral("raSourceChip"));
        connect(chip, &QPushButton::clicked, this, [this, choice] { setSource(choice); });
        chips_ << chip;
        top->addWidget(chip);
    }
    top->addStretch(1);
    page->addLayout(top);

    originalButton_ =
        RaKit::button(KitIcon::upload, QStringLiteral("원본 업로드"), false, [this] { uploadOriginal(); });
    templateButton_ = RaKit::button(KitIcon::download, QStringLiteral("양식"), false, [this] { downloadTemplate(); });
    uploadButton_ = RaKit::button(KitIcon::upload, QStringLiteral("엑셀 업로드"), true, [this] { upload(); });
    // The spinner and the button share a holder because a card takes one widget at its foot. The
    // spinner is hidden or shown by the setBusy() call at the end of build().
    auto* uploadHolder = new QWidget;
    auto* uploadLayout = new QHBoxLayout(uploadHolder);
    uploadLayout->setContentsMargins(0, 0, 0, 0);
    uploadSpinner_ = new BusySpinner(AppColors::primary, 16, 2.0);
    uploadLayout->addWidget(uploadSpinner_);
    uploadLayout->addWidget(uploadButton_);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(
        uploadCard(KitIcon::box, AppColors::blueGrey, QStringLiteral("원본 보관 (다운로드 전용)"), nullptr,
                   QStringLiteral("회사 원본 파일(.xls·.xlsx·pdf·hwp)을 그대로 보관합니다. 데이터 흡수 안 함, "
                                  "필요할 때 다운로드."),
                   originalButton_),
        1);
    cards->addWidget(
        uploadCard(KitIcon::document, AppColors::primary, QStringLiteral("DB 흡수 (9컬럼 양식)"), templateButton_,
                   QStringLiteral("9컬럼 양식(.xlsx)을 올리면 DB·라이브러리에 흡수됩니다. (.xls는 흡수 불가 — "
                                  "양식으로 변환 필요)"),
                   uploadHolder),
        1);
    page->addLayout(cards);

    auto* countLine = new QHBoxLayout;
    countLine->setSpacing(6);
    count_ = RaKit::label(QString(), "raStrong");
    countDetail_ = RaKit::label(QString(), "raMuted");
    countLine->addWidget(count_);
    countLine->addWidget(countDetail_);
    countLine->addStretch(1);
    page->addLayout(countLine);
    listHolder_ = new QVBoxLayout;
    listHolder_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(listHolder_, 1);
    // The new widgets take over the state kept in the members. showRecords() comes last and passes
    // busy_ on to the rows it creates.
    setSource(source_);
    setBusy(busy_);
    showRecords();
}

// Returns null for an unknown source, and also while the loading or no-site page is up, as there
// are no chips then.
QPushButton* RaInitialTab::sourceChip(const QString& source) const
{
    for (QPushButton* chip : chips_) {
        if (chip->text() == source)
            return chip;
    }
    return nullptr;
}

void RaInitialTab::setSource(const QString& source)
{
    source_ = source;
    // A click on a checkable button flips it, so clicking the chip already chosen would leave none
    // chosen. Setting each chip from source_ ticks it again and unticks the other.
    for (QPushButton* chip : chips_)
        chip->setChecked(chip->text() == source_);
}

QList<RaInitialRow*> RaInitialTab::rows() const
{
    // The list is either a scroll area with rows or the empty text, so an empty result can mean no
    // records as well as no list yet.
    return list_ ? list_->findChildren<RaInitialRow*>() : QList<RaInitialRow*>();
}

QString RaInitialTab::messageText() const
{
    // Searches the whole current face by object name, so it does not matter which page put the
    // label there; "" means no such label.
    const auto* label = face_ ? face_->findChild<QLabel*>(QStringLiteral("emptyText")) : nullptr;
    return label ? label->text() : QString();
}

void RaInitialTab::showRecords()
{
    // There is no list area on the loading and no-site pages.
    if (!listHolder_)
        return;
    if (list_)
        list_->deleteLater();
    // Absorbed records are counted as the remainder: 5 records with 2 originals read "등록 5건" and
    // "· 원본 2 · 흡수 3".
    int originals = 0;
    for (const RaInitial& record : records_)
        originals += record.isOriginal() ? 1 : 0;
    count_->setText(QStringLiteral("등록 %1건").arg(records_.size()));
    countDetail_->setText(QStringLiteral("· 원본 %1 · 흡수 %2").arg(originals).arg(records_.size() - originals));
    if (records_.isEmpty()) {
        list_ = RaKit::emptyText(QStringLiteral("등록된 최초 위험성평가가 없습니다."));
    } else {
        QVBoxLayout* rows = nullptr;
        QScrollArea* scroll = RaKit::rowsScroll(rows);
        for (const RaInitial& record : records_) {
            auto* row = new RaInitialRow(record, busy_);
            // The handlers keep their own copy of the record. A finished read can replace records_
            // while a dialog opened from this row is still up, and a reference into the list would
            // then be dead.
            connect(row, &RaInitialRow::previewRequested, this, [this, record] { preview(record); });
            connect(row, &RaInitialRow::downloadRequested, this, [this, record] { downloadOriginal(record); });
            connect(row, &RaInitialRow::deleteRequested, this, [this, record] { deleteRecord(record); });
            rows->addWidget(row);
        }
        // Takes the leftover height, so a few rows stay together at the top.
        rows->addStretch(1);
        list_ = scroll;
    }
    listHolder_->addWidget(list_);
}

void RaInitialTab::setBusy(bool busy)
{
    // A plain flag, not a count: it serves one job at a time, and the buttons that start such a
    // job are disabled meanwhile. Preview, delete and the site dropdown stay usable.
    busy_ = busy;
    for (QPushButton* button : {originalButton_, uploadButton_, templateButton_}) {
        if (button)
            button->setEnabled(!busy);
    }
    if (uploadButton_) {
        // The spinner beside the button stands in for its icon during a job. uploadSpinner_ is
        // created together with uploadButton_, so the one test covers both.
        uploadButton_->setIcon(busy ? QIcon() : kitIcon(KitIcon::upload, Qt::white, 18));
        uploadSpinner_->setVisible(busy);
    }
    for (RaInitialRow* row : rows())
        row->downloadButton()->setEnabled(!busy);
}

void RaInitialTab::selectSite(int index)
{
    // The index is used as a position in sites_, so the dropdown must list the sites in that
    // order.
    if (index < 0 || index >= sites_.size())
        return;
    selectedSiteId_ = sites_[index].id;
    // An empty work function means that nothing is written and the list is just read for the new
    // site.
    writeThenLoad({}, QStringLiteral("불러오기"));
}

void RaInitialTab::writeThenLoad(std::function<void()> work, const QString& failureAction, std::function<void()> onDone)
{
    // Numbers the reads so that a late answer cannot overwrite a newer one. If site A is read as 1
    // and the user switches to site B, read as 2, an answer to 1 arriving last is dropped. Its
    // onDone still runs, since its write did happen.
    const int read = ++readGeneration_;
    runAsync(
        this,
        [work = std::move(work), siteId = selectedSiteId_]() {
            // The write and the read share one job, so the list is fetched after the write has
            // finished. If the write throws, nothing is read, the shown list stays and onDone is
            // not called; the failure is reported under failureAction.
            if (work)
                work();
            return RiskAssessmentService::listInitial(siteId);
        },
        [this, read, onDone = std::move(onDone)](QList<RaInitial> records) {
            if (read == readGeneration_) {
                records_ = std::move(records);
                showRecords();
            }
            if (onDone)
                onDone();
        },
        [this, failureAction](std::exception_ptr error) { Toast::showFailure(this, failureAction, error); });
}

std::optional<std::pair<QString, QByteArray>> RaInitialTab::pickFile(const QString& title,
                                                                     const QStringList& extensions)
{
    // Checked before the file dialog opens, so the user does not pick a file that has no site to
    // go to. Each refusal here shows a message, but closing the dialog without a choice returns
    // silently.
    if (!selectedSiteId_) {
        Toast::show(this, QStringLiteral("먼저 현장을 선택하세요."));
        return std::nullopt;
    }
    const QString path = SystemServices::instance().openFile(this, title, extensions);
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray bytes = RaKit::readFile(path);
    // An empty result stands for a failed read and for a file of zero length alike; both are
    // refused here, so callers get at least one byte.
    if (bytes.isEmpty()) {
        Toast::show(this, QStringLiteral("파일을 읽을 수 없습니다."));
        return std::nullopt;
    }
    return std::pair{QFileInfo(path).fileName(), bytes};
}

void RaInitialTab::upload()
{
    // This first step just parses the file. Nothing is absorbed until the user accepts the summary
    // in confirmAbsorb().
    const auto picked = pickFile(QStringLiteral("최초 위험성평가 엑셀 선택 (9컬럼 양식)"), {QStringLiteral("xlsx")});
    if (!picked)
        return;
    setBusy(true);
    runAsync(
        this,
        [bytes = picked->second, siteId = selectedSiteId_] {
            return RiskAssessmentService::parseInitialExcel(bytes, siteId);
        },
        [this, picked = *picked](RaInitialParseResult parsed) {
            // Released before the summary opens, because confirmAbsorb() waits there for the user
            // and sets busy again once the import starts. A set parsed.error ends the upload with
            // a message, whereas the row errors in parsed.errors are left for the summary to list.
            setBusy(false);
            if (parsed.error)
                Toast::show(this, *parsed.error);
            else
                confirmAbsorb(picked.second, picked.first, parsed);
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("흡수"), error);
        });
}

void RaInitialTab::confirmAbsorb(const QByteArray& bytes, const QString& fileName, const RaInitialParseResult& parsed)
{
    const qsizetype good = parsed.rows.size();
    // The summary also opens when no row is good, so the user can read what was wrong, but then it
    // cannot be accepted. A file with 12 good and 3 bad rows shows "정상 12행 · 오류 3행", and the bad
    // ones are listed as left out.
    RaImportConfirmDialog dialog(
        {.title = QStringLiteral("최초 위험성평가 흡수"),
         .width = 440,
         .before = {{QStringLiteral("파일: ") + fileName},
                    {QStringLiteral("구분: ") + source_},
                    {QStringLiteral("정상 %1행 · 오류 %2행").arg(good).arg(parsed.errors.size()), true}},
         .errorsHeading = QStringLiteral("오류 행(제외됨)"),
         .paleRedBox = true,
         .errors = parsed.errors,
         .after = {{QStringLiteral(
             "정상 행이 DB와 라이브러리에 흡수됩니다. (원본 보관은 위쪽 영역에서 따로 올리세요)")}},
         .acceptLabel = QStringLiteral("흡수"),
         .acceptEnabled = good > 0},
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setBusy(true);
    // The message is made from the parse result before the import runs, as the import returns
    // nothing: 12 rows and 5 library items give "정상 12행 (라이브러리 5건 추가)".
    const QString toast =
        QStringLiteral("흡수 완료 · 정상 %1행 (라이브러리 %2건 추가)").arg(good).arg(parsed.libraryItems.size());
    runAsync(
        this,
        [bytes, fileName, parsed, siteId = selectedSiteId_, source = source_] {
            RiskAssessmentService::importInitial(bytes, fileName, parsed, siteId, source);
        },
        [this, toast] {
            setBusy(false);
            Toast::show(this, toast);
            // Busy is already off here: the buttons wait for the import and not for the list to be
            // read again.
            writeThenLoad({}, QStringLiteral("불러오기"));
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("흡수"), error);
            // The list is read after a failure too, so it shows the stored state whatever point
            // the import reached.
            writeThenLoad({}, QStringLiteral("불러오기"));
        });
}

void RaInitialTab::uploadOriginal()
{
    // The bytes go to the service as they are, with no parsing and no summary to accept, which is
    // why formats other than xlsx can be chosen here. The source chip ticked at this moment is
    // passed along with the file.
    const auto picked =
        pickFile(QStringLiteral("원본 위험성평가 파일 선택 (보관용)"),
                 {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("pdf"), QStringLiteral("hwp")});
    if (!picked)
        return;
    setBusy(true);
    runAsync(
        this,
        [picked = *picked, siteId = selectedSiteId_, source = source_] {
            RiskAssessmentService::importOriginalOnly(picked.second, picked.first, siteId, source);
        },
        [this, name = picked->first] {
            setBusy(false);
            Toast::show(this, QStringLiteral("원본 보관 완료 · ") + name);
            writeThenLoad({}, QStringLiteral("불러오기"));
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("원본 보관"), error);
        });
}

void RaInitialTab::downloadTemplate()
{
    runAsync(
        this,
        [] {
            const QByteArray bytes = RaInitialTemplate::buildBytes();
            // Throwing sends this case to the failure callback, so no empty file is written and
            // the user sees a message.
            if (bytes.isEmpty())
                throw std::runtime_error(QStringLiteral("엑셀 파일을 만들지 못했습니다").toStdString());
            // The file name is the template's own and not a record's, so saving the form again
            // replaces the earlier copy instead of adding a numbered one.
            const QString path =
                pathInsideFolder(SystemServices::instance().downloadsFolder(), RaInitialTemplate::fileName);
            writeFileReplacing(path, bytes);
            return QDir::toNativeSeparators(path);
        },
        [this](QString path) { Toast::show(this, QStringLiteral("양식 저장됨: ") + path); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("양식 저장"), error); });
}

void RaInitialTab::downloadOriginal(const RaInitial& record)
{
    if (!record.storagePath || record.storagePath->isEmpty()) {
        Toast::show(this, QStringLiteral("원본 파일 경로가 없습니다."));
        return;
    }
    setBusy(true);
    // The title is not used as a file name: a record with a title but no file name is listed by
    // its title and saved under defaultDownloadName.
    const QString name = record.fileName && !record.fileName->isEmpty() ? *record.fileName : defaultDownloadName;
    // The job takes copies of the key and the name. The record is borrowed from the row's handler,
    // which goes away if the list is rebuilt before the job ends.
    runAsync(
        this,
        [key = *record.storagePath, name] {
            const QByteArray bytes = RiskAssessmentService::downloadInitialFile(key);
            // The stored name comes from another machine: it stays inside Downloads and never
            // replaces a file there.
            return QDir::toNativeSeparators(
                writeFileNumbered(SystemServices::instance().downloadsFolder(), name, bytes));
        },
        [this](QString path) {
            setBusy(false);
            Toast::show(this, QStringLiteral("원본 저장됨: ") + path);
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("원본 다운로드"), error);
        });
}

void RaInitialTab::preview(const RaInitial& record)
{
    // Reached for absorbed records only, since rows of originals do not emit previewRequested.
    RaInitialPreviewDialog dialog(record, this);
    dialog.exec();
}

void RaInitialTab::deleteRecord(const RaInitial& record)
{
    const bool original = record.isOriginal();
    // Both kinds are deleted by the same call; just the wording differs, telling the user what
    // remains: the stored file for an original, the library items for absorbed data.
    if (!ConfirmDialog::ask(this, original ? QStringLiteral("원본 보관 삭제") : QStringLiteral("흡수 데이터 삭제"),
                            original ? QStringLiteral("삭제하면 목록에서 숨겨집니다. (Storage 원본은 유지)")
                                     : QStringLiteral("삭제하면 목록에서 숨겨집니다. (흡수된 라이브러리 항목은 유지)")))
        return;
    // The row is not removed by hand. It goes when the list read after the deletion comes back
    // without it, so after a failed deletion it is still there.
    writeThenLoad([id = record.id] { RiskAssessmentService::softDeleteInitial(id); }, QStringLiteral("삭제"));
}

} // namespace veltaro

#include "moc_ra_initial_tab.cpp"
