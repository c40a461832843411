#include "platform/files/WholeFile.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/files/FileLookup.h"

#include <atomic>
#include <optional>

namespace quillory::platform {
namespace {

// Created under a fresh name with permission bits 0666, so that the umask applies as it would
// to a file created in place.
std::optional<File> createTemporary(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: "." + std::string, and assigning "." to a string, draw a false
        // -Wrestrict from GCC 12 (bug 105329).
        std::string name = ".";
        name.append(fileNameOf(target)).append(".");
        name.append(std::to_string(currentProcessId())).append(".");
        name.append(std::to_string(counter++)).append(".tmp");
        try {
            return File(fileBeside(target, name), File::Mode::CreateNew, 0666);
        } catch (const FileError& e) {
            if (e.cause() != FileError::Cause::Exists)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

bool writeSyncAndClose(File& file, const std::string& target, std::string_view bytes) {
    try {
        if (!file.takePermissionsOf(target))
            return false;
        file.write(0, bytes);
        file.syncAll();
        file.close(); // reports late write errors of some file systems (NFS)
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool moveOver(const std::string& from, const std::string& to) {
    try {
        renameReplacing(from, to);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

} // namespace

WholeFileRead readWholeFile(const std::string& path) {
    using Status = WholeFileRead::Status;
    try {
        const File file(path, File::Mode::ReadOnly);
        const std::optional<FileIdentity> identity = file.regularFileIdentity();
        if (!identity)
            return {Status::Failed, {}, {}};
        WholeFileRead result{Status::Read, {}, *identity};
        char buffer[65536];
        for (;;) {
            const std::size_t got = file.readSome(result.bytes.size(), buffer, sizeof buffer);
            result.bytes.append(buffer, got);
            // A regular file reads short only at its end; this spares a read per call on the
            // hot path, where the settings are read before every message.
            if (got < sizeof buffer)
                return result;
        }
    } catch (const FileError& e) {
        return {e.cause() == FileError::Cause::Missing ? Status::Missing : Status::Failed, {}, {}};
    }
}

bool replaceWholeFile(const std::string& path, std::string_view bytes) {
    // A link is followed so that replacing the file does not replace the link by a plain file.
    const std::string target = resolvedPath(path);
    // Renaming over a file needs only a writable folder; a file marked read-only stays unchanged,
    // as it would with an in-place write.
    if (!mayWriteOrCreate(target))
        return false;
    std::optional<File> temporary = createTemporary(target);
    if (!temporary)
        return false;
    const std::string tempPath = temporary->path();
    if (!writeSyncAndClose(*temporary, target, bytes) || !moveOver(tempPath, target)) {
        temporary.reset();
        removeFile(tempPath);
        return false;
    }
    syncFolderOf(target); // the rename is done; a failure here only weakens durability
    return true;
}

} // namespace quillory::platform
