/*
 * Takes the dated PDFs that DocFileService keeps beside the archive rows through upload, listing,
 * download, deletion, preview and moving on a DocArchiveScreen. A test stores its rows and files
 * through the services first, then opens the screen, which reads them while loading, and walks the
 * tree down to a month. It then acts through buttons, drops or direct calls and compares the
 * toast, the screen's lists and the stored rows. The clock, the date picker and the system's file
 * dialogs are replaced, so their answers have to be set before the action that asks for them.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/archive_test_names.h"
#include "desktop/screens/archive/doc_archive_screen.h"
#include "services/archive/archive_entry.h"
#include "services/archive/doc_file_service.h"
#include "services/archive/document_archive_service.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/sample_pdf.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/theme_roles.h"
#include "widgets/date_picker.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>

namespace veltaro {
namespace {

using test::toastText;

// Members are built in this order and destroyed in reverse, so the backend is there before the
// site is saved and outlasts the other members.
struct ManualFiles : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    test::SiteRef site;
    // The day each opened picker started on, in order; its size also tells whether a day was asked
    // for at all.
    QList<QDate> pickerStarts;
    // The answer of the replaced picker. It starts empty, which stands for a cancelled picker.
    std::optional<QDate> pickedDay;

    ManualFiles()
    {
        // Mid-month, so that today (14 December) and the first of the month (1 December) are
        // different upload defaults and cannot be confused.
        test::pinClock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사 관리자"), "admin");
        site = test::saveSite(QStringLiteral("현장A"));
        // The picker is a global hook and this lambda captures the fixture, so the destructor must
        // remove it. The allowed range is checked on each opening.
        setDatePicker([this](QWidget*, QDate initial, QDate first, QDate last) {
            EXPECT_EQ(first, QDate(2000, 1, 1));
            EXPECT_EQ(last, QDate(2100, 1, 1));
            pickerStarts << initial;
            return pickedDay;
        });
    }
    ~ManualFiles() override
    {
        // Both settings outlive the fixture; a picker left in place would write into a destroyed
        // object.
        setDatePicker({});
        test::unpinClock();
    }

    // A failing ASSERT_TRUE leaves only this helper: the test is marked as failed but runs on.
    void archive(const QString& sourceId, const QString& title, const QDate& date)
    {
        ASSERT_TRUE(DocumentArchiveService::upsert({.docType = kTbm,
                                                    .siteId = site.id,
                                                    .siteName = site.name,
                                                    .sourceDocId = sourceId,
                                                    .title = title,
                                                    .workDate = date},
                                                   test::samplePdf(1)));
    }
    // Stores a dated file directly through the service, so neither the picker nor a toast of the
    // screen is involved.
    DocFile manual(const QString& name, const QDate& day)
    {
        return DocFileService::uploadDated(test::samplePdf(1), day, kTbm, name, site.id);
    }
    // The QFile closes as the function returns, which flushes the bytes before the caller hands
    // the path on. EXPECT is used because the ASSERT macros need a function that returns void.
    QString writeFile(const QString& name, const QByteArray& bytes = test::samplePdf(1))
    {
        QFile file(folder.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    std::unique_ptr<DocArchiveScreen> open(bool canEdit = true)
    {
        auto screen = std::make_unique<DocArchiveScreen>(canEdit);
        screen->resize(1200, 800);
        screen->show();
        // Rows and tree nodes can be relied on only once loading has ended, so a test stores its
        // data before this call.
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }
    // Opens the month and waits until its dated files are there.
    void openMonth(DocArchiveScreen& screen, const QString& monthKey, int manualCount)
    {
        // Goes from parent to child: site, type, month. The wait compares for equality, so
        // manualCount is the exact number of dated files in that month.
        screen.tapNode("site:" + site.id);
        screen.tapNode(DocArchiveTree::typeNodeId(site.id, kTbm));
        screen.tapNode(DocArchiveTree::monthNodeId(site.id, kTbm, monthKey));
        EXPECT_TRUE(test::waitUntil([&] { return screen.listedManualFiles().size() == manualCount; }));
    }
    // Connects before acting, so a signal sent during act() is not missed, and also waits for a
    // reload that the action may start. The connection is cut before returning because its lambda
    // refers to the local flag.
    static bool finishedAfter(DocArchiveScreen& screen, const std::function<void()>& act)
    {
        bool finished = false;
        const auto connection = QObject::connect(&screen, &DocArchiveScreen::actionFinished, [&] { finished = true; });
        act();
        const bool done = test::waitUntil([&] { return finished && !screen.isLoading(); });
        QObject::disconnect(connection);
        return done;
    }
    // Covers the whole type at this site, not just the open month. Sorting is by character code,
    // so "X.PDF" comes before "a.pdf".
    QStringList storedNames() const
    {
        QStringList names;
        for (const DocFile& f : DocFileService::listDatedByType(kTbm, site.id))
            names << f.name;
        names.sort();
        return names;
    }
    // Finds the group by its "day" property, written as "2025-03-05"; null if the list shows no
    // such day.
    static QWidget* dayGroup(DocArchiveScreen& screen, const QString& day)
    {
        for (QWidget* group : screen.findChildren<QWidget*>("dayGroup"))
            if (group->property("day").toString() == day)
                return group;
        return nullptr;
    }
};

// A past month offers its first day (2024-03 gives 1 March 2024). The current month offers today,
// 14 December, and so does a type node, which names no month.
TEST_F(ManualFiles, UploadsStartOnTheMonthShownOrToday)
{
    archive("old", "old", QDate(2024, 3, 10));
    archive("now", "now", QDate(2026, 12, 2));
    auto screen = open();
    openMonth(*screen, "2024-03", 0);
    EXPECT_EQ(screen->uploadDefaultDate(), QDate(2024, 3, 1));
    screen->tapNode(DocArchiveTree::monthNodeId(site.id, kTbm, "2026-12"));
    EXPECT_EQ(screen->uploadDefaultDate(), QDate(2026, 12, 14));
    screen->tapNode(DocArchiveTree::typeNodeId(site.id, kTbm));
    EXPECT_EQ(screen->uploadDefaultDate(), QDate(2026, 12, 14));

    // "＋ 업로드" under March 2024 with a day of May: the file lands in a new May node.
    screen->tapNode(DocArchiveTree::monthNodeId(site.id, kTbm, "2024-03"));
    system->filesToOpen = {writeFile("계획서.pdf")};
    pickedDay = QDate(2024, 5, 2);
    ASSERT_TRUE(finishedAfter(*screen, [&] { screen->findChild<QPushButton*>("uploadButton")->click(); }));
    // The picker started from the active month, while the file was filed by the day picked, 2 May.
    EXPECT_EQ(pickerStarts.last(), QDate(2024, 3, 1));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("업로드 완료 1건"));
    EXPECT_TRUE(DocArchiveTree::find(screen->roots(), DocArchiveTree::monthNodeId(site.id, kTbm, "2024-05")));

    // A cancelled day uploads nothing.
    pickedDay.reset();
    screen->uploadManual();
    // Checked without a wait: a cancelled picker must leave no action running.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("계획서.pdf")});
}

// A drop uploads its PDFs under one picked day. The extension is matched in either case, and an
// image beside the PDFs is left out without being counted as a failure.
TEST_F(ManualFiles, DroppedPdfsUploadWithThePickedDayAndOthersAreLeftOut)
{
    archive("t1", "a", QDate(2025, 3, 7));
    auto screen = open();
    openMonth(*screen, "2025-03", 0);
    // The archive row of 7 March keeps the month from being empty, so the list shows day groups
    // and no message.
    EXPECT_TRUE(screen->findChild<QLabel*>("listMessage") == nullptr);
    pickedDay = QDate(2025, 3, 5);
    auto* body = screen->findChild<QScrollArea*>("listBody");
    ASSERT_TRUE(body);
    const QStringList dropped{writeFile("a.pdf"), writeFile("X.PDF"),
                              test::writeImageFile(folder.path(), "c.png", Qt::red)};
    ASSERT_TRUE(finishedAfter(*screen, [&] { test::dropFiles(body->viewport(), dropped); }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("업로드 완료 2건"));
    // Two files, but a single question for the whole drop.
    EXPECT_EQ(pickerStarts, QList<QDate>{QDate(2025, 3, 1)});
    EXPECT_EQ(storedNames(), (QStringList{"X.PDF", "a.pdf"}));
    EXPECT_FALSE(screen->isDragOver());

    // Looked up again, since the upload redrew the list and the earlier pointer may no longer be
    // valid.
    body = screen->findChild<QScrollArea*>("listBody");
    test::dropFiles(body->viewport(), {test::writeImageFile(folder.path(), "d.jpg", Qt::blue, "JPG")});
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("PDF 파일만 업로드할 수 있습니다."));
    EXPECT_EQ(pickerStarts.size(), 1) << "no day is asked for";

    // Names are the last part of the path, whatever separator it uses.
    ASSERT_TRUE(finishedAfter(*screen, [&] {
        // A file without bytes stands for one that could not be read. It counts as the one failure
        // and does not stop the other two.
        screen->onExternalDrop({{"/home/u/d/b.pdf", test::samplePdf(1)},
                                {"C:\\Users\\u\\서류\\c.pdf", test::samplePdf(1)},
                                {folder.file("missing.pdf"), std::nullopt}});
    }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("업로드 완료 2건 · 실패 1건"));
    EXPECT_EQ(storedNames(), (QStringList{"X.PDF", "a.pdf", "b.pdf", "c.pdf"}));
}

// Archive rows and dated files of one day form a single list ordered by file name: 가, 나, 다, with
// the dated file first. Archive rows show their title with ".pdf" added.
TEST_F(ManualFiles, AMonthListsDatedFilesAmongArchiveRowsByName)
{
    archive("t1", QStringLiteral("나 작업"), QDate(2025, 3, 5));
    archive("t2", QStringLiteral("다 작업"), QDate(2025, 3, 5));
    archive("t3", QStringLiteral("철근"), QDate(2025, 3, 7));
    manual(QStringLiteral("가 도면.pdf"), QDate(2025, 3, 5));
    manual(QStringLiteral("only in april.pdf"), QDate(2025, 4, 1));
    auto screen = open();
    EXPECT_TRUE(DocArchiveTree::find(screen->roots(), DocArchiveTree::monthNodeId(site.id, kTbm, "2025-04")))
        << "a month of dated files only is a node";
    openMonth(*screen, "2025-03", 1);
    QWidget* day = dayGroup(*screen, "2025-03-05");
    ASSERT_TRUE(day);
    QStringList names;
    // Labels are found in widget tree order, which stands here for the order of the rows.
    for (QLabel* name : day->findChildren<QLabel*>("fileName"))
        names << name->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("가 도면.pdf"), QStringLiteral("나 작업.pdf"),
                                  QStringLiteral("다 작업.pdf")}));
    QWidget* row = screen->findChild<QWidget*>("manualRow");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>("manualChip")->text(), QStringLiteral("수동"));
    EXPECT_TRUE(row->findChild<QWidget*>("deleteButton"));
    test::saveShot(screen.get(), "archive_month_with_manual.png");

    // Download goes into the chosen folder under the stored name.
    system->folderToChoose = folder.path();
    ASSERT_TRUE(finishedAfter(*screen, [&] { screen->manualDownload(screen->listedManualFiles().first()); }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("저장됨: ") + folder.file(QStringLiteral("가 도면.pdf")));

    // Deleting marks the row and takes its month's list along.
    test::answerNextDialog("actionButton");
    ASSERT_TRUE(finishedAfter(*screen, [&] { screen->manualDelete(screen->listedManualFiles().first()); }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("삭제되었습니다."));
    // Waits for both lists: the one shown for the month and the one the screen holds behind it.
    EXPECT_TRUE(
        test::waitUntil([&] { return screen->listedManualFiles().isEmpty() && screen->manualFiles().isEmpty(); }));
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("only in april.pdf")});
}

// Without the right to edit, upload, delete and both drop targets are gone, while preview and
// download stay.
TEST_F(ManualFiles, WithoutEditingRowsOnlyShowAndNothingTakesDrops)
{
    archive("t1", "a", QDate(2025, 3, 5));
    manual(QStringLiteral("도면.pdf"), QDate(2025, 3, 5));
    auto screen = open(false);
    openMonth(*screen, "2025-03", 1);
    QWidget* row = screen->findChild<QWidget*>("manualRow");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->findChild<QWidget*>("deleteButton"));
    EXPECT_TRUE(row->findChild<QPushButton*>("previewButton"));
    EXPECT_TRUE(row->findChild<QPushButton*>("downloadButton"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("uploadButton"));
    EXPECT_FALSE(dayGroup(*screen, "2025-03-05")->acceptDrops());
    EXPECT_FALSE(screen->findChild<QScrollArea*>("listBody")->acceptDrops());
}

TEST_F(ManualFiles, APreviewOfAVanishedObjectSaysWhyAndLiftsTheOverlay)
{
    archive("t1", "a", QDate(2025, 3, 5));
    const DocFile file = manual(QStringLiteral("도면.pdf"), QDate(2025, 3, 5));
    // Only the stored object goes. Its row stays, so the file is still listed and the failure
    // appears when its bytes are fetched.
    test::removeObjects(DocFileService::bucket, {*file.path});
    auto screen = open();
    openMonth(*screen, "2025-03", 1);
    bool finished = false;
    // Connected by hand instead of through finishedAfter, because the busy state has to be checked
    // between the start and the end of the action.
    QObject::connect(screen.get(), &DocArchiveScreen::actionFinished, [&] { finished = true; });
    screen->manualPreview(file);
    EXPECT_TRUE(screen->isBusy());
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_FALSE(screen->isBusy());
    // The prefix accepts any status from 400 to 499.
    EXPECT_TRUE(toastText(screen.get()).startsWith(QStringLiteral("미리보기 실패: HTTP 4")))
        << toastText(screen.get()).toStdString();

    // With no url the download is refused at once, so the toast is read without a wait.
    DocFile unstored = file;
    unstored.url = QString();
    screen->manualDownload(unstored);
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("저장된 PDF가 없습니다."));
}

TEST_F(ManualFiles, ADraggedFileMovesOnlyToAnotherDay)
{
    archive("t1", "a", QDate(2025, 3, 5));
    archive("t2", "b", QDate(2025, 3, 7));
    const DocFile file = manual(QStringLiteral("도면.pdf"), QDate(2025, 3, 5));
    auto screen = open();
    openMonth(*screen, "2025-03", 1);

    // Sends a drag-enter event and tells from the group's hover role whether the group takes the
    // file. The event does not own the mime data, which therefore has to outlive it.
    const auto enter = [&](QWidget* group) {
        std::unique_ptr<QMimeData> data(DocArchiveScreen::manualFileMime(file));
        QDragEnterEvent event(QPoint(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(group, &event);
        return roleOf(group) == QStringLiteral("archiveDayGroupHover");
    };
    EXPECT_FALSE(enter(dayGroup(*screen, "2025-03-05"))) << "its own day does not take it";
    QWidget* other = dayGroup(*screen, "2025-03-07");
    // The hover is left on for the picture and for the drop that follows.
    ASSERT_TRUE(enter(other));
    test::saveShot(screen.get(), "archive_day_drag_hover.png");

    std::unique_ptr<QMimeData> data(DocArchiveScreen::manualFileMime(file));
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(finishedAfter(*screen, [&] { QApplication::sendEvent(other, &drop); }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("이동했습니다."));
    EXPECT_EQ(DocFileService::listDatedByType(kTbm, site.id).first().docDate, QDate(2025, 3, 7));

    // A move that reaches no row says so.
    DocFile gone = file;
    // An id that matches no row. The two days differ, so the refusal cannot come from the file
    // already being on the target day.
    gone.id = "00000000-0000-4000-8000-000000000000";
    gone.docDate = QDate(2025, 3, 1);
    ASSERT_TRUE(finishedAfter(*screen, [&] { screen->moveManualToDate(gone, QDate(2025, 3, 2)); }));
    EXPECT_TRUE(toastText(screen.get()).startsWith(QStringLiteral("이동 실패: ")));
}

} // namespace
} // namespace veltaro
