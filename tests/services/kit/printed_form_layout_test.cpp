/*
 * Builds four printed forms with a text of over 400 characters and a table of 60 rows, then reads
 * the words back from the PDF to check the layout. Each FormCase carries a builder and the words
 * to look for, and the parameterized test runs the same checks on each case. The builders mark
 * their rows with rowMark, which lets the test find them again on the pages. The cost builders
 * store a statement and its lines through the services before printing, so they are called inside
 * the test, once the fixture exists.
 */
#include "platform/pdf/pdf_layout.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "services/cost/safety_health_cost_pdf.h"
#include "services/daily/daily_check_pdf.h"
#include "services/daily/safety_work_log_pdf.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>

#include <functional>

using namespace veltaro;

namespace {

// What each printed form must keep at any length: the long text whole and readable, the long
// table under its header on every page, no page ending on a heading, an amount on one line.
struct FormCase {
    const char* name;
    QString headerWord;      // a word of the long table's header row
    // Compared with the last word on each page, so just the final word of a heading belongs here.
    // An empty list gives that check nothing to match.
    QStringList headingEnds; // the last words of the form's section headings
    bool amounts = false;    // prints kMoney
    std::function<QByteArray(const QString& longText, const QString& money)> build;
};

QString longText()
{
    QString text;
    // A piece has 33 characters with a one-digit number and 34 with two digits. Twelve pieces give
    // 399, so a thirteenth is added, for 433, or 432 after trimming. The numbers also make the
    // pieces distinguishable when their order is checked.
    for (int i = 1; text.size() < 400; ++i)
        text += QStringLiteral("%1번 작업발판 고정상태 및 안전난간 설치를 확인하고 조치함 ").arg(i);
    return text.trimmed();
}

// The printed form of the price 1234567890 that costLines gives its first line; change the two
// together.
const QString kMoney = QStringLiteral("1,234,567,890원");
constexpr int kRows = 60;

// The closing character keeps the marks apart: without it, a search for row 5 would also hit rows
// 50 to 59.
QString rowMark(int i) { return QStringLiteral("행%1표").arg(i); }

QByteArray workLog(const QString& text, const QString&)
{
    SafetyWorkLog log;
    log.logDate = QDate(2025, 3, 7);
    namespace C = WorkLogContent;
    QJsonArray workers;
    for (int i = 1; i <= kRows; ++i)
        workers.append(QJsonObject{{"job", rowMark(i)}, {"count", QString::number(i)}});
    log.content = {{C::siteName, "한빛 신축공사"},
                   {C::checkActions, text},
                   {C::specialNotes, text},
                   {C::workers, workers},
                   {C::equipment, QJsonArray{QJsonObject{{"name", "굴착기"}, {"count", "2"}}}}};
    return SafetyWorkLogPdf::buildBytes(log);
}

QByteArray dailyCheck(const QString& text, const QString&)
{
    DailyCheckLog log;
    log.checkDate = QDate(2025, 3, 7);
    log.remarks = text;
    QList<DailyCheckItem> items;
    for (int i = 1; i <= kRows; ++i) {
        DailyCheckItem item;
        item.label = rowMark(i);
        item.result = QStringLiteral("양호");
        // The long text also goes into a table cell, so a row much taller than the others is laid
        // out too.
        item.note = i == 1 ? text : QString();
        items.append(item);
    }
    return DailyCheckPdf::buildBytes(log, items);
}

struct CostLine {
    QString description;
    double price = 0;
};

QList<CostLine> costLines(const QString& text, const QString&)
{
    // The long text takes the place of the first row's mark, which is why the test looks for marks
    // from 2 on.
    QList<CostLine> lines{{text, 1234567890}};
    for (int i = 2; i <= kRows; ++i)
        lines.append({rowMark(i), 1000});
    return lines;
}

// A statement of the month whose detail lines are the long text and 59 short lines.
template <typename Service, typename Item, typename Pdf, typename Statement>
QByteArray costStatement(int Item::*group, int groupNo, const QString& text, const QString& money)
{
    Statement s = Statement::fromJson({{"id", ""}});
    s.yearMonth = QStringLiteral("2025-03");
    const QString id = Service::create(s);
    QList<Item> items;
    for (const CostLine& l : costLines(text, money)) {
        Item item;
        // The member pointer lets one template fill categoryNo or leafNo, the field in which the
        // two item types differ here.
        item.*group = groupNo;
        item.usedDate = QDate(2025, 3, 7);
        item.description = l.description;
        item.unitPrice = l.price;
        item.quantity = 1;
        items.append(item);
    }
    // The PDF builder gets the statement's id and not the lines, so they have to be stored before
    // it is called.
    Service::replaceItems(id, items);
    return Pdf::build(s, id, {0, 1});
}

QByteArray safetyHealthCost(const QString& text, const QString& money)
{
    return costStatement<SafetyHealthCostService, SafetyHealthCostItem, SafetyHealthCostPdf, SafetyHealthCost>(
        &SafetyHealthCostItem::categoryNo, 2, text, money);
}

QByteArray envCost(const QString& text, const QString& money)
{
    return costStatement<EnvironmentalCostService, EnvCostItem, EnvCostPdf, EnvironmentalCost>(&EnvCostItem::leafNo, 5,
                                                                                               text, money);
}

const QList<FormCase>& formCases()
{
    // Built on the first call. It holds only the builder functions, so no form is produced while
    // gtest is still collecting the parameters.
    static const QList<FormCase> cases{
        {"safety_work_log",
         QStringLiteral("업체"),
         {QStringLiteral("정보"), QStringLiteral("장비)"), QStringLiteral("점검사항"), QStringLiteral("현황"),
          QStringLiteral("조치사항"), QStringLiteral("기록"), QStringLiteral("의견"), QStringLiteral("결재")},
         false,
         workLog},
        {"daily_check",
         QStringLiteral("분류"),
         {QStringLiteral("정보"), QStringLiteral("항목"), QStringLiteral("특이사항"), QStringLiteral("결재")},
         false,
         dailyCheck},
        {"safety_health_cost", QStringLiteral("사용일자"), {}, true, safetyHealthCost},
        {"environmental_cost", QStringLiteral("사용일자"), {}, true, envCost},
    };
    return cases;
}

class PrintedFormLayout : public ::testing::TestWithParam<FormCase> {
protected:
    test::SampleSites sample{QDateTime(QDate(2025, 4, 2), QTime(9, 0))};
};

TEST_P(PrintedFormLayout, LongTextTablesAndAmountsStayReadable)
{
    const FormCase& c = GetParam();
    const QString text = longText();
    ASSERT_GE(text.size(), 400);
    const QString path =
        test::writeTestPdf(QStringLiteral("form-%1.pdf").arg(QString::fromLatin1(c.name)), c.build(text, kMoney));
    const QList<test::PdfWord> words = test::pdfWords(path);
    ASSERT_FALSE(words.isEmpty());

    // Words are joined without blanks, so a row mark or header word that the PDF reader returns in
    // pieces is still found.
    QString all;
    QMap<int, QString> pageText, lastWord;
    bool money = false;
    for (const test::PdfWord& w : words) {
        EXPECT_GE(w.height(), test::wordHeightOf(pdf::kMinTextSize) - 0.05) << c.name << " " << w.text.toStdString();
        all += w.text;
        pageText[w.page] += w.text;
        // Overwritten by each word, so what remains is the last one read on that page.
        lastWord[w.page] = w.text;
        // The whole word must match: an amount wrapped over two lines comes back as two words and
        // leaves this false.
        money = money || w.text == kMoney;
    }
    // Every word of the long text, in order; other cells of its row and the header repeated
    // where the row breaks may stand between them.
    QStringList printed;
    for (const test::PdfWord& w : words)
        printed << w.text;
    qsizetype at = 0;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        // The search resumes after the previous hit, so each repeated word such as "작업발판" needs an
        // occurrence of its own. A miss gives -1 and has to stop the test, since a negative start
        // would make indexOf count from the end of the list.
        at = printed.indexOf(word, at);
        ASSERT_GE(at, 0) << c.name << ": the long text is cut before \"" << word.toStdString() << "\"";
        ++at;
    }
    if (c.amounts) {
        EXPECT_TRUE(money) << c.name << ": the amount is one word on one line";
    }

