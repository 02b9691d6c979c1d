// 64-bit digests of bytes, by which a restore point's note knows its files and the
// records a run appended, so that a later proof can tell those bytes from any others.
//
// Digest64 is FNV-1a: a byte at a time, cheap for a record, slow for a file of many
// megabytes. The wide digest takes a file's bytes 32 at a time in four independent
// lanes (multiply, rotate, multiply), so that the processor works on all four at once;
// it is what notes keep of whole files. Neither is meant to stand up to a forger: they
// tell a file from the other files it could have become.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t Digest64(const uint8_t* bytes, size_t count);

// FNV-1a taken as the bytes come, a block at a time: Value() after every byte was
// added is Digest64 of all of them.
class DigestStream {
public:
    void Add(const uint8_t* bytes, size_t count);
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

// The wide digest, taken as the bytes come; Value() does not depend on how they were
// cut into blocks.
class WideDigestStream {
public:
    void Add(const uint8_t* bytes, size_t count);
    uint64_t Value() const;

private:
    void Strides(const uint8_t* bytes, size_t strides);

    uint64_t lanes_[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull, 0x85ebca77c2b2ae63ull};
    uint64_t count_ = 0;
    uint8_t held_[32] = {};
    size_t heldCount_ = 0;
};

uint64_t WideDigest64(const uint8_t* bytes, size_t count);
