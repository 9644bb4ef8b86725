/*
 * Prints work plans to PDF and checks their text, page counts and word positions, and tests the
 * lifting arithmetic and the file name on their own. A plan is usually assembled by planOf from
 * the sections of sectionsOf, which are the defaults of its type with some replaced, and printed
 * turns it into text. Pictures and photo sheets are read from the sample backend, so those tests
 * store objects and rows before they build the PDF.
 */
#include "models/workplan/lift_capacity.h"
#include "models/workplan/wp_sections_doc.h"
#include "services/workplan/work_plan_pdf.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

using namespace veltaro;

namespace {
// The lookup is dereferenced at once, so the key must belong to a known plan type.
const WorkPlanType& kindOf(const char* key) { return *WorkPlanType::byKey(QString::fromLatin1(key)); }

WorkPlanLog planOf(const char* key, const QJsonObject& sections = {})
{
    WorkPlanLog log;
    log.planType = QString::fromLatin1(key);
    log.writeDate = QDateTime(QDate(2026, 3, 3), QTime(9, 0));
    log.workName = QStringLiteral("터파기 작업");
    log.sections = sections;
    return log;
}

// The sections as the editor first saves them, with `changes` laid over them.
QJsonObject sectionsOf(const char* key, const QJsonObject& changes = {})
{
    QJsonObject sections = WpSectionsDoc::defaults(kindOf(key)).write(kindOf(key));
    for (auto it = changes.begin(); it != changes.end(); ++it)
        sections.insert(it.key(), it.value());
    return sections;
}

QString printed(const WorkPlanLog& log, const char* name)
{
    // The type is looked up from the plan itself, so the two arguments of buildBytes cannot
    // disagree.
    return test::pdfText(
        test::writeTestPdf(QString::fromLatin1(name), WorkPlanPdf::buildBytes(log, kindOf(log.planType.toLatin1()))));
}

// pdftotext keeps the words of a line but not every blank between them (and none inside
// letter-spaced headings such as "점 검 항 목").
QRegularExpression loosely(QString text)
{
    // Escaping turns a blank into a backslash and a blank, which is then swapped for a pattern of
    // one or more spaces: "a b" becomes "a\s+b". Escaping has to come first, or it would break the
    // inserted pattern.
    return QRegularExpression(QRegularExpression::escape(text).replace(QStringLiteral("\\ "), QStringLiteral("\\s+")));
}

class WorkPlanPdfTest : public ::testing::Test {
protected:
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
};
} // namespace

TEST_F(WorkPlanPdfTest, NumbersEveryBlockButTheAttachmentRow)
{
    const QString text = printed(planOf("excavator", sectionsOf("excavator")), "wp_numbers.pdf");
    QList<qsizetype> at;
    // Listed in printed order. The attachment row stands between blocks 3 and 4 without a number
    // of its own and must not shift the numbers after it.
    for (const QString heading : {"작업종류", "1. 작업개요", "2. 운전원", "3. 기계 장비 제원", "첨부서류",
                                  "4. 현장 경로 / 장비능력표", "5. 작업 전 점검사항", "6. 작업방법 (상세)"}) {
        at.append(text.indexOf(heading));
        EXPECT_GE(at.last(), 0) << heading.toStdString();
    }
    // Rising positions in the text show that the headings are printed in the listed order; a
    // missing one gives -1 and fails above.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_FALSE(text.contains("7. "));
    EXPECT_TRUE(text.contains("굴착기"));
    EXPECT_TRUE(text.contains("2026년 03월 03일"));
    // The plan was never stored and has no id, so no photo pages can belong to it.
    EXPECT_FALSE(text.contains("사진대지"));
}

