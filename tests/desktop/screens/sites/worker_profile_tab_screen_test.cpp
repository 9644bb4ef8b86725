/*
 * Drives the worker profile tab through its own widgets against an embedded backend, and checks
 * both what the window shows and what rows and files are stored. The fixture signs in a site
 * manager of one sample site and replaces the system services, the printer and the date picker
 * with fakes. A test opens the screen, waits for loading to end, then types, clicks or calls the
 * screen directly. Saves, uploads, clones, deletions and QR rotations end later than the call that
 * starts them, so a signal, a toast or a changed state is awaited before results are read. Answers
 * to dialogs are queued before the action that opens the dialog.
 */
#include "desktop/screens/sites/worker_date_picker.h"
#include "desktop/screens/sites/worker_profile_dialogs.h"
#include "desktop/screens/sites/worker_profile_form.h"
#include "desktop/screens/sites/worker_profile_tab_screen.h"
#include "desktop/screens/sites/worker_set_key_fields.h"
#include "desktop/widgets/kit/qr_view.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "platform/http/http_types.h"
#include "services/accounts/auth_service.h"
#include "services/sites/site_scope.h"
#include "services/sites/site_service.h"
#include "support/stored_rows.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"

#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <atomic>
#include <stdexcept>

namespace veltaro {
namespace {

using test::toastText;

using test::waitUntil;

const QString kTable = QStringLiteral("worker_profiles");

// Skips hidden buttons, so a label that also stands on a closed page or dialog does not match. The
// result is null when nothing fits, so the wanted button has to be on show before a caller clicks
// it.
QPushButton* buttonIn(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// Replaces the whole content, then emits textEdited with the full text in place, so that slots
// listening for a user's edit, such as the number formatting, run on the final value. Selecting
// and deleting first means that an empty text leaves an empty field.
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    field->del();
    field->insert(text);
    emit field->textEdited(field->text());
}

class WorkerProfileScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The token has to be in the row before the QR dialog reads it: the registration URL is
        // later expected to end in t=tok1.
        test::updateRows("sites", "id", siteId, {{"qr_token", "tok1"}});
        backend.signInAsNewUser("mgr@site", QStringLiteral("현장 관리자"), "site_manager", siteId);
        system->downloads = downloads.path();
        // Date picks are answered from nextDate instead of a calendar window. The hook holds a
        // pointer to this fixture, which is why TearDown takes it out again before the fixture is
        // gone.
        setWorkerDatePicker([this](QWidget*, const QDate&) { return nextDate; });
        // The theme and a fixed size matter beyond looks: one test compares rendered pixels at the
        // fields' edges, and the style sheet draws those.
        host.setStyleSheet(AppTheme::desktopTheme().styleSheet);
        host.resize(1240, 860);
        AppTheme::ensureFonts();
    }
    void TearDown() override { setWorkerDatePicker(nullptr); }

    // Puts the screen into host, which owns it from then on, and returns it loaded. Call it once
    // in a test, since the host gets its layout here and a widget takes no second one. The wait is
    // checked with EXPECT because gtest's ASSERT macros need a function that returns void.
    WorkerProfileTabScreen* openScreen()
    {
        auto* screen = new WorkerProfileTabScreen(&host);
        host.setLayout(new QVBoxLayout);
        host.layout()->setContentsMargins(0, 0, 0, 0);
        host.layout()->addWidget(screen);
        host.show();
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }

    // Fills what a save insists on and leaves the date and the document number at the form's
    // defaults. The resident and phone numbers go in as bare digits so that the form's formatting
    // is exercised: 9001011234567 turns into 900101-1234567, and 01012345678 into 010-1234-5678.
    void fillRequired(WorkerProfileForm* form)
    {
        form->setKey()->kindBox()->setCurrentIndex(0); // 채용 시 교육
        type(form->nameField(), QStringLiteral("김철수"));
        type(form->residentField(), QStringLiteral("9001011234567"));
        type(form->companyField(), QStringLiteral("가나건설"));
        type(form->phoneField(), QStringLiteral("01012345678"));
    }

