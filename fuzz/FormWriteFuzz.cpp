// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Form files written to disk and read back. The input builds a form through
// the public interface: stages, sprites, images, labels and buttons with
// values set in the order form data applies them, pictures of random pixels,
// sometimes frames of the animation, sometimes a name or value that form text
// cannot hold. Then:
//  - WriteFormFile refuses exactly the forms that would not read back (with an
//    EFormError, the folder unchanged); any other form it writes, and
//    ReadFormFile gives back every stored value and every picture's pixels;
//  - the form is changed and written again with a failure injected at a
//    random step (desk/Testing.h): until the text is renamed into place the
//    folder stays byte-identical (no temporary file left), after it the new
//    form reads back; a write without failure then succeeds.
// The files go to a folder of the process's own (see Scratch), removed at
// exit.
#include "FormCheck.h"
#include "Noise.h"

#include "desk/FormFile.h"
#include "desk/HeadlessHost.h"
#include "desk/Testing.h"
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using desk::TFileStep;

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "form write fault: %s\n", what.c_str());
    std::abort();
}

class TFuzzForm : public desk::TForm {
public:
    explicit TFuzzForm(desk::TComponent* owner) : desk::TForm(owner) {}
    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};
const desk::TClassInfo TFuzzForm::StaticClassInfo{"TFuzzForm", &desk::TForm::StaticClassInfo, nullptr, {}, {}, {}};

const desk::TClassInfo* const kClasses[] = {&zyn::TZynSpriteBgr::StaticClassInfo, &zyn::TZynSprite::StaticClassInfo};

// --- values

int Coord(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return in.ConsumeIntegral<std::int16_t>();
        case 1: return in.PickValueInArray({-32768, 32767, 0, 1, -1});
        default: return in.ConsumeIntegralInRange(-20, 120);
    }
}

desk::TColor Colour(FuzzedDataProvider& in) {
    static constexpr std::array<desk::TColor, 6> kNamed = {desk::clBlack, desk::clFuchsia, desk::clWhite,
                                                           desk::clRed,   desk::clGreen,   desk::clBtnFace};
    if (in.ConsumeBool()) return in.PickValueInArray(kNamed);
    return static_cast<desk::TColor>(in.ConsumeIntegral<std::uint32_t>() & 0x00FFFFFF);
}

/// A real number, now and then one that is not finite (form text cannot
/// hold one).
double Real(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 15)) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return in.ConsumeBool() ? HUGE_VAL : -HUGE_VAL;
        case 2: return in.ConsumeFloatingPoint<double>();
        case 3: return in.PickValueInArray({0.0, -0.0, 5e-324, 1e300, 0.1, 1.0 / 3});
        default: return in.ConsumeFloatingPointInRange(-4.0, 4.0);
    }
}

