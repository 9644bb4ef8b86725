/*
 * Builds the application's Qt style sheets from rule text held in string constants, where colours,
 * radii and the font family appear as @names. Each block of rules is paired with a bit mask of the
 * scopes that need it, and makeRules joins the blocks wanted for one scope in table order before
 * withTokens fills in the values. The window scope gets the shared rules, a part gets its own
 * rules plus the shared ones that must outrank them, and the all scope gets everything in one
 * sheet. appStyleSheetRules keeps each finished sheet in a cache guarded by a mutex, so a scope is
 * assembled once per process.
 */
#include "theme/app_style_sheet.h"

#include "platform/pdf/pdf_fonts.h"
#include "theme/action_colors.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/form_colors.h"
#include "theme/style_rules.h"
#include "theme/theme_roles.h"

#include <QHash>
#include <QMutex>
#include <QWidget>

#include <array>
#include <initializer_list>

namespace veltaro {

// An opaque colour is written as #rrggbb and a translucent one as #aarrggbb, with alpha first as
// Qt reads it and not last as on the web. Opaque white gives #ffffff, while black at alpha 128
// gives #80000000. Dropping the alpha test and always writing the short form would turn overlays,
// tints and veils into solid fills. The tokens table passes its colours through here, so the two
// forms can be mixed freely in the rules.
QString styleSheetColor(const QColor& c) { return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }

namespace {

// A hue faded to the background of a chip that carries it as text.
QColor tint(QColor c)
{
    // The hue's own alpha is replaced, not multiplied. A fraction of 0.12 is about 31 on the 0 to
    // 255 scale, so styleSheetColor sees a value other than 255 and writes the eight-digit form.
    // The red, green and blue parts stay as they were, which lets the chip's background and its
    // text come from one constant. The parameter is a copy, so the shared AppColors constant keeps
    // its full strength for the text.
    c.setAlphaF(0.12);
    return c;
}

// @name in the rules below stands for these values.
QHash<QString, QString> tokens()
{
    // Keys are matched with their case and may hold letters and digits only, because withTokens
    // ends a name at the first other character; a key with a hyphen or underscore could not be
    // looked up whole. Names may begin with one another, as primary and primaryDeep or calendarTbm
    // and calendarTbmTint do, and their order here is free since the longest match is sought at
    // lookup. The radius values carry their px unit, so a rule writes the name alone. The family
    // value goes in bare, because the rule that uses it supplies the quotes.
    return {
        {QStringLiteral("family"), pdf::documentFontFamilyName()},
        {QStringLiteral("primaryDeep"), styleSheetColor(AppColors::primaryDeep)},
        {QStringLiteral("primaryFaint"), styleSheetColor(AppColors::primaryFaint)},
        {QStringLiteral("primarySoft"), styleSheetColor(AppColors::primarySoft)},
        {QStringLiteral("primary"), styleSheetColor(AppColors::primary)},
        {QStringLiteral("errorBackground"), styleSheetColor(AppColors::errorBackground)},
        {QStringLiteral("matchBackground"), styleSheetColor(AppColors::matchBackground)},
        {QStringLiteral("error"), styleSheetColor(AppColors::error)},
        {QStringLiteral("page"), styleSheetColor(AppColors::pageBackground)},
        {QStringLiteral("text"), styleSheetColor(AppColors::text)},
        {QStringLiteral("secondaryText"), styleSheetColor(AppColors::secondaryText)},
        {QStringLiteral("hint"), styleSheetColor(AppColors::hint)},
        {QStringLiteral("borderStrong"), styleSheetColor(AppColors::borderStrong)},
        {QStringLiteral("border"), styleSheetColor(AppColors::border)},
        {QStringLiteral("disabled"), styleSheetColor(AppColors::disabledBackground)},
        {QStringLiteral("accent"), styleSheetColor(AppColors::documentAccent)},
        {QStringLiteral("accentWash"), styleSheetColor(AppColors::accentWash)},
        {QStringLiteral("sidebarTop"), styleSheetColor(AppColors::sidebarTop)},
        {QStringLiteral("sidebarBottom"), styleSheetColor(AppColors::sidebarBottom)},
        {QStringLiteral("sidebarMuted"), styleSheetColor(AppColors::sidebarMuted)},
        {QStringLiteral("sidebarActive"), styleSheetColor(AppColors::sidebarActive)},
        {QStringLiteral("sidebarPressed"), styleSheetColor(AppColors::sidebarPressed)},
        {QStringLiteral("sidebarUserBox"), styleSheetColor(AppColors::sidebarUserBox)},
        {QStringLiteral("heatCaution"), styleSheetColor(AppColors::heatCaution)},
        {QStringLiteral("heatWarning"), styleSheetColor(AppColors::heatWarning)},
        {QStringLiteral("heatDanger"), styleSheetColor(AppColors::heatDanger)},
        {QStringLiteral("selectionFill"), styleSheetColor(AppColors::selectionFill)},
        {QStringLiteral("selectionBorder"), styleSheetColor(AppColors::selectionBorder)},
        {QStringLiteral("toastBackground"), styleSheetColor(AppColors::toastBackground)},
        {QStringLiteral("toastAction"), styleSheetColor(AppColors::toastAction)},
        {QStringLiteral("pdfPageArea"), styleSheetColor(AppColors::pdfPageArea)},
        {QStringLiteral("offArrow"), styleSheetColor(AppColors::offArrow)},
        {QStringLiteral("dropTint"), styleSheetColor(AppColors::dropTint)},
        {QStringLiteral("sheetSubtitle"), styleSheetColor(AppColors::sheetSubtitle)},
        {QStringLiteral("inkMuted"), styleSheetColor(AppColors::inkMuted)},
        {QStringLiteral("onDarkHover"), styleSheetColor(AppColors::onDarkHover)},
        {QStringLiteral("onDarkMuted"), styleSheetColor(AppColors::onDarkMuted)},
        {QStringLiteral("onDarkFaint"), styleSheetColor(AppColors::onDarkFaint)},
        {QStringLiteral("calendarPickedDay"), styleSheetColor(AppColors::calendarPickedDay)},
        {QStringLiteral("calendarTbmTint"), styleSheetColor(tint(AppColors::calendarTbm))},
        {QStringLiteral("calendarTbm"), styleSheetColor(AppColors::calendarTbm)},
        {QStringLiteral("calendarRaMeetingTint"), styleSheetColor(tint(AppColors::calendarRaMeeting))},
        {QStringLiteral("calendarRaMeeting"), styleSheetColor(AppColors::calendarRaMeeting)},
        {QStringLiteral("calendarSafetyWorkTint"), styleSheetColor(tint(AppColors::calendarSafetyWork))},
        {QStringLiteral("calendarSafetyWork"), styleSheetColor(AppColors::calendarSafetyWork)},
        {QStringLiteral("calendarHeatIndexTint"), styleSheetColor(tint(AppColors::calendarHeatIndex))},
        {QStringLiteral("calendarHeatIndex"), styleSheetColor(AppColors::calendarHeatIndex)},
        {QStringLiteral("calendarOtherTint"), styleSheetColor(tint(AppColors::calendarOther))},
        {QStringLiteral("calendarOther"), styleSheetColor(AppColors::calendarOther)},
        {QStringLiteral("inkLine"), styleSheetColor(AppColors::inkLine)},
        {QStringLiteral("inkFaint"), styleSheetColor(AppColors::inkFaint)},
        {QStringLiteral("checkOffBorder"), styleSheetColor(AppColors::checkOffBorder)},
        {QStringLiteral("primaryStrong"), styleSheetColor(AppColors::primaryStrong)},
        {QStringLiteral("primaryTint"), styleSheetColor(AppColors::primaryTint)},
        {QStringLiteral("errorBorder"), styleSheetColor(AppColors::errorBorder)},
        {QStringLiteral("inkHalf"), styleSheetColor(AppColors::inkHalf)},
        {QStringLiteral("noticeSelected"), styleSheetColor(AppColors::noticeSelected)},
        {QStringLiteral("noticeTickedOutline"), styleSheetColor(AppColors::noticeTickedOutline)},
        {QStringLiteral("noticeTicked"), styleSheetColor(AppColors::noticeTicked)},
        {QStringLiteral("noticeImportantFill"), styleSheetColor(AppColors::noticeImportantFill)},
        {QStringLiteral("noticeImportant"), styleSheetColor(AppColors::noticeImportant)},
        {QStringLiteral("noticeUrgentFill"), styleSheetColor(AppColors::noticeUrgentFill)},
        {QStringLiteral("noticeNormalFill"), styleSheetColor(AppColors::noticeNormalFill)},
        {QStringLiteral("libraryChosenText"), styleSheetColor(AppColors::libraryChosenText)},
        {QStringLiteral("libraryChosen"), styleSheetColor(AppColors::libraryChosen)},
        {QStringLiteral("libraryMuted"), styleSheetColor(AppColors::libraryMuted)},
        {QStringLiteral("libraryProgressText"), styleSheetColor(AppColors::libraryProgressText)},
        {QStringLiteral("libraryTrack"), styleSheetColor(AppColors::libraryTrack)},
        {QStringLiteral("inputBorder"), styleSheetColor(AppColors::inputBorder)},
        {QStringLiteral("cardOutline"), styleSheetColor(AppColors::cardOutline)},
        {QStringLiteral("rowDivider"), styleSheetColor(AppColors::rowDivider)},
        {QStringLiteral("todayGreen"), styleSheetColor(AppColors::todayGreen)},
        {QStringLiteral("inkEdge"), styleSheetColor(AppColors::inkEdge)},
        {QStringLiteral("inkOutline"), styleSheetColor(AppColors::inkOutline)},
        {QStringLiteral("inkDim"), styleSheetColor(AppColors::inkDim)},
        {QStringLiteral("inkCaption"), styleSheetColor(AppColors::inkCaption)},
        {QStringLiteral("inkVeil"), styleSheetColor(AppColors::inkVeil)},
        {QStringLiteral("primaryWash"), styleSheetColor(AppColors::primaryWash)},
        {QStringLiteral("primaryTag"), styleSheetColor(AppColors::primaryTag)},
        {QStringLiteral("sealRed"), styleSheetColor(AppColors::sealRed)},
        {QStringLiteral("sealCream"), styleSheetColor(AppColors::sealCream)},
        {QStringLiteral("badgeGold"), styleSheetColor(AppColors::badgeGold)},
        {QStringLiteral("tileOutline"), styleSheetColor(AppColors::tileOutline)},
        {QStringLiteral("fieldTitleFill"), styleSheetColor(AppColors::fieldTitleFill)},
        {QStringLiteral("gradeHighTag"), styleSheetColor(AppColors::gradeHighTag)},
        {QStringLiteral("gradeMediumTag"), styleSheetColor(AppColors::gradeMediumTag)},
        {QStringLiteral("gradeLowTag"), styleSheetColor(AppColors::gradeLowTag)},
        {QStringLiteral("gradeNoneTag"), styleSheetColor(AppColors::gradeNoneTag)},
        {QStringLiteral("checkGoodTint"), styleSheetColor(AppColors::checkGoodTint)},
        {QStringLiteral("checkBadTint"), styleSheetColor(AppColors::checkBadTint)},
        {QStringLiteral("gradeHigh"), styleSheetColor(AppColors::gradeHigh)},
        {QStringLiteral("reportHigh"), styleSheetColor(AppColors::reportHigh)},
        {QStringLiteral("reportMedium"), styleSheetColor(AppColors::reportMedium)},
        {QStringLiteral("reportLow"), styleSheetColor(AppColors::reportLow)},
        {QStringLiteral("reportNone"), styleSheetColor(AppColors::reportNone)},
        {QStringLiteral("reportHighTag"), styleSheetColor(AppColors::reportHighTag)},
        {QStringLiteral("reportMediumTag"), styleSheetColor(AppColors::reportMediumTag)},
        {QStringLiteral("reportLowTag"), styleSheetColor(AppColors::reportLowTag)},
        {QStringLiteral("reportNoneTag"), styleSheetColor(AppColors::reportNoneTag)},
        {QStringLiteral("gradeMedium"), styleSheetColor(AppColors::gradeMedium)},
        {QStringLiteral("gradeLow"), styleSheetColor(AppColors::gradeLow)},
        {QStringLiteral("blueGreyTag"), styleSheetColor(AppColors::blueGreyTag)},
        {QStringLiteral("blueGrey"), styleSheetColor(AppColors::blueGrey)},
        {QStringLiteral("presentTag"), styleSheetColor(AppColors::presentTag)},
        {QStringLiteral("formLine"), styleSheetColor(FormColors::line)},
        {QStringLiteral("formBand"), styleSheetColor(FormColors::band)},
        {QStringLiteral("formTitle"), styleSheetColor(FormColors::title)},
        {QStringLiteral("formLabelFill"), styleSheetColor(FormColors::labelFill)},
        {QStringLiteral("formCellText"), styleSheetColor(FormColors::cellText)},
        {QStringLiteral("formPlaceholder"), styleSheetColor(FormColors::placeholder)},
        {QStringLiteral("formFaint"), styleSheetColor(FormColors::faint)},
        {QStringLiteral("liftGround"), styleSheetColor(FormColors::liftGround)},
        {QStringLiteral("liftPossible"), styleSheetColor(FormColors::liftPossible)},
        {QStringLiteral("liftImpossible"), styleSheetColor(FormColors::liftImpossible)},
        {QStringLiteral("tileScrim"), styleSheetColor(FormColors::tileScrim)},
        {QStringLiteral("paleGreen"), styleSheetColor(AppColors::paleGreen)},
        {QStringLiteral("gold"), styleSheetColor(AppColors::gold)},
        {QStringLiteral("halfBlack"), styleSheetColor(AppColors::halfBlack)},
        {QStringLiteral("radiusLg"), QStringLiteral("%1px").arg(AppRadius::lgAll)},
        {QStringLiteral("radiusMd"), QStringLiteral("%1px").arg(AppRadius::mdAll)},
    };
}

// One pass over the rules: each @name becomes its value, the longest name that starts
// there winning. A name without a value is left as it is.
QString withTokens(const QString& rules)
{
    // The table is built afresh for each call and then only read. That costs little, since
    // appStyleSheetRules keeps the finished sheet and this function runs once for each scope that
    // is asked for. It also means a sheet takes its colours at the moment it is first made, and
    // the cached text does not follow a later change of a value.
    const QHash<QString, QString> values = tokens();
    // The result is a new string and the input is left alone, so positions found in the input stay
    // valid through the whole loop. Replacing in place would shift the text behind each token, and
    // a value that held an @ could be expanded a second time. Here a value goes straight to the
    // output and is not scanned again.
    QString out;
    // An eighth of headroom covers values that are longer than their names, such as a
    // five-character @text turning into a seven-character #rrggbb. For 64,000 characters of rules,
    // 72,000 are set aside. The figure is only a hint: a longer result makes the string grow as
    // usual, and a shorter one leaves some room unused.
    out.reserve(rules.size() + rules.size() / 8);
    // Marks the first input character not yet dealt with. Text before it is already in the output,
    // either copied or replaced, and it only moves forward. The loop and the tail copy after it
    // both rely on that to neither lose nor repeat text.
    qsizetype from = 0;
    // The search starts at zero and then resumes behind the last token, ending when no @ is left
    // and indexOf gives -1. Each round moves the start past at least the @ it found, even when the
    // name is unknown, so the loop always ends. An @ as the very last character is fine too: the
    // next search starts at the end of the text and finds nothing.
    for (qsizetype at = rules.indexOf(QLatin1Char('@')); at >= 0; at = rules.indexOf(QLatin1Char('@'), from)) {
        // Copies the plain rule text between the previous token and this one. Two tokens that
        // touch give a length of zero and copy nothing. The view spares a temporary string for
        // every stretch; it points into the input, which outlives the append.
        out += QStringView(rules).mid(from, at - from);
        // Counts the characters of the name without its @. It serves first as the length of the
        // longest candidate and, after the search, as the length that matched, with zero meaning
        // that nothing did. The replacement and the step forward both read it in that second
        // sense.
        qsizetype length = 0;
        // Takes in the whole run of letters and digits behind the @, which is the longest name
        // that could start there. In "@primaryFaint;" it stops at the semicolon with a length of
        // 12. The bound is tested before the character is read, so a name or a lone @ at the very
        // end of the rules does not read past the text.
        while (at + 1 + length < rules.size() && rules.at(at + 1 + length).isLetterOrNumber())
            ++length;
        // Starts at the end iterator so that it has a defined value when the loop below does not
        // run at all, as for an @ followed by a space. It must not be dereferenced in that state;
        // the length test at the replacement sees to that.
        auto value = values.constEnd();
        // Candidates shrink from the right, one character at a time, which is what makes the
        // longest name win. For @borderStrong the full 12 characters are found at once, so the
        // shorter name border is not tried and no stray "Strong" is left behind. Searching from
        // short to long would break every name that begins with another one.
        for (; length > 0; --length) {
            // A name the table lacks can still match by its beginning. With @textual the lengths
            // 7, 6 and 5 fail, then "text" is found at 4, and "ual" follows the colour as ordinary
            // text. A new name in the rules therefore needs its own entry in tokens(), or a
            // shorter one may quietly stand in for it.
            value = values.constFind(rules.mid(at + 1, length));
            // Leaving here skips the loop's own decrement, so length still holds the size of the
            // name that matched. If the search runs out instead, length has reached zero. These
            // are the two outcomes the lines below tell apart.
            if (value != values.constEnd())
                break;
        }
        // The test on length is also the guard for the iterator: a length above zero means the
        // search stopped on a real entry, and zero means the iterator is at the end and must not
        // be read. In the second case only the @ is written; the letters behind it are copied
        // later as plain text, so an unknown name comes out exactly as it was written.
        out += length > 0 ? *value : QStringLiteral("@");
        // Steps over the @ and the matched name only, not over the whole run of letters. For @page
        // found at position 10 the next start is 10 + 1 + 4 = 15. When nothing matched, the start
        // is just behind the @, so the unmatched letters are still ahead and get copied with the
        // next stretch or with the tail.
        from = at + 1 + length;
    }
    // Adds what follows the last token. Without it the sheet would lose at least the closing brace
    // of its last rule. For rules with no @ at all the loop does not run, the start is still zero,
    // and this one append copies the entire text.
    out += QStringView(rules).mid(from);
    return out;
}

// The controls every screen uses.
const char* const baseRules = R"(
QWidget { font-family: "@family"; color: @text; }
QMainWindow, QWidget#page { background: @page; }
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox {
  background: white; border: 1px solid @border; border-radius: 12px; padding: 12px; font-size: 15px;
  selection-background-color: @primary;
}
QComboBox QLineEdit, QAbstractSpinBox QLineEdit { border: none; background: transparent; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QComboBox:focus { border: 1.5px solid @primary; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/icons/expand_more.svg); width: 16px; height: 16px; }
QLineEdit[outlined="true"], QComboBox[outlined="true"] { background: white; border: 1px solid @border; }
QLineEdit[outlined="true"]:focus, QComboBox[outlined="true"]:focus { border: 1.5px solid @primary; }
QLineEdit[error="true"] { border: 1px solid @error; }
QLineEdit[error="true"]:focus { border: 1.5px solid @error; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: @hint; }
QPushButton { border-radius: @radiusLg; padding: 12px 16px; color: @primary; background: transparent; border: none; font-size: 15px; }
QPushButton:hover { background: rgba(48,104,240,0.06); }
QPushButton[kind="filled"] { background: @primary; color: white; padding: 15px 24px; font-size: 17px; font-weight: 500; letter-spacing: 1px; }
QPushButton[kind="filled"]:disabled { background: @disabled; color: @hint; }
QPushButton[kind="outlined"] { border: 1px solid @border; }
QPushButton[kind="danger"] { color: @error; }
QPushButton[kind="dangerFilled"] { background: @error; color: white; }
QPushButton:focus { outline: 2px solid @primary; }
QToolButton:focus { background: @primaryFaint; border: 1.5px solid @primary; border-radius: 6px; }
QFrame[card="true"] { background: white; border-radius: 16px; }
QDialog { background: white; }
QDialog[role="darkWindow"] { background: black; }
QFrame[divider="true"] { background: @border; max-height: 1px; min-height: 1px; border: none; }
QToolTip { color: @text; background: white; border: 1px solid @border; }
QScrollArea { background: transparent; border: none; }
)";

// The document kit: list bars and rows, tabs, page navigator, list page and editor frame.
const char* const kitRules = R"(
QLabel[role="kitSiteLabel"] { font-weight: 600; font-size: 14px; }
QPushButton[role="kitNew"] { background: @accent; color: white; border-radius: 10px; padding: 9px 16px; font-size: 14px; font-weight: 600; }
QFrame#monthBox { border: 1px solid @border; border-radius: 10px; background: white; }
QLabel[role="kitMonth"] { font-size: 15px; font-weight: 700; border: none; }
QLineEdit[role="kitSearch"] { background: white; border: 1px solid @border; border-radius: 10px; padding: 8px; font-size: 14px; }
QLineEdit[role="kitSearch"]:focus { border: 1.5px solid @accent; }
QWidget#docListContent { background: transparent; }
QFrame#selectionBar { background: @selectionFill; border: 1px solid @selectionBorder; border-radius: 10px; }
QLabel[role="kitTickAll"] { font-size: 14px; }
QLabel[role="kitCount"] { color: @secondaryText; font-size: 13px; }
QLabel[role="kitEmpty"] { color: @secondaryText; font-size: 14px; }
QFrame#docRow { background: white; border: 1px solid @border; border-radius: 12px; }
QFrame#docRow[focusWithin="true"] { border: 1.5px solid @accent; }
QFrame#docRow QPushButton:focus, QFrame#docRow QToolButton:focus, QFrame#docListRow QToolButton:focus { background: @accentWash; }
QLabel[role="kitRowTitle"] { font-size: 14px; font-weight: 600; border: none; }
QLabel[role="kitRowSubtitle"] { color: @secondaryText; font-size: 12px; border: none; }
QPushButton[role="kitAction"], QPushButton[role="kitDangerAction"] { color: @accent; padding: 6px 8px; border-radius: 8px; font-size: 13px; font-weight: 600; }
QPushButton[role="kitDangerAction"] { color: @error; }
QPushButton[role="tab"] { border-radius: 12px; padding: 8px 14px; font-size: 14px; background: transparent; color: @secondaryText; font-weight: 500; }
QPushButton[role="tabCurrent"] { border-radius: 12px; padding: 8px 14px; font-size: 14px; background: @primaryFaint; color: @primary; font-weight: 700; }
QPushButton[role="pageArrow"] { font-size: 13px; font-weight: 600; color: @accent; padding: 6px 10px; border-radius: 8px; background: transparent; }
QPushButton[role="pageArrowOff"] { font-size: 13px; font-weight: 600; color: @offArrow; padding: 6px 10px; border-radius: 8px; background: transparent; }
QPushButton[role="pageChipCurrent"] { background: @accent; color: white; font-weight: 700; font-size: 13px; border-radius: 14px; padding: 6px 14px; border: none; }
QFrame[role="lineFill"] { background: @border; }
QLabel[role="listRowTitle"] { font-size: 15px; font-weight: 600; }
QLabel[role="listRowSubtitle"], QLabel[role="listCount"] { color: @secondaryText; font-size: 13px; }
QFrame#docListRow { background: white; border-bottom: 1px solid @border; }
QFrame#docListRow[focusWithin="true"] { background: @primaryTint; }
QLabel[role="editorHeading"] { font-size: 18px; font-weight: 700; }
QPushButton[role="editorSave"] { background: @accent; color: white; border-radius: 10px; padding: 8px 18px; font-weight: 600; }
QPushButton[role="editorSave"]:disabled { background: @disabled; }
QLabel[role="editorReadOnly"] { background: @errorBackground; color: @error; border-bottom: 1px solid @errorBorder; padding: 10px 16px; font-size: 14px; font-weight: 600; }
QPushButton[role="editorAction"] { color: @accent; border: 1px solid @border; border-radius: 10px; padding: 8px 14px; font-weight: 600; }
QPushButton[role="editorAction"]:disabled { color: @hint; }
QLabel[role="editorNotice"] { color: @secondaryText; }
QPushButton[role="pageChip"] { background: white; color: @inkMuted; font-weight: 500; font-size: 13px; border-radius: 14px; padding: 6px 14px; border: 0.8px solid @inkLine; }
)";