    // Connects before it clicks, so a save that ends at once is still noticed. The result is false
    // when the screen has not announced a save by the time the wait gives up, as after a refused
    // or failed save.
    bool saveAndWait(WorkerProfileTabScreen* screen)
    {
        bool done = false;
        QObject::connect(screen, &WorkerProfileTabScreen::saved, screen, [&] { done = true; });
        screen->form()->saveButton()->click();
        return waitUntil([&] { return done; });
    }

    // Newest first, as the list shows them.
    static QJsonArray storedProfiles()
    {
        QJsonArray newestFirst;
        // The rows come oldest first, so prepending them one by one turns the order round.
        for (const QJsonValue& row : test::orderedRows(kTable, {"created_at"}))
            newestFirst.prepend(row);
        return newestFirst;
    }
    static QJsonObject storedProfile(const QString& id) { return test::storedRow(kTable, id); }
    // Signatures, photos and ID cards land in this one store, so the count tells a finished upload
    // from a refused one.
    int storedFiles() const { return int(backend.objectKeys("worker-docs").size()); }

    // The next write (a row or a file) answers 500; the ones after it go through.
    void refuseNextWrite()
    {
        // The counter is shared with the handler, which outlives this call, and is atomic so that
        // two requests cannot both spend it. The first write reads 1 and is refused; the next
        // reads 0 and passes. Because of the && a GET does not touch the counter, so list reads in
        // between do not use up the refusal.
        auto left = std::make_shared<std::atomic<int>>(1);
        backend.refuseWhen([left](const HttpRequest& r) {
            const bool write = r.method != "GET" && (r.url.path().startsWith("/rest/") || test::isStorageRequest(r));
            return write && left->fetch_sub(1) > 0;
        });
    }