std::unique_ptr<desk::TBitmap> Picture(FuzzedDataProvider& in) {
    const int w = in.ConsumeIntegralInRange(1, 9), h = in.ConsumeIntegralInRange(1, 9);
    auto b = std::make_unique<desk::TBitmap>(w, h);
    zynfuzz::TNoise noise{in.ConsumeIntegral<std::uint64_t>() | 1};
    const desk::TColor palette[4] = {desk::clFuchsia, desk::clBlack, static_cast<desk::TColor>(noise.Next() & 0xFFFFFF),
                                     static_cast<desk::TColor>(noise.Next() & 0xFFFFFF)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->Canvas().SetPixel(x, y, palette[noise.Next() & 3]);
    return b;
}

std::string Text(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(24); }

// --- the form

struct TBuilt {
    std::unique_ptr<TFuzzForm> Form;
    bool Refused = false;  // a name form text cannot hold (values are checked before writing)
};

/// A component's name: mostly a plain one, sometimes one that form text
/// cannot hold (`bad` set) or that of an earlier component, in its case or
/// another (the caller checks those).
std::string Name(FuzzedDataProvider& in, const std::vector<std::string>& earlier, int index, bool& bad) {
    static const std::array<const char*, 8> kBad = {"", "../../x", "a b", "end", "Object", "1st", "x.png", "a/b"};
    switch (in.ConsumeIntegralInRange(0, 31)) {
        case 0: bad = true; return in.PickValueInArray(kBad);
        case 1:
            if (earlier.empty()) break;
            return earlier[in.ConsumeIntegralInRange<std::size_t>(0, earlier.size() - 1)];
        case 2: {
            if (earlier.empty()) break;
            std::string name = earlier[in.ConsumeIntegralInRange<std::size_t>(0, earlier.size() - 1)];
            for (char& c : name)
                c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
            return name;
        }
        case 3: return in.PickValueInArray({"True", "picture", "_", "Form1x", "Z9"});
        default: break;
    }
    return "C" + std::to_string(index);
}

void SetControl(desk::TControl& c, FuzzedDataProvider& in) {
    if (in.ConsumeBool()) c.SetBounds(Coord(in), Coord(in), Coord(in), Coord(in));
    if (in.ConsumeBool()) c.SetVisible(in.ConsumeBool());
    if (in.ConsumeBool()) c.SetEnabled(in.ConsumeBool());
}

TBuilt Build(desk::TApplication& app, FuzzedDataProvider& in) {
    TBuilt built;
    built.Form = std::make_unique<TFuzzForm>(&app);
    TFuzzForm& form = *built.Form;
    form.Name = in.ConsumeIntegralInRange(0, 31) == 0 ? (built.Refused = true, "") : "Form1";
    if (in.ConsumeBool()) form.SetCaption(Text(in));
    if (in.ConsumeBool()) form.SetClientWidth(in.ConsumeIntegralInRange(0, 400));
    if (in.ConsumeBool()) form.Font.Style = in.ConsumeIntegral<std::uint8_t>();
    std::vector<std::string> names;
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        desk::TControl* control = nullptr;
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0: {
                auto* stage = new zyn::TZynSpriteBgr(&form);  // owned by the form
                stage->SetParent(&form);
                SetControl(*stage, in);
                stage->SetAutoSize(in.ConsumeBool());
                if (in.ConsumeBool()) stage->Picture().SetGraphic(Picture(in));
                stage->BgrRespondToMouse = in.ConsumeBool();
                stage->BgrSearchSprts = in.ConsumeIntegralInRange(0, 7) != 0;
                control = stage;
                break;
            }
            case 1: {
                auto* sprite = new zyn::TZynSprite(&form);
                sprite->SetParent(&form);
                SetControl(*sprite, in);
                if (in.ConsumeBool()) sprite->SetSprSpriteBitmap(*Picture(in));
                if (in.ConsumeBool()) sprite->SetSprTrColor(Colour(in));
                sprite->SprHideAfter = in.ConsumeBool();
                if (in.ConsumeBool()) sprite->SetSprScaleX(Real(in));
                if (in.ConsumeBool()) sprite->SetSprScaleY(Real(in));
                if (in.ConsumeBool()) sprite->SetSprRefX(static_cast<desk::Integer>(Coord(in)));
                if (in.ConsumeBool()) sprite->SetSprRefY(static_cast<desk::Integer>(Coord(in)));
                sprite->SprColliding = in.ConsumeBool();
                if (in.ConsumeBool()) sprite->SprRadiusX = static_cast<desk::Integer>(Coord(in));
                if (in.ConsumeBool()) sprite->SprRadiusY = static_cast<desk::Integer>(Coord(in));
                sprite->SprGuessBgr = in.ConsumeBool();
                sprite->SprDragable = in.ConsumeBool();
                control = sprite;
                break;
            }
            case 2: {
                auto* image = new desk::TImage(&form);
                image->SetParent(&form);
                SetControl(*image, in);
                image->SetAutoSize(in.ConsumeBool());
                image->Center = in.ConsumeBool();
                image->Stretch = in.ConsumeBool();
                if (in.ConsumeBool()) image->Picture().SetGraphic(Picture(in));
                control = image;
                break;
            }
            case 3: {
                auto* label = new desk::TLabel(&form);
                label->SetParent(&form);
                SetControl(*label, in);
                label->SetCaption(Text(in));
                control = label;
                break;
            }
            default: {
                auto* button = new desk::TButton(&form);
                button->SetParent(&form);
                SetControl(*button, in);
                button->SetCaption(Text(in));
                button->TabOrder = in.ConsumeIntegral<desk::Integer>();
                control = button;
                break;
            }
        }
        control->Name = Name(in, names, i + 1, built.Refused);
        for (const std::string& other : names)
            if (desk::SameName(other, control->Name)) built.Refused = true;  // names are matched without regard to case
        names.push_back(control->Name);
    }
    return built;
}

