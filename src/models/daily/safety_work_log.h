#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// One row of `safety_work_logs`: a site's day and the whole filled-in form as one JSON
// object, the content document (WorkLogContent below).
struct SafetyWorkLog {
    static inline const QString table = QStringLiteral("safety_work_logs");
    static inline const QString docType = QStringLiteral("안전업무일지");

    QString id;
    std::optional<QString> siteId;
    QDate logDate;
    QJsonObject content;
    std::optional<QDateTime> attendanceAutoAt; // set once the automatic attendance wrote the log
    QDateTime updatedAt;                       // the last write

    // Strict: a row without a parseable log_date, created_at or updated_at, a content that is
    // neither an object nor null, or wrongly typed text columns throw json::RowFormatError.
    // attendance_auto_at alone is lenient (unparseable gives none).
    static SafetyWorkLog fromMap(const QJsonObject& row);
};

// One line of "금일 필수 점검사항".
struct MustCheck {
    QString item;
    QString result;
    bool operator==(const MustCheck&) const = default;
};

// The content document's keys and readers, shared by the editor, the PDF, the list, the
// detail view, the automatic attendance and the generator of automatic logs.
namespace WorkLogContent {

inline const QString siteName = QStringLiteral("site_name");
inline const QString weather = QStringLiteral("weather");
inline const QString staffCount = QStringLiteral("staff_count");
inline const QString accidentFreeHours = QStringLiteral("accident_free_hours");
inline const QString accidentFreeRate = QStringLiteral("accident_free_rate");
inline const QString notableRecord = QStringLiteral("notable_record");
inline const QString mustChecks = QStringLiteral("must_checks");
inline const QString riskWorks = QStringLiteral("risk_works");
inline const QString checkActions = QStringLiteral("check_actions");
inline const QString specialNotes = QStringLiteral("special_notes");
inline const QString opinions = QStringLiteral("opinions");
inline const QString workers = QStringLiteral("workers");
inline const QString equipment = QStringLiteral("equipment");
inline const QString accidents = QStringLiteral("accidents");
inline const QString approvalSafetyName = QStringLiteral("approval_safety_name");
inline const QString approvalSafetySeal = QStringLiteral("approval_safety_seal");
inline const QString approvalManagerName = QStringLiteral("approval_manager_name");
inline const QString approvalManagerSeal = QStringLiteral("approval_manager_seal");
inline const QString isAuto = QStringLiteral("is_auto");

// The 18 keys the editor writes, in the order it writes them.
const QStringList& editorKeys();
// "현장 분전반 차단기 정상 작동상태", "근로자 보호장구 착용상태": a new log's checks.
const QStringList& fixedMustChecks();
inline const QString noIssue = QStringLiteral("이상없음");
// "맑음", "흐림", "비", "눈", "강풍".
const QStringList& weathers();
inline const QString defaultWeather = QStringLiteral("흐림");

// A scalar by its text form (5 reads "5"); missing, null, lists and objects read "".
QString text(const QJsonObject& content, const QString& key);
QString text(const QJsonValue& value);
// A list key: missing or null gives an empty list; any other non-list throws
// json::RowFormatError.
QJsonArray list(const QJsonObject& content, const QString& key);
// A list of objects ("workers", "equipment", "accidents"): as list(), and an element that is
// not an object throws json::RowFormatError.
QList<QJsonObject> objects(const QJsonObject& content, const QString& key);
// "분전반 : 이상없음" gives ("분전반", "이상없음"), split at the last ":"; text without ":" is
// the whole item with "이상없음".
MustCheck splitLegacyMustCheck(const QString& text);
// "must_checks" as stored: objects by their "item" and "result", legacy texts split.
QList<MustCheck> mustCheckList(const QJsonObject& content);

} // namespace WorkLogContent

} // namespace veltaro
