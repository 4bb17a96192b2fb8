// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The idle chain of the stages: each stage installs its own idle handler in
// the application and calls the one it found there (BgrSavedIdle), so several
// stages chain. A stage's handler refers to the stage through a link that
// every copy of the handler shares and that outlives the stage, so that a
// stage going in any order can be taken out of the chain and a copy the
// program keeps stays safe to call.
#pragma once

#include "zyn/ZynSpBg.h"

#include "desk/Forms.h"

#include <memory>

namespace zyn::detail {

/// What every copy of a stage's idle handler refers to: the stage while it
/// lives, then the handler it had saved when it went.
struct TIdleLink {
    TZynSpriteBgr* Stage;
    desk::TIdleEvent After;
    /// The link of the stage whose BgrSavedIdle holds this stage's handler.
    std::weak_ptr<TIdleLink> SavedBy;
};

/// The stage's idle handler as installed in the application; identifiable,
/// so that a stage going out of order can be taken out of the chain.
struct TIdleHook {
    std::shared_ptr<TIdleLink> Link;
    void operator()(desk::TObject* Sender, bool& Done) const;
};

/// The link of the live stage whose idle handler `Handler` is, or null.
[[nodiscard]] TIdleLink* LiveLinkOf(const desk::TIdleEvent& Handler);
/// `Handler` is the idle handler of the stage `Link` belongs to.
[[nodiscard]] bool IsHookOf(const desk::TIdleEvent& Handler, const TIdleLink* Link);
/// What a pass goes on to once its stage has gone: the handler the stage had
/// saved, with the application as Sender.
void PassOn(const TIdleLink& Link, bool& Done);

}  // namespace zyn::detail
