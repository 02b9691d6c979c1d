// CONFIG.TG: Telegard's system configuration, one 8612-byte record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/field_table.h"
#include "common/fields.h"
#include "platform/files.h"

#pragma pack(push, 1)
struct configrec {
    uint8_t opaque0[2];
    CountedString<79> datapath;  // data directory, ends with the separator
    uint8_t opaque82[400];
    CountedString<79> semaphorepath;  // directory of TGLOCK.1
    uint8_t opaque562[678];
    le16 mscanrecsize;  // bytes in one MSCAN.DAT record
    uint8_t opaque1242[7370];
};
#pragma pack(pop)
inline constexpr Field kConfigRecFields[] = {
    ZORVA_FIELD(configrec, opaque0, kOpaque),    ZORVA_FIELD(configrec, datapath, kCounted),
    ZORVA_FIELD(configrec, opaque82, kOpaque),   ZORVA_FIELD(configrec, semaphorepath, kCounted),
    ZORVA_FIELD(configrec, opaque562, kOpaque),  ZORVA_FIELD(configrec, mscanrecsize, kLe16),
    ZORVA_FIELD(configrec, opaque1242, kOpaque),
};
static_assert(sizeof(configrec) == 8612 && FieldsMatch(kConfigRecFields, sizeof(configrec)));
static_assert(FieldOffset(kConfigRecFields, "datapath") == 2);
static_assert(FieldOffset(kConfigRecFields, "semaphorepath") == 482);
static_assert(FieldOffset(kConfigRecFields, "mscanrecsize") == 1240);

// Opens the file into f (record size 8612) and reads record 0 into config; f stays open.
void ReadTelegardConfig(DosFile& f, const std::string& path, configrec& config);
// datapath followed directly by the name.
std::string DataFileName(const configrec& config, std::string_view name);
// semaphorepath followed by "TGLOCK.1".
std::string LockFileName(const configrec& config);
