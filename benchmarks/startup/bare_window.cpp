// The baseline of the start-up benchmark: a bare Qt window of the program's size with a
// short text label, as a plain Qt program shows one, that reports its first painted frame
// the same way the program does. Its text has Qt read the installed fonts and lay out a line
// before the first frame, as any window with words in it must. With VELTARO_STARTUP_CLICK
// set it has a column with a button of that text beside the page, and a click on the button
// swaps in a new page, as the program's sidebar does.
#include "desktop/startup_probe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QWidget* page(const QString& text, const QColor& fill)
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, fill);
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(text));
    layout->addStretch();
    return page;
}

void addPageSwap(QWidget& window, const QString& buttonText)
{
    auto* row = new QHBoxLayout(&window);
    auto* column = new QVBoxLayout;
    auto* button = new QPushButton(buttonText);
    column->addWidget(button);
    column->addStretch();
    row->addLayout(column);
    auto* current = page(QStringLiteral("home"), Qt::lightGray);
    row->addWidget(current, 1);
    QObject::connect(button, &QPushButton::clicked, &window, [row, current]() mutable {
        QWidget* next = page(QStringLiteral("page"), Qt::white);
        row->replaceWidget(current, next);
        delete current;
        current = next;
    });
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1440, 900);
    window.setWindowTitle(QStringLiteral("bare"));
    if (const QString click = qEnvironmentVariable("VELTARO_STARTUP_CLICK"); !click.isEmpty())
        addPageSwap(window, click);
    else
        (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("VELTARO")), 0, Qt::AlignCenter);
    veltaro::installStartupProbe(&window);
    window.show();
    return app.exec();
}
