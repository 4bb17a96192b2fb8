// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The programs' forms written as text and read again: every published value
// of every component comes back, and writing again gives the same text. The
// kit's stored defaults are left out exactly as its property tables say.
#include "Balls.h"
#include "Untdemo2.h"
#include "Untdemo3.h"
#include "desk/HeadlessHost.h"
#include "desk/Testing.h"
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include "desk/FormFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace desk;

// The form class the text is read back into: the programs' published method
// names, handlers that do nothing (no scene starts).
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner) : TForm(owner) {}
    template <int N>
    void Handler(TObject*) {}
    template <int N>
    void MouseHandler(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const TClassInfo StaticClassInfo;
};

const TMethodInfo kMethods[] = {
    NotifyMethod<&TForm1::Handler<0>>("FormCreate"),        NotifyMethod<&TForm1::Handler<1>>("Button1Click"),
    NotifyMethod<&TForm1::Handler<2>>("Button2Click"),      NotifyMethod<&TForm1::Handler<3>>("Button3Click"),
    MouseMethod<&TForm1::MouseHandler<0>>("FormMouseDown"), MouseMethod<&TForm1::MouseHandler<1>>("FormMouseUp"),
};
const TClassInfo TForm1::StaticClassInfo{"TForm1", &TForm::StaticClassInfo, nullptr, {}, kMethods, {}};

const TClassInfo* const kKitClasses[] = {&zyn::TZynSpriteBgr::StaticClassInfo, &zyn::TZynSprite::StaticClassInfo};

struct TShelf {
    std::map<std::string, std::vector<std::uint8_t>> Files;
    TPictureNamer Namer() {
        return [this](const TComponent& c, std::string_view, std::span<const std::uint8_t> png) {
            Files[c.Name + ".png"].assign(png.begin(), png.end());
            return c.Name + ".png";
        };
    }
    TFormTextOptions Options() {
        TFormTextOptions options;
        options.FileName = "orbix.form";
        options.Classes = kKitClasses;
        options.Pictures = [this](std::string_view name) { return Files.at(std::string(name)); };
        return options;
    }
};

