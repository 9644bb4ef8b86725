/*
 * Drives the site list, the site form, the approval dialog and the manager's approval page against
 * an embedded test backend, and checks both what the widgets show and what ends up stored. A
 * typical test stores its sites, signs in another user if the role matters, builds the screen,
 * waits until its loading ends, acts through the screen's own methods and then compares texts,
 * toasts or rows. Questions that would block on a person (confirming, choosing a date or file,
 * unsaved input) are answered by injected callbacks or fakes. The date picker hook is static and
 * so shared between tests, which is why the fixture resets it.
 */
#include "desktop/screens/sites/manager_approval_settings_screen.h"
#include "desktop/screens/sites/site_list_screen.h"
#include "desktop/screens/sites/site_write_screen.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/sites/site_approval_settings_dialog.h"
#include "models/sites/site.h"
#include "services/kit/row_writes.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_scope.h"
#include "services/sites/site_service.h"
#include "support/fake_system_services.h"
#include "support/keys.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/unsaved_answers.h"
#include "support/wait.h"
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace veltaro;

namespace {

using test::toastText;
// Passes the given values on to the sample helper, leaving address and dates empty by default.
// Call order matters to the callers: the list tests expect the site added last to come first.
Site addSite(const QString& name, std::optional<QString> address = std::nullopt,
             std::optional<QDate> start = std::nullopt, std::optional<QDate> end = std::nullopt, bool active = true)
{
    SiteSaveArgs args;
    args.name = name;
    args.address = address;
    args.constructionStart = start;
    args.constructionEnd = end;
    args.isActive = std::optional<bool>(active);
    return test::SampleSites::addSite(args);
}

// Shown, and its whole rectangle inside `root`.
bool wholeIn(QWidget* widget, QWidget* root)
{
    // The position is mapped into root's coordinates first, because a widget's own geometry is
    // relative to its direct parent. The visible region is tested as well, since a widget can
    // count as visible and lie inside root's rectangle while an ancestor in between clips all of
    // it away.
    const QRect at(widget->mapTo(root, QPoint(0, 0)), widget->size());
    return widget->isVisibleTo(root) && root->rect().contains(at) && !widget->visibleRegion().isEmpty();
}

// Searches the whole tree below root, hidden widgets included, and returns the texts in object
// tree order, not by screen position. A match that is neither label nor button adds an empty
// string, so the size of the result still counts all matches.
QStringList texts(QWidget* root, const QString& objectName)
{
    QStringList found;
    for (QWidget* w : root->findChildren<QWidget*>(objectName)) {
        if (auto* label = qobject_cast<QLabel*>(w))
            found << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            found << button->text();
        else
            found << QString();
    }
    return found;
}

class SiteScreensTest : public ::testing::Test {
protected:
    // The picker hook is static and outlives the test, while some lambdas installed here capture
    // locals by reference. Without the reset a later test could call into a dead stack frame.
    void TearDown() override { SiteWriteScreen::setDatePicker({}); }

    // Style and size are set before showing, so that the first layout already uses the real fonts
    // and a fixed 1100 x 760 area. The checks on clipping and card positions depend on both.
    template <typename Screen>
    void show(Screen& screen)
    {
        screen.setStyleSheet(AppTheme::desktopTheme().styleSheet);
        screen.resize(1100, 760);
        screen.show();
    }

    // Sites saved one after the other list in a fixed order.
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    // Only a shortcut into sample, so it has to stay declared after it: members are initialised in
    // declaration order.
    test::EmbeddedBackend& backend = sample.backend;
};

// Writes a small picture of one flat colour, so that scaling it into a box leaves the centre pixel
// at exactly this colour; the screenshot test compares that pixel. The file lives in the caller's
// directory, which must outlast its use, and a second call with the same directory overwrites it.
QString pngFile(test::TempDir& dir)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(QColor(0xC2, 0x40, 0x2F));
    const QString path = dir.file("seal.png");
    image.save(path, "PNG");
    return path;
}
} // namespace

