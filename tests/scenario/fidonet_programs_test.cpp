// Debian's Fidonet programs around a Telegard BBS, end to end, in a network of the test's
// own: an uplink's binkd sends a packet of echomail over binkp to the BBS's binkd on the
// loopback, crashmail tosses it into JAM bases, zorva-tool imports crashmail's areas from
// crashmail.prefs, and the new message areas open, through the drive map as Telegard under
// DOS opens them, the very files crashmail wrote; jamnntpd serves the same bases, and undo
// leaves them as they were. Every server is started, and stopped, by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/ftn_packet.h"
#include "fixtures/writers.h"
#include "harness/background_process.h"
#include "harness/net_namespace.h"
#include "harness/pty_screen.h"
#include "scenario/tool_tree.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::FtnAddress;
using harness::BackgroundProcess;
using harness::ProcessEnd;
using namespace std::chrono_literals;

constexpr int kBinkpPort = 24554;
constexpr int kNntpPort = 11119;
const FtnAddress kUplink{2, 250, 20, 0};
const FtnAddress kBbs{2, 250, 17, 0};          // AKA 1 of the sample BBS's NETWORK.DAT
const FtnAddress kSecondAka{2, 2411, 305, 0};  // its AKA 2
const std::string kPassword = "s3cret";

// An echomail area as crashmail carries it: its tag, its JAM base under the fido drive,
// the address it uses, and how many of the packet's messages are for it.
struct TossedArea {
    std::string tag, base, description;
    FtnAddress aka;
    int messages;
    int akanum;  // the NETWORK.DAT AKA the area is matched to
};
const std::vector<TossedArea> kAreas = {
    {"FN_SYSOP", "fidosys", "FidoNet sysops' chat", kBbs, 4, 1},
    {"RU.LINUX", "rulinux", "Linux on the desktop", kSecondAka, 2, 2},
    {"LOCAL.CHAT", "lchat", "Local chat", kBbs, 3, 1},
};
const std::vector<std::string> kJamExtensions = {".jhr", ".jdt", ".jdx", ".jlr"};

std::string FileText(const std::string& path) {
    const Bytes b = fixtures::ReadFile(path);
    return std::string(b.begin(), b.end());
}

std::string ProblemText(const std::string& what, const ProcessEnd& e, const std::string& output) {
    std::string t = what + (e.timedOut ? " did not end in time" : " ended") + " (exit " + std::to_string(e.code) +
                    ", signal " + std::to_string(e.signal) + ")";
    return t + "; its output:\n" + output;
}

// The packet: the three areas' messages, interleaved as an uplink's tosser bundles them.
fixtures::Packet UplinkPacket() {
    fixtures::Packet p;
    p.from = kUplink;
    p.to = kBbs;
    p.password = kPassword;
    p.month = 0;
    p.day = 4;
    p.hour = 4;
    p.minute = 30;
    int serial = 0x2a000;
    for (int round = 0; round < 4; ++round) {
        for (const TossedArea& a : kAreas) {
            if (round >= a.messages) continue;
            fixtures::EchoMessage m;
            m.area = a.tag;
            m.from = "Uplink Sysop";
            m.to = "All";
            m.subject = a.tag + " message " + std::to_string(round + 1);
            m.dateTime = "04 Jan 27  04:3" + std::to_string(round) + ":00";
            m.msgidSerial = uint32_t(++serial);
            m.lines = {"Message " + std::to_string(round + 1) + " of " + a.tag + ".", "", "A second paragraph."};
            p.messages.push_back(m);
        }
    }
    return p;
}

std::string BinkdConfig(const std::string& dir, const FtnAddress& self, const std::string& nodeLine, bool listens) {
    std::string c;
    c += "address " + fixtures::AddressText(self) + "@fidonet\n";
    c += "domain fidonet " + dir + "/outbound 2\n";
    c += "sysname \"Test system " + fixtures::AddressText(self) + "\"\n";
    c += "location \"Loopback\"\nsysop \"Test Sysop\"\nnodeinfo 115200,TCP,BINKP\n";
    c += "log " + dir + "/binkd.log\nloglevel 4\nconlog 0\n";
    c += "pid-file " + dir + "/binkd.pid\n";
    c += "inbound " + dir + "/inbound\n";
    c += "inbound-nonsecure " + dir + "/insecure\n";
    c += "temp-inbound " + dir + "/partial\n";
    if (listens) c += "iport " + std::to_string(kBinkpPort) + "\n";
    c += nodeLine + "\n";
    return c;
}

