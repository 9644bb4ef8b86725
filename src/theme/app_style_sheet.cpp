#include "theme/app_style_sheet.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/theme_roles.h"

#include <QList>
#include <QPair>

#include <algorithm>

namespace veltaro {

namespace {

QString hex(const QColor& c) { return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }

// @name in the rules below stands for these values; the longest names are put in first.
QList<QPair<QString, QString>> tokens()
{
    QList<QPair<QString, QString>> list{
        {QStringLiteral("primaryDeep"), hex(AppColors::primaryDeep)},
        {QStringLiteral("primaryFaint"), hex(AppColors::primaryFaint)},
        {QStringLiteral("primarySoft"), hex(AppColors::primarySoft)},
        {QStringLiteral("primary"), hex(AppColors::primary)},
        {QStringLiteral("errorBackground"), hex(AppColors::errorBackground)},
        {QStringLiteral("error"), hex(AppColors::error)},
        {QStringLiteral("page"), hex(AppColors::pageBackground)},
        {QStringLiteral("text"), hex(AppColors::text)},
        {QStringLiteral("secondaryText"), hex(AppColors::secondaryText)},
        {QStringLiteral("hint"), hex(AppColors::hint)},
        {QStringLiteral("borderStrong"), hex(AppColors::borderStrong)},
        {QStringLiteral("border"), hex(AppColors::border)},
        {QStringLiteral("disabled"), hex(AppColors::disabledBackground)},
        {QStringLiteral("accent"), hex(AppColors::documentAccent)},
        {QStringLiteral("sidebarTop"), hex(AppColors::sidebarTop)},
        {QStringLiteral("sidebarBottom"), hex(AppColors::sidebarBottom)},
        {QStringLiteral("sidebarMuted"), hex(AppColors::sidebarMuted)},
        {QStringLiteral("sidebarText"), hex(AppColors::sidebarText)},
        {QStringLiteral("sidebarHover"), hex(AppColors::sidebarHover)},
        {QStringLiteral("sidebarActive"), hex(AppColors::sidebarActive)},
        {QStringLiteral("sidebarPressed"), hex(AppColors::sidebarPressed)},
        {QStringLiteral("sidebarUserBox"), hex(AppColors::sidebarUserBox)},
        {QStringLiteral("selectionFill"), hex(AppColors::selectionFill)},
        {QStringLiteral("selectionBorder"), hex(AppColors::selectionBorder)},
        {QStringLiteral("toastBackground"), hex(AppColors::toastBackground)},
        {QStringLiteral("toastAction"), hex(AppColors::toastAction)},
        {QStringLiteral("pdfPageArea"), hex(AppColors::pdfPageArea)},
        {QStringLiteral("pdfPageEdge"), hex(AppColors::pdfPageEdge)},
        {QStringLiteral("offArrow"), hex(AppColors::offArrow)},
        {QStringLiteral("dropTint"), hex(AppColors::dropTint)},
        {QStringLiteral("sheetSubtitle"), hex(AppColors::sheetSubtitle)},
        {QStringLiteral("inkMuted"), hex(AppColors::inkMuted)},
        {QStringLiteral("onDarkHover"), hex(AppColors::onDarkHover)},
        {QStringLiteral("onDarkMuted"), hex(AppColors::onDarkMuted)},
        {QStringLiteral("inkLine"), hex(AppColors::inkLine)},
        {QStringLiteral("inkFaint"), hex(AppColors::inkFaint)},
        {QStringLiteral("checkOffBorder"), hex(AppColors::checkOffBorder)},
        {QStringLiteral("radiusLg"), QStringLiteral("%1px").arg(AppRadius::lgAll)},
        {QStringLiteral("radiusMd"), QStringLiteral("%1px").arg(AppRadius::mdAll)},
    };
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return list;
}

// The controls every screen uses.
const char* const baseRules = R"(
QWidget { font-family: "@family"; color: @text; }
QMainWindow, QWidget#page { background: @page; }
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox {
  background: @page; border: 1.5px solid transparent; border-radius: 12px; padding: 12px; font-size: 15px;
  selection-background-color: @primary;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QComboBox:focus { border: 1.5px solid @primary; }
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
QFrame[card="true"] { background: white; border-radius: 16px; }
QDialog { background: white; }
QDialog[ownPalette="true"] { background: transparent; }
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
QLabel[role="kitRowTitle"] { font-size: 14px; font-weight: 600; border: none; }
QLabel[role="kitRowSubtitle"] { color: @secondaryText; font-size: 12px; border: none; }
QPushButton[role="kitAction"], QPushButton[role="kitDangerAction"] { color: @accent; padding: 6px 8px; border-radius: 8px; font-size: 13px; font-weight: 600; }
QPushButton[role="kitDangerAction"] { color: @error; }
QPushButton[role="tab"] { border-radius: 12px; padding: 8px 14px; font-size: 14px; background: transparent; color: @secondaryText; font-weight: 500; }
QPushButton[role="tabCurrent"] { border-radius: 12px; padding: 8px 14px; font-size: 14px; background: @primaryFaint; color: @primary; font-weight: 700; }
QPushButton[role="pageArrow"] { font-size: 13px; font-weight: 600; color: @accent; padding: 6px 10px; border-radius: 8px; background: transparent; }
QPushButton[role="pageArrowOff"] { font-size: 13px; font-weight: 600; color: @offArrow; padding: 6px 10px; border-radius: 8px; background: transparent; }
QPushButton[role="pageChipCurrent"] { background: @accent; color: white; font-weight: 700; font-size: 12.5px; border-radius: 14px; padding: 6px 14px; border: none; }
QFrame[role="lineFill"] { background: @border; }
QLabel[role="listRowTitle"] { font-size: 15px; font-weight: 600; }
QLabel[role="listRowSubtitle"], QLabel[role="listCount"] { color: @secondaryText; font-size: 13px; }
QFrame#docListRow { background: white; border-bottom: 1px solid @border; }
QLabel[role="editorHeading"] { font-size: 18px; font-weight: 700; }
QPushButton[role="editorSave"] { background: @accent; color: white; border-radius: 10px; padding: 8px 18px; font-weight: 600; }
QPushButton[role="editorSave"]:disabled { background: @disabled; }
QPushButton[role="editorAction"] { color: @accent; border: 1px solid @border; border-radius: 10px; padding: 8px 14px; font-weight: 600; }
QPushButton[role="editorAction"]:disabled { color: @hint; }
QLabel[role="editorNotice"] { color: @secondaryText; }
QPushButton[role="pageChip"] { background: white; color: @inkMuted; font-weight: 500; font-size: 12.5px; border-radius: 14px; padding: 6px 14px; border: 0.8px solid @inkLine; }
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

// The shell: the sidebar with its menu, site selector and user box.
const char* const shellRules = R"(
QWidget#sidebar QFrame#sidebarEntry { border-radius: 12px; background: transparent; }
QWidget#sidebar QFrame#sidebarEntry:hover { background: @sidebarHover; }
QWidget#sidebar QFrame#sidebarEntry[active="true"] { background: @sidebarActive; }
QWidget#sidebar QFrame#sidebarEntry QLabel { color: @sidebarText; font-size: 14px; font-weight: 400; background: transparent; }
QWidget#sidebar QFrame#sidebarEntry[active="true"] QLabel { color: white; font-weight: 700; }
QWidget#sidebar QScrollArea#sidebarMenu, QWidget#sidebar QScrollArea#sidebarMenu > QWidget > QWidget { background: transparent; }
QWidget#sidebar QFrame#userBox { background: @sidebarUserBox; border-radius: 11px; }
QWidget#sidebar QComboBox#siteScopeSelector {
  background: @sidebarActive; border: none; border-radius: 10px; padding: 9px 12px;
  color: white; font-size: 13px;
}
QWidget#sidebar QComboBox#siteScopeSelector:focus { border: none; }
QWidget#sidebar QComboBox#siteScopeSelector::drop-down { border: none; width: 24px; }
QWidget#sidebar QComboBox#siteScopeSelector::down-arrow { image: url(:/icons/expand_more_light.svg); width: 16px; height: 16px; }
QWidget#sidebar QComboBox#siteScopeSelector QAbstractItemView {
  background: @sidebarBottom; color: white; font-size: 13px; border: none; outline: none;
  selection-background-color: @sidebarActive;
}
QWidget#sidebar QToolButton#logoutButton { border: none; background: transparent; border-radius: 8px; padding: 4px; }
QWidget#sidebar QToolButton#logoutButton:hover { background: @sidebarPressed; }
QLabel[role="sidebarProduct"] { color: white; font-size: 17px; font-weight: 700; letter-spacing: 0.5px; }
QLabel[role="sidebarTagline"] { color: @sidebarMuted; font-size: 11.5px; }
QLabel[role="sidebarUserName"] { color: white; font-size: 13px; font-weight: 600; background: transparent; }
QLabel[role="sidebarUserRole"] { color: @sidebarMuted; font-size: 11px; background: transparent; }
)";

