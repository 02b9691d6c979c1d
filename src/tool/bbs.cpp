/*
 * Reads a command's settings files in the order they lead to one another, and turns what stops it
 * into a message and an exit code. ZORVA.DAT is opened by its host path and names CONFIG.TG and
 * FASTECHO.CFG; CONFIG.TG in turn locates the data files. Sizes are checked before records are
 * read, so a short file is refused and not half read. The results go into the caller's
 * BbsSettings, which is filled only as far as the first code other than kExitOk. The last refused
 * diagnosis stays in one variable here, from which the check command makes its finding.
 */
#include "tool/bbs.h"

#include "bbs/defaults_record.h"
#include "bbs/file_state.h"
#include "bbs/marea.h"
#include "bbs/run_marker.h"
#include "bbs/safety_steps.h"
#include "common/letters.h"
#include "foreign/network.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/syscalls.h"
#include "tool/tool.h"

// The host path is left out when there is none or when it equals the name given, so a name is not
// told twice.
std::string NamedFile(const std::string& dosPath) {
    std::string host = HostPathOf(dosPath);
    return host.empty() || host == dosPath ? dosPath : dosPath + " (" + host + ")";
}

std::string RunFileRefusal(const std::string& dosPath, const std::string& why) {
    return NamedFile(dosPath) + " " + why +
           "; nothing was changed: move it out of the way (zorva-tool check tells "
           "more)";
}

bool RequireFile(const std::string& what, const std::string& dosPath) {
    int error = ProbeFile(dosPath);
    if (error == 0) return true;
    // There but not usable (a directory, no permission): a failed file operation.
    if (error != kFileNotFound && error != kPathNotFound) IoErrorReport(error, Site::current());
    ToolMessage(what + " not found: " + dosPath + ", " + NotFoundDetail(dosPath));
    return false;
}

// FirstWithTwins gives the index of the first path that two host files fit, or the size of the
// list when there is none.
ToolExit RefuseTwins(const std::vector<std::string>& dosPaths) {
    std::vector<std::string> twins;
    const size_t k = FirstWithTwins(dosPaths, twins);
    if (k == dosPaths.size()) return kExitOk;
    ToolMessage(dosPaths[k] + " " + TwinsText(twins) + " (rename or remove the one Telegard does not use)");
    return kExitDataError;
}

ToolExit RefuseTooLong(const std::vector<std::string>& dosPaths) {
    for (const std::string& dosPath : dosPaths) {
        std::string text = DosPathLengthProblem(dosPath);
        if (text.empty()) continue;
        ToolMessage(text + ": DOS could not open it, so an import would not begin (give its directory a shorter path)");
        return kExitDataError;
    }
    return kExitOk;
}

namespace {
// Set by RefuseFileState on a refusal and not cleared by a later usable file. An empty dosPath
// means that nothing was refused yet.
FileDiagnosis refusedFile;
}  // namespace

// A torn file passes here, so a caller that cares about the torn tail must look at the state
// itself, as RefuseDataFiles does. The return after the switch answers for a value outside the
// enumerators.
ToolExit FileStateExit(FileState state) {
    switch (state) {
    case FileState::kWhole:
    case FileState::kTorn: return kExitOk;
    case FileState::kMissing: return kExitNoInput;
    case FileState::kTwins:
    case FileState::kEmpty:
    case FileState::kShort: return kExitDataError;
    case FileState::kNotRegular:
    case FileState::kRefused: return kExitIoError;
    }
    return kExitIoError;
}

ToolExit RefuseFileState(const FileDiagnosis& d, const std::string& what) {
    const ToolExit code = FileStateExit(d.state);
    if (code == kExitOk) return kExitOk;
    refusedFile = d;
    if (d.state == FileState::kMissing) {
        RequireFile(what, d.dosPath);
    } else if (d.state == FileState::kTwins) {
        ToolMessage(d.dosPath + " " + d.text + " (rename or remove the one Telegard does not use)");
    } else if (d.state == FileState::kNotRegular || d.state == FileState::kRefused) {
        ToolMessage(d.text);
    } else {
        ToolMessage(NamedFile(d.dosPath) + ": " + d.text);
    }
    return code;
}

