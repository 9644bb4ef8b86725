/*
 * Exercises the site route editor and the route tab as real widgets against an embedded backend,
 * with dialogs, folders and file pickers answered by fakes. Most tests share one fixture, which
 * signs in, saves one site and gives the helpers that store rows and pictures. A test sets widget
 * or editor state, triggers the action, waits for its visible end (a toast, a signal, the close
 * callback or a row) and then checks both the screen and what the backend holds. Requests can be
 * refused or held back on the way, which is how failures and overlapping work are staged.
 */
#include "desktop/screens/routes/site_route_editor.h"
#include "desktop/screens/routes/site_route_tab.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "services/routes/site_route_files.h"
#include "services/routes/site_route_service.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_scope.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_system_services.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>

using namespace veltaro;

namespace {

using test::toastText;
// Tells writes to one folder of the site-routes bucket from the reads of the same pictures. The
// kind is the first part of the object key, so "icon" matches .../site-routes/icon/<site>/1.png,
// and a GET is left out because the screens also load what they show.
bool isUpload(const HttpRequest& r, const QString& kind)
{
    return r.method != "GET" && r.url.path().startsWith(QStringLiteral("/storage/v1/object/site-routes/") + kind + "/");
}

// Encodes a one-colour picture in memory. With a single colour and the lossless PNG format, a test
// can compare a pixel of the rendered result exactly.
QByteArray png(QSize size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes into bytes, so bytes must be declared before it and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives each test its own backend, folders and one saved site. The helpers go through the same
// services as the screens, so a stored row looks to the tab or editor as if the program had
// written it.
class RouteScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The site scope is reached through static calls and so outlasts a single fixture. It is
        // cleared before sign-in and again in TearDown, or a site from one test could still be
        // selected in the next.
        SiteScope::resetForTesting();
        backend.signInAsNewUser("admin@hq", "관리자", "admin");
        SiteSaveArgs args;
        args.name = "세종 행정타운";
        site = test::saveSite(args);
        // The folder picker answers with this directory, which is why the download tests can look
        // for their files there.
        system->folderToChoose = folder.path();
    }
    void TearDown() override { SiteScope::resetForTesting(); }

    // An object in the bucket, answering its public URL.
    QString storeImage(const QString& key, const QByteArray& bytes)
    {
        // Only the bucket object is written. A test that wants a palette entry or a finished image
        // on a route has to add the row or set the columns itself.
        test::putObject("site-routes", key, bytes, "image/png");
        return test::publicUrl("site-routes", key);
    }

    // Stores a route of the fixture's site without a finished image. Tests that need one update
    // the image columns afterwards, and must read the row again to see them, since the returned
    // value is from before that update.
    SiteRoute stored(const QString& name, const QJsonObject& layout = {})
    {
        SiteRoute route;
        route.siteId = site.id;
        route.name = name;
        route.layout = layout;
        return SiteRouteService::create(route);
    }

    // Reads the stored row itself, so a check does not depend on what a screen currently holds.
    QJsonObject row(const QString& id) { return test::storedRow("site_routes", id); }

    // Opens an editor as a window of its own, with no value meaning a new drawing. The close
    // callback only counts, so the editor stays alive after a save and its state can still be
    // compared with the stored row. The caller owns it and destroys it by leaving scope or by
    // reset().
    std::unique_ptr<SiteRouteEditor> openEditor(const std::optional<SiteRoute>& route)
    {
        auto editor = std::make_unique<SiteRouteEditor>(site, route, [this] { ++closed; });
        // Crops and finished images are measured against the canvas pane, so the editor gets a
        // definite size and is shown before a test reads canvasSize or clicks a point.
        editor->resize(1440, 900);
        editor->show();
        return editor;
    }

    // Declared first and therefore destroyed last, after the fakes, the folders and the site below
    // it. Editors and tabs live in the test bodies and are gone before any of these members.
    test::EmbeddedBackend backend;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    test::TempDir files;
    test::SiteRef site;
    // Counts runs of the close callback: 1 after a stored save, still 0 when the page was left
    // before its save ended.
    int closed = 0;
};
} // namespace

// ---- Editor ----

TEST_F(RouteScreensTest, OpeningReadsTheLayoutOverTheColumns)
{
    // Columns and layout disagree on purpose. The layout's url wins, its null path yields to the
    // column, and the elements arrive as z 2, 0, 1 but open in z order: line, shape, arrow.
    SiteRoute route;
    route.id = "r1";
    route.name = "A동 굴착 진입로";
    route.baseImageUrl = "https://x/column.png";
    route.baseImagePath = "base/s/column.png";
    route.layout = QJsonDocument::fromJson(R"({"base":{"url":"https://x/layout.png","path":null},
        "elements":[{"type":"arrow","z":2},{"type":"line","z":0,"points":[[0.1,0.1],[0.2,0.2]]},{"type":"shape","z":1}],
        "crop":[0.1,0.2,0.5]})")
                       .object();
    auto editor = openEditor(route);
    const SiteRouteEditorState& s = *editor->state();
    EXPECT_EQ(editor->nameField()->text(), "A동 굴착 진입로");
    EXPECT_EQ(s.baseUrl, "https://x/layout.png");
    EXPECT_EQ(s.basePath, "base/s/column.png") << "a null path in the layout falls back to the column";
    ASSERT_EQ(s.elements.size(), 3);
    EXPECT_TRUE(s.elements[0].isLine());
    EXPECT_TRUE(s.elements[2].isArrow());
    EXPECT_FALSE(s.crop.has_value()) << "a crop of three entries is none";
    EXPECT_FALSE(editor->leftPanel()->undoButton()->isEnabled());
    EXPECT_FALSE(editor->leftPanel()->releaseCropButton()->isVisible());

    // Pairs of a stored crop and the crop the editor should open with, in fractions of the image.
    // A size of 1000 is cut to the image's edge. A left edge at 0.99 leaves a strip of 0.01, which
    // opens as no crop, as does a negative width.
    const struct {
        std::optional<QRectF> stored;
        std::optional<QRectF> opened;
    } crops[] = {
        {QRectF(0, 0, 1000, 1000), QRectF(0, 0, 1, 1)},
        {QRectF(0.1, 0.2, 0.5, 0.25), QRectF(QPointF(0.1, 0.2), QPointF(0.6, 0.45))},
        {QRectF(0.99, 0.5, 0.5, 0.5), std::nullopt},
        {QRectF(0.5, 0.5, -0.2, 0.2), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : crops) {
        const std::optional<QRectF> opened = SiteRouteEditor::openingCrop(c.stored);
        ASSERT_EQ(opened.has_value(), c.opened.has_value());
        if (opened) {
            // Compared with a tolerance because the edges are sums of fractions: 0.1 + 0.5 for the
            // right side and 0.2 + 0.25 for the bottom, which need not equal the literals bit for
            // bit.
            EXPECT_NEAR(opened->left(), c.opened->left(), 1e-9);
            EXPECT_NEAR(opened->right(), c.opened->right(), 1e-9);
            EXPECT_NEAR(opened->bottom(), c.opened->bottom(), 1e-9);
        }
    }
    // The same oversized crop, this time through a whole editor. It must be limited on opening, so
    // that the finished image has exactly the size of the uncut rendering at scale 2.
    route.layout = QJsonDocument::fromJson(R"({"crop":[0,0,1000,1000]})").object();
    auto whole = openEditor(route);
    ASSERT_TRUE(whole->state()->crop.has_value());
    EXPECT_EQ(*whole->state()->crop, QRectF(0, 0, 1, 1));
    EXPECT_EQ(whole->renderFinished().size(), whole->canvas()->render(2).size()) << "the cut never exceeds the image";
}

