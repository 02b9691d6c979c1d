// The tossers' area lists: AREAS.BBS, .NA lists and fidoconfig, each on lines of the
// forms their documentation gives, on damaged files, and cut at every length.
#include <gtest/gtest.h>

#include <map>

#include "common/wildcard.h"
#include "fixtures/area_lists.h"
#include "foreign/area_list_kind.h"
#include "foreign/areas_bbs.h"
#include "foreign/crashmail.h"
#include "foreign/fidoconfig.h"
#include "foreign/na_list.h"
#include "platform/dos_path.h"

namespace {

// One area as a line: "TAG format [path] [desc "..."] [group G] [address A] [type T]
// [unusable: why] @line".
std::string Show(const SourceArea& a) {
    // Optional parts appear only when they are set, so an expected line without "group" or
    // "address" also demands that the reader left that field empty. Echomail is the type that goes
    // unsaid. The text after "unusable" stands last before the line number, because it is free
    // text that may hold blanks.
    std::string s = a.tag + " " + SourceFormatName(a.format);
    if (!a.dosPath.empty()) s += " " + a.dosPath;
    if (!a.description.empty()) s += " desc \"" + a.description + "\"";
    if (!a.group.empty()) s += " group " + a.group;
    if (a.address.given) s += " address " + WantedAddressText(a.address);
    if (a.type != SourceAreaType::kEchomail) s += std::string(" type ") + SourceAreaTypeName(a.type);
    if (!a.unusable.empty()) s += " unusable: " + a.unusable;
    return s + " @" + std::to_string(a.line);
}

// Areas come first in the order they were read, then the problems. An expected list therefore ends
// with its problems even when they belong to earlier lines than the areas. As the whole vectors
// are compared, an extra area or an extra problem fails a case just as a lost one does.
std::vector<std::string> Shown(const AreaList& list) {
    std::vector<std::string> lines;
    for (const SourceArea& a : list.areas) lines.push_back(Show(a));
    for (const ListProblem& p : list.problems) lines.push_back("problem " + ListProblemText(p));
    return lines;
}

// One input for a reader of a single text, shared by the AREAS.BBS, .NA and crashmail tests. The
// name serves only to identify the row in a failure.
struct TextCase {
    const char* name;
    std::string text;
    // Lines in the form Shown gives. An empty list demands silence: no area and no problem.
    std::vector<std::string> expected;
};

TEST(AreasBbs, ReadsTheFormsTossersWrite) {
    // Two kinds of damage end differently. A line with a tag but no path, such as "$ NOPATH",
    // still gives an area, marked unusable, because it can be named to the user. A line with a
    // path but no tag cannot be named, so it becomes a problem. The closing byte 0x1A of the first
    // sample is the DOS end-of-file mark and gives neither.
    const TextCase cases[] = {
        {"squish sample: origin, comments, marks, links",
         "; Like all standard AREAS.BBS files, the first NON-COMMENT line should\r\n"
         ";\r\n"
         "No-name BBS * Anytown, Anystate! Joe SysOp\r\n"
         "\r\n"
         "  C:\\Max\\Msg\\Piffle     PIFFLE          1:123/456 789\r\n"
         " $C:\\Max\\Msg\\Cackle     CACKLE          1:123/456\r\n"
         "#$C:\\Max\\Msg\\Pass       PASSTHRU        1:123/1 2 3\r\n"
         "#C:\\Max\\Msg\\Dupes       OLDPASS\r\n"
         "\x1a",
         {"PIFFLE *.MSG C:\\Max\\Msg\\Piffle @5", "CACKLE Squish C:\\Max\\Msg\\Cackle @6",
          "PASSTHRU passthrough C:\\Max\\Msg\\Pass @7", "OLDPASS passthrough C:\\Max\\Msg\\Dupes @8"}},
        {"JAM, the path P, Hudson boards, tabs, LF only, lower case",
         "My BBS!Sysop\n"
         "!D:\\JAM\\LINUX\tLINUX\t2:5020/1\n"
         "P\tFIDOTEST 2:5020/2\n"
         "p fidotest2\n"
         "42 HUDSON.AREA 2:5020/3\n"
         "!$D:\\X\\BOTH BOTH\n",
         {"LINUX JAM D:\\JAM\\LINUX @2", "FIDOTEST passthrough @3", "fidotest2 passthrough @4", "HUDSON.AREA Hudson @5",
          "BOTH other D:\\X\\BOTH @6"}},
        {"a path with no tag, marks with no path, a control character",
         "Origin ! Sysop\r\n"
         "$C:\\MSG\\LONELY\r\n"
         "$ NOPATH 1:2/3\r\n"
         "C:\\MSG\\BAD\x01 BAD\r\n"
         "C:\\MSG\\GOOD GOOD\r",
         {"NOPATH Squish unusable: names no path after its marks @3", "GOOD *.MSG C:\\MSG\\GOOD @5",
          "problem AREAS.BBS:2: names no area tag after the path \"$C:\\MSG\\LONELY\"",
          "problem AREAS.BBS:4: holds control characters: not a line of text"}},
        {"only the origin line", "; nothing here\nThe BBS ! Me\n", {}},
        {"empty file", "", {}},
    };
    for (const TextCase& c : cases) {
        AreaList list = ReadAreasBbs(c.text, "AREAS.BBS");
        EXPECT_EQ(Shown(list), c.expected) << c.name;
    }
    AreaList sample = ReadAreasBbs(cases[0].text, "AREAS.BBS");
    EXPECT_EQ(sample.origin, "No-name BBS * Anytown, Anystate! Joe SysOp");
    EXPECT_EQ(sample.originLine, 3);
}

TEST(NaList, ReadsTagsAndDescriptions) {
    // The tag ends at the first blank or tab, and the rest is the description: blanks around it
    // go, while the double blank inside "Linux  and friends" stays. The length 15 in the binary
    // case leaves off the final line feed, so that line is also one without an end. The 5000
    // letters of the last case show that no fixed line buffer cuts a description.
    const TextCase cases[] = {
        {"backbone list with comments, tabs and CR LF",
         "; FIDONET.NA\r\n"
         "ADS                 Advertising area\r\n"
         "BBS_ADS\tBBS advertisements  \r\n"
         "\r\n"
         "NODESC\r\n"
         "   LINUX   Linux  and friends\r\n",
         {"ADS none desc \"Advertising area\" @2", "BBS_ADS none desc \"BBS advertisements\" @3", "NODESC none @5",
          "LINUX none desc \"Linux  and friends\" @6"}},
        {"a binary line among text",
         std::string("GOOD Good\n\x01\x02\x03 x\n", 15),
         {"GOOD none desc \"Good\" @1", "problem ECHO.NA:2: holds control characters: not a line of text"}},
        {"a long line",
         "LONG " + std::string(5000, 'x') + "\n",
         {"LONG none desc \"" + std::string(5000, 'x') + "\" @1"}},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Shown(ReadNaList(c.text, "ECHO.NA")), c.expected) << c.name;
}

// Files held in memory, the drive map C=/srv/bbs/c;D=/srv/fido, and an environment.
struct FakeSystem {
    // Contents by full host path. The lookup is exact, so a test must use the very path the reader
    // will ask for, including the directory that a relative include is resolved to.
    std::map<std::string, std::string> files;
    // A name that is not in this map counts as not set, which differs from one set to an empty
    // value.
    std::map<std::string, std::string> environment;
    // Maps a host directory to the root of a DOS drive: /srv/fido/msgb becomes D:\\msgb. A test
    // that needs other drives assigns this member before it reads a configuration.
    std::vector<DriveMapping> drives = ParseDriveMap("C=/srv/bbs/c;D=/srv/fido");

