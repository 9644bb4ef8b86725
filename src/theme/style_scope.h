#pragma once

namespace veltaro {

// Where a part of the application style sheet (theme/app_style_sheet.h) is set. Qt matches every
// rule of a sheet against every widget under it, so the application holds only the window's rules
// (the controls, text styles, dialogs and toasts) and each page, and the sidebar, the rules of
// its own part of the program besides. A widget's own sheet beats its ancestors' and the
// application's whatever the specificity, so a page's sheet repeats those of the window's rules
// that are more specific than its own (each at least a role on a class), in the whole sheet's
// order: which rule wins stays as under the whole sheet.
enum class StyleScope {
    window, // the application: whatever has no page above it
    sidebar,
    signInPage,
    homePage,
    core,    // the forms grid, photo sheets, placeholders and pending pages
    notices, // the notice board
    archive, // site files, the calendar and the document archive
    sites,
    tbm,
    risk,
    qr,
    cost,
    admin,
    edu,
    workplan,
    heat,
    daily,
    all, // the whole sheet
};

} // namespace veltaro
