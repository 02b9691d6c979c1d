#include "import/import_core.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "bbs/scan_flags.h"
#include "common/letters.h"
#include "common/wildcard.h"
#include "foreign/fastecho.h"
#include "foreign/list_text.h"
#include "import/area_construction.h"
#include "import/base_name.h"

int32_t AreaSlotsLeft(uint32_t mscanRecordSize, uint32_t areaCount) {
    int64_t limit = int64_t(mscanRecordSize) * 8;
    if (limit > kMaxAreas) limit = kMaxAreas;
    return int32_t(limit - int64_t(areaCount));
}

BaseNameKey KeyOfBaseName(std::string_view fileName) {
    BaseNameKey key;
    key.length = uint8_t(std::min<size_t>(fileName.size(), 8));
    for (size_t i = 0; i < key.length; ++i)
        key.letters |= uint64_t(UpperLetter(static_cast<unsigned char>(fileName[i]))) << (8 * i);
    return key;
}

namespace {

size_t SlotOf(const BaseNameKey& key, size_t slotCount) {
    // Fibonacci hashing: the product's top bits, which every bit of the letters and the
    // length reach, pick the slot (slotCount is a power of two, at least 2).
    const uint64_t h = (key.letters + key.length) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> (64 - std::countr_zero(slotCount)));
}

// The slot that holds the key, or the free one where it would go.
size_t SlotFor(const BaseNameTable& table, const BaseNameKey& key) {
    const size_t count = table.slots.size();
    size_t at = SlotOf(key, count);
    for (;; at = (at + 1) & (count - 1)) {
        const BaseNameTable::Slot& slot = table.slots[at];
        if (slot.owner < 0 || (slot.letters == key.letters && slot.length == key.length)) return at;
    }
}

void PlaceSlots(BaseNameTable& table, size_t slotCount) {
    table.slots.assign(slotCount, {});
    for (size_t k = 0; k < table.owners.size(); ++k) {
        const NameOwner& o = table.owners[k];
        const BaseNameKey key = KeyOfBaseName(o.fileName.view());
        table.slots[SlotFor(table, key)] = {key.letters, int32_t(k), key.length};
    }
}

}  // namespace

void ReserveBaseNames(BaseNameTable& table, size_t names) {
    size_t slots = 64;
    while (slots < names * 2) slots *= 2;
    table.owners.reserve(names);
    if (slots > table.slots.size()) PlaceSlots(table, slots);
}

const NameOwner* FindBaseName(const BaseNameTable& table, const BaseNameKey& key) {
    if (table.slots.empty()) return nullptr;
    const BaseNameTable::Slot& slot = table.slots[SlotFor(table, key)];
    return slot.owner >= 0 ? &table.owners[size_t(slot.owner)] : nullptr;
}

void NoteBaseName(BaseNameTable& table, const BaseNameKey& key, NameOwner owner) {
    if ((table.owners.size() + 1) * 2 > table.slots.size()) ReserveBaseNames(table, (table.owners.size() + 1) * 2);
    BaseNameTable::Slot& slot = table.slots[SlotFor(table, key)];
    if (slot.owner >= 0) return;
    slot = {key.letters, int32_t(table.owners.size()), key.length};
    table.owners.push_back(std::move(owner));
}

void NoteExistingAreas(ImportRun& run, int32_t first, const marearec* records, size_t count) {
    // The table's slots for a batch of names are asked of memory together, before any
    // is used: one wait for all of them where each would otherwise wait on its own.
    std::array<BaseNameKey, 64> keys;
    for (size_t done = 0; done < count; done += keys.size()) {
        const size_t n = std::min(keys.size(), count - done);
        for (size_t k = 0; k < n; ++k) {
            keys[k] = KeyOfBaseName(records[done + k].filename.view());
            if (!run.fileNames.slots.empty())
                __builtin_prefetch(&run.fileNames.slots[SlotOf(keys[k], run.fileNames.slots.size())]);
        }
        for (size_t k = 0; k < n; ++k) {
            const int32_t index = first + int32_t(done + k);
            const marearec& record = records[done + k];
            int32_t qwk = record.qwkindex.gets();
            if (index == 0 || qwk > run.highQwkIndex) run.highQwkIndex = qwk;
            // The first area of a name is the one a duplicate is reported against.
            NoteBaseName(run.fileNames, keys[k], NameOwner{index, record.filename, "", record.msgpath, record.name});
            run.existingAreas = index + 1;
        }
    }
    if (count > 0) run.builtOver = records[count - 1];
}

void NoteExistingArea(ImportRun& run, int32_t index, const marearec& record) {
    NoteExistingAreas(run, index, &record, 1);
}

void BeginImport(ImportRun& run) {
    run.scanTemplate.assign(run.mscanRecordSize, 0);
    if (run.importAll) run.defaults.defaultAka = 21;
    run.firstNewArea = run.existingAreas;
    run.lastNewArea = run.existingAreas - 1;
    run.remainingAreas = AreaSlotsLeft(run.mscanRecordSize, uint32_t(run.existingAreas));
}

