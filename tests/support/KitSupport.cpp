// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "KitSupport.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace kittest {

using desk::TBitmap;
using desk::TColor;

namespace {

// Builds sprite scenes from form data for tests and compares the bitmaps that result. TFormData
// collects stored components and owns their names and encoded pictures; KitTest::Load reads them
// into a fresh form. The fixture's accessors reach through `form`, so a load has to come first.
// Frame then advances the host clock and runs an idle pass, after which MatchesRecomposite can
// check the visible picture. Colours are packed with red in the low byte.
TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

}  // namespace

// ---------------------------------------------------------------------------
// The test form

void TKitForm::FormMouseDown(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                             desk::Integer Y) {
    // The stage's handler runs before the copy below, so the field records the pick as this click
    // leaves it, not as it was before.
    ZynSpriteBgr1->ZynSpriteBgrMouseDown(Sender, Button, Shift, X, Y);
    PickedAfterDown = ZynSpriteBgr1->BgrPickedSprite;
}

ZYN_FORM_CLASS(TKitForm, desk::TForm, (FormMouseDown), (ZynSpriteBgr1));

// ---------------------------------------------------------------------------
// Pictures

TBitmap Background(int width, int height) {
    TBitmap b(width, height);
    // In the blue term the remainder is taken before 16 is added, so blue stays within 16..215 and
    // no pixel is black. At (10, 60) red is 70, green is 300 & 255 = 44 and blue is 16 + 210 % 200
    // = 26.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Canvas().SetPixel(x, y, Rgb((x * 7) & 255, (y * 5) & 255, 16 + (x + y) * 3 % 200));
    return b;
}

TBitmap Figure(int width, int height, TColor transparent) {
    TBitmap b(width, height);
    const double cx = width / 2.0, cy = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel centres are scaled to -1..1 on each axis, so a picture that is not square gets
            // an ellipse. At 4 x 4, (0, 0) gives 0.5625 + 0.5625 = 1.125 and is transparent, while
            // (1, 0) gives 0.0625 + 0.5625 = 0.625 and lies inside.
            const double dx = (x + 0.5 - cx) / cx, dy = (y + 0.5 - cy) / cy;
            const bool inside = dx * dx + dy * dy <= 1.0;
            b.Canvas().SetPixel(x, y, inside ? Rgb(40 + x * 180 / width, 40 + y * 180 / height, 120) : transparent);
        }
    }
    return b;
}

std::vector<std::uint8_t> Png(const TBitmap& bitmap) { return bitmap.SaveToPngMemory(); }

// ---------------------------------------------------------------------------
// Form data

desk::TPictureData TFormData::Picture(const TBitmap& bitmap) {
    // A deque does not move its elements when it grows at the end, so this reference stays good
    // while more pictures are added. A vector could relocate them.
    const std::vector<std::uint8_t>& bytes = bytes_.emplace_back(Png(bitmap));
    return desk::TPictureData{bytes};
}

TFormData& TFormData::Component(const desk::TClassInfo* cls, const std::string& name,
                                std::vector<desk::TStoredProp> props) {
    // The stored name comes from the deque's element, not from the argument, which may be a
    // temporary that ends with the call.
    form_.Components.push_back({cls, names_.emplace_back(name), std::move(props)});
    return *this;
}

TFormData& TFormData::Stage(int width, int height, std::vector<desk::TStoredProp> extra) {
    std::vector<desk::TStoredProp> props = {
        {"Left", Int(0)},
        {"Top", Int(0)},
        {"Width", Int(width)},
        {"Height", Int(height)},
        {"Picture", Picture(Background(width, height))},
    };
    // Extras are appended, not merged: a property named both above and in `extra` is stored twice,
    // the extra one later.
    props.insert(props.end(), extra.begin(), extra.end());
    return Component(&zyn::TZynSpriteBgr::StaticClassInfo, "ZynSpriteBgr1", std::move(props));
}

TFormData& TFormData::Sprite(const std::string& name, const TBitmap& picture, desk::TPropValue trColor,
                             std::vector<desk::TStoredProp> extra) {
    std::vector<desk::TStoredProp> props = {
        {"Left", Int(0)},
        {"Top", Int(0)},
        {"Width", Int(picture.Width())},
        {"Height", Int(picture.Height())},
        {"Visible", false},
        {"SprSpriteBitmap", Picture(picture)},
        {"SprTrColor", trColor},
    };
    props.insert(props.end(), extra.begin(), extra.end());
    return Component(&zyn::TZynSprite::StaticClassInfo, name, std::move(props));
}

