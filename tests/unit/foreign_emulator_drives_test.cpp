// zorva-tool drives: the drive map read from real configuration files of each emulator,
// written into a temporary tree ({R} stands for its root, {RB} for the root with "\").
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "fixtures/writers.h"
#include "foreign/emulator_drives.h"
#include "platform/dos_path.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Replaces each occurrence of from, going left to right. The search goes on behind the inserted
// text, so a replacement that holds from again is not expanded twice: "a/b" with "/" turned into
// "//" gives "a//b" and ends. The search text must not be empty, since an empty one is found at
// every position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A tree with home/ ($HOME), cwd/ (the emulator's current directory) and etc/.
struct Tree {
    // Declared first, so the temporary directory exists before root and host are filled from its
    // path and outlives them both.
    fixtures::TempDir temp;
    // Absolute and with symbolic links resolved, so that a path the reader resolves still begins
    // with this text. Fill and Show depend on that to turn {R} into the root and back.
    std::string root;
    DrivesHost host;

    Tree() {
        // With nullptr as its second argument realpath allocates the result with malloc. The text
        // is copied into root first, then the buffer is released with free.
        char* real = realpath(temp.path().c_str(), nullptr);
        root = real;
        std::free(real);
        host.home = root + "/home";
        host.currentDirectory = root + "/cwd";
        // Only named here, not created: a tree has etc/ only when a case writes a file below it,
        // such as etc/dosemu/dosemu.conf.
        host.systemConfigDirectory = root + "/etc";
        fixtures::MakeDirs(host.home);
        fixtures::MakeDirs(host.currentDirectory);
    }
    // Puts this run's root into a text. With the root /tmp/t, "{R}/srv" becomes "/tmp/t/srv" and
    // "{RB}\srv" becomes "\tmp\t\srv". "{R}" is no part of "{RB}", so the two replacements cannot
    // disturb each other. Configuration texts and expected values both go through here, so they
    // agree on the root.
    std::string Fill(const std::string& text) const {
        std::string backslashed = Replace(root, "/", "\\");
        return Replace(Replace(text, "{RB}", backslashed), "{R}", root);
    }
    std::string Path(const std::string& relative) const { return root + "/" + relative; }
    // Names in files and dirs are relative to the root and are not filled; only the file texts may
    // hold {R} or {RB}.
    void Write(const Files& files, const std::vector<std::string>& dirs) const {
        for (const std::string& d : dirs) fixtures::MakeDirs(Path(d));
        for (const auto& [name, text] : files) fixtures::WriteText(Path(name), Fill(text));
    }
    // "cwd/dosbox.conf:3: text", the root written as {R}.
    std::string Show(const DriveNote& note) const {
        // The root and its slash are cut from the file name, while a root inside the note's text
        // stays visible as {R}. The expected notes can therefore be constants although each tree
        // has another root.
        std::string file = Replace(note.file, root + "/", "");
        // Line numbers count from 1; a note without one, such as that of a configuration that
        // cannot be read at all, shows just the file name.
        if (note.line > 0) file += ":" + std::to_string(note.line);
        return Replace(file + ": " + note.text, root, "{R}");
    }
};

// One configuration tree and the drive map that must come out of it. The files to read are listed
// apart from the files written, because their order changes the result and because a name may
// deliberately be no regular file, as "cwd/conf.d", which is made as a directory.
struct Case {
    const char* name;
    Emulator emulator;
    Files files;                     // written into the tree
    std::vector<std::string> read;   // the configuration files named, in order
    // A mount of a directory that does not exist is not mapped, so each directory a case wants in
    // its result must be listed here. Some count by merely existing, such as cwd/drives/c for
    // dosbox-staging.
    std::vector<std::string> dirs;   // directories made
    // Filled with the root before the comparison. Entries stand in order of their letters, not of
    // the mount lines: mounts of C, E, A and H are expected as A, C, E, H.
    const char* expected;            // the ZORVA_DRIVES value
    // Written with {R}, never {RB}, because Show restores only {R}. The number of notes must match
    // exactly, so an unexpected note fails the case, but each text may be just a part of the real
    // one.
    std::vector<std::string> notes;  // each note, in order, holds the text
};

