// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Controls: bounds, parents, styles, input, and the image, label, button and
// form classes with their published properties.
#include "desk/Controls.h"

#include "ListErase.h"

#include "desk/Forms.h"
#include "desk/Properties.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace desk {

namespace {

// Turns the TComponent that a property table hands to its functions back into the class that
// published the property. The static_cast does no run-time check, so the As type in an entry must
// match the class whose table holds that entry.
template <class T>
T& As(TComponent& c) {
    return static_cast<T&>(c);  // property writers run only on instances of their class
}

template <class T>
const T& As(const TComponent& c) {
    return static_cast<const T&>(c);
}

using TRead = std::optional<TPropValue>;
TRead Int(long long v) { return TPropValue{std::int64_t{v}}; }

// Reads a picture property as PNG bytes. With no bitmap or an empty one there is nothing to encode
// and the result is nullopt. Otherwise the writer takes the encoded bytes through Keep, since the
// temporary from SaveToPngMemory would be gone after this statement.
template <class T>
TRead Picture(const T& picture, TWriter& writer) {
    if (!picture.Bitmap() || picture.Bitmap()->Empty()) return std::nullopt;
    return TPropValue{TPictureData{writer.Keep(picture.Bitmap()->SaveToPngMemory())}};
}

// The font style as a set of these names, one bit each.
constexpr TIdent kFontStyles[] = {{"fsBold"}, {"fsItalic"}, {"fsUnderline"}, {"fsStrikeOut"}};

// Accepts Font.Style as a set of names or as a plain integer. A name's place in kFontStyles is its
// bit, so [fsBold, fsUnderline] gives 1 | 4 = 5. A name given twice sets the same bit again, and
// an empty set gives 0.
std::uint8_t StoredFontStyle(const TPropValue& v) {
    if (const auto* set = std::get_if<TSetValue>(&v)) {
        std::uint8_t style = 0;
        for (const TIdent& item : set->Items) {
            const auto* it = std::find_if(std::begin(kFontStyles), std::end(kFontStyles),
                                          [&](const TIdent& s) { return SameValue(TIdent{s}, TIdent{item}); });
            if (it == std::end(kFontStyles))
                throw EInvalidOperation("Invalid property value for Font.Style: " + std::string(item.Name) +
                                        " is none of fsBold, fsItalic, fsUnderline, fsStrikeOut");
            style = static_cast<std::uint8_t>(style | (1u << (it - std::begin(kFontStyles))));
        }
        return style;
    }
    const std::int64_t style = PropInt(v, "Font.Style");
    // Checked before the cast to eight bits: 300 is refused here instead of being cut down to 44.
    if (style < 0 || style > 0xFF) throw ERangeError(0, 0xFF);
    return static_cast<std::uint8_t>(style);
}

// The reverse of StoredFontStyle. Style 5 becomes [fsBold, fsUnderline] and 0 becomes an empty
// set. A style above 0x0F has bits without a name, so it goes out as a number: 0x15 is stored as
// 21, where a set would lose the 0x10 bit.
TRead FontStyleValue(std::uint8_t style, TWriter& writer) {
    if (style > 0x0F) return Int(style);
    std::vector<TIdent> items;
    for (std::size_t bit = 0; bit < std::size(kFontStyles); ++bit)
        if (style & (1u << bit)) items.push_back(kFontStyles[bit]);
    return TPropValue{TSetValue{writer.Keep(std::move(items))}};
}

// Prefers the colour's name and falls back to the number when ColorToIdent has none. The
// Font.Color writer below accepts both forms.
TRead ColorValue(TColor color) {
    const std::string_view name = ColorToIdent(color);
    if (!name.empty()) return TPropValue{TIdent{name}};
    return Int(color);
}

// kFormProps copies entries 0 to 3 by index, as Left, Top, Width and Height, so their order here
// matters. This table must also stay above kFormProps, because within one source file such objects
// are initialised in the order of their definitions.
const TPropInfo kControlProps[] = {
    SetterProp<&TControl::SetLeft, &TControl::Left, "Left">(),
    SetterProp<&TControl::SetTop, &TControl::Top, "Top">(),
    SetterProp<&TControl::SetWidth, &TControl::Width, "Width">(),
    SetterProp<&TControl::SetHeight, &TControl::Height, "Height">(),
    SetterProp<&TControl::SetVisible, &TControl::Visible, "Visible">(true),
    SetterProp<&TControl::SetEnabled, &TControl::Enabled, "Enabled">(true),
    EventProp<"OnClick">(),
    EventProp<"OnMouseDown">(),
    EventProp<"OnMouseMove">(),
    EventProp<"OnMouseUp">(),
};

const TPropInfo kImageProps[] = {
    SetterProp<&TImage::SetAutoSize, &TImage::AutoSize, "AutoSize">(false),
    FieldProp<&TImage::Center, "Center">(false),
    FieldProp<&TImage::Stretch, "Stretch">(false),
    {"Picture",
     [](TComponent& c, const TPropValue& v, TReader&) {
         As<TImage>(c).Picture().LoadFromMemory(PropPicture(v, "Picture").Bytes);
     },
     [](const TComponent& c, TWriter& w) { return Picture(As<TImage>(c).Picture(), w); }},
};

const TPropInfo kLabelProps[] = {
    SetterProp<&TLabel::SetCaption, &TLabel::Caption, "Caption">(),
};

const TPropInfo kButtonProps[] = {
    SetterProp<&TButton::SetCaption, &TButton::Caption, "Caption">(),
    FieldProp<&TButton::TabOrder, "TabOrder">(),
};

// A form keeps its size as the client area's; its outer Width and Height can
// be read from form data but are not stored.
const TPropInfo kFormProps[] = {
    kControlProps[0],
    kControlProps[1],
    {"Width", kControlProps[2].Write},
    {"Height", kControlProps[3].Write},
    SetterProp<&TForm::SetCaption, &TForm::Caption, "Caption">(),
    SetterProp<&TForm::SetClientWidth, &TForm::ClientWidth, "ClientWidth">(),
    SetterProp<&TForm::SetClientHeight, &TForm::ClientHeight, "ClientHeight">(),
    {"Font.Color",
     [](TComponent& c, const TPropValue& v, TReader&) {
         TColor color = 0;
         // An identifier must be a known colour name, and anything else must be an integer within
         // clMinColor..clMaxColor. The range is tested on the 64-bit value, before the cast to
         // TColor could change it. Font.Color is assigned last, so a refused value leaves it as it
         // was.
         if (std::holds_alternative<TIdent>(v)) {
             if (!IdentToColor(PropIdent(v, "Font.Color"), color))
                 throw EInvalidOperation("Invalid property value for Font.Color: " + std::string(PropIdent(v, "")) +
                                         " is no colour name (clBlack, clRed, clBtnFace ...)");
         } else {
             const std::int64_t value = PropInt(v, "Font.Color");
             if (value < clMinColor || value > clMaxColor) throw ERangeError(clMinColor, clMaxColor);
             color = static_cast<TColor>(value);
         }
         As<TForm>(c).Font.Color = color;
     },
     [](const TComponent& c, TWriter&) { return ColorValue(As<TForm>(c).Font.Color); }},
    NestedFieldProp<&TForm::Font, &TFont::Height, "Font.Height">(),
    NestedFieldProp<&TForm::Font, &TFont::Name, "Font.Name">(),
    {"Font.Style", [](TComponent& c, const TPropValue& v, TReader&) { As<TForm>(c).Font.Style = StoredFontStyle(v); },
     [](const TComponent& c, TWriter& w) { return FontStyleValue(As<TForm>(c).Font.Style, w); }},
    FieldProp<&TForm::PixelsPerInch, "PixelsPerInch">(),
    FieldProp<&TForm::TextHeight, "TextHeight">(),
    EventProp<"OnCreate">(),
};

// The factory that TImage, TLabel and TButton put in their class info. TControl, TWinControl,
// TGraphicControl and TForm have nullptr in that place.
template <class T>
TComponent* CreateOwned(TComponent* owner) {
    return new T(owner);  // the owner frees it
}

}  // namespace