/// Frames of the animation: sprites shown at random places (only on stages
/// of a modest size: the pixel budget of large ones is not this target's
/// subject). True when a frame ran.
bool Animate(TFuzzForm& form, desk::THeadlessHost& host, FuzzedDataProvider& in) {
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (const auto* stage = dynamic_cast<const zyn::TZynSpriteBgr*>(form.Components(i)))
            if (std::max(0, int{stage->Width()}) * std::max(0, int{stage->Height()}) > 1 << 14) return false;
    const int frames = in.ConsumeIntegralInRange(0, 3);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* sprite = dynamic_cast<zyn::TZynSprite*>(form.Components(i)); sprite && in.ConsumeBool())
                sprite->ShowAt({static_cast<desk::Integer>(in.ConsumeIntegralInRange(-10, 100)),
                                static_cast<desk::Integer>(in.ConsumeIntegralInRange(-10, 100))});
        host.AdvanceSeconds(0.02);
        try {
            host.Idle();
        } catch (const desk::Exception&) {
            // the kit's own errors ("Integer overflow", ...) end a frame; the
            // form is written as it is
        }
    }
    return frames > 0;
}

// A frame gives a sprite the size it is drawn at; form data holds the size
// before SprTrColor, whose build gives the picture's size until the next
// frame. So after frames a sprite's size is not compared.
bool gAnimated = false;
bool SkipAfterFrames(const desk::TComponent& c, std::string_view prop) {
    return gAnimated && c.Is<zyn::TZynSprite>() && (prop == "Width" || prop == "Height");
}

// --- the folder

using TSnapshot = std::map<std::string, std::vector<char>>;

