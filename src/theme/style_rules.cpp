/*
 * Takes a style sheet apart into single-selector rules, writes such rules back as a sheet, and
 * weighs a selector. Comments are removed before parsing, so braces and commas inside them cannot
 * be mistaken for structure. Rules keep the order of the sheet, which decides between selectors of
 * equal specificity.
 */
#include "theme/style_rules.h"

namespace veltaro {

namespace {
QString withoutComments(QStringView sheet)
{
    QString out;
    out.reserve(sheet.size());
    qsizetype from = 0;
    for (qsizetype at = sheet.indexOf(u"/*"); at >= 0; at = sheet.indexOf(u"/*", from)) {
        out += sheet.mid(from, at - from);
        const qsizetype end = sheet.indexOf(u"*/", at + 2);
        // An unclosed comment swallows the rest of the sheet.
        from = end < 0 ? sheet.size() : end + 2;
    }
    if (from < sheet.size())
        out += sheet.mid(from);
    return out;
}

// Splits at the commas that separate selectors, not those inside brackets.
QList<QStringView> selectorsOf(QStringView list)
{
    QList<QStringView> selectors;
    int nesting = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        // A comma is imagined past the end, so the last selector is added by the same branch as
        // the others. Empty pieces are skipped.
        const QChar c = i < list.size() ? list.at(i) : QChar(u',');
        if (c == u'[' || c == u'(')
            ++nesting;
        else if (c == u']' || c == u')')
            --nesting;
        else if (c == u',' && nesting == 0) {
            if (const QStringView selector = list.mid(from, i - from).trimmed(); !selector.isEmpty())
                selectors << selector;
            from = i + 1;
        }
    }
    return selectors;
}

bool startsName(QChar c) { return c.isLetter() || c == u'_'; }

bool inName(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-'; }
} // namespace

QList<StyleRule> styleRulesOf(QStringView sheet)
{
    const QString text = withoutComments(sheet);
    QList<StyleRule> rules;
    qsizetype from = 0;
    for (qsizetype open = text.indexOf(u'{'); open >= 0; open = text.indexOf(u'{', from)) {
        // A block ends at the first closing brace, so nested blocks are not supported. A last
        // block left open is dropped.
        const qsizetype close = text.indexOf(u'}', open);
        if (close < 0)
            break;
        const QString declarations = text.mid(open + 1, close - open - 1).trimmed();
        // "A, B { x }" becomes two rules, A and B, each with its own copy of the selector and the
        // declarations x.
        for (const QStringView selector : selectorsOf(QStringView(text).mid(from, open - from)))
            rules.append({selector.toString(), declarations});
        from = close + 1;
    }
    return rules;
}

QString sheetOf(const QList<StyleRule>& rules)
{
    QString sheet;
    for (const StyleRule& rule : rules)
        sheet += rule.selector + QStringLiteral(" { ") + rule.declarations + QStringLiteral(" }\n");
    return sheet;
}

// Adds 0x100 for an object name, 0x10 for an attribute or a pseudo-class and 1 for a class name.
// QWidget[role="x"] QLabel#a:hover gives 1 + 0x10 + 1 + 0x100 + 0x10 = 0x122.
int specificityOf(QStringView selector)
{
    int specificity = 0;
    bool atStart = true; // of a compound selector, where a class name may stand
    for (qsizetype i = 0; i < selector.size();) {
        const QChar c = selector.at(i);
        if (c == u'[') {
            specificity += 0x10;
            // Skips to the closing bracket, so a '#' or ':' within an attribute's value counts for
            // nothing.
            const qsizetype end = selector.indexOf(u']', i);
            i = end < 0 ? selector.size() : end + 1;
            atStart = false;
        } else if (c == u'#' || c == u':') {
            specificity += c == u'#' ? 0x100 : 0x10;
            // Takes a run of the same sign at once, so "::" counts once, not twice.
            while (i < selector.size() && selector.at(i) == c)
                ++i;
            while (i < selector.size() && inName(selector.at(i)))
                ++i;
            atStart = false;
        } else if (c.isSpace() || c == u'>' || c == u'+' || c == u'~') {
            ++i;
            atStart = true;
        } else if (atStart && startsName(c)) {
            specificity += 1;
            while (i < selector.size() && inName(selector.at(i)))
                ++i;
            atStart = false;
        } else {
            ++i; // '*' and '.'
            atStart = false;
        }
    }
    return specificity;
}

} // namespace veltaro