// Connects an event of target to a method of the form being read. The value holds the method's
// name, which is looked up in RootClass if the reader has one, otherwise in the root's own class
// info. Binding can still fail after the name is found, when the method does not fit the event.
void BindEvent(TComponent& target, const TPropValue& value, TReader& reader, std::string_view event) {
    const std::string_view method = PropIdent(value, event);
    const TClassInfo& cls = reader.RootClass ? *reader.RootClass : reader.Root.ClassInfo();
    const TMethodInfo* info = cls.FindMethod(method);
    if (!info) {
        std::string published;
        // Walks from the class up through its parents, so the message lists inherited methods too,
        // with those of the most derived class first.
        for (const TClassInfo* c = &cls; c; c = c->Parent)
            for (const TMethodInfo& m : c->Methods) published += (published.empty() ? "" : ", ") + std::string(m.Name);
        throw EInvalidOperation("Method " + std::string(method) + " not found in class " + std::string(cls.Name) +
                                "; it publishes " + (published.empty() ? std::string("none") : published));
    }
    if (!info->Bind(reader.Root, target, event))
        throw EInvalidOperation("Method " + std::string(method) + " does not fit event " + std::string(event) + " of " +
                                target.Name);
}

// Finds the name to store for an event by asking the published methods in turn whether they are
// what the event is bound to. The search starts at the most derived class and the first match
// wins. Without a match the result is nullopt, so a handler that is not a published method yields
// no name.
std::optional<TPropValue> EventValue(const TComponent& target, TWriter& writer, std::string_view event) {
    for (const TClassInfo* cls = writer.RootClass ? writer.RootClass : &writer.Root.ClassInfo(); cls; cls = cls->Parent)
        for (const TMethodInfo& m : cls->Methods)
            if (m.IsBound && m.IsBound(writer.Root, target, event)) return TPropValue{TIdent{m.Name}};
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// TControl

const TClassInfo TControl::StaticClassInfo{"TControl", &TComponent::StaticClassInfo, nullptr, kControlProps, {}, {}};
const TClassInfo& TControl::ClassInfo() const { return StaticClassInfo; }

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The host is told first, while parent_ is still set. The control then takes itself out of the
// parent's list, which would otherwise keep a pointer to freed memory.
TControl::~TControl() {
    if (Application) Application->Host().ControlDestroyed(*this);
    if (parent_) detail::EraseFromBack(parent_->controls_, this);
    parent_ = nullptr;
}

// Range16 checks the four values before a field is assigned, so a value out of range leaves the
// old bounds whole. The host gets one Bounds change for the four together and none when nothing
// differs.
void TControl::SetBounds(int left, int top, int width, int height) {
    const Integer l = Range16(left), t = Range16(top), w = Range16(width), h = Range16(height);
    if (l == left_ && t == top_ && w == width_ && h == height_) return;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    Changed(TControlChange::Bounds);
}

// A control is in the list of at most one parent: it leaves the old list before it joins the new
// one, at the end. Null just detaches it. Ownership is not touched, as the owner was set by the
// constructor.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) detail::EraseFromBack(parent_->controls_, this);
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
    Changed(TControlChange::Parent);
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed(TControlChange::Visible);
}