    // Every reading a second later, so that upload keys differ and the list order is fixed.
    test::SampleSites sample{QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    // Members are built in the order written here: sample has to come first, because backend
    // refers into it and siteId adds a site through it. Both are ready when SetUp uses them.
    test::EmbeddedBackend& backend = sample.backend;
    // The slash and the colon in the name are put to use by the QR test, which expects them to be
    // gone from the saved PNG's file name.
    const QString siteId = sample.addSite(QStringLiteral("서울 A/B:현장")).id;
    test::ScopedFakeSystemServices system;
    test::ScopedFakePrintService printer;
    test::TempDir downloads;
    // What the date picker hook answers; empty stands for no date chosen.
    std::optional<QDate> nextDate;
    // Declared last and so destroyed first: the screen inside it goes while the backend and the
    // fakes still exist.
    QWidget host;
};

// Takes one profile through registration, signing, saving, search, cloning and the registration
// QR. The stages build on one another: the clone is made from the saved row, and the QR checks
// start from the token set in SetUp. Moving a stage therefore changes what the later ones find.
TEST_F(WorkerProfileScreenTest, SiteManagerRegistersCopiesAndShowsTheQr)
{
    WorkerProfileTabScreen* screen = openScreen();
    EXPECT_TRUE(screen->filtered().isEmpty());

    screen->newButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->formOpen(); }));
    WorkerProfileForm* form = screen->form();
    EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("새 근로자 등록"));
    // A new form takes its date from the sample clock's start day and its document number from the
    // default 1. The kind has no default, so a user has to choose it before saving.
    EXPECT_EQ(form->setKey()->date(), QDate(2025, 3, 5));
    EXPECT_EQ(form->setKey()->kind(), std::nullopt);
    EXPECT_EQ(form->setKey()->docNo(), 1);
    EXPECT_FALSE(form->residentShown());
    EXPECT_EQ(form->residentField()->echoMode(), QLineEdit::Password);

    fillRequired(form);
    // The blanks around the trade test the trimming: the stored row further down holds the word
    // alone.
    type(form->tradeField(), QStringLiteral(" 형틀 "));
    EXPECT_EQ(form->residentField()->text(), QStringLiteral("900101-1234567"));
    EXPECT_EQ(form->phoneField()->text(), QStringLiteral("010-1234-5678"));
    // Both chips stay selected, and the stored array keeps them in the order they were tapped.
    form->tapChip(QStringLiteral("chronic"), QStringLiteral("당뇨"));
    form->tapChip(QStringLiteral("chronic"), QStringLiteral("고혈압"));
    form->tapYesNo(QStringLiteral("medication"), true);
    type(form->medicationNameField(), QStringLiteral("혈압약"));
    form->privacyBox()->setChecked(true);

    // The worker signs on the pad; the signature is uploaded at once.
    form->sign();
    SignPadDialog* pad = nullptr;
    // The dialog pointer is assigned inside the condition, because the pad may not exist yet at
    // the first look. Waiting for it to be visible as well matters for the mouse events and for
    // buttonIn, which passes over hidden buttons.
    ASSERT_TRUE(waitUntil([&] { return (pad = form->findChild<SignPadDialog*>()) && pad->isVisible(); }));
    test::drag(pad->canvas(), {QPointF(60, 150), QPointF(140, 60), QPointF(220, 150), QPointF(320, 80)});
    buttonIn(pad, QStringLiteral("입력"))->click();
    // The URL is set when the upload has ended, so the stored files may be counted only after this
    // wait.
    ASSERT_TRUE(waitUntil([&] { return form->signatureUrl().has_value(); }));
    EXPECT_TRUE(form->signatureUrl()->contains(QStringLiteral("/worker-docs/sign/")));
    EXPECT_EQ(storedFiles(), 1);
    ASSERT_TRUE(test::settle()); // the thumbnail loads
    test::saveShot(screen, "worker_profile_form.png");
    // The form scrolls, so the lower sections are brought into view for their own pictures.
    QScrollBar* bar = form->findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    test::saveShot(form, "worker_profile_form_health.png");
    bar->setValue(bar->maximum());
    test::saveShot(form, "worker_profile_form_attachments.png");

    ASSERT_TRUE(saveAndWait(screen));
    EXPECT_EQ(toastText(screen), QStringLiteral("저장했습니다."));
    EXPECT_FALSE(screen->formOpen());
    const QJsonArray stored = storedProfiles();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject row = stored.first().toObject();
    EXPECT_EQ(row.value("site_id").toString(), siteId);
    EXPECT_EQ(row.value("edu_category").toString(), "hire");
    EXPECT_EQ(row.value("resident_no").toString(), "900101-1234567");
    // Nobody typed a birth date: it is derived from the resident number. In 900101-1234567 the
    // first six digits give the day and the 1 after the dash puts it in the 1900s. The editing
    // test covers the other century, where 000229-3 gives 2000-02-29.
    EXPECT_EQ(row.value("birth_date").toString(), "1990-01-01");
    EXPECT_EQ(row.value("trade").toString(), "형틀");
    // A field left blank is stored as null, not as an empty string.
    EXPECT_TRUE(row.value("address").isNull());
    EXPECT_EQ(row.value("chronic_diseases").toArray(), (QJsonArray{"당뇨", "고혈압"}));
    EXPECT_EQ(row.value("medication_name").toString(), "혈압약");
    EXPECT_TRUE(row.value("education_log_id").isNull());
    EXPECT_EQ(row.value("signature_url").toString(), *form->signatureUrl());

    // Found in the list by a search in other case and with blanks; the number is masked.
    type(screen->searchField(), QStringLiteral("  김철 "));
    // The filter applies as soon as the text is edited, while the row widget may be built later;
    // hence the plain check here and the wait for the widget below.
    ASSERT_EQ(screen->filtered().size(), 1);
    const QString id = screen->filtered().first().id;
    QWidget* listed = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (listed = screen->row(id)) != nullptr; }));
    // The mask keeps the six birth digits and the first digit after the dash and puts six
    // asterisks in place of the rest. The second check would catch the full number printed next to
    // the masked one.
    EXPECT_TRUE(listed->findChild<QLabel*>("nameLine")->text().contains(QStringLiteral("900101-1******")));
    EXPECT_FALSE(listed->findChild<QLabel*>("nameLine")->text().contains(QStringLiteral("1234567")));
    EXPECT_EQ(listed->findChild<QLabel*>("setKey")->text(), QStringLiteral("2025-03-05  ·  채용 시 교육  ·  문서 1"));
    ASSERT_TRUE(test::settle()); // the list lays out
    EXPECT_TRUE(listed->isVisible());
    // A row can be visible and still be squeezed flat by its layout, so its height is checked too.
    EXPECT_GT(listed->height(), 40);
    test::saveShot(screen, "worker_profile_list.png");

    // Copied into another education set: a waiting copy with the same person.
    test::onNextDialog<WorkerCloneDialog>([](WorkerCloneDialog* dialog) {
        EXPECT_EQ(dialog->companyField()->text(), QStringLiteral("가나건설"));
        dialog->setKey()->kindBox()->setCurrentIndex(5); // 특별교육
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user.
        // It is emitted by hand so that the fields react to the new kind and offer the special
        // work number.
        emit dialog->setKey()->kindBox()->activated(5);
        // Box positions count from 0 and the stored numbers from 1: position 25 is stored as
        // special work number 26, and position 2 in the next box as document number 3.
        dialog->setKey()->specialBox()->setCurrentIndex(25);
        dialog->setKey()->docBox()->setCurrentIndex(2);
        test::saveShot(dialog, "worker_profile_clone.png");
        dialog->cloneButton()->click();
    });
    bool cloned = false;
    QObject::connect(screen, &WorkerProfileTabScreen::cloned, screen, [&] { cloned = true; });
    screen->openClone(screen->filtered().first());
    ASSERT_TRUE(waitUntil([&] { return cloned; }));
    EXPECT_EQ(toastText(screen), QStringLiteral("복제했습니다."));
    ASSERT_EQ(storedProfiles().size(), 2);
    // The list is newest first, so the copy stands ahead of the profile it was made from.
    const QJsonObject copy = storedProfiles().first().toObject();
    EXPECT_EQ(copy.value("edu_category").toString(), "special");
    EXPECT_EQ(copy.value("special_work_no").toInt(), 26);
    EXPECT_EQ(copy.value("doc_no").toInt(), 3);
    EXPECT_EQ(copy.value("resident_no").toString(), "900101-1234567");
    // The copy refers to the same signature file as the original, so the two rows share one stored
    // object.
    EXPECT_EQ(copy.value("signature_url").toString(), row.value("signature_url").toString());
    // The search text typed earlier still filters the list; the copy passes it because it carries
    // the same name.
    EXPECT_EQ(screen->filtered().size(), 2);

    // The registration QR: dialog, print, PNG in Downloads, rotation.
    screen->qrButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->qrDialog() && screen->qrDialog()->isVisible(); }));
    WorkerRegQrDialog* qr = screen->qrDialog();
    EXPECT_TRUE(qr->url().endsWith("?site=" + siteId + "&t=tok1")) << qr->url().toStdString();
    EXPECT_EQ(qr->qrView()->data(), qr->url());
    test::saveShot(qr, "worker_reg_qr.png");
    qr->printButton()->click();
    // The fake printer records the job within the click, so no wait is needed before looking at
    // it.
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_TRUE(printer->jobs.first().pdf.startsWith("%PDF"));
    // Keeps the PDF for a look by eye when VELTARO_SHOTS names a folder. The test's result does
    // not depend on it.
    if (const QString dir = qEnvironmentVariable("VELTARO_SHOTS"); !dir.isEmpty()) {
        QFile pdf(QDir(dir).filePath("worker_reg_qr.pdf"));
        if (pdf.open(QIODevice::WriteOnly))
            pdf.write(printer->jobs.first().pdf);
    }
    const std::optional<QString> saved = qr->savePng();
    ASSERT_TRUE(saved);
    // Characters that cannot stand in a file name are dropped, not replaced: 서울 A/B:현장 becomes 서울
    // AB현장.
    EXPECT_EQ(QFileInfo(*saved).fileName(), QStringLiteral("서울 AB현장 근로자등록QR.png"));
    EXPECT_EQ(QImage(*saved).size(), QSize(720, 720));
    EXPECT_TRUE(toastText(qr).startsWith(QStringLiteral("이미지 저장 완료: ")));

    bool rotated = false;
    QObject::connect(qr, &WorkerRegQrDialog::rotated, qr, [&] { rotated = true; });
    // Rotation asks first, so the confirming answer has to be queued before the click.
    test::onNextDialog<ConfirmDialog>([](ConfirmDialog* d) { d->findChild<QPushButton*>("actionButton")->click(); });
    qr->rotateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return rotated; }));
    // Reads the token back through the service, so the dialog is compared with what is stored and
    // not with its own idea of it. A missing token becomes an empty string, which the length check
    // of 32 catches.
    const QString rotatedToken = SiteService::getQrToken(siteId).value_or(QString());
    EXPECT_EQ(rotatedToken.size(), 32);
    EXPECT_TRUE(qr->url().endsWith(QStringLiteral("&t=") + rotatedToken));
    EXPECT_EQ(qr->qrView()->data(), qr->url());
    EXPECT_EQ(qr->urlLabel()->text(), qr->url());
    // Printing again must render the current URL. A PDF kept from the first print would be byte
    // for byte the same as job 0.
    qr->printButton()->click();
    ASSERT_EQ(printer->jobs.size(), 2);
    EXPECT_NE(printer->jobs.at(1).pdf, printer->jobs.at(0).pdf) << "printing follows the new token";

    // A rotation that no site row took is an error, not a new QR.
    // Answered as the hosted project answers an update its rules filtered out: no row.
    backend.intercept([](const HttpRequest& r) -> std::optional<HttpResponse> {
        // Returning nothing lets a request go on to the embedded backend, so just the update of
        // the site's row gets the made-up answer.
        if (!test::isTableRequest(r, "sites", "PATCH"))
            return std::nullopt;
        return HttpResponse{200, {{"Content-Type", "application/json"}}, "[]"};
    });
    // Called directly, which goes round the button and its confirmation.
    qr->rotate();
    ASSERT_TRUE(waitUntil([&] { return toastText(qr).startsWith(QStringLiteral("재발급 실패: ")); }));
    EXPECT_TRUE(qr->url().endsWith(QStringLiteral("&t=") + rotatedToken)) << "the shown token stays";
}

