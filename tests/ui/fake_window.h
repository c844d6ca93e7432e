#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_window.h"
#include "ui/window_system.h"

struct tcDialogTemplate;

struct tcFakeControl {
    std::string text;
    bool enabled = true;
    std::int32_t low = 0, high = 100, pos = 0; // a progress bar's defaults
};

// The line that the fake logs for a warning box.
std::string WarningLine(std::string_view caption, std::string_view text);

// Plays one dialog window: keeps each addressed control's state and logs
// every call that the user would see, such as "Warning Extract failed: ...".
class tcFakeWindow : public IDialogWindow {
public:
    tcFakeWindow(const tcDialogTemplate& dialogTemplate, std::vector<std::string>& log);

    // The user types into a field: the dialog does not hear of it.
    void Type(int id, std::string_view text) { m_controls.at(id).text = text; }
    const tcFakeControl& Control(int id) const { return m_controls.at(id); }
    const std::map<int, tcFakeControl>& Controls() const { return m_controls; }

    std::string GetItemText(int id) const override;
    void SetItemText(int id, std::string_view text) override;
    void EnableItem(int id, bool on) override;
    void SetProgressRange(int id, std::int32_t low, std::int32_t high) override;
    void SetProgressPos(int id, std::int32_t pos) override;
    void ShowWarningBox(std::string_view text, std::string_view caption,
                        std::string_view details) override;
    std::optional<std::string> PickOpenFile(const tcOpenFileSettings& settings,
                                            std::string_view startFolder) override;
    std::optional<std::string> PickFolder(std::string_view title,
                                          std::string_view startFolder) override;
    bool HasSystemMenu() const override { return hasSystemMenu; }
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override;
    void SetIcon(tcIconHandle icon, tcIconSize size) override;
    void DragAcceptFiles(bool accept) override;
    void DefaultSysCommand(unsigned commandId, std::intptr_t param) override;
    void ShowHelp(std::uint32_t helpContext) override;
    void EndDialog(int result) override;

    bool hasSystemMenu = true;
    // What the next pickers return, first to last; an empty queue cancels.
    std::deque<std::optional<std::string>> picks;
    std::optional<tcOpenFileSettings> openFileSettings; // as the last file picker got them
    std::optional<int> result;                          // set by EndDialog
    std::string lastWarningDetails;                     // as the last warning box got them

private:
    std::optional<std::string> NextPick();

    std::map<int, tcFakeControl> m_controls;
    std::vector<std::string>& m_log;
};

// Runs each modal dialog in a fake window with the next script, which plays
// the user. A dialog without a script is ended with OK at once.
class tcFakeWindowSystem : public IWindowSystem {
public:
    using tcScript = std::function<void(CDialog&, tcFakeWindow&)>;

    int RunModal(CDialog& dialog) override;
    tcIconHandle LoadAppIcon(int id) override;
    std::string LoadAppString(int id) override;

    std::deque<tcScript> scripts;
    std::map<int, std::string> strings; // the string table
    bool hasSystemMenu = true;
    std::vector<std::string> log;
};
