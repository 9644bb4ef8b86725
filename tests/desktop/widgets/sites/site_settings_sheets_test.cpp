/*
 * Tests the side sheets for a site's attendance defaults and its equipment, through their real
 * widgets and against an embedded backend. The fixture opens a sheet over a page window, waits
 * until its panel has loaded and hands the panel to the test, which fills in inputs, presses
 * buttons and looks at the callback, the toast or the stored rows. Saving, deleting and closing
 * finish later, so the tests wait for a visible sign of them before they check. The sheet member
 * follows the sheet opened last and turns null once that one is destroyed, which is how closing is
 * noticed.
 */
#include "desktop/widgets/kit/side_sheet.h"
#include "desktop/widgets/sites/site_attendance_panel.h"
#include "desktop/widgets/sites/site_equipment_panel.h"
#include "platform/backend/backend.h"
#include "services/sites/site_attendance_defaults_service.h"
#include "services/sites/site_equipment_service.h"
#include "services/sites/site_scope.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"
#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>

#include <cstdlib>

using namespace veltaro;

namespace {
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1200, 800);
        window.setObjectName(QStringLiteral("page"));
        window.setStyleSheet(AppTheme::desktopTheme().styleSheet);
        window.show();
    }

    QString toastText() const
    {
        // Toast::current() wants a non-const widget, hence the cast. With no toast on screen the
        // result is an empty text, so a comparison fails instead of crashing.
        Toast* toast = Toast::current(const_cast<QWidget*>(&window));
        return toast ? toast->text() : QString();
    }

    SiteAttendancePanel* openAttendance(SiteAttendancePanel::OnApply onApply = {})
    {
        sheet = showSiteAttendancePanel(&window, std::move(onApply), siteId, QStringLiteral("제1현장"));
        auto* panel = qobject_cast<SiteAttendancePanel*>(sheet->body());
        // A load that is still running could overwrite what a test types. EXPECT is used because
        // ASSERT returns without a value and so cannot stand in a function that returns one.
        EXPECT_TRUE(test::waitUntil([panel] { return !panel->isLoading(); }));
        return panel;
    }

    SiteEquipmentPanel* openEquipment(SiteEquipmentPanelOptions options = {})
    {
        sheet = showSiteEquipmentPanel(&window, siteId, QStringLiteral("제1현장"), std::move(options));
        auto* panel = qobject_cast<SiteEquipmentPanel*>(sheet->body());
        EXPECT_TRUE(test::waitUntil([panel] { return !panel->isLoading(); }));
        return panel;
    }

    QString addEquipment(const QString& type, const QString& label, const QString& name)
    {
        // The entry gets a single field, so its edit form shows one row whatever its kind would
        // offer. The returned id is what the selection works with.
        return SiteEquipmentService::create(siteId, type, label, name, {QStringLiteral("제조사")},
                                            {{QStringLiteral("제조사"), QStringLiteral("두산")}});
    }

    // The sheet has stopped sliding and stands at the window's right edge.
    bool slidIn()
    {
        // Both conditions are needed: the panel has no animation left and its last pixel column is
        // the sheet's last one. QRect::right() is x + width - 1, hence the - 1. The null check
        // covers a sheet that closes during the wait.
        return test::waitUntil([this] {
            return sheet && !sheet->findChild<QPropertyAnimation*>()
                   && sheet->panel()->geometry().right() == sheet->width() - 1;
        });
    }

    // Seen whole: shown, and its rectangle within the window.
    bool insideWindow(QWidget* widget) const
    {
        const QRect at(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        // The visible region is tested too, because a widget clipped away by a parent, as in a
        // scroll area, still counts as visible and may still have its rectangle within the window.
        return widget->isVisibleTo(&window) && window.rect().contains(at) && !widget->visibleRegion().isEmpty();
    }

    int visibleButtons(QWidget* root, const QString& text) const
    {
        int count = 0;
        // Adds 1 for each button that is shown and has exactly this text, so "선택" does not count
        // "선택됨".
        for (QPushButton* button : root->findChildren<QPushButton*>())
            count += button->isVisibleTo(&window) && button->text() == text;
        return count;
    }

    static QStringList shownNames(QWidget* panel)
    {
        QStringList names;
        // Reads the full text, since the painted one may be cut short to fit the tile.
        for (ElidedLabel* name : panel->findChildren<ElidedLabel*>(QStringLiteral("equipmentName")))
            if (name->isVisible())
                names << name->fullText();
        return names;
    }

    // `after` is `before` under the sheet's black barrier.
    static bool dimmed(const QColor& before, const QColor& after)
    {
        // Black at alpha a leaves (255 - a) / 255 of each channel; at an alpha of 102, for
        // instance, 200 would become 120. The tolerance of 3 allows for rounding when the colours
        // are blended.
        const auto under = [](int channel) { return channel * (255 - SideSheet::barrierAlpha) / 255; };
        return std::abs(after.red() - under(before.red())) <= 3 && std::abs(after.green() - under(before.green())) <= 3
               && std::abs(after.blue() - under(before.blue())) <= 3;
    }

    // Entries saved one after the other list in a fixed order.
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    // The order of these members matters: the backend reference and the site come out of sample,
    // so it has to be built first. The window, with the sheets in it, is destroyed before the
    // backend goes.
    test::EmbeddedBackend& backend = sample.backend;
    QString siteId = sample.addSite(QStringLiteral("제1현장")).id;
    QWidget window;
    QPointer<SideSheet> sheet;
};
} // namespace