// Checks the conversion from crop fractions to pixels, first on a bare image and then through an
// editor whose pane size comes from its real layout.
TEST_F(RouteScreensTest, TheCropCutIsInPixelsOfTheRenderedImage)
{
    QImage rendered(1600, 1200, QImage::Format_ARGB32); // an 800 x 600 pane at twice its size
    rendered.fill(Qt::white);
    // The fractions apply to the rendered pixels, not to the pane: 0.5 of 1600 is 800 and 0.25 of
    // 1200 is 300. In the second cut, starting at 0.9 leaves 160 of 1600 and 120 of 1200, so the
    // requested half is shortened.
    const QImage cut = SiteRouteEditor::cropImage(rendered, QRectF(QPointF(0.25, 0.5), QSizeF(0.5, 0.25)));
    EXPECT_EQ(cut.size(), QSize(800, 300));
    EXPECT_EQ(SiteRouteEditor::cropImage(rendered, QRectF(0.9, 0.9, 0.5, 0.5)).size(), QSize(160, 120))
        << "kept within the image";

    auto editor = openEditor(std::nullopt);
    // The finished image is rendered at twice the pane. Half of the doubled width is the pane's
    // width again, and a quarter of the doubled height is half the pane's height.
    editor->state()->crop = QRectF(QPointF(0.25, 0.5), QSizeF(0.5, 0.25));
    const QSizeF pane = editor->state()->canvasSize;
    EXPECT_EQ(editor->renderFinished().size(), QSize(qRound(pane.width()), qRound(pane.height() / 2)));
}

// Walks one editor through its tools and options and counts undo copies on the way. The counts
// build on one another (2 after the colours, 3 after the width, 5 after shape and style), so a
// step inserted in the middle shifts the later numbers.
TEST_F(RouteScreensTest, PanelsFollowTheSelectionAndTakeOneUndoCopyPerChange)
{
    auto editor = openEditor(std::nullopt);
    SiteRouteEditorState& s = *editor->state();
    RouteOptionsPanel* right = editor->rightPanel();
    EXPECT_FALSE(right->drawOptions()->isVisible()) << "select tool, nothing selected";
    EXPECT_TRUE(right->selectionHint()->isVisible());
    EXPECT_EQ(right->selectionHint()->text(), "요소를 선택하세요");

    // Changing the defaults for new drawings takes no undo copy.
    s.setTool("line");
    EXPECT_TRUE(right->drawOptions()->isVisible());
    EXPECT_EQ(right->drawTitle()->text(), "그리기 설정");
    EXPECT_FALSE(right->shapeRow()->isVisible());
    // With nothing selected, a swatch sets the colour for the next drawing, which lives in the
    // state itself. No element changes, so there is nothing to undo.
    right->swatches()[2]->click();
    EXPECT_EQ(s.color, 0xFF4FA8E8u);
    EXPECT_TRUE(s.undo.isEmpty());

    RouteEl shape(0);
    shape.type = "shape";
    // The shape spans 0.4 to 0.6 in both directions, so the click at 0.5, 0.5 below lands in its
    // middle.
    shape.x = 0.4, shape.y = 0.4, shape.w = 0.2, shape.h = 0.2;
    shape.color = 0xFF123456; // not among the swatches
    s.elements = {shape};
    s.setTool("crop");
    // A press and release without movement under the crop tool selects what lies beneath instead
    // of starting a crop. The options then edit that element, although the active tool is still
    // crop.
    test::click(editor->canvas(), editor->canvas()->widgetPoint({0.5, 0.5}));
    ASSERT_EQ(s.selected, 0);
    EXPECT_EQ(right->drawTitle()->text(), "선택 요소 설정") << "crop tool, a shape selected by a tap";
    EXPECT_TRUE(right->shapeRow()->isVisible());
    EXPECT_EQ(right->selectionTitle()->text(), "선택 요소 · ▭ 사각형");
    for (RouteSwatch* swatch : right->swatches())
        EXPECT_FALSE(swatch->isMarked());

    right->swatches()[0]->click();
    right->swatches()[1]->click();
    EXPECT_EQ(s.undo.size(), 2) << "one copy per colour tap";
    EXPECT_EQ(s.elements[0].color, 0xFFFF8A00u);
    EXPECT_TRUE(right->swatches()[1]->isMarked());

    QSlider* width = right->widthSlider();
    // setSliderDown emits the slider's pressed and released signals, and the two setValue calls
    // between them stand for the movement. Both values belong to one drag, so undo grows from 2 to
    // 3 and would return to the width before the drag.
    width->setSliderDown(true); // a drag starts
    width->setValue(5);
    width->setValue(7);
    width->setSliderDown(false);
    EXPECT_EQ(s.undo.size(), 3) << "one copy per width drag";
    EXPECT_EQ(s.elements[0].width, 7);
    EXPECT_EQ(right->widthValue()->text(), "7px");
    EXPECT_EQ(s.width, 4) << "the default is untouched";

    // The shape chip and the style chip each take one copy, which brings undo from 3 to 5.
    right->shapeChips()[0]->click();
    EXPECT_EQ(s.elements[0].shape, "circle");
    EXPECT_EQ(right->selectionTitle()->text(), "선택 요소 · ◯ 원");
    right->styleChips()[2]->click();
    EXPECT_EQ(s.elements[0].strokeStyle, "dot");
    EXPECT_EQ(s.undo.size(), 5);
    EXPECT_TRUE(editor->leftPanel()->undoButton()->isEnabled());

    // Crop release shows only while a crop exists.
    s.crop = QRectF(QPointF(0.1, 0.1), QPointF(0.5, 0.5));
    // The crop was written straight into the state, which tells nobody. The panels read it again
    // on notify().
    s.notify();
    EXPECT_TRUE(editor->leftPanel()->releaseCropButton()->isVisible());
    EXPECT_EQ(right->note()->text(), "저장 시 지정한 크롭 영역 기준으로 완성 이미지 합성");
    editor->leftPanel()->releaseCropButton()->click();
    EXPECT_FALSE(s.crop.has_value());
    EXPECT_FALSE(editor->leftPanel()->releaseCropButton()->isVisible());
    EXPECT_EQ(s.undo.size(), 5) << "no copy for the crop";

    // Choosing a tool also drops the selection, so the options go back from the element's settings
    // to those for new drawings.
    editor->leftPanel()->toolButtons()[1]->click();
    EXPECT_EQ(s.tool, "line");
    EXPECT_EQ(s.selected, -1);
    EXPECT_TRUE(editor->leftPanel()->toolButtons()[1]->isCurrent());
    EXPECT_FALSE(editor->leftPanel()->toolButtons()[0]->isCurrent());
    EXPECT_EQ(right->drawTitle()->text(), "그리기 설정");
}

