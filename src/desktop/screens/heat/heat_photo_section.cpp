// The heat-index editor's photo section: the rounds' captures, the workers' self-checks and
// the free photos.
#include "desktop/screens/heat/heat_index_write_screen.h"

#include "desktop/screens/heat/heat_editor_parts.h"
#include "desktop/screens/heat/heat_screen_kit.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/unreadable_rows_box.h"
#include "platform/async/async.h"
#include "services/heat/checklist_service.h"
#include "services/heat/heat_index_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {

const QSize kTileImage{300, 225}; // 4:3

// An image tile: the picture fitted in a 4:3 frame, a round close button at its corner and a
// caption of at most two lines.
QWidget* imageTile(const QString& url, const QString& caption, std::function<void()> onClose)
{
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The picture and the button share cell 0,0, so the button overlays the picture's top right
    // corner. It is added second, which keeps it stacked above the picture and clickable.
    auto* frame = new QGridLayout;
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new UrlImage(url, kTileImage, UrlImage::Fit::contain), 0, 0);
    QToolButton* close =
        rowRemoveButton(kitIcon(KitIcon::close, Qt::white, 14), QStringLiteral("캡처 삭제"), std::move(onClose));
    setRole(close, "heatTileClose");
    close->setFixedSize(22, 22);
    frame->addWidget(close, 0, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(frame);
    QLabel* text = heatWrappedLabel(caption, "heatTileCaption");
    text->setFixedWidth(kTileImage.width());
    // Room for two lines of the label's font plus 4 pixels; a longer caption is cut off there
    // instead of stretching the tile.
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
    // Index i goes to line i / 2 and column i % 2, so tile 3 lands on the second line, right side.
    // The stretch on the empty column 2 takes the spare width and keeps the tiles together at the
    // left.
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles.at(i), i / 2, i % 2, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
}

// Stands in for the image tile when a self-check has no capture. It has the width of a tile
// picture, so both kinds line up in the same grid.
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
    // The two-argument arg() fills both places in one pass, so a "%2" inside a worker's name stays
    // plain text. A blank name or level shows as "-".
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

} // namespace

// Needs roundCard() to have run: the rebuildRounds() call below writes to roundRows_ and
// noRounds_, which are created there. heatCard() hands back each card's body layout through its
// last argument, and the rebuild methods fill those bodies later.
QWidget* HeatIndexEditor::photoSection()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("■ 사진대지"), "heatSection"));
    captureCard_ =
        heatCard(QStringLiteral("자동캡처"), QStringLiteral("(계산기에서 저장 시 자동 첨부 · 읽기전용)"), captureBody_);
    selfCard_ = heatCard(QStringLiteral("자가점검표"), QStringLiteral("(근로자 어플 온열질환 자가점검표 · 읽기전용)"),
                         selfBody_);
    column->addWidget(captureCard_);
    column->addWidget(selfCard_);
    column->addWidget(
        heatCard(QStringLiteral("자유사진"), QStringLiteral("(끌어다 놓거나 [+ 사진]으로 추가)"), freeBody_));
    freeBody_->addWidget(heatWrappedLabel(QStringLiteral("먼저 저장하면 자유사진을 추가할 수 있습니다."), "heatEmpty"));
    // Also fills the capture card, since rebuildRounds() ends with rebuildCaptures(); that is why
    // the card bodies must exist by this point.
    rebuildRounds();
    rebuildSelfChecks();
    return section;
}

