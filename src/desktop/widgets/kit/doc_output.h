#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace veltaro {

enum class OutputChoice { print, pdf };

// What a download of several files did; text(): "다운로드 완료: 3건", and " / 실패 1건"
// after failures.
struct DownloadCount {
    int saved = 0;
    int failed = 0;
    QString text() const;
};

// One stored PDF of a download: its address and the name it gets in the folder.
struct PdfDownload {
    QString url;
    QString fileName;
};

// Printing and saving a built document. The PDF is built off the UI thread; dialogs and
// answers come back on it only while `page` lives.
class DocOutput {
public:
    // Builds the PDF; runs on a worker thread, so it captures values, never widgets.
    using Build = std::function<QByteArray()>;
    using OnError = std::function<void(std::exception_ptr)>;

    // The dialog "출력" ("인쇄하거나 PDF로 저장합니다.") with "취소", "인쇄" and a filled
    // "PDF 저장"; nothing for "취소" or dismissal.
    static std::optional<OutputChoice> ask(QWidget* parent);

    // The folder a PDF download goes into, asked for ("PDF를 저장할 폴더 선택"); empty when
    // the person cancelled.
    static QString chooseFolder(QWidget* page);

    // Builds the PDF and opens the system print dialog on it.
    static void print(QWidget* page, Build build, std::function<void()> onDone, OnError onError);
    // Asks for a folder ("PDF를 저장할 폴더 선택"): cancelled answers nothing and builds
    // nothing. Otherwise builds the PDF, writes it there under `fileName` (replacing a file of
    // that name) and answers the path.
    static void saveToChosenFolder(QWidget* page, Build build, const QString& fileName,
                                   std::function<void(std::optional<QString>)> onDone, OnError onError);

    // Reads a stored file's bytes by its address; throws when it cannot.
    using Fetch = std::function<QByteArray(const QString& url)>;
    // Fetches each file and writes it into `folder` (replacing a file of that name). A name
    // already written in this run gets " (2)", " (3)" before its extension, so every ticked
    // document is kept. A file that fails is counted and logged, and the rest go on.
    static DownloadCount downloadInto(const QString& folder, const QList<PdfDownload>& files, const Fetch& fetch);
    // The ticked-PDF download of a list: asks for the folder ("PDF를 저장할 폴더 선택"), then
    // runs downloadInto off the UI thread and answers the folder and the count while `page`
    // lives. Answers false and starts nothing when the person cancelled.
    static bool downloadTicked(QWidget* page, QList<PdfDownload> files, Fetch fetch,
                               std::function<void(const QString& folder, const DownloadCount&)> onDone,
                               OnError onError);

    // A list row's "출력": asks, then prints or saves; "저장됨: " and the path after a save,
    // "출력 실패: " and the error after any failure.
    static void run(QWidget* page, Build build, const QString& fileName);
};

} // namespace veltaro