void TControl::SetControlStyle(TControlStyle s) {
    if (s == style_) return;
    style_ = s;
    Changed(TControlChange::Style);
}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, Range16(x), Range16(y));
}

void TControl::DoMouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, Range16(x), Range16(y));
}

void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, Range16(x), Range16(y));
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::InvalidateRect(const TRect& area) { Changed(TControlChange::Repaint, area); }

// The rectangle starts at 0,0 and spans the client size, so it is in the control's own coordinates
// and not the parent's.
void TControl::Invalidate() { InvalidateRect(TRect{0, 0, ClientWidth(), ClientHeight()}); }

// The setters and repaint requests here reach the host through this method. Without an Application
// the change is dropped, so the fields can be set before one exists or after it is gone.
void TControl::Changed(TControlChange what, const TRect& area) {
    if (Application) Application->Host().ControlChanged(*this, what, area);
}

// This and the two methods below turn an event's published name into the member that holds its
// handler, one method for each handler signature. The comparison is exact, and null means that the
// control has no event of that name and signature.
TNotifyEvent* TControl::NotifyEvent(std::string_view name) { return name == "OnClick" ? &OnClick : nullptr; }

TMouseEvent* TControl::MouseEvent(std::string_view name) {
    if (name == "OnMouseDown") return &OnMouseDown;
    if (name == "OnMouseUp") return &OnMouseUp;
    return nullptr;
}

TMouseMoveEvent* TControl::MouseMoveEvent(std::string_view name) {
    return name == "OnMouseMove" ? &OnMouseMove : nullptr;
}

// ---------------------------------------------------------------------------
// TWinControl, TGraphicControl