TEST_F(SiteScreensTest, SiteListShowsLiveSitesWithTheirSecondLine)
{
    addSite(QStringLiteral("가 현장"));
    addSite(QStringLiteral("나 현장"), QStringLiteral("서울 중구"), QDate(2026, 3, 1), std::nullopt, false);
    const Site gone = addSite(QStringLiteral("삭제된 현장"));
    // Deletion here is a soft one, so this site tests that the list leaves it out: two cards, a
    // count of 2 and no third name.
    SiteService::softDelete(gone.id);

    SiteListScreen screen;
    show(screen);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isLoading(); }));
    ASSERT_TRUE(test::waitUntilLaidOut(&screen)); // the names are fitted to their cards
    // The later site comes first, so the expected second lines below follow the same order. With
    // an address and a start but no end, the line joins the address and the bare start date; with
    // neither address nor dates it falls back to the placeholder.
    EXPECT_EQ(texts(&screen, "siteName"), (QStringList{QStringLiteral("나 현장"), QStringLiteral("가 현장")}));
    EXPECT_EQ(texts(&screen, "siteSecondLine"),
              (QStringList{QStringLiteral("서울 중구   ·   2026.03.01"), QStringLiteral("공사기간 미입력")}));
    EXPECT_EQ(texts(&screen, "inactiveTag").size(), 1);
    EXPECT_EQ(texts(&screen, "siteCount"), QStringList{QStringLiteral("현장 2")});
    EXPECT_EQ(texts(&screen, "deleteSite").size(), 2) << "the administrator may delete";
    EXPECT_EQ(texts(&screen, "approvalButton").size(), 2);

    // An in-memory copy is enough for the case with both dates, because periodText is static and
    // takes the site as its argument. Nothing is saved here.
    Site full = gone;
    full.constructionStart = QDate(2026, 1, 2);
    full.constructionEnd = QDate(2026, 12, 31);
    EXPECT_EQ(SiteListScreen::periodText(full), QStringLiteral("2026.01.02 ~ 2026.12.31"));
}

TEST_F(SiteScreensTest, ASiteManagerGetsNoDeletionAndOnlyTheirOwnApprovalSettings)
{
    const Site own = addSite(QStringLiteral("우리 현장"));
    addSite(QStringLiteral("다른 현장"));
    // The last argument ties the manager to the site. Signing in comes before the screen is built,
    // so that its first load already runs under the manager's role.
    backend.createUser("m@site", "현장관리자", "site_manager", own.id);
    backend.signIn("m@site");

    SiteListScreen screen;
    show(screen);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isLoading(); }));
    ASSERT_TRUE(test::waitUntilLaidOut(&screen)); // the names are fitted to their cards
    EXPECT_TRUE(texts(&screen, "deleteSite").isEmpty());
    ASSERT_EQ(texts(&screen, "approvalButton").size(), 1);
    // The offered button belongs to the manager's own site.
    QWidget* button = screen.findChild<QWidget*>("approvalButton");
    EXPECT_EQ(button->parentWidget()->findChild<QLabel*>("siteName")->text(), QStringLiteral("우리 현장"));

    bool asked = false;
    // The lambda records the question and also answers yes. If deleteSite failed to stop at the
    // role, both checks below would notice: the question would have been asked, and one of the two
    // sites could be gone.
    screen.setConfirm([&](QWidget*, const QString&, const QString&) { return asked = true; });
    screen.deleteSite(screen.sites().first());
    EXPECT_FALSE(asked);
    EXPECT_EQ(SiteService::getAllUnfiltered().size(), 2);

    // The service refuses another site's approval settings as well.
    SiteApprovalSettings other{screen.sites().first().id == own.id ? screen.sites().last().id
                                                                   : screen.sites().first().id};
    EXPECT_THROW(SiteApprovalSettingsService::save(other), std::runtime_error);
    EXPECT_NO_THROW(SiteApprovalSettingsService::save(SiteApprovalSettings{own.id}));
}

