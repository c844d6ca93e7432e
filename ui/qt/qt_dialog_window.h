#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <map>

#include "ui/dialog_window.h"

class CDialog;
class QProgressBar;
class QStyle;
struct tcDialogTemplate;

// A dialog template put on Qt widgets: one widget per control at the
// template's place, converted from dialog units by the average character
// size of the desktop's font as the template's platform does with its dialog
// font, so a larger desktop font gives a proportionally larger dialog; the
// tab order is the template order. The user's commands go to the CDialog that
// runs in it: buttons and Esc through OnCommand, the close box and the
// context menu (the system menu's stand-in) through OnSysCommand, F1 through
// OnHelp, dropped local files and folders through OnDropFiles, a line edit's
// loss of the focus through OnKillFocus.
class tcQtDialogWindow : public QDialog, public IDialogWindow {
public:
    tcQtDialogWindow(CDialog& dialog, QWidget* owner);

    // Attaches the dialog, initialises it, and runs the window modally until
    // the dialog ends it; returns the dialog's result.
    int RunModal();

    // The template's control with this index, by object name.
    static QString ControlName(std::size_t index);
    // Dialog units to pixels for this window's font.
    QRect DialogUnitsToPixels(int x, int y, int width, int height) const;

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
    bool HasSystemMenu() const override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override;
    void SetIcon(tcIconHandle icon, tcIconSize size) override;
    void DragAcceptFiles(bool accept) override;
    void DefaultSysCommand(unsigned commandId, std::intptr_t param) override;
    void ShowHelp(std::uint32_t helpContext) override;
    void EndDialog(int result) override;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    QWidget& Item(int id) const;
    QProgressBar& Progress(int id) const;

    CDialog& m_dialog;
    const tcDialogTemplate& m_template;
    QSize m_baseUnits;     // the font's average character width and its height
    QStyle* m_buttonStyle; // owned by the window
    std::map<int, QWidget*> m_items;
    QWidget* m_firstTabStop = nullptr;
    bool m_bRunning = false; // the dialog is attached
    // The system menu's own commands, then what the dialog appended; a
    // command id of 0 is a separator.
    QList<QPair<unsigned, QString>> m_systemMenu;
};