// Photo attachments: the preview column, the tiles and the drop overlay.
const char* const photoRules = R"(
QFrame#photoTile { background: white; border: 1px solid @border; border-radius: 10px; }
QLabel[role="photoThumbnail"] { background: @page; border-radius: 6px; }
QLabel[role="photoNumber"] { font-weight: 600; font-size: 13px; }
QPushButton[role="photoDate"] { color: @primary; padding: 2px 6px; font-size: 12px; }
QWidget#photoPreviewColumn, QWidget#photoPreviewColumn QWidget { background: @page; }
QLabel[role="photoPage"] { font-size: 13px; }
QLabel[role="photoHeader"] { font-weight: 700; font-size: 15px; }
QLabel[role="photoHint"] { color: @secondaryText; font-size: 12px; }
QLabel[role="photoEmpty"] { color: @secondaryText; font-size: 13px; }
QPushButton[role="photoAdd"] { color: @primary; border: 1px solid @primary; border-radius: 10px; padding: 8px 14px; font-weight: 600; }
QWidget#photoDropOverlay { background: @dropTint; }
QLabel[role="photoDropBox"] { background: white; border: 2px solid @primary; border-radius: 14px; padding: 18px 28px; color: @primary; font-size: 16px; font-weight: 700; }
)";

// The archive pages' titles, fields and progress lines, which the notices, the site files, the
// QR forms and the cost pages share.
const char* const libraryRules = R"(
QLabel[role="archiveTitle"] { font-size: 20px; font-weight: 700; }
QLabel[role="archiveHeading"] { font-size: 18px; font-weight: 600; }
QLabel[role="archiveDialogTitle"] { font-size: 18px; font-weight: 700; }
QLabel[role="archiveSection"] { font-size: 14px; font-weight: 600; }
QLabel[role="archiveFieldLabel"] { font-size: 13px; font-weight: 600; }
QLabel[role="archiveFileName"] { font-size: 13px; }
QLabel[role="archiveLoadError"] { color: @error; font-size: 14px; }
QProgressBar[role="archiveProgressLine"] { background: @libraryTrack; border: none; }
QProgressBar[role="archiveProgressLine"]::chunk { background: @primary; }
)";

// The notice board and its editor.
const char* const noticeRules = R"(
QFrame#noticeListPane { background: white; border-right: 1px solid @border; }
QWidget#noticeRows { background: white; }
QFrame#noticeRow { background: white; }
QFrame#noticeRow[selected="true"] { background: @noticeSelected; }
QLabel#importanceBadge { color: @secondaryText; background: @noticeNormalFill; font-size: 11px; font-weight: 600; border-radius: 6px; padding: 2px 8px; }
QLabel#importanceBadge[importance="important"] { color: @noticeImportant; background: @noticeImportantFill; }
QLabel#importanceBadge[importance="urgent"] { color: @error; background: @noticeUrgentFill; }
QLabel[role="noticeCount"] { color: @secondaryText; font-size: 14px; }
QLabel[role="noticePlaceholder"] { color: @secondaryText; font-size: 15px; }
QLabel[role="noticeTitle"] { font-size: 24px; font-weight: bold; }
QLabel[role="noticeByline"] { color: @secondaryText; font-size: 13px; }
QLabel[role="noticeBody"] { font-size: 15px; }
QLabel[role="noticeBody"][empty="true"] { color: @secondaryText; }
QLabel[role="noticeAttachmentHeading"] { font-weight: 600; }
QLabel[role="noticeTickedCount"] { color: @secondaryText; font-size: 13px; }
QFrame#noticeAttachmentRow { background: white; border: 1px solid @border; border-radius: 8px; }
QFrame#noticeAttachmentRow[ticked="true"] { background: @noticeTicked; border: 1px solid @noticeTickedOutline; }
QPushButton[role="noticeButton"] { padding: 8px 14px; font-size: 14px; border-radius: 8px; letter-spacing: 0; }
QPushButton[role="noticeRetry"] { padding: 8px 16px; font-size: 14px; border-radius: 8px; }
QPushButton[role="noticeAction"] { padding: 6px 10px; font-size: 14px; }
QPushButton[role="noticeSmallFilled"] { padding: 6px 12px; font-size: 13px; border-radius: 8px; letter-spacing: 0; }
QLabel[role="noticeEditorHeading"] { font-size: 22px; font-weight: bold; }
QLineEdit[role="noticeField"], QPlainTextEdit[role="noticeField"], QComboBox[role="noticeField"] {
  background: white; border: 1px solid @border; border-radius: 8px; padding: 8px 10px; font-size: 14px;
}
QLabel[role="noticeEditorHint"] { color: @secondaryText; font-size: 11px; margin-top: 4px; }
QLabel[role="noticeRemovedFile"] { color: @secondaryText; }
QLabel[role="noticeNewChip"] { color: @primary; background: @noticeSelected; font-size: 10px; border-radius: 6px; padding: 1px 6px; }
QPushButton[role="noticeCancel"] { padding: 10px 20px; border-radius: 8px; }
QPushButton[role="noticeSubmit"] { padding: 10px 24px; border-radius: 8px; font-size: 15px; }
QPushButton[role="noticeSubmit"]:disabled { background: @primary; }
QProgressBar[role="noticeGauge"] { background: @border; border: none; border-radius: 5px; }
QProgressBar[role="noticeGauge"]::chunk { background: @primary; border-radius: 5px; }
QLabel[role="noticeGaugePercent"] { color: @primary; font-weight: 600; }
)";

// The site file library and the duplicate-name dialog of the archive.
const char* const siteFileRules = R"(
QFrame[role="categoryTile"] { background: transparent; }
QFrame[role="categoryTileChosen"] { background: @libraryChosen; border-radius: 8px; }
QLabel[role="categoryName"] { font-size: 13px; color: @text; font-weight: 400; }
QLabel[role="categoryNameChosen"] { font-size: 13px; color: @libraryChosenText; font-weight: 600; }
QLabel[role="categoryCount"] { font-size: 11px; color: @secondaryText; }
QLabel[role="categoryCountChosen"] { font-size: 11px; color: @primary; }
QPushButton[role="categoryAdd"] { color: @primary; padding: 10px; }
QFrame[role="siteFileCard"] { background: white; border: 1px solid @border; border-radius: 10px; }
QFrame[role="siteFileAttachment"] { background: white; border: 1px solid @border; border-radius: 8px; }
QLabel[role="siteFileInfo"] { color: @libraryMuted; font-size: 12px; }
QLabel[role="siteFileNote"] { color: @libraryMuted; font-size: 11px; }
QLabel[role="siteFileNone"] { color: @libraryMuted; font-size: 13px; }
QLabel[role="siteFileNoFiles"] { border: 1px solid @border; border-radius: 8px; padding: 16px; color: @libraryMuted; font-size: 12px; }
QLabel[role="siteFileDescription"] { background: @page; border-radius: 10px; padding: 14px; font-size: 14px; }
QLabel[role="siteFileProgress"] { color: @libraryProgressText; font-size: 12px; }
QLabel[role="siteFileProgressSmall"] { color: @libraryProgressText; font-size: 11px; }
QLabel[role="siteFilePercent"] { color: @primary; font-size: 12px; font-weight: 700; }
QProgressBar[role="siteFileGauge"] { background: @libraryTrack; border: none; border-radius: 4px; }
QProgressBar[role="siteFileGauge"]::chunk { background: @primary; border-radius: 4px; }
QLabel[role="siteFileSiteBadge"] { background: @libraryChosen; color: @libraryChosenText; border-radius: 8px; padding: 12px 14px; font-size: 13px; }
QLabel[role="siteFileNewTag"] { color: @primary; background: @libraryChosen; border-radius: 6px; padding: 1px 6px; font-size: 10px; }
QPushButton[role="siteFileDelete"] { color: @error; border-color: @errorBorder; }
QLabel#duplicateHeader { background: @primary; color: white; font-weight: bold; padding: 14px 18px;
  border-top-left-radius: @radiusMd; border-top-right-radius: @radiusMd; }
QDialog#duplicateDialog QPushButton { border-radius: 8px; padding: 9px 6px; font-weight: 600; }
QDialog#duplicateDialog QPushButton#skipButton { background: @primary; color: white; }
QDialog#duplicateDialog QPushButton#overwriteButton { background: @primaryTint; color: @primaryStrong; }
QDialog#duplicateDialog QPushButton#renameButton { background: white; color: @text; border: 1px solid @border; }
QLabel[role="duplicateApplyToAll"] { color: @secondaryText; }
)";

// The shell: the sidebar with its menu, site selector and user box.
const char* const shellRules = R"(
QWidget#sidebar QScrollArea#sidebarMenu, QWidget#sidebar QScrollArea#sidebarMenu > QWidget > QWidget { background: transparent; }
QWidget#sidebar QFrame#userBox { background: @sidebarUserBox; border-radius: 11px; }
QWidget#sidebar QComboBox#siteScopeSelector {
  background: @sidebarActive; border: none; border-radius: 10px; padding: 9px 12px;
  color: white; font-size: 13px; min-height: 18px;
}
QWidget#sidebar QComboBox#siteScopeSelector:focus { border: 2px solid white; padding: 7px 10px; }
QWidget#sidebar QComboBox#siteScopeSelector::drop-down { border: none; width: 24px; }
QWidget#sidebar QComboBox#siteScopeSelector QAbstractItemView {
  background: @sidebarBottom; color: white; font-size: 13px; border: none; outline: none;
  selection-background-color: @sidebarActive;
}
QWidget#sidebar QComboBox#siteScopeSelector QFrame { background: @sidebarBottom; border: none; }
QWidget#sidebar QToolButton#logoutButton { border: none; background: transparent; border-radius: 8px; padding: 4px; }
QWidget#sidebar QToolButton#logoutButton:hover { background: @sidebarPressed; }
QWidget#sidebar QToolButton#logoutButton:focus { background: @sidebarPressed; border: 1.5px solid white; }
QLabel[role="sidebarProduct"] { color: white; font-size: 17px; font-weight: 700; letter-spacing: 0.5px; }
QLabel[role="sidebarTagline"] { color: @sidebarMuted; font-size: 12px; }
QLabel[role="sidebarUserName"] { color: white; font-size: 13px; font-weight: 600; background: transparent; }
QLabel[role="sidebarUserRole"] { color: @sidebarMuted; font-size: 11px; background: transparent; }
)";

