#pragma once

#include "desktop/screens/routes/site_route_panels.h"
#include "desktop/widgets/routes/site_route_canvas.h"
#include "desktop/widgets/routes/site_route_editor_state.h"
#include "models/routes/route_layout.h"
#include "models/routes/site_route.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QToolButton;

namespace veltaro {

class FormGuard;
class RevisionCounter;
struct Site;

// The full-page editor of one route drawing (none: a new one) of a site: header, tools and
// palette, the canvas, options and save. The drawing's row is written only by "저장";
// palette icons and a picked base photo are stored at once. onClose hides the editor. The name
// and the drawing are guarded (FormGuard): "뒤로" and every way off the page ask first.
class SiteRouteEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal capturePixelRatio = 2;
    static constexpr int maxImageSide = 20000;
    // How long the finished image waits for pictures still loading.
    static constexpr int captureWaitMs = 20000;

    SiteRouteEditor(const Site& site, const std::optional<SiteRoute>& route, std::function<void()> onClose,
                    QWidget* parent = nullptr);
    ~SiteRouteEditor() override;

    SiteRouteEditorState* state() const { return state_; }
    SiteRouteCanvas* canvas() const { return canvas_; }
    RouteToolPanel* leftPanel() const { return left_; }
    RouteOptionsPanel* rightPanel() const { return right_; }
    QToolButton* backButton() const { return back_; }
    QLineEdit* nameField() const;

    void pickBase();
    void pickAndUploadIcons();
    void addIconEl(const QString& url);
    void deleteSiteIcon(const SiteRouteIcon& icon);
    void save();
    void download();
    // "뒤로": closes, after the question when the name or the drawing changed since it was
    // opened or stored; a save under way still completes, silently.
    void leave();

    // Moves after every drawing stored, also by a save whose editor has been left.
    static RevisionCounter& stored();

    // The layout as "저장" stores it.
    RouteLayout currentLayout() const;
    // The finished image as it stands: the pane at zoom 1 without marks, at twice its size,
    // cut to the crop; null when the pane has no size.
    QImage renderFinished() const;
    // The crop rectangle (left, top, right, bottom) cut out of a rendered image, in pixels
    // rounded and kept within the image.
    static QImage cropImage(const QImage& rendered, const QRectF& crop);
    // A stored crop [left, top, width, height] as the editor takes it: clamped into the pane,
    // and only when it then spans at least the smallest crop each way.
    static std::optional<QRectF> openingCrop(const std::optional<QRectF>& stored);

signals:
    // A save has finished, stored or not (for whoever waits on it).
    void saveFinished(bool stored);

private:
    QWidget* header();
    void loadIcons();
    // Runs `done` with the finished image once the pictures it shows have loaded.
    void captureFinished(std::function<void(QImage)> done);
    void flushCaptureWaiters();
    void setSaving(bool saving);
    void toast(const QString& text);
    void closeNow();

    std::unique_ptr<const Site> site_;
    std::optional<SiteRoute> route_;
    std::function<void()> onClose_;
    SiteRouteEditorState* state_;
    SiteRouteCanvas* canvas_;
    RouteToolPanel* left_;
    RouteOptionsPanel* right_;
    QToolButton* back_ = nullptr;
    FormGuard* guard_ = nullptr;
    bool leaving_ = false;
    // A save waiting for pictures to load before its image is taken.
    std::optional<std::pair<RouteLayout, QString>> pendingSave_;
    QList<std::function<void(QImage)>> captureWaiters_;
};

} // namespace veltaro
