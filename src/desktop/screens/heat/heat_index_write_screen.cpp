#include "desktop/screens/heat/heat_index_write_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/heat/heat_level_style.h"
#include "desktop/screens/heat/heat_screen_kit.h"
#include "desktop/widgets/kit/form_sheet.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/kit/unreadable_rows_box.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/accounts/profile.h"
#include "models/kit/json_fields.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "platform/system/print_service.h"
#include "services/accounts/auth_service.h"
#include "services/heat/checklist_service.h"
#include "services/heat/heat_index_pdf.h"
#include "services/heat/heat_index_service.h"
#include "services/kit/ensure_id.h"
#include "services/kit/unreadable_rows.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/ime.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>

#include <stdexcept>

namespace veltaro {

namespace {

constexpr int kSignatureHeight = 44;
const QSize kTileImage{300, 225}; // 4:3

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<double> lenientNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QLabel* label(const QString& text, const char* role, Qt::Alignment align = Qt::AlignCenter)
{
    QLabel* l = styledLabel(text, role);
    l->setAlignment(align);
    return l;
}

QLabel* wrapped(const QString& text, const char* role)
{
    QLabel* l = styledLabel(text, role);
    l->setWordWrap(true);
    return l;
}

// A bordered card: its name, a grey note, then what `body` receives.
QFrame* card(const QString& name, const QString& note, QVBoxLayout*& body)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("heatCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(styledLabel(name, "heatCardTitle"));
    heading->addWidget(styledLabel(note, "heatCardNote"), 1);
    column->addLayout(heading);
    body = new QVBoxLayout;
    body->setSpacing(8);
    column->addLayout(body);
    return frame;
}

// An image tile: the picture fitted in a 4:3 frame, a round close button at its corner and a
// caption of at most two lines.
QWidget* imageTile(const QString& url, const QString& caption, std::function<void()> onClose)
{
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* frame = new QGridLayout;
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new UrlImage(url, kTileImage, UrlImage::Fit::contain), 0, 0);
    QToolButton* close =
        rowRemoveButton(kitIcon(KitIcon::close, Qt::white, 14), QStringLiteral("캡처 삭제"), std::move(onClose));
    setRole(close, "heatTileClose");
    close->setFixedSize(22, 22);
    frame->addWidget(close, 0, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(frame);
    QLabel* text = wrapped(caption, "heatTileCaption");
    text->setFixedWidth(kTileImage.width());
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(text);
    return tile;
}

// Tiles two to a line.
void placeTiles(QVBoxLayout* body, const QList<QWidget*>& tiles)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles.at(i), i / 2, i % 2, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
}

QWidget* selfCheckTextCard(const ChecklistRecord& record)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("heatSelfCard"));
    frame->setFixedWidth(kTileImage.width());
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(svgIcon(QStringLiteral("checklist"), AppColors::documentAccent, 16).pixmap(16, 16));
    head->addWidget(icon);
    head->addWidget(styledLabel(QStringLiteral("자가점검"), "heatSelfTitle"), 1);
    column->addLayout(head);
    const QString name = record.authorName.trimmed();
    const QString level = record.heatLevel.value_or(QString()).trimmed();
    column->addWidget(styledLabel(
        QStringLiteral("%1 · 최고단계 %2")
            .arg(name.isEmpty() ? QStringLiteral("-") : name, level.isEmpty() ? QStringLiteral("-") : level),
        "heatSelfLine"));
    column->addWidget(styledLabel(QStringLiteral("예 %1개 · %2")
                                      .arg(record.heatYesCount.value_or(0))
                                      .arg(record.checkDate.toString(heatDayFormat)),
                                  "heatSelfMeta"));
    return frame;
}

// The round table's columns: header and share of the width (in hundredths).
struct Column {
    const char* header;
    int stretch;
};
const Column kColumns[] = {{"회차", 5}, {"측정시각", 11}, {"측정장소", 19},  {"온도", 7},  {"습도", 7},
                           {"체감", 9}, {"단계", 8},      {"조치·비고", 15}, {"확인", 14}, {"", 5}};

QLineEdit* cellInput(const QString& text, const QString& hint)
{
    QLineEdit* input = textField(hint);
    setRole(input, "heatCellInput");
    input->setAlignment(Qt::AlignCenter);
    input->setText(text);
    return input;
}