    int pagesWithRows = 0;
    for (auto it = pageText.cbegin(); it != pageText.cend(); ++it) {
        bool rows = false;
        for (int i = 2; i <= kRows && !rows; ++i)
            rows = it.value().contains(rowMark(i));
        if (!rows)
            continue;
        ++pagesWithRows;
        EXPECT_TRUE(it.value().contains(c.headerWord)) << c.name << ": page " << it.key() << " has rows but no header";
    }
    // With the rows on a single page, the check for a repeated header would prove nothing.
    EXPECT_GE(pagesWithRows, 2) << c.name << ": the table runs over a page";
    // Exactly one hit means that no row was lost at a page break and none was printed on both
    // sides of it.
    for (int i = 2; i <= kRows; ++i)
        EXPECT_EQ(all.count(rowMark(i)), 1) << c.name << " " << i;
    for (auto it = lastWord.cbegin(); it != lastWord.cend(); ++it)
        EXPECT_FALSE(c.headingEnds.contains(it.value())) << c.name << ": page " << it.key() << " ends on a heading";
}

// gtest finds this by argument-dependent lookup, so it stays in the namespace of FormCase. Without
// it, a failure would print the bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// The case name becomes part of the test name, so it must be unique and made of ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, PrintedFormLayout, ::testing::ValuesIn(formCases()),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

} // namespace