TEST_F(SheetTest, SideSheetClosesFromTheBarrierButNotFromItsPanel)
{
    SideSheet* opened = SideSheet::open(&window, QStringLiteral("제목"), QStringLiteral("현장"), 460);
    QPointer<SideSheet> alive(opened);
    bool closed = false;
    QObject::connect(opened, &SideSheet::closed, [&] { closed = true; });
    EXPECT_EQ(opened->geometry(), window.rect());
    // The panel is 460 wide at the right edge of a 1200 wide window, so it begins at x = 740: 1100
    // is on it and 100 is on the barrier.
    test::press(opened, QPointF(window.width() - 100, 300)); // on the panel
    EXPECT_FALSE(closed);
    test::press(opened, QPointF(100, 300)); // on the dimmed page
    EXPECT_TRUE(closed);
    // The sheet is deleted by a posted event. No event loop is running here, so the event has to
    // be delivered by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(SheetTest, AttendanceSheetStartsWithOneLinePerTableAndHandsOverTrimmedValues)
{
    // Stays empty until the callback runs, which tells "not called" from "called with empty
    // values".
    std::optional<SiteAttendanceDefaults> handed;
    SiteAttendancePanel* panel = openAttendance([&](const SiteAttendanceDefaults& d) { handed = d; });
    ASSERT_EQ(panel->companies()->rowCount(), 1);
    ASSERT_EQ(panel->equipment()->rowCount(), 1);
    EXPECT_FALSE(panel->companies()->removeButton(0)->isEnabled()) << "the last line stays";

    panel->staffInput()->setText(QStringLiteral(" 4 "));
    panel->companies()->nameInput(0)->setText(QStringLiteral(" 가나건설 "));
    panel->companies()->countInput(0)->setText(QStringLiteral("3명"));
    panel->companies()->addButton()->click();
    panel->companies()->countInput(1)->setText(QStringLiteral("2")); // count only: kept
    panel->companies()->addButton()->click();
    panel->companies()->nameInput(2)->setText(QStringLiteral("   ")); // blanks only: dropped
    EXPECT_TRUE(panel->companies()->removeButton(0)->isEnabled());

    panel->applyButton()->click();
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->staffCount, QStringLiteral("4"));
    // Counts are texts, so "3명" keeps its suffix. The second line has no name but a count and is
    // kept; the third held nothing but blanks and is gone.
    EXPECT_EQ(handed->companies,
              (QList<AttItem>{{QStringLiteral("가나건설"), QStringLiteral("3명")}, {QString(), QStringLiteral("2")}}));
    // The untouched equipment table still shows its one blank line, which must not become an
    // entry.
    EXPECT_TRUE(handed->equipment.isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return sheet.isNull(); })) << "handing over closes the sheet";
    EXPECT_FALSE(SiteAttendanceDefaultsService::get(siteId).has_value()) << "handing over stores nothing";
}