QLineEdit* numberInput(const QString& text, const QString& hint)
{
    QLineEdit* input = cellInput(text, hint);
    input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), input));
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return input;
}

} // namespace

// ---- rows ----

HeatRoundRow HeatRoundRow::load(const HeatIndexMeasurement& stored)
{
    HeatRoundRow row;
    row.id = stored.id;
    row.time = stored.measuredAt.value_or(QString());
    row.action = stored.action.value_or(QString());
    row.location = stored.location;
    row.temperature = stored.temperature;
    row.humidity = stored.humidity;
    row.feelsLike = stored.feelsLike;
    row.level = stored.level;
    row.signatureUrl = stored.signatureUrl;
    row.captureUrl = stored.captureUrl;
    return row;
}

void HeatRoundRow::recalc()
{
    temperature = lenientNumber(temperatureText);
    humidity = lenientNumber(humidityText);
    if (temperature && humidity && *humidity >= 0 && *humidity <= 100) {
        feelsLike = HeatIndexService::feelsLike(*temperature, *humidity);
        level = HeatLevel::of(*feelsLike);
    } else {
        feelsLike.reset();
        level.reset();
    }
}

HeatIndexMeasurement HeatRoundRow::toMeasurement() const
{
    HeatIndexMeasurement m;
    m.id = id;
    m.measuredAt = trimmedOrNone(time);
    m.location = manual ? trimmedOrNone(place) : location;
    m.temperature = temperature;
    m.humidity = humidity;
    m.feelsLike = feelsLike;
    m.level = level;
    m.action = trimmedOrNone(action);
    m.signatureUrl = signatureUrl;
    m.captureUrl = captureUrl;
    return m;
}

// ---- editor ----

HeatIndexEditor::HeatIndexEditor(const Site& site, QDate date, std::function<void()> onClose,
                                 std::function<void(QDate)> onDatePicked, QWidget* parent)
    : DocEditor(site, std::nullopt, std::move(onClose), parent), date_(date), onDatePicked_(std::move(onDatePicked))
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    outputButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("출력"));
    connect(outputButton_, &QPushButton::clicked, this, &HeatIndexEditor::output);
    column->addWidget(buildHeader(QStringLiteral("체감온도 측정일지 작성"), {outputButton_}, [this] { saveLog(); }));
    auto* holder = new QWidget;
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch();
    centred->addWidget(buildForm(), 100);
    centred->addStretch();
    column->addWidget(plainScrollArea(holder), 1);
    setContent(page);
}

HeatIndexEditor::HeatIndexEditor(const Site& site, QDate date, bool loadDay, std::function<void()> onClose,
                                 std::function<void(QDate)> onDatePicked, QWidget* parent)
    : HeatIndexEditor(site, date, std::move(onClose), std::move(onDatePicked), parent)
{
    if (!loadDay || this->site().id.isEmpty()) {
        showPrepared();
        return;
    }
    loadOnOpen<HeatDay>([siteId = this->site().id, date] { return readDay(siteId, date, std::nullopt); },
                        [this](HeatDay day) { applyDay(day); });
}

HeatIndexEditor::HeatIndexEditor(const Site& site, QDate date, HeatDay opened, std::function<void()> onClose,
                                 std::function<void(QDate)> onDatePicked, QWidget* parent)
    : HeatIndexEditor(site, date, std::move(onClose), std::move(onDatePicked), parent)
{
    showPrepared();
    applyDay(opened);
}

HeatDay HeatIndexEditor::readDay(const QString& siteId, const QDate& date, const std::optional<QString>& logId)
{
    HeatDay day;
    std::optional<QList<PhotoSheetItem>> photos;
    // The day is read whole, its photos too, in one request, beside its self-checks.
    runTogether({[&] {
                     try {
                         UnreadableRows aside;
                         day.selfChecks = ChecklistService::listSelfChecksForDate(siteId, date);
                         day.unreadableSelfChecks = aside.rows();
                     } catch (...) {
                         qDebug().noquote()
                             << QStringLiteral("체감온도 자가점검표 조회 실패: ") + errorText(std::current_exception());
                     }
                 },
                 [&] {
                     if (auto stored = HeatIndexService::getDayWithPhotos(siteId, date)) {
                         day.log = std::move(stored->log);
                         day.rounds = std::move(stored->rounds);
                         photos = std::move(stored->photos);
                     }
                 }});
    if (day.log && (!logId || day.log->id == *logId))
        day.photos = std::move(photos);
    return day;
}

