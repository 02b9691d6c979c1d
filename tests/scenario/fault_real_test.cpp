// Real faults in the shipped builds, as a sysop's machine produces them: a disk that
// fills up, too few file handles, files without write bits, a directory where a file
// should be, and files cut short. Every run must end as due and keep every promise.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scenario/fault_promises.h"

namespace {

using faults::Bytes;
using faults::Journey;

// Lowers a resource limit of the running program, as a disk filling up or a system
// running out of handles does while it works.
using Resource = decltype(RLIMIT_FSIZE);
// The new value becomes both the soft and the hard limit, so a program without privileges cannot
// raise it again. A failed assertion here returns from this helper alone; the caller goes on, with
// the failure recorded.
void LowerLimit(const harness::Session& s, Resource resource, rlim_t limit) {
    pid_t pid = faults::PidOf(s);
    // To prlimit a pid of 0 means the calling process, so without this check the test runner could
    // lower its own limit.
    ASSERT_GT(pid, 0) << "the program is not running";
    struct rlimit rl {
        limit, limit
    };
    ASSERT_EQ(prlimit(pid, resource, &rl, nullptr), 0) << std::strerror(errno);
}

// More users make MSCAN.DAT longer. With records of 64 bytes, 100 users take 6400 bytes, enough to
// reach past a limit of 5000.
fixtures::Bbs WithUsers(int users) {
    fixtures::Bbs b = fixtures::SampleBbs();
    b.users = users;
    return b;
}

long long SizeOf(const std::string& path) { return fixtures::FileSize(path); }

void MakeReadOnly(const std::string& path) { fixtures::SetWritable(path, false); }

// The file has to go first, because a directory cannot be made under a name that is taken. If
// nothing is there, the failed remove does no harm.
void MakeDirectory(const std::string& path) {
    std::remove(path.c_str());
    fixtures::MakeDirs(path);
}

// The file an existing backup or lock must be for its case to bite.
void Place(const std::string& path) { fixtures::WriteFile(path, fixtures::Pattern(50)); }

void Cut(const std::string& path, long long size) { fixtures::Truncate(path, size); }

// The import of group E on the sample appends these, in this order.
const std::vector<std::string> kGroupEFiles = {"NETMAIL", "NET21", "NET1", "NETPNT"};

// Decodes MAREAS.DAT as it is now and returns the file names from record number `from` (counted
// from 0) to the end, in file order. If the file holds no more than `from` records the result is
// empty, so a comparison with the expected names fails instead of reading past the end.
std::vector<std::string> AppendedFileNames(const faults::Tree& t, size_t from) {
    std::vector<std::string> names;
    std::vector<fixtures::MArea> areas = fixtures::DecodeMAreas(fixtures::ReadFile(t.Data("MAREAS.DAT")));
    for (size_t k = from; k < areas.size(); ++k) names.push_back(areas[k].filename);
    return names;
}

// Every whole user record has the new areas' bits set and every other bit as before;
// the bytes behind the whole records are as they were.
void ExpectScanBitsSet(const faults::Tree& t, int firstNew, int lastNew) {
    // The snapshot is taken after the damage, so for a cut MSCAN.DAT this is the cut file and not
    // the sample's full one. The snapshot must hold an entry for it.
    Bytes before = *t.before.at("MSCAN.DAT");
    Bytes after = fixtures::ReadFile(t.Data("MSCAN.DAT"));
    // Equal sizes are a precondition for what follows: the loop and the final comparison index
    // both buffers with offsets worked out from the old one.
    ASSERT_EQ(after.size(), before.size());
    const size_t r = t.bbs.config.mscanrecsize;
    // Rounds down to whole records. A file of 30 * 64 + 10 = 1930 bytes with records of 64 gives
    // 1920, which leaves 10 bytes behind the whole records.
    const size_t whole = before.size() / r * r;
    for (size_t at = 0; at < whole; at += r) {
        for (int k = 0; k < int(r) * 8; ++k) {
            // Both bounds are inclusive: four new areas behind five existing ones are bits 5 to 8.
            // Bits outside the range are compared with the old file, so a bit cleared or set by
            // mistake is caught as well.
            bool want = k >= firstNew && k <= lastNew ? true : fixtures::ScanBit(before, at, k);
            ASSERT_EQ(fixtures::ScanBit(after, at, k), want) << "user record at " << at << ", area " << k;
        }
    }
    EXPECT_TRUE(std::equal(before.begin() + long(whole), before.end(), after.begin() + long(whole)));
}

// One case of a table. The cases fill it by position, so a new field in the middle would shift the
// values of the existing ones; add it at the end with a default. An empty function means that the
// case has nothing to do at that point.
struct RealFault {
    const char* what;
    Journey journey;
    int error;  // the report's number, 0 for a planned end
    std::function<void(faults::Tree&)> damage = {};
    std::function<void(harness::RunOptions&, const faults::Tree&)> limits = {};
    std::function<void(const harness::Session&)> atGroupScreen = {};  // the fault strikes while it waits
    std::function<void(const faults::Tree&)> check = {};              // what else must hold
    const char* groupKey = "E";
    fixtures::Bbs (*sample)() = fixtures::SampleBbs;
};

// Runs each case on a tree of its own, in a fixed order: damage, snapshot, limits, start, drive,
// promises, and last the case's own check. Broken promises are recorded without stopping, so one
// bad case does not hide the later ones.
void RunCases(const std::vector<RealFault>& cases) {
    for (const RealFault& c : cases) {
        SCOPED_TRACE(c.what);
        faults::Tree tree(c.journey, c.sample());
        if (c.damage) c.damage(tree);
        // Taken after the damage, so that what the case did to the files does not count as a
        // change made by the program.
        tree.Snapshot();
        harness::RunOptions options = tree.Options(c.journey);
        // The limits are worked out from the tree after its damage, since several depend on the
        // size a file has by then.
        if (c.limits) c.limits(options, tree);
        auto s = faults::Start(options);
        std::function<void()> atGroupScreen;
        // Left empty when the case has no fault for that screen. The references to the case and
        // the session hold, because the function is used within this round of the loop.
        if (c.atGroupScreen) atGroupScreen = [&] { c.atGroupScreen(*s); };
        harness::ExitStatus end = faults::Drive(*s, c.journey, c.groupKey, atGroupScreen);
        // The expected error number goes in with the exit status, so a wrong end is reported like
        // any other broken promise. Each one comes with a dump of the screen to show how far the
        // run got.
        for (const std::string& broken :
             faults::BrokenPromises(tree, *s, end, c.error, faults::ZorvaAllowed(tree, c.journey)))
            ADD_FAILURE() << broken << "\n" << s->Dump();
        if (c.check) c.check(tree);
    }
}

TEST(FaultReal, AFullDiskStopsTheStepItStrikes) {
    // A signal ignored at the start stays ignored, but prlimit cannot change how a running program
    // treats signals. Without this, SIGXFSZ would by default kill the program when the lowered
    // limit strikes, and no write error would reach it.
    const long kHuge = 1L << 40;  // no limit yet, but SIGXFSZ ignored
    // The three cases strike ever later. In the first the limit lies 100 bytes below the size of
    // MAREAS.DAT: five records of 380 bytes are 1900, so its copy stops at 1800 and no lock may be
    // left. The second gets through both backups and fails while appending, the third while
    // rewriting MSCAN.DAT.
    RunCases({
        {"while backing up MAREAS.DAT",
         Journey::kImport,
         101,
         {},
         [](harness::RunOptions& o, const faults::Tree& t) { o.fileSizeLimit = SizeOf(t.Data("MAREAS.DAT")) - 100; },
         {},
         [](const faults::Tree& t) { EXPECT_FALSE(fixtures::Exists(t.Lock())); }},
        {"while appending: one record whole, the next one cut",
         Journey::kImport,
         101,
         {},
         [](harness::RunOptions& o, const faults::Tree& t) {
             // The limit applies to every file the program writes, backups included. It must
             // therefore lie above the larger of the two sources, or a backup would fail before
             // the append does.
             long long largest = std::max(SizeOf(t.Data("MAREAS.DAT")), SizeOf(t.Data("MSCAN.DAT")));
             // Guards the sample's sizes: with MAREAS.DAT at 5 * 380 = 1900 bytes, the larger file
             // must stay below 1900 + 760 = 2660. A sample with many more users would move the
             // limit beyond the records this case means to cut.
             ASSERT_LT(largest, SizeOf(t.Data("MAREAS.DAT")) + 2 * 380);
             o.fileSizeLimit = long(largest + 96);
         },
         {},
         [](const faults::Tree& t) {
             // MAREAS.DAT has grown by now, so the limit is worked out again from the backups,
             // which have the sizes the sources had before the import.
             long long limit =
                 std::max(fixtures::FileSize(t.Data("MAREAS.BAK")), fixtures::FileSize(t.Data("MSCAN.BAK"))) + 96;
             // A write that crosses the limit still stores the bytes that fit, so the file ends
             // exactly at the limit.
             EXPECT_EQ(fixtures::FileSize(t.Data("MAREAS.DAT")), limit);
             // Unlike a failure during the backups, one in the middle of the import leaves the
             // lock in place.
             EXPECT_TRUE(fixtures::Exists(t.Lock()));
         },
         "A"},
        {"while rewriting MSCAN.DAT",
         Journey::kImport,
         101,
         {},
         [=](harness::RunOptions& o, const faults::Tree&) { o.fileSizeLimit = kHuge; },
         [](const harness::Session& s) { LowerLimit(s, RLIMIT_FSIZE, 5000); },
         [](const faults::Tree& t) {
             // The limit of 5000 does not hinder the appends: nine records of 380 bytes are 3420.
             // All four areas must be there although the next step fails.
             EXPECT_EQ(AppendedFileNames(t, t.bbs.mareas.size()), kGroupEFiles);
             // Part of the rewrite has reached the disk: 5000 bytes hold 78 whole records of 64
             // (4992 bytes), and the limit falls inside the next one.
             EXPECT_NE(t.Now("MSCAN.DAT"), t.before.at("MSCAN.DAT"));
         },
         "E",
         [] { return WithUsers(100); }},
    });
}

TEST(FaultReal, TooFewFileHandles) {
    // Makes a limits function for a given number of handles. The number is copied into it, as the
    // function runs long after this call has returned.
    auto handles = [](rlim_t n) {
        return [n](harness::RunOptions& o, const faults::Tree&) { o.openFilesLimit = long(n); };
    };
    // RLIMIT_NOFILE is one more than the highest descriptor allowed, so a limit of 4 leaves 0 to
    // 3. Lowering it later closes nothing that is open; it only makes the next open fail. That is
    // why the last case strikes at the group screen, when the lock is already there.
    RunCases({
        // Standard streams and the terminal only: ZORVA.DAT cannot be opened, and cannot
        // be made anew either.
        {"ZORVA.DAT", Journey::kImport, 4, {}, handles(4)},
        {"the backup of MAREAS.DAT",
         Journey::kImport,
         4,
         {},
         handles(8),
         {},
         [](const faults::Tree& t) { EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK"))); }},
        {"NETWORK.DAT at the start of the import",
         Journey::kImport,
         4,
         {},
         {},
         [](const harness::Session& s) { LowerLimit(s, RLIMIT_NOFILE, 8); },
         [](const faults::Tree& t) { EXPECT_TRUE(fixtures::Exists(t.Lock())); }},
    });
}

// Each file the run opens, made read-only or replaced by a directory.
TEST(FaultReal, FilesThatCannotBeWrittenGiveError5) {
    // The path is a function because each case gets a tree in a directory of its own, which does
    // not exist yet when the table is built.
    struct Target {
        const char* name;
        std::function<std::string(const faults::Tree&)> path;
        bool mustExist;  // a file that is only created by the run is put there first
    };
    // Each target gives two cases, one read-only and one with a directory in its place, so these
    // ten make twenty; two more follow below.
    const Target targets[] = {
        {"ZORVA.DAT", [](const faults::Tree& t) { return t.ZorvaDat(); }, true},
        {"CONFIG.TG", [](const faults::Tree& t) { return fixtures::ConfigTgPath(t.dir.path()); }, true},
        {"FASTECHO.CFG", [](const faults::Tree& t) { return fixtures::FastEchoPath(t.dir.path()); }, true},
        {"MAREAS.DAT", [](const faults::Tree& t) { return t.Data("MAREAS.DAT"); }, true},
        {"MAREAS.BAK", [](const faults::Tree& t) { return t.Data("MAREAS.BAK"); }, false},
        {"MSCAN.DAT", [](const faults::Tree& t) { return t.Data("MSCAN.DAT"); }, true},
        {"MSCAN.BAK", [](const faults::Tree& t) { return t.Data("MSCAN.BAK"); }, false},
        {"NODES.DAT", [](const faults::Tree& t) { return t.Data("NODES.DAT"); }, true},
        {"TGLOCK.1", [](const faults::Tree& t) { return t.Lock(); }, false},
        {"NETWORK.DAT", [](const faults::Tree& t) { return t.Data("NETWORK.DAT"); }, true},
    };
    std::vector<RealFault> cases;
    for (const Target& target : targets) {
        // Copied out of the loop so that the damage functions own what they use; they run after
        // this loop has ended.
        auto path = target.path;
        bool place = !target.mustExist;
        cases.push_back({target.name, Journey::kImport, 5, [=](faults::Tree& t) {
                             // The write bits can be taken only from a file that is there, so one
                             // the run would create itself is put in place first.
                             if (place) Place(path(t));
                             MakeReadOnly(path(t));
                         }});
        // No file needs placing here, as the directory is made whether or not the name was in use.
        cases.push_back({target.name, Journey::kImport, 5, [=](faults::Tree& t) { MakeDirectory(path(t)); }});
    }
    // A first start that cannot read CONFIG.TG leaves no ZORVA.DAT behind; an editor
    // whose ZORVA.DAT is read-only goes to the first start, which cannot make it.
    cases.push_back({"CONFIG.TG on a first start",
                     Journey::kFirstRun,
                     5,
                     [](faults::Tree& t) { MakeReadOnly(fixtures::ConfigTgPath(t.dir.path())); },
                     {},
                     {},
                     [](const faults::Tree& t) { EXPECT_FALSE(fixtures::Exists(t.ZorvaDat())); }});
    cases.push_back(
        {"ZORVA.DAT for the editor", Journey::kEdit, 5, [](faults::Tree& t) { MakeReadOnly(t.ZorvaDat()); }});
    RunCases(cases);
}

TEST(FaultReal, FilesCutShort) {
    // Where the FastEcho area record of a tag starts.
    auto areaRecord = [](const faults::Tree& t, const std::string& tag) {
        // Finds the tag by a linear search and returns the offset of its record: the start of the
        // area records plus index times record size. An unknown tag gives the offset just behind
        // the last record, so a cut there would take no area away.
        const fixtures::FastEchoFile& fe = t.bbs.fastecho;
        size_t k = 0;
        while (k < fe.areas.size() && fe.areas[k].tag != tag) ++k;
        return (long long)(fixtures::FeAreaRecordsOffset(fe) + k * fe.areaRecSize);
    };
    // Also the index of the first new scan bit, as areas count from 0: the import of group E sets
    // bits 5 to 8.
    const int kExisting = 5;  // areas of the sample's MAREAS.DAT
    // Where the cut falls decides the outcome. Files read as one record give error 100 when that
    // record is not whole. MAREAS.DAT, NODES.DAT and FASTECHO.CFG count as ending at the last
    // whole record, so a cut further in lets the run succeed. A partial last record of MSCAN.DAT
    // gives error 100, but only after the whole ones are updated.
    RunCases({
        {"CONFIG.TG inside its record", Journey::kImport, 100,
         [](faults::Tree& t) { Cut(fixtures::ConfigTgPath(t.dir.path()), 8611); }},
        {"CONFIG.TG empty", Journey::kImport, 100,
         [](faults::Tree& t) { Cut(fixtures::ConfigTgPath(t.dir.path()), 0); }},
        {"NETWORK.DAT inside its record", Journey::kImport, 100,
         [](faults::Tree& t) { Cut(t.Data("NETWORK.DAT"), 1075); }},
        {"NETWORK.DAT empty", Journey::kImport, 100, [](faults::Tree& t) { Cut(t.Data("NETWORK.DAT"), 0); }},
        {"ZORVA.DAT inside its record", Journey::kImport, 100, [](faults::Tree& t) { Cut(t.ZorvaDat(), 200); }},
        {"ZORVA.DAT empty", Journey::kEdit, 100, [](faults::Tree& t) { Cut(t.ZorvaDat(), 0); }},
        {"MAREAS.DAT inside its first record", Journey::kImport, 100,
         [](faults::Tree& t) { Cut(t.Data("MAREAS.DAT"), 200); }},
        {"NODES.DAT: an active node in a record cut short is not seen", Journey::kImport, 0,
         [](faults::Tree& t) {
             // Three records of 317 bytes, 951 in all. The cut at 634 + 226 = 860 keeps the first
             // 226 bytes of the third, the active one, which must not stop the import.
             fixtures::WriteFile(t.Data("NODES.DAT"), fixtures::NodesBytes({0, 1, 5}));
             Cut(t.Data("NODES.DAT"), 2 * 317 + 226);
         }},
        {"NODES.DAT at a record boundary", Journey::kImport, 0,
         [](faults::Tree& t) {
             // Here the cut at 634 removes the third record entirely, so two whole ones remain and
             // the file ends cleanly.
             fixtures::WriteFile(t.Data("NODES.DAT"), fixtures::NodesBytes({0, 1, 5}));
             Cut(t.Data("NODES.DAT"), 2 * 317);
         }},
        {"MAREAS.DAT at a record boundary",
         Journey::kImport,
         0,
         [](faults::Tree& t) { Cut(t.Data("MAREAS.DAT"), 4 * 380); },
         {},
         {},
         [](const faults::Tree& t) { EXPECT_EQ(AppendedFileNames(t, 4), kGroupEFiles); }},
        {"MAREAS.DAT inside a record: the first append overwrites it",
         Journey::kImport,
         0,
         [](faults::Tree& t) { Cut(t.Data("MAREAS.DAT"), 4 * 380 + 200); },
         {},
         {},
         [](const faults::Tree& t) {
             // The cut left 4 * 380 + 200 = 1720 bytes. Appending starts at the last record
             // boundary, 1520, so four new records end at 3040. Appending at the end of the file
             // would give 3240 and put every new record out of step.
             EXPECT_EQ(fixtures::FileSize(t.Data("MAREAS.DAT")), (4 + 4) * 380);
             EXPECT_EQ(AppendedFileNames(t, 4), kGroupEFiles);
         }},
        {"MSCAN.DAT at a record boundary",
         Journey::kImport,
         0,
         [](faults::Tree& t) { Cut(t.Data("MSCAN.DAT"), 30 * 64); },
         {},
         {},
         [=](const faults::Tree& t) { ExpectScanBitsSet(t, kExisting, kExisting + 3); }},
        {"MSCAN.DAT with a partial last record: the whole ones updated first",
         Journey::kImport,
         100,
         [](faults::Tree& t) { Cut(t.Data("MSCAN.DAT"), 30 * 64 + 10); },
         {},
         {},
         [=](const faults::Tree& t) { ExpectScanBitsSet(t, kExisting, kExisting + 3); }},
        {"FASTECHO.CFG inside an area record: the walk ends before it",
         Journey::kImport,
         0,
         [=](faults::Tree& t) { Cut(fixtures::FastEchoPath(t.dir.path()), areaRecord(t, "NETMAIL.ZONE1") + 30); },
         {},
         {},
         [](const faults::Tree& t) {
             // The cut lies 30 bytes into the record of NETMAIL.ZONE1, which would have given
             // NET1. That area and the one behind it are lost; the two before it are still
             // imported.
             EXPECT_EQ(AppendedFileNames(t, t.bbs.mareas.size()), (std::vector<std::string>{"NETMAIL", "NET21"}));
         }},
        {"FASTECHO.CFG at an area record's end",
         Journey::kImport,
         0,
         [=](faults::Tree& t) { Cut(fixtures::FastEchoPath(t.dir.path()), areaRecord(t, "NETMAIL.POINTS")); },
         {},
         {},
         [](const faults::Tree& t) {
             // The cut is at the start of the record of NETMAIL.POINTS, so the record before it is
             // whole and NET1 is imported too. Only NETPNT drops out.
             EXPECT_EQ(AppendedFileNames(t, t.bbs.mareas.size()),
                       (std::vector<std::string>{"NETMAIL", "NET21", "NET1"}));
         }},
    });
}

// A file of the sysop's that a name pointing elsewhere must never reach.
std::string Victim(const faults::Tree& t) { return t.dir / "VICTIM.TXT"; }

// The content must match the pattern in ExpectVictimWhole; change both together.
void PlaceVictim(const faults::Tree& t) { fixtures::WriteFile(Victim(t), fixtures::Pattern(50, 9)); }

void ExpectVictimWhole(const faults::Tree& t) {
    EXPECT_EQ(fixtures::ReadFile(Victim(t)), fixtures::Pattern(50, 9)) << "the file a name pointed to was changed";
}

// An existing name is removed first, since symlink refuses one that is taken. The target need not
// exist, which the case of a link to no file yet relies on.
void SymbolicLink(const std::string& target, const std::string& name) {
    std::remove(name.c_str());
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0) << std::strerror(errno);
}

// Uses lstat, which looks at the link itself; stat would follow it and describe the target. A name
// that does not exist gives false.
bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(FaultReal, NamesThatPointElsewhereAreNeverWrittenThrough) {
    // Its 700 bytes differ in size from the sample's MAREAS.DAT, so an old backup that survived
    // cannot be mistaken for a new copy.
    const Bytes oldBackup = fixtures::Pattern(700, 3);
    // Links under the names of backups, the lock and ZORVA.NEW must give error 5. A link to no
    // file counts too: an ordinary open that creates files would follow it and make the target, so
    // that case checks that no such file appears.
    RunCases({
        {"MAREAS.BAK a hard link to MAREAS.DAT",
         Journey::kImport,
         5,
         [](faults::Tree& t) {
             // The old name must go before link can use it. Afterwards both names are the same
             // file, so emptying the backup in order to write it would empty MAREAS.DAT itself.
             std::remove(t.Data("MAREAS.BAK").c_str());
             ASSERT_EQ(link(t.Data("MAREAS.DAT").c_str(), t.Data("MAREAS.BAK").c_str()), 0);
         },
         {},
         {},
         [](const faults::Tree& t) { EXPECT_FALSE(fixtures::Exists(t.Lock())); }},
        {"MAREAS.BAK a symbolic link to MAREAS.DAT", Journey::kImport, 5,
         [](faults::Tree& t) { SymbolicLink(t.Data("MAREAS.DAT"), t.Data("MAREAS.BAK")); }},
        {"MSCAN.BAK a symbolic link to another file",
         Journey::kImport,
         5,
         [](faults::Tree& t) {
             PlaceVictim(t);
             SymbolicLink(Victim(t), t.Data("MSCAN.BAK"));
         },
         {},
         {},
         [](const faults::Tree& t) {
             ExpectVictimWhole(t);
             // The link must still be a link: the program may neither write through it nor put a
             // file of its own in its place.
             EXPECT_TRUE(IsLink(t.Data("MSCAN.BAK")));
         }},
        {"TGLOCK.1 a symbolic link to another file",
         Journey::kImport,
         5,
         [](faults::Tree& t) {
             PlaceVictim(t);
             SymbolicLink(Victim(t), t.Lock());
         },
         {},
         {},
         ExpectVictimWhole},
        {"TGLOCK.1 a symbolic link to no file yet",
         Journey::kImport,
         5,
         [](faults::Tree& t) { SymbolicLink(Victim(t), t.Lock()); },
         {},
         {},
         [](const faults::Tree& t) { EXPECT_FALSE(fixtures::Exists(Victim(t))); }},
        {"ZORVA.NEW a symbolic link to another file on a first start",
         Journey::kFirstRun,
         5,
         [](faults::Tree& t) {
             PlaceVictim(t);
             SymbolicLink(Victim(t), t.dir / "ZORVA.NEW");
         },
         {},
         {},
         ExpectVictimWhole},
        // The copy is written beside the old backup, which is replaced only when it is whole.
        {"the disk fills while MAREAS.DAT is copied over an old MAREAS.BAK",
         Journey::kImport,
         101,
         [=](faults::Tree& t) { fixtures::WriteFile(t.Data("MAREAS.BAK"), oldBackup); },
         [](harness::RunOptions& o, const faults::Tree& t) { o.fileSizeLimit = SizeOf(t.Data("MAREAS.DAT")) - 100; },
         {},
         [=](const faults::Tree& t) { EXPECT_EQ(fixtures::ReadFile(t.Data("MAREAS.BAK")), oldBackup); }},
    });
}

TEST(FaultReal, BackupsTakeTheirSourcesAccess) {
    // Giving a file to another user takes root's rights, so the owner is set and checked only
    // then. The modes are tested either way.
    const bool root = geteuid() == 0;
    RunCases({
        {"MAREAS.DAT 0640 and MSCAN.DAT 0604, owned by another user when we are root",
         Journey::kImport,
         0,
         [=](faults::Tree& t) {
             // The two modes differ in both the group and the other bits, so a backup given a
             // fixed mode or the other file's mode fails at least one check.
             ASSERT_EQ(chmod(t.Data("MAREAS.DAT").c_str(), 0640), 0);
             ASSERT_EQ(chmod(t.Data("MSCAN.DAT").c_str(), 0604), 0);
             if (root) { ASSERT_EQ(chown(t.Data("MSCAN.DAT").c_str(), 4321, 4322), 0); }
         },
         {},
         {},
         [=](const faults::Tree& t) {
             struct stat mareas, mscan;
             ASSERT_EQ(stat(t.Data("MAREAS.BAK").c_str(), &mareas), 0);
             ASSERT_EQ(stat(t.Data("MSCAN.BAK").c_str(), &mscan), 0);
             // The mask drops the file type from st_mode and keeps the permission bits along with
             // set-user-ID, set-group-ID and sticky.
             EXPECT_EQ(mareas.st_mode & 07777, 0640u);
             EXPECT_EQ(mscan.st_mode & 07777, 0604u);
             if (root) {
                 EXPECT_EQ(mscan.st_uid, 4321u);
                 EXPECT_EQ(mscan.st_gid, 4322u);
             }
         }},
    });
}

// A FIFO would hold the run for ever and /dev/zero never ends: only regular files open.
TEST(FaultReal, FilesThatAreNotFilesGiveError5) {
    // Turns a function that finds a path into a damage function that puts a FIFO there. The old
    // file is removed first, because mkfifo fails on a name in use.
    auto fifo = [](std::function<std::string(const faults::Tree&)> path) {
        return [=](faults::Tree& t) {
            std::remove(path(t).c_str());
            ASSERT_EQ(mkfifo(path(t).c_str(), 0666), 0);
        };
    };
    auto data = [](const char* name) { return [=](const faults::Tree& t) { return t.Data(name); }; };
    // Shows that the bad file was noticed before the first backup was made. The cases for
    // MSCAN.DAT, NODES.DAT and ZORVA.DAT leave this check out and rely on the general promises.
    auto noBackups = [](const faults::Tree& t) {
        EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK")));
        EXPECT_FALSE(fixtures::Exists(t.Lock()));
    };
    RunCases({
        {"FASTECHO.CFG a FIFO",
         Journey::kImport,
         5,
         fifo([](const faults::Tree& t) { return fixtures::FastEchoPath(t.dir.path()); }),
         {},
         {},
         noBackups},
        {"CONFIG.TG a FIFO",
         Journey::kImport,
         5,
         fifo([](const faults::Tree& t) { return fixtures::ConfigTgPath(t.dir.path()); }),
         {},
         {},
         noBackups},
        {"MAREAS.DAT a FIFO", Journey::kImport, 5, fifo(data("MAREAS.DAT")), {}, {}, noBackups},
        {"MSCAN.DAT a FIFO", Journey::kImport, 5, fifo(data("MSCAN.DAT"))},
        {"NODES.DAT a FIFO", Journey::kImport, 5, fifo(data("NODES.DAT"))},
        {"MAREAS.DAT a link to /dev/zero",
         Journey::kImport,
         5,
         [](faults::Tree& t) { SymbolicLink("/dev/zero", t.Data("MAREAS.DAT")); },
         {},
         {},
         noBackups},
        {"ZORVA.DAT a FIFO: the first start cannot make it either", Journey::kImport, 5,
         fifo([](const faults::Tree& t) { return t.ZorvaDat(); })},
    });
}

// The report's exit code whatever standard output is, and no file ever standing in for a
// closed standard stream.
TEST(FaultReal, StandardStreamsClosedOrWithoutAReader) {
    // Each case ends in the same early error, so the exit code shows whether the state of the
    // streams got in its way.
    const struct {
        const char* what;
        std::vector<int> closed;
        bool readerGone;
    } cases[] = {
        {"standard input and output closed", {0, 1}, false},
        {"all three standard streams closed", {0, 1, 2}, false},
        {"standard output a pipe whose reader has gone", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        faults::Tree tree(Journey::kImport);
        std::remove(fixtures::ConfigTgPath(tree.dir.path()).c_str());  // error 2 at phase 2
        // A newly opened file takes the lowest free descriptor. With standard output closed that
        // could be 1, and screen output would then land in the file; comparing ZORVA.DAT before
        // and after would show it.
        Bytes zorvaDat = fixtures::ReadFile(tree.ZorvaDat());
        harness::RunOptions options = tree.Options(Journey::kImport);
        options.closedStreams = c.closed;
        options.stdoutReaderGone = c.readerGone;
        auto s = faults::Start(options);
        // The error comes before any screen that asks for a key, so there is nothing to drive.
        harness::ExitStatus end = s->WaitExit();
        // Writing to a pipe without a reader raises SIGPIPE, which kills a program by default. The
        // run must end with its own exit code instead.
        EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
        EXPECT_EQ(end.code, 2);
        EXPECT_EQ(fixtures::ReadFile(tree.ZorvaDat()), zorvaDat);
        EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
    }
}

// A drive map that cannot be meant as written stops the program before it does anything.
TEST(FaultReal, DriveMapMistakesStopBeforeAnything) {
    // One tree serves all the cases, since none of them may change anything in it.
    faults::Tree tree(Journey::kImport);
    const std::string dir = tree.dir.path();
    // The exact message belonging to each value. Entries are quoted as they were given, while
    // drive letters compare without regard to case: "c=" clashes with "C=" and is still shown in
    // lower case.
    const struct {
        std::string value, line;
    } cases[] = {
        {"", "ZORVA_DRIVES is set but empty (unset it for drive C on \"/\")"},
        {"C=", "ZORVA_DRIVES entry \"C=\" names no directory after \"=\""},
        {"1=" + dir, "ZORVA_DRIVES entry \"1=" + dir + "\" does not start with one drive letter A to Z and \"=\""},
        {"CC=" + dir, "ZORVA_DRIVES entry \"CC=" + dir + "\" does not start with one drive letter A to Z and \"=\""},
        {"C=TG", "ZORVA_DRIVES entry \"C=TG\" names a relative directory; it must start with \"/\""},
        {"C=" + dir + "/MISSING",
         "ZORVA_DRIVES entry \"C=" + dir + "/MISSING\" names " + dir + "/MISSING, which does not exist"},
        {"C=" + tree.ZorvaDat(),
         "ZORVA_DRIVES entry \"C=" + tree.ZorvaDat() + "\" names " + tree.ZorvaDat() + ", which is not a directory"},
        {"C=" + dir + " ", "ZORVA_DRIVES entry \"C=" + dir + " \" begins or ends with a blank"},
        {"C=" + dir + ";D=" + dir + "/FE;c=" + dir + "/TG",
         "ZORVA_DRIVES entry \"c=" + dir + "/TG\" maps drive C a second time, after \"C=" + dir + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ZORVA_DRIVES=\"" + c.value + "\"");
        harness::RunOptions options = tree.Options(Journey::kImport);
        options.env = {{"ZORVA_DRIVES", c.value}};
        // Keeps the message apart from the terminal's output, so that the one can be compared in
        // full and the other be required to be empty.
        options.stderrToPipe = true;
        auto s = faults::Start(options);
        harness::ExitStatus end = s->WaitExit();
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(s->Stderr(), "zorva: " + c.line + "\n");
        EXPECT_EQ(s->RawOutput(), "");  // not even the terminal was touched
        EXPECT_FALSE(fixtures::Exists(tree.Data("MAREAS.BAK")));
    }
}

// Every file a DOS path names lies on a mapped drive: "/" starts at the current drive's
// root, and a current directory under no drive has no files at all.
TEST(FaultReal, PathsStayOnTheirDrives) {
    // Neither this nor the next function captures anything, because the sample field is a plain
    // function pointer and a lambda with captures does not convert to one.
    auto slashRooted = [] {
        fixtures::Bbs b = fixtures::SampleBbs();
        b.config.datapath = "/TG/DATA/";
        b.config.semaphorepath = "/tg/sema/";
        return b;
    };
    auto relative = [] {
        fixtures::Bbs b = fixtures::SampleBbs();
        b.config.datapath = "TG\\DATA\\";
        return b;
    };
    // Being static, it can be used in the lambdas below without a capture.
    static fixtures::TempDir outside;  // under no drive, holding a tree of the same shape
    // With a complete tree there, a program that wrongly took the relative path from this
    // directory would find its files and leave a MAREAS.BAK, which the check below would see.
    fixtures::WriteBbs(outside.path(), fixtures::SampleBbs());
    RunCases({
        {"datapath and semaphorepath starting with \"/\"",
         Journey::kImport,
         0,
         {},
         {},
         {},
         [](const faults::Tree& t) {
             EXPECT_EQ(AppendedFileNames(t, t.bbs.mareas.size()), kGroupEFiles);
             EXPECT_TRUE(fixtures::Exists(t.Data("MAREAS.BAK")));
             EXPECT_FALSE(fixtures::Exists(t.Lock()));
         },
         "E",
         slashRooted},
        {"a relative datapath from a current directory under no drive",
         Journey::kImport,
         0,
         {},
         [](harness::RunOptions& o, const faults::Tree&) { o.cwd = outside.path(); },
         {},
         [](const faults::Tree& t) {
             // Both trees are checked: the run has to find no files at all, neither below the
             // current directory nor by falling back to the mapped drive.
             EXPECT_FALSE(fixtures::Exists(fixtures::DataPath(outside.path(), "MAREAS.BAK")));
             EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK")));
         },
         "E",
         relative},
    });
}

// DOS keeps file sizes in 32 bits: a larger file is refused before any of it changes.
TEST(FaultReal, AFileTooLargeForDosIsRefusedWhole) {
    faults::Tree tree(Journey::kImport);
    // 4,831,838,208 bytes, above the 4,294,967,296 at which 32 bits run out. Cut down to 32 bits
    // it would look like an ordinary file of 512 MiB.
    const long long size = (9LL << 30) / 2;  // 4.5 GiB
    std::string mscan = tree.Data("MSCAN.DAT");
    // Read before the file is lengthened, while it is still small enough to hold in memory.
    Bytes head = fixtures::ReadFile(mscan);
    if (::truncate(mscan.c_str(), size) != 0)
        GTEST_SKIP() << "no room for a sparse file of 4.5 GiB: " << std::strerror(errno);
    struct stat st;
    ASSERT_EQ(stat(mscan.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes. More than 1 GiB really in use means that the hole was
    // filled with data, and the test would be slow and fill the disk.
    if ((long long)st.st_blocks * 512 > (1LL << 30)) GTEST_SKIP() << "this file system keeps no sparse files";
    Bytes mareas = fixtures::ReadFile(tree.Data("MAREAS.DAT"));

    auto s = faults::Start(tree.Options(Journey::kImport));
    harness::ExitStatus end = faults::Drive(*s, Journey::kImport);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 100);
    const std::string& raw = s->RawOutput();
    // Searches from the end to get the last report in the output. The check for npos must come
    // before substr, which throws on a position past the end.
    size_t report = raw.rfind("Runtime error ");
    ASSERT_NE(report, std::string::npos) << s->Dump();
    EXPECT_TRUE(faults::IsReport(std::string_view(raw).substr(report), 100)) << raw.substr(report);
    // The refusal comes once the copy has been announced, yet no MSCAN.BAK may remain.
    EXPECT_NE(s->ScreenText().find("Copying MSCAN.DAT to MSCAN.BAK..."), std::string::npos) << s->Dump();
    EXPECT_EQ(fixtures::FileSize(mscan), size);
    std::ifstream in(mscan, std::ios::binary);
    // Compares just the original bytes at the start; together with the unchanged length this
    // avoids loading 4.5 GiB.
    Bytes now(head.size());
    in.read(reinterpret_cast<char*>(now.data()), std::streamsize(now.size()));
    EXPECT_EQ(now, head);
    EXPECT_EQ(fixtures::ReadFile(tree.Data("MAREAS.DAT")), mareas);
    EXPECT_FALSE(fixtures::Exists(tree.Data("MSCAN.BAK")));
    EXPECT_FALSE(fixtures::Exists(tree.Lock()));
    EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
}

// A terminal made smaller than 80x25 and back shows the whole screen again.
TEST(FaultReal, AResizeRepaintsTheWholeScreen) {
    faults::Tree tree(Journey::kImport);
    auto s = faults::Start(tree.Options(Journey::kImport));
    ASSERT_TRUE(s->WaitFor(faults::kGroupPrompt));
    // The dump below is the picture to return to. Taken while the screen was still being drawn, it
    // would never be matched again.
    ASSERT_TRUE(s->Settle(200));
    std::string before = s->Dump();
    s->Resize(40, 10);
    // Without the pause both resizes could be over before the program looks, and it would find its
    // old size with nothing to repaint.
    usleep(100 * 1000);  // the program sees the small size, and waits
    s->Resize(80, 25);
    EXPECT_TRUE(s->WaitUntil([&] { return s->Dump() == before; }, "the whole screen drawn again", 3000));
    // The run must still take keys after the repaint and end normally.
    s->Press(harness::key::Enter);
    EXPECT_EQ(s->WaitExit().code, 0);
}

}  // namespace
