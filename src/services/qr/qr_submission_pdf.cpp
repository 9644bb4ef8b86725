/*
 * Builds the printed A4 sheet of one QR submission, then names and saves it. buildBytes stacks the
 * title, the header table, the answers and the signature line, mostly made by helpers that return
 * a Node, and hands them to one PdfDocument flow. The signature picture is fetched on the way; the
 * other content comes from the arguments. saveToFile joins fileName and buildBytes and needs no
 * earlier call.
 */
#include "services/qr/qr_submission_pdf.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/http/image_fetch.h"
#include "platform/pdf/pdf_clipped_text.h"
#include "platform/pdf/pdf_document.h"

#include <QImage>

namespace veltaro {

namespace {
using namespace pdf;

// Lines a name, a title or an answer's group prints at most: past them it is cut with "…".
// What a worker answered (an item, a note) flows on over pages instead.
constexpr int kNameLines = 3;

Node cell(const QString& content, const TextStyle& style, const BoxStyle& boxStyle)
{
    return box(text(content, style), boxStyle);
}

Node cutCell(const QString& content, const TextStyle& style, const BoxStyle& boxStyle)
{
    return box(clippedText(content, style, kNameLines), boxStyle);
}

// Two label and value pairs per row: the labels keep 70 each and the two values share the rest
// equally. Site and writer names go through cutCell because their length is open; the time has a
// fixed format.
Node headerTable(const QrSubmission& s, const QString& siteName)
{
    const TextStyle label{.size = 9, .bold = true, .color = QrSubmissionPdf::dark, .align = Qt::AlignCenter};
    const TextStyle value{.size = 9, .color = QrSubmissionPdf::body, .align = Qt::AlignLeft | Qt::AlignVCenter};
    const BoxStyle labelBox{.padding = Edges::symmetric(4, 5), .fill = QrSubmissionPdf::labelFill};
    const BoxStyle valueBox{.padding = Edges::symmetric(6, 5)};
    Table t;
    t.columns = {Col::fixed(70), Col::flex(1), Col::fixed(70), Col::flex(1)};
    t.grid = Border::all(0.5, QrSubmissionPdf::line);
    t.rows.append({{cell(QStringLiteral("현장명"), label, labelBox), cutCell(siteName, value, valueBox),
                    cell(QStringLiteral("작성자"), label, labelBox),
                    cutCell(s.writerName.value_or(QString()), value, valueBox)}});
    t.rows.append(
        {{cell(QStringLiteral("작성일시"), label, labelBox), cell(QrSubmissionPdf::timeText(s), value, valueBox),
          cell(QStringLiteral("종류"), label, labelBox), cell(s.kindLabel(), value, valueBox)}});
    return table(t);
}

Node answersTable(const QList<QJsonObject>& answers)
{
    const TextStyle head{.size = 8.5, .bold = true, .color = QrSubmissionPdf::dark, .align = Qt::AlignCenter};
    const BoxStyle headBox{.padding = Edges::symmetric(3, 5), .fill = QrSubmissionPdf::headerFill};
    const BoxStyle cellBox{.padding = Edges::symmetric(3, 4)};
    const auto styled = [](Qt::Alignment horizontal, const QColor& color = QrSubmissionPdf::body) {
        return TextStyle{.size = 8.5, .color = color, .align = horizontal | Qt::AlignVCenter};
    };
    Table t;
    // The fixed columns come off first and the rest is split 2:5:3, so 450 left over gives 90 to
    // the group, 225 to the item and 135 to the note.
    t.columns = {Col::fixed(34), Col::flex(2), Col::flex(5), Col::fixed(52), Col::flex(3)};
    t.grid = Border::all(0.5, QrSubmissionPdf::line);
    t.headerRows = 1;
    TableRow header;
    for (const char* title : {"번호", "구분", "점검 항목", "결과", "비고"})
        header.cells << cell(QString::fromUtf8(title), head, headBox);
    t.rows.append(header);
    for (const QJsonObject& a : answers) {
        const QString result = QrSubmission::answerField(a, "result");
        // Matches this exact word; another result, or an empty one, keeps the body colour.
        const QColor resultColor = result == QStringLiteral("불량") ? QrSubmissionPdf::failed : QrSubmissionPdf::body;
        t.rows.append({{cell(QrSubmission::answerField(a, "no"), styled(Qt::AlignHCenter), cellBox),
                        cutCell(QrSubmission::answerField(a, "group"), styled(Qt::AlignLeft), cellBox),
                        cell(QrSubmission::answerField(a, "text"), styled(Qt::AlignLeft), cellBox),
                        cell(result, styled(Qt::AlignHCenter, resultColor), cellBox),
                        cell(QrSubmission::answerField(a, "note"), styled(Qt::AlignLeft), cellBox)}});
    }
    return table(t);
}

Node signatureLine(const QrSubmission& s)
{
    std::optional<QByteArray> signature;
    // The URL comes with the submission, so it is requested only when it points into the project's
    // own storage; with another address `signature` stays empty and nothing is fetched.
    if (s.signatureUrl && Backend::client().storage().isPublicObjectUrl(*s.signatureUrl))
        signature = fetchImage(*s.signatureUrl);
    const TextStyle writer{.size = 10, .color = QrSubmissionPdf::body, .align = Qt::AlignRight | Qt::AlignVCenter};
    const TextStyle mark{.size = 10, .color = QrSubmissionPdf::signMark, .align = Qt::AlignCenter};
    QList<Node> sign{text(QStringLiteral("( 서명 )"), mark)};
    // The picture is stacked with the mark instead of replacing it, and bytes whose image size
    // cannot be read are left out, so "( 서명 )" is printed either way.
    if (signature && encodedImageSize(*signature).isValid())
        sign << image(*signature, {.height = 16});
    return row({flexItem(clippedText(
                    QStringLiteral("작성자 : ") + s.writerName.value_or(QString()) + QStringLiteral("   "), writer, 2)),
                autoItem(stack(sign))},
               CrossAlign::center);
}
} // namespace

QString QrSubmissionPdf::timeText(const QrSubmission& submission)
{
    if (!submission.createdAt)
        return {};
    // A submission created at 15:30 UTC on 6 March reads as 00:30 on 7 March in a UTC+9 zone.
    return submission.createdAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QByteArray QrSubmissionPdf::buildBytes(const QrSubmission& submission, const QString& siteName)
{
    const QString title = submission.formTitle.value_or(QStringLiteral("점검표"));
    const QList<QJsonObject> answers = submission.answers();
    QList<Node> blocks{
        clippedText(title, {.size = 17, .bold = true, .color = dark, .align = Qt::AlignHCenter | Qt::AlignTop},
                    kNameLines),
        gap(12), headerTable(submission, siteName), gap(10), answersTable(answers.mid(0, maxPrintedAnswers))};
    // With 620 answers the table holds the first 500 and this line names 620 and 500; exactly 500
    // answers print without it.
    if (answers.size() > maxPrintedAnswers)
        blocks << gap(8)
               << text(QStringLiteral("점검 항목 %1개 중 앞의 %2개만 인쇄했습니다.")
                           .arg(answers.size())
                           .arg(maxPrintedAnswers),
                       {.size = 10, .color = body});
    if (answers.isEmpty())
        blocks << gap(12) << text(QStringLiteral("점검 항목이 없습니다."), {.size = 10, .color = body});
    // Keeps the writer and the signature from being split by a page break.
    blocks << gap(18) << keepTogether(signatureLine(submission));
    PdfDocument doc;
    doc.setTitle(title);
    doc.addFlow(blocks, PageFormat::a4Portrait(Edges::symmetric(28, 26)));
    return doc.toPdf();
}

QString QrSubmissionPdf::fileName(const QrSubmission& submission)
{
    // The same local day that timeText prints, so the file name and the sheet agree.
    const QDate day = submission.createdAt ? submission.createdAt->toLocalTime().date() : Clock::instance().today();
    const QString title =
        submission.formTitle ? cleanFileName(*submission.formTitle, QString()) : QStringLiteral("점검표");
    const QString writer = cleanFileName(submission.writerName.value_or(QString()).trimmed(), QString());
    // The title is joined on after the arg calls, so a "%1" inside it stays plain text. A writer
    // that comes out empty adds no parentheses, as in "3월 7일 점검표.pdf".
    QString name = QStringLiteral("%1월 %2일 ").arg(day.month()).arg(day.day()) + title;
    if (!writer.isEmpty())
        name += QLatin1Char('(') + writer + QLatin1Char(')');
    return name + QStringLiteral(".pdf");
}

QString QrSubmissionPdf::saveToFile(const QrSubmission& submission, const QString& siteName, const QString& folder)
{
    const QString path = pathInsideFolder(folder, fileName(submission));
    // The bytes are complete before the write starts, so an exception while building leaves an
    // earlier file of that name as it was.
    writeFileReplacing(path, buildBytes(submission, siteName));
    return path;
}

} // namespace veltaro