// Runs one case from written files to the final value, in a tree of its own, so that no file of an
// earlier case can be found by a later one.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    Tree tree;
    tree.Write(c.files, c.dirs);
    std::vector<std::string> read;
    // The reader gets absolute names; the relative directories inside the configurations are
    // resolved through tree.host instead of the test's own current directory.
    for (const std::string& r : c.read) read.push_back(tree.Path(r));
    DriveMap map = ReadDriveMap(c.emulator, read, tree.host);
    // map.notes goes into this call as well, so the notes are looked at only afterwards. The case
    // with "srv/a;b" expects both a value without C: and a note saying why.
    std::string value = ZorvaDrivesValue(map.drives, map.notes);
    EXPECT_EQ(value, tree.Fill(c.expected));
    std::vector<std::string> shown;
    for (const DriveNote& n : map.notes) shown.push_back(tree.Show(n));
    // Fatal, unlike the checks around it, because the loop below indexes c.notes by the size of
    // shown and would run past its end if the counts differed. It leaves only Check; the calling
    // test goes on with its next case.
    ASSERT_EQ(shown.size(), c.notes.size()) << ::testing::PrintToString(shown);
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_NE(shown[k].find(c.notes[k]), std::string::npos) << shown[k] << "\n  wanted: " << c.notes[k];
    }
    // What we print, the platform reads back as the same drives.
    std::vector<DriveMapping> parsed = ParseDriveMap(value);
    // Each drive contributes one "=", so "C=/t/a;D=/t/b" must parse into two mappings and an empty
    // value into none. The count holds only while no directory name contains "=" itself, which new
    // cases must respect.
    EXPECT_EQ(parsed.size(), size_t(std::count(value.begin(), value.end(), '=')));
}