// A placed icon carries its own picture URL and does not refer to the palette entry. Deleting the
// entry must therefore leave both the element and its picture in the drawing.
TEST_F(RouteScreensTest, IconsArePlacedInTheDefaultColourAndOutliveTheirPaletteEntry)
{
    const QString url = storeImage("icon/" + site.id + "/1.png", png({40, 40}, QColor(0xFF, 0x6D, 0x00)));
    const SiteRouteIcon cone = SiteRouteIconService::add(site.id, "cone.png", url, "icon/" + site.id + "/1.png");
    auto editor = openEditor(std::nullopt);
    SiteRouteEditorState& s = *editor->state();
    // The editor reads the site's icons in the background after opening, so the tiles are touched
    // only once the list has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return s.icons.size() == 1; }));
    ASSERT_EQ(editor->leftPanel()->paletteTiles().size(), 1);
    EXPECT_FALSE(editor->leftPanel()->paletteNote()->isVisible());

    s.setTool("line");
    // Picks another drawing colour first. Otherwise the check that a placed icon has the default
    // colour would also pass if it simply took the current one.
    editor->rightPanel()->swatches()[3]->click();
    editor->leftPanel()->paletteTiles()[0]->findChild<QPushButton*>("routeIconPlace")->click();
    ASSERT_EQ(s.elements.size(), 1);
    EXPECT_EQ(s.elements[0].color, RouteEl::defaultColor);
    EXPECT_EQ(s.elements[0].imageUrl, url);
    EXPECT_EQ(s.selected, 0);
    EXPECT_EQ(editor->rightPanel()->selectionTitle()->text(), "선택 요소 · 🖼️ 아이콘");
    EXPECT_TRUE(editor->rightPanel()->iconProps()->isVisible());
    EXPECT_EQ(editor->rightPanel()->scaleValue()->text(), "100%");

    editor->leftPanel()->paletteTiles()[0]->findChild<QPushButton*>("routeIconDelete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return s.icons.isEmpty(); }));
    EXPECT_TRUE(SiteRouteIconService::listBySite(site.id).isEmpty());
    EXPECT_TRUE(editor->leftPanel()->paletteNote()->isVisible());
    ASSERT_EQ(s.elements.size(), 1) << "the placed icon stays";
    // Rendering while a picture is still loading would sample a canvas without it. The icon is
    // placed in the middle, so the centre pixel has to show the icon's colour.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->canvas()->imagesLoading(); }));
    const QImage shown = editor->renderFinished();
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(centre.rgb(), QColor(0xFF, 0x6D, 0x00).rgb()) << "its picture still shows";

    // The entry is already gone from the backend, so it is put back into the state by hand to have
    // a tile to click. With DELETE refused, the failure has to surface as a toast and the tile has
    // to stay.
    backend.refuseWhen([](const HttpRequest& r) { return r.method == "DELETE"; });
    s.icons = {cone};
    s.notify();
    editor->leftPanel()->paletteTiles()[0]->findChild<QPushButton*>("routeIconDelete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith("아이콘 삭제 실패: "); }));
    EXPECT_EQ(s.icons.size(), 1) << "the palette stays as it was";
}

// The editor's first read of the site's icons comes back between two uploads of an upload
// started before it: each icon shows once.
TEST_F(RouteScreensTest, AnUploadOverlappingTheFirstReadOfTheIconsShowsEachIconOnce)
{
    system->filesToOpen = {test::writeImageFile(files.path(), "a.png", Qt::red),
                           test::writeImageFile(files.path(), "b.png", Qt::blue)};
    // Two gates fix the order: the list request waits until the second upload begins, when the
    // first icon is stored, and that second upload waits until the test has seen one icon in the
    // palette. The futures are shared so that the handler can wait on them repeatedly.
    std::promise<void> firstStored, firstShown;
    std::shared_future<void> firstStoredDone = firstStored.get_future().share();
    std::shared_future<void> firstShownDone = firstShown.get_future().share();
    // The handler blocks while the test body keeps waiting for the palette, so requests are
    // answered away from the test's thread. The counter is atomic for that reason, and sits behind
    // a shared pointer so that copies of the handler count together.
    backend.intercept(
        [&, uploads = std::make_shared<std::atomic_int>(0)](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (test::isTableRequest(r, "site_route_icons", "GET"))
                firstStoredDone.wait(); // reads after the first icon is stored
            // The kind is tested before the counter is raised, so other requests do not count. The
            // exact match with 2 also matters because a promise may be fulfilled only once.
            if (isUpload(r, "icon") && ++*uploads == 2) {
                firstStored.set_value();
                firstShownDone.wait(); // the read reaches the palette before the upload ends
            }
            // No response of its own means that the request goes on to the backend, here after the
            // waiting is over.
            return std::nullopt;
        });
    auto editor = openEditor(std::nullopt);
    editor->leftPanel()->iconUploadButton()->click();
    // EXPECT rather than ASSERT: if the palette never shows the first icon, the test must still
    // reach set_value, or the held upload would stay blocked.
    EXPECT_TRUE(test::waitUntil([&] { return editor->state()->icons.size() == 1; }));
    firstShown.set_value();
    // The toast marks the end of the whole upload. The first icon has by then come in twice, from
    // the list request and from the upload itself, and must still be shown once, giving 2 rather
    // than 3.
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(editor.get()).isEmpty(); }));
    EXPECT_EQ(toastText(editor.get()), "아이콘 2개 등록됨(현장 공용)");
    EXPECT_EQ(editor->state()->icons.size(), 2);
    EXPECT_EQ(editor->leftPanel()->paletteTiles().size(), 2);
}

