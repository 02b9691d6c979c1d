#include "tool/area_source.h"

#include <cstdlib>

#include <CLI/CLI.hpp>

#include "bbs/defaults_record.h"
#include "bbs/run_marker.h"
#include "bbs/undo_journal.h"
#include "common/letters.h"
#include "foreign/areas_bbs.h"
#include "foreign/crashmail.h"
#include "foreign/fidoconfig.h"
#include "foreign/list_text.h"
#include "foreign/na_list.h"
#include "import/area_construction.h"
#include "import/base_name.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/files.h"
#include "platform/host_text.h"
#include "platform/syscalls.h"
#include "tool/bbs.h"
#include "tool/commands.h"

namespace {

// A list larger than this is no area list of a BBS.
constexpr size_t kLargestList = size_t(64) << 20;

// A message base's host path as Telegard reaches it, as the DOS build shows every full
// path: in upper case.
// The record holds the base name up to its dot, 8 characters at most: a longer or dotted
// name (which the OS/2 build's paths may carry) would name another base, so it is not
// taken, as the DOS build never gives one.
std::string DosPathOfListedBase(const std::string& path, std::string& why) {
    std::string dos = DosPathOfBase(path, why);
    const std::string name = dos.substr(dos.find_last_of("\\:") + 1);
    const std::string held = SplitAreaPath(dos).fileName;
    if (!dos.empty() && held != name) {
        why = "names the base " + name + ", which Telegard's record would hold as " + held +
              ", another base: give it a name of at most 8 characters without a dot";
        return std::string();
    }
    return kUpperCaseFullPath ? UpperCaseText(dos) : dos;
}

// The system as the fidoconfig reader sees it. The file given by --from is already read;
// the files it includes are read here.
FidoconfigHost SystemHost(const std::string& topPath, const std::string& topText) {
    FidoconfigHost host;
    host.readFile = [topPath, topText](const std::string& path, std::string& text, std::string& error) {
        if (path == topPath) {
            text = topText;
            return true;
        }
        return ReadHostText(path, kLargestList, text, error);
    };
    host.dosPathOf = DosPathOfListedBase;
    host.environment = [](const std::string& name, std::string& value) {
        const char* v = std::getenv(name.c_str());
        if (v == nullptr) return false;
        value = v;
        return true;
    };
    return host;
}

// Says why the list cannot be used, notes it for check's finding, returns the code.
ToolExit ListFails(AreaSource& source, ToolExit code, const std::string& text) {
    ToolMessage(text);
    source.failure = text;
    return code;
}

// Refuses a DOS path that two host files fit, as every file of a run.
ToolExit NoTwins(AreaSource& source, const std::string& dosPath) {
    const std::string twins = TwinsText(dosPath);
    if (twins.empty()) return kExitOk;
    return ListFails(source, kExitDataError,
                     dosPath + " " + twins + " (rename or remove the one the tosser does not use)");
}

// Where --from's file is: a DOS path under the drive map first, as every other file; then
// a host path, from the host's root or else from the current directory, with its DOS path
// when it lies under a drive. kExitOk with hostPath set, or the exit code after its
// message: a name that is there but no regular file (a FIFO, a directory, a device) is
// named as such, never as not found.
ToolExit FindList(const std::string& from, AreaSource& source, std::string& hostPath) {
    if (ToolExit code = NoTwins(source, from)) return code;
    if (IsExistingFile(from)) {
        source.dosPath = from;
        hostPath = HostPathOf(from);
        return kExitOk;
    }
    // A name with a drive or a "\" is a DOS path and nothing else.
    const bool dosOnly = from.find('\\') != std::string::npos || (from.size() >= 2 && from[1] == ':');
    const std::string cwd = from[0] == '/' || dosOnly ? std::string() : SysCurrentDirectory();
    const std::string host = from[0] == '/' ? from : cwd.empty() ? std::string() : cwd + "/" + from;
    HostStatus status{};
    if (!host.empty() && SysPathStatus(host, status) == 0) {
        if (!status.isRegular)
            return ListFails(source, kExitIoError,
                             "cannot read --from " + from + (host == from ? "" : " (host path " + host + ")") +
                                 ": not a regular file" + (status.isDirectory ? " but a directory" : ""));
        hostPath = host;
        source.dosPath = DosPathOfHost(host);
        if (kUpperCaseFullPath) source.dosPath = UpperCaseText(source.dosPath);
        if (ToolExit code = NoTwins(source, source.dosPath)) return code;
        // A name the DOS view cannot reach again is read by its host path alone.
        if (!source.dosPath.empty() && HostPathOf(source.dosPath).empty()) source.dosPath.clear();
        return kExitOk;
    }
    // There, but no file to read (a directory, no access): a failed open names it.
    const int error = ProbeFile(from);
    if (error != kFileNotFound && error != kPathNotFound) IoErrorReport(error, Site::current());
    // A path from the host's root is the host's; any other is read as DOS reads it.
    const std::string detail = from[0] == '/' ? "host path " + from : NotFoundDetail(from);
    return ListFails(source, kExitNoInput, "--from " + from + " not found (" + detail + ")");
}

// The list's text, read from its host file: a list is only read, so one without write
// permission is read as any other.
ToolExit ReadListText(AreaSource& source, const std::string& hostPath, std::string& text) {
    HostStatus status{};
    if (SysPathStatus(hostPath, status) == 0 && status.size > kLargestList)
        return ListFails(source, kExitDataError,
                         source.name + " is " + std::to_string(status.size) + " bytes, larger than an area list (" +
                             std::to_string(kLargestList) + " bytes at most)");
    std::string error;
    if (!ReadHostText(hostPath, kLargestList, text, error))
        return ListFails(source, kExitIoError, "cannot read " + source.name + ": " + error);
    return kExitOk;
}

// The list's kind: --from-format's, or else found from its text. A tosser's
// configuration is not read as a plain list of tags or paths. kExitOk, or the exit code
// after its message.
ToolExit TakeListKind(const AreaSourceOptions& options, AreaSource& source, const std::string& text) {
    if (options.fromFormat.empty()) {
        std::string why;
        if (!AreaListKindOf(text, source.kind, why)) {
            std::string choices;
            for (const std::string& name : AreaListKindNames()) choices += (choices.empty() ? "" : ", ") + name;
            return ListFails(source, kExitDataError,
                             source.name + " is none of the lists zorva-tool reads: " + why +
                                 "; if it is one, say which with --from-format (" + choices + ")");
        }
        source.kindFound = why;
    } else {
        AreaListKindNamed(options.fromFormat, source.kind);  // one of the names --from-format allows
        // A tosser's configuration read as a list of tags or paths would make areas of
        // its node and password lines: such a file is not read as one.
        AreaListKind found = source.kind;
        std::string why;
        const bool plainList = source.kind == AreaListKind::kNa || source.kind == AreaListKind::kAreasBbs;
        if (plainList && AreaListKindOf(text, found, why) &&
            (found == AreaListKind::kCrashmail || found == AreaListKind::kFidoconfig))
            return ListFails(source, kExitDataError,
                             source.name + " is a " + AreaListKindName(found) + " (" + why + "), not read as " +
                                 options.fromFormat + ": give --from-format " + AreaListKindName(found));
    }
    return kExitOk;
}

// FASTECHO.CFG named by --from, opened into bbs as ZORVA.DAT's would be: only by its DOS
// path. kExitOk, or the exit code after its message.
ToolExit OpenFastEchoList(BbsSettings& bbs, AreaSource& source, const std::string& hostPath) {
    if (source.dosPath.empty()) {
        // Under a drive, but by a name DOS opens a device by.
        const std::string dos = DosPathOfHost(hostPath), name = DeviceNameInDirectory(dos);
        const std::string device = UpperCaseText(name.substr(0, name.find('.')));
        if (!device.empty())
            return ListFails(source, kExitUsage,
                             hostPath + " is " + dos + " to DOS, and " + device +
                                 " is a DOS device name: DOS opens the device, never this file (FASTECHO.CFG "
                                 "is read through ZORVA_DRIVES; give it another name)");
        return ListFails(source, kExitUsage,
                         hostPath + " lies under no mapped drive: FASTECHO.CFG is read through ZORVA_DRIVES");
    }
    return OpenFastEchoSource(bbs, source.dosPath);
}

// The areas of a list other than FASTECHO.CFG, by its kind.
void ReadListAreas(AreaSource& source, const std::string& hostPath, const std::string& text) {
    const std::string fileName = source.dosPath.empty() ? hostPath : source.dosPath;
    switch (source.kind) {
    case AreaListKind::kFastEcho: break;  // OpenFastEchoList's
    case AreaListKind::kAreasBbs: source.list = ReadAreasBbs(text, fileName, DosPathOfListedBase); break;
    case AreaListKind::kNa: source.list = ReadNaList(text, fileName); break;
    case AreaListKind::kFidoconfig: source.list = ReadFidoconfig(hostPath, SystemHost(hostPath, text)); break;
    case AreaListKind::kCrashmail: source.list = ReadCrashmail(text, fileName, DosPathOfListedBase); break;
    }
}

// --base-dir and --base-format, which only a .NA list takes.
void TakeBaseOptions(const AreaSourceOptions& options, AreaSource& source) {
    // A .NA list's bases go under --base-dir; one on the host under no drive is Telegard's
    // by no DOS path.
    if (source.kind == AreaListKind::kNa && !options.baseDir.empty() && options.baseDir[0] == '/' &&
        DosPathOfHost(options.baseDir).empty()) {
        for (SourceArea& a : source.list.areas)
            a.unusable = "--base-dir " + options.baseDir + " lies under no mapped drive";
    }
    if (source.kind == AreaListKind::kNa && !options.baseDir.empty()) {
        // A host directory is named by its DOS path (when it has none, every area is
        // not taken, and the directory is never written).
        std::string dir = options.baseDir[0] == '/' ? DosPathOfHost(options.baseDir) : FullPath(options.baseDir);
        if (options.baseDir[0] == '/' && kUpperCaseFullPath) dir = UpperCaseText(dir);
        if (dir.empty()) dir = options.baseDir;
        if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
        source.baseDirectory = dir;
    }
    if (source.kind == AreaListKind::kNa && !options.baseFormat.empty())
        source.baseFormat = SameWord(options.baseFormat, "jam") ? SourceFormat::kJam : SourceFormat::kSquish;
}

// What the list's lines leave to tell, and a name for every area.
void FinishListAreas(AreaSource& source) {
    for (const ListProblem& p : source.list.problems) ToolMessage(ListProblemText(p));
    if (source.list.problemsNotKept > 0)
        ToolMessage(source.name + ": " + std::to_string(source.list.problemsNotKept) +
                    " more lines it cannot read, not shown");
    // An area the list gives no description is named by its tag, not left unnamed.
    for (SourceArea& a : source.list.areas) {
        if (a.description.empty()) a.description = a.tag;
    }
}

}  // namespace

