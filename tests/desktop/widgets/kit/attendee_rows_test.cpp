/*
 * Tests the attendee table from its plain data up to its painted cells. Free functions turn stored
 * records into entries, place imports into blank rows and turn entries back into records; the
 * table tests then drive the same rules through imports, removal with undo, and signing. The
 * fixture gives them a signed-in backend, a site and a table in a shown window, and records what
 * is spoken. The last tests use signature and seal cells without a table, for keyboard access and
 * for the size and sharpness of the drawn signature.
 */
#include "desktop/widgets/kit/attendee_rows.h"

#include "desktop/widgets/cost/seal_cell.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/sites/worker_profile_picker.h"
#include "models/tbm/safety_council.h"
#include "models/tbm/tbm.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/speech/tbm_tts.h"
#include "support/embedded_backend.h"
#include "support/fake_http_transport.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/keys.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/growing_text_edit.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtMath>

namespace veltaro {
namespace {

using test::toastText;

using test::waitUntil;

// Only what is spoken, in order.
struct SpokenLog final : SpeechEngine {
    // The list and its mutex are shared with the fixture, so both stay alive for as long as an
    // engine or the fixture holds them.
    std::shared_ptr<QStringList> said;
    std::shared_ptr<QMutex> mutex;
    SpokenLog(std::shared_ptr<QStringList> s, std::shared_ptr<QMutex> m) : said(std::move(s)), mutex(std::move(m)) {}
    bool setLocale(const QLocale&) override { return true; }
    bool setRate(double) override { return true; }
    bool setPitch(double) override { return true; }
    void stop() override {}
    void say(const QString& text) override
    {
        // The fixture reads the same list under this mutex, so speaking on another thread cannot
        // disturb a read.
        QMutexLocker lock(mutex.get());
        said->append(text);
    }
};

// Builds unsigned entries from pairs of work type and name, in that order. Tests that need a
// signature set it afterwards.
QList<AttendeeEntry> entries(std::initializer_list<std::pair<const char*, const char*>> lines)
{
    QList<AttendeeEntry> list;
    for (const auto& [work, name] : lines)
        list.append({QString::fromUtf8(work), QString::fromUtf8(name), std::nullopt});
    return list;
}

// Names in row order, blank rows included as empty strings, so one comparison checks order, count
// and gaps together.
QStringList names(const AttendeeTable& table)
{
    QStringList out;
    for (const AttendeeEntry& e : table.entries())
        out << e.name;
    return out;
}

// A plain black image of the given size, for tests where a signature only has to be a readable
// picture.
QString pngBase64(QSize size = {8, 4})
{
    return QString::fromLatin1(test::imageBytes(size, Qt::black, QImage::Format_ARGB32).toBase64());
}

// Owns the backend, the site and the window with one table in its default setup. Some tests add a
// second table to the same window to compare setups or to try wrapping.
struct AttendeeTableTest : ::testing::Test {
    test::EmbeddedBackend backend;
    test::SiteRef site;
    QWidget window;
    AttendeeTable* table = nullptr;
    std::shared_ptr<QStringList> said = std::make_shared<QStringList>();
    std::shared_ptr<QMutex> saidMutex = std::make_shared<QMutex>();

    AttendeeTableTest()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
        // The factory captures this fixture, which is why the destructor replaces it. It is set
        // before the table exists, so no signing can reach another engine.
        TbmTts::setEngineFactory([this] { return std::make_unique<SpokenLog>(said, saidMutex); });
        window.resize(900, 700);
        table = new AttendeeTable({.siteId = site.id}, &window);
        table->resize(860, 500);
        window.show();
    }
    ~AttendeeTableTest() override
    {
        TbmTts::setEngineFactory(nullptr);
        // The profile test installs its own transport; taking it out here keeps it from serving
        // later tests.
        HttpClient::setNetworkTransport(nullptr);
    }

    QStringList spoken()
    {
        // Waits for queued speech before copying the list. Without the wait a test could compare
        // the list before the last phrase has been added.
        TbmTts::waitUntilIdle();
        QMutexLocker lock(saidMutex.get());
        return *said;
    }

