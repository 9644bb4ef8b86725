/*
 * Checks how a site route drawing is stored as JSON and read back. The column first goes through
 * RouteLayout::decode, which accepts an object or its JSON text, and RouteLayout::read then builds
 * the base photo, the elements in z order and the crop. Writing goes through toJson for an object
 * or toJsonText for text. The rule behind most tests is stability: damaged values fall back or are
 * bounded on reading, and what has been read once must write and read again without changing.
 */
#include "models/routes/route_layout.h"
#include "models/routes/site_route.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace veltaro;

namespace {
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

// A drawing as the editor leaves it: one element of each kind, an icon without a picture,
// a crop and a base photo.
RouteLayout editorLayout()
{
    RouteLayout layout;
    layout.baseUrl = QStringLiteral("https://x.example/site-routes/base/s1/1.jpg");
    layout.basePath = QStringLiteral("base/s1/1.jpg");
    RouteEl line(0);
    line.type = QStringLiteral("line");
    // The last point lies outside the 0 to 1 range of the picture; it has to survive the round
    // trip unclamped.
    line.points = {{0.1, 0.2}, {0.3, 0.25}, {1.2, -0.1}};
    line.strokeStyle = QStringLiteral("dash");
    // With full alpha the colour is larger than a signed 32-bit int can hold, and it must reach
    // the JSON as the positive number 4294956032.
    line.color = 0xFFFFD400;
    RouteEl arrow(1);
    arrow.type = QStringLiteral("arrow");
    arrow.x1 = 0.2, arrow.y1 = 0.7, arrow.x2 = 0.6, arrow.y2 = 0.4;
    arrow.width = 6;
    RouteEl shape(2);
    shape.type = QStringLiteral("shape");
    shape.shape = QStringLiteral("triangle");
    shape.x = 0.5, shape.y = 0.1, shape.w = 0.2, shape.h = 0.15;
    shape.strokeStyle = QStringLiteral("dot");
    RouteEl pictured(3);
    // No type is set on this element or the next, so both are written as icons, the default type.
    pictured.imageUrl = QStringLiteral("https://x.example/icon/s1/2.png");
    pictured.scale = 1.5, pictured.rotation = 33.5;
    RouteEl marker(4);
    marker.imageUrl = QString(); // set but empty: left out
    layout.elements = {line, arrow, shape, pictured, marker};
    layout.crop = QRectF(0.1, 0.2, 0.5, 0.25);
    return layout;
}
} // namespace

