#pragma once

#include "services/home/home_jobs.h"

#include <QDate>
#include <QStringList>

#include <optional>

namespace veltaro {

struct Site;

// What one run wrote: a line per stored document ("한빛 현장 2025-03-05 안전업무일지"),
// and how many rows, special-note syncs, dates and unreadable documents failed, each named
// by a line of `failures` ("날짜 실패 안전업무일지 한빛 현장 2025-03-06: …").
struct AutoLogReport {
    QStringList written;
    int failed = 0;
    QStringList failures;
};

// Writes the missing safety work logs and daily checks of the sites whose automatic mode is
// on: every date of the last 15 days (today included) whose 17:00 has passed, never a day
// before the mode was switched on, never a date that already has a document. Before that it
// carries each day's home memos into the special notes of the safety work logs that exist.
// Blocking; runs as the signed-in user, so it serves the sites that user sees. Time comes
// from Clock, days and the 17:00 gate are those of the sites' zone (siteTimeZone).
class AutoLogService {
public:
    // One run under the process-wide AutoLogBusy flag; none, at once, while another run holds
    // it. Fails only when the enabled rows or the visible sites cannot be read; everything
    // else is written to the debug console and counted in the report. A stored document that
    // cannot be read is set aside (its day, when readable, stays taken) and, when of a day the
    // run serves or of no readable day, counted; the site's other days are still served.
    static std::optional<AutoLogReport> generateDue();

    // One document of a site and day, stored, drawn and archived with source "auto". False
    // when another program wrote that day's document first (this one is withdrawn again).
    // Fails on any backend failure but the archive's.
    static bool genSafety(const Site& site, const QDate& day);
    static bool genDaily(const Site& site, const QDate& day);

    // The first day a row's switch counts for: the sites' calendar day of a zoned instant, the
    // day as written without a zone; none when the text is no date-time.
    static std::optional<QDate> switchOnDay(const QString& updatedAt);
    // The special notes after the day's memos were carried in; the notes unchanged when
    // nothing is to be added.
    static QString notesWithMemos(const QString& notes, const QStringList& memos);
    // The label of a check line drawn from a TBM pair: its cause and measure as stored, a part
    // that is none or only blanks left out, joined by " — ".
    static QString tbmLabel(const std::optional<QString>& cause, const std::optional<QString>& measure);

private:
    friend class AutoLogServiceJob;
    // The run itself; the caller holds AutoLogBusy.
    static AutoLogReport run();
};

// The home page's generator: one run of AutoLogService while the page holds AutoLogBusy.
class AutoLogServiceJob final : public AutoLogJob {
public:
    void generateDue() override;
};

} // namespace veltaro
