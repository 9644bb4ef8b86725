#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_library_tab.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"
#include "theme/app_style_sheet.h"
#include "widgets/growing_text_edit.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace veltaro {
namespace {

QList<StyleScope> everyScope()
{
    QList<StyleScope> scopes;
    for (int scope = 0; scope <= static_cast<int>(StyleScope::all); ++scope)
        scopes << static_cast<StyleScope>(scope);
    return scopes;
}

// A name without a value would stay in the sheet as "@name", and Qt drops such a
// declaration without a word.
TEST(AppStyleSheet, EveryNamedValueIsPutIn)
{
    for (const StyleScope scope : everyScope()) {
        const QString sheet = appStyleSheetRules(scope);
        const qsizetype at = sheet.indexOf(QLatin1Char('@'));
        EXPECT_EQ(at, -1) << qPrintable(sheet.mid(at, 40));
        EXPECT_TRUE(sheet.contains(QStringLiteral("font-family: \"NanumGothic\"")));
    }
}

// A page's sheet beats the application's whatever the specificity: each holds the window's
// rules again, and every sheet keeps the whole sheet's order, so which rule wins among them
// is the same as under the whole sheet.
TEST(AppStyleSheet, EachPartsRulesHoldTheWindowsInTheWholeSheetsOrder)
{
    const QStringList whole = appStyleSheetRules(StyleScope::all).split(QLatin1Char('\n'));
    const QStringList window = appStyleSheetRules(StyleScope::window).split(QLatin1Char('\n'));
    for (const StyleScope scope : everyScope()) {
        const QStringList part = appStyleSheetRules(scope).split(QLatin1Char('\n'));
        qsizetype at = 0;
        for (const QString& line : part) {
            while (at < whole.size() && whole.at(at) != line)
                ++at;
            ASSERT_LT(at, whole.size()) << static_cast<int>(scope) << " out of order: " << qPrintable(line);
            ++at;
        }
        for (const QString& line : window)
            EXPECT_TRUE(part.contains(line)) << static_cast<int>(scope) << " lacks " << qPrintable(line);
    }
    EXPECT_LT(appStyleSheetRules(StyleScope::homePage).size() * 5, whole.join(QLatin1Char('\n')).size())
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
    const Site site = sample.addSite(QStringLiteral("한빛 신축공사"));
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