TEST_F(SiteScreensTest, DeletingASiteAsksAndTheListFollowsTheRevision)
{
    const Site site = addSite(QStringLiteral("지울 현장"));
    SiteListScreen screen;
    show(screen);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isLoading(); }));
    QString message;
    // The confirm callback captures this by reference, so one callback answers no to the first
    // deletion and yes to the second.
    bool answer = false;
    screen.setConfirm([&](QWidget*, const QString& title, const QString& text) {
        message = title + "|" + text;
        return answer;
    });
    screen.deleteSite(site);
    EXPECT_EQ(message, QStringLiteral("삭제할까요?|지울 현장 현장을 삭제합니다."));
    // Pending work is given time to finish before the count is read. Checked at once, the site
    // would still be listed even if the refused deletion had been started.
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(screen.sites().size(), 1) << "answered no";

    answer = true;
    screen.deleteSite(site);
    // The reload that the revision starts may answer before the delete itself does.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !screen.isLoading() && screen.sites().isEmpty() && !toastText(&screen).isEmpty(); }));
    EXPECT_EQ(toastText(&screen), QStringLiteral("삭제되었습니다"));

    // A site that is gone meanwhile: the failure is shown and reported to the error log.
    Site missing = site;
    // The copy keeps a valid name but carries an id that no stored site has, so the delete reaches
    // the service and changes no row.
    missing.id = QStringLiteral("00000000-0000-4000-8000-000000000000");
    screen.deleteSite(missing);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(&screen).startsWith(QStringLiteral("삭제 실패: ")); }));
    EXPECT_TRUE(toastText(&screen).contains(siteNoRowChangedMessage));
    // The report to the error log is waited for separately, since the toast can be on screen
    // before the log row has been written.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !test::rowsWhere("error_logs", "context", QStringLiteral("현장 삭제")).isEmpty(); }));
}

TEST_F(SiteScreensTest, ANewSiteFormStartsEmptyAndComputesThePeriod)
{
    SiteWriteScreen form(std::nullopt);
    show(form);
    EXPECT_EQ(form.titleText(), QStringLiteral("새 현장 등록"));
    EXPECT_EQ(form.hoursInput()->text(), QStringLiteral("8"));
    EXPECT_TRUE(form.activeSwitch()->isChecked());
    EXPECT_EQ(form.startButton()->text(), QStringLiteral("선택"));
    EXPECT_EQ(form.periodLabel()->text(), QStringLiteral("시작일·종료일을 입력하면 자동 계산"));

    // The period counts both end days: 1 to 31 March is 30 days apart plus 1, giving 31, and equal
    // dates give 0 + 1 = 1. An end before the start gives no period, and the label returns to its
    // prompt.
    const struct {
        QDate start, end;
        QString text;
    } cases[] = {
        {QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("총 31일 (시작~종료 당일 포함)")},
        {QDate(2026, 3, 1), QDate(2026, 3, 1), QStringLiteral("총 1일 (시작~종료 당일 포함)")},
        {QDate(2026, 3, 2), QDate(2026, 3, 1), QStringLiteral("시작일·종료일을 입력하면 자동 계산")},
    };
    for (const auto& c : cases) {
        // A new picker is installed before each pick, since the hook has no notion of which date
        // is being asked for. The label is read directly afterwards, so picking has to update it
        // without returning to the event loop.
        SiteWriteScreen::setDatePicker([&](QWidget*, const QDate&) { return std::optional<QDate>(c.start); });
        form.pickStart();
        SiteWriteScreen::setDatePicker([&](QWidget*, const QDate&) { return std::optional<QDate>(c.end); });
        form.pickEnd();
        EXPECT_EQ(form.periodLabel()->text(), c.text);
    }
    // An empty optional stands for a cancelled picker. The start date expected below, 2 March, is
    // the one left over from the last case of the loop.
    SiteWriteScreen::setDatePicker([](QWidget*, const QDate&) { return std::nullopt; });
    form.pickStart();
    EXPECT_EQ(form.startButton()->text(), QStringLiteral("2026-03-02")) << "a cancelled picker changes nothing";

    // A name of blanks counts as missing. The toast is read without any wait, so this refusal has
    // to happen inside save itself.
    form.nameInput()->setText(QStringLiteral("   "));
    form.save();
    EXPECT_EQ(toastText(&form), QStringLiteral("현장명을 입력하세요"));

    // The surrounding blanks must be trimmed from the name, and an address of blanks alone must be
    // stored as no address, not as an empty string.
    form.nameInput()->setText(QStringLiteral("  새 현장  "));
    form.hoursInput()->setText(QStringLiteral("7.5"));
    form.addressInput()->setText(QStringLiteral("   "));
    form.save();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(&form) == QStringLiteral("등록되었습니다"); }));
    const Site stored = SiteService::getAllUnfiltered().first();
    EXPECT_EQ(stored.name, QStringLiteral("새 현장"));
    EXPECT_EQ(stored.dailyWorkHours, 7.5);
    EXPECT_FALSE(stored.address.has_value());
    EXPECT_EQ(stored.constructionStart, QDate(2026, 3, 2)) << "an end before the start is stored all the same";
    EXPECT_EQ(stored.constructionEnd, QDate(2026, 3, 1));
}