NotTaken NotTakenReason(const ImportRun& run, const SourceArea& area) {
    if (!run.importAll) {
        const std::string chosen =
            run.chosenGroupName.empty() ? std::string(1, GroupLabel(run.chosenGroup)) : run.chosenGroupName;
        if (!SameWord(area.group, chosen)) return NotTaken::kGroup;
    }
    if (!run.tagPatterns.empty()) {
        bool matched = false;
        for (const std::string& pattern : run.tagPatterns) matched = matched || WildcardMatch(pattern, area.tag);
        if (!matched) return NotTaken::kTag;
    }
    // JAM and Squish are the message bases Telegard reads; an area without a base gets
    // one of them where the run says.
    const SourceFormat format =
        area.format == SourceFormat::kNone && !run.baseDirectory.empty() ? run.baseFormat : area.format;
    if (format != SourceFormat::kJam && format != SourceFormat::kSquish) return NotTaken::kFormat;
    if (area.type != SourceAreaType::kEchomail && area.type != SourceAreaType::kNetmail) return NotTaken::kAreaType;
    if (!area.unusable.empty()) return NotTaken::kUnusable;
    return NotTaken::kTaken;
}

namespace {

// The base an area without one gets: its name made from its tag, free of the names in
// use. A name an earlier import of the same list gave it (same directory, the area's
// tag or description as the name) counts as its own, so that importing the list again
// finds it as a duplicate instead of making a second base.
void MakeBase(const ImportRun& run, SourceArea& area) {
    auto taken = [&](const std::string& upperName) {
        const NameOwner* owner = FindBaseName(run.fileNames, KeyOfBaseName(upperName));
        if (owner == nullptr) return false;
        const NameOwner& o = *owner;
        const std::string_view name = o.name.view(), tag = area.tag, description = area.description;
        const bool earlierImport = o.tag.empty() && SameWord(o.msgpath.view(), run.baseDirectory) &&
                                   (name == tag.substr(0, 40) || name == description.substr(0, 40));
        return !earlierImport;
    };
    area.dosPath = run.baseDirectory + BaseNameForTag(area.tag, taken);
    area.format = run.baseFormat;
}

}  // namespace

AreaDecision DecideArea(ImportRun& run, SourceArea source, const networkrec& network, int32_t created) {
    AreaDecision d;
    d.tag = source.tag;
    d.area = std::move(source);
    d.notTaken = NotTakenReason(run, d.area);
    if (d.notTaken != NotTaken::kTaken) return d;
    if (run.remainingAreas <= 0) {
        d.outcome = AreaOutcome::kLimit;
        return d;
    }
    SourceArea& area = d.area;
    if (area.format == SourceFormat::kNone) MakeBase(run, area);

    AreaPathParts parts = SplitAreaPath(area.dosPath);
    if (IsDeviceBaseName(parts.fileName)) {
        d.outcome = AreaOutcome::kDeviceName;
        d.baseName = parts.fileName;
        return d;
    }
    if (std::string device = DeviceNameInDirectory(parts.directory); !device.empty()) {
        d.outcome = AreaOutcome::kDeviceName;
        d.baseName = device;
        d.inDirectory = true;
        return d;
    }
    const BaseNameKey key = KeyOfBaseName(parts.fileName);
    if (const NameOwner* owner = FindBaseName(run.fileNames, key)) {
        d.outcome = AreaOutcome::kDuplicate;
        d.duplicateOf = *owner;
        return d;
    }
    if (parts.directory.size() > kMaxMsgPath) {
        d.outcome = AreaOutcome::kPathTooLong;
        d.directoryLength = parts.directory.size();
        return d;
    }

    d.outcome = AreaOutcome::kImport;
    d.index = run.lastNewArea + 1;
    run.highQwkIndex = int32_t(uint32_t(run.highQwkIndex) + 1u);
    int aka = run.defaults.defaultAka == 21 ? MatchAkaFor(network, area.address) : run.defaults.defaultAka;
    BuildAreaRecord(run.builtOver, area, parts, run.defaults, aka, created, run.highQwkIndex);
    d.record = run.builtOver;
    NoteBaseName(run.fileNames, key,
                 NameOwner{d.index, run.builtOver.filename, d.tag, run.builtOver.msgpath, run.builtOver.name});
    run.lastNewArea = d.index;
    run.remainingAreas -= 1;
    // A template shorter than the area number (files changed behind the run) holds no
    // bit for it: nothing is written outside the scan record.
    if (uint64_t(d.index) < uint64_t(run.scanTemplate.size()) * 8)
        SetScanBit(run.scanTemplate.data(), d.index, run.defaults.scanType != 1);
    return d;
}

NewAreaScan NewAreaScanOf(const ImportRun& run) {
    return {run.mscanRecordSize, run.firstNewArea, run.lastNewArea, run.scanTemplate};
}
