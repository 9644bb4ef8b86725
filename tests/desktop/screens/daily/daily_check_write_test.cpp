/*
 * Exercises the editor of a single daily check, from filling the form to saving, copying, printing
 * and picking seals. The fixture stores TBM logs, checks, templates and approval settings through
 * the services, opens the editor, waits until it is prepared and then works its real buttons and
 * fields. The form holds two groups of lines: those drawn from the TBM log of the chosen day, and
 * typed ones, which for a new check come from the built-in items and the site's template. Saving
 * writes the check with its lines and replaces the template, so one test's second editor depends
 * on what its first one saved. Stored rows are read back and compared with the form.
 */
#include <gtest/gtest.h>

#include "desktop/screens/daily/daily_check_write.h"
#include "desktop/widgets/cost/seal_cell.h"
#include "desktop/widgets/daily/result_chips.h"
#include "services/daily/daily_check_pdf.h"
#include "services/daily/daily_check_service.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/tbm/tbm_service.h"
#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/date_picker.h"
#include "widgets/growing_text_edit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;
// The sample's clock stands on this day. New and copied checks are dated with it, and the TBM log
// of this day is the one they draw in.
const QDate kCheckWriteToday(2025, 3, 20);

// A red seal stamp as base64 PNG.
QString sealImage()
{
    // QImage leaves its pixels uninitialised, so the fill that follows is needed. Tests compare a
    // stored seal with a fresh call of this function, which works because the same drawing gives
    // the same bytes again.
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xD0, 0x20, 0x20), 8));
    painter.drawEllipse(8, 8, 104, 104);
    painter.setFont(QFont(QStringLiteral("NanumGothic"), 40, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("인"));
    // Painting has to end before the image is encoded, as the painter is still active on it until
    // then.
    painter.end();
    return test::pngBase64(image);
}

// A flat form of a stored item, with the optional fields replaced by plain strings, so that whole
// lists can be compared at once.
struct Line {
    QString category;
    QString label;
    QString result; // "" for none
    QString note;

    bool operator==(const Line&) const = default;
};

// GoogleTest finds this by the type's namespace and uses it to print a failed comparison readably
// instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& l)
{
    return out << "{" << l.category.toStdString() << " | " << l.label.toStdString() << " | " << l.result.toStdString()
               << " | " << l.note.toStdString() << "}";
}

// A missing category, label or note reads as "-", so a "-" in an expectation means that no value
// was stored, as opposed to an empty string. A missing result reads as an empty string and cannot
// be told from an empty one here.
QList<Line> storedLines(const QString& logId)
{
    QList<Line> lines;
    for (const DailyCheckItem& item : DailyCheckService::listItems(logId))
        lines << Line{item.category.value_or("-"), item.label.value_or("-"), item.result.value_or(""),
                      item.note.value_or("-")};
    return lines;
}

// Keeps the order of the lines, so the comparisons below also check where a line stands.
QStringList labelsOf(const QList<DailyCheckLine>& lines)
{
    QStringList labels;
    for (const DailyCheckLine& line : lines)
        labels << line.label;
    return labels;
}

// Here too site is initialised through sample and has to stay declared after it.
struct DailyCheckWriting : ::testing::Test {
    test::SampleSites sample{QDateTime(kCheckWriteToday, QTime(10, 0))};
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));

    // The date picker is replaced for the whole process, and one test's replacement refers to a
    // local variable. Resetting it here keeps it from reaching into the next test.
    ~DailyCheckWriting() override { setDatePicker({}); }

    // Stores a TBM log for the day and then its pairs of cause and measure, in that order since
    // the pairs need the log's id. An empty side of a pair is stored as no value. Returns the id
    // of the log.
    QString addTbm(const QDate& day, const QList<std::pair<QString, QString>>& pairs)
    {
        const QString id = TbmService::createLog({.siteId = site.id, .tbmDate = day}).id;
        QList<TbmPair> rows;
        for (const auto& [cause, measure] : pairs)
            rows << TbmPair{.cause = cause.isEmpty() ? std::nullopt : std::optional(cause),
                            .measure = measure.isEmpty() ? std::nullopt : std::optional(measure)};
        TbmService::replacePairs(id, rows);
        return id;
    }

    // The items are written in a second step under the id that createLog() gave. The returned log
    // carries that id, which a test needs to reopen the check.
    DailyCheckLog addCheck(const DailyCheckLog& log, const QList<DailyCheckItem>& items = {})
    {
        DailyCheckLog stored = DailyCheckService::createLog(log);
        DailyCheckService::replaceItems(stored.id, items);
        return stored;
    }

    // Without a log the editor starts a new check; with one it opens the stored check. It returns
    // when preparation has ended, also when a read has failed, so a test of failed loading can use
    // it too.
    std::unique_ptr<DailyCheckWrite> open(const std::optional<DailyCheckLog>& log = std::nullopt)
    {
        auto editor = std::make_unique<DailyCheckWrite>(site, log, [] {});
        editor->resize(1200, 900);
        editor->show();
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    // Saves and answers the stored check, which the saved editor left.
    DailyCheckLog saved(DailyCheckWrite* editor)
    {
        editor->saveButton()->click();
        EXPECT_TRUE(test::waitUntil([&] { return editor->hasLeft(); })) << toastText(editor).toStdString();
        // Takes the first check of the site, so with several stored the saved one has to have the
        // newest day. On an empty list value(0) gives a default log instead of reading out of
        // bounds.
        return DailyCheckService::listLogs(site.id).value(0);
    }

    static void typeLine(DailyCheckWrite* editor, int index, const QString& label, const QString& note = {})
    {
        // The index counts typed rows alone, not the TBM rows above them. An index out of range
        // gives null, and the assertion then ends this helper but not the test that called it.
        DailyCheckLineRow* row = editor->typedRows().value(index);
        ASSERT_TRUE(row);
        row->labelEdit()->setText(label);
        row->noteEdit()->setText(note);
    }
};

