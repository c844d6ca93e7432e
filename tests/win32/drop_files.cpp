// dialog_under_wine.sh's hand for a drop from a file manager, which Xvfb
// has none of:
//
//   drop_files TITLE PATH...
//
// posts WM_DROPFILES with PATH... to the top-level window TITLE, as the
// shell does once the user lets go of a drag. Exit status 1 when there is
// no such window or the message cannot be posted, 2 for a wrong command line.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>

#include "text_and_paths/wide_text.h"

namespace {

// The shell's drop block: the DROPFILES header, then each path in UTF-16
// with its terminating NUL, then one more NUL.
std::string DropBlock(int count, char** paths) {
    std::wstring list;
    for (int i = 0; i < count; ++i) {
        list += WideFromUtf8(paths[i]);
        list += L'\0';
    }
    list += L'\0';
    DROPFILES header = {};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    block.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t));
    return block;
}

// A drop handle is memory of the receiving process, where the shell puts it
// too: one of ours would mean nothing there. A fixed block is its own
// handle, which DragQueryFileW reads.
void* CopyIntoProcessOf(HWND window, const std::string& block) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) {
        return nullptr;
    }
    void* remote =
        VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote && !WriteProcessMemory(process, remote, block.data(), block.size(), nullptr)) {
        remote = nullptr;
    }
    CloseHandle(process);
    return remote;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: drop_files TITLE PATH...\n", stderr);
        return 2;
    }
    const HWND window = FindWindowW(nullptr, WideFromUtf8(argv[1]).c_str());
    if (!window) {
        std::fprintf(stderr, "drop_files: no window '%s'\n", argv[1]);
        return 1;
    }
    void* const drop = CopyIntoProcessOf(window, DropBlock(argc - 2, argv + 2));
    if (!drop || !PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        std::fprintf(stderr, "drop_files: cannot drop onto '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
