/*
 * Checks that roles and text styles set on widgets reach what is drawn under the application's
 * theme. The label tests set a role or style, have the widget polished and read its palette or
 * font, while the viewer test grabs the window and samples pixels.
 */
#include "support/sample_pdf.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/pdf_preview_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

using namespace veltaro;

namespace {

QColor textColour(QWidget* widget)
{
    // Polishing applies the style sheet to a widget that was never shown. For one already polished
    // it does nothing, so a later colour change has to come from `setRole` itself.
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

// The tests run under the program's own style sheet (test_main applies the theme).
TEST(ThemeRoles, ARoleGivesTheStyleSheetsColourAndFollowsAChangeWhileShown)
{
    QLabel label(QStringLiteral("3건"));
    setRole(&label, "listCount");
    label.show();
    EXPECT_EQ(roleOf(&label), QStringLiteral("listCount"));
    EXPECT_EQ(textColour(&label), AppColors::secondaryText);

    // The label is already shown and polished here, so this passes only if changing the role
    // restyles it at once.
    setRole(&label, "onDarkText");
    EXPECT_EQ(textColour(&label), QColor(Qt::white));
}

TEST(ThemeRoles, TextStylesAndStyledLabelsCarryTheirSizeAndWeight)
{
    std::unique_ptr<QLabel> title(styledLabel(QStringLiteral("제목"), "editorHeading"));
    title->ensurePolished();
    EXPECT_EQ(title->font().pixelSize(), 18);
    EXPECT_TRUE(title->font().bold());

    QLabel body(QStringLiteral("본문"));
    setTextStyle(&body, TextStyle::bodyLarge);
    body.ensurePolished();
    EXPECT_EQ(roleOf(&body), QString::fromLatin1(textStyleRole(TextStyle::bodyLarge)));
    // The expected font comes from a label styled directly with the CSS of the same text style, so
    // the role's rule and `AppTheme::css` must agree.
    EXPECT_EQ(body.font(), [] {
        QLabel plain;
        plain.setStyleSheet(AppTheme::css(TextStyle::bodyLarge));
        plain.ensurePolished();
        return plain.font();
    }());
}

TEST(ThemeRoles, ThePlainDialogBackgroundLeavesTheFullScreenViewerBlack)
{
    FullscreenPdfViewer viewer(test::samplePdf(1), QStringLiteral("문서"), QStringLiteral("a.pdf"));
    viewer.resize(800, 600);
    viewer.show();
    const QImage shot = viewer.grab().toImage();
    // The header's corner and the page area around the page: black, so the white
    // title and buttons stay readable.
    EXPECT_EQ(QColor(shot.pixel(4, 4)), QColor(Qt::black));
    // Four pixels in from the lower left corner, for example y = 596 in a shot 600 high.
    EXPECT_EQ(QColor(shot.pixel(4, shot.height() - 4)), QColor(Qt::black));
    viewer.close();
}

} // namespace