// One refused file does not stop the files after it. The toast, the palette and the stored list
// must agree on the two that went through.
TEST_F(RouteScreensTest, UploadingThreeIconsOfWhichOneFailsCountsTwo)
{
    system->filesToOpen = {test::writeImageFile(files.path(), "a.png", Qt::red),
                           test::writeImageFile(files.path(), "b.png", Qt::green),
                           test::writeImageFile(files.path(), "c.png", Qt::blue)};
    int uploads = 0;
    std::mutex counting;
    backend.refuseWhen([&](const HttpRequest& r) {
        if (!isUpload(r, "icon"))
            return false;
        // The handler can be called away from the test's thread, so the count is raised under a
        // lock. It refuses exactly the second icon upload, and other kinds of request return
        // before being counted.
        std::lock_guard lock(counting);
        return ++uploads == 2;
    });
    auto editor = openEditor(std::nullopt);
    editor->leftPanel()->iconUploadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(editor.get()).isEmpty(); }));
    EXPECT_EQ(toastText(editor.get()), "아이콘 2개 등록됨(현장 공용)");
    EXPECT_EQ(editor->state()->icons.size(), 2);
    EXPECT_EQ(editor->leftPanel()->paletteTiles().size(), 2);
    EXPECT_EQ(SiteRouteIconService::listBySite(site.id).size(), 2);
    EXPECT_EQ(system->dialogTitles.last(), "아이콘 업로드");

    // With no icon stored at all the message changes from a count to a failure. The earlier toast
    // may still be showing, so the wait is for the exact new text and not just for any text.
    backend.refuseWhen([](const HttpRequest& r) { return isUpload(r, "icon"); });
    editor->leftPanel()->iconUploadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()) == "아이콘 업로드 실패"; }));
}

// The photo goes to storage when it is picked, without a save. The path in the state is set once
// that upload succeeded, which makes it the thing to wait for.
TEST_F(RouteScreensTest, ABasePhotoIsUploadedAtOnceAndAFailureKeepsThePrevious)
{
    system->filesToOpen = {test::writeImageFile(files.path(), "site.JPG", Qt::gray, "JPG")};
    auto editor = openEditor(std::nullopt);
    editor->leftPanel()->baseButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor->state()->basePath.has_value(); }));
    EXPECT_TRUE(editor->state()->basePath->startsWith("base/" + site.id + "/"));
    // The key keeps the picked file's suffix as written, capitals included.
    EXPECT_TRUE(editor->state()->basePath->endsWith(".JPG"));
    EXPECT_EQ(toastText(editor.get()), "바탕사진을 등록했습니다.");

    const std::optional<QString> before = editor->state()->baseUrl;
    // The second pick is the same file, refused this time. The state must still hold the URL of
    // the first upload, so the drawing does not lose its background.
    backend.refuseWhen([](const HttpRequest& r) { return isUpload(r, "base"); });
    editor->leftPanel()->baseButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith("바탕사진 업로드 실패: "); }));
    EXPECT_EQ(editor->state()->baseUrl, before);
}

// Follows a new drawing from the save button to its row, its layout and its finished image in the
// bucket.
TEST_F(RouteScreensTest, SavingANewDrawingStoresItsLayoutImageAndTrimmedName)
{
    auto editor = openEditor(std::nullopt);
    editor->nameField()->setText("   ");
    RouteEl arrow(0);
    arrow.type = "arrow";
    arrow.x1 = 0.1, arrow.y1 = 0.1, arrow.x2 = 0.8, arrow.y2 = 0.6;
    editor->state()->elements = {arrow};
    // The crop is the top left half in both directions. Rendering at scale 2 and cutting to 0.5
    // gives back the pane's own size, which is what the stored image is checked against.
    editor->state()->crop = QRectF(QPointF(0, 0), QPointF(0.5, 0.5));
    editor->rightPanel()->saveButton()->click();
    // Checked right after the click and before any waiting: the button is disabled as soon as the
    // save starts, so a second click cannot begin another one.
    EXPECT_FALSE(editor->rightPanel()->saveButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));

    const QList<SiteRoute> routes = SiteRouteService::listBySite(site.id);
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].name, "") << "a name of blanks is stored as empty";
    // Both sides go through the same reader and writer. The comparison is therefore about content
    // and does not depend on how the backend orders the stored JSON.
    EXPECT_EQ(RouteLayout::read(routes[0].layout).toJsonText(), editor->currentLayout().toJsonText());
    ASSERT_TRUE(routes[0].resultImagePath.has_value());
    EXPECT_TRUE(routes[0].resultImagePath->startsWith("result/" + site.id + "/"));
    // The object is fetched from the bucket and decoded, which proves that the path in the row
    // leads to a real picture.
    const QImage result = QImage::fromData(test::downloadObject("site-routes", *routes[0].resultImagePath));
    const QSizeF pane = editor->state()->canvasSize;
    EXPECT_EQ(result.size(), QSize(qRound(pane.width()), qRound(pane.height()))) << "twice the pane, cut to its half";
}

// The page can still be left through the menu while the save waits for its pictures.
TEST_F(RouteScreensTest, LeavingWhileASaveWaitsForPicturesStillStoresTheDrawing)
{
    const SiteRoute route = stored("원래 이름");
    auto editor = openEditor(route);
    // The photo is put into the state by URL alone, as if it had not been uploaded by this editor.
    // That is why the saved row has a base URL but no base path.
    editor->state()->baseUrl = storeImage("base/" + site.id + "/9.png", png({80, 60}, Qt::gray));
    editor->state()->notify();
    // Guards the setup: if the picture were already loaded, the save would have nothing to wait
    // for and the test would not cover leaving early.
    ASSERT_TRUE(editor->canvas()->imagesLoading());
    editor->nameField()->setText("떠나며 저장");
    editor->save();
    // Destroys the editor while its save is pending. The save must carry its own copy of the name
    // and the drawing, and must not call back into the page.
    editor.reset();
    ASSERT_TRUE(test::waitUntil([&] { return SiteRoute::fromMap(row(route.id)).name == "떠나며 저장"; }));
    const SiteRoute saved = SiteRoute::fromMap(row(route.id));
    EXPECT_FALSE(saved.baseImagePath.has_value()) << "the picked photo was never uploaded here";
    EXPECT_TRUE(saved.baseImageUrl.has_value());
    EXPECT_EQ(closed, 0) << "nothing runs for the closed page";
}

