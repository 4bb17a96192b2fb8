// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The idle chain: a stage joins it when constructed and leaves it, in any
// order, when destroyed.
#include "IdleChain.h"

namespace zyn {
namespace detail {

void TIdleHook::operator()(desk::TObject* Sender, bool& Done) const {
    // The slot holding this handler may be overwritten during the call.
    const std::shared_ptr<TIdleLink> link = Link;
    if (link->Stage)
        link->Stage->BgrIdle(Sender, Done);
    else if (link->After)
        link->After(Sender, Done);
}

TIdleLink* LiveLinkOf(const desk::TIdleEvent& Handler) {
    const auto* hook = Handler.target<TIdleHook>();
    return hook && hook->Link->Stage ? hook->Link.get() : nullptr;
}

bool IsHookOf(const desk::TIdleEvent& Handler, const TIdleLink* Link) {
    const auto* hook = Handler.target<TIdleHook>();
    return hook && hook->Link.get() == Link;
}

void PassOn(const TIdleLink& Link, bool& Done) {
    if (Link.After) Link.After(desk::Application, Done);
}

}  // namespace detail

using detail::TIdleLink;

void TZynSpriteBgr::JoinIdleChain() {
    link_ = std::make_shared<TIdleLink>(TIdleLink{this, {}, {}});
    if (desk::Application) {
        BgrSavedIdle = desk::Application->OnIdle;
        if (TIdleLink* before = detail::LiveLinkOf(BgrSavedIdle)) before->SavedBy = link_;
        desk::Application->OnIdle = detail::TIdleHook{link_};
    }
}

void TZynSpriteBgr::LeaveIdleChain() {
    TIdleLink& own = *link_;
    own.Stage = nullptr;
    // Copies of this stage's handler that the program keeps pass on to what
    // this stage called.
    own.After = BgrSavedIdle;
    TIdleLink* before = detail::LiveLinkOf(BgrSavedIdle);
    const std::shared_ptr<TIdleLink> saverLink = own.SavedBy.lock();
    if (TZynSpriteBgr* saver = saverLink ? saverLink->Stage : nullptr;
        saver && detail::IsHookOf(saver->BgrSavedIdle, &own)) {
        // A later stage calls this one: it calls this one's predecessor now.
        saver->BgrSavedIdle = BgrSavedIdle;
        if (before) before->SavedBy = saverLink;
        return;
    }
    if (before) before->SavedBy.reset();
    if (desk::Application && detail::IsHookOf(desk::Application->OnIdle, &own))
        desk::Application->OnIdle = BgrSavedIdle;
    // Otherwise a handler of the program's is installed above this stage; it
    // is the program's to keep, and any copy of this stage's handler it calls
    // passes the call on.
}

}  // namespace zyn