TEST_F(DailyCheckWriting, ANewCheckWithoutTbmStartsWithTheBuiltInsAndTheTemplateUnjudged)
{
    // Of these five entries one line is left. The first equals a built-in item once its blanks are
    // trimmed, the third is blank, the fourth repeats the second and the fifth has no label.
    DailyCheckService::saveTemplate(site.id,
                                    {{.siteId = site.id, .label = QStringLiteral("  정리정돈 상태는 양호한가? ")},
                                     {.siteId = site.id, .label = QStringLiteral("가설 계단 난간 ")},
                                     {.siteId = site.id, .label = QStringLiteral("   ")},
                                     {.siteId = site.id, .label = QStringLiteral("가설 계단 난간")},
                                     {.siteId = site.id, .label = std::nullopt}});
    // A seal is given for the safety side alone, so the manager's cell can be checked for staying
    // without one.
    SiteApprovalSettingsService::save({.siteId = site.id,
                                       .safetyName = QStringLiteral("박안전"),
                                       .safetySeal = sealImage(),
                                       .managerName = QStringLiteral("최대리")});
    // A log of the day before must not be drawn in, which the empty TBM group below confirms.
    addTbm(kCheckWriteToday.addDays(-1), {{"추락", "안전대"}});
    auto editor = open();

    QStringList expected = DailyCheck::builtInItems();
    expected << QStringLiteral("가설 계단 난간");
    EXPECT_EQ(labelsOf(editor->typedLines()), expected);
    // Built-in and template lines start without a result, whereas TBM lines and lines added by
    // hand start as good.
    for (const DailyCheckLine& line : editor->typedLines())
        EXPECT_FALSE(line.result) << line.label.toStdString();
    EXPECT_TRUE(editor->tbmRows().isEmpty());
    EXPECT_FALSE(editor->tbmGroup()->isVisible());
    EXPECT_EQ(editor->countsLabel()->text(), QStringLiteral("양호 0 · 불량 0"));
    EXPECT_EQ(editor->dateButton()->text(), "2025-03-20");
    // The flag picks the side of the approval box: true is the safety side, false the manager's.
    EXPECT_EQ(editor->nameField(true)->text(), QStringLiteral("박안전"));
    EXPECT_EQ(editor->nameField(false)->text(), QStringLiteral("최대리"));
    EXPECT_TRUE(editor->sealCell(true)->showsImage());
    EXPECT_FALSE(editor->sealCell(false)->value()) << "an empty seal in the settings stays none";

    // Chips: a tap picks, a tap on the picked chip clears, the counts follow at once.
    ResultChips* first = editor->typedRows()[0]->chips();
    first->goodChip()->click();
    editor->typedRows()[1]->chips()->badChip()->click();
    EXPECT_EQ(editor->countsLabel()->text(), QStringLiteral("양호 1 · 불량 1"));
    // Picking the other chip moves the line from one count to the other, from 1 and 1 to 0 and 2.
    // Tapping that chip again takes the line out of both counts, which leaves 0 and 1 from the
    // second row.
    first->badChip()->click();
    EXPECT_EQ(first->result(), DailyCheck::faulty);
    EXPECT_EQ(editor->countsLabel()->text(), QStringLiteral("양호 0 · 불량 2"));
    first->badChip()->click();
    EXPECT_FALSE(first->result());
    EXPECT_EQ(editor->countsLabel()->text(), QStringLiteral("양호 0 · 불량 1"));

    const DailyCheckLog log = saved(editor.get());
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("저장 완료"));
    EXPECT_EQ(log.checkDate, kCheckWriteToday);
    EXPECT_FALSE(log.tbmLogId);
    EXPECT_EQ(log.siteName, site.name);
    EXPECT_EQ(log.approverSafetyName, QStringLiteral("박안전"));
    EXPECT_EQ(log.sealSafety, sealImage());
    EXPECT_FALSE(log.sealManager);
    const QList<Line> lines = storedLines(log.id);
    // Nine built-in items and one template line. Lines without a result are stored as well.
    ASSERT_EQ(lines.size(), 10);
    // The second row was judged faulty above and never cleared, so its result has to reach the
    // stored line.
    EXPECT_EQ(lines[1], (Line{"추가 점검", DailyCheck::builtInItems()[1], "불량", "-"}));
    EXPECT_EQ(lines[9], (Line{"추가 점검", "가설 계단 난간", "", "-"}));
    // The template now holds the typed lines as saved, including the built-in items.
    EXPECT_EQ(DailyCheckService::listTemplate(site.id).size(), 10);

    // Saving also files one archive entry, tied to the check by its id and titled with the check's
    // date.
    const QJsonArray archived = test::tableRows(QStringLiteral("document_archive"));
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived[0]["doc_type"].toString(), DailyCheck::docType);
    EXPECT_EQ(archived[0]["source_doc_id"].toString(), log.id);
    EXPECT_EQ(archived[0]["title"].toString(), QStringLiteral("2025-03-20 일일안전·순회점검"));
}