// Breaks one field at a time in a form that is otherwise complete, and expects the matching
// message and no stored row. The same form then has to survive a failed write and save on the
// second try.
TEST_F(WorkerProfileScreenTest, SaveRefusesMissingFieldsInOrder)
{
    WorkerProfileTabScreen* screen = openScreen();
    screen->openNew();
    ASSERT_TRUE(waitUntil([&] { return screen->formOpen(); }));
    WorkerProfileForm* form = screen->form();
    fillRequired(form);

    // One refusal: spoil breaks a single field, and mend restores it after the check so that the
    // next case starts from a complete form.
    struct Case {
        std::function<void()> spoil;
        std::function<void()> mend;
        QString message;
    };
    // The cases cover a company name made of blanks, which counts as missing, a kind with nothing
    // selected, a resident number of twelve digits where thirteen are needed, and an empty phone.
    // The last mend leaves a different phone number on purpose of the formatting check after the
    // loop.
    const Case cases[] = {
        {[&] { type(form->companyField(), QStringLiteral("  ")); },
         [&] { type(form->companyField(), QStringLiteral("가나건설")); },
         QStringLiteral("이름·업체·교육일자·교육종류·문서번호는 필수입니다.")},
        {[&] { form->setKey()->kindBox()->setCurrentIndex(-1); },
         [&] { form->setKey()->kindBox()->setCurrentIndex(0); },
         QStringLiteral("이름·업체·교육일자·교육종류·문서번호는 필수입니다.")},
        {[&] { type(form->residentField(), QStringLiteral("900101-123456")); },
         [&] { type(form->residentField(), QStringLiteral("9001011234567")); },
         QStringLiteral("주민등록번호 13자리를 입력하세요 (000000-0000000).")},
        {[&] { type(form->phoneField(), QString()); }, [&] { type(form->phoneField(), QStringLiteral("0212345678")); },
         QStringLiteral("연락처를 입력하세요.")},
    };
    for (const Case& c : cases) {
        c.spoil();
        form->saveButton()->click();
        EXPECT_TRUE(waitUntil([&] { return toastText(screen) == c.message; })) << c.message.toStdString();
        EXPECT_FALSE(form->isSaving());
        c.mend();
    }
    EXPECT_TRUE(storedProfiles().isEmpty());
    // Digits are grouped by position, three, then four, then the rest, so the ten digits
    // 0212345678 show as 021-2345-678.
    EXPECT_EQ(form->phoneField()->text(), QStringLiteral("021-2345-678"));

    // One write is refused and no more, so the retry below goes through with nothing entered
    // again.
    refuseNextWrite();
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastText(screen).startsWith(QStringLiteral("저장 실패: ")); }));
    EXPECT_TRUE(screen->formOpen()) << "the form keeps what was entered";
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("김철수"));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    ASSERT_TRUE(saveAndWait(screen)) << "pressing 저장 again retries";
    EXPECT_EQ(storedProfiles().size(), 1);
}

