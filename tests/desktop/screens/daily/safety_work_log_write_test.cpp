/*
 * Drives the safety work log editor through its widgets against a sample backend, then checks what
 * the form shows and which rows are stored. The shared fixture makes one site and fixes the day;
 * each test opens an editor, waits until it has finished preparing, acts on it and polls for the
 * toast or for the editor having left. Some tests make the backend refuse chosen requests, and the
 * refusal has to be lifted before a retry or a check that needs those requests.
 */
#include <gtest/gtest.h>

#include "desktop/screens/daily/safety_work_log_write_screen.h"
#include "desktop/widgets/daily/edit_grid.h"
#include "models/sites/site.h"
#include "models/tbm/tbm.h"
#include "services/daily/safety_work_log_service.h"
#include "services/sites/site_save_args.h"
#include "services/tbm/tbm_service.h"
#include "support/archive_runs.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/date_picker.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

// The tenth day of the fixture's site, which starts on 1 January 2026; the expected 80 hours and
// 2.7 percent follow from that, so moving this date changes them.
const QDate kLogWriteToday(2026, 1, 10);

// Takes only the cell texts of each row; a row's tag is left out and has to be checked separately.
QList<QStringList> valuesOf(const EditGrid* grid)
{
    QList<QStringList> values;
    for (const EditGrid::Row& row : grid->rows())
        values << row.values;
    return values;
}

// Members are built in declaration order, so the sample backend exists before the site is saved
// into it, and it outlives the site on the way down.
struct WorkLogWrite : ::testing::Test {
    test::SampleSites sample{QDateTime(kLogWriteToday, QTime(10, 0))};
    test::SiteRef site = test::saveSite({.name = QStringLiteral("한빛 신축공사"),
                                         .constructionStart = std::optional(QDate(2026, 1, 1)),
                                         .constructionEnd = std::optional(QDate(2026, 12, 31))});

    // The picker set by pickOn is not owned by the fixture, so it is cleared here; otherwise a
    // later test would still get this test's day.
    ~WorkLogWrite() override { setDatePicker({}); }