// All four files are diagnosed before the first is judged, but only the first refusal is told. The
// two arrays run in step: a file added to one needs its name at the same place in the other, and
// MAREAS.DAT must stay at index 1.
ToolExit RefuseDataFiles(const configrec& config) {
    const FileDiagnosis files[] = {
        DiagnoseFile(DataFileName(config, "NETWORK.DAT"), sizeof(networkrec), 1, "NETWORK.DAT record"),
        DiagnoseFile(DataFileName(config, "MAREAS.DAT"), sizeof(marearec), 1, "MAREAS.DAT record"),
        DiagnoseFile(DataFileName(config, "MSCAN.DAT"), 1, 0, "scan record"),
        DiagnoseFile(DataFileName(config, "NODES.DAT"), 1, 0, "node record"),
    };
    const char* const names[] = {"NETWORK.DAT", "MAREAS.DAT", "MSCAN.DAT", "NODES.DAT"};
    for (size_t k = 0; k < std::size(files); ++k)
        if (ToolExit code = RefuseFileState(files[k], names[k])) return code;
    const FileDiagnosis& mareas = files[1];
    if (mareas.state == FileState::kTorn) {
        // Integer division drops the torn tail: were a record 100 bytes, a file of 250 would give
        // 250 / 100 * 100 = 200, the offset where the third record begins.
        const uint64_t whole = mareas.size / sizeof(marearec) * sizeof(marearec);
        ToolMessage("warning: " + NamedFile(mareas.dosPath) + ": " + mareas.text + "; an import that adds areas " +
                    "writes them from offset " + std::to_string(whole) + ", over the torn record (MAREAS.BAK keeps " +
                    "the file as it is)");
    }
    return kExitOk;
}

const FileDiagnosis* RefusedFile() { return refusedFile.dosPath.empty() ? nullptr : &refusedFile; }

std::string ZorvaDatPath() {
    if (toolOptions.defaultsFile.empty()) {
        DefaultsFile located;
        LocateDefaults(located);
        return located.name;
    }
    // --defaults is a path on this system, as for every command.
    const std::string host = SysRealPath(toolOptions.defaultsFile);
    // A path that cannot be resolved is kept as typed, so the message about the failed open names
    // what the user gave.
    return host.empty() ? toolOptions.defaultsFile : host;
}

std::string ZorvaDatMissingText(const std::string& name) {
    std::string text = "ZORVA.DAT not found: " + name;
    if (toolOptions.defaultsFile.empty()) {
        // Located again only for the wording: the place found decides which hint is added. With
        // --defaults neither hint applies.
        DefaultsFile located;
        LocateDefaults(located);
        if (located.place == DefaultsPlace::kNamed) text += std::string(", which ") + kDefaultsVariable + " names";
        // Looked for beside the program first, where this user may not make it.
        if (located.place == DefaultsPlace::kConfigDirectory)
            text += ", nor beside the program as " + DefaultsBesideProgram();
    }
    return text + " (run " + kZorvaProgram + " once to make it, or give --defaults FILE)";
}