void AddAreaSourceOptions(CLI::App& command, AreaSourceOptions& options, bool selection) {
    command
        .add_option("--from", options.from,
                    "take the areas from this list instead of ZORVA.DAT's FASTECHO.CFG: AREAS.BBS, a .NA\n"
                    "list, a fidoconfig, a crashmail.prefs or a FASTECHO.CFG, as a DOS path under ZORVA_DRIVES\n"
                    "or a host path")
        ->type_name("FILE")
        ->check([](const std::string& file) {
            return file.empty() ? std::string("--from needs a file name, not an empty one") : std::string();
        });
    command
        .add_option("--from-format", options.fromFormat,
                    "the kind of the --from list (default: found from its content)")
        ->check(CLI::IsMember(AreaListKindNames()))
        ->type_name("KIND");
    if (selection)
        command
            .add_option("--tag", options.tags, "only the areas whose tag matches (DOS wildcards * and ?; repeatable)")
            ->allow_extra_args(false)
            ->type_name("PATTERN");
    command.add_option("--base-dir", options.baseDir, "for a .NA list: the DOS directory the new message bases go in")
        ->type_name("DOSDIR");
    command.add_option("--base-format", options.baseFormat, "for a .NA list: the new bases' format, jam or squish")
        ->check(CLI::IsMember({"jam", "squish"}, CLI::ignore_case))
        ->type_name("FORMAT");
}