    // The open pad; a closed one may linger until its deferred delete runs.
    SignPadDialog* pad(QWidget* owner = nullptr)
    {
        // Stays null if no pad becomes visible before the wait gives up, so callers assert on the
        // result. The search covers the table unless another owner is passed.
        SignPadDialog* found = nullptr;
        waitUntil([&] {
            for (SignPadDialog* dialog : (owner ? owner : table)->findChildren<SignPadDialog*>())
                if (dialog->isVisible())
                    return (found = dialog) != nullptr;
            return false;
        });
        return found;
    }
    // Clicks the first button with exactly this label and returns at once. If no button matches,
    // nothing is clicked and the checks that follow have to show it.
    static void press(SignPadDialog* dialog, const QString& label)
    {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == label)
                return b->click();
    }
};

TEST(AttendeeEntryTest, BlankMeansNoTextAfterTrimmingAndNoSignature)
{
    EXPECT_TRUE((AttendeeEntry{" ", "  ", std::nullopt}.isBlank()));
    EXPECT_TRUE((AttendeeEntry{"", "", QString()}.isBlank())) << "an empty signature counts as none";
    // A signature alone makes a row count as filled, so an import will not overwrite it.
    EXPECT_FALSE((AttendeeEntry{"", "", QStringLiteral("iVBOR")}.isBlank()));
    EXPECT_FALSE((AttendeeEntry{"", "홍", std::nullopt}.isBlank()));
}

// Each case gives the rows before an import, the incoming entries and the names expected
// afterwards in row order.
TEST(AttendeeEntryTest, ImportsFillTheFirstBlankRowsThenAppend)
{
    struct Case {
        const char* what;
        QList<AttendeeEntry> rows;
        QList<AttendeeEntry> incoming;
        QStringList names;
    };
    const QList<AttendeeEntry> sevenBlank(7, AttendeeEntry{});
    // Rows are counted from 1 in the name: the second and the fifth are blank. A goes to row 2, B
    // to row 5, and C finds no blank left and becomes row 8.
    QList<AttendeeEntry> blanksAt2And5 =
        entries({{"", "갑"}, {"", ""}, {"", "을"}, {"", "병"}, {"", ""}, {"", "정"}, {"", "무"}});
    // The row has no text, but its signature keeps it from being blank, so A is appended below it.
    QList<AttendeeEntry> signedOnly = entries({{"", ""}});
    signedOnly[0].signature = QStringLiteral("iVBOR");
    const QList<Case> cases = {
        {"7 blank + 3",
         sevenBlank,
         entries({{"형틀", "가"}, {"철근", "나"}, {"", "다"}}),
         {"가", "나", "다", "", "", "", ""}},
        {"blanks 2 and 5 + 3",
         blanksAt2And5,
         entries({{"", "A"}, {"", "B"}, {"", "C"}}),
         {"갑", "A", "을", "병", "B", "정", "무", "C"}},
        {"empty list", {}, entries({{"", "A"}}), {"A"}},
        {"a signed row is not blank", signedOnly, entries({{"", "A"}}), {"", "A"}},
    };
    for (const Case& c : cases) {
        // placeIntoBlanks changes the list it is given, so it works on a copy of the case's rows.
        QList<AttendeeEntry> rows = c.rows;
        placeIntoBlanks(rows, c.incoming);
        QStringList got;
        for (const AttendeeEntry& e : rows)
            got << e.name;
        EXPECT_EQ(got, c.names) << c.what;
    }
}

TEST(AttendeeEntryTest, StoredRecordsBecomeLinesAndOnlyNonBlankLinesAreStored)
{
    const QList<TbmAttendee> stored{
        {.workType = QStringLiteral("철근"), .name = QStringLiteral("갑"), .signature = QStringLiteral("iVBOR")},
        {.name = QStringLiteral("을")}};
    const QList<AttendeeEntry> lines = attendeeEntries(stored);
    // A missing work type becomes an empty string, while a missing signature stays nullopt.
    EXPECT_EQ(lines, (QList<AttendeeEntry>{{"철근", "갑", QStringLiteral("iVBOR")}, {"", "을", std::nullopt}}));
    EXPECT_FALSE(attendeeEntries(stored, false)[0].signature) << "a copy takes no signatures";

    // Three lines go in and two records come out. The first keeps its trimmed work type and loses
    // the name that is only spaces; the second has no text and no signature and is dropped; the
    // third stays for its signature alone.
    const QList<SafetyCouncilAttendee> kept = attendeeRecords<SafetyCouncilAttendee>(
        {{" 형틀 ", "  ", QString()}, {" ", " ", std::nullopt}, {"", "", QStringLiteral("iVBOR")}});
    ASSERT_EQ(kept.size(), 2) << "the blank line is dropped";
    EXPECT_EQ(kept[0].workType, QStringLiteral("형틀"));
    EXPECT_FALSE(kept[0].name) << "an empty text is stored as none";
    EXPECT_FALSE(kept[0].signature) << "so is an empty signature";
    EXPECT_EQ(kept[1].signature, QStringLiteral("iVBOR"));
}