QWidget* HeatIndexEditor::buildForm()
{
    const auto [form, column] = formSheet(heatFormWidth, {0, 8, 0, 24}, 10);
    column->addWidget(label(QStringLiteral("체감온도 측정일지"), "heatTitle"));
    QLabel* legal = label(HeatIndexPdf::legalBasis, "heatLegal");
    legal->setWordWrap(true);
    column->addWidget(legal);
    column->addWidget(infoTable());
    column->addWidget(roundCard());
    column->addWidget(styledLabel(QStringLiteral("■ 그 외 조치사항"), "heatSection"));
    etcActions_ = new QPlainTextEdit;
    etcActions_->setPlaceholderText(QStringLiteral("그 외 조치사항 입력"));
    etcActions_->setFixedHeight(etcActions_->fontMetrics().lineSpacing() * 4 + 20);
    column->addWidget(etcActions_);
    column->addWidget(photoSection());
    return form;
}

QWidget* HeatIndexEditor::infoTable()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("heatInfoTable"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (const auto& [col, stretch] : {std::pair{0, 16}, {1, 34}, {2, 16}, {3, 34}})
        grid->setColumnStretch(col, stretch);
    const auto cellLabel = [](const QString& text) {
        QLabel* l = label(text, "heatInfoLabel");
        l->setMinimumHeight(36);
        return l;
    };
    QLabel* siteCell = label(site().id.isEmpty() ? QStringLiteral("배정된 현장 없음") : site().name, "heatInfoSite");
    siteCell->setProperty("empty", site().id.isEmpty());
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::secondaryText, 16),
                                  date_.toString(heatDayFormat));
    dateButton_->setFlat(true);
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, &HeatIndexEditor::pickDate);
    measurer_ = textField();
    weather_ = textField();
    for (QLineEdit* input : {measurer_, weather_}) {
        setRole(input, "heatInfoInput");
        input->setAlignment(Qt::AlignCenter);
    }
    grid->addWidget(cellLabel(QStringLiteral("현장명")), 0, 0);
    grid->addWidget(siteCell, 0, 1);
    grid->addWidget(cellLabel(QStringLiteral("작성일")), 0, 2);
    grid->addWidget(dateButton_, 0, 3);
    grid->addWidget(cellLabel(QStringLiteral("측정인")), 1, 0);
    grid->addWidget(measurer_, 1, 1);
    grid->addWidget(cellLabel(QStringLiteral("날씨")), 1, 2);
    grid->addWidget(weather_, 1, 3);
    return frame;
}

QWidget* HeatIndexEditor::roundCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("측정 기록"),
                         QStringLiteral("(계산기에서 저장된 회차 자동 로드 · 측정시각·조치는 수정 가능)"), body);
    roundTable_ = new QWidget;
    auto* table = new QVBoxLayout(roundTable_);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("heatTableHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 6, 4, 6);
    headerRow->setSpacing(4);
    for (const Column& c : kColumns)
        headerRow->addWidget(label(QString::fromUtf8(c.header), "heatHeader"), c.stretch);
    table->addWidget(header);
    roundRows_ = new QVBoxLayout;
    roundRows_->setSpacing(0);
    table->addLayout(roundRows_);
    body->addWidget(roundTable_);
    noRounds_ = wrapped(noRoundsText, "heatEmpty");
    body->addWidget(noRounds_);
    addRowButton_ =
        new QPushButton(kitIcon(KitIcon::add, AppColors::documentAccent, 16), QStringLiteral("회차 직접추가"));
    addRowButton_->setFlat(true);
    addRowButton_->setCursor(Qt::PointingHandCursor);
    connect(addRowButton_, &QPushButton::clicked, this, &HeatIndexEditor::addManualRow);
    body->addWidget(addRowButton_, 0, Qt::AlignLeft);
    return frame;
}

