// The DOS namespace on a POSIX file system: which host file a DOS path names, as the
// DOS emulator shows the host's tree (drive map, current directory, names and aliases,
// twins), and the DOS and host forms of a place. Nothing here opens or changes a file.
//
// A DOS path is a text with "\" or "/" separators and an optional drive "X:"; it ends
// at a NUL byte, as a DOS name does.
// - Drives come from ZORVA_DRIVES ("C=/srv/bbs/c;D=/srv/fido"), the way a DOS emulator
//   mounts them; unset, drive C is the host's "/". A drive not in the map does not
//   exist (error 3). The map is read once for each text of the variable.
// - The current drive and directory follow the host's current directory: the drive
//   whose host directory holds it (the longest match), and the rest below it. A path
//   without a drive is relative to it; "\TG\DATA\" and "/TG/DATA/" both start at the
//   current drive's root. When the host's current directory lies under no drive, there
//   is no current drive: a path without a drive names nothing (error 3). So every file
//   a DOS path names lies under a mapped drive's directory.
// - Names are found as DOSBox shows the host's entries (dos_path.h): a DOS name in any
//   letter case, or the alias ("TELEGA~1") of a name that is not one. In the DOS build
//   a name DOS could not open finds nothing; the OS/2 build finds long names too. Two
//   entries that fit one name (MAREAS.DAT and mareas.dat) are twins: the path is error 5
//   (TwinsOf names them). A name that is missing is kept as written, so that a file can
//   be created under it. The program's own host paths are found in any letter case,
//   the exact name first.
#pragma once

#include <string>
#include <vector>

// The host file a DOS path names, always under its drive's directory: 0 and the host
// path, or the DOS error (2 or 3 when a name is missing; 5, noted as refused, when
// twins stop it). The last name, when missing, is kept as written if DOS could name it.
int ResolveDosPath(const std::string& dosPath, std::string& hostPath);
// The same for the host path of one of the program's own files (relative to the host's
// current directory), its names found in any letter case.
int ResolveHostPath(const std::string& path, std::string& hostPath);

// Textual full-path expansion as DOS does it: drive and current directory put in front
// of a relative path, "." and ".." folded, letters upper-cased in the DOS build.
// A path with no drive from a current directory under no drive is returned as written.
std::string FullPath(const std::string& dosPath);
// The DOS form of a host path (under the drive map), a long name shown by its alias in
// the DOS build, as the current directory is; empty when it lies under no drive.
std::string DosPathOfHost(const std::string& hostPath);
// The DOS path of a message base that an absolute host path names (its files are the
// name with an extension), as the emulator shows it: the directories as DosPathOfHost
// gives them, and in the DOS build the base name as DOS shows the base's files (their
// alias when the name is none DOS can open), or the name itself while it has no file.
// Empty, with why ("lies under no mapped drive", ...), when Telegard under DOS could
// not open the base by any one path (a directory named as a DOS device included).
std::string DosPathOfBase(const std::string& hostPath, std::string& why);
// The host file a DOS path names (as the namespace finds it); empty when it names none.
std::string HostPathOf(const std::string& dosPath);
// The host entries that fit one name of the DOS path, at the first name on the way that
// two or more fit (full host paths, in the host's listing order); empty when every
// name finds at most one. A run asks this of its files before it changes any.
std::vector<std::string> TwinsOf(const std::string& dosPath);
// TwinsOf asked of many paths at once, each directory on their ways listed once: the
// index of the first path that has twins, and its twins; dosPaths.size() when none has.
size_t FirstWithTwins(const std::vector<std::string>& dosPaths, std::vector<std::string>& twins);

// In the DOS build, what makes a path longer than DOS opens (dos_path.h:
// kDosPathTextLimit, kDosFullPathLimit), naming it and its length: "C:\BBS\...\MAREAS.DAT
// is 84 characters long, more than the 81 DOS takes". Empty when DOS takes a path that
// long, and always in the OS/2 build. A path that is too long names no file: error 3.
std::string DosPathLengthProblem(const std::string& dosPath);

// For a DOS path that finds no file, what a sysop needs to put it right, in one text:
// that it is longer than DOS opens, the host path tried (as far as its names were
// found), or that its drive is not
// mapped, that ZORVA_DRIVES is unset (drive C is then the host's "/"), or that the
// current directory lies under no drive; with the way to set the map when the map may
// be the cause. "host path /srv/bbs/c/TG/DATA/MAREAS.DAT", "drive D: is not mapped by
// ZORVA_DRIVES (C=/srv/bbs/c); set it as ...".
std::string NotFoundDetail(const std::string& dosPath);
// True when the drive map may be why a DOS path finds nothing: ZORVA_DRIVES is unset,
// the path's drive is not mapped, or it has no drive (the current directory lies under
// none).
bool DriveMapLeavesOut(const std::string& dosPath);

// What is wrong with ZORVA_DRIVES, as one line naming the entry and the fault: an
// empty value, an entry that maps nothing, a letter mapped twice, a directory that is
// missing or is no directory. Empty when the map is usable (or unset).
std::string DriveMapProblem();