// Dialogs and sheets of the kit.
// The heat-index editor and list: level colours, the info table, cards and capture tiles.
// The daily check editor: the items table's cells, the result chips, the category cells.
const char* const dailyCheckRules = R"(
QFrame[role="dailyCheckCell"] { background: white; border: none; border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; }
QFrame[role="dailyCheckCell"]:focus { border: 1.5px solid @primary; }
QLabel[role="dailyCheckCategory"] { background: white; color: @formTitle; font-size: 12px; font-weight: 700; border: none;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; padding: 4px; }
QLabel[role="dailyCheckCategory"][tbm="true"] { background: @primaryFaint; }
QLabel[role="dailyCheckTbmLabel"] { background: white; color: @formCellText; font-size: 13px; border: none;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; padding: 4px 6px; }
QPlainTextEdit[role="dailyCheckInput"] { border: none; border-radius: 0; background: transparent; padding: 2px 4px; font-size: 13px; }
QPlainTextEdit[role="dailyCheckInput"]:focus { background: @primaryTint; }
QPushButton[role="dailyCheckGood"], QPushButton[role="dailyCheckBad"] { background: white; color: @text; border: 1px solid @borderStrong;
  border-radius: 9px; padding: 2px 8px; font-size: 12px; }
QPushButton[role="dailyCheckGood"][selected="true"] { background: @checkGoodTint; color: @gradeLow; border: 2px solid @gradeLow; font-weight: 700; }
QPushButton[role="dailyCheckBad"][selected="true"] { background: @checkBadTint; color: @error; border: 2px solid @error; font-weight: 700; }
QLabel[role="dailyCheckCounts"] { color: @formTitle; font-size: 12px; font-weight: 600; background: transparent; padding-right: 8px; }
QLabel[role="dailyCheckNote"] { color: @secondaryText; font-size: 11px; background: transparent; }
)";

// Reaches only the heat scope and the all-in-one sheet, and the ppe roles travel in the same
// block. Level colours work by refinement: a heatLevelChip with level "warning" takes its shape
// and border from the plain chip rule and its @heatWarning fill and white text from the rule with
// the extra attribute. A missing or different level keeps the white fill. Qt does not restyle a
// widget merely because a dynamic property changed, so code that changes level on a visible label
// has to have it polished again.
const char* const heatRules = R"(
QLabel[role="heatTitle"] { font-size: 20px; font-weight: 700; }
QLabel[role="heatLegal"] { font-size: 11px; color: @secondaryText; }
QLabel[role="heatSection"] { font-size: 15px; font-weight: 700; }
QFrame#heatInfoTable { border: 1px solid @border; border-radius: 6px; background: white; }
QLabel[role="heatInfoLabel"] { background: @page; color: @secondaryText; font-size: 12px; border-right: 1px solid @border; }
QLabel[role="heatInfoSite"] { font-weight: 700; }
QLabel[role="heatInfoSite"][empty="true"] { font-weight: 400; color: @secondaryText; }
QLineEdit[role="heatInfoInput"] { border: 1px solid @border; border-radius: 4px; background: white; font-size: 12px; margin: 4px; padding: 2px 4px; }
QLineEdit[role="heatInfoInput"]:focus { border: 1.5px solid @primary; }
QFrame#heatCard { border: 1px solid @border; border-radius: 10px; background: white; }
QLabel[role="heatCardTitle"] { font-size: 13px; font-weight: 600; }
QLabel[role="heatCardNote"] { font-size: 11px; color: @secondaryText; }
QLabel[role="heatEmpty"] { color: @secondaryText; padding: 8px 0; }
QFrame#heatTableHeader { background: @page; border-bottom: 1px solid @border; }
QFrame#heatTableRow { border: none; border-bottom: 1px solid @border; }
QLabel[role="heatHeader"] { font-size: 12px; font-weight: 600; color: @secondaryText; }
QLabel[role="heatCell"] { font-size: 12px; }
QLineEdit[role="heatCellInput"] { font-size: 12px; padding: 2px 4px; }
QLabel[role="heatLevel"] { font-size: 12px; font-weight: 600; background: white; color: @text; border-radius: 4px; }
QLabel[role="heatLevel"][level="caution"] { background: @heatCaution; color: black; }
QLabel[role="heatLevel"][level="warning"] { background: @heatWarning; color: white; }
QLabel[role="heatLevel"][level="danger"] { background: @heatDanger; color: white; }
QLabel[role="heatLevelChip"] { font-size: 12px; font-weight: 600; background: white; color: @text; border: 1px solid @border; border-radius: 12px; padding: 2px 10px; }
QLabel[role="heatLevelChip"][level="caution"] { background: @heatCaution; color: black; }
QLabel[role="heatLevelChip"][level="warning"] { background: @heatWarning; color: white; }
QLabel[role="heatLevelChip"][level="danger"] { background: @heatDanger; color: white; }
QLabel[role="heatTileCaption"] { font-size: 11px; }
QFrame#heatSelfCard { background: @page; border-radius: 8px; }
QLabel[role="heatSelfTitle"] { font-size: 12px; font-weight: 700; }
QLabel[role="heatSelfLine"] { font-size: 11px; }
QLabel[role="heatSelfMeta"] { font-size: 11px; color: @secondaryText; }
QToolButton[role="heatTileClose"] { background: @toastBackground; border: none; border-radius: 11px; }
QFrame#heatListHeader { background: @page; border-bottom: 1px solid @border; }
QFrame#heatListRow { border: none; border-bottom: 1px solid @rowDivider; background: white; }
QFrame#heatListRow:hover { background: @primaryTint; }
QLabel[role="heatListStrong"] { font-weight: 600; }
QLabel[role="heatListMuted"] { color: @hint; }
QFrame#heatSelectionBar { background: @primaryTint; border-bottom: 1px solid @border; }
QWidget#heatBusyOverlay { background: @inkFaint; }
QLabel[role="heatSiteChip"] { background: @primaryFaint; color: @primaryDeep; border-radius: 12px; padding: 4px 12px; font-weight: 600; }
QFrame#ppeHeadBand { background: @primaryFaint; border: 1px solid @border; border-radius: 10px; }
QLabel[role="ppeHeadTitle"] { font-size: 14px; font-weight: 700; color: @primaryDeep; }
QLabel[role="ppeHeadNote"] { font-size: 11px; color: @secondaryText; }
QLabel[role="ppeFormTitle"] { font-size: 20px; font-weight: 700; padding: 10px 0 4px 0; }
QFrame#ppeSectionBand { background: @page; border: 1px solid @border; border-top-left-radius: 8px; border-top-right-radius: 8px; }
QLabel[role="ppeSectionTitle"] { font-size: 14px; font-weight: 700; }
QFrame#ppeTable { background: white; border: 1px solid @border; border-top: none; }
QLabel[role="ppeCellLabel"] { background: @primaryTint; color: @secondaryText; font-size: 12px; font-weight: 600; padding: 8px 6px; border-right: 1px solid @border; border-bottom: 1px solid @border; }
QLabel[role="ppeFieldLabel"] { font-size: 12px; font-weight: 600; color: @secondaryText; min-width: 70px; padding-top: 6px; }
QLineEdit[role="ppeInput"], QPlainTextEdit[role="ppeInput"] { border: 1px solid @border; border-radius: 6px; padding: 6px 8px; font-size: 13px; margin: 4px; }
QLineEdit[role="ppeInput"]:focus, QPlainTextEdit[role="ppeInput"]:focus { border: 1.5px solid @primary; }
QPushButton[role="ppeDateCell"] { border: 1px solid @border; border-radius: 6px; padding: 6px 8px; margin: 4px; font-size: 13px; color: @text; text-align: left; }
QPushButton[role="ppeChip"] { border: 1px solid @border; border-radius: 16px; padding: 6px 14px; font-size: 13px; color: @text; background: white; }
QPushButton[role="ppeChip"]:checked { background: @primary; border-color: @primary; color: white; font-weight: 700; }
QPushButton[role="ppeSignAsk"] { border: 1px dashed @borderStrong; border-radius: 8px; padding: 14px; font-size: 13px; color: @secondaryText; }
QFrame#ppeSignImage { border: 1px solid @border; border-radius: 8px; background: white; }
QFrame#ppeSignImage:focus { border: 1.5px solid @primary; }
QPushButton[role="ppeBandButton"] { border: 1px solid @border; border-radius: 8px; padding: 4px 10px; font-size: 12px; background: white; }
QFrame#ppeTile { border: 1px solid @border; border-radius: 6px; }
QFrame#ppeTile[cover="true"] { border: 2px solid @primary; }
QToolButton[role="ppeTileRemove"] { background: @toastBackground; border: none; border-radius: 11px; }
QPushButton[role="ppeCoverMark"] { font-size: 11px; font-weight: 700; color: @primary; padding: 2px; }
QPushButton[role="ppeCoverPick"] { font-size: 11px; color: @secondaryText; padding: 2px; }
QLabel[role="ppeEmpty"] { color: @secondaryText; font-size: 13px; }
)";

// The safety council editor's form.
const char* const councilRules = R"(
QFrame#councilBand { background: @primaryFaint; border: 1px solid @border; border-radius: 10px; }
QLabel[role="councilBandTitle"] { font-size: 20px; font-weight: 700; letter-spacing: 2px; color: @primaryDeep; }
QLabel[role="councilTitle"] { font-size: 17px; font-weight: 600; }
QLabel[role="councilSection"] { font-size: 15px; font-weight: 600; color: @primaryDeep; }
QLabel[role="councilStrong"] { font-weight: 600; }
QLabel[role="councilMuted"] { color: @secondaryText; }
QLabel[role="councilHint"] { color: @hint; }
QFrame#councilHeaderRow { background: @primaryFaint; border-radius: 6px; }
QFrame#councilRow { border: none; border-bottom: 1px solid @border; }
)";

// The TBM log editor's form: bordered cells like the paper form.
const char* const tbmRules = R"(
QWidget#tbmTitleBand { border: 1px solid @border; background: white; }
QLabel[role="tbmHeading"] { font-size: 22px; font-weight: 800; }
QLabel[role="tbmSubheading"] { font-size: 12px; color: @secondaryText; }
QWidget#tbmSectionBand { background: @primaryTint; border: 1px solid @border; }
QLabel[role="tbmSectionTitle"] { font-weight: 700; font-size: 14px; }
QLabel[role="tbmLabelCell"] { border: 1px solid @border; background: @page; font-weight: 600; font-size: 13px; }
QLabel[role="tbmCell"], QLineEdit[role="tbmCell"], QLineEdit[role="attendeeText"][look="grid"] {
  border: 1px solid @border; background: white; padding: 0 8px; }
QLineEdit[role="tbmCell"]:focus, QLineEdit[role="attendeeText"][look="grid"]:focus { border: 1.5px solid @primary; }
QPushButton[role="tbmCell"] { border: 1px solid @border; background: white; text-align: left; padding: 0 8px; }
QPlainTextEdit[role="tbmCell"] { border: 1px solid @border; background: white; }
QWidget#tbmCheckRow { border-bottom: 1px solid @border; }
QLabel[role="tbmCheckTitle"] { font-size: 14px; color: @text; }
QLabel[role="tbmCheckSubtitle"], QLabel[role="tbmDialogHint"] { font-size: 12px; color: @secondaryText; }
QLabel[role="tbmDialogTitle"] { font-size: 17px; font-weight: 700; }
QLabel[role="tbmDialogCount"] { font-weight: 700; color: @accent; }
QLabel[role="tbmDialogDay"] { font-size: 15px; font-weight: 600; }
QLabel[role="tbmDialogMessage"] { color: @secondaryText; }
QLabel[role="tbmDialogMessage"][error="true"] { color: @error; }
QPushButton[role="tbmDialogConfirm"] { background: @accent; color: white; border-radius: 8px; padding: 8px 16px; font-weight: 600; }
QPushButton[role="tbmDialogConfirm"]:disabled { background: @disabled; }
)";

// The attendee and signature kit: "outlined" (the default), "grid" (square bordered cells)
// and "form" (the printed form's lines) looks; the copy dialog.
const char* const attendeeRules = R"(
QLabel[role="attendeeHeaderCell"] { border: 1px solid @border; background: @page; font-weight: 600; }
QWidget[role="attendeeCell"], QWidget[role="signatureCell"] { border: 1px solid @border; background: white; }
QLabel[role="signatureEmpty"] { border: none; background: transparent; color: @hint; font-style: italic; }
QLabel[role="signatureImage"] { border: none; background: transparent; }
QPushButton[role="attendeeImport"] { color: @accent; border: 1px solid @border; border-radius: 8px; padding: 4px 10px;
  font-weight: 600; background: white; }
QLabel[role="attendeeHeaderCell"][look="form"] { background: @formLabelFill; color: @formTitle; border: 1px solid @formLine;
  font-size: 12px; font-weight: 600; }
QWidget[role="attendeeCell"][look="form"], QWidget[role="signatureCell"][look="form"] { border: 1px solid @formLine; background: white; }
QWidget[role="signatureCell"][look="form"]:hover { background: @formLabelFill; }
QWidget[role="signatureCell"]:focus, QWidget[role="signatureCell"][look="form"]:focus { border: 1.5px solid @primary; }
QLabel[role="attendeeCell"][look="form"] { color: @formCellText; font-size: 11px; }
QPlainTextEdit[role="attendeeText"][look="form"] { background: transparent; color: @formCellText; font-size: 13px; }
QLabel[role="signatureEmpty"][look="form"] { color: @formPlaceholder; font-size: 10.5pt; }
QPushButton[role="attendeeImport"][look="form"] { background: white; color: @formTitle; border: 1px solid @formLine;
  border-radius: 6px; padding: 3px 8px; font-size: 12px; font-weight: 400; }
QLabel[role="copyDialogTitle"] { font-size: 17px; font-weight: 700; }
QLabel[role="copyDialogHint"] { font-size: 13px; font-weight: 400; color: @secondaryText; }
QLabel[role="copyEntryTitle"] { font-size: 14px; font-weight: 600; }
QLabel[role="copyEntrySubtitle"] { font-size: 12px; font-weight: 400; color: @secondaryText; }
)";

// Belongs to the groups marked everywhere, so windowRules takes it in right after the control and
// text style rules. Whether a part's sheet repeats it depends on the specificity test in
// windowRulesOutrankingParts, not on this block's place in the table. A part that wants a
// different title can therefore override it from its own block.
const char* const dialogTitleRules = R"(
QLabel[role="dialogTitle"] { font-size: 17px; font-weight: 500; color: @text; font-weight: bold; }
)";

// The toast, which a first page may show.
const char* const toastRules = R"(
QFrame#toast { background: @toastBackground; border-radius: 8px; }
QFrame#toast QLabel { color: white; font-size: 14px; }
QFrame#toast QPushButton { color: @toastAction; font-weight: bold; padding: 4px 8px; }
)";

// Order matters among the check box indicators. The checked, unchecked and disabled rules are
// equally specific, so the last one wins: a disabled box is grey whether it is ticked or not,
// while the rounded corner set by the earlier rule still applies. Moving the disabled rule up
// would give a ticked but disabled box the accent fill. In the same way the preview title bar with
// the role archive changes only its background and keeps the rounded top corners of the plain
// rule.
const char* const dialogRules = R"(
QDialog#outputSectionDialog QCheckBox { font-size: 14pt; spacing: 8px; }
QDialog#outputSectionDialog QCheckBox::indicator:checked { background: @accent; border: 1px solid @accent; border-radius: 3px; }
QDialog#outputSectionDialog QCheckBox::indicator:unchecked { background: white; border: 1px solid @hint; border-radius: 3px; }
QDialog#outputSectionDialog QCheckBox::indicator:disabled { background: @disabled; border: 1px solid @checkOffBorder; }
QLabel[role="sectionUnavailable"] { font-size: 11pt; color: @secondaryText; margin-left: 26px; }
QLabel[role="sectionDialogTitle"] { font-size: 18pt; font-weight: 700; }
QLabel[role="sectionDialogHint"] { font-size: 13pt; color: @inkMuted; }
QPushButton[role="sectionPrint"] { border: 1px solid @accent; color: @accent; border-radius: 6px; padding: 6px 14px; }
QPushButton[role="sectionPrint"]:disabled { border-color: @checkOffBorder; color: @hint; }
QPushButton[role="sectionSave"] { background: @accent; color: white; border-radius: 6px; padding: 6px 14px; }
QPushButton[role="sectionSave"]:disabled { background: @disabled; color: @hint; }
QLabel[role="signPadHeading"] { font-size: 16px; font-weight: 700; color: @text; }
QPushButton[role="signPadOutlined"] { border: 1px solid @border; border-radius: 10px; padding: 8px 16px; color: @accent; font-size: 14px; }
QPushButton[role="signPadFilled"] { background: @accent; color: white; border: none; border-radius: 10px; padding: 8px 20px; font-size: 14px; font-weight: 600; }
QWidget#sheetHead { background: @primary; }
QLabel[role="sheetTitle"] { color: white; font-size: 16px; font-weight: 700; }
QLabel#sheetSubtitle { color: @sheetSubtitle; font-size: 14px; }
QWidget#sideSheetPanel { background: white; }
QToolButton[role="onDarkButton"] { border: none; padding: 6px; border-radius: 6px; }
QToolButton[role="onDarkButton"]:hover { background: @onDarkHover; }
QLabel[role="onDarkText"] { color: white; }
QLabel[role="onDarkError"] { color: @onDarkMuted; font-size: 15px; }
QWidget#pdfActionBar { background: @accent; }
QWidget#pdfPreviewPanel { background: white; border-radius: 14px; }
QWidget#pdfPreviewTitleBar { background: @accent; border-top-left-radius: 14px; border-top-right-radius: 14px; }
QWidget#pdfPreviewTitleBar[role="archive"] { background: @primary; }
QLabel[role="pdfTitle"] { color: white; font-size: 15pt; font-weight: bold; }
)";

