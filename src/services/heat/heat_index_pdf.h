#pragma once

#include "models/heat/heat_index.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace veltaro {

// The printed heat-index log ("체 감 온 도 측 정 일 지") of one site and day: section 0 the
// measurement record (information, rounds with levels and signatures, criteria, other
// measures), section 1 the photo pages of six (round captures, the day's self-check captures,
// the log's own photos). Stateless and blocking (images are downloaded one by one), so it
// runs off the UI thread; unreadable images are left out, never an error.
class HeatIndexPdf {
public:
    static constexpr int recordSection = 0;
    static constexpr int photoSection = 1;
    static inline const QString photoTitle = QStringLiteral("체감온도 측정일지 사진대지");
    static inline const QString legalBasis =
        QStringLiteral("산업안전보건기준에 관한 규칙 제562조제2항제3호(폭염작업 시 체감온도 측정·기록)");
    static inline const QString printJobName = QStringLiteral("Document");

    // Both sections, as the save uploads and the archive keeps it.
    static QByteArray buildBytes(const HeatIndexLog& log, const QList<HeatIndexMeasurement>& rounds);
    // The chosen sections; none chosen gives one page "출력할 내용이 없습니다".
    static QByteArray buildBytes(const HeatIndexLog& log, const QList<HeatIndexMeasurement>& rounds,
                                 const QSet<int>& sections);
    // Writes the PDF into the Downloads folder as fileName(logDate), replacing a file of that
    // name, and answers its path. Throws when it cannot be written.
    static QString saveToFile(const QByteArray& pdf, const std::optional<QDate>& logDate);
    // "7월 1일 체감온도 측정일지.pdf"; today's date without one.
    static QString fileName(const std::optional<QDate>& logDate);

    // The printed time of the round at `index` (from 0): its own when not blank, else
    // "약 08시", "약 11시", "약 14시", "약 16시" for the first four and "" after them.
    static QString timeText(int index, const std::optional<QString>& measuredAt);
    // What a round without an action of its own prints for its level.
    static QString actionForLevel(const std::optional<QString>& level);
    // The value with `decimals` places, halves away from zero; "" for none.
    static QString fixed(const std::optional<double>& value, int decimals);
};

} // namespace veltaro
