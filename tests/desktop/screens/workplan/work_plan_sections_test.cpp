/*
 * Drives the plan editor through its widgets and public calls, then compares the drawn widgets
 * with the model and with the rows and objects held by the test backend. A test opens an editor
 * through the fixture and either clicks and types, or changes the model directly and calls
 * redraw() so that the widgets catch up. Saving and uploading finish later than the call that
 * starts them, so their results are read only after waitUntil() has seen the end state. The route
 * picker is tested both from the editor and on its own.
 */
#include "desktop/screens/workplan/site_route_picker_dialog.h"
#include "desktop/screens/workplan/work_plan_write.h"
#include "desktop/widgets/kit/sign_slot.h"
#include "models/sites/site_equipment.h"
#include "services/routes/site_route_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/theme_roles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace veltaro;

namespace {
struct WorkPlanSectionsTest : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    // Initialised from sample, so it has to stay declared after it; members are built in
    // declaration order.
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 현장"));

    std::unique_ptr<WorkPlanWrite> open(const char* kind, std::optional<WorkPlanLog> log = std::nullopt)
    {
        // With a log given, byKey() is not evaluated, so callers that reopen a stored plan may
        // pass nullptr as the kind.
        auto editor = std::make_unique<WorkPlanWrite>(site, log, log ? nullptr : WorkPlanType::byKey(kind), [] {});
        editor->resize(1100, 900);
        editor->show();
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns the editor.
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    // Saves and waits until the plan has an id and no save is running. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    static void saved(WorkPlanWrite* editor)
    {
        editor->tempSave();
        ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
    }

    // Reads the section from the first listed plan of the site, so at least one plan must be saved
    // before the call, and it should be the only one for the answer to be unambiguous.
    QJsonObject storedSection(const QString& key)
    {
        return WorkPlanService::list(site.id).first().sections.value(key).toObject();
    }

    static QString labelText(QWidget* within, const char* name)
    {
        auto* label = within->findChild<QLabel*>(name);
        // The marker keeps a missing label apart from one whose text is empty.
        return label ? label->text() : QStringLiteral("(none)");
    }
};

// Writes the bytes and returns the path. The QFile closes as it goes out of scope, so the content
// is flushed before the caller uses the path.
QString writeFile(test::TempDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.file(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}
} // namespace

TEST_F(WorkPlanSectionsTest, TablesFollowTheModel)
{
    const auto editor = open("excavator");
    // Two pairs share a grid row, with names in columns 0 and 2 and values in 1 and 3. Three pairs
    // therefore need two rows, and the missing fourth pair still gets both of its cells.
    editor->model().section("equip").specRows = {{"제조사", "A"}, {"등록번호", "B"}, {"제작연도", "C"}};
    editor->redraw();
    auto* pairs = editor->findChild<QWidget*>("wpPairTable");
    ASSERT_NE(pairs, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(pairs->layout());
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(1, 2)->widget())->text(), "") << "an odd count ends empty";
    EXPECT_NE(grid->itemAtPosition(1, 3), nullptr);

    const WpSection* rule = nullptr;
    for (const WpSection& s : WorkPlanType::byKey("drilling_rig")->sections)
        if (s.key == "rule")
            rule = &s;
    ASSERT_NE(rule, nullptr);
    const WpSection method{.key = "method", .block = WpBlock::itemList};
    // The same position is numbered differently by section: the rule section has circled digits up
    // to 12 and plain ones from 13, while an item list is plain from 1.
    const struct {
        const WpSection* section;
        int position;
        const char* number;
    } numbers[] = {{rule, 1, "①"},   {rule, 12, "⑫"},   {rule, 13, "13"},
                   {rule, 14, "14"}, {&method, 1, "1"}, {&method, 4, "4"}};
    for (const auto& n : numbers)
        EXPECT_EQ(WorkPlanWrite::itemNumber(*n.section, n.position), n.number) << n.position;