TEST_F(DailyCheckWriting, TheDaysTbmPairsComeInAsGoodLinesAboveTheTypedOnes)
{
    addTbm(kCheckWriteToday, {{"추락", "안전난간 설치"}}); // an earlier log of the day
    // The later of the day's two logs is used. A full pair becomes cause and measure joined by a
    // dash, with the blanks around each trimmed; a pair with one side missing becomes the other
    // side alone, without a dash.
    const QString tbmId = addTbm(kCheckWriteToday, {{" 낙하물 ", " 안전망 "}, {"", "통로 확보"}, {"협착", ""}});
    auto editor = open();

    EXPECT_EQ(labelsOf(editor->tbmLines()),
              (QStringList{QStringLiteral("낙하물 — 안전망"), QStringLiteral("통로 확보"), QStringLiteral("협착")}));
    for (DailyCheckLineRow* row : editor->tbmRows()) {
        EXPECT_EQ(row->chips()->result(), DailyCheck::good);
        EXPECT_FALSE(row->labelEdit()) << "a TBM line's label cannot be typed";
        EXPECT_FALSE(row->removeButton()) << "nor can the line be removed";
    }
    EXPECT_TRUE(editor->tbmGroup()->isVisible());
    EXPECT_EQ(editor->countsLabel()->text(), QStringLiteral("양호 3 · 불량 0"));
    // The blanks around the note are there to be trimmed on saving.
    editor->tbmRows()[2]->noteEdit()->setText(QStringLiteral("  협착 주의 표지  "));

    const DailyCheckLog log = saved(editor.get());
    EXPECT_EQ(log.tbmLogId, tbmId);
    const QList<Line> lines = storedLines(log.id);
    // Three TBM lines come first, followed by the nine built-in items.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], (Line{"TBM 반영", "낙하물 — 안전망", "양호", "-"}));
    EXPECT_EQ(lines[2], (Line{"TBM 반영", "협착", "양호", "협착 주의 표지"}));
    EXPECT_EQ(lines[3].category, "추가 점검");
    EXPECT_EQ(DailyCheckService::listTemplate(site.id).size(), 9) << "TBM lines are no template";
}

