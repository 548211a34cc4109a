/*
 * Sends bytes to a client over a TCP connection it only refers to, putting any held text in front
 * of the next bounded write so that both leave in one call. Bounded writes log a time-out and pass
 * it on, while the immediate write turns failures into false and leaves the held text alone.
 */
#include "TcpClientConnection.h"

#include "ServerLog.h"

#include <algorithm>
#include <utility>

namespace {

// A write always gets at least this long, so that a reply time-out of 0 still lets replies out.
constexpr int kShortestWriteBoundMs = 100;

} // namespace

TTcpClientConnection::TTcpClientConnection(TTcpConnection& connection, int writeBoundMs)
    : FConnection(connection), FWriteBoundMs(std::max(writeBoundMs, kShortestWriteBoundMs))
{
}

void TTcpClientConnection::Write(const std::string& bytes)
{
    if (FHeld.empty()) {
        WriteBounded(bytes);
        return;
    }
    // FHeld is emptied before the write, so text whose write raises is not sent a second time.
    const std::string held = std::exchange(FHeld, std::string());
    WriteBounded(held + bytes);
}

void TTcpClientConnection::Flush()
{
    if (!FHeld.empty())
        WriteBounded(std::exchange(FHeld, std::string()));
}

void TTcpClientConnection::WriteBounded(const std::string& bytes)
{
    try {
        FConnection.Write(bytes, FWriteBoundMs);
    } catch (const ETcpTimeout&) {
        LogStalled(FWriteBoundMs);
        throw;
    }
}

bool TTcpClientConnection::WriteNow(const std::string& bytes)
{
    try {
        FConnection.Write(bytes, 0);
        return true;
    } catch (const ETcpTimeout&) {
        // With a bound of 0 a time-out is logged only when the connection has ended as well.
        if (!FConnection.Connected())
            LogStalled(0);
        return false;
    } catch (const ETcpError&) {
        return false;
    }
}

void TTcpClientConnection::LogStalled(int boundMs) const
{
    GetServerLog()->LogLine("Connection from " + FConnection.PeerAddress() + ":" +
                            std::to_string(FConnection.PeerPort()) + " disconnected: it read nothing for " +
                            std::to_string(boundMs) + " ms");
}
