#pragma once

#include "platform/File.h"

#include <cstdint>

namespace quillory::dbase {

// The tables' locks, byte-range locks of the open table file (see platform::File::tryLock): two
// table objects of one program exclude each other, and closing one file never drops the locks of
// another. The locked bytes lie far beyond the data, so they only name the lock.
using platform::LockKind;

// One byte marks "the table is open" (read lock: shared, write lock: exclusive), another guards
// each single operation on the data.
constexpr std::uint64_t kOpenLockByte = 0x7FFFFFFF00000000ull;
constexpr std::uint64_t kDataLockByte = kOpenLockByte + 1;

// False when another open file holds a conflicting lock.
bool tryLockByte(const platform::File& file, std::uint64_t byte, LockKind kind);
// Waits for the lock. Throws quillory::Error when the system refuses it.
void lockByte(const platform::File& file, std::uint64_t byte, LockKind kind);

// Holds the data lock for one operation.
class DataLock {
public:
    DataLock(const platform::File& file, LockKind kind) : file_(file) {
        lockByte(file, kDataLockByte, kind);
    }
    ~DataLock() { file_.unlock(kDataLockByte); }
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

private:
    const platform::File& file_;
};

} // namespace quillory::dbase
