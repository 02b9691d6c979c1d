// The demo a sysop runs first: scripts/demo on a fresh sample BBS, driven as a sysop
// would drive it, so that it cannot rot.
#include <gtest/gtest.h>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

TEST(Demo, ImportsOneGroupOfTheSampleBbs) {
    if (fixtures::ThisBuildIsOs2()) GTEST_SKIP() << "the demo runs the DOS build";
    fixtures::TempDir tmp;
    std::string dir = tmp.path() + "/demo";
    harness::RunOptions run;
    run.exe = "/bin/bash";
    run.copyExe = false;
    run.args = {ZORVA_SOURCE_DIR "/scripts/demo", "--no-build", "--build", ZORVA_BINARY_DIR, "--dir", dir};
    run.env = {{"ZORVA_DEMO_NOWAIT", "1"}};
    run.cwd = tmp.path();
    harness::Session s(run);
    ASSERT_TRUE(s.WaitFor("Which Group would you like to import?"));
    s.Press("a");
    ASSERT_TRUE(s.WaitFor("Viva la Morvane!"));
    ASSERT_TRUE(s.WaitFor("Zorva ended with exit code 0."));
    EXPECT_EQ(s.WaitExit().code, 0);
    EXPECT_GT(fixtures::FileSize(fixtures::DataPath(dir, "MAREAS.DAT")),
              fixtures::FileSize(fixtures::DataPath(dir, "MAREAS.BAK")));
    EXPECT_FALSE(fixtures::Exists(dir + "/TG/SEMA/TGLOCK.1"));
}
