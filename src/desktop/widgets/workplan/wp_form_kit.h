#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLayout;
class QLineEdit;
class QObject;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace veltaro {

class ElidedLabel;
class GrowingTextEdit;

// The pieces the work-plan and work-permit editors draw their paper forms with.

// The scrolling area under an editor's top bar: the form at most 820 wide, centred; its
// parts go into `host`.
QScrollArea* wpFormScroll(QVBoxLayout*& host);
// A bordered cell with a centred text in one of the form's roles ("wpHeadLabel", ...).
QLabel* wpCellLabel(const QString& text, const char* role, int minHeight = 26);
// A table's grid: no margins, no spacing, so the cells' borders meet.
QGridLayout* wpTableGrid(QWidget* box);
// The parts stacked without gaps.
QWidget* wpColumn(std::initializer_list<QWidget*> parts);
// The height of a table's row of one line.
constexpr int wpRowHeight = 30;
// A bordered cell of a table with a centred, wrapped text: a shaded heading ("wpHeadLabel")
// or a plain value ("wpCell"); a fixed width when given.
QLabel* wpFixedCell(const QString& text, const char* role, int width = 0, int minHeight = wpRowHeight);
// Form fields of a row's height that write every change into `store`: one line, or a
// wrapped cell of up to two lines.
QLineEdit* wpBoundLine(QObject* owner, const QString& text, std::function<void(const QString&)> store,
                       Qt::Alignment align);
GrowingTextEdit* wpBoundLines(QObject* owner, const QString& text, std::function<void(const QString&)> store);
// A bordered cell holding `tick` in its middle.
QFrame* wpTickCell(QCheckBox* tick, int width);
// A text button with a plus icon under a table, e.g. "항목 추가".
QPushButton* wpAddButton(const QString& text, const QString& name);
QWidget* wpRightAligned(QWidget* widget);
// The title band over the form's head block; `row` takes the title and anything beside it.
QFrame* wpTitleBand(QLayout* row);
// Puts `fresh` where `shown` stood. The old form leaves the page at once, so nothing finds
// its cells, and is deleted once the signal that asked (a button inside it) has returned.
void wpSwapForm(QVBoxLayout* host, QPointer<QWidget>& shown, QWidget* fresh);
// A numbered section's band: its title and, at the right, an optional action.
QFrame* wpBand(const QString& title, QWidget* action = nullptr);
// A date cell: shows `current` as yyyy-MM-dd (empty when unset); a click opens the picker
// (2000-01-01 to 2100-01-01, on the shown date or today) and hands over the picked day.
QPushButton* wpDateButton(QWidget* page, std::function<std::optional<QDate>()> current,
                          std::function<void(QDate)> onPicked);
// "결 재" over "작성자", "현장대리인", "건설사업기술인(안전)" and three seal cells of
// `cellHeight`; `cells` receives them, to anchor the seats' slots.
QWidget* wpApprovalGrid(int cellHeight, std::array<QFrame*, 3>& cells);

// The editors' dark top bar: back ("뒤로"), the document's title over the path, then "복사",
// "임시저장", "미리보기", "출력" ("인쇄", "PDF 파일로 저장") and, from the editor's frame, "저장".
struct WpTopBarActions {
    std::function<void()> back;
    std::function<void()> copy;
    std::function<void()> tempSave;
    std::function<void()> preview;
    std::function<void()> print;
    std::function<void()> savePdf;
};

struct WpTopBar {
    QFrame* bar = nullptr;
    ElidedLabel* subtitle = nullptr;
    QPushButton* copy = nullptr;
    QList<QPushButton*> actions; // "복사", "임시저장", "미리보기", "출력"
    QHBoxLayout* row = nullptr;

    // Puts the editor's frame ("저장" and its busy bar) last; the frame's own back button
    // gives way to the bar's.
    void placeSaveFrame(QWidget* frame, QToolButton* frameBack, QPushButton* save);
};

WpTopBar wpTopBar(QWidget* page, const QString& title, const WpTopBarActions& actions);

// "이전 … 복사": one entry per earlier document (its name and, smaller, its date) under
// lines; a click closes the dialog with that entry, a dismissal with nothing.
class EarlierDocDialog : public FormDialog {
    Q_OBJECT
public:
    EarlierDocDialog(const QString& title, const QList<QPair<QString, QString>>& entries, QWidget* parent = nullptr);

    // What a click on entry `index` does.
    void choose(int index);
    std::optional<int> chosen() const { return chosen_; }
    int entryCount() const;

private:
    QListWidget* list_ = nullptr;
    std::optional<int> chosen_;
};

std::optional<int> pickEarlierDoc(QWidget* page, const QString& title, const QList<QPair<QString, QString>>& entries);

} // namespace veltaro
