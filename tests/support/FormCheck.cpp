// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "FormCheck.h"

#include "desk/Bitmap.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace zyncheck {

namespace {

/// The first pixel where two PNG file images differ, or empty.
std::string PictureDifference(const desk::TPictureData& a, const desk::TPictureData& b) {
    // Equal file bytes settle the matter without decoding. Unequal bytes prove nothing yet, since
    // the same pixels can be compressed in different ways, so the pictures are then decoded and
    // compared.
    if (std::ranges::equal(a.Bytes, b.Bytes)) return {};
    desk::TBitmap ba, bb;
    ba.LoadFromMemory(a.Bytes);
    bb.LoadFromMemory(b.Bytes);
    if (ba.Width() != bb.Width() || ba.Height() != bb.Height())
        return "sizes " + std::to_string(ba.Width()) + "x" + std::to_string(ba.Height()) + " and " +
               std::to_string(bb.Width()) + "x" + std::to_string(bb.Height());
    // The sizes are equal from here on, so the bounds of the first bitmap serve for both.
    for (int y = 0; y < ba.Height(); ++y)
        for (int x = 0; x < ba.Width(); ++x)
            if (ba.RawPixelChecked(x, y) != bb.RawPixelChecked(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

// Used only for the text of a message, not for comparing. std::to_string keeps six decimals, so
// 0.1234561 and 0.1234562 both show as 0.123456 although they differ.
std::string Show(const desk::TPropValue& v) {
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    if (const auto* s = std::get_if<std::string_view>(&v)) return "'" + std::string(*s) + "'";
    if (const auto* id = std::get_if<desk::TIdent>(&v)) return std::string(id->Name);
    return "a value";
}

}  // namespace

// Walks both forms in step and returns the first difference as text, or an empty string when there
// is none. A property for which skip returns true is passed over; skip is given the component of
// a, and may be empty.
std::string FormDifference(const desk::TForm& a, const desk::TForm& b, const desk::TClassInfo& cls,
                           const std::function<bool(const desk::TComponent&, std::string_view prop)>& skip) {
    desk::TWriter wa(a, &cls), wb(b, &cls);
    // A value equal to its property's stored default is left out of form
    // data, so it reads back as the class's constructor gives it: the value
    // of a new component of the class.
    std::map<const desk::TClassInfo*, std::unique_ptr<desk::TComponent>> fresh;
    // Makes at most one ownerless instance per class and keeps it in the map, which frees it on
    // return. A class without Create gives no value, so its differences are reported.
    const auto constructed = [&](const desk::TClassInfo& c,
                                 const desk::TPropInfo& p) -> std::optional<desk::TPropValue> {
        if (!c.Create) return std::nullopt;
        auto& instance = fresh[&c];
        if (!instance) instance.reset(c.Create(nullptr));
        return p.Read(*instance, wb);
    };
    if (a.ComponentCount() != b.ComponentCount())
        return std::to_string(a.ComponentCount()) + " and " + std::to_string(b.ComponentCount()) + " components";
    // Index -1 stands for the form itself: with two components i runs through -1, 0 and 1.
    for (int i = -1; i < a.ComponentCount(); ++i) {
        const desk::TComponent& ca = i < 0 ? static_cast<const desk::TComponent&>(a) : *a.Components(i);
        const desk::TComponent& cb = i < 0 ? static_cast<const desk::TComponent&>(b) : *b.Components(i);
        // Properties of the class of ca are read from cb below, so the classes must match first.
        // The forms' own classes may differ, as cls names the properties for both.
        if (ca.Name != cb.Name || (i >= 0 && &ca.ClassInfo() != &cb.ClassInfo()))
            return "component " + std::to_string(i) + ": " + ca.Name + " and " + cb.Name;
        for (const desk::TPropInfo* p : desk::StoredProps(i < 0 ? cls : ca.ClassInfo())) {
            if (!p->Read || (skip && skip(ca, p->Name))) continue;
            const auto va = p->Read(ca, wa), vb = p->Read(cb, wb);
            const std::string where = ca.Name + "." + std::string(p->Name);
            // Works in one direction only. If a holds the default 5 and b holds 0, that passes
            // when a new component also has 0; if b holds 3, it is reported.
            if (va && vb && p->Default && desk::SameValue(*va, *p->Default) && !desk::SameValue(*va, *vb)) {
                const auto initial = constructed(i < 0 ? cls : ca.ClassInfo(), *p);
                if (initial && desk::SameValue(*initial, *vb)) continue;
            }
            // After this check and the next, both values are present and may be dereferenced.
            if (va.has_value() != vb.has_value()) return where + " stored on one side only";
            if (!va) continue;
            const auto* pa = std::get_if<desk::TPictureData>(&*va);
            const auto* pb = std::get_if<desk::TPictureData>(&*vb);
            if (pa && pb) {
                if (std::string d = PictureDifference(*pa, *pb); !d.empty()) return where + ": " + d;
            } else if (!desk::SameValue(*va, *vb)) {
                return where + " differs: " + Show(*va) + " and " + Show(*vb);
            }
        }
    }
    return {};
}

}  // namespace zyncheck
