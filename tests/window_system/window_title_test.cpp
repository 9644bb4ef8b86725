#include "desktop/app_window.h"
#include "desktop/veltaro_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <functional>

using namespace veltaro;

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection(), cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

// The window's name as the X server holds it (what title bars and task bars show).
QString serverWindowName(QWidget* window)
{
    QApplication::sync();
    const auto cookie = xcb_get_property(connection(), 0, xcb_window_t(window->winId()), atom("_NET_WM_NAME"),
                                         atom("UTF8_STRING"), 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection(), cookie, nullptr);
    if (!reply)
        return {};
    const QString name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                           xcb_get_property_value_length(reply));
    free(reply);
    return name;
}

} // namespace

TEST(WindowSystem, TheMainWindowAndDialogsCarryExactlyTheirTitles)
{
    AppWindow window;
    window.prepare();
    window.showAndFocus();
    EXPECT_EQ(serverWindowName(&window), QStringLiteral("VELTARO 안전관리 (데스크톱)"));

    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("사진 선택"));
    dialog.show();
    EXPECT_EQ(serverWindowName(&dialog), QStringLiteral("사진 선택"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "no X display: skipped\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    setApplicationIdentity();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
