// The field-table check that every record's layout assertions rest on: it must refuse a
// table that leaves a member out, puts one out of order or gives a kind the wrong width.
#include <gtest/gtest.h>

#include "common/field_table.h"
#include "common/fields.h"

namespace {

#pragma pack(push, 1)
struct Inner {
    le16 a;
    uint8_t rest[3];
};
struct Sample {
    le16 count;
    CountedString<8> text;
    Inner inner[2];
    le32 stamp;
};
#pragma pack(pop)

constexpr Field kInnerFields[] = {ZORVA_FIELD(Inner, a, kLe16), ZORVA_FIELD(Inner, rest, kOpaque)};
constexpr Field kWhole[] = {
    ZORVA_FIELD(Sample, count, kLe16),
    ZORVA_FIELD(Sample, text, kCounted),
    ZORVA_RECORDS(Sample, inner, kInnerFields),
    ZORVA_FIELD(Sample, stamp, kLe32Signed),
};
constexpr Field kMemberLeftOut[] = {
    ZORVA_FIELD(Sample, count, kLe16),
    ZORVA_RECORDS(Sample, inner, kInnerFields),
    ZORVA_FIELD(Sample, stamp, kLe32Signed),
};
constexpr Field kOutOfOrder[] = {
    ZORVA_FIELD(Sample, text, kCounted),
    ZORVA_FIELD(Sample, count, kLe16),
    ZORVA_RECORDS(Sample, inner, kInnerFields),
    ZORVA_FIELD(Sample, stamp, kLe32Signed),
};
constexpr Field kWrongWidth[] = {
    ZORVA_FIELD(Sample, count, kLe32),
    ZORVA_FIELD(Sample, text, kCounted),
    ZORVA_RECORDS(Sample, inner, kInnerFields),
    ZORVA_FIELD(Sample, stamp, kLe32Signed),
};
constexpr Field kLastLeftOut[] = {
    ZORVA_FIELD(Sample, count, kLe16),
    ZORVA_FIELD(Sample, text, kCounted),
    ZORVA_RECORDS(Sample, inner, kInnerFields),
};

static_assert(FieldsMatch(kWhole, sizeof(Sample)));
static_assert(!FieldsMatch(kMemberLeftOut, sizeof(Sample)));
static_assert(!FieldsMatch(kOutOfOrder, sizeof(Sample)));
static_assert(!FieldsMatch(kWrongWidth, sizeof(Sample)));
static_assert(!FieldsMatch(kLastLeftOut, sizeof(Sample)));
static_assert(!FieldsMatch(kWhole, sizeof(Sample) + 1));
static_assert(FieldOffset(kWhole, "stamp") == 2 + 9 + 10);
static_assert(FieldOffset(kWhole, "missing") == SIZE_MAX);

TEST(FieldTable, TheCheckRefusesATableThatDoesNotCoverItsRecord) {
    // The work is done by the static_asserts above; this names them in the test list.
    EXPECT_TRUE(FieldsMatch(kWhole, sizeof(Sample)));
    EXPECT_EQ(TableSize(kInnerFields), sizeof(Inner));
}

}  // namespace