    static std::unique_ptr<SafetyWorkLogWriteScreen> open(const std::optional<QString>& id = std::nullopt)
    {
        auto editor = std::make_unique<SafetyWorkLogWriteScreen>(id);
        editor->resize(1440, 900);
        editor->show();
        // EXPECT rather than ASSERT, since ASSERT returns void and cannot be used in a function
        // that returns a value. After a timeout the editor is still handed back and the test goes
        // on with a recorded failure.
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    static QString toastText(QWidget* page)
    {
        Toast* toast = Toast::current(page->window());
        // No toast gives an empty string, so callers can poll this while waiting for one to
        // appear.
        return toast ? toast->text() : QString();
    }

    static void pickOn(SafetyWorkLogWriteScreen* editor, const QDate& day)
    {
        setDatePicker([day](QWidget*, QDate, QDate, QDate) { return std::optional(day); });
        editor->pickDate();
    }

    // Saves and waits for the stored row of a new log.
    static SafetyWorkLog savedLog(SafetyWorkLogWriteScreen* editor, const QString& siteId)
    {
        editor->saveButton()->click();
        EXPECT_TRUE(test::waitUntil([&] { return editor->hasLeft(); })) << toastText(editor).toStdString();
        // With no stored log, value(0) gives a default-constructed one, so the caller's checks on
        // its fields fail instead of the test crashing.
        return SafetyWorkLogService::getAll(siteId).value(0);
    }
};

TEST_F(WorkLogWrite, ANewLogOpensWithItsDefaultsAndTheSitesFigures)
{
    auto editor = open();
    EXPECT_EQ(editor->siteLabel()->text(), site.name);
    EXPECT_EQ(editor->logDate(), kLogWriteToday);
    EXPECT_EQ(editor->weatherBox()->currentText(), QStringLiteral("흐림"));
    EXPECT_EQ(valuesOf(editor->mustCheckGrid()), (QList<QStringList>{{"현장 분전반 차단기 정상 작동상태", "이상없음"},
                                                                     {"근로자 보호장구 착용상태", "이상없음"}}));
    // These three grids start with one blank row that cannot be removed, while the accident grid
    // below starts with none.
    for (EditGrid* grid : {editor->riskGrid(), editor->workerGrid(), editor->equipmentGrid()}) {
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_FALSE(grid->removeButton(0)->isEnabled()) << "the last row stays";
    }
    EXPECT_EQ(editor->accidentGrid()->rowCount(), 0);
    // Both ends of the period count: 1 to 10 January is 10 days, at 8 hours each 80, and 10 of the
    // year's 365 days is 2.74 percent, shown as 2.7.
    EXPECT_EQ(editor->hoursField()->text(), "80");
    EXPECT_EQ(editor->rateField()->text(), "2.7");
    EXPECT_EQ(editor->sealLabel(true)->text(), QStringLiteral("직인 없음"));
    // The button's position is mapped into the editor's coordinates, as it may sit inside nested
    // widgets. At a width of 1440 its right edge may reach 1432 at most.
    const QRect save(editor->saveButton()->mapTo(editor.get(), QPoint()), editor->saveButton()->size());
    EXPECT_LE(save.right(), editor->width() - 8) << "the save button keeps off the window's edge";
    test::saveShot(editor.get(), QStringLiteral("worklog-editor-new.png"));
}

TEST_F(WorkLogWrite, APickedDayRecomputesTheFigures)
{
    auto editor = open();
    // Days outside the site's period are held to its ends: after the end all 365 days count, 365 ×
    // 8 = 2920 hours and 100.0 percent, and before the start none do. The last case returns to the
    // first day, showing that nothing carries over from earlier picks.
    const struct {
        QDate day;
        QString hours;
        QString rate;
    } cases[] = {
        {QDate(2027, 2, 1), "2920", "100.0"},
        {QDate(2025, 12, 1), "0", "0.0"},
        {QDate(2026, 1, 10), "80", "2.7"},
    };
    for (const auto& c : cases) {
        pickOn(editor.get(), c.day);
        EXPECT_EQ(editor->logDate(), c.day);
        EXPECT_EQ(editor->hoursField()->text(), c.hours) << c.day.toString().toStdString();
        EXPECT_EQ(editor->rateField()->text(), c.rate);
    }
    // Saving with the existing id changes the same site, and the empty optional clears its end
    // date. A second editor is opened so that it reads the changed site.
    test::saveSite({.name = site.name, .id = site.id, .constructionEnd = std::optional<QDate>()});
    auto open2 = open();
    EXPECT_EQ(open2->hoursField()->text(), "") << "without an end nothing is computed";
    pickOn(open2.get(), QDate(2026, 2, 1));
    EXPECT_EQ(open2->hoursField()->text(), "");
}

TEST_F(WorkLogWrite, AStoredLogOpensAsStored)
{
    // Covers the uneven shapes stored content can have: a check without a result, a check written
    // as one "item: result" string, an empty weather and a seal that cannot be decoded.
    const SafetyWorkLog log =
        SafetyWorkLogService::create({{"weather", ""},
                                      {"accident_free_hours", "7"},
                                      {"must_checks", QJsonArray{QJsonObject{{"item", "분전반"}}, "보호구: 불량"}},
                                      {"accidents", QJsonArray{QJsonObject{{"name", "김철수"}, {"gender", "남"}}}},
                                      {"approval_safety_seal", "not base64 !"}},
                                     QDate(2026, 1, 5), site.id);
    auto editor = open(log.id);
    EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("수정 저장"));
    EXPECT_EQ(editor->weatherBox()->currentIndex(), -1);
    EXPECT_EQ(editor->weatherBox()->placeholderText(), QStringLiteral("날씨 선택"));
    // Computing for 5 January would give 5 × 8 = 40, so 7 shows that opening a stored log does not
    // recompute.
    EXPECT_EQ(editor->hoursField()->text(), "7") << "an opened log keeps its figures";
    // The missing result falls back to the default, and the string is split at its colon into item
    // and result.
    EXPECT_EQ(valuesOf(editor->mustCheckGrid()), (QList<QStringList>{{"분전반", "이상없음"}, {"보호구", "불량"}}));
    // The gender is kept in the row's tag, not among its cells.
    EXPECT_EQ(editor->accidentGrid()->rows().value(0).tag, "남");
    EXPECT_EQ(editor->sealLabel(true)->text(), QStringLiteral("직인 오류"));

    // A missing weather key gets the default, unlike the empty string above, which counts as a
    // stored choice of none.
    const SafetyWorkLog noWeather = SafetyWorkLogService::create({}, QDate(2026, 1, 6), site.id);
    EXPECT_EQ(open(noWeather.id)->weatherBox()->currentText(), QStringLiteral("흐림"));
}

TEST_F(WorkLogWrite, SavingStoresTheEighteenKeysTrimmedAndArchivesThePdf)
{
    const SafetyWorkLog log = SafetyWorkLogService::create(
        {{"weather", ""}, {"is_auto", true}, {"notable_record", " 기록 "}}, kLogWriteToday, site.id);
    auto editor = open(log.id);
    editor->staffField()->setText(QStringLiteral(" 12 "));
    // The first row must be stored trimmed; the second holds only spaces and must be dropped.
    editor->workerGrid()->setRows({{{" 철근 ", " 3 "}, {}}, {{" ", " "}, {}}});
    // A check with a result but no item is kept, so only the row blank in both cells goes.
    editor->mustCheckGrid()->setRows({{{"", "이상없음"}, {}}, {{" ", " "}, {}}});
    // An accident row holding just 40 and 10:00 is dropped, though it is not blank; the row with a
    // name stays.
    editor->accidentGrid()->setRows({{{"", "", "40", "10:00", ""}, {}}, {{"김철수", "", "", "", "찰과상"}, {}}});
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor->hasLeft(); })) << toastText(editor.get()).toStdString();
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("수정되었습니다"));

    const QJsonObject content = SafetyWorkLogService::getById(log.id)->content;
    // The log was created with three keys, so the save writes the whole set and drops is_auto,
    // which the form does not carry.
    EXPECT_EQ(content.keys().size(), 18);
    EXPECT_FALSE(content.contains("is_auto"));
    EXPECT_EQ(content.value("weather").toString(), "");
    EXPECT_EQ(content.value("staff_count").toString(), "12");
    EXPECT_EQ(content.value("notable_record").toString(), "기록");
    EXPECT_EQ(content.value("site_name").toString(), site.name);
    EXPECT_EQ(content.value("workers"), (QJsonArray{QJsonObject{{"job", "철근"}, {"count", "3"}}}));
    EXPECT_EQ(content.value("must_checks"), (QJsonArray{QJsonObject{{"item", ""}, {"result", "이상없음"}}}));
    ASSERT_EQ(content.value("accidents").toArray().size(), 1);
    EXPECT_EQ(content.value("accidents").toArray().first().toObject().value("name"), "김철수");

    // The archive is waited for separately: the editor having left does not show that the PDF has
    // been filed.
    ASSERT_TRUE(test::archivesFiled());
    const QJsonArray archived = test::rowsWhere("document_archive", "source_doc_id", log.id);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived.first().toObject().value("title").toString(), QStringLiteral("2026-01-10 안전업무일지"));
    EXPECT_EQ(archived.first().toObject().value("source").toString(), "desktop");
}

