/*
 * Exercises EducationLogForm by itself, without a window or stored rows. Values go in through the
 * setters or, all at once, through fill(); they come out as onChanged announcements, as the form's
 * public fields and as the EducationLog built by log(). The fields hold what was typed or read,
 * while trimming and defaults are applied only in the log that is built. The last test sends a
 * stored log through fill() and back out through log().
 */
#include "constants/edu/edu_kind.h"
#include "desktop/screens/edu/education_log_form.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

using Part = EducationLogForm::Part;

// A form whose announcements are recorded.
struct LogForm : ::testing::Test {
    EducationLogForm form;
    QList<Part> parts;
    LogForm()
    {
        form.onChanged = [this](Part part) { parts << part; };
    }
};

TEST_F(LogForm, EachChangeAnnouncesItsPartOnce)
{
    form.setSite("s1");
    form.setDate(QDate(2025, 3, 7));
    form.setKind(QStringLiteral("hire"));
    form.setKind(std::nullopt);
    // With the kind just set to none there is nothing for a work number to belong to, so this is
    // one of the two calls without an entry in the expected list. Twelve calls give ten
    // announcements, and the seal arrives as Part::text.
    form.setSpecialWork(3);
    form.setDocNo(2);
    form.setStart(QTime(9, 0));
    form.setMethod(QStringLiteral("강의식"), true);
    form.setSignature(QStringLiteral("c2ln"));
    form.setText(&EducationLogForm::instructor, QStringLiteral("이강사"));
    form.setText(&EducationLogForm::instructor, QStringLiteral("이강사"));
    form.setSeal(&EducationLogForm::sealSafety, QStringLiteral("c2VhbA=="));
    EXPECT_EQ(parts, (QList<Part>{Part::site, Part::date, Part::kind, Part::kind, Part::docNo, Part::hours,
                                  Part::methods, Part::signature, Part::text, Part::text}))
        << "no kind and an unchanged text announce nothing";
}

TEST_F(LogForm, TheStoredLogIsTrimmedWithDefaultsAndOnlyTheSpecialKindKeepsItsWork)
{
    form.setSite("s1");
    form.setDate(QDate(2025, 3, 7));
    form.setKind(EduKind::specialCode);
    form.setSpecialWork(5);
    form.setText(&EducationLogForm::instructor, QStringLiteral("  이강사 "));
    form.setText(&EducationLogForm::place, QStringLiteral("   "));
    form.setText(&EducationLogForm::session, QStringLiteral("\n추락 방지\n"));
    form.setMethod(QStringLiteral("시청각"), true);
    form.setMethod(QStringLiteral("강의식"), true);
    // Methods keep the order in which they were switched on. Taking the first one out again leaves
    // 강의식 and then 토의식, joined with a comma and a space.
    form.setMethod(QStringLiteral("시청각"), false);
    form.setMethod(QStringLiteral("토의식"), true);
    // Zero is no usable document number, so the built log carries 1.
    form.setDocNo(0);
    EducationLog log = form.log("id1");
    EXPECT_EQ(log.id, "id1");
    EXPECT_EQ(log.instructor, QStringLiteral("이강사"));
    EXPECT_EQ(log.eduPlace, EducationLogForm::defaultPlace);
    EXPECT_EQ(log.sessionContent, QStringLiteral("추락 방지"));
    EXPECT_EQ(log.eduMethod, QStringLiteral("강의식, 토의식"));
    EXPECT_EQ(log.docNo, 1);
    EXPECT_EQ(log.specialWorkNo, 5);
    EXPECT_EQ(form.instructor, QStringLiteral("  이강사 ")) << "the form keeps what was typed";

    form.setKind(QStringLiteral("hire"));
    EXPECT_FALSE(form.specialNo);
    EXPECT_FALSE(form.log({}).specialWorkNo);
}

TEST_F(LogForm, HoursFollowTheTimesAndAStoredLogReadsBack)
{
    form.setEnd(QTime(10, 30));
    EXPECT_TRUE(form.hours.isEmpty()) << "an end without a start shows nothing";
    form.setStart(QTime(9, 0));
    EXPECT_EQ(form.hours, QStringLiteral("09:00 ~ 10:30 (총 1시간 30분)"));

    EducationLog stored;
    stored.siteId = "s2";
    stored.logDate = QDate(2025, 2, 1);
    stored.eduCategory = QStringLiteral("retired-kind");
    stored.docNo = 3;
    stored.eduHours = QStringLiteral("교육 13:00~15:00");
    // The empty piece between the two commas is dropped when the text is split, which leaves two
    // methods in their stored order.
    stored.eduMethod = QStringLiteral("토의식, , 강의식");
    stored.eduPlace = QString();
    stored.instructor = QStringLiteral("박강사");
    stored.instructorSignature = QStringLiteral("c2ln");
    // The time setters above have already announced, so the list is emptied to count only what
    // fill() causes.
    parts.clear();
    form.fill(stored);
    EXPECT_TRUE(parts.isEmpty()) << "a fill draws the whole form itself";
    EXPECT_FALSE(form.kind) << "a kind no longer offered is none";
    EXPECT_EQ(form.start, QTime(13, 0));
    EXPECT_EQ(form.end, QTime(15, 0));
    EXPECT_EQ(form.methods, (QStringList{QStringLiteral("토의식"), QStringLiteral("강의식")}));
    EXPECT_EQ(form.place, EducationLogForm::defaultPlace);
    const EducationLog again = form.log({});
    EXPECT_EQ(again.siteId, "s2");
    EXPECT_EQ(again.logDate, QDate(2025, 2, 1));
    EXPECT_EQ(again.docNo, 3);
    EXPECT_EQ(again.eduHours, QStringLiteral("교육 13:00~15:00")) << "stored hours stay as written until picked";
    EXPECT_EQ(again.instructorSignature, QStringLiteral("c2ln"));
}

} // namespace
} // namespace veltaro