TEST(DrivesFromDosBox, MountLinesOfAutoexec) {
    const Case cases[] = {
        {"letters with and without colon, quoted path",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf",
           "[sdl]\nfullscreen=false\n[autoexec]\nmount c {R}/srv/bbs\nmount D: \"{R}/srv/fido net\"\n"}},
         {"cwd/dosbox.conf"},
         {"srv/bbs", "srv/fido net"},
         "C={R}/srv/bbs;D={R}/srv/fido net",
         {}},
        {"any case, options anywhere, floppy and cdrom directories",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf",
           "[AUTOEXEC]\n@MOUNT -freesize 1024 C {R}/srv/bbs -label BBS\nmount e {R}/srv/cd -t cdrom\n"
           "  mount a {R}/srv/floppy -t FLOPPY  \nmount h {R}/srv/bbs/ > nul\n"}},
         {"cwd/dosbox.conf"},
         {"srv/bbs", "srv/cd", "srv/floppy"},
         "A={R}/srv/floppy;C={R}/srv/bbs;E={R}/srv/cd;H={R}/srv/bbs",
         {}},
        {"comments and other sections run nothing",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf",
           "[dos]\nmount q {R}/srv/bbs\n[autoexec]\n# mount x {R}/srv/bbs\n% mount y {R}/srv/bbs\n"
           "rem mount r {R}/srv/bbs\necho mount e {R}/srv/bbs\nmount c {R}/srv/bbs\n[unknown]\n"
           "mount s {R}/srv/bbs\n"}},
         {"cwd/dosbox.conf"},
         {"srv/bbs"},
         "C={R}/srv/bbs",
         {}},
        {"~ is $HOME, a relative path is from the current directory",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf", "[autoexec]\nmount c ~/dos\nmount d bbs\n"}},
         {"cwd/dosbox.conf"},
         {"home/dos", "cwd/bbs"},
         "C={R}/home/dos;D={R}/cwd/bbs",
         {"cwd/dosbox.conf:3: D: \"bbs\" is relative: taken from the current directory {R}/cwd"}},
        {"-pr: relative to the last configuration file's directory",
         Emulator::kDosBoxX,
         {{"conf/one.conf", "[autoexec]\nmount c bbs -pr\n"}, {"conf2/two.conf", "[autoexec]\n"}},
         {"conf/one.conf", "conf2/two.conf"},
         {"conf2/bbs", "conf/bbs"},
         "C={R}/conf2/bbs",
         {}},
        {"a second mount of a letter fails until mount -u",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf",
           "[autoexec]\nmount c {R}/a\nmount c {R}/b\nmount d {R}/a\nmount -u d:\nmount -u c\n"
           "mount c {R}/b\nmount z {R}/a\nmount -u z\n"}},
         {"cwd/dosbox.conf"},
         {"a", "b"},
         "C={R}/b",
         {"cwd/dosbox.conf:3: C: is already mounted ({R}/cwd/dosbox.conf:2); the emulator keeps that mount",
          "cwd/dosbox.conf:8: Z: is the emulator's own drive; the mount fails",
          "cwd/dosbox.conf:9: Z: is the emulator's own drive and cannot be unmounted"}},
        {"images, files, missing directories, types that are no directory",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf",
           "[autoexec]\nimgmount d {R}/img/disk.img -t hdd\nmount e {R}/img/disk.img\n"
           "mount f {R}/missing\nmount g {R}/srv/bbs -t iso\nmount d {R}/srv/bbs\nimgmount 2 x.img\n"
           "mount c {R}/srv/bbs\n"},
          {"img/disk.img", "not a directory"}},
         {"cwd/dosbox.conf"},
         {"srv/bbs"},
         "C={R}/srv/bbs",
         {"cwd/dosbox.conf:2: D: imgmount of an image maps no host directory; not mapped",
          "cwd/dosbox.conf:3: E: \"{R}/img/disk.img\" is a file (an image), not a directory; not mapped",
          "cwd/dosbox.conf:4: F: \"{R}/missing\" does not exist; not mapped",
          "cwd/dosbox.conf:5: G: mount -t iso is not a directory mount; not mapped",
          "cwd/dosbox.conf:6: D: is already taken by an image ({R}/cwd/dosbox.conf:2); not mapped"}},
        {"variables, -nl, unknown options, conditions and overlays are named",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf",
           "[autoexec]\nmount c %BBS%\nmount d {R}/srv/bbs -nl\nmount x {R}/srv/bbs -weird\n"
           "if exist c:\\x mount e {R}/srv/bbs\nmount f {R}/srv/ovl -t overlay\n"
           "mount g {R}/srv/bbs\nmount g {R}/srv/ovl -t overlay\nmount h {R}/srv/bbs\n"
           "mount c {R}/srv/bbs\n"}},
         {"cwd/dosbox.conf"},
         {"srv/bbs", "srv/ovl"},
         "H={R}/srv/bbs",
         {"cwd/dosbox.conf:2: mount with a variable (\"mount c %BBS%\")",
          "cwd/dosbox.conf:3: D: mount -nl takes the next free letter",
          "cwd/dosbox.conf:4: mount option -weird is not understood; not mapped",
          "cwd/dosbox.conf:5: a mount inside \"if\" is not followed; not mapped",
          "cwd/dosbox.conf:6: F: overlay without a mounted base drive; the emulator refuses it",
          "cwd/dosbox.conf:8: G: gets an overlay (\"{R}/srv/ovl\"): a drive of two directories cannot be mapped",
          "cwd/dosbox.conf:10: C: is already taken by a mount with a variable ({R}/cwd/dosbox.conf:2); not mapped"}},
        {"several files: their [autoexec] sections joined in order",
         Emulator::kDosBox,
         {{"a.conf", "[autoexec]\nmount c {R}/srv/bbs\n"},
          {"b.conf", "[autoexec]\nmount d {R}/srv/fido\nmount c {R}/x\n"}},
         {"a.conf", "b.conf"},
         {"srv/bbs", "srv/fido", "x"},
         "C={R}/srv/bbs;D={R}/srv/fido",
         {"b.conf:3: C: is already mounted ({R}/a.conf:2)"}},
        {"a directory ZORVA_DRIVES cannot hold is left out; a quote is kept",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf", "[autoexec]\nmount c \"{R}/srv/a;b\"\nmount d \"{R}/srv/it's\"\n"}},
         {"cwd/dosbox.conf"},
         {"srv/a;b", "srv/it's"},
         "D={R}/srv/it's",
         {"cwd/dosbox.conf:2: C: \"{R}/srv/a;b\" holds a \";\", which ZORVA_DRIVES cannot hold; left out"}},
        {"dosbox-staging: autoexec_section = overwrite keeps the last section",
         Emulator::kDosBoxStaging,
         {{"a.conf", "[autoexec]\nmount c {R}/srv/bbs\n"},
          {"b.conf", "[dosbox]\nautoexec_section = overwrite\n[autoexec]\nmount d {R}/srv/fido\n"},
          {"c.conf", "[dosbox]\nmemsize = 16\n"}},
         {"a.conf", "b.conf", "c.conf"},
         {"srv/bbs", "srv/fido"},
         "D={R}/srv/fido",
         {}},
        {"dosbox-staging: drives/<letter> mounted first, names found in any case",
         Emulator::kDosBoxStaging,
         {{"cwd/dosbox.conf", "[autoexec]\nmount c {R}/srv/bbs\nmount d {R}/SRV/Fido\n"}},
         {"cwd/dosbox.conf"},
         {"cwd/drives/c", "srv/bbs", "srv/fido"},
         "C={R}/cwd/drives/c;D={R}/srv/fido",
         {"cwd/dosbox.conf:2: C: is already mounted ({R}/cwd/drives/c)"}},
        {"dosbox-staging: automount = false",
         Emulator::kDosBoxStaging,
         {{"cwd/dosbox.conf", "[dosbox]\nautomount = false\n[autoexec]\nmount c {R}/srv/bbs\n"}},
         {"cwd/dosbox.conf"},
         {"cwd/drives/c", "srv/bbs"},
         "C={R}/srv/bbs",
         {}},
        {"DOSBox-X: \\ is /, #DOSBOX-X: lines are settings, a file is an archive drive",
         Emulator::kDosBoxX,
         {{"cwd/dosbox-x.conf",
           "#DOSBOX-X: config\n[autoexec]\nmount c {RB}\\srv\\bbs\nmount d {R}/img/disk.img\n"
           "mount d {R}/srv/bbs\n"},
          {"img/disk.img", "x"}},
         {"cwd/dosbox-x.conf"},
         {"srv/bbs"},
         "C={R}/srv/bbs",
         {"cwd/dosbox-x.conf:4: D: \"{R}/img/disk.img\" is a file (an image), not a directory; not mapped",
          "cwd/dosbox-x.conf:5: D: is already taken by an image ({R}/cwd/dosbox-x.conf:4)"}},
        {"a DOS editor's file: CR LF, a lone CR and a Ctrl-Z at the end end its lines as in the area lists",
         Emulator::kDosBox,
         {{"cwd/dosbox.conf", "[autoexec]\r\nmount c {R}/srv/bbs\rmount d {R}/srv/fido\r\n\x1a"}},
         {"cwd/dosbox.conf"},
         {"srv/bbs", "srv/fido"},
         "C={R}/srv/bbs;D={R}/srv/fido",
         {}},
        {"a configuration that cannot be read says why",
         Emulator::kDosBox,
         {},
         {"cwd/conf.d"},
         {"cwd/conf.d"},
         "",
         {"cannot be read: not a regular file"}},
    };
    for (const Case& c : cases) Check(c);
}

