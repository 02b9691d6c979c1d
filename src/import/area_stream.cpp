#include "import/area_stream.h"

#include <vector>

#include "foreign/fastecho.h"

namespace {

// FASTECHO.CFG's area records in file order, each read as it is asked for.
class FastEchoStream : public AreaStream {
public:
    explicit FastEchoStream(FastEchoFile& fastEcho) : fastEcho_(fastEcho) { SeekAreaRecords(fastEcho_); }
    int Total() const override { return fastEcho_.header.AreaCount.gets(); }
    // Until all AreaCount records are read, or the file ends inside one.
    bool Next(SourceArea& area) override {
        if (fastEcho_.areasRead >= fastEcho_.header.AreaCount.gets() || !ReadArea(fastEcho_, record_)) return false;
        area = FastEchoSourceArea(fastEcho_, record_);
        return true;
    }

private:
    FastEchoFile& fastEcho_;
    FastEchoArea record_;
};

// A list read whole.
class ListStream : public AreaStream {
public:
    explicit ListStream(const std::vector<SourceArea>& areas) : areas_(areas) {}
    int Total() const override { return int(areas_.size()); }
    bool Next(SourceArea& area) override {
        if (next_ >= areas_.size()) return false;
        area = areas_[next_++];
        return true;
    }

private:
    const std::vector<SourceArea>& areas_;
    size_t next_ = 0;
};

}  // namespace

std::unique_ptr<AreaStream> OpenAreaStream(BbsSettings& settings) {
    if (settings.areaList != nullptr) return std::make_unique<ListStream>(*settings.areaList);
    return std::make_unique<FastEchoStream>(settings.fastEcho);
}