// The shell's own pages: sign-in, home, forms, placeholders.
const char* const coreRules = R"(
QWidget#loginBackground { background: @page; }
QFrame#loginCard { background: white; border-radius: 20px; }
QLabel[role="loginBrand"] { font-size: 25px; font-weight: 800; letter-spacing: 2px; color: @text; }
QLabel[role="loginTagline"] { font-size: 13px; color: @secondaryText; }
QLabel[role="loginFieldLabel"] { font-size: 13px; font-weight: bold; color: @text; }
QLabel[role="loginIntro"] { font-size: 14px; color: @text; }
QLabel[role="loginError"] { color: @error; font-size: 14px; border: none; }
QFrame#errorBox { background: @errorBackground; border: 0.5px solid @error; border-radius: 10px; }
QFrame#errorBox QLabel { border: none; }
QPushButton[role="loginPrimary"], QPushButton[role="loginPrimary"]:disabled, QPushButton[role="loginPrimary"]:hover {
  background: @primary; color: white; font-size: 15px; font-weight: 800; letter-spacing: 2px; border-radius: 14px; border: none;
}
QPushButton[role="bareIcon"], QPushButton[role="bareIcon"]:hover { border: none; background: transparent; padding: 0; }
QLabel[role="pageTitle"] { font-size: 26px; font-weight: 800; letter-spacing: -0.3px; color: @text; }
QLabel[role="pageSubtitle"] { font-size: 14px; color: @secondaryText; }
QLabel[role="formHeading"] { font-size: 22px; font-weight: 600; }
QLabel[role="placeholderText"] { font-size: 16px; color: @inkHalf; }
QLabel[role="homeGreeting"] { font-size: 24px; font-weight: bold; color: @text; }
QLabel[role="homeCardTitle"] { font-size: 16px; font-weight: 600; color: @text; }
QLabel[role="homeStatCount"] { font-weight: bold; font-size: 26px; color: @text; }
QLabel[role="homeStatWord"] { font-weight: bold; font-size: 16px; color: @hint; }
QLabel[role="homeStatCount"][accent="true"], QLabel[role="homeStatWord"][accent="true"] { color: @primary; }
)";

// Work plans: the kind picker.
const char* const workplanRules = R"(
QFrame[role="wpPickerBand"] { background: @accent; border: none; }
QLabel[role="wpPickerTitle"] { color: white; font-size: 17px; font-weight: bold; background: transparent; }
QFrame[role="wpGroupBar"] { background: @gold; border: none; border-radius: 1px; }
QLabel[role="wpGroupHeading"] { font-size: 14px; font-weight: bold; color: @text; }
QPushButton[role="wpTypeCard"] { background: @noticeSelected; border: 1px solid @border; border-radius: 10px;
  color: @accent; font-size: 14px; font-weight: 600; text-align: left; padding: 0 14px; }
QPushButton[role="wpTypeCard"]:hover { border: 1px solid @accent; }
QWidget#wpPickerBody { background: white; }
QFrame[role="wpPageBand"] { background: @primary; border: none; }
QLabel[role="wpPageTitle"] { color: white; font-size: 18px; font-weight: bold; background: transparent; }
QFrame[role="wpTopBar"] { background: @accent; border: none; }
QLabel[role="wpTopTitle"] { color: white; font-size: 16px; font-weight: bold; background: transparent; }
QLabel[role="wpTopSubtitle"] { color: @onDarkMuted; font-size: 12px; background: transparent; }
QPushButton[role="wpTopAction"] { color: white; background: transparent; border: 1px solid @onDarkMuted; border-radius: 8px;
  padding: 6px 12px; font-weight: 600; }
QPushButton[role="wpTopAction"]:hover { background: @onDarkFaint; }
QPushButton[role="wpTopAction"]:disabled { color: @onDarkMuted; border-color: @onDarkFaint; }
QPushButton[role="wpTopAction"]::menu-indicator { width: 0; }
QWidget[role="wpTopFrame"] { background: transparent; }
QWidget[role="wpTopFrame"] QPushButton[role="editorSave"] { background: white; color: @accent; }
QFrame[role="wpBand"] { background: @formBand; border: 1px solid @formLine; }
QLabel[role="wpBandTitle"] { color: @formTitle; font-size: 13px; font-weight: 700; background: transparent; }
QFrame[role="wpHeadBand"] { background: white; border: 1px solid @formLine; border-bottom: none; }
QLabel[role="wpHeadTitle"] { color: @formTitle; font-size: 22px; font-weight: 800; letter-spacing: 10px; background: transparent; }
QPushButton[role="wpGoldMini"] { background: @gold; color: white; border: none; border-radius: 6px; padding: 4px 10px;
  font-size: 12px; font-weight: bold; }
QPushButton[role="wpGoldMini"]:disabled { background: @selectionBorder; }
QLabel[role="wpHeadLabel"] { background: @formLabelFill; color: @formTitle; border: 1px solid @formLine; font-size: 11px;
  font-weight: 600; }
QLabel[role="wpHeadValue"], QPushButton[role="wpHeadValue"] { background: white; color: @formCellText; border: 1px solid @formLine;
  font-size: 11px; border-radius: 0; }
QLabel[role="wpHeadApproval"] { background: @formBand; color: @formTitle; border: 1px solid @formLine; font-size: 12px;
  font-weight: 700; letter-spacing: 4px; }
QLabel[role="wpHeadSeatLabel"] { background: @formLabelFill; color: @formTitle; border: 1px solid @formLine; font-size: 11px;
  font-weight: 600; }
QFrame[role="wpSealCell"] { background: white; border: 1px solid @formLine; }
QLineEdit[role="wpField"] { background: white; border: 1px solid @formLine; border-radius: 0; padding: 4px 8px; }
QLineEdit[role="wpField"]:focus { border: 1.5px solid @accent; }
QFrame[role="wpPhotoPrompt"] { background: white; border: 1px dashed @borderStrong; border-radius: 8px; }
QLabel[role="wpCell"], QFrame[role="wpCell"] { background: white; color: @formCellText; border: 1px solid @formLine; font-size: 11px; }
QLabel[role="wpPersonHead"] { background: @formLabelFill; color: @formCellText; border: 1px solid @formLine; font-size: 11px; }
QLabel[role="wpGroupLabel"] { background: @formLabelFill; color: @formTitle; border: 1px solid @formLine; font-size: 12px;
  font-weight: 700; }
QLineEdit[role="wpCellField"] { background: transparent; border: 1.5px solid transparent; }
QLineEdit[role="wpCellField"]:focus { border-color: @primary; }
QPlainTextEdit[role="wpField"] { background: white; border: 1px solid @formLine; border-radius: 0; }
QLabel[role="wpHint"] { color: @libraryMuted; font-size: 11px; background: transparent; }
QLabel[role="wpPdfAttached"] { color: @accent; font-size: 13px; font-weight: 600; background: transparent; }
QPushButton[role="wpAddButton"] { color: @accent; background: transparent; border: none; padding: 4px 6px; font-weight: 600; }
QPushButton[role="wpAddButton"]:hover { background: @libraryChosen; }
QCheckBox[role="wpChoice"] { font-size: 10px; spacing: 2px; }
QToolButton[role="wpAttachTick"] { border: none; background: transparent; font-size: 12px; color: @formCellText; }
QToolButton[role="wpAttachTick"]:focus { background: @primaryFaint; border: 1px solid @primary; border-radius: 4px; }
QLabel[role="wpLiftResult"], QLabel[role="wpLiftImpossible"] { background: @liftGround; padding: 8px; font-size: 11px;
  font-weight: 600; }
QLabel[role="wpLiftResult"] { color: @liftPossible; }
QLabel[role="wpLiftImpossible"] { color: @liftImpossible; }
QPushButton[role="wpOutlined"] { color: @accent; background: white; border: 1px solid @accent; border-radius: 8px; padding: 5px 12px; }
QPushButton[role="wpSlotButton"] { color: @accent; background: transparent; border: none; padding: 2px 6px; font-size: 12px; font-weight: 600; }
QPushButton[role="wpSlotRemove"] { color: @error; background: transparent; border: none; padding: 2px 6px; font-size: 12px; font-weight: 600; }
QToolButton[role="wpTileRemove"] { background: @tileScrim; border: none; border-radius: 12px; }
QFrame[role="wpPickerBar"] { background: @accent; border: none; }
QFrame[role="wpDivider"] { color: @border; }
QLabel[role="wpPickerTitle"] { color: white; font-size: 15px; font-weight: bold; background: transparent; }
QLabel[role="wpPickerEmpty"] { color: @secondaryText; font-size: 13px; }
QFrame[role="wpRouteCard"] { background: white; border: 1px solid @border; border-radius: 10px; }
QFrame[role="wpRouteCardChosen"] { background: white; border: 2px solid @gold; border-radius: 10px; }
QLabel[role="wpRouteName"] { font-size: 13px; font-weight: bold; background: transparent; border: none; }
QLabel[role="wpRouteDate"] { color: @secondaryText; font-size: 11px; background: transparent; border: none; }
QPushButton[role="wpTextButton"] { color: @secondaryText; background: transparent; border: none; padding: 6px 12px; }
QPushButton[role="wpGoldFilled"] { background: @gold; color: white; border: none; border-radius: 8px; padding: 7px 16px; font-weight: bold; }
QPushButton[role="wpGoldFilled"]:disabled { background: @selectionBorder; }
QLabel[role="wpHeadSubtitle"] { color: @secondaryText; font-size: 12px; background: transparent; }
QLabel[role="wpKindsHint"] { background: white; color: @hint; border: 1px solid @formLine; font-size: 11px; }
QCheckBox[role="wpKindCell"] { background: white; color: @formCellText; border: 1px solid @formLine; font-size: 11px;
  padding: 0 6px; spacing: 4px; }
QCheckBox[role="wpKindCell"]:checked { background: @formBand; color: @formTitle; font-weight: bold; }
QPushButton[role="wpChip"] { background: white; color: @secondaryText; border: 1px solid @border; border-radius: 11px;
  padding: 2px 10px; font-size: 11px; }
QPushButton[role="wpChip"]:checked { background: @accent; color: white; border-color: @accent; font-weight: bold; }
QListWidget#earlierDocList { border: none; }
QListWidget#earlierDocList::item { border-bottom: 1px solid @border; }
)";

// The route tab and editor: by object name and the "routeRole" property.
const char* const routeRules = R"(
QFrame#routePanel { background: white; border: 1px solid @border; border-radius: 12px; }
QFrame#routePanel QScrollArea, QScrollArea#routeGridScroll { background: transparent; border: none; }
QWidget#routeGrid, QScrollArea#routeGridScroll QWidget#qt_scrollarea_viewport { background: transparent; }
QWidget#routePanelBody, QFrame#routePanel QWidget#qt_scrollarea_viewport { background: transparent; }
QLabel[routeRole="heading"] { font-size: 12px; font-weight: bold; color: @secondaryText; }
QLabel[routeRole="label"] { font-size: 11px; color: @secondaryText; }
QLabel[routeRole="hint"] { font-size: 12px; color: @secondaryText; }
QLabel[routeRole="note"] { font-size: 11px; color: @secondaryText; }
QLabel[routeRole="small"] { font-size: 10px; color: @secondaryText; }
QLabel[routeRole="propLabel"] { font-size: 12px; color: @text; }
QLabel[routeRole="value"] { font-size: 12px; font-weight: bold; color: @primaryStrong; }
QLabel[routeRole="tileName"] { font-size: 8px; color: @text; }
QLineEdit#routeName { background: white; font-size: 13px; padding: 7px 9px; border: 1px solid @border; border-radius: 8px; }
QLineEdit#routeName:focus { border: 1.5px solid @primary; }
QPushButton[routeRole="outlined"] { font-size: 13px; color: @primary; background: white; border: 1px solid @border;
  border-radius: 8px; padding: 6px 10px; }
QPushButton[routeRole="outlined"]:disabled { color: @hint; }
QPushButton[routeRole="danger"] { font-size: 13px; color: @error; background: white; border: 1px solid @errorBorder;
  border-radius: 8px; padding: 6px 10px; }
QPushButton[routeRole="textDanger"] { font-size: 13px; color: @error; background: transparent; border: none;
  border-radius: 8px; padding: 6px 8px; }
QPushButton[routeRole="mini"] { font-size: 11px; font-weight: bold; color: @primaryStrong; background: white;
  border: 1px solid @border; border-radius: 8px; padding: 4px 6px; min-height: 22px; }
QPushButton[routeRole="chip"] { font-size: 11px; color: @text; background: white; border: 1px solid @border;
  border-radius: 7px; padding: 4px 9px; }
QPushButton[routeRole="chip"][marked="true"] { color: @primaryStrong; font-weight: bold; background: @primaryTint;
  border: 1px solid @primary; }
QPushButton[routeRole="save"] { font-size: 14px; font-weight: bold; color: white; background: @primary; border: none;
  border-radius: 8px; padding: 0; }
QPushButton[routeRole="save"]:disabled { background: @primary; color: white; }
QLabel[routeRole="saveText"] { font-size: 14px; font-weight: bold; color: white; background: transparent; }
QFrame#routeHeader { background: @primary; }
QLabel#routeHeaderTitle { font-size: 18px; font-weight: 900; color: white; }
QLabel#routeHeaderPath { font-size: 11px; color: @secondaryText; }
QToolButton#routeBack { border: none; background: transparent; }
QFrame#routeCard { background: white; border: 1px solid @border; border-radius: 12px; }
QFrame#routeCard[ticked="true"] { border: 2px solid @primary; }
QLabel#routeCardName { font-size: 14px; font-weight: bold; color: @text; }
QLabel#routeCardDate { font-size: 12px; color: @secondaryText; }
QPushButton[routeRole="act"] { font-size: 11px; font-weight: 600; color: @primary; background: transparent; border: none;
  padding: 2px 4px; }
QPushButton[routeRole="act"][danger="true"] { color: @error; }
QPushButton[routeRole="new"] { font-size: 14px; font-weight: bold; color: white; background: @primary; border: none;
  border-radius: 10px; padding: 8px 14px; }
QLabel[routeRole="count"] { font-size: 13px; color: @secondaryText; }
QFrame#routeSelectionBar { background: @primaryTint; border-radius: 10px; }
QLabel[routeRole="selection"] { font-size: 13px; color: @primaryStrong; font-weight: bold; }
QPushButton#routeIconPlace { border: none; padding: 0; background: transparent; }
QPushButton#routeIconDelete { background: @error; border: none; border-radius: 8px; padding: 0; }
)";

// Sites and workers.
const char* const sitesRules = R"(
QLabel[role="keyFieldLabel"] { color: @secondaryText; font-size: 12px; }
QLabel[role="keyFieldSection"] { color: @primaryStrong; font-weight: 700; font-size: 14px; margin-top: 8px; }
QPushButton[role="keyFieldDate"], QPushButton[role="keyFieldDateEmpty"] {
  text-align: left; padding: 6px 10px; border: 1px solid @border; border-radius: 8px; background: white; color: @text;
}
QPushButton[role="keyFieldDateEmpty"] { color: @hint; }
QFrame#attBox { border: 1px solid @border; border-radius: 8px; background: white; }
QWidget#attendanceSheetBody, QWidget#attendanceSheetBody QWidget { background: white; }
QPushButton[role="attendanceAdd"] { padding: 4px 8px; font-size: 13px; font-weight: 600; }
QPushButton[role="attendanceRemove"] { color: @error; font-size: 18px; padding: 0; }
QPushButton[role="attendanceRemove"]:disabled { color: @border; }
QWidget#managerApprovalPage { background: white; }
)";

// The site settings controls.
const char* const siteSettingsRules = R"(
QPushButton[role="settingsFilled"] { background: @primary; color: white; border-radius: 8px; padding: 8px 14px; font-size: 14px; font-weight: 600; }
QPushButton[role="settingsFilled"]:disabled { background: @disabled; color: @hint; }
QPushButton[role="settingsOutlined"] { border: 1px solid @border; border-radius: 8px; padding: 7px 12px; font-size: 14px; color: @primary; background: white; }
QPushButton[role="settingsOutlined"]:disabled { color: @hint; }
QLineEdit[role="settingsInput"] { background: white; border: 1px solid @inputBorder; border-radius: 6px; padding: 6px 8px; font-size: 14px; }
QLineEdit[role="settingsInput"]:focus { border: 1.5px solid @primary; }
)";

// The site manager's home.
const char* const managerHomeRules = R"(
QWidget#siteManagerCanvas { background: @page; }
QFrame#homeCard { background: white; border: 1px solid @cardOutline; border-radius: 14px; }
QFrame#homeListBox { border: 1px solid @border; border-radius: 10px; background: white; }
QWidget#homeListRows { background: transparent; }
QFrame#homeRow { background: transparent; border-bottom: 1px solid @rowDivider; }
QFrame#homeRow:hover { background: @primaryTint; }
QFrame#costBox { background: @page; border-radius: 10px; }
QLabel[role="homeHeader"] { font-size: 16px; color: @text; }
QLabel[role="homeEmoji"] { font-size: 15px; }
QLabel[role="homeCardHeading"] { font-size: 15px; font-weight: bold; color: @text; }
QLabel[role="homeHint"] { color: @hint; font-size: 12px; }
QLabel[role="homeCostCaption"] { color: @secondaryText; font-size: 12px; }
QLabel[role="homeCostUsed"] { font-size: 18px; font-weight: bold; color: @text; }
QLabel[role="homeCostLeft"] { font-size: 18px; font-weight: bold; color: @primary; }
QLabel[role="homeCostPercent"] { font-size: 12px; font-weight: bold; color: @primary; }
QLabel[role="homePanelTitle"] { font-size: 13px; font-weight: bold; color: @text; }
QLabel[role="homePanelCount"] { background: @primaryFaint; color: @primary; border-radius: 8px; padding: 1px 8px; font-size: 11px; font-weight: bold; }
QLabel[role="homeTodayBadge"], QLabel[role="homeTomorrowBadge"] { background: @primary; color: white; border-radius: 8px; padding: 1px 8px; font-size: 11px; font-weight: bold; }
QLabel[role="homeTodayBadge"] { background: @todayGreen; }
QLabel[role="homeDailyNote"] { color: @hint; font-size: 10px; }
QLabel[role="homeRowText"] { font-size: 12px; color: @text; }
QLabel[role="homeRowArrow"] { color: @hint; font-size: 14px; }
QLabel[role="homeRowCount"] { font-size: 12px; color: @secondaryText; }
QLabel[role="homeMemoText"] { font-size: 13px; color: @text; }
QLabel[role="homeMemoDate"] { font-size: 11px; color: @hint; }
QLineEdit[role="homeMemoField"] { border: 1px solid @border; border-radius: 8px; padding: 4px 8px; background: white; font-size: 12px; }
)";