TEST_F(AttendeeTableTest, TheSetupChoosesTheImportsAndTheRowsAFillPadsTo)
{
    // This second table differs from the fixture's in look, minimum rows and roster import. The
    // fixture's table is compared at the end as the default, which offers both imports.
    auto* form = new AttendeeTable({.siteId = site.id, .look = AttendeeLook::form, .minRows = 8, .rosterImport = false},
                                   &window);
    EXPECT_EQ(form->importButtons(), QList<QPushButton*>{form->profilesButton()});
    EXPECT_EQ(form->rosterButton(), nullptr);
    form->fill(entries({{"철근", "갑"}}));
    // One entry is padded with blanks to the minimum of 8.
    EXPECT_EQ(form->count(), 8);
    // Row indexes start at 0 and shown numbers at 1, so index 7 shows "8".
    EXPECT_EQ(form->numberText(7), "8");
    // Nine blank entries stay nine: fill adds rows up to the minimum and removes none, not even
    // blank ones.
    form->fill(QList<AttendeeEntry>(9, AttendeeEntry{}));
    EXPECT_EQ(form->count(), 9) << "more rows than the minimum stay";
    EXPECT_EQ(table->importButtons(), (QList<QPushButton*>{table->profilesButton(), table->rosterButton()}));
}

// applyRosterAnswer tells three answers apart: a list with workers is placed like an import,
// nullopt changes nothing, and an empty list asks for one more blank row.
TEST_F(AttendeeTableTest, RosterAnswersFillBlanksAndTheBlankChoiceAppendsOneRow)
{
    table->fillUpTo(7);
    TbmWorker signedWorker{.workType = QStringLiteral("형틀"), .name = QStringLiteral("가"), .signature = pngBase64()};
    TbmWorker emptySignature{.workType = std::nullopt, .name = QStringLiteral("나"), .signature = QString()};
    // The three workers take the first three of seven blank rows, so the count stays 7. Only the
    // first of them has a signature to show.
    table->applyRosterAnswer(QList<TbmWorker>{signedWorker, emptySignature, {.name = QStringLiteral("다")}});
    EXPECT_EQ(names(*table), (QStringList{"가", "나", "다", "", "", "", ""}));
    EXPECT_TRUE(table->signatureCell(0)->showsImage());
    EXPECT_EQ(table->entries()[1].signature, std::nullopt) << "an empty stored signature counts as none";
    EXPECT_EQ(table->entries()[1].workType, QString());

    table->applyRosterAnswer(std::nullopt); // cancelled
    EXPECT_EQ(table->count(), 7);
    table->applyRosterAnswer(QList<TbmWorker>{}); // "빈 행 직접 추가"
    // The new row is added although four blank rows are still there: this choice appends and does
    // not look for a blank.
    EXPECT_EQ(table->count(), 8);

    // The same choice also works on a table without rows, where it creates the first one.
    table->setEntries({});
    table->applyRosterAnswer(QList<TbmWorker>{});
    EXPECT_EQ(table->count(), 1);
    EXPECT_EQ(table->nameField(0)->placeholderText(), QStringLiteral("성명"));
}

