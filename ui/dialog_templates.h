#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The two dialog templates, control by control, in dialog units: the one
// description of the dialogs' layout. The Qt dialog places its widgets from
// it; the Windows resource script spells the same templates out and a test
// holds the built program's resources against this.

enum class tcControlClass { Button, Edit, Static, Progress };

struct tcControlTemplate {
    tcControlClass controlClass;
    int id;                // IDC_STATIC (-1) for controls the code never addresses
    std::string_view text; // for the About box's icon control: empty, see iconId
    int x, y, width, height;
    std::uint32_t style; // the complete window style, WS_CHILD and WS_VISIBLE included
    int iconId = 0;      // static icon controls: the icon resource they show
};

struct tcDialogTemplate {
    int id;
    std::string_view caption;
    int width, height;
    std::uint32_t style;
    std::uint32_t exStyle;
    int fontPointSize;
    std::string_view fontName;
    std::span<const tcControlTemplate> controls; // template order, which is the tab order
};

// Window style bits of the templates, with the platform's values.
namespace tcStyle {
inline constexpr std::uint32_t CHILD = 0x40000000, VISIBLE = 0x10000000, POPUP = 0x80000000,
                               CAPTION = 0x00C00000, SYSMENU = 0x00080000, MINIMIZEBOX = 0x00020000,
                               BORDER = 0x00800000, TABSTOP = 0x00010000, GROUP = 0x00020000;
inline constexpr std::uint32_t DIALOG_SETFONT = 0x40, DIALOG_MODALFRAME = 0x80,
                               DIALOG_FIXEDSYS = 0x08;
inline constexpr std::uint32_t BUTTON_PUSH = 0x0, BUTTON_DEFPUSH = 0x1;
inline constexpr std::uint32_t STATIC_LEFT = 0x0, STATIC_ICON = 0x3, STATIC_ETCHEDHORZ = 0x10,
                               STATIC_NOPREFIX = 0x80;
inline constexpr std::uint32_t EDIT_LEFT = 0x0, EDIT_AUTOHSCROLL = 0x80;
inline constexpr std::uint32_t PROGRESS_SMOOTH = 0x1;
inline constexpr std::uint32_t EX_APPWINDOW = 0x00040000;
} // namespace tcStyle

extern const tcDialogTemplate MAIN_DIALOG_TEMPLATE;  // IDD_MAIN_DIALOG (102)
extern const tcDialogTemplate ABOUT_DIALOG_TEMPLATE; // IDD_ABOUTBOX (100)