// The site screens and the site and worker dialogs.
const char* const siteScreenRules = R"(
QLabel[role="sitePageTitle"] { font-size: 22px; font-weight: 700; background: transparent; }
QLabel[role="siteListError"] { color: @error; font-size: 15px; font-weight: 500; background: transparent; }
QLabel[role="siteNotice"] { color: @secondaryText; font-size: 15px; background: transparent; }
QFrame#siteListBox { border: 1px solid @inkEdge; border-radius: 12px; background: white; }
QWidget#siteCards { background: transparent; }
QFrame#siteCard { border: 1px solid @inkEdge; border-radius: 10px; background: white; }
QLabel[role="siteCardName"] { font-size: 15px; font-weight: 600; background: transparent; }
QLabel[role="siteInactiveTag"] { font-size: 11px; font-weight: 500; background: @inkFaint; border-radius: 6px; padding: 2px 6px; }
QLabel[role="managerSiteName"] { color: @primary; font-size: 26px; font-weight: 700; background: transparent; }
QLabel[role="siteFormTitle"] { font-size: 20px; font-weight: 700; background: transparent; }
QFrame#sitePanel { background: white; border: 1px solid @inkEdge; border-radius: 14px; }
QCheckBox[role="siteActiveSwitch"] { font-size: 13px; }
QFrame[role="autoModePill"] { background: @page; border-radius: 14px; }
QFrame[role="autoModePill"][on="true"] { background: @primaryFaint; }
QLabel[role="autoModePillText"] { color: @halfBlack; font-size: 12px; font-weight: 600; background: transparent; }
QLabel[role="autoModePillText"][on="true"] { color: @primary; }
QLabel[role="dailyPageTitle"] { font-size: 18px; font-weight: 700; background: transparent; }
QFrame[role="dailyHeader"] { border-bottom: 1px solid @border; }
QFrame[role="dailyCard"] { background: white; border: 1px solid @border; border-radius: 10px; }
QLabel[role="dailyCardTitle"] { font-size: 15px; font-weight: 600; background: transparent; }
QLabel[role="dailyListHeading"] { font-size: 13px; font-weight: 600; background: transparent; padding-top: 4px; }
QLabel[role="dailyKvLabel"] { color: @secondaryText; font-size: 13px; background: transparent; }
QLabel[role="dailyKvValue"] { font-size: 13px; background: transparent; }
QFrame[role="dailyBand"] { background: @formLabelFill; border: 1px solid @formLine; }
QLabel[role="dailyBandTitle"] { color: @formTitle; font-size: 13px; font-weight: 700; background: transparent; }
QPushButton[role="dailyBandButton"] { border: 1px solid @formLine; border-radius: 4px; background: white; padding: 3px 10px; font-size: 12px; }
QFrame[role="dailyGrid"] { border: 1px solid @formLine; border-right: none; border-bottom: none; background: white; }
QLabel[role="dailyGridHead"] { background: @formLabelFill; color: @formTitle; font-size: 12px; font-weight: 600;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; padding: 6px 4px; }
QLabel[role="dailyGridNumber"], QLabel[role="dailyGridValue"], QLabel[role="dailySealCell"] { font-size: 13px; background: white;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; padding: 4px; }
QLabel[role="dailySealCell"] { color: @secondaryText; }
QLineEdit[role="dailyGridCell"], QComboBox[role="dailyGridCell"], QPlainTextEdit[role="dailyGridText"] { border: none; border-radius: 0;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; background: white; padding: 4px 6px; font-size: 13px; min-height: 26px; }
QLineEdit[role="dailyGridCell"]:focus, QComboBox[role="dailyGridCell"]:focus, QPlainTextEdit[role="dailyGridText"]:focus {
  background: @primaryTint; border: 1.5px solid @primary; }
QPushButton[role="dailyGridButton"] { border: none; border-radius: 0; border-right: 1px solid @formLine; border-bottom: 1px solid @formLine;
  background: white; font-size: 13px; padding: 4px; }
QToolButton[role="dailyGridRemove"] { border: none; border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; background: white; color: @error; }
QToolButton[role="dailyGridRemove"]:disabled { color: @hint; }
QLabel[role="siteFieldCaption"] { color: @inkCaption; font-size: 12px; background: transparent; }
QFrame#periodBox { background: @primaryWash; border: 1px solid @inkOutline; border-radius: 6px; }
QLabel[role="sitePeriodLabel"] { font-size: 12px; font-weight: 600; background: transparent; }
QLabel[role="sitePeriod"], QLabel[role="sitePeriodEmpty"] { font-size: 13px; font-weight: 600; color: @primary; }
QLabel[role="sitePeriodEmpty"] { color: @inkDim; }
QLabel[role="siteFormNote"] { color: @inkHalf; font-size: 11px; background: transparent; }
QWidget#approvalHead { background: @primary; }
QLabel[role="approvalTitle"] { color: white; font-size: 17px; font-weight: 700; background: transparent; }
QLabel[role="approvalSiteName"] { color: @sheetSubtitle; font-size: 15px; background: transparent; }
QFrame#roleBox { border: 1px solid @border; border-radius: 10px; background: white; }
QLabel[role="approvalRoleTitle"] { font-size: 15px; font-weight: 700; background: transparent; }
QLabel[role="approvalNameCaption"] { color: @secondaryText; font-size: 12px; font-weight: 500; background: transparent; }
QLabel[role="approvalImageTitle"] { font-size: 12px; font-weight: 600; background: transparent; }
QLabel[role="approvalImageSet"], QLabel[role="approvalImageEmpty"] { background: @sealCream; border: 1.5px solid @sealRed; border-radius: 10px; color: @secondaryText; font-size: 12px; }
QLabel[role="approvalImageEmpty"] { border-color: @badgeGold; }
QPushButton[role="approvalImageAction"], QPushButton[role="approvalImageDelete"] { padding: 2px 6px; font-size: 12px; color: @primary; border-radius: 6px; }
QPushButton[role="approvalImageDelete"] { color: @error; }
QLabel[role="attendanceHeading"] { font-size: 14px; font-weight: 700; background: transparent; }
QLabel[role="attendanceColumnTitle"] { color: @secondaryText; font-size: 12px; font-weight: 600; background: transparent; }
QLabel[role="attendanceLoadNotice"] { color: @error; font-size: 12px; font-weight: 500; background: transparent; }
QLabel[role="attendanceUnit"] { font-size: 14px; background: transparent; }
QPushButton[role="equipmentSelectAll"] { padding: 6px 8px; font-size: 14px; }
QLabel[role="equipmentFormTitle"] { font-size: 17px; font-weight: 700; background: transparent; }
QLabel[role="equipmentFieldLabel"] { font-size: 13px; font-weight: 600; background: transparent; }
QLabel[role="equipmentRowsHeading"] { font-size: 13px; font-weight: 700; background: transparent; }
QLabel[role="equipmentRowCount"] { color: @secondaryText; font-size: 12px; font-weight: 500; background: transparent; }
QLabel[role="equipmentNote"], QLabel[role="equipmentSummary"] { color: @secondaryText; font-size: 12px; background: transparent; }
QLabel[role="equipmentEmpty"] { color: @secondaryText; font-size: 14px; background: transparent; }
QFrame#equipmentTile { border: 1px solid @tileOutline; border-radius: 10px; background: white; }
QFrame#equipmentTile[role="equipmentTileSelected"] { border: 2px solid @primary; background: @primaryFaint; }
QLabel[role="equipmentBadge"] { color: @primary; font-size: 11px; font-weight: 600; background: @primaryFaint; border-radius: 9px; padding: 2px 8px; }
QLabel[role="equipmentName"] { font-size: 14px; font-weight: 700; background: transparent; }
QLineEdit[role="equipmentFieldTitle"] { background: @fieldTitleFill; border: 1px solid @inputBorder; border-radius: 6px; padding: 6px 8px; font-size: 12px; }
QLineEdit[role="equipmentFieldTitle"]:focus { border: 1.5px solid @primary; }
QWidget#rosterBody { background: white; }
QFrame[role="rosterDivider"] { color: @border; }
QPushButton[role="rosterFilled"] { background: @primary; color: white; border: none; border-radius: 6px; padding: 7px 14px; font-weight: 600; }
QPushButton[role="rosterFilled"]:disabled { background: @disabled; color: @hint; }
QLabel[role="rosterHeading"] { font-size: 16pt; font-weight: 700; }
QLabel[role="rosterSelectAll"] { font-weight: 700; }
QLabel[role="rosterSelectedCount"] { color: @primary; }
QLabel[role="rosterError"] { color: @error; }
QLabel[role="rosterEmpty"] { color: @secondaryText; }
QLabel[role="rosterWorkType"] { color: @secondaryText; font-size: 12px; }
QLabel[role="rosterSigned"] { color: @primary; font-size: 12px; }
QLabel[role="rosterUnsigned"] { color: @hint; font-size: 12px; }
QLabel[role="workerDialogTitle"] { font-size: 16px; font-weight: 700; }
QLabel[role="pickerPresentTag"] { color: @gradeMedium; background: @presentTag; border-radius: 4px; padding: 1px 6px; font-size: 11px; }
QPushButton[role="pickerConfirm"] { background: @primary; color: white; border-radius: 6px; padding: 6px 14px; }
QPushButton[role="pickerConfirm"]:disabled { background: @disabled; color: @hint; }
QLabel[role="pickerNone"] { color: @secondaryText; }
QLabel[role="pickerSubtitle"] { color: @secondaryText; font-size: 11px; }
QWidget#workerProfileForm { background: white; }
QFrame[role="workerDivider"] { color: @border; }
QPushButton[role="workerChip"], QPushButton[role="workerChipOn"] { border: 1px solid @border; color: @secondaryText; background: white; font-weight: 400; border-radius: 14px; padding: 4px 12px; font-size: 13px; }
QPushButton[role="workerChipOn"] { border: 1px solid @primary; color: @primaryDeep; background: @primaryFaint; font-weight: 600; }
QPushButton[role="workerTextAction"], QPushButton[role="workerTextDanger"] { color: @primary; border: none; padding: 2px 6px; }
QPushButton[role="workerTextDanger"] { color: @error; }
QPushButton[role="workerEmptyTile"] { border: 1px dashed @borderStrong; border-radius: 8px; background: @page; color: @secondaryText; font-size: 11px; }
QPushButton[role="workerRemoveBadge"] { background: @error; border: none; border-radius: 9px; }
QPushButton[role="workerFormCancel"] { border: 1px solid @border; border-radius: 8px; background: white; }
QPushButton[role="workerFormSave"] { background: @primary; color: white; border: none; border-radius: 8px; font-weight: 700; }
QPushButton[role="workerFormSave"]:disabled { background: @primarySoft; }
QPushButton[role="workerOutlinedAction"] { border: 1px solid @primary; color: @primary; border-radius: 8px; padding: 6px 12px; background: white; }
QFrame#workerSignatureFrame { background: white; border: 1px solid @border; border-radius: 6px; }
QLineEdit[role="workerResident"] { lineedit-password-character: 9679; }
QLabel[role="workerPageTitle"] { font-size: 18px; font-weight: 700; }
QLabel[role="workerNote"] { color: @secondaryText; font-size: 12px; }
QLabel[role="workerAssigned"], QLabel[role="workerWaiting"] { color: @primaryDeep; background: @primaryFaint; border-radius: 10px; padding: 2px 8px; }
QLabel[role="workerWaiting"] { color: @secondaryText; background: @page; }
QPushButton[role="workerNew"] { background: @primary; color: white; border: none; border-radius: 8px; padding: 7px 14px; font-weight: 600; }
QFrame[role="workerRow"], QFrame[role="workerRowEditing"] { background: white; border-bottom: 1px solid @rowDivider; }
QFrame[role="workerRowEditing"] { background: @primaryTint; }
QPushButton[role="workerDialogPrimary"] { background: @primary; color: white; border: none; border-radius: 6px; padding: 7px 16px; font-weight: 600; }
QLabel[role="workerQrTitle"] { font-size: 17px; font-weight: 700; }
QLabel[role="workerQrSite"] { font-size: 13px; color: @secondaryText; }
QLabel[role="workerQrUrl"] { color: @secondaryText; font-size: 11px; }
QFrame#qrFrame { background: white; border: 1px solid @border; border-radius: 12px; }
)";

// Risk assessment: the tabs, their editors, the meeting form and the dialogs.
// The action reports: risk chips, cards and their buttons.
const char* const actionReportRules = R"(
QLabel[role="reportLevelHigh"], QLabel[role="reportLevelMedium"], QLabel[role="reportLevelLow"], QLabel[role="reportLevelNone"] { border-radius: 4px; padding: 3px 8px; font-size: 12px; font-weight: 700; }
QLabel[role="reportLevelHigh"] { color: @reportHigh; border: 1px solid @reportHigh; background: @reportHighTag; }
QLabel[role="reportLevelMedium"] { color: @reportMedium; border: 1px solid @reportMedium; background: @reportMediumTag; }
QLabel[role="reportLevelLow"] { color: @reportLow; border: 1px solid @reportLow; background: @reportLowTag; }
QLabel[role="reportLevelNone"] { color: @reportNone; border: 1px solid @reportNone; background: @reportNoneTag; }
QLabel[role="reportReflected"] { color: white; background: @accent; border-radius: 4px; padding: 1px 6px; font-size: 11px; font-weight: 600; }
QFrame[role="reportCard"] { background: white; border: 1px solid @border; border-radius: 10px; }
QLabel[role="reportTitle"] { font-size: 15px; font-weight: 600; color: @text; }
QLabel[role="reportMeta"] { font-size: 12px; color: @secondaryText; }
QLabel[role="reportSiteName"] { font-size: 14px; font-weight: 600; color: @text; }
QLabel[role="reportFieldLabel"] { font-size: 12px; color: @secondaryText; }
QLabel[role="reportFieldValue"] { font-size: 14px; color: @text; }
QLabel[role="reportDeleteQuote"] { font-size: 15px; font-weight: 700; color: @text; }
QLabel[role="reportDeleteWarning"] { font-size: 13px; color: @error; }
QPushButton[role="reportReflect"], QPushButton[role="reportOpen"], QPushButton[role="reportDelete"] { border-radius: 6px; padding: 6px 12px; font-size: 13px; font-weight: 600; }
QPushButton[role="reportReflect"] { color: @reportMedium; border: 1px solid @reportMedium; }
QPushButton[role="reportOpen"] { color: @accent; border: 1px solid @accent; }
QPushButton[role="reportOpen"]:disabled { color: @hint; border-color: @border; }
QPushButton[role="reportDelete"] { color: @error; border: 1px solid @error; }
QPushButton[role="reportDownload"] { color: white; background: @accent; border-radius: 6px; padding: 7px 14px; font-weight: 600; }
QPushButton[role="reportDownload"]:disabled { background: @disabled; color: @hint; }
QPushButton[role="reportReflectConfirm"] { color: white; background: @accent; border-radius: 6px; padding: 8px 16px; font-weight: 600; }
QPushButton[role="reportReflectConfirm"]:disabled { background: @disabled; color: @hint; }
)";

