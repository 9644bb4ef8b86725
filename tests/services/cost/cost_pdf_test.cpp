/*
 * Checks how cost statements for safety and health and for the environment are typed in,
 * formatted, printed to PDF, saved and archived. A statement is built in memory or stored through
 * its service; detail lines, evidence and photos hang on the stored id. The PDF builder takes the
 * statement, that optional id and a set of sections, where 0 is the usage table, 1 the details, 2
 * the evidence and 3 the photos. Results are judged by reading the PDF back as text and page
 * counts. Archive refreshes run later than the save, so tests settle before reading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/cost/cost_money.h"
#include "services/archive/document_archive_service.h"
#include "services/cost/cost_attachment_services.h"
#include "services/cost/cost_statement_archive.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "services/cost/safety_health_cost_pdf.h"
#include "support/archived_pdf.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/sample_pdf.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/thrown_message.h"
#include "support/unchecked_attachment.h"
#include "support/wait.h"

#include <QDir>
#include <QRegularExpression>

namespace veltaro {
namespace {

using costmoney::grouped;

// Keeps a page picture in $VELTARO_SHOTS when it is set.
void keepPicture(const QImage& page, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTARO_SHOTS");
    if (!dir.isEmpty())
        page.save(QDir(dir).filePath(name));
}

// Parsing a nearly empty object gives a statement with its default fields, so a test sets just the
// values it is about.
SafetyHealthCost shc(const QString& yearMonth = QStringLiteral("2025-03"))
{
    SafetyHealthCost s = SafetyHealthCost::fromJson({{"id", ""}});
    s.yearMonth = yearMonth;
    return s;
}

EnvironmentalCost env(const QString& yearMonth = QStringLiteral("2025-03"))
{
    EnvironmentalCost s = EnvironmentalCost::fromJson({{"id", ""}});
    s.yearMonth = yearMonth;
    return s;
}

// Text of the PDF, pages joined; lines squeezed so layout spaces do not matter.
struct Printed {
    // Must stay the first member: pages and text are initialised from it, and members are built in
    // declaration order.
    QString path;
    int pages = 0;
    QString text;
    Printed(const QString& name, const QByteArray& bytes)
        : path(test::writeTestPdf(name, bytes)), pages(test::pdfPageCount(path)), text(test::pdfText(path))
    {
    }
    // Pages count from 1. This reads the file again, so the file must still be there.
    QString page(int n) const { return test::pdfText(path, n); }
    // How often the amount stands alone ("250원" inside "1,250원" does not count).
    int amounts(const QString& amount) const
    {
        // The look-behind rejects a match with a digit or comma right before it. The amount is
        // escaped, so its characters are taken literally.
        return int(text.count(QRegularExpression(QStringLiteral("(?<![\\d,])") + QRegularExpression::escape(amount))));
    }
};

// What a money, quantity, rate, year or month input refuses, and why (empty: taken).
TEST(CostMoney, InputsOutOfRangeAreRefusedWithAReason)
{
    const QString negative = QStringLiteral("금액은 0 이상으로 입력하세요");
    const QString notWon = QStringLiteral("금액은 원 단위 숫자로만 입력하세요");
    const QString tooMuch = QStringLiteral("금액은 1,000조 원 이하로 입력하세요");
    const QString notQuantity = QStringLiteral("수량은 숫자로만 입력하세요");
    const QString month = QStringLiteral("월은 1부터 12까지 입력하세요");
    const QString rate = QStringLiteral("공정율은 0부터 100까지 입력하세요");
    const QString notRate = QStringLiteral("공정율은 숫자로만 입력하세요");
    const QString year = QStringLiteral("연도는 두 자리 숫자로 입력하세요");
    // Pairs a check with typed text and the expected reason. The limit of 10^15 is itself accepted
    // and one won more is refused. Twenty nines do not fit in 64 bits, yet must be reported as too
    // large, not as something other than a number. Quantities and rates may have decimals, amounts
    // may not. Empty input is fine for an amount or a rate but refused for a month or a year.
    const struct {
        QString (*check)(const QString&);
        QString typed;
        QString reason;
    } cases[] = {
        {costmoney::wonRefusal, "1,500", ""},
        {costmoney::wonRefusal, " 0 ", ""},
        {costmoney::wonRefusal, "", ""},
        {costmoney::wonRefusal, "1,000,000,000,000,000", ""},
        {costmoney::wonRefusal, "1,000,000,000,000,001", tooMuch},
        {costmoney::wonRefusal, "99999999999999999999", tooMuch},
        {costmoney::wonRefusal, "-30", negative},
        {costmoney::wonRefusal, "12a", notWon},
        {costmoney::wonRefusal, "1e308", notWon},
        {costmoney::wonRefusal, "15.5", notWon},
        {costmoney::quantityRefusal, "2.5", ""},
        {costmoney::quantityRefusal, "-30", QStringLiteral("수량은 0 이상으로 입력하세요")},
        {costmoney::quantityRefusal, "1e308", notQuantity},
        {costmoney::quantityRefusal, "x", notQuantity},
        {costmoney::quantityRefusal, "2000000000000000", QStringLiteral("수량이 너무 큽니다")},
        {costmoney::monthRefusal, "1", ""},
        {costmoney::monthRefusal, "12", ""},
        {costmoney::monthRefusal, "13", month},
        {costmoney::monthRefusal, "0", month},
        {costmoney::monthRefusal, "", month},
        {costmoney::monthRefusal, "3월", month},
        {costmoney::rateRefusal, "", ""},
        {costmoney::rateRefusal, "45", ""},
        {costmoney::rateRefusal, "12.5", ""},
        {costmoney::rateRefusal, "100", ""},
        {costmoney::rateRefusal, "100.5", rate},
        {costmoney::rateRefusal, "-1", rate},
        {costmoney::rateRefusal, "1e+308", notRate},
        {costmoney::rateRefusal, "abc", notRate},
        {costmoney::yearRefusal, "25", ""},
        {costmoney::yearRefusal, "5", ""},
        {costmoney::yearRefusal, "", year},
        {costmoney::yearRefusal, "2a", year},
        {costmoney::yearRefusal, "—", year},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.check(c.typed), c.reason) << c.typed.toStdString();

    // Stored amounts out of range (another client's) show as a dash, never as garbage.
    for (const double stored : {1e308, -1e308, 1e16, std::nan("")}) {
        // Covers both signs, a value just past the limit and NaN, for each formatter, since any of
        // them may meet such a stored amount.
        EXPECT_EQ(grouped(stored), "—") << stored;
        EXPECT_EQ(costmoney::wonOrBlank(stored), "—") << stored;
        EXPECT_EQ(costmoney::won(stored), "—") << stored;
        EXPECT_EQ(costmoney::plainNumber(stored), "—") << stored;
    }
    // The limit itself still prints, matching the largest amount the input check accepts.
    EXPECT_EQ(grouped(1e15), "1,000,000,000,000,000");
}

TEST(CostMoney, FormatsAndParsesAsTheStatementsShowThem)
{
    // Amounts are rounded to whole won before grouping, with halves going away from zero: 6172.5
    // gives 6,173 and -1500.5 gives -1,501. Zero gives blank text.
    const QList<std::pair<double, QString>> won{{1500, "1,500원"},     {0, ""},
                                                {6172.5, "6,173원"},   {999.6, "1,000원"},
                                                {-1500.5, "-1,501원"}, {1234567, "1,234,567원"}};
    for (const auto& [amount, text] : won)
        EXPECT_EQ(costmoney::wonOrBlank(amount), text) << amount;
    EXPECT_EQ(costmoney::wonOrBlank(std::nullopt), "");
    // won() prints a zero that wonOrBlank() hides, so the two cannot be swapped in a table.
    EXPECT_EQ(costmoney::won(0), "0원");
    EXPECT_EQ(costmoney::won(-1500.5), "-1,501원");
    EXPECT_EQ(grouped(0), "0");
    EXPECT_EQ(costmoney::parse(" 1,234 "), 1234);
    EXPECT_EQ(costmoney::parse("2.5"), 2.5);
    // Text that is not wholly a number counts as 0; the leading 12 is not kept.
    EXPECT_EQ(costmoney::parse("12a"), 0);
    EXPECT_EQ(costmoney::plainNumber(45), "45");
    EXPECT_EQ(costmoney::plainNumber(12.5), "12.5");

    // The title cuts the year to two digits and keeps the month as written, while the label drops
    // a leading zero. Without a dash there is no month and both are blank. A month that is no
    // number passes through unchanged, slashes included; the save test below feeds the same value
    // into a file name.
    const QList<std::tuple<QString, QString, QString>> months{{"2025-03", "25년 03월", "3월"},
                                                              {"2025-3", "25년 3월", "3월"},
                                                              {"2025", "", ""},
                                                              {"5-03", "5년 03월", "3월"},
                                                              {"2025-../../x", "25년 ../../x월", "../../x월"}};
    for (const auto& [ym, title, label] : months) {
        EXPECT_EQ(costmoney::titleYearMonth(ym), title) << ym.toStdString();
        EXPECT_EQ(costmoney::monthLabel(ym), label) << ym.toStdString();
    }
}

TEST(CostPdf, SectionsWithoutAnIdAndTheUsageTables)
{
    SafetyHealthCost s = shc();
    // The printed total is worked out from the first two amounts, 1000 + 500 = 1,500. The third is
    // deliberately different, so printing the stored value would be noticed.
    s.categoryAmounts[0] = {1000, 500, 9999};
    // At a progress rate of 50 the table shows 12345 × 0.5 = 6172.5, rounded to 6,173원.
    s.appropriatedAmount = 12345;
    s.progressRate = 50;
    s.sealWriter = QStringLiteral("not base64!");
    s.writer = QStringLiteral("김안전");
    const Printed usage("shc_usage.pdf", SafetyHealthCostPdf::build(s, std::nullopt, {0}));
    EXPECT_EQ(usage.pages, 1);
    EXPECT_TRUE(usage.text.contains("25년 03월 산업안전보건관리비 사용내역서")) << usage.text.toStdString();
    for (const char* amount : {"1,000원", "500원", "1,500원", "6,173원", "50%", "김안전", "계"})
        EXPECT_TRUE(usage.text.contains(QString::fromUtf8(amount))) << amount;
    // Spaces are removed first because the layout may spread the mark's characters apart.
    EXPECT_EQ(QString(usage.text).remove(' ').count("(인)"), 2) << "a seal that is no image leaves the mark alone";
    EXPECT_FALSE(usage.text.contains("9,999원")) << "a stored third amount is never printed";
    // Needs amounts() because a plain search for "0원" would also match the end of "500원" and
    // "1,000원".
    EXPECT_EQ(usage.amounts("0원"), 0) << "zero amounts print blank";

    const Printed detail("shc_detail_empty.pdf", SafetyHealthCostPdf::build(s, std::nullopt, {1}));
    // Without an id there are no lines to read, so each of the nine categories prints its
    // placeholder.
    EXPECT_EQ(detail.text.count("이번 달 사용 내역 없음"), 9);
    EXPECT_TRUE(detail.text.contains("25년 03월 산업안전보건관리비 상세내역서"));

    // A section with nothing in it still yields one page with a notice, so the result is never a
    // PDF without pages.
    const Printed nothing("shc_nothing.pdf", SafetyHealthCostPdf::build(s, std::nullopt, {2}));
    EXPECT_EQ(nothing.pages, 1);
    EXPECT_TRUE(nothing.text.contains("출력할 내용이 없습니다"));

    EnvironmentalCost e = env();
    // The two parts add up to 1,250. Each figure is expected twice, once in the leaf's row and
    // once in the total row, and "250원" inside "1,250원" is not counted.
    e.leafAmounts[0] = {1000, 250};
    const Printed envUsage("env_usage.pdf", EnvCostPdf::build(e, std::nullopt, {0}));
    EXPECT_TRUE(envUsage.text.contains("25년 03월 환경관리비 사용내역서"));
    EXPECT_TRUE(envUsage.text.contains("「건설기술진흥법」 제66조 제3항 및 같은 법 시행규칙 제61조의 3항"));
    EXPECT_EQ(envUsage.amounts("1,000원"), 2) << "leaf 0 and 계";
    EXPECT_EQ(envUsage.amounts("250원"), 2);
    EXPECT_EQ(envUsage.amounts("1,250원"), 2);
    EXPECT_EQ(envUsage.text.count("안전보건관리책임자"), 1);
    const Printed zero("env_zero.pdf", EnvCostPdf::build(env(), std::nullopt, {0}));
    // Looking for the currency sign alone is enough, since each printed amount ends with it; the
    // row labels must still be there.
    EXPECT_FALSE(zero.text.contains("원")) << "an all-zero statement prints no amount at all";
    EXPECT_TRUE(zero.text.contains("1) 환경보전비"));
}

// Supplies a stored site and a clock set to 2 April 2025. That date becomes the work date of a
// statement without a month in the rebuild test.
struct StoredCostPdf : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2025, 4, 2), QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
};

TEST_F(StoredCostPdf, DetailLinesEvidenceAndPhotosComeFromTheStatementsId)
{
    SafetyHealthCost s = shc();
    s.siteId = site.id;
    // The id is passed to the builder separately. The statement object never receives the lines,
    // so what prints must have been read from storage by this id.
    const QString id = SafetyHealthCostService::create(s);
    const auto line = [](int category, std::optional<QDate> day, const QString& text, double price, double quantity) {
        SafetyHealthCostItem item;
        item.categoryNo = category;
        item.usedDate = day;
        item.description = text;
        item.unitPrice = price;
        item.quantity = quantity;
        return item;
    };
    // Entered out of order on purpose: dated lines print newest first and undated ones last.
    // Category 12 lies outside the nine printed categories, so its line must not appear.
    SafetyHealthCostService::replaceItems(
        id, {line(2, QDate(2025, 3, 5), "early", 1000, 1), line(2, std::nullopt, "undated", 500, 1),
             line(2, QDate(2025, 3, 20), "late", 250, 2), line(12, std::nullopt, "outside", 7, 1)});
    const Printed detail("shc_detail.pdf", SafetyHealthCostPdf::build(s, id, {1}));
    const QString text = detail.text;
    EXPECT_LT(text.indexOf("late"), text.indexOf("early"));
    EXPECT_LT(text.indexOf("early"), text.indexOf("undated"));
    EXPECT_TRUE(text.contains("03-20"));
    EXPECT_TRUE(text.contains("소계"));
    // 1000 × 1 + 500 × 1 + 250 × 2 = 2,000.
    EXPECT_TRUE(text.contains("2,000원")) << "the category's subtotal";
    EXPECT_FALSE(text.contains("outside"));
    // Nine categories less the one that has lines.
    EXPECT_EQ(text.count("이번 달 사용 내역 없음"), 8);

    // Evidence: a three-page PDF named in capitals, a JPEG, and a document an older program
    // stored before uploads were checked: it prints as a page naming it, never dropped.
    SafetyHealthCostProofService::upload(id, "SCAN.PDF", test::samplePdf(3), 0);
    SafetyHealthCostProofService::upload(id, "receipt.jpg",
                                         test::imageBytes({40, 30}, Qt::blue, QImage::Format_RGB32, "JPG"), 1);
    // A refused upload leaves nothing behind; otherwise the page count below would come out
    // higher.
    EXPECT_EQ(
        test::messageOf([&] { SafetyHealthCostProofService::upload(id, "notes.txt", "plain text", 2); }),
        "증빙서류는 PDF나 사진(JPG·PNG 등)만 올릴 수 있습니다. 한글·워드·엑셀 문서는 PDF로 저장해 올려주세요: notes.txt");
    test::storeUncheckedAttachment("safety_health_cost_proofs", "shc-proofs", id, QStringLiteral("견적서.hwp"), "HWP",
                                   2);
    const Printed evidence("shc_evidence.pdf", SafetyHealthCostPdf::build(s, id, {2}));
    // Three pages from the PDF, one for the JPEG and one that names the unprintable document.
    EXPECT_EQ(evidence.pages, 5);
    EXPECT_TRUE(evidence.page(1).trimmed().isEmpty()) << "the PDF's pages are pictures";
    EXPECT_TRUE(evidence.page(5).contains(QStringLiteral("견적서.hwp"))) << evidence.page(5).toStdString();
    EXPECT_TRUE(evidence.page(5).contains(QStringLiteral("이름만 싣습니다")));

    for (int i = 0; i < 5; ++i)
        SafetyHealthCostPhotoService::upload(id, QStringLiteral("p%1.png").arg(i), test::imageBytes({30, 20}), i);
    const Printed photos("shc_photos.pdf", SafetyHealthCostPdf::build(s, id, {3}));
    // Two photos go on a sheet, so five photos need three, the last one half filled.
    EXPECT_EQ(photos.pages, 3);
    EXPECT_TRUE(photos.page(3).contains("산업안전보건관리비 사진대지"));

    // Whatever order the set names, sections print 0, 1, 2, 3.
    const Printed all("shc_all.pdf", SafetyHealthCostPdf::buildBytes(s, id));
    // One usage page, then the detail pages, five of evidence and three of photos. Leaving out the
    // section set prints all four.
    EXPECT_EQ(all.pages, 1 + detail.pages + 5 + 3);
    EXPECT_TRUE(all.page(1).contains("사용내역서"));
    EXPECT_TRUE(all.page(2).contains("상세내역서"));
    keepPicture(test::pdfPageImage(all.path, 1, 60), "shc_cost_usage_page1.png");
    keepPicture(test::pdfPageImage(all.path, 2, 60), "shc_cost_detail_page.png");
    keepPicture(test::pdfPageImage(all.path, all.pages, 60), "shc_cost_photo_page.png");
}

// What each ledger's pages write, through the same service calls its pages make.
struct LedgerCalls {
    // Each entry is a plain function, so a single test body can run both ledgers although their
    // services and item types differ.
    QString docType;
    std::function<QString(const QString& siteId)> create;
    std::function<void(const QString& id, const QString& description)> saveLine;
    std::function<void(const QString& id)> addProof;
    std::function<CostPhoto(const QString& id)> addPhoto;
    // Takes the whole photo as returned by addPhoto, not just its id.
    std::function<void(const CostPhoto&)> removePhoto;
    std::function<void(const QString& photoId, const QString& caption)> caption;
};

// The four service and item types are given by the caller and Statement is deduced from the blank.
// The member pointer is needed because the ledgers name their group field differently, categoryNo
// and leafNo.
template <typename Service, typename Item, typename ProofService, typename PhotoService, typename Statement>
LedgerCalls ledgerCalls(const QString& docType, const Statement& blank, int Item::*group, int groupNo)
{
    const QByteArray picture = test::imageBytes({60, 40}, Qt::darkGreen);
    // The functions outlive this call, so they capture the blank, the picture and the group by
    // value; capturing by reference would leave them dangling.
    return {docType,
            [blank](const QString& siteId) {
                // Works on a copy, so the site id of one statement does not carry over to the
                // next.
                Statement s = blank;
                s.siteId = siteId;
                return Service::create(s);
            },
            [group, groupNo](const QString& id, const QString& text) {
                Item item;
                item.*group = groupNo;
                item.description = text;
                // 52000 × 2 gives the 104,000원 that the archive test looks for.
                item.unitPrice = 52000;
                item.quantity = 2;
                Service::saveItems(id, {item});
            },
            [picture](const QString& id) { ProofService::upload(id, "receipt.png", picture, 0); },
            [picture](const QString& id) { return PhotoService::upload(id, "site.png", picture, 0); },
            [](const CostPhoto& p) { PhotoService::remove(p); },
            [](const QString& id, const QString& text) { PhotoService::updateCaption(id, text); }};
}

QList<LedgerCalls> ledgers()
{
    return {ledgerCalls<SafetyHealthCostService, SafetyHealthCostItem, SafetyHealthCostProofService,
                        SafetyHealthCostPhotoService>(SafetyHealthCostPdf::docName, shc(),
                                                      &SafetyHealthCostItem::categoryNo, 3),
            ledgerCalls<EnvironmentalCostService, EnvCostItem, EnvCostProofService, EnvCostPhotoService>(
                EnvCostPdf::docName, env(), &EnvCostItem::leafNo, 1)};
}

// The archive holds the statement as stored after each page's save, not only after the first
// page's: detail lines, evidence files and photos added later show in the archived PDF.
TEST_F(StoredCostPdf, TheArchivedStatementFollowsItsLinesEvidenceAndPhotos)
{
    for (const LedgerCalls& ledger : ledgers()) {
        SCOPED_TRACE(ledger.docType.toStdString());
        const QString id = ledger.create(site.id);
        // Requested by hand here, as creating the statement is not relied on to do it. The later
        // steps make no such call, so those service calls must trigger the refresh themselves.
        CostStatementArchive::refreshSoon(ledger.docType, id); // the first page's save
        const auto archived = [&] {
            // Lets the delayed refresh finish; reading straight away could return the PDF from
            // before the change.
            test::settle();
            // Line breaks and spacing from the layout would split phrases, so all white space is
            // removed. The phrases searched for below are therefore written without spaces.
            return test::archivedPdfText(ledger.docType, id).remove(QRegularExpression("\\s"));
        };
        const QString first = archived();
        // Stops on an empty text, with which the following check for an absent phrase would pass
        // for no reason.
        ASSERT_FALSE(first.isEmpty());
        EXPECT_FALSE(first.contains("안전표지판교체"));
        EXPECT_EQ(test::archiveRow(ledger.docType, id).value("site_name").toString(), site.name);

        ledger.saveLine(id, QStringLiteral("안전표지판 교체"));
        EXPECT_TRUE(archived().contains("안전표지판교체"));
        EXPECT_TRUE(archived().contains("104,000원"));

        // Looks up the path from the archive row at each call, so it counts the pages of the PDF
        // the entry points to now.
        const auto pages = [&] {
            test::settle();
            const QJsonObject row = test::archiveRow(ledger.docType, id);
            return test::pdfPageCount(test::writeTestPdf(
                "cost-archived-pages.pdf", *test::storedObject("documents", row.value("pdf_path").toString())));
        };
        const int before = pages();
        ledger.addProof(id);
        EXPECT_EQ(pages(), before + 1) << "the evidence page";
        const CostPhoto photo = ledger.addPhoto(id);
        EXPECT_EQ(pages(), before + 2) << "the photo sheet";
        EXPECT_TRUE(archived().contains("사진대지"));
        ledger.caption(photo.id, QStringLiteral("난간 보수 완료"));
        EXPECT_TRUE(archived().contains("난간보수완료"));
        ledger.removePhoto(photo);
        // Removing the only photo takes its sheet away, while the evidence page added before it
        // stays.
        EXPECT_EQ(pages(), before + 1);
    }
}

TEST_F(StoredCostPdf, EnvDetailFlowsOverFurtherPagesAndLeavesGroupsWithoutAmounts)
{
    EnvironmentalCost e = env();
    e.siteId = site.id;
    const QString id = EnvironmentalCostService::create(e);
    QList<EnvCostItem> lines;
    for (int i = 0; i < 60; ++i) {
        EnvCostItem line;
        // Two lines go to leaf 0 and the other 58 to leaf 5, so one group has to continue across a
        // page break.
        line.leafNo = i < 2 ? 0 : 5;
        // Padding to two digits keeps the labels distinct; without it, a search for 내역1 would also
        // match 내역10.
        line.description = QStringLiteral("내역%1").arg(i, 2, 10, QLatin1Char('0'));
        line.unitPrice = 1000;
        line.quantity = 1;
        lines.append(line);
    }
    EnvironmentalCostService::replaceItems(id, lines);
    const Printed detail("env_detail.pdf", EnvCostPdf::build(e, id, {1}));
    EXPECT_GE(detail.pages, 2) << "60 lines do not fit one page; the rest goes on";
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(detail.text.contains(QStringLiteral("내역%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
    EXPECT_EQ(detail.page(1).count("환경관리비 세부내역서"), 1);
    EXPECT_FALSE(detail.text.contains("25년")) << "the detail title carries no month";
    EXPECT_EQ(detail.text.count("a. 비산먼지 방지시설"), 1) << "a leaf with lines shows its label once";
    // One subtotal for each of the two leaves that have lines. The placeholder counted next
    // belongs to the eight leaves without any.
    EXPECT_EQ(detail.text.count("소계"), 2);
    EXPECT_EQ(detail.text.count("내역 없음"), 8);

    const QImage first = test::pdfPageImage(detail.path, 1, 60);
    keepPicture(first, "env_cost_detail_page1.png");
    const QImage usage =
        test::pdfPageImage(test::writeTestPdf("env_usage_page.pdf", EnvCostPdf::build(e, id, {0})), 1, 60);
    keepPicture(usage, "env_cost_usage_page1.png");
    EXPECT_FALSE(first.isNull());
}

TEST_F(StoredCostPdf, SavesIntoDownloadsByMonthAndNeverOutsideIt)
{
    // Replaces the system services for this test, so the files land in a temporary folder instead
    // of the user's own downloads.
    test::ScopedFakeSystemServices system;
    test::TempDir downloads;
    system->downloads = downloads.path();
    // The name is the month label, a space and the ledger's name; without a month the leading
    // space remains. The first two cases expect the same path, so a second save does not get a
    // number added to its name.
    const QList<std::pair<QString, QString>> names{{"2025-03", "3월 산업안전보건관리비.pdf"},
                                                   {"2025-3", "3월 산업안전보건관리비.pdf"},
                                                   {"2025", " 산업안전보건관리비.pdf"}};
    for (const auto& [ym, name] : names)
        EXPECT_EQ(SafetyHealthCostPdf::saveToFile(shc(ym), std::nullopt, {0}), QDir(downloads.path()).filePath(name));
    EXPECT_EQ(QFileInfo(EnvCostPdf::saveToFile(env(), std::nullopt, {0})).fileName(), "3월 환경관리비.pdf");

    // The month holds path separators and parent steps. The exact name is left open; what counts
    // is that the file sits directly in the downloads folder and exists at the returned path.
    const QString escaped = SafetyHealthCostPdf::saveToFile(shc("2025-../../x"), std::nullopt, {0});
    EXPECT_EQ(QFileInfo(escaped).absolutePath(), QFileInfo(downloads.path()).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(escaped));
}

TEST_F(StoredCostPdf, RebuildArchivesBothLedgersUnderTheirFolders)
{
    SafetyHealthCost s = shc("2024-07");
    s.siteId = site.id;
    const QString shcId = SafetyHealthCostService::create(s);
    // Has a site but no month, which must still archive: the title starts with the separating
    // space and the work date falls back to the current day.
    EnvironmentalCost e = env("");
    e.siteId = site.id;
    const QString envId = EnvironmentalCostService::create(e);
    EnvironmentalCostService::create(env("2024-08")); // no site: one failure

    // The statement without a site cannot be filed and counts as the failure; the other two are
    // archived regardless.
    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 1, .ok = 2}));
    const auto entry = [](const QString& source) {
        return test::rowWhere("document_archive", "source_doc_id", source);
    };
    EXPECT_EQ(entry(shcId).value("title").toString(), "2024-07 산업안전보건관리비");
    // A statement covers a whole month, so its work date is set to the first day: 2024-07 becomes
    // 2024-07-01.
    EXPECT_EQ(entry(shcId).value("work_date").toString(), "2024-07-01");
    EXPECT_EQ(entry(envId).value("title").toString(), " 환경관리비");
    EXPECT_EQ(entry(envId).value("work_date").toString(), "2025-04-02") << "no month: today";
    // Each ledger has its own folder number below the site id, and the statement id names the
    // file, so the two ledgers' PDFs stay apart.
    const QStringList keys = sample.backend.objectKeys("documents");
    EXPECT_TRUE(keys.contains(site.id + "/9/" + shcId + ".pdf")) << keys.join(", ").toStdString();
    EXPECT_TRUE(keys.contains(site.id + "/10/" + envId + ".pdf"));
}

} // namespace
} // namespace veltaro