    // The three functions capture this and look things up when they are called. The FakeSystem
    // must therefore outlive the host and any function copied out of it, while changes to its maps
    // after this call are still seen.
    FidoconfigHost Host() const {
        FidoconfigHost host;
        host.readFile = [this](const std::string& path, std::string& text, std::string& error) {
            auto f = files.find(path);
            if (f == files.end()) {
                // This text reaches the expected results: the reader appends it to its own message
                // about a file that cannot be read.
                error = "No such file or directory";
                return false;
            }
            text = f->second;
            return true;
        };
        host.dosPathOf = [this](const std::string& path, std::string&) {
            char drive = 0;
            std::vector<std::string> rest;
            // An empty result means that no drive covers the path. The readers answer it by
            // keeping the area and marking it unusable, as the OUTSIDE and FAR rows expect, so an
            // empty string must not be returned for a path that was placed.
            if (!DriveOfHostNames(drives, HostNames(path), drive, rest)) return std::string();
            return DosForm(drive, rest, !path.empty() && path.back() == '/');
        };
        host.environment = [this](const std::string& name, std::string& value) {
            // Returning false leaves value untouched. The reader then reports the name in brackets
            // as not set and gives no area for that line.
            auto v = environment.find(name);
            if (v == environment.end()) return false;
            value = v->second;
            return true;
        };
        return host;
    }
};

// One configuration of one or more files. The crashmail and AREAS.BBS tests need no such type,
// because their readers take a single text.
struct ConfigCase {
    const char* name;
    // An include with a relative name is looked up beside the main file, so "include areas" finds
    // /etc/fido/areas. A path that is included but not listed here plays a file that does not
    // exist.
    std::map<std::string, std::string> files;  // "/etc/fido/config" is read first
    std::vector<std::string> expected;
};

TEST(Fidoconfig, ReadsAreasAsHptDoes) {
    const ConfigCase cases[] = {
        {"the keywords, options and area kinds",
         {{"/etc/fido/config",
           "# main fidoconfig file\n"
           "Address 2:5020/9999.99\n"
           "NetmailArea NETMAIL /srv/fido/msgb/netmail -b Squish\n"
           "EchoArea linux.develop.ger /srv/fido/msgb/linux.develop.ger -b Squish -a 2:2433/1247 -g A "
           "-dupeCheck move -dupehistory 11 -d \"Linux development\" 2:2433/1245 -def\n"
           "echoarea SU.GENERAL /srv/bbs/c/jam/sugen -b jam -g RUSSIAN -d \"General talk\" -p 14 2:5020/1\n"
           "ECHOAREA PASS.ME Passthrough -g B 2:5020/1\n"
           "EchoArea FORCED /srv/fido/msgb/forced -b Jam -pass\n"
           "EchoArea PLAIN /srv/fido/msgb/plain/\n"
           "LocalArea MY.LOCAL /srv/fido/msgb/local -b Jam\n"
           "BadArea BAD /srv/fido/msgb/bad -b Squish\n"
           "DupeArea DUPES /srv/fido/msgb/dupes -b Squish\n"}},
         // No -b and no defaults: Squish; no -a: the first Address.
         {"NETMAIL Squish D:\\msgb\\netmail address 2:5020/9999.99 type netmail @3",
          "linux.develop.ger Squish D:\\msgb\\linux.develop.ger desc \"Linux development\" group A address 2:2433/1247 @4",
          "SU.GENERAL JAM C:\\jam\\sugen desc \"General talk\" group RUSSIAN address 2:5020/9999.99 @5",
          "PASS.ME passthrough group B address 2:5020/9999.99 @6", "FORCED passthrough address 2:5020/9999.99 @7",
          "PLAIN Squish D:\\msgb\\plain\\ address 2:5020/9999.99 @8",
          "MY.LOCAL JAM D:\\msgb\\local address 2:5020/9999.99 type local @9"}},
        {"paths the drive map cannot place, and bad options",
         {{"/etc/fido/config",
           "EchoArea OUTSIDE /var/spool/fido/outside -b Jam\n"
           "EchoArea RELATIVE msgb/relative -b Jam\n"
           "EchoArea BADADDR /srv/fido/a -b Jam -a 2:5020\n"
           "EchoArea HUDSON /srv/fido/h -b Hudson\n"
           "EchoArea NOVALUE /srv/fido/n -b Jam -d\n"
           "EchoArea LONELY\n"
           "EchoArea\n"}},
         {"OUTSIDE JAM unusable: its path /var/spool/fido/outside lies under no mapped drive @1",
          "RELATIVE JAM unusable: its path msgb/relative is not a full host path @2",
          "BADADDR JAM D:\\a unusable: its address -a 2:5020 is not a network address @3",
          "problem /etc/fido/config:4: the message base format -b Hudson is none of Squish, Jam and Msg",
          "problem /etc/fido/config:5: the option -d has no value",
          "problem /etc/fido/config:6: EchoArea names no path", "problem /etc/fido/config:7: EchoArea names no area"}},
        {"include, set and [VAR], comments and continuations",
         {{"/etc/fido/config",
           "set base=/srv/fido/msgb\n"
           "Set JAMOPTS=-b Jam -g J\n"
           "commentChar ;\n"
           "include areas   ; the areas live apart\n"
           "include /etc/fido/missing\n"
           "EchoArea HOMED [HOME]/x -b Jam\n"
           "EchoArea UNSET [nowhere]/x -b Jam\n"},
          {"/etc/fido/areas",
           "EchoArea ONE [base]/one [JAMOPTS] \\\n"
           "   -d \"first # not a comment\"\n"
           "; EchoArea COMMENTED /srv/fido/c\n"
           "EchoArea TWO [BASE]/two [jamopts] ; a comment\n"}},
         {"ONE JAM D:\\msgb\\one desc \"first # not a comment\" group J @1", "TWO JAM D:\\msgb\\two group J @4",
          "HOMED JAM C:\\home\\x @6",
          "problem /etc/fido/config:5: includes /etc/fido/missing, which cannot be read: No such file or directory",
          "problem /etc/fido/config:7: [nowhere] is not set"}},
        {"conditions",
         {{"/etc/fido/config",
           "if [OS]==UNIX\n"
           "EchoArea UNIXONLY /srv/fido/u -b Jam\n"
           "elseif [OS]==OS/2\n"
           "EchoArea OS2 /srv/fido/o -b Jam\n"
           "else\n"
           "EchoArea OTHER /srv/fido/x -b Jam\n"
           "endif\n"
           "if [module]==htick\n"
           "include /etc/fido/fileareas\n"
           "endif\n"
           "if not [module] == htick\n"
           "EchoArea NOTHTICK /srv/fido/n -b Jam\n"
           "endif\n"
           "ifdef UNIX\n"
           "  ifndef NOSUCH\n"
           "EchoArea NESTED /srv/fido/nested -b Jam\n"
           "  endif\n"
           "endif\n"
           "if [MODULE] =~ h?t*\n"
           "EchoArea PATTERN /srv/fido/p -b Jam\n"
           "endif\n"
           "if [OS]!=UNIX\n"
           "if bogus\n"
           "EchoArea NEVER /srv/fido/never -b Jam\n"
           "endif\n"
           "endif\n"
           "endif\n"
           "if nonsense\n"}},
         {"UNIXONLY JAM D:\\u @2", "NOTHTICK JAM D:\\n @12", "NESTED JAM D:\\nested @16", "PATTERN JAM D:\\p @20",
          "problem /etc/fido/config:27: endif without an if before it",
          "problem /etc/fido/config:28: the condition \"nonsense\" is not understood: taken as false",
          "problem /etc/fido/config:28: if without endif"}},
        {"defaults: EchoAreaDefaults, AreaGroup and AreaGroupDefaults",
         {{"/etc/fido/config",
           "EchoAreaDefaults -b Squish -a 2:280/1507 -g F 2:280/1126\n"
           "AreaGroup RUSSIAN ru.* su.*\n"
           "AreaGroupDefaults RUSSIAN -b Jam -g R\n"
           "EchoArea fidosoft.husky /srv/fido/husky -d \"husky development\" 2:280/6207\n"
           "EchoArea ru.linux /srv/fido/rulinux\n"
           "EchoArea su.own /srv/fido/suown -b Msg\n"
           "NetmailArea NETMAIL /srv/fido/netmail\n"
           "EchoAreaDefaults OFF\n"
           "EchoArea after.off /srv/fido/after\n"
           "EchoAreaDefaults passthrough -g P\n"
           "EchoArea passed /srv/fido/passed\n"
           "EchoArea kept /srv/fido/kept -b Jam\n"}},
         {"fidosoft.husky Squish D:\\husky desc \"husky development\" group F address 2:280/1507 @4",
          "ru.linux JAM D:\\rulinux group R address 2:280/1507 @5",
          // A netmail area takes no defaults: Squish. After the first EchoAreaDefaults line
          // (OFF too) a base without -b is *.MSG; passthrough defaults win over -b.
          "su.own *.MSG D:\\suown group R address 2:280/1507 @6", "NETMAIL Squish D:\\netmail type netmail @7",
          "after.off *.MSG D:\\after @9", "passed passthrough group P @11", "kept passthrough group P @12"}},
        {"defaults as they stand at each line",
         {{"/etc/fido/config",
           "Address 2:5020/1\n"
           "Address 2:5020/2\n"
           "EchoArea BEFORE /srv/fido/before\n"
           "EchoAreaDefaults -b Jam -g A -d \"From the defaults\"\n"
           "AreaGroup RU ru.*,su.*\n"
           "AreaGroup BARE bare.*\n"
           "AreaGroupDefaults RU -g R\n"
           "AreaGroupDefaults NOSUCH -g N\n"
           "EchoAreaDefaults -b Squish -g B -a 2:5020/2\n"
           "EchoArea ru.linux /srv/fido/rulinux\n"
           "EchoArea SU.HUMOR /srv/fido/suhumor -d \"Humor\"\n"
           "EchoArea bare.one /srv/fido/bare\n"
           "EchoArea plain /srv/fido/plain\n"
           "LocalArea LOCAL /srv/fido/local\n"
           "EchoAreaDefaults -pass\n"
           "EchoArea PASSED 2:5020/7\n"
           "EchoArea NOPATH\n"}},
         {"BEFORE Squish D:\\before address 2:5020/1 @3",
          // The group's defaults are EchoAreaDefaults as they stood at AreaGroupDefaults.
          "ru.linux JAM D:\\rulinux group R address 2:5020/1 @10",
          "SU.HUMOR JAM D:\\suhumor desc \"Humor\" group R address 2:5020/1 @11",
          // A group without AreaGroupDefaults starts from nothing.
          "bare.one Squish D:\\bare address 2:5020/1 @12", "plain Squish D:\\plain group B address 2:5020/2 @13",
          "LOCAL Squish D:\\local address 2:5020/1 type local @14", "PASSED passthrough address 2:5020/1 @16",
          "NOPATH passthrough address 2:5020/1 @17",
          "problem /etc/fido/config:8: AreaGroupDefaults for NOSUCH, which no AreaGroup line before it defines"}},
        {"a point's configuration",
         {{"/etc/fido/config",
           "# hpt on a point\n"
           "Sysop Joe Point\n"
           "Address 2:5020/1042.7\n"
           "Inbound /var/spool/ftn/inbound\n"
           "Link Boss\n"
           "Aka 2:5020/1042\n"
           "ourAka 2:5020/1042.7\n"
           "Password s3cret\n"
           "EchoAreaDefaults -b Jam -dupeCheck del -dupeHistory 14 2:5020/1042\n"
           "NetmailArea NetmailArea /home/joe/fido/msgbase/netmail -b Jam\n"
           "BadArea BadArea /home/joe/fido/msgbase/bad -b Jam\n"
           "DupeArea DupeArea /home/joe/fido/msgbase/dupes -b Jam\n"
           "EchoArea SU.GENERAL /home/joe/fido/msgbase/sugen 2:5020/1042\n"
           "EchoArea RU.LINUX /home/joe/fido/msgbase/rulinux -d \"Linux\" 2:5020/1042\n"}},
         {"NetmailArea JAM address 2:5020/1042.7 type netmail unusable: its path /home/joe/fido/msgbase/netmail lies "
          "under no mapped drive @10",
          "SU.GENERAL JAM address 2:5020/1042.7 unusable: its path /home/joe/fido/msgbase/sugen lies under no mapped "
          "drive @13",
          "RU.LINUX JAM desc \"Linux\" address 2:5020/1042.7 unusable: its path /home/joe/fido/msgbase/rulinux lies "
          "under no mapped drive @14"}},
        {"a node's configuration, with links, routes and groups",
         {{"/etc/fido/config",
           "Name Our Station\n"
           "Address 2:5020/9999\n"
           "Address 2:5020/9998\n"
           "set MSGB=/srv/fido/msgbase\n"
           "Link Uplink\n"
           "Aka 2:5020/1\n"
           "Password up-s3cret\n"
           "EchoMailFlavour Crash\n"
           "Route crash 2:5020/1 2:*\n"
           "EchoAreaDefaults -b Squish -dupeHistory 11 -g A\n"
           "AreaGroup LOCALNET 2:5020.*\n"
           "AreaGroupDefaults LOCALNET -b Jam -g L -a 2:5020/9998\n"
           "NetmailArea NETMAIL [MSGB]/netmail -b Squish\n"
           "EchoArea FIDOTEST [MSGB]/fidotest 2:5020/1\n"
           "EchoArea 2:5020.SYSOP [MSGB]/local.sysop -d \"Our sysops\" 2:5020/1\n"
           "EchoArea R50.OLD [MSGB]/r50old -b Msg 2:5020/1\n"}},
         {"NETMAIL Squish D:\\msgbase\\netmail address 2:5020/9999 type netmail @13",
          "FIDOTEST Squish D:\\msgbase\\fidotest group A address 2:5020/9999 @14",
          "2:5020.SYSOP JAM D:\\msgbase\\local.sysop desc \"Our sysops\" group L address 2:5020/9998 @15",
          "R50.OLD *.MSG D:\\msgbase\\r50old group A address 2:5020/9999 @16"}},
        {"a configuration moved from DOS: CR LF, DOS paths hpt on this system takes for no path",
         {{"/etc/fido/config",
           "Address 2:5020/77\r\n"
           "EchoAreaDefaults -b Jam\r\n"
           "EchoArea FIDOTEST C:\\FIDO\\MSGBASE\\FIDOTEST 2:5020/1\r\n"
           "EchoArea MOVED /srv/fido/moved 2:5020/1\r\n"
           "ECHOAREA PASSED passthrough 2:5020/1\r\n"}},
         {"MOVED JAM D:\\moved address 2:5020/77 @4", "PASSED passthrough address 2:5020/77 @5",
          "problem /etc/fido/config:3: EchoArea names no path"}},
        {"a node's configuration with many keywords that say nothing of areas",
         {{"/etc/fido/config",
           "Version 1.9\n"
           "Name Our Station\nLocation Moscow, Russia\nSysop Ivan Sysop\n"
           "Address 2:5020/9999\n"
           "Inbound /var/spool/ftn/in\nProtInbound /var/spool/ftn/in.sec\nLocalInbound /var/spool/ftn/local\n"
           "Outbound /var/spool/ftn/out\nTempOutbound /var/spool/ftn/tmp.out\nLogFileDir /var/log/husky\n"
           "DupeHistoryDir /var/lib/husky/dupes\nNodelistDir /var/lib/husky/nodelist\nMsgBaseDir /srv/fido/msgb\n"
           "Semadir /var/lib/husky/sema\nLockFile /var/lock/hpt\nLogLevels 1-9\nScreenLogLevels 1-6\n"
           "EchoTossLog /var/log/husky/toss.log\nImportLog /var/log/husky/import.log\n"
           "Pack zip zip -9 -j -q $a $f\nUnpack \"unzip -j -Loqq $a $f -d $p\" 0 504b0304\n"
           "Robot default\nAreafixFromName Areafix robot\nFilefixFromName Filefix robot\nAreafixPwd s3cret\n"
           "Robot areafix\nHelpFile /etc/fido/areafix.hlp\nQueueFile /var/lib/husky/queue\n"
           "Carbonto Ivan Sysop\nCarbonCopy PERSONAL.MAIL\n"
           "LinkDefaults begin\nEchoMailFlavour Normal\nLinkDefaults end\n"
           "Link Uplink\nAka 2:5020/1\nourAka 2:5020/9999\nPassword up-s3cret\nPktPwd up-pkt\n"
           "AutoCreate on\nAutoCreateDefaults -b Jam -dupeCheck move\nForwardRequests on\nPackNetmail on\n"
           "Route crash 2:5020/1 2:*\nRouteMail hold 2:5020/1 2:5020/*\n"
           "elif [OS]==OS/2\n"  // hpt's other spelling of elseif, here with no if before it
           "EchoAreaDefaults -b Jam\n"
           "EchoArea FIDOTEST /srv/fido/msgb/fidotest 2:5020/1\n"
           "FileArea FILES /srv/fido/files -p 30\n"
           "if [OS]==OS/2\n"
           "Nonsense said only where the condition does not hold\n"
           "endif\n"}},
         {"FIDOTEST JAM D:\\msgb\\fidotest address 2:5020/9999 @48",
          "problem /etc/fido/config:46: elif without an if before it"}},
        {"a crashmail.prefs read as a fidoconfig, and misspelt keywords",
         {{"/etc/fido/config",
           "; crashmail.prefs\n"
           "SYSOP \"Joe\"\n"
           "AKA 2:200/108.7\n"
           "NODE 2:200/100 \"\" \"s3cretpw\" PACKNETMAIL\n"
           "AREAFIXINFO \"afixpw\" \"AB\" \"\" \"\"\n"
           "AREA \"R20_A\" 2:200/108.7 JAM \"/srv/fido/a\"\n"
           "Address 2:5020/1\n"
           "EchoAria TYPO /srv/fido/typo -b Jam\n"
           "s3cret-on-a-line-of-its-own\n"
           "AreafixNoSuchThing on\n"
           "EchoArea GOOD /srv/fido/good -b Jam\n"}},
         {"GOOD JAM D:\\good address 2:5020/1 @11",
          "problem /etc/fido/config:1: begins with a word that is no fidoconfig keyword",
          "problem /etc/fido/config:4: begins with a word that is no fidoconfig keyword",
          "problem /etc/fido/config:5: begins with a word that is no fidoconfig keyword",
          "problem /etc/fido/config:6: begins with a word that is no fidoconfig keyword",
          "problem /etc/fido/config:8: begins with a word that is no fidoconfig keyword",
          "problem /etc/fido/config:9: begins with a word that is no fidoconfig keyword",
          "problem /etc/fido/config:10: begins with a word that is no fidoconfig keyword"}},
        {"include loops and commands",
         {{"/etc/fido/config",
           "include /etc/fido/config\n"
           "include loop\n"
           "Name Station under `uname -a`\n"
           "EchoArea CMD `echo /srv/fido/x` -b Jam\n"},
          {"/etc/fido/loop", "include /etc/fido/loop\nEchoArea INLOOP /srv/fido/l -b Jam\n"}},
         {"INLOOP JAM D:\\l @2", "problem /etc/fido/config:1: includes /etc/fido/config, which is being read already",
          "problem /etc/fido/loop:1: includes /etc/fido/loop, which is being read already",
          "problem /etc/fido/config:4: needs the output of a command, which is not run here"}},
    };
    for (const ConfigCase& c : cases) {
        // A new system for each case keeps the files of one configuration from satisfying an
        // include in the next.
        FakeSystem system;
        system.files = c.files;
        // The home directory lies below the C drive's root, so [HOME]/x can be placed and comes
        // out as C:\\home\\x.
        system.environment = {{"HOME", "/srv/bbs/c/home"}};
        EXPECT_EQ(Shown(ReadFidoconfig("/etc/fido/config", system.Host())), c.expected) << c.name;
    }
}

// crashmail.prefs as crashmail's example configuration writes it, with what crashmail
// itself takes of each area (as crashexport lists them in GoldED form: tag, description,
// group, type, format, path, AKA).
TEST(Crashmail, ReadsAreasAsCrashmailDoes) {
    FakeSystem system;
    // The function is copied out of a temporary host, which is gone after this line. It refers to
    // system and not to that host, so it works as long as system does.
    const HostBasePlacer place = system.Host().dosPathOf;
    const std::string head =
        "; CrashMail configuration\n"
        "SYSOP \"Johan Billing\"\n"
        "LOGFILE \"/var/log/crashmail.log\"\n"
        "INBOUND \"/var/spool/ftn/inb\"\n"
        "GROUPNAME A \"Molia\"\n"
        "PACKER \"ZIP\" \"/usr/bin/zip -j %a %f\" \"/usr/bin/unzip -j %a\" \"PK\"\n"
        "AKA 2:200/207.6\n"
        "DOMAIN \"FidoNet\"\n"
        "AKA 2:200/108.7\n"
        "NODE 2:200/100.0 \"ZIP\" \"\" PACKNETMAIL AUTOADD\n"
        "DEFAULTGROUP A\n"
        "NODE 2:200/207.5 \"LHA\" \"secret\" NOTIFY FORWARDREQ PACKNETMAIL AUTOADD\n"
        "AREAFIXINFO \"secret\" \"\" \"\" \"\" \n"
        "REMOTESYSOP \"Johannes Nilsson\"\n"
        "ROUTE \"2:200/*.*\" \"2:200/100.0\" 2:200/108.7\n";
    // GROUP, DESCRIPTION and UNCONFIRMED belong to the area line before them. After a refused area
    // line, a description is dropped without a message, as with "goes nowhere"; before any area
    // line it is a problem. Tags that are DEFAULT or begin with DEFAULT_ are templates, while
    // DEFAULTS is an ordinary area. Words are cut to 79 characters before the path is placed:
    // /srv/fido/ takes 10 of them, which leaves 69 of the 100 letters after D:\\.
    const TextCase cases[] = {
        {"the example's areas",
         head + "NETMAIL \"NETMAIL\" 2:200/108.7 JAM \"/srv/fido/msg/NETMAIL\"\n"
                "\n"
                "AREA \"BAD\" 2:200/108.7 JAM \"/srv/fido/msg/BAD\"\n"
                "AREA \"DEFAULT_A\" 2:200/108.7 JAM \"/srv/fido/msg/%a\"\n"
                "AREA \"R20_INTRESSE\" 2:200/108.7 JAM \"/srv/fido/msg/R20INT\"\n"
                "EXPORT %2:200/100.0\n"
                "DESCRIPTION \"Intresseklubben\"\n"
                "GROUP A\n"
                "\n"
                "AREA \"R20_TRASHCAN\" 2:200/207.6 JAM \"/srv/fido/msg/R20TRASH\"\n"
                "EXPORT %2:200/100.0\n"
                "DESCRIPTION \"Soptunnan\"\n"
                "GROUP a\n",
         {"NETMAIL JAM D:\\msg\\NETMAIL address 2:200/108.7 type netmail @16",
          "BAD JAM D:\\msg\\BAD address 2:200/108.7 unusable: crashmail's area for bad messages is not imported @18",
          "DEFAULT_A JAM address 2:200/108.7 unusable: crashmail's template for new areas is not imported @19",
          "R20_INTRESSE JAM D:\\msg\\R20INT desc \"Intresseklubben\" group A address 2:200/108.7 @20",
          "R20_TRASHCAN JAM D:\\msg\\R20TRASH desc \"Soptunnan\" group A address 2:200/207.6 @25"}},
        {"MSG, passthrough, local, unconfirmed, DEFAULT, keywords in any case, tabs, CR LF",
         head + "area\tR20_MSG 2:200/207.6 msg /srv/fido/msg/r20msg\r\n"
                "GROUP B\r\n"
                "AREA PASS 2:200/108.7\r\n"
                "LocalArea \"LOCAL\" 2:200/108.7 JAM \"/srv/fido/msg/local\"\r\n"
                "description \"Local \\\"stuff\\\"\"\r\n"
                "AREA \"NEW\" 2:200/108.7 JAM \"/srv/fido/msg/new\"\r\n"
                "UNCONFIRMED\r\n"
                "AREA \"default\" 2:200/108.7 JAM \"/srv/fido/msg/%8\"\r\n"
                "AREA \"DEFAULTS\" 2:200/108.7 JAM \"/srv/fido/msg/defaults\"\r\n",
         {"R20_MSG *.MSG D:\\msg\\r20msg group B address 2:200/207.6 @16", "PASS passthrough address 2:200/108.7 @18",
          "LOCAL JAM D:\\msg\\local desc \"Local \"stuff\"\" address 2:200/108.7 type local @19",
          "NEW JAM D:\\msg\\new address 2:200/108.7 unusable: unconfirmed: crashmail takes it as not there @21",
          "default JAM address 2:200/108.7 unusable: crashmail's template for new areas is not imported @23",
          "DEFAULTS JAM D:\\msg\\defaults address 2:200/108.7 @24"}},
        {"host paths under no drive, relative, long words cut as crashmail cuts them",
         head +
             "AREA FAR 2:200/108.7 JAM /var/spool/ftn/far\n"
             "AREA REL 2:200/108.7 JAM msg/rel\n"
             "AREA LONG 2:200/108.7 JAM /srv/fido/" +
             std::string(100, 'x') +
             "\n"
             "DESCRIPTION \"" +
             std::string(100, 'd') + "\"\n",
         {"FAR JAM address 2:200/108.7 unusable: its path /var/spool/ftn/far lies under no mapped drive @16",
          "REL JAM address 2:200/108.7 unusable: its path msg/rel is not a full host path @17",
          "LONG JAM D:\\" + std::string(69, 'x') + " desc \"" + std::string(79, 'd') + "\" address 2:200/108.7 @18"}},
        {"lines crashmail refuses",
         head + "AREA\n"
                "AREA NOAKA\n"
                "AREA X 2:200\n"
                "AREA Y 2:999/1 JAM /srv/fido/msg/y\n"
                "DESCRIPTION \"goes nowhere\"\n"
                "AREA Z 2:200/108.7 SQUISH /srv/fido/msg/z\n"
                "AREA W 2:200/108.7 JAM\n"
                "NETMAIL NET 2:200/108.7\n"
                "AREA BAD 2:200/108.7\n"
                "AREA OK 2:200/108.7 JAM /srv/fido/msg/ok\n"
                "GROUP 1\n"
                "GROUP \"\"\n"
                "DESCRIPTION\n"
                "AKA nowhere\n"
                "AREA \"CTRL\x01\" 2:200/108.7 JAM /srv/fido/msg/ctrl\n",
         {"OK JAM D:\\msg\\ok address 2:200/108.7 @25", "problem crashmail.prefs:16: AREA names no area tag",
          "problem crashmail.prefs:17: AREA \"NOAKA\" names no AKA",
          "problem crashmail.prefs:18: AREA \"X\": its AKA 2:200 is no network address",
          "problem crashmail.prefs:19: AREA \"Y\": its AKA 2:999/1 is on no AKA line before it",
          "problem crashmail.prefs:21: AREA \"Z\": the message base format SQUISH is neither JAM nor MSG",
          "problem crashmail.prefs:22: AREA \"W\" names no path after JAM",
          "problem crashmail.prefs:23: NETMAIL \"NET\" names no message base, which only an echomail area may go without",
          "problem crashmail.prefs:24: AREA \"BAD\" names no message base, which only an echomail area may go without",
          "problem crashmail.prefs:26: GROUP 1 is no group letter A to Z",
          "problem crashmail.prefs:27: GROUP names nothing", "problem crashmail.prefs:28: DESCRIPTION names nothing",
          "problem crashmail.prefs:29: AKA names no network address",
          "problem crashmail.prefs:30: holds control characters: not a line of text"}},
        {"an area line before any AKA, a description before any area, no AKA at all",
         "DESCRIPTION \"first\"\nAREA A 2:200/108.7 JAM /srv/fido/msg/a\n",
         {"problem crashmail.prefs:1: DESCRIPTION with no area line before it",
          "problem crashmail.prefs:2: AREA \"A\": its AKA 2:200/108.7 is on no AKA line before it",
          "problem crashmail.prefs: has no AKA line, which crashmail needs"}},
        {"comments, and words crashmail does not know, never shown",
         head + ";AREA \"COMMENTED\" 2:200/108.7 JAM /srv/fido/msg/c\n"
                "  ; AREA X\n"
                "# hash\n"
                "\"sysop\" \"quoted keyword\"\n"
                "s3cretword 2:200/100.0\n"
                "\"\" empty\n"
                "AREAX \"Y\" 2:200/108.7\n",
         {"problem crashmail.prefs:18: begins with a word that is no crashmail keyword",
          "problem crashmail.prefs:20: begins with a word that is no crashmail keyword",
          "problem crashmail.prefs:21: begins with a word that is no crashmail keyword",
          "problem crashmail.prefs:22: begins with a word that is no crashmail keyword"}},
    };
    for (const TextCase& c : cases) {
        // Kept in a variable because it is needed twice: for the exact comparison, and for the
        // search through each line for words that must not appear.
        const std::vector<std::string> shown = Shown(ReadCrashmail(c.text, "crashmail.prefs", place));
        EXPECT_EQ(shown, c.expected) << c.name;
        // Nothing of a node, packer, route or password line reaches an area or a message.
        for (const std::string& line : shown) {
            // The search covers the messages as well as the areas, so the message about an unknown
            // keyword has to give the line's number without its word. The comparison is by exact
            // letters, which is why one word spelt with a digit has an entry of its own.
            for (const char* secret :
                 {"secret", "s3cretword", "Johannes", "2:200/100.0", "2:200/207.5", "zip", "Molia", "Billing"})
                EXPECT_EQ(line.find(secret), std::string::npos) << c.name << ": " << line;
        }
    }
}

TEST(Fidoconfig, ReportsAMissingConfiguration) {
    FakeSystem system;
    // The message has no line number, because no line was read. An included file that cannot be
    // read is different: it is reported at the line that includes it, and reading goes on.
    EXPECT_EQ(Shown(ReadFidoconfig("/etc/fido/config", system.Host())),
              std::vector<std::string>{"problem /etc/fido/config: cannot be read: No such file or directory"});
}

// Every reader on its sample cut at every length: no area without a tag, none from a
// line the cut text does not hold, and every area of the cut text one of the whole's
// (the last one possibly shortened).
TEST(AreaLists, CutAtEveryLength) {
    // Holds a comment, the origin and three areas, with CR LF line ends, so that some cuts fall
    // between the two bytes of a line end and others inside a mark, a path or a tag.
    const std::string areasBbs =
        "; comment\r\nSystem ! Sysop\r\n$C:\\MSG\\ONE ONE 1:2/3\r\n!C:\\JAM\\TWO TWO\r\n#THREE THREE\r\n";
    const std::string na = "; list\r\nONE First\r\nTWO\tSecond one\r\n";
    // The set line, the condition and the quoted description are there to be cut open: some
    // lengths end inside [b], inside the quotes or before the endif.
    const std::string config =
        "set b=/srv/fido\nif [OS]==UNIX\nEchoArea ONE [b]/one -b Jam -d \"One\" -g A -a 2:5020/1\nendif\n"
        "NetmailArea NET [b]/net -b Squish\n";
    // The range includes both ends, so the empty text and the whole text are read too.
    for (size_t n = 0; n <= areasBbs.size(); ++n) {
        AreaList cut = ReadAreasBbs(areasBbs.substr(0, n), "AREAS.BBS");
        for (const SourceArea& a : cut.areas) EXPECT_FALSE(a.tag.empty()) << n;
        // Three area lines can give at most three areas. Problems are not checked here, since a
        // line cut after its path is rightly reported as one without a tag.
        EXPECT_LE(cut.areas.size(), 3u) << n;
    }
    for (size_t n = 0; n <= na.size(); ++n) {
        AreaList cut = ReadNaList(na.substr(0, n), "ECHO.NA");
        for (const SourceArea& a : cut.areas) EXPECT_FALSE(a.tag.empty()) << n;
        // In this format each start of a line is a line of its own right: a cut in the first area
        // gives a shorter tag, or the tag with a shorter description. No cut may therefore cause a
        // problem.
        EXPECT_TRUE(cut.problems.empty()) << n;
    }
    for (size_t n = 0; n <= config.size(); ++n) {
        FakeSystem system;
        // Only the text before the cut exists for the reader, and the system is new for each
        // length, so nothing read at a greater or smaller length can help.
        system.files = {{"/etc/fido/config", config.substr(0, n)}};
        AreaList cut = ReadFidoconfig("/etc/fido/config", system.Host());
        for (const SourceArea& a : cut.areas) {
            EXPECT_FALSE(a.tag.empty()) << n;
            // A tag cut short must not appear as an area: "EchoArea ON" names no path and so is a
            // problem. That is why only the two full tags are allowed. Problems themselves are
            // expected at many lengths, for instance while the endif is cut off.
            EXPECT_TRUE(a.tag == "ONE" || a.tag == "NET") << n << " " << a.tag;
        }
    }
}

TEST(AreaLists, WildcardsAndAddresses) {
    struct Match {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // The pattern must cover the whole text, without regard to case. "*" stands for any run of
    // characters, an empty one included, and "?" for exactly one, so "h?t" does not match "ht".
    // The dot is an ordinary character. In "a*b*c" against "aXbYbZc", the stars have to take up X
    // and YbZ, or XbY and Z, before the last c fits.
    const Match matches[] = {
        {"*", "", true},
        {"ru.*", "RU.LINUX", true},
        {"ru.*", "su.linux", false},
        {"h?t", "hpt", true},
        {"h?t", "ht", false},
        {"*.*.ger", "linux.develop.ger", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"", "", true},
        {"FIDO*", "fidotest", true},
    };
    for (const Match& m : matches) EXPECT_EQ(WildcardMatch(m.pattern, m.text), m.matches) << m.pattern << " " << m.text;
    // Long runs of "*" against a long text finish at once.
    EXPECT_FALSE(WildcardMatch(std::string(200, '*') + "b", std::string(20000, 'a')));

    struct Address {
        const char* text;
        const char* shown;  // nullptr: not an address
    };
    // Zone, net and node are required and the point is optional, but a dot with no number after it
    // is refused, as is anything left over after the node. A domain such as "@fidonet" is accepted
    // and does not appear in the shown form. 70000 is more than 16 bits can hold and must be
    // refused, not wrapped to a smaller zone.
    const Address addresses[] = {
        {"2:5020/1", "2:5020/1"}, {"2:5020/1.4", "2:5020/1.4"}, {"1:2/3@fidonet", "1:2/3"}, {"2:5020", nullptr},
        {"2:5020/1.", nullptr},   {"70000:1/1", nullptr},       {"2:5020/1x", nullptr},     {"", nullptr},
    };
    for (const Address& a : addresses) {
        WantedAddress parsed;
        bool ok = ParseFtnAddress(a.text, parsed);
        EXPECT_EQ(ok, a.shown != nullptr) << a.text;
        // parsed is looked at only after success, so the test demands nothing about its content
        // for a refused text.
        if (ok) { EXPECT_EQ(WantedAddressText(parsed), a.shown) << a.text; }
    }
}

TEST(AreaLists, KindFoundFromTheContent) {
    struct Kind {
        std::string content;
        // The name of the kind as AreaListKindName returns it.
        const char* kind;  // nullptr: refused
        // Checked for accepted contents as well as refused ones: the reason names the line that
        // settled the choice.
        std::string why;
    };
    // A FASTECHO.CFG header with an extension of 10 bytes behind it.
    std::string fastEcho(4644 + 10, '\0');
    // The number of bytes that follow the first 4644. The full string has exactly these 10; the
    // second row cuts it at 4650, which leaves 6 of them, and the content is then refused.
    fastEcho[4640] = 10;
    const Kind kinds[] = {
        {fastEcho, "fastecho", "it holds binary records"},
        {fastEcho.substr(0, 4650), nullptr, "it holds a NUL byte (at byte 0) but does not begin as FASTECHO.CFG does"},
        {std::string("\x01\x00\x02", 3) + "EchoArea X", nullptr,
         "it holds a NUL byte (at byte 1) but does not begin as FASTECHO.CFG does"},
        {"Sysop BBS ! Me\n!C:\\JAM\\A A\n" + std::string(1, '\0') + std::string(5000, ' '), nullptr,
         "it holds a NUL byte (at byte 27) but does not begin as FASTECHO.CFG does"},
        {"# hpt\naddress 2:5020/1\n", "fidoconfig", "line 2 begins with the fidoconfig keyword address"},
        {"name My Station\ninclude /etc/fido/areas\n", "fidoconfig",
         "line 2 begins with the fidoconfig keyword include"},
        {"ECHOAREA A /x -b Jam\n", "fidoconfig", "line 1 begins with the fidoconfig keyword ECHOAREA"},
        {"ECHOAREA A /x -b Jam \\\n  -d \"continued\" \\\n\\\nLink Uplink\n", "fidoconfig",
         "line 1 begins with the fidoconfig keyword ECHOAREA"},
        // hpt refuses a configuration with a line of no keyword: so is such a file.
        {"Address 2:5020/1\nEchoAria A /x -b Jam\nEchoArea B /y -b Jam\nNoSuchWord\n", nullptr,
         "line 1 begins with the fidoconfig keyword Address, but line 2 begins with a word that is no fidoconfig keyword"},
        {"; c\nBBS ! Sysop\n$C:\\MSG\\A A 1:2/3\n#B B\nP C\n", "areas-bbs", "line 3 begins with a message base path"},
        {"BBS ! Sysop\n42 HUDSON 1:2/3\n", "areas-bbs", "line 2 begins with a message base path"},
        // crashexport's AREAS.BBS: host paths.
        {"; Generated by CrashExport 1.7\n; Mon Jan  4 04:29:02 2027\n\nDefault origin ! Johan Billing\n"
         "!/var/spool/ftn/msg/BAD BAD \n!/var/spool/ftn/msg/R20_INTRESSE R20_INTRESSE 2:200/100\n"
         "/var/spool/ftn/msg/r20msg R20_MSG \n#PASS PASS \n",
         "areas-bbs", "line 5 begins with a message base path"},
        {"ADS Advertising\nADDRESS changes of address\nINCLUDE all\nSYSOP Sysops only\n", "na",
         "its lines are area tags and descriptions"},
        {"ADS Advertising\nA_B http://x/y the web\nC c\nD d\n", "na", "its lines are area tags and descriptions"},
        // crashexport's FORWARD list is a .NA list.
        {"; Generated by CrashExport 1.7\n\nR20_INTRESSE Intresseklubben\nR20_MSG\nPASS\n", "na",
         "its lines are area tags and descriptions"},
        {"", nullptr, "it holds no area line"},
        {"; only comments\n\n", nullptr, "it holds no area line"},
        // timEd's and GoldED's lists, as crashexport writes them.
        {"; Generated by CrashExport 1.7\n\nNetArea \"\" NETMAIL /var/spool/ftn/msg/NETMAIL -P2:200/108.7 -J\n"
         "EchoArea \"Intresseklubben\" R20_INTRESSE /var/spool/ftn/msg/R20_INTRESSE -P2:200/108.7 -J\n",
         nullptr, "line 3 is a timEd area line (a description in quotes before the tag)"},
        {"; Generated by CrashExport 1.7\n\nAREADEF NETMAIL \"\" 0 NET JAM /var/spool/ftn/msg/NETMAIL 2:200/108.7 (Loc Pvt)\n",
         nullptr, "line 3 is a GoldED AREADEF line"},
        // A crashmail.prefs without its AKA and area lines is no .NA list either: its
        // node line never becomes an area.
        {"SYSOP \"Joe\"\nNODE 2:250/20 \"\" \"s3cret\"\n", nullptr, "line 1 holds a double quote, as no .NA list does"},
        {"NODE 2:250/20\nNODE 2:250/21\n", nullptr, "line 2 names the tag of line 1 again"},
        {"FN_SYSOP Sysops\nC:\\FE\\X X\nA a\nB b\nC c\n", nullptr, "line 2 begins with no area tag"},
        {"SYSOP \"Me\"\nAKA 2:200/108.7\nNODE 2:200/100 \"\" \"pw\"\n", "crashmail", "line 2 is a crashmail AKA line"},
        {"; prefs\nArea \"R20_A\" 2:200/108.7 JAM \"/srv/fido/a\"\n", "crashmail", "line 2 is a crashmail AREA line"},
        {"NETMAIL NETMAIL 2:200/108.7 JAM /srv/fido/net\n", "crashmail", "line 1 is a crashmail NETMAIL line"},
    };
    for (const Kind& k : kinds) {
        std::string why;
        // The start value is there only to have a defined one. It is not compared when the content
        // is refused.
        AreaListKind kind = AreaListKind::kNa;
        const bool known = AreaListKindOf(k.content, kind, why);
        EXPECT_EQ(known, k.kind != nullptr) << k.content;
        // EXPECT_EQ above lets the test go on after a mismatch, so k.kind has to be checked again
        // here: a content accepted against expectation would otherwise hand a null pointer to the
        // string comparison.
        if (known && k.kind != nullptr) { EXPECT_STREQ(AreaListKindName(kind), k.kind) << k.content; }
        EXPECT_EQ(why, k.why) << k.content;
    }
    // Takes each name to its kind and back, which fails if two kinds share a name or if the two
    // functions disagree. These are the same five names that the table above expects.
    for (const char* name : {"fastecho", "areas-bbs", "na", "fidoconfig", "crashmail"}) {
        AreaListKind kind;
        // An ASSERT, because the next line reads kind, which has no value if the name is not
        // known.
        ASSERT_TRUE(AreaListKindNamed(name, kind));
        EXPECT_STREQ(AreaListKindName(kind), name);
    }
    AreaListKind kind;
    // The usual file name of a list is not the name of its kind, which is "areas-bbs".
    EXPECT_FALSE(AreaListKindNamed("AREAS.BBS", kind));
}

// The sample BBS's FastEcho areas written as each list and read back: every field a list
// can hold comes back as FASTECHO.CFG holds it.
TEST(AreaLists, TheSampleBbsWrittenAsEachListReadsBack) {
    // A copy held for the whole test, since the echomail pointers collected below point into its
    // areas.
    const fixtures::FastEchoFile fe = fixtures::SampleBbs().fastecho;
    // Turns the format code of a FastEcho area into the format a reader should report: 0 is
    // Hudson, 1 *.MSG, 2 Squish and 3 JAM, and every other code counts as passthrough.
    auto format = [](int code) {
        return code == 3   ? SourceFormat::kJam
               : code == 2 ? SourceFormat::kSquish
               : code == 1 ? SourceFormat::kMsg
               : code == 0 ? SourceFormat::kHudson
                           : SourceFormat::kPassthrough;
    };
    // AREAS.BBS and .NA lists are compared with the echomail areas alone, in the order of the
    // configuration; these lists have no place for netmail or local areas. The pointers stay valid
    // because fe is const and its vector cannot grow.
    std::vector<const fixtures::FeArea*> echomail;
    for (const fixtures::FeArea& a : fe.areas) {
        if (a.areaType == 0) echomail.push_back(&a);
    }

    AreaList bbs = ReadAreasBbs(fixtures::AreasBbsText(fe), "AREAS.BBS");
    EXPECT_TRUE(bbs.problems.empty());
    EXPECT_EQ(bbs.origin, "Sample BBS * Somewhere ! Joe Sysop");
    // Has to stop the test when the counts differ, because the loop indexes both lists with the
    // same k.
    ASSERT_EQ(bbs.areas.size(), echomail.size());
    for (size_t k = 0; k < echomail.size(); ++k) {
        const SourceArea& a = bbs.areas[k];
        EXPECT_EQ(a.tag, echomail[k]->tag);
        EXPECT_EQ(a.format, format(echomail[k]->format)) << a.tag;
        // A Hudson area is written with its board number in place of a path, so no path can come
        // back. A passthrough area does keep its path in this list, unlike in the fidoconfig
        // below.
        EXPECT_EQ(a.dosPath, a.format == SourceFormat::kHudson ? "" : echomail[k]->path) << a.tag;
    }

    AreaList na = ReadNaList(fixtures::NaListText(fe), "ECHO.NA");
    EXPECT_TRUE(na.problems.empty());
    // The counts must agree before the tags are compared by position. A .NA list holds no format,
    // path or group, so only the tag and the description are checked.
    ASSERT_EQ(na.areas.size(), echomail.size());
    for (size_t k = 0; k < echomail.size(); ++k) {
        EXPECT_EQ(na.areas[k].tag, echomail[k]->tag);
        EXPECT_EQ(na.areas[k].description, echomail[k]->description);
    }

    FakeSystem system;
    // Leaves one drive, the one hostPath writes all paths under. It must be set before
    // system.Host() is called for the reading below, so that the reader maps with the same root.
    system.drives = ParseDriveMap("C=/srv/bbs/c");
    // The reverse of the host's dosPathOf: C:\\JAM\\GEN loses its first three characters, gets the
    // drive's directory in front and has its backslashes turned, which gives /srv/bbs/c/JAM/GEN.
    // The path must have at least three characters, since substr(3) throws on a shorter one, and
    // the drive letter is dropped without being looked at.
    auto hostPath = [](const std::string& dosPath) {
        std::string host = "/srv/bbs/c/" + dosPath.substr(3);
        for (char& c : host) c = c == '\\' ? '/' : c;
        return host;
    };
    // The text is stored under the path that is read next. The writer takes hostPath as an
    // argument, so the root of the drive is stated only in this test.
    system.files["/etc/fido/config"] = fixtures::FidoconfigText(fe, hostPath);
    AreaList config = ReadFidoconfig("/etc/fido/config", system.Host());
    EXPECT_TRUE(config.problems.empty());
    // Compared with all areas this time and not just echomail, because a fidoconfig has separate
    // keywords for netmail and local areas.
    ASSERT_EQ(config.areas.size(), fe.areas.size());
    for (size_t k = 0; k < fe.areas.size(); ++k) {
        const SourceArea& a = config.areas[k];
        const fixtures::FeArea& f = fe.areas[k];
        // A fidoconfig cannot name a Hudson base, and "-b Hudson" is reported as a problem
        // elsewhere in these tests. Such an area is therefore expected back as passthrough, and
        // without a path, although FastEcho stores code 0 for it.
        SourceFormat expected = f.format == 0 ? SourceFormat::kPassthrough : format(f.format);
        EXPECT_EQ(a.tag, f.tag);
        EXPECT_EQ(a.format, expected) << a.tag;
        EXPECT_EQ(a.dosPath, expected == SourceFormat::kPassthrough ? "" : f.path) << a.tag;
        // FastEcho's type 0 is echomail and 1 is netmail; any other type is expected as a local
        // area.
        EXPECT_EQ(a.type, f.areaType == 0   ? SourceAreaType::kEchomail
                          : f.areaType == 1 ? SourceAreaType::kNetmail
                                            : SourceAreaType::kLocal)
            << a.tag;
        // The group is stored as a number and written as a letter: 0 becomes A, 2 becomes C.
        EXPECT_EQ(a.group, std::string(1, char('A' + f.group))) << a.tag;
        EXPECT_EQ(a.description, f.description) << a.tag;
        // The index comes from the sample data, so it is checked before it is used. A value past
        // the end stops the test instead of reading beyond the addresses.
        ASSERT_LT(f.addressIndex, fe.addresses.size());
        const fixtures::FeAddress& want = fe.addresses[f.addressIndex];
        // All four parts must match, the point included. The address must also be marked as given
        // and as more than a zone, or equal numbers could hide a default left in place.
        EXPECT_TRUE(a.address.given && !a.address.zoneOnly && a.address.zone == want.zone &&
                    a.address.net == want.net && a.address.node == want.node && a.address.point == want.point)
            << a.tag;
        // An area whose path could not be placed would be marked here, so this also confirms that
        // hostPath and the drive map agree for each area.
        EXPECT_TRUE(a.unusable.empty()) << a.tag;
    }
}

}  // namespace
