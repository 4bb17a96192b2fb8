// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup zyn_kit
/// Liveness watches for kit objects (private to the kit).
///
/// A program's code (path functions, callbacks, the ready procedure, idle
/// handlers) may destroy any sprite or stage, also the one whose operation is
/// calling it. Kit code that calls program code while it holds a sprite or a
/// stage puts a watch on that object first, on its own stack, and asks the
/// watch afterwards whether the object is still there; the object's destructor
/// tells every watch on it. Watches cost no allocation and no global state.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

namespace zyn::detail {

class TLifeWatch;

/// A member of a watched object; EndLife (at the start of the object's
/// destructor) tells every watch that the object is going.
class TLife {
public:
    TLife() = default;
    TLife(const TLife&) = delete;
    TLife& operator=(const TLife&) = delete;
    ~TLife() { EndLife(); }
    inline void EndLife();

private:
    friend class TLifeWatch;
    TLifeWatch* watches_ = nullptr;
};

/// Lives on the stack of kit code that calls program code; true while the
/// watched object is alive.
class TLifeWatch {
public:
    explicit TLifeWatch(TLife& life) : life_(&life), next_(life.watches_) {
        if (next_) next_->prev_ = this;
            // The object keeps the address of this watch only while the watch
            // lives: its destructor unlinks it again. GCC cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        life.watches_ = this;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    TLifeWatch(const TLifeWatch&) = delete;
    TLifeWatch& operator=(const TLifeWatch&) = delete;
    ~TLifeWatch() {
        if (!life_) return;
        if (prev_)
            prev_->next_ = next_;
        else
            life_->watches_ = next_;
        if (next_) next_->prev_ = prev_;
    }
    [[nodiscard]] explicit operator bool() const { return life_ != nullptr; }

private:
    friend class TLife;
    TLife* life_;
    TLifeWatch* prev_ = nullptr;
    TLifeWatch* next_;
};

inline void TLife::EndLife() {
    for (TLifeWatch* w = watches_; w;) {
        TLifeWatch* next = w->next_;
        w->life_ = nullptr;
        w->prev_ = w->next_ = nullptr;
        w = next;
    }
    watches_ = nullptr;
}

}  // namespace zyn::detail

#endif  // ZYNSPRITE_CXX20