TEST_F(DailyCheckWriting, AStoredCheckOpensAsStoredAndSavesItsGeneralLinesAsTyped)
{
    DailyCheckService::saveTemplate(site.id, {{.siteId = site.id, .label = QStringLiteral("템플릿 줄")}});
    SiteApprovalSettingsService::save({.siteId = site.id,
                                       .safetyName = QStringLiteral("박안전"),
                                       .safetySeal = sealImage(),
                                       .managerName = QStringLiteral("최대리"),
                                       .managerSeal = sealImage()});
    const QString goneTbm = addTbm(QDate(2025, 3, 12), {{"추락", "안전대"}});
    // The check stored next still points to this log, which can no longer be found. Opening and
    // saving it has to drop the link but keep the line that came from the log.
    TbmService::softDeleteLog(goneTbm);
    // Leaves out the manager's name and the safety seal, which the editor should fill from the
    // settings, while the safety name differs from the settings to show that a stored value wins.
    const DailyCheckLog stored = addCheck(
        {.siteId = site.id,
         .siteName = site.name,
         .checkDate = QDate(2025, 3, 12),
         .checkTime = "16:30",
         .weather = QStringLiteral("흐림"),
         .tbmLogId = goneTbm,
         .remarks = QStringLiteral("이상 없음"),
         .approverSafetyName = QStringLiteral("김안전"),
         .sealManager = ""},
        {{.category = "일반", .label = QStringLiteral("정리정돈"), .result = "불량", .note = QStringLiteral("자재")},
         {.category = "TBM 반영", .label = QStringLiteral("추락 — 안전대"), .result = "양호"},
         {.category = std::nullopt, .label = QStringLiteral("분류 없는 줄")},
         {.category = "추가 점검", .label = QStringLiteral("비계"), .result = "양호"}});
    auto editor = open(stored);

    EXPECT_EQ(labelsOf(editor->tbmLines()), QStringList{QStringLiteral("추락 — 안전대")});
    // Lines of another category than the TBM one, or of none, join the typed group in their stored
    // order.
    EXPECT_EQ(labelsOf(editor->typedLines()),
              (QStringList{QStringLiteral("정리정돈"), QStringLiteral("분류 없는 줄"), QStringLiteral("비계")}))
        << "no built-ins and no template are merged into a stored check";
    EXPECT_EQ(editor->typedLines()[0].result, "불량");
    EXPECT_EQ(editor->typedLines()[0].note, QStringLiteral("자재"));
    EXPECT_FALSE(editor->typedLines()[1].result);
    // The TBM line and the last typed line are good and the first typed line is faulty. The line
    // without a result is in neither count.
    EXPECT_EQ(editor->countsLabel()->text(), QStringLiteral("양호 2 · 불량 1"));
    EXPECT_EQ(editor->timeField()->text(), "16:30");
    EXPECT_EQ(editor->remarksField()->text(), QStringLiteral("이상 없음"));
    EXPECT_EQ(editor->nameField(true)->text(), QStringLiteral("김안전")) << "a stored name stays";
    EXPECT_EQ(editor->nameField(false)->text(), QStringLiteral("최대리")) << "a blank name is filled";
    EXPECT_TRUE(editor->sealCell(true)->showsImage()) << "a missing seal is filled";
    EXPECT_EQ(editor->sealCell(false)->value(), "") << "an empty stored seal is no missing seal";
    EXPECT_FALSE(editor->tbmLogId()) << "the day has no TBM log any more";

    const DailyCheckLog log = saved(editor.get());
    EXPECT_EQ(log.id, stored.id);
    EXPECT_EQ(DailyCheckService::listLogs(site.id).size(), 1);
    EXPECT_FALSE(log.tbmLogId);
    EXPECT_EQ(log.checkDate, QDate(2025, 3, 12));
    // Saving puts the TBM line first although it was stored second, and gives the typed lines one
    // common category in place of the old one and the missing one.
    EXPECT_EQ(storedLines(log.id), (QList<Line>{{"TBM 반영", "추락 — 안전대", "양호", "-"},
                                                {"추가 점검", "정리정돈", "불량", "자재"},
                                                {"추가 점검", "분류 없는 줄", "", "-"},
                                                {"추가 점검", "비계", "양호", "-"}}));
    // The single template line from the start is gone. The form held three typed lines, so three
    // remain, with no built-in items among them.
    EXPECT_EQ(DailyCheckService::listTemplate(site.id).size(), 3) << "every save replaces the template";
}

TEST_F(DailyCheckWriting, TypedLinesAreStoredByWhatTheyHold)
{
    const struct {
        QString label;
        QString note;
        // An added line starts as good, so a click on its good chip clears the result.
        bool clearChip;
        std::optional<Line> stored;
    } cases[] = {
        {"  ", "  ", false, std::nullopt},
        {"", QStringLiteral(" 지적만 "), false, Line{"추가 점검", "-", "양호", "지적만"}},
        {QStringLiteral(" 소화기 비치 "), "", true, Line{"추가 점검", "소화기 비치", "", "-"}},
        {QStringLiteral("전선 정리"), QStringLiteral("분전반 덮개"), false,
         Line{"추가 점검", "전선 정리", "양호", "분전반 덮개"}},
    };
    auto editor = open();
    // The rows are asked for again in each pass because removing one changes the list. With the
    // built-in lines gone, the stored lines come from the cases alone.
    while (!editor->typedRows().isEmpty())
        editor->typedRows().first()->removeButton()->click();
    for (const auto& c : cases) {
        editor->addTypedLine();
        // The added row is the last one, hence the size less one.
        typeLine(editor.get(), int(editor->typedRows().size()) - 1, c.label, c.note);
        if (c.clearChip)
            editor->typedRows().last()->chips()->goodChip()->click();
    }
    const DailyCheckLog log = saved(editor.get());
    QList<Line> expected;
    for (const auto& c : cases)
        if (c.stored)
            expected << *c.stored;
    EXPECT_EQ(storedLines(log.id), expected);
    // The order counts stored lines and not rows of the form: the dropped first row leaves no gap,
    // so the three kept lines get 0, 1 and 2.
    const QList<DailyCheckItem> items = DailyCheckService::listItems(log.id);
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].sortOrder, i);
}

