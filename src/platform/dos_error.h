// The DOS error numbers of the file services: what the system-call seam, the namespace
// and the report share, and the one mapping of the host's errors to them.
#pragma once

// DOS error numbers the platform produces.
enum DosError : int {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kDiskReadError = 100,
    kDiskWriteError = 101,
    kFileNotOpen = 103,
    kDeviceWriteFault = 160,
    kDeviceReadFault = 161,
    kHardwareFailure = 162,
};

// Which way a failed transfer went, for the host's EIO.
enum class HostAccess { kReading, kWriting };
// The one mapping of host errors (errno) to DOS error numbers. ENOENT gives "file not
// found"; the caller tells a missing directory on the way apart.
int DosErrorOfHost(int hostError, HostAccess access);
