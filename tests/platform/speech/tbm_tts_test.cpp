/*
 * Checks the order in which TbmTts drives a speech engine and that its callers are neither held up
 * nor hit by engine errors. A factory set by the test supplies a fake engine that appends each
 * call to a list. TbmTts creates and uses the engine on its speech thread, so a test queues its
 * texts, calls waitUntilIdle and only then reads the list. The last test leaves TbmTts aside and
 * asks for a system engine by an unknown name.
 */
#include "platform/speech/tbm_tts.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QStringList>

#include <memory>

namespace veltaro {
namespace {

// Records every call; a setter can be made to fail.
struct FakeEngine final : SpeechEngine {
    // Not owned: the list must outlive the engine that writes to it.
    QStringList* log;
    bool localeFails = false;

    explicit FakeEngine(QStringList* calls) : log(calls) {}
    bool setLocale(const QLocale& locale) override
    {
        log->append(QStringLiteral("locale ") + locale.name());
        // The call is logged before it fails, so a refused locale still shows in the list.
        return !localeFails;
    }
    bool setRate(double rate) override
    {
        log->append(QStringLiteral("rate %1").arg(rate));
        return true;
    }
    bool setPitch(double pitch) override
    {
        log->append(QStringLiteral("pitch %1").arg(pitch));
        return true;
    }
    void stop() override { log->append(QStringLiteral("stop")); }
    void say(const QString& text) override { log->append(QStringLiteral("say ") + text); }
};

// Holds the log and the engine count that the fake factory writes through its captured this, so
// the factory must not stay installed once the fixture is gone.
class TbmTtsTest : public ::testing::Test {
protected:
    void useFake(bool localeFails = false)
    {
        TbmTts::setEngineFactory([this, localeFails] {
            ++created;
            auto engine = std::make_unique<FakeEngine>(&calls);
            engine->localeFails = localeFails;
            return engine;
        });
    }
    // Removes the factory whose lambda points into this fixture or into a test's finished stack
    // frame.
    void TearDown() override { TbmTts::setEngineFactory(nullptr); }

    // Written on the speech thread; read after waitUntilIdle().
    QStringList calls;
    int created = 0;
};

TEST_F(TbmTtsTest, SetsUpKoreanOnceThenStopsBeforeEverySay)
{
    useFake();
    TbmTts::say(QStringLiteral("홍길동 님"));
    TbmTts::say(QStringLiteral(" 완료 "));
    TbmTts::waitUntilIdle();
    // Locale, rate and pitch come once, ahead of the first text; the second text adds just its own
    // stop and say.
    const QStringList expected = {
        QStringLiteral("locale ko_KR"),  QStringLiteral("rate 0"), QStringLiteral("pitch 0"),    QStringLiteral("stop"),
        QStringLiteral("say 홍길동 님"), QStringLiteral("stop"),   QStringLiteral("say  완료 "), // spoken untrimmed
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(created, 1);
}

TEST_F(TbmTtsTest, BlankTextDoesNothingAtAll)
{
    useFake();
    TbmTts::say(QString());
    // Text of nothing but white space counts as blank, and no engine is even created for it.
    TbmTts::say(QStringLiteral("  \t\n"));
    TbmTts::waitUntilIdle();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(created, 0);
}

TEST_F(TbmTtsTest, FailedSetUpSkipsTheRestAndIsNotRetried)
{
    useFake(/*localeFails=*/true);
    TbmTts::say(QStringLiteral("하나"));
    TbmTts::say(QStringLiteral("둘"));
    TbmTts::waitUntilIdle();
    // The refused locale leaves out rate and pitch, yet both texts are still spoken. A single
    // locale entry shows that the set-up is not tried again for the second.
    const QStringList expected = {
        QStringLiteral("locale ko_KR"), QStringLiteral("stop"),   QStringLiteral("say 하나"),
        QStringLiteral("stop"),         QStringLiteral("say 둘"),
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(TbmTtsTest, SayNeverWaitsForTheEngineToStart)
{
    QSemaphore gate;
    bool gateOpened = false;
    TbmTts::setEngineFactory([&] {
        // Were the factory run inside say, release could not come until after this wait:
        // tryAcquire would give up after 5 seconds and gateOpened would stay false.
        gateOpened = gate.tryAcquire(1, 5000); // an engine that starts only when the test allows it
        return std::make_unique<FakeEngine>(&calls);
    });
    TbmTts::say(QStringLiteral("홍길동 님")); // would wait 5 s here if it ran on this thread
    gate.release();
    TbmTts::waitUntilIdle();
    EXPECT_TRUE(gateOpened);
    EXPECT_EQ(calls.last(), QStringLiteral("say 홍길동 님"));
}

TEST_F(TbmTtsTest, ThrowingEngineIsSwallowed)
{
    TbmTts::setEngineFactory([]() -> std::unique_ptr<SpeechEngine> { throw std::runtime_error("no audio"); });
    EXPECT_NO_THROW(TbmTts::say(QStringLiteral("홍길동 님")));
    EXPECT_NO_THROW(TbmTts::waitUntilIdle());
}

TEST(SystemSpeechEngineTest, UnknownEngineMakesEveryCallANoOp)
{
    // The factory function still returns an object for an unknown name; its setters answer false,
    // and stop and say must simply return.
    auto engine = createSystemSpeechEngine(QStringLiteral("no-such-engine"));
    EXPECT_FALSE(engine->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea)));
    EXPECT_FALSE(engine->setRate(0.0));
    engine->stop();
    engine->say(QStringLiteral("완료"));
}

} // namespace
} // namespace veltaro
