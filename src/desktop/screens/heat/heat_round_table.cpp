// The heat-index editor's round table: one row per round, its inputs and its figures.
#include "desktop/screens/heat/heat_index_write_screen.h"

#include "desktop/screens/heat/heat_editor_parts.h"
#include "desktop/screens/heat/heat_level_style.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "services/heat/heat_index_pdf.h"
#include "services/heat/heat_index_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/retire_widget.h"
#include "widgets/url_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {

// Used for the signature picture and for the blank that replaces it, so a round without a
// signature keeps the same cell height.
constexpr int kSignatureHeight = 44;

std::optional<double> lenientNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The round table's columns: header and share of the width (in hundredths).
struct Column {
    const char* header;
    int stretch;
};
// The shares add up to 100. roundRow() picks its stretch from here by cell position, so a column
// added, removed or moved must change in both places.
const Column kColumns[] = {{"회차", 5}, {"측정시각", 11}, {"측정장소", 19},  {"온도", 7},  {"습도", 7},
                           {"체감", 9}, {"단계", 8},      {"조치·비고", 15}, {"확인", 14}, {"", 5}};

// The text is set before the caller connects textChanged, so filling a cell does not count as an
// edit.
QLineEdit* cellInput(const QString& text, const QString& hint)
{
    QLineEdit* input = textField(hint);
    limitTypedText(input, TextBounds::formText);
    setRole(input, "heatCellInput");
    input->setAlignment(Qt::AlignCenter);
    input->setText(text);
    return input;
}

QLineEdit* numberInput(const QString& text, const QString& hint)
{
    QLineEdit* input = cellInput(text, hint);
    // Lets through digits and points only, so a minus sign cannot be typed. Text with several
    // points still passes here and is turned into "no value" by lenientNumber().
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
    // Both readings are kept even when no result follows: "33" with "120" stores humidity 120 but
    // clears the apparent temperature and level. Humidity of exactly 0 or 100 still counts.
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

// A round added by hand takes its location from the typed place, a stored one from the value it
// was loaded with. A stored round's readings, apparent temperature and level go back just as they
// were loaded.
HeatIndexMeasurement HeatRoundRow::toMeasurement() const
{
    HeatIndexMeasurement m;
    m.id = id;
    m.measuredAt = heatTextOrNone(time);
    m.location = manual ? heatTextOrNone(place) : location;
    m.temperature = temperature;
    m.humidity = humidity;
    m.feelsLike = feelsLike;
    m.level = level;
    m.action = heatTextOrNone(action);
    m.signatureUrl = signatureUrl;
    m.captureUrl = captureUrl;
    return m;
}

// Builds the empty frame of the table; rebuildRounds() fills roundRows_ and shows or hides the "no
// rounds" text. It must run before photoSection(), which triggers the first fill.
QWidget* HeatIndexEditor::roundCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = heatCard(QStringLiteral("측정 기록"),
                             QStringLiteral("(계산기에서 저장된 회차 자동 로드 · 측정시각·조치는 수정 가능)"), body);
    roundTable_ = new QWidget;
    auto* table = new QVBoxLayout(roundTable_);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("heatTableHeader"));
    auto* headerRow = new QHBoxLayout(header);
    // The side margins and spacing equal those in roundRow(); with the same stretches, the headers
    // stay above their cells.
    headerRow->setContentsMargins(4, 6, 4, 6);
    headerRow->setSpacing(4);
    for (const Column& c : kColumns)
        headerRow->addWidget(heatLabel(QString::fromUtf8(c.header), "heatHeader"), c.stretch);
    table->addWidget(header);
    roundRows_ = new QVBoxLayout;
    roundRows_->setSpacing(0);
    table->addLayout(roundRows_);
    body->addWidget(roundTable_);
    noRounds_ = heatWrappedLabel(noRoundsText, "heatEmpty");
    body->addWidget(noRounds_);
    addRowButton_ =
        new QPushButton(kitIcon(KitIcon::add, AppColors::documentAccent, 16), QStringLiteral("회차 직접추가"));
    addRowButton_->setFlat(true);
    addRowButton_->setCursor(Qt::PointingHandCursor);
    connect(addRowButton_, &QPushButton::clicked, this, &HeatIndexEditor::addManualRow);
    body->addWidget(addRowButton_, 0, Qt::AlignLeft);
    return frame;
}