// Serves the risk, cost, edu and daily scopes, so a change to a shared ra or cost role shows in
// all of them. The rule for cost fields with error "true" stands after the focus rules on purpose
// of order: one type with two attributes ranks the same as one type with an attribute and a state,
// so the later one wins and an erroneous field keeps its error border while it has the focus.
// Plain cost fields hold a transparent 1.5px border, which lets focus change only the colour
// without moving the text.
const char* const riskRules = R"(
QComboBox[role="raScoreChoice"] { background: white; border: 1px solid @border; padding: 4px 0 4px 8px; font-size: 14px; border-radius: 8px; }
QComboBox[role="raScoreChoice"]:focus { border: 1.5px solid @primary; }
QComboBox[role="raScoreChoice"]::drop-down { width: 20px; }
QComboBox[role="raScoreChoice"]::down-arrow { width: 14px; height: 14px; }
QPushButton[raButton="filled"] { background: @primary; color: white; border-radius: 10px; padding: 8px 14px; font-size: 14px; font-weight: 600; }
QPushButton[raButton="filled"]:disabled { background: @disabled; color: @hint; }
QPushButton[raButton="outlined"] { border: 1px solid @border; color: @primary; border-radius: 10px; padding: 7px 12px; font-size: 14px; background: white; }
QPushButton[raButton="outlined"]:disabled { color: @hint; }
QLabel[role="raDialogTitle"] { font-size: 17px; font-weight: 600; }
QLabel[role="raBody"] { font-size: 14px; font-weight: 400; }
QLabel[role="raBodyStrong"] { font-size: 14px; font-weight: 600; }
QLabel[role="raEmpty"] { font-size: 14px; font-weight: 400; color: @secondaryText; }
QLabel[role="raFieldLabel"] { font-size: 13px; font-weight: 700; }
QLabel[role="raSmall"] { font-size: 12px; font-weight: 400; }
QScrollArea#errorBox[role="raPaleErrorBox"], QScrollArea#errorBox[role="raPaleErrorBox"] > QWidget > QWidget { background: @errorBackground; border-radius: 8px; }
QWidget#raBusyLayer { background: @inkVeil; }
QLabel[role="raCardTitle"] { font-size: 15px; font-weight: 700; }
QLabel[role="raMuted"] { font-size: 13px; font-weight: 400; color: @secondaryText; }
QLabel[role="raStrong"] { font-size: 13px; font-weight: 600; }
QLabel[role="raNote"] { font-size: 12px; font-weight: 400; color: @secondaryText; }
QLabel[role="raRowTitle"] { font-size: 14px; font-weight: 600; }
QFrame#raUploadCard { background: white; border: 1px solid @border; border-radius: 12px; }
QFrame#raInitialRow { background: white; border-bottom: 1px solid @border; }
QLabel[role="raTagAbsorbed"], QLabel[role="raTagOriginal"] { color: @primary; background: @primaryTag; border-radius: 4px; padding: 1px 6px; font-size: 11px; font-weight: 700; }
QLabel[role="raTagOriginal"] { color: @blueGrey; background: @blueGreyTag; }
QTableWidget#raPreviewTable { background: white; border: 1px solid @border; font-size: 12px; gridline-color: @border; }
QTableWidget#raPreviewTable QHeaderView::section { background: @page; font-weight: 600; font-size: 12px; border: none; padding: 4px; }
QPushButton#raSourceChip { border: 1px solid @border; border-radius: 14px; padding: 5px 14px; font-size: 13px; color: @text; background: white; }
QPushButton#raSourceChip:checked { background: @primary; color: white; border-color: @primary; font-weight: 600; }
QPlainTextEdit#raGridText { font-size: 13px; border: 1px solid @border; border-radius: 6px; padding: 2px 4px; background: white; }
QPlainTextEdit#raGridText:focus { border-color: @primary; }
QLabel[role="raGridHead"] { font-size: 12px; font-weight: 700; }
QWidget#raGridHeader { background: @page; }
QLabel[role="raLevelHigh"], QLabel[role="raLevelMedium"], QLabel[role="raLevelLow"], QLabel[role="raLevelNone"] { border-radius: 4px; padding: 2px 6px; font-size: 11px; font-weight: 600; }
QLabel[role="raLevelHigh"] { color: @gradeHigh; background: @gradeHighTag; }
QLabel[role="raLevelMedium"] { color: @gradeMedium; background: @gradeMediumTag; }
QLabel[role="raLevelLow"] { color: @gradeLow; background: @gradeLowTag; }
QLabel[role="raLevelNone"] { color: @secondaryText; background: @gradeNoneTag; }
QLabel[role="raCell"], QLabel[role="raCellStrong"] { font-size: 12px; background: transparent; }
QLabel[role="raCellStrong"] { font-weight: 600; }
QLabel[role="raPickTitle"] { font-size: 17pt; font-weight: 600; }
QLabel[role="raPickNote"] { color: @secondaryText; font-size: 12pt; }
QCheckBox[role="raPickAllSites"] { font-size: 13pt; }
QLabel[role="raPickCount"] { color: @primary; font-size: 13pt; }
QLabel[role="raPickMessage"] { color: @secondaryText; }
QFrame#libraryRow { background: transparent; }
QFrame#libraryRow[role="raPickChosen"] { background: @primaryWash; }
QLabel[role="raCellBold"] { font-size: 12px; font-weight: 600; }
QLabel[role="raDialogLabel"] { font-size: 13px; font-weight: 500; color: @secondaryText; }
QLabel[role="raSelectedCount"] { font-size: 12px; font-weight: 600; color: @primary; }
QLabel[role="raColumnHead"] { font-size: 12px; font-weight: 600; color: @secondaryText; }
QFrame#raLibraryRow { background: white; border-bottom: 1px solid @inkFaint; }
QLineEdit[role="raSearch"] { background: white; border: 1px solid @border; border-radius: 10px; padding: 8px; font-size: 14px; }
QPushButton[raButton="outlined"][role="raDeleteNone"] { color: @hint; }
QPushButton[raButton="outlined"][role="raDeleteSome"] { color: @error; }
QLabel[role="raCopyTitle"] { font-size: 17px; font-weight: 700; }
QFrame#raFormCell, QFrame#raSignCell, QFrame#raFormBox { border: 1px solid @formLine; background: white; }
QFrame#raSignCell:hover { background: @formLabelFill; }
QLineEdit[role="raFormField"] { border: 1.5px solid transparent; background: transparent; color: @formCellText; font-size: 13px; }
QLineEdit[role="raFormField"]:focus { border-color: @primary; }
QPlainTextEdit[role="raFormCellText"] { border: none; background: transparent; color: @formCellText; font-size: 13px; }
QLabel[role="raFormNumber"] { color: @formCellText; font-size: 11px; }
QLabel[role="raSignEmpty"] { color: @formPlaceholder; font-size: 10.5pt; font-style: italic; }
QLabel#raFormLabel { background: @formLabelFill; color: @formTitle; border: 1px solid @formLine; font-size: 12px; font-weight: 600; }
QPushButton[role="raFormChip"] { background: white; color: @formTitle; border: 1px solid @formLine; border-radius: 6px; padding: 3px 8px; font-size: 12px; }
QFrame#raSectionBand { background: @formBand; border: 1px solid @formLine; border-bottom: none; }
QLabel[role="raBandTitle"] { color: @formTitle; font-size: 12.5pt; font-weight: 700; border: none; background: transparent; }
QLabel[role="raNotReady"] { color: @formFaint; }
QFrame#raFormBanner { background: @formBand; border: 1px solid @formLine; }
QLabel[role="raBannerTitle"] { color: @formTitle; font-size: 14pt; font-weight: 700; }
QLabel[role="raBannerLaw"] { color: @formTitle; font-size: 11px; }
QLabel[role="raFormTitle"] { color: @formTitle; font-size: 20pt; font-weight: 700; }
QLabel[role="raFormBasis"] { color: @formPlaceholder; font-size: 12px; }
QFrame[role="costCell"] { border: 1px solid @border; background: white; }
QFrame[role="costCell"]:focus { border: 1.5px solid @primary; }
QFrame[role="costShade"] { border: 1px solid @border; background: @page; }
QFrame[role="costLevel1"] { border: 1px solid @border; background: @primaryTint; }
QLabel[role="costLabel"] { font-size: 13px; font-weight: 600; color: @text; }
QLineEdit[role="costField"] { border: 1.5px solid transparent; border-radius: 4px; background: transparent; font-size: 13px; color: @text; padding: 2px 4px; min-height: 22px; }
QLineEdit[role="costField"]:focus { border-color: @primary; }
QLabel[role="costSum"] { font-size: 13px; color: @text; }
QLabel[role="costSumBold"] { font-size: 13px; font-weight: 600; color: @text; }
QLabel[role="costLevel1Label"], QLabel[role="costLevel2Label"] { font-size: 14px; font-weight: 600; color: @text; }
QLabel[role="costLevel3Label"] { font-size: 14px; color: @text; }
QLabel[role="costLevel4Label"] { font-size: 12px; color: @text; }
QLabel[role="costTitle"] { font-size: 19px; font-weight: 700; color: @text; }
QLineEdit[role="costTitleField"] { font-size: 19px; font-weight: 700; background: white; border: 1px solid @border; border-radius: 6px; padding: 2px; }
QLineEdit[role="costTitleField"]:focus { border: 1.5px solid @primary; }
QLabel[role="costNote"] { font-size: 12px; color: @secondaryText; }
QLabel[role="costSite"] { font-size: 14px; color: @text; }
QLabel[role="costSealMark"] { font-size: 12px; color: @hint; }
QToolButton[role="costSealClear"] { background: @text; border: none; border-radius: 9px; }
QLabel[role="costDetailTitle"] { font-size: 20pt; font-weight: 700; color: @text; }
QFrame[role="costDetailCell"] { border: none; border-right: 1px solid @border; border-bottom: 1px solid @border; background: white; }
QFrame[role="costDetailShade"] { border: none; border-right: 1px solid @border; border-bottom: 1px solid @border; background: @page; }
QLineEdit[role="costDetailField"] { border: 1px solid @border; border-radius: 4px; background: white; font-size: 13px; color: @text; padding: 2px 4px; min-height: 22px; }
QLineEdit[role="costDetailField"]:focus { border-color: @primary; }
QLineEdit[role="costField"][error="true"], QLineEdit[role="costTitleField"][error="true"], QLineEdit[role="costDetailField"][error="true"] { border: 1.5px solid @error; }
QLabel[role="costFieldNote"] { color: @error; font-size: 12px; padding: 2px 0px; }
QPushButton[role="costDetailDate"], QPushButton[role="costDetailNoDate"] { border: none; background: transparent; font-size: 13px; color: @text; }
QPushButton[role="costDetailNoDate"] { color: @hint; }
QFrame[role="costDetailHead"] { background: @primary; }
QLabel[role="costDetailHeadText"] { color: white; font-size: 13px; font-weight: 600; }
QFrame[role="costDetailBand"] { border: 1px solid @border; border-top: none; background: white; }
QFrame[role="costDetailGroup"] { border: none; border-right: 1px solid @border; background: @page; }
QFrame[role="costDetailGroupMismatch"] { border: none; border-right: 1px solid @border; background: @errorBackground; }
QLabel[role="costDetailSmall"] { font-size: 12px; color: @secondaryText; }
QLabel[role="costDetailEmpty"] { font-size: 13px; color: @hint; border-bottom: 1px solid @border; }
QPushButton[role="costDetailAdd"] { border: none; background: transparent; color: @primary; font-size: 13px; font-weight: 600; padding: 4px 6px; }
QLabel[role="costChipMatch"], QLabel[role="costChipMismatch"] { border-radius: 9px; padding: 1px 8px; font-size: 12px; font-weight: 700; }
QLabel[role="costChipMatch"] { color: @gradeLow; background: @matchBackground; }
QLabel[role="costChipMismatch"] { color: @error; background: @errorBackground; }
QLabel[role="costDetailGrandLabel"] { font-size: 14px; font-weight: 700; color: @text; }
QFrame[role="costGrandRowMatch"] { border: 1px solid @border; border-top: none; background: @matchBackground; }
QFrame[role="costGrandRowMismatch"] { border: 1px solid @border; border-top: none; background: @errorBackground; }
QLabel[role="costGrandMatch"], QLabel[role="costBannerMatchText"] { color: @gradeLow; font-size: 14px; font-weight: 700; }
QLabel[role="costGrandMismatch"], QLabel[role="costBannerMismatchText"] { color: @error; font-size: 14px; font-weight: 700; }
QFrame[role="costBannerMatch"] { background: @matchBackground; border-radius: 10px; }
QFrame[role="costBannerMismatch"] { background: @errorBackground; border-radius: 10px; }
QFrame[role="costDropPanel"] { background: white; border: 1px solid @border; border-radius: 10px; }
QFrame[role="costDropPanelOver"] { background: @primaryFaint; border: 2px solid @primary; border-radius: 10px; }
QFrame[role="costDropPanel"] QScrollArea, QFrame[role="costDropPanelOver"] QScrollArea { background: transparent; }
QWidget[role="costDropLine"] { background: @primary; }
QFrame[role="costDivider"] { background: @border; border: none; }
QLabel[role="costHint"] { color: @hint; font-size: 13px; }
QPushButton[role="costAddFile"] { border: 1px solid @primary; border-radius: 8px; color: @primary; background: white; font-size: 14px; font-weight: 600; padding: 8px; }
QPushButton[role="costAddFile"]:disabled { border-color: @primarySoft; color: @primarySoft; }
QFrame[role="costPreview"] { background: @page; border: 1px solid @border; border-radius: 10px; }
QFrame[role="costFileRow"] { background: transparent; border: 1px solid transparent; border-radius: 8px; }
QFrame[role="costFileRowSelected"] { background: @primaryFaint; border: 1px solid @primary; border-radius: 8px; }
QLabel[role="costFileName"] { font-size: 13px; color: @text; }
QLabel[role="costFileSize"] { font-size: 12px; color: @secondaryText; }
QLabel[role="costThumbEmpty"] { background: @page; border-radius: 6px; }
QLabel[role="costThumb"] { background: transparent; }
QLineEdit[role="costCaption"] { border: 1px solid @border; border-radius: 6px; padding: 4px 6px; font-size: 13px; background: white; }
QLineEdit[role="costCaption"]:focus { border-color: @primary; }
QPushButton[role="costStep"] { border: none; background: transparent; color: @primary; font-size: 13px; padding: 4px 8px; }
QPushButton[role="costStep"]:disabled { color: @hint; }
QLabel[role="costStepCount"] { font-size: 13px; color: @text; padding: 0 8px; }
QLabel[role="raText"] { font-size: 13px; font-weight: 400; }
QLabel[role="raScoreTotal"] { font-size: 13px; font-weight: 700; }
QLabel[role="raGradeHigh"], QLabel[role="raGradeMedium"], QLabel[role="raGradeLow"], QLabel[role="raGradeNone"] { font-size: 13px; font-weight: 700; color: @secondaryText; }
QLabel[role="raGradeHigh"] { color: @gradeHigh; }
QLabel[role="raGradeMedium"] { color: @gradeMedium; }
QLabel[role="raGradeLow"] { color: @gradeLow; }
QFrame#raRegularRow, QFrame#raSusiRow { border-bottom: 1px solid @border; }
QFrame#raWorkTypeRow { background: white; border-bottom: 1px solid @border; }
QLineEdit#raGridLine { font-size: 12px; border: 1px solid @border; border-radius: 6px; padding: 4px; background: white; }
QLineEdit#raGridLine:focus { border: 1.5px solid @primary; }
QListWidget#raSusiCopyList::item { border-bottom: 1px solid @border; padding: 8px; }
QPushButton[role="raDangerText"] { color: @error; }
QCheckBox[role="raCheckText"] { font-size: 14px; }
)";

// QR boards: the board screen, its cards and dialogs.
const char* const qrRules = R"(
QWidget#qrCodeScreen, QWidget#qrGrid { background: @page; }
QLabel[role="qrHeading"] { font-size: 22px; font-weight: 700; }
QLabel[role="qrSiteName"] { font-size: 14px; color: @secondaryText; }
QPushButton[role="qrFilled"] { background: @primary; color: white; border-radius: 10px; padding: 8px 14px; font-weight: 600; }
QPushButton[role="qrFilled"]:disabled { background: @primarySoft; }
QPushButton[role="qrOutlined"], QPushButton[role="qrPrimaryOutlined"], QPushButton[role="qrDangerButton"] { background: white; color: @text; border: 1px solid @border; border-radius: 10px; padding: 8px 14px; font-weight: 600; }
QPushButton[role="qrPrimaryOutlined"] { color: @primary; }
QPushButton[role="qrDangerButton"] { color: @error; border-color: @errorBorder; }
QPushButton[role="qrOutlined"]:disabled, QPushButton[role="qrPrimaryOutlined"]:disabled, QPushButton[role="qrDangerButton"]:disabled { color: @hint; }
QLabel[role="qrNotice"] { font-size: 13px; color: @gradeMedium; }
QLabel[role="qrEmpty"] { color: @secondaryText; font-size: 14px; }
QFrame#qrCard, QFrame#qrFixedCard { background: white; border: 1px solid @border; border-radius: 12px; }
QFrame#qrCard[role="qrCardHover"] { background: @primaryWash; border: 2px solid @primary; }
QFrame#qrCardUpper { background: transparent; border: none; }
QLabel[role="qrCardBadge"] { background: @primary; color: white; font-size: 10px; font-weight: 700; border-radius: 8px; padding: 1px 6px; }
QLineEdit[role="qrCardTitle"] { font-size: 13px; font-weight: 600; border: 1px solid @border; border-radius: 6px; padding: 3px 4px; background: white; }
QLineEdit[role="qrCardTitle"]:focus { border-color: @primary; }
QLabel[role="qrCardStatus"] { font-size: 11px; color: @hint; border: none; }
QLabel[role="qrCardFixedTitle"] { font-size: 13px; font-weight: 600; border: none; }
QPushButton[role="qrPickEntry"] { text-align: left; padding: 10px 12px; border: none; border-radius: 8px; font-size: 14px; background: transparent; }
QPushButton[role="qrPickEntry"]:hover { background: @primaryTint; }
QWidget#qrPickList { background: white; }
QLabel[role="qrDialogHint"] { font-size: 13px; color: @secondaryText; }
QLabel[role="qrDialogUrl"] { font-size: 11px; color: @hint; }
QWidget#qrDropOverlay { background: @dropTint; }
QLabel[role="qrDropBox"] { background: white; border: 2px solid @primary; border-radius: 14px; padding: 18px 28px; color: @primary; font-size: 16px; font-weight: 700; }
QLabel[role="qrProgress"] { background: @toastBackground; color: white; border-radius: 12px; padding: 6px 12px; font-size: 12px; }
QLabel[role="qrKindChecklist"] { color: @primary; background: @primaryTag; border-radius: 8px; padding: 3px 8px; font-size: 12px; font-weight: 700; }
QLabel[role="qrKindRegister"] { color: @gradeMedium; background: @noticeImportantFill; border-radius: 8px; padding: 3px 8px; font-size: 12px; font-weight: 700; }
QLabel[role="qrDetailTitle"] { font-size: 18px; font-weight: 700; }
QFrame#qrAnswers { border: 0.5px solid @tileOutline; border-radius: 8px; background: white; }
QTableView#qrAnswers { font-size: 13px; gridline-color: @rowDivider; }
QTableView#qrAnswers QHeaderView::section { background: @formBand; font-weight: 700; font-size: 13px; padding: 6px 4px; border: none; border-bottom: 1px solid @tileOutline; }
QFrame#qrRegisterCard { background: white; border: 1px solid @border; border-radius: 12px; }
QLabel[role="qrFieldValue"] { font-size: 14px; border: none; }
QPlainTextEdit[role="qrFieldValue"] { font-size: 14px; border: none; background: transparent; }
)";

