/*
 * A stateless switch over positive errno values; callers holding a negated result flip its sign
 * first.
 */
#include "platform/dos_error.h"

#include <cerrno>

int DosErrorOfHost(int hostError, HostAccess access) {
    switch (hostError) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return kAccessDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return kDiskWriteError;
    // Only here does access matter: EIO while writing gives 160, otherwise 161.
    case EIO: return access == HostAccess::kWriting ? kDeviceWriteFault : kDeviceReadFault;
    // Even 0 lands here as 162, so rule out success before calling.
    default: return kHardwareFailure;
    }
}
