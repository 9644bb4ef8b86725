/*
 * Takes a built document to the printer or into a folder, and stored PDFs into a folder. run()
 * asks first, then hands the one builder to print() or saveToChosenFolder(). These two and
 * downloadTicked() give runAsync the slow work, a function for its result and one for its
 * exception. The folder is chosen before the work starts, while printing needs the finished bytes
 * first. No state is kept between calls: what a later step needs travels in the captures.
 */
#include "desktop/widgets/kit/doc_output.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/print_service.h"
#include "platform/system/system_services.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// done() both closes the dialog and makes `answer` the value exec() returns. It does not pass
// through FormDialog::reject(), so a button here never raises the question about unsaved work.
QPushButton* answerButton(QDialog* dialog, const QString& text, const char* name, int answer)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(name));
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, answer] { dialog->done(answer); });
    return button;
}
} // namespace

std::optional<OutputChoice> DocOutput::ask(QWidget* parent)
{
    // These are dialog result codes. QDialog::Rejected is 0 and QDialog::Accepted is 1, so the own
    // answers start at 2 and cannot be taken for a plain accept.
    enum Answer { cancelled = QDialog::Rejected, print = 2, pdf = 3 };
    FormDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("outputChoiceDialog"));
    dialog.setWindowTitle(QStringLiteral("출력"));
    dialog.setMinimumWidth(360);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("출력"), &dialog);
    setRole(title, "dialogTitle");
    layout->addWidget(title);
    auto* message = new QLabel(QStringLiteral("인쇄하거나 PDF로 저장합니다."), &dialog);
    setTextStyle(message, TextStyle::bodyLarge);
    layout->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(answerButton(&dialog, QStringLiteral("취소"), "cancelButton", cancelled));
    buttons->addWidget(answerButton(&dialog, QStringLiteral("인쇄"), "printButton", print));
    QPushButton* save = answerButton(&dialog, QStringLiteral("PDF 저장"), "pdfButton", pdf);
    save->setProperty("kind", QStringLiteral("filled"));
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Esc and the window's × end in Rejected too, so they share the default branch with "취소".
    switch (dialog.exec()) {
    case print: return OutputChoice::print;
    case pdf: return OutputChoice::pdf;
    default: return std::nullopt;
    }
}

void DocOutput::print(QWidget* page, Build build, std::function<void()> onDone, OnError onError)
{
    // onError is handed over twice: runAsync gets it for a build that throws, and the result
    // function keeps a copy for a printer that fails.
    runAsync(
        page, std::move(build),
        [page, onDone, onError](QByteArray pdf) {
            // The window's events are handled while the pages go to the printer: the page may be gone.
            const QPointer<QWidget> alive(page);
            try {
                PrintService::instance().printPdf(page, pdf, QString());
            } catch (...) {
                // The handler may use the page, as the toast in run() does, so an error that
                // outlives the page is dropped.
                if (alive)
                    onError(std::current_exception());
                return;
            }
            // onDone may be empty, and run() passes it so: a successful print then says nothing.
            if (alive && onDone)
                onDone();
        },
        onError);
}

QString DownloadCount::text() const
{
    // The first part stands even when nothing was saved: 0 saved and 2 failed reads "다운로드 완료: 0건 /
    // 실패 2건".
    QString shown = QStringLiteral("다운로드 완료: %1건").arg(saved);
    if (failed > 0)
        shown += QStringLiteral(" / 실패 %1건").arg(failed);
    return shown;
}

QString DocOutput::chooseFolder(QWidget* page)
{
    return SystemServices::instance().chooseFolder(page, QStringLiteral("PDF를 저장할 폴더 선택"));
}

void DocOutput::saveToChosenFolder(QWidget* page, Build build, const QString& fileName,
                                   std::function<void(std::optional<QString>)> onDone, OnError onError)
{
    const QString folder = chooseFolder(page);
    if (folder.isEmpty()) {
        // A cancelled choice is answered before this method returns, a save only later. onDone is
        // called unchecked on both ways, so unlike in print() it must be set.
        onDone(std::nullopt);
        return;
    }
    runAsync(
        page,
        [build = std::move(build), folder, fileName] {
            const QString path = pathInsideFolder(folder, fileName);
            // build() runs before writeFileReplacing is entered, so a build that throws leaves an
            // older file of that name as it was.
            writeFileReplacing(path, build());
            return QDir::toNativeSeparators(path);
        },
        [onDone](QString path) { onDone(path); }, onError);
}

DownloadCount DocOutput::downloadInto(const QString& folder, const QList<PdfDownload>& files, const Fetch& fetch)
{
    DownloadCount count;
    QHash<QString, int> used;
    for (const PdfDownload& file : files) {
        try {
            const QByteArray bytes = fetch(file.url);
            QString name = file.fileName;
            // Counted under the name as given, and only after the fetch succeeded, so a failed
            // fetch uses up no number. Three files "a.pdf" become "a.pdf", "a (2).pdf" and "a
            // (3).pdf".
            const int seen = ++used[name];
            if (seen > 1) {
                // "report.pdf" has its dot at 6 and becomes "report (2).pdf". Without a dot (-1)
                // or with only a leading one (0) the number goes to the end.
                const int dot = name.lastIndexOf(QLatin1Char('.'));
                name.insert(dot > 0 ? dot : name.size(), QStringLiteral(" (%1)").arg(seen));
            }
            writeFileReplacing(pathInsideFolder(folder, name), bytes);
            ++count.saved;
        } catch (...) {
            qDebug().noquote() << QStringLiteral("PDF 다운로드 실패 (%1): ").arg(file.fileName)
                                      + errorText(std::current_exception());
            ++count.failed;
        }
    }
    return count;
}

bool DocOutput::downloadTicked(QWidget* page, QList<PdfDownload> files, Fetch fetch,
                               std::function<void(const QString& folder, const DownloadCount&)> onDone, OnError onError)
{
    const QString folder = chooseFolder(page);
    // On false neither callback runs, unlike the cancelled answer of saveToChosenFolder(). True
    // says only that the download started.
    if (folder.isEmpty())
        return false;
    runAsync(
        page,
        [files = std::move(files), fetch = std::move(fetch), folder] { return downloadInto(folder, files, fetch); },
        [folder, onDone = std::move(onDone)](const DownloadCount& count) { onDone(folder, count); },
        std::move(onError));
    return true;
}

void DocOutput::run(QWidget* page, Build build, const QString& fileName)
{
    const std::optional<OutputChoice> choice = ask(page);
    if (!choice)
        return;
    auto failed = [page](std::exception_ptr error) { Toast::showFailure(page, QStringLiteral("출력"), error); };
    if (*choice == OutputChoice::print) {
        print(page, std::move(build), {}, failed);
        return;
    }
    saveToChosenFolder(
        page, std::move(build), fileName,
        [page](std::optional<QString> path) {
            if (path)
                Toast::show(page, QStringLiteral("저장됨: ") + *path);
        },
        failed);
}

} // namespace veltaro