// Letters come from the position in $_hdimage, starting at C:, and an entry that cannot be mapped
// still uses its letter up. In "+0 -1 {R}/srv/bbs, fido:ro +1" the entries take C:, D: (skipped),
// E:, F: and G:, the last noted as dosemu2's own. Dropping an unusable entry without counting it
// would shift each drive behind it.
TEST(DrivesFromDosemu, HdimageAndLredir) {
    const Case cases[] = {
        {"the default \"+0 +1\": drive_c as C:, dosemu2's own drive D:",
         Emulator::kDosemu,
         {{"home/.dosemu/.dosemurc", "$_cpu = \"80386\"\n"}},
         {"home/.dosemu/.dosemurc"},
         {"home/.dosemu/drive_c"},
         "C={R}/home/.dosemu/drive_c",
         {"$_hdimage default \"+0 +1\": D: +1 is one of dosemu2's own drives; not mapped"}},
        {"entries in order from C:, -N skips, relative names under ~/.dosemu, :ro",
         Emulator::kDosemu,
         {{"home/.dosemurc", "# drives\n$_hdimage = \"+0 -1 {R}/srv/bbs, fido:ro\t+1\"  # the BBS\n"}},
         {"home/.dosemurc"},
         {"home/.dosemu/drive_c", "srv/bbs", "home/.dosemu/fido"},
         "C={R}/home/.dosemu/drive_c;E={R}/srv/bbs;F={R}/home/.dosemu/fido",
         {"home/.dosemurc:2: G: +1 is one of dosemu2's own drives"}},
        {"partitions, images, variables and missing directories take their letter",
         Emulator::kDosemu,
         {{"etc/dosemu/dosemu.conf", "$_hdimage = '/dev/sda1 {R}/img/disk.img ${HOME}/x {R}/none {R}/srv/bbs'\n"},
          {"img/disk.img", "x"}},
         {"etc/dosemu/dosemu.conf"},
         {"srv/bbs"},
         "G={R}/srv/bbs",
         {"etc/dosemu/dosemu.conf:1: C: \"/dev/sda1\" is a disk partition, not a directory; not mapped",
          "etc/dosemu/dosemu.conf:1: D: \"{R}/img/disk.img\" is a file (an image), not a directory; not mapped",
          "etc/dosemu/dosemu.conf:1: E: \"${HOME}/x\" holds a variable; not mapped",
          "etc/dosemu/dosemu.conf:1: F: \"{R}/none\" does not exist; not mapped"}},
        {"a glob gives each entry a letter, in sorted order",
         Emulator::kDosemu,
         {{"home/.dosemurc", "$_hdimage = \"drives/*\"\n"}},
         {"home/.dosemurc"},
         {"home/.dosemu/drives/d2", "home/.dosemu/drives/d1"},
         "C={R}/home/.dosemu/drives/d1;D={R}/home/.dosemu/drives/d2",
         {}},
        {"the later file's $_hdimage wins; $_lredir_paths and $_hostfs_drives are named",
         Emulator::kDosemu,
         {{"etc/dosemu/dosemu.conf", "$_hdimage = \"+0\"\n"},
          {"home/.dosemu/.dosemurc",
           "$_lredir_paths = \"{R}/srv\"\n$_hostfs_drives = \"{R}/srv/fido\"\n"
           "$_hdimage = \"{R}/srv/bbs\"\n"}},
         {"etc/dosemu/dosemu.conf", "home/.dosemu/.dosemurc"},
         {"home/.dosemu/drive_c", "srv/bbs", "srv/fido"},
         "C={R}/srv/bbs",
         {"home/.dosemu/.dosemurc:1: $_lredir_paths lists the host paths lredir may use; it maps no drive",
          "home/.dosemu/.dosemurc:2: $_hostfs_drives adds drives whose letters are not known here; not mapped"}},
        {"lredir lines of the DOS side's start-up files on C:",
         Emulator::kDosemu,
         {{"home/.dosemurc", "$_hdimage = \"+0 +1\"\n"},
          {"home/.dosemu/drive_c/config.sys", "FILES=40\r\nINSTALL=D:\\DOSEMU\\LREDIR.COM K: {R}/srv/k\r\n"},
          {"home/.dosemu/drive_c/autoexec.bat",
           "@echo off\r\nrem lredir h: {R}/srv/bbs\r\nlredir e: {R}/srv/bbs\r\n"
           "LREDIR F: linux\\fs{R}/srv/fido\r\nlredir -f -C i: \\\\linux\\fs{RB}\\srv\\cd\r\n"
           "lredir -n {R}/srv/bbs\r\nlredir g: %HOME%\r\nlredir -d f:\r\nlredir e: {R}/srv/fido\r\n"
           "if exist x lredir l: {R}/srv/bbs\r\nlredir m: bbs\r\n"},
          {"home/.dosemu/drive_c/USERHOOK.BAT", "lh lredir j: ~/dosj\r\n"}},
         {"home/.dosemurc"},
         {"home/.dosemu/drive_c", "srv/bbs", "srv/fido", "srv/cd", "srv/k", "home/dosj"},
         "C={R}/home/.dosemu/drive_c;I={R}/srv/cd;J={R}/home/dosj;K={R}/srv/k",
         {"home/.dosemurc:1: D: +1 is one of dosemu2's own drives",
          "drive_c/autoexec.bat:6: lredir -n takes the next free letter",
          "drive_c/autoexec.bat:7: lredir with a variable (\"lredir g: %HOME%\")",
          "drive_c/autoexec.bat:9: E: is already a drive ({R}/home/.dosemu/drive_c/autoexec.bat:3); which one the emulator "
          "keeps is not known here; E: left out",
          "drive_c/autoexec.bat:10: an lredir inside \"if\" is not followed",
          "drive_c/autoexec.bat:11: this lredir form is not understood; not mapped"}},
    };
    for (const Case& c : cases) Check(c);
}

