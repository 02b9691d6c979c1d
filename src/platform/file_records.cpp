// Record work on an open file, by the guarded file operations (files.h): reads, writes,
// seeks and queries at the handle's own position, copies, flushes and the close.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fcntl.h>

#include "platform/file_guard.h"
#include "platform/file_operation.h"
#include "platform/syscalls.h"

using namespace file_guard;

namespace {

// Positions this far out are left to the host to refuse, as a seek there could be.
constexpr uint64_t kHostCheckedPosition = uint64_t(1) << 40;

// Reads up to n bytes at the position, as far as the file goes: the bytes read or
// -errno. A regular file is read through the read-ahead block; a read that the block
// cannot hold, or one whose block read fails, is made as asked, so that the host's
// answer to it is the answer.
int64_t ReadHere(DosFile& f, uint8_t* to, uint64_t n) {
    if (!f.regular) return SysRead(f.fd, to, n);
    uint64_t done = 0;
    while (done < n) {
        uint64_t at = f.position + done;
        if (at >= f.aheadStart && at < f.aheadStart + f.aheadLength) {
            uint64_t take = std::min(n - done, f.aheadStart + f.aheadLength - at);
            std::memcpy(to + done, f.ahead.data() + (at - f.aheadStart), take);
            done += take;
            continue;
        }
        bool asAsked = n - done >= kReadAheadBytes;
        if (!asAsked) {
            f.ahead.resize(kReadAheadBytes);
            int64_t got = SysReadAt(f.fd, f.ahead.data(), kReadAheadBytes, at);
            f.aheadStart = at;
            f.aheadLength = got < 0 ? 0 : uint32_t(got);
            if (got == 0) break;  // the end of the file
            asAsked = got < 0;
        }
        if (asAsked) {
            int64_t got = SysReadAt(f.fd, to + done, n - done, at);
            if (got < 0) return got;
            done += uint64_t(got);
            break;  // all of it, or the end of the file
        }
    }
    f.position += done;
    // Bytes read beyond the size known: the host's file is longer than this handle knew.
    if (done > 0 && f.position > f.size) f.size = f.position;
    return int64_t(done);
}

// Writes n bytes at the position, straight to the host: the bytes stored or -errno.
int64_t WriteHere(DosFile& f, const uint8_t* from, uint64_t n) {
    if (!f.regular) return SysWrite(f.fd, from, n);
    int64_t stored = SysWriteAt(f.fd, from, n, f.position);
    if (stored <= 0) return stored;
    // The read-ahead block keeps the bytes written over it.
    uint64_t begin = std::max(f.position, f.aheadStart);
    uint64_t end = std::min(f.position + uint64_t(stored), f.aheadStart + f.aheadLength);
    if (begin < end) std::memcpy(f.ahead.data() + (begin - f.aheadStart), from + (begin - f.position), end - begin);
    f.position += uint64_t(stored);
    if (f.position > f.size) f.size = f.position;
    return stored;
}

}  // namespace

void ReadRecord(DosFile& f, void* record, Site site) {
    BeginOn("read", f, site);
    RequireOpen(f, site);
    int64_t got = ReadHere(f, static_cast<uint8_t*>(record), RecordBytes(f));
    Transferred(got, RecordBytes(f), HostAccess::kReading, site);
    if (uint64_t(got) < RecordBytes(f)) Refuse(kDiskReadError, "the file ends within the record", site);
}

void RefuseRecordRead(DosFile& f, const char* why, Site site) {
    BeginOn("read", f, site);
    RequireOpen(f, site);
    Refuse(kDiskReadError, why, site);
}

uint32_t ReadBlock(DosFile& f, void* buffer, uint32_t count, Site site) {
    BeginOn("read", f, site);
    RequireOpen(f, site);
    int64_t got = ReadHere(f, static_cast<uint8_t*>(buffer), count * RecordBytes(f));
    Transferred(got, count * RecordBytes(f), HostAccess::kReading, site);
    return Records(uint64_t(got), f);
}

void WriteRecord(DosFile& f, const void* record, Site site) {
    BeginOn("write", f, site);
    RequireOpen(f, site);
    RequireWriting(site);
    Transferred(WriteHere(f, static_cast<const uint8_t*>(record), RecordBytes(f)), RecordBytes(f), HostAccess::kWriting,
                site);
}

