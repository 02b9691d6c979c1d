// zorva-tool drives as a sysop runs it: a generated dosbox.conf whose C: is the sample
// BBS, printed plainly and in the form a shell's eval takes, and the exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

// The code stays -1 when a pipe cannot be made or the child dies by a signal, which matches none
// of the exit codes the tests expect.
struct Result {
    int code = -1;
    std::string out, err;
};

// Reads until read returns 0 or an error. The end of a pipe shows only when each copy of its write
// end is closed, in the parent as well as in the child.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    return text;
}

// Runs argv[0] in `cwd` with HOME set to `home`; the output is small enough for the pipes.
Result RunTool(const std::vector<std::string>& argv, const std::string& cwd, const std::string& home) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // Both 127 exits stand for a child that never became the program. _exit leaves without
        // flushing the stdio buffers or running the exit handlers that the fork copied from the
        // test process.
        if (chdir(cwd.c_str()) != 0) _exit(127);
        setenv("HOME", home.c_str(), 1);
        // A value inherited from the environment of the test run would otherwise reach the program
        // beside the HOME chosen here.
        unsetenv("XDG_CONFIG_HOME");
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execv takes an array that ends in a null pointer. The others point into the strings of
        // argv, which outlive the call.
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent's write ends have to go before ReadAll, or it would wait for ever for the end of
    // the pipe.
    close(out[1]);
    close(err[1]);
    Result r;
    // Standard output is drained to its end before standard error is read, so it is the text on
    // standard error that must fit in a pipe.
    r.out = ReadAll(out[0]);
    r.err = ReadAll(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Sample {
    fixtures::TempDir temp;
    std::string root, bbs, emu, home, conf;
    Sample() {
        // With symbolic links resolved, the expected paths agree with those a program derives from
        // its working directory. realpath allocates the buffer, so it is freed here.
        char* real = realpath(temp.path().c_str(), nullptr);
        root = real;
        std::free(real);
        bbs = root + "/sysop's bbs/c";  // a quote and a blank, which the export must carry
        emu = root + "/emu";
        home = root + "/home";
        conf = emu + "/dosbox.conf";
        fixtures::WriteSampleBbs(bbs);
        fixtures::MakeDirs(home);
        fixtures::WriteText(conf,
                            "# This is the configuration file for DOSBox 0.74-3.\n[sdl]\nfullscreen=false\n"
                            "[autoexec]\n@echo off\nmount c \"" +
                                bbs + "\"\nimgmount d fido.img -t hdd\nc:\n");
    }
};

TEST(ToolDrives, SampleBbsThroughAGeneratedDosBoxConf) {
    Sample s;
    const std::string exe = harness::ToolExe();

    Result plain = RunTool({exe, "drives", s.conf}, s.emu, s.home);
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, "C=" + s.bbs + "\n");
    // The 7 is the line of imgmount in the generated file: a comment, [sdl], fullscreen,
    // [autoexec], @echo off, mount, imgmount.
    EXPECT_EQ(plain.err, "zorva-tool: read " + s.conf + " (DOSBox)\n" + "zorva-tool: " + s.conf +
                             ":7: D: imgmount of an image maps no host directory; not mapped\n");

    // Without FILE it finds ./dosbox.conf where the emulator starts.
    Result found = RunTool({exe, "drives"}, s.emu, s.home);
    EXPECT_EQ(found.code, 0) << found.err;
    EXPECT_EQ(found.out, plain.out);
    EXPECT_NE(found.err.find("zorva-tool: read " + s.conf + " (DOSBox)\n"), std::string::npos) << found.err;

    // The export form, evaluated by a real shell, gives the value and reaches the BBS.
    Result shell = RunTool({"/bin/sh", "-c",
                            "eval \"$(\"$0\" drives --export \"$1\" 2>/dev/null)\" && printf %s \"$ZORVA_DRIVES\" && "
                            "test -f \"${ZORVA_DRIVES#C=}/TG/CONFIG.TG\"",
                            exe, s.conf},
                           s.emu, s.home);
    // The words after the script become $0 and $1, here the tool and the file. The && chain makes
    // the code non-zero if the eval fails or CONFIG.TG is not under the path left once "C=" is cut
    // off.
    EXPECT_EQ(shell.code, 0) << shell.err;
    EXPECT_EQ(shell.out, "C=" + s.bbs);
}

TEST(ToolDrives, ExitCodes) {
    Sample s;
    const std::string exe = harness::ToolExe();
    fixtures::WriteText(s.root + "/none.conf", "[autoexec]\nmount c /no/such/directory\n");
    fixtures::WriteText(s.root + "/bbs.rc", "$_hdimage = \"+0\"\n");
    fixtures::WriteText(s.root + "/notes.txt", "mount c /srv\n");
    fixtures::MakeDirs(s.root + "/empty");
    // The message is a fragment that standard error must contain, not the whole text.
    struct Case {
        std::vector<std::string> args;
        std::string cwd;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"drives", s.root + "/none.conf"}, s.emu, 65, "no drive is mapped by these files"},
        {{"drives", s.root + "/missing.conf"}, s.emu, 66, "missing.conf: no such file"},
        {{"drives", s.root + "/notes.txt"}, s.emu, 65, "cannot tell which emulator"},
        {{"drives", s.conf, s.root + "/bbs.rc"}, s.emu, 64, "name the files of one emulator"},
        {{"drives", "--bogus"}, s.emu, 64, "--bogus"},
        {{"drives"}, s.root + "/empty", 66, "no configuration of DOSBox"},
    };
    for (const Case& c : cases) {
        // The search without FILE may end at a system-wide dosemu.conf on this host, so the case
        // that expects to find nothing is passed over there. It is the only one with code 66 and a
        // single argument.
        if (c.code == 66 && c.args.size() == 1 && fixtures::Exists("/etc/dosemu/dosemu.conf")) continue;
        std::vector<std::string> argv = {exe};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // HOME is the empty directory too, so the sample's own files cannot turn up in the search.
        Result r = RunTool(argv, c.cwd, s.root + "/empty");
        EXPECT_EQ(r.code, c.code) << c.message << "\n" << r.err;
        // A failed run prints nothing on standard output, so a shell's eval has nothing to take
        // up.
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
