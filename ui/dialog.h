#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/data_exchange.h"

class IDialogWindow;
class IWindowSystem;
struct tcDialogTemplate;

// A modal dialog on a template: the behaviour that a dialog framework gives
// every dialog. The toolkit's RunModal attaches the window and calls the On
// operations as the user acts:
//   a push button, Enter (the default button) and Esc (IDCANCEL): OnCommand;
//   the system menu's items and the close box (SYSCOMMAND_CLOSE): OnSysCommand;
//   F1: OnHelp;
//   files or folders dropped onto it, once it accepts them: OnDropFiles;
//   an edit control losing the keyboard focus, to another control or
//   window: OnKillFocus.
class CDialog {
public:
    CDialog(IWindowSystem& windows, const tcDialogTemplate& dialogTemplate);
    virtual ~CDialog() = default;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally; returns the result that ended it (IDOK or
    // IDCANCEL).
    int DoModal();

    const tcDialogTemplate& Template() const { return m_template; }

    void Attach(IDialogWindow& window) { m_window = &window; }
    void Detach() { m_window = nullptr; }

    // Makes the first data exchange. Returns true: the focus goes to the
    // first tab stop.
    virtual bool OnInitDialog();
    // Returns false for an id the dialog has no handler for.
    virtual bool OnCommand(int id);
    virtual void OnSysCommand(unsigned commandId, std::intptr_t param);
    void OnHelp();
    // The dropped paths, in the order the toolkit gives them; never empty.
    // The base ignores them.
    virtual void OnDropFiles(const std::vector<std::string>& paths);
    // The edit control `id`; the base ignores it.
    virtual void OnKillFocus(int id);

    // Transfers the members into the controls (false) or the controls into
    // the members (true). Always succeeds.
    bool UpdateData(bool saveAndValidate);

protected:
    virtual void DoDataExchange(CDataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();

    IDialogWindow& Window() const;
    IWindowSystem& Windows() const { return m_windows; }

private:
    IWindowSystem& m_windows;
    const tcDialogTemplate& m_template;
    IDialogWindow* m_window = nullptr;
};