TEST_F(SheetTest, AttendanceSaveStoresTheShownValuesAndAFreshSheetShowsThemAgain)
{
    SiteAttendancePanel* panel = openAttendance();
    panel->staffInput()->setText(QStringLiteral("12"));
    panel->equipment()->nameInput(0)->setText(QStringLiteral("굴착기"));
    panel->equipment()->countInput(0)->setText(QStringLiteral("1"));
    panel->saveButton()->click();
    // The toast is the sign that the save is done; reading the service earlier could miss the row.
    ASSERT_TRUE(test::waitUntil([&] { return toastText() == QStringLiteral("저장 완료"); }));
    EXPECT_EQ(SiteAttendanceDefaultsService::get(siteId), panel->current());
    sheet->dismiss();

    SiteAttendancePanel* again = openAttendance();
    EXPECT_EQ(again->staffInput()->text(), QStringLiteral("12"));
    EXPECT_EQ(again->equipment()->nameInput(0)->text(), QStringLiteral("굴착기"));
    // No company was stored, yet the table offers one blank line to type in.
    EXPECT_EQ(again->companies()->rowCount(), 1);
}

TEST_F(SheetTest, AfterAFailedLoadSaveCannotOverwriteTheStoredDefaults)
{
    const SiteAttendanceDefaults stored{
        siteId, QStringLiteral("7"), {{QStringLiteral("가나건설"), QStringLiteral("5")}}, {}};
    SiteAttendanceDefaultsService::save(stored);

    // The connection is taken away only while the sheet loads. openAttendance() returns after the
    // load has ended, so reconnecting cannot rescue it, and the service can be read again below.
    Backend::initialize(nullptr); // the load fails
    SiteAttendancePanel* panel = openAttendance();
    backend.reconnect();
    EXPECT_TRUE(panel->loadFailed());
    // The empty inputs do not mean that nothing is stored, so saving them would wipe the defaults.
    // Apply stays enabled because it only hands the values over and writes nothing.
    EXPECT_FALSE(panel->saveButton()->isEnabled());
    EXPECT_TRUE(panel->applyButton()->isEnabled());
    EXPECT_TRUE(panel->staffInput()->text().isEmpty());

    // A click on a disabled button has no effect. settle() gives a save that was started after all
    // the time to reach the store before the comparison.
    panel->saveButton()->click();
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(SiteAttendanceDefaultsService::get(siteId), stored);
}

TEST_F(SheetTest, EquipmentPickModeHandsOverTheFirstSelectedEntryInListOrder)
{
    const QString older = addEquipment(QStringLiteral("excavator"), QStringLiteral("굴착기"), QStringLiteral("1호"));
    const QString newer = addEquipment(QStringLiteral("excavator"), QStringLiteral("굴착기"), QStringLiteral("2호"));
    addEquipment(QStringLiteral("forklift"), QStringLiteral("지게차"), QStringLiteral("지게차 1"));

    std::optional<SiteEquipment> picked;
    SiteEquipmentPanelOptions options;
    options.pickMode = true;
    options.filterType = QStringLiteral("excavator");
    options.onPick = [&](const SiteEquipment& e) { picked = e; };
    SiteEquipmentPanel* panel = openEquipment(options);
    ASSERT_EQ(panel->filtered().size(), 2) << "the kind filter hides the forklift";

    // Nothing is selected yet: apply() asks for a choice, calls no callback and leaves the panel
    // usable for the steps below.
    panel->apply();
    EXPECT_EQ(toastText(), QStringLiteral("넣을 제원을 선택하세요"));
    EXPECT_FALSE(picked.has_value());

    // The older entry is selected first on purpose, so taking the first in order of selection
    // would give the wrong one.
    panel->toggleSelected(older);
    panel->toggleSelected(newer);
    panel->apply();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, newer) << "the more recently updated entry comes first";
    EXPECT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
}