// The user page and the system monitor.
const char* const adminRules = R"(
QLabel[role="adminPageTitle"] { font-size: 22px; font-weight: 700; background: transparent; }
QLabel[role="adminFieldLabel"] { color: @inkCaption; font-size: 12px; font-weight: 600; background: transparent; }
QLabel[role="adminNote"] { color: @secondaryText; font-size: 11px; background: transparent; }
QLabel[role="adminLoadError"] { color: @error; font-size: 15px; background: transparent; }
QLabel[role="adminEmpty"] { color: @secondaryText; font-size: 15px; background: transparent; }
QWidget#userTable { background: white; border: 1px solid @inkEdge; border-radius: 12px; }
QLabel[role="adminHeadCell"] { color: @secondaryText; font-size: 12px; font-weight: 600; padding: 10px 0; background: transparent; }
QLabel[role="adminCell"] { font-size: 13px; color: @text; background: transparent; }
QLabel[role="adminCellStrong"] { font-size: 13px; font-weight: 700; color: @text; background: transparent; }
QFrame#adminRowDivider { background: @rowDivider; border: none; }
QLabel[role="adminRoleBadge"] { border-radius: 9px; padding: 2px 10px; font-size: 12px; font-weight: 600; color: @secondaryText; background: @gradeNoneTag; }
QLabel[role="adminRoleBadge"][account="admin"] { color: @calendarRaMeeting; background: @calendarRaMeetingTint; }
QLabel[role="adminRoleBadge"][account="siteManager"] { color: @primary; background: @primaryTag; }
QLabel[role="adminStatusDot"] { border-radius: 4px; background: @hint; }
QLabel[role="adminStatusDot"][active="true"] { background: @todayGreen; }
QToolButton[role="adminRowButton"] { border: none; border-radius: 6px; padding: 5px; background: transparent; }
QToolButton[role="adminRowButton"]:hover { background: @inkFaint; }
QLabel[role="adminPassword"] { font-size: 20px; font-weight: 700; color: @primary; background: @primaryTint; border: 1px solid @border; border-radius: 8px; padding: 10px 14px; }
QWidget#userFormFooter { background: white; border-top: 1px solid @border; }
QFrame[role="monitorBox"] { background: white; border: 1px solid @inkEdge; border-radius: 12px; }
QLabel[role="monitorCardTitle"] { color: @secondaryText; font-size: 13px; font-weight: 600; background: transparent; }
QLabel[role="monitorFigure"] { font-size: 28px; font-weight: 800; color: @text; background: transparent; }
QLabel[role="monitorFigurePrimary"] { font-size: 28px; font-weight: 800; color: @primary; background: transparent; }
QLabel[role="monitorCaption"] { color: @secondaryText; font-size: 12px; background: transparent; }
QLabel[role="monitorHeading"] { font-size: 15px; font-weight: 700; background: transparent; }
QLabel[role="monitorText"] { font-size: 14px; background: transparent; }
QLabel[role="monitorStrong"] { font-size: 14px; font-weight: 700; background: transparent; }
QLabel[role="monitorRunning"] { color: @todayGreen; background: @paleGreen; border-radius: 10px; padding: 3px 10px; font-size: 12px; font-weight: 700; }
QLabel[role="monitorWeekBadge"] { border-radius: 10px; padding: 2px 10px; font-size: 12px; font-weight: 700; color: @primary; background: @paleGreen; }
QLabel[role="monitorWeekBadge"][count="some"] { color: @error; background: @errorBackground; }
QLabel[role="monitorLoadError"] { color: @error; font-size: 15px; background: transparent; }
QFrame#errorRow { border: none; border-bottom: 1px solid @rowDivider; background: transparent; }
)";

// The monthly education status.
const char* const eduStatusRules = R"(
QLabel[role="eduStatusTitle"] { font-size: 18px; font-weight: 700; }
QFrame#eduStatusMonthBox { border: 1px solid @border; border-radius: 8px; background: white; }
QLabel[role="eduStatusMonth"] { font-size: 14pt; font-weight: 700; padding: 0 6px; background: transparent; }
QLabel[role="eduStatusSite"] { color: @secondaryText; font-size: 14px; background: transparent; }
QLabel[role="eduStatusEmpty"] { color: @secondaryText; font-size: 15px; background: transparent; }
QFrame#eduStatusTable { border-top: 1px solid @formLine; border-left: 1px solid @formLine; background: white; }
QLabel[role="eduStatusHead"] { background: @primaryFaint; color: @text; font-size: 13px; font-weight: 700;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; padding: 6px 4px; }
QLabel[role="eduStatusCell"], QLabel[role="eduStatusRemaining"] { background: white; color: @text; font-size: 13px;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; padding: 6px; }
QLabel[role="eduStatusRemaining"] { font-weight: 700; }
QLabel[role="eduStatusRemaining"][standing="owed"] { color: @gradeMedium; }
QLabel[role="eduStatusRemaining"][standing="met"] { color: @gradeLow; }
QLabel[role="eduStatusNote"] { color: @secondaryText; font-size: 12px; background: transparent; }
QPushButton#downloadPdf { padding: 8px 18px; font-size: 14px; font-weight: 600; border-radius: 10px; letter-spacing: 0px; }
QPushButton#previewPdf { color: @primary; border-radius: 10px; padding: 8px 14px; font-weight: 600; }
QPushButton#previewPdf:disabled { color: @hint; }
QFrame[role="eduAttendee"] { background: white; border: 1px solid @border; border-radius: 8px; }
QFrame[role="eduAttendeeAssigned"] { background: @primaryFaint; border: 1px solid @primary; border-radius: 8px; }
QLabel[role="eduBadgeOn"] { color: @primary; font-size: 12px; font-weight: 600; background: transparent; }
QLabel[role="eduBadgeOff"] { color: @hint; font-size: 12px; background: transparent; }
QFrame[role="eduCard"] { background: white; border: 1px solid @border; border-radius: 10px; }
QLabel[role="eduCardTitle"] { font-size: 15px; font-weight: 700; color: @text; background: transparent; }
QLabel[role="eduFormTitle"] { font-size: 20px; font-weight: 800; color: @formTitle; background: transparent; }
QLabel[role="eduHint"] { color: @secondaryText; font-size: 12px; background: transparent; }
QLabel[role="eduFieldLabel"] { color: @text; font-size: 14px; font-weight: 600; background: transparent; }
QLabel[role="eduFieldValue"] { color: @text; font-size: 14px; background: transparent; }
QLabel[role="eduSpecialChosen"] { color: @primaryDeep; background: @primaryFaint; border-radius: 6px; padding: 6px 10px;
  font-size: 13px; font-weight: 600; }
QLabel[role="eduBlockTitle"] { color: @text; font-size: 13px; font-weight: 700; background: transparent; }
QFrame[role="eduContentBox"] { background: @page; border: 1px solid @border; border-radius: 8px; }
QLabel[role="eduContentLine"] { color: @text; font-size: 13px; background: transparent; }
QFrame[role="eduTable"] { border-top: 1px solid @formLine; border-left: 1px solid @formLine; background: white; }
QLabel[role="eduLabelCell"] { background: @formLabelFill; color: @text; font-size: 13px; font-weight: 600;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; }
QLabel[role="eduGuideCell"] { background: white; color: @secondaryText; font-size: 12px;
  border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; padding: 2px 4px; }
QFrame[role="eduValueCell"] { background: white; border-right: 1px solid @formLine; border-bottom: 1px solid @formLine; }
QFrame[role="eduValueCell"]:focus { border: 1.5px solid @primary; }
QLineEdit[role="eduCellInput"] { border: 1px solid @border; border-radius: 4px; background: white; font-size: 13px;
  color: @text; padding: 3px 4px; }
QLineEdit[role="eduCellInput"]:focus { border: 1.5px solid @accent; }
QPushButton[role="eduTextButton"] { border: none; background: transparent; color: @primary; font-size: 13px;
  font-weight: 600; padding: 4px 6px; text-align: left; }
QPushButton[role="eduChip"] { border: 1px solid @border; border-radius: 14px; background: white; color: @text;
  font-size: 12px; padding: 4px 12px; }
QPushButton[role="eduChip"]:checked { background: @primaryFaint; border-color: @primary; color: @primaryDeep; font-weight: 700; }
QPushButton[role="eduDangerText"] { border: none; background: transparent; color: @error; font-size: 13px; padding: 4px 8px; }
QPlainTextEdit[role="eduMultiline"] { border: 1px solid @border; border-radius: 8px; background: white; font-size: 13px;
  padding: 6px; }
QPlainTextEdit[role="eduMultiline"]:focus { border: 1.5px solid @accent; }
)";

// The archive: dated files among the day groups, the "기타" folders and their dialogs.
const char* const archiveRules = R"(
QPushButton[role="archiveUpload"] { background: white; color: @primary; border: 1px solid @border; border-radius: 8px;
  padding: 5px 12px; font-size: 13px; font-weight: 600; }
QPushButton[role="etcNewFolder"] { background: @primary; color: white; border: none; border-radius: 8px;
  padding: 6px 14px; font-size: 13px; font-weight: 700; }
QPushButton[role="archiveSmall"] { color: @primary; border: 1px solid @border; border-radius: 8px; padding: 5px 10px; font-size: 13px; }
QPushButton[role="archiveGold"] { background: @gold; color: white; border-radius: 8px; padding: 6px 12px; font-weight: 600; font-size: 13px; }
QLabel[role="archivePdfBadge"] { color: white; background: @error; border-radius: 4px; padding: 2px 6px; font-size: 11px; font-weight: bold; }
QLabel[role="archiveManualChip"] { color: @primaryDeep; background: @primaryFaint; border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 600; }
QFrame#manualRow, QFrame#etcFolderRow, QFrame#etcFileRow { background: white; border: 1px solid @border; border-radius: @radiusMd; }
QFrame#folderOpen { background: transparent; border: none; }
QLabel[role="etcName"] { font-weight: bold; color: @text; border: none; }
QLabel[role="etcExtBadge"] { color: @secondaryText; background: @page; border: 1px solid @border; border-radius: 4px; padding: 2px 4px; font-size: 11px; font-weight: 700; }
QFrame[role="archiveDayGroup"] { border: 1.5px solid transparent; border-radius: 10px; background: transparent; }
QFrame[role="archiveDayGroupHover"] { border: 1.5px solid @primary; border-radius: 10px; background: @paleGreen; }
QScrollArea[role="archiveDropOver"] { border: 2px solid @primary; background: @paleGreen; }
QScrollArea[role="archiveDropOver"] > QWidget > QWidget#dayList { background: @paleGreen; }
QFrame#etcBar { background: white; border-bottom: 1px solid @border; }
QLabel[role="etcPathSeparator"] { color: @secondaryText; }
QLabel[role="etcPathCurrent"] { color: @primary; font-weight: bold; font-size: 14px; }
QPushButton[role="etcPathEntry"] { color: @text; font-weight: 400; font-size: 14px; padding: 2px 4px; }
QLabel[role="etcEmpty"] { color: @secondaryText; font-size: 14px; }
QLabel[role="etcError"] { color: @error; font-size: 14px; }
QWidget#moveDialogHeader { background: @primary; }
QLabel[role="moveDialogTitle"] { color: white; font-weight: 800; font-size: 16px; }
QDialog#moveTargetDialog QScrollArea, QDialog#moveTargetDialog QScrollArea > QWidget > QWidget { background: white; }
QFrame#moveEntry { border-radius: 8px; }
QFrame#moveEntry:hover { background: @primaryTint; }
QWidget#imageDialogTitleBar { background: @primary; }
QLabel[role="imageDialogTitle"] { color: white; font-weight: bold; font-size: 15px; }
QScrollArea#imageDialogBody, QScrollArea#imageDialogBody > QWidget { background: @pdfPageArea; }
QFrame#archiveAppBar { background: @primary; }
QLabel[role="archiveBarTitle"] { color: white; font-weight: bold; font-size: 18px; }
QToolButton#archiveBack { background: @onDarkHover; border-radius: 8px; padding: 4px; }
QPushButton[role="archiveBarButton"] { color: white; background: transparent; border: 1px solid @onDarkMuted; border-radius: 8px;
  padding: 6px 12px; font-size: 13px; font-weight: 600; }
QPushButton[role="archiveBarButton"]:hover { background: @onDarkFaint; }
QPushButton#exportButton { background: @gold; border-radius: 8px; padding: 4px 12px; }
QLabel[role="archiveExportText"] { color: white; font-weight: bold; font-size: 13px; }
QLabel[role="archiveExportNote"] { color: white; font-size: 11px; }
QLineEdit#archiveSearch { background: white; border-radius: 8px; padding: 4px 8px; }
QFrame#archiveTree { background: @page; border-right: 1px solid @border; }
QFrame#nodeRow { border: 1px solid transparent; }
QFrame#nodeRow[active="true"] { background: @primaryTint; border: 1px solid @primary; border-radius: 6px; }
QLabel[role="archiveAccent"] { color: @primary; font-weight: bold; }
QLabel[role="archiveMuted"] { color: @secondaryText; }
QLabel[role="archiveError"] { color: @error; }
QLabel[role="archiveDayDivider"] { color: @secondaryText; font-weight: 600; padding-top: 8px; }
QFrame#fileRow { background: white; border: 1px solid @border; border-radius: @radiusMd; }
QLabel[role="archiveFileName"] { font-weight: bold; color: @text; }
QLabel[role="archiveFileKind"] { color: @secondaryText; font-size: 12px; }
QPushButton[role="archiveFileDownload"] { background: @gold; color: white; border-radius: 8px; padding: 6px 12px; font-weight: 600; }
QFrame#backBar { background: white; border-bottom: 1px solid @border; }
QLabel[role="calendarTitle"] { font-size: 20px; font-weight: bold; }
QLabel[role="calendarMonth"] { font-size: 17px; font-weight: 600; }
QLabel[role="calendarSiteBadge"] { color: @primary; background: @primaryTint; border-radius: 8px; padding: 6px 12px; font-weight: 600; }
QFrame#monthGrid, QFrame#dayPanel { background: white; border: 1px solid @border; border-radius: @radiusMd; }
QLabel[role="calendarWeekday"] { color: @secondaryText; font-weight: 600; }
QLabel[role="calendarWeekday"][dayKind="sunday"], QLabel[role="calendarDayNumber"][dayKind="sunday"] { color: @error; }
QLabel[role="calendarWeekday"][dayKind="saturday"], QLabel[role="calendarDayNumber"][dayKind="saturday"] { color: @primary; }
QLabel[role="calendarToday"] { background: @primary; color: white; font-weight: bold; border-radius: 11px; }
QFrame#dayCell { border: 1px solid transparent; }
QFrame#dayCell[selected="true"] { background: @calendarPickedDay; border: 1px solid @primary; border-radius: 6px; }
QLabel[role="calendarNote"] { color: @secondaryText; font-size: 11px; }
QLabel[role="calendarNoPdf"] { color: @hint; font-size: 11px; }
QLabel[role="calendarPanelTitle"] { font-weight: bold; font-size: 15px; }
QPushButton#downloadSelected { padding: 10px; font-size: 14px; letter-spacing: 0; }
QFrame#docTile { border: 1px solid @border; border-radius: 8px; }
QLabel[role="calendarDocChip"] { border-radius: 4px; padding: 1px 4px; font-size: 11px; }
QLabel[role="calendarTypeName"] { font-weight: 600; font-size: 12px; }
QFrame[role="calendarTypeBar"] { border-radius: 2px; }
QLabel[role="calendarDocChip"][docKind="tbm"] { color: @calendarTbm; background: @calendarTbmTint; }
QLabel[role="calendarTypeName"][docKind="tbm"] { color: @calendarTbm; }
QFrame[role="calendarTypeBar"][docKind="tbm"] { background: @calendarTbm; }
QLabel[role="calendarDocChip"][docKind="raMeeting"] { color: @calendarRaMeeting; background: @calendarRaMeetingTint; }
QLabel[role="calendarTypeName"][docKind="raMeeting"] { color: @calendarRaMeeting; }
QFrame[role="calendarTypeBar"][docKind="raMeeting"] { background: @calendarRaMeeting; }
QLabel[role="calendarDocChip"][docKind="safetyWork"] { color: @calendarSafetyWork; background: @calendarSafetyWorkTint; }
QLabel[role="calendarTypeName"][docKind="safetyWork"] { color: @calendarSafetyWork; }
QFrame[role="calendarTypeBar"][docKind="safetyWork"] { background: @calendarSafetyWork; }
QLabel[role="calendarDocChip"][docKind="heatIndex"] { color: @calendarHeatIndex; background: @calendarHeatIndexTint; }
QLabel[role="calendarTypeName"][docKind="heatIndex"] { color: @calendarHeatIndex; }
QFrame[role="calendarTypeBar"][docKind="heatIndex"] { background: @calendarHeatIndex; }
QLabel[role="calendarDocChip"][docKind="other"] { color: @calendarOther; background: @calendarOtherTint; }
QLabel[role="calendarTypeName"][docKind="other"] { color: @calendarOther; }
QFrame[role="calendarTypeBar"][docKind="other"] { background: @calendarOther; }
)";

