// The picture section controls of the work-plan editor: the image box, the picture grid, the
// route and capacity slots and the photo sheet. Files are uploaded into the plan's folder at
// once; the plan keeps only their address and path.
#include "desktop/screens/workplan/work_plan_write.h"

#include "desktop/screens/workplan/site_route_picker_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/http/image_fetch.h"
#include "platform/image/scaled_image.h"
#include "platform/system/system_services.h"
#include "services/routes/site_route_service.h"
#include "services/workplan/work_plan_service.h"
#include "theme/app_colors.h"
#include "theme/app_style_sheet.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Builds the widgets for picture sections and carries a chosen file from the disk into the plan's
// model. An upload first makes sure the plan has an id, then asks for the file, sends the bytes in
// the background and places the returned address and path in the model. The form is then rebuilt
// from the model and the sections are written, in that order, because both steps read what was
// just placed. Click handlers keep a section key or a member pointer and look the section up again
// when they run, so the model stays the one shared state.
const QStringList kImageExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};

// A stored picture fetched in the background and drawn fitted (or covering the area), with
// a grey text while there is none.
class StoredPicture : public QWidget {
public:
    // Starts the fetch at once when there is an address; without one, image_ stays null and the
    // empty text is drawn. The background step works on its own copy of the address and touches no
    // member; image_ is set in the result handler. The error handler does nothing, so a failed
    // fetch looks the same as a missing picture.
    StoredPicture(const std::optional<QString>& url, const QString& emptyText, bool cover, int margin = 0)
        : emptyText_(emptyText), cover_(cover), margin_(margin)
    {
        if (!url || url->isEmpty())
            return;
        runAsync(
            this,
            [url = *url] {
                const std::optional<QByteArray> bytes = fetchImage(url);
                return bytes ? decodeToFit(*bytes, QSize(1200, 900)) : QImage();
            },
            [this](QImage image) {
                image_ = std::move(image);
                update();
            },
            [](std::exception_ptr) {});
    }
    bool showsImage() const { return !image_.isNull(); }

protected:
    // Scales the picture with its ratio kept and centres it on the area inside the margin. For a
    // 1200x900 picture in a 400x200 area, fitting gives about 267x200 with free strips left and
    // right, while covering gives 400x300.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRectF area = QRectF(rect()).adjusted(margin_, margin_, -margin_, -margin_);
        if (image_.isNull()) {
            p.setPen(AppColors::libraryMuted);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Covering can make the target larger than the widget: 400x300 centred on a height of 200
        // begins 50 pixels above the top. The clip cuts that overhang at the widget's edge.
        p.setClipRect(rect());
        const QSizeF size =
            QSizeF(image_.size()).scaled(area.size(), cover_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), image_);
    }

private:
    QString emptyText_;
    bool cover_;
    int margin_;
    QImage image_;
};

// A tile of the picture grid keeps 4:3 and holds its remove button in the top right corner.
class RatioTile : public QFrame {
public:
    // Makes the tile the parent of the button, so the button is destroyed with it. The button
    // stays outside the tile's layout and gets its place in resizeEvent, which leaves the layout
    // free to fill the whole tile with the picture.
    void setCorner(QWidget* corner)
    {
        corner_ = corner;
        corner->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Integer arithmetic rounds down: a width of 160 gives 120, a width of 250 gives 187. The size
    // hint has the same 4:3 ratio.
    int heightForWidth(int width) const override { return width * 3 / 4; }
    QSize sizeHint() const override { return {160, 120}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (corner_) {
            // Keeps a gap of 4 pixels to the top and right edges: a tile 200 wide with a button 24
            // wide puts it at x = 172. Raising it keeps it above the picture that fills the tile,
            // where it would otherwise be hidden and could not be clicked.
            corner_->move(width() - corner_->width() - 4, 4);
            corner_->raise();
        }
    }

private:
    QWidget* corner_ = nullptr;
};

// Looks at the end of the address without regard to case, so "A.PDF" counts as well. A missing
// address is not a PDF.
bool isPdfAddress(const std::optional<QString>& url) { return url && url->toLower().endsWith(QStringLiteral(".pdf")); }

QPushButton* slotButton(const QString& text, const QIcon& icon, const char* role, const QString& name)
{
    auto* button = new QPushButton(icon, text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, role);
    return button;
}
} // namespace

