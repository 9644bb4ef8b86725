/*
 * Stores texts that look like markup, opens the screens that show them and checks that the labels
 * do not interpret them. A table pairs each screen with a function that stores its data and builds
 * it and one that tells when it has loaded; one loop then shows each screen, waits, raises a toast
 * and examines the labels. The screens share one set of sample data, so what an earlier entry
 * stored is still there for a later one.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/notice_screen.h"
#include "desktop/screens/archive/site_file_detail_screen.h"
#include "desktop/screens/risk/ra_library_pick_dialog.h"
#include "desktop/screens/risk/ra_library_tab.h"
#include "desktop/screens/risk/ra_meeting_tab.h"
#include "services/archive/notice_service.h"
#include "services/archive/site_file_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "support/fake_system_services.h"
#include "support/sample_sites.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <QLabel>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace veltaro {
namespace {

// Typed or stored texts that a label guessing "rich text" would change: a tag that bolds,
// one that reads the reader's own disk, comparisons, an entity, and a hazard with a
// bracketed note.
const QStringList kTexts{QStringLiteral("<b>B</b>"), QStringLiteral("<img src='file:///etc/hostname'>"),
                         QStringLiteral("a < b > c"), QStringLiteral("&amp;"), QStringLiteral("<주의> 난간")};

// What the label puts on the screen, read as a person reads it.
QString shown(const QLabel* label)
{
    // A label set to AutoText, QLabel's default, decides from its text, so the same Qt test is
    // asked here. Only a label that ends up as rich text goes through the document below.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    // Rendering drops the markup: `<b>B</b>` comes out as `B`, which no longer equals the stored
    // text and so shows the difference.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Visibility is taken relative to `root`, so a label inside a hidden panel is left out, whether or
// not `root` itself is on the screen.
QStringList shownTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << shown(label);
    return texts;
}

// One row of the table. `open` hands the widget over to the loop, and `loaded` is later called
// with that same widget.
struct Screen {
    const char* name;
    // Stores the texts where the screen reads them, then opens the screen.
    std::function<std::unique_ptr<QWidget>(const test::SiteRef&)> open;
    std::function<bool(QWidget*)> loaded;
};

// The cast is unchecked, so `W` must be the very class that the `open` of the same row creates.
template <typename W>
bool notLoading(QWidget* w)
{
    return !static_cast<W*>(w)->isLoading();
}

// The order of the rows matters: the pick dialog stores nothing of its own and comes after the
// library tab, whose row has already added the library items.
TEST(PlainTextLabels, StoredTextReadsBackVerbatimOnEveryScreen)
{
    test::SampleSites sample(QDateTime(QDate(2025, 3, 20), QTime(10, 0)));
    test::ScopedFakeSystemServices system;
    const test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
    const Screen screens[] = {
        {"notice list",
         [](const test::SiteRef&) -> std::unique_ptr<QWidget> {
             // Each text is used as both title and body, so the two places are tried with the same
             // content.
             for (const QString& text : kTexts)
                 NoticeService::createNotice(text, text, NoticeImportance::normal, false);
             return std::make_unique<NoticeScreen>();
         },
         notLoading<NoticeScreen>},
        {"자료실 detail",
         [](const test::SiteRef& site) -> std::unique_ptr<QWidget> {
             // One post carries all five texts, the title joined with bars and the body with line
             // breaks, because the detail screen is opened for a single id.
             const QString id = SiteFileService::createPost(site.id, std::nullopt, kTexts.join(QStringLiteral(" | ")),
                                                            kTexts.join(QLatin1Char('\n')));
             return std::make_unique<SiteFileDetailScreen>(id);
         },
         notLoading<SiteFileDetailScreen>},
        {"library tab",
         [](const test::SiteRef&) -> std::unique_ptr<QWidget> {
             for (const QString& text : kTexts)
                 RiskAssessmentService::addLibraryItem({.hazard = text, .measure = text});
             return std::make_unique<RaLibraryTab>();
         },
         notLoading<RaLibraryTab>},
        {"pick dialog",
         [](const test::SiteRef& site) -> std::unique_ptr<QWidget> {
             // Reads the library items added by the row above, so it must stay after it.
             return std::make_unique<RaLibraryPickDialog>(site.id);
         },
         notLoading<RaLibraryPickDialog>},
        {"meeting list",
         [](const test::SiteRef& site) -> std::unique_ptr<QWidget> {
             // The text goes into the work type, while site and date stay ordinary, so each text
             // makes a log of its own.
             for (const QString& text : kTexts)
                 RaMeetingService::createLog(
                     {.siteId = site.id, .siteName = site.name, .meetDate = QDate(2025, 3, 20), .workType = text});
             return std::make_unique<RaMeetingTab>();
         },
         notLoading<RaMeetingTab>},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        // The page lives for one pass only and is destroyed before the next screen stores its
        // texts.
        std::unique_ptr<QWidget> page = screen.open(site);
        page->resize(1400, 1000);
        page->show();
        // Labels may be filled only once loading ends, so nothing is examined before; a screen
        // that never finishes ends the whole test here.
        ASSERT_TRUE(test::waitUntil([&] { return screen.loaded(page.get()); }));
        // The toast is looked up by window, and the page has no parent, so `page->window()` is the
        // page itself.
        Toast::show(page.get(), kTexts.join(QStringLiteral(" / ")));
        const QStringList texts = shownTexts(page.get()) + QStringList{Toast::current(page->window())->text()};
        for (const QString& text : kTexts) {
            const bool found =
                std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) { return t.contains(text); });
            EXPECT_TRUE(found) << text.toStdString() << " among " << texts.join(QStringLiteral(" ‖ ")).toStdString();
        }
        // This goes over hidden labels too. Labels set to RichText are left out because their text
        // is meant as markup; for the others, what is shown must equal what was set, so an
        // AutoText label that takes a stored tag for formatting fails.
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->textFormat() != Qt::RichText) {
                EXPECT_EQ(shown(label), label->text()) << label->text().toStdString();
            }
        }
    }
}

} // namespace
} // namespace veltaro
