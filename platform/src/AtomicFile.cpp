// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Files written in full before they replace anything (AtomicFile.h), and the
// test hook that fails any one step of it (desk/Testing.h).
#include "AtomicFile.h"

#include "desk/FormFile.h"
#include "desk/Testing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <utility>

namespace desk {

namespace {

TFileStepHook& Hook() {
    static TFileStepHook hook;
    return hook;
}

/// The error the hook gives the step, or 0: run it.
int Injected(TFileStep step, const std::string& path) {
    const TFileStepHook& hook = Hook();
    return hook ? hook(step, path) : 0;
}

}  // namespace

void SetFileStepHook(TFileStepHook hook) { Hook() = std::move(hook); }

namespace detail {

namespace {

constexpr std::string_view kTempEnd = ".tmp";

[[noreturn]] void Fail(const std::filesystem::path& target, const std::string& doing, int error) {
    throw EFormError(target.string(), 1, 1, "Cannot write the file (" + doing + "): " + std::strerror(error));
}

/// A temporary name for `target` that says which process writes it:
/// ".TARGET.PID.N.tmp".
std::string TempName(const std::string& target, unsigned n) {
    return "." + target + "." + std::to_string(::getpid()) + "." + std::to_string(n) + std::string(kTempEnd);
}

std::atomic<unsigned> gTempCounter{0};

/// Closes the stream in any case; the error of the close or of the hook.
int Close(std::FILE* file, const std::string& path) {
    const int injected = Injected(TFileStep::Close, path);
    const int closed = std::fclose(file) == 0 ? 0 : errno;
    return injected ? injected : closed;
}

}  // namespace

TFileSet::TFileSet(std::filesystem::path folder) : folder_(folder.empty() ? "." : std::move(folder)) {}

TFileSet::~TFileSet() {
    if (!committed_) RollBack();
}

void TFileSet::RollBack() noexcept {
    for (const TEntry& e : entries_) {
        if (!e.Renamed) {
            ::unlink(Path(e.Temp).c_str());
        } else if (!e.Existed) {
            ::unlink(Path(e.Target).c_str());
        }
    }
}

void TFileSet::Add(const std::string& target, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path targetPath = Path(target);
    TEntry entry{target, {}, false, false};
    int fd = -1;
    for (;;) {
        entry.Temp = TempName(target, gTempCounter++);
        const std::string temp = Path(entry.Temp).string();
        if (const int e = Injected(TFileStep::Open, temp)) Fail(targetPath, "creating " + entry.Temp, e);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        if (errno != EEXIST) Fail(targetPath, "creating " + entry.Temp, errno);
    }
    // From here the temporary file exists: the destructor removes it.
    entries_.push_back(entry);
    const std::string temp = Path(entry.Temp).string();

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(targetPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int e = errno;
        ::close(fd);
        Fail(targetPath, "opening " + entry.Temp, e);
    }
    const auto failWith = [&](const char* doing, int e) {
        std::fclose(file);
        Fail(targetPath, doing + (" " + entry.Temp), e);
    };
    constexpr std::size_t kBlock = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, bytes.size() - at);
        if (const int e = Injected(TFileStep::Write, temp)) failWith("writing", e);
        if (std::fwrite(bytes.data() + at, 1, n, file) != n) failWith("writing", errno ? errno : EIO);
    }
    if (const int e = Injected(TFileStep::Flush, temp)) failWith("flushing", e);
    if (std::fflush(file) != 0) failWith("flushing", errno);
    if (const int e = Injected(TFileStep::Sync, temp)) failWith("syncing", e);
    if (::fsync(::fileno(file)) != 0) failWith("syncing", errno);
    if (const int e = Close(file, temp)) Fail(targetPath, "closing " + entry.Temp, e);
}

void TFileSet::SyncFolder(const std::string& target) {
    const std::string folder = folder_.string();
    const auto fail = [&](int e) { Fail(Path(target), "syncing the folder " + folder, e); };
    if (const int e = Injected(TFileStep::Sync, folder)) fail(e);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    // A file system that cannot sync folders (EINVAL) orders its renames anyway.
    const int synced = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    if (synced) fail(synced);
}

void TFileSet::Commit() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        TEntry& e = entries_[i];
        const std::filesystem::path target = Path(e.Target);
        if (i + 1 == entries_.size() && i > 0) SyncFolder(e.Target);  // the others are in place before the last
        struct stat st {};
        e.Existed = ::lstat(target.c_str(), &st) == 0;
        if (const int err = Injected(TFileStep::Rename, target.string())) Fail(target, "renaming " + e.Temp, err);
        if (::rename(Path(e.Temp).c_str(), target.c_str()) != 0) Fail(target, "renaming " + e.Temp, errno);
        e.Renamed = true;
    }
    committed_ = true;  // the last rename is done: nothing to take back
}

void TFileSet::Sync() {
    if (!entries_.empty()) SyncFolder(entries_.back().Target);
}

void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix) noexcept {
    std::error_code ec;
    const std::string lead = "." + std::string(prefix);
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(lead) || !name.ends_with(kTempEnd)) continue;
        // ".TARGET.PID.N.tmp": the two numbers before the end.
        const std::string_view rest(name.data(), name.size() - kTempEnd.size());
        const std::size_t dotN = rest.rfind('.');
        if (dotN == std::string_view::npos || dotN == 0) continue;
        const std::size_t dotPid = rest.rfind('.', dotN - 1);
        if (dotPid == std::string_view::npos) continue;
        long pid = 0;
        const char* first = rest.data() + dotPid + 1;
        const char* last = rest.data() + dotN;
        const auto [end2, err] = std::from_chars(first, last, pid);
        if (err != std::errc() || end2 != last || pid <= 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to ask
        std::filesystem::remove(it->path(), ec);
        ec.clear();
    }
}

bool ReadSmallFile(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<std::uint64_t>(st.st_size) <= limit;
    if (ok) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (ok && got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;
            else
                got += static_cast<std::size_t>(n);
        }
        // A file that grew meanwhile is not the one that was measured.
        std::uint8_t extra = 0;
        if (ok && ::read(fd, &extra, 1) != 0) ok = false;
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

}  // namespace detail
}  // namespace desk
