#include "platform/pdf/pdf_rasterizer.h"

#include "platform/pdf/pdf_page_reader.h"
#include "platform/program_module.h"

#include <QBuffer>
#include <QMutex>
#include <QPainter>
#include <QTemporaryFile>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace veltaro::pdf {

namespace {

QString openErrorText(PdfOpenResult result)
{
    switch (result) {
    case PdfOpenResult::NotPdf: return QStringLiteral("PDF 형식이 아닙니다");
    case PdfOpenResult::Locked: return QStringLiteral("암호가 걸린 PDF는 열 수 없습니다");
    default: return QStringLiteral("PDF를 읽을 수 없습니다");
    }
}

OpenPdfPages loadReaderModule()
{
    if (auto open = programModuleFunction<OpenPdfPages>(pdfReaderModuleName, openPdfPagesSymbol))
        return open;
    throw PdfRenderError("PDF를 읽는 모듈을 불러올 수 없습니다");
}

// Loaded once, on first use, from any thread; a failed load is tried again next time.
OpenPdfPages readerModule()
{
    static const OpenPdfPages open = loadReaderModule();
    return open;
}

// The bytes of a PDF opened by the reading module. Used by one thread at a time.
class OpenedPdf {
public:
    explicit OpenedPdf(const QByteArray& pdf)
    {
        if (!pdf.startsWith("%PDF"))
            throw PdfRenderError(openErrorText(PdfOpenResult::NotPdf).toStdString());
        // QtPdf reads a file synchronously; a device would load asynchronously.
        if (!file_.open() || file_.write(pdf) != pdf.size() || !file_.flush())
            throw PdfRenderError("PDF 임시 파일을 쓰지 못했습니다");
        PdfOpenResult result = PdfOpenResult::Unreadable;
        doc_.reset(readerModule()(file_.fileName(), &result));
        if (!doc_)
            throw PdfRenderError(openErrorText(result).toStdString());
    }

    int pageCount() const { return doc_->pageCount(); }
    QSizeF pagePoints(int index) const { return doc_->pagePointSize(index); }