TEST_F(WorkPlanPdfTest, ChecksAndItemsPrintTheirNumbers)
{
    struct Case {
        const char* name;
        const char* kind;
        QJsonObject changes;
        QStringList present;
        QStringList absent;
    };
    QJsonArray rules;
    for (int i = 1; i <= 13; ++i)
        rules.append(QStringLiteral("수칙%1").arg(i));
    // The blank goes in between rules 3 and 4, making 14 entries. It must be dropped before
    // numbering, so that rule 4 still prints as ④ and not ⑤.
    rules.insert(3, "  ");
    // Blank check items behave differently from blank rules: the second one vanishes but keeps its
    // number, so the third still prints as 3. An item without a result prints as good. Circled
    // numbers stop at twelve and the thirteenth rule gets a plain 13.
    const Case cases[] = {
        {"empty checks", "excavator", {{"check", QJsonObject{{"items", QJsonArray()}}}}, {"점검항목"}, {"양호"}},
        {"blank check keeps its number",
         "excavator",
         {{"check",
           QJsonObject{{"items", QJsonArray{QJsonObject{{"item", "가항목"}}, QJsonObject{{"item", " "}},
                                            QJsonObject{{"item", "다항목"}, {"result", "bad"}, {"note", "교체"}}}}}}},
         {"1 가항목", "3 다항목", "양호 ■ 불량 □", "양호 □ 불량 ■", "교체"},
         {"2 "}},
        {"circled rules",
         "drilling_rig",
         {{"rule", QJsonObject{{"items", rules}}}},
         {"① 수칙1", "③ 수칙3", "④ 수칙4", "⑫ 수칙12", "13 수칙13"},
         {"⑬"}},
        {"plain methods", "drilling_rig", {}, {"1 작업 전", "3 작업 후"}, {}},
    };
    for (const Case& c : cases) {
        const QString text = printed(planOf(c.kind, sectionsOf(c.kind, c.changes)), "wp_numbers_case.pdf");
        for (const QString& p : c.present)
            EXPECT_TRUE(text.contains(loosely(p))) << c.name << ": " << p.toStdString();
        // Absent from the check table (up to the method list that follows it).
        const qsizetype checks = text.indexOf("점검항목");
        const QString table = text.mid(checks, text.indexOf("작업방법", checks) - checks);
        for (const QString& a : c.absent)
            EXPECT_FALSE(table.contains(loosely(a))) << c.name << ": " << a.toStdString();
    }
}

TEST_F(WorkPlanPdfTest, LiftTableAndSummary)
{
    // The slings carry 2 x 2000 = 4,000 and the shackles 3 x 1500 = 4,500. The lowest of these and
    // the 5,000 rating applies, so 4,000 is set against the load of 3,500 and the lift is
    // possible.
    const QJsonObject lift{
        {"ratedLoad", "5000"},
        {"targetLoad", "3500"},
        {"rows", QJsonArray{QJsonObject{{"selected", true}, {"name", "슬링"}, {"qty", "2"}, {"load", "2000"}},
                            QJsonObject{{"selected", true}, {"name", "샤클"}, {"qty", "3"}, {"load", "1500"}}}}};
    const QString text = printed(planOf("mobile_crane", sectionsOf("mobile_crane", {{"lift", lift}})), "wp_lift.pdf");
    EXPECT_TRUE(text.contains("약 4,000kg"));
    EXPECT_TRUE(text.contains("약 4,500kg"));
    EXPECT_TRUE(text.contains(loosely("적용 인양능력 = 4,000kg · 인양물 3,500kg → 가능")));

    // No rating is given and the one row is not selected, so there is no capacity to compare. The
    // hint is printed even though a target load is present.
    const QJsonObject none{{"ratedLoad", ""},
                           {"targetLoad", "100"},
                           {"rows", QJsonArray{QJsonObject{{"selected", false}, {"qty", "2"}, {"load", "2000"}}}}};
    EXPECT_TRUE(printed(planOf("mobile_crane", sectionsOf("mobile_crane", {{"lift", none}})), "wp_lift_none.pdf")
                    .contains(loosely("정격하중·줄걸이를 입력하면 적용 인양능력이 자동 계산됩니다.")));
}

TEST(LiftCapacity, ArithmeticWithoutWrappedNumbers)
{
    const auto line = [](bool selected, const char* qty, const char* load) {
        return WpLiftRow{selected, {}, {}, qty, load};
    };
    // The capacity is the smaller of the rating and the selected rows' quantity times load, and
    // the verdict is added when there is a target load. A load equal to the capacity, 900 against
    // 900, is possible. Text such as "3,000" or "3000kg" does not count as a number. In the
    // overflow case the rating does not fit in 64 bits and 4611686018427387904 x 4 is 2 to the
    // power 64, which would wrap to 0; both must be ignored.
    const struct {
        const char* name;
        WpLiftData lift;
        QString summary;
        bool impossible;
    } cases[] = {
        {"defaults", {"", "", WpSectionsDoc::defaultLiftRows()}, "적용 인양능력 = 4,000kg", false},
        {"rated lower",
         {"3000", "3500", WpSectionsDoc::defaultLiftRows()},
         "적용 인양능력 = 3,000kg   ·   인양물 3,500kg → 불가",
         true},
        {"nothing",
         {"", "100", {line(false, "2", "2000")}},
         "정격하중·줄걸이를 입력하면 적용 인양능력이 자동 계산됩니다.",
         false},
        {"rating only", {"900", "", {}}, "적용 인양능력 = 900kg", false},
        {"equal", {"900", "900", {}}, "적용 인양능력 = 900kg   ·   인양물 900kg → 가능", false},
        {"commas and units",
         {"3,000", "", {line(true, "1", "3000kg")}},
         "정격하중·줄걸이를 입력하면 적용 인양능력이 자동 계산됩니다.",
         false},
        {"unselected", {"", "", {line(false, "1", "10"), line(true, "1", "500")}}, "적용 인양능력 = 500kg", false},
        {"overflow",
         {"99999999999999999999", "", {line(true, "4611686018427387904", "4")}},
         "정격하중·줄걸이를 입력하면 적용 인양능력이 자동 계산됩니다.",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiftCapacity::summary(c.lift).text, c.summary) << c.name;
        EXPECT_EQ(LiftCapacity::summary(c.lift).impossible, c.impossible) << c.name;
    }
    // These two default rows give 7,000 and 64,000, so the 4,000 in the summary of the defaults
    // comes from another row.
    EXPECT_EQ(LiftCapacity::lineText(WpSectionsDoc::defaultLiftRows()[0]), "약 7,000kg");
    EXPECT_EQ(LiftCapacity::lineText(WpSectionsDoc::defaultLiftRows()[2]), "약 64,000kg");
    EXPECT_EQ(LiftCapacity::lineText(line(true, "", "10")), "—");
    EXPECT_EQ(LiftCapacity::lineText(line(true, "2", "99999999999999999999")), "—");
    // The product is 2 to the power 63, one more than a signed 64-bit number can hold, and must
    // print as a dash instead of a negative weight.
    EXPECT_EQ(LiftCapacity::lineText(line(false, "4611686018427387904", "2")), "—");
    EXPECT_EQ(LiftCapacity::withCommas(12500), "12,500");
    // The minus sign stays outside the grouping, so digits are counted from the right without it.
    EXPECT_EQ(LiftCapacity::withCommas(-1234567), "-1,234,567");
}

