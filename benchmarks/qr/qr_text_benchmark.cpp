// Time of the QR inbox ("QR저장") opening a submission whose free text is at the server's
// bounds (10,000 characters in a field, 1 MB of payload), against one with a line of text, in
// the same process; and a submission stored before the bounds (1 MB in one field, 340,000
// Hangul characters), which the screen must open as quickly. Opening ends when the detail is
// shown and laid out at 1366x768; each figure is the median of five openings.
// Run: build/benchmarks/qr/veltaro_qr_text_benchmark
#include "desktop/screens/qr/qr_store_screen.h"
#include "headless_process.h"
#include "platform/backend/backend_client.h"
#include "platform/embedded/sqlite_db.h"
#include "services/sites/site_save_args.h"
#include "signed_in_project.h"
#include "support/site_ref.h"
#include "support/wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace veltaro;

namespace {
// Each opening at most this many times the one-line submission's, and within a second.
constexpr double kRatioGoal = 60;
constexpr double kOpenGoalMs = 1000;
constexpr int kBound = 10000;

QString hangul(int count)
{
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text += (i % 40 == 39) ? QChar(u' ') : QChar(char16_t(u'가' + i % 300));
    return text;
}

struct Case {
    const char* name;
    QJsonObject row; // besides the site
};

// Written straight into the database, as a row stored before the bounds could be.
QString store(const QString& dataDir, const QString& siteId, const QJsonObject& row)
{
    const QJsonArray made = Backend::client()
                                .from(QStringLiteral("qr_submissions"))
                                .insert(QJsonObject{{"site_id", siteId}})
                                .select(QStringLiteral("id"))
                                .execute();
    const QString id = made.first().toObject().value("id").toString();
    embedded::SqliteDb db(dataDir + QStringLiteral("/veltaro.sqlite3"));
    for (auto it = row.begin(); it != row.end(); ++it) {
        auto stored = db.prepare("UPDATE qr_submissions SET \"" + it.key().toUtf8() + "\" = ? WHERE id = ?");
        const QJsonValue value = it.value();
        stored->bindAll({value.isString()
                             ? value.toString()
                             : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)),
                         id});
        stored->step();
        if (db.changes() != 1)
            std::fprintf(stderr, "not stored: %s\n", it.key().toUtf8().constData());
    }
    return id;
}

double openOnce(QrStoreScreen& screen, int row)
{
    QElapsedTimer clock;
    clock.start();
    screen.openRow(row);
    test::waitUntil([&] { return !screen.isOpening() && screen.detailView(); }, 600000);
    test::settle();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    screen.backToList();
    test::settle();
    return ms;
}

// The median of five openings: the machine is shared, one opening says little.
double open(QrStoreScreen& screen, int row)
{
    QList<double> times;
    for (int i = 0; i < 5; ++i)
        times << openOnce(screen, row);
    std::sort(times.begin(), times.end());
    return times[2];
}
} // namespace

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QApplication app(argc, argv);
    QTemporaryDir data;
    const auto project = bench::signedInProject(data.path());
    SiteSaveArgs site;
    site.name = QStringLiteral("벤치 현장");
    const QString siteId = test::saveSite(site).id;

    QJsonArray answers;
    for (int i = 1; answers.size() < 34; ++i) // 34 notes of 10,000 Hangul characters: about 1 MB
        answers.append(QJsonObject{{"no", i},
                                   {"group", QStringLiteral("작업발판")},
                                   {"text", hangul(200)},
                                   {"result", QStringLiteral("불량")},
                                   {"note", hangul(kBound)}});
    const QList<Case> cases = {
        {"a line of text (baseline)",
         {{"qr_type", "common"},
          {"form_key", "hazard_register"},
          {"writer_name", "홍길동"},
          {"payload", QJsonObject{{"content", hangul(60)}}}}},
        {"content at 10,000 characters",
         {{"qr_type", "common"},
          {"form_key", "hazard_register"},
          {"writer_name", "홍길동"},
          {"payload", QJsonObject{{"content", hangul(kBound)}}}}},
        {"form title and writer at 10,000",
         {{"qr_type", "common"},
          {"form_key", "hazard_register"},
          {"form_title", hangul(kBound)},
          {"writer_name", hangul(kBound)},
          {"payload", QJsonObject{{"content", hangul(60)}}}}},
        {"checklist, 34 notes at 10,000 (1 MB)",
         {{"qr_type", "common"},
          {"form_key", "scaffold"},
          {"writer_name", "홍길동"},
          {"payload", QJsonObject{{"answers", answers}}}}},
        {"stored before the bounds: 340,000",
         {{"qr_type", "common"},
          {"form_key", "hazard_register"},
          {"writer_name", "홍길동"},
          {"payload", QJsonObject{{"content", hangul(340000)}}}}},
    };
    QStringList ids;
    for (const Case& c : cases)
        ids << store(data.path(), siteId, c.row);

    QrStoreScreen screen;
    screen.resize(1366, 768);
    screen.show();
    test::waitUntil([&] { return !screen.isLoading(); }, 600000);
    if (screen.submissions().size() != cases.size()) {
        std::fprintf(stderr, "expected %d submissions, listed %d\n", int(cases.size()),
                     int(screen.submissions().size()));
        return 1;
    }
    auto rowOf = [&](int i) {
        for (int row = 0; row < screen.submissions().size(); ++row)
            if (screen.submissions()[row].id == ids[i])
                return row;
        return -1;
    };
    open(screen, rowOf(0)); // warms fonts
    const double baseline = open(screen, rowOf(0));
    bool met = true;
    for (int i = 0; i < cases.size(); ++i) {
        const double ms = i == 0 ? baseline : open(screen, rowOf(i));
        const double ratio = ms / std::max(0.1, baseline);
        const bool ok = ms <= kOpenGoalMs && ratio <= kRatioGoal;
        met = met && ok;
        std::printf("%-40s open %8.1f ms, %5.1fx the one-line submission (goal <= %.0fx and <= %.0f ms) %s\n",
                    cases[i].name, ms, ratio, kRatioGoal, kOpenGoalMs, ok ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}
