#include "models/heat/ppe_log.h"

#include "models/kit/json_fields.h"
#include "platform/clock/clock.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace veltaro {

namespace {
int wholeOrZero(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double cut = std::trunc(value.toDouble());
    if (cut >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (cut <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(cut);
}
} // namespace

const QList<PpeLog::Item>& PpeLog::items()
{
    static const QList<Item> list{
        {QStringLiteral("안전모"), QStringLiteral("ppe_helmet"), &PpeLog::helmet},
        {QStringLiteral("안전화"), QStringLiteral("ppe_shoes"), &PpeLog::shoes},
        {QStringLiteral("안전조끼"), QStringLiteral("ppe_vest"), &PpeLog::vest},
        {QStringLiteral("안전대"), QStringLiteral("ppe_harness"), &PpeLog::harness},
        {QStringLiteral("보안경"), QStringLiteral("ppe_goggles"), &PpeLog::goggles},
        {QStringLiteral("방진마스크"), QStringLiteral("ppe_mask"), &PpeLog::mask},
    };
    return list;
}

QStringList PpeLog::itemNames()
{
    QStringList names;
    for (const Item& item : items())
        names << item.name;
    return names;
}

PpeLog PpeLog::fromMap(const QJsonObject& row)
{
    PpeLog log;
    log.id = json::requiredText(row, "id");
    log.siteId = json::optText(row, "site_id");
    log.issueDate = json::lenientDate(row, "issue_date");
    log.workerName = json::optText(row, "worker_name");
    log.workType = json::optText(row, "work_type");
    log.company = json::optText(row, "company");
    log.phone = json::optText(row, "phone");
    log.birthDate = json::lenientDate(row, "birth_date");
    log.pastHistory = json::optText(row, "past_history");
    log.currentHistory = json::optText(row, "current_history");
    log.address = json::optText(row, "address");
    for (const Item& item : items())
        log.*item.flag = row.value(item.column).toBool(false);
    log.etcText = json::optText(row, "etc_text");
    log.receiverName = json::optText(row, "receiver_name");
    log.receiverSign = json::optText(row, "receiver_sign");
    const QJsonValue photos = row.value(QStringLiteral("photo_urls"));
    if (photos.isArray())
        for (const QJsonValue& url : photos.toArray())
            log.photoUrls << json::valueText(url);
    log.coverIndex = wholeOrZero(row.value(QStringLiteral("cover_index")));
    log.pdfUrl = json::optText(row, "pdf_url");
    return log;
}

QJsonObject PpeLog::toMap() const
{
    QJsonObject out{
        {QStringLiteral("site_id"), json::orNull(siteId)},
        {QStringLiteral("issue_date"), json::wireDateOrNull(issueDate)},
        {QStringLiteral("worker_name"), json::orNull(workerName)},
        {QStringLiteral("work_type"), json::orNull(workType)},
        {QStringLiteral("company"), json::orNull(company)},
        {QStringLiteral("phone"), json::orNull(phone)},
        {QStringLiteral("birth_date"), json::wireDateOrNull(birthDate)},
        {QStringLiteral("past_history"), json::orNull(pastHistory)},
        {QStringLiteral("current_history"), json::orNull(currentHistory)},
        {QStringLiteral("address"), json::orNull(address)},
        {QStringLiteral("etc_text"), json::orNull(etcText)},
        {QStringLiteral("receiver_name"), json::orNull(receiverName)},
        {QStringLiteral("receiver_sign"), json::orNull(receiverSign)},
        {QStringLiteral("photo_urls"), QJsonArray::fromStringList(photoUrls)},
        {QStringLiteral("cover_index"), coverIndex},
    };
    for (const Item& item : items())
        out.insert(item.column, this->*item.flag);
    return out;
}

const QStringList& PpeLog::writtenColumns()
{
    static const QStringList columns{
        "site_id",      "issue_date",      "worker_name", "work_type",     "company",       "phone",      "birth_date",
        "past_history", "current_history", "address",     "ppe_helmet",    "ppe_shoes",     "ppe_vest",   "ppe_harness",
        "ppe_goggles",  "ppe_mask",        "etc_text",    "receiver_name", "receiver_sign", "photo_urls", "cover_index",
    };
    return columns;
}

bool PpeLog::issued(const QString& itemName) const
{
    for (const Item& item : items())
        if (item.name == itemName)
            return this->*item.flag;
    return false;
}

void PpeLog::setIssued(const QString& itemName, bool on)
{
    for (const Item& item : items())
        if (item.name == itemName)
            this->*item.flag = on;
}

std::optional<int> PpeLog::ageOn(const std::optional<QDate>& birthDate, const QDate& today)
{
    if (!birthDate || !birthDate->isValid())
        return std::nullopt;
    int years = today.year() - birthDate->year();
    if (today.month() < birthDate->month() || (today.month() == birthDate->month() && today.day() < birthDate->day()))
        --years;
    return years < 0 ? std::nullopt : std::optional<int>(years);
}

std::optional<int> PpeLog::ageOn(const QDate& today) const { return ageOn(birthDate, today); }

std::optional<int> PpeLog::age() const { return ageOn(Clock::instance().today()); }

} // namespace veltaro