TEST_F(WorkPlanPdfTest, PicturesComeOnlyFromHttpAnswersThatAreImages)
{
    const QByteArray png = test::imageBytes(QSize(40, 30), Qt::blue);
    test::putObject("work-plan", "p/route.png", png);
    const QString stored = test::publicUrl("work-plan", "p/route.png");
    // Nothing is stored under this name, so fetching it fails and the placeholder text is printed.
    const QString missing = test::publicUrl("work-plan", "p/none.png");
    test::TempDir dir;
    // A valid picture on disk, so its absence from the PDF comes down to the file address and not
    // to bad content.
    QFile local(dir.file("local.png"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(png);
    // Closing flushes the bytes, so the file is complete before the PDF is built.
    local.close();
    const auto withRoute = [](const QString& route, const QString& capacity) {
        return sectionsOf("excavator", {{"routecap", QJsonObject{{"route", QJsonObject{{"url", route}}},
                                                                 {"capacity", QJsonObject{{"url", capacity}}}}}});
    };
    // The placeholder count tells which pictures were drawn: one when just the capacity picture is
    // missing, two when the route points to a local file as well.
    EXPECT_EQ(printed(planOf("excavator", withRoute(stored, missing)), "wp_pictures.pdf").count("이미지 없음"), 1);
    EXPECT_EQ(printed(planOf("excavator", withRoute("file://" + local.fileName(), missing)), "wp_file.pdf")
                  .count("이미지 없음"),
              2);
    // The default drilling rig plan has one picture box with nothing in it, which prints the same
    // placeholder.
    EXPECT_EQ(printed(planOf("drilling_rig", sectionsOf("drilling_rig")), "wp_image_box.pdf").count("이미지 없음"), 1);
}

TEST_F(WorkPlanPdfTest, AListOfAnotherTypeFailsTheBuild)
{
    // A number where the list of check items belongs must stop the build, so a plan is not printed
    // with its checks silently left out.
    EXPECT_THROW(
        WorkPlanPdf::buildBytes(planOf("excavator", sectionsOf("excavator", {{"check", QJsonObject{{"items", 3}}}})),
                                kindOf("excavator")),
        std::exception);
    // In contrast, a whole section or the approval entry of the wrong type is tolerated and the
    // plan still prints.
    EXPECT_NO_THROW(
        WorkPlanPdf::buildBytes(planOf("excavator", {{"check", 3}, {"_approval", "x"}}), kindOf("excavator")));
}

TEST_F(WorkPlanPdfTest, PhotoPagesFollowAStoredPlanOnly)
{
    const test::SiteRef site = sample.addSite("현장");
    WorkPlanLog log = planOf("excavator", sectionsOf("excavator"));
    log.siteId = site.id;
    // The insert supplies the id that the storage keys and the photo rows below refer to.
    log.id = test::insertRow("work_plan_logs", log.toInsert());
    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("work_plan/%1/%2.png").arg(log.id).arg(i);
        test::putObject("photo-sheets", key, test::imageBytes(QSize(60, 40), Qt::green));
        // Photos are tied to the plan by owner type and id and are not part of its sections, so
        // they are found only through a stored plan's id.
        test::insertRow("photo_sheet_items", {{"owner_type", "work_plan"},
                                              {"owner_id", log.id},
                                              {"sort_order", i},
                                              {"storage_path", key},
                                              {"file_url", test::publicUrl("photo-sheets", key)}});
    }
    const QString stored = test::writeTestPdf("wp_photos.pdf", WorkPlanPdf::buildBytes(log, kindOf("excavator")));
    // Clearing the id is the sole difference between the two builds, so any extra pages in the
    // first come from the photos.
    log.id.clear();
    const QString unsaved = test::writeTestPdf("wp_no_photos.pdf", WorkPlanPdf::buildBytes(log, kindOf("excavator")));
    // Three photos need two pages, one more than a single sheet holds.
    EXPECT_EQ(test::pdfPageCount(stored), test::pdfPageCount(unsaved) + 2);
    // The heading is letter-spaced, and the extracted text may or may not keep the gaps.
    EXPECT_TRUE(test::pdfText(stored).contains("사진대지") || test::pdfText(stored).contains("사 진 대 지"));
}

TEST_F(WorkPlanPdfTest, StepsTallerThanAPageBreakAcrossPages)
{
    // Sixty steps are more than one page can hold, so the block has to be split instead of being
    // clipped or shrunk.
    QJsonArray install;
    for (int i = 1; i <= 60; ++i)
        install.append(QStringLiteral("설치단계 %1").arg(i));
    const WorkPlanLog log = planOf(
        "scaffold",
        sectionsOf("scaffold", {{"steps", QJsonObject{{"install", install}, {"dismantle", QJsonArray{"해체1"}}}}}));
    const QString path = test::writeTestPdf("wp_tall_steps.pdf", WorkPlanPdf::buildBytes(log, kindOf("scaffold")));
    const QString text = test::pdfText(path);
    EXPECT_GE(test::pdfPageCount(path), 3);
    EXPECT_TRUE(text.contains("설치단계 1"));
    // The last installation step must survive the page breaks, and the dismantling step must be
    // printed too.
    EXPECT_TRUE(text.contains("설치단계 60"));
    EXPECT_TRUE(text.contains("해체1"));
}

// A long step wraps at a readable size and pushes the next step down; nothing overlaps.
TEST_F(WorkPlanPdfTest, ALongStepWrapsAndItsLineGrows)
{
    QString step;
    // Adds numbered sentences until the text reaches 300 characters. The numbers make each repeat
    // distinct, which helps to show where a cut happened.
    for (int i = 1; step.size() < 300; ++i)
        step += QStringLiteral("%1단계 비계 발판을 고정하고 난간을 설치한다 ").arg(i);
    const WorkPlanLog log = planOf(
        "scaffold", sectionsOf("scaffold", {{"steps", QJsonObject{{"install", QJsonArray{step.trimmed(), "마지막설치"}},
                                                                  {"dismantle", QJsonArray{"해체1"}}}}}));
    const QString path = test::writeTestPdf("wp_long_step.pdf", WorkPlanPdf::buildBytes(log, kindOf("scaffold")));
    // Positions grow down the page: stepBottom is the lowest edge of the long step's recognised
    // words, and nextTop stays 0 until the following step has been met.
    double stepBottom = 0, nextTop = 0;
    QStringList printed;
    for (const test::PdfWord& w : test::pdfWords(path)) {
        printed << w.text;
        if (w.text == "마지막설치")
            nextTop = w.top;
        else if (nextTop == 0 && (w.text.contains("단계") || w.text == "설치한다")) {
            // Wrapped words must be at least as tall as text of size 8, less a small rounding
            // margin, so the step cannot be made to fit by shrinking it.
            EXPECT_GE(w.height(), test::wordHeightOf(8) - 0.05) << w.text.toStdString();
            stepBottom = std::max(stepBottom, w.bottom);
        }
    }
    qsizetype at = 0;
    for (const QString& word : step.split(' ', Qt::SkipEmptyParts)) {
        // Each search starts just past the previous hit, so the words must appear in their order,
        // and a word repeated in later sentences needs a fresh occurrence each time.
        at = printed.indexOf(word, at);
        ASSERT_GE(at, 0) << "the step is cut before " << word.toStdString();
        ++at;
    }
    EXPECT_GT(nextTop, stepBottom) << "the next step starts below the long one";
}

TEST(WorkPlanPdfNames, ByTheWriteDate)
{
    // Month and day are printed without leading zeros. Without a write date the document's title
    // takes the place of the day, hence the repeated word.
    EXPECT_EQ(WorkPlanPdf::fileName(planOf("excavator")), "3월 3일 작업계획서.pdf");
    WorkPlanLog undated = planOf("excavator");
    undated.writeDate.reset();
    EXPECT_EQ(WorkPlanPdf::fileName(undated), "작업계획서 작업계획서.pdf");
}
