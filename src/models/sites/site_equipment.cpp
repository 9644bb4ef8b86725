/*
 * Reads a site's equipment rows and builds the texts that present them. SiteEquipment::fromMap
 * unpacks the specs column, stored in either of two shapes, into a name, an ordered list of titles
 * and a map from title to value; specsJson writes the nested shape. displayName and summary look
 * values up by the Korean titles defined here, so these must match the stored titles exactly.
 */
#include "models/sites/site_equipment.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veltaro {

namespace {
const QString modelTitle = QStringLiteral("장비명(모델명)");
const QString nameTitle = QStringLiteral("장비명");
const QString makerTitle = QStringLiteral("제조사");
const QString registrationTitle = QStringLiteral("등록번호");
const QString inspectionValidTitle = QStringLiteral("검사유효기간");
const QString inspectionDateTitle = QStringLiteral("정기검사일");

// Titles the summary shows in their own places, or never.
const QStringList summaryPassedOver = {makerTitle,
                                       registrationTitle,
                                       modelTitle,
                                       nameTitle,
                                       QStringLiteral("제작연도"),
                                       QStringLiteral("보험여부"),
                                       QStringLiteral("보험유효기간"),
                                       inspectionDateTitle,
                                       inspectionValidTitle};
constexpr int maxExtraSummaryParts = 2;

// Takes an object or the JSON text of one; anything else gives an empty object, so a row with
// unreadable specs still loads with its other columns.
QJsonObject decodeSpecs(const QJsonValue& specs)
{
    if (specs.isObject())
        return specs.toObject();
    if (specs.isString() && !specs.toString().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(specs.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
    }
    return {};
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }
} // namespace

SiteEquipment SiteEquipment::fromMap(const QJsonObject& row)
{
    SiteEquipment e;
    e.id = json::text(row, "id");
    e.equipType = json::text(row, "equip_type");
    e.equipLabel = json::text(row, "equip_label");
    const QJsonObject specs = decodeSpecs(row.value(QStringLiteral("specs")));
    e.name = json::text(specs, "name");
    const QJsonValue fields = specs.value(QStringLiteral("fields"));
    // The order of the titles matters: summary picks its extra parts in this order.
    for (const QJsonValue& title : fields.toArray())
        e.fields.append(json::valueText(title));
    const QJsonObject values = specs.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it)
        e.values.insert(it.key(), json::valueText(it.value()));
    // Either part being filled marks the nested shape with fields and values. Only when both are
    // empty are the specs read as a flat object below.
    if (!e.fields.isEmpty() || !e.values.isEmpty())
        return e;
    // In the flat shape each key is itself a title: {"name": "X", "제조사": "Y"} gives the one field
    // 제조사 with the value Y. QJsonObject iterates in key order, so the titles come out sorted.
    for (auto it = specs.begin(); it != specs.end(); ++it) {
        // The keys of the nested shape are skipped, or an empty "fields" or "values" would turn up
        // as a title.
        if (it.key() == QStringLiteral("name") || it.key() == QStringLiteral("fields")
            || it.key() == QStringLiteral("values"))
            continue;
        e.fields.append(it.key());
        e.values.insert(it.key(), json::valueText(it.value()));
    }
    return e;
}

QJsonObject SiteEquipment::specsJson(const QString& name, const QStringList& fields,
                                     const QMap<QString, QString>& values)
{
    QJsonObject valueMap;
    for (auto it = values.begin(); it != values.end(); ++it)
        valueMap.insert(it.key(), it.value());
    // fields is stored as well as values because the map does not keep the order of the titles.
    return {{QStringLiteral("name"), name},
            {QStringLiteral("fields"), QJsonArray::fromStringList(fields)},
            {QStringLiteral("values"), valueMap}};
}

QString SiteEquipment::displayName() const
{
    if (!isBlank(name))
        return name;
    // The combined title wins whenever its key is present; the plain one is consulted only when
    // that key is missing.
    const QString model = values.contains(modelTitle) ? values.value(modelTitle) : values.value(nameTitle);
    if (!isBlank(model))
        return model;
    return equipLabel;
}

QString SiteEquipment::summary() const
{
    // A missing title yields an empty string, so missing and blank values are treated alike.
    const auto filled = [this](const QString& title) { return values.value(title).trimmed(); };
    QStringList parts;
    if (!filled(makerTitle).isEmpty())
        parts << filled(makerTitle);
    if (!filled(registrationTitle).isEmpty())
        parts << QStringLiteral("등록 ") + filled(registrationTitle);
    int extras = 0;
    for (const QString& title : fields) {
        if (extras == maxExtraSummaryParts)
            break;
        // Skipped titles do not use up the limit: with one blank title among four ordinary ones,
        // the first two filled ones are still shown.
        if (summaryPassedOver.contains(title) || filled(title).isEmpty())
            continue;
        parts << title + QLatin1Char(' ') + filled(title);
        ++extras;
    }
    // The validity period takes precedence; the inspection date stands in only when that is blank.
    const QString inspection =
        filled(inspectionValidTitle).isEmpty() ? filled(inspectionDateTitle) : filled(inspectionValidTitle);
    if (!inspection.isEmpty())
        parts << QStringLiteral("검사 ~") + inspection;
    // Maker "A", registration "12" and validity "B" with no extras give "A · 등록 12 · 검사 ~B". Blank
    // parts were never added, so no separator is left dangling.
    return parts.join(QStringLiteral(" · "));
}

} // namespace veltaro
