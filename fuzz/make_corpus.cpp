// make_corpus DIR: writes the seed inputs of every fuzz target under DIR/<target>/, made
// by the same byte-exact writers the tests use.
#include <cstdio>
#include <string>

#include "fixtures/writers.h"

namespace {

using fixtures::Bytes;

// Set once in main from the argument before the first seed is written; both Seed overloads build
// their paths on it.
std::string dir;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fixtures::WriteFile(dir + "/" + target + "/" + name, bytes);
}

// Copies exactly text.size() bytes and adds no terminator. A literal passed here becomes a
// std::string first, so it would be cut at an embedded zero byte.
void Seed(const std::string& target, const std::string& name, const std::string& text) {
    Seed(target, name, Bytes(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIR\n");
        return 2;
    }
    dir = argv[1];
    fixtures::Bbs bbs = fixtures::SampleBbs();

    fixtures::FastEchoFile fe = bbs.fastecho;
    Seed("fastecho", "sample", fixtures::FastEchoBytes(fe));
    fixtures::FastEchoFile reversed = fe;
    reversed.blocks = {fixtures::GroupBlock(), fixtures::OtherBlock(2, 8), fixtures::AddressBlock()};
    reversed.areas.resize(6);
    Seed("fastecho", "blocks-reversed", fixtures::FastEchoBytes(reversed));
    fixtures::FastEchoFile wide = fe;
    wide.areaRecSize = 240;
    wide.nodeCount = 600;
    wide.nodeRecSize = 20;
    wide.areas.resize(4);
    Seed("fastecho", "long-records-many-nodes", fixtures::FastEchoBytes(wide));
    // The blocks stay as in the sample while the header's counts change, so the two need not
    // agree. The target asks for groups 0 to 31 whatever the count says.
    fixtures::FastEchoFile none = fe;
    none.groupCount = 0;
    none.addressCount = 40;
    none.areas.resize(2);
    Seed("fastecho", "counts-off", fixtures::FastEchoBytes(none));

    // The target cuts its input at sizeof(configrec) and then at sizeof(networkrec), so this order
    // is fixed and the first two parts must have exactly those lengths.
    Seed("telegard", "sample",
         fixtures::Join({fixtures::ConfigTgBytes(bbs.config), fixtures::NetworkBytes(bbs.network),
                         fixtures::MAreasBytes(bbs.mareas)}));

    fixtures::ZorvaDefaults d = fixtures::SampleDefaults();
    for (fixtures::Layout l : {fixtures::Layout::Dos, fixtures::Layout::Os2}) {
        std::string name = l == fixtures::Layout::Dos ? "dos" : "os2";
        Seed("defaults_screen", name,
             fixtures::Join({fixtures::ZorvaDatBytes(d, l), fixtures::NetworkBytes(bbs.network)}));
    }

    Seed("colour_codes", "pipes", "|12Hello |07and |1Fblink |31|3");
    Seed("colour_codes", "backticks", "`1FWhite on blue`0C `G1 `8");
    // These two are the ends of the 32-bit range: -2147483648, and $7FFFFFFF for 2147483647.
    Seed("number_text", "decimal", "  -2147483648");
    Seed("number_text", "hex", "+$7fffFFFF");
    // The first line end parts the drive map from the path. Here ".." takes away DATA and "."
    // takes away nothing, which leaves TG and MAREAS.DAT.
    Seed("dos_path", "drive", "C=/tmp;D=/srv/fido\nC:\\TG\\DATA\\..\\.\\MAREAS.DAT");
    Seed("dos_path", "relative", "c=/tmp\nd:SEMA\\..\\..\\TGLOCK.1");
    Seed("dos_path", "host", "\n/home/sysop/../zorva/");
    Seed("keys", "arrows-and-function-keys", std::string("\x01\x1b[A\x1b[B\x1bOP\x1b[15~\x1b[24~x\x1b\x1b[[A"));
    // 0x9e is 158, an even number, so the target reads lines of up to 158 / 2 = 79 characters. The
    // literal is broken up because C and F are hexadecimal digits and would be taken into the
    // escape before them.
    Seed("keys", "line-with-edits",
         std::string("\x9e"
                     "C:\\TG\x7f\x7f"
                     "FE\x1b") +
             "\xc3\xa9t\xe2\x96\x91\r");
    Seed("areas_bbs", "squish",
         "; comment\r\nNo-name BBS * Anytown! Joe SysOp\r\n  C:\\Max\\Msg\\Piffle  PIFFLE  1:123/456 789\r\n"
         " $C:\\Max\\Msg\\Cackle CACKLE 1:123/456\r\n#$C:\\Max\\Msg\\Pass PASSTHRU 1:123/1\r\n\x1a");
    Seed("areas_bbs", "jam-hudson-lf",
         "My BBS!Sysop\n!D:\\JAM\\LINUX\tLINUX\t2:5020/1\nP FIDOTEST\n42 HUDSON\n$ NOPATH\nLONELY\n");
    Seed("na_list", "backbone",
         "; FIDONET.NA\r\nADS                 Advertising area\r\nBBS_ADS\tBBS ads\r\n\r\nNODESC\r\n");
    Seed("fidoconfig", "areas",
         "# main\nset base=/srv/fido/msgb\ncommentChar ;\nEchoAreaDefaults -b Squish -a 2:280/1507 -g F\n"
         "AreaGroup RU ru.*\nAreaGroupDefaults RU -b Jam -g R\n"
         "EchoArea ru.linux [base]/rulinux -d \"Linux # talk\" 2:5020/1 ; links\n"
         "NetmailArea NETMAIL [HOME]/netmail -b Squish\nLocalArea LOCAL /srv/local -b Jam\n"
         "EchoArea PASS Passthrough -g B\nEchoArea OUT /var/out -b Jam -a 2:5020\nEchoArea CONT /srv/c \\\n -b Jam\n");
    // The target's host answers any path under /etc/fido/ with these same bytes, so the file
    // includes itself. Near its end one endif has no open if, and the last if has no endif.
    Seed("fidoconfig", "conditions-includes",
         "if [OS]==UNIX\ninclude areas\nelseif [OS]=~OS*\nEchoArea X /srv/x -b Jam\nelse\nendif\n"
         "if not [module]==htick\nifdef UNIX\nifndef NONE\ninclude /etc/fido/more\nendif\nendif\nendif\n"
         "EchoArea CMD `echo x`\nEchoArea UNSET [nowhere]/x -b Jam\nendif\nif bogus\n");
    // Record size 64, areas 5 to 8 new of 9, every bit of the template set, 36 users.
    Bytes scan = {64, 0, 5, 0, 9};
    scan.insert(scan.end(), 64, 0xFF);
    // 36 records of 64 bytes make 2304 bytes, whole users only; the target leaves a partial last
    // record out.
    Bytes users = fixtures::MScanBytes(36, 64);
    scan.insert(scan.end(), users.begin(), users.end());
    Seed("scan_flags", "sample", scan);
    return 0;
}