QWidget* HeatIndexEditor::photoSection()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("■ 사진대지"), "heatSection"));
    captureCard_ =
        card(QStringLiteral("자동캡처"), QStringLiteral("(계산기에서 저장 시 자동 첨부 · 읽기전용)"), captureBody_);
    selfCard_ =
        card(QStringLiteral("자가점검표"), QStringLiteral("(근로자 어플 온열질환 자가점검표 · 읽기전용)"), selfBody_);
    column->addWidget(captureCard_);
    column->addWidget(selfCard_);
    column->addWidget(card(QStringLiteral("자유사진"), QStringLiteral("(끌어다 놓거나 [+ 사진]으로 추가)"), freeBody_));
    freeBody_->addWidget(wrapped(QStringLiteral("먼저 저장하면 자유사진을 추가할 수 있습니다."), "heatEmpty"));
    rebuildRounds();
    rebuildSelfChecks();
    return section;
}

void HeatIndexEditor::applyDay(const HeatDay& day)
{
    selfChecks_ = day.selfChecks;
    unreadableSelfChecks_ = day.unreadableSelfChecks;
    rows_.clear();
    if (day.log) {
        adoptDocId(day.log->id);
        measurer_->setText(day.log->measurer.value_or(QString()));
        weather_->setText(day.log->weather.value_or(QString()));
        etcActions_->setPlainText(day.log->etcActions.value_or(QString()));
        for (const HeatIndexMeasurement& stored : day.rounds)
            rows_.append(std::make_shared<HeatRoundRow>(HeatRoundRow::load(stored)));
        retireLayoutItems(freeBody_);
        const QString title = QStringLiteral("체감온도 측정일지 (%1)").arg(date_.toString(heatDayFormat));
        PhotoStore store = PhotoStore::photoSheets(PhotoOwnerType::heatIndex, day.log->id);
        panel_ = day.photos ? new PhotoSheetPanel(std::move(store), title, *day.photos)
                            : new PhotoSheetPanel(std::move(store), title);
        panel_->setFixedHeight(560);
        freeBody_->addWidget(panel_);
    }
    rebuildRounds();
    rebuildSelfChecks();
}

void HeatIndexEditor::rebuildRounds()
{
    retireLayoutItems(roundRows_);
    for (int i = 0; i < rows_.size(); ++i)
        roundRows_->addWidget(roundRow(i, rows_.at(i)));
    noRounds_->setVisible(rows_.isEmpty());
    rebuildCaptures();
}

QWidget* HeatIndexEditor::roundRow(int index, const std::shared_ptr<HeatRoundRow>& row)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("heatTableRow"));
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(4, 4, 4, 4);
    line->setSpacing(4);
    const auto figure = [](const std::optional<double>& v, int decimals) { return HeatIndexPdf::fixed(v, decimals); };
    QLabel* feels = label(figure(row->feelsLike, 1), "heatCell");
    QLabel* level = label(QString(), "heatLevel");
    level->setMinimumHeight(26);
    setHeatLevel(level, row->level);

    QLineEdit* time = cellInput(row->time, QStringLiteral("HH:mm"));
    connect(time, &QLineEdit::textChanged, this, [row](const QString& t) { row->time = t; });
    QLineEdit* action = cellInput(row->action, QStringLiteral("조치·비고"));
    connect(action, &QLineEdit::textChanged, this, [row](const QString& t) { row->action = t; });

    QList<QWidget*> cells{label(QString::number(index + 1), "heatCell"), time};
    if (row->manual) {
        QLineEdit* place = cellInput(row->place, QStringLiteral("측정장소"));
        connect(place, &QLineEdit::textChanged, this, [row](const QString& t) { row->place = t; });
        QLineEdit* temperature = numberInput(row->temperatureText, QStringLiteral("℃"));
        QLineEdit* humidity = numberInput(row->humidityText, QStringLiteral("%"));
        const auto recalc = [row, temperature, humidity, feels, level, figure] {
            row->temperatureText = temperature->text();
            row->humidityText = humidity->text();
            row->recalc();
            feels->setText(figure(row->feelsLike, 1));
            setHeatLevel(level, row->level);
        };
        connect(temperature, &QLineEdit::textChanged, this, recalc);
        connect(humidity, &QLineEdit::textChanged, this, recalc);
        cells << place << temperature << humidity;
    } else {
        cells << label(row->location.value_or(QString()), "heatCell", Qt::AlignLeft | Qt::AlignVCenter)
              << label(figure(row->temperature, 1), "heatCell") << label(figure(row->humidity, 0), "heatCell");
    }
    QWidget* signature = nullptr;
    if (!row->signatureUrl.value_or(QString()).isEmpty())
        signature = new UrlImage(*row->signatureUrl, {90, kSignatureHeight}, UrlImage::Fit::contain);
    else {
        signature = new QWidget;
        signature->setFixedHeight(kSignatureHeight);
    }
    cells << feels << level << action << signature
          << rowRemoveButton(kitIcon(KitIcon::close, AppColors::secondaryText, 16), QStringLiteral("회차 삭제"),
                             [this, index] { removeRow(index); });
    for (int i = 0; i < cells.size(); ++i)
        line->addWidget(cells.at(i), kColumns[i].stretch, i == 8 ? Qt::AlignCenter : Qt::Alignment());
    return frame;
}

