#pragma once

#include <gtest/gtest.h>

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "models/cost/cost_statement.h"
#include "support/fake_system_services.h"
#include "support/sample_sites.h"
#include "support/shell_routes.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/app_theme.h"
#include "widgets/toast.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>

// The cost statement pages, reached by their addresses in a window of their own.
namespace veltaro::costtest {

inline QString toastText(QWidget* page)
{
    Toast* toast = page ? Toast::current(page->window()) : nullptr;
    return toast ? toast->text() : QString();
}

inline SafetyHealthCost shcOf(const QString& siteId, const QString& yearMonth,
                              const QString& round = QStringLiteral("총괄분"))
{
    SafetyHealthCost s = SafetyHealthCost::fromJson({{"id", ""}});
    s.siteId = siteId;
    s.yearMonth = yearMonth;
    s.round = round;
    return s;
}

// Types `text` key by key, as a user does.
inline void typeInto(QLineEdit* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

inline void eraseAll(QLineEdit* field)
{
    field->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

// The program's routes, shown in a window of their own.
struct CostScreens : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2025, 3, 14), QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    test::ScopedFakeSystemServices system;
    test::TempDir downloads;
    DesktopRouter router{test::shellRoutesAlone(), [] { return true; }};

    CostScreens()
    {
        system->downloads = downloads.path();
        router.view()->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        router.view()->resize(1440, 900);
        router.view()->show();
    }

    template <typename Page>
    Page* open(const QString& address)
    {
        router.go(QStringLiteral("/desktop/forms")); // a page of its own, also for the same path
        router.go(address);
        auto* page = dynamic_cast<Page*>(router.currentPage());
        EXPECT_NE(page, nullptr) << address.toStdString();
        return page;
    }
    template <typename Editor>
    Editor* openEditor(const QString& address)
    {
        Editor* editor = open<Editor>(address);
        EXPECT_TRUE(test::waitUntil([&] { return editor && !editor->isPreparing(); }));
        return editor;
    }
    QStringList downloaded() const { return QDir(downloads.path()).entryList(QDir::Files, QDir::Name); }
};

// The cost pages in a window as large as the screen of the run gives (ctest runs these again
// on a 1366 x 768 laptop and Full HD at 125 % and 150 %).
struct CostNotesOnScreen : CostScreens {
    CostNotesOnScreen()
    {
        router.view()->resize(QGuiApplication::primaryScreen()->availableGeometry().size().boundedTo({1440, 900}));
    }
};

// Whether `label` is given the height its text needs at its width.
inline bool showsWhole(const QWidget* label)
{
    return label->height()
           >= (label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height());
}

// The shown widgets of the scrolled page around `note` that it covers, by class and role: a
// note takes its own space, so none.
inline QStringList coveredBy(const QWidget* note)
{
    QStringList covered;
    const QWidget* page = note->window();
    for (const QWidget* w = note->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QScrollArea*>(w)) {
            page = static_cast<const QScrollArea*>(w)->widget();
            break;
        }
    const QRect area(note->mapToGlobal(QPoint()), note->size());
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (w == note || !w->isVisible() || w->isAncestorOf(note) || note->isAncestorOf(w))
            continue;
        if (area.intersects(QRect(w->mapToGlobal(QPoint()), w->size())))
            covered << QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()),
                                                   w->property("role").toString());
    }
    return covered;
}

} // namespace veltaro::costtest
