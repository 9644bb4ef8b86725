// Every picker of the program that takes a picture, fed the files cameras and scanners make:
// what one picker takes, every other takes, shows and prints; what one refuses, every other
// refuses with the same Korean words.
#include <gtest/gtest.h>

#include "desktop/screens/heat/ppe_ledger_write.h"
#include "desktop/widgets/cost/attachment_list_panel.h"
#include "desktop/widgets/cost/seal_cell.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "desktop/widgets/sites/site_approval_settings_dialog.h"
#include "desktop/widgets/workplan/seal_choice_dialog.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/pdf/pdf_document.h"
#include "services/cost/cost_attachment_services.h"
#include "services/cost/cost_statement_services.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/qr/qr_grid_service.h"
#include "services/routes/site_route_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/camera_images.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/url_image.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

#include <any>

namespace veltaro {
namespace {

// What a pick came to: the bytes stored, or the Korean words of the refusal; and, where the
// screen shows the picture itself, what it shows.
struct Outcome {
    // Empty means the picker refused the file. Pickers whose stored bytes the test does not read
    // back put the marker "stored" here, and the byte comparison at the end skips it.
    std::optional<QByteArray> stored;
    QString refusal;
    std::optional<QImage> shown;   // not every picker shows what it took on the spot
    std::optional<QImage> printed; // the page the picture prints on, where the test builds it
};

// The bounding box of the red mark: a quarter of the picture, so its shape is the picture's.
QRect redBox(const QImage& image)
{
    // A default QRect is null and uniting it with a pixel's rectangle gives that rectangle, so the
    // box grows from the first red pixel found. A picture without red returns the empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The margins leave room for the colour shifts of JPEG and scaling: (230, 40, 30)
            // still counts as red, while white (255, 255, 255) fails on green and blue.
            if (qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The mark has the picture's shape (upright, not turned, not cut) and sits at its top-left.
void expectShowsAsTaken(const QImage& image, QSize taken, const char* where)
{
    SCOPED_TRACE(where);
    const QRect mark = redBox(image);
    // An assertion here leaves only this helper, not the calling test. It also keeps the division
    // below from a height of zero.
    ASSERT_FALSE(mark.isEmpty()) << "no picture";
    // A 1200 x 1600 picture expects 0.75; shown without its turn it would measure about 1.33, far
    // outside 0.08. The tolerance covers the rounding of a mark that is few pixels wide.
    EXPECT_NEAR(double(mark.width()) / mark.height(), double(taken.width()) / taken.height(), 0.08);
}

// One picked file with its expected result. A filled size means accepted and shown in that shape;
// an empty one means refused with the words in refusal.
struct Fixture {
    const char* name;
    QString file;
    QByteArray bytes;
    QSize taken; // empty: must be refused
    QString refusal;
    QString sealRefusal = {}; // set: the seal and signature slots, which keep it in a row, refuse it so
};

// Each method from photoSheet to workPlanSeal drives one real widget and reduces the result to an
// Outcome, so one loop can judge them all. The file must come from write(), which also moves on
// the number the methods use to keep picks apart.
struct ImageIntake : ::testing::Test {
    test::SampleSites sample;
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
    // Stands in for the system's file dialog: a method sets filesToOpen before it triggers the
    // pick. It lives as long as the test, so dialogTitles gathers the titles of the whole run.
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    int picks = 0;

    // Gives each pick its own numbered folder, such as 1/IMG_5001.jpg, because the refusals quote
    // the file name and it must stay exactly as the fixture has it.
    QString write(const Fixture& f)
    {
        const QString path = QDir(folder.path()).filePath(QString::number(++picks) + QLatin1Char('/') + f.file);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT rather than ASSERT, since a gtest assertion cannot return from a function that
        // has a result.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        // The file closes as the function returns, so its bytes are written out before a picker
        // opens the path.
        return path;
    }

    // For the services called without a screen: they refuse by throwing, and the exception's text
    // is read as UTF-8 to keep its Korean.
    static Outcome thrown(const std::function<QByteArray()>& store)
    {
        try {
            return {store(), {}, {}, {}};
        } catch (const std::exception& e) {
            return {std::nullopt, QString::fromUtf8(e.what()), {}, {}};
        }
    }

    Outcome photoSheet(const QString& path)
    {
        // A new owner for each pick, so the panel starts empty and having no items afterwards can
        // only mean a refusal.
        const QString owner = QStringLiteral("intake-%1").arg(picks);
        PhotoSheetPanel panel(QStringLiteral("independent"), owner, QStringLiteral("사진대지"));
        panel.resize(1000, 700);
        panel.show();
        // The pick waits until the panel has loaded what its owner already has, so that load
        // cannot mix with the new photo.
        EXPECT_TRUE(test::waitUntil([&] { return !panel.isLoading(); }));
        system->filesToOpen = {path};
        panel.pickFiles();
        EXPECT_TRUE(test::waitUntil([&] { return !panel.isBusy(); }));
        if (panel.items().isEmpty())
            return {std::nullopt, test::toastText(&panel), {}, {}};
        // The preview's picture can arrive after the upload is done; reading it sooner could
        // return a null image.
        EXPECT_TRUE(test::waitUntil([&] { return !panel.preview()->upper().image.isNull(); }));
        EXPECT_FALSE(panel.tile(0)->thumbnail->pixmap().isNull());
        test::saveShot(&panel, QStringLiteral("intake_photo_sheet_%1.png").arg(picks));
        // The page is built from photos loaded again by kind and owner, not from the panel, so the
        // printed image also proves what was stored.
        pdf::PdfDocument doc;
        PhotoSheetPdf::addPhotoPages(doc, QStringLiteral("사진대지"),
                                     PhotoSheetPdf::loadPhotos(QStringLiteral("independent"), owner), false);
        const QString pdfPath = test::writeTestPdf(QStringLiteral("intake-%1.pdf").arg(picks), doc.toPdf());
        return {QByteArray("stored"), {}, panel.preview()->upper().image, test::pdfPageImage(pdfPath, 0, 40)};
    }

    Outcome costAttachment(const QString& path)
    {
        std::optional<QByteArray> stored;
        SafetyHealthCost statement = SafetyHealthCost::fromJson({{"id", ""}});
        statement.siteId = site.id;
        statement.yearMonth = QStringLiteral("2025-03");
        // The upload below is filed under this id, so the statement has to exist first.
        const QString statementId = SafetyHealthCostService::create(statement);
        // The page's upload: the service, which refuses what the statement's PDF cannot print.
        AttachmentListPanel panel(
            {.addLabel = QStringLiteral("사진"),
             .dialogTitle = QStringLiteral("사진 선택"),
             .upload = [&stored, statementId](const QString& name, const QByteArray& bytes, int order) -> std::any {
                 SafetyHealthCostPhotoService::upload(statementId, name, bytes, order);
                 // Reached only when the service did not throw, so an empty value afterwards means
                 // a refusal.
                 stored = bytes;
                 // The panel wants some result to hand to uploaded, which ignores it here.
                 return 0;
             },
             .uploaded = [](const std::any&) {}});
        panel.show();
        system->filesToOpen = {path};
        panel.pickFiles();
        // The upload callback writes to a local variable of this method, so the method must not
        // read it or return before the upload ends.
        EXPECT_TRUE(test::waitUntil([&] { return !panel.isUploading(); }));
        test::settle();
        return {stored, stored ? QString() : test::toastText(&panel), {}, {}};
    }

    Outcome ppePhoto(const QString& path)
    {
        PpeLedgerWrite editor(site, std::nullopt, [] {});
        editor.resize(1200, 900);
        editor.show();
        // Photos are added only once the editor has finished preparing.
        EXPECT_TRUE(test::waitUntil([&] { return !editor.isPreparing(); }));
        system->filesToOpen = {path};
        editor.addPhotos();
        EXPECT_TRUE(test::waitUntil([&] { return !editor.isUploading(); }));
        if (editor.photos().isEmpty())
            return {std::nullopt, test::toastText(&editor), {}, {}};
        UrlImage* tile = nullptr;
        // The tile is looked up afresh on each try, as it may not exist yet. The wait ends on any
        // state but loading, so a picture that fails to load is reported by the check below and
        // not as a timeout.
        EXPECT_TRUE(test::waitUntil([&] {
            const QList<UrlImage*> images = editor.findChildren<UrlImage*>();
            tile = images.isEmpty() ? nullptr : images.first();
            return tile && tile->state() != UrlImage::State::loading;
        }));
        EXPECT_EQ(tile->state(), UrlImage::State::loaded);
        return {QByteArray("stored"), {}, {}, {}};
    }

    // The pick is finished when pickImage returns, so nothing is waited for. The dialog holds the
    // seal as base64 text, which is decoded to compare it with the picked bytes.
    Outcome approvalSeal(const QString& path)
    {
        SiteApprovalSettingsDialog dialog(nullptr, site.id, site.name);
        dialog.show();
        EXPECT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }));
        using Role = SiteApprovalSettingsDialog::Role;
        using Kind = SiteApprovalSettingsDialog::Image;
        system->filesToOpen = {path};
        dialog.pickImage(Role::safety, Kind::seal);
        const std::optional<QString> value = dialog.image(Role::safety, Kind::seal);
        if (!value)
            return {std::nullopt, test::toastText(&dialog), {}, {}};
        test::saveShot(&dialog, QStringLiteral("intake_approval_seal_%1.png").arg(picks));
        // Reads the pixmap the label really displays, so the shape check covers the screen and not
        // just the stored value.
        const auto* box = qobject_cast<QLabel*>(dialog.imageBox(Role::safety, Kind::seal));
        return {QByteArray::fromBase64(value->toLatin1()), {}, box->pixmap().toImage(), {}};
    }

