/*
 * Builds the education record of one log as PDF bytes, writes it to disk and names the file.
 * buildBytes decides from the sections whether the whole record is wanted, lets gather read the
 * rows and download the pictures into a PrintData, then hands that to the page builders, whose
 * node lists addFramed turns into pages. Reading is finished before the first page is laid out. A
 * failed read becomes an empty value through orFallback, and a picture that did not arrive is not
 * stored, so the page builders have to cope with gaps.
 */
#include "services/edu/edu_log_pdf.h"

#include "constants/edu/edu_kind.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/files/user_folders.h"
#include "platform/pdf/pdf_document.h"
#include "services/edu/edu_log_pdf_parts.h"
#include "services/edu/education_log_photo_service.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/sites/worker_profile_service.h"

#include <QDebug>
#include <QRegularExpression>

namespace veltaro {

namespace {
using namespace pdf;
using namespace edupdf;

// Attendees per sign sheet. Keep it at twice kSheetRows of the attendee pages: the roster has 2 x
// 20 places, so with a larger number here the people past the 40th of a slice would not be
// printed.
constexpr int kSheetSize = 40;
constexpr int kMsdsPhotos = 2;

// What a read that may fail answers instead; the failure goes to the log only.
template <typename T, typename Read>
T orFallback(const char* what, Read read, T fallback = {})
{
    try {
        return read();
    } catch (...) {
        // current_exception() holds the failure only while this handler runs, so its text is taken
        // here.
        qDebug().noquote() << QStringLiteral("EduLogPdf ") + QString::fromUtf8(what) + QStringLiteral(" 실패: ")
                                  + errorText(std::current_exception());
        return fallback;
    }
}

QString siteNameOf(const std::optional<QString>& siteId)
{
    if (!siteId || siteId->isEmpty())
        return {};
    return orFallback<QString>("현장명", [&] {
        const QJsonObject row = Backend::client()
                                    .from(QStringLiteral("sites"))
                                    .select(QStringLiteral("name"))
                                    .eq(QStringLiteral("id"), *siteId)
                                    .single();
        // A missing or non-text name reads as an empty string, the same answer as a failed read.
        return row.value(QStringLiteral("name")).toString();
    });
}

// Reads and downloads what the pages print besides the log; every picture through fetchImage
// (http or https, an image within the size cap), a few at once.
PrintData gather(const EducationLog& log, const std::optional<QString>& logId, bool whole)
{
    PrintData data;
    data.dateText = log.logDate ? log.logDate->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    if (!logId || !whole) {
        data.siteName = siteNameOf(log.siteId);
        return data;
    }
    // The site's name, the photos and the attendees are read together.
    QList<EducationLogPhoto> photos;
    // Each task writes its own target (siteName, photos, attendees), so they need no lock. Each
    // also catches its own failure in orFallback, so one failed read leaves the other two
    // standing. *logId holds a value here because of the return above.
    runTogether({[&] { data.siteName = siteNameOf(log.siteId); },
                 [&] {
                     photos = orFallback<QList<EducationLogPhoto>>(
                         "사진 목록", [&] { return EducationLogPhotoService::list(*logId); });
                 },
                 [&] {
                     data.attendees = orFallback<QList<WorkerProfile>>(
                         "참석자 목록", [&] { return WorkerProfileService::attendeesForLog(*logId); });
                 }});

    // One list for one batch of downloads, in the order photos, signatures, evidence. The results
    // are told apart by position alone: with 2 photos and 3 signers, signatures are at 2 to 4 and
    // evidence starts at 5.
    QStringList urls;
    for (const EducationLogPhoto& photo : photos.mid(0, kMsdsPhotos))
        urls << photo.fileUrl;
    const qsizetype photoCount = urls.size();
    QStringList signers;
    for (const WorkerProfile& attendee : data.attendees)
        if (attendee.signatureUrl && !attendee.signatureUrl->isEmpty()) {
            // The id and the url are appended in step, so signers[i] belongs to urls[photoCount +
            // i].
            signers << attendee.id;
            urls << *attendee.signatureUrl;
        }
    // Evidence is keyed by url, so a url that several entries share is downloaded once.
    QStringList evidence;
    for (const WorkerProfile& attendee : data.attendees)
        for (const EvidenceEntry& entry : evidenceEntries(attendee))
            if (!evidence.contains(entry.url))
                evidence << entry.url;
    urls << evidence;

    SpooledPictures spool;
    const QList<std::optional<Node>> pictures = spool.fetchAll(urls);
    for (qsizetype i = 0; i < photoCount; ++i)
        if (pictures[i])
            data.photos << *pictures[i];
    // A photo that did not download gives its place to the next one.
    for (qsizetype i = photoCount; i < photos.size() && data.photos.size() < kMsdsPhotos; ++i)
        if (std::optional<Node> picture = spool.fetch(photos[i].fileUrl))
            data.photos << *picture;
    for (qsizetype i = 0; i < signers.size(); ++i)
        if (const std::optional<Node>& picture = pictures[photoCount + i])
            data.signatures.insert(signers[i], *picture);
    for (qsizetype i = 0; i < evidence.size(); ++i)
        if (const std::optional<Node>& picture = pictures[photoCount + signers.size() + i])
            data.evidence.insert(evidence[i], *picture);
    return data;
}

void addFramed(PdfDocument& doc, const QList<Node>& parts)
{
    // Built on the first call and shared by all framed pages.
    static const PageFormat format = PageFormat::a4Portrait(Edges{mm(12), mm(10), mm(12), mm(12)});
    doc.addFramedPage(column(parts), format, {.padding = Edges::all(7), .border = Border::all(1.2)});
}
} // namespace

QByteArray EduLogPdf::buildBytes(const EducationLog& log, const std::optional<QString>& logId,
                                 const QSet<int>& sections)
{
    const bool whole = sections.contains(0);
    const PrintData data = gather(log, logId, whole);
    PdfDocument doc;
    doc.setTitle(QStringLiteral("안전보건교육일지"));
    if (!whole) {
        doc.addPage(text(QStringLiteral("출력할 내용이 없습니다"), {.size = 14, .align = Qt::AlignCenter}),
                    PageFormat::a4Portrait(28));
        return doc.toPdf();
    }
    addFramed(doc, mainPage(log, data));
    addFramed(doc, msdsPage(log, data));
    // Without attendees the record still gets a blank pledge and one sheet with empty places 1 to
    // 40, to be filled in by hand.
    if (data.attendees.isEmpty()) {
        addFramed(doc, pledgePage(log, data, nullptr));
        addFramed(doc, signSheetPage(log, data, {}, 1));
        return doc.toPdf();
    }
    // 95 attendees give slices starting at 0, 40 and 80, numbered from 1, 41 and 81; mid() cuts
    // the last one to 15.
    for (qsizetype first = 0; first < data.attendees.size(); first += kSheetSize)
        addFramed(doc, signSheetPage(log, data, data.attendees.mid(first, kSheetSize), int(first) + 1));
    for (const WorkerProfile& attendee : data.attendees) {
        addFramed(doc, pledgePage(log, data, &attendee));
        for (const QList<Node>& page : evidencePages(attendee, data))
            addFramed(doc, page);
    }
    return doc.toPdf();
}

QString EduLogPdf::saveToFile(const EducationLog& log, const std::optional<QString>& logId, const QSet<int>& sections)
{
    // The document is built before the file is touched, so a build that throws leaves an existing
    // file as it was.
    const QByteArray bytes = buildBytes(log, logId, sections);
    const QString path = pathInsideFolder(UserFolders::currentDownloads(), fileName(log));
    writeFileReplacing(path, bytes);
    return path;
}

QString EduLogPdf::fileName(const EducationLog& log)
{
    const QDate date = log.logDate.value_or(Clock::instance().today());
    QString name = EduKind::labelOf(log.eduCategory).remove(QLatin1Char(' '));
    const EduKind* kind = EduKind::byCode(log.eduCategory);
    if (kind && kind->code == EduKind::specialCode && log.specialWorkNo)
        name += QStringLiteral("(제%1호)").arg(*log.specialWorkNo);
    // With no label, no date and no document number, on 4 March 2025 the result is "2025-03-04
    // 교육일지 문서1.pdf".
    if (name.isEmpty())
        name = QStringLiteral("교육일지");
    QString text = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + name + QStringLiteral(" 문서")
                   + QString::number(log.docNo.value_or(1));
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|]"));
    return text.remove(refused) + QStringLiteral(".pdf");
}

} // namespace veltaro