// "뒤로" while a save runs closes the editor at once; the save still writes the row and its
// finished image, without a toast or a second close, and the list then shows it.
TEST_F(RouteScreensTest, BackWhileSavingClosesAtOnceAndTheSaveStillStoresTheDrawing)
{
    // The semaphore and the flag are shared with the handler by pointer, so they stay valid for a
    // request that is still held when the test body ends.
    auto gate = std::make_shared<QSemaphore>(0);
    auto held = std::make_shared<std::atomic<bool>>(false);
    backend.intercept([gate, held](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (isUpload(r, "result")) {
            *held = true;
            gate->acquire(); // the finished image's upload waits until the editor is left
        }
        return std::nullopt;
    });
    SiteRouteTab tab;
    tab.resize(1200, 800);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.newCard(); }));
    tab.newCard()->click();
    SiteRouteEditor* editor = tab.editor();
    ASSERT_NE(editor, nullptr);
    // The finished image is rendered from the canvas pane, so saving before the layout has given
    // it a size would leave nothing to render.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->state()->canvasSize.isEmpty(); }));
    editor->nameField()->setText(QStringLiteral("자재 반입로"));
    RouteEl arrow(0);
    arrow.type = "arrow";
    arrow.x1 = 0.1, arrow.y1 = 0.1, arrow.x2 = 0.8, arrow.y2 = 0.6;
    editor->state()->elements = {arrow};
    editor->rightPanel()->saveButton()->click();
    // Once the flag is set, the image upload has reached the backend and is blocked there. The
    // save is then certain to be running when the back button is pressed.
    ASSERT_TRUE(test::waitUntil([&] { return held->load(); }));

    const bool backEnabled = editor->backButton()->isEnabled();
    editor->backButton()->click();
    // The answers are kept in locals and the gate is opened before anything is checked. After the
    // click the editor belongs to the past: the tab has dropped it, and the local pointer is not
    // used again.
    const bool closedAtOnce = tab.editor() == nullptr;
    gate->release();
    EXPECT_TRUE(backEnabled) << "leaving does not wait for the save";
    EXPECT_TRUE(closedAtOnce);

    // The editor was closed before the row was complete, so the tab has to pick up the new drawing
    // after the save ends, not just at the moment of closing.
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.routes().size() == 1; }));
    const SiteRoute saved = tab.routes().first();
    EXPECT_EQ(saved.name, QStringLiteral("자재 반입로"));
    EXPECT_EQ(RouteLayout::read(saved.layout).elements.size(), 1);
    ASSERT_TRUE(saved.resultImagePath.has_value()) << "the finished image is stored too";
    EXPECT_FALSE(test::downloadObject("site-routes", *saved.resultImagePath).isEmpty());
    // Lets the remaining events run first, since a late toast or second close would come after the
    // list has been refreshed.
    ASSERT_TRUE(test::settle());
    EXPECT_FALSE(toastText(&tab).startsWith(QStringLiteral("저장 완료"))) << "no toast for a page that is gone";
    EXPECT_EQ(tab.editor(), nullptr) << "and no second close";
    // Takes the handler away again, so nothing later in the test's teardown is held or flagged by
    // it.
    backend.intercept({});
}

// The drawing and its finished image are stored separately. Losing the image must not lose the
// drawing, whereas a failing row update must keep the editor open with what the user typed.
TEST_F(RouteScreensTest, AFailedImageUploadStillStoresTheLayoutAndSaysSo)
{
    const SiteRoute route = stored("진입로");
    // Gives the row an earlier finished image, so the test can tell "kept as it was" from "never
    // set".
    SiteRouteService::update(route.id,
                             {{"result_image_url", "https://x/old.png"}, {"result_image_path", "result/s/old.png"}});
    backend.refuseWhen([](const HttpRequest& r) { return isUpload(r, "result"); });

    // The editor is a child of a host here because it closes after this save. Its message is
    // looked up on the host, where it can still be read afterwards.
    QWidget host;
    host.resize(1440, 900);
    auto* editor = new SiteRouteEditor(
        site, SiteRoute::fromMap(row(route.id)), [this] { ++closed; }, &host);
    editor->resize(1440, 900);
    host.show();
    editor->nameField()->setText("  진입로 수정  ");
    RouteEl line(0);
    line.type = "line";
    line.points = {{0.1, 0.1}, {0.9, 0.9}};
    editor->state()->elements = {line};
    editor->save();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_TRUE(toastText(&host).startsWith("저장 완료 (완성 이미지 갱신 실패: ")) << toastText(&host).toStdString();

    const SiteRoute saved = SiteRoute::fromMap(row(route.id));
    EXPECT_EQ(saved.name, "진입로 수정");
    EXPECT_EQ(saved.resultImagePath, "result/s/old.png") << "the previous finished image stays";
    EXPECT_EQ(RouteLayout::read(saved.layout).elements.size(), 1);

    // A failing update keeps the editor open with its content.
    backend.refuseWhen([](const HttpRequest& r) { return r.method == "PATCH"; });
    auto again = openEditor(saved);
    again->nameField()->setText("다시");
    bool finished = false;
    // No callback runs on failure, so the test listens to the signal and sets the flag only when
    // it reports that nothing was stored.
    QObject::connect(again.get(), &SiteRouteEditor::saveFinished, [&](bool stored) { finished = !stored; });
    again->save();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_TRUE(toastText(again.get()).startsWith("저장 실패: "));
    EXPECT_EQ(again->nameField()->text(), "다시");
    // Still 1 from the first editor: the failed save did not close the second one. Its save button
    // is enabled again, so the user can retry.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(again->rightPanel()->saveButton()->isEnabled());
}

// Covers the file name, the refusal of an empty drawing and the written file. The picture is
// rendered from the open editor and needs no saved route.
TEST_F(RouteScreensTest, DownloadWritesTheFinishedImageUnderACleanName)
{
    // Each character a file name cannot hold becomes one underscore, so the six after the x give
    // six. Names that are empty or blank fall back to a fixed word.
    const struct {
        const char* name;
        const char* file;
    } names[] = {{"a/b:c", "a_b_c.png"},
                 {"", "현장경로.png"},
                 {"  ", "현장경로.png"},
                 {"탭\t이름", "탭_이름.png"},
                 {"x*?\"<>|", "x______.png"}};
    for (const auto& n : names)
        EXPECT_EQ(SiteRouteFiles::editorFileName(QString::fromUtf8(n.name)), QString::fromUtf8(n.file)) << n.name;

    auto editor = openEditor(std::nullopt);
    // An empty drawing is turned away before the folder dialog. The toast appears during the
    // click, so no waiting is needed.
    editor->rightPanel()->downloadButton()->click();
    EXPECT_EQ(toastText(editor.get()), "다운로드할 내용이 없습니다.");
    EXPECT_TRUE(system->dialogTitles.isEmpty()) << "no folder is asked for";

    RouteEl shape(0);
    shape.type = "shape";
    shape.x = 0.1, shape.y = 0.1, shape.w = 0.3, shape.h = 0.3;
    editor->state()->elements = {shape};
    editor->nameField()->setText("a/b:c");
    editor->download();
    const QString path = QDir(folder.path()).filePath("a_b_c.png");
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith("저장됨: "); }));
    EXPECT_EQ(toastText(editor.get()), "저장됨: " + QDir::toNativeSeparators(path));
    EXPECT_EQ(system->dialogTitles.last(), "이미지를 저장할 폴더 선택");
    EXPECT_FALSE(QImage(path).isNull());
    // Rendering and writing the file must not create a route as a side effect.
    EXPECT_TRUE(SiteRouteService::listBySite(site.id).isEmpty()) << "a download stores nothing";
}

