#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text_and_paths/file_identity.h"
#include "text_and_paths/file_ptr.h"

// An output file that cannot be created, written or put in place; what()
// names the file and gives the system's reason.
class tcOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a name in the output folder holds, taken as itself: a link is a
// link, never what it leads to.
struct tcHeldName {
    enum class tcKind { Nothing, File, Folder, Other };
    tcKind kind = tcKind::Nothing;
    std::optional<tcFileIdentity> identity;

    bool IsThere() const { return kind != tcKind::Nothing; }
};

class tcPendingFile;

// The folder and the name with exactly one separator between them, the
// platform's own, also when the folder is empty. On Windows the folder's
// '/' become '\' too, so that the path has one separator throughout.
std::string OutputPath(std::string_view folder, std::string_view fileName);

// The folder a command writes into, opened once. Every file is made, named
// and removed in the folder that was opened, whatever becomes of its path
// meanwhile (on Windows the folder cannot be renamed or removed while it is
// open). Names are plain file names in it.
class tcOutputFolder {
public:
    // Throws tcOutputError, whose what() is the system's reason alone, when
    // `path` cannot be opened as a folder.
    explicit tcOutputFolder(std::string path);
    ~tcOutputFolder();
    tcOutputFolder(const tcOutputFolder&) = delete;
    tcOutputFolder& operator=(const tcOutputFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Whether `path`, followed through links, leads to the folder that was
    // opened, as the system tells files apart; false where it cannot say.
    bool IsAt(const std::string& path) const;
    // The folder and `name` with exactly one separator, for people.
    std::string PathOf(std::string_view name) const;

    tcHeldName Held(std::string_view name) const;
    // What the file system reports free; nothing where it reports nothing
    // useful (the page's), and then the writes find out.
    std::optional<std::uint64_t> FreeSpace() const;

    // A new file, of this run's alone, for the bytes that `name` will get.
    // It has no name where the system allows (Linux's O_TMPFILE) and else a
    // fresh one of its own, created exclusively, ".NAME.XXXXXX.part", which
    // an interrupt removes (RemoveFilesInProgress) and which on Windows goes
    // by itself when the file is closed, the process killed included.
    tcPendingFile CreatePending(std::string_view name) const;
    // Gives `file`, flushed, the name `name`, replacing the file or link
    // there without following it. Throws tcOutputError, and leaves the file
    // pending, if the system refuses.
    void GiveName(tcPendingFile& file, std::string_view name) const;
    // Removes what `name` holds if it is still `held` (a file or a link, by
    // identity). Returns the system's reason when it could not, else "".
    std::string Remove(std::string_view name, const tcHeldName& held) const;

private:
    std::string m_path;
#if defined(_WIN32)
    void* m_handle; // the folder, held open so that it keeps its path
#else
    int m_fd;
    bool m_bNameless; // the system makes files without names here
#endif
};

// A file that a tcOutputFolder made and has not named yet. Every write is
// checked, so that a full disk is an error rather than a short file. Without
// a name, it goes when the object does.
class tcPendingFile {
public:
    ~tcPendingFile();
    tcPendingFile(tcPendingFile&& other) noexcept;
    tcPendingFile& operator=(tcPendingFile&&) = delete;
    tcPendingFile(const tcPendingFile&) = delete;
    tcPendingFile& operator=(const tcPendingFile&) = delete;

    // `shownPath` is what a failure names: the file the bytes are for.
    void Write(const std::uint8_t* bytes, std::size_t size, const std::string& shownPath);
    void Flush(const std::string& shownPath);
    // Closes a named file; throws, with the system's reason, if that fails.
    void Close(const std::string& shownPath);
    // Asks the file system for room for `size` bytes before they are
    // written, which then find their blocks set aside instead of each
    // reserving its own; the file's size stays that of the bytes written.
    // Where the system cannot, nothing comes of it, and the writes find out
    // as they would have.
    void ReserveRoom(std::uint64_t size) noexcept;
    // Gives back the room reserved past the bytes written (flushed first):
    // a file kept short of its size would hold it for nothing.
    void ReturnRoom() noexcept;

    std::uint64_t BytesWritten() const { return m_nWritten; }

private:
    friend class tcOutputFolder;
    tcPendingFile() = default;
    void Discard() noexcept;

    // Where the file is known by a name of its own in the folder.
    struct tcOwnPlace {
        std::string name; // empty while it has none
        int slot = -1;    // the slot that tells an interrupt of it, or -1
#if defined(_WIN32)
        std::wstring path;
        bool goesByItself = false; // marked to go when closed
#else
        int folderFd = -1;
#endif
    };

    tcFilePtr m_file;
    tcOwnPlace m_own;
    std::uint64_t m_nWritten = 0;
};

// Removes every pending file that has a name of its own, as an interrupt
// should: the run is over, and the archive still holds those bytes. Safe to
// call from a signal handler and from any thread.
void RemoveFilesInProgress() noexcept;

// Where tests stand in for the file system; the programs never set them.
struct tcOutputSeams {
    // Reported as the free space of every output folder.
    std::optional<std::uint64_t> freeSpace;
    // As on file systems without nameless files (vfat, exFAT, FUSE).
    bool noNamelessFiles = false;
};
tcOutputSeams& OutputSeams();
