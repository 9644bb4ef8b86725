/*
 * Builds PDFs from logs made in memory and checks the text read back from them, so no project is
 * needed. print takes the content through logOf, buildBytes and a written file to the extracted
 * text, and between cuts out what stands between two labels. Comparing compacted text keeps the
 * checks independent of how the extraction spaces the cells.
 */
#include "services/daily/safety_work_log_pdf.h"

#include "models/kit/json_fields.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace veltaro {
namespace {

// The compacted text between two labels.
QString between(const QString& text, const QString& from, const QString& to)
{
    const QString all = test::compact(text);
    const qsizetype start = all.indexOf(test::compact(from));
    // Short labels such as "4." may also occur earlier, so the search starts behind the start
    // label's first character. The end label must therefore not be part of the start label.
    const qsizetype end = all.indexOf(test::compact(to), start + 1);
    // The marker tells an absent label from an empty cell, for which the tests expect an empty
    // string.
    return start < 0 || end < 0 ? QStringLiteral("<missing>")
                                : all.mid(start + test::compact(from).size(), end - start - test::compact(from).size());
}

SafetyWorkLog logOf(const QJsonObject& content)
{
    return {.id = "l1", .siteId = "s1", .logDate = QDate(2025, 3, 7), .content = content};
}

struct Printed {
    QString path;
    QString text;
};

Printed print(const QString& name, const QJsonObject& content)
{
    const QString path = test::writeTestPdf(name, SafetyWorkLogPdf::buildBytes(logOf(content)));
    return {path, test::pdfText(path)};
}

TEST(SafetyWorkLogPdf, AnEmptyLogIsAWholeOnePageForm)
{
    const Printed pdf = print("worklog-empty.pdf", {});
    EXPECT_EQ(test::pdfPageCount(pdf.path), 1);
    for (const char* heading :
         {"안 전 업 무 일 지", "1. 기본 정보", "2. 출역 현황 (업체별 인원 · 투입 장비)", "3. 금일 필수 점검사항",
          "4. 위험작업 현황", "5. 점검 및 조치사항", "6. 사고 · 재해 기록", "결재", "안전관리자", "현장대리인",
          "2025-03-07", "특이사항 없음", "장비명", "대수"})
        EXPECT_TRUE(test::compact(pdf.text).contains(test::compact(heading))) << heading;
    EXPECT_EQ(test::compact(pdf.text).count("해당없음"), 3) << "risk work, accidents and the opinions";
    EXPECT_EQ(between(pdf.text, "직원 수", "무재해"), "") << "no unit without a value";
    EXPECT_EQ(between(pdf.text, "결과", "4."), "") << "the must-check header alone";
}

TEST(SafetyWorkLogPdf, PrintsTheFilledForm)
{
    // Values come as numbers and as text, and a must-check as an object or as one line "item :
    // result". The seal that is no image must not fail the build.
    const QJsonObject content{
        {"site_name", " 한빛 신축공사 "},
        {"weather", "맑음"},
        {"staff_count", 12},
        {"accident_free_hours", "80"},
        {"accident_free_rate", "2.7"},
        {"must_checks", QJsonArray{QJsonObject{{"item", "분전반 점검"}, {"result", "이상없음"}}, "보호구 : 불량"}},
        {"risk_works", QJsonArray{"고소작업", "  ", "화기작업"}},
        {"check_actions", "안전난간 보수"},
        {"workers", QJsonArray{QJsonObject{{"job", ""}, {"count", "7"}}, QJsonObject{{"job", " "}, {"count", ""}},
                               QJsonObject{{"job", "철근"}, {"count", 4}}}},
        {"equipment", QJsonArray{QJsonObject{{"name", "굴착기"}, {"count", "2"}}}},
        {"accidents",
         QJsonArray{QJsonObject{{"age", "40"}, {"time", "10:00"}},
                    QJsonObject{{"name", "김철수"}, {"affiliation", ""}, {"age", "51"}, {"detail", "찰과상"}}}},
        {"special_notes", "첫째 줄\n둘째 줄"},
        {"opinions", "휴게실 추가"},
        {"approval_safety_name", "박안전"},
        {"approval_safety_seal", QString::fromLatin1(test::imageBytes({60, 60}).toBase64())},
        {"approval_manager_seal", "not an image"},
        {"is_auto", true},
    };
    const Printed pdf = print("worklog-filled.pdf", content);
    const QString all = test::compact(pdf.text);
    EXPECT_EQ(between(pdf.text, "현장명", "작성일자"), "한빛신축공사");
    // Checked on the raw text, because compacting would lose the space between value and unit.
    EXPECT_TRUE(pdf.text.contains("12 명"));
    EXPECT_TRUE(pdf.text.contains("80 H"));
    EXPECT_TRUE(pdf.text.contains("2.7 %"));
    // After the column title 결과 come row 1, 분전반 점검 with 이상없음, and row 2, 보호구 with 불량: the text
    // entry was split at its colon.
    EXPECT_EQ(between(pdf.text, "점검 항목", "4."), "결과1분전반점검이상없음2보호구불량");
    // The blank entry is dropped before numbering, so 화기작업 is 2 and not 3.
    EXPECT_EQ(between(pdf.text, "위험작업 내용", "5."), "1고소작업2화기작업");
    EXPECT_TRUE(all.contains("안전난간보수"));
    EXPECT_TRUE(all.contains("김철수")) << "an accident with a name";
    EXPECT_FALSE(all.contains("10:00")) << "one with only age and time is left out";
    EXPECT_EQ(test::compact(pdf.text).count("해당없음"), 0);
    EXPECT_TRUE(pdf.text.contains("첫째 줄") && pdf.text.contains("둘째 줄"));
    EXPECT_TRUE(all.contains("철근4") || (all.contains("철근") && all.contains("4")));
    EXPECT_TRUE(all.contains("박안전"));
    EXPECT_EQ(test::pdfPageCount(pdf.path), 1);
}

TEST(SafetyWorkLogPdf, ListsOfTheWrongShapeFailTheBuild)
{
    // A text or object in place of a list throws, and so does an equipment or accident entry that
    // is no object; the section is not silently left out.
    for (const QJsonObject& content :
         {QJsonObject{{"workers", "철근 3명"}}, QJsonObject{{"equipment", QJsonArray{"굴착기"}}},
          QJsonObject{{"accidents", QJsonArray{1}}}, QJsonObject{{"must_checks", QJsonObject{}}},
          QJsonObject{{"risk_works", "고소작업"}}})
        EXPECT_THROW(SafetyWorkLogPdf::buildBytes(logOf(content)), json::RowFormatError);
}

TEST(SafetyWorkLogPdf, FileNamesCarryMonthAndDayWithoutZeros)
{
    // The name has no year, so logs of the same day in two years share it.
    EXPECT_EQ(SafetyWorkLogPdf::fileName(QDate(2025, 3, 7)), "3월 7일 안전업무일지.pdf");
    EXPECT_EQ(SafetyWorkLogPdf::fileName(QDate(2025, 11, 20)), "11월 20일 안전업무일지.pdf");
}

} // namespace
} // namespace veltaro
