// Peak memory of a sheet of 40 photos of 12 megapixels (4000 x 3000 JPEGs), or with
// "--megapixels 50" of 50 megapixels (8160 x 6120, as the largest phone cameras), taken through
// the editor's own paths, from the photo sheet list as a user reaches it: the editor opened
// on the sheet until every photo is shown, "저장", "인쇄" (the print service rasterises
// every page at 300 dpi, as the desktop one does for a printer), the editor closed back to
// the list, and the archive's rebuild of the sheet. Each step's peak resident size is read
// from VmHWM, which is reset before the step (/proc/self/clear_refs), so the figures do not
// depend on the machine's load.
// What stays after the editor closes is shown, not held to a goal (30 openings of every
// editor are, in EditorReopenMemory). It is counted in anonymous memory (RssAnon): the pages of
// the program's compiled-in fonts and libraries that the build touched are files the system
// takes back when it needs them. It is measured against the process after one other, small
// sheet went the same way, since the first opening of any sheet sets up what the process
// keeps for all of them (the print rasteriser's libraries, the decoding threads); that
// first opening is printed beside it, against the list alone.
// With --default-allocator the C library's heap keeps its own settings (the program's
// returnLargeBlocksWhenFreed and shareHeapsAmongThreads are left out): the figures that show
// what those settings are for.
// Run: build/benchmarks/photos/veltaro_photo_memory_benchmark [--megapixels 50] [--default-allocator]
#include "desktop/screens/photosheet/photo_sheet_tab.h"
#include "headless_process.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/async.h"
#include "platform/backend/backend_connection.h"
#include "platform/config/backend_config.h"
#include "platform/embedded/embedded_project.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "platform/system/freed_memory.h"
#include "platform/system/print_service.h"
#include "process_memory.h"
#include "services/accounts/auth_service.h"
#include "services/archive/archive_registry.h"
#include "services/photosheet/photo_sheet_service.h"
#include "signed_in_project.h"
#include "support/site_ref.h"
#include "support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace veltaro;
using bench::resetPeak;
using bench::statusMb;