    // Pages are drawn over white: a PDF page has no background of its own.
    QImage draw(int index, QSize pixels)
    {
        const QImage rendered = doc_->render(index, pixels);
        if (rendered.isNull())
            throw PdfRenderError(QStringLiteral("%1쪽을 그리지 못했습니다").arg(index + 1).toStdString());
        QImage page(rendered.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawImage(0, 0, rendered);
        return page;
    }

    QImage draw(int index, double dpi)
    {
        const QSizeF points = pagePoints(index);
        return draw(index, QSize(std::max(1, int(std::lround(points.width() * dpi / 72))),
                                 std::max(1, int(std::lround(points.height() * dpi / 72)))));
    }

private:
    QTemporaryFile file_;
    std::unique_ptr<PdfPageReader> doc_;
};

} // namespace

void PdfRasterizer::rasterize(const QByteArray& pdf, double dpi, const PageSink& sink,
                              const std::atomic_bool* cancelled)
{
    OpenedPdf doc(pdf);
    const int count = doc.pageCount();
    for (int i = 0; i < count; ++i) {
        if (cancelled && cancelled->load())
            return;
        if (!sink(i, count, doc.draw(i, dpi)))
            return;
    }
}

QList<QByteArray> PdfRasterizer::toPngPages(const QByteArray& pdf, double dpi)
{
    QList<QByteArray> pages;
    rasterize(pdf, dpi, [&](int, int, const QImage& page) {
        pages.append(encodePng(page));
        return true;
    });
    return pages;
}

QByteArray PdfRasterizer::encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PdfRenderJob::PdfRenderJob(QByteArray pdf, double dpi, QObject* parent)
    : QObject(parent), pdf_(std::move(pdf)), dpi_(dpi)
{
}

PdfRenderJob::~PdfRenderJob() { cancel(); }

void PdfRenderJob::cancel() { cancelled_->store(true); }

namespace {

// Runs `report` on the job's thread unless the job is cancelled or gone by then.
void post(const QPointer<PdfRenderJob>& job, const std::shared_ptr<std::atomic_bool>& cancelled,
          std::function<void(PdfRenderJob*)> report)
{
    if (!job)
        return;
    QMetaObject::invokeMethod(
        job.data(),
        [job, cancelled, report = std::move(report)] {
            if (job && !cancelled->load())
                report(job.data());
        },
        Qt::QueuedConnection);
}

void renderInBackground(QPointer<PdfRenderJob> job, std::shared_ptr<std::atomic_bool> cancelled, QByteArray pdf,
                        double dpi)
{
    try {
        PdfRasterizer::rasterize(
            pdf, dpi,
            [&](int index, int count, const QImage& page) {
                const QByteArray png = PdfRasterizer::encodePng(page);
                post(job, cancelled, [index, count, png](PdfRenderJob* j) { emit j->pageReady(index, count, png); });
                return !cancelled->load();
            },
            cancelled.get());
        post(job, cancelled, [](PdfRenderJob* j) { emit j->finished(); });
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        post(job, cancelled, [text](PdfRenderJob* j) { emit j->failed(text); });
    }
}

} // namespace

void PdfRenderJob::start()
{
    QThreadPool::globalInstance()->start(
        std::bind(&renderInBackground, QPointer<PdfRenderJob>(this), cancelled_, pdf_, dpi_));
}

// ---------------------------------------------------------------- pages on demand

struct PdfPageRenderer::Session {
    QMutex lock;
    QPointer<PdfPageRenderer> renderer; // read on the renderer's thread only
    QByteArray bytes;                   // until opened
    bool openAsked = false;
    bool opening = false; // asked, and the task has not taken the bytes yet
    bool working = false; // a task of this session is on the pool
    bool stopped = false;
    QList<PdfPageAsk> waiting;
    std::unique_ptr<OpenedPdf> doc; // touched by the session's one task only
};

namespace {

QMutex drawObserverLock;
std::function<void(int)>& drawObserver()
{
    static std::function<void(int)> observer;
    return observer;
}

using Session = PdfPageRenderer::Session;

// Runs `report` on the renderer's thread while the renderer lives and the session goes on.
void report(const std::shared_ptr<Session>& session, QPointer<PdfPageRenderer> renderer,
            std::function<void(PdfPageRenderer*)> call)
{
    if (!renderer)
        return;
    QMetaObject::invokeMethod(
        renderer.data(),
        [session, renderer, call = std::move(call)] {
            bool stopped = false;
            {
                const QMutexLocker locker(&session->lock);
                stopped = session->stopped;
            }
            if (renderer && !stopped)
                call(renderer.data());
        },
        Qt::QueuedConnection);
}

void openDocument(const std::shared_ptr<Session>& session, const QPointer<PdfPageRenderer>& renderer,
                  QByteArray bytes)
{
    try {
        auto doc = std::make_unique<OpenedPdf>(bytes);
        QList<QSizeF> points;
        for (int i = 0, n = doc->pageCount(); i < n; ++i)
            points.append(doc->pagePoints(i));
        {
            const QMutexLocker locker(&session->lock);
            session->doc = std::move(doc);
        }
        report(session, renderer, [points](PdfPageRenderer* r) { emit r->opened(points); });
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        report(session, renderer, [text](PdfPageRenderer* r) { emit r->failed(text); });
    }
}

// The session's one task: opens the document when asked to, then draws what is waiting,
// taking the first ask again after each page, until nothing waits or the session stops.
void work(std::shared_ptr<Session> session, QPointer<PdfPageRenderer> renderer)
{
    QByteArray bytes;
    bool opening = false;
    {
        const QMutexLocker locker(&session->lock);
        std::swap(opening, session->opening);
        opening = opening && !session->stopped;
        if (opening)
            bytes.swap(session->bytes);
    }
    if (opening)
        openDocument(session, renderer, std::move(bytes));
    for (;;) {
        PdfPageAsk ask;
        OpenedPdf* doc = nullptr;
        {
            const QMutexLocker locker(&session->lock);
            if (session->stopped || !session->doc || session->waiting.isEmpty()) {
                session->working = false;
                if (session->stopped)
                    session->doc.reset();
                return;
            }
            ask = session->waiting.takeFirst();
            doc = session->doc.get();
        }
        if (ask.index < 0 || ask.index >= doc->pageCount() || ask.pixels.isEmpty())
            continue;
        {
            const QMutexLocker locker(&drawObserverLock);
            if (drawObserver())
                drawObserver()(ask.index);
        }
        try {
            const QImage page = doc->draw(ask.index, ask.pixels);
            report(session, renderer, [index = ask.index, page](PdfPageRenderer* r) { emit r->pageReady(index, page); });
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            report(session, renderer, [index = ask.index, text](PdfPageRenderer* r) { emit r->pageFailed(index, text); });
        }
    }
}

// Starts the session's task unless it runs already. Called with the lock held.
void startWork(const std::shared_ptr<Session>& session)
{
    if (session->working)
        return;
    session->working = true;
    QThreadPool::globalInstance()->start([session, renderer = session->renderer] { work(session, renderer); });
}

} // namespace

PdfPageRenderer::PdfPageRenderer(QByteArray pdf, QObject* parent)
    : QObject(parent), session_(std::make_shared<Session>())
{
    session_->renderer = this;
    session_->bytes = std::move(pdf);
}

PdfPageRenderer::~PdfPageRenderer()
{
    const QMutexLocker locker(&session_->lock);
    session_->stopped = true;
    session_->waiting.clear();
    session_->bytes.clear();
    // The document is closed by the task under way, or by one of its own: never on this thread.
    if (!session_->working && session_->doc)
        QThreadPool::globalInstance()->start([doc = std::shared_ptr<OpenedPdf>(std::move(session_->doc))] {});
}

void PdfPageRenderer::open()
{
    const QMutexLocker locker(&session_->lock);
    if (session_->openAsked || session_->stopped)
        return;
    session_->openAsked = true;
    session_->opening = true;
    startWork(session_);
}

void PdfPageRenderer::ask(const QList<PdfPageAsk>& pages)
{
    const QMutexLocker locker(&session_->lock);
    session_->waiting = pages;
    if (session_->doc && !pages.isEmpty())
        startWork(session_);
}

void PdfPageRenderer::setDrawObserverForTesting(std::function<void(int index)> observer)
{
    const QMutexLocker locker(&drawObserverLock);
    drawObserver() = std::move(observer);
}

} // namespace veltaro::pdf

#include "moc_pdf_rasterizer.cpp"
