#include "models/home/home_memo.h"

#include "models/kit/json_fields.h"

namespace veltaro {

QString koreanWeekdayLetter(const QDate& date)
{
    static const QString letters = QStringLiteral("월화수목금토일");
    return letters.mid(date.dayOfWeek() - 1, 1);
}

HomeMemo HomeMemo::fromMap(const QJsonObject& row)
{
    HomeMemo memo;
    memo.id = json::requiredText(row, "id");
    memo.content = json::strictOptText(row, "content").value_or(QString());
    if (const auto date = json::strictOptText(row, "memo_date")) {
        const QDate parsed = QDate::fromString(date->left(10), json::wireDateFormat);
        if (parsed.isValid())
            memo.memoDate = parsed;
    }
    memo.isFavorite = json::strictOptFlag(row, "is_favorite").value_or(false);
    // Read for their kind only.
    json::strictOptText(row, "category");
    json::strictOptFlag(row, "is_deleted");
    json::strictOptText(row, "site_id");
    json::strictOptText(row, "created_by");
    json::strictOptText(row, "created_at");
    return memo;
}

QString HomeMemo::ymdKo(const QDate& date)
{
    return QStringLiteral("%1(%2)").arg(date.toString(QStringLiteral("yyyy-MM-dd")), koreanWeekdayLetter(date));
}

} // namespace veltaro
