// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Controls: bounds, parent, visibility, styles and input events; the image,
/// label, button and form controls.
///
/// The core keeps the state; a host (headless or Qt) shows it. Every change a
/// host must show goes through THost::ControlChanged, and input arrives through
/// the Do... entry points below, which call the bound handlers.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Classes.h"
#include "desk/Export.h"
#include "desk/Graphics.h"
#include "desk/Properties.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace desk {

/// \addtogroup desk_core
/// @{

class TWinControl;

/// A mouse button.
enum class TMouseButton : std::uint8_t {
    mbLeft,    ///< the left (main) button
    mbRight,   ///< the right button
    mbMiddle,  ///< the middle button
};

/// Shift state flags; the kit ignores them.
using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 1;    ///< a Shift key is down
inline constexpr TShiftState ssAlt = 2;      ///< an Alt key is down
inline constexpr TShiftState ssCtrl = 4;     ///< a Ctrl key is down
inline constexpr TShiftState ssLeft = 8;     ///< the left mouse button is down
inline constexpr TShiftState ssRight = 16;   ///< the right mouse button is down
inline constexpr TShiftState ssMiddle = 32;  ///< the middle mouse button is down
inline constexpr TShiftState ssDouble = 64;  ///< the press is a double click

/// Handler of a press or release: the button, the shift state and the
/// point in the control's client coordinates.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
/// Handler of a move: the shift state and the point in client coordinates.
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

/// A control: bounds in its parent's client area, visibility, styles and
/// the mouse and click events. The host shows it; the core keeps its state.
class ZYN_DESK_API TControl : public TComponent {
public:
    /// A control owned by `owner`, without a parent until SetParent.
    explicit TControl(TComponent* owner);
    ~TControl() override;

    /// Published: the left edge in the parent's client coordinates.
    [[nodiscard]] Integer Left() const { return left_; }
    /// Published: the top edge in the parent's client coordinates.
    [[nodiscard]] Integer Top() const { return top_; }
    /// Published: the width in pixels.
    [[nodiscard]] Integer Width() const { return width_; }
    /// Published: the height in pixels.
    [[nodiscard]] Integer Height() const { return height_; }
    /// Sets all four bounds; "Range check error" if one does not fit 16 bits.
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }  ///< SetBounds with a new left edge
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }  ///< SetBounds with a new top edge
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }  ///< SetBounds with a new width
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }  ///< SetBounds with a new height
    /// Client area size; equal to Width and Height unless a class says otherwise.
    [[nodiscard]] virtual Integer ClientWidth() const { return width_; }
    [[nodiscard]] virtual Integer ClientHeight() const { return height_; }  ///< see ClientWidth

    /// The control it is shown in, or null.
    [[nodiscard]] TWinControl* Parent() const { return parent_; }
    /// Shows the control in `parent` (null: nowhere); the host is told.
    virtual void SetParent(TWinControl* parent);
    /// Published: the control is shown (while its parent is).
    [[nodiscard]] bool Visible() const { return visible_; }
    /// Shows or hides the control; the host is told.
    void SetVisible(bool v);

    /// The control-style flags (csOpaque, csCaptureMouse).
    [[nodiscard]] TControlStyle ControlStyle() const { return style_; }
    /// Sets the control-style flags; the host is told.
    void SetControlStyle(TControlStyle s);
    /// Published: the control takes input.
    [[nodiscard]] bool Enabled() const { return enabled_; }
    /// Sets Enabled.
    void SetEnabled(bool e) { enabled_ = e; }

    TMouseEvent OnMouseDown;      ///< published: a mouse button was pressed on the control
    TMouseMoveEvent OnMouseMove;  ///< published: the mouse moved over the control (or captured by it)
    TMouseEvent OnMouseUp;        ///< published: a mouse button was released
    TNotifyEvent OnClick;         ///< published: the control was clicked

    /// \name Input from the host
    /// In client coordinates; each calls its handler if set.
    /// @{
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);  ///< a press: OnMouseDown
    void DoMouseMove(TShiftState shift, int x, int y);                       ///< a move: OnMouseMove
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);    ///< a release: OnMouseUp
    virtual void Click();                                                    ///< a click: OnClick
    /// @}

    /// Asks the host to repaint `area` (client coordinates) of the control.
    void InvalidateRect(const TRect& area);
    /// Asks the host to repaint the whole control.
    void Invalidate();

    /// The host's link for this control (owned by the host), or null.
    THostLink* HostLink = nullptr;

    /// The event property `name` of the class ("OnClick", "OnMouseDown",
    /// ...), or null if it has none of that name and kind. Form data binds
    /// handlers through these; a class with events of its own extends them.
    [[nodiscard]] virtual TNotifyEvent* NotifyEvent(std::string_view name);
    [[nodiscard]] virtual TMouseEvent* MouseEvent(std::string_view name);          ///< see NotifyEvent
    [[nodiscard]] virtual TMouseMoveEvent* MouseMoveEvent(std::string_view name);  ///< see NotifyEvent

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo
        StaticClassInfo;  ///< published class facts: Left, Top, Width, Height, Visible, Enabled and the four events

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
    using TControl::TControl;  ///< a container owned by `owner`
    ~TWinControl() override;
    /// The number of controls shown in this one.
    [[nodiscard]] int ControlCount() const { return static_cast<int>(controls_.size()); }
    /// Child control `index`, in the order they were given this parent;
    /// "Range check error" outside.
    [[nodiscard]] TControl* Controls(int index) const;

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;  ///< published class facts: those of TControl

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