TEST(RouteLayoutTest, WhatTheEditorWritesReadsBackToTheSameJson)
{
    // The test compares text rather than objects because the key order is part of the result:
    // elements comes before crop, while QJsonObject would sort them the other way round.
    const QByteArray written = editorLayout().toJsonText();
    const QJsonObject stored = RouteLayout::decode(QString::fromUtf8(written)); // the column as JSON text
    EXPECT_EQ(RouteLayout::read(stored).toJsonText(), written);
    // toJson skips the text form and decode, yet must lead to the same layout.
    EXPECT_EQ(RouteLayout::read(editorLayout().toJson()).toJsonText(), written) << "the object form reads alike";

    EXPECT_TRUE(written.startsWith(
        R"({"base":{"url":"https://x.example/site-routes/base/s1/1.jpg","path":"base/s1/1.jpg"},"elements":[)"));
    // An element writes the shared keys first and then only those of its own type, so a line has
    // points but no x or scale.
    EXPECT_TRUE(written.contains(
        R"({"type":"line","z":0,"width":4,"strokeStyle":"dash","color":4294956032,"points":[[0.1,0.2],[0.3,0.25],[1.2,-0.1]]})"));
    EXPECT_TRUE(written.contains(
        R"({"type":"arrow","z":1,"width":6,"strokeStyle":"solid","color":4291404327,"x1":0.2,"y1":0.7,"x2":0.6,"y2":0.4})"));
    EXPECT_TRUE(written.contains(
        R"("type":"shape","z":2,"width":4,"strokeStyle":"dot","color":4291404327,"shape":"triangle","x":0.5,"y":0.1,"w":0.2,"h":0.15})"));
    EXPECT_TRUE(written.contains(
        R"("icon":"","x":0.5,"y":0.5,"scale":1.5,"rotation":33.5,"imageUrl":"https://x.example/icon/s1/2.png"})"));
    EXPECT_TRUE(written.contains(
        R"({"type":"icon","z":4,"width":4,"strokeStyle":"solid","color":4291404327,"icon":"","x":0.5,"y":0.5,"scale":1,"rotation":0})"))
        << "an empty imageUrl is left out";
    EXPECT_TRUE(written.endsWith(R"(],"crop":[0.1,0.2,0.5,0.25]})"));

    RouteLayout bare;
    // The base is written with nulls even when nothing is set, unlike the crop, whose key
    // disappears.
    EXPECT_EQ(bare.toJsonText(), QByteArray(R"({"base":{"url":null,"path":null},"elements":[]})")) << "no crop key";
}

TEST(RouteLayoutTest, AnEmptyElementReadsAsTheDefaultIcon)
{
    const RouteEl el = RouteEl::fromMap({});
    EXPECT_EQ(el.type, "icon");
    EXPECT_EQ(el.x, 0.5);
    EXPECT_EQ(el.y, 0.5);
    EXPECT_EQ(el.scale, 1);
    EXPECT_EQ(el.rotation, 0);
    EXPECT_EQ(el.width, 4);
    EXPECT_EQ(el.strokeStyle, "solid");
    // The same value as 4291404327 in the JSON above.
    EXPECT_EQ(el.color, 0xFFC9A227u);
    EXPECT_EQ(el.z, 0);
    EXPECT_FALSE(el.imageUrl.has_value());
    EXPECT_FALSE(el.toMap().contains("imageUrl"));
}

TEST(RouteLayoutTest, PointsKeepOnlyPairs)
{
    // "[0.3]" is too short and "a" is no array, so both are dropped. The last point is kept: its
    // text "0.6" is read as a number and the extra 9 is ignored.
    const RouteEl el = RouteEl::fromMap(parse(R"({"type":"line","points":[[0.1,0.2],[0.3],"a",[0.5,"0.6",9]]})"));
    // ASSERT leaves the test here, since indexing a shorter list below would run past its end.
    ASSERT_EQ(el.points.size(), 2);
    EXPECT_EQ(el.points[0], QPointF(0.1, 0.2));
    EXPECT_EQ(el.points[1], QPointF(0.5, 0.6));
}

TEST(RouteLayoutTest, CropNeedsFourEntries)
{
    EXPECT_FALSE(RouteLayout::read(parse(R"({"crop":[0.1,0.2,0.5]})")).crop.has_value());
    // The entries are left, top, width and height. Text is parsed, null counts as 0, and a fifth
    // entry is ignored, so a crop of zero width is still a crop.
    const std::optional<QRectF> crop = RouteLayout::read(parse(R"({"crop":[0.1,"0.2",null,0.4,7]})")).crop;
    ASSERT_TRUE(crop.has_value());
    EXPECT_EQ(crop->left(), 0.1);
    EXPECT_EQ(crop->top(), 0.2);
    EXPECT_EQ(crop->width(), 0);
    EXPECT_EQ(crop->height(), 0.4);
}

TEST(RouteLayoutTest, ElementsOpenInZOrderAndSkipNonObjects)
{
    // The 7 and the null are skipped, and the remaining z values 2, 0, 1 are put in rising order.
    const RouteLayout layout = RouteLayout::read(
        parse(R"({"elements":[{"type":"arrow","z":2},7,{"type":"line","z":0},null,{"type":"shape","z":1}]})"));
    ASSERT_EQ(layout.elements.size(), 3);
    EXPECT_EQ(layout.elements[0].type, "line");
    EXPECT_EQ(layout.elements[1].type, "shape");
    EXPECT_EQ(layout.elements[2].type, "arrow");
}

TEST(RouteLayoutTest, TheColumnDecodesOnlyToAnObject)
{
    // Only an object, or text that parses to one, is accepted. An array is not searched for an
    // object inside it, whether it comes as text or as JSON.
    const struct {
        QJsonValue column;
        bool hasElements;
    } cases[] = {
        {parse(R"({"elements":[{}]})"), true},
        {QStringLiteral(R"({"elements":[{}]})"), true},
        {QStringLiteral(R"([{"elements":[{}]}])"), false},
        {QStringLiteral("[1,2]"), false},
        {QString(), false},
        {QStringLiteral("not json"), false},
        {QJsonValue(), false},
        {QJsonArray{1, 2}, false},
        {42, false},
    };
    for (const auto& c : cases) {
        const QJsonObject layout = RouteLayout::decode(c.column);
        EXPECT_EQ(layout.contains("elements"), c.hasElements)
            << QJsonDocument(QJsonArray{c.column}).toJson().constData();
        // A refused column has to give a wholly empty object, not just one without elements.
        if (!c.hasElements) {
            EXPECT_TRUE(layout.isEmpty());
        }
    }
    // The route record applies the same rule: "[]" is valid JSON but no object.
    EXPECT_TRUE(SiteRoute::fromMap(parse(R"({"id":"r1","layout":"[]"})")).layout.isEmpty());
}

TEST(RouteLayoutTest, BaseFromTheLayoutWinsOverTheRowColumns)
{
    const auto rowUrl = std::optional<QString>(QStringLiteral("row-url"));
    const auto rowPath = std::optional<QString>(QStringLiteral("row-path"));
    // The fallback works key by key: the URL comes from the layout while the path comes from the
    // row.
    const RouteLayout fromLayout =
        RouteLayout::read(parse(R"({"base":{"url":"lay-url","path":null}})"), rowUrl, rowPath);
    EXPECT_EQ(fromLayout.baseUrl, "lay-url");
    EXPECT_EQ(fromLayout.basePath, "row-path") << "a null path falls back to the column";
    const RouteLayout noBase = RouteLayout::read(parse(R"({"elements":[]})"), rowUrl, rowPath);
    EXPECT_EQ(noBase.baseUrl, "row-url");
    EXPECT_EQ(noBase.basePath, "row-path");
}

// Stored values that would hang the dash painter or overflow a conversion read as defaults.
TEST(RouteLayoutTest, UnusableNumbersReadAsTheirDefaults)
{
    // Numbers held as text are parsed, so the words for NaN and infinity and the overflowing 1e999
    // have to be caught as well. 1e20 does not fit a 32-bit colour, and 4294967296 is 2 to the
    // power 32, too large for z. A bad coordinate becomes 0 and its point is kept.
    const RouteEl el = RouteEl::fromMap(
        parse(R"({"type":"line","width":"nan","x":"inf","y":"-Infinity","scale":"1e999","color":1e20,"z":4294967296,
                  "points":[["nan",0.5]]})"));
    EXPECT_EQ(el.width, 4);
    EXPECT_EQ(el.x, 0.5);
    EXPECT_EQ(el.y, 0.5);
    EXPECT_EQ(el.scale, 1);
    EXPECT_EQ(el.color, RouteEl::defaultColor);
    EXPECT_EQ(el.z, 0);
    ASSERT_EQ(el.points.size(), 1);
    EXPECT_EQ(el.points[0], QPointF(0, 0.5));

    // The 9 passed below is the fallback. Text is trimmed and parsed, so " 3 " gives 3, while
    // null, empty text, a word, a boolean and NaN give 9.
    const struct {
        QJsonValue value;
        double read;
    } numbers[] = {{0.25, 0.25},
                   {QStringLiteral("0.25"), 0.25},
                   {QStringLiteral(" 3 "), 3},
                   {QJsonValue(), 9},
                   {QString(), 9},
                   {QStringLiteral("abc"), 9},
                   {true, 9},
                   {QStringLiteral("NaN"), 9}};
    for (const auto& n : numbers)
        EXPECT_EQ(routeNumber(n.value, 9), n.read);

    // A huge whole number is held to a bound, so a drawing reads back as it was written.
    const QJsonObject huge = parse(R"({"type":"icon","scale":1e6,"rotation":-49999999999999995,"x":"1e300"})");
    const RouteEl big = RouteEl::fromMap(huge);
    EXPECT_EQ(big.scale, 1e6);
    // The bound is 1e9 on either side of zero: the rotation lands on the lower end and x on the
    // upper, while a scale of 1e6 lies within it and passes unchanged.
    EXPECT_EQ(big.rotation, -1e9);
    EXPECT_EQ(big.x, 1e9);
    // One read must be enough to settle the values, so a further trip through text gives the same
    // bytes.
    const RouteLayout once = RouteLayout::read(QJsonObject{{"elements", QJsonArray{huge}}});
    EXPECT_EQ(RouteLayout::read(RouteLayout::decode(QString::fromUtf8(once.toJsonText()))).toJsonText(),
              once.toJsonText());

    // The fraction is cut before the colour is used, and z is cut toward zero, so -3.7 gives -3 on
    // the next line.
    EXPECT_EQ(RouteEl::fromMap(parse(R"({"color":4291404327.9,"z":-3.7})")).color, 4291404327u);
    EXPECT_EQ(RouteEl::fromMap(parse(R"({"z":-3.7})")).z, -3);
    // A negative number is no colour and gives the default instead of wrapping round to a large
    // unsigned value.
    EXPECT_EQ(RouteEl::fromMap(parse(R"({"color":-1})")).color, RouteEl::defaultColor);
    EXPECT_EQ(RouteEl::fromMap(parse(R"({"color":"4278190080"})")).color, RouteEl::defaultColor)
        << "a colour held as text is not read";
}

TEST(RouteLayoutTest, AnElementOfAnotherKindIsWrittenBackUnchanged)
{
    // The type is none of line, arrow, shape or icon, and the nested font is a key the other
    // elements do not have. Keeping the stored object whole means that saving the drawing does not
    // lose such an element.
    const QJsonObject stored = parse(R"({"type":"text","z":1,"text":"출입구","font":{"size":12},"x":0.3})");
    const RouteLayout layout = RouteLayout::read(QJsonObject{{"elements", QJsonArray{stored}}});
    ASSERT_EQ(layout.elements.size(), 1);
    // Equality also shows that nothing was added, such as a default width or colour.
    EXPECT_EQ(layout.elements[0].toMap(), stored);
    EXPECT_EQ(layout.toJson().value("elements").toArray().at(0).toObject(), stored);
    EXPECT_EQ(RouteLayout::read(layout.toJson()).toJsonText(), layout.toJsonText());
}
