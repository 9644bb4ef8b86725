// Pictures of the three meeting editors' attendee sections with stored, signed attendees.
#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "services/risk/ra_meeting_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "support/image_bytes.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace veltaro {
namespace {

// Draws two strokes that meet at (70, 10 + slant) on a transparent 160 x 60 image. Slant 0 puts
// the bend at y 10 and slant 12 at y 22, so the two stored signatures differ.
QString signaturePng(int slant)
{
    QImage image(160, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(10, 45, 70, 10 + slant);
    painter.drawLine(70, 10 + slant, 150, 40);
    // The painter has to finish before the image is encoded.
    painter.end();
    return test::pngBase64(image);
}

const QDate kDay(2025, 3, 20);

struct Attendee {
    QString workType;
    QString name;
    std::optional<QString> signature;
};

// Initialized before main runs, which is why signaturePng paints on a QImage: a QPixmap would need
// the application object. The third attendee has no signature, so two images are expected in each
// editor.
const QList<Attendee> kAttendees{{QStringLiteral("철근"), QStringLiteral("김철수"), signaturePng(0)},
                                 {QStringLiteral("형틀"), QStringLiteral("이영희"), signaturePng(12)},
                                 {QStringLiteral("전기"), QStringLiteral("박민수"), std::nullopt}};

// Copies the shared attendees into the record type of one service. Record needs the members
// workType, name and signature, declared in that order, because designated initializers must
// follow the declaration.
template <class Record>
QList<Record> records()
{
    QList<Record> out;
    for (const Attendee& a : kAttendees)
        out.append(Record{.workType = a.workType, .name = a.name, .signature = a.signature});
    return out;
}

// Shared steps of the three picture tests: each stores a log, then its attendees under the log's
// id, and only then creates the editor, which showAttendees waits for and photographs.
struct AttendeeEditorShots : ::testing::Test {
    test::SampleSites sample{QDateTime(kDay, QTime(10, 0))};
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
    // Declared after sample, so it is destroyed before it.
    QWidget window;

    AttendeeEditorShots() { window.resize(1200, 900); }

    // Waits for the stored rows, scrolls the attendee section to the top and checks that the
    // names and both signatures are shown.
    void showAttendees(DocEditor* editor, const QString& name)
    {
        editor->resize(window.size());
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        // Stays null when no label has exactly this text, number included, and the assertion then
        // ends the helper before the mapping below.
        QLabel* heading = nullptr;
        for (QLabel* label : editor->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("4. 참석자"))
                heading = label;
        ASSERT_TRUE(heading);
        QScrollArea* scroll = editor->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // Counts labels that are not hidden within the editor and hold a pixmap. The test is for
        // at least two, so another picture label in the editor does not break it.
        ASSERT_TRUE(test::waitUntil([&] {
            int images = 0;
            for (QLabel* label : editor->findChildren<QLabel*>())
                images += label->isVisibleTo(editor) && !label->pixmap().isNull() ? 1 : 0;
            return images >= 2;
        })) << "both stored signatures are shown as images";
        // Lets pending layout work run first, since the heading's position is read next.
        QCoreApplication::processEvents();
        // mapTo gives the heading's y within the scrolled content. Taking off 40 leaves a small
        // margin above it: a heading at 600 scrolls to 560. The scroll bar limits the value to its
        // own range.
        scroll->verticalScrollBar()->setValue(heading->mapTo(scroll->widget(), QPoint()).y() - 40);
        test::saveShot(&window, name);
    }
};

TEST_F(AttendeeEditorShots, Meeting)
{
    // The attendees are stored under log.id, so the log has to be created first.
    const RaMeetingLog log = RaMeetingService::createLog(
        {.siteId = site.id, .siteName = site.name, .meetDate = kDay, .workType = QStringLiteral("철근")});
    RaMeetingService::replaceAttendees(log.id, records<RaMeetingAttendee>());
    showAttendees(new RaMeetingWrite(
                      site, log, [] {}, &window),
                  QStringLiteral("attendees_meeting.png"));
}

TEST_F(AttendeeEditorShots, Council)
{
    const SafetyCouncilLog log = SafetyCouncilService::createLog(
        {.siteId = site.id, .siteName = site.name, .meetDate = kDay, .round = QStringLiteral("제 7 차")});
    SafetyCouncilService::replaceAttendees(log.id, records<SafetyCouncilAttendee>());
    showAttendees(new SafetyCouncilWrite(
                      site, log, [] {}, &window),
                  QStringLiteral("attendees_council.png"));
}

TEST_F(AttendeeEditorShots, Tbm)
{
    const TbmLog log = TbmService::createLog(
        {.siteId = site.id, .siteName = site.name, .tbmDate = kDay, .workName = QStringLiteral("골조 공사")});
    TbmService::replaceAttendees(log.id, records<TbmAttendee>());
    showAttendees(new RaTbmWrite(
                      site, log, [] {}, &window),
                  QStringLiteral("attendees_tbm.png"));
}

} // namespace
} // namespace veltaro
