/*
 * Checks the texts and the two early ends of copying from an earlier document. The text helpers
 * are called directly with present, blank and missing values. copyFromEarlier is then run on a
 * page with a setup of callbacks: what list returns goes through candidates, and if nothing
 * remains or list throws, a toast says so and apply is not called.
 */
#include "desktop/widgets/kit/doc_copy_dialog.h"

#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veltaro {
namespace {

TEST(DocCopyDialogTest, TheNoneLeftMessageTakesTheParticleOfTheLastSyllable)
{
    // The Korean subject particle depends on the last syllable. 록 ends in a consonant and takes 이,
    // while 서 and 지 end in a vowel and take 가. A Latin first word as in the last case has no
    // influence.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("위험성평가 회의록"), QStringLiteral("복사할 이전 위험성평가 회의록이 없습니다.")},
        {QStringLiteral("안전보건협의체 회의록"), QStringLiteral("복사할 이전 안전보건협의체 회의록이 없습니다.")},
        {QStringLiteral("작업허가서"), QStringLiteral("복사할 이전 작업허가서가 없습니다.")},
        {QStringLiteral("TBM 일지"), QStringLiteral("복사할 이전 TBM 일지가 없습니다.")},
    };
    for (const auto& [docType, text] : cases)
        EXPECT_EQ(DocCopyDialog::noneText(docType), text);
}

TEST(DocCopyDialogTest, EntriesNameTheDayAndTheLabelOrTheDocumentAndWhatIsPresent)
{
    // The label is trimmed and follows the date and weekday after two spaces.
    EXPECT_EQ(DocCopyEntry::titleOf(QDate(2025, 3, 4), QStringLiteral(" 제 7 차 "), QStringLiteral("회의록")),
              QStringLiteral("2025-03-04 (화)  제 7 차"));
    // Without a date and with a label of only spaces, the document type is the title, so an entry
    // is not left nameless.
    EXPECT_EQ(DocCopyEntry::titleOf(std::nullopt, QStringLiteral(" "), QStringLiteral("회의록")),
              QStringLiteral("회의록"));
    // Missing and blank parts are skipped together with their separator, so a single part stands
    // without a dot.
    EXPECT_EQ(DocCopyEntry::subtitleOf({std::nullopt, QStringLiteral(" "), QStringLiteral("홍길동")}),
              QStringLiteral("홍길동"));
    EXPECT_EQ(DocCopyEntry::subtitleOf({QStringLiteral("현장 회의실"), QStringLiteral("홍길동")}),
              QStringLiteral("현장 회의실 · 홍길동"));
}

struct Doc {
    QString id;
};

TEST(DocCopyDialogTest, NothingToOfferOrAFailedReadSaysSoAndAppliesNothing)
{
    QWidget page;
    page.resize(600, 400);
    page.show();
    bool applied = false;
    // Builds the same setup for both runs with only the list callback exchanged, so the outcome
    // depends on what the read returns.
    const auto setup = [&](std::function<QList<Doc>()> list) {
        return DocCopySetup<Doc, int>{.docType = QStringLiteral("작업허가서"),
                                      .list = std::move(list),
                                      .candidates =
                                          [](const QList<Doc>& docs) {
                                              // Leaves out the document with the id "own", as a
                                              // page would leave out the one being edited.
                                              QList<Doc> others;
                                              for (const Doc& d : docs)
                                                  if (d.id != QStringLiteral("own"))
                                                      others << d;
                                              return others;
                                          },
                                      .entry =
                                          [](const Doc& d) {
                                              return DocCopyEntry{d.id, {}};
                                          },
                                      .children = [](const Doc&) { return 1; },
                                      .apply = [&](const Doc&, const int&) { applied = true; }};
    };
    const auto toastText = [&] { return Toast::current(&page) ? Toast::current(&page)->text() : QString(); };

    // The read succeeds with one document, but candidates removes it, so the offer is empty even
    // though the list was not.
    copyFromEarlier(&page, setup([] { return QList<Doc>{{QStringLiteral("own")}}; }));
    ASSERT_TRUE(test::waitUntil([&] { return toastText() == QStringLiteral("복사할 이전 작업허가서가 없습니다."); }));
    // The exception thrown by list does not reach the test; it is turned into a toast with this
    // prefix. The prefix also tells this toast from the one of the first run.
    copyFromEarlier(&page, setup([]() -> QList<Doc> { throw std::runtime_error("네트워크 오류"); }));
    ASSERT_TRUE(test::waitUntil([&] { return toastText().startsWith(QStringLiteral("불러오기 실패: ")); }));
    // Checked after both runs have reported, so it covers the empty offer and the failed read.
    EXPECT_FALSE(applied);
}

} // namespace
} // namespace veltaro