TEST_F(SiteScreensTest, EditingASiteWritesOnlyWhatChanged)
{
    SiteSaveArgs args;
    args.name = "기존 현장";
    args.address = std::optional<QString>("부산");
    args.dailyWorkHours = std::optional<double>(9);
    args.constructionStart = std::optional<QDate>(QDate(2026, 1, 5));
    const Site site = SiteService::save(args);

    SiteWriteScreen form(site.id);
    show(form);
    ASSERT_TRUE(test::waitUntil([&] { return !form.isLoading(); }));
    EXPECT_EQ(form.titleText(), QStringLiteral("현장 수정"));
    EXPECT_EQ(form.hoursInput()->text(), QStringLiteral("9"));
    EXPECT_EQ(form.startButton()->text(), QStringLiteral("2026-01-05"));

    // Only the address is touched, so only the address may appear in the arguments. An argument
    // left unset means that the stored value is kept, which is what the checks on the other four
    // fields protect.
    form.addressInput()->setText(QStringLiteral("부산 해운대구"));
    const SiteSaveArgs sent = form.saveArgs();
    EXPECT_TRUE(sent.address.has_value());
    EXPECT_FALSE(sent.dailyWorkHours.has_value());
    EXPECT_FALSE(sent.isActive.has_value());
    EXPECT_FALSE(sent.constructionStart.has_value());
    EXPECT_FALSE(sent.constructionEnd.has_value());

    // Someone else changes the hours meanwhile: the form's save keeps that change.
    test::updateRows("sites", "id", site.id, QJsonObject{{"daily_work_hours", 10}});
    form.save();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(&form) == QStringLiteral("수정되었습니다"); }));
    const Site stored = *SiteService::getById(site.id);
    EXPECT_EQ(stored.address, QStringLiteral("부산 해운대구"));
    EXPECT_EQ(stored.dailyWorkHours, 10);
    EXPECT_EQ(stored.constructionStart, QDate(2026, 1, 5));

    // Clearing a value is a change as well.
    SiteWriteScreen again(site.id);
    ASSERT_TRUE(test::waitUntil([&] { return !again.isLoading(); }));
    again.hoursInput()->setText(QString());
    again.save();
    ASSERT_TRUE(test::waitUntil([&] { return !again.isSaving() && !SiteService::getById(site.id)->dailyWorkHours; }));
}

// "현장 관리" → 현장 추가 under a name another live site has (blanks around it or not): refused
// in Korean, the cursor back in the name, and no second site.
TEST_F(SiteScreensTest, ASecondSiteOfOneNameIsRefusedAtTheName)
{
    addSite(QStringLiteral("한빛 신축공사"));
    SiteWriteScreen form(std::nullopt);
    show(form);
    // The blanks make the typed text differ from the stored name, so the refusal depends on
    // comparing the trimmed name. The field itself must keep the text as typed.
    form.nameInput()->setText(QStringLiteral(" 한빛 신축공사 "));
    form.save();
    ASSERT_TRUE(test::waitUntil([&] { return !form.isSaving() && !toastText(&form).isEmpty(); }));
    EXPECT_EQ(toastText(&form), QStringLiteral("저장 실패: 같은 이름의 현장이 이미 있습니다: 한빛 신축공사"));
    // focusWidget gives the child that last received setFocus within the form, so this holds even
    // when the window is not the active one.
    EXPECT_EQ(form.focusWidget(), form.nameInput());
    EXPECT_EQ(test::rowsWhere("sites", "name", QStringLiteral("한빛 신축공사")).size(), 1);
    EXPECT_EQ(form.nameInput()->text(), QStringLiteral(" 한빛 신축공사 ")) << "what was typed stays";
}

TEST_F(SiteScreensTest, AnEditFormForAMissingSiteOpensEmpty)
{
    // Passing an id puts the form in edit mode, whether or not a site has it. Loading must still
    // come to an end, leaving the edit title, an empty name and the default of 8 hours.
    SiteWriteScreen form(QStringLiteral("00000000-0000-4000-8000-000000000000"));
    ASSERT_TRUE(test::waitUntil([&] { return !form.isLoading(); }));
    EXPECT_EQ(form.titleText(), QStringLiteral("현장 수정"));
    EXPECT_TRUE(form.nameInput()->text().isEmpty());
    EXPECT_EQ(form.hoursInput()->text(), QStringLiteral("8"));
}