TEST_F(WorkLogWrite, ARefusedCreateKeepsTheFormAndARetryStoresOneLog)
{
    auto editor = open();
    editor->staffField()->setText(QStringLiteral("9"));
    // Only POSTs to this table are refused, so the reads below still work and can show that
    // nothing was stored.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "safety_work_logs", "POST"); });
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith(QStringLiteral("저장 실패: ")); }));
    EXPECT_FALSE(editor->hasLeft());
    EXPECT_EQ(editor->staffField()->text(), "9");
    EXPECT_TRUE(SafetyWorkLogService::getAll(site.id).isEmpty());

    sample.backend.refuseWhen({});
    const SafetyWorkLog saved = savedLog(editor.get(), site.id);
    EXPECT_EQ(saved.content.value("staff_count").toString(), "9");
    EXPECT_EQ(SafetyWorkLogService::getAll(site.id).size(), 1);
}

TEST_F(WorkLogWrite, AFailedReadRefusesSaving)
{
    const SafetyWorkLog log = SafetyWorkLogService::create({{"opinions", "그대로"}}, kLogWriteToday, site.id);
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "safety_work_logs", "GET"); });
    auto editor = open(log.id);
    EXPECT_TRUE(editor->hasLoadFailed());
    // Lifted before the click, so it is the editor that refuses to save, not the backend. Without
    // that refusal, a form that never loaded could overwrite the stored opinions.
    sample.backend.refuseWhen({});
    editor->saveButton()->click();
    EXPECT_EQ(toastText(editor.get()), DocEditor::refusedAfterFailedLoad);
    EXPECT_EQ(SafetyWorkLogService::getById(log.id)->content.value("opinions").toString(), "그대로");
}

TEST_F(WorkLogWrite, TheTbmButtonReplacesTheRowsFromTheFormsDay)
{
    auto editor = open();
    editor->workerGrid()->setRows({{{"미장", "2"}, {}}});
    editor->loadFromTbm();
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(editor.get()).isEmpty(); }));
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("해당 날짜 저장된 TBM이 없습니다"));
    // When the day has no TBM, the typed rows stay.
    EXPECT_EQ(valuesOf(editor->workerGrid()), (QList<QStringList>{{"미장", "2"}}));

    TbmLog tbm;
    tbm.siteId = site.id;
    tbm.tbmDate = kLogWriteToday;
    TbmService::createLog(tbm);
    editor->loadFromTbm();
    // The earlier toast may still be showing, so this waits for the new text's "TBM " prefix
    // rather than for just any toast.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith("TBM "); }));
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("TBM 1건에서 업체 0곳·장비 0대 불러옴"));
    // The TBM names no companies, so the typed row is replaced by nothing and the grid falls back
    // to its single blank row.
    EXPECT_EQ(editor->workerGrid()->rowCount(), 1);
    EXPECT_EQ(valuesOf(editor->workerGrid()).value(0).join(""), "");
    EXPECT_EQ(editor->equipmentGrid()->rowCount(), 1);
}

// A site manager without a site is told so as the editor opens, which stays read-only.
TEST_F(WorkLogWrite, WithoutASiteNothingIsSaved)
{
    sample.backend.signInAsNewUser("mgr@site", QStringLiteral("김현장"), "site_manager");
    auto editor = open();
    EXPECT_EQ(editor->siteLabel()->text(), QStringLiteral("배정된 현장 없음"));
    EXPECT_EQ(editor->readOnlyReason(), QStringLiteral("현장이 지정되지 않은 계정이라 저장할 수 없습니다."));
    EXPECT_FALSE(editor->saveButton()->isVisible());
    // click() also works on a hidden button as long as it is enabled, so this checks that no save
    // starts even when the handler could be reached.
    editor->saveButton()->click();
    EXPECT_FALSE(editor->isSaving());
    EXPECT_FALSE(editor->hasLeft());
}

} // namespace
} // namespace veltaro
