// The connect and serve steps that the listener runs on each connection's own thread. A
// connection's local port decides its kind: a raw IP port of the port settings table carries
// frames for its serial port, every other port is a command connection.
#include "ServerCore.h"

#include "CommandConnection.h"
#include "DebugTrace.h"
#include "KYVProtocol.h"
#include "TiraxBase.h"
#include "SysUtils.h"
#include "TcpClientConnection.h"

#include <chrono>
#include <optional>
#include <thread>

namespace {

constexpr int kRawFramePauseMs = 5;

// Asks for a port's row of the port list at the end of a scope; a failure to ask is traced only.
class TPortRowRefresh {
public:
    TPortRowRefresh(TServerCore& server, std::string text) : FServer(server), FText(std::move(text)) {}
    ~TPortRowRefresh()
    {
        try {
            FServer.FillPortGrid(FText);
        } catch (const std::exception& failure) {
            DebugPrint(std::string("FillPortGrid: ") + failure.what());
        }
    }
    TPortRowRefresh(const TPortRowRefresh&) = delete;
    TPortRowRefresh& operator=(const TPortRowRefresh&) = delete;

private:
    TServerCore& FServer;
    const std::string FText;
};

} // namespace

// A connection over the limit is closed before anything is sent; the others are counted from
// here to the end of their serve step.
bool TServerCore::Admit(TTcpConnection& connection)
{
    const size_t limit = static_cast<size_t>(GetSettings().MaxConnectionCount());
    {
        std::lock_guard<std::mutex> guard(FAdmittedLock);
        if (FAdmitted.size() < limit) {
            FAdmitted.insert(&connection);
            return true;
        }
    }
    LogLine("Connection from " + PeerText(connection) + " refused: " + IntToStr(static_cast<int32_t>(limit)) +
            " connections are served already");
    connection.Disconnect();
    return false;
}

void TServerCore::Dismiss(TTcpConnection& connection)
{
    std::lock_guard<std::mutex> guard(FAdmittedLock);
    FAdmitted.erase(&connection);
}

bool TServerCore::IsAdmitted(TTcpConnection& connection)
{
    std::lock_guard<std::mutex> guard(FAdmittedLock);
    return FAdmitted.contains(&connection);
}

void TServerCore::IdTCPServer1Connect(TTcpConnection& connection)
{
    if (!Admit(connection))
        return;
    try {
        Greet(connection);
    } catch (...) {
        Dismiss(connection);
        throw;
    }
}

void TServerCore::Greet(TTcpConnection& connection)
{
    std::string logText = "Got Connection on port " + connection.LocalAddress() + ":" +
                          IntToStr(connection.LocalPort()) + " from " + PeerText(connection);
    const std::string mappedPort = GetMappedPort(connection.LocalPort());
    if (!mappedPort.empty()) {
        logText += " mapped to " + mappedPort;
    } else {
        connection.Write("Server ready. Type \"help\" or \"?\" for help. " + TiraxBase::CRLF +
                         "TELNET control codes must be disabled. (Set terminal type to 'raw')" + TiraxBase::CRLF);
    }
    LogLine(logText);
}

// A connection that was refused (a wrong password, a raw peer from elsewhere) is closed without
// "Bye"; whatever ends a connection, the port use it still holds is released.
void TServerCore::IdTCPServer1Execute(TTcpConnection& connection)
{
    if (!IsAdmitted(connection))
        return;
    const std::string peer = PeerText(connection);
    TCommandConnection command(*this, connection);
    try {
        bool served = false;
        if (GetMappedPort(connection.LocalPort()).empty()) {
            served = command.LogIn();
            if (served)
                command.RunCommandLoop();
        } else if (AcceptsRawPeer(connection)) {
            ServeRawConnection(connection);
            served = true;
        } else {
            LogLine("Connection from " + peer + " refused: while a password is set, Raw KYV connections are "
                    "accepted from loopback addresses only");
        }
        if (served) {
            connection.Write("Bye" + TiraxBase::CRLF);
            LogLine("Connection from " + peer + " closed");
        }
    } catch (const Exception& failure) {
        LogLine("Connection from " + peer + " closed: " + failure.Message);
    } catch (...) {
        LogLine("Connection from " + peer + " closed because of unknown exception");
    }
    command.StopUsingPort();
    connection.Disconnect();
    Dismiss(connection);
}

bool TServerCore::AcceptsRawPeer(const TTcpConnection& connection) const
{
    return !IsPasswordSet() || connection.IsPeerLoopback();
}

// The port use is opened as it stands, with no settings of its own: a closed port opens at
// 9600 8N1, an open one is shared as it is. Its row of the port list is renewed when it opens
// and again when it is released, however the connection ends. The table may hold a name in
// lower case until it is saved; holders know names in upper case only.
void TServerCore::ServeRawConnection(TTcpConnection& connection)
{
    const std::string portName = UpperCase(GetMappedPort(connection.LocalPort()));
    if (portName.empty())
        return;
    TPortRowRefresh refreshAtEnd(*this, portName + ",");
    TTcpClientConnection client(connection, GetTimeout());
    TCommPortMuxer portUse(portName, &client, GetTimeout(), GetKeepOpenTime());
    portUse.DisconnectOnPortLoss = true;
    if (!portUse.OpenShared()) {
        LogLine("Failed to open mux for raw connection! IP port: " + IntToStr(connection.LocalPort()) +
                " Serial port: " + portName);
        return;
    }
    FillPortGrid(portUse.GetOpenedText());
    RelayRawFrames(connection, portUse);
}

// Reads the client byte by byte and forwards each complete frame; bytes that belong to no frame
// are dropped by the reassembler. Ends only when the client has gone, by the failure of the read;
// frames it sent before it went are not forwarded any more.
void TServerCore::RelayRawFrames(TTcpConnection& connection, TCommPortMuxer& portUse)
{
    TKYVProtocol reassembler;
    reassembler.SetTimeout(GetTimeout());
    for (;;) {
        const std::optional<char> byte = connection.ReadByte(-1);
        if (!byte)
            throw ETcpConnectionClosed("Connection closed");
        const auto value = static_cast<uint8_t>(*byte);
        reassembler.AddData(&value, 1);
        while (reassembler.GetPacketCount() > 0) {
            bool timedOut = false;
            const std::unique_ptr<TKYVPacket> frame(reassembler.GetPacket(timedOut));
            if (!frame)
                continue;
            if (!connection.Connected())
                throw ETcpConnectionClosed("Connection closed");
            portUse.ForwardRawPacket(*frame);
            // Paces one client's frames on the shared line.
            std::this_thread::sleep_for(std::chrono::milliseconds(kRawFramePauseMs));
        }
    }
}
