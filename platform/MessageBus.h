#pragma once
// The desktop message bus: the programs of one user's desktop send each other
// short messages, as windows of one desktop do. Every process that opens its
// endpoint listens on a Unix-domain socket named by its process id in the bus
// folder ($LX_BUS_DIR, default $XDG_RUNTIME_DIR/glotrix); the process id is the
// address ("application window") the others send to.
//
// A message is a registered message identifier, two numbers and an optional
// block of bytes; its answer is one number. Sending is synchronous: the sender
// waits for the answer, and while it waits its own endpoint keeps being
// served, so a recipient may send back to it before answering (the answer to
// a query arrives during the broadcast that asked it). Everything runs on the
// thread that uses the bus (the user-interface thread); nothing is locked.
//
// Bad input never stops a process: a frame that is not ours, too long or cut
// short is dropped; an endpoint whose process has gone is skipped, and its
// socket file removed.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lx::platform {

/// The bus folder: $LX_BUS_DIR, else $XDG_RUNTIME_DIR/glotrix, else a folder
/// of the user's own under /tmp.
std::string BusDir();

/// The identifier of a message name: the same name (ASCII letter case
/// ignored) gives the same identifier in every process, from 0xC000 on.
/// The name travels with each message, so two processes agree whatever
/// order they registered their names in.
std::uint32_t RegisterBusMessage(const std::string& name);
/// The name of a registered identifier (empty for an unknown one).
std::string BusMessageName(std::uint32_t msg);

struct TBusMessage {
    std::uint32_t Msg = 0;
    std::int64_t WParam = 0;
    std::int64_t LParam = 0;
    std::string Data;        ///< the bytes sent with the message (may be empty)
    std::int64_t Sender = 0; ///< the sending process
};

/// Answers one message; the result goes back to the sender.
using TBusHandler = std::function<std::int64_t(const TBusMessage&)>;

class TMessageBus {
public:
    /// The process's one endpoint.
    static TMessageBus& Instance();
    ~TMessageBus();
    TMessageBus(const TMessageBus&) = delete;
    TMessageBus& operator=(const TMessageBus&) = delete;

    /// Starts listening (once; later calls only say whether it listens).
    /// False with `error` when the socket cannot be made.
    bool Open(std::string& error);
    /// Stops listening and removes the socket.
    void Close();
    bool IsOpen() const;
    /// This process's address on the bus (its process id).
    static std::int64_t Handle();
    /// The listening socket, for an event loop to watch (-1 when closed).
    int ListenFd() const { return FListen; }

    /// The handler of one message identifier; returns the one it replaces.
    /// A message without handler is answered 0.
    TBusHandler SetHandler(std::uint32_t msg, TBusHandler handler);

    /// Serves every request waiting on the endpoint now, without waiting
    /// for more. Handlers run from here.
    void Serve();

    /// Sends a message to the endpoint `to` and waits for its answer while
    /// serving our own endpoint. False (with `error`) when the endpoint is not
    /// there, its process has gone, it closed without answering or did not
    /// answer within a minute (a hung process must not hang its sender).
    bool Send(std::int64_t to, std::uint32_t msg, std::int64_t wParam, std::int64_t lParam,
              const std::string& data = {}, std::int64_t* result = nullptr,
              std::string* error = nullptr);

    /// Sends the message to every live endpoint but our own, one after the
    /// other in ascending order, each time waiting for the answer; returns the
    /// number of endpoints that answered.
    int Broadcast(std::uint32_t msg, std::int64_t wParam, std::int64_t lParam);

    /// The endpoints whose socket files are in the bus folder (ours
    /// included), ascending; endpoints found dead are removed.
    std::vector<std::int64_t> Endpoints();

    /// The most bytes a message may carry.
    static constexpr std::size_t kMaxData = 64 * 1024;

private:
    TMessageBus() = default;
    void ServeConnection(int fd);
    int FListen = -1;
    long FOwner = 0; // the process that opened FListen (a forked child has its own)
    std::string FPath;
    std::map<std::uint32_t, TBusHandler> FHandlers;
};

} // namespace lx::platform
