#include "FreeTcpPort.h"

#include "TcpServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Below the system's ephemeral ports (32768 and up): no bind to port 0 and no outgoing connection
// of a test running beside this one is handed a port from here.
constexpr uint16_t kFirstPort = 20000;
constexpr uint16_t kPortCount = 12000;

// Holds the port's lock file open, and so locked, for the rest of the process: test programs
// that run at the same time never pick the same port, nor does this one twice.
bool ReserveForThisProcess(uint16_t port)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "tirax-test-ports";
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        return path;
    }();
    const std::string file = (folder / std::to_string(port)).string();
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    return true;
}

bool NothingListensOn(uint16_t port)
{
    TTcpServer probe;
    return probe.Start({port}).empty();
}

} // namespace

uint16_t FreeTcpPort()
{
    static std::mutex lock;
    static std::minstd_rand random(std::random_device{}());
    const std::lock_guard<std::mutex> guard(lock);
    const uint32_t start = random() % kPortCount;
    for (uint32_t step = 0; step < kPortCount; ++step) {
        const auto port = static_cast<uint16_t>(kFirstPort + (start + step) % kPortCount);
        if (ReserveForThisProcess(port) && NothingListensOn(port))
            return port;
    }
    throw std::runtime_error("No free TCP port");
}