    SiteEquipment first{.fields = {"제조사", "모델"}, .values = {{"제조사", "갑"}}};
    first.name = "1호기";
    SiteEquipment second{.fields = {"정격하중"}, .values = {{"정격하중", "25t"}}};
    second.name = "2호기";
    // Applying equipment replaces the rows instead of appending: after the second call only its
    // single row is left, not three.
    editor->applyEquip("equip", first);
    editor->applyEquip("equip", second);
    ASSERT_EQ(editor->model().section("equip").specRows.size(), 1);
    EXPECT_EQ(editor->model().section("equip").specRows.first(), (WpSpecRow{"정격하중", "25t"}));
    EXPECT_EQ(test::toastText(editor.get()), "제원을 불러왔습니다: 2호기");
    editor->applyEquip("equip", SiteEquipment{});
    EXPECT_NE(editor->findChild<QLabel*>("equipHint"), nullptr) << "no rows: the hint names the button";
}

TEST_F(WorkPlanSectionsTest, ChecksStepsAndPersonSignatures)
{
    WorkPlanLog stored;
    stored.siteId = site.id;
    stored.planType = "scaffold";
    // The stored result "x" is neither good nor bad, which covers a value the two boxes cannot
    // show. The uneven step lists, one and two entries, cover both states of the remove buttons.
    stored.sections = QJsonObject{
        {"check", QJsonObject{{"items", QJsonArray{QJsonObject{{"item", "발판"}, {"result", "x"}, {"note", ""}}}}}},
        {"steps", QJsonObject{{"install", QJsonArray{"하나"}}, {"dismantle", QJsonArray{"둘", "셋"}}}}};
    stored = WorkPlanService::create(stored);
    const auto editor = open(nullptr, stored);
    EXPECT_FALSE(editor->findChild<QCheckBox*>("check_0_good")->isChecked()) << "another result ticks neither";
    EXPECT_FALSE(editor->findChild<QCheckBox*>("check_0_bad")->isChecked());
    editor->findChild<QCheckBox*>("check_0_bad")->click();
    EXPECT_EQ(editor->model().section("check").checks.first().result, "bad");

    EXPECT_FALSE(editor->findChild<QToolButton*>("remove_install_0")->isEnabled()) << "a single step stays";
    editor->findChild<QPushButton*>("add_install")->click();
    // The buttons are looked up afresh after each click, so the test holds no pointer to a widget
    // that a click may have replaced.
    EXPECT_TRUE(editor->findChild<QToolButton*>("remove_install_0")->isEnabled());
    EXPECT_TRUE(editor->findChild<QToolButton*>("remove_install_1")->isEnabled());
    editor->findChild<QToolButton*>("remove_dismantle_0")->click();
    EXPECT_EQ(editor->model().section("steps").dismantle, QStringList{"셋"});

    const QString persons = editor->kind().sections.first().key;
    const QByteArray png = test::imageBytes(QSize(54, 26));
    // The 54x26 image is scaled and then held within limits: 0.4 gives 21.6x10.4, raised to 24x12;
    // 1 fits as it is; 2.4 gives 129.6x62.4, cut to 62x46.
    const struct {
        double scale;
        QSizeF drawn;
    } signs[] = {{0.4, {24, 12}}, {1, {54, 26}}, {2.4, {62, 46}}};
    for (const auto& s : signs) {
        editor->model().section(persons).persons[0].sign = SignRecord{png, s.scale, 0, 0};
        editor->redraw();
        auto* slot = editor->findChild<SignSlot*>("sign_" + persons + "_c1");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->boxRect().size(), s.drawn) << s.scale;
    }
    // The last loop pass left 2.4 in the model. The row must store that number and not one worked
    // back from the limited box, and it files the first person under "c1".
    const QJsonObject c1 = editor->current().sections.value(persons).toObject().value("c1").toObject();
    EXPECT_EQ(c1.value("signScale").toDouble(), 2.4) << "the scale is kept although the box stops growing";
}

