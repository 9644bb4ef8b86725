/*
 * Fills and edits the memo part of the dashboard: important tasks, today's and tomorrow's memos,
 * and all daily memos grouped by month. Additions, favourite changes and deletions go through
 * afterWrite(), which runs the write and then calls reloadMemos(); edits made in a dialog save
 * there and lead to the same re-read. The new lists reach the screen through applyMemos(), which
 * the full dashboard load uses too. Rows are never patched in place: each refresh clears a list
 * and builds it again from data_.memos, so handlers hold copies of the memo or id they need.
 */
#include "desktop/screens/home/site_manager_home.h"

#include "desktop/screens/home/site_manager_home_cards.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "platform/async/async.h"
#include "services/home/home_memo_service.h"
#include "theme/action_colors.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

using namespace SiteManagerDashboard;
using namespace HomeCards;

// Stores the lists first, because refreshImportant and refreshMonths read data_.memos. Placing
// comes last, once all four lists have their new rows.
void SiteManagerHome::applyMemos(const MemoBoardLists& memos)
{
    data_.memos = memos;
    refreshImportant();
    refreshDaily(todayList_, memos.today);
    refreshDaily(tomorrowList_, memos.tomorrow);
    refreshMonths();
    for (QVBoxLayout* list : {importantList_, todayList_, tomorrowList_, monthList_})
        placeRows(list);
}

// Re-reads only the memos, leaving costs and work lists alone. The optional callback runs after
// applyMemos, so it can rely on data_.memos being current; it is not called when the read fails,
// and the old lists then stay.
void SiteManagerHome::reloadMemos(std::function<void()> then)
{
    const QDate today = todayDate();
    const QDate tomorrow = tomorrowDate();
    runAsync(
        this, [today, tomorrow] { return loadMemos(today, tomorrow); },
        [this, then](const MemoBoardLists& memos) {
            applyMemos(memos);
            emit refreshed();
            if (then)
                then();
        },
        [](const std::exception_ptr&) {});
}

// Runs a memo write off the UI thread; on success the memo lists are read again. A failed
// write shows nothing and leaves the board as it was.
void SiteManagerHome::afterWrite(std::function<void()> write, std::function<void()> onDone)
{
    runAsync(
        this, std::move(write),
        [this, onDone] {
            // Runs only after a successful write and before the re-read starts, so an input row
            // can be reset without waiting for the new lists.
            if (onDone)
                onDone();
            reloadMemos();
        },
        [](const std::exception_ptr&) {});
}

// Adds an input row under a list. Enter and the plus button run the same handler, which has to
// cope with empty text itself. The field is returned so the caller can keep it for reading the
// text later.
QLineEdit* SiteManagerHome::addField(QVBoxLayout* into, std::function<void()> onAdd)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("메모 추가"));
    setRole(field, "homeMemoField");
    QToolButton* add = iconButton(kitIcon(KitIcon::add, AppColors::primary, 16), {}, {}, 16);
    connect(field, &QLineEdit::returnPressed, this, onAdd);
    connect(add, &QToolButton::clicked, this, onAdd);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(field, 1);
    row->addWidget(add);
    into->addWidget(box);
    guardAddRow(box, onAdd);
    return field;
}

QWidget* SiteManagerHome::buildImportantCard()
{
    Card card = makeCard(QStringLiteral("📌"), QStringLiteral("중요 업무"));
    importantList_ = addListBox(card.body);
    importantField_ = addField(card.body, [this] { addImportant(); });
    return card.frame;
}

QWidget* SiteManagerHome::buildMonthColumn()
{
    Card card = makeCard(QStringLiteral("🗂️"), QStringLiteral("월별 메모모음"));
    monthList_ = addListBox(card.body);
    return card.frame;
}

QWidget* SiteManagerHome::buildDailyColumn(const QDate& date, bool isToday)
{
    auto* badge = styledLabel(isToday ? QStringLiteral("오늘") : QStringLiteral("내일"),
                              isToday ? "homeTodayBadge" : "homeTomorrowBadge");
    Card card = makeCard(QStringLiteral("🗓️"), HomeMemo::ymdKo(date), {}, badge);
    // References to the member pointers, so one method sets up either column and the assignments
    // below land in the right members.
    QVBoxLayout*& list = isToday ? todayList_ : tomorrowList_;
    list = addListBox(card.body);
    QLineEdit*& field = isToday ? todayField_ : tomorrowField_;
    // Looks the field up when the handler runs, not now: the member is still unset while addField
    // is creating it.
    field = addField(card.body, [this, isToday, date] { addDaily(isToday ? todayField_ : tomorrowField_, date); });
    card.body->addWidget(styledLabel(isToday
                                         ? QStringLiteral("매일 17:00 자동모드 → 안전업무일지 '안전관계기록' 반영")
                                         : QStringLiteral("해당일 17:00 자동모드 → 안전업무일지 '안전관계기록' 반영"),
                                     "homeDailyNote"));
    return card.frame;
}