TEST_F(DailyCheckWriting, ARemovedLineLeavesTheTemplateWhileTheBuiltInsComeBack)
{
    auto first = open();
    first->addTypedLine();
    // The nine built-in lines take the indexes 0 to 8, so the first added line is at 9 and the
    // next at 10.
    typeLine(first.get(), 9, QStringLiteral("용접 불티 비산 방지"));
    first->addTypedLine();
    typeLine(first.get(), 10, QStringLiteral("양중 신호수 배치"));
    saved(first.get());

    auto second = open();
    EXPECT_EQ(labelsOf(second->typedLines()).mid(9),
              (QStringList{QStringLiteral("용접 불티 비산 방지"), QStringLiteral("양중 신호수 배치")}));
    // The higher index has to go first. With row 0 removed before it, index 9 would already mean
    // the second added line. Of the eleven rows nine remain.
    second->typedRows()[9]->removeButton()->click();
    second->typedRows()[0]->removeButton()->click();
    EXPECT_EQ(second->typedRows().size(), 9);
    saved(second.get());

    // The built-in item removed before the last save is back, as a new check starts from the full
    // set of them, while the removed template line stays away.
    auto third = open();
    QStringList expected = DailyCheck::builtInItems();
    expected << QStringLiteral("양중 신호수 배치");
    EXPECT_EQ(labelsOf(third->typedLines()), expected);
}

TEST_F(DailyCheckWriting, AnotherDayDrawsInThatDaysTbmLinesAndKeepsTheTypedOnes)
{
    addTbm(kCheckWriteToday, {{"추락", "안전대"}, {"감전", "차단기"}});
    const QString otherTbm = addTbm(QDate(2025, 3, 21), {{"붕괴", "흙막이 점검"}});
    auto editor = open();
    // The result and the note given to this TBM line belong to its day and go when the day
    // changes. The typed line edited next has to survive.
    editor->tbmRows()[0]->chips()->badChip()->click();
    editor->tbmRows()[0]->noteEdit()->setText(QStringLiteral("안전대 미착용"));
    typeLine(editor.get(), 0, QStringLiteral("직접 고친 줄"), QStringLiteral("메모"));

    QDate offered;
    // Stands in for the date dialog: it checks the allowed range, notes the date the editor offers
    // first and answers with the next day.
    setDatePicker([&offered](QWidget*, QDate initial, QDate first, QDate last) {
        EXPECT_EQ(first, QDate(2000, 1, 1));
        EXPECT_EQ(last, QDate(2100, 1, 1));
        offered = initial;
        return std::optional(QDate(2025, 3, 21));
    });
    editor->dateButton()->click();
    // Two lines were drawn in for the first day and the other day has one, so the count of one
    // shows that the new log has been read.
    ASSERT_TRUE(test::waitUntil([&] { return editor->tbmRows().size() == 1; }));
    EXPECT_EQ(offered, kCheckWriteToday);
    EXPECT_EQ(editor->dateButton()->text(), "2025-03-21");
    EXPECT_EQ(editor->tbmLines()[0].label, QStringLiteral("붕괴 — 흙막이 점검"));
    EXPECT_EQ(editor->tbmLines()[0].result, DailyCheck::good);
    EXPECT_EQ(editor->tbmLines()[0].note, "");
    EXPECT_EQ(editor->tbmLogId(), otherTbm);
    EXPECT_EQ(editor->typedLines()[0].label, QStringLiteral("직접 고친 줄"));
    EXPECT_EQ(editor->typedLines()[0].note, QStringLiteral("메모"));

    // This day has no TBM log, so the group empties, hides and the link to a log is dropped.
    setDatePicker([](QWidget*, QDate, QDate, QDate) { return std::optional(QDate(2025, 3, 25)); });
    editor->pickCheckDate();
    ASSERT_TRUE(test::waitUntil([&] { return editor->tbmRows().isEmpty(); }));
    EXPECT_FALSE(editor->tbmGroup()->isVisible());
    EXPECT_FALSE(editor->tbmLogId());

    // No date stands for a cancelled dialog. There is no change to wait for, so the events are
    // left to settle before the date is compared.
    setDatePicker([](QWidget*, QDate, QDate, QDate) { return std::nullopt; });
    editor->pickCheckDate();
    test::settle();
    EXPECT_EQ(editor->checkDate(), QDate(2025, 3, 25)) << "a cancelled pick changes nothing";
}

