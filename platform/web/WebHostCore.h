// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Inside the web host: what it keeps per control, its passes and input.
#pragma once

#include "desk/WebHost.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace desk::web {

class THostCore {
public:
    // What a pass returns to the page.
    static constexpr int kMore = 0, kWait = 1, kEnded = 2;
    // Pointer event kinds from the page.
    static constexpr int kPointerDown = 0, kPointerMove = 1, kPointerUp = 2;

    THostCore();
    ~THostCore();
    THostCore(const THostCore&) = delete;
    THostCore& operator=(const THostCore&) = delete;

    /// The host the page's callbacks reach (the one whose Run ran last).
    [[nodiscard]] static THostCore* Current();

    int Run(TApplication& app);
    void ControlChanged(TControl& control, TControlChange what, const TRect& area);
    void ControlDestroyed(TControl& control);
    void ShowError(const std::string& text);
    void Beep(unsigned type);
    TWebClock& Clock() { return clock_; }

    /// One idle pass (kMore, kWait or kEnded); with `present` the changed
    /// areas are uploaded after it.
    int Pass(bool present);
    /// Uploads the changed areas of every image to its canvas.
    void Present();
    /// A pointer event on the element of control `id`, in its client
    /// coordinates; returns 1 when the page is to capture the pointer.
    int Pointer(int id, int kind, int button, int shift, int x, int y);
    void Click(int id);
    void Close(int id);

private:
    enum class TKind : int { Form, Container, Image, Label, Button };

    /// A control's element (its id in the page) and, for an image, the
    /// canvas's copy of the picture and the areas changed since the last
    /// upload.
    struct TLink final : THostLink {
        static constexpr int kMaxDirty = 64;
        int id = 0;
        TControl* control = nullptr;
        TKind kind = TKind::Form;
        int canvasWidth = 0, canvasHeight = 0;
        int pictureLeft = 0, pictureTop = 0;
        std::vector<std::uint32_t> shown;  // the picture's pixels as last sent to the canvas
        std::vector<std::uint32_t> rgba;   // the same as the canvas's pixels, R, G, B, A bytes
        std::array<TRect, kMaxDirty> dirtyRects{};
        int dirtyCount = 0;
        bool dirtyAll = false;
        bool dirtyListed = false;
    };
    // The links of a control waiting for its element, and of one that
    // never gets one (windowless controls that paint nothing: sprites).
    struct TStateLink final : THostLink {};

    template <class F>
    void Dispatch(F&& f);
    void Fail(const std::exception* e) noexcept;
    void Ended();
    void Wake();

    TLink& NewLink(TControl& control, TKind kind);
    [[nodiscard]] static TLink* LinkOf(const TControl& control);
    [[nodiscard]] TControl* ControlOf(int id);
    void Realise(TForm& form);
    void RealiseChildren(TWinControl& parent, int parentId);
    bool CreateElement(TControl& control, int parentId);
    void ApplyTabOrder(TWinControl& parent);
    void ApplyText(TControl& control, TLink& link);
    void ApplyBounds(TControl& control, TLink& link);
    void PlacePicture(TLink& link);
    void PlaceForm(TForm& form);
    void Queue(TControl& control);
    void FlushPending();
    void MarkDirty(TLink& link, const TRect& area);

    TWebClock clock_;
    TApplication* app_ = nullptr;
    bool running_ = false;
    bool ended_ = false;
    bool passing_ = false;
    int depth_ = 0;
    int images_ = 0;
    std::vector<std::unique_ptr<TLink>> links_;  // by id; id 0 is none
    std::vector<TLink*> dirty_;                  // images with areas to upload
    TStateLink pending_, noElement_;
    std::vector<TControl*> pendingControls_;
    TControl* capture_ = nullptr;
    TMouseButton captureButton_ = TMouseButton::mbLeft;
};

}  // namespace desk::web
