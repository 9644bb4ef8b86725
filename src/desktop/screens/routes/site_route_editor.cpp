/*
 * Edits one route drawing of a site: a tool panel, a canvas and an options panel share a
 * SiteRouteEditorState, and the panels call back through RoutePanelActions. Code here that sets
 * the state's fields follows with notify(). Files are read and uploaded in background work, and
 * the state is updated from the result. save() and download() both get the finished picture from
 * captureFinished(), which waits for the canvas's images up to a time limit. Until that picture is
 * there, pendingSave_ holds the drawing, so that the destructor can store it if the editor is
 * closed first.
 */
#include "desktop/screens/routes/site_route_editor.h"

#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/system_services.h"
#include "services/kit/revision_counter.h"
#include "services/routes/site_route_files.h"
#include "services/routes/site_route_service.h"
#include "theme/app_colors.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace veltaro {

namespace {
const QStringList imageExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};

// Throws when encoding fails: storeDrawing() turns that into a note beside a completed save,
// download() into its failure toast.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("PNG 변환 실패");
    return bytes;
}

// A file that cannot be opened throws with the bare file name in the message; an empty one gives
// empty bytes, which the callers test for themselves.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("파일을 열 수 없습니다: %1").arg(QFileInfo(path).fileName()).toStdString());
    return file.readAll();
}

// An absent value becomes JSON null, so its key still goes into the update instead of being left
// out.
QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

struct SaveOutcome {
    // Why no new finished image was stored; empty when one was.
    QString imageProblem;
};

// The save itself, off the UI thread; it completes whether or not the editor is still open.
SaveOutcome storeDrawing(const Site& site, const std::optional<SiteRoute>& route, const RouteLayout& layout,
                         const QString& name, const QImage& image)
{
    SaveOutcome outcome;
    std::optional<SiteRouteService::StoredImage> result;
    // The destructor passes a null image on purpose, to store the drawing without an upload.
    if (image.isNull()) {
        outcome.imageProblem = QStringLiteral("이미지 생성 실패");
    } else {
        // Caught here so that a failed picture does not stop the drawing itself from being stored
        // below.
        try {
            result = SiteRouteService::uploadImage(site.id, QStringLiteral("result"), QStringLiteral("route.png"),
                                                   pngBytes(image));
        } catch (...) {
            outcome.imageProblem = errorText(std::current_exception());
        }
    }
    // No route yet means a first save, which makes a row; otherwise the row with the route's id is
    // updated.
    if (!route) {
        SiteRoute created;
        created.siteId = site.id;
        created.name = name;
        created.baseImageUrl = layout.baseUrl;
        created.baseImagePath = layout.basePath;
        if (result) {
            created.resultImageUrl = result->url;
            created.resultImagePath = result->path;
        }
        created.layout = layout.toJson();
        SiteRouteService::create(created);
        return outcome;
    }
    QJsonObject values{{QStringLiteral("name"), name},
                       {QStringLiteral("base_image_url"), orNull(layout.baseUrl)},
                       {QStringLiteral("base_image_path"), orNull(layout.basePath)},
                       {QStringLiteral("layout"), layout.toJson()}};
    // Without a new picture the two result keys are left out, so the update does not touch the
    // previous finished image.
    if (result) {
        values.insert(QStringLiteral("result_image_url"), result->url);
        values.insert(QStringLiteral("result_image_path"), result->path);
    }
    SiteRouteService::update(route->id, values);
    return outcome;
}
} // namespace

SiteRouteEditor::SiteRouteEditor(const Site& site, const std::optional<SiteRoute>& route, std::function<void()> onClose,
                                 QWidget* parent)
    : QWidget(parent), site_(std::make_unique<const Site>(site)), route_(route), onClose_(std::move(onClose)),
      state_(new SiteRouteEditorState(this))
{
    setObjectName(QStringLiteral("page"));
    // Filled by position, so the order must follow the members of RoutePanelActions.
    const RoutePanelActions actions{
        [this] { pickBase(); },
        [this] { pickAndUploadIcons(); },
        [this](const QString& url) { addIconEl(url); },
        [this](const SiteRouteIcon& icon) { deleteSiteIcon(icon); },
        [this] { download(); },
        [this] { save(); },
    };
    canvas_ = new SiteRouteCanvas(state_);
    left_ = new RouteToolPanel(state_, actions);
    right_ = new RouteOptionsPanel(state_, actions);
    pressOnSaveKey(this, right_->saveButton());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    auto* line = new QFrame;
    line->setProperty("divider", true);
    column->addWidget(line);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(left_);
    row->addWidget(canvas_, 1);
    row->addWidget(right_);
    column->addLayout(row, 1);

    // Opening: the layout's base photo wins over the row's columns; elements by z.
    const SiteRoute opened = route.value_or(SiteRoute());
    nameField()->setText(opened.name);
    const RouteLayout layout = RouteLayout::read(opened.layout, opened.baseImageUrl, opened.baseImagePath);
    state_->baseUrl = layout.baseUrl;
    state_->basePath = layout.basePath;
    state_->elements = layout.elements;
    state_->crop = openingCrop(layout.crop);
    // One notify() after the four fields are set, so listeners see the opened drawing whole.
    state_->notify();
    connect(canvas_, &SiteRouteCanvas::imagesSettled, this, &SiteRouteEditor::flushCaptureWaiters);
    loadIcons();
}