// Returns null when the section has no action for its title band, so the caller has to check the
// result. The equipment button depends on the key as well as on the block, since other input
// tables share that block. A route section gets its button only when it names no fields, the same
// condition under which routeCapacity() fills its first slot from the site routes.
QWidget* WorkPlanWrite::bandAction(const WpSection& section)
{
    const QString key = section.key;
    const auto gold = [this](const QString& text, const QString& name, std::function<void()> run) {
        auto* button = new QPushButton(text);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        setRole(button, "wpGoldMini");
        connect(button, &QPushButton::clicked, this, std::move(run));
        return button;
    };
    if (section.block == WpBlock::inputTable && key == QStringLiteral("equip"))
        return gold(QStringLiteral("우리현장 장비제원"), QStringLiteral("equipButton"),
                    [this, key] { openEquipPicker(key); });
    if (section.block == WpBlock::multiImage)
        return gold(QStringLiteral("사진 추가"), QStringLiteral("addPictures_") + key,
                    [this, key] { addPictures(key); });
    if (section.block == WpBlock::routeCapacity && section.fields.isEmpty())
        return gold(QStringLiteral("＋ 현장경로에서 불러오기"), QStringLiteral("routePickButton"),
                    [this, key] { pickFromSiteRoutes(key); });
    return nullptr;
}

// Runs next with the plan's id, saving the plan first when it has none, because an upload needs an
// id to be stored under. With an id at hand next runs before this call returns; otherwise it runs
// from the callback of the save. If the save yields no id, next is dropped and no file dialog
// opens.
void WorkPlanWrite::withPlanId(std::function<void(QString)> next)
{
    if (const std::optional<QString> id = docId()) {
        next(*id);
        return;
    }
    savePlan(QStringLiteral("저장 완료"), false, [next = std::move(next)](std::optional<QString> id) {
        if (id)
            next(*id);
    });
}

void WorkPlanWrite::writeSectionsThen(const QString& okMsg)
{
    // The values are taken from the model here and copied into the save step. The caller must
    // therefore have changed the model already; an edit made after this line is not part of this
    // write.
    const QJsonObject values = sectionsValues();
    save(
        [values](DocumentId& id) {
            if (const std::optional<QString> planId = id.value())
                WorkPlanService::update(*planId, values);
        },
        [this, okMsg] { Toast::show(this, okMsg); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("업로드"), error); });
}

// The common path for slots that hold one file. The place callback decides where the stored
// reference goes, so this method knows nothing of the section's layout. Cancelling the dialog, a
// file that cannot be opened and an empty file all end quietly with the model unchanged.
void WorkPlanWrite::uploadOne(const QString& uploadKey, const QStringList& extensions,
                              std::function<void(const WpImageRef&)> place)
{
    withPlanId([this, uploadKey, extensions, place = std::move(place)](const QString& planId) {
        const QString path = SystemServices::instance().openFile(this, QStringLiteral("파일 선택"), extensions);
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        // The whole file is read before the background step starts, so that step needs neither the
        // QFile, which is closed when this function ends, nor the file on disk.
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            return;
        runAsync(
            this,
            [planId, uploadKey, name = QFileInfo(path).fileName(), bytes] {
                return WorkPlanService::uploadSectionFile(planId, uploadKey, name, bytes);
            },
            [this, place](WorkPlanService::StoredFile stored) {
                // The reference must be in the model before the next two calls: rebuild() draws
                // from the model and writeSectionsThen() copies its values. Placed later, the new
                // picture would be missing from both the form and the saved plan.
                place({stored.url, stored.path});
                rebuild();
                writeSectionsThen(QStringLiteral("이미지 등록됨"));
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("업로드"), error); });
    });
}

