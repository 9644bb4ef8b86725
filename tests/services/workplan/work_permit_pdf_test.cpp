/*
 * Builds work permit PDFs from values held in memory and checks what a reader would see on the
 * page. Most checks go through linesOf, which writes the bytes to a test file and turns them into
 * trimmed text lines, and between, which cuts out one section by its band titles. Seals have no
 * text, so their test renders the page and measures the coloured pixels instead.
 */
#include "constants/workplan/work_permit_type.h"
#include "services/workplan/work_permit_pdf.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace veltaro;

namespace {
// The permit and write dates differ by a day so that a test can tell which of them was printed or
// used in the file name.
WorkPermitLog permitOf(QStringList kinds = {})
{
    WorkPermitLog log;
    log.permitDate = QDate(2025, 12, 9);
    log.writeDate = QDate(2025, 12, 8);
    log.workName = QStringLiteral("배관 용접");
    log.workTypes = std::move(kinds);
    return log;
}

// The parts buildBytes takes besides the log. A default value stands for a permit with nothing
// filled in.
struct Printed {
    QList<WorkPermitCheck> checks;
    QList<WorkPermitManager> managers;
    QList<WorkPermitRisk> risks;
    QJsonObject signatures;
};

// The text of the permit as pdftotext reads it, one trimmed line per entry.
QStringList linesOf(const WorkPermitLog& log, const Printed& p, const QString& name)
{
    const QByteArray bytes = WorkPermitPdf::buildBytes(log, p.checks, p.managers, p.risks, p.signatures);
    QStringList lines;
    for (const QString& line : test::pdfText(test::writeTestPdf(name, bytes)).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// The lines between two band titles.
QStringList between(const QStringList& lines, const QString& from, const QString& to)
{
    const qsizetype start = lines.indexOf(from);
    const qsizetype end = lines.indexOf(to);
    return start >= 0 && end > start ? lines.mid(start + 1, end - start - 1) : QStringList();
}

const QString kManagersBand = QStringLiteral("3. 관리감독자 및 작업자 현황");
const QString kRisksBand = QStringLiteral("4. 위험성평가");
const QString kChecksBand = QStringLiteral("5. 작업 전·중·후 안전조치 확인사항");
} // namespace

TEST(WorkPermitPdfTest, EmptyManagersPrintBothRolesAndRisksPadToThreeRows)
{
    // Zero or one risk is padded to three numbered rows, while five risks print five rows, so
    // three is a minimum and not a limit.
    const struct {
        int risks;
        QStringList numbers;
    } cases[] = {{0, {"1", "2", "3"}}, {1, {"1", "2", "3"}}, {5, {"1", "2", "3", "4", "5"}}};
    for (const auto& c : cases) {
        Printed p;
        for (int i = 0; i < c.risks; ++i)
            p.risks.append({.hazard = QStringLiteral("요인%1").arg(i + 1),
                            .riskLevel = "중",
                            .measure = QStringLiteral("대책%1").arg(i + 1)});
        const QStringList lines = linesOf(permitOf(), p, QStringLiteral("permit_risks_%1.pdf").arg(c.risks));
        QStringList numbers;
        // Lines made up of digits alone are the row numbers; a hazard such as 요인1 does not match.
        for (const QString& line : between(lines, kRisksBand, kChecksBand))
            if (QRegularExpression(QStringLiteral("^\\d+$")).match(line).hasMatch())
                numbers << line;
        EXPECT_EQ(numbers, c.numbers) << c.risks;
        const QStringList managers = between(lines, kManagersBand, kRisksBand);
        EXPECT_TRUE(managers.contains("관리감독자") && managers.contains("작업지휘자"))
            << managers.join('|').toStdString();
    }
}

TEST(WorkPermitPdfTest, ChecksPrintTheNineByExactLabelTheLastMatchWinning)
{
    const QStringList& labels = WorkPermitType::checkLabels();
    Printed p;
    // The first label is answered twice, no and then yes, and must print yes. The second is
    // answered no and the third has no answer. The last two entries match no label, one being
    // unknown and the other having a trailing blank, so the fourth label stays open like those
    // without a check.
    p.checks = {{.label = labels[0], .done = false},         {.label = labels[0], .done = true, .note = "재확인"},
                {.label = labels[1], .done = false},         {.label = labels[2]},
                {.label = "목록에 없는 확인", .done = true}, {.label = labels[3] + " ", .done = true}};
    const QStringList lines = linesOf(permitOf(), p, "permit_checks.pdf");
    // pdftotext folds the blanks between the two answers.
    QStringList answers;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("이행 ")))
            answers << QString(line).remove(QLatin1Char(' '));
    EXPECT_EQ(answers, (QStringList{"이행■미이행□", "이행□미이행■", "이행□미이행□", "이행□미이행□", "이행□미이행□",
                                    "이행□미이행□", "이행□미이행□", "이행□미이행□", "이행□미이행□"}))
        << "the later of two checks of one label; unanswered, missing and near-miss labels print open";
    // The note of the winning check is printed, but a check outside the catalogue leaves no trace.
    EXPECT_TRUE(lines.contains("재확인"));
    EXPECT_FALSE(lines.join('\n').contains("목록에 없는 확인"));
    for (const QString& label : labels)
        EXPECT_TRUE(lines.contains(label)) << label.toStdString();
}

