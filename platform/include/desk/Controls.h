// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Controls: bounds, parent, visibility, styles and input events; the image,
// label, button and form controls.
//
// The core keeps the state; a host (headless or Qt) shows it. Every change a
// host must show goes through THost::ControlChanged, and input arrives through
// the Do... entry points below, which call the bound handlers.
#pragma once

#include "desk/Export.h"
#include "desk/Classes.h"
#include "desk/Graphics.h"
#include "desk/Properties.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

class TWinControl;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

/// Shift state flags; the kit ignores them.
using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16,
                             ssMiddle = 32, ssDouble = 64;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;

/// Control-style flags.
using TControlStyle = std::uint32_t;
/// The control paints its whole area: the host erases nothing behind it.
inline constexpr TControlStyle csOpaque = 1;
/// After a press on the control, moves and the release reach it while the
/// button is held, also outside its area.
inline constexpr TControlStyle csCaptureMouse = 2;

/// What a host is told about.
enum class TControlChange : std::uint8_t {
    Bounds,   ///< Left, Top, Width or Height changed
    Visible,  ///< Visible changed
    Text,     ///< caption changed
    Repaint,  ///< pixels of `area` (control coordinates) changed
    Style,    ///< the control-style set changed
    Parent,   ///< the control was put into another parent (or none)
};

/// What a host keeps for a control (its widget, or why it has none), of a
/// type each host derives for itself. The control only carries the pointer.
class ZYN_DESK_API THostLink {
public:
    virtual ~THostLink() = default;
};

class ZYN_DESK_API TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    [[nodiscard]] Integer Left() const { return left_; }
    [[nodiscard]] Integer Top() const { return top_; }
    [[nodiscard]] Integer Width() const { return width_; }
    [[nodiscard]] Integer Height() const { return height_; }
    /// Sets all four bounds; "Range check error" if one does not fit 16 bits.
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    /// Client area size; equal to Width and Height unless a class says otherwise.
    [[nodiscard]] virtual Integer ClientWidth() const { return width_; }
    [[nodiscard]] virtual Integer ClientHeight() const { return height_; }

    [[nodiscard]] TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool v);

    [[nodiscard]] TControlStyle ControlStyle() const { return style_; }
    void SetControlStyle(TControlStyle s);
    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;

    // Input from the host, in client coordinates; each calls its handler if set.
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void DoMouseMove(TShiftState shift, int x, int y);
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();

    /// Asks the host to repaint `area` (client coordinates) of the control.
    void InvalidateRect(const TRect& area);
    void Invalidate();

    /// The host's link for this control (owned by the host), or null.
    THostLink* HostLink = nullptr;

    /// The event property `name` of the class ("OnClick", "OnMouseDown",
    /// ...), or null if it has none of that name and kind. Form data binds
    /// handlers through these; a class with events of its own extends them.
    [[nodiscard]] virtual TNotifyEvent* NotifyEvent(std::string_view name);
    [[nodiscard]] virtual TMouseEvent* MouseEvent(std::string_view name);
    [[nodiscard]] virtual TMouseMoveEvent* MouseMoveEvent(std::string_view name);

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;

protected:
    /// Tells the host (when an application exists).
    void Changed(TControlChange what, const TRect& area = {});

private:
    friend class TWinControl;
    Integer left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    TControlStyle style_ = 0;
};

/// A control that can hold other controls.
class ZYN_DESK_API TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;
    [[nodiscard]] int ControlCount() const { return static_cast<int>(controls_.size()); }
    [[nodiscard]] TControl* Controls(int index) const;

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

/// A windowless control; it paints nothing unless a class draws it.
class ZYN_DESK_API TGraphicControl : public TControl {
public:
    using TControl::TControl;
    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;
};

