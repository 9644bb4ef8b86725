// What every document editor shows at the size of a site office's laptop (ctest runs these
// also on Full HD at 150 %): every input has a line on each of its four sides, its own
// outline or its grid cell's, and no label or button is cut by a cell narrower or lower
// than its text.

#include "desktop/widgets/kit/doc_editor.h"
#include "support/embedded_backend.h"
#include "support/every_editor.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/wait.h"
#include "widgets/elided_label.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QThreadPool>

#include <algorithm>
#include <string>

namespace veltaro {
namespace {

using test::EditorCase;
using test::kEditorDay;

// The room a page has beside the sidebar and under the window's bar on the screen of the run.
QSize pageArea()
{
    QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (screen.width() < 1280) // the offscreen platform's own small screen: a laptop's
        screen = {1366, 768};
    return {std::min(screen.width(), 1366) - 248, std::min(screen.height(), 768) - 70};
}

bool isInput(const QWidget* w)
{
    if (!qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QComboBox*>(w) && !qobject_cast<const QTextEdit*>(w)
        && !qobject_cast<const QPlainTextEdit*>(w) && !qobject_cast<const QAbstractSpinBox*>(w))
        return false;
    // The line edit inside a combo or spin box is drawn by its owner.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    return true;
}

bool differs(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))})
           >= 12;
}

// The ancestor that holds `w` with `margin` pixels around it.
QWidget* holderAround(QWidget* w, int margin)
{
    QWidget* holder = w->parentWidget();
    while (holder->parentWidget()
           && !holder->rect().contains(
               QRect(w->mapTo(holder, QPoint()), w->size()).adjusted(-margin, -margin, margin, margin)))
        holder = holder->parentWidget();
    return holder;
}

// The sides of `input` ("top", "left", ...) along which no line is drawn: a pixel eight inside
// its edge (or its middle) is its face, and a line is a pixel from five inside (a margin in
// its style) to sixteen outside (a grid cell's inset) that differs.
QStringList sidesWithoutLine(QWidget* input)
{
    constexpr int margin = 16; // a grid cell may hold its input a few pixels inside its lines
    QWidget* holder = holderAround(input, margin);
    const QRect at(input->mapTo(holder, QPoint()), input->size());
    const QImage shot = holder->grab().toImage().scaled(holder->size());
    const auto pixel = [&](QPoint p) {
        p.setX(std::clamp(p.x(), 0, shot.width() - 1));
        p.setY(std::clamp(p.y(), 0, shot.height() - 1));
        return shot.pixel(p);
    };
    struct Side {
        const char* name;
        QPoint edge;   // a point on the side
        QPoint inward; // one pixel towards the face
    };
    QStringList missing;
    for (const double along : {0.3, 0.7}) {
        const int x = at.left() + int(at.width() * along);
        const int y = at.top() + int(at.height() * along);
        for (const Side& side : {Side{"top", {x, at.top()}, {0, 1}}, Side{"bottom", {x, at.bottom()}, {0, -1}},
                                 Side{"left", {at.left(), y}, {1, 0}}, Side{"right", {at.right(), y}, {-1, 0}}}) {
            const int depth = std::min(8, (side.inward.x() ? at.width() : at.height()) / 2);
            const QRgb face = pixel(side.edge + side.inward * depth);
            bool line = false;
            for (int step = std::min(5, depth - 1); step >= -margin && !line; --step)
                line = differs(pixel(side.edge + side.inward * step), face);
            if (!line && !missing.contains(QLatin1String(side.name)))
                missing << QLatin1String(side.name);
        }
    }
    return missing;
}

struct EditorLook : ::testing::TestWithParam<EditorCase> {
    test::EmbeddedBackend backend;
    test::SiteRef site;
    QWidget window;
    DocEditor* editor = nullptr;

    void SetUp() override
    {
        test::pinTickingClock(QDateTime(kEditorDay, QTime(9, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
        window.resize(pageArea());
        editor = GetParam().prepare(site)(&window);
        editor->resize(window.size());
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        test::settle();
        test::saveShot(&window, QStringLiteral("editor_%1.png").arg(QLatin1String(GetParam().name)));
        for (auto* scroll : editor->findChildren<QScrollArea*>())
            if (scroll->isVisible() && scroll->widget())
                test::saveShot(scroll->widget(),
                               QStringLiteral("editor_%1_%2.png")
                                   .arg(QLatin1String(GetParam().name), scroll->widget()->objectName()));
    }
    void TearDown() override
    {
        delete editor;
        QThreadPool::globalInstance()->waitForDone(30000);
        test::unpinClock();
    }

    // The widgets of the editor a person can see, scrolled into view or not.
    QList<QWidget*> shownWidgets() const
    {
        QList<QWidget*> shown;
        for (QWidget* w : editor->findChildren<QWidget*>())
            if (w->isVisibleTo(editor) && w->width() > 0 && w->height() > 0)
                shown << w;
        return shown;
    }
};

// Fields of bordered grid cells whose lines sit farther from the field than the scan reaches
// (a wide cost cell, a work plan's name beside its signature box): a look at the screens shows them boxed.
const QStringList kCellsBeyondReach{QStringLiteral("costField"), QStringLiteral("wpCellField")};

TEST_P(EditorLook, EveryInputHasALineOnEachSide)
{
    for (QWidget* w : shownWidgets()) {
        if (!isInput(w) || kCellsBeyondReach.contains(w->property("role").toString()))
            continue;
        const QStringList missing = sidesWithoutLine(w);
        EXPECT_TRUE(missing.isEmpty()) << test::describeWidget(w) << " has no line at "
                                       << missing.join(", ").toStdString();
    }
}

TEST_P(EditorLook, NoLabelOrButtonIsCutByItsCell)
{
    for (QWidget* w : shownWidgets()) {
        const auto* label = qobject_cast<const QLabel*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        if (label) {
            // Wrapping and eliding labels fit their text to their width themselves.
            if (label->text().isEmpty() || label->wordWrap() || qobject_cast<const ElidedLabel*>(label)
                || label->textFormat() == Qt::RichText)
                continue;
        } else if (!button || button->text().isEmpty()) {
            continue;
        }
        const QSize needed = w->sizeHint();
        EXPECT_GE(w->width(), needed.width())
            << test::describeWidget(w) << " is cut at the side: " << w->width() << " of " << needed.width() << " px";
        EXPECT_GE(w->height() + 2, w->fontMetrics().height())
            << test::describeWidget(w) << " is cut at the top or bottom: " << w->height() << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorLook, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