    Outcome costSeal(const QString& path)
    {
        SealCell cell;
        cell.resize(90, 60);
        cell.show();
        system->filesToOpen = {path};
        cell.pick();
        if (!cell.value())
            return {std::nullopt, test::toastText(&cell), {}, {}};
        // This cell reports only that it shows an image, so its shape is not compared and shown
        // stays empty.
        EXPECT_TRUE(cell.showsImage());
        return {QByteArray::fromBase64(cell.value()->toLatin1()), {}, {}, {}};
    }

    Outcome workPlanSeal(const QString& path)
    {
        QWidget page;
        page.resize(800, 600);
        page.show();
        std::optional<QByteArray> picked;
        system->filesToOpen = {path};
        // Arranged before the call that opens the dialog, so that the dialog finds its button
        // pressed instead of waiting for a user.
        test::answerNextDialog("uploadButton");
        chooseSealImage(&page, [&picked](QByteArray bytes) { picked = bytes; });
        // The refusal is read from the page behind the dialog. The callback must have run by now,
        // as picked is read straight after the call.
        return {picked, picked ? QString() : test::toastText(&page), {}, {}};
    }
};

// Seven files go through nine pickers, 63 picks in all, each judged by the same expectations.
TEST_F(ImageIntake, EveryPickerTakesShowsAndPrintsWhatCamerasAndScannersMakeAndRefusesTheRestInKorean)
{
    // Serves twice below: cut in half as the damaged file, and followed by 11.7 million zero
    // bytes, which make the file large but leave the picture at 1600 x 1200.
    const QByteArray photo = test::markedJpeg({1600, 1200});
    const QList<Fixture> fixtures = {
        {"50 MP phone photo", "IMG_5001.jpg", test::markedJpeg({8160, 6120}), {8160, 6120}, {}},
        {"9000 x 9000 scan", "scan.png", test::markedPng(9000), {9000, 9000}, {}},
        {"photo held upright, stored sideways", "IMG_5002.jpg", test::sidewaysJpeg({1200, 1600}), {1200, 1600}, {}},
        {"text file named .jpg",
         "IMG_5003.jpg",
         QByteArray("메모: 사진이 아닙니다\n"),
         {},
         QStringLiteral("이미지 파일이 아닙니다: IMG_5003.jpg")},
        {"JPEG cut off half-way",
         "IMG_5004.jpg",
         photo.left(photo.size() / 2),
         {},
         QStringLiteral("이미지 파일이 손상되어 읽을 수 없습니다: IMG_5004.jpg")},
        // A phone's photo of a seal: a photo anywhere, too large for a slot that keeps it in a row.
        {"11.7 MB camera photo",
         "IMG_5005.jpg",
         photo + QByteArray(11'700'000, '\0'),
         {1600, 1200},
         {},
         QStringLiteral("이미지 파일은 2MB 이하만 등록할 수 있습니다: IMG_5005.jpg")},
        // Its readers cannot scale 16-bit samples while reading: said too large, not damaged.
        {"5000 x 5000 scan of 16 bits a sample",
         "scan16.png",
         test::markedPng(5000, 16),
         {},
         QStringLiteral(
             "이미지가 너무 큽니다(5000×5000, 16비트 색). 8비트 색으로 저장하거나 더 작게 줄여 올려주세요: scan16.png")},
    };
    const auto fileOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // One way into the program: how to pick, the words its screen adds, and whether it follows the
    // stricter limit for seals.
    struct Picker {
        const char* name;
        std::function<Outcome(const QString& path)> pick;
        QString failure; // what the screen puts before the refusal; empty: the service's own words
        bool seal = false;
    };
    const QList<Picker> pickers = {
        {"photo sheet panel (sheets, education photos, TBM, minutes, plans, heat index)",
         [&](const QString& p) { return photoSheet(p); }, QStringLiteral("업로드 실패: ")},
        {"cost photos and evidence files", [&](const QString& p) { return costAttachment(p); },
         QStringLiteral("업로드 실패: ")},
        {"PPE handover photos", [&](const QString& p) { return ppePhoto(p); }, QStringLiteral("사진 업로드 실패: ")},
        {"approval seals and signatures", [&](const QString& p) { return approvalSeal(p); },
         QStringLiteral("직인 등록 실패: "), true},
        {"education log, daily check and cost statement seals", [&](const QString& p) { return costSeal(p); },
         QStringLiteral("도장 등록 실패: "), true},
        {"work plan and permit seals", [&](const QString& p) { return workPlanSeal(p); },
         QStringLiteral("직인 등록 실패: "), true},
        {"route base photos and icons",
         [&](const QString& p) {
             // These services return no bytes to compare, so the result hands back the file
             // itself; what counts is whether the call throws. The next two pickers work the same
             // way.
             return thrown([&] {
                 SiteRouteService::uploadImage(site.id, QStringLiteral("base"), QFileInfo(p).fileName(), fileOf(p));
                 return fileOf(p);
             });
         },
         {}},
        {"QR board files",
         [&](const QString& p) {
             return thrown([&] {
                 QrGridService::uploadFile(fileOf(p), QFileInfo(p).fileName());
                 return fileOf(p);
             });
         },
         {}},
        {"work plan section pictures",
         [&](const QString& p) {
             return thrown([&] {
                 WorkPlanService::uploadSectionFile(QStringLiteral("plan-1"), QStringLiteral("equipment"),
                                                    QFileInfo(p).fileName(), fileOf(p));
                 return fileOf(p);
             });
         },
         {}},
    };
    for (const Fixture& f : fixtures) {
        for (const Picker& picker : pickers) {
            SCOPED_TRACE(std::string(f.name) + " / " + picker.name);
            const Outcome outcome = picker.pick(write(f));
            // The 11.7 MB photo gives the 2MB words for a seal picker and an empty refusal for the
            // others. Files without words of their own for seals use the common ones everywhere.
            const QString refusal = picker.seal && !f.sealRefusal.isEmpty() ? f.sealRefusal : f.refusal;
            // The second half catches a file that is fine as a photo but not as a seal: its size
            // is filled in, yet the chosen words differ from the common ones.
            if (f.taken.isEmpty() || refusal != f.refusal) {
                EXPECT_FALSE(outcome.stored.has_value());
                // The whole text is compared, for example "직인 등록 실패: " followed by the service's
                // sentence. Pickers without a screen have an empty prefix.
                EXPECT_EQ(outcome.refusal, picker.failure + refusal);
                continue;
            }
            // Stops the test at the first wrongly refused file and prints the refusal, since the
            // checks below read the stored value.
            ASSERT_TRUE(outcome.stored.has_value()) << outcome.refusal.toStdString();
            if (outcome.stored != QByteArray("stored")) {
                // Compared inside EXPECT_TRUE so that a failure does not print megabytes of
                // picture data.
                EXPECT_TRUE(*outcome.stored == f.bytes) << "kept as picked";
            }
            if (outcome.shown)
                expectShowsAsTaken(*outcome.shown, f.taken, "on screen");
            if (outcome.printed)
                expectShowsAsTaken(*outcome.printed, f.taken, "printed");
        }
    }
    // The pickers' file dialogs are titled in Korean ("이미지 선택", never "Images").
    ASSERT_FALSE(system->dialogTitles.isEmpty());
    for (const QString& title : std::as_const(system->dialogTitles))
        EXPECT_TRUE(title.contains(QStringLiteral("선택"))) << title.toStdString();
}

} // namespace
} // namespace veltaro