SiteRouteEditor::~SiteRouteEditor()
{
    // Leaving while a save waited for its pictures: the drawing is stored all the same,
    // keeping its previous finished image.
    if (pendingSave_)
        runDetached([site = *site_, route = route_, save = *pendingSave_] {
            try {
                storeDrawing(site, route, save.first, save.second, QImage());
                stored().bump();
            } catch (...) {
                // No widget is left to show a toast, so the failure goes to the log.
                qWarning().noquote() << QStringLiteral("SiteRouteEditor.save 실패: ")
                                            + errorText(std::current_exception());
            }
        });
}

QLineEdit* SiteRouteEditor::nameField() const { return right_->nameField(); }

QWidget* SiteRouteEditor::header()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("routeHeader"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 10, 16, 10);
    row->setSpacing(8);
    back_ = iconButton(
        svgIcon(QStringLiteral("chevron_left"), Qt::white, 24), QStringLiteral("뒤로"), [this] { leave(); }, 24);
    back_->setObjectName(QStringLiteral("routeBack"));
    row->addWidget(back_);
    auto* title = new QLabel(QStringLiteral("작업계획서"));
    title->setObjectName(QStringLiteral("routeHeaderTitle"));
    row->addWidget(title);
    auto* path = new ElidedLabel(QStringLiteral("서류작성 · 작업계획서 · 현장경로 설정 · 경로제작"));
    path->setObjectName(QStringLiteral("routeHeaderPath"));
    row->addWidget(path, 1);
    return bar;
}

void SiteRouteEditor::toast(const QString& text) { Toast::show(this, text); }

// ---- Palette ----

namespace {
// The palette shows each stored icon once: the first read of the site's icons may come
// back after an upload started meanwhile has added some of them, or before it does.
void addMissingIcons(QList<SiteRouteIcon>& palette, const QList<SiteRouteIcon>& icons)
{
    for (const SiteRouteIcon& icon : icons)
        if (std::none_of(palette.cbegin(), palette.cend(),
                         [&](const SiteRouteIcon& shown) { return shown.id == icon.id; }))
            palette.append(icon);
}
} // namespace

void SiteRouteEditor::loadIcons()
{
    runAsync(
        this, [siteId = site_->id] { return SiteRouteIconService::listBySite(siteId); },
        [this](QList<SiteRouteIcon> icons) {
            // Read icons come first, then those an upload has put in the palette meanwhile: a read
            // of 1, 2 and a palette of 2, 3 gives 1, 2, 3.
            addMissingIcons(icons, state_->icons);
            state_->icons = icons;
            state_->notify();
        },
        [](std::exception_ptr) {}); // the palette stays empty
}

void SiteRouteEditor::pickAndUploadIcons()
{
    const QStringList paths =
        SystemServices::instance().openFiles(this, QStringLiteral("아이콘 업로드"), imageExtensions);
    if (paths.isEmpty())
        return;
    runAsync(
        this,
        [paths, siteId = site_->id] {
            QList<SiteRouteIcon> added;
            for (const QString& path : paths) {
                // A try per file: one that fails is logged and skipped, and the rest go on. Of 3
                // files with 1 unreadable, 2 are added and the toast says 2.
                try {
                    const QByteArray bytes = readFile(path);
                    if (bytes.isEmpty())
                        continue;
                    const QString name = QFileInfo(path).fileName();
                    const SiteRouteService::StoredImage stored =
                        SiteRouteService::uploadImage(siteId, QStringLiteral("icon"), name, bytes);
                    // An icon is put on the drawing by its url, so one without a url is not
                    // registered.
                    if (stored.url.isEmpty())
                        continue;
                    added.append(SiteRouteIconService::add(siteId, name, stored.url, stored.path));
                } catch (...) {
                    qWarning().noquote() << QStringLiteral("SiteRouteEditor.uploadIcon 실패: ")
                                                + errorText(std::current_exception());
                }
            }
            return added;
        },
        [this](QList<SiteRouteIcon> added) {
            addMissingIcons(state_->icons, added);
            state_->notify();
            toast(added.isEmpty() ? QStringLiteral("아이콘 업로드 실패")
                                  : QStringLiteral("아이콘 %1개 등록됨(현장 공용)").arg(added.size()));
        },
        [this](std::exception_ptr) { toast(QStringLiteral("아이콘 업로드 실패")); });
}