/// Every published value of every component of `b` equals that of `a`,
/// stored defaults included (pictures compared as their PNG file images).
::testing::AssertionResult SameComponents(const TForm& a, const TClassInfo& aClass, const TForm& b,
                                          const TClassInfo& bClass) {
    TWriter wa(a, &aClass), wb(b, &bClass);
    if (a.ComponentCount() != b.ComponentCount()) return ::testing::AssertionFailure() << "component counts differ";
    for (int i = -1; i < a.ComponentCount(); ++i) {
        const TComponent& ca = i < 0 ? static_cast<const TComponent&>(a) : *a.Components(i);
        const TComponent& cb = i < 0 ? static_cast<const TComponent&>(b) : *b.Components(i);
        if (ca.Name != cb.Name || (i >= 0 && &ca.ClassInfo() != &cb.ClassInfo()))
            return ::testing::AssertionFailure() << "component " << i << ": " << ca.Name << " / " << cb.Name;
        for (const TPropInfo* p : StoredProps(i < 0 ? aClass : ca.ClassInfo())) {
            if (!p->Read) continue;
            const auto va = p->Read(ca, wa), vb = p->Read(cb, wb);
            bool same = va.has_value() == vb.has_value();
            if (same && va) {
                const auto* pa = std::get_if<TPictureData>(&*va);
                const auto* pb = std::get_if<TPictureData>(&*vb);
                same = pa && pb ? std::ranges::equal(pa->Bytes, pb->Bytes) : SameValue(*va, *vb);
            }
            if (!same) return ::testing::AssertionFailure() << ca.Name << "." << p->Name << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

class FormRoundTrip : public ::testing::Test {
protected:
    /// Writes `form`, reads the text back, checks the values and that the
    /// text is stable; returns the text.
    std::string RoundTrip(const TForm& form, const TClassInfo& cls, const std::string& saveAs) {
        const std::string text = WriteFormText(form, cls, shelf.Namer());
        TForm1 again(&app);
        ReadFormText(again, TForm1::StaticClassInfo, text, shelf.Options());
        EXPECT_TRUE(SameComponents(form, cls, again, TForm1::StaticClassInfo));
        EXPECT_EQ(WriteFormText(again, TForm1::StaticClassInfo, shelf.Namer()), text);
        std::ofstream(::testing::TempDir() + saveAs) << text;  // to look at
        return text;
    }

    THeadlessHost host;
    TApplication app{host};
    TShelf shelf;
};

TEST_F(FormRoundTrip, Orbix2) {
    Untdemo2::TForm1 form(&app);
    const std::string text = RoundTrip(form, Untdemo2::TForm1::StaticClassInfo, "orbix2.form");
    // Left out: the stage's Visible, its own mouse handlers and its Bgr flags
    // (True); the sprites' SprHideAfter and SprDragable (False). Kept: the
    // stage's AutoSize and the sprites' SprGuessBgr (True, stored default
    // False) and their hidden Visible.
    EXPECT_EQ(text.find("Visible = True"), std::string::npos) << text;
    EXPECT_EQ(text.find("OnMouse"), std::string::npos) << text;
    EXPECT_EQ(text.find("BgrRespondToMouse"), std::string::npos) << text;
    EXPECT_EQ(text.find("BgrSearchSprts"), std::string::npos) << text;
    EXPECT_EQ(text.find("SprHideAfter"), std::string::npos) << text;
    EXPECT_EQ(text.find("SprDragable"), std::string::npos) << text;
    EXPECT_NE(text.find("    Picture = picture 'ZynSpriteBgr1.png'\n    Height = 400\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    AutoSize = True\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    SprTrColor = clGreen\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    SprScaleX = 1.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    SprGuessBgr = True\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  OnCreate = FormCreate\n"), std::string::npos) << text;
}

TEST_F(FormRoundTrip, Orbix3) {
    Untdemo3::TForm1 form(&app);
    const std::string text = RoundTrip(form, Untdemo3::TForm1::StaticClassInfo, "orbix3.form");
    EXPECT_NE(text.find("    OnMouseDown = FormMouseDown\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    OnClick = Button2Click\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    SprDragable = True\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Caption = 'Super Nova'\n"), std::string::npos) << text;
}

TEST_F(FormRoundTrip, TheBallsFormFile) {
    Balls::TForm1 form(&app);  // read from its form file
    const std::string text = RoundTrip(form, Balls::TForm1::StaticClassInfo, "balls.form");
    EXPECT_NE(text.find("    OnMouseUp = FormMouseUp\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    SprTrColor = clFuchsia\n"), std::string::npos) << text;
}

// A form built by program code, with values at and off the kit's stored defaults.
class TBuiltForm : public TForm1 {
public:
    explicit TBuiltForm(TComponent* owner) : TForm1(owner) {
        Name = "Form1";
        stage = new zyn::TZynSpriteBgr(this);  // owned by the form
        stage->Name = "ZynSpriteBgr1";
        stage->SetParent(this);
        sprite = new zyn::TZynSprite(this);
        sprite->Name = "ZynSprite1";
        sprite->SetParent(this);
    }
    zyn::TZynSpriteBgr* stage;
    zyn::TZynSprite* sprite;
};

TEST_F(FormRoundTrip, KitStoredDefaultsAreLeftOutAndValuesUnlikeTheConstructorsKept) {
    TBuiltForm form(&app);
    form.sprite->SetBounds(5, 6, 1, 1);  // Width and Height of exactly 1
    form.sprite->SprGuessBgr = false;
    form.sprite->SprHideAfter = true;
    form.sprite->SetSprScaleX(-0.1);
    desk::TReadOnlyTesting::Set(form.sprite->SprTrColor, 0x00123456);
    form.stage->SetAutoSize(false);
    form.stage->BgrSearchSprts = false;
    const std::string text = WriteFormText(form, TForm1::StaticClassInfo, shelf.Namer());
    EXPECT_NE(text.find("  object ZynSprite1: TZynSprite\n    Left = 5\n    Top = 6\n    Visible = False\n    "
                        "SprTrColor = 1193046\n"
                        "    SprHideAfter = True\n    SprScaleX = -0.1\n    SprScaleY = 1.0\n"),
              std::string::npos)
        << text;
    // SprGuessBgr and AutoSize are always written: their published default
    // (False) is not the constructors' value (True), so leaving a False out
    // would read back True.
    EXPECT_NE(text.find("    SprGuessBgr = False\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    AutoSize = False\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    BgrSearchSprts = False\n"), std::string::npos) << text;

    // Read back, every value is as it was written.
    TForm1 again(&app);
    ReadFormText(again, TForm1::StaticClassInfo, text, shelf.Options());
    const auto& sprite = dynamic_cast<const zyn::TZynSprite&>(*again.FindComponent("ZynSprite1"));
    const auto& stage = dynamic_cast<const zyn::TZynSpriteBgr&>(*again.FindComponent("ZynSpriteBgr1"));
    EXPECT_FALSE(sprite.SprGuessBgr);
    EXPECT_FALSE(stage.AutoSize());
    EXPECT_FALSE(stage.BgrSearchSprts);
    EXPECT_EQ(sprite.SprScaleX, -0.1);
    EXPECT_EQ(sprite.SprTrColor, 0x00123456);
    EXPECT_TRUE(sprite.SprHideAfter);
}

}  // namespace