// The drive map comes first, because the DOS paths read from the records are turned into host
// paths through it.
ToolExit ReadTelegardSettings(BbsSettings& bbs) {
    std::string problem = DriveMapProblem();
    if (!problem.empty()) {
        ToolMessage(problem);
        return kExitUsage;
    }
    DefaultsFile& zorvaDat = bbs.zorvaDat;
    zorvaDat.name = ZorvaDatPath();
    // ZORVA.DAT is reached by its host path: it need not be under any drive.
    if (int error = TryOpenHostFile(zorvaDat.file, zorvaDat.name, kZorvaDatSize)) {
        // There but refused (no permission, read-only, not a regular file): say so.
        if (error != kFileNotFound && error != kPathNotFound) IoErrorReport(error, Site::current());
        ToolMessage(ZorvaDatMissingText(zorvaDat.name));
        return kExitNoInput;
    }
    // Shorter than its record, it is told as every short file is; the other build's
    // file is of the wrong size in the same way.
    const std::string otherBuild = OtherBuildDefaultsText(zorvaDat.file.size);
    if (const uint32_t size = FileSize(zorvaDat.file); size == 0 || !otherBuild.empty()) {
        FileDiagnosis d;
        d.size = zorvaDat.file.size;
        d.state = d.size == 0 ? FileState::kEmpty : FileState::kShort;
        d.dosPath = DosPathOfHost(zorvaDat.name);
        // Under no mapped drive the host path stands in: with an empty dosPath, RefusedFile would
        // answer nullptr and the refusal would be lost to check.
        if (d.dosPath.empty()) d.dosPath = zorvaDat.name;
        d.text = otherBuild.empty() ? ShortFileText(d.size, "ZORVA.DAT record", kZorvaDatSize) : otherBuild;
        CloseFile(zorvaDat.file);
        return RefuseFileState(d, "ZORVA.DAT");
    }
    ReadDefaults(zorvaDat);
    CloseFile(zorvaDat.file);

    const std::string configTg = zorvaDat.record.configTgFile.str();
    if (ToolExit code = RefuseFileState(DiagnoseFile(configTg, sizeof(configrec), 1, "CONFIG.TG record"), "CONFIG.TG"))
        return code;
    ReadTelegardConfig(bbs.configFile, configTg, bbs.config);
    CloseFile(bbs.configFile);
    return kExitOk;
}

ToolExit ReadBbsConfiguration(BbsSettings& bbs) {
    if (ToolExit code = ReadTelegardSettings(bbs)) return code;
    return OpenFastEchoSource(bbs, bbs.zorvaDat.record.fastEchoCfgFile.str());
}

// The header's size is checked before it is read, and its AreaRecSize before the extension tables.
ToolExit OpenFastEchoSource(BbsSettings& bbs, const std::string& dosPath) {
    if (ToolExit code =
            RefuseFileState(DiagnoseFile(dosPath, 1, sizeof(FastEchoConfig), "FastEcho header"), "FASTECHO.CFG"))
        return code;
    OpenFastEchoConfig(bbs.fastEcho, dosPath);
    ReadHeader(bbs.fastEcho);
    if (AreaRecordsTooShort(bbs.fastEcho.header)) {
        ToolMessage(NamedFile(dosPath) +
                    ": area records too short: " + std::to_string(bbs.fastEcho.header.AreaRecSize.get()) + " bytes");
        // The header stays filled and refusedFile is not set. From this code without a refused
        // file, check knows the case and takes AreaRecSize from bbs.fastEcho for its finding.
        return kExitDataError;
    }
    ReadExtensionTables(bbs.fastEcho);
    return kExitOk;
}

// The run is changed only when the text is accepted. "b" becomes 'B' and then its group number;
// "AB" is longer than one character, gets -1 and is refused like an unknown letter.
bool ChooseGroupArgument(const std::string& text, const FastEchoFile& fastEcho, ImportRun& run) {
    if (UpperCaseText(text) == "ALL") {
        run.importAll = true;
        return true;
    }
    const int group = text.size() == 1 ? GroupOfLabel(UpperLetter(static_cast<unsigned char>(text[0]))) : -1;
    if (group < 0) {
        ToolMessage("GROUP must be a letter A-Z, a digit 1-6 or \"all\", not \"" + text + "\"");
        return false;
    }
    if (!IsGroupDefined(fastEcho, group)) {
        ToolMessage(std::string("group ") + GroupLabel(group) +
                    " has no name in FASTECHO.CFG; name it in FastEcho first");
        return false;
    }
    // Cleared here because SelectionText looks at importAll first, and would say "all" whatever
    // chosenGroup holds.
    run.importAll = false;
    run.chosenGroup = uint8_t(group);
    return true;
}

std::string SelectionText(const ImportRun& run) {
    return run.importAll ? "all" : std::string(1, GroupLabel(run.chosenGroup));
}
