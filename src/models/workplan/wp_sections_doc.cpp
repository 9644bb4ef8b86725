/*
 * Translates the sections of a work plan between stored JSON and typed data, led by the section
 * recipes of the plan's kind. read walks the recipes and lets readSection choose a reader by
 * block; write walks them again and writeSection chooses the matching writer, so the two sides of
 * a block must agree on their keys. The approval seats and the headcount sit beside the sections
 * under keys of their own. Missing or misshapen parts turn into the recipe's presets or empty
 * values, which is also how a new document is made.
 */
#include "models/workplan/wp_sections_doc.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>

namespace veltaro {

namespace {
// These two share the top level of the object with the recipes' keys, so no recipe may use either
// as its own key.
const QString kSectionsApproval = QStringLiteral("_approval");
const QString kHeadcount = QStringLiteral("_headcount");
const QString kItems = QStringLiteral("items");
const QString kUrl = QStringLiteral("url");
const QString kPath = QStringLiteral("path");
// The position here is the index into persons for both reading and writing, so reordering the keys
// would swap people in stored plans.
const std::array<QString, 3> kPersonKeys{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")};

// Any other type becomes an empty object, so nested lookups simply find nothing and callers need
// no checks.
QJsonObject objectOf(const QJsonValue& value) { return value.isObject() ? value.toObject() : QJsonObject(); }

// A list that holds something; another JSON type or an empty list counts as missing.
std::optional<QJsonArray> filledList(const QJsonObject& entry, const QString& key)
{
    const QJsonValue value = entry.value(key);
    if (!value.isArray() || value.toArray().isEmpty())
        return std::nullopt;
    return value.toArray();
}

// The fallback replaces the list as a whole and never pads it: a saved ["a", ""] stays two
// entries, whatever the recipe offers.
QStringList textsOr(const QJsonObject& entry, const QString& key, const QStringList& fallback)
{
    const std::optional<QJsonArray> list = filledList(entry, key);
    if (!list)
        return fallback;
    QStringList texts;
    for (const QJsonValue& v : *list)
        texts.append(json::valueText(v));
    return texts;
}

// Blank entries are kept as empty texts, so the others hold their positions at the next read.
QJsonArray trimmedTexts(const QStringList& texts)
{
    QJsonArray out;
    for (const QString& t : texts)
        out.append(t.trimmed());
    return out;
}

// Missing and null both give none, which orNull writes back as null, so an unset reference stays
// distinct from an empty text.
std::optional<QString> optTextOf(const QJsonObject& entry, const QString& key)
{
    const QJsonValue v = entry.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return json::valueText(v);
}

QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

WpImageRef imageRefOf(const QJsonObject& entry) { return {optTextOf(entry, kUrl), optTextOf(entry, kPath)}; }

QJsonObject imageRefMap(const WpImageRef& ref) { return {{kUrl, orNull(ref.url)}, {kPath, orNull(ref.path)}}; }

// ---- reading, one block at a time ----

void readPersons(WpSectionData& data, const QJsonObject& entry)
{
    for (size_t i = 0; i < kPersonKeys.size(); ++i) {
        const QJsonObject p = objectOf(entry.value(kPersonKeys[i]));
        WpPerson& person = data.persons[i];
        // The whole person is replaced, with the signature reset to none; only a non-empty "sign"
        // sets it again.
        person = {json::valueText(p.value(QStringLiteral("name"))), json::valueText(p.value(QStringLiteral("qual"))),
                  json::valueText(p.value(QStringLiteral("affil"))),
                  json::valueText(p.value(QStringLiteral("contact"))), std::nullopt};
        // A person's signature is stored flat as "sign" and "signScale", so the two are put under
        // the keys that SignRecord::fromMap expects. No displacement is stored here, so it becomes
        // 0, 0.
        if (!json::valueText(p.value(QStringLiteral("sign"))).isEmpty())
            person.sign = SignRecord::fromMap({{QStringLiteral("img"), p.value(QStringLiteral("sign"))},
                                               {QStringLiteral("scale"), p.value(QStringLiteral("signScale"))}});
    }
}

// Gives one row per name in the order of the names, with or without a value; a value under any
// other key is not taken over.
QList<WpSpecRow> rowsOf(const QStringList& names, const QJsonObject& values)
{
    QList<WpSpecRow> rows;
    for (const QString& name : names)
        rows.append({name, json::valueText(values.value(name))});
    return rows;
}

// Three layouts: {fields, values}; nothing (the recipe's fields); flat {name: value}.
void readEquip(WpSectionData& data, const WpSection& recipe, const QJsonObject& entry)
{
    // An array, even an empty one, selects the first layout, and the recipe's fields are then
    // ignored. {"fields": ["A"], "values": {"A": "1"}} gives the single row A = 1, while a flat
    // {"A": "1"} under a recipe with A and B gives A = 1 and a row B without a value.
    const QJsonValue fields = entry.value(QStringLiteral("fields"));
    if (fields.isArray()) {
        QStringList names;
        for (const QJsonValue& v : fields.toArray())
            names.append(json::valueText(v));
        data.specRows = rowsOf(names, objectOf(entry.value(QStringLiteral("values"))));
    } else {
        data.specRows = rowsOf(recipe.fields, entry);
    }
}

void readLift(WpSectionData& data, const QJsonObject& entry)
{
    data.lift.ratedLoad = json::valueText(entry.value(QStringLiteral("ratedLoad")));
    data.lift.targetLoad = json::valueText(entry.value(QStringLiteral("targetLoad")));
    const std::optional<QJsonArray> rows = filledList(entry, QStringLiteral("rows"));
    // The rated and target loads are already read at this point, so they are kept even when the
    // default rows step in.
    if (!rows) {
        data.lift.rows = WpSectionsDoc::defaultLiftRows();
        return;
    }
    for (const QJsonValue& v : *rows) {
        const QJsonObject r = objectOf(v);
        // Only a JSON boolean can select a row: the text "true" or the number 1 reads as not
        // selected.
        data.lift.rows.append(
            {r.value(QStringLiteral("selected")).toBool(false), json::valueText(r.value(QStringLiteral("name"))),
             json::valueText(r.value(QStringLiteral("spec"))), json::valueText(r.value(QStringLiteral("qty"))),
             json::valueText(r.value(QStringLiteral("load")))});
    }
}

// Without saved items the list starts from the recipe's presets, each with the result wpGood and
// an empty note. Once items are saved they alone make up the list, and presets are not merged in.
void readChecks(WpSectionData& data, const WpSection& recipe, const QJsonObject& entry)
{
    const std::optional<QJsonArray> items = filledList(entry, kItems);
    if (!items) {
        for (const QString& item : recipe.defaults)
            data.checks.append({item, wpGood, {}});
        return;
    }
    for (const QJsonValue& v : *items) {
        const QJsonObject r = objectOf(v);
        data.checks.append({json::valueText(r.value(QStringLiteral("item"))),
                            json::valueText(r.value(QStringLiteral("result")), wpGood),
                            json::valueText(r.value(QStringLiteral("note")))});
    }
}

// Follows the same rule as readChecks: presets, all unticked, only when nothing is saved, else
// exactly the saved entries.
void readAttachments(WpSectionData& data, const WpSection& recipe, const QJsonObject& entry)
{
    const std::optional<QJsonArray> items = filledList(entry, kItems);
    if (!items) {
        for (const QString& label : recipe.defaults)
            data.attachments.append({label, false});
        return;
    }
    for (const QJsonValue& v : *items) {
        const QJsonObject r = objectOf(v);
        data.attachments.append(
            {json::valueText(r.value(QStringLiteral("label"))), r.value(QStringLiteral("checked")).toBool(false)});
    }
}

// There is no preset here, so anything but an array gives no images. Both texts of a reference are
// set even when their keys are missing, unlike in imageRefOf, which leaves them as none.
void readImages(WpSectionData& data, const QJsonObject& entry)
{
    const QJsonValue images = entry.value(QStringLiteral("images"));
    for (const QJsonValue& v : images.isArray() ? images.toArray() : QJsonArray()) {
        const QJsonObject r = objectOf(v);
        data.images.append({json::valueText(r.value(kUrl)), json::valueText(r.value(kPath))});
    }
}

WpSectionData readSection(const WpSection& recipe, const QJsonObject& entry)
{
    WpSectionData data;
    // Each block fills only its own members and leaves the rest at their initial values. A new
    // block needs a case here and one in writeSection.
    switch (recipe.block) {
    case WpBlock::personCharge: readPersons(data, entry); break;
    case WpBlock::inputTable:
        // The "equip" section carries its own field names, while other tables rely on the
        // recipe's. specMap makes the same split, so the two must change together.
        if (recipe.key == QStringLiteral("equip"))
            readEquip(data, recipe, entry);
        else
            data.specRows = rowsOf(recipe.fields, entry);
        break;
    case WpBlock::imageBox: data.image = imageRefOf(entry); break;
    case WpBlock::multiImage: readImages(data, entry); break;
    case WpBlock::liftCapacity: readLift(data, entry); break;
    case WpBlock::checkList: readChecks(data, recipe, entry); break;
    case WpBlock::itemList: data.items = textsOr(entry, kItems, recipe.defaults); break;
    case WpBlock::attachList: readAttachments(data, recipe, entry); break;
    case WpBlock::routeCapacity:
        data.route = imageRefOf(objectOf(entry.value(QStringLiteral("route"))));
        data.capacity = imageRefOf(objectOf(entry.value(QStringLiteral("capacity"))));
        break;
    case WpBlock::installDismantle:
        data.install = textsOr(entry, QStringLiteral("install"), recipe.defaults);
        // For this block the recipe's `defaults` are the preset installation lines and its
        // `fields` the preset dismantling lines.
        data.dismantle = textsOr(entry, QStringLiteral("dismantle"), recipe.fields);
        break;
    }
    return data;
}

// ---- writing ----

QJsonObject personsMap(const WpSectionData& data)
{
    QJsonObject out;
    for (size_t i = 0; i < kPersonKeys.size(); ++i) {
        const WpPerson& p = data.persons[i];
        // Without an image "sign" is written as an empty text, which readPersons takes as
        // unsigned.
        const bool signedImage = p.sign && p.sign->hasImage();
        out.insert(kPersonKeys[i], QJsonObject{{QStringLiteral("name"), p.name.trimmed()},
                                               {QStringLiteral("qual"), p.qual.trimmed()},
                                               {QStringLiteral("affil"), p.affil.trimmed()},
                                               {QStringLiteral("contact"), p.contact.trimmed()},
                                               {QStringLiteral("sign"),
                                                signedImage ? QString::fromLatin1(p.sign->img.toBase64()) : QString()},
                                               {QStringLiteral("signScale"), p.sign ? p.sign->scale : 1.0}});
    }
    return out;
}

QJsonObject specMap(const WpSection& recipe, const WpSectionData& data)
{
    QJsonObject values;
    for (const WpSpecRow& row : data.specRows)
        values.insert(row.name, row.value.trimmed());
    if (recipe.key != QStringLiteral("equip"))
        return values;
    // QJsonObject keeps its keys sorted, not in insertion order, so this array is what preserves
    // the order of the rows. The flat layout gets its order back from the recipe.
    QJsonArray fields;
    for (const WpSpecRow& row : data.specRows)
        fields.append(row.name);
    return {{QStringLiteral("fields"), fields}, {QStringLiteral("values"), values}};
}

// Quantities and loads are stored as the trimmed text that was typed, not as JSON numbers; turning
// them into numbers is left to LiftCapacity.
QJsonObject liftMap(const WpLiftData& lift)
{
    QJsonArray rows;
    for (const WpLiftRow& r : lift.rows)
        rows.append(QJsonObject{{QStringLiteral("selected"), r.selected},
                                {QStringLiteral("name"), r.name.trimmed()},
                                {QStringLiteral("spec"), r.spec.trimmed()},
                                {QStringLiteral("qty"), r.qty.trimmed()},
                                {QStringLiteral("load"), r.load.trimmed()}});
    return {{QStringLiteral("ratedLoad"), lift.ratedLoad.trimmed()},
            {QStringLiteral("targetLoad"), lift.targetLoad.trimmed()},
            {QStringLiteral("rows"), rows}};
}

// Mirrors readSection: each case writes the members that the same case there fills, under the same
// keys.
QJsonObject writeSection(const WpSection& recipe, const WpSectionData& data)
{
    switch (recipe.block) {
    case WpBlock::personCharge: return personsMap(data);
    case WpBlock::inputTable: return specMap(recipe, data);
    case WpBlock::imageBox: return imageRefMap(data.image);
    case WpBlock::multiImage: {
        QJsonArray images;
        for (const WpImageRef& ref : data.images)
            images.append(imageRefMap(ref));
        return {{QStringLiteral("images"), images}};
    }
    case WpBlock::liftCapacity: return liftMap(data.lift);
    case WpBlock::checkList: {
        QJsonArray items;
        for (const WpCheckRow& r : data.checks)
            items.append(QJsonObject{{QStringLiteral("item"), r.item.trimmed()},
                                     {QStringLiteral("result"), r.result},
                                     {QStringLiteral("note"), r.note.trimmed()}});
        return {{kItems, items}};
    }
    case WpBlock::itemList: return {{kItems, trimmedTexts(data.items)}};
    case WpBlock::attachList: {
        QJsonArray items;
        for (const WpAttachRow& r : data.attachments)
            items.append(QJsonObject{{QStringLiteral("label"), r.label}, {QStringLiteral("checked"), r.checked}});
        return {{kItems, items}};
    }
    case WpBlock::routeCapacity:
        return {{QStringLiteral("route"), imageRefMap(data.route)},
                {QStringLiteral("capacity"), imageRefMap(data.capacity)}};
    case WpBlock::installDismantle:
        return {{QStringLiteral("install"), trimmedTexts(data.install)},
                {QStringLiteral("dismantle"), trimmedTexts(data.dismantle)}};
    }
    // Reached only when the block holds a value outside the cases above.
    return {};
}
} // namespace

// These words are the stored keys under "_approval", so changing one would leave seats in saved
// plans unfound.
QString seatKey(WpSeat seat)
{
    switch (seat) {
    case WpSeat::writer: return QStringLiteral("writer");
    case WpSeat::manager: return QStringLiteral("manager");
    case WpSeat::supervisor: return QStringLiteral("supervisor");
    }
    return {};
}

// The last two values of a row are quantity and load. By LiftCapacity's rule the lines carry 2 x
// 3500 = 7000, 2 x 2000 = 4000 and 4 x 16000 = 64000, so with all three selected and no rated load
// the applied capacity is 4000.
QList<WpLiftRow> WpSectionsDoc::defaultLiftRows()
{
    return {
        {true, QStringLiteral("와이어로프"), QStringLiteral("20mm / 6배 / 4가닥"), QStringLiteral("2"),
         QStringLiteral("3500")},
        {true, QStringLiteral("섬유벨트"), QStringLiteral("50mm"), QStringLiteral("2"), QStringLiteral("2000")},
        {true, QStringLiteral("활자샤클 16t"), QStringLiteral("16t급"), QStringLiteral("4"), QStringLiteral("16000")}};
}

// Reading an empty object sends each block down its path for missing values, so new plans and
// incomplete stored ones share the same presets.
WpSectionsDoc WpSectionsDoc::defaults(const WorkPlanType& kind) { return read(kind, {}); }

WpSectionsDoc WpSectionsDoc::read(const WorkPlanType& kind, const QJsonObject& saved)
{
    WpSectionsDoc doc;
    const QJsonObject approval = objectOf(saved.value(kSectionsApproval));
    for (WpSeat seat : wpSeats) {
        const QJsonValue value = approval.value(seatKey(seat));
        // A seat whose value is not an object stays unset, and write then leaves out its key.
        if (value.isObject())
            doc.seat(seat) = SignRecord::fromMap(value.toObject());
    }
    // Each recipe gets an entry even when nothing was saved for it, so presets are in place for
    // section and write.
    for (const WpSection& recipe : kind.sections)
        doc.sections_.insert(recipe.key, readSection(recipe, objectOf(saved.value(recipe.key))));
    doc.headcount = json::valueText(saved.value(kHeadcount));
    return doc;
}

// Only sections named by the kind are written, so pass the kind the document was read with; a
// recipe that was not read is written from empty data.
QJsonObject WpSectionsDoc::write(const WorkPlanType& kind) const
{
    QJsonObject out;
    for (const WpSection& recipe : kind.sections)
        out.insert(recipe.key, writeSection(recipe, section(recipe.key)));
    QJsonObject approval;
    for (WpSeat s : wpSeats)
        if (seat(s))
            approval.insert(seatKey(s), seat(s)->toMap());
    // The approval key is dropped when no seat is set, whereas the headcount is written even when
    // empty.
    if (!approval.isEmpty())
        out.insert(kSectionsApproval, approval);
    out.insert(kHeadcount, headcount.trimmed());
    return out;
}

// An unknown key gives one shared empty section, so callers need no check. A reference to a held
// section should not be kept across changes to the document.
const WpSectionData& WpSectionsDoc::section(const QString& key) const
{
    static const WpSectionData empty;
    const auto it = sections_.constFind(key);
    return it == sections_.cend() ? empty : *it;
}

} // namespace veltaro
