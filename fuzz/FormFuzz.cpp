// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Any bytes as form text, read into a form with the kit's classes: the read
// succeeds, or fails with an EFormError that names a place (line and column
// from 1) and leaves the form without components. A form that was read is
// written, and written text must read back without error; from the second
// written text on, reading and writing again gives the same text. (The first
// may still change once: text written by hand can leave a component in a
// state that form data does not hold, such as a sprite whose picture was
// loaded but never built because the text has no SprTrColor.) Any other
// outcome (another error, a crash, a sanitizer report, a hang) is a fault.
// Odd-length inputs are read with pictures confined to the form's folder.
#include "desk/HeadlessHost.h"
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include "desk/FormFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "form fault: %s\n", what.c_str());
    std::abort();
}

class TFuzzForm : public desk::TForm {
public:
    explicit TFuzzForm(desk::TComponent* owner) : desk::TForm(owner) {}
    void FormCreate(desk::TObject*) {}
    void ClickHandler(desk::TObject*) {}  // published as Click; TControl::Click stays visible
    void MouseDown(desk::TObject*, desk::TMouseButton, desk::TShiftState, desk::Integer, desk::Integer) {}
    zyn::TZynSpriteBgr* ZynSpriteBgr1 = nullptr;
    zyn::TZynSprite* ZynSprite1 = nullptr;
    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};

const desk::TMethodInfo kMethods[] = {
    desk::NotifyMethod<&TFuzzForm::FormCreate>("FormCreate"),
    desk::NotifyMethod<&TFuzzForm::ClickHandler>("Click"),
    desk::MouseMethod<&TFuzzForm::MouseDown>("MouseDown"),
};
const desk::TFieldInfo kFields[] = {
    desk::FieldRef<&TFuzzForm::ZynSpriteBgr1>("ZynSpriteBgr1"),
    desk::FieldRef<&TFuzzForm::ZynSprite1>("ZynSprite1"),
};
const desk::TClassInfo TFuzzForm::StaticClassInfo{"TForm1", &desk::TForm::StaticClassInfo, nullptr, {}, kMethods,
                                                  kFields};

const desk::TClassInfo* const kClasses[] = {&zyn::TZynSpriteBgr::StaticClassInfo, &zyn::TZynSprite::StaticClassInfo};

// Every picture name gives the same small picture, except names that start
// with 'x', which cannot be read; written pictures are kept by name. Inputs
// of odd length are read with pictures confined to the form's folder: the
// source is then never asked for a path that leaves it.
std::map<std::string, std::vector<std::uint8_t>> gWritten;
bool gConfined = false;

std::vector<std::uint8_t> Picture(std::string_view name) {
    if (gConfined && (name.empty() || name[0] == '/' || name == ".." || name.starts_with("../") ||
                      name.ends_with("/..") || name.find("/../") != std::string_view::npos))
        Fault("a confined read asked for " + std::string(name));
    if (const auto it = gWritten.find(std::string(name)); it != gWritten.end()) return it->second;
    if (!name.empty() && name[0] == 'x') throw desk::Exception("no such file");
    desk::TBitmap bitmap(3, 2);
    bitmap.Canvas().SetPixel(1, 1, desk::clRed);
    return bitmap.SaveToPngMemory();
}

std::string Write(const TFuzzForm& form) {
    return desk::WriteFormText(form, TFuzzForm::StaticClassInfo,
                               [](const desk::TComponent& c, std::string_view, std::span<const std::uint8_t> png) {
                                   const std::string name = "w" + c.Name + ".png";
                                   gWritten[name].assign(png.begin(), png.end());
                                   return name;
                               });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static desk::THeadlessHost host;
    static desk::TApplication app(host);
    gWritten.clear();
    desk::TFormTextOptions options;
    options.FileName = "fuzz.form";
    options.Classes = kClasses;
    options.Pictures = &Picture;
    options.ConfinePictures = gConfined = size % 2 == 1;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TFuzzForm form(&app);
    try {
        desk::ReadFormText(form, TFuzzForm::StaticClassInfo, text, options);
    } catch (const desk::EFormError& e) {
        if (e.Line() < 1 || e.Column() < 1 || e.Reason().empty() || e.File() != "fuzz.form")
            Fault(std::string("an EFormError without its place: ") + e.what());
        if (form.ComponentCount() != 0 || form.ZynSpriteBgr1 || form.ZynSprite1)
            Fault("a failed read left components behind");
        return 0;
    } catch (const std::exception& e) {
        Fault(std::string("an error that is not an EFormError: ") + e.what());
    }

    std::string written;
    try {
        written = Write(form);
        std::string rewritten;
        for (int generation = 1; generation <= 3; ++generation) {
            TFuzzForm again(&app);
            desk::ReadFormText(again, TFuzzForm::StaticClassInfo, written, options);
            rewritten = Write(again);
            if (generation > 1 && rewritten != written)
                Fault("written text does not write back the same:\n" + written + "but:\n" + rewritten);
            written = rewritten;
        }
    } catch (const std::exception& e) {
        Fault(std::string("written text does not read back: ") + e.what() + "\n" + written);
    }
    return 0;
}