TEST_F(AttendeeTableTest, ProfilesFillBlankRowsTwoAndFiveAndAppendTheThird)
{
    auto network = std::make_shared<test::FakeHttpTransport>();
    const QString signature = pngBase64();
    // Returns the PNG for /sign.png and 404 for any other path, so the second worker's signature
    // cannot be fetched. The third worker has no signature address at all.
    network->onRequest([signature](const HttpRequest& r) {
        return r.url.path() == "/sign.png" ? HttpResponse{200, {}, QByteArray::fromBase64(signature.toLatin1())}
                                           : HttpResponse{404, {}, {}};
    });
    HttpClient::setNetworkTransport(network);
    QJsonArray rows;
    // The picker lists the newest submission first.
    for (const auto& [name, trade, url, submitted] :
         {std::tuple{"김", "전기", "https://cdn.example/sign.png", "2025-03-03"},
          std::tuple{"이", "배관", "https://cdn.example/gone.png", "2025-03-02"},
          std::tuple{"박", "도장", "", "2025-03-01"}})
        rows.append(QJsonObject{{"site_id", site.id},
                                {"worker_name", name},
                                {"trade", trade},
                                {"submit_date", submitted},
                                {"signature_url", QString::fromUtf8(url).isEmpty() ? QJsonValue() : QJsonValue(url)}});
    test::insertRows("worker_profiles", rows);
    // Blank rows stand at indexes 1 and 4. Three workers come in, so the third has to be appended
    // at index 7.
    table->setEntries(entries({{"", "갑"}, {"", ""}, {"", "을"}, {"", "병"}, {"", ""}, {"", "정"}, {"", "무"}}));

    table->profilesButton()->click();
    WorkerProfilePickerDialog* picker = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (picker = table->findChild<WorkerProfilePickerDialog*>()) && picker->isVisible(); }));
    // All three workers are already chosen when the picker opens, so confirming needs no ticking.
    EXPECT_EQ(picker->chosen().size(), 3);
    picker->confirmButton()->click();
    // The rows are read only after this toast, because the signatures are fetched first. The count
    // is 3 although one of them could not be fetched: that worker is still imported.
    ASSERT_TRUE(waitUntil([&] { return toastText(table) == QStringLiteral("3명 불러왔습니다."); }));
    EXPECT_EQ(names(*table), (QStringList{"갑", "김", "을", "병", "이", "정", "무", "박"}));
    const QList<AttendeeEntry> now = table->entries();
    EXPECT_EQ(now[1].workType, QStringLiteral("전기"));
    // The downloaded bytes come back as the same base64 text, so the picture was not encoded anew
    // on the way.
    EXPECT_EQ(now[1].signature, signature);
    EXPECT_EQ(now[4].signature, std::nullopt) << "a signature that cannot be fetched leaves the row unsigned";
    EXPECT_EQ(now[7].workType, QStringLiteral("도장"));
}

// Removal takes effect at once and the toast's action takes it back. There is one toast at a time,
// so only the latest removal can be undone.
TEST_F(AttendeeTableTest, UndoPutsTheRowBackAndANewerRemovalMakesTheFirstFinal)
{
    table->setEntries(entries({{"", "1"}, {"", "2"}, {"", "3"}, {"", "4"}, {"", "5"}, {"", "6"}, {"", "7"}}));
    // Index 2 is the row named 3, and the toast names it by that text.
    table->removeButton(2)->click();
    EXPECT_EQ(names(*table), (QStringList{"1", "2", "4", "5", "6", "7"}));
    Toast* bar = Toast::current(&window);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(), QStringLiteral("3 삭제됨"));
    bar->findChild<QPushButton*>("toastAction")->click();
    EXPECT_EQ(names(*table), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    // Rows 7 and 1 are removed in turn. The undo then brings back 1 at the front, while 7 stays
    // away.
    table->removeAt(6);
    table->removeAt(0); // replaces the bar of row 7, which is gone for good
    EXPECT_EQ(Toast::current(&window)->text(), QStringLiteral("1 삭제됨"));
    Toast::current(&window)->findChild<QPushButton*>("toastAction")->click();
    EXPECT_EQ(names(*table), (QStringList{"1", "2", "3", "4", "5", "6"}));

    // A row without a name is announced with the general word for an attendee.
    table->setEntries(entries({{"", ""}, {"", "b"}, {"", "c"}}));
    table->removeAt(0);
    EXPECT_EQ(Toast::current(&window)->text(), QStringLiteral("참석자 삭제됨"));
    // After the first removal the rows are b and c, so index 1 is c. setEntries then leaves the
    // single row x, and undo puts c back at min(1, 1) = 1, behind x. The same limit keeps the
    // index in range when the list has become shorter.
    table->removeAt(1);
    table->setEntries(entries({{"", "x"}}));
    Toast::current(&window)->findChild<QPushButton*>("toastAction")->click();
    EXPECT_EQ(names(*table), (QStringList{"x", "c"})) << "put back at min(i, count)";
}

