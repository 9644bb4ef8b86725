#include "platform/speech/tbm_tts.h"

#include <QCoreApplication>
#include <QThread>

namespace veltaro {

namespace {
// Owns the speech thread and, on it, the engine and its set-up flag.
class SpeechWorker {
public:
    static SpeechWorker& instance()
    {
        // Never deleted: at exit the thread is stopped by a post routine instead.
        static SpeechWorker* worker = new SpeechWorker;
        return *worker;
    }

    void post(std::function<void()> job) { QMetaObject::invokeMethod(context_, std::move(job), Qt::QueuedConnection); }

    void runBlocking(std::function<void()> job)
    {
        if (QThread::currentThread() == thread_)
            job();
        else
            QMetaObject::invokeMethod(context_, std::move(job), Qt::BlockingQueuedConnection);
    }

    // Worker-thread state.
    TbmTts::EngineFactory factory;
    std::unique_ptr<SpeechEngine> engine;
    bool initialised = false;

    SpeechEngine& ensureEngine()
    {
        if (!engine)
            engine = factory ? factory() : createSystemSpeechEngine();
        return *engine;
    }

private:
    SpeechWorker()
    {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("speech"));
        context_ = new QObject;
        context_->moveToThread(thread_);
        thread_->start();
        qAddPostRoutine(&SpeechWorker::shutdown);
    }

    static void shutdown()
    {
        SpeechWorker& w = instance();
        w.post([&w] { w.engine.reset(); }); // the engine goes on the thread it was made on
        w.thread_->quit();
        // An engine still starting may hold the thread; the process is ending anyway.
        w.thread_->wait(3000);
    }

    QThread* thread_;
    QObject* context_;
};

void ensureInit(SpeechWorker& w)
{
    if (w.initialised)
        return;
    w.initialised = true; // attempted once per process, whatever the outcome
    SpeechEngine& engine = w.ensureEngine();
    // Each step only when the previous one was accepted.
    if (engine.setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea)) && engine.setRate(TbmTts::normalRate))
        engine.setPitch(TbmTts::normalPitch);
}
} // namespace

void TbmTts::say(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    SpeechWorker& w = SpeechWorker::instance();
    w.post([&w, text] {
        try {
            ensureInit(w);
            SpeechEngine& engine = w.ensureEngine();
            engine.stop();
            engine.say(text);
        } catch (...) {
            // Speech is a courtesy; a broken engine must never disturb signing.
        }
    });
}

void TbmTts::setEngineFactory(EngineFactory factory)
{
    SpeechWorker& w = SpeechWorker::instance();
    w.runBlocking([&w, factory = std::move(factory)]() mutable {
        w.factory = std::move(factory);
        w.engine.reset();
        w.initialised = false;
    });
}

void TbmTts::waitUntilIdle()
{
    SpeechWorker::instance().runBlocking([] {});
}

} // namespace veltaro