/// A windowless control; it paints nothing unless a class draws it.
class ZYN_DESK_API TGraphicControl : public TControl {
public:
    using TControl::TControl;  ///< a windowless control owned by `owner`
    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;  ///< published class facts: those of TControl
};

/// Shows a picture at its top-left corner. Pixels drawn on its Canvas are
/// reported to the host as repaint areas.
class ZYN_DESK_API TImage : public TGraphicControl, private ICanvasListener {
public:
    /// An empty image owned by `owner`.
    explicit TImage(TComponent* owner);
    ~TImage() override;

    /// Published: the picture shown; replacing its graphic repaints.
    [[nodiscard]] TPicture& Picture() { return picture_; }
    /// The picture shown.
    [[nodiscard]] const TPicture& Picture() const { return picture_; }
    /// The picture's drawing surface. An image without a picture first gets a
    /// blank (white) bitmap of its size. EInvalidOperation when the picture
    /// holds something other than a bitmap.
    [[nodiscard]] TCanvas& Canvas();

    /// Published: the image takes its picture's size.
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    /// With AutoSize the image takes its picture's size (now and whenever the
    /// picture changes).
    void SetAutoSize(bool v);
    bool Center = false;   ///< published: the picture is centred in the client area
    bool Stretch = false;  ///< published: the picture is stretched over the client area
    /// Where the picture shows, in client coordinates: the whole client area
    /// when stretched (Stretch wins over Center), else the picture's own size
    /// at the top-left corner or centred (half the difference, rounded toward
    /// zero). Only the part inside the client area is visible. (0, 0, 0, 0)
    /// without a bitmap to show. Every host lays the picture out by this.
    [[nodiscard]] TRect PictureRect() const;

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo
        StaticClassInfo;  ///< published class facts: AutoSize, Center, Stretch, Picture and those of TControl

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
    /// A label without text, owned by `owner`.
    explicit TLabel(TComponent* owner);
    /// Published: the text shown.
    [[nodiscard]] const std::string& Caption() const { return caption_; }
    /// Sets the text; the host is told when it changed.
    void SetCaption(std::string c);
    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;  ///< published class facts: Caption and those of TControl

private:
    std::string caption_;
};

/// A push button.
class ZYN_DESK_API TButton : public TWinControl {
public:
    /// A button without text, owned by `owner`.
    explicit TButton(TComponent* owner);
    /// Published: the text on the button.
    [[nodiscard]] const std::string& Caption() const { return caption_; }
    /// Sets the text; the host is told when it changed.
    void SetCaption(std::string c);
    /// Place in the parent's tab order, 0 first.
    int TabOrder = 0;
    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo StaticClassInfo;  ///< published class facts: Caption, TabOrder and those of TControl

private:
    std::string caption_;
};

/// The font a form's controls use.
struct TFont {
    std::string Name = "System";  ///< the typeface
    int Height = -13;             ///< negative: character height in pixels
    TColor Color = clWindowText;  ///< the text colour
    std::uint8_t Style = 0;       ///< bits: 1 bold, 2 italic, 4 underline, 8 strike-out
};

/// A top-level window. Its client area holds the controls; Width and Height
/// are the outer size as stored, ClientWidth and ClientHeight the inner one.
class ZYN_DESK_API TForm : public TWinControl {
public:
    /// Outer size minus client size: the window frame and caption.
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 27;  ///< see FrameWidth

    /// An empty form owned by `owner` (the application, for CreateForm).
    explicit TForm(TComponent* owner);
    ~TForm() override;

