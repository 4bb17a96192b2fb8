// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "QtSound.h"

#include <memory>

#if ZYN_HAVE_CANBERRA
#include <canberra.h>
#if ZYN_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#else
#include <QApplication>
#endif

namespace desk::qt {

const char* SoundEventId(unsigned type) {
    switch (type) {
        case 0x10: return "dialog-error";        // MB_ICONHAND
        case 0x20: return "dialog-question";     // MB_ICONQUESTION
        case 0x30: return "dialog-warning";      // MB_ICONEXCLAMATION
        case 0x40: return "dialog-information";  // MB_ICONASTERISK
        default: return "bell";                  // MB_OK, 0xFFFFFFFF and the rest
    }
}

#if ZYN_HAVE_CANBERRA

namespace {

#if ZYN_HAVE_ALSA
// ALSA reports a missing card or server on stderr from inside libcanberra;
// a program without a sound device must stay quiet. The handler is global to
// the process, which has no other ALSA user.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

struct TContextCloser {
    void operator()(ca_context* c) const { ca_context_destroy(c); }
};
using TContext = std::unique_ptr<ca_context, TContextCloser>;

TContext OpenContext() {
#if ZYN_HAVE_ALSA
    snd_lib_error_set_handler(QuietAlsa);
#endif
    ca_context* raw = nullptr;
    if (ca_context_create(&raw) != CA_SUCCESS) return nullptr;
    TContext context(raw);
    ca_context_change_props(raw, CA_PROP_APPLICATION_NAME, "zynsprite", nullptr);
    if (ca_context_open(raw) != CA_SUCCESS) return nullptr;
    return context;
}

}  // namespace

TSoundPlayer::~TSoundPlayer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void TSoundPlayer::Start() {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

void TSoundPlayer::Play(unsigned type) {
    Start();
    {
        std::lock_guard lock(mutex_);
        if (count_ == kQueueSize) return;
        queue_[(head_ + count_) % kQueueSize] = type;
        ++count_;
    }
    wake_.notify_one();
}

void TSoundPlayer::Work() {
    const TContext context = OpenContext();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || count_ > 0; });
        if (count_ == 0) break;  // stopping with nothing left to play
        const unsigned type = queue_[head_];
        head_ = (head_ + 1) % kQueueSize;
        --count_;
        lock.unlock();
        // Asynchronous: returns once the sound has been handed over. Failures
        // (no device, no theme file) leave the program silent.
        if (context)
            ca_context_play(context.get(), 0, CA_PROP_EVENT_ID, SoundEventId(type), CA_PROP_CANBERRA_CACHE_CONTROL,
                            "permanent", nullptr);
        lock.lock();
    }
}

#else  // without libcanberra: the toolkit's beep, which is immediate

TSoundPlayer::~TSoundPlayer() = default;
void TSoundPlayer::Start() {}
void TSoundPlayer::Play(unsigned) { QApplication::beep(); }
void TSoundPlayer::Work() {}

#endif

}  // namespace desk::qt
