// The one place where the DOS build and the OS/2 build differ.
// CMake defines ZORVA_OS2_BUILD for the OS/2 build; nothing else may test it.
#pragma once

#ifdef ZORVA_OS2_BUILD
inline constexpr bool kOs2Build = true;
inline constexpr int kPathLength = 255;  // path texts and the ZORVA.DAT path fields
inline constexpr bool kUpperCaseFullPath = false;
inline constexpr bool kBaseNameAtLastDot = true;
inline constexpr bool kInterruptEndsProgram = false;  // no handler of our own for Ctrl-C
#else
inline constexpr bool kOs2Build = false;
inline constexpr int kPathLength = 79;
inline constexpr bool kUpperCaseFullPath = true;
inline constexpr bool kBaseNameAtLastDot = false;
inline constexpr bool kInterruptEndsProgram = true;  // "^C", line end, exit code 255
#endif

inline constexpr int kZorvaDatSize = kOs2Build ? 762 : 410;
// The names the two programs of this build have on PATH.
inline constexpr const char* kZorvaProgram = kOs2Build ? "zorva-os2" : "zorva";
inline constexpr const char* kToolProgram = kOs2Build ? "zorva-tool-os2" : "zorva-tool";