void SiteRouteEditor::addIconEl(const QString& url) { state_->appendIcon(url); }

void SiteRouteEditor::deleteSiteIcon(const SiteRouteIcon& icon)
{
    runAsync(
        this, [id = icon.id] { SiteRouteIconService::remove(id); },
        [this, id = icon.id] {
            // Taken off the palette once the service has removed it; icons already placed on the
            // drawing are not touched here.
            state_->icons.removeIf([&](const SiteRouteIcon& i) { return i.id == id; });
            state_->notify();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("아이콘 삭제"), error); });
}

// ---- Base photo ----

void SiteRouteEditor::pickBase()
{
    const QString path = SystemServices::instance().openFile(this, QStringLiteral("바탕사진 등록"), imageExtensions);
    if (path.isEmpty())
        return;
    runAsync(
        this,
        [path, siteId = site_->id]() -> std::optional<SiteRouteService::StoredImage> {
            const QByteArray bytes = readFile(path);
            // An empty file uploads nothing; the result part sees no value and leaves the present
            // photo.
            if (bytes.isEmpty())
                return std::nullopt;
            return SiteRouteService::uploadImage(siteId, QStringLiteral("base"), QFileInfo(path).fileName(), bytes);
        },
        [this](std::optional<SiteRouteService::StoredImage> stored) {
            if (!stored)
                return;
            // This changes the open drawing; the route's row gets the new photo when save() runs.
            state_->baseUrl = stored->url;
            state_->basePath = stored->path;
            state_->notify();
            toast(QStringLiteral("바탕사진을 등록했습니다."));
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("바탕사진 업로드"), error); });
}

// ---- Finished image ----

std::optional<QRectF> SiteRouteEditor::openingCrop(const std::optional<QRectF>& stored)
{
    if (!stored)
        return std::nullopt;
    const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // The crop is in fractions of the picture, 0 to 1. Edges are clamped rather than the width: x
    // 0.8 with width 0.5 ends at 1.3, which becomes 1.0, leaving a width of 0.2.
    const QPointF topLeft(clamp01(stored->x()), clamp01(stored->y()));
    const QPointF bottomRight(clamp01(stored->x() + stored->width()), clamp01(stored->y() + stored->height()));
    const QRectF crop(topLeft, bottomRight);
    // A sliver below the minimum on either side counts as no crop, so the whole picture is used.
    if (crop.width() < SiteRouteEditorState::minCropSize || crop.height() < SiteRouteEditorState::minCropSize)
        return std::nullopt;
    return crop;
}

QImage SiteRouteEditor::cropImage(const QImage& rendered, const QRectF& crop)
{
    const auto pixels = [](double v) { return int(std::clamp(std::round(v), 1.0, double(maxImageSide))); };
    const int w = rendered.width(), h = rendered.height();
    // From fractions to pixels: in a 1000 by 600 image, a crop from 0.25, 0.1 to 0.75, 0.6 starts
    // at 250, 60 and is 500 by 300, sizes being kept between 1 and maxImageSide.
    QRect source(int(std::round(crop.left() * w)), int(std::round(crop.top() * h)), pixels(crop.width() * w),
                 pixels(crop.height() * h));
    // Rounding start and size apart can pass the edge: in an image 5 pixels wide, a crop from 0.5
    // to 1 starts at 3 and asks for 3, and 2 remain.
    source = source.intersected(rendered.rect());
    if (source.isEmpty())
        return {};
    QImage cut = rendered.copy(source);
    // copy() carries over the pixel ratio; with 1, the image's logical size equals its size in
    // pixels.
    cut.setDevicePixelRatio(1);
    return cut;
}

QImage SiteRouteEditor::renderFinished() const
{
    // A canvas without a size has nothing to render; the null image is reported by save() and
    // download() as a failed picture.
    if (state_->canvasSize.isEmpty())
        return {};
    const QImage rendered = canvas_->render(capturePixelRatio);
    if (rendered.isNull() || !state_->crop)
        return rendered;
    return cropImage(rendered, *state_->crop);
}

