#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/heat/checklist_record.h"
#include "models/heat/heat_index.h"
#include "models/photosheet/photo_sheet_item.h"
#include "services/kit/unreadable_row.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class PhotoSheetPanel;
struct Site;

// One round as the editor holds it. A stored round (from the worker app's calculator or an
// earlier save) changes only its time and action; a round added by hand takes place,
// temperature and humidity, and its apparent temperature and level follow them.
struct HeatRoundRow {
    QString id; // "" for a round added by hand
    bool manual = false;
    QString time, action, place, temperatureText, humidityText; // what the inputs hold
    std::optional<QString> location;
    std::optional<double> temperature, humidity, feelsLike;
    std::optional<QString> level;
    std::optional<QString> signatureUrl, captureUrl;

    static HeatRoundRow load(const HeatIndexMeasurement& stored);
    // Reads temperature and humidity leniently ("1.2.3" and "." are none); the apparent
    // temperature and level only when both read and 0 <= humidity <= 100.
    void recalc();
    HeatIndexMeasurement toMeasurement() const;
};

// What one day of one site holds: its log and rounds, and the workers' self-checks; the log's
// photos when they were read with it.
struct HeatDay {
    std::optional<HeatIndexLog> log;
    QList<HeatIndexMeasurement> rounds;
    QList<ChecklistRecord> selfChecks;
    QList<UnreadableRow> unreadableSelfChecks; // marked beside the ones read
    std::optional<QList<PhotoSheetItem>> photos;
};

// The heat-index log of one site and day ("체감온도 측정일지 작성"): the information table, the
// rounds, the other measures and the photo section (round captures, self-checks and free
// photos). A new log's row is created by its first "저장".
class HeatIndexEditor : public DocEditor {
    Q_OBJECT
public:
    static inline const QString noSiteMessage = QStringLiteral("현장이 지정되지 않았습니다. 관리자에게 문의하세요.");
    static inline const QString savedMessage = QStringLiteral("저장되었습니다");
    static inline const QString noRoundsText =
        QStringLiteral("측정 회차가 없습니다. 계산기에서 저장하거나 [회차 직접추가]로 입력하세요.");

    // `site` has an empty id when no site is chosen. With `loadDay` the day's log, rounds and
    // self-checks are read; a new editor starts empty. `onDatePicked` asks the host for the
    // editor of another day; `onClose` leaves (after a save, wasSaved() is true).
    HeatIndexEditor(const Site& site, QDate date, bool loadDay, std::function<void()> onClose,
                    std::function<void(QDate)> onDatePicked, QWidget* parent = nullptr);
    // The editor of a day its host read already (readDay).
    HeatIndexEditor(const Site& site, QDate date, HeatDay opened, std::function<void()> onClose,
                    std::function<void(QDate)> onDatePicked, QWidget* parent = nullptr);

    // Reads the day in one wave: the log with its rounds and photos in one request, and the
    // self-checks. The photos count when the log is `logId`'s (any, without one). Worker
    // thread; a failed read of the self-checks leaves them empty.
    static HeatDay readDay(const QString& siteId, const QDate& date, const std::optional<QString>& logId);

    QDate date() const { return date_; }
    bool wasSaved() const { return saved_; }
    const QList<std::shared_ptr<HeatRoundRow>>& rows() const { return rows_; }
    const QList<ChecklistRecord>& selfChecks() const { return selfChecks_; }
    const QList<UnreadableRow>& unreadableSelfChecks() const { return unreadableSelfChecks_; }
    QLineEdit* measurerField() const { return measurer_; }
    QLineEdit* weatherField() const { return weather_; }
    QPlainTextEdit* etcActionsField() const { return etcActions_; }
    QPushButton* outputButton() const { return outputButton_; }
    QPushButton* addRowButton() const { return addRowButton_; }
    QPushButton* dateButton() const { return dateButton_; }
    QWidget* roundTable() const { return roundTable_; }
    QWidget* captureCard() const { return captureCard_; }
    QWidget* selfCheckCard() const { return selfCard_; }
    PhotoSheetPanel* photoPanel() const { return panel_; }

    void addManualRow();
    void removeRow(int index);
    void saveLog();
    void output();
    void pickDate();
    // "캡처 삭제" of the round at `index` or of the self-check at `index`.
    void deleteRoundCapture(int index);
    void deleteSelfCapture(int index);

    // The editor's log: its id, site, date and the three texts trimmed (none when empty).
    HeatIndexLog currentLog() const;

private:
    HeatIndexEditor(const Site& site, QDate date, std::function<void()> onClose,
                    std::function<void(QDate)> onDatePicked, QWidget* parent);
    QWidget* buildForm();
    QWidget* infoTable();
    QWidget* roundCard();
    QWidget* photoSection();
    void applyDay(const HeatDay& day);
    void rebuildRounds();
    QWidget* roundRow(int index, const std::shared_ptr<HeatRoundRow>& row);
    void rebuildCaptures();
    void rebuildSelfChecks();
    void removeUnreadableSelfCheck(const QString& id);
    void askOutput(bool hasPhotos);

    QDate date_;
    bool saved_ = false;
    std::function<void(QDate)> onDatePicked_;
    QList<std::shared_ptr<HeatRoundRow>> rows_;
    QList<ChecklistRecord> selfChecks_;
    QList<UnreadableRow> unreadableSelfChecks_;

    QLineEdit* measurer_ = nullptr;
    QLineEdit* weather_ = nullptr;
    QPlainTextEdit* etcActions_ = nullptr;
    QPushButton* outputButton_ = nullptr;
    QPushButton* addRowButton_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QWidget* roundTable_ = nullptr;
    QVBoxLayout* roundRows_ = nullptr;
    QLabel* noRounds_ = nullptr;
    QWidget* captureCard_ = nullptr;
    QVBoxLayout* captureBody_ = nullptr;
    QWidget* selfCard_ = nullptr;
    QVBoxLayout* selfBody_ = nullptr;
    QVBoxLayout* freeBody_ = nullptr;
    PhotoSheetPanel* panel_ = nullptr;
};

// The page of "/desktop/heatindex": reads the scoped site and shows the editor of the
// route's day (or an empty one for today); a picked date shows that day's editor instead.
class HeatIndexWriteScreen : public QWidget {
    Q_OBJECT
public:
    // `routeLog`: the day's log when the opener knows it, so its photos are read with it.
    HeatIndexWriteScreen(std::optional<QString> routeSite, std::optional<QDate> routeDate,
                         std::optional<QString> routeLog = std::nullopt, QWidget* parent = nullptr);

    HeatIndexEditor* editor() const { return editor_; }

private:
    // `day`: read it (true), start empty (false), or the day read already.
    void showEditor(const Site& site, QDate date, std::variant<bool, HeatDay> day);

    QVBoxLayout* layout_ = nullptr;
    QPointer<HeatIndexEditor> editor_;
    std::shared_ptr<const Site> site_; // the site the shown editor writes for
};

} // namespace veltaro