const TClassInfo TWinControl::StaticClassInfo{"TWinControl", &TControl::StaticClassInfo, nullptr, {}, {}, {}};
const TClassInfo& TWinControl::ClassInfo() const { return StaticClassInfo; }

TWinControl::~TWinControl() {
    // Owned components first, while this container is still whole; children
    // owned elsewhere only lose their parent.
    DestroyComponents();
    // Clears the field directly instead of calling SetParent(nullptr), which would erase from
    // controls_ during this loop and send a change to the host for a container that is being
    // destroyed.
    for (TControl* child : controls_) child->parent_ = nullptr;
    controls_.clear();
}

// Valid indexes are 0 to ControlCount() - 1. The check comes before the cast, which would turn -1
// into a huge index.
TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) throw ERangeError();
    return controls_[static_cast<std::size_t>(index)];
}

const TClassInfo TGraphicControl::StaticClassInfo{"TGraphicControl", &TControl::StaticClassInfo, nullptr, {}, {}, {}};
const TClassInfo& TGraphicControl::ClassInfo() const { return StaticClassInfo; }

// ---------------------------------------------------------------------------
// TImage

const TClassInfo TImage::StaticClassInfo{
    "TImage", &TGraphicControl::StaticClassInfo, CreateOwned<TImage>, kImageProps, {}, {}};
const TClassInfo& TImage::ClassInfo() const { return StaticClassInfo; }

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    // The callback captures this, so it must not outlive the image; the destructor clears it
    // first.
    picture_.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() {
    picture_.OnChange = nullptr;
    // The bitmap's canvas holds a pointer to this image as its listener. It is cleared while both
    // still exist, so that tearing down picture_ later cannot call back into a half-destroyed
    // image.
    if (listened_) listened_->Canvas().SetListener(nullptr);
}

// An image without a graphic gets a bitmap of the control's present size on the first call, with
// negative sides taken as 0. That is why its pixels cost nothing until someone draws. A graphic
// that is not a bitmap has no canvas to offer and raises EInvalidOperation.
TCanvas& TImage::Canvas() {
    if (!picture_.Graphic())
        picture_.SetGraphic(std::make_unique<TBitmap>(std::max<int>(0, Width()), std::max<int>(0, Height())));
    TBitmap* bitmap = picture_.Bitmap();
    if (!bitmap) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return bitmap->Canvas();
}

// There is no early return for an unchanged flag, because PictureChanged and CanvasChanged call
// this with the present value to fit the control to the picture again. A picture with a zero side
// leaves the bounds alone.
void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::PictureChanged() {
    listened_ = picture_.Bitmap();  // the previous bitmap is gone with the old graphic
    if (listened_) listened_->Canvas().SetListener(this);
    SetAutoSize(autoSize_);
    // Comes after the resize above, so the repaint covers the new client area.
    Invalidate();
}

// Where the picture lies in client coordinates. Stretch wins over Center. A 40 x 20 picture
// centred in a 100 x 60 client area gives x = 30, y = 20 and the rectangle 30,20,70,40. A picture
// 140 wide starts at -20 and overhangs equally on both sides. Without pixels the result is an
// empty rectangle.
TRect TImage::PictureRect() const {
    const TBitmap* picture = picture_.Bitmap();
    if (!picture || picture->Empty()) return TRect{};
    const int w = ClientWidth(), h = ClientHeight();
    if (Stretch) return TRect{0, 0, static_cast<Integer>(w), static_cast<Integer>(h)};
    const int x = Center ? (w - picture->Width()) / 2 : 0, y = Center ? (h - picture->Height()) / 2 : 0;
    return TRect{static_cast<Integer>(x), static_cast<Integer>(y), static_cast<Integer>(x + picture->Width()),
                 static_cast<Integer>(y + picture->Height())};
}

void TImage::CanvasChanged(const TRect& area) {
    if (autoSize_ && (picture_.Width() != Width() || picture_.Height() != Height())) SetAutoSize(true);
    // The area is in bitmap coordinates, which match client coordinates only when the picture is
    // drawn unscaled at 0,0. Stretched or centred, the whole control is repainted instead;
    // otherwise the area is clipped to the client area and an empty overlap is dropped.
    if (Stretch || Center) {
        Invalidate();
        return;
    }
    TRect visible;
    if (IntersectRect(visible, area, TRect{0, 0, ClientWidth(), ClientHeight()}))
        Changed(TControlChange::Repaint, visible);
}

