#pragma once

#include "desktop/screens/cost/cost_usage_editor.h"
#include "models/cost/cost_lines.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

class CostNumberField;
class DetailLineRow;
class LazyRows;
class ShcPageNav;

// One detail line as both ledgers store it: the shared fields and the group it belongs to
// (a category 1 to 9, or a leaf 0 to 9).
struct CostDetailLine : CostLineFields {
    int group = 0;
};

// What a detail page shows of its statement: the title, and per group its caption and the
// amount the usage page records for it.
struct CostDetailOpening {
    struct Group {
        int number = 0;
        QString caption;
        double recorded = 0;
    };
    QString title;
    QList<Group> groups;
    QList<CostDetailLine> lines;
};

// What tells the two ledgers' detail pages apart.
struct CostDetailSetup {
    CostLedger ledger;
    QString heading;        // "상세내역서"
    QString detailWord;     // "상세" in the sums
    QString recordedWord;   // "금월" in the sums
    QString emptyGroup;     // "이번 달 사용 내역 없음"
    bool plainCells = true; // false: thousands-only price, zero shown empty, every cell centred
    // Both run on a worker thread.
    std::function<CostDetailOpening(const QString& id)> open;
    std::function<void(const QString& id, const QList<CostDetailLine>& lines)> replace;
};

// Page 2 of a cost statement: the lines behind each group's recorded amount, compared with
// it on every keystroke, group by group and in total. "저장" replaces every stored line; the
// statement itself is never written here, and the navigator leaves without saving.
class CostDetailPage : public DocEditor {
    Q_OBJECT
public:
    // A line being edited: its cells' texts; numbers are read from them only for sums and saving.
    struct Line {
        int key = 0;
        int group = 0;
        std::optional<QDate> usedDate;
        QString description, unitPrice, quantity, note;
        // In a group the page shows; a line of none keeps its figures as stored, unchecked.
        bool shown = true;
        double amount() const;
    };

    const QList<Line>& lines() const { return lines_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* bannerLabel() const { return bannerText_; }
    QLabel* grandLabel() const { return grandText_; }
    ShcPageNav* pageNav() const { return nav_; }
    // Per group number: its caption, sums, chip, empty text and "새 항목".
    QLabel* groupCaption(int group) const;
    QLabel* groupSubtotal(int group) const;
    QLabel* groupRecorded(int group) const;
    QLabel* groupChip(int group) const;
    QLabel* groupEmptyText(int group) const;
    QPushButton* addButton(int group) const;
    // The rows of a group in list order, made now where they are not yet.
    QList<DetailLineRow*> rowsOf(int group) const;
    // How many line rows are made: a row is made when its place comes into view.
    int madeRows() const { return int(rows_.size()); }

    void addLine(int group);
    void removeLine(int key);
    void saveLines();
    void goSection(int index);

protected:
    // The lines as held: the rows on the page are made only as they scroll into view.
    QStringList formState() const override;
    CostDetailPage(CostDetailSetup setup, QString id, QWidget* parent);

private:
    bool refusesInput();
    struct GroupBand;

    QWidget* buildTable();
    QWidget* buildBand(const CostDetailOpening::Group& group);
    void fill(const CostDetailOpening& opening);
    // The row of a line, with its cells wired to the line (made once, when first shown).
    DetailLineRow* makeRow(int key);
    // Makes the rows the scrolled page shows now, and a screen more.
    void makeShownRows();
    void setLineText(int key, QString Line::*field, const QString& text);
    void pickDate(int key);
    void refreshSums();
    double subtotal(int group) const;
    Line lineOf(const CostDetailLine& stored);
    CostDetailLine storedOf(const Line& line) const;
    QString money(double amount) const;

    const CostDetailSetup setup_;
    const QString id_;
    QList<Line> lines_;
    QList<CostDetailOpening::Group> groups_;
    int nextKey_ = 0;

    QMap<int, GroupBand*> bands_;
    QMap<int, DetailLineRow*> rows_;
    QLabel* title_ = nullptr;
    QFrame* banner_ = nullptr;
    QLabel* bannerIcon_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QFrame* grandRow_ = nullptr;
    QLabel* grandText_ = nullptr;
    QVBoxLayout* bandsLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* formColumn_ = nullptr;
    ShcPageNav* nav_ = nullptr;
};

// One row of the detail table: date, description, unit price, quantity, amount, note, bin.
class DetailLineRow : public QWidget {
    Q_OBJECT
public:
    DetailLineRow(const CostDetailPage::Line& line, bool plainCells, QWidget* parent = nullptr);

    QPushButton* dateButton = nullptr;
    QLineEdit* description = nullptr;
    CostNumberField* unitPrice = nullptr;
    CostNumberField* quantity = nullptr;
    QLabel* amount = nullptr;
    QLineEdit* note = nullptr;
    QToolButton* bin = nullptr;
    // Why the price or the quantity is refused, under the cells while one is.
    QLabel* refusalNote = nullptr;

    void showDate(const std::optional<QDate>& date);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* cells_ = nullptr;
};

class SafetyHealthCostDetailScreen : public CostDetailPage {
    Q_OBJECT
public:
    explicit SafetyHealthCostDetailScreen(QString id, QWidget* parent = nullptr);
};

class EnvCostDetailScreen : public CostDetailPage {
    Q_OBJECT
public:
    explicit EnvCostDetailScreen(QString id, QWidget* parent = nullptr);
};

} // namespace veltaro