// Shows one attachment in three forms: a hint when there is none, a line of text for a PDF, which
// is not drawn, and otherwise the picture itself. The button below stays in all three cases, and a
// new upload replaces the reference held before.
QWidget* WorkPlanWrite::imageBox(const WpSection& section)
{
    const QString key = section.key;
    const WpImageRef& image = plan_.model.section(key).image;
    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("imageBox_") + key);
    area->setFixedHeight(200);
    setRole(area, "wpCell");
    auto* inside = new QVBoxLayout(area);
    inside->setContentsMargins(1, 1, 1, 1);
    if (image.isEmpty() || isPdfAddress(image.url)) {
        QLabel* text = styledLabel(image.isEmpty() ? QStringLiteral("이미지/PDF 첨부") : QStringLiteral("PDF 첨부됨"),
                                   image.isEmpty() ? "wpHint" : "wpPdfAttached");
        text->setObjectName(QStringLiteral("imageBoxText"));
        text->setAlignment(Qt::AlignCenter);
        inside->addWidget(text);
    } else {
        inside->addWidget(new StoredPicture(image.url, QString(), false));
    }
    QPushButton* pick =
        slotButton(QStringLiteral("파일 선택 (이미지/PDF)"), kitIcon(KitIcon::upload, AppColors::documentAccent, 16),
                   "wpOutlined", QStringLiteral("pickFile_") + key);
    connect(pick, &QPushButton::clicked, this, [this, key] {
        // PDF is added to the allowed extensions for this box alone; the grid and the route and
        // capacity slots pass the plain picture list.
        uploadOne(key, kImageExtensions + QStringList{QStringLiteral("pdf")},
                  [this, key](const WpImageRef& stored) { plan_.model.section(key).image = stored; });
    });
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    lines->addWidget(area);
    lines->addWidget(pick, 0, Qt::AlignLeft);
    return box;
}

// Lays the pictures out three to a row, or shows a single hint line when the list is empty. Both
// forms carry the same object name, so the section can be found by it in either state.
QWidget* WorkPlanWrite::pictureGrid(const WpSection& section)
{
    const QString key = section.key;
    const QList<WpImageRef>& images = plan_.model.section(key).images;
    if (images.isEmpty()) {
        auto* empty = new QFrame;
        empty->setObjectName(QStringLiteral("pictures_") + key);
        setRole(empty, "wpCell");
        auto* line = new QHBoxLayout(empty);
        line->setContentsMargins(12, 18, 12, 18);
        QLabel* text =
            styledLabel(QStringLiteral("제원표 사진을 여러 장 등록할 수 있습니다. [사진 추가]를 누르세요."), "wpHint");
        text->setAlignment(Qt::AlignCenter);
        line->addWidget(text, 1);
        return empty;
    }
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("pictures_") + key);
    auto* tiles = new QGridLayout(grid);
    tiles->setContentsMargins(0, 4, 0, 4);
    tiles->setSpacing(8);
    for (int i = 0; i < images.size(); ++i) {
        auto* tile = new RatioTile;
        setRole(tile, "wpCell");
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        tile->setSizePolicy(policy);
        auto* fill = new QVBoxLayout(tile);
        fill->setContentsMargins(1, 1, 1, 1);
        fill->addWidget(new StoredPicture(images[i].url, QStringLiteral("사진"), true));
        // The handler keeps the tile's position, which is right only for the list as drawn here.
        // removePicture() rebuilds the grid after a removal so that the tiles get new positions.
        QToolButton* remove = rowRemoveButton(kitIcon(KitIcon::close, Qt::white, 14), QStringLiteral("삭제"),
                                              [this, key, i] { removePicture(key, i); });
        remove->setObjectName(QStringLiteral("removePicture_%1").arg(i));
        remove->setFixedSize(24, 24);
        setRole(remove, "wpTileRemove");
        tile->setCorner(remove);
        // Fills the rows from left to right: picture 4 lands in row 1, column 1.
        tiles->addWidget(tile, i / 3, i % 3);
    }
    // All three columns get the same stretch even when some are empty, so a single picture takes a
    // third of the width and not the whole row.
    for (int c = 0; c < 3; ++c)
        tiles->setColumnStretch(c, 1);
    return grid;
}

