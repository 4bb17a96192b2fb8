// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// System sounds for the Qt host.
//
// With libcanberra the desktop's event sounds are played from a worker thread
// that owns the sound context, so neither opening the sound system nor
// starting a sound ever holds up the user-interface thread. Without a sound
// device or daemon every request is dropped quietly. Built without
// libcanberra, the toolkit's beep is used instead.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace desk::qt {

/// Freedesktop event sound for a message-beep type (MB_ICONASTERISK, 0, ...).
[[nodiscard]] const char* SoundEventId(unsigned type);

class TSoundPlayer {
public:
    TSoundPlayer() = default;
    /// Plays the requests still queued, then closes the sound system.
    ~TSoundPlayer();
    TSoundPlayer(const TSoundPlayer&) = delete;
    TSoundPlayer& operator=(const TSoundPlayer&) = delete;

    /// Opens the sound system in the background (Play does so on first use).
    void Start();
    /// Queues a sound and returns at once; requests beyond the queue's
    /// capacity are dropped.
    void Play(unsigned type);

private:
    void Work();

    static constexpr std::size_t kQueueSize = 16;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<unsigned, kQueueSize> queue_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace desk::qt