TEST_F(SheetTest, EquipmentSelectAllSearchAndEmptyTexts)
{
    SiteEquipmentPanelOptions options;
    options.pickMode = true;
    SiteEquipmentPanel* empty = openEquipment(options);
    // A site without equipment loads to an empty list and is no failure.
    EXPECT_TRUE(empty->filtered().isEmpty());
    sheet->dismiss();

    const QString a = addEquipment(QStringLiteral("excavator"), QStringLiteral("굴착기"), QStringLiteral("1호"));
    const QString b = addEquipment(QStringLiteral("forklift"), QStringLiteral("지게차"), QStringLiteral("2호"));
    SiteEquipmentPanel* panel = openEquipment(options);
    panel->setSearch(QStringLiteral("지게"));
    ASSERT_EQ(panel->filtered().size(), 1);
    panel->setSearch(QStringLiteral("없는 이름"));
    EXPECT_TRUE(panel->filtered().isEmpty());
    // With the search cleared, both entries are in the list again for toggleAll() to reach.
    panel->setSearch({});
    panel->toggleSelected(a);
    // With one of two selected, toggleAll() adds the missing one instead of clearing. The result
    // is a before b, although the list shows the newer b first. Only when all are selected does
    // the next call clear them.
    panel->toggleAll();
    EXPECT_EQ(panel->selectedIds(), (QStringList{a, b}));
    panel->toggleAll();
    EXPECT_TRUE(panel->selectedIds().isEmpty());
}

TEST_F(SheetTest, EquipmentFormChecksItsInputAndStoresANewEntry)
{
    SiteEquipmentPanel* panel = openEquipment();
    panel->openAdd();
    // A new form has no rows until a kind is chosen, as the rows come from the kind's titles.
    EXPECT_EQ(panel->fieldRowCount(), 0);
    panel->save();
    EXPECT_EQ(toastText(), QStringLiteral("장비 종류를 선택하세요"));

    panel->chooseKind(WorkPlanType::byKey(QStringLiteral("excavator")));
    ASSERT_EQ(panel->fieldRowCount(), 16);
    for (int i = 0; i < panel->fieldRowCount(); ++i)
        panel->titleInput(i)->setText(QStringLiteral("  "));
    panel->save();
    EXPECT_EQ(toastText(), QStringLiteral("항목을 1개 이상 입력하세요"));

    // Choosing the kind once more puts its titles back into the rows blanked above.
    panel->chooseKind(WorkPlanType::byKey(QStringLiteral("excavator")));
    panel->valueInput(0)->setText(QStringLiteral(" DX140 "));
    panel->valueInput(1)->setText(QStringLiteral("두산"));
    panel->save();
    ASSERT_TRUE(test::waitUntil([&] { return panel->entries().size() == 1 && !panel->isFormShown(); }));
    const SiteEquipment stored = SiteEquipmentService::listBySite(siteId).first();
    EXPECT_EQ(stored.equipType, QStringLiteral("excavator"));
    EXPECT_EQ(stored.equipLabel, QStringLiteral("굴착기"));
    // All 16 titles are stored though only two have a value. No name was entered, so the display
    // name falls back to the model in the first row, with its blanks trimmed.
    EXPECT_EQ(stored.fields.size(), 16);
    EXPECT_EQ(stored.displayName(), QStringLiteral("DX140"));
}

TEST_F(SheetTest, ChangingTheKindWhileEditingStoresTheNewTitlesUnderTheOldKind)
{
    addEquipment(QStringLiteral("excavator"), QStringLiteral("굴착기"), QStringLiteral("1호"));
    SiteEquipmentPanel* panel = openEquipment();
    panel->openEdit(panel->entries().first());
    EXPECT_EQ(panel->nameInput()->text(), QStringLiteral("1호"));
    // One row, from the stored entry's own fields, and not the 16 titles of an excavator.
    EXPECT_EQ(panel->fieldRowCount(), 1);

    panel->chooseKind(WorkPlanType::byKey(QStringLiteral("mobile_crane")));
    EXPECT_EQ(panel->nameInput()->text(), QStringLiteral("1호")) << "the name is kept";
    // Row 12 of the crane's titles is "붐 길이(m)", under which the value is looked up below.
    panel->valueInput(12)->setText(QStringLiteral("40"));
    panel->save();
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isFormShown() && !panel->isLoading(); }));
    const SiteEquipment stored = SiteEquipmentService::listBySite(siteId).first();
    EXPECT_EQ(stored.equipType, QStringLiteral("excavator")) << "an excavator never turns into another kind";
    EXPECT_EQ(stored.equipLabel, QStringLiteral("굴착기"));
    // The titles are the crane's while kind and label stay the excavator's. An edit replaces the
    // fields of an entry but keeps what it was created as.
    EXPECT_EQ(stored.fields, WorkPlanType::byKey(QStringLiteral("mobile_crane"))->equipFields());
    EXPECT_EQ(stored.values.value(QStringLiteral("붐 길이(m)")), QStringLiteral("40"));
}