void HeatIndexEditor::rebuildCaptures()
{
    if (!captureBody_)
        return;
    retireLayoutItems(captureBody_);
    QList<QWidget*> tiles;
    for (int i = 0; i < rows_.size(); ++i) {
        const HeatRoundRow& row = *rows_.at(i);
        if (row.captureUrl.value_or(QString()).isEmpty())
            continue;
        QString caption = QStringLiteral("회차 %1").arg(i + 1);
        if (const QString place = row.location.value_or(QString()).trimmed(); !place.isEmpty())
            caption += QStringLiteral(" · ") + place;
        tiles << imageTile(*row.captureUrl, caption, [this, i] { deleteRoundCapture(i); });
    }
    if (tiles.isEmpty())
        captureBody_->addWidget(wrapped(QStringLiteral("계산기에서 저장된 캡처 없음"), "heatEmpty"));
    else
        placeTiles(captureBody_, tiles);
}

void HeatIndexEditor::rebuildSelfChecks()
{
    retireLayoutItems(selfBody_);
    QList<QWidget*> tiles;
    for (int i = 0; i < selfChecks_.size(); ++i) {
        const ChecklistRecord& record = selfChecks_.at(i);
        if (record.captureUrl.value_or(QString()).isEmpty()) {
            tiles << selfCheckTextCard(record);
            continue;
        }
        const QString label = record.label();
        tiles << imageTile(*record.captureUrl, label.isEmpty() ? QStringLiteral("자가점검표") : label,
                           [this, i] { deleteSelfCapture(i); });
    }
    if (QWidget* marked = unreadableRowsBox(unreadableSelfChecks_, QStringLiteral("자가점검표 삭제"),
                                            [this](const QString& id) { removeUnreadableSelfCheck(id); }))
        selfBody_->addWidget(marked);
    if (tiles.isEmpty() && unreadableSelfChecks_.isEmpty())
        selfBody_->addWidget(wrapped(QStringLiteral("작성된 자가점검표 없음"), "heatEmpty"));
    else if (!tiles.isEmpty())
        placeTiles(selfBody_, tiles);
}