// Name and content decide together. A heading comment that names the emulator outweighs the file
// name: dosbox.conf with a Staging heading is dosbox-staging. Without such a heading the name
// decides, as for dosbox-x.conf, and otherwise the content does, as for bbs.rc. Signs of both
// families in one file, as in odd.conf, leave it unknown, and a UTF-8 byte order mark before the
// first line does not hide it.
TEST(DrivesFiles, KindFromNameAndContent) {
    struct KindCase {
        const char* name;
        const char* text;
        // The expected return value. Where it is false, the kind beside it is only a filler and is
        // not compared.
        bool known;
        Emulator kind;
    };
    const KindCase cases[] = {
        {"dosbox.conf", "[sdl]\nfullscreen=false\n[autoexec]\n", true, Emulator::kDosBox},
        {"dosbox-0.74-3.conf", "# This is the configuration file for DOSBox 0.74-3.\n[sdl]\n", true, Emulator::kDosBox},
        {"dosbox.conf", "# This is the configuration file for DOSBox Staging (0.80.1).\n[sdl]\n", true,
         Emulator::kDosBoxStaging},
        {"dosbox-staging.conf", "[autoexec]\n", true, Emulator::kDosBoxStaging},
        {"mine.conf", "# This is the configuration file for DOSBox-X 2023.05.01.\n[sdl]\n", true, Emulator::kDosBoxX},
        {"dosbox-x.conf", "[autoexec]\n", true, Emulator::kDosBoxX},
        {".dosemurc", "# nothing set\n", true, Emulator::kDosemu},
        {"bbs.rc", "$_hdimage = \"+0\"\n", true, Emulator::kDosemu},
        {"notes.txt", "mount c /srv/bbs\n", false, Emulator::kDosBox},
        {"odd.conf", "[autoexec]\n$_hdimage = \"+0\"\n", false, Emulator::kDosBox},
        {"bom.conf", "\xEF\xBB\xBF[autoexec]\nmount c /srv/bbs\n", true, Emulator::kDosBox},
        {"bom.rc", "\xEF\xBB\xBF$_hdimage = \"+0\"\n", true, Emulator::kDosemu},
    };
    Tree tree;
    for (const KindCase& c : cases) {
        // The last part of the path must be exactly the name under test, since the name is one of
        // the inputs.
        std::string path = tree.Path(std::string("k/") + c.name);
        fixtures::WriteText(path, c.text);
        Emulator kind = Emulator::kDosBox;
        EXPECT_EQ(ConfigurationKind(path, kind), c.known) << c.name << ": " << c.text;
        if (c.known) { EXPECT_EQ(kind, c.kind) << c.name << ": " << c.text; }
        // Two rows share the name dosbox.conf, so the directory is cleared to let each row start
        // without the files of the previous ones.
        fixtures::RemoveTree(tree.Path("k"));
    }
    Emulator kind;
    // A file that does not exist is simply no configuration: the answer is false, as for an
    // unknown content.
    EXPECT_FALSE(ConfigurationKind(tree.Path("missing.conf"), kind));

    // A long configuration is still one: 3 MiB of comments before the [autoexec] section.
    std::string large(3 << 20, '#');
    // Breaks the run of "#" into lines of 80 characters plus a newline, so that it is many comment
    // lines and not a single huge one. 3145728 bytes give 38836 full lines and 12 characters left
    // over.
    for (size_t i = 80; i < large.size(); i += 81) large[i] = '\n';
    // The leading newline ends those 12 leftover characters; without it "[autoexec]" would be the
    // tail of a comment line and no section.
    fixtures::WriteText(tree.Path("large.conf"), large + "\n[autoexec]\nmount c /srv/bbs\n");
    EXPECT_TRUE(ConfigurationKind(tree.Path("large.conf"), kind));
    // Neither the name large.conf nor the comments point to an emulator, so this result can only
    // come from the section behind the 3 MiB.
    EXPECT_EQ(kind, Emulator::kDosBox);
}

