#pragma once

#include "models/archive/calendar_doc.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace veltaro {

class ProgressOverlay;
struct Site;

// The document calendar at "/desktop/calendar": the archived documents of one month as
// chips on a month grid, and a day panel that lists a day's documents or searches the
// month, previews one and downloads the ticked ones into a folder.
class DocumentCalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit DocumentCalendarScreen(QWidget* parent = nullptr);
    ~DocumentCalendarScreen() override;

    // Rows of the month grid, Sunday first.
    static int gridRows(const QDate& month);
    // "2025-03-07_TBM일지_AB구간1.pdf": only ASCII letters, digits, "_" and 가..힣 of the
    // label and the title are kept.
    static QString fileNameFor(const CalendarDoc& doc);
    // "3월 7일 (금)"
    static QString dayHeading(const QDate& day);

    bool isLoading() const { return loading_; }
    QString loadError() const { return error_; }
    bool isBusy() const { return busy_; }
    QDate month() const { return month_; }
    std::optional<QDate> selectedDay() const { return selectedDay_; }
    const QSet<QString>& selection() const { return selected_; }
    const QList<CalendarDoc>& docs() const { return docs_; }
    // The documents the day panel lists now.
    QList<CalendarDoc> panelDocs() const;

    void load();
    void showMonth(const QDate& firstDay);
    void previousMonth();
    void nextMonth();
    void goToday();
    void selectDay(const QDate& day);
    void setQuery(const QString& query);
    void setSiteId(const std::optional<QString>& siteId);
    void toggle(const CalendarDoc& doc);
    void toggleAllInPanel();
    void preview(const CalendarDoc& doc);
    void downloadSelected();

signals:
    void loaded();
    void actionFinished();

private:
    bool isSiteManager() const;
    void setBusy(bool busy);
    void render();
    QWidget* buildHeader();
    QWidget* buildGrid();
    QWidget* buildDayCell(const QDate& day);
    QWidget* buildPanel();
    QWidget* buildTile(const CalendarDoc& doc, bool searching);

    bool loading_ = true;
    QString error_;
    bool busy_ = false;
    QDate month_;
    std::optional<QDate> selectedDay_;
    QList<Site> sites_;
    std::optional<QString> siteId_;
    QList<CalendarDoc> docs_;
    QHash<QString, QList<CalendarDoc>> byDay_;
    QString query_;
    QSet<QString> selected_;

    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    ProgressOverlay* overlay_ = nullptr;
};

} // namespace veltaro