TEST_F(AttendeeTableTest, SigningSpeaksTheNameThenCompletionAndNothingAfterACancel)
{
    // The spaces around the name must not be spoken, so the phrase expected below uses the trimmed
    // name. The second row has no name and covers the silent case.
    table->setEntries(entries({{"", "  홍길동 "}, {"", ""}}));
    table->signatureCell(0)->click();
    SignPadDialog* first = pad();
    ASSERT_TRUE(first);
    EXPECT_EQ(spoken(), QStringList{"홍길동 님"}) << "spoken while the pad is open";
    // Draws one stroke on the pad, so that there is ink to take over when the entry button is
    // pressed.
    test::drag(first->canvas(), {QPointF(40, 40), QPointF(200, 120)});
    press(first, QStringLiteral("입력"));
    EXPECT_EQ(spoken(), (QStringList{"홍길동 님", "완료"}));
    EXPECT_TRUE(table->signatureCell(0)->showsImage());
    // Kept to compare with the signature after the pad has been opened again and cancelled.
    const std::optional<QString> signedWith = table->entries()[0].signature;

    table->signatureCell(0)->click();
    SignPadDialog* again = pad();
    ASSERT_TRUE(again);
    press(again, QStringLiteral("취소"));
    // Opening the pad again speaks the name a second time, but the cancel adds no completion
    // phrase.
    EXPECT_EQ(spoken(), (QStringList{"홍길동 님", "완료", "홍길동 님"}));
    EXPECT_EQ(table->entries()[0].signature, signedWith) << "a cancel keeps the earlier signature";

    table->signatureCell(1)->click();
    SignPadDialog* unnamed = pad();
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(spoken().size(), 3) << "an empty name speaks nothing before the pad";
    press(unnamed, QStringLiteral("취소"));
}

// With wrapping on, the inputs are growing text edits. nameInput returns whatever widget is used,
// while nameField gives null here.
TEST_F(AttendeeTableTest, AWrappingTableGrowsItsInputsAndKeepsImportsAndSigning)
{
    auto* wrapped = new AttendeeTable({.siteId = site.id,
                                       .workTypeLabel = QStringLiteral("공종명(업체)"),
                                       .signTitle = QStringLiteral("서명"),
                                       .wrapping = true},
                                      &window);
    wrapped->resize(600, 500);
    wrapped->show();
    wrapped->setEntries(entries({{"", "  홍길동 "}, {"", ""}, {"", ""}}));
    auto* name = qobject_cast<GrowingTextEdit*>(wrapped->nameInput(0));
    auto* workType = qobject_cast<GrowingTextEdit*>(wrapped->workTypeInput(1));
    ASSERT_TRUE(name && workType);
    EXPECT_EQ(wrapped->nameField(0), nullptr);
    EXPECT_EQ(workType->placeholderText(), QStringLiteral("공종명(업체)"));

    // Taken while the field is empty, as the height to compare with once the long text has
    // wrapped. The growth is waited for, as it may come after setText has returned.
    const int oneLine = workType->height();
    workType->setText(QStringLiteral("(주)한빛종합건설 전기공사 협력업체 현장대리인 및 안전관리 담당 부서"));
    EXPECT_TRUE(waitUntil([&] { return workType->height() > oneLine; })) << "a long company name wraps";

    // Row 1 now holds only the long work type, which is enough to count as filled, so the imported
    // worker goes to row 2.
    wrapped->applyRosterAnswer(QList<TbmWorker>{{.workType = QStringLiteral("형틀"), .name = QStringLiteral("김")}});
    // entries() returns the name as typed, spaces included. Trimming happens for speech and for
    // storing.
    EXPECT_EQ(names(*wrapped), (QStringList{"  홍길동 ", "", "김"})) << "a row with only a work type is not blank";
    EXPECT_EQ(wrapped->entries()[2].workType, QStringLiteral("형틀"));

    wrapped->signatureCell(0)->click();
    // The pad is looked for below this table, as the default would search the fixture's table
    // instead.
    SignPadDialog* sign = pad(wrapped);
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->windowTitle(), QStringLiteral("서명"));
    EXPECT_EQ(spoken(), QStringList{"홍길동 님"});
    test::drag(sign->canvas(), {QPointF(40, 40), QPointF(200, 120)});
    press(sign, QStringLiteral("입력"));
    EXPECT_TRUE(wrapped->signatureCell(0)->showsImage());
    EXPECT_TRUE(wrapped->entries()[0].signature.has_value());
}