void WriteBlock(DosFile& f, const void* buffer, uint32_t count, Site site) {
    BeginOn("write", f, site);
    RequireOpen(f, site);
    RequireWriting(site);
    uint64_t bytes = count * RecordBytes(f);
    Transferred(WriteHere(f, static_cast<const uint8_t*>(buffer), bytes), bytes, HostAccess::kWriting, site);
}

void Seek(DosFile& f, uint32_t record, Site site) {
    BeginOn("seek in", f, site);
    RequireOpen(f, site);
    uint64_t bytes = record * RecordBytes(f);
    if (!f.regular || bytes >= kHostCheckedPosition) {
        int64_t at = SysSeek(f.fd, int64_t(bytes), SEEK_SET);
        if (at < 0) Fail(at, HostAccess::kReading, site);
    }
    f.position = bytes;
}

uint32_t FilePos(DosFile& f, Site site) {
    BeginOn("query the position of", f, site);
    RequireOpen(f, site);
    if (f.regular) return Records(f.position, f);
    int64_t at = SysSeek(f.fd, 0, SEEK_CUR);
    if (at < 0) Fail(at, HostAccess::kReading, site);
    return Records(uint64_t(at), f);
}

uint32_t FileSize(DosFile& f, Site site) {
    BeginOn("query the size of", f, site);
    RequireOpen(f, site);
    if (f.regular) return Records(f.size, f);
    HostStatus status;
    if (int r = SysStatus(f.fd, status)) Fail(r, HostAccess::kReading, site);
    return Records(status.size, f);
}

uint32_t CopyBlock(DosFile& from, DosFile& to, uint32_t count, Site site) {
    Begin("read", from.dosPath, from.hostPath, site, from.regular && to.regular ? Screen::kLeave : Screen::kFlush);
    RequireOpen(from, site);
    RequireOpen(to, site);
    RequireWriting(site);
    uint32_t copied = 0;
    if (from.regular && to.regular) {
        int64_t got = SysCopyRange(from.fd, from.position, to.fd, to.position, count);
        if (got > 0) {
            copied = uint32_t(got);
            from.position += copied;
            if (from.position > from.size) from.size = from.position;
            // The read-ahead block of the copy no longer knows these bytes.
            if (to.position < to.aheadStart + to.aheadLength && to.position + copied > to.aheadStart)
                to.aheadLength = 0;
            to.position += copied;
            if (to.position > to.size) to.size = to.position;
        }
        // All of it, or the source's end: done. Anything less is left to the plain way,
        // whose read or write meets the failure, if there is one, as it would alone.
        if (copied == count || (got >= 0 && from.position >= from.size)) return copied;
    }
    static std::vector<uint8_t> buffer;
    buffer.resize(count - copied);
    int64_t got = ReadHere(from, buffer.data(), count - copied);
    Transferred(got, count - copied, HostAccess::kReading, site);
    if (got == 0) return copied;
    NoteFileOperation("write", to.dosPath, to.hostPath);
    Transferred(WriteHere(to, buffer.data(), uint64_t(got)), uint64_t(got), HostAccess::kWriting, site);
    return copied + uint32_t(got);
}

void FlushFile(DosFile& f, Site site) {
    Begin("write through to the disk", f.dosPath, f.hostPath, site, Screen::kFlush);
    RequireOpen(f, site);
    // The file's data, then its name in the directory (a file just created has one
    // only in memory until then). EINVAL: the host keeps nothing that could be synced.
    int r = SysSync(f.fd);
    if (r != 0 && r != -EINVAL) Fail(r, HostAccess::kWriting, site);
    if (!f.hostPath.empty()) SyncDirectoryOf(f.hostPath, site);
}

void FlushData(DosFile& f, Site site) {
    Begin("write through to the disk", f.dosPath, f.hostPath, site, Screen::kFlush);
    RequireOpen(f, site);
    int r = SysSyncData(f.fd);
    if (r != 0 && r != -EINVAL) Fail(r, HostAccess::kWriting, site);
}

void StartFlush(DosFile& f) {
    if (f.fd >= 0 && f.regular) SysStartWriteBack(f.fd, 0, f.size);
}

void CloseFile(DosFile& f, Site site) {
    BeginOn("close", f, site);
    RequireOpen(f, site);
    int r = SysClose(f.fd);
    f.fd = -1;
    f.regular = false;
    f.aheadLength = 0;
    if (r != 0) Fail(r, HostAccess::kWriting, site);
}