// Several candidates exist for each emulator, to show which are combined and which replace one
// another. For DOSBox and DOSBox-X the file in the current directory is used instead of the one
// under home. dosbox-staging reads its file under home first and cwd/dosbox.conf after it, so that
// one file belongs to two sets. For dosemu2 the system file comes first, then ~/.dosemu/.dosemurc,
// and ~/.dosemurc is not used beside it.
TEST(DrivesFiles, WhereEachEmulatorLooksByDefault) {
    Tree tree;
    tree.Write({{"cwd/dosbox.conf", "# This is the configuration file for DOSBox 0.74-3.\n[autoexec]\n"},
                {"cwd/dosbox-x.conf", "[autoexec]\n"},
                {"home/.config/dosbox/dosbox-staging.conf", "[autoexec]\n"},
                {"home/.config/dosbox-x/dosbox-x.conf", "[autoexec]\n"},
                {"home/.dosbox/dosbox-0.74-3.conf", "[autoexec]\n"},
                {"etc/dosemu/dosemu.conf", "\n"},
                {"home/.dosemu/.dosemurc", "\n"},
                {"home/.dosemurc", "\n"}},
               {});
    std::vector<DriveNote> notes;
    std::vector<ConfigurationSet> sets = DefaultConfigurations(tree.host, notes);
    std::vector<std::string> shown;
    for (const ConfigurationSet& s : sets) {
        std::string line = EmulatorName(s.emulator);
        // Keeps the order of the files within a set, which matters because later files can
        // override earlier ones, as the $_hdimage case shows.
        for (const std::string& f : s.files) line += " " + Replace(f, tree.root + "/", "");
        shown.push_back(line);
    }
    // Compares the whole list, so a missing, additional or reordered set fails. The parentheses
    // around the vector are needed because the preprocessor would otherwise take the commas inside
    // its braces as separators of macro arguments.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "DOSBox cwd/dosbox.conf",  // read instead of ~/.dosbox/dosbox-0.74-3.conf
                         "dosbox-staging home/.config/dosbox/dosbox-staging.conf cwd/dosbox.conf",
                         "DOSBox-X cwd/dosbox-x.conf",
                         "dosemu2 etc/dosemu/dosemu.conf home/.dosemu/.dosemurc",
                     }));
    EXPECT_TRUE(notes.empty());

    // A tree with an empty home and current directory and no etc/ at all: finding nothing gives an
    // empty list, not sets without files.
    Tree empty;
    EXPECT_TRUE(DefaultConfigurations(empty.host, notes).empty());
}

// The line is meant for a shell's eval, so the value stands in single quotes, where "$", a
// backquote, a backslash and a double quote are ordinary characters and stay unchanged. Only a
// single quote needs work: it closes the string, adds an escaped quote and opens the string again,
// so it's becomes 'it'\''s'. The ";" between drives must be inside the quotes too, or the shell
// would end the command there.
TEST(DrivesValue, ExportQuotesForEval) {
    // Each pair holds the plain value and the complete line expected for it. An empty value still
    // gives a pair of quotes, which sets the variable to empty.
    const std::pair<const char*, const char*> cases[] = {
        {"C=/srv/bbs", "export ZORVA_DRIVES='C=/srv/bbs'"},
        {"C=/srv/it's;D=/x y", "export ZORVA_DRIVES='C=/srv/it'\\''s;D=/x y'"},
        {"C=/a$b`c\\d\"e", "export ZORVA_DRIVES='C=/a$b`c\\d\"e'"},
        {"", "export ZORVA_DRIVES=''"},
    };
    for (const auto& [value, line] : cases) EXPECT_EQ(ExportLine(value), line) << value;
}

}  // namespace