// ---------------------------------------------------------------------------
// Fixture

void KitTest::Load(const TFormData& data) {
    // On a second Load the new form is built before the assignment destroys the old one.
    // References taken from Stage() or Spr() must then be fetched again.
    form = std::make_unique<TKitForm>(nullptr);
    desk::ReadComponents(*form, TKitForm::StaticClassInfo, data.Data());
}

void KitTest::LoadNamed(int width, int height, std::initializer_list<const char*> names, int size,
                        std::vector<desk::TStoredProp> stageProps) {
    TFormData data;
    // `data` is local, so its names and picture bytes end with this call; Load has to be done with
    // them by then.
    data.Stage(width, height, std::move(stageProps));
    for (const char* name : names) data.Sprite(name, Figure(size, size));
    Load(data);
}

zyn::TZynSpriteBgr& KitTest::Stage() const { return *form->ZynSpriteBgr1; }

zyn::TZynSprite& KitTest::Spr(std::string_view name) const {
    // The cast gives null both for an unknown name and for a component that is not a sprite, so
    // both end in the exception.
    auto* sprite = dynamic_cast<zyn::TZynSprite*>(form->FindComponent(name));
    if (!sprite) throw std::logic_error("no sprite " + std::string(name));
    return *sprite;
}

bool KitTest::Frame(double seconds) {
    host.AdvanceSeconds(seconds);
    return host.Idle();
}

std::string KitTest::Order() const {
    std::string out;
    const zyn::TZynSpriteBgr& stage = Stage();
    for (int i = 1; i <= stage.BgrSpriteCount; ++i) {
        if (!out.empty()) out += ",";
        out += stage.BgrSprites[i]->Name;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Recomposite

TBitmap Recomposite(const zyn::TZynSpriteBgr& stage) {
    zyncheck::TRecomposite recomposite;
    // Draw returns a reference into the local recomposite, so the bitmap is copied out before that
    // object is destroyed.
    return TBitmap(recomposite.Draw(stage));
}

::testing::AssertionResult SamePixels(const TBitmap& a, const TBitmap& b) {
    // The stored bytes at once; the pixel walk only describes a difference.
    if (a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat()) {
        // The stride may include padding behind each row, so equal bytes prove equality but
        // unequal ones prove nothing yet; the pixel walk then decides. Zero bytes are handled
        // first, which keeps memcmp away from an empty bitmap's pointers.
        const auto bytes = static_cast<std::size_t>(a.Stride()) * static_cast<std::size_t>(a.Height());
        if (bytes == 0 || std::memcmp(a.Bits(), b.Bits(), bytes) == 0) return ::testing::AssertionSuccess();
    }
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure()
               << "sizes differ: " << a.Width() << " x " << a.Height() << " vs " << b.Width() << " x " << b.Height();
    const int w = a.Width(), h = a.Height();
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (a.RawPixelChecked(x, y) == b.RawPixelChecked(x, y)) continue;
            if (wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    // Reached when only the pixel format or bytes outside the pixels differed, which counts as
    // equal.
    if (wrong == 0) return ::testing::AssertionSuccess();
    std::ostringstream msg;
    // std::hex stays in force on the stream, so the count and coordinates are written before it,
    // in decimal.
    msg << wrong << " pixels differ, the first at (" << firstX << ", " << firstY << "): 0x" << std::hex
        << a.RawPixelChecked(firstX, firstY) << " vs 0x" << b.RawPixelChecked(firstX, firstY);
    return ::testing::AssertionFailure() << msg.str();
}

::testing::AssertionResult MatchesRecomposite(zyn::TZynSpriteBgr& stage) {
    // PictureFault accepts a stage without any graphic by falling back to its background copy;
    // this check demands a real bitmap, so it tests that first.
    if (!stage.Picture().Bitmap()) return ::testing::AssertionFailure() << "the stage shows no bitmap";
    zyncheck::TRecomposite recomposite;
    const std::string fault = recomposite.PictureFault(stage);
    if (fault.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault;
}

}  // namespace kittest