// ---- Tab ----

TEST(RouteTabWithoutSitesTest, AskForASiteFirst)
{
    // Builds its own backend instead of using the fixture, because the fixture saves a site and
    // this test needs an account without one.
    test::EmbeddedBackend backend;
    SiteScope::resetForTesting();
    backend.signInAsNewUser("admin@hq", "관리자", "admin");
    SiteRouteTab tab;
    tab.resize(1000, 700);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading(); }));
    ASSERT_NE(tab.messageLabel(), nullptr);
    EXPECT_EQ(tab.messageLabel()->text(), "먼저 현장을 등록하세요.");
    // Called directly because there may be no card to click without a site. It has to answer with
    // a message and open no editor.
    tab.newRoute();
    EXPECT_EQ(toastText(&tab), "먼저 현장을 선택하세요.");
    EXPECT_EQ(tab.editor(), nullptr);
    SiteScope::resetForTesting();
}

// The smallest list state: a count of zero, no route cards and no selection bar, but still a way
// to start a drawing. Opening the editor and going back must leave the list empty.
TEST_F(RouteScreensTest, ASiteWithoutDrawingsShowsOnlyTheNewCard)
{
    SiteRouteTab tab;
    tab.resize(1000, 700);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading(); }));
    EXPECT_EQ(tab.countLabel()->text(), "· 등록 경로 0개");
    EXPECT_TRUE(tab.cards().isEmpty());
    ASSERT_NE(tab.newCard(), nullptr);
    EXPECT_EQ(tab.selectionBar(), nullptr);
    EXPECT_EQ(tab.siteDropdown()->currentText(), "세종 행정타운");

    tab.newCard()->click();
    ASSERT_NE(tab.editor(), nullptr);
    tab.editor()->backButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab.editor() == nullptr && !tab.isLoading(); }));
    EXPECT_TRUE(tab.routes().isEmpty()) << "leaving without saving stores nothing";
}

// Takes two cards through ticking, duplicating and deleting. The number of routes goes from 2 to 3
// with the copy and back to 2 with the deletion, and the refused deletion at the end leaves it
// there.
TEST_F(RouteScreensTest, CardsTickDuplicateAndDelete)
{
    stored("가");
    const SiteRoute unnamed = stored(" ");
    // Saving fills in a change time, so it is set to null in the table to reach the case where the
    // card has to show the creation time.
    test::updateRows("site_routes", "id", unnamed.id, QJsonObject{{"updated_at", QJsonValue()}});
    SiteRouteTab tab;
    tab.resize(1000, 700);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.cards().size() == 2; }));
    RouteCard* blank = nullptr;
    for (RouteCard* card : tab.cards())
        if (card->route().id == unnamed.id)
            blank = card;
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->nameText(), "(이름 없음)");
    EXPECT_EQ(blank->dateText(), "수정 " + RouteCard::dateLabel(unnamed.createdAt)) << "created_at stands in";
    EXPECT_EQ(RouteCard::dateLabel(std::nullopt), "");
    // A download from the list puts the route's id behind the fallback word, so that several
    // unnamed drawings get different file names.
    EXPECT_EQ(SiteRouteFiles::fileNameOf(unnamed), "현장경로_" + unnamed.id + ".png");

    for (RouteCard* card : tab.cards())
        card->tickButton()->click();
    ASSERT_NE(tab.tickAllBox(), nullptr);
    EXPECT_TRUE(tab.tickAllBox()->isChecked());
    EXPECT_EQ(tab.tickedCountLabel()->text(), "2개 선택됨");
    // With both cards ticked the box is checked, so a click on it clears the set. The bar belongs
    // to a non-empty selection and disappears with it.
    tab.tickAllBox()->click();
    EXPECT_TRUE(tab.ticked().isEmpty());
    EXPECT_EQ(tab.selectionBar(), nullptr);

    tab.cards().first()->action("복제")->click();
    // Waits for the toast and the longer list together, since the message and the reloaded rows
    // need not arrive at the same moment.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(&tab) == "복제했습니다." && tab.routes().size() == 3; }));

    tab.toggleTick(unnamed.id);
    // The answer has to be arranged before remove() is called, because the confirmation opens
    // inside that call and the test cannot act until it is closed.
    test::answerNextDialog("actionButton");
    tab.remove(unnamed);
    ASSERT_TRUE(test::waitUntil([&] { return tab.routes().size() == 2; }));
    EXPECT_TRUE(tab.ticked().isEmpty()) << "a deleted drawing leaves the ticked set";

    backend.refuseWhen([](const HttpRequest& r) { return r.method == "DELETE"; });
    test::answerNextDialog("actionButton");
    tab.remove(tab.routes().first());
    ASSERT_TRUE(test::waitUntil([&] { return toastText(&tab).startsWith("삭제 실패: "); }));
    EXPECT_EQ(SiteRouteService::listBySite(site.id).size(), 2);
}

// Bulk deletion carries on past a failure: of three ticked routes the refused one remains. The
// ticked set is emptied all the same and no toast reports the failure.
TEST_F(RouteScreensTest, DeletingTickedDrawingsSkipsTheOneThatFails)
{
    const SiteRoute a = stored("a"), b = stored("b"), c = stored("c");
    SiteRouteTab tab;
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.routes().size() == 3; }));
    for (const SiteRoute& r : {a, b, c})
        tab.toggleTick(r.id);
    // The id of the row to delete travels in the query, so the request is matched by its decoded
    // text. The id is copied into the handler instead of referring to the local route.
    backend.refuseWhen([id = b.id](const HttpRequest& r) {
        return r.method == "DELETE" && r.url.query(QUrl::FullyDecoded).contains(id);
    });
    QString asked;
    // Collects the label texts before confirming, because the dialog is finished once its button
    // has been clicked. The texts can be checked right after deleteChecked() returns.
    test::onNextDialog<ConfirmDialog>([&](ConfirmDialog* d) {
        for (QLabel* label : d->findChildren<QLabel*>())
            asked += label->text();
        d->findChild<QPushButton*>("actionButton")->click();
    });
    tab.deleteChecked();
    EXPECT_TRUE(asked.contains("선택한 3개 경로를 삭제할까요?")) << asked.toStdString();
    ASSERT_TRUE(
        test::waitUntil([&] { return tab.ticked().isEmpty() && !tab.isLoading() && tab.routes().size() == 1; }));
    EXPECT_EQ(tab.routes().first().id, b.id);
    EXPECT_EQ(toastText(&tab), "") << "no message for the failure";
}