// Opens a profile as older data may hold it, with the kind cb_general, numbers without dashes and
// an empty ID card URL, and checks what the form reads and what a save rewrites or leaves alone.
TEST_F(WorkerProfileScreenTest, EditingKeepsTheEducationLogAndReadsOlderKinds)
{
    // The education log is inserted first because the profile refers to its id.
    const QString log = test::insertRow("education_logs", {{"site_id", siteId}});
    const QString w1 = test::insertRow(kTable, {{"site_id", siteId},
                                                {"submit_date", "2025-02-01"},
                                                {"edu_category", "cb_general"},
                                                {"worker_name", "박영희"},
                                                {"resident_no", "0002293123456"},
                                                {"company_name", "다라"},
                                                {"phone", "01099998888"},
                                                {"education_log_id", log},
                                                {"id_card_url", ""},
                                                {"contract_urls", QJsonArray{"u"}}});
    WorkerProfileTabScreen* screen = openScreen();
    ASSERT_EQ(screen->filtered().size(), 1);
    QWidget* listed = screen->row(w1);
    ASSERT_NE(listed, nullptr);
    // The older kind cb_general is shown under the label of hire, and saving the form later stores
    // hire in its place.
    EXPECT_TRUE(listed->findChild<QLabel*>("setKey")->text().contains(QStringLiteral("채용 시 교육")));
    const QString marks = listed->findChild<QLabel*>("marks")->text();
    EXPECT_TRUE(marks.startsWith(QStringLiteral("신분증 <span style='color:#0C8A66'>○")))
        << "an empty URL counts as present";
    EXPECT_TRUE(marks.contains(QStringLiteral("이수증 <span style='color:#9AA1AE'>×")));

    // The form is checked straight after the click, without a wait: the profile's data is already
    // loaded with the list.
    test::click(listed, QPointF(40, 20));
    ASSERT_TRUE(screen->formOpen());
    WorkerProfileForm* form = screen->form();
    EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("근로자정보 수정"));
    EXPECT_EQ(form->setKey()->kind(), QStringLiteral("hire"));
    // The two numbers are treated differently on loading: the phone stays as stored until someone
    // edits it, while the resident number gets its dash at once.
    EXPECT_EQ(form->phoneField()->text(), QStringLiteral("01099998888")) << "unchanged unless edited";
    EXPECT_EQ(form->residentField()->text(), QStringLiteral("000229-3123456"));
    EXPECT_EQ(form->contractUrls(), QStringList{"u"});

    // The administrator has since selected another site.
    sample.signInAdmin();
    SiteScope::set(sample.addSite(QStringLiteral("다른 현장")).id);
    type(form->addressField(), QStringLiteral("서울시"));
    ASSERT_TRUE(saveAndWait(screen));
    const QJsonObject row = storedProfile(w1);
    EXPECT_EQ(row.value("education_log_id").toString(), log) << "an edit keeps the assignment";
    EXPECT_EQ(row.value("site_id").toString(), siteId) << "an edit keeps the profile's site";
    EXPECT_EQ(row.value("edu_category").toString(), "hire");
    EXPECT_EQ(row.value("birth_date").toString(), "2000-02-29");
    EXPECT_EQ(row.value("address").toString(), "서울시");
    EXPECT_TRUE(row.value("contract_written").toBool()) << "an attached contract counts as written";
}

