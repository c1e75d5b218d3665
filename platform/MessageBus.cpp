/*
 * Passes numbered messages between processes of one user over Unix-domain stream sockets, with one
 * listening socket per process, named by its process id inside BusDir. Message names map to ids
 * from 0xC000 in a per-process table. The wire carries the name, and the receiver maps it to its
 * own id. Open must come before Serve, which accepts pending connections, runs the matching
 * handler for each request and writes back a 12-byte answer. Send connects, writes one request and
 * waits for the answer, serving any requests that reach this process in the meantime.
 */
#include "MessageBus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lx::platform {

namespace {

// A request: "LXBM", the body length (4 bytes), then the body: the name's
// length (2 bytes) and the name, wParam, lParam and the sender (8 bytes each),
// the data's length (4 bytes) and the data. The answer: "LXBR" and the
// result (8 bytes). Both ends run on one machine: numbers in its byte order.
constexpr char kRequestMagic[4] = {'L', 'X', 'B', 'M'};
constexpr char kAnswerMagic[4] = {'L', 'X', 'B', 'R'};
constexpr std::size_t kMaxName = 256;
// The largest body a request may claim: the name-length field, the longest name, three 8-byte
// numbers, the data-length field and kMaxData. Larger claims are refused before any body byte is
// read.
constexpr std::size_t kMaxBody = 2 + kMaxName + 3 * 8 + 4 + TMessageBus::kMaxData;
// How long a connection may take to deliver its request once it connected,
// and how long a sender waits for an answer.
constexpr int kRequestWaitMs = 5000;
constexpr auto kAnswerWait = std::chrono::seconds(60);

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct TNames {
    std::map<std::string, std::uint32_t> Ids; // by lower-case name
    // Entry i holds the name first registered for id 0xC000 + i, in the spelling first given.
    std::vector<std::string> Names;           // by id - 0xC000
};

TNames& Names() {
    // Built on first use and shared by every call in the process.
    static TNames names;
    return names;
}

template <typename T> void Put(std::string& out, T value) {
    // Copies the value's bytes as they lie in memory, in host byte order, which is why both ends
    // must run on one machine.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> bool Take(const std::string& in, std::size_t& pos, T& value) {
    // pos never passes in.size() because every advance is checked first, so the subtraction cannot
    // wrap; on failure pos is unchanged.
    if (in.size() - pos < sizeof value)
        return false;
    std::memcpy(&value, in.data() + pos, sizeof value);
    pos += sizeof value;
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes writing to a closed peer an EPIPE error rather than a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // When the socket's buffer is full, the code waits up to kRequestWaitMs for it to drain
        // and gives up on a timeout.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, kRequestWaitMs) <= 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes, waiting at most kRequestWaitMs for each piece.
bool ReadExactly(int fd, std::size_t size, std::string& out) {
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kRequestWaitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout or poll error fails, and recv returning 0 means the peer closed early. The
        // wait restarts for each piece, so a peer trickling bytes can take longer than
        // kRequestWaitMs in total.
        if (ready <= 0)
            return false;
        const ssize_t n = ::recv(fd, out.data() + done, size - done, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool IsNumber(const std::string& s) {
    // Fewer than 19 digits keeps std::stoll in Endpoints from overflowing, since eighteen nines is
    // below the int64 limit.
    return !s.empty() && s.size() < 19 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string EndpointPath(std::int64_t pid) {
    return BusDir() + "/" + std::to_string(pid);
}

// Connects to an endpoint; -1 when it is not there. A socket file nobody
// listens on is left by a process that has gone: it is removed.
int Connect(std::int64_t pid, std::string& error) {
    const std::string path = EndpointPath(pid);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Ids of zero or less, and paths that do not fit sun_path with their terminating zero, are
    // refused before any socket is made.
    if (pid <= 0 || path.size() >= sizeof addr.sun_path) {
        error = "no bus endpoint " + std::to_string(pid);
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        ::close(fd);
        error = "bus endpoint " + std::to_string(pid) + ": " + std::strerror(err);
        struct stat st {};
        // ECONNREFUSED on a path that is still a socket file means nothing listens there; other
        // errors and other file types are left alone.
        if (err == ECONNREFUSED && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

} // namespace

std::string BusDir() {
    // LX_BUS_DIR overrides everything; otherwise a subfolder of XDG_RUNTIME_DIR is used, and
    // failing that a folder under /tmp named by the user id.
    if (const char* d = std::getenv("LX_BUS_DIR"); d && *d)
        return d;
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d)
        return std::string(d) + "/glotrix";
    return "/tmp/glotrix-" + std::to_string(::getuid());
}

std::uint32_t RegisterBusMessage(const std::string& name) {
    TNames& n = Names();
    const std::string key = Lower(name);
    // Names that differ only in ASCII case share one id: registering "Ping" and then "PING"
    // returns 0xC000 both times.
    if (auto it = n.Ids.find(key); it != n.Ids.end())
        return it->second;
    const auto id = static_cast<std::uint32_t>(0xC000 + n.Names.size());
    n.Ids.emplace(key, id);
    n.Names.push_back(name);
    return id;
}

std::string BusMessageName(std::uint32_t msg) {
    const TNames& n = Names();
    // Ids below 0xC000, or ones never handed out, map to the empty string, which Send rejects.
    if (msg < 0xC000 || msg - 0xC000 >= n.Names.size())
        return {};
    return n.Names[msg - 0xC000];
}

TMessageBus& TMessageBus::Instance() {
    // One bus per process, created on first use; its destructor closes the endpoint.
    static TMessageBus bus;
    return bus;
}

TMessageBus::~TMessageBus() {
    Close();
}

std::int64_t TMessageBus::Handle() {
    // The process id is the address other processes connect to, and the Sender field of every
    // request.
    return ::getpid();
}

bool TMessageBus::IsOpen() const {
    // After fork the child inherits FListen but has a new pid, so it does not count as open, and
    // Open gives it an endpoint of its own.
    return FListen >= 0 && FOwner == ::getpid();
}

bool TMessageBus::Open(std::string& error) {
    if (IsOpen())
        return true;
    if (FListen >= 0) { // inherited through fork: the parent's, not ours to remove
        ::close(FListen);
        FListen = -1;
    }
    const std::string dir = BusDir();
    std::error_code ec;
    // A folder we make is the user's alone: only the user's own programs
    // reach the endpoints. One that exists is left as it is.
    if (std::filesystem::create_directories(dir, ec))
        ::chmod(dir.c_str(), 0700);
    const std::string path = EndpointPath(Handle());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        error = "the bus folder's path is too long for a socket: " + dir;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking, so that accept4 in Serve returns EAGAIN once the queue is empty instead of
    // waiting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::unlink(path.c_str()); // left by a process of our id that has gone
    // bind fails while the path exists, hence the unlink above; up to 16 connections may queue.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    FListen = fd;
    FOwner = ::getpid();
    FPath = path;
    return true;
}

void TMessageBus::Close() {
    if (FListen < 0)
        return;
    ::close(FListen);
    // Only the process that created the endpoint removes its file; a forked child that closes its
    // inherited copy leaves the parent's in place.
    if (FOwner == ::getpid())
        ::unlink(FPath.c_str());
    FListen = -1;
}

TBusHandler TMessageBus::SetHandler(std::uint32_t msg, TBusHandler handler) {
    // operator[] creates an empty entry when there is none, and an empty handler then erases it;
    // the old handler, or an empty one, is returned.
    TBusHandler previous = FHandlers[msg];
    if (handler)
        FHandlers[msg] = std::move(handler);
    else
        FHandlers.erase(msg);
    return previous;
}

void TMessageBus::Serve() {
    if (!IsOpen())
        return;
    for (;;) {
        // Accepts until the queue is empty and handles each connection to completion before the
        // next, so handlers run one at a time on the calling thread.
        const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing more waiting (or an error the next call meets again)
        }
        ServeConnection(fd);
    }
}

void TMessageBus::ServeConnection(int fd) {
    std::string head, body;
    std::uint32_t size = 0;
    // The claimed size is checked against kMaxBody before the body is read. Any malformed or slow
    // request is closed without an answer, which the sender reports as no answer.
    if (!ReadExactly(fd, 8, head) || std::memcmp(head.data(), kRequestMagic, 4) != 0 ||
        (std::memcpy(&size, head.data() + 4, 4), size > kMaxBody) || !ReadExactly(fd, size, body)) {
        ::close(fd);
        return;
    }
    TBusMessage m;
    std::size_t pos = 0;
    std::uint16_t nameSize = 0;
    std::uint32_t dataSize = 0;
    // Names must be 1 to kMaxName bytes, and the data length must match the remaining bytes
    // exactly, so extra or missing bytes reject the request.
    if (!Take(body, pos, nameSize) || nameSize == 0 || nameSize > kMaxName ||
        body.size() - pos < nameSize) {
        ::close(fd);
        return;
    }
    const std::string name = body.substr(pos, nameSize);
    pos += nameSize;
    if (!Take(body, pos, m.WParam) || !Take(body, pos, m.LParam) || !Take(body, pos, m.Sender) ||
        !Take(body, pos, dataSize) || body.size() - pos != dataSize) {
        ::close(fd);
        return;
    }
    m.Data = body.substr(pos);
    // A name new to this process is registered here, so an unknown message still gets an id; with
    // no handler the answer is 0.
    m.Msg = RegisterBusMessage(name);
    std::int64_t result = 0;
    // A copy: the handler may replace itself while it runs.
    if (auto it = FHandlers.find(m.Msg); it != FHandlers.end()) {
        const TBusHandler handler = it->second;
        result = handler(m);
    }
    std::string answer(kAnswerMagic, 4);
    Put(answer, result);
    // A failed answer write goes unreported; the connection is closed either way.
    WriteAll(fd, answer);
    ::close(fd);
}

bool TMessageBus::Send(std::int64_t to, std::uint32_t msg, std::int64_t wParam, std::int64_t lParam,
                       const std::string& data, std::int64_t* result, std::string* error) {
    std::string dummy;
    std::string& err = error ? *error : dummy;
    const std::string name = BusMessageName(msg);
    // Only messages registered in this process can be sent, since the wire carries the name.
    if (name.empty() || name.size() > kMaxName) {
        err = "message " + std::to_string(msg) + " is not registered";
        return false;
    }
    if (data.size() > kMaxData) {
        err = "a message carries at most " + std::to_string(kMaxData) + " bytes";
        return false;
    }
    const int fd = Connect(to, err);
    if (fd < 0)
        return false;
    std::string body;
    // For the name "Ping" with no data, the body is 34 bytes (2 + 4 + 24 + 4) and the frame is 42.
    Put(body, static_cast<std::uint16_t>(name.size()));
    body += name;
    Put(body, wParam);
    Put(body, lParam);
    Put(body, Handle());
    Put(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string frame(kRequestMagic, 4);
    Put(frame, static_cast<std::uint32_t>(body.size()));
    frame += body;
    if (!WriteAll(fd, frame)) {
        err = "bus endpoint " + std::to_string(to) + " took no message";
        ::close(fd);
        return false;
    }
    // Wait for the answer, serving whoever sends to us meanwhile.
    std::string answer;
    const auto until = std::chrono::steady_clock::now() + kAnswerWait;
    bool complete = false;
    while (!complete) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        // Polling our own listener as well lets two processes that send to each other at once
        // serve each other's request, instead of both waiting out kAnswerWait.
        pollfd p[2] = {{fd, POLLIN, 0}, {IsOpen() ? FListen : -1, POLLIN, 0}};
        // Each wait is capped at one second so the deadline is checked again; timeouts and EINTR
        // loop back.
        const int ready = ::poll(p, 2, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (p[1].revents & POLLIN)
            Serve();
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[16];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // The peer closed or failed before 12 bytes arrived: the loop ends and the send fails.
            if (n <= 0)
                break;
            answer.append(buf, static_cast<std::size_t>(n));
            // Four magic bytes plus the 8-byte result make 12.
            complete = answer.size() >= 12;
        }
    }
    ::close(fd);
    if (!complete || std::memcmp(answer.data(), kAnswerMagic, 4) != 0) {
        err = "bus endpoint " + std::to_string(to) + " gave no answer";
        return false;
    }
    std::size_t pos = 4;
    std::int64_t value = 0;
    Take(answer, pos, value);
    if (result)
        *result = value;
    return true;
}

std::vector<std::int64_t> TMessageBus::Endpoints() {
    std::vector<std::int64_t> pids;
    std::error_code ec;
    // With the error_code form, a missing bus folder yields an empty list instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(BusDir(), ec)) {
        const std::string name = e.path().filename().string();
        if (!IsNumber(name) || !e.is_socket(ec))
            continue;
        // Signal 0 in the check below only probes for the process: ESRCH removes the file, while
        // other failures such as EPERM keep the id.
        const std::int64_t pid = std::stoll(name);
        // A process that has gone leaves its socket file behind.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlink(e.path().c_str());
            continue;
        }
        pids.push_back(pid);
    }
    // Returned in ascending id order, whatever the directory order.
    std::sort(pids.begin(), pids.end());
    return pids;
}

int TMessageBus::Broadcast(std::uint32_t msg, std::int64_t wParam, std::int64_t lParam) {
    int reached = 0;
    // Skips this process and counts only sends that got an answer; the sends run one after
    // another, each waiting up to kAnswerWait.
    for (const std::int64_t pid : Endpoints())
        if (pid != Handle() && Send(pid, msg, wParam, lParam))
            ++reached;
    return reached;
}

} // namespace lx::platform