TEST_F(DailyCheckWriting, CopyingThePreviousCheckDatesItTodayWithoutSeals)
{
    addTbm(kCheckWriteToday, {{"추락", "안전대"}});
    // An older check with its own weather: it would show up in the weather field if the copy took
    // the wrong source.
    addCheck({.siteId = site.id, .checkDate = QDate(2025, 3, 1), .weather = QStringLiteral("오래됨")});
    addCheck({.siteId = site.id,
              .checkDate = QDate(2025, 3, 15),
              .checkTime = "08:00",
              .weather = QStringLiteral("비"),
              .remarks = QStringLiteral("우천 대비")},
             {{.category = "TBM 반영", .label = QStringLiteral("옛 TBM 줄"), .result = "양호"},
              {.category = "추가 점검",
               .label = QStringLiteral("배수로 정비"),
               .result = "불량",
               .note = QStringLiteral("막힘")},
              {.category = "일반", .label = QStringLiteral("정리정돈"), .result = "양호"}});
    // The check being edited is itself the newest one, at 18 March. The copy has to skip it and
    // take the one of 15 March.
    const DailyCheckLog stored = addCheck({.siteId = site.id,
                                           .checkDate = QDate(2025, 3, 18),
                                           .approverSafetyName = QStringLiteral("김안전"),
                                           .sealSafety = sealImage(),
                                           .sealManager = sealImage()});
    auto editor = open(stored);
    EXPECT_TRUE(editor->sealCell(true)->showsImage());

    // The answer is arranged before the click, because the click is what brings up the dialog.
    test::answerNextDialog("cancelButton");
    editor->copyButton()->click();
    test::settle();
    EXPECT_EQ(editor->checkDate(), QDate(2025, 3, 18)) << "a cancelled copy changes nothing";

    test::answerNextDialog("actionButton");
    editor->copyButton()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        return toastText(editor.get()) == QStringLiteral("직전 일지 내용을 불러왔습니다.");
    })) << toastText(editor.get()).toStdString();
    EXPECT_EQ(editor->checkDate(), kCheckWriteToday);
    EXPECT_EQ(editor->timeField()->text(), "08:00");
    EXPECT_EQ(editor->weatherField()->text(), QStringLiteral("비"));
    EXPECT_EQ(editor->remarksField()->text(), QStringLiteral("우천 대비"));
    // The source's TBM line is left behind, since the TBM group is drawn anew from today's log.
    // Its typed lines come over in order, without results or notes.
    EXPECT_EQ(labelsOf(editor->typedLines()), (QStringList{QStringLiteral("배수로 정비"), QStringLiteral("정리정돈")}));
    for (const DailyCheckLine& line : editor->typedLines()) {
        EXPECT_FALSE(line.result);
        EXPECT_EQ(line.note, "");
    }
    EXPECT_EQ(labelsOf(editor->tbmLines()), QStringList{QStringLiteral("추락 — 안전대")});
    // The seals of the open check are cleared, as they were given for its former content, but its
    // approver's name stays.
    EXPECT_FALSE(editor->sealCell(true)->value());
    EXPECT_FALSE(editor->sealCell(false)->value());
    EXPECT_EQ(editor->nameField(true)->text(), QStringLiteral("김안전"));

    const DailyCheckLog log = saved(editor.get());
    // Copying fills the check that is open and adds no further one, so the id is unchanged. Dated
    // today it is also the newest, which is why saved() finds it.
    EXPECT_EQ(log.id, stored.id);
    EXPECT_EQ(log.checkDate, kCheckWriteToday);
    EXPECT_FALSE(log.sealSafety);
    EXPECT_EQ(log.weather, QStringLiteral("비"));
}

TEST_F(DailyCheckWriting, CopyingWithoutAnotherCheckSaysSo)
{
    // The open check is the site's sole one and does not count as its own source.
    const DailyCheckLog only = addCheck({.siteId = site.id, .checkDate = QDate(2025, 3, 18)});
    auto editor = open(only);
    test::answerNextDialog("actionButton");
    editor->copyButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return toastText(editor.get()) == QStringLiteral("복사할 이전 일지가 없습니다."); }));
    EXPECT_EQ(editor->checkDate(), QDate(2025, 3, 18));
}