    /// Sets the outer bounds; the client area follows (outer minus frame).
    void SetBounds(int left, int top, int width, int height) override;

    /// Published: the window's title.
    [[nodiscard]] const std::string& Caption() const { return caption_; }
    /// Sets the title; the host is told when it changed.
    void SetCaption(std::string c);
    /// Published: the client area's width.
    [[nodiscard]] Integer ClientWidth() const override { return clientWidth_; }
    /// Published: the client area's height.
    [[nodiscard]] Integer ClientHeight() const override { return clientHeight_; }
    /// Sets the client width; the outer width follows.
    void SetClientWidth(int v);
    /// Sets the client height; the outer height follows.
    void SetClientHeight(int v);

    TFont Font;              ///< published (Font.Name, ...): the font of the form's controls
    int PixelsPerInch = 96;  ///< published: the resolution the form was designed at (kept, not used)
    int TextHeight = 0;      ///< published: the designer's text height (kept, not used)
    TNotifyEvent OnCreate;   ///< published: fired once when the application has created the form

    /// Fires OnCreate (the application calls it after storing the reference).
    virtual void DoCreate();
    [[nodiscard]] TNotifyEvent* NotifyEvent(std::string_view name) override;
    /// Closes the window; closing the main form ends the application's loop.
    void Close();

    [[nodiscard]] const TClassInfo& ClassInfo() const override;
    static const TClassInfo
        StaticClassInfo;  ///< published class facts: its caption, client size, font, OnCreate and those of TControl

private:
    std::string caption_;
    Integer clientWidth_ = 0, clientHeight_ = 0;
};

/// The client area a host gives a form's window.
struct TClientSize {
    int Width;   ///< in pixels, at least 1
    int Height;  ///< in pixels, at least 1
};

/// The client area a host's window needs for `form`: ClientWidth and
/// ClientHeight, grown so that every visible child control that `shown`
/// accepts (those the host shows) fits at its place, with the smallest left
/// and top margins repeated on the right and at the bottom; at least 1 x 1.
[[nodiscard]] ZYN_DESK_API TClientSize FitClientArea(const TForm& form, bool (*shown)(const TControl& control));