// Replaces all row widgets, which renumbers the rounds: after round 2 is removed, the former 3
// shows as 2. Typed text survives because the inputs write each change into their HeatRoundRow. It
// can run from a click on a remove button inside the very rows it replaces.
void HeatIndexEditor::rebuildRounds()
{
    retireLayoutItems(roundRows_);
    for (int i = 0; i < rows_.size(); ++i)
        roundRows_->addWidget(roundRow(i, rows_.at(i)));
    noRounds_->setVisible(rows_.isEmpty());
    rebuildCaptures();
}

// Builds one line of the table, with inputs that write straight into the shared row. Place,
// temperature and humidity are inputs for a round added by hand and labels for a stored one.
QWidget* HeatIndexEditor::roundRow(int index, const std::shared_ptr<HeatRoundRow>& row)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("heatTableRow"));
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(4, 4, 4, 4);
    line->setSpacing(4);
    const auto figure = [](const std::optional<double>& v, int decimals) { return HeatIndexPdf::fixed(v, decimals); };
    QLabel* feels = heatLabel(figure(row->feelsLike, 1), "heatCell");
    QLabel* level = heatLabel(QString(), "heatLevel");
    level->setMinimumHeight(26);
    setHeatLevel(level, row->level);

    QLineEdit* time = cellInput(row->time, QStringLiteral("HH:mm"));
    // The handler holds its own shared pointer, so the row stays valid for as long as the input
    // exists, even once it has left rows_.
    connect(time, &QLineEdit::textChanged, this, [row](const QString& t) { row->time = t; });
    QLineEdit* action = cellInput(row->action, QStringLiteral("조치·비고"));
    connect(action, &QLineEdit::textChanged, this, [row](const QString& t) { row->action = t; });

    QList<QWidget*> cells{heatLabel(QString::number(index + 1), "heatCell"), time};
    if (row->manual) {
        QLineEdit* place = cellInput(row->place, QStringLiteral("측정장소"));
        connect(place, &QLineEdit::textChanged, this, [row](const QString& t) { row->place = t; });
        QLineEdit* temperature = numberInput(row->temperatureText, QStringLiteral("℃"));
        QLineEdit* humidity = numberInput(row->humidityText, QStringLiteral("%"));
        // Updates the two result labels in place. Going through rebuildRounds() here would replace
        // the input while the user is typing in it.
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
        cells << heatLabel(row->location.value_or(QString()), "heatCell", Qt::AlignLeft | Qt::AlignVCenter)
              << heatLabel(figure(row->temperature, 1), "heatCell") << heatLabel(figure(row->humidity, 0), "heatCell");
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
    // Both branches yield ten cells, two before, three inside and five after, matching kColumns.
    // Cell 8, the signature, is centred at its own size; the others fill their column.
    for (int i = 0; i < cells.size(); ++i)
        line->addWidget(cells.at(i), kColumns[i].stretch, i == 8 ? Qt::AlignCenter : Qt::Alignment());
    return frame;
}

void HeatIndexEditor::addManualRow()
{
    auto row = std::make_shared<HeatRoundRow>();
    // Set before the rebuild, because roundRow() decides by it whether to offer inputs. The id
    // stays empty, which marks the round as not stored.
    row->manual = true;
    rows_.append(row);
    rebuildRounds();
}

// Takes the round out of the editor's list and calls no service itself. The rebuild is needed to
// give the remaining remove and capture buttons their new positions.
void HeatIndexEditor::removeRow(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    rows_.removeAt(index);
    rebuildRounds();
}

} // namespace veltaro
