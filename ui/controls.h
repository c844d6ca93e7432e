#pragma once

#include <cstdint>

class IDialogWindow;

// A control of a dialog, usable once data exchange has attached it to its
// window; like the framework's control wrappers it holds no state of its own.
class CWndControl {
public:
    void Attach(IDialogWindow& window, int id);
    void EnableWindow(bool on);

protected:
    IDialogWindow& Window() const;
    int Id() const { return m_id; }

private:
    IDialogWindow* m_window = nullptr;
    int m_id = 0;
};

class CButton : public CWndControl {};

class CProgressCtrl : public CWndControl {
public:
    void SetRange32(std::int32_t low, std::int32_t high);
    void SetPos(std::int32_t pos);
};