void SiteRouteEditor::captureFinished(std::function<void(QImage)> done)
{
    canvas_->requestImages();
    // With nothing loading, done runs before this returns, so callers must have their own state
    // ready beforehand.
    if (!canvas_->imagesLoading()) {
        done(renderFinished());
        return;
    }
    captureWaiters_.append(std::move(done));
    // A picture that never answers must not hold the save: it is taken as it stands.
    QTimer::singleShot(captureWaitMs, this, &SiteRouteEditor::flushCaptureWaiters);
}

void SiteRouteEditor::flushCaptureWaiters()
{
    // Emptied before the callbacks run, since the one from download() opens a folder dialog,
    // during which this can be called again; a waiter is then not run twice. With no waiters it
    // does nothing, so both the timer and imagesSettled may call it.
    const QList<std::function<void(QImage)>> waiting = std::exchange(captureWaiters_, {});
    for (const auto& done : waiting)
        done(renderFinished());
}

RouteLayout SiteRouteEditor::currentLayout() const
{
    RouteLayout layout;
    layout.baseUrl = state_->baseUrl;
    layout.basePath = state_->basePath;
    layout.elements = state_->elements;
    layout.crop = state_->crop; // left, top, right, bottom: stored as its width and height
    return layout;
}

// ---- Save ----

void SiteRouteEditor::setSaving(bool saving)
{
    state_->saving = saving;
    state_->notify();
}

// Belongs to the class, not to one editor, so the destructor's detached save can bump it after the
// editor has gone.
RevisionCounter& SiteRouteEditor::stored() { return RevisionCounter::shared<SiteRouteEditor>(); }

void SiteRouteEditor::leave()
{
    if (leaving_)
        return;
    // Set first, so a second leave() does not call onClose_ again, and so a save that ends later
    // neither shows a toast nor closes again.
    leaving_ = true;
    onClose_();
}

void SiteRouteEditor::save()
{
    if (state_->saving)
        return;
    setSaving(true);
    // Taken at the press, so edits made while pictures load do not get into the stored layout. It
    // must be set before captureFinished(), which may call back at once.
    pendingSave_ = std::make_pair(currentLayout(), nameField()->text().trimmed());
    captureFinished([this](QImage image) {
        auto [layout, name] = std::move(*pendingSave_);
        // From here the pool's job carries the drawing, and the destructor must not store it
        // again.
        pendingSave_.reset();
        // On the save pool: it completes after the editor is left, and saves never overlap.
        runAsyncOn(
            savePool(), this,
            [site = *site_, route = route_, layout = std::move(layout), name = std::move(name), image] {
                const SaveOutcome outcome = storeDrawing(site, route, layout, name, image);
                stored().bump();
                return outcome;
            },
            [this](SaveOutcome outcome) {
                setSaving(false);
                if (leaving_)
                    return;
                const QString text =
                    outcome.imageProblem.isEmpty()
                        ? QStringLiteral("저장 완료")
                        : QStringLiteral("저장 완료 (완성 이미지 갱신 실패: %1)").arg(outcome.imageProblem);
                // The toast outlives the editor, which closes now.
                Toast::show(parentWidget() ? parentWidget() : this, text);
                // Sent before onClose_, which ends the editor. As a saved editor closes, route_
                // need not take over a newly made row.
                emit saveFinished(true);
                onClose_();
            },
            [this](std::exception_ptr error) {
                setSaving(false);
                if (leaving_)
                    return;
                Toast::showFailure(this, QStringLiteral("저장"), error);
                emit saveFinished(false);
            });
    });
}

// ---- Download ----

void SiteRouteEditor::download()
{
    const bool hasBase = state_->baseUrl && !state_->baseUrl->isEmpty();
    if (!hasBase && state_->elements.isEmpty()) {
        toast(QStringLiteral("다운로드할 내용이 없습니다."));
        return;
    }
    captureFinished([this](QImage image) {
        if (image.isNull()) {
            toast(QStringLiteral("이미지 생성 실패"));
            return;
        }
        // Asked for after the picture is there, so a failed render does not first send the user
        // choosing a folder.
        const QString folder =
            SystemServices::instance().chooseFolder(this, QStringLiteral("이미지를 저장할 폴더 선택"));
        if (folder.isEmpty())
            return;
        const QString path = pathInsideFolder(folder, SiteRouteFiles::editorFileName(nameField()->text()));
        // Encoding and writing both run in the background part, and an exception from either ends
        // in the failure toast.
        runAsync(
            this, [image, path] { writeFileReplacing(path, pngBytes(image)); },
            [this, path] { toast(QStringLiteral("저장됨: ") + QDir::toNativeSeparators(path)); },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("다운로드"), error); });
    });
}

} // namespace veltaro

#include "moc_site_route_editor.cpp"
