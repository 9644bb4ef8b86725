#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace veltaro::test {

// A text with all white space removed, so that a PDF's line breaks do not matter.
inline QString compact(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Writes a test's PDF for the test to read and answers its path: a file of this process
// alone, so a run beside another of the same test (a loaded CI, a repeat) never reads the
// other's. A copy next to the test program is replaced whole, for a person to open.
inline QString writeTestPdf(const QString& name, const QByteArray& bytes)
{
    static QTemporaryDir own;
    const QString path = own.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/pdf-output");
    QDir().mkpath(dir);
    QSaveFile shown(dir + QLatin1Char('/') + name);
    if (shown.open(QIODevice::WriteOnly)) {
        shown.write(bytes);
        shown.commit();
    }
    return path;
}

// Runs a poppler tool and answers its standard output.
inline QString popplerOutput(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text of one page (from 1), or of the whole file with page 0.
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    return popplerOutput(QStringLiteral("pdftotext"), args);
}

inline QString pdfInfoField(const QString& path, const QString& field)
{
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {path});
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(field)),
                                QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

// Page `page` (from 1) drawn at `dpi` by pdftoppm; a null image when it cannot be drawn.
inline QImage pdfPageImage(const QString& path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    popplerOutput(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-f"), number, QStringLiteral("-l"), number, QStringLiteral("-r"),
                   QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), path, root});
    return QImage(root + QStringLiteral(".png"));
}

// One word as pdftotext places it: its page (from 1), text and box in points.
struct PdfWord {
    int page = 0;
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
    double height() const { return bottom - top; }
};

// Every word of the file in reading order, from pdftotext's boxes.
inline QList<PdfWord> pdfWords(const QString& path)
{
    const QString html =
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QStringLiteral("<page ")) {
            ++page;
            continue;
        }
        words.append({page, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()});
    }
    return words;
}

// The height pdftotext gives a word of NanumGothic set in `points`.
inline double wordHeightOf(double points) { return points * 1.15; }

inline int pdfPageCount(const QString& path) { return pdfInfoField(path, QStringLiteral("Pages")).toInt(); }

} // namespace veltaro::test