TEST_F(DailyCheckWriting, ARetriedSaveAfterAFailedLineWriteKeepsOneCheck)
{
    bool refuse = true;
    // The flag is captured by reference, so clearing it later lets the same request pass without a
    // new handler. Only the writing of lines is refused; the check's own row may still be sent.
    sample.backend.refuseWhen([&refuse](const HttpRequest& r) {
        return refuse && test::isTableRequest(r, QStringLiteral("daily_check_items"), "POST");
    });
    auto editor = open();
    typeLine(editor.get(), 0, QStringLiteral("고친 첫 줄"));
    editor->saveButton()->click();
    // The prefix alone is compared because the text after it depends on the error.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith(QStringLiteral("저장 실패: ")); }));
    EXPECT_FALSE(editor->hasLeft());
    EXPECT_EQ(editor->typedLines()[0].label, QStringLiteral("고친 첫 줄")) << "the form keeps its content";
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    // Had the first attempt left its row behind, the retry could end with two checks, which the
    // count after it also rules out.
    ASSERT_EQ(test::tableRows(QStringLiteral("daily_check_logs")).size(), 0)
        << "a failed save stores nothing of the check";

    refuse = false;
    const DailyCheckLog log = saved(editor.get());
    EXPECT_EQ(test::tableRows(QStringLiteral("daily_check_logs")).size(), 1);
    // No TBM log exists for the day, so these are the nine built-in lines, the first with its
    // changed label.
    EXPECT_EQ(storedLines(log.id).size(), 9);
    EXPECT_EQ(storedLines(log.id)[0].label, QStringLiteral("고친 첫 줄"));
}

TEST_F(DailyCheckWriting, AFailedTbmReadKeepsTheTypedLinesAndRefusesTheSaveUntilReloaded)
{
    addTbm(kCheckWriteToday, {{"추락", "안전대"}});
    bool refuse = true;
    // Refuses the reading of TBM logs alone, so the typed lines can still be built.
    sample.backend.refuseWhen([&refuse](const HttpRequest& r) {
        return refuse && test::isTableRequest(r, QStringLiteral("tbm_logs"), "GET");
    });
    auto editor = open();
    EXPECT_TRUE(toastText(editor.get()).startsWith(QStringLiteral("불러오기 실패: ")))
        << toastText(editor.get()).toStdString();
    EXPECT_EQ(editor->typedRows().size(), 9) << "what was built stays";
    EXPECT_TRUE(editor->hasLoadFailed());
    // The form lacks the day's TBM line at this point, and a save would store the check without
    // it. The refusal has to show its own message and leave the table empty.
    editor->saveButton()->click();
    test::settle();
    EXPECT_EQ(toastText(editor.get()), DocEditor::refusedAfterFailedLoad);
    EXPECT_TRUE(test::tableRows(QStringLiteral("daily_check_logs")).isEmpty());

    refuse = false;
    // The same editor is prepared again. It now has the TBM line, and the typed lines are rebuilt
    // instead of added to the nine already there.
    editor->reload();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    EXPECT_FALSE(editor->hasLoadFailed());
    EXPECT_EQ(editor->tbmRows().size(), 1);
    EXPECT_EQ(editor->typedRows().size(), 9) << "a reload does not add the lines twice";
    EXPECT_TRUE(saved(editor.get()).tbmLogId);
}

TEST_F(DailyCheckWriting, PrintingAndSavingAPdfUseTheFormAsItStands)
{
    // Both fakes last until the end of the test and take the place of the printer and of the
    // system's dialogs.
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    auto editor = open();
    editor->addTypedLine();
    typeLine(editor.get(), 9, QStringLiteral("비계 발판 고정 상태"), QStringLiteral("결속선 보강"));
    editor->printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    // The job holds the finished PDF, which is written to a file so that its text can be read
    // back.
    const QString printed = test::pdfText(test::writeTestPdf("daily-check-print.pdf", printer->jobs[0].pdf));
    EXPECT_TRUE(printed.contains(QStringLiteral("비계 발판 고정 상태"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("결속선 보강")));
    EXPECT_TRUE(test::tableRows(QStringLiteral("daily_check_logs")).isEmpty()) << "printing stores nothing";

    // No folder has been given to the fake yet, which counts as a cancelled choice.
    editor->pdfButton()->click();
    test::settle();
    EXPECT_FALSE(toastText(editor.get()).startsWith(QStringLiteral("저장됨"))) << "a cancelled folder shows nothing";

    // The process id in the name keeps test runs at the same time out of each other's folder.
    const QString folder =
        QDir::temp().filePath(QStringLiteral("daily-check-pdf-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    system->folderToChoose = folder;
    editor->pdfButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith(QStringLiteral("저장됨: ")); }));
    // The message's prefix is five characters long, counting the colon and the blank, and the rest
    // is the path of the file.
    const QString path = toastText(editor.get()).mid(5);
    // The file's name carries the month and day of the form's check date.
    EXPECT_TRUE(path.endsWith(QStringLiteral("3월 20일 일일안전 및 순회점검일지.pdf"))) << path.toStdString();
    EXPECT_TRUE(test::pdfText(path).contains(QStringLiteral("비계 발판 고정 상태")));
    QDir(folder).removeRecursively();
}