// The head of a crashmail.prefs as its example configuration shows it: paths under the fido
// tree, the two AKAs, the uplink as a node with its packet password, and the BAD area.
std::string CrashmailPrefsHead(const std::string& fido) {
    const std::string cm = fido + "/crashmail";
    std::string c = "; CrashMail II configuration of the test BBS\n";
    c += "SYSOP \"Test Sysop\"\n";
    c += "LOGFILE \"" + cm + "/crashmail.log\"\nLOGLEVEL 3\n";
    c += "DUPEFILE \"" + cm + "/crashmail.dupes\" 200\nDUPEMODE BAD\n";
    c += "INBOUND \"" + fido + "/inbound\"\n";
    c += "OUTBOUND \"" + fido + "/outbound\"\n";
    c += "TEMPDIR \"" + cm + "/tmp\"\nCREATEPKTDIR \"" + cm + "/pkt\"\nPACKETDIR \"" + fido + "/outbound\"\n";
    c += "STATSFILE \"" + cm + "/crashmail.stats\"\n";
    c += "GROUPNAME A \"Echomail\"\n\n";
    c += "AKA " + fixtures::AddressText(kBbs) + ".0\nDOMAIN \"FidoNet\"\n\n";
    c += "AKA " + fixtures::AddressText(kSecondAka) + ".0\nDOMAIN \"FidoNet\"\n\n";
    c += "NODE " + fixtures::AddressText(kUplink) + ".0 \"\" \"" + kPassword + "\" NOTIFY\n";
    c += "DEFAULTGROUP A\n\n";
    c += "AREA \"BAD\" " + fixtures::AddressText(kBbs) + ".0 JAM \"" + fido + "/msgbase/bad\"\n";
    return c;
}

// The whole crashmail.prefs of the delivery: the head, NETMAIL, a DEFAULT_A template, and
// the three areas of group A, exported to (fed by) the uplink.
std::string CrashmailPrefs(const std::string& fido) {
    std::string c = CrashmailPrefsHead(fido);
    c += "NETMAIL \"NETMAIL\" " + fixtures::AddressText(kBbs) + ".0 JAM \"" + fido + "/msgbase/netmail\"\n";
    c += "AREA \"DEFAULT_A\" " + fixtures::AddressText(kBbs) + ".0 JAM \"" + fido + "/msgbase/%8\"\nGROUP A\n\n";
    for (const TossedArea& a : kAreas) {
        c += "AREA \"" + a.tag + "\" " + fixtures::AddressText(a.aka) + ".0 JAM \"" + fido + "/msgbase/" + a.base +
             "\"\n";
        c += "EXPORT %" + fixtures::AddressText(kUplink) + ".0\n";
        c += "DESCRIPTION \"" + a.description + "\"\nGROUP A\n\n";
    }
    return c;
}

// The host file a DOS program opens by `dosPath` under the drive map: the drive's host
// directory, then each name as the emulator finds it, the host name itself or else the one
// entry that differs from it in letter case only. Empty when nothing fits.
std::string OpenedAs(const std::map<char, std::string>& drives, const std::string& dosPath) {
    if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\') return std::string();
    auto drive = drives.find(char(std::toupper(static_cast<unsigned char>(dosPath[0]))));
    if (drive == drives.end()) return std::string();
    std::string host = drive->second;
    size_t start = 3;
    while (start < dosPath.size()) {
        size_t end = std::min(dosPath.find('\\', start), dosPath.size());
        const std::string name = dosPath.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        std::error_code ec;
        if (fs::exists(host + "/" + name, ec)) {
            host += "/" + name;
            continue;
        }
        std::string found;
        for (const fs::directory_entry& e : fs::directory_iterator(host, ec)) {
            const std::string entry = e.path().filename().string();
            if (entry.size() == name.size() && std::equal(entry.begin(), entry.end(), name.begin(), [](char x, char y) {
                    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
                })) {
                if (!found.empty()) return std::string();  // two fit: DOS could open neither for sure
                found = entry;
            }
        }
        if (found.empty()) return std::string();
        host += "/" + found;
    }
    return host;
}