ToolExit ReadAreaSource(const AreaSourceOptions& options, BbsSettings& bbs, AreaSource& source) {
    if (options.from.empty()) return ReadBbsConfiguration(bbs);
    if (ToolExit code = ReadTelegardSettings(bbs)) return code;
    source.fromList = true;
    source.name = options.from;

    std::string hostPath;
    if (ToolExit code = FindList(options.from, source, hostPath)) return code;
    source.name = source.dosPath.empty() ? hostPath : NamedFile(source.dosPath);

    std::string text;
    if (ToolExit code = ReadListText(source, hostPath, text)) return code;
    if (ToolExit code = TakeListKind(options, source, text)) return code;
    if (source.kind == AreaListKind::kFastEcho) return OpenFastEchoList(bbs, source, hostPath);
    ReadListAreas(source, hostPath, text);
    TakeBaseOptions(options, source);
    FinishListAreas(source);
    bbs.areaList = &source.list.areas;
    return kExitOk;
}

bool SelectionGiven(const std::string& group, const AreaSourceOptions& options) {
    if (!group.empty() || !options.tags.empty()) return true;
    ToolMessage("give GROUP (a group, or all), or --tag PATTERN");
    return false;
}

bool BaseOptionsFit(const AreaSourceOptions& options, const AreaSource& source) {
    const bool na = source.IsList() && source.kind == AreaListKind::kNa;
    if (na || (options.baseDir.empty() && options.baseFormat.empty())) return true;
    ToolMessage("--base-dir and --base-format are for .NA lists, whose areas name no message base");
    return false;
}