// Covers how the extension is chosen, what a single download says when it fails, and how a batch
// names files that would collide.
TEST_F(RouteScreensTest, DownloadsWriteOnlyImagesAndNeverOverwriteWithinABatch)
{
    const struct {
        std::optional<QString> path;
        std::optional<QString> url;
        const char* ext;
    } exts[] = {
        {"result/s/1.JPEG?x=1", std::nullopt, "jpeg"},
        {"result/s/1.webpx", std::nullopt, "png"},
        {std::nullopt, std::nullopt, "png"},
        {std::nullopt, "https://x.io/b", "png"},
        {"x.a:b", std::nullopt, "png"},
        {std::nullopt, "https://x/y.jpg?v=2", "jpg"},
    };
    for (const auto& e : exts) {
        SiteRoute route;
        route.resultImagePath = e.path;
        route.resultImageUrl = e.url;
        EXPECT_EQ(SiteRouteFiles::extensionOf(route), e.ext) << e.path.value_or(e.url.value_or("none")).toStdString();
    }

    const QString image = storeImage("result/" + site.id + "/1.png", png({60, 40}, Qt::darkGreen));
    const auto withImage = [&](const QString& name, const QString& url) {
        const SiteRoute route = stored(name);
        SiteRouteService::update(route.id, {{"result_image_url", url}, {"result_image_path", QUrl(url).path()}});
        return route.id;
    };
    // Nothing is stored under this key, so the route has a finished image according to its
    // columns, but downloading it answers 404.
    const QString missing = withImage("없음", test::publicUrl("site-routes", "result/nope.png"));
    // The slash and the colon both turn into an underscore, which makes these two different names
    // collide on disk.
    const QString first = withImage("진입로/A", image);
    const QString second = withImage("진입로:A", image);
    stored("이미지 없음");
    SiteRouteTab tab;
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.routes().size() == 4; }));
    // Looks the route up in the tab's list because the rows were updated after stored() returned,
    // so the values from creation lack the image columns. An unknown id gives an empty route.
    const auto routeOf = [&](const QString& id) {
        for (const SiteRoute& r : tab.routes())
            if (r.id == id)
                return r;
        return SiteRoute();
    };

    bool finished = false;
    // Reports the end of both single and batch downloads. The flag has to be lowered before the
    // batch starts, or the earlier signal would end that wait at once.
    QObject::connect(&tab, &SiteRouteTab::actionFinished, [&] { finished = true; });
    tab.download(routeOf(missing));
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_EQ(toastText(&tab), "다운로드 실패: HTTP 404");
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << "an error page is never written";

    // Exactly one of the four routes has no image, so this starts one download, which stops at a
    // message before any request is awaited.
    for (const SiteRoute& r : tab.routes())
        if (!r.hasResultImage())
            tab.download(r);
    EXPECT_EQ(toastText(&tab), "완성 이미지가 없습니다.");

    for (const QString& id : {missing, first, second})
        tab.toggleTick(id);
    finished = false;
    // Of the three ticked routes, the missing image is skipped and the two others are written, so
    // the toast counts 2.
    tab.downloadChecked();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_EQ(toastText(&tab), "2개 저장됨: " + QDir::toNativeSeparators(folder.path()));
    QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2);
    // Both names clean to "진입로_A.png": the later in list order gets its id.
    const auto position = [&](const QString& id) {
        for (qsizetype i = 0; i < tab.routes().size(); ++i)
            if (tab.routes()[i].id == id)
                return i;
        return qsizetype(-1);
    };
    const QString later = position(first) > position(second) ? first : second;
    EXPECT_TRUE(written.contains("진입로_A.png"));
    EXPECT_TRUE(written.contains("진입로_A_" + later + ".png"));
    EXPECT_EQ(tab.ticked().size(), 3) << "downloads leave the ticked set";

    // Starts again with only the route without an image ticked. The batch then has nothing to
    // fetch and says so immediately.
    tab.setAllTicked(false);
    for (const SiteRoute& r : tab.routes())
        if (!r.hasResultImage())
            tab.toggleTick(r.id);
    tab.downloadChecked();
    EXPECT_EQ(toastText(&tab), "다운로드할 완성 이미지가 없습니다.");
}

// ---- Pictures ----