// Redraws the capture card from rows_. captureBody_ is null until photoSection() has built the
// card, and a call before that does nothing.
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
        // Numbered by position in the round table, not by count of tiles: if only rounds 1 and 3
        // have captures, the captions read 1 and 3.
        QString caption = QStringLiteral("회차 %1").arg(i + 1);
        if (const QString place = row.location.value_or(QString()).trimmed(); !place.isEmpty())
            caption += QStringLiteral(" · ") + place;
        // The button remembers a position, which stays right only because addManualRow() and
        // removeRow() both redraw these tiles. Code that reorders or shortens rows_ must do the
        // same.
        tiles << imageTile(*row.captureUrl, caption, [this, i] { deleteRoundCapture(i); });
    }
    if (tiles.isEmpty())
        captureBody_->addWidget(heatWrappedLabel(QStringLiteral("계산기에서 저장된 캡처 없음"), "heatEmpty"));
    else
        placeTiles(captureBody_, tiles);
}

// Redraws the self-check card: the box of unreadable rows first, then one tile per record, as a
// picture or a text card. The "none written" text appears only when both lists are empty, so
// unreadable rows alone do not read as an empty day.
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
        // Holds the record's position, so each change to selfChecks_ has to be followed by this
        // rebuild.
        tiles << imageTile(*record.captureUrl, label.isEmpty() ? QStringLiteral("자가점검표") : label,
                           [this, i] { deleteSelfCapture(i); });
    }
    if (QWidget* marked = unreadableRowsBox(unreadableSelfChecks_, QStringLiteral("자가점검표 삭제"),
                                            [this](const QString& id) { removeUnreadableSelfCheck(id); }))
        selfBody_->addWidget(marked);
    if (tiles.isEmpty() && unreadableSelfChecks_.isEmpty())
        selfBody_->addWidget(heatWrappedLabel(QStringLiteral("작성된 자가점검표 없음"), "heatEmpty"));
    else if (!tiles.isEmpty())
        placeTiles(selfBody_, tiles);
}

// Removes the whole self-check, unlike deleteSelfCapture(), which clears just its capture. The row
// leaves the list only after the service call succeeds; a failure shows a toast and keeps it
// marked.
void HeatIndexEditor::removeUnreadableSelfCheck(const QString& id)
{
    runAsync(
        this, [id] { ChecklistService::remove(id); },
        [this, id] {
            // Matched by id, not position, because the list may have changed while the request
            // ran.
            unreadableSelfChecks_.removeIf([&](const UnreadableRow& row) { return row.id == id; });
            rebuildSelfChecks();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

// Drops the picture of one round and keeps the round with its figures. For a stored round the
// service is updated first and the tile goes on success; on failure the tile stays.
void HeatIndexEditor::deleteRoundCapture(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    if (!ConfirmDialog::ask(
            this, QStringLiteral("캡처 삭제"),
            QStringLiteral("이 자동캡처 이미지를 사진대지에서 제거할까요?\n(측정 기록·측정값은 그대로 유지됩니다)")))
        return;
    // The shared pointer keeps this round alive and identified during the request, even if
    // removeRow() shifts positions or takes the round out meanwhile.
    const std::shared_ptr<HeatRoundRow> row = rows_.at(index);
    const auto clear = [this, row] {
        row->captureUrl.reset();
        rebuildCaptures();
    };
    // A round added by hand has no stored row to update, so clearing it in memory is enough.
    if (row->id.isEmpty()) {
        clear();
        return;
    }
    runAsync(
        this,
        [id = row->id] {
            // A default QJsonValue is JSON null, so the field is emptied; the other fields of the
            // measurement are not part of the update.
            HeatIndexService::updateMeasurement(id, {{QStringLiteral("capture_url"), QJsonValue()}});
            return true;
        },
        [clear](bool) { clear(); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

// Clears the stored capture of one self-check, then takes its entry out of the editor's list. The
// entry goes only after the service call succeeds.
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
        // The list may have changed during the request, so the entry is removed only if the same
        // id is still at that position. Without the test, a neighbour that moved into the place
        // would disappear instead.
        if (index < selfChecks_.size() && selfChecks_.at(index).id == id)
            selfChecks_.removeAt(index);
        rebuildSelfChecks();
    };
    // Without an id there is no stored record to address, so only the list changes.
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

} // namespace veltaro