/// Shows a picture at its top-left corner. Pixels drawn on its Canvas are
/// reported to the host as repaint areas.
class ZYN_DESK_API TImage : public TGraphicControl, private ICanvasListener {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    [[nodiscard]] TPicture& Picture() { return picture_; }
    [[nodiscard]] const TPicture& Picture() const { return picture_; }
    /// The picture's drawing surface. An image without a picture first gets a
    /// blank (white) bitmap of its size. EInvalidOperation when the picture
    /// holds something other than a bitmap.
    [[nodiscard]] TCanvas& Canvas();

    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    /// With AutoSize the image takes its picture's size (now and whenever the
    /// picture changes).
    void SetAutoSize(bool v);
    bool Center = false;
    bool Stretch = false;
    /// Where the picture shows, in client coordinates: the whole client area
    /// when stretched (Stretch wins over Center), else the picture's own size
    /// at the top-left corner or centred (half the difference, rounded toward
    /// zero). Only the part inside the client area is visible. (0, 0, 0, 0)
    /// without a bitmap to show. Every host lays the picture out by this.
    [[nodiscard]] TRect PictureRect() const;

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;

private:
    void PictureChanged();
    void CanvasChanged(const TRect& area) override;
    TPicture picture_;
    TBitmap* listened_ = nullptr;
    bool autoSize_ = false;
};

/// A line of text.
class ZYN_DESK_API TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    [[nodiscard]] const std::string& Caption() const { return caption_; }
    void SetCaption(std::string c);
    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;

private:
    std::string caption_;
};

/// A push button.
class ZYN_DESK_API TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    [[nodiscard]] const std::string& Caption() const { return caption_; }
    void SetCaption(std::string c);
    /// Place in the parent's tab order, 0 first.
    int TabOrder = 0;
    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;

private:
    std::string caption_;
};

/// The font a form's controls use.
struct TFont {
    std::string Name = "System";
    int Height = -13;  ///< negative: character height in pixels
    TColor Color = clWindowText;
    std::uint8_t Style = 0;
};

/// A top-level window. Its client area holds the controls; Width and Height
/// are the outer size as stored, ClientWidth and ClientHeight the inner one.
class ZYN_DESK_API TForm : public TWinControl {
public:
    /// Outer size minus client size: the window frame and caption.
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 27;

    explicit TForm(TComponent* owner);
    ~TForm() override;

    /// Sets the outer bounds; the client area follows (outer minus frame).
    void SetBounds(int left, int top, int width, int height) override;

    [[nodiscard]] const std::string& Caption() const { return caption_; }
    void SetCaption(std::string c);
    [[nodiscard]] Integer ClientWidth() const override { return clientWidth_; }
    [[nodiscard]] Integer ClientHeight() const override { return clientHeight_; }
    void SetClientWidth(int v);
    void SetClientHeight(int v);

    TFont Font;
    int PixelsPerInch = 96;
    int TextHeight = 0;
    TNotifyEvent OnCreate;

    /// Fires OnCreate (the application calls it after storing the reference).
    virtual void DoCreate();
    [[nodiscard]] TNotifyEvent* NotifyEvent(std::string_view name) override;
    /// Closes the window; closing the main form ends the application's loop.
    void Close();

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;

private:
    std::string caption_;
    Integer clientWidth_ = 0, clientHeight_ = 0;
};

// ---------------------------------------------------------------------------
// Published methods and fields of form classes, one line each:
//
//     static const desk::TMethodInfo kMethods[] = {
//         desk::NotifyMethod<&TForm1::FormCreate>("FormCreate"),
//         desk::MouseMethod<&TForm1::FormMouseDown>("FormMouseDown"),
//     };
//     static const desk::TFieldInfo kFields[] = {
//         desk::FieldRef<&TForm1::ZynSprite1>("ZynSprite1"),
//     };

/// Binds the event value of a stored property (a method name) to `target`'s
/// event `event` through the root form's published methods. EInvalidOperation
/// when the method is unknown or does not fit the event.
ZYN_DESK_API void BindEvent(TComponent& target, const TPropValue& value, TReader& reader, std::string_view event);
/// The stored value of `target`'s event `event`: the name of the root form's
/// published method it holds, or nothing (no handler, or one that is not a
/// published method of the form).
[[nodiscard]] ZYN_DESK_API std::optional<TPropValue> EventValue(const TComponent& target, TWriter& writer,
                                                                std::string_view event);