// Tries the same deletion three times: cancelled, refused by the backend, and accepted. The list
// may shrink and the open form may close only on the third.
TEST_F(WorkerProfileScreenTest, DeletingTheOpenProfileClosesTheForm)
{
    const QString w1 = test::insertRow(kTable, {{"site_id", siteId}, {"worker_name", "이"}});
    test::insertRow(kTable, {{"site_id", siteId}});
    WorkerProfileTabScreen* screen = openScreen();
    ASSERT_EQ(screen->filtered().size(), 2);
    // w1 was inserted first and the list is newest first, so it is the last entry.
    screen->openEdit(screen->profiles().last());
    ASSERT_TRUE(screen->formOpen());

    test::onNextDialog<ConfirmDialog>([](ConfirmDialog* d) {
        EXPECT_TRUE(d->findChild<QLabel*>() != nullptr);
        d->findChild<QPushButton*>("cancelButton")->click();
    });
    screen->deleteProfile(screen->profiles().last());
    EXPECT_EQ(screen->profiles().size(), 2);

    // The deletion marks the row through a write, so it uses up the single refusal and the attempt
    // after it goes through.
    refuseNextWrite();
    test::onNextDialog<ConfirmDialog>([](ConfirmDialog* d) { d->findChild<QPushButton*>("actionButton")->click(); });
    screen->deleteProfile(screen->profiles().last());
    ASSERT_TRUE(waitUntil([&] { return toastText(screen).startsWith(QStringLiteral("삭제 실패: ")); }));
    EXPECT_EQ(screen->profiles().size(), 2);

    bool deleted = false;
    QObject::connect(screen, &WorkerProfileTabScreen::deleted, screen, [&] { deleted = true; });
    test::onNextDialog<ConfirmDialog>([](ConfirmDialog* d) { d->findChild<QPushButton*>("actionButton")->click(); });
    screen->deleteProfile(screen->profiles().last());
    ASSERT_TRUE(waitUntil([&] { return deleted; }));
    EXPECT_EQ(screen->profiles().size(), 1);
    EXPECT_FALSE(screen->formOpen());
    // The deletion is soft: the row is marked with a time and not removed.
    EXPECT_FALSE(storedProfile(w1).value("deleted_at").isNull());
}

