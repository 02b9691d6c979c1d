// The names of the generations in the restore folder, as listed and as undo's journal
// gives them; the files of the runs' own that no run can use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "bbs/restore_points.h"
#include "bbs/undo_journal.h"
#include "fixtures/writers.h"

namespace {

TEST(GenerationNames, OnlyEightDigitsOfANumberFromOneAndTheExtension) {
    struct Case {
        const char* name;
        const char* extension;
        int32_t number;
    };
    const Case cases[] = {
        {"00000002.INF", "INF", 2},
        {"00000002.inf", "INF", 2},  // the host may list it in lower case
        {"99999999.MSC", "MSC", 99999999},
        {"00000002.MAR", "INF", 0},  // another file of the generation
        {"00000000.INF", "INF", 0},  // numbers start at 1
        {"0000002.INF", "INF", 0},
        {"000000002.INF", "INF", 0},
        {"0000000A.INF", "INF", 0},
        {"+0000002.INF", "INF", 0},
        {"00000002INF.", "INF", 0},
        {"00000002.INFO", "INF", 0},
        {"", "INF", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GenerationNumber(c.name, c.extension), c.number) << c.name;
}

}  // namespace

namespace {

// Each state of the runs' own files and the one answer of UnusableRunFile: the file it
// names (below the data directory; "" for none) and what is wrong with it.
TEST(UnusableRunFile, NamesTheFirstFileNoRunCanUse) {
    struct Case {
        const char* what;
        std::function<void(const fixtures::TempDir&)> state;
        const char* file;
        const char* why;
    };
    auto write = [](const char* name) {
        return [name](const fixtures::TempDir& d) { fixtures::WriteText(d / name, "x\r\n"); };
    };
    auto fifo = [](const char* name) {
        return [name](const fixtures::TempDir& d) {
            fixtures::MakeDirs(d / "RESTORE");
            ASSERT_EQ(mkfifo((d / name).c_str(), 0644), 0);
        };
    };
    auto folder = [](const char* name) { return [name](const fixtures::TempDir& d) { fixtures::MakeDirs(d / name); }; };
    const Case cases[] = {
        {"nothing of the runs' own", [](const fixtures::TempDir&) {}, "", ""},
        {"a journal, a note, a generation and KEEP.TXT as files",
         [=](const fixtures::TempDir& d) {
             write("ZORVA.UND")(d);
             for (const char* name : {"RESTORE/BACKUPS.INF", "RESTORE/00000003.INF", "RESTORE/00000003.MAR",
                                      "RESTORE/00000003.MSC", "RESTORE/KEEP.TXT", "RESTORE/99999998.INF"})
                 write(name)(d);
         },
         "", ""},
        {"other names in RESTORE are not the runs'",
         [=](const fixtures::TempDir& d) {
             folder("RESTORE/OLD")(d);
             fifo("RESTORE/99999999.TXT")(d);
         },
         "", ""},
        {"a FIFO journal", fifo("ZORVA.UND"), "ZORVA.UND", "is not a regular file"},
        {"a directory journal", folder("ZORVA.UND"), "ZORVA.UND", "is not a regular file"},
        {"a file for the folder RESTORE", write("RESTORE"), "RESTORE",
         "is a file, not the folder of the restore points"},
        {"a directory BACKUPS.INF", folder("RESTORE/BACKUPS.INF"), "RESTORE\\BACKUPS.INF", "is not a regular file"},
        {"a FIFO note", fifo("RESTORE/00000002.INF"), "RESTORE\\00000002.INF", "is not a regular file"},
        {"a directory for a generation's MSCAN, in lower case", folder("RESTORE/00000002.msc"), "RESTORE\\00000002.msc",
         "is not a regular file"},
        {"a FIFO KEEP.TXT", fifo("RESTORE/KEEP.TXT"), "RESTORE\\KEEP.TXT", "is not a regular file"},
        {"generation 99999999's note", write("RESTORE/99999999.INF"), "RESTORE\\99999999.INF",
         "holds generation 99999999, the last number a generation can have"},
        {"generation 99999999's MAREAS alone", write("RESTORE/99999999.MAR"), "RESTORE\\99999999.MAR",
         "holds generation 99999999, the last number a generation can have"},
    };
    unsetenv("ZORVA_DRIVES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir dir;
        configrec config{};
        config.datapath.set(dir.path() + "/");
        c.state(dir);
        std::string file = "unset", why = "unset";
        EXPECT_EQ(UnusableRunFile(config, file, why), *c.file != '\0');
        if (*c.file == '\0') continue;
        EXPECT_EQ(BelowData(config, file), c.file);
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