// ---------------------------------------------------------------------------
// TLabel, TButton

const TClassInfo TLabel::StaticClassInfo{
    "TLabel", &TGraphicControl::StaticClassInfo, CreateOwned<TLabel>, kLabelProps, {}, {}};
const TClassInfo& TLabel::ClassInfo() const { return StaticClassInfo; }

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

void TLabel::SetCaption(std::string c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    Changed(TControlChange::Text);
}

const TClassInfo TButton::StaticClassInfo{
    "TButton", &TWinControl::StaticClassInfo, CreateOwned<TButton>, kButtonProps, {}, {}};
const TClassInfo& TButton::ClassInfo() const { return StaticClassInfo; }

TButton::TButton(TComponent* owner) : TWinControl(owner) {}

void TButton::SetCaption(std::string c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    Changed(TControlChange::Text);
}

// ---------------------------------------------------------------------------
// TForm

const TClassInfo TForm::StaticClassInfo{"TForm", &TWinControl::StaticClassInfo, nullptr, kFormProps, {}, {}};
const TClassInfo& TForm::ClassInfo() const { return StaticClassInfo; }

TForm::TForm(TComponent* owner) : TWinControl(owner) {}

// Frees the owned components while the TForm part still exists. The base destructor does the same,
// but by then the form's own members are gone.
TForm::~TForm() { DestroyComponents(); }

void TForm::SetBounds(int left, int top, int width, int height) {
    static_cast<void>(Range16(left));  // checked before anything changes
    static_cast<void>(Range16(top));
    const Integer w = Range16(width), h = Range16(height);
    // The client size is stored before the base call because that call notifies the host, which
    // may ask for it. A window smaller than its frame has client size 0, not a negative one.
    clientWidth_ = static_cast<Integer>(std::max(0, w - FrameWidth));
    clientHeight_ = static_cast<Integer>(std::max(0, h - FrameHeight));
    TWinControl::SetBounds(left, top, width, height);
}

// Goes by way of the outer size: a client width of 320 asks for 320 + FrameWidth, from which
// SetBounds takes FrameWidth off again. The sum passes Range16 a second time there, so a client
// width that fits by itself can still be refused.
void TForm::SetClientWidth(int v) { SetBounds(Left(), Top(), Range16(v) + FrameWidth, Height()); }
void TForm::SetClientHeight(int v) { SetBounds(Left(), Top(), Width(), Range16(v) + FrameHeight); }

void TForm::SetCaption(std::string c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    Changed(TControlChange::Text);
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

TNotifyEvent* TForm::NotifyEvent(std::string_view name) {
    return name == "OnCreate" ? &OnCreate : TWinControl::NotifyEvent(name);
}

// Closing the main form is passed on to the Application. Another form is hidden, not freed, and
// can be shown again.
void TForm::Close() {
    if (Application && Application->MainForm() == this)
        Application->MainFormClosed();
    else
        SetVisible(false);
}

// Grows the client area until the counted controls fit, with the smallest left and top gap
// repeated on the far side. In a 200 x 100 form, a control at 10,20 of size 250 x 50 ends at
// 260,70, so the width is max(200, 260 + 10) = 270 and the height max(100, 70 + 20) = 100. The
// result is at least 1 x 1.
TClientSize FitClientArea(const TForm& form, bool (*shown)(const TControl& control)) {
    int width = form.ClientWidth(), height = form.ClientHeight();
    int right = 0, bottom = 0, minLeft = INT_MAX, minTop = INT_MAX;
    bool any = false;
    for (int i = 0; i < form.ControlCount(); ++i) {
        const TControl& c = *form.Controls(i);
        if (!c.Visible() || !shown(c)) continue;
        any = true;
        right = std::max(right, c.Left() + c.Width());
        bottom = std::max(bottom, c.Top() + c.Height());
        minLeft = std::min<int>(minLeft, c.Left());
        minTop = std::min<int>(minTop, c.Top());
    }
    // Needed because minLeft and minTop are still INT_MAX when no control was counted. A negative
    // gap, from a control that starts left of or above the form, adds no margin.
    if (any) {
        width = std::max(width, right + std::max(minLeft, 0));
        height = std::max(height, bottom + std::max(minTop, 0));
    }
    return {std::max(width, 1), std::max(height, 1)};
}

}  // namespace desk
