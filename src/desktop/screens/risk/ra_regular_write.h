#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

class RaGrowingText;
class LazyRows;
class RaScoreChoice;
struct Site;

// One line of the regular assessment grid: sub-work, hazard, accident type, frequency,
// severity, their total and grade, measure, owner, checker and the remove button.
class RaRegularRow : public QFrame {
    Q_OBJECT
public:
    explicit RaRegularRow(const RaRegularItem& line = {}, QWidget* parent = nullptr);

    void setNumber(int number);
    // The line as typed (texts untrimmed, empty as ""), with frequency and severity.
    RaRegularItem line() const;

    RaGrowingText* sub = nullptr;
    RaGrowingText* hazard = nullptr;
    RaGrowingText* type = nullptr;
    RaScoreChoice* frequency = nullptr;
    RaScoreChoice* severity = nullptr;
    RaGrowingText* measure = nullptr;
    RaGrowingText* owner = nullptr;
    RaGrowingText* checker = nullptr;
    QLabel* total = nullptr;
    QLabel* level = nullptr;
    QToolButton* removeButton = nullptr;

signals:
    void removeRequested();

private:
    void showGrade();
    QLabel* number_ = nullptr;
};

// The editor of one regular (yearly) assessment: lines grouped by work type, one tab per
// group. A new assessment starts from the site's initial rows and the year's ad-hoc lines.
// "저장" writes the header (kept as soon as it is created, so a retry updates it), replaces
// the lines, archives the PDF and goes back to the list.
class RaRegularWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString docType = QStringLiteral("위험성평가");
    static inline const QString archiveTitle = QStringLiteral("정기 위험성평가");
    static inline const QString unassignedGroup = QStringLiteral("(공종 미지정)");

    RaRegularWrite(const Site& site, std::optional<RaRegular> record, std::function<void()> onClose,
                   QWidget* parent = nullptr);

    QStringList groupNames() const;
    // The group's rows, every one made now (a group's rows are otherwise made as they come
    // into view).
    QList<RaRegularRow*> rowsOf(int group) const;
    // How many rows the group has, made or not.
    int rowCount(int group) const;
    // The group's rows made so far (null for a place not yet made), in order.
    QList<RaRegularRow*> madeRowsOf(int group) const;
    int currentGroup() const;
    void showGroup(int group);
    QTabBar* groupTabs() const { return tabs_; }
    QLineEdit* yearField() const { return year_; }
    QPushButton* dateButton() const { return dateButton_; }
    QPushButton* addWorkButton() const { return addWorkButton_; }
    std::optional<QDate> assessedAt() const { return assessedAt_; }
    void setAssessedAt(const QDate& date);

    // Lines to groups: by trimmed work type, blank ones in "(공종 미지정)", which is the
    // only group when there are no lines.
    void ingest(const QList<RaRegularItem>& lines);
    // A group of `name` (trimmed) with one blank row; "이미 있는 공종입니다." when it exists.
    void addWork(const QString& name);
    // "공종 추가": asks for the name.
    void askWork();
    RaRegularRow* addRow(int group);
    void removeRow(RaRegularRow* row);
    void pickAssessedDate();
    void saveRegular();

    // What a save writes: the header from the editor's values and the lines of every group
    // in tab order, rows with neither sub-work, hazard nor measure left out.
    RaRegular currentHeader() const;
    QList<RaRegularItem> collectLines() const;
    // The year typed, trimmed; none when it is not a whole number.
    static std::optional<int> yearOf(const QString& text);

protected:
    // Every line, made into a row or not, in place of the rows' inputs.
    QStringList formState() const override;

private:
    struct Group {
        QString name;
        QWidget* page = nullptr;
        LazyRows* rows = nullptr;
        QLabel* hint = nullptr;
        // What each place holds until its row is made: the line as loaded (a blank one added).
        QList<RaRegularItem> lines;
    };

    // The line of place `index` of `group` as typed: from its row when made, else as loaded
    // (texts as in RaRegularRow::line()).
    RaRegularItem typedLine(int group, int index) const;
    RaRegularRow* makeRow(int group, int index);

    QWidget* buildInfoRow();
    void appendGroup(const QString& name);
    void rebuildTabs();
    void refreshGroup(int group);
    // The group and place of a made row; -1, -1 when it is none of them.
    std::pair<int, int> placeOfRow(const RaRegularRow* row) const;

    std::optional<RaRegular> record_;
    std::optional<QDate> assessedAt_;
    QList<Group> groups_;

    QLineEdit* year_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QPushButton* addWorkButton_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
};

} // namespace veltaro
