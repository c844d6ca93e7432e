/*
 * Defines the layout of the main and About dialogs as constant tables. Each template refers to its
 * control array through a span, so the arrays need static storage and the span takes its length
 * from the array. The order of the entries matters, because it is also the tab order.
 */
#include "ui/dialog_templates.h"

#include "ui/resource.h"

namespace {

using namespace tcStyle;

constexpr std::uint32_t SHOWN = CHILD | VISIBLE;

// Extract comes first and is thus the first tab stop, as well as the default button. The
// right-hand controls end at 272, such as 222 + 50, which leaves a margin of 7 in the width of
// 279.
constexpr tcControlTemplate MAIN_CONTROLS[] = {
    {tcControlClass::Button, IDOK, "Extract", 7, 120, 50, 16, SHOWN | TABSTOP | BUTTON_DEFPUSH},
    {tcControlClass::Button, IDCANCEL, "Close", 222, 120, 50, 16, SHOWN | TABSTOP | BUTTON_PUSH},
    {tcControlClass::Static, IDC_STATIC, "Path to 'PACKED.DAT'", 7, 7, 71, 8,
     SHOWN | GROUP | STATIC_LEFT},
    {tcControlClass::Edit, IDC_SOURCE_PATH, "", 7, 17, 211, 14,
     SHOWN | BORDER | TABSTOP | EDIT_LEFT | EDIT_AUTOHSCROLL},
    {tcControlClass::Button, IDC_BROWSE_SOURCE, "Browse...", 222, 17, 50, 14,
     SHOWN | TABSTOP | BUTTON_PUSH},
    {tcControlClass::Static, IDC_STATIC, "Output folder", 7, 40, 44, 8,
     SHOWN | GROUP | STATIC_LEFT},
    {tcControlClass::Edit, IDC_OUTPUT_FOLDER, "", 7, 50, 211, 14,
     SHOWN | BORDER | TABSTOP | EDIT_LEFT | EDIT_AUTOHSCROLL},
    {tcControlClass::Button, IDC_BROWSE_OUTPUT, "Browse...", 222, 50, 50, 14,
     SHOWN | TABSTOP | BUTTON_PUSH},
    {tcControlClass::Static, IDC_STATIC, "File progress:", 7, 82, 48, 8,
     SHOWN | GROUP | STATIC_LEFT},
    {tcControlClass::Static, IDC_STATIC, "", 7, 73, 265, 1, SHOWN | STATIC_ETCHEDHORZ},
    {tcControlClass::Progress, IDC_PROGRESS, "", 7, 93, 265, 14, SHOWN | BORDER | PROGRESS_SMOOTH},
    {tcControlClass::Static, IDC_FILE_PROGRESS, "", 58, 82, 167, 8, SHOWN | GROUP | STATIC_LEFT},
};

// The icon entry alone fills the last field, iconId; the others leave it at 0. OK is 50 wide and
// starts at 92, which centres it in the width of 235.
constexpr tcControlTemplate ABOUT_CONTROLS[] = {
    {tcControlClass::Static, IDC_STATIC, "", 11, 17, 20, 20, SHOWN | STATIC_ICON, IDR_MAINFRAME},
    {tcControlClass::Static, IDC_STATIC, "Kestrune Version 1.0", 40, 17, 188, 8,
     SHOWN | GROUP | STATIC_LEFT | STATIC_NOPREFIX},
    {tcControlClass::Static, IDC_STATIC, KESTRUNE_MAKERS_NOTICE, 40, 33, 188, 8,
     SHOWN | GROUP | STATIC_LEFT},
    {tcControlClass::Button, IDOK, "OK", 92, 67, 50, 16, SHOWN | GROUP | TABSTOP | BUTTON_DEFPUSH},
};

} // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this source. MINIMIZEBOX has the same bit as GROUP, so its meaning
// depends on whether a dialog or a control carries it.
const tcDialogTemplate MAIN_DIALOG_TEMPLATE = {
    IDD_MAIN_DIALOG,
    "Kestrune",
    279,
    143,
    POPUP | VISIBLE | CAPTION | SYSMENU | MINIMIZEBOX | DIALOG_MODALFRAME | DIALOG_SETFONT |
        DIALOG_FIXEDSYS,
    EX_APPWINDOW,
    8,
    "MS Shell Dlg",
    MAIN_CONTROLS,
};

const tcDialogTemplate ABOUT_DIALOG_TEMPLATE = {
    IDD_ABOUTBOX,
    "About Kestrune",
    235,
    90,
    POPUP | CAPTION | SYSMENU | DIALOG_MODALFRAME | DIALOG_SETFONT | DIALOG_FIXEDSYS,
    0,
    8,
    "MS Shell Dlg",
    ABOUT_CONTROLS,
};
