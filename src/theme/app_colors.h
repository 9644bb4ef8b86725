#pragma once

#include <QColor>

namespace veltaro {

// The program's colours by role, shared by the application style sheet (where they are
// written as @name) and by custom painting. Screens name a role, never a value.
namespace AppColors {
inline const QColor primary{0x30, 0x68, 0xF0};
inline const QColor primaryDeep{0x28, 0x57, 0xCC};  // text on primaryFaint
inline const QColor primaryFaint{0xE8, 0xEF, 0xFE}; // current tab, assigned pill
inline const QColor primarySoft{0x9D, 0xB5, 0xF6};  // primary button while disabled
inline const QColor error{0xE0, 0x31, 0x31};
inline const QColor pageBackground{0xF7, 0xF8, 0xFA};
inline const QColor text{0x17, 0x1A, 0x20};
inline const QColor secondaryText{0x7B, 0x84, 0x94};
inline const QColor hint{0x9A, 0xA1, 0xAE};
inline const QColor border{0xE4, 0xE7, 0xEC};
inline const QColor borderStrong{0xC9, 0xCE, 0xD6}; // dashed upload tiles
inline const QColor disabledBackground{0xE5, 0xE7, 0xEB};
inline const QColor documentAccent{0x0F, 0x6E, 0x56};
inline const QColor sidebarTop{0x28, 0x57, 0xCC};
inline const QColor sidebarBottom{0x1D, 0x3F, 0x94};
inline const QColor sidebarMuted{0x9D, 0xB9, 0xF0}; // secondary text on the sidebar
inline const QColor sidebarText{0xCF, 0xDD, 0xF9};  // menu entries that are not current
inline const QColor sidebarPlaceholder{255, 255, 255, 170};
inline const QColor sidebarHover{255, 255, 255, 15};   // white at 6 %
inline const QColor sidebarActive{255, 255, 255, 30};  // white at 12 %
inline const QColor sidebarPressed{255, 255, 255, 20}; // white at 8 %
inline const QColor sidebarUserBox{0, 0, 0, 45};       // black at 18 %
inline const QColor badgeGold{0xC9, 0xA2, 0x27};
inline const QColor badgeGoldLight{0xE9, 0xD9, 0xA8};
inline const QColor badgeShadow{0, 0, 0, 60};
inline const QColor errorBackground{0xFD, 0xEB, 0xEC};
inline const QColor matchBackground{0xE4, 0xF4, 0xEE}; // behind "정상" and a matching total
inline const QColor shadow{0, 0, 0, 0x11};
// Risk grades "상", "중", "하" (chips, grids, the grade column of assessments).
inline const QColor gradeHigh{0xE0, 0x31, 0x31};
inline const QColor gradeMedium{0xC7, 0x77, 0x00};
inline const QColor gradeLow{0x0C, 0x8A, 0x66};
// Kept-as-is files and other neutral records.
inline const QColor blueGrey{0x60, 0x7D, 0x8B};
// Bold labels and values on white that carry the primary hue one step darker.
inline const QColor primaryStrong{0x28, 0x57, 0xCC};
// The background of a chosen row or chip.
inline const QColor primaryTint{0xF4, 0xF7, 0xFE};
// The outline of a red outlined button.
inline const QColor errorBorder{0xE3, 0xB7, 0xB0};
inline const QColor selectionFill{0xFB, 0xF6, 0xE9}; // the list's selection bar
inline const QColor selectionBorder{0xE9, 0xD9, 0xA8};
inline const QColor toastBackground{0x32, 0x32, 0x32};
inline const QColor toastAction{0x8F, 0xB3, 0xFF};
inline const QColor pdfPageArea{0xED, 0xED, 0xED}; // behind previewed pages
inline const QColor pdfPageEdge{0xD0, 0xD0, 0xD0};
// Notices and the site file library.
inline const QColor noticeSelected{0xE8, 0xF3, 0xEF};           // the chosen notice, "새 파일" chips
inline const QColor noticeTicked{0xEF, 0xF6, 0xF3};             // a ticked attachment
inline const QColor noticeTickedOutline{0x30, 0x68, 0xF0, 103}; // primary at 40 %
inline const QColor noticeImportant{0xC7, 0x77, 0x00};
// The importance badges: their text colour at 12 %.
inline const QColor noticeUrgentFill{0xE0, 0x31, 0x31, 31};
inline const QColor noticeImportantFill{0xC7, 0x77, 0x00, 31};
inline const QColor noticeNormalFill{0x7B, 0x84, 0x94, 31};
inline const QColor libraryChosen{0xE1, 0xF5, 0xEE}; // the chosen category, the fixed site
inline const QColor libraryChosenText{0x04, 0x34, 0x2C};
inline const QColor libraryMuted{0x88, 0x87, 0x80};
inline const QColor libraryProgressText{0x5F, 0x5E, 0x5A};
inline const QColor libraryTrack{0xE3, 0xE1, 0xDA};      // behind upload and download progress
inline const QColor cardHoverShadow{0, 0, 0, 0x22};      // under a form card the pointer is on
inline const QColor signSlotEmptyText{0xB4, 0xB2, 0xA9}; // "＋ 직인/서명" in an empty signature slot
inline const QColor previewScrim{0, 0, 0, 0x8A};
inline const QColor halfBlack{
    0, 0, 0, 0x80}; // the automatic-mode pill's text while off            // over the page behind the PDF preview
inline const QColor dropTint{0x30, 0x68, 0xF0, 0x1F}; // over a page while files are dragged in
inline const QColor sheetSubtitle{0xF5, 0xE3, 0xA3};  // on the side sheet's blue head
inline const QColor sheetShadow{0, 0, 0, 0x40};
inline const QColor sheetBarrier{0, 0, 0, 0x42};      // over the page behind a side sheet
inline const QColor inkMuted{0, 0, 0, 138};           // black at 54 %: quiet text
inline const QColor inkLine{0, 0, 0, 51};             // black at 20 %: thin outlines
inline const QColor inkFaint{0, 0, 0, 15};            // black at 6 %: tags
inline const QColor checkOffBorder{0xD0, 0xD4, 0xDA}; // a box that cannot be ticked
inline const QColor onDarkHover{255, 255, 255, 40};   // icon buttons on dark and green bars
inline const QColor onDarkMuted{255, 255, 255, 179};  // white at 70 %
inline const QColor onDarkFaint{255, 255, 255, 31};   // white at 12 %: a text button on a bar, hovered
// The document calendar: the picked day and one hue per document type, as CalendarDoc::color() gives them.
inline const QColor calendarPickedDay{0xE1, 0xF5, 0xEE};
inline const QColor calendarTbm{0x18, 0x5F, 0xA5};
inline const QColor calendarRaMeeting{0x7A, 0x4F, 0xB5};
inline const QColor calendarSafetyWork{0x3B, 0x6D, 0x11};
inline const QColor calendarHeatIndex{0xD8, 0x5A, 0x30};
inline const QColor calendarOther{0x30, 0x68, 0xF0};
inline const QColor offArrow{0, 0, 0, 66};       // a page arrow with nowhere to go
inline const QColor inkHalf{0, 0, 0, 128};       // black at 50 %: a page not yet built
inline const QColor inkFainter{0, 0, 0, 77};     // black at 30 %: its icon
inline const QColor cardShadow{0, 0, 0, 0x14};   // under the home cards
inline const QColor paleGreen{0xE8, 0xF5, 0xE9}; // where a dragged file will land

// Sites, workers and risk assessment.
inline const QColor inputBorder{0xC6, 0xC9, 0xCD};     // compact settings inputs
inline const QColor cardOutline{0xE9, 0xEC, 0xF1};     // the site manager's home cards
inline const QColor rowDivider{0xEE, 0xF0, 0xF3};      // between list rows
inline const QColor todayGreen{0x22, 0xA0, 0x6B};      // the "오늘" badge
inline const QColor inkEdge{0, 0, 0, 20};              // black at 8 %: site cards and panels
inline const QColor inkOutline{0, 0, 0, 31};           // black at 12 %
inline const QColor inkDim{0, 0, 0, 102};              // black at 40 %: a value not yet known
inline const QColor inkCaption{0, 0, 0, 153};          // black at 60 %: field captions
inline const QColor inkVeil{0, 0, 0, 13};              // over a tab while it works
inline const QColor primaryWash{0x30, 0x68, 0xF0, 15}; // primary at 6 %: a chosen row, the period box
inline const QColor primaryTag{0x30, 0x68, 0xF0, 31};  // primary at 12 %: behind a tag's text
inline const QColor accentWash{0x0F, 0x6E, 0x56, 31};  // document accent at 12 %: a focused row action
inline const QColor sealRed{0xC2, 0x40, 0x2F};         // a stored seal or signature
inline const QColor sealCream{0xFF, 0xFB, 0xF0};       // behind a seal or signature
inline const QColor tileOutline{0x8F, 0xA9, 0xC4, 89};
inline const QColor fieldTitleFill{0xEE, 0xF4, 0xFF};   // an editable item title
inline const QColor gradeHighTag{0xE0, 0x31, 0x31, 31}; // a grade's colour at 12 %
inline const QColor gradeMediumTag{0xC7, 0x77, 0x00, 31};
inline const QColor gradeLowTag{0x0C, 0x8A, 0x66, 31};
inline const QColor gradeNoneTag{0x7B, 0x84, 0x94, 31};
inline const QColor checkGoodTint{0x0C, 0x8A, 0x66, 38}; // a picked "양호" chip: gradeLow at 15 %
inline const QColor checkBadTint{0xE0, 0x31, 0x31, 38};  // a picked "불량" chip: error at 15 %
inline const QColor blueGreyTag{0x60, 0x7D, 0x8B, 31};
inline const QColor presentTag{0xC7, 0x77, 0x00, 38}; // "등록됨" in the worker picker
// The risk chips of the action reports: the level's colour, and the same at 15 % behind it.
inline const QColor reportHigh{0xA3, 0x2D, 0x2D};
inline const QColor reportMedium{0xBA, 0x75, 0x17};
inline const QColor reportLow{0x5F, 0x5E, 0x5A};
inline const QColor reportNone{0x88, 0x87, 0x80};
inline const QColor reportHighTag{0xA3, 0x2D, 0x2D, 38};
inline const QColor reportMediumTag{0xBA, 0x75, 0x17, 38};
inline const QColor reportLowTag{0x5F, 0x5E, 0x5A, 38};
inline const QColor reportNoneTag{0x88, 0x87, 0x80, 38};

// Heat-index levels, on screen as in print ("관심" stays white).
inline const QColor heatCaution{0xFF, 0xEB, 0x3B}; // "주의", black text
inline const QColor heatWarning{0xFF, 0x98, 0x00}; // "경고", white text
inline const QColor heatDanger{0xF4, 0x43, 0x36};  // "위험", white text
} // namespace AppColors

// Corner radii shared by screens.
struct AppRadius {
    static constexpr int lgAll = 14;
    static constexpr int mdAll = 10;
};

} // namespace veltaro