TEST_F(SiteScreensTest, ApprovalDialogRefusesNonImagesAndSavesPickedImagesUnchanged)
{
    const Site site = addSite(QStringLiteral("결재 현장"));
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    SiteApprovalSettingsDialog dialog(nullptr, site.id, site.name);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }));
    using Role = SiteApprovalSettingsDialog::Role;
    using Image = SiteApprovalSettingsDialog::Image;

    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file and not from its extension. Closing it flushes the bytes before the dialog opens
    // it.
    QFile text(dir.file("memo.png"));
    text.open(QIODevice::WriteOnly);
    text.write("not a picture");
    text.close();
    system->filesToOpen = {text.fileName()};
    dialog.pickImage(Role::safety, Image::seal);
    EXPECT_TRUE(toastText(&dialog).startsWith(QStringLiteral("직인 등록 실패: 이미지 파일이 아닙니다")))
        << toastText(&dialog).toStdString();
    EXPECT_FALSE(dialog.image(Role::safety, Image::seal).has_value());

    const QString png = pngFile(dir);
    system->filesToOpen = {png};
    dialog.pickImage(Role::safety, Image::seal);
    // Picked and then cleared again before saving, so the manager's signature must be stored as
    // absent.
    dialog.pickImage(Role::manager, Image::sign);
    dialog.clearImage(Role::manager, Image::sign);
    QFile pngData(png);
    pngData.open(QIODevice::ReadOnly);
    // The expected value is the Base64 of the file's own bytes. A dialog that decoded the image
    // and encoded it again could show the same picture and still fail this comparison.
    const QString expected = QString::fromLatin1(pngData.readAll().toBase64());
    EXPECT_EQ(dialog.image(Role::safety, Image::seal), expected);

    dialog.nameInput(Role::safety)->setText(QStringLiteral("  김안전 "));
    dialog.nameInput(Role::manager)->setText(QStringLiteral("   "));
    dialog.save();
    // The dialog is accepted once its save has gone through, so the stored settings can be read
    // straight after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return dialog.result() == QDialog::Accepted; }));
    const SiteApprovalSettings stored = *SiteApprovalSettingsService::get(site.id);
    EXPECT_EQ(stored.safetyName, QStringLiteral("김안전"));
    EXPECT_EQ(stored.managerName, QString());
    EXPECT_EQ(stored.safetySeal, expected);
    EXPECT_FALSE(stored.managerSign.has_value());

    // A second dialog reads everything back from storage. It is never shown, so its loading has to
    // start without being displayed.
    SiteApprovalSettingsDialog reopened(nullptr, site.id, site.name);
    ASSERT_TRUE(test::waitUntil([&] { return !reopened.isLoading(); }));
    EXPECT_EQ(reopened.nameInput(Role::safety)->text(), QStringLiteral("김안전"));
    EXPECT_EQ(reopened.image(Role::safety, Image::seal), expected);
}

