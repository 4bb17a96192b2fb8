// Controls: bounds, parents, styles, input, and the image, label, button and
// form classes with their published properties.
#include "desk/Controls.h"

#include "desk/Forms.h"
#include "desk/Properties.h"

#include <algorithm>
#include <string>

namespace desk {

namespace {

template <class T>
T& As(TComponent& c) {
    return static_cast<T&>(c);  // property writers run only on instances of their class
}

const TPropInfo kControlProps[] = {
    SetterProp<&TControl::SetLeft, "Left">(),
    SetterProp<&TControl::SetTop, "Top">(),
    SetterProp<&TControl::SetWidth, "Width">(),
    SetterProp<&TControl::SetHeight, "Height">(),
    SetterProp<&TControl::SetVisible, "Visible">(),
    SetterProp<&TControl::SetEnabled, "Enabled">(),
    EventProp<"OnClick">(),
    EventProp<"OnMouseDown">(),
    EventProp<"OnMouseMove">(),
    EventProp<"OnMouseUp">(),
};

const TPropInfo kImageProps[] = {
    SetterProp<&TImage::SetAutoSize, "AutoSize">(),
    FieldProp<&TImage::Center, "Center">(),
    FieldProp<&TImage::Stretch, "Stretch">(),
    {"Picture",
     [](TComponent& c, const TPropValue& v, TReader&) {
         As<TImage>(c).Picture().LoadFromMemory(PropPicture(v, "Picture").Bytes);
     }},
};

const TPropInfo kLabelProps[] = {
    SetterProp<&TLabel::SetCaption, "Caption">(),
};

const TPropInfo kButtonProps[] = {
    SetterProp<&TButton::SetCaption, "Caption">(),
    FieldProp<&TButton::TabOrder, "TabOrder">(),
};

const TPropInfo kFormProps[] = {
    SetterProp<&TForm::SetCaption, "Caption">(),
    SetterProp<&TForm::SetClientWidth, "ClientWidth">(),
    SetterProp<&TForm::SetClientHeight, "ClientHeight">(),
    {"Font.Color",
     [](TComponent& c, const TPropValue& v, TReader&) {
         TColor color = 0;
         if (std::holds_alternative<TIdent>(v)) {
             if (!IdentToColor(PropIdent(v, "Font.Color"), color))
                 throw EInvalidOperation("Invalid property value for Font.Color");
         } else {
             const std::int64_t value = PropInt(v, "Font.Color");
             if (value < clMinColor || value > clMaxColor) throw ERangeError();
             color = static_cast<TColor>(value);
         }
         As<TForm>(c).Font.Color = color;
     }},
    NestedFieldProp<&TForm::Font, &TFont::Height, "Font.Height">(),
    NestedFieldProp<&TForm::Font, &TFont::Name, "Font.Name">(),
    {"Font.Style",
     [](TComponent& c, const TPropValue& v, TReader&) {
         const std::int64_t style = PropInt(v, "Font.Style");
         if (style < 0 || style > 0xFF) throw ERangeError();
         As<TForm>(c).Font.Style = static_cast<std::uint8_t>(style);
     }},
    FieldProp<&TForm::PixelsPerInch, "PixelsPerInch">(),
    FieldProp<&TForm::TextHeight, "TextHeight">(),
    EventProp<"OnCreate">(),
};

template <class T>
TComponent* CreateOwned(TComponent* owner) {
    return new T(owner);  // the owner frees it
}

}  // namespace

void BindEvent(TComponent& target, const TPropValue& value, TReader& reader, std::string_view event) {
    const std::string_view method = PropIdent(value, event);
    const TClassInfo& cls = reader.RootClass ? *reader.RootClass : reader.Root.ClassInfo();
    const TMethodInfo* info = cls.FindMethod(method);
    if (!info)
        throw EInvalidOperation("Method " + std::string(method) + " not found in class " + std::string(cls.Name));
    if (!info->Bind(reader.Root, target, event))
        throw EInvalidOperation("Method " + std::string(method) + " does not fit event " + std::string(event) +
                                " of " + target.Name);
}

// ---------------------------------------------------------------------------
// TControl

const TClassInfo TControl::StaticClassInfo{"TControl", &TComponent::StaticClassInfo, nullptr, kControlProps, {}, {}};
const TClassInfo& TControl::ClassInfo() const { return StaticClassInfo; }

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    if (Application) Application->Host().ControlDestroyed(*this);
    if (parent_) std::erase(parent_->controls_, this);
    parent_ = nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    const Integer l = Range16(left), t = Range16(top), w = Range16(width), h = Range16(height);
    if (l == left_ && t == top_ && w == width_ && h == height_) return;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    Changed(TControlChange::Bounds);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) std::erase(parent_->controls_, this);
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

void TControl::Invalidate() { InvalidateRect(TRect{0, 0, ClientWidth(), ClientHeight()}); }

void TControl::Changed(TControlChange what, const TRect& area) {
    if (Application) Application->Host().ControlChanged(*this, what, area);
}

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
    for (TControl* child : controls_) child->parent_ = nullptr;
    controls_.clear();
}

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
    picture_.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() {
    picture_.OnChange = nullptr;
    if (listened_) listened_->Canvas().SetListener(nullptr);
}

TCanvas& TImage::Canvas() {
    if (!picture_.Graphic())
        picture_.SetGraphic(std::make_unique<TBitmap>(std::max<int>(0, Width()), std::max<int>(0, Height())));
    TBitmap* bitmap = picture_.Bitmap();
    if (!bitmap) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return bitmap->Canvas();
}

void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::PictureChanged() {
    listened_ = picture_.Bitmap();  // the previous bitmap is gone with the old graphic
    if (listened_) listened_->Canvas().SetListener(this);
    SetAutoSize(autoSize_);
    Invalidate();
}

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

TForm::~TForm() { DestroyComponents(); }

void TForm::SetBounds(int left, int top, int width, int height) {
    static_cast<void>(Range16(left));  // checked before anything changes
    static_cast<void>(Range16(top));
    const Integer w = Range16(width), h = Range16(height);
    clientWidth_ = static_cast<Integer>(std::max(0, w - FrameWidth));
    clientHeight_ = static_cast<Integer>(std::max(0, h - FrameHeight));
    TWinControl::SetBounds(left, top, width, height);
}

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

void TForm::Close() {
    if (Application && Application->MainForm() == this)
        Application->MainFormClosed();
    else
        SetVisible(false);
}

}  // namespace desk