TEST_F(WorkPlanSectionsTest, LiftingCapacityFollowsTheTyping)
{
    const auto editor = open("mobile_crane");
    EXPECT_EQ(labelText(editor.get(), "liftLoad_0"), "약 7,000kg");
    EXPECT_EQ(labelText(editor.get(), "liftLoad_1"), "약 4,000kg");
    EXPECT_EQ(labelText(editor.get(), "liftLoad_2"), "약 64,000kg");
    // This pointer is read again after the typing below, so an edit has to update the label in
    // place; rebuilding it would leave the pointer dangling. The starting 4,000 is the smallest of
    // the three loads.
    auto* result = editor->findChild<QLabel*>("liftResult");
    EXPECT_EQ(result->text(), "적용 인양능력 = 4,000kg");
    EXPECT_EQ(roleOf(result), "wpLiftResult");

    // setText() emits textChanged but not textEdited, so the form has to react to the former. The
    // rated 3,000 is below 4,000 and becomes the applied figure, and a target of 3,500 exceeds it.
    editor->findChild<QLineEdit*>("liftRated")->setText("3000");
    editor->findChild<QLineEdit*>("liftTarget")->setText("3500");
    EXPECT_EQ(result->text(), "적용 인양능력 = 3,000kg   ·   인양물 3,500kg → 불가");
    EXPECT_EQ(roleOf(result), "wpLiftImpossible");
    // A blank quantity shows a dash rather than a load of zero.
    editor->findChild<QLineEdit*>("liftQty_0")->setText("");
    EXPECT_EQ(labelText(editor.get(), "liftLoad_0"), "—");

    // The new row follows the three default ones at index 3. It starts selected but has no load to
    // show yet.
    editor->findChild<QPushButton*>("addLift_lift")->click();
    ASSERT_EQ(editor->model().section("lift").lift.rows.size(), 4);
    EXPECT_TRUE(editor->model().section("lift").lift.rows.last().selected);
    EXPECT_EQ(labelText(editor.get(), "liftLoad_3"), "—");
    test::saveShot(editor.get(), "work_plan_mobile_crane.png");
}

TEST_F(WorkPlanSectionsTest, PicturesUploadAfterTheFirstSaveAndRemovalsKeepTheFiles)
{
    // Declared before the editor so that it is destroyed after it; the fake services stay in place
    // for the editor's whole life.
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    const auto editor = open("drilling_rig");
    // The upper-case extension checks that a PDF is recognised whatever the case of its suffix.
    editor->model().section("route").image = {QString("https://example.invalid/plan.PDF"), QString("p/plan.PDF")};
    editor->redraw();
    EXPECT_EQ(labelText(editor.get(), "imageBoxText"), "PDF 첨부됨");

    // An empty list stands for a dialog closed without a choice. The plan is saved all the same,
    // and the one recorded title shows that the dialog did open.
    system->filesToOpen = {};
    editor->addPictures("specs");
    ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
    EXPECT_EQ(test::toastText(editor.get()), "저장 완료") << "a plan never saved is saved before the file dialog";
    EXPECT_EQ(system->dialogTitles.size(), 1);

    system->filesToOpen = {writeFile(dir, "a.png", test::imageBytes(QSize(8, 6))),
                           writeFile(dir, "b.png", test::imageBytes(QSize(8, 6))),
                           writeFile(dir, "c.png", test::imageBytes(QSize(8, 6)))};
    editor->addPictures("specs");
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor.get()) == "사진 3장 등록됨"; }));
    EXPECT_EQ(editor->model().section("specs").images.size(), 3);

    int uploads = 0;
    // The counter rises only for storage requests, since && stops at the first false operand. Only
    // the second upload is refused, so a batch that partly succeeded must still leave the model at
    // three pictures.
    sample.backend.refuseWhen([&](const HttpRequest& r) { return test::isStorageRequest(r) && ++uploads == 2; });
    editor->addPictures("specs");
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor.get()).startsWith("업로드 실패: "); }));
    // Lets the remaining work of the batch finish before counting, so that a picture added late
    // would be noticed.
    test::settle();
    EXPECT_EQ(editor->model().section("specs").images.size(), 3) << "a failed batch adds nothing";
    // Also drops the lambda, which refers to the local counter and would otherwise outlive it in
    // the fixture's backend.
    sample.backend.refuseWhen({});

    editor->removePicture("specs", 0);
    EXPECT_EQ(editor->model().section("specs").images.size(), 2);
    // Two pictures are left, so index 5 is past the end and must be ignored.
    editor->removePicture("specs", 5);
    EXPECT_EQ(editor->model().section("specs").images.size(), 2) << "a place outside the list does nothing";
}