TEST_F(RouteScreensTest, ScreenshotsOfTheTabAndTheEditor)
{
    const auto drawing = [](QSize size, const QColor& ground) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(ground);
        QPainter p(&image);
        p.fillRect(QRect(size.width() / 6, size.height() / 5, size.width() / 3, size.height() / 3),
                   QColor(0xB8, 0xC4, 0xD6));
        p.setPen(QPen(QColor(0xFF, 0xD4, 0x00), 6, Qt::DashLine));
        p.drawLine(10, size.height() - 20, size.width() - 10, size.height() / 2);
        // The painter has to be finished before the image is encoded.
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    const QString baseUrl = storeImage("base/" + site.id + "/1.png", drawing({1200, 800}, QColor(0xDD, 0xE5, 0xD0)));
    const QString resultA = storeImage("result/" + site.id + "/2.png", drawing({600, 400}, QColor(0xE8, 0xE0, 0xD0)));
    const QString resultB = storeImage("result/" + site.id + "/3.png", drawing({600, 400}, QColor(0xD6, 0xE4, 0xEE)));
    const QString iconUrl = storeImage("icon/" + site.id + "/4.png", png({48, 48}, QColor(0xFF, 0x6D, 0x00)));
    SiteRouteIconService::add(site.id, "라바콘.png", iconUrl, "icon/" + site.id + "/4.png");
    // The second icon reuses a finished image as its picture. The palette loads whatever the URL
    // gives and does not depend on the recorded path.
    SiteRouteIconService::add(site.id, "안전펜스.png", resultB, "icon/" + site.id + "/5.png");
    const auto withImage = [&](const QString& name, const QString& url) {
        const SiteRoute route = stored(name);
        SiteRouteService::update(route.id, {{"result_image_url", url}});
        return route;
    };
    const SiteRoute first = withImage("A동 굴착 진입로", resultA);
    withImage("자재 반입 동선 (타워크레인 구역 우회, 아주 긴 이름)", resultB);
    stored("B동 철골 양중 경로");

    // As the program shows them: under the application's style.
    QWidget host;
    host.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    host.setPalette(AppTheme::desktopTheme().palette);
    auto* hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    auto* shown = new SiteRouteTab;
    SiteRouteTab& tab = *shown;
    hostLayout->addWidget(shown);
    host.resize(1180, 760);
    host.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.cards().size() == 3; }));
    for (RouteCard* card : tab.cards())
        if (card->route().hasResultImage())
            card->tickButton()->click();
    // The thumbnails load on their own after the cards exist. Two of the three routes have an
    // image, so two shown thumbnails mean the tab is ready for its picture.
    ASSERT_TRUE(test::waitUntil([&] {
        int shown = 0;
        for (RouteCard* card : tab.cards())
            shown += card->thumb()->showsImage();
        return shown == 2;
    }));
    EXPECT_EQ(tab.tickedCountLabel()->text(), "2개 선택됨");
    // One card remains unticked, so the box for all of them must not be checked.
    EXPECT_FALSE(tab.tickAllBox()->isChecked());
    test::saveShot(&host, "route_tab.png");

    SiteRoute opened = SiteRoute::fromMap(row(first.id));
    // The layout is set on the opened value only and is not written to the row. Colours are
    // decimal forms of 0xAARRGGBB, for example 4294956032 is 0xFFFFD400. Both URLs are filled in
    // by one call, so a percent sign in the first is not taken for a marker.
    opened.layout = QJsonDocument::fromJson(QStringLiteral(R"({"base":{"url":"%1","path":null},"elements":[
        {"type":"line","z":0,"width":5,"strokeStyle":"dash","color":4294956032,"points":[[0.08,0.85],[0.35,0.85],[0.5,0.55],[0.78,0.5]]},
        {"type":"arrow","z":1,"width":4,"strokeStyle":"solid","color":4294937088,"x1":0.6,"y1":0.8,"x2":0.85,"y2":0.62},
        {"type":"shape","z":2,"width":3,"strokeStyle":"solid","color":4292882737,"shape":"circle","x":0.12,"y":0.15,"w":0.15,"h":0.2},
        {"type":"icon","z":3,"width":4,"strokeStyle":"solid","color":4291404327,"icon":"","x":0.45,"y":0.7,"scale":1.3,"rotation":0,"imageUrl":"%2"}]})")
                                                .arg(baseUrl, iconUrl)
                                                .toUtf8())
                        .object();
    host.hide();
    QWidget editorHost;
    editorHost.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    editorHost.setPalette(AppTheme::desktopTheme().palette);
    auto* editorLayout = new QVBoxLayout(&editorHost);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new SiteRouteEditor(site, opened, [] {});
    editorLayout->addWidget(editor);
    editorHost.resize(1440, 900);
    editorHost.show();
    // Index 3 is the icon, the last of the four elements in z order. Selecting it makes the panel
    // show the icon's properties, and its scale of 1.3 reads as 130%.
    editor->state()->selected = 3;
    editor->state()->notify();
    ASSERT_TRUE(
        test::waitUntil([&] { return editor->state()->icons.size() == 2 && !editor->canvas()->imagesLoading(); }));
    EXPECT_EQ(editor->rightPanel()->selectionTitle()->text(), "선택 요소 · 🖼️ 아이콘");
    EXPECT_EQ(editor->rightPanel()->scaleValue()->text(), "130%");
    // The panels take 190 and 208 of the 1440 pixels, which leaves at most 1042 for the canvas.
    // The bound of 900 allows for spacing.
    EXPECT_GT(editor->canvas()->width(), 900) << "the canvas takes the width the panels leave";
    EXPECT_EQ(editor->leftPanel()->width(), 190);
    EXPECT_EQ(editor->rightPanel()->width(), 208);
    ASSERT_TRUE(test::settle());
    test::saveShot(&editorHost, "route_editor.png");
}

// What is stored here is drawn in every drawing of the site: a text file named like a
// picture is refused before it is uploaded, as base photo and as icon.
TEST_F(RouteScreensTest, AFileThatIsNoPictureIsNeitherBasePhotoNorIcon)
{
    // The name has a picture's suffix but the content is text, so a check of the suffix alone
    // would let it through.
    const QString fake = QDir(files.path()).filePath("fake.jpg");
    {
        QFile text(fake);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is plain text, not a picture\n");
    }
    int uploads = 0;
    std::mutex counting;
    // Returns false for each request and so refuses nothing. It only counts uploads of either
    // kind, which shows that the refusal comes from the program and not from the backend.
    backend.refuseWhen([&](const HttpRequest& r) {
        std::lock_guard lock(counting);
        uploads += isUpload(r, "base") || isUpload(r, "icon");
        return false;
    });
    system->filesToOpen = {fake};
    auto editor = openEditor(std::nullopt);
    editor->leftPanel()->baseButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(editor.get()).isEmpty(); }));
    EXPECT_EQ(toastText(editor.get()), "바탕사진 업로드 실패: 이미지 파일이 아닙니다: fake.jpg");
    EXPECT_FALSE(editor->state()->basePath.has_value());

    editor->leftPanel()->iconUploadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()) == "아이콘 업로드 실패"; }));
    EXPECT_TRUE(SiteRouteIconService::listBySite(site.id).isEmpty());
    // The count is written by the handler under this lock, so it is read under it as well.
    std::lock_guard lock(counting);
    EXPECT_EQ(uploads, 0) << "nothing reaches the storage";
}

// A hundred Hangul letters are 300 bytes: the file name is cut to what the file system takes.
TEST_F(RouteScreensTest, ADrawingWithAVeryLongNameStillDownloads)
{
    const QString image = storeImage("result/" + site.id + "/1.png", png({60, 40}, Qt::darkGreen));
    // The letter takes three bytes in UTF-8, so the full name alone would exceed the 255 bytes
    // checked below, even before the extension is added.
    const QString name = QString(100, QChar(0xAE38)); // "길" x 100
    const SiteRoute route = stored(name);
    SiteRouteService::update(route.id, {{"result_image_url", image}, {"result_image_path", QUrl(image).path()}});
    SiteRouteTab tab;
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.routes().size() == 1; }));
    bool finished = false;
    QObject::connect(&tab, &SiteRouteTab::actionFinished, [&] { finished = true; });
    tab.download(tab.routes().first());
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    const QStringList written = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1) << toastText(&tab).toStdString();
    // The first 80 letters are 240 bytes, which leaves 15 of the 255 for whatever follows,
    // including the extension. The cut must fall in the name, so that the file still ends in .png.
    EXPECT_TRUE(written.first().startsWith(name.left(80)));
    EXPECT_TRUE(written.first().endsWith(".png"));
    EXPECT_LE(written.first().toUtf8().size(), 255);
    EXPECT_TRUE(toastText(&tab).startsWith("저장됨: ")) << toastText(&tab).toStdString();
}
