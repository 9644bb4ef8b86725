#pragma once

#include "models/home/home_memo.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace veltaro {

// Daily and important memos of the signed-in user's site. The three list reads never
// fail (an error gives an empty list); writes pass their errors on.
class HomeMemoService {
public:
    static inline const QString dailyCategory = QStringLiteral("daily");
    static inline const QString importantCategory = QStringLiteral("important");

    // Daily memos, newest memo date first, undated ones last.
    static QList<HomeMemo> listAllDaily();
    static QList<HomeMemo> listDailyByDate(const QDate& date);
    // Important memos and starred daily memos, oldest first.
    static QList<HomeMemo> listImportant();

    static HomeMemo add(const QString& category, const QString& content,
                        const std::optional<QDate>& memoDate = std::nullopt);
    static void updateContent(const QString& id, const QString& content);
    static void softDelete(const QString& id);
    static void setFavorite(const QString& id, bool favorite);

    // The non-blank daily memo texts of one site and day, untrimmed, oldest first. For the
    // automatic work-log generator, which names the site itself.
    static QStringList listDailyContentsForDate(const QString& siteId, const QDate& date);
};

} // namespace veltaro