// The JAM base header at the start of the .JHR file: "JAM\0", then 32-bit little-endian
// DateCreated, ModCounter, ActiveMsgs, PasswordCRC and BaseMsgNum, then 1000 reserved bytes.
struct JamBaseHeader {
    bool valid = false;
    uint32_t modCounter = 0, activeMsgs = 0, baseMsgNum = 0;
};
JamBaseHeader ReadJamBaseHeader(const Bytes& jhr) {
    JamBaseHeader h;
    if (jhr.size() < 1024 || jhr[0] != 'J' || jhr[1] != 'A' || jhr[2] != 'M' || jhr[3] != 0) return h;
    h.valid = true;
    h.modCounter = fixtures::GetU32(jhr, 8);
    h.activeMsgs = fixtures::GetU32(jhr, 12);
    h.baseMsgNum = fixtures::GetU32(jhr, 20);
    return h;
}

// Every file under `dir`, by name: its inode and its bytes.
struct FileState {
    ino_t inode = 0;
    Bytes bytes;
};
std::map<std::string, FileState> Snapshot(const std::string& dir) {
    std::map<std::string, FileState> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        struct stat st {};
        if (stat(e.path().c_str(), &st) != 0) continue;
        files[e.path().filename().string()] = {st.st_ino, fixtures::ReadFile(e.path().string())};
    }
    return files;
}