TEST(WorkPermitPdfTest, SealsAreFittedWithinTheirScaledBoxAndBrokenOnesPrintNothing)
{
    const QString red = QString::fromLatin1(test::imageBytes({200, 200}).toBase64());
    const struct {
        // The square takes the shorter side of the box. Scale 2 asks for 88 by 68 and is held to
        // 38, and 0.3 asks for 13.2 by 10.2 and is raised to 14. The text "2" counts as the
        // number, while "big" and a missing scale fall back to 1, which gives 34.
        QJsonValue scale;
        int side; // a square image within clamp(44 x scale) by clamp(34 x scale)
    } cases[] = {{2, 38}, {0.3, 14}, {"2", 38}, {"big", 34}, {QJsonValue(), 34}};
    for (const auto& c : cases) {
        QJsonObject seal{{"img", red}};
        // For the null case the key is left out altogether, which tests a seal stored without a
        // scale.
        if (!c.scale.isNull())
            seal.insert("scale", c.scale);
        Printed p;
        // The manager's picture cannot be decoded; the build must still succeed and print the
        // writer's seal next to it.
        p.signatures = {{"approval", QJsonObject{{"writer", seal}, {"manager", QJsonObject{{"img", "not base64!"}}}}}};
        const QString path =
            test::writeTestPdf("permit_seal.pdf", WorkPermitPdf::buildBytes(permitOf(), {}, {}, {}, p.signatures));
        // At 72 dots per inch one pixel is one PDF point, so the measured sides compare directly
        // with the expected ones.
        const QImage page = test::pdfPageImage(path, 1, 72);
        // Starts as a null rectangle and grows to enclose each red pixel. If no seal is printed
        // its sides stay 0 and the checks below fail.
        QRect reds;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (const QColor px = page.pixelColor(x, y); px.red() > 200 && px.green() < 60 && px.blue() < 60)
                    reds |= QRect(x, y, 1, 1);
        EXPECT_NEAR(reds.height(), c.side, 2) << c.scale.toVariant().toString().toStdString();
        EXPECT_NEAR(reds.width(), c.side, 2) << c.scale.toVariant().toString().toStdString();
    }
}

TEST(WorkPermitPdfTest, KindsListInCatalogueOrderAndTheFileIsNamedByPermitDate)
{
    // The kinds are given in reverse of the printed order with an unknown one between them. The
    // unknown one is dropped without using up a number, so the two known kinds are 1 and 2 on
    // adjoining lines.
    const QStringList lines = linesOf(permitOf({"confined", "spaceship", "hot_work"}), {}, "permit_kinds.pdf");
    const qsizetype first = lines.indexOf("1 화기작업");
    const qsizetype second = lines.indexOf("2 밀폐공간 작업");
    EXPECT_GE(first, 0) << lines.join('|').toStdString();
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(lines.contains("2025-12-09"));
    EXPECT_TRUE(lines.contains("2025-12-08"));

    const QStringList none = linesOf(permitOf(), {}, "permit_no_kinds.pdf");
    EXPECT_FALSE(none.contains("1 화기작업"));

    // The name uses the permit date, 9 December, and not the write date. Without a permit date the
    // document's title takes the place of the day, hence the repeated word.
    EXPECT_EQ(WorkPermitPdf::fileName(permitOf()), "12월 9일 작업허가서.pdf");
    WorkPermitLog undated = permitOf();
    undated.permitDate.reset();
    EXPECT_EQ(WorkPermitPdf::fileName(undated), "작업허가서 작업허가서.pdf");
}
