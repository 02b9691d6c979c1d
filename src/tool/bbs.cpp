#include "tool/bbs.h"

#include "common/letters.h"
#include "bbs/defaults_record.h"
#include "bbs/run_marker.h"
#include "bbs/safety_steps.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/syscalls.h"
#include "tool/tool.h"

std::string NamedFile(const std::string& dosPath) {
    std::string host = HostPathOf(dosPath);
    return host.empty() || host == dosPath ? dosPath : dosPath + " (" + host + ")";
}

bool RequireFile(const std::string& what, const std::string& dosPath) {
    int error = ProbeFile(dosPath);
    if (error == 0) return true;
    // There but not usable (a directory, no permission): a failed file operation.
    if (error != kFileNotFound && error != kPathNotFound) IoErrorReport(error, Site::current());
    ToolMessage(what + " not found: " + dosPath + ", " + NotFoundDetail(dosPath));
    return false;
}

std::string TwinsText(const std::string& dosPath) {
    std::vector<std::string> twins = TwinsOf(dosPath);
    if (twins.empty()) return std::string();
    std::string names;
    for (size_t k = 0; k < twins.size(); ++k) names += (k == 0 ? "" : k + 1 == twins.size() ? " and " : ", ") + twins[k];
    return "stands for " + std::to_string(twins.size()) + " host files, " + names +
           "; DOS shows only one of them, and Zorva uses neither";
}

ToolExit RefuseTwins(const std::vector<std::string>& dosPaths) {
    for (const std::string& dosPath : dosPaths) {
        std::string text = TwinsText(dosPath);
        if (text.empty()) continue;
        ToolMessage(dosPath + " " + text + " (rename or remove the one Telegard does not use)");
        return kExitDataError;
    }
    return kExitOk;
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

std::string ZorvaDatPath() {
    if (toolOptions.defaultsFile.empty()) {
        DefaultsFile located;
        LocateDefaults(located);
        return located.name;
    }
    // --defaults is a path on this system, as for every command.
    const std::string host = SysRealPath(toolOptions.defaultsFile);
    return host.empty() ? toolOptions.defaultsFile : host;
}

std::string ZorvaDatMissingText(const std::string& name) {
    std::string text = "ZORVA.DAT not found: " + name;
    if (toolOptions.defaultsFile.empty()) {
        DefaultsFile located;
        LocateDefaults(located);
        if (located.place == DefaultsPlace::kNamed) text += std::string(", which ") + kDefaultsVariable + " names";
        // Looked for beside the program first, where this user may not make it.
        if (located.place == DefaultsPlace::kConfigDirectory)
            text += ", nor beside the program as " + DefaultsBesideProgram();
    }
    return text + " (run " + kZorvaProgram + " once to make it, or give --defaults FILE)";
}

ToolExit ReadTelegardSettings(BbsSettings& bbs) {
    std::string problem = DriveMapProblem();
    if (!problem.empty()) {
        ToolMessage(problem);
        return kExitUsage;
    }
    DefaultsFile& zorvaDat = bbs.zorvaDat;
    zorvaDat.name = ZorvaDatPath();
    // ZORVA.DAT lives beside the program, which need not be under any drive.
    if (int error = TryOpenHostFile(zorvaDat.file, zorvaDat.name, kZorvaDatSize)) {
        // There but refused (no permission, read-only, not a regular file): say so.
        if (error != kFileNotFound && error != kPathNotFound) IoErrorReport(error, Site::current());
        ToolMessage(ZorvaDatMissingText(zorvaDat.name));
        return kExitNoInput;
    }
    ReadDefaults(zorvaDat);
    CloseFile(zorvaDat.file);

    const std::string configTg = zorvaDat.record.configTgFile.str();
    if (ToolExit code = RefuseTwins({configTg})) return code;
    if (!RequireFile("CONFIG.TG", configTg)) return kExitNoInput;
    ReadTelegardConfig(bbs.configFile, configTg, bbs.config);
    CloseFile(bbs.configFile);
    return kExitOk;
}

ToolExit ReadBbsConfiguration(BbsSettings& bbs) {
    if (ToolExit code = ReadTelegardSettings(bbs)) return code;
    return OpenFastEchoSource(bbs, bbs.zorvaDat.record.fastEchoCfgFile.str());
}

ToolExit OpenFastEchoSource(BbsSettings& bbs, const std::string& dosPath) {
    if (ToolExit code = RefuseTwins({dosPath})) return code;
    if (!RequireFile("FASTECHO.CFG", dosPath)) return kExitNoInput;
    OpenFastEchoConfig(bbs.fastEcho, dosPath);
    ReadHeader(bbs.fastEcho);
    if (AreaRecordsTooShort(bbs.fastEcho.header)) {
        ToolMessage(NamedFile(dosPath) + ": area records too short: " +
                    std::to_string(bbs.fastEcho.header.AreaRecSize.get()) + " bytes");
        return kExitDataError;
    }
    ReadExtensionTables(bbs.fastEcho);
    return kExitOk;
}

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
        ToolMessage(std::string("group ") + GroupLabel(group) + " has no name in FASTECHO.CFG; name it in FastEcho first");
        return false;
    }
    run.importAll = false;
    run.chosenGroup = uint8_t(group);
    return true;
}

std::string SelectionText(const ImportRun& run) {
    return run.importAll ? "all" : std::string(1, GroupLabel(run.chosenGroup));
}