// ---------------------------------------------------------------------------
// Published methods and fields of form classes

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
// recognisable again by its type and form (the form writer names it). The
// form is kept as a TForm (BindMethod checked its class), so that a form class
// in an unnamed namespace gives no field of that namespace's type to a class
// of this header (GCC's -Wsubobject-linkage).
template <auto Method>
struct TBoundMethod {
    TForm* Self;
    template <class... A>
    void operator()(A... args) const {
        (static_cast<typename MemberOf<decltype(Method)>::Class*>(Self)->*Method)(args...);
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
    return bound && bound->Self == &form;
}

template <auto Method, class Slot, auto Find>
constexpr TMethodInfo MethodInfo(std::string_view name) {
    return TMethodInfo{name,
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

/// A published method `void (TObject* Sender)` (OnClick, OnCreate). A form
/// class's tables name its methods and fields one line each:
/// \code
/// static const desk::TMethodInfo kMethods[] = {
///     desk::NotifyMethod<&TForm1::FormCreate>("FormCreate"),
///     desk::MouseMethod<&TForm1::FormMouseDown>("FormMouseDown"),
/// };
/// static const desk::TFieldInfo kFields[] = {
///     desk::FieldRef<&TForm1::ZynSprite1>("ZynSprite1"),
/// };
/// \endcode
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

/// A published method of whichever kind its signature gives: NotifyMethod for
/// `void (TObject* Sender)`, MouseMethod for the mouse-button event's
/// arguments, MouseMoveMethod for the mouse-move event's. Another signature
/// does not compile.
template <auto Method>
constexpr TMethodInfo PublishedMethod(std::string_view name) {
    using M = decltype(Method);
    using C = typename detail::MemberOf<M>::Class;
    if constexpr (std::is_same_v<M, void (C::*)(TObject*)>) {
        return NotifyMethod<Method>(name);
    } else if constexpr (std::is_same_v<M, void (C::*)(TObject*, TMouseButton, TShiftState, Integer, Integer)>) {
        return MouseMethod<Method>(name);
    } else {
        static_assert(std::is_same_v<M, void (C::*)(TObject*, TShiftState, Integer, Integer)>,
                      "a published method takes (TObject*), the mouse-button or the mouse-move event's arguments");
        return MouseMoveMethod<Method>(name);
    }
}

namespace detail {
// The entries as a std::array of T, also when there are none.
template <class T, class... E>
constexpr std::array<T, sizeof...(E)> TableOf(E... entries) {
    return {entries...};
}
}  // namespace detail

/// @}

}  // namespace desk

/// \cond ZYN_DETAIL
// One call of M(Form, x) for each x, separated by commas (up to 64 of them):
// each rescan of ZYN_DETAIL_EXPAND takes the next item.
#define ZYN_DETAIL_UNPAREN(...) __VA_ARGS__
#define ZYN_DETAIL_PARENS ()
#define ZYN_DETAIL_EXPAND(...) \
    ZYN_DETAIL_EXPAND2(ZYN_DETAIL_EXPAND2(ZYN_DETAIL_EXPAND2(ZYN_DETAIL_EXPAND2(__VA_ARGS__))))
#define ZYN_DETAIL_EXPAND2(...) \
    ZYN_DETAIL_EXPAND1(ZYN_DETAIL_EXPAND1(ZYN_DETAIL_EXPAND1(ZYN_DETAIL_EXPAND1(__VA_ARGS__))))
#define ZYN_DETAIL_EXPAND1(...) \
    ZYN_DETAIL_EXPAND0(ZYN_DETAIL_EXPAND0(ZYN_DETAIL_EXPAND0(ZYN_DETAIL_EXPAND0(__VA_ARGS__))))
#define ZYN_DETAIL_EXPAND0(...) __VA_ARGS__
#define ZYN_DETAIL_FOR_EACH(M, Form, ...) ZYN_DETAIL_FOR_EACH_LIST(M, Form, __VA_ARGS__)
#define ZYN_DETAIL_FOR_EACH_LIST(M, Form, ...) \
    __VA_OPT__(ZYN_DETAIL_EXPAND(ZYN_DETAIL_FOR_EACH_ITEM(M, Form, __VA_ARGS__)))
#define ZYN_DETAIL_FOR_EACH_ITEM(M, Form, x, ...) \
    M(Form, x) __VA_OPT__(, ZYN_DETAIL_FOR_EACH_AGAIN ZYN_DETAIL_PARENS(M, Form, __VA_ARGS__))
#define ZYN_DETAIL_FOR_EACH_AGAIN() ZYN_DETAIL_FOR_EACH_ITEM
#define ZYN_DETAIL_METHOD(Form, name) ::desk::PublishedMethod<&Form::name>(#name)
#define ZYN_DETAIL_FIELD(Form, name) ::desk::FieldRef<&Form::name>(#name)
/// \endcond

/// Defines the published facts (`StaticClassInfo`) of the form class `Form`,
/// derived from `Base` (desk::TForm, or a form class of the program's): its
/// name in form data is the class's name, its published methods and fields
/// are the members listed, each under its own name, and form data does not
/// create it. `Methods` and `Fields` are lists in parentheses, `()` for none;
/// each method is published as PublishedMethod picks it, each field as
/// FieldRef. Written at namespace scope, in the namespace of the class, with
/// the class's own name (not qualified); the class declares
/// `static const desk::TClassInfo StaticClassInfo` and returns it from
/// ClassInfo():
/// \code
/// // Untdemo3.h, in class TForm1 : public desk::TForm
/// [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
/// static const desk::TClassInfo StaticClassInfo;
///
/// // Untdemo3.cpp, in namespace Untdemo3
/// ZYN_FORM_CLASS(TForm1, desk::TForm, (FormCreate, Button1Click, FormMouseDown),
///                (ZynSpriteBgr1, ZynSprite1, Label1, Button1));
/// \endcode
/// A class whose names in form data differ from its members' writes its
/// tables with NotifyMethod and FieldRef instead.
#define ZYN_FORM_CLASS(Form, Base, Methods, Fields)                                               \
    namespace {                                                                                   \
    constexpr auto Form##PublishedMethods = ::desk::detail::TableOf<::desk::TMethodInfo>(         \
        ZYN_DETAIL_FOR_EACH(ZYN_DETAIL_METHOD, Form, ZYN_DETAIL_UNPAREN Methods));                \
    constexpr auto Form##PublishedFields = ::desk::detail::TableOf<::desk::TFieldInfo>(           \
        ZYN_DETAIL_FOR_EACH(ZYN_DETAIL_FIELD, Form, ZYN_DETAIL_UNPAREN Fields));                  \
    }                                                                                             \
    const ::desk::TClassInfo Form::StaticClassInfo {                                              \
#Form, &Base::StaticClassInfo, nullptr, {}, Form##PublishedMethods, Form##PublishedFields \
    }

#endif  // ZYNSPRITE_CXX20