TEST_F(AttendeeTableTest, ASignatureIsDrawn34HighAlsoInATallRow)
{
    SignatureCell cell({});
    // A 160 x 60 image scaled to a height of 34 is 160 * 34 / 60 = 90.67 wide, which ends up as 90
    // pixels. The 120 high cell does not make it larger.
    cell.setSignature(pngBase64({160, 60}));
    cell.show();
    cell.resize(300, 120);
    test::settle(); // inked once the resizes under way are handled
    EXPECT_EQ(cell.findChild<QLabel*>()->pixmap().size(), QSize(90, 34));
}

// From the keyboard a form's signature and seal cells are Tab stops after the field before
// them, and Enter or Space opens them as a click does.
TEST(SignAndSealCellsByKeyboard, TabReachesThemAndEnterOrSpaceOpensThem)
{
    // Records the titles of requested dialogs, so the seal cell can ask for a file without a real
    // picker blocking the test.
    test::ScopedFakeSystemServices system;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* name = new QLineEdit;
    int signs = 0;
    auto* sign = new SignatureCell([&] { ++signs; });
    auto* seal = new SealCell;
    // The widgets are made without a parent and get the window as parent when they are added.
    // Adding them in this order therefore makes the Tab order name, signature, seal.
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(sign), static_cast<QWidget*>(seal)})
        row->addWidget(w);
    // Keyboard focus needs an active window; being visible is not enough.
    test::showActive(&window);
    name->setFocus(Qt::OtherFocusReason);

    ASSERT_TRUE(test::pressKey(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), sign);
    ASSERT_TRUE(test::pressKey(Qt::Key_Return));
    ASSERT_TRUE(test::pressKey(Qt::Key_Space, QStringLiteral(" ")));
    // Return and Space have each opened the signature cell once.
    EXPECT_EQ(signs, 2);

    ASSERT_TRUE(test::pressKey(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), seal);
    // The Enter key of the number pad is a different key code from Return, so it is tried here on
    // the seal.
    ASSERT_TRUE(test::pressKey(Qt::Key_Enter, {}, Qt::KeypadModifier));
    EXPECT_EQ(system->dialogTitles, QStringList{QStringLiteral("도장 이미지 선택")}) << "the seal's file picker opened";
}

// ctest runs this also on Full HD at 150 % (desktop.window_on_screen.full_hd_150): the
// signature gets a screen pixel for each of its pixels there, so a black stroke stays black
// beside the text instead of being scaled up once more.
TEST(SignatureOnScreen, IsDrawnAtTheScreensPixelRatio)
{
    // Larger than the cell shows it, so drawing always scales down, also on a screen with a higher
    // pixel ratio.
    QImage drawn(457, 217, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setPen(QPen(Qt::black, 2.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(20, 100, 430, 120);
    painter.end();
    QWidget window;
    auto* cell = new SignatureCell({}, AttendeeLook::outlined, &window);
    cell->setSignature(test::pngBase64(drawn));
    window.resize(300, 60);
    cell->resize(300, 60);
    window.show();
    // The signature is drawn once the resizes have been handled, so the pixmap is read only after
    // that.
    test::settle();
    const qreal ratio = window.devicePixelRatioF();
    const QPixmap shown = cell->findChild<QLabel*>()->pixmap();
    EXPECT_EQ(shown.devicePixelRatio(), ratio);
    // The pixmap holds screen pixels: at a ratio of 1.5 it is 34 * 1.5 = 51 high, and 51 / 1.5
    // gives 34 again.
    EXPECT_EQ(shown.height(), qCeil(34 * ratio));
    // Rounding up can add part of a pixel. At 1.25, 42.5 becomes 43 and 43 / 1.25 = 34.4, which
    // the tolerance of 0.5 allows.
    EXPECT_NEAR(shown.deviceIndependentSize().height(), 34, 0.5);
}

} // namespace
} // namespace veltaro
