#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_library_tab.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"
#include "theme/app_style_sheet.h"
#include "theme/style_rules.h"
#include "widgets/growing_text_edit.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>

#include <algorithm>

namespace veltaro {
namespace {

QList<StyleScope> everyScope()
{
    QList<StyleScope> scopes;
    for (int scope = 0; scope <= static_cast<int>(StyleScope::all); ++scope)
        scopes << static_cast<StyleScope>(scope);
    return scopes;
}

bool isPart(StyleScope scope) { return scope != StyleScope::window && scope != StyleScope::all; }

// A name without a value would stay in the sheet as "@name", and Qt drops such a
// declaration without a word.
TEST(AppStyleSheet, EveryNamedValueIsPutIn)
{
    for (const StyleScope scope : everyScope()) {
        const QString sheet = appStyleSheetRules(scope);
        const qsizetype at = sheet.indexOf(QLatin1Char('@'));
        EXPECT_EQ(at, -1) << qPrintable(sheet.mid(at, 40));
    }
    for (const StyleScope scope : {StyleScope::window, StyleScope::all})
        EXPECT_TRUE(appStyleSheetRules(scope).contains(QStringLiteral("font-family: \"NanumGothic\"")));
}

// Qt drops a pixel size with a fraction, and the text then shows in the size it inherits: the
// sheet gives whole pixels (halves rounded, as Qt draws text), and its labels show them.
TEST(AppStyleSheet, EveryFontSizeReachesItsLabelFractionsRounded)
{
    const struct {
        const char* role;
        int pixels;
    } cases[] = {{"sidebarTagline", 12}, {"sidebarUserRole", 11}, {"loginTagline", 13}, {"sidebarProduct", 17}};
    QWidget host;
    host.setStyleSheet(appStyleSheetRules(StyleScope::all));
    for (const auto& c : cases) {
        auto* label = new QLabel(QStringLiteral("안전관리"), &host);
        label->setProperty("role", QString::fromLatin1(c.role));
        label->ensurePolished();
        EXPECT_EQ(label->font().pixelSize(), c.pixels) << c.role;
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), c.pixels) << c.role;
    }
    const QRegularExpression fraction(QStringLiteral("font-size:\\s*\\d+\\.\\d+px"));
    for (const StyleScope scope : everyScope())
        EXPECT_FALSE(appStyleSheetRules(scope).contains(fraction))
            << "none left to drop in " << static_cast<int>(scope);
}

TEST(StyleRules, SpecificityCountsIdsAttributesStatesAndClassNames)
{
    const struct {
        const char* selector;
        int specificity;
    } cases[] = {
        {"QWidget", 0x1},
        {"*", 0x0},
        {"QComboBox QLineEdit", 0x2},
        {"QLineEdit:focus", 0x11},
        {"QComboBox::drop-down", 0x11},
        {"QLabel[role=\"kit:Month\"]", 0x11},
        {"QLineEdit[outlined=\"true\"]:focus", 0x21},
        {"QWidget#page", 0x101},
        {"QFrame#toast QPushButton", 0x102},
        {"QWidget#sidebar QScrollArea#sidebarMenu > QWidget > QWidget", 0x204},
        {"QDialog#outputSectionDialog QCheckBox::indicator:checked", 0x122},
    };
    for (const auto& c : cases)
        EXPECT_EQ(specificityOf(QString::fromUtf8(c.selector)), c.specificity) << c.selector;
}

TEST(StyleRules, EachSelectorOfARuleIsARuleOfItsOwnAndCommentsAreLeftOut)
{
    const QList<StyleRule> rules =
        styleRulesOf(u"/* lead */ QLabel, QFrame[role=\"a,b\"] { color: red; }\nQWidget#x{ margin: 1px }");
    ASSERT_EQ(rules.size(), 3);
    EXPECT_EQ(rules[0].selector, QStringLiteral("QLabel"));
    EXPECT_EQ(rules[1].selector, QStringLiteral("QFrame[role=\"a,b\"]"));
    EXPECT_EQ(rules[1].declarations, QStringLiteral("color: red;"));
    EXPECT_EQ(rules[2].selector, QStringLiteral("QWidget#x"));
    EXPECT_EQ(styleRulesOf(sheetOf(rules)).size(), 3);
}