// Picks four files of which the second is refused by the backend and the third is no image. The
// first and the last must still arrive, so one failure may not end the run.
TEST_F(WorkerProfileScreenTest, GridUploadsGoOnAfterAFailure)
{
    WorkerProfileTabScreen* screen = openScreen();
    screen->openNew();
    ASSERT_TRUE(waitUntil([&] { return screen->formOpen(); }));
    const QString bad = test::writeImageFile(downloads.path(), "bad.png", Qt::blue);
    const QString notes = QDir(downloads.path()).filePath("notes.png"); // a text file with an image's name
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::ReadOnly));
    // The refusal recognises bad.png by its bytes, so it hits that upload wherever it comes in the
    // sequence. The other pictures have other colours and so other bytes.
    backend.refuseWhen([refused = badFile.readAll()](const HttpRequest& r) { return r.body == refused; });
    system->filesToOpen = {test::writeImageFile(downloads.path(), "one.png", Qt::red), bad, notes,
                           test::writeImageFile(downloads.path(), "three.png", Qt::green)};
    screen->form()->pickPhotos();
    ASSERT_TRUE(waitUntil([&] { return screen->form()->photoUrls().size() == 2; }));
    EXPECT_TRUE(screen->form()->photoUrls().at(0).endsWith(".png"));
    EXPECT_EQ(toastText(screen->form()), QStringLiteral("사진 업로드 실패: 이미지 파일이 아닙니다: notes.png"))
        << "the picked text file is refused before any upload";

    screen->form()->pickIdCard(); // several picked: only the first is used
    ASSERT_TRUE(waitUntil([&] { return screen->form()->idCardUrl().has_value(); }));
    // Two photos and the ID card make three; neither the refused picture nor the text file left
    // anything behind.
    EXPECT_EQ(storedFiles(), 3);
    screen->form()->removePhoto(screen->form()->photoUrls().first());
    EXPECT_EQ(screen->form()->photoUrls().size(), 1);
}

