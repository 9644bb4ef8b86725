#include "support/keys.h"
#include "support/shown_text.h"
#include "support/wait.h"
#include "widgets/controls.h"
#include "widgets/growing_text_edit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace veltaro;

namespace {

// A window with one text area stopped at `limit`, the keyboard's focus in it.
struct LimitedArea {
    explicit LimitedArea(int limit)
    {
        window.resize(600, 400);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        limitTypedText(field, limit);
        test::showActive(&window);
        field->setFocus();
    }
    QString text() const { return field->toPlainText(); }

    QWidget window;
    QPlainTextEdit* field = new QPlainTextEdit;
};

} // namespace

// Typing and pasting stop at the limit, with the Korean words at the window; the text that
// was there stays and the pasted part is cut where the limit falls.
TEST(TextAreaLimit, TypingAndPastingStopAtTheLimitAndSaySo)
{
    LimitedArea area(10);
    test::typeText(QStringLiteral("안전점검 1234567"));
    ASSERT_TRUE(test::waitUntil([&] { return area.text().size() == 10; })) << area.text().toStdString();
    EXPECT_EQ(area.text(), QStringLiteral("안전점검 12345"));
    EXPECT_EQ(test::toastText(&area.window), QStringLiteral("10자까지 입력할 수 있습니다"));

    area.field->clear();
    area.field->insertPlainText(QStringLiteral("가나다"));
    area.field->moveCursor(QTextCursor::Start);
    area.field->insertPlainText(QStringLiteral("0123456789")); // as a paste inserts
    ASSERT_TRUE(test::waitUntil([&] { return area.text().size() == 10; })) << area.text().toStdString();
    EXPECT_EQ(area.text(), QStringLiteral("0123456가나다")) << "the paste is cut, not what was typed before";
}

// A text the program sets is kept whole, however long (a row stored before the bound); it
// can be shortened but not grown.
TEST(TextAreaLimit, AStoredLongerTextIsKeptAndOnlyShortened)
{
    LimitedArea area(10);
    const QString stored = QStringLiteral("오래 전에 저장된 긴 조치사항");
    area.field->setPlainText(stored);
    test::settle();
    EXPECT_EQ(area.text(), stored);
    area.field->moveCursor(QTextCursor::End);
    test::typeText(QStringLiteral("더"));
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(&area.window).contains(QStringLiteral("10자")); }));
    EXPECT_EQ(area.text(), stored);
    test::pressKey(Qt::Key_Backspace);
    EXPECT_EQ(area.text(), stored.chopped(1));
}

// The program's text areas stop at the server's bound for the desktop's text, where its
// one-line fields stop of themselves; a later limit replaces the first.
TEST(TextAreaLimit, TheProgramsTextAreasStopAtTheDesktopsBound)
{
    EXPECT_EQ(QLineEdit().maxLength(), TextBounds::documentText);
    GrowingTextEdit grown;
    grown.insertPlainText(QString(TextBounds::documentText + 5, QChar(u'가')));
    ASSERT_TRUE(test::waitUntil([&] { return grown.toPlainText().size() == TextBounds::documentText; }));

    LimitedArea area(10);
    limitTypedText(area.field, 3);
    area.field->insertPlainText(QStringLiteral("12345"));
    ASSERT_TRUE(test::waitUntil([&] { return area.text() == QStringLiteral("123"); })) << area.text().toStdString();
    EXPECT_EQ(test::toastText(&area.window), QStringLiteral("3자까지 입력할 수 있습니다"));
}
