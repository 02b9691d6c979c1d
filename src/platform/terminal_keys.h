// The keys of the bytes a terminal sends, as a DOS keyboard delivers them: Enter,
// Backspace, a character of code page 437 (sent as UTF-8), and the keys of the escape
// sequences of a table, as 0 followed by the scan code.
#pragma once

// What a read of a byte gives besides a byte 0-255.
inline constexpr int kNoByte = -1;      // the wait ran out, or a signal came
inline constexpr int kReadFailed = -2;  // the terminal is gone or failed
// Reads the next byte, waiting at most timeoutMs (negative: no limit).
using ByteReader = int (*)(int timeoutMs);

// Keys decoded but not yet taken (the scan code after a 0), and a byte read too far.
struct KeyDecoder {
    int pendingKeys[8]{};
    int pendingCount = 0;
    int pushedByte = kNoByte;
};

// The next byte: the one read too far, or else read's.
int NextByte(KeyDecoder& d, ByteReader read, int timeoutMs);
// The key that byte b begins, the rest of it read as it comes: its code, or 0 with the
// scan code left for TakeKey; kNoByte when the bytes are no key (an unknown sequence is
// dropped whole); kReadFailed.
int DecodeKey(KeyDecoder& d, ByteReader read, int b);
// The next key decoded but not yet taken; false when there is none.
bool TakeKey(KeyDecoder& d, int& key);
// Forgets the keys decoded and the byte read too far.
void ForgetKeys(KeyDecoder& d);