// Turns each listed TextStyle into one rule whose selector is the role name that textStyleRole
// gives and whose body is the text from AppTheme::css. The type in the selector is QWidget, which
// also matches derived classes, so a label or a button with the role is styled alike. The text
// goes into windowRules and from there through withTokens, which means an @ in the css text would
// be read as the start of a token.
QString textStyleRules()
{
    // A rule exists only for the styles named here. A style added to the enumeration but not to
    // this list compiles without complaint, yet a widget carrying its role would get no text rule
    // from this function. The order decides only the order of the rules, which matters just when
    // two of them match the same widget with equal rank.
    static const TextStyle styles[] = {
        TextStyle::headlineLarge, TextStyle::headlineMedium, TextStyle::titleLarge, TextStyle::titleMedium,
        TextStyle::bodyLarge,     TextStyle::bodyMedium,     TextStyle::bodySmall,  TextStyle::labelLarge,
        TextStyle::labelMedium,   TextStyle::labelSmall,
    };
    // Starts empty and grows by one line per style. The trailing newline on each rule keeps the
    // block readable when the finished sheet is printed and separates it from the group text that
    // windowRules appends next.
    QString rules;
    // Both placeholders are filled by a single call to arg, which replaces them in one pass. With
    // two chained calls, a percent sign followed by a digit in the first value would be taken for
    // a placeholder by the second. The role is wrapped as Latin-1 text, so role names have to stay
    // within that character set, and they must not contain a quote because they stand inside one.
    for (const TextStyle style : styles)
        rules += QStringLiteral("QWidget[role=\"%1\"] { %2 }\n")
                     .arg(QLatin1String(textStyleRole(style)), AppTheme::css(style));
    // The rules still hold whatever text AppTheme::css produced, with nothing checked or expanded.
    // An unbalanced brace there would spoil the rules that follow it in the sheet, because the
    // blocks are joined as plain text and parsed later as a whole.
    return rules;
}

// Makes a set of scopes as one bit per enumerator, so sets can be joined with | and tested with &.
// An enumerator of value 3 contributes 1u << 3, which is 8, and together with one of value 0 the
// result is 9. Naming a scope twice changes nothing, and an empty list gives 0, which no scope
// matches. Being constexpr, it lets the page sets below be worked out at compile time, while
// makeRules calls it at run time for a single scope.
constexpr unsigned in(std::initializer_list<StyleScope> scopes)
{
    // Unsigned on purpose of the shifts: setting the highest bit of a signed integer is a trap
    // that an unsigned one avoids. The type has to stay the same as Group::scopes and everywhere,
    // since the three are compared and combined directly.
    unsigned bits = 0;
    // Each enumerator's value must be smaller than the number of bits in unsigned, 32 on the usual
    // desktop platforms, because a shift by the full width or more is undefined. Scopes can be
    // added up to that limit; beyond it this set, the everywhere mask and the field in Group all
    // need a wider type together.
    for (const StyleScope scope : scopes)
        bits |= 1u << static_cast<unsigned>(scope);
    // A set built this way equals the everywhere mask only if every bit of the word is set.
    // Listing all the pages by name is therefore not the same as everywhere: such a group would
    // still be treated as a part's group by windowRules and makeRules.
    return bits;
}

// The window's rules are in every sheet; a page's own in the sheets of the parts that use them.
constexpr unsigned everywhere = ~0u;
// The scopes whose sheets carry the photo, TBM, attendee and site settings blocks, and through the
// two sets built on this one also the kit and core blocks. Adding a scope here brings all of these
// into its sheet at once. The sidebar, the notices, the sign-in page and the home page are left
// out, so they get such a block only where another set names them.
constexpr unsigned documentPages = in({StyleScope::core, StyleScope::archive, StyleScope::sites, StyleScope::tbm,
                                       StyleScope::risk, StyleScope::qr, StyleScope::cost, StyleScope::admin,
                                       StyleScope::edu, StyleScope::workplan, StyleScope::heat, StyleScope::daily});
// The notice board lists with the kit's rows but has no form, photo or attendee of a document.
constexpr unsigned listPages = documentPages | in({StyleScope::notices});
// Used for coreRules, which hold the sign-in, home, form heading and placeholder styles. It adds
// two scopes to the document pages but neither the notices nor the sidebar, so roles such as
// pageTitle have no rule in the sheets of those two. A widget there needs its styling from a block
// that its own scope does receive.
constexpr unsigned everyPage = documentPages | in({StyleScope::signInPage, StyleScope::homePage});
// The scopes that show site and worker screens or the dialogs styled with them; siteScreenRules is
// the block tied to this set. It overlaps with the document pages but is listed separately, so
// removing a scope from one set leaves the other as it is. A dialog from that block opened over a
// page of another scope would find no rules for its roles in that page's sheet.
constexpr unsigned siteScreens = in({StyleScope::sites, StyleScope::tbm, StyleScope::risk, StyleScope::edu,
                                     StyleScope::workplan, StyleScope::heat, StyleScope::daily});

// One entry of the table that decides which sheet gets which block. The table's order is kept in
// every sheet, and between equally specific rules the later one wins. Blocks may share a selector:
// in the archive scope a label with the role archiveFileName takes 13px from libraryRules and then
// its bold weight and colour from archiveRules, while in the notices it takes only the size.
// Moving an entry can thus change how widgets look even though no rule was edited.
struct Group {
    // Points at one of the string constants above, which live as long as the program, so nothing
    // is owned or freed here. The text is raw, with its @names still in place, and is read as
    // UTF-8 when it is joined to a sheet. A null pointer would just add no text, since
    // QString::fromUtf8 gives an empty string for it.
    const char* rules;
    // Either a set of scope bits or the value everywhere, which acts as a marker and not only as a
    // full set. Code that asks whether a group belongs to the window compares for equality; code
    // that asks whether a part wants it tests one bit. As every bit of the marker is set, it would
    // also pass the second test, which is why makeRules has to rule it out first.
    unsigned scopes;
};

// In the whole sheet's order, which is the cascade's: the window's rules (those of every
// part) first.
const Group groups[] = {
    {dialogTitleRules, everywhere},
    {toastRules, everywhere},
    {dialogRules, everywhere},
    {kitRules, listPages},
    {photoRules, documentPages},
    {libraryRules, in({StyleScope::notices, StyleScope::archive, StyleScope::qr, StyleScope::cost})},
    {noticeRules, in({StyleScope::notices})},
    {siteFileRules, in({StyleScope::archive})},
    {councilRules, in({StyleScope::tbm})},
    {tbmRules, documentPages},
    {attendeeRules, documentPages},
    {shellRules, in({StyleScope::sidebar})},
    {coreRules, everyPage},
    {routeRules, in({StyleScope::workplan})},
    {sitesRules, in({StyleScope::sites, StyleScope::daily})},
    {archiveRules, in({StyleScope::archive})},
    {siteSettingsRules, documentPages},
    {managerHomeRules, in({StyleScope::homePage, StyleScope::sites})},
    {siteScreenRules, siteScreens},
    {riskRules, in({StyleScope::risk, StyleScope::cost, StyleScope::edu, StyleScope::daily})},
    {qrRules, in({StyleScope::qr})},
    {actionReportRules, in({StyleScope::cost})},
    {adminRules, in({StyleScope::admin})},
    {eduStatusRules, in({StyleScope::edu})},
    {workplanRules, in({StyleScope::workplan})},
    {heatRules, in({StyleScope::heat})},
    {dailyCheckRules, in({StyleScope::daily})},
};

// The window's rules: controls, text styles, dialogs and toasts.
QString windowRules()
{
    // The general control rules come first so that anything later can override them at equal rank,
    // followed by the text styles and then the shared groups. The result still contains @names:
    // makeRules expands them at the end, and windowRulesOutrankingParts reads the text in this raw
    // state. Expanding here already would do the work twice for a part's sheet.
    QString rules = QString::fromUtf8(baseRules) + textStyleRules();
    // Walks the table in order and not by any key, so the relative order of the shared blocks is
    // the same in the window's sheet and in the all-in-one sheet. The entries are taken by
    // reference, and the table itself is constant, so several callers can read it at once.
    for (const Group& group : groups) {
        // An exact comparison is needed here. A test with & would let in every group with at least
        // one bit set, and the window's sheet would swell to hold the rules of all the pages. At
        // present the dialog title, toast and dialog blocks meet the condition.
        if (group.scopes == everywhere)
            rules += QString::fromUtf8(group.rules);
    }
    // Called for the window scope, for the all scope and once to find the outranking rules, and it
    // joins the text anew each time. No cache is needed at this level because the callers keep
    // their own results.
    return rules;
}

// A part's sheet lies on top of the window's, and the style ranks every rule of a deeper
// sheet above those of a shallower one. In one sheet, a window rule no more specific than
// the part's own rules (each at least roleOnClassSpecificity; a test holds them to it) lost
// to them anyway, so the part's sheet repeats only the window's more specific rules (the
// states of outlined, erroneous and filled controls, dialogs' own parts). The others reach
// the part's widgets from the window's sheet, matched once instead of twice.
QString windowRulesOutrankingParts()
{
    // Worked out on first use and kept, since the same selection serves every part and parsing the
    // window's rules for each of them would be wasted work. The language guarantees that a local
    // static is initialised once even when several threads arrive together. The selection contains
    // nothing that depends on the scope; if it ever has to, this static must go.
    static const QString rules = [] {
        // Holds the survivors in the order they were found. That order has to be kept, because
        // among equally specific window rules the later one wins, and the repeated rules must
        // settle their own conflicts just as they do in the window's sheet.
        QList<StyleRule> kept;
        // The text is split while the @names are still unexpanded, so the splitter meets values
        // such as "border-radius: @radiusLg" and has to pass them through unchanged. Values with
        // unusual characters therefore do not trouble this step, but a block in the shared groups
        // whose braces do not balance would.
        for (const StyleRule& rule : styleRulesOf(windowRules())) {
            // The comparison is strict. A window rule exactly at the threshold would, in a single
            // sheet, stand before a part's rule of the same rank and lose to it by order;
            // repeating it gains nothing. One above the threshold could have beaten a part's rule,
            // and it must be lifted into the part's own sheet, because there the depth of the
            // sheet would otherwise decide against it. Loosening this to include equality would
            // only make each part's sheet longer to match.
            if (specificityOf(rule.selector) > roleOnClassSpecificity)
                kept << rule;
        }
        // Writes the kept rules back as plain sheet text, so that makeRules can put them in front
        // of a part's blocks just as it does with the full window rules. The names are still
        // unexpanded at this point and get their values together with the rest.
        return sheetOf(kept);
    }();
    // Hands out a copy that shares its data with the static, so the call is cheap after the first
    // one. A caller that appends to it gets its own buffer, and the kept text stays unchanged.
    return rules;
}

// Gives one of three kinds of sheet. The window scope gets the shared rules alone; a part gets the
// shared rules that must outrank it and then its own blocks; the all scope gets every rule in one
// text. For the cost scope the blocks are, in order, kit, photo, library, TBM, attendee, core,
// site settings, risk and action report. For the sidebar only the shell block is added, and for
// the sign-in page only the core block.
QString makeRules(StyleScope scope)
{
    // Leaves early because this sheet is complete with the shared rules. Going on would put in the
    // selection meant for parts in place of the full text, and the plain control rules, such as
    // the ones for font and field borders, would be missing from the very sheet that the parts
    // count on for them.
    if (scope == StyleScope::window)
        return withTokens(windowRules());
    // The mask has a single bit, so the test in the loop is true exactly when the group's set
    // names this scope. It is also computed for the all scope, where the loop does not need it;
    // that enumerator's value therefore has to stay below the width of unsigned as well, although
    // no group lists it.
    const unsigned wanted = in({scope});
    // Collects raw text from several blocks, so that tokens are expanded once over the whole and
    // the table of values is built once per sheet. Expanding block by block would give the same
    // text but rebuild that table for every block.
    QString rules;
    // Room for 65,536 characters, which at two bytes each is 128 KiB, so that most of the appends
    // below need no new allocation. The text outgrows it without harm. The buffer lives only for
    // this call: withTokens writes the finished sheet into a string of its own, and only that one
    // is cached.
    rules.reserve(64 * 1024);
    // The choice follows from where the sheet will lie. The all sheet stands alone, so it needs
    // the complete window rules; a part's sheet lies on a widget below the window's sheet, so it
    // repeats only what would otherwise lose to its own blocks. Either way this text comes first,
    // which lets the part's blocks win when the ranks are equal.
    rules += scope == StyleScope::all ? windowRules() : windowRulesOutrankingParts();
    // One pass in table order keeps the cascade of a part's sheet the same as that of the full
    // sheet: a part leaves blocks out but does not reorder them. A difference between the two
    // sheets is then due to a missing block or to the depth of the sheet, and not to the sequence.
    for (const Group& group : groups) {
        // The first condition drops the shared groups, whose rules are already in through the line
        // above the loop. Without it their full marker would match every scope: the all sheet
        // would hold them twice, and each part would repeat all of them instead of the selected
        // few. The remaining condition takes every other group for the all scope, and for a part
        // those whose set has its bit. The notices, for example, get the kit, library and notice
        // blocks.
        if (group.scopes != everywhere && (scope == StyleScope::all || (group.scopes & wanted)))
            rules += QString::fromUtf8(group.rules);
    }
    // Expansion comes last, when shared rules and blocks are one text, so a name means the same
    // value in all of them. After this step the sheet no longer depends on the tokens table, and
    // Qt receives ordinary colour, size and font values.
    return withTokens(rules);
}

} // namespace

// Returns the finished sheet for a scope, making it on the first request. A part's sheet is not
// complete by itself: it leaves out the window's less specific rules, so it has to be set on a
// widget that also lies under the window's sheet, or plain controls there lose their basic look.
// The call may come from several threads. What is returned is a copy, so a caller can change it
// without touching the cache.
QString appStyleSheetRules(StyleScope scope)
{
    // Guards the cache array, which the function both reads and fills. The initialisation of the
    // two statics is already thread-safe by the language; the lock covers what follows, when two
    // callers could otherwise test and assign the same string at once.
    static QMutex lock;
    // One slot per scope, with the enumerator's value as index. The size comes from the all
    // enumerator, so that one has to stay the last: with a value of 20 there would be 21 slots,
    // numbered 0 to 20. A scope added before it gets its slot without any edit here. The strings
    // start out null, which marks them as not yet made.
    static std::array<QString, static_cast<std::size_t>(StyleScope::all) + 1> made;
    // Held until the function returns, including the time it takes to build a sheet. A second
    // caller waits, even for another scope, and then finds the work done instead of repeating it.
    // QMutex is not recursive, so nothing that makeRules calls may come back into this function;
    // the thread would wait for itself.
    const QMutexLocker locked(&lock);
    // A reference, so that the assignment below fills the cache slot itself and not a local copy.
    // The checked access throws std::out_of_range for a value beyond the last slot, as would
    // happen with an enumerator placed after the all scope, where plain indexing would read
    // foreign memory.
    QString& rules = made.at(static_cast<std::size_t>(scope));
    // Null and not empty is the test, because a default-constructed QString is null and so tells a
    // slot that was not filled from one that was. Once filled, a slot is not made again: there is
    // no way here to drop it, so colours, radii and the font family stay as they were at the first
    // request for that scope.
    if (rules.isNull())
        rules = makeRules(scope);
    // The return value is constructed before the lock is released, since locals are destroyed
    // after it. The copy shares its data with the slot through a thread-safe reference count, so
    // handing out even a long sheet costs almost nothing.
    return rules;
}

// Gives the whole style in one sheet, for use where no separate window sheet lies underneath.
// Shared rules and every page's blocks are in it, so each styled widget is matched against far
// more rules than with the sheet of a single scope. Conflicts in it are settled by specificity and
// order alone, as there is only one level.
QString appStyleSheet()
{
    // Comes before the sheet is made, because making it asks for the document font's family name
    // and the result is then cached for good. appStyleSheetRules makes no such call itself, so
    // code that asks for a single scope directly does not get the fonts seen to by that route. The
    // call is repeated each time this function runs, also when the sheet is already in the cache.
    AppTheme::ensureFonts();
    // The all scope is the one for which makeRules puts the full window rules and every group
    // together. Passing the window scope here instead would style the plain controls, dialogs and
    // toasts but leave the pages' own roles without rules.
    return appStyleSheetRules(StyleScope::all);
}

// Gives a window the look of the page it belongs to by copying the nearest style sheet found on
// the page or above it. The text is copied once, so a sheet set on the page later does not follow.
// A part's sheet leaves out the window's plainer rules, and these have to reach the new window by
// another way, such as its own parent. A null page does nothing, and the window is left as it is
// when no widget on the way up has a sheet; otherwise window must not be null.
void styleLikePage(QWidget* window, const QWidget* page)
{
    // Starts at the page itself and not at its parent, since a page usually is the widget that a
    // part's sheet is set on. The walk goes on through parentWidget past the edge of a dialog to
    // the widget it was opened from, so a page inside a dialog can still find the sheet of the
    // screen behind it. It ends at a widget without a parent.
    for (const QWidget* w = page; w; w = w->parentWidget()) {
        // styleSheet() returns only what was set on that very widget, not what it inherits, so an
        // empty text means that the look comes from further up and the search has to go on. A
        // sheet set on the application is not seen by this walk, and it needs no copying because
        // it applies to every window anyway.
        if (!w->styleSheet().isEmpty()) {
            // Replaces any sheet the window had of its own; nothing is merged. Setting a sheet
            // makes Qt restyle the window with all its children, so it is cheapest before the
            // window has been filled and shown, though the result is the same afterwards.
            window->setStyleSheet(w->styleSheet());
            // Stops at the nearest sheet, the one that outranks those further up for the page's
            // own widgets. Going on would let each higher sheet overwrite the one just set, and
            // the window would end up with the outermost and most general style.
            return;
        }
    }
}

} // namespace veltaro