TSnapshot Snapshot(const fs::path& folder) {
    TSnapshot files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

std::string Names(const TSnapshot& files) {
    std::string out;
    for (const auto& [name, bytes] : files) out += " " + name + " (" + std::to_string(bytes.size()) + ")";
    return out;
}

void ExpectReadBack(desk::TApplication& app, const TFuzzForm& form, const std::string& path, const char* when) {
    TFuzzForm again(&app);
    desk::TFormTextOptions options;
    options.Classes = kClasses;
    // The pixel budget is the reader's policy, not part of what was written:
    // a form built in code may ask for more than the default allows.
    options.Limits.BitmapPixels = std::numeric_limits<std::int64_t>::max();
    options.Limits.FormPixels = std::numeric_limits<std::int64_t>::max();
    try {
        desk::ReadFormFile(again, TFuzzForm::StaticClassInfo, path, options);
    } catch (const std::exception& e) {
        Fault(std::string(when) + ": the written form does not read back: " + e.what());
    }
    if (const std::string d = zyncheck::FormDifference(form, again, TFuzzForm::StaticClassInfo, &SkipAfterFrames);
        !d.empty()) {
        std::ifstream file(path);
        Fault(std::string(when) + ": read back, " + d + "; the form file:\n" +
              std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
}

/// Where the folder of this process goes: ZYN_FUZZ_DIR, else the memory file
/// system when there is one (syncs cost nothing there), else the temporary
/// folder.
fs::path Scratch() {
    if (const char* dir = std::getenv("ZYN_FUZZ_DIR")) return dir;
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static desk::THeadlessHost host;
    static desk::TApplication app(host);
    static const fs::path folder = [] {
        const fs::path own = Scratch() / ("zyn-fuzz-formwrite-" + std::to_string(::getpid()));
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch() / ("zyn-fuzz-formwrite-" + std::to_string(::getpid())), ec);
        });
        return own;
    }();
    static const std::string path = (folder / "Fuzz.form").string();
    host.RecordRepaints = false;
    host.ClearRecords();
    fs::remove_all(folder);
    fs::create_directories(folder);
    desk::SetFileStepHook({});
    FuzzedDataProvider in(data, size);

    TBuilt built = Build(app, in);
    TFuzzForm& form = *built.Form;
    gAnimated = Animate(form, host, in);
    // Values that are not finite, as they are now (a frame's build of a
    // sprite's pictures sets its scales to 1).
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (const auto* sprite = dynamic_cast<const zyn::TZynSprite*>(form.Components(i)))
            if (!std::isfinite(sprite->SprScaleX) || !std::isfinite(sprite->SprScaleY)) built.Refused = true;

    // A first form may already be there.
    const bool earlier = in.ConsumeBool();
    if (earlier) std::ofstream(path) << "object Old: TFuzzForm\nend\n";
    TSnapshot before = Snapshot(folder);
    try {
        desk::WriteFormFile(form, TFuzzForm::StaticClassInfo, path);
        if (built.Refused) {
            std::ifstream file(path);
            Fault("a form that cannot be read back was written:\n" +
                  std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        }
    } catch (const desk::EFormError& e) {
        if (!built.Refused) Fault(std::string("refused: ") + e.what());
        if (e.File() != path || e.Reason().empty()) Fault(std::string("a refusal without the file: ") + e.what());
        if (Snapshot(folder) != before) Fault("a refusal changed the folder:" + Names(Snapshot(folder)));
        return 0;
    } catch (const std::exception& e) {
        Fault(std::string("an error that is not an EFormError: ") + e.what());
    }
    ExpectReadBack(app, form, path, "first write");

    // Changed, then written with a failure at a random step.
    if (in.ConsumeBool()) form.SetCaption(Text(in));
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (!in.ConsumeBool()) continue;
        if (auto* sprite = dynamic_cast<zyn::TZynSprite*>(form.Components(i)))
            sprite->SetSprSpriteBitmap(*Picture(in));
        else if (auto* image = dynamic_cast<desk::TImage*>(form.Components(i)))
            image->Picture().SetGraphic(Picture(in));
    }
    before = Snapshot(folder);
    const int failAt = in.ConsumeIntegralInRange(0, 40);
    const int error = in.PickValueInArray({ENOSPC, EIO, EDQUOT, EFBIG, EINTR});
    int step = 0;
    bool textInPlace = false;
    desk::SetFileStepHook([&](TFileStep kind, const std::string& file) {
        if (step++ == failAt) return error;
        if (kind == TFileStep::Rename && file == path) textInPlace = true;
        return 0;
    });
    bool failed = false;
    try {
        desk::WriteFormFile(form, TFuzzForm::StaticClassInfo, path);
    } catch (const desk::EFormError& e) {
        failed = true;
        if (step != failAt + 1) Fault(std::string("failed at no injected step: ") + e.what());
        if (e.Reason().find(std::strerror(error)) == std::string::npos)
            Fault(std::string("the error does not give the reason: ") + e.what());
    } catch (const std::exception& e) {
        Fault(std::string("an error that is not an EFormError: ") + e.what());
    }
    desk::SetFileStepHook({});
    if (!failed && failAt < step) Fault("a failed step was not reported");
    if (failed && !textInPlace) {
        if (Snapshot(folder) != before)
            Fault("a failed write changed the folder: before" + Names(before) + ", after" + Names(Snapshot(folder)));
    } else {
        ExpectReadBack(app, form, path, failed ? "failed after the text was in place" : "second write");
    }
    // And written once more without failure: nothing left behind is in the way.
    try {
        desk::WriteFormFile(form, TFuzzForm::StaticClassInfo, path);
    } catch (const std::exception& e) {
        Fault(std::string("writing again: ") + e.what());
    }
    ExpectReadBack(app, form, path, "third write");
    for (const auto& [name, bytes] : Snapshot(folder))
        if (name.ends_with(".tmp")) Fault("a temporary file is left: " + name);
    return 0;
}