TEST_F(SheetTest, EditingAnEntryOfAnUnknownKindAsksForAKind)
{
    addEquipment(QStringLiteral("retired_kind"), QStringLiteral("옛 장비"), QStringLiteral("1호"));
    SiteEquipmentPanel* panel = openEquipment();
    panel->openEdit(panel->entries().first());
    // No kind has the key "retired_kind", so the form starts with nothing chosen; -1 is how
    // QComboBox reports that. Saving is then refused just as for a new entry without a kind.
    EXPECT_EQ(panel->chosenKind(), nullptr);
    EXPECT_EQ(panel->kindBox()->currentIndex(), -1);
    panel->save();
    EXPECT_EQ(toastText(), QStringLiteral("장비 종류를 선택하세요"));
}

TEST_F(SheetTest, EquipmentDeletionAsksFirstAndRemovesSelectedEntriesInTurn)
{
    const QString a = addEquipment(QStringLiteral("excavator"), QStringLiteral("굴착기"), QStringLiteral("1호"));
    const QString b = addEquipment(QStringLiteral("excavator"), QStringLiteral("굴착기"), QStringLiteral("2호"));
    SiteEquipmentPanelOptions options;
    options.pickMode = true;
    SiteEquipmentPanel* panel = openEquipment(options);
    QStringList asked;
    bool answer = false;
    // Takes the place of the question to the user. The answer is captured by reference, so
    // changing the variable later changes what the next question gets.
    panel->setConfirm([&](QWidget*, const QString& message) {
        asked << message;
        return answer;
    });
    // With nothing selected there is only a toast, and no question is asked.
    panel->deleteChecked();
    EXPECT_EQ(toastText(), QStringLiteral("삭제할 항목을 선택하세요"));
    panel->toggleSelected(a);
    panel->toggleSelected(b);
    panel->deleteChecked();
    EXPECT_EQ(asked.last(), QStringLiteral("선택한 2개 제원을 삭제할까요?"));
    EXPECT_EQ(SiteEquipmentService::listBySite(siteId).size(), 2) << "answered no";

    answer = true;
    // Nothing is selected again before this call, so a refused deletion must have kept the
    // selection.
    panel->deleteChecked();
    ASSERT_TRUE(test::waitUntil([&] { return panel->entries().isEmpty() && !panel->isLoading(); }));
    // The ids of deleted entries must not stay selected, or a later action would work on entries
    // that are gone.
    EXPECT_TRUE(panel->selectedIds().isEmpty());
}