bool ChooseSourceAreas(const std::string& group, const AreaSourceOptions& options, const AreaSource& source,
                       const BbsSettings& bbs, ImportRun& run) {
    if (!BaseOptionsFit(options, source)) return false;
    const bool na = source.IsList() && source.kind == AreaListKind::kNa;
    run.tagPatterns = options.tags;
    if (group.empty()) {
        if (!SelectionGiven(group, options)) return false;
        run.importAll = true;
    } else if (UpperCaseText(group) == "ALL") {
        run.importAll = true;
    } else if (!source.IsList()) {
        if (!ChooseGroupArgument(group, bbs.fastEcho, run)) return false;
    } else {
        bool inGroup = false, anyGroup = false;
        for (const SourceArea& a : source.list.areas) {
            anyGroup = anyGroup || !a.group.empty();
            inGroup = inGroup || SameWord(a.group, group);
        }
        if (!anyGroup) {
            ToolMessage(source.name + " has no groups: give all, or --tag PATTERN");
            return false;
        }
        if (!inGroup) {
            ToolMessage("no area of " + source.name + " is in group " + group);
            return false;
        }
        run.importAll = false;
        run.chosenGroupName = group;
    }
    if (na) {
        if (options.baseDir.empty() || options.baseFormat.empty()) {
            ToolMessage("a .NA list names no message bases: give --base-dir DOSDIR and --base-format jam|squish");
            return false;
        }
        run.baseFormat = source.baseFormat;
        run.baseDirectory = source.baseDirectory;
    }
    return true;
}

std::string SourceSelectionText(const ImportRun& run) {
    std::string text = run.importAll ? "all" : !run.chosenGroupName.empty() ? run.chosenGroupName : SelectionText(run);
    if (!run.tagPatterns.empty()) {
        text += ", tags";
        for (const std::string& t : run.tagPatterns) text += " " + t;
    }
    return text;
}

void TellSource(const AreaSource& source) {
    if (!source.fromList || !source.failure.empty()) return;
    std::string text = "reading " + source.name + " as " + AreaListKindName(source.kind);
    if (!source.kindFound.empty()) text += " (" + source.kindFound + ")";
    ToolMessage(text);
}

ToolExit TakeRunSource(const std::string& group, const AreaSourceOptions& options, BbsSettings& bbs, AreaSource& source,
                       ImportRun& run) {
    if (!SelectionGiven(group, options)) return kExitUsage;
    if (ToolExit code = ReadAreaSource(options, bbs, source)) return code;
    TellSource(source);
    if (ToolExit code = RefuseTwins(RunFileNames(bbs.config))) return code;
    if (ToolExit code = RefuseTooLong(RunPathsDosMustOpen(bbs.config))) return code;
    if (!ChooseSourceAreas(group, options, source, bbs, run)) return kExitUsage;
    return kExitOk;
}
