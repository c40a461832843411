/*
 * Turns a platform::FileError from a byte-range lock call into a quillory::Error, with the same
 * message prefix for the waiting and the non-waiting lock.
 */
#include "platform/dbase/FileLock.h"

namespace quillory::dbase {

bool tryLockByte(const platform::File& file, std::uint64_t byte, LockKind kind) {
    try {
        return file.tryLock(byte, kind);
    } catch (const platform::FileError& e) {
        throw Error("Cannot lock the table: " + e.reason());
    }
}

void lockByte(const platform::File& file, std::uint64_t byte, LockKind kind) {
    try {
        file.lock(byte, kind);
    } catch (const platform::FileError& e) {
        throw Error("Cannot lock the table: " + e.reason());
    }
}

} // namespace quillory::dbase