TEST_F(DailyCheckWriting, APickedSealIsStoredAsTheFilesBytesAndAFailedPickChangesNothing)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    const QString png = test::writeImageFile(dir.path(), QStringLiteral("도장.png"), Qt::red);
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected value is taken from the raw bytes of the file, so a seal that was decoded and
    // encoded again would not match.
    const QString expected = QString::fromLatin1(file.readAll().toBase64());
    auto editor = open();
    SealCell* manager = editor->sealCell(false);

    // The fake file dialog answers with this list. The three picks below use it for an existing
    // file, for a cancelled dialog with an empty list, and for a file that does not exist.
    system->filesToOpen = {png};
    manager->pick();
    EXPECT_TRUE(manager->showsImage());
    system->filesToOpen = {};
    manager->pick();
    EXPECT_EQ(manager->value(), expected) << "a cancelled pick keeps the seal";
    system->filesToOpen = {dir.file(QStringLiteral("없는 파일.png"))};
    manager->pick();
    EXPECT_TRUE(toastText(manager).startsWith(QStringLiteral("도장 등록 실패: "))) << toastText(manager).toStdString();
    EXPECT_EQ(manager->value(), expected);

    EXPECT_EQ(saved(editor.get()).sealManager, expected);
}

TEST_F(DailyCheckWriting, TheEditorShowsBothGroupsChipsAndSeals)
{
    SiteApprovalSettingsService::save({.siteId = site.id,
                                       .safetyName = QStringLiteral("박안전"),
                                       .safetySeal = sealImage(),
                                       .managerName = QStringLiteral("최대리")});
    addTbm(kCheckWriteToday, {{"개구부 추락", "덮개 설치 및 고정"}, {"자재 낙하", "안전망 설치"}});
    auto editor = open();
    // Tall enough for both groups and the seals to be laid out, which the positions and the saved
    // picture depend on.
    editor->resize(1100, 1500);
    editor->timeField()->setText("16:30");
    editor->weatherField()->setText(QStringLiteral("맑음"));
    editor->tbmRows()[1]->chips()->badChip()->click();
    editor->tbmRows()[1]->noteEdit()->setText(QStringLiteral("안전망 일부 처짐"));
    editor->typedRows()[0]->chips()->goodChip()->click();
    editor->typedRows()[1]->chips()->badChip()->click();
    test::settle();

    ResultChips* picked = editor->typedRows()[1]->chips();
    // Reads one pixel in the middle of the chip's width and 4 from its top, where the fill should
    // show and not the text.
    const QColor pickedFill = picked->badChip()->grab().toImage().pixelColor(picked->badChip()->width() / 2, 4);
    const QColor plainFill = picked->goodChip()->grab().toImage().pixelColor(picked->goodChip()->width() / 2, 4);
    // Compares the channels with a margin instead of naming one colour, so the exact tint may
    // change while it stays reddish.
    EXPECT_GT(pickedFill.red(), pickedFill.green() + 10) << "the picked chip is tinted red";
    EXPECT_EQ(plainFill, QColor(Qt::white));
    EXPECT_TRUE(editor->sealCell(true)->showsImage());
    EXPECT_EQ(editor->sealCell(true)->size(), QSize(220, 58));

    // The lines of both groups stand under the header's columns.
    const auto spanOf = [&editor](QWidget* w) {
        const QPoint left = w->mapTo(editor.get(), QPoint(0, 0));
        return std::pair{left.x(), w->width()};
    };
    QLabel* resultHead = nullptr;
    for (QLabel* label : editor->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("결과"))
            resultHead = label;
    ASSERT_TRUE(resultHead);
    EXPECT_EQ(resultHead->width(), 120);
    // One row of each group is enough to show that both line up with the heading, in position and
    // in width.
    for (DailyCheckLineRow* row : {editor->tbmRows()[0], editor->typedRows()[3]})
        EXPECT_EQ(spanOf(row->chips()), spanOf(resultHead));
    test::saveShot(editor.get(), QStringLiteral("daily-check-editor.png"));
    // The PDF is built from the form as it stands, without saving. It and the picture are written
    // for viewing and are not compared with anything.
    test::writeTestPdf("daily-check-editor.pdf",
                       DailyCheckPdf::buildBytes(editor->currentLog(), editor->currentItems()));
}

} // namespace
} // namespace veltaro