// Reads and uploads the chosen files one after another in a single background job. The model is
// touched only after the loop has finished, so an upload that throws leaves the list of pictures
// as it was.
void WorkPlanWrite::addPictures(const QString& key)
{
    withPlanId([this, key](const QString& planId) {
        const QStringList paths =
            SystemServices::instance().openFiles(this, QStringLiteral("사진 선택"), kImageExtensions);
        if (paths.isEmpty())
            return;
        runAsync(
            this,
            [planId, key, paths] {
                QList<WpImageRef> added;
                for (const QString& path : paths) {
                    QFile file(path);
                    // A file that cannot be opened gives empty bytes, so it is skipped by the same
                    // check as an empty file and the loop goes on with the next one.
                    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                    if (bytes.isEmpty())
                        continue;
                    const WorkPlanService::StoredFile stored =
                        WorkPlanService::uploadSectionFile(planId, key, QFileInfo(path).fileName(), bytes);
                    added.append({stored.url, stored.path});
                }
                return added;
            },
            [this, key, count = paths.size()](QList<WpImageRef> added) {
                plan_.model.section(key).images.append(added);
                rebuild();
                writeSectionsThen(QStringLiteral("사진 %1장 등록됨").arg(count));
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("업로드"), error); });
    });
}

// Ignores a position outside the list, since the number comes from a tile that may have been drawn
// for an earlier list. Removing picture 1 of four moves pictures 2 and 3 down to 1 and 2, so the
// rebuild has to follow before another tile is clicked.
void WorkPlanWrite::removePicture(const QString& key, int position)
{
    QList<WpImageRef>& images = plan_.model.section(key).images;
    if (position < 0 || position >= images.size())
        return;
    images.removeAt(position);
    rebuild();
    autosaveSections();
}

