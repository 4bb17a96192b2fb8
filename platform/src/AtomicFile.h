// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// A set of files replaced together in one folder: each new file is written in
// full to a temporary file beside its target, every write checked, then
// flushed, synced and closed; only then are the temporary files renamed over
// their targets, the last one after all the others. The form writer uses it
// with the form text last, so that the text that names the pictures is never
// in place before they are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desk::detail {

class TFileSet {
public:
    explicit TFileSet(std::filesystem::path folder);
    /// Removes the temporary files that were not renamed and, after a failed
    /// Commit, the targets it had created that did not exist before.
    ~TFileSet();
    TFileSet(const TFileSet&) = delete;
    TFileSet& operator=(const TFileSet&) = delete;

    /// Writes `bytes` to a new temporary file in the folder (`target` is a
    /// plain file name in it). An existing target is not touched; the new
    /// file takes its permissions. EFormError naming the target and the
    /// system's reason when a step fails.
    void Add(const std::string& target, std::span<const std::uint8_t> bytes);

    /// Renames every file over its target in the order added: all but the
    /// last, the folder synced, then the last. On a failure before the last
    /// rename, the targets created so far are removed again (targets that
    /// existed are only ever replaced by the last rename or by files of the
    /// same content, see the form writer) and EFormError is thrown.
    void Commit();
    /// Syncs the folder after Commit (and what the caller removed from it
    /// since): EFormError when it fails, with the new files in place.
    void Sync();

private:
    struct TEntry {
        std::string Target;
        std::string Temp;
        bool Existed = false;
        bool Renamed = false;
    };
    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
    void SyncFolder(const std::string& target);
    void RollBack() noexcept;

    std::filesystem::path folder_;
    std::vector<TEntry> entries_;
    bool committed_ = false;
};

/// Removes temporary files of TFileSet in `folder` whose targets' names start
/// with `prefix` and whose writing process no longer runs (left by a process
/// that died while writing). Errors are ignored: they are only stale files.
void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix) noexcept;

/// The bytes of a regular file, or nothing when it is not one, cannot be
/// read or is larger than `limit` bytes.
[[nodiscard]] bool ReadSmallFile(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& out);

}  // namespace desk::detail
