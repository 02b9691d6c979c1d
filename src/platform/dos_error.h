// The DOS error numbers of the file services: what the system-call seam, the namespace
// and the report share.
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