TEST_F(SiteScreensTest, ManagerPageOpensTheDialogOnceForTheirOwnSite)
{
    const Site own = addSite(QStringLiteral("우리 현장"));
    backend.createUser("m@site", "현장관리자", "site_manager", own.id);
    backend.signIn("m@site");
    QStringList opened;
    // The callback stands in for the real dialog and records each opening as id and name joined by
    // a bar.
    ManagerApprovalSettingsScreen page(
        nullptr, [&](QWidget*, const QString& id, const QString& name) { opened << id + "|" + name; });
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    // Waiting on after the first opening gives an unwanted second one the time to appear; the
    // exact comparison below would then fail.
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(opened, QStringList{own.id + QStringLiteral("|우리 현장")});
    // Calling open by hand works again after the automatic opening, so the count goes from 1 to 2.
    page.open();
    EXPECT_EQ(opened.size(), 2);

    // This manager is created without a site. There is no opening to wait for, so the test waits
    // for loading to end and then lets pending work finish before checking that nothing was
    // opened.
    backend.createUser("w@nosite", "무소속", "site_manager");
    backend.signIn("w@nosite");
    QStringList none;
    ManagerApprovalSettingsScreen noSite(nullptr, [&](QWidget*, const QString& id, const QString&) { none << id; });
    ASSERT_TRUE(test::waitUntil([&] { return !noSite.isLoading(); }));
    ASSERT_TRUE(test::settle());
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(SiteScreensTest, ScreenshotsOfTheSiteListFormAndApprovalDialog)
{
    addSite(QStringLiteral("판교 물류센터 신축공사"), QStringLiteral("경기도 성남시 분당구 판교로 100"),
            QDate(2026, 1, 5), QDate(2027, 6, 30));
    addSite(QStringLiteral("세종 공동주택 A-3블록"), std::nullopt, QDate(2025, 9, 1), std::nullopt, false);
    const Site site = addSite(QStringLiteral("부산 항만 배후단지 조성공사"));

    SiteListScreen list;
    show(list);
    ASSERT_TRUE(test::waitUntil([&] { return !list.isLoading(); }));
    ASSERT_TRUE(test::waitUntilLaidOut(&list)); // the cards placed, their names fitted
    // Newest first, one card under the other, each whole inside the page and its name unclipped.
    const QList<QWidget*> cards = list.findChildren<QWidget*>(QStringLiteral("siteCard"));
    ASSERT_EQ(cards.size(), 3);
    QStringList names;
    for (int i = 0; i < cards.size(); ++i) {
        EXPECT_TRUE(wholeIn(cards[i], &list)) << i;
        if (i > 0) {
            // The bottom edge of the card above, mapped into the list, may touch the top edge of
            // the next card but not pass it. This also requires the cards to be found in the order
            // in which they are placed.
            EXPECT_LE(cards[i - 1]->mapTo(&list, QPoint(0, cards[i - 1]->height())).y(),
                      cards[i]->mapTo(&list, QPoint(0, 0)).y());
        }
        auto* name = cards[i]->findChild<QLabel*>(QStringLiteral("siteName"));
        names << name->text();
        // The text must fit the space inside the label's margins. Together with the comparison of
        // full names below, this rules out both clipped and shortened names.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width())
            << name->text().toStdString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("부산 항만 배후단지 조성공사"),
                                  QStringLiteral("세종 공동주택 A-3블록"), QStringLiteral("판교 물류센터 신축공사")}));
    EXPECT_EQ(texts(&list, "siteSecondLine"),
              (QStringList{QStringLiteral("공사기간 미입력"), QStringLiteral("2025.09.01"),
                           QStringLiteral("경기도 성남시 분당구 판교로 100   ·   2026.01.05 ~ 2027.06.30")}));
    // Index 1 is the middle card, which holds the site saved as inactive.
    ASSERT_NE(cards[1]->findChild<QLabel*>(QStringLiteral("inactiveTag")), nullptr) << "the stopped site is marked";
    EXPECT_TRUE(cards[1]->findChild<QLabel*>(QStringLiteral("inactiveTag"))->isVisibleTo(&list));
    test::saveShot(&list, QStringLiteral("site_list.png"));

    SiteWriteScreen form(site.id);
    show(form);
    ASSERT_TRUE(test::waitUntil([&] { return !form.isLoading(); }));
    // The site was stored without dates, so both are picked here to fill the form for its picture.
    SiteWriteScreen::setDatePicker([](QWidget*, const QDate&) { return std::optional<QDate>(QDate(2026, 3, 1)); });
    form.pickStart();
    SiteWriteScreen::setDatePicker([](QWidget*, const QDate&) { return std::optional<QDate>(QDate(2026, 3, 31)); });
    form.pickEnd();
    EXPECT_EQ(form.nameInput()->text(), site.name);
    EXPECT_EQ(form.startButton()->text(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(form.endButton()->text(), QStringLiteral("2026-03-31"));
    EXPECT_EQ(form.periodLabel()->text(), QStringLiteral("총 31일 (시작~종료 당일 포함)"));
    for (QWidget* part : std::initializer_list<QWidget*>{form.nameInput(), form.addressInput(), form.hoursInput(),
                                                         form.startButton(), form.endButton(), form.periodLabel()})
        EXPECT_TRUE(wholeIn(part, &form)) << part->metaObject()->className();
    test::saveShot(&form, QStringLiteral("site_form.png"));

    test::ScopedFakeSystemServices system;
    test::TempDir files;
    system->filesToOpen = {pngFile(files)};
    SiteApprovalSettingsDialog dialog(nullptr, site.id, site.name);
    dialog.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }));
    dialog.nameInput(SiteApprovalSettingsDialog::Role::safety)->setText(QStringLiteral("김안전"));
    dialog.pickImage(SiteApprovalSettingsDialog::Role::safety, SiteApprovalSettingsDialog::Image::seal);
    EXPECT_EQ(texts(&dialog, "approvalSiteName"), QStringList{QStringLiteral("· ") + site.name});
    QWidget* seal = dialog.imageBox(SiteApprovalSettingsDialog::Role::safety, SiteApprovalSettingsDialog::Image::seal);
    // Stops the test here if the box is not wholly inside the dialog, since the pixel read below
    // would then fall outside the grabbed image or on another widget.
    ASSERT_TRUE(wholeIn(seal, &dialog));
    // The picked seal is drawn in its box, the empty signature box beside it is not.
    const QImage shown = dialog.grab().toImage();
    EXPECT_EQ(shown.pixelColor(seal->mapTo(&dialog, seal->rect().center())), QColor(0xC2, 0x40, 0x2F));
    QWidget* signature =
        dialog.imageBox(SiteApprovalSettingsDialog::Role::safety, SiteApprovalSettingsDialog::Image::sign);
    EXPECT_NE(shown.pixelColor(signature->mapTo(&dialog, signature->rect().center())), QColor(0xC2, 0x40, 0x2F));
    test::saveShot(&dialog, QStringLiteral("approval_dialog.png"));
}

