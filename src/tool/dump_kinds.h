// The seven kinds of file zorva-tool dump shows, each written as the members of its
// document from its field tables, and the file they are read from, at offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/dump_stream.h"
#include "tool/tool.h"

namespace dump_kinds {

using dump_json::Stream;

// The file being dumped, open for reading only. It is read at offsets, a record at a
// time, so that memory stays the same whatever its size.
struct Source {
    std::string path;  // as given, for messages
    int fd = -1;
    uint64_t size = 0;
    int readError = 0;  // errno of a failed read; its message is given once
};

// The seven kinds: the --type word, the file names that tell it (in any letter case),
// whether a file of that size begins a document (a shorter one is refused by its writer
// alone), and the writer of its members.
struct DumpKind {
    const char* type;
    const char* names[2];
    bool (*begins)(uint64_t size);
    ToolExit (*dump)(Source& f, Stream& out, size_t recordSize);
};
// The kind --type names; null for none.
const DumpKind* KindOfType(const std::string& type);
// The kind a file's name tells; null when it tells none.
const DumpKind* KindOfName(const std::string& path);
// The --type words, and them as one text: "fastecho, config, ... mscan or zorva".
std::vector<std::string> TypeWords();
std::string TypeList();

// The record size of MSCAN.DAT from the CONFIG.TG that ZORVA.DAT names, both found as
// the import finds them (ZORVA.DAT by its host path, CONFIG.TG through the drive map); 0
// with a message and the exit code in `code` when that cannot be done.
int MScanRecSizeFromConfig(Json& from, ToolExit& code);

}  // namespace dump_kinds