// What differs between two snapshots, file by file; empty when nothing does.
std::string Changes(const std::map<std::string, FileState>& was, const std::map<std::string, FileState>& now) {
    std::string t;
    for (const auto& [name, state] : was) {
        auto it = now.find(name);
        if (it == now.end())
            t += name + " is gone\n";
        else if (it->second.inode != state.inode)
            t += name + " is another file\n";
        else if (it->second.bytes != state.bytes)
            t += name + " has other bytes\n";
    }
    for (const auto& [name, state] : now)
        if (was.count(name) == 0) t += name + " is new\n";
    return t;
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A news reader's side of NNTP on one connection: a command a line, an answer a line,
// each read within a time limit.
class NntpClient {
public:
    explicit NntpClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~NntpClient() {
        if (fd_ >= 0) close(fd_);
    }
    bool Connected() const { return fd_ >= 0; }
    bool Send(const std::string& command) {
        const std::string line = command + "\r\n";
        return fd_ >= 0 && ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }
    // One line without its CR LF; "" with `ok` false when the server said nothing in time.
    std::string Line(bool& ok, std::chrono::milliseconds limit = 10s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                ok = true;
                return line;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            char chunk[4096];
            ssize_t got = 0;
            if (fd_ < 0 || left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0 ||
                (got = recv(fd_, chunk, sizeof chunk, 0)) <= 0) {
                ok = false;
                return std::string();
            }
            buffer_.append(chunk, size_t(got));
        }
    }
    // The lines of a multi-line answer, up to its closing ".".
    std::vector<std::string> Block(bool& ok) {
        std::vector<std::string> lines;
        for (;;) {
            std::string line = Line(ok);
            if (!ok || line == ".") return lines;
            lines.push_back(line.rfind("..", 0) == 0 ? line.substr(1) : line);
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

// zorva-tool on the BBS of `tree`, with `drives` as ZORVA_DRIVES and no terminal.
tooltree::ToolResult RunTool(const tooltree::Tree& tree, const std::string& drives, std::vector<std::string> args) {
    harness::RunOptions o;
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.programDir = tree.dir / "PROG";
    o.args = std::move(args);
    o.env = {{"ZORVA_DRIVES", drives}};
    o.noTerminal = true;
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(60000);
    EXPECT_TRUE(end.exited);
    return {end.code, s.Stdout(), s.Stderr()};
}

struct Programs {
    std::string missing;
    Programs() {
        for (const char* p : {"binkd", "crashmail", "jamnntpd"})
            if (harness::FindProgram(p).empty()) missing += std::string(missing.empty() ? "" : ", ") + p;
    }
};

TEST(FidonetPrograms, TossedJamBasesBecomeTelegardAreasThatOpenTheSameFiles) {
    const Programs programs;
    ASSERT_TRUE(programs.missing.empty())
        << programs.missing << " not installed (scripts/lib/packages.sh installs them)";
    harness::OwnNetwork network;
    if (!network.Ready()) GTEST_SKIP() << network.Why();
    // Nothing but the loopback: a server here is reachable on 127.0.0.1 only.
    ASSERT_EQ(harness::NetworkInterfaces(), std::vector<std::string>{"lo"});

    fixtures::TempDir uplink;  // the uplink's machine: on no drive of the BBS
    fixtures::TempDir fido;    // the BBS machine's Fidonet tree, drive D
    tooltree::Tree tree;       // the BBS, drive C
    tree.Write();
    const std::map<char, std::string> drives = {{'C', tree.dir.path()}, {'D', fido.path()}};
    const std::string drivesValue = "C=" + tree.dir.path() + ";D=" + fido.path();
    for (const char* d : {"outbound", "inbound", "insecure", "partial"}) {
        fixtures::MakeDirs(uplink / d);
        fixtures::MakeDirs(fido / d);
    }
    for (const char* d : {"crashmail/tmp", "crashmail/pkt", "msgbase", "jamnntpd"}) fixtures::MakeDirs(fido / d);

    // ---- the uplink sends the packet over binkp ----
    const fixtures::Packet packet = UplinkPacket();
    const Bytes packetBytes = fixtures::PacketBytes(packet);
    const std::string packetName = "0104a300.pkt";
    fixtures::WriteFile(uplink / packetName, packetBytes);
    // A flow file for the BBS's node (net 250 = 00fa, node 17 = 0011) naming the packet,
    // "^": to be deleted once sent.
    fixtures::WriteText(uplink / "outbound/00fa0011.flo", "^" + (uplink / packetName) + "\n");
    fixtures::WriteText(uplink / "binkd.cfg",
                        BinkdConfig(uplink.path(), kUplink,
                                    "node " + fixtures::AddressText(kBbs) +
                                        "@fidonet 127.0.0.1:" + std::to_string(kBinkpPort) + " " + kPassword,
                                    false));
    fixtures::WriteText(
        fido / "binkd.cfg",
        BinkdConfig(fido.path(), kBbs, "node " + fixtures::AddressText(kUplink) + "@fidonet - " + kPassword, true));
    {
        BackgroundProcess server({"binkd", "-s", fido / "binkd.cfg"}, fido.path(), fido / "binkd.out");
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(harness::WaitListening(kBinkpPort, 20s))
            << "binkd does not listen on port " << kBinkpPort << "; its output:\n"
            << server.Output() << FileText(fido / "binkd.log");
        BackgroundProcess client({"binkd", "-p", "-P", fixtures::AddressText(kBbs) + "@fidonet", uplink / "binkd.cfg"},
                                 uplink.path(), uplink / "binkd.out");
        ASSERT_TRUE(client.Started());
        const ProcessEnd sent = client.Wait(30s);
        ASSERT_TRUE(sent.exited && sent.code == 0)
            << ProblemText("the uplink's binkd", sent, client.Output() + FileText(uplink / "binkd.log"));
        EXPECT_TRUE(client.GroupGone());
        EXPECT_FALSE(fixtures::Exists(uplink / packetName)) << "binkd keeps a packet it was told to delete";
        // The sender had the receiver's GOT: the packet is in the secure inbound, whole.
        EXPECT_EQ(fixtures::ReadFile(fido / ("inbound/" + packetName)), packetBytes);
        const ProcessEnd stopped = server.Stop();
        EXPECT_FALSE(stopped.timedOut || stopped.signal == SIGKILL) << "binkd did not end on SIGTERM";
        EXPECT_TRUE(server.GroupGone());
    }

    // ---- crashmail tosses it ----
    const std::string prefs = fido / "crashmail/crashmail.prefs";
    fixtures::WriteText(prefs, CrashmailPrefs(fido.path()));
    {
        BackgroundProcess toss({"crashmail", "SETTINGS", prefs, "TOSS"}, fido / "crashmail",
                               fido / "crashmail/toss.out");
        ASSERT_TRUE(toss.Started());
        const ProcessEnd tossed = toss.Wait(30s);
        ASSERT_TRUE(tossed.exited && tossed.code == 0) << ProblemText("crashmail TOSS", tossed, toss.Output());
        EXPECT_TRUE(toss.GroupGone());
        EXPECT_TRUE(fs::is_empty(fido / "inbound")) << "crashmail left the packet:\n" << toss.Output();
        EXPECT_FALSE(fixtures::Exists(fido / "msgbase/bad.jhr")) << "messages went to BAD:\n" << toss.Output();
    }
    for (const TossedArea& a : kAreas) {
        const JamBaseHeader h = ReadJamBaseHeader(fixtures::ReadFile(fido / ("msgbase/" + a.base + ".jhr")));
        ASSERT_TRUE(h.valid) << a.tag << ": crashmail wrote no JAM base header";
        EXPECT_EQ(h.activeMsgs, uint32_t(a.messages)) << a.tag;
        EXPECT_EQ(fixtures::FileSize(fido / ("msgbase/" + a.base + ".jdx")), 8LL * a.messages) << a.tag;
    }
    const auto tossedBases = Snapshot(fido / "msgbase");

    // ---- zorva-tool imports crashmail's areas ----
    const Bytes mareasBefore = tree.Read("MAREAS.DAT"), mscanBefore = tree.Read("MSCAN.DAT");
    auto tool = [&](std::vector<std::string> args) { return RunTool(tree, drivesValue, std::move(args)); };
    const tooltree::ToolResult imported = tool({"import", "A", "--from", prefs, "--yes"});
    ASSERT_EQ(imported.code, 0) << imported.out << imported.err;
    const std::vector<fixtures::MArea> before = fixtures::DecodeMAreas(mareasBefore);
    const std::vector<fixtures::MArea> after = fixtures::DecodeMAreas(tree.Read("MAREAS.DAT"));
    ASSERT_EQ(after.size(), before.size() + kAreas.size()) << imported.out << imported.err;

    // Each new area, opened as Telegard opens it, is the base crashmail wrote.
    std::string groups;
    std::set<std::string> seen;
    for (size_t k = before.size(); k < after.size(); ++k) {
        const fixtures::MArea& r = after[k];
        SCOPED_TRACE("record " + std::to_string(k) + ": " + r.msgpath + r.filename);
        auto area = std::find_if(kAreas.begin(), kAreas.end(), [&](const TossedArea& a) {
            return OpenedAs(drives, r.msgpath + r.filename + ".JHR") == fido / ("msgbase/" + a.base + ".jhr");
        });
        ASSERT_NE(area, kAreas.end()) << "the record's base is none of crashmail's";
        EXPECT_TRUE(seen.insert(area->tag).second) << area->tag << " imported twice";
        EXPECT_EQ(r.msgpath.substr(0, 3), "D:\\");
        EXPECT_EQ(r.areatype, 3) << "an echomail area";
        EXPECT_EQ(r.akanum, area->akanum);
        for (const std::string& ext : kJamExtensions) {
            std::string dosExt = ext;
            for (char& c : dosExt) c = char(std::toupper(static_cast<unsigned char>(c)));
            const std::string opened = OpenedAs(drives, r.msgpath + r.filename + dosExt);
            const std::string written = fido / ("msgbase/" + area->base + ext);
            ASSERT_FALSE(opened.empty()) << "Telegard finds no " << dosExt;
            EXPECT_EQ(InodeOf(opened), InodeOf(written)) << opened << " is not " << written;
        }
        const JamBaseHeader h =
            ReadJamBaseHeader(fixtures::ReadFile(OpenedAs(drives, r.msgpath + r.filename + ".JHR")));
        EXPECT_EQ(h.activeMsgs, uint32_t(area->messages)) << area->tag;
        const std::string opened = OpenedAs(drives, r.msgpath + r.filename + ".JHR");
        groups +=
            area->tag + " A " + fixtures::AddressText(area->aka) + " " + opened.substr(0, opened.size() - 4) + "\n";
    }
    EXPECT_EQ(Changes(tossedBases, Snapshot(fido / "msgbase")), "") << "the import touched the message bases";

    // ---- jamnntpd serves the areas' bases as newsgroups ----
    const std::string nntp = fido / "jamnntpd";
    fixtures::WriteText(nntp + "/jamnntpd.groups", groups);
    fixtures::WriteText(nntp + "/jamnntpd.allow", "127.0.0.1 * -\n");  // read all, post none
    fixtures::WriteText(nntp + "/jamnntpd.users", "");
    fixtures::WriteText(nntp + "/jamnntpd.xlat", "read * unknown-8bit\npost * \"\"\n");  // no translation
    {
        BackgroundProcess server({"jamnntpd", "-port", std::to_string(kNntpPort), "-groups", nntp + "/jamnntpd.groups",
                                  "-allow", nntp + "/jamnntpd.allow", "-users", nntp + "/jamnntpd.users", "-xlat",
                                  nntp + "/jamnntpd.xlat", "-logfile", nntp + "/jamnntpd.log", "-noecholog"},
                                 nntp, nntp + "/jamnntpd.out");
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(harness::WaitListening(kNntpPort, 20s)) << "jamnntpd does not listen:\n" << server.Output();
        {
            NntpClient reader(kNntpPort);
            ASSERT_TRUE(reader.Connected()) << std::strerror(errno);
            bool ok = false;
            const std::string welcome = reader.Line(ok);
            ASSERT_TRUE(ok && welcome.rfind("20", 0) == 0) << welcome;
            ASSERT_TRUE(reader.Send("LIST"));
            const std::string listing = reader.Line(ok);
            ASSERT_TRUE(ok && listing.rfind("215", 0) == 0) << listing;
            std::set<std::string> listed;
            for (const std::string& line : reader.Block(ok)) listed.insert(line.substr(0, line.find(' ')));
            ASSERT_TRUE(ok);
            EXPECT_EQ(listed, seen);
            // "211 count first last group": jamnntpd opened the base (a base it cannot open
            // is a 503), and its first article is the packet's first message for the area.
            // The counts are not compared: Debian's jamnntpd on 64-bit machines takes the
            // .JDX file's 8-byte records for 16-byte ones and so reports half the messages.
            for (const std::string& tag : seen) {
                ASSERT_TRUE(reader.Send("GROUP " + tag));
                const std::string chosen = reader.Line(ok);
                EXPECT_TRUE(ok && chosen.rfind("211 ", 0) == 0 && chosen.find(" " + tag + " ") != std::string::npos)
                    << chosen;
                ASSERT_TRUE(reader.Send("HEAD 1"));
                const std::string head = reader.Line(ok);
                ASSERT_TRUE(ok && head.rfind("221 ", 0) == 0) << tag << ": " << head;
                const std::vector<std::string> fields = reader.Block(ok);
                ASSERT_TRUE(ok);
                EXPECT_NE(std::find(fields.begin(), fields.end(), "Subject: " + tag + " message 1"), fields.end())
                    << tag;
            }
            ASSERT_TRUE(reader.Send("GROUP NO.SUCH.AREA"));
            EXPECT_EQ(reader.Line(ok).substr(0, 3), "411");
            ASSERT_TRUE(reader.Send("QUIT"));
            EXPECT_EQ(reader.Line(ok).substr(0, 3), "205");
        }
        const ProcessEnd stopped = server.Stop();
        EXPECT_FALSE(stopped.timedOut || stopped.signal == SIGKILL) << "jamnntpd did not end on SIGTERM";
        EXPECT_TRUE(server.GroupGone());
    }
    EXPECT_EQ(Changes(tossedBases, Snapshot(fido / "msgbase")), "") << "reading the bases changed them";

    // ---- undo: the BBS as it was, the bases untouched ----
    const tooltree::ToolResult undone = tool({"undo", "--yes"});
    ASSERT_EQ(undone.code, 0) << undone.out << undone.err;
    EXPECT_EQ(tree.Read("MAREAS.DAT"), mareasBefore);
    EXPECT_EQ(tree.Read("MSCAN.DAT"), mscanBefore);
    EXPECT_EQ(Changes(tossedBases, Snapshot(fido / "msgbase")), "") << "undo changed the message bases";
}

// crashmail.prefs lines as sysops write them, with crashmail itself as the judge of what
// they mean: a packet with a message for each tag is tossed, and the JAM bases crashmail
// writes are the areas there are. zorva-tool's import takes exactly those (each new record
// opening, through the drive map, a base crashmail wrote), but for the BAD area and, in the
// DOS build, the bases under names DOS cannot open (the OS/2 build opens them); where
// crashmail refuses the file, the import refuses it too and changes nothing.
struct PrefsCase {
    const char* name;
    std::string areas;              // lines after the head; "@" stands for the fido tree
    std::vector<std::string> tags;  // the packet's messages, one for each
    bool crashmailRefuses = false;
    std::set<std::string> dosCannotOpen = {};  // bases crashmail writes under names DOS cannot open
};

void PrintTo(const PrefsCase& c, std::ostream* os) { *os << c.name; }

std::string Replaced(std::string text, const std::string& fido) {
    for (size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += fido.size()) text.replace(at, 1, fido);
    return text;
}

const std::string kFeed = "EXPORT %2:250/20.0\n";

const std::vector<PrefsCase>& PrefsCases() {
    static const std::vector<PrefsCase> cases = {
        {.name = "KeywordsInLowerCase",
         .areas = "area \"LOWER\" 2:250/17.0 jam \"@/msgbase/lower\"\nexport %2:250/20.0\n",
         .tags = {"LOWER"}},
        {.name = "WordsWithoutQuotes",
         .areas = "AREA NOQUOTE 2:250/17.0 JAM @/msgbase/noquote\n" + kFeed,
         .tags = {"NOQUOTE"}},
        {.name = "TagOfAnotherCaseInThePacket",
         .areas = "AREA \"MixedCase\" 2:250/17.0 JAM \"@/msgbase/mixed\"\n" + kFeed,
         .tags = {"MIXEDCASE"}},
        {.name = "TagGivenAgainInAnotherCase",
         .areas = "AREA \"TWICE\" 2:250/17.0 JAM \"@/msgbase/twice1\"\n" + kFeed +
                  "AREA \"twice\" 2:250/17.0 JAM \"@/msgbase/twice2\"\n" + kFeed,
         .tags = {"TWICE"}},
        {.name = "IndentedLines",
         .areas = "\tAREA \"TABBED\" 2:250/17.0 JAM \"@/msgbase/tabbed\"\n\t" + kFeed,
         .tags = {"TABBED"}},
        {.name = "CommentAfterTheLine",
         .areas = "AREA \"NOTED\" 2:2411/305.0 JAM \"@/msgbase/noted\" ; the uplink's area\n" + kFeed +
                  "DESCRIPTION Two words\nGROUP AB\n",
         .tags = {"NOTED"}},
        {.name = "PassThrough",
         .areas =
             "AREA \"PASSTHRU\" 2:250/17.0\n" + kFeed + "AREA \"KEPT\" 2:250/17.0 JAM \"@/msgbase/kept\"\n" + kFeed,
         .tags = {"PASSTHRU", "KEPT"}},
        {.name = "Unconfirmed",
         .areas = "AREA \"UNCONF\" 2:250/17.0 JAM \"@/msgbase/unconf\"\n" + kFeed + "UNCONFIRMED\n",
         .tags = {"UNCONF"}},
        {.name = "MsgFormat",
         .areas = "AREA \"MSGAREA\" 2:250/17.0 MSG \"@/msgbase/msgarea\"\n" + kFeed,
         .tags = {"MSGAREA"}},
        {.name = "BaseNameDosCannotOpen",
         .areas = "AREA \"SPACED\" 2:250/17.0 JAM \"@/msgbase/sp ace\"\n" + kFeed,
         .tags = {"SPACED"},
         .dosCannotOpen = {"sp ace"}},
        {.name = "AkaOfNoAkaLine",
         .areas = "AREA \"ELSEWHERE\" 2:999/1.0 JAM \"@/msgbase/elsewhere\"\n" + kFeed,
         .tags = {"ELSEWHERE"},
         .crashmailRefuses = true},
        {.name = "AkaGivenAfterItsArea",
         .areas = "AREA \"LATER\" 2:250/18.0 JAM \"@/msgbase/later\"\n" + kFeed + "AKA 2:250/18.0\n",
         .tags = {"LATER"},
         .crashmailRefuses = true},
    };
    return cases;
}

class CrashmailJudges : public ::testing::TestWithParam<PrefsCase> {};

TEST_P(CrashmailJudges, TheImportTakesTheBasesCrashmailTossesInto) {
    const PrefsCase& c = GetParam();
    ASSERT_FALSE(harness::FindProgram("crashmail").empty())
        << "crashmail is not installed (scripts/lib/packages.sh installs it)";
    fixtures::TempDir fido;
    tooltree::Tree tree;
    tree.Write();
    for (const char* d : {"inbound", "outbound", "crashmail/tmp", "crashmail/pkt", "msgbase"})
        fixtures::MakeDirs(fido / d);
    const std::string prefs = fido / "crashmail/crashmail.prefs";
    fixtures::WriteText(prefs, CrashmailPrefsHead(fido.path()) + Replaced(c.areas, fido.path()));
    fixtures::Packet packet;
    packet.from = kUplink;
    packet.to = kBbs;
    packet.password = kPassword;
    for (const std::string& tag : c.tags) {
        fixtures::EchoMessage m;
        m.area = tag;
        m.from = "Uplink Sysop";
        m.to = "All";
        m.subject = "For " + tag;
        m.dateTime = "04 Jan 27  05:00:00";
        m.msgidSerial = uint32_t(0x3b000 + packet.messages.size());
        m.lines = {"A message for " + tag + "."};
        packet.messages.push_back(m);
    }
    fixtures::WriteFile(fido / "inbound/0104b500.pkt", fixtures::PacketBytes(packet));

    BackgroundProcess toss({"crashmail", "SETTINGS", prefs, "TOSS"}, fido / "crashmail", fido / "crashmail/toss.out");
    ASSERT_TRUE(toss.Started());
    const ProcessEnd tossed = toss.Wait(30s);
    ASSERT_FALSE(tossed.timedOut) << toss.Output();
    EXPECT_TRUE(toss.GroupGone());
    ASSERT_EQ(tossed.exited && tossed.code == 0, !c.crashmailRefuses)
        << ProblemText("crashmail TOSS", tossed, toss.Output());

    const std::set<std::string> leftOut = fixtures::ThisBuildIsOs2() ? std::set<std::string>{} : c.dosCannotOpen;
    std::set<std::string> written;  // the bases crashmail wrote, but BAD's and those left out
    for (const fs::directory_entry& e : fs::directory_iterator(fido / "msgbase")) {
        const std::string name = e.path().filename().string();
        if (name.size() < 4 || name.substr(name.size() - 4) != ".jhr") continue;
        const std::string base = name.substr(0, name.size() - 4);
        if (base != "bad" && leftOut.count(base) == 0) written.insert(base);
    }
    for (const std::string& base : c.dosCannotOpen)
        EXPECT_TRUE(fixtures::Exists(fido / ("msgbase/" + base + ".jhr"))) << "crashmail did not write " << base;

    const Bytes mareasBefore = tree.Read("MAREAS.DAT");
    const std::string drivesValue = "C=" + tree.dir.path() + ";D=" + fido.path();
    const tooltree::ToolResult imported = RunTool(tree, drivesValue, {"import", "all", "--from", prefs, "--yes"});
    if (c.crashmailRefuses) {
        EXPECT_EQ(imported.code, 65) << imported.out << imported.err;
        EXPECT_EQ(tree.Read("MAREAS.DAT"), mareasBefore);
        return;
    }
    ASSERT_EQ(imported.code, 0) << imported.out << imported.err;
    const std::map<char, std::string> drives = {{'C', tree.dir.path()}, {'D', fido.path()}};
    const std::vector<fixtures::MArea> before = fixtures::DecodeMAreas(mareasBefore);
    const std::vector<fixtures::MArea> after = fixtures::DecodeMAreas(tree.Read("MAREAS.DAT"));
    std::set<std::string> taken;
    for (size_t k = before.size(); k < after.size(); ++k) {
        const std::string dosPath = after[k].msgpath + after[k].filename + ".JHR";
        const std::string opened = OpenedAs(drives, dosPath);
        const std::string dir = fido / "msgbase/";
        ASSERT_TRUE(!opened.empty() && opened.rfind(dir, 0) == 0) << dosPath << " opens no base crashmail wrote\n"
                                                                  << imported.out;
        taken.insert(opened.substr(dir.size(), opened.size() - dir.size() - 4));
    }
    EXPECT_EQ(taken, written) << imported.out << imported.err << toss.Output();
}

INSTANTIATE_TEST_SUITE_P(FidonetPrograms, CrashmailJudges, ::testing::ValuesIn(PrefsCases()),
                         [](const ::testing::TestParamInfo<PrefsCase>& i) { return std::string(i.param.name); });

}  // namespace