// Shows the empty text or one row per memo. These rows get no click handlers, so only the close
// button acts.
void SiteManagerHome::refreshImportant()
{
    clearRows(importantList_);
    if (data_.memos.important.isEmpty())
        return showEmpty(importantList_, QStringLiteral("등록된 중요 업무가 없습니다."));
    for (const HomeMemo& memo : data_.memos.important) {
        auto* row = new ClickRow;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 5, 4, 5);
        // Two lines at most, cut with "…"; a long word never pushes the close button out.
        auto* text = new ElidedLabel(memo.content);
        text->setObjectName(QStringLiteral("importantMemo"));
        setRole(text, "homeRowText");
        text->setMaxLines(2);
        layout->addWidget(text, 1);
        QToolButton* close = iconButton(kitIcon(KitIcon::close, AppColors::hint, 14), {}, {}, 16);
        // Captures the id alone, by value, because the memo list is replaced at the next re-read.
        connect(close, &QToolButton::clicked, this, [this, id = memo.id] { deleteMemo(id); });
        layout->addWidget(close);
        importantList_->addWidget(row);
    }
    importantList_->addStretch();
}

// Serves both day columns, so the target list and its memos are passed in instead of being read
// from members.
void SiteManagerHome::refreshDaily(QVBoxLayout* list, const QList<HomeMemo>& memos)
{
    clearRows(list);
    if (memos.isEmpty())
        return showEmpty(list, QStringLiteral("메모가 없습니다."));
    for (const HomeMemo& memo : memos) {
        auto* row = new ClickRow;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 3, 4, 3);
        layout->setSpacing(4);
        QToolButton* star = iconButton(memo.isFavorite ? svgIcon(QStringLiteral("star_filled"), AppColors::gold, 16)
                                                       : svgIcon(QStringLiteral("star"), AppColors::hint, 16),
                                       {}, {}, 16);
        star->setObjectName(memo.isFavorite ? QStringLiteral("starOn") : QStringLiteral("starOff"));
        connect(star, &QToolButton::clicked, this, [this, memo] { toggleFavorite(memo); });
        auto* text = new ElidedLabel(memo.content);
        setRole(text, "homeRowText");
        QToolButton* close = iconButton(kitIcon(KitIcon::close, AppColors::hint, 14), {}, {}, 16);
        connect(close, &QToolButton::clicked, this, [this, id = memo.id] { deleteMemo(id); });
        layout->addWidget(star);
        layout->addWidget(text, 1);
        layout->addWidget(close);
        // The dialog saves by itself and reports whether it did, so the lists are read again only
        // after a real change.
        row->onDoubleClick = [this, memo] {
            if (editMemoDialog(memo))
                reloadMemos();
        };
        list->addWidget(row);
    }
    list->addStretch();
}

// One row per month with its number of memos; a click opens that month's list.
void SiteManagerHome::refreshMonths()
{
    clearRows(monthList_);
    const auto groups = groupByMonth(data_.memos.allDaily);
    if (groups.isEmpty())
        return showEmpty(monthList_, QStringLiteral("메모가 없습니다."));
    for (const auto& [key, memos] : groups) {
        // The month key has the year in its first four characters and the month at positions 5 and
        // 6: "2025-03" gives 2025 and 3, and the number conversion drops the leading zero.
        const int year = key.left(4).toInt();
        const int month = key.mid(5, 2).toInt();
        auto* row = new ClickRow;
        row->setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 7, 10, 7);
        layout->addWidget(styledLabel(QStringLiteral("📅 %1월 메모모음").arg(month), "homeRowText"), 1);
        layout->addWidget(styledLabel(QStringLiteral("%1건").arg(memos.size()), "homeRowCount"));
        layout->addWidget(styledLabel(QStringLiteral("›"), "homeRowArrow"));
        // The row takes a copy of its group, since the grouped list is local to this method.
        row->onClick = [this, year, month, memos = memos] { showMonthDialog(year, month, memos); };
        monthList_->addWidget(row);
    }
    monthList_->addStretch();
}

// ---- actions

void SiteManagerHome::addDaily(QLineEdit* field, const QDate& date)
{
    // Text of spaces only counts as empty and is not written.
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return;
    // The write finishes later, so the field is held by a QPointer that turns null if it is
    // destroyed meanwhile. The write itself uses only copies of the text and date, never the
    // widget.
    QPointer<QLineEdit> target(field);
    afterWrite([text, date] { HomeMemoService::add(HomeMemoService::dailyCategory, text, date); },
               [target] { rowAdded(target); });
}

void SiteManagerHome::addImportant()
{
    const QString text = importantField_->text().trimmed();
    if (text.isEmpty())
        return;
    // The field is handed to rowAdded only on success, so a failed write does not reach it.
    afterWrite([text] { HomeMemoService::add(HomeMemoService::importantCategory, text); },
               [this] { rowAdded(importantField_); });
}