// The screen opens for a manager who has a site, and then the user changes. Opening the QR has to
// go by the user signed in at that moment, and without a site it shows a toast and builds no
// dialog.
TEST_F(WorkerProfileScreenTest, QrWithoutSiteOrTokenOnlyTellsSo)
{
    WorkerProfileTabScreen* screen = openScreen();
    backend.signInAsNewUser("nosite@site", QStringLiteral("무소속"), "site_manager"); // a site manager without a site
    screen->openRegQr();
    ASSERT_TRUE(waitUntil([&] { return toastText(screen) == QStringLiteral("현장이 없습니다"); }));
    EXPECT_EQ(screen->qrDialog(), nullptr);
}

TEST(WorkerSetKeyFieldsTest, SpecialNumberOnlyForTheSpecialKind)
{
    WorkerSetKeyFields fields;
    fields.setValues(QDate(2025, 1, 1), QStringLiteral("special"), 26, 9);
    EXPECT_TRUE(fields.isSpecial());
    // isHidden is asked and not isVisible, because fields is not shown in this test and a child of
    // an unshown widget does not count as visible.
    EXPECT_FALSE(fields.specialBox()->isHidden());
    EXPECT_EQ(fields.specialWorkNo(), 26);
    EXPECT_EQ(fields.docNo(), 1) << "a number outside 1 to 5 falls back to 1";
    fields.kindBox()->setCurrentIndex(0);
    // Changing the index alone would not send activated, so it is emitted as for a user's choice;
    // the special number box is expected to hide in answer.
    emit fields.kindBox()->activated(0);
    EXPECT_TRUE(fields.specialBox()->isHidden());
    fields.kindBox()->setCurrentIndex(5);
    emit fields.kindBox()->activated(5);
    EXPECT_EQ(fields.specialWorkNo(), std::nullopt) << "a return to 특별교육 starts with 호수 선택";
    // A kind the box does not know selects nothing, so the placeholder text shows instead of a
    // wrong kind.
    fields.setValues(std::nullopt, QStringLiteral("nonsense"), std::nullopt, 2);
    EXPECT_EQ(fields.kind(), std::nullopt);
    EXPECT_EQ(fields.kindBox()->placeholderText(), QStringLiteral("교육종류 선택"));
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// The form is white, as a field's fill nearly is: every text field needs its outline.
TEST_F(WorkerProfileScreenTest, FormFieldsShowTheirEdgeOnTheWhiteForm)
{
    WorkerProfileTabScreen* screen = openScreen();
    screen->openNew();
    ASSERT_TRUE(waitUntil([&] { return screen->formOpen(); }));
    WorkerProfileForm* form = screen->form();
    for (QLineEdit* field : {form->nameField(), form->residentField(), form->phoneField(), form->tradeField()}) {
        // Compares two pixels of the rendered form: the field's left edge at half its height, away
        // from the corners, and the point 3 pixels further left on the form itself. Equal colours
        // would mean that the field has no visible outline there.
        const QImage shot = form->grab().toImage();
        const QPoint at = field->mapTo(form, QPoint(0, field->height() / 2));
        EXPECT_NE(shot.pixelColor(at), shot.pixelColor(at - QPoint(3, 0)))
            << "no edge at " << field->objectName().toStdString();
    }
    test::saveShot(form, "worker_profile_form_fields.png");
}

} // namespace
} // namespace veltaro