TEST_F(WorkPlanSectionsTest, RouteSlotsPickDrawingsAndClearWithoutDeletingFiles)
{
    const auto scaffold = open("scaffold");
    // A scaffold plan takes its route drawing by upload, so it has no button for picking a site
    // route; the excavator plan below is the one that picks.
    EXPECT_EQ(scaffold->findChild<QPushButton*>("routePickButton"), nullptr);
    EXPECT_NE(scaffold->findChild<QWidget*>("slot_assembly_route")->findChild<QPushButton*>("fill"), nullptr);
    EXPECT_EQ(scaffold->findChild<QWidget*>("slot_assembly_route")->findChild<QPushButton*>("fill")->text(), "업로드");

    SiteRoute blank;
    blank.siteId = site.id;
    blank.name = "미완성 경로";
    // The result is assigned back because the handler below chooses the route by the id that comes
    // from the service.
    blank = SiteRouteService::create(blank);
    const auto editor = open("excavator");
    bool picked = false;
    // The handler has to be registered before the picker opens. It also checks that confirming is
    // disabled until a card is chosen.
    test::onNextDialog<SiteRoutePickerDialog>([&](SiteRoutePickerDialog* d) {
        EXPECT_FALSE(d->confirmButton()->isEnabled());
        d->choose(blank.id);
        d->confirmButton()->click();
        picked = true;
    });
    editor->pickFromSiteRoutes("routecap");
    ASSERT_TRUE(test::waitUntil([&] { return picked; }));
    EXPECT_EQ(editor->findChild<QWidget*>("slot_routecap_route")->findChild<QLabel*>("slotEmpty")->text(),
              "현장경로에서 불러오세요");
    EXPECT_TRUE(editor->model().section("routecap").route.isEmpty())
        << "a drawing never rendered leaves the slot empty";

    // storedSection() needs a saved row to read. No save is called after the removal below, so the
    // click itself must bring about the one that is waited for.
    saved(editor.get());
    test::putObject(WorkPlanService::bucket, "x/route.png", test::imageBytes(QSize(4, 4)));
    editor->model().section("routecap").route = {QString("https://example.invalid/route.png"), QString("x/route.png")};
    editor->redraw();
    editor->findChild<QWidget*>("slot_routecap_route")->findChild<QPushButton*>("remove")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        // A cleared slot keeps its url key in the stored section, with null for both url and path,
        // instead of dropping the object.
        const QJsonObject route = storedSection("routecap").value("route").toObject();
        return route.contains("url") && route.value("url").isNull() && route.value("path").isNull();
    }));
    EXPECT_TRUE(test::storedObject(WorkPlanService::bucket, "x/route.png")) << "the file stays";

    SiteRoutePickerDialog empty(QList<SiteRoute>{});
    EXPECT_EQ(empty.findChild<QLabel*>("emptyText")->text(),
              "등록된 현장경로가 없습니다.\n[현장경로 설정] 탭에서 새 경로를 먼저 제작하세요.");
    EXPECT_FALSE(empty.confirmButton()->isEnabled());
}

TEST_F(WorkPlanSectionsTest, TheRoutePickerShowsOneCardChosen)
{
    QList<SiteRoute> routes;
    for (const char* name : {"정문 진입로", "", "자재 반입로"}) {
        SiteRoute r;
        // The nameless route gets its own id because the others use their name as id, and choose()
        // looks a card up by id.
        r.id = QString::fromUtf8(name).isEmpty() ? "r2" : QString::fromUtf8(name);
        r.name = name;
        r.updatedAt = QDateTime(QDate(2025, 3, 7), QTime(10, 0));
        routes.append(r);
    }
    // Without an edit time the label keeps its prefix and shows no date; with one, only the day is
    // shown and the time of 10:00 is dropped.
    routes[2].updatedAt.reset();
    EXPECT_EQ(SiteRoutePickerDialog::editedLabel(routes[0]), "수정 2025.03.07");
    EXPECT_EQ(SiteRoutePickerDialog::editedLabel(routes[2]), "수정 ");
    SiteRoutePickerDialog dialog(routes);
    // Choosing the route with the blank name shows that a missing name does not stop a card from
    // being picked.
    dialog.choose("r2");
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    EXPECT_EQ(dialog.chosen()->id, "r2");
    dialog.show();
    test::saveShot(&dialog, "work_plan_route_picker.png");
}