// A part's sheet lies on top of the window's, and the style ranks every rule of a deeper
// sheet above those of a shallower one. So that the same rule wins as under the whole sheet:
// every rule of a part's own is at least as specific as a role on a class (in one sheet the
// window's less specific rules lost to it as well), the part's sheet repeats the window's
// more specific rules, and every sheet keeps the whole sheet's order.
TEST(AppStyleSheet, EachPartRepeatsTheWindowsRulesThatWouldOutrankItsOwnInTheWholeSheetsOrder)
{
    const QList<StyleRule> whole = styleRulesOf(appStyleSheetRules(StyleScope::all));
    const QList<StyleRule> window = styleRulesOf(appStyleSheetRules(StyleScope::window));
    const auto same = [](const StyleRule& a, const StyleRule& b) {
        return a.selector == b.selector && a.declarations == b.declarations;
    };
    const auto isWindowRule = [&](const StyleRule& rule) {
        return std::any_of(window.begin(), window.end(), [&](const StyleRule& w) { return same(w, rule); });
    };
    for (const StyleScope scope : everyScope()) {
        if (!isPart(scope))
            continue;
        const QList<StyleRule> part = styleRulesOf(appStyleSheetRules(scope));
        qsizetype at = 0;
        for (const StyleRule& rule : part) {
            while (at < whole.size() && !same(whole.at(at), rule))
                ++at;
            ASSERT_LT(at, whole.size()) << static_cast<int>(scope) << " out of order: " << qPrintable(rule.selector);
            ++at;
            if (!isWindowRule(rule)) {
                EXPECT_GE(specificityOf(rule.selector), roleOnClassSpecificity)
                    << static_cast<int>(scope) << " would lose to the window's rules: " << qPrintable(rule.selector);
            }
        }
        for (const StyleRule& rule : window) {
            const bool repeated =
                std::any_of(part.begin(), part.end(), [&](const StyleRule& p) { return same(p, rule); });
            EXPECT_EQ(repeated, specificityOf(rule.selector) > roleOnClassSpecificity)
                << static_cast<int>(scope) << ": " << qPrintable(rule.selector);
        }
    }
    EXPECT_LT(appStyleSheetRules(StyleScope::homePage).size() * 5, appStyleSheetRules(StyleScope::all).size())
        << "a page's rules are meant to be a small part";
}

// The field's top edge, as drawn, stands out from what is just inside it: an empty field
// is a box, not blank space.
bool looksOutlined(QWidget* field)
{
    const QImage shot = field->grab().toImage();
    const QColor edge = shot.pixelColor(shot.width() / 2, 0);
    const QColor inside = shot.pixelColor(shot.width() / 2, 4);
    return std::abs(edge.red() - inside.red()) + std::abs(edge.green() - inside.green())
               + std::abs(edge.blue() - inside.blue())
           > 30;
}

// Every text field, text box and choice a person can type into or pick, shown in `root`.
QList<QWidget*> inputsOf(QWidget* root)
{
    QList<QWidget*> inputs;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool input = (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()))
                           || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w);
        if (input && w->isVisibleTo(root) && w->isEnabled())
            inputs << w;
    }
    return inputs;
}

QString describe(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return QStringLiteral("QLineEdit '%1'").arg(line->placeholderText());
    if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        return QStringLiteral("QPlainTextEdit '%1'").arg(box->placeholderText());
    return QString::fromLatin1(w->metaObject()->className());
}

TEST(AppStyleSheet, EveryInputOfTheCouncilFormAndTheLibraryEntryIsOutlined)
{
    test::SampleSites sample(QDateTime(QDate(2025, 3, 20), QTime(10, 0)));
    const test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
    SafetyCouncilWrite council(site, std::nullopt, [] {});
    council.resize(1200, 1600);
    council.show();
    ASSERT_TRUE(test::waitUntil([&] { return !council.isPreparing(); }));
    test::saveShot(&council, QStringLiteral("council_form_outlined.png"));
    const QList<QWidget*> fields = inputsOf(&council);
    ASSERT_TRUE(fields.contains(council.writerField()));
    ASSERT_TRUE(fields.contains(council.attendeeCountField()));
    ASSERT_TRUE(fields.contains(council.decisionField(0)));
    EXPECT_GT(fields.size(), 20) << "info, decisions, extra rows and attendees";
    for (QWidget* field : fields)
        EXPECT_TRUE(looksOutlined(field)) << describe(field).toStdString();

    RaLibraryItemDialog entry(std::nullopt);
    entry.show();
    const QList<QWidget*> entryFields = inputsOf(&entry);
    EXPECT_GE(entryFields.size(), 3);
    for (QWidget* field : entryFields)
        EXPECT_TRUE(looksOutlined(field)) << describe(field).toStdString();
    test::saveShot(&entry, QStringLiteral("library_entry_outlined.png"));
}

} // namespace
} // namespace veltaro
