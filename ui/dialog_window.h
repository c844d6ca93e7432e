#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The small layer that stands in for a dialog framework: what the dialogs of
// ui/ need of one open dialog window. ui/qt/ and ui/win32/ put it on real
// widgets; tests put it on a fake. Every operation has taken effect on the
// screen when it returns (a label or a bar is repainted at once), because an
// extraction runs without handing control back to the event loop.
//
// Controls are addressed by the ids of the dialog's template (ui/resource.h).

// An icon of the program's resources, as the toolkit identifies it.
enum class tcIconHandle : std::uintptr_t { None = 0 };

enum class tcIconSize { Big, Small };

// A file-open picker: single selection, open mode.
struct tcOpenFileSettings {
    std::string_view initialName;       // shown in the name box every time
    std::string_view filterDescription; // the one filter's text
    std::string_view filterPattern;     // the one filter's file name, matched in any case
    std::string_view defaultExtension;  // with its dot; added to a name typed without one
    bool mustExist = false;             // false: a typed name that does not exist is accepted
};

// System commands the toolkit routes through the dialog's OnSysCommand and
// hands back to its default handling.
inline constexpr unsigned SYSCOMMAND_MINIMIZE = 0xF020;
inline constexpr unsigned SYSCOMMAND_CLOSE = 0xF060;

class IDialogWindow {
public:
    virtual ~IDialogWindow() = default;

    virtual std::string GetItemText(int id) const = 0;
    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual void EnableItem(int id, bool on) = 0;
    virtual void SetProgressRange(int id, std::int32_t low, std::int32_t high) = 0;
    virtual void SetProgressPos(int id, std::int32_t pos) = 0;

    // A modal box owned by the window, with the warning icon and one OK
    // button; returns once the user has dismissed it. `details`, when not
    // empty, is the cause: shown below the text, after a blank line, where
    // players read it without asking.
    virtual void ShowWarningBox(std::string_view text, std::string_view caption,
                                std::string_view details) = 0;

    // Modal over the window, each opening in `startFolder` (the toolkit's
    // default when it is empty). Each returns the chosen full path, or
    // nothing when the user cancelled or the picker failed.
    virtual std::optional<std::string> PickOpenFile(const tcOpenFileSettings& settings,
                                                    std::string_view startFolder) = 0;
    // Offers file-system folders only.
    virtual std::optional<std::string> PickFolder(std::string_view title,
                                                  std::string_view startFolder) = 0;

    // The window's system menu, or what stands in for it where window
    // managers give applications none. A chosen item arrives as a system
    // command with the item's id.
    virtual bool HasSystemMenu() const = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    virtual void AppendSystemMenuItem(unsigned commandId, std::string_view text) = 0;

    virtual void SetIcon(tcIconHandle icon, tcIconSize size) = 0;

    // Whether files and folders dropped onto the window, any of its
    // controls included, reach the dialog's OnDropFiles.
    virtual void DragAcceptFiles(bool accept) = 0;

    // What the window does with a system command the dialog does not handle
    // itself: close, minimise and the rest.
    virtual void DefaultSysCommand(unsigned commandId, std::intptr_t param) = 0;

    // The help viewer, asked for the topic `helpContext`.
    virtual void ShowHelp(std::uint32_t helpContext) = 0;

    // Ends the modal run of the dialog in this window with `result`.
    virtual void EndDialog(int result) = 0;
};