namespace {
constexpr double kGoalMb = 250;
constexpr int kPhotos = 40;

QSize photoSize{4000, 3000};

// A camera-like photo: soft shapes and sensor noise keep the JPEG at a phone's size (3 to 5 MB
// at 12 MP, 12 to 20 MB at 50 MP).
QByteArray photo(int index)
{
    QImage image(photoSize, QImage::Format_RGB32);
    QRandomGenerator random(quint32(index + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x / 16 + index * 20 + noise) % 256, (y / 12 + noise) % 256, ((x + y) / 24 + noise) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Prints as the desktop service does, page by page at 300 dpi, to no printer.
class RasterisingPrint final : public PrintService {
public:
    int pages = 0;
    bool printPdf(QWidget*, const QByteArray& pdf, const QString&) override
    {
        pdf::PdfRasterizer::rasterize(pdf, 300, [&](int, int, const QImage&) {
            ++pages;
            return true;
        });
        return true;
    }
};

struct Step {
    const char* name;
    double peakMb;
    double residentMb; // after the step, freed pages returned
};

bool waitLong(const std::function<bool()>& done) { return test::waitUntil(done, 600000); }

using StepRunner = std::function<void(const char* name, const std::function<void()>& run)>;

// Anonymous memory once everything started has ended and freed pages are returned.
double settledAnonymousMb()
{
    test::settle(600000);
    waitForBackgroundWork();
    returnFreedMemory();
    return statusMb("RssAnon:");
}

// A sheet of `photos` camera-like photos; `stored`, when given, grows by their bytes.
PhotoSheet sheetOfPhotos(const test::SiteRef& site, const QString& title, int photos, int firstSeed,
                         qint64* stored = nullptr)
{
    PhotoSheet sheet;
    sheet.siteId = site.id;
    sheet.title = title;
    sheet = PhotoSheetService::createSheet(sheet);
    for (int i = 0; i < photos; ++i) {
        const QByteArray bytes = photo(firstSeed + i);
        if (stored)
            *stored += bytes.size();
        PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("p%1.jpg").arg(i), bytes, i);
    }
    return sheet;
}

bool everyPhotoShown(PhotoSheetWrite* editor, int photos)
{
    PhotoSheetPanel* panel = editor ? editor->panel() : nullptr;
    if (!panel || panel->isLoading() || panel->items().size() != photos)
        return false;
    for (int i = 0; i < photos; ++i)
        if (panel->tile(i)->thumbnail->pixmap().isNull())
            return false;
    return true;
}

// Opens the sheet from the list, saves it, prints it and closes the editor back to the list.
void throughEditor(PhotoSheetTab& tab, const PhotoSheet& sheet, int photos, RasterisingPrint& print,
                   const StepRunner& step)
{
    step("open (every photo shown)", [&] {
        tab.openEditor(sheet);
        waitLong([&] { return everyPhotoShown(tab.writer(), photos); });
    });
    step("저장 (save and archive)", [&] {
        bool saved = false;
        tab.writer()->saveSheet([&] { saved = true; });
        waitLong([&] { return saved; });
    });
    step("인쇄 (save, then print at 300 dpi)", [&] {
        print.pages = 0;
        tab.writer()->print();
        waitLong([&] { return print.pages > 0; });
    });
    tab.closeEditor();
    waitLong([&] { return !tab.isLoading() && !tab.writer(); });
}
} // namespace

int main(int argc, char** argv)
{
    bool defaultAllocator = false;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && qstrcmp(argv[i], "--megapixels") == 0 && QByteArray(argv[i + 1]).toInt() >= 50)
            photoSize = {8160, 6120};
        defaultAllocator = defaultAllocator || qstrcmp(argv[i], "--default-allocator") == 0;
    }
    if (!defaultAllocator) {
        returnLargeBlocksWhenFreed(); // as the program does
        shareHeapsAmongThreads();
    }
    veltaro::bench::HeadlessProcess headless;
    QApplication app(argc, argv);
    QTemporaryDir data;
    const auto project = bench::signedInProject(data.path());
    auto print = std::make_shared<RasterisingPrint>();
    PrintService::setInstance(print);

    const test::SiteRef site = test::saveSite(QStringLiteral("측정 현장"));
    constexpr int kFirstPhotos = 2;
    qint64 stored = 0;
    const PhotoSheet first = sheetOfPhotos(site, QStringLiteral("먼저 연 사진대지"), kFirstPhotos, 1000);
    const PhotoSheet sheet = sheetOfPhotos(site, QStringLiteral("메모리 측정"), kPhotos, 0, &stored);
    std::printf("%d photos of %d x %d, %.1f MB stored (%.1f MB each)\n", kPhotos, photoSize.width(), photoSize.height(),
                stored / 1e6, stored / 1e6 / kPhotos);

    PhotoSheetTab tab;
    tab.resize(1280, 860);
    tab.show();
    waitLong([&] { return !tab.isLoading(); });
    const double residentList = settledAnonymousMb();
    throughEditor(tab, first, kFirstPhotos, *print, [](const char*, const std::function<void()>& run) { run(); });
    const double residentBefore = settledAnonymousMb();

    if (!resetPeak())
        std::printf("VmHWM cannot be reset here: each figure is the peak so far\n");
    QList<Step> steps;
    auto step = [&](const char* name, const std::function<void()>& run) {
        resetPeak();
        run();
        const double peak = statusMb("VmHWM:");
        returnFreedMemory();
        steps.append({name, peak, statusMb("VmRSS:")});
    };
    throughEditor(tab, sheet, kPhotos, *print, step);
    const double residentAfter = settledAnonymousMb();
    step("archive rebuild of the sheet", [&] {
        QList<RebuildBlock> blocks = ArchiveRegistry::rebuildBlocks();
        blocks.removeIf([](const RebuildBlock& b) { return b.label != PhotoSheetWrite::docType; });
        runRebuild(blocks, {});
    });

    bool met = true;
    for (const Step& s : steps) {
        met = met && s.peakMb <= kGoalMb;
        std::printf("peak RSS, %-36s %6.0f MB (goal <= %.0f MB) %s; %.0f MB resident after it\n", s.name, s.peakMb,
                    kGoalMb, s.peakMb <= kGoalMb ? "met" : "MISSED", s.residentMb);
    }
    std::printf("the list alone %.1f MB anonymous; a first sheet of %d photos opened, saved, printed and closed "
                "%+.1f MB (made once per process)\n",
                residentList, kFirstPhotos, residentBefore - residentList);
    // Shown, not a goal: what 30 openings of every editor keep is EditorReopenMemory's.
    std::printf("anonymous memory before opening %.2f MB, after closing %.2f MB: %+.2f MB kept\n", residentBefore,
                residentAfter, residentAfter - residentBefore);
    std::printf("printed %d pages; now %.1f MB anonymous, %.1f MB of files, %.1f MB shared memory\n", print->pages,
                statusMb("RssAnon:"), statusMb("RssFile:"), statusMb("RssShmem:"));
    return met ? 0 : 1;
}
