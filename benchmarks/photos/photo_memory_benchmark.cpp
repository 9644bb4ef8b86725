// Peak memory of a 40-photo sheet (1632 x 1224 JPEGs) built for the archive and for
// printing (the print path rasterises every page at 300 dpi), against the same process
// before the photos are touched. Run: build/benchmarks/photos/veltaro_photo_memory_benchmark
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_connection.h"
#include "platform/config/backend_config.h"
#include "platform/embedded/embedded_project.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "services/core/photo_sheet_pdf.h"
#include "services/core/photo_sheet_service.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace veltaro;

namespace {
constexpr double kGoalMb = 250;

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A camera-like photo: noise keeps the JPEG at a realistic size.
QByteArray photo(int index)
{
    QImage image(1632, 1224, QImage::Format_RGB32);
    QRandomGenerator random(quint32(index + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + index * 20) % 256, (y + random.bounded(32)) % 256, random.bounded(256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir data, config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EmbeddedProject::open(data.path(), {embedded::PasswordCost::Minimal, {}})
        ->createFirstAdministrator(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench"), QStringLiteral("bench-pw"));
    BackendConfigInputs inputs;
    inputs.dataDirOption = data.path();
    const auto project = connectBackend(resolveBackendConfig(inputs));
    Backend::client().auth().signInWithPassword(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench-pw"));

    const PhotoSheet sheet = PhotoSheetService::createSheet({.title = QStringLiteral("메모리 측정")});
    for (int i = 0; i < 40; ++i)
        PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("p%1.jpg").arg(i), photo(i), i);
    const double before = peakMb();

    const QByteArray archived = PhotoSheetPdf::buildBytes(sheet);   // the archive's build
    const QByteArray printed = PhotoSheetPdf::buildBytes(sheet);    // "인쇄" right after
    int pages = 0;
    pdf::PdfRasterizer::rasterize(printed, 300, [&](int, int, const QImage&) {
        ++pages;
        return true;
    });
    const double after = peakMb();
    std::printf("40 photos 1632x1224: archived PDF %.1f MB, %d pages printed at 300 dpi\n", archived.size() / 1e6, pages);
    std::printf("peak RSS before the photo sheet: %.0f MB; after archive and print: %.0f MB (goal <= %.0f MB) %s\n",
                before, after, kGoalMb, after <= kGoalMb ? "met" : "MISSED");
    std::printf("print reused the archive's build: %s\n", archived.constData() == printed.constData() ? "yes" : "no");
    return after <= kGoalMb ? 0 : 1;
}
