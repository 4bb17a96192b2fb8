// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Reading a regular file without blocking and within a size limit.
#include "FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desk::detail {

namespace {

std::string SystemReason() { return std::strerror(errno); }

// Closes the descriptor it holds.
class TFile {
public:
    explicit TFile(int fd) : fd_(fd) {}
    ~TFile() { ::close(fd_); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    [[nodiscard]] int Fd() const { return fd_; }

private:
    int fd_;
};

const char* NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

[[noreturn]] void TooLong(std::uint64_t limit) {
    throw EFileRead("longer than the limit of " + std::to_string(limit) + " bytes");
}

}  // namespace

std::vector<std::uint8_t> ReadRegularFile(const std::string& path, std::uint64_t limit) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw EFileRead(SystemReason());
    const TFile file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw EFileRead(SystemReason());
    if (!S_ISREG(info.st_mode)) throw EFileRead(NotRegular(info.st_mode));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > limit)
        throw EFileRead(std::to_string(size) + " bytes, more than the limit of " + std::to_string(limit) + " bytes");

    // Read to the end, which may come before or after st_size if the file
    // changes meanwhile; one byte past the limit proves it grew too long.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > limit) TooLong(limit);
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, 2 * have)));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EFileRead(SystemReason());
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > limit) TooLong(limit);
    bytes.resize(have);
    return bytes;
}

}  // namespace desk::detail
