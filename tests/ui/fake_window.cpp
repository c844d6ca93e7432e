/*
 * Imitates dialog windows in memory, so that dialog code can run and be checked without a display.
 * RunModal builds a window from the dialog's template, attaches it, initialises the dialog and
 * lets one queued script play the user. Control state sits in a map keyed by id, while many calls
 * also leave a line in one shared log, in call order. The window merely borrows that log, so the
 * log must outlive it. An id that the map lacks makes at() throw std::out_of_range.
 */
#include "tests/ui/fake_window.h"

#include "ui/dialog_templates.h"
#include "ui/resource.h"

std::string WarningLine(std::string_view caption, std::string_view text) {
    return "Warning " + std::string(caption) + ": " + std::string(text);
}

tcFakeWindow::tcFakeWindow(const tcDialogTemplate& dialogTemplate, std::vector<std::string>& log)
    : m_log(log) {
    for (const tcControlTemplate& control : dialogTemplate.controls) {
        // Static controls share one id, so a map entry could not tell them apart; addressing
        // IDC_STATIC later throws.
        if (control.id != IDC_STATIC) {
            m_controls[control.id].text = control.text;
        }
    }
}

std::string tcFakeWindow::GetItemText(int id) const {
    return m_controls.at(id).text;
}

void tcFakeWindow::SetItemText(int id, std::string_view text) {
    m_controls.at(id).text = text;
}

void tcFakeWindow::EnableItem(int id, bool on) {
    m_controls.at(id).enabled = on;
    m_log.push_back("Enable " + std::to_string(id) + (on ? " on" : " off"));
}

void tcFakeWindow::SetProgressRange(int id, std::int32_t low, std::int32_t high) {
    m_controls.at(id).low = low;
    m_controls.at(id).high = high;
}

void tcFakeWindow::SetProgressPos(int id, std::int32_t pos) {
    m_controls.at(id).pos = pos;
}

void tcFakeWindow::ShowWarningBox(std::string_view text, std::string_view caption,
                                  std::string_view details) {
    m_log.push_back(WarningLine(caption, text));
    lastWarningDetails = details;
}

std::optional<std::string> tcFakeWindow::PickOpenFile(const tcOpenFileSettings& settings,
                                                      std::string_view startFolder) {
    openFileSettings = settings;
    m_log.push_back("PickOpenFile in " + std::string(startFolder));
    return NextPick();
}

std::optional<std::string> tcFakeWindow::PickFolder(std::string_view title,
                                                    std::string_view startFolder) {
    m_log.push_back("PickFolder " + std::string(title) + " in " + std::string(startFolder));
    return NextPick();
}

std::optional<std::string> tcFakeWindow::NextPick() {
    if (picks.empty()) {
        return std::nullopt;
    }
    // Copied before pop_front destroys the element. A queued nullopt cancels just as an empty
    // queue does but uses up its place, so a script can cancel one picker and answer the next.
    std::optional<std::string> pick = picks.front();
    picks.pop_front();
    return pick;
}

void tcFakeWindow::AppendSystemMenuSeparator() {
    m_log.push_back("SystemMenu separator");
}

void tcFakeWindow::AppendSystemMenuItem(unsigned commandId, std::string_view text) {
    m_log.push_back("SystemMenu " + std::to_string(commandId) + " " + std::string(text));
}

void tcFakeWindow::SetIcon(tcIconHandle icon, tcIconSize size) {
    m_log.push_back(std::string(size == tcIconSize::Big ? "SetIcon big " : "SetIcon small ") +
                    std::to_string(static_cast<std::uintptr_t>(icon)));
}

void tcFakeWindow::DragAcceptFiles(bool accept) {
    m_log.push_back(accept ? "DragAcceptFiles on" : "DragAcceptFiles off");
}

void tcFakeWindow::DefaultSysCommand(unsigned commandId, std::intptr_t) {
    m_log.push_back("DefaultSysCommand " + std::to_string(commandId));
}

void tcFakeWindow::ShowHelp(std::uint32_t helpContext) {
    m_log.push_back("Help " + std::to_string(helpContext));
}

void tcFakeWindow::EndDialog(int code) {
    result = code;
    m_log.push_back("EndDialog " + std::to_string(code));
}

int tcFakeWindowSystem::RunModal(CDialog& dialog) {
    tcFakeWindow window(dialog.Template(), log);
    window.hasSystemMenu = hasSystemMenu;
    log.push_back("RunModal " + std::to_string(dialog.Template().id));
    dialog.Attach(window);
    dialog.OnInitDialog();
    if (scripts.empty()) {
        dialog.OnCommand(IDOK);
    } else {
        // Taken off the queue before it runs: a script that opens a second dialog re-enters
        // RunModal, which must find the following script at the front.
        const tcScript script = std::move(scripts.front());
        scripts.pop_front();
        script(dialog, window);
    }
    dialog.Detach();
    // EndDialog merely records its code and the script runs on, so a later call overwrites an
    // earlier one; -1 means that none came.
    return window.result.value_or(-1);
}

tcIconHandle tcFakeWindowSystem::LoadAppIcon(int id) {
    // The handle is the resource id itself, so the icon of id 5 is logged by SetIcon as "SetIcon
    // big 5" or "SetIcon small 5".
    return static_cast<tcIconHandle>(static_cast<std::uintptr_t>(id));
}

std::string tcFakeWindowSystem::LoadAppString(int id) {
    const auto found = strings.find(id);
    return found == strings.end() ? std::string() : found->second;
}
