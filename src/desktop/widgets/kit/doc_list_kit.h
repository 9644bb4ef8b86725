#pragma once

#include <QDate>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// The month bar of a list page: "‹ 2025년 3월 ›" at the start, a search field at the end.
class MonthSearchBar : public QWidget {
    Q_OBJECT
public:
    MonthSearchBar(QDate month, std::function<void()> onPrevMonth, std::function<void()> onNextMonth,
                   const QString& searchHint, std::function<void(const QString&)> onSearch,
                   const QString& searchText = {}, QWidget* parent = nullptr);

    void setMonth(QDate month);
    QString monthText() const;
    // A control of the page's own right after the month box (a kind filter).
    void addFilter(QWidget* filter);
    QLineEdit* searchField() const { return search_; }

    static QString formatMonth(QDate month); // "2025년 3월"

private:
    QLabel* month_;
    QLineEdit* search_;
};

// A scrolling list that builds its items only as they come into view.
class DocListView : public QScrollArea {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(int index)>;
    DocListView(ItemBuilder itemBuilder, int itemCount, QWidget* parent = nullptr);

    // The space around and between the items (16 around, 8 between unless set).
    void setItemSpacing(const QMargins& margins, int spacing);
    int itemCount() const { return count_; }
    int builtCount() const { return built_; }
    QWidget* item(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildVisible();
    int builtHeight() const;

    ItemBuilder builder_;
    int count_;
    int built_ = 0;
    QVBoxLayout* items_;
};

// Builders of the pieces every document list page is made of. The pieces hold
// no document state: values come from the page, actions go back through callbacks.
class DocListKit {
public:
    // "현장", the site selector, free space, then the actions.
    static QWidget* topBar(const QList<QWidget*>& actions, QWidget* siteDropdown);
    // A filled green button with an add icon, e.g. "새 회의록".
    static QPushButton* newButton(const QString& label, std::function<void()> onPressed);
    static MonthSearchBar* monthSearchBar(QDate month, std::function<void()> onPrevMonth,
                                          std::function<void()> onNextMonth, const QString& searchHint,
                                          std::function<void(const QString&)> onSearch, const QString& searchText = {});
    // The cream bar above the list: tick-all, the count, and the bulk actions
    // (only while something is ticked; "PDF 다운로드" only when offered).
    static QWidget* selectionBar(bool allTicked, int count, std::function<void(bool)> onToggleAll,
                                 std::function<void()> onDelete, std::function<void()> onDownloadSelected = {});
    static QWidget* row(bool ticked, const QString& title, const QString& subtitle, std::function<void(bool)> onCheck,
                        std::function<void()> onPdf, std::function<void()> onCopy, std::function<void()> onEdit,
                        std::function<void()> onDelete);
    // Which actions of a row() answer: one under way is disabled.
    struct RowActions {
        bool pdf = true;
        bool copy = true;
        bool remove = true;
    };
    static void enableRowActions(QWidget* row, RowActions enabled);
    static DocListView* listView(DocListView::ItemBuilder itemBuilder, int itemCount);
    // The selection bar above the list, both inset like the page's other bars.
    static QWidget* selectableList(QWidget* selectionBar, DocListView* list);
    static QLabel* empty(const QString& text);
    // A line across the page, 1 high.
    static QFrame* divider();

    // A row's subtitle: the present parts, trimmed, joined by "   ·   ".
    static QString metaLine(const QList<std::optional<QString>>& parts);
    // "참석 12명"; none for a blank count.
    static std::optional<QString> attendance(const std::optional<QString>& count);
    // "2025.03.04"
    static std::optional<QString> dottedDate(const std::optional<QDate>& date);
};

} // namespace veltaro
