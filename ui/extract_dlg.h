#pragma once

#include <string>

#include "archive/extract_host.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/dialog_window.h"

inline constexpr tcOpenFileSettings SOURCE_PICKER_SETTINGS = {
    "PACKED.DAT", "Daggerfall pack file (packed.dat)", "packed.dat", ".DAT", false};
inline constexpr std::string_view OUTPUT_PICKER_TITLE = "Select Output Folder";
// The caption over the archive locator's message for a folder without the
// archive.
inline constexpr std::string_view ARCHIVE_NOT_FOUND_CAPTION = "PACKED.DAT not found";

// The main dialog: the archive and folder fields with their Browse buttons,
// the progress bar and the file label, Extract and Close. It is the host
// through which the Extract command reads the paths and shows its progress.
//
// The members hold the fields as the dialog last read them (at each Extract)
// or as a pick set them since; every transfer into the dialog rewrites all
// three bound texts, so a pick also puts the other field's stored value back.
// The fields and the label show their members escaped (DDX_Text), and a
// member keeps its bytes while its field shows them so: a path that is not
// UTF-8, or that holds an invisible format character, reaches the Extract
// command as it came, and is seen for what it is.
//
// The archive field also takes the path that the program was started with
// and paths dropped onto the dialog; a folder among them stands for the
// PACKED.DAT inside it.
//
// An archive taken so, or typed and left, fills the folder field with the
// archive's folder while the field is free: empty, or still showing what the
// dialog last filled it with, so that a later archive moves it along. A
// folder the user typed or picked stays.
class CExtractDlg : public CDialog, public IExtractHost {
public:
    // `fileName` and `outputFolder`: the archive or folder and the output
    // folder named when the program was started, empty for none. The folder
    // field shows the output folder from the start, and the archive's
    // folder does not replace it.
    explicit CExtractDlg(IWindowSystem& windows, std::string fileName = {},
                         std::string outputFolder = {});

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnSysCommand(unsigned commandId, std::intptr_t param) override;

    void OnExtract();
    void OnBrowseSource();
    void OnBrowseOutput();
    void OnDropFiles(const std::vector<std::string>& paths) override;
    void OnKillFocus(int id) override;

    tcExtractPaths FetchPaths() override;
    void ShowFileName(std::string_view name) override;
    void SetProgressRange(std::int32_t total) override;
    void SetProgressPos(std::int64_t pos) override;
    void EnableClose(bool on) override;
    void ShowWarning(std::string_view text, std::string_view caption,
                     std::string_view details) override;

    tcIconHandle m_hIcon;
    std::string m_strSourcePath;
    std::string m_strOutputFolder;
    CProgressCtrl m_ctlProgress;
    std::string m_strFileProgress;
    CButton m_btnClose;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void TakeArchive(std::string_view path);
    bool FolderFieldIsFree() const;
    void FillFolderFrom(const std::string& archive);

    std::string m_strFileName;
    std::string m_strFilledFolder; // as the folder field showed it when the dialog filled it
};
