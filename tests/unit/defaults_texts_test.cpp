// The texts of the defaults screen that come from rules rather than fixed words.
#include <gtest/gtest.h>

#include "defaults/defaults_screen.h"
#include "defaults/flags_editor.h"
#include "platform/build_profile.h"

namespace {

MAreaFlags Flags(uint16_t bits) {
    MAreaFlags f;
    f.bits.set(bits);
    return f;
}

TEST(DefaultsTexts, FlagStrips) {
    struct Case {
        uint16_t bits;
        const char* echo;
        const char* net;
    };
    // A strip has a fixed place for each flag and a dash where the flag is off, and one bit can
    // have different places in the two strips: 0x0020 is the 8 of the echomail strip and the J of
    // the netmail strip.
    const Case cases[] = {
        {0x0020, "-------8-", "---------J"},                                       // the first-run echomail set
        {0x04BD, "1--45678-", "A--D-FGHIJ"},                                       // the first-run netmail set
        {0x0000, "---------", "----------"}, {0x0100, "---------", "----------"},  // mbinternet is in neither strip
        {0x0200, "---------", "--C-------"},                                       // mbfattach: netmail only
        {0x0080, "---------", "---D------"},                                       // mbnocredit: netmail only
        {0x0800, "--------9", "----------"},                                       // mbareasubj: echomail only
        {0xFFFF, "123456789", "ABCDEFGHIJ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EchoFlagStrip(Flags(c.bits)), c.echo) << std::hex << c.bits;
        EXPECT_EQ(NetFlagStrip(Flags(c.bits)), c.net) << std::hex << c.bits;
    }
}

TEST(DefaultsTexts, CodesOutsideTheirRangeHaveNoText) {
    EXPECT_EQ(PostingTypeText(3), "Public/Private");
    EXPECT_EQ(ScanTypeText(2), "Mandatory");
    EXPECT_EQ(SignaturesText(1), "Use Short");
    EXPECT_EQ(AnonymousTypeText(6), "RealName/Handle");
    EXPECT_EQ(AnonymousTrackingText(1), "^aREALNAME Kludge");
    // These three codes lie outside the range of all five functions; -1 and 255 are the two ways a
    // byte with all bits set can arrive.
    for (int code : {-1, 7, 255}) {
        EXPECT_EQ(PostingTypeText(code), "");
        EXPECT_EQ(ScanTypeText(code), "");
        EXPECT_EQ(SignaturesText(code), "");
        EXPECT_EQ(AnonymousTypeText(code), "");
        EXPECT_EQ(AnonymousTrackingText(code), "");
    }
    // The ranges do not start and end alike: 0 is already outside for three of the functions, and
    // 3 is just past the end for scan types.
    EXPECT_EQ(PostingTypeText(0), "");
    EXPECT_EQ(ScanTypeText(3), "");
    EXPECT_EQ(AnonymousTypeText(0), "");
    EXPECT_EQ(AnonymousTrackingText(0), "");
}

TEST(DefaultsTexts, DirectoryPart) {
    EXPECT_EQ(DirectoryPart("C:\\TG\\CONFIG.TG"), "C:\\TG\\");
    EXPECT_EQ(DirectoryPart("C:/tg/data/CONFIG.TG"), "C:/tg/data/");
    EXPECT_EQ(DirectoryPart("CONFIG.TG"), "");
    // The directory part is 3 + 70 + 1 = 74 characters with its closing backslash. An OS/2 build
    // returns it whole, other builds cut it to 67.
    std::string longPath = "C:\\" + std::string(70, 'D') + "\\CONFIG.TG";
    EXPECT_EQ(DirectoryPart(longPath).size(), kOs2Build ? size_t(74) : size_t(67));
}

}  // namespace
