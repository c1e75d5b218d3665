// The desktop message bus and the shared block between real processes: the
// peers are forked children that serve their own endpoints.
#include "platform/MessageBus.h"
#include "platform/SharedBlock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lx::platform;
using lx::test::TempDir;

namespace {

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LX_BUS_DIR", Dir.File("bus").c_str(), 1);
        Query = RegisterBusMessage("Test-Query");
        Answer = RegisterBusMessage("Test-Answer");
        Quit = RegisterBusMessage("Test-Quit");
    }
    void TearDown() override {
        for (const pid_t pid : Peers) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        TMessageBus::Instance().Close();
        TSharedBlock::Remove("LXParams-test");
        unsetenv("LX_BUS_DIR");
    }

    // A child process with its own endpoint, set up by `setup`, serving until
    // it is sent Test-Quit (its exit code is then `quitCode`).
    pid_t StartPeer(const std::function<void(TMessageBus&)>& setup) {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            TMessageBus& bus = TMessageBus::Instance();
            std::string error;
            if (!bus.Open(error))
                ::_exit(3);
            static bool quit = false;
            bus.SetHandler(RegisterBusMessage("Test-Quit"), [](const TBusMessage&) {
                quit = true;
                return std::int64_t{0};
            });
            setup(bus);
            (void)!::write(ready[1], "r", 1);
            ::close(ready[1]);
            while (!quit) {
                pollfd p{bus.ListenFd(), POLLIN, 0};
                ::poll(&p, 1, -1);
                bus.Serve();
            }
            bus.Close();
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        Peers.push_back(pid);
        return pid;
    }
    // Ends a peer through the bus and returns its exit code.
    int StopPeer(pid_t pid) {
        TMessageBus::Instance().Send(pid, Quit, 0, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::erase(Peers, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir Dir;
    std::vector<pid_t> Peers;
    std::uint32_t Query = 0, Answer = 0, Quit = 0;
};

} // namespace

TEST(BusMessages, NamesGiveTheSameIdentifierIgnoringCase) {
    const std::uint32_t id = RegisterBusMessage("LX_ILXViewer");
    EXPECT_GE(id, 0xC000u);
    EXPECT_EQ(RegisterBusMessage("lx_ilxviewer"), id);
    EXPECT_NE(RegisterBusMessage("another"), id);
    EXPECT_EQ(BusMessageName(id), "LX_ILXViewer");
    EXPECT_EQ(BusMessageName(12), "");
}

// A synchronous send carries both numbers, the data and the sender, and
// brings the handler's result back.
TEST_F(Bus, SendBringsTheAnswerBack) {
    const pid_t peer = StartPeer([this](TMessageBus& bus) {
        bus.SetHandler(Query, [](const TBusMessage& m) -> std::int64_t {
            if (m.Data != std::string("pack\rvar\0x", 10) || m.Sender != ::getppid())
                return -1;
            return m.WParam * 1000 + m.LParam;
        });
    });
    std::int64_t result = 0;
    ASSERT_TRUE(
        TMessageBus::Instance().Send(peer, Query, 3, -7, std::string("pack\rvar\0x", 10), &result));
    EXPECT_EQ(result, 2993);
    // A message the peer has no handler for is answered 0.
    ASSERT_TRUE(TMessageBus::Instance().Send(peer, Answer, 1, 1, {}, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(StopPeer(peer), 0);
}

// The broadcast reaches every endpoint but ours, in ascending order, and
// waits for each; the peers answer by sending back to us during the
// broadcast, which our endpoint serves meanwhile.
TEST_F(Bus, BroadcastWaitsWhileOurEndpointIsServed) {
    auto answerBack = [this](TMessageBus& bus) {
        bus.SetHandler(Query, [this](const TBusMessage& m) -> std::int64_t {
            TMessageBus::Instance().Send(m.LParam, Answer, 2, TMessageBus::Handle());
            return 0;
        });
    };
    const pid_t a = StartPeer(answerBack);
    const pid_t b = StartPeer(answerBack);
    TMessageBus& bus = TMessageBus::Instance();
    std::string error;
    ASSERT_TRUE(bus.Open(error)) << error;
    std::vector<std::int64_t> answers;
    bus.SetHandler(Answer, [&](const TBusMessage& m) -> std::int64_t {
        answers.push_back(m.LParam);
        return 0;
    });
    EXPECT_EQ(bus.Broadcast(Query, 1, TMessageBus::Handle()), 2);
    EXPECT_EQ(answers, (std::vector<std::int64_t>{std::min(a, b), std::max(a, b)}));
    const auto endpoints = bus.Endpoints();
    EXPECT_EQ(endpoints.size(), 3u); // the peers and ourselves
    EXPECT_EQ(StopPeer(a), 0);
    EXPECT_EQ(StopPeer(b), 0);
    EXPECT_EQ(bus.Endpoints(), std::vector<std::int64_t>{TMessageBus::Handle()});
}

// An endpoint whose process was killed is skipped by the broadcast and its
// socket file removed; a send to it fails with a reason.
TEST_F(Bus, DeadEndpointsAreSkippedAndRemoved) {
    const pid_t dead = StartPeer([](TMessageBus&) {});
    const pid_t live = StartPeer([this](TMessageBus& bus) {
        bus.SetHandler(Query, [](const TBusMessage&) { return std::int64_t{1}; });
    });
    ::kill(dead, SIGKILL);
    ::waitpid(dead, nullptr, 0);
    std::erase(Peers, dead);
    const std::string file = Dir.File("bus/" + std::to_string(dead));
    ASSERT_TRUE(std::filesystem::exists(file)); // left behind by the killed process
    std::string error;
    EXPECT_FALSE(TMessageBus::Instance().Send(dead, Query, 0, 0, {}, nullptr, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(TMessageBus::Instance().Broadcast(Query, 0, 0), 1);
    EXPECT_EQ(TMessageBus::Instance().Endpoints(), std::vector<std::int64_t>{live});
    EXPECT_EQ(StopPeer(live), 0);
}

// Frames that are not ours, cut short or too long are dropped; the endpoint
// goes on answering. Unregistered messages and oversized data are refused by
// the sender.
TEST_F(Bus, BadInputNeverStopsAnEndpoint) {
    const pid_t peer = StartPeer([this](TMessageBus& bus) {
        bus.SetHandler(Query, [](const TBusMessage&) { return std::int64_t{7}; });
    });
    const std::string path = Dir.File("bus/" + std::to_string(peer));
    const std::string frames[] = {
        "HELLO WORLD",                                           // not ours
        std::string("LXBM\xff\xff\xff\x7f", 8),                  // a body far too long
        std::string("LXBM\x10\x00\x00\x00\x05", 9),              // cut short
        std::string("LXBM\x04\x00\x00\x00\x00\x00\x00\x00", 12), // an empty name
    };
    for (const std::string& frame : frames) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
        ::shutdown(fd, SHUT_WR);
        char buf[16];
        EXPECT_LE(::recv(fd, buf, sizeof buf, 0), 0) << frame; // closed without an answer
        ::close(fd);
    }
    std::int64_t result = 0;
    ASSERT_TRUE(TMessageBus::Instance().Send(peer, Query, 0, 0, {}, &result));
    EXPECT_EQ(result, 7);
    std::string error;
    EXPECT_FALSE(TMessageBus::Instance().Send(peer, 0xBEEF, 0, 0, {}, nullptr, &error));
    EXPECT_FALSE(TMessageBus::Instance().Send(
        peer, Query, 0, 0, std::string(TMessageBus::kMaxData + 1, 'x'), nullptr, &error));
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
    EXPECT_EQ(StopPeer(peer), 0);
}

// The shared block is one page: a text fits with its terminating zero or is
// refused whole, the block keeping what it had; another process reads what
// one wrote.
TEST_F(Bus, TheSharedBlockHoldsOnePageAndRefusesMore) {
    TSharedBlock block;
    std::string error;
    ASSERT_TRUE(block.Open("LXParams-test", error)) << error;
    ASSERT_TRUE(block.Write("/packs/my packs/RUS.lng\rfMain_Caption", error)) << error;
    const std::string fits(TSharedBlock::kSize - 1, 'a');
    EXPECT_FALSE(block.Write(fits + "b", error));
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
    EXPECT_EQ(block.Read(), "/packs/my packs/RUS.lng\rfMain_Caption");

    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        TSharedBlock mine;
        std::string e;
        const std::string seen = mine.Open("LXParams-test", e) ? mine.Read() : "";
        (void)!::write(pipefd[1], seen.data(), seen.size());
        mine.Write(fits, e);
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string seen;
    char buf[256];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
        seen.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(seen, "/packs/my packs/RUS.lng\rfMain_Caption");
    EXPECT_EQ(block.Read(), fits); // the longest text that fits
}