// Dialogs and sheets of the kit.
const char* const dialogRules = R"(
QLabel[role="dialogTitle"] { font-size: 17px; font-weight: 500; color: @text; font-weight: bold; }
QFrame#toast { background: @toastBackground; border-radius: 8px; }
QFrame#toast QLabel { color: white; font-size: 14px; }
QFrame#toast QPushButton { color: @toastAction; font-weight: bold; padding: 4px 8px; }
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
QLabel[role="pdfPage"] { background: white; border: 1px solid @pdfPageEdge; }
QWidget#pdfPreviewPanel { background: white; border-radius: 14px; }
QWidget#pdfPreviewTitleBar { background: @accent; border-top-left-radius: 14px; border-top-right-radius: 14px; }
)";

QString textStyleRules()
{
    static const TextStyle styles[] = {
        TextStyle::headlineLarge, TextStyle::headlineMedium, TextStyle::titleLarge, TextStyle::titleMedium,
        TextStyle::bodyLarge, TextStyle::bodyMedium, TextStyle::bodySmall, TextStyle::labelLarge,
        TextStyle::labelMedium, TextStyle::labelSmall,
    };
    QString rules;
    for (const TextStyle style : styles)
        rules += QStringLiteral("QWidget[role=\"%1\"] { %2 }\n").arg(QLatin1String(textStyleRole(style)), AppTheme::css(style));
    return rules;
}

} // namespace

QString appStyleSheet()
{
    QString sheet = QString::fromUtf8(baseRules) + textStyleRules() + QString::fromUtf8(kitRules)
                    + QString::fromUtf8(photoRules) + QString::fromUtf8(dialogRules)
                    + QString::fromUtf8(shellRules);
    sheet.replace(QStringLiteral("@family"), AppTheme::ensureFonts());
    for (const auto& [name, value] : tokens())
        sheet.replace(QLatin1Char('@') + name, value);
    return sheet;
}

} // namespace veltaro
