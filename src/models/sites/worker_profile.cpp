/*
 * Turns a worker_profiles row into a struct and back, and derives new profiles from existing ones.
 * fromJson reads column by column and lets a failed check throw, so a caller gets a whole profile
 * or none. toMap builds the payload for a write and leaves out id and created_at, which are only
 * read. writtenColumns names the same keys as toMap, so the two have to change together. copyWith
 * and cloneWith edit a copy and leave the source profile as it was.
 */
#include "models/sites/worker_profile.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>

namespace veltaro {

namespace {
QStringList textList(const QJsonObject& row, const char* key)
{
    QStringList out;
    for (const QJsonValue& v : json::array(row, key)) {
        // Null elements are dropped, so the list can be shorter than the stored array: ["a", null,
        // "b"] gives two entries.
        if (!v.isNull())
            out << json::valueText(v);
    }
    return out;
}

std::optional<QDateTime> timestamp(const QJsonObject& row, const char* key)
{
    // The check has to come before the parse: QDateTime::fromString reports failure only through
    // an invalid value, which would otherwise end up in createdAt unnoticed.
    json::requireTimestamp(row, key, true);
    const QJsonValue v = row.value(QLatin1String(key));
    // A missing key reads as undefined and a stored null as null; both mean no timestamp.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

} // namespace

const QStringList& WorkerProfile::writtenColumns()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QStringList columns = {
        "site_id",          "submit_date",
        "edu_category",     "special_work_no",
        "doc_no",           "worker_name",
        "resident_no",      "birth_date",
        "company_name",     "trade",
        "address",          "phone",
        "id_card_url",      "edu_cert_url",
        "photo_urls",       "contract_urls",
        "signature_url",    "privacy_agreed",
        "contract_written", "blood_pressure",
        "chronic_diseases", "drinking_yesterday",
        "symptoms",         "medication",
        "medication_name",  "ppe_items",
        "ppe_etc",          "ppe_issue_date",
        "education_log_id",
    };
    return columns;
}

WorkerProfile WorkerProfile::fromJson(const QJsonObject& row)
{
    using namespace json;
    WorkerProfile p;
    p.id = requiredText(row, "id");
    p.siteId = optText(row, "site_id");
    p.submitDate = strictOptDate(row, "submit_date");
    p.eduCategory = optText(row, "edu_category");
    p.specialWorkNo = optInteger(row, "special_work_no");
    p.docNo = optInteger(row, "doc_no");
    p.workerName = optText(row, "worker_name");
    p.residentNo = optText(row, "resident_no");
    p.birthDate = strictOptDate(row, "birth_date");
    p.companyName = optText(row, "company_name");
    p.trade = optText(row, "trade");
    p.address = optText(row, "address");
    p.phone = optText(row, "phone");
    p.idCardUrl = optText(row, "id_card_url");
    p.eduCertUrl = optText(row, "edu_cert_url");
    p.photoUrls = textList(row, "photo_urls");
    p.contractUrls = textList(row, "contract_urls");
    p.signatureUrl = optText(row, "signature_url");
    p.privacyAgreed = flag(row, "privacy_agreed");
    p.contractWritten = flag(row, "contract_written");
    p.bloodPressure = optText(row, "blood_pressure");
    p.chronicDiseases = textList(row, "chronic_diseases");
    // An unanswered question stays none here, unlike privacy_agreed and contract_written, whose
    // plain bools cannot show that no answer was given.
    p.drinkingYesterday = optFlag(row, "drinking_yesterday");
    p.symptoms = textList(row, "symptoms");
    p.medication = optFlag(row, "medication");
    p.medicationName = optText(row, "medication_name");
    p.ppeItems = textList(row, "ppe_items");
    p.ppeEtc = optText(row, "ppe_etc");
    p.ppeIssueDate = strictOptDate(row, "ppe_issue_date");
    p.educationLogId = optText(row, "education_log_id");
    p.createdAt = timestamp(row, "created_at");
    return p;
}

// The lists have no null state: an empty one is written as [], while an empty optional becomes
// null.
QJsonObject WorkerProfile::toMap() const
{
    using json::orNull;
    return {
        {"site_id", orNull(siteId)},
        {"submit_date", json::wireDateOrNull(submitDate)},
        {"edu_category", orNull(eduCategory)},
        {"special_work_no", orNull(specialWorkNo)},
        {"doc_no", orNull(docNo)},
        {"worker_name", orNull(workerName)},
        {"resident_no", orNull(residentNo)},
        {"birth_date", json::wireDateOrNull(birthDate)},
        {"company_name", orNull(companyName)},
        {"trade", orNull(trade)},
        {"address", orNull(address)},
        {"phone", orNull(phone)},
        {"id_card_url", orNull(idCardUrl)},
        {"edu_cert_url", orNull(eduCertUrl)},
        {"photo_urls", QJsonArray::fromStringList(photoUrls)},
        {"contract_urls", QJsonArray::fromStringList(contractUrls)},
        {"signature_url", orNull(signatureUrl)},
        {"privacy_agreed", privacyAgreed},
        {"contract_written", contractWritten},
        {"blood_pressure", orNull(bloodPressure)},
        {"chronic_diseases", QJsonArray::fromStringList(chronicDiseases)},
        {"drinking_yesterday", orNull(drinkingYesterday)},
        {"symptoms", QJsonArray::fromStringList(symptoms)},
        {"medication", orNull(medication)},
        {"medication_name", orNull(medicationName)},
        {"ppe_items", QJsonArray::fromStringList(ppeItems)},
        {"ppe_etc", orNull(ppeEtc)},
        {"ppe_issue_date", json::wireDateOrNull(ppeIssueDate)},
        {"education_log_id", orNull(educationLogId)},
    };
}

WorkerSetKey WorkerProfile::setKey() const
{
    // The values are matched to the members of WorkerSetKey by position. Several share a type, so
    // swapping siteId and companyName, for example, would still compile and file the profile under
    // the wrong key.
    return {siteId, submitDate, eduCategory, specialWorkNo, docNo, companyName};
}

WorkerProfile WorkerProfile::copyWith(std::optional<QString> newEducationLogId, bool clearEducationLogId) const
{
    WorkerProfile copy = *this;
    // The flag wins over an id passed along with it. Passing none without the flag also leaves the
    // copy without an assignment.
    copy.educationLogId = clearEducationLogId ? std::nullopt : std::move(newEducationLogId);
    return copy;
}

// Every argument replaces the copied value, even when it is none. To keep, say, the source's
// submit date, the caller has to pass that date in.
WorkerProfile WorkerProfile::cloneWith(std::optional<QString> newCompanyName, std::optional<int> newDocNo,
                                       std::optional<QString> newEduCategory, std::optional<QString> newEducationLogId,
                                       std::optional<int> newSpecialWorkNo, std::optional<QDate> newSubmitDate) const
{
    WorkerProfile copy = *this;
    // The id and the creation time belong to the source's row; a clone that kept them would pass
    // for that row instead of a new one.
    copy.id.clear();
    copy.createdAt.reset();
    copy.companyName = std::move(newCompanyName);
    copy.docNo = newDocNo;
    copy.eduCategory = std::move(newEduCategory);
    copy.educationLogId = std::move(newEducationLogId);
    copy.specialWorkNo = newSpecialWorkNo;
    copy.submitDate = newSubmitDate;
    return copy;
}

} // namespace veltaro