TEST_F(SheetTest, ScreenshotOfTheEquipmentSheet)
{
    const WorkPlanType* excavator = WorkPlanType::byKey(QStringLiteral("excavator"));
    QMap<QString, QString> values;
    // Every field gets a filler value so that no line of the tile is empty; four are then replaced
    // by realistic ones.
    for (const QString& f : excavator->equipFields())
        values.insert(f, QStringLiteral("값"));
    values[QStringLiteral("장비명(모델명)")] = QStringLiteral("DX140LCR");
    values[QStringLiteral("제조사")] = QStringLiteral("두산");
    values[QStringLiteral("등록번호")] = QStringLiteral("서울03가1234");
    values[QStringLiteral("검사유효기간")] = QStringLiteral("2026-12-31");
    SiteEquipmentService::create(siteId, excavator->key, excavator->label, QStringLiteral("1호 굴착기"),
                                 excavator->equipFields(), values);
    // Has no name, so its tile shows the label "지게차" instead.
    addEquipment(QStringLiteral("forklift"), QStringLiteral("지게차"), QString());
    // Taken before the sheet opens, as the undimmed picture to compare with.
    const QImage page = window.grab().toImage();
    SiteEquipmentPanelOptions options;
    options.pickMode = true;
    SiteEquipmentPanel* panel = openEquipment(options);
    // The first entry is the newest, the forklift. Selecting it makes one button read "선택됨" while
    // the other still reads "선택".
    panel->toggleSelected(panel->entries().first().id);
    ASSERT_TRUE(slidIn());

    // The page is dimmed under the whole window; the panel stands whole at its right edge.
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(sheet->geometry(), window.rect());
    EXPECT_EQ(sheet->panel()->geometry(), QRect(window.width() - 480, 0, 480, window.height()));
    // x = 100 is well left of the panel, which begins at 1200 - 480 = 720, so only the barrier
    // lies over the page here.
    EXPECT_TRUE(dimmed(page.pixelColor(100, 300), shown.pixelColor(100, 300)))
        << qPrintable(shown.pixelColor(100, 300).name());
    // Tiles newest first, the picked one marked, the pick bar below them.
    EXPECT_EQ(shownNames(panel), QStringList({QStringLiteral("지게차"), QStringLiteral("1호 굴착기")}));
    EXPECT_EQ(visibleButtons(panel, QStringLiteral("선택됨")), 1);
    EXPECT_EQ(visibleButtons(panel, QStringLiteral("선택")), 1);
    EXPECT_EQ(visibleButtons(panel, QStringLiteral("이 제원 넣기")), 1);
    test::saveShot(&window, QStringLiteral("equipment_sheet.png"));

    panel->openAdd();
    panel->chooseKind(excavator);
    ASSERT_TRUE(panel->isFormShown());
    EXPECT_EQ(panel->chosenKind(), excavator);
    EXPECT_TRUE(panel->kindBox()->currentText().endsWith(excavator->label))
        << panel->kindBox()->currentText().toStdString();
    ASSERT_EQ(panel->fieldRowCount(), excavator->equipFields().size());
    for (int row = 0; row < panel->fieldRowCount(); ++row) {
        EXPECT_EQ(panel->titleInput(row)->text(), excavator->equipFields().at(row));
        // Checks only that the rows are shown, not that they lie within the window, as 16 of them
        // may reach beyond it. The name input is held to the stricter test below.
        EXPECT_TRUE(panel->titleInput(row)->isVisibleTo(&window));
    }
    EXPECT_TRUE(insideWindow(panel->nameInput()));
    EXPECT_EQ(visibleButtons(panel, QStringLiteral("이 제원 넣기")), 0) << "the form replaces the list";
    test::saveShot(&window, QStringLiteral("equipment_form.png"));

    sheet->dismiss();
    SiteAttendancePanel* attendance = openAttendance();
    attendance->companies()->nameInput(0)->setText(QStringLiteral("가나건설"));
    attendance->companies()->countInput(0)->setText(QStringLiteral("3"));
    // From here on the sheet member means the attendance sheet. It is 460 wide, 20 less than the
    // equipment sheet, and its geometry is final only once the sliding has ended.
    ASSERT_TRUE(slidIn());
    EXPECT_EQ(sheet->panel()->geometry(), QRect(window.width() - 460, 0, 460, window.height()));
    // The widgets have different classes, so the list type is spelled out to turn them all into
    // QWidget pointers.
    for (QWidget* shownPart : std::initializer_list<QWidget*>{
             attendance->staffInput(), attendance->companies()->nameInput(0), attendance->companies()->countInput(0),
             attendance->equipment()->nameInput(0), attendance->saveButton(), attendance->applyButton()})
        EXPECT_TRUE(insideWindow(shownPart)) << qPrintable(shownPart->metaObject()->className());
    test::saveShot(&window, QStringLiteral("attendance_sheet.png"));
}