// Leaving the site form (the sidebar, signing out, closing the window, its back arrow) with a
// typed name asks first: 취소 keeps the form, 저장 stores the site and then goes on, 저장 안 함
// goes on and stores nothing.
TEST_F(SiteScreensTest, LeavingTheSiteFormWithATypedNameAsksFirst)
{
    test::ScopedUnsavedAnswers answers(UnsavedChoice::cancel);
    // Counts how often leaving was allowed to go on. It runs through both blocks: 1 with nothing
    // typed, still 1 after cancelling, 2 after saving, still 2 after the refused save and 3 after
    // discarding.
    int proceeded = 0;
    {
        SiteWriteScreen form(std::nullopt);
        show(form);
        test::showActive(&form);
        ASSERT_TRUE(test::waitUntil([&] { return !form.isLoading(); }));
        DocEditor::leaveEditorsIn(&form, [&] { ++proceeded; });
        EXPECT_EQ(proceeded, 1) << "nothing typed: no question";
        EXPECT_EQ(answers.asks(), 0);

        // typeText takes no target widget, so the name field is given the focus first.
        form.nameInput()->setFocus();
        test::typeText(QStringLiteral("새빛 현장"));
        EXPECT_TRUE(DocEditor::unsavedIn(&form));
        DocEditor::leaveEditorsIn(&form, [&] { ++proceeded; });
        EXPECT_EQ(answers.asks(), 1);
        EXPECT_EQ(proceeded, 1) << "취소 stays";
        EXPECT_EQ(form.nameInput()->text(), QStringLiteral("새빛 현장"));

        // Saving takes a round trip to the backend, so the callback is waited for here, unlike
        // after the other answers, where the count is read at once.
        answers.answer(UnsavedChoice::save);
        DocEditor::leaveEditorsIn(&form, [&] { ++proceeded; });
        ASSERT_TRUE(test::waitUntil([&] { return proceeded == 2; }));
        EXPECT_EQ(test::rowsWhere("sites", "name", QStringLiteral("새빛 현장")).size(), 1);
        EXPECT_FALSE(DocEditor::unsavedIn(&form)) << "as stored";
    }
    {
        SiteWriteScreen form(std::nullopt);
        show(form);
        test::showActive(&form);
        ASSERT_TRUE(test::waitUntil([&] { return !form.isLoading(); }));
        // A refused save (no name) keeps the person on the form.
        form.nameInput()->setFocus();
        // A single blank already counts as unsaved input, although save treats it as no name. The
        // answer is still set to save from the block above, so leaving tries to save, is refused
        // and does not go on.
        test::typeText(QStringLiteral(" "));
        DocEditor::leaveEditorsIn(&form, [&] { ++proceeded; });
        EXPECT_EQ(proceeded, 2);
        EXPECT_EQ(toastText(&form), QStringLiteral("현장명을 입력하세요"));

        answers.answer(UnsavedChoice::discard);
        DocEditor::leaveEditorsIn(&form, [&] { ++proceeded; });
        EXPECT_EQ(proceeded, 3);
    }
    // The four questions are the cancelled, the saved, the refused and the discarded attempt;
    // leaving the untouched form asked nothing.
    EXPECT_EQ(answers.asks(), 4);
    EXPECT_EQ(test::rowsWhere("sites", "name", QStringLiteral(" ")).size(), 0);
}
