#include "platform/pdf/pdf_rasterizer.h"

#include "platform/async/async.h"
#include "platform/pdf/pdf_page_reader.h"
#include "platform/program_module.h"

#include <QBuffer>
#include <QMutex>
#include <QPainter>
#include <QTemporaryFile>
#include <QThreadPool>

#include <cmath>
#include <memory>
#include <optional>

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

// ---------------------------------------------------------------- pages on demand

QSize pagePixels(QSizeF points, double dpi, double largestArea)
{
    QSizeF pixels = points * (dpi / 72);
    if (const double area = pixels.width() * pixels.height(); area > largestArea)
        pixels *= std::sqrt(largestArea / area);
    return QSize(std::max(1, int(std::lround(pixels.width()))), std::max(1, int(std::lround(pixels.height()))));
}

struct PdfPageRenderer::Session {
    QMutex lock;
    PdfPageRenderer* renderer = nullptr; // read on the application's thread only, while not stopped
    QByteArray bytes;                    // until opened
    bool openAsked = false;
    bool opening = false; // asked, and the task has not taken the bytes yet
    bool working = false; // a task of this session is on the pool
    bool stopped = false;
    QList<PdfPageAsk> waiting;
    // Drawn, or being drawn, and not reported yet: asked again meanwhile, they are not drawn twice.
    QList<PdfPageAsk> underWay;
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

// Runs `call` on the application's thread unless the renderer is gone by then: the renderer
// stops the session there, under the lock, before it goes. A page's report ends its time
// under way.
void report(const std::shared_ptr<Session>& session, std::function<void(PdfPageRenderer*)> call,
            std::optional<PdfPageAsk> page = std::nullopt)
{
    postToApplication([session, call = std::move(call), page] {
        PdfPageRenderer* renderer = nullptr;
        {
            const QMutexLocker locker(&session->lock);
            if (page)
                session->underWay.removeOne(*page);
            if (!session->stopped)
                renderer = session->renderer;
        }
        if (renderer)
            call(renderer);
    });
}

void openDocument(const std::shared_ptr<Session>& session, QByteArray bytes)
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
        report(session, [points](PdfPageRenderer* r) { emit r->opened(points); });
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        report(session, [text](PdfPageRenderer* r) { emit r->failed(text); });
    }
}

// The session's one task: opens the document when asked to, then draws what is waiting,
// taking the first ask again after each page, until nothing waits or the session stops.
void work(const std::shared_ptr<Session>& session)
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
        openDocument(session, std::move(bytes));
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
            session->underWay.append(ask);
            doc = session->doc.get();
        }
        if (ask.index < 0 || ask.index >= doc->pageCount() || ask.pixels.isEmpty()) {
            const QMutexLocker locker(&session->lock);
            session->underWay.removeOne(ask);
            continue;
        }
        {
            const QMutexLocker locker(&drawObserverLock);
            if (drawObserver())
                drawObserver()(ask.index);
        }
        try {
            const QImage page = doc->draw(ask.index, ask.pixels);
            report(
                session, [index = ask.index, page](PdfPageRenderer* r) { emit r->pageReady(index, page); }, ask);
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            report(
                session, [index = ask.index, text](PdfPageRenderer* r) { emit r->pageFailed(index, text); }, ask);
        }
    }
}

// Starts the session's task unless it runs already. Called with the lock held.
void startWork(const std::shared_ptr<Session>& session)
{
    if (session->working)
        return;
    session->working = true;
    QThreadPool::globalInstance()->start([session] { work(session); });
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
    session_->waiting.removeIf([this](const PdfPageAsk& page) { return session_->underWay.contains(page); });
    if (session_->doc && !session_->waiting.isEmpty())
        startWork(session_);
}

void PdfPageRenderer::setDrawObserverForTesting(std::function<void(int index)> observer)
{
    const QMutexLocker locker(&drawObserverLock);
    drawObserver() = std::move(observer);
}

} // namespace veltaro::pdf

#include "moc_pdf_rasterizer.cpp"