void HeatIndexEditor::removeUnreadableSelfCheck(const QString& id)
{
    runAsync(
        this, [id] { ChecklistService::remove(id); },
        [this, id] {
            unreadableSelfChecks_.removeIf([&](const UnreadableRow& row) { return row.id == id; });
            rebuildSelfChecks();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void HeatIndexEditor::addManualRow()
{
    auto row = std::make_shared<HeatRoundRow>();
    row->manual = true;
    rows_.append(row);
    rebuildRounds();
}

void HeatIndexEditor::removeRow(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    rows_.removeAt(index);
    rebuildRounds();
}

void HeatIndexEditor::pickDate()
{
    const std::optional<QDate> picked = veltaro::pickDate(this, date_, QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (picked && onDatePicked_)
        onDatePicked_(*picked);
}

HeatIndexLog HeatIndexEditor::currentLog() const
{
    HeatIndexLog log;
    log.id = docId().value_or(QString());
    if (!site().id.isEmpty())
        log.siteId = site().id;
    log.logDate = date_;
    log.measurer = trimmedOrNone(measurer_->text());
    log.weather = trimmedOrNone(weather_->text());
    log.etcActions = trimmedOrNone(etcActions_->toPlainText());
    return log;
}

void HeatIndexEditor::saveLog()
{
    if (site().id.isEmpty()) {
        Toast::show(this, noSiteMessage);
        return;
    }
    QList<HeatIndexMeasurement> rounds;
    for (const auto& row : rows_)
        rounds.append(row->toMeasurement());
    const QList<PhotoCaptionWrite> captions = panel_ ? panel_->captionWrites() : QList<PhotoCaptionWrite>();
    save(
        [log = currentLog(), rounds, captions, siteName = site().name](DocumentId& id) {
            HeatIndexService::save([&id](const auto& create) { return id.ensure(create); }, log, rounds, captions,
                                   siteName);
        },
        [this] {
            saved_ = true;
            leaveSaying(savedMessage);
        },
        [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const HeatDayTakenError& taken) {
                Toast::show(this, QString::fromStdString(taken.what()));
            } catch (...) {
                Toast::showFailure(this, QStringLiteral("저장"), error);
            }
        });
}

void HeatIndexEditor::output()
{
    if (!docId()) {
        Toast::show(this, QStringLiteral("먼저 저장 후 출력할 수 있습니다"));
        return;
    }
    bool hasPhotos = !selfChecks_.isEmpty();
    for (const auto& row : rows_)
        hasPhotos = hasPhotos || !row->captureUrl.value_or(QString()).isEmpty();
    if (hasPhotos) {
        askOutput(true);
        return;
    }
    runAsync(
        this,
        [id = *docId()] {
            try {
                return !PhotoSheetService::list(PhotoOwnerType::heatIndex, id).isEmpty();
            } catch (...) {
                return false;
            }
        },
        [this](bool found) { askOutput(found); }, [this](std::exception_ptr) { askOutput(false); });
}

void HeatIndexEditor::askOutput(bool hasPhotos)
{
    const std::optional<OutputSectionResult> answer =
        showOutputSectionDialog(this, hasPhotos ? QSet<int>{} : QSet<int>{HeatIndexPdf::photoSection},
                                {QStringLiteral("측정 기록표"), QStringLiteral("사진대지")});
    if (!answer)
        return;
    const QSet<int> sections(answer->indexes.begin(), answer->indexes.end());
    const bool print = answer->printChosen;
    runAsync(
        this,
        [log = currentLog(), sections, print] {
            const QByteArray pdf = HeatIndexPdf::buildBytes(log, HeatIndexService::getMeasurements(log.id), sections);
            return std::pair{pdf, print ? QString() : HeatIndexPdf::saveToFile(pdf, log.logDate)};
        },
        [this, print](const std::pair<QByteArray, QString>& done) {
            if (print)
                PrintService::instance().printPdf(this, done.first, HeatIndexPdf::printJobName);
            else
                Toast::show(this, QStringLiteral("저장됨: ") + done.second);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("출력"), error); });
}

void HeatIndexEditor::deleteRoundCapture(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    if (!ConfirmDialog::ask(
            this, QStringLiteral("캡처 삭제"),
            QStringLiteral("이 자동캡처 이미지를 사진대지에서 제거할까요?\n(측정 기록·측정값은 그대로 유지됩니다)")))
        return;
    const std::shared_ptr<HeatRoundRow> row = rows_.at(index);
    const auto clear = [this, row] {
        row->captureUrl.reset();
        rebuildCaptures();
    };
    if (row->id.isEmpty()) {
        clear();
        return;
    }
    runAsync(
        this,
        [id = row->id] {
            HeatIndexService::updateMeasurement(id, {{QStringLiteral("capture_url"), QJsonValue()}});
            return true;
        },
        [clear](bool) { clear(); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void HeatIndexEditor::deleteSelfCapture(int index)
{
    if (index < 0 || index >= selfChecks_.size())
        return;
    if (!ConfirmDialog::ask(
            this, QStringLiteral("캡처 삭제"),
            QStringLiteral(
                "이 자가점검표 캡처를 사진대지에서 제거할까요?\n(점검표 응답·취약도 등 기록은 그대로 유지됩니다)")))
        return;
    const std::optional<QString> id = selfChecks_.at(index).id;
    const auto drop = [this, id, index] {
        if (index < selfChecks_.size() && selfChecks_.at(index).id == id)
            selfChecks_.removeAt(index);
        rebuildSelfChecks();
    };
    if (!id) {
        drop();
        return;
    }
    runAsync(
        this,
        [id = *id] {
            ChecklistService::clearCapture(id);
            return true;
        },
        [drop](bool) { drop(); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

// ---- screen ----

namespace {
struct ScopedSites {
    QList<Site> sites;
    std::optional<QString> profileSite;
};
} // namespace

HeatIndexWriteScreen::HeatIndexWriteScreen(std::optional<QString> routeSite, std::optional<QDate> routeDate,
                                           std::optional<QString> routeLog, QWidget* parent)
    : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(AppColors::primary, 32);
    layout_->addWidget(spinner, 1, Qt::AlignCenter);
    const bool isNew = !routeSite && !routeDate;
    struct Opening {
        ScopedSites scoped;
        std::optional<HeatDay> day; // the route's day, read with the sites
    };
    runAsync(
        this,
        [routeSite, routeDate, routeLog] {
            Opening opening;
            ScopedSites& scoped = opening.scoped;
            if (const std::optional<Profile> profile = AuthService::currentProfile())
                scoped.profileSite = profile->siteId;
            const auto readSites = [&] {
                try {
                    scoped.sites = SiteService::getScoped();
                } catch (...) {
                    qDebug().noquote() << QStringLiteral("체감온도 현장 조회 실패: ")
                                              + errorText(std::current_exception());
                }
            };
            if (!routeSite || routeSite->isEmpty()) {
                readSites();
                return opening;
            }
            // A day named by the route is read with the sites: one round trip.
            std::vector<std::function<void()>> reads{readSites};
            reads.push_back([&] {
                try {
                    opening.day =
                        HeatIndexEditor::readDay(*routeSite, routeDate.value_or(Clock::instance().today()), routeLog);
                } catch (...) {
                    // The editor reads it again and says why it cannot.
                }
            });
            runTogether(reads);
            return opening;
        },
        [this, spinner, routeSite, routeDate, isNew](Opening opening) {
            spinner->deleteLater();
            const ScopedSites& scoped = opening.scoped;
            const auto find = [&](const std::optional<QString>& id) -> std::optional<Site> {
                for (const Site& s : scoped.sites)
                    if (id && s.id == *id)
                        return s;
                return std::nullopt;
            };
            std::optional<Site> chosen;
            if (isNew)
                chosen = find(scoped.profileSite) ? find(scoped.profileSite)
                         : scoped.sites.isEmpty() ? std::nullopt
                                                  : std::optional<Site>(scoped.sites.first());
            else
                chosen = find(routeSite ? routeSite : scoped.profileSite);
            const QDate date = routeDate.value_or(Clock::instance().today());
            if (chosen && opening.day && routeSite && chosen->id == *routeSite)
                showEditor(*chosen, date, std::move(*opening.day));
            else
                showEditor(chosen.value_or(Site{}), date, !isNew);
        },
        [](std::exception_ptr) {});
}

void HeatIndexWriteScreen::showEditor(const Site& site, QDate date, std::variant<bool, HeatDay> day)
{
    // Copied before the old one goes: `site` may be the old one.
    site_ = std::make_shared<const Site>(site);
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    auto onClose = [this] {
        DesktopRouter* router = DesktopRouter::of(this);
        const bool saved = editor_ && editor_->wasSaved();
        if (router)
            router->go(saved ? QStringLiteral("/desktop/heatindex/list") : FormPageShell::formsAddress);
    };
    auto onDatePicked = [this](QDate picked) { showEditor(*site_, picked, true); };
    if (HeatDay* opened = std::get_if<HeatDay>(&day))
        editor_ = new HeatIndexEditor(*site_, date, std::move(*opened), onClose, onDatePicked);
    else
        editor_ = new HeatIndexEditor(*site_, date, std::get<bool>(day), onClose, onDatePicked);
    layout_->addWidget(editor_, 1);
}

} // namespace veltaro

#include "moc_heat_index_write_screen.cpp"