/// An event property ("OnClick"): its value binds through BindEvent and is
/// stored as the name of the published method it holds (EventValue).
template <TPropName Name>
constexpr TPropInfo EventProp() {
    return {Name.View(), [](TComponent& c, const TPropValue& v, TReader& r) { BindEvent(c, v, r, Name.View()); },
            [](const TComponent& c, TWriter& w) { return EventValue(c, w, Name.View()); }};
}

namespace detail {
// A published method bound to its form: the handler stored in an event slot,
// recognisable again by its type and form (the form writer names it).
template <auto Method>
struct TBoundMethod {
    typename MemberOf<decltype(Method)>::Class* Self;
    template <class... A>
    void operator()(A... args) const {
        (Self->*Method)(args...);
    }
};

// Installs the method bound to `form` in the event slot that `find` returns for the control.
template <auto Method, class Slot, class FindSlot>
bool BindMethod(TForm& form, TComponent& target, std::string_view event, FindSlot find) {
    using C = typename MemberOf<decltype(Method)>::Class;
    auto* self = dynamic_cast<C*>(&form);
    auto* control = dynamic_cast<TControl*>(&target);
    if (!self || !control) return false;
    Slot* slot = find(*control, event);
    if (!slot) return false;
    *slot = TBoundMethod<Method>{self};
    return true;
}

// Whether that slot holds the method bound to `form`.
template <auto Method, class Slot, class FindSlot>
bool HoldsMethod(const TForm& form, const TComponent& target, std::string_view event, FindSlot find) {
    // The slot finders are non-const lookups; the slot is only read here.
    auto* control = dynamic_cast<TControl*>(const_cast<TComponent*>(&target));
    if (!control) return false;
    const Slot* slot = find(*control, event);
    const auto* bound = slot ? slot->template target<TBoundMethod<Method>>() : nullptr;
    return bound && static_cast<const TForm*>(bound->Self) == &form;
}

template <auto Method, class Slot, auto Find>
constexpr TMethodInfo MethodInfo(std::string_view name) {
    return TMethodInfo{
        name,
        [](TForm& form, TComponent& target, std::string_view event) {
            return BindMethod<Method, Slot>(form, target, event, Find);
        },
        [](const TForm& form, const TComponent& target, std::string_view event) {
            return HoldsMethod<Method, Slot>(form, target, event, Find);
        }};
}

inline TNotifyEvent* FindNotify(TControl& c, std::string_view e) { return c.NotifyEvent(e); }
inline TMouseEvent* FindMouse(TControl& c, std::string_view e) { return c.MouseEvent(e); }
inline TMouseMoveEvent* FindMouseMove(TControl& c, std::string_view e) { return c.MouseMoveEvent(e); }
}  // namespace detail

/// A published method `void (TObject* Sender)` (OnClick, OnCreate).
template <auto Method>
constexpr TMethodInfo NotifyMethod(std::string_view name) {
    return detail::MethodInfo<Method, TNotifyEvent, &detail::FindNotify>(name);
}

/// A published method with the mouse-button event's arguments (OnMouseDown, OnMouseUp).
template <auto Method>
constexpr TMethodInfo MouseMethod(std::string_view name) {
    return detail::MethodInfo<Method, TMouseEvent, &detail::FindMouse>(name);
}

/// A published method with the mouse-move event's arguments (OnMouseMove).
template <auto Method>
constexpr TMethodInfo MouseMoveMethod(std::string_view name) {
    return detail::MethodInfo<Method, TMouseMoveEvent, &detail::FindMouseMove>(name);
}

/// A published field `T* Name` of a form class, set to the component of that
/// name when the form is read. EInvalidOperation if the component is not a T.
template <auto Field>
constexpr TFieldInfo FieldRef(std::string_view name) {
    return TFieldInfo{name, [](TForm& form, TComponent* component) {
                          using Info = detail::MemberOf<decltype(Field)>;
                          auto* self = dynamic_cast<typename Info::Class*>(&form);
                          if (!self) return;
                          auto* typed = dynamic_cast<typename Info::Type>(component);
                          if (component && !typed)
                              throw EInvalidOperation("Field " + std::string(component->Name) +
                                                      " does not fit its component's class");
                          self->*Field = typed;
                      }};
}

}  // namespace desk