void SiteManagerHome::toggleFavorite(const HomeMemo& memo)
{
    // Writes the opposite of the state the row was built with: a memo shown without a star is
    // stored as a favourite. The star itself changes only when the re-read rebuilds the row.
    afterWrite([id = memo.id, favorite = !memo.isFavorite] { HomeMemoService::setFavorite(id, favorite); });
}

void SiteManagerHome::deleteMemo(const QString& id)
{
    afterWrite([id] { HomeMemoService::softDelete(id); });
}

// Edits one memo in a modal dialog and returns true only if the new text was stored. It does not
// refresh anything, so the caller has to re-read the memos. The dialog lives on the stack, and
// exec() keeps this method from returning while it is open.
bool SiteManagerHome::editMemoDialog(const HomeMemo& memo)
{
    FormDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("메모 수정"));
    auto* field = new QPlainTextEdit(memo.content);
    limitTypedText(field);
    field->setFixedWidth(360);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + 16);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    auto* save = new QPushButton(QStringLiteral("저장"));
    save->setDefault(true);
    // Saves through the button, so this way runs the same empty check and does nothing while the
    // button is disabled by a running save.
    dialog.saveFromQuestion([save] { save->click(); });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, &dialog, [&dialog, field, save, id = memo.id] {
        const QString text = field->toPlainText().trimmed();
        // Empty text is not saved and the dialog stays open.
        if (text.isEmpty())
            return;
        // Blocks a second save while the first is running. Success closes the dialog with
        // accept(); failure enables the button again, with the typed text still in the field.
        save->setEnabled(false);
        runAsync(
            &dialog, [id, text] { HomeMemoService::updateContent(id, text); }, [&dialog] { dialog.accept(); },
            [&dialog, save](const std::exception_ptr&) {
                save->setEnabled(true);
                dialog.formGuard()->saveFailed();
            });
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addLayout(buttons);
    field->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

// Lists one month's memos in a window that deletes itself on close. The list is drawn by a
// function that can call itself again, so an edit made from a row can redraw the open window with
// fresh data.
void SiteManagerHome::showMonthDialog(int year, int month, const QList<HomeMemo>& memos)
{
    auto* dialog = new FormDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("%1년 %2월 메모").arg(year).arg(month));
    auto* body = new QWidget;
    body->setFixedSize(360, 360);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = addListBox(bodyLayout);
    // A re-read may finish after the window was closed and deleted. Checking this pointer first
    // keeps the raw rows pointer from being used then.
    QPointer<QDialog> alive(dialog);
    // The function holds only a weak pointer to itself, since a strong one would form a cycle and
    // never be freed. The row handlers hold strong ones, so it lives as long as there are rows
    // that may need it.
    auto fill = std::make_shared<std::function<void(const QList<HomeMemo>&)>>();
    *fill = [this, rows, alive, year, month, weak = std::weak_ptr(fill)](const QList<HomeMemo>& list) {
        // Succeeds because whoever makes the call holds a strong pointer: the first call the local
        // variable, later ones the re-read callback.
        const auto fill = weak.lock();
        clearRows(rows);
        if (list.isEmpty())
            return showEmpty(rows, QStringLiteral("메모가 없습니다."));
        for (const HomeMemo& memo : list) {
            auto* row = new ClickRow;
            auto* layout = new QVBoxLayout(row);
            layout->setContentsMargins(10, 6, 10, 6);
            auto* text = styledLabel(memo.content, "homeMemoText");
            text->setWordWrap(true);
            layout->addWidget(text);
            if (memo.memoDate)
                layout->addWidget(styledLabel(HomeMemo::ymdKo(*memo.memoDate), "homeMemoDate"));
            row->onDoubleClick = [this, memo, alive, year, month, fill] {
                if (!editMemoDialog(memo))
                    return;
                // The callback comes after applyMemos, so the main board and data_.memos are
                // already up to date when the window is redrawn.
                reloadMemos([this, alive, year, month, fill] {
                    if (!alive)
                        return;
                    // Collects the month again from all daily memos, because the list passed in at
                    // opening still has the old text. Both year and month must match, so March
                    // 2024 stays out of March 2025, and memos without a date are skipped.
                    QList<HomeMemo> current;
                    for (const HomeMemo& m : data_.memos.allDaily)
                        if (m.memoDate && m.memoDate->year() == year && m.memoDate->month() == month)
                            current.append(m);
                    (*fill)(current);
                });
            };
            rows->addWidget(row);
        }
        rows->addStretch();
    };
    (*fill)(memos);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(body);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Returns at once, unlike exec(), which is why the dialog is created on the heap and deletes
    // itself.
    dialog->open();
}

} // namespace veltaro
