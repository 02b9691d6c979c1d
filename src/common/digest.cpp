/*
 * Computes two digests, one folding in a byte at a time and one taking 32-byte strides over four
 * lanes. The one-call functions run a fresh stream over the whole block, so they match the
 * streaming results by construction. The wide stream holds back an incomplete stride between calls
 * and mixes it in only when the value is asked for.
 */
#include "common/digest.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kPrime1 = 0x9e3779b185ebca87ull;
constexpr uint64_t kPrime2 = 0xc2b2ae3d27d4eb4full;
constexpr uint64_t kPrime3 = 0x165667b19e3779f9ull;
constexpr uint64_t kPrime4 = 0x85ebca77c2b2ae63ull;

// bits must be 1 to 63, as a shift by 64 is undefined.
uint64_t RotateLeft(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// Little-endian whatever the host, so that a note means the same on every machine.
uint64_t Le64(const uint8_t* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

uint64_t Round(uint64_t lane, uint64_t word) { return RotateLeft(lane + word * kPrime2, 31) * kPrime1; }

}  // namespace

uint64_t Digest64(const uint8_t* bytes, size_t count) {
    DigestStream digest;
    digest.Add(bytes, count);
    return digest.Value();
}

void DigestStream::Add(const uint8_t* bytes, size_t count) {
    uint64_t hash = hash_;
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    hash_ = hash;
}

// Reads strides * 32 bytes, each lane taking its own 8 of every 32.
void WideDigestStream::Strides(const uint8_t* bytes, size_t strides) {
    // The lanes in locals: stores through the byte pointer could otherwise alias them.
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (; strides > 0; --strides, bytes += 32) {
        a = Round(a, Le64(bytes));
        b = Round(b, Le64(bytes + 8));
        c = Round(c, Le64(bytes + 16));
        d = Round(d, Le64(bytes + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
}

// Blocks of 40 and then 30 bytes: the first runs one stride and holds 8; the second adds 24 to
// fill a stride and holds the last 6.
void WideDigestStream::Add(const uint8_t* bytes, size_t count) {
    count_ += count;
    if (heldCount_ > 0) {
        const size_t take = count < 32 - heldCount_ ? count : 32 - heldCount_;
        std::memcpy(held_ + heldCount_, bytes, take);
        heldCount_ += take;
        bytes += take;
        count -= take;
        // Still short of a stride, and the input is used up; going on would overwrite the held
        // bytes.
        if (heldCount_ < 32) return;
        Strides(held_, 1);
        heldCount_ = 0;
    }
    Strides(bytes, count / 32);
    std::memcpy(held_, bytes + count / 32 * 32, count % 32);
    heldCount_ = count % 32;
}

// Works on a copy of the state, so more bytes may be added afterwards.
uint64_t WideDigestStream::Value() const {
    uint64_t h =
        RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) + RotateLeft(lanes_[2], 12) + RotateLeft(lanes_[3], 18);
    for (uint64_t lane : lanes_) h = (h ^ Round(0, lane)) * kPrime1 + kPrime4;
    // The total length goes in too, counting held bytes as well as whole strides.
    h += count_;
    // Only the first heldCount_ bytes count; those after them may be left from an earlier stride.
    for (size_t i = 0; i < heldCount_; ++i) h = RotateLeft(h ^ (held_[i] * kPrime3), 11) * kPrime1;
    // The shifts carry high bits down, which multiplication alone never does.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

uint64_t WideDigest64(const uint8_t* bytes, size_t count) {
    WideDigestStream digest;
    digest.Add(bytes, count);
    return digest.Value();
}
