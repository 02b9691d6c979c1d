// The areas an import walks, one at a time and in order, whatever names them: FASTECHO.CFG's
// area records as the file holds them, or another tosser's list read whole. The walk reads
// this stream alone and never asks which it is.
#pragma once

#include <memory>

#include "bbs/bbs_settings.h"
#include "foreign/source_area.h"

class AreaStream {
public:
    virtual ~AreaStream() = default;
    // How many areas the source names (the walk's "read of total").
    virtual int Total() const = 0;
    // The next area; false when there is none left.
    virtual bool Next(SourceArea& area) = 0;
};

// The stream of the settings' source: settings.areaList when a list was given, otherwise
// FASTECHO.CFG's area records, read one at a time from its first (a record the file
// ends inside is none).
std::unique_ptr<AreaStream> OpenAreaStream(BbsSettings& settings);
