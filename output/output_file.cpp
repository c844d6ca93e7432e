/*
 * Carries one entry's bytes from a pending file to a name the user sees. Construction checks both
 * names and the free space, then creates the pending file; Write appends to it, and Commit or Keep
 * ends it through NameAs. That closes the stream, so neither another Write nor a second Commit or
 * Keep may follow. The folder and names are held by reference and must outlive the object.
 */
#include "output/output_file.h"

#include <cerrno>
#include <cstring>

#include "text_and_paths/shown_text.h"

namespace {

// A folder under a name would only be found out by the rename, after every
// byte was written.
void RefuseAFolder(const tcHeldName& held, const std::string& path) {
    if (held.kind == tcHeldName::tcKind::Folder) {
        throw tcOutputError("cannot create " + Quoted(path) + ": " + std::strerror(EISDIR));
    }
}

void RefuseAFolder(const tcOutputFolder& folder, const std::string& name) {
    RefuseAFolder(folder.Held(name), folder.PathOf(name));
}

// An unknown figure lets the file through, and an exact fit passes: with 100 bytes free, 100 are
// accepted and 101 refused.
void RefuseWithoutRoom(const tcOutputFolder& folder, const std::string& path, std::uint64_t size) {
    const std::optional<std::uint64_t> available = folder.FreeSpace();
    if (available && *available < size) {
        throw tcOutputError("no room for " + Quoted(path) + ": it needs " + std::to_string(size) +
                            " bytes and the file system has " + std::to_string(*available) +
                            " bytes free");
    }
}

tcPendingFile CreateChecked(const tcOutputFolder& folder, const tcOutputNames& names,
                            std::uint64_t size) {
    RefuseAFolder(folder, names.name);
    RefuseAFolder(folder, names.partName);
    RefuseWithoutRoom(folder, folder.PathOf(names.name), size);
    tcPendingFile pending = folder.CreatePending(names.name);
    pending.ReserveRoom(size);
    return pending;
}

} // namespace

tcOutputFile::tcOutputFile(const tcOutputFolder& folder, const tcOutputNames& names,
                           std::uint64_t size, std::optional<tcFileIdentity> archive)
    : m_folder(folder), m_names(names), m_archive(archive), m_path(folder.PathOf(names.name)),
      m_partPath(folder.PathOf(names.partName)), m_pending(CreateChecked(folder, names, size)) {}

void tcOutputFile::Write(const std::uint8_t* bytes, std::size_t size) {
    m_pending.Write(bytes, size, m_path);
}

void tcOutputFile::Commit() {
    NameAs(m_names.name, m_path);
    RemoveStalePart();
}

// The rename replaces an earlier NAME.part, so none is left to remove.
void tcOutputFile::Keep() {
    NameAs(m_names.partName, m_partPath);
}

// What is under the name is checked once more just before it is replaced:
// the command judged it at its start, but the folder is not the command's
// alone.
void tcOutputFile::NameAs(const std::string& name, const std::string& path) {
    // Flushed first because ReturnRoom cuts the file to the bytes counted, some of which may still
    // sit in the stream's buffer.
    m_pending.Flush(path);
    m_pending.ReturnRoom();
    const tcHeldName held = m_folder.Held(name);
    RefuseAFolder(held, path);
    // Without the test of m_archive, two empty identities would compare equal.
    if (held.IsThere() && m_archive && held.identity == m_archive) {
        throw tcOutputError("cannot create " + Quoted(path) + ": it is the archive being read");
    }
    // Named while still open, since GiveName works through the file's descriptor.
    m_folder.GiveName(m_pending, name);
    m_pending.Close(path);
}

void tcOutputFile::RemoveStalePart() {
    if (m_names.stalePart.IsThere()) {
        m_folder.Remove(m_names.partName, m_names.stalePart);
    }
}