// Draws two equal columns, one bound to the section's route and one to its capacity. The section's
// fields serve as titles: with none, the fixed titles are used and the first slot picks from the
// site routes; with one, it names the first slot and the second keeps its fixed title; with two,
// both are named.
QWidget* WorkPlanWrite::routeCapacity(const WpSection& section)
{
    const QString key = section.key;
    const bool picker = section.fields.isEmpty();
    const QString firstTitle = picker ? QStringLiteral("현장 경로") : section.fields.value(0);
    const QString secondTitle = section.fields.size() > 1 ? section.fields.value(1) : QStringLiteral("장비능력표");
    // Builds one column for the WpImageRef that the member pointer selects, so both slots share
    // the same code. It captures by reference and is called only within this method.
    const auto slotColumn = [&](const QString& title, WpImageRef WpSectionData::*member, const QString& slot,
                                bool routeSlot) {
        const WpImageRef& image = plan_.model.section(key).*member;
        auto* col = new QWidget;
        col->setObjectName(QStringLiteral("slot_%1_%2").arg(key, slot));
        auto* lines = new QVBoxLayout(col);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        QLabel* head = styledLabel(title, "wpHeadLabel");
        head->setAlignment(Qt::AlignCenter);
        head->setMinimumHeight(28);
        lines->addWidget(head);
        auto* area = new QFrame;
        area->setFixedHeight(240);
        setRole(area, "wpCell");
        auto* inside = new QVBoxLayout(area);
        inside->setContentsMargins(1, 1, 1, 1);
        const QString emptyText =
            routeSlot ? QStringLiteral("현장경로에서 불러오세요") : QStringLiteral("이미지를 업로드하세요");
        if (image.isEmpty()) {
            QLabel* text = styledLabel(emptyText, "wpHint");
            text->setObjectName(QStringLiteral("slotEmpty"));
            text->setAlignment(Qt::AlignCenter);
            inside->addWidget(text);
        } else {
            inside->addWidget(new StoredPicture(image.url, QString(), false, 4));
        }
        lines->addWidget(area);
        auto* bar = new QFrame;
        setRole(bar, "wpCell");
        auto* buttons = new QHBoxLayout(bar);
        buttons->setContentsMargins(6, 4, 6, 4);
        buttons->addStretch(1);
        const QString fillText = !image.isEmpty() ? QStringLiteral("변경")
                                 : routeSlot      ? QStringLiteral("불러오기")
                                                  : QStringLiteral("업로드");
        const QIcon fillIcon = !image.isEmpty() ? kitIcon(KitIcon::edit, AppColors::documentAccent, 14)
                               : routeSlot      ? kitIcon(KitIcon::download, AppColors::documentAccent, 14)
                                                : kitIcon(KitIcon::upload, AppColors::documentAccent, 14);
        QPushButton* fill = slotButton(fillText, fillIcon, "wpSlotButton", QStringLiteral("fill"));
        // These captures are copies because the click comes after routeCapacity() has returned.
        // The upload key joins section and slot, so a section "x" sends its capacity picture under
        // "x_capacity", apart from its route picture.
        connect(fill, &QPushButton::clicked, this, [this, key, member, slot, routeSlot] {
            if (routeSlot)
                pickFromSiteRoutes(key);
            else
                uploadOne(key + QLatin1Char('_') + slot, kImageExtensions,
                          [this, key, member](const WpImageRef& stored) { plan_.model.section(key).*member = stored; });
        });
        buttons->addWidget(fill);
        if (!image.isEmpty()) {
            QPushButton* remove = slotButton(QStringLiteral("제거"), kitIcon(KitIcon::bin, AppColors::error, 14),
                                             "wpSlotRemove", QStringLiteral("remove"));
            connect(remove, &QPushButton::clicked, this, [this, key, member] {
                // An empty reference is what marks a slot as unfilled, so the rebuild brings back
                // the hint and leaves out the remove button.
                plan_.model.section(key).*member = WpImageRef{};
                rebuild();
                autosaveSections();
            });
            buttons->addWidget(remove);
        }
        lines->addWidget(bar);
        return col;
    };
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(slotColumn(firstTitle, &WpSectionData::route, QStringLiteral("route"), picker), 1);
    row->addWidget(slotColumn(secondTitle, &WpSectionData::capacity, QStringLiteral("capacity"), false), 1);
    return box;
}

// Loads the site's routes in the background and opens the dialog when they arrive. Both the band
// button and the route slot lead here. Nothing is uploaded: the section takes over the address and
// path of the result picture that the chosen route already has.
void WorkPlanWrite::pickFromSiteRoutes(const QString& key)
{
    runAsync(
        this, [siteId = site().id] { return SiteRouteService::listBySite(siteId); },
        [this, key](QList<SiteRoute> routes) {
            SiteRoutePickerDialog dialog(routes, window());
            styleLikePage(&dialog, this);
            // Cancelling, or accepting without a choice, keeps the current route picture.
            if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
                return;
            const SiteRoute route = *dialog.chosen();
            plan_.model.section(key).route = {route.resultImageUrl, route.resultImagePath};
            rebuild();
            autosaveSections();
        },
        [this](std::exception_ptr error) {
            Toast::show(this, QStringLiteral("현장경로 목록을 불러오지 못했습니다: ") + errorText(error));
        });
}

} // namespace veltaro
