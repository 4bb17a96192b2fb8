// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// formref: the property section of docs/FORMAT.md, made from the class tables.
//
//     formref                      the section on standard output
//     formref --write FORMAT.md    replaces the section in the file
//     formref --check FORMAT.md    exit code 1 when the file's section differs
//
// For each class a form file may name it walks the published properties in
// stored order (StoredProps) and asks the table itself what each one is: an
// event when the control has an event slot of that name; otherwise the kind
// of value a new instance reads back (a picture when it reads nothing), the
// integers' range from which values the writer accepts, a set's names from
// its bits read back, the value after construction and the stored default.
// Nothing is written here by hand, so the reference cannot drift from the
// tables.
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include "desk/Classes.h"
#include "desk/Controls.h"
#include "desk/Forms.h"
#include "desk/HeadlessHost.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr std::string_view kBegin =
    "<!-- properties: made by tools/formref from the class tables; after a change run "
    "`build/tools/formref --write docs/FORMAT.md` -->";
constexpr std::string_view kEnd = "<!-- end of properties -->";

/// A class of the reference, and how to make an instance of it for probing.
struct TEntry {
    const desk::TClassInfo* Class;
    std::string_view What;
};

const TEntry kClasses[] = {
    {&desk::TForm::StaticClassInfo, "The form itself: the file's outer object"},
    {&desk::TImage::StaticClassInfo, "An image control: a picture at its top-left corner, centred or stretched"},
    {&desk::TLabel::StaticClassInfo, "A line of text"},
    {&desk::TButton::StaticClassInfo, "A push button"},
    {&zyn::TZynSpriteBgr::StaticClassInfo,
     "The kit's stage: an image control that shows the animation "
     "(named in `TFormTextOptions::Classes`)"},
    {&zyn::TZynSprite::StaticClassInfo,
     "The kit's sprite, drawn by the stage of its parent "
     "(named in `TFormTextOptions::Classes`)"},
};

/// The probe form: owns the instances made for probing and resolves nothing
/// (an event is never written).
class TProbeForm : public desk::TForm {
public:
    using desk::TForm::TForm;
};

std::string Real(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    std::string s(text, end);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string Quoted(std::string_view s) {
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

/// A value as a form file writes it.
std::string Text(const desk::TPropValue& v) {
    struct TVisit {
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return Real(d); }
        std::string operator()(std::string_view s) const { return Quoted(s); }
        std::string operator()(desk::TIdent id) const { return std::string(id.Name); }
        std::string operator()(desk::TPictureData) const { return "a picture"; }
        std::string operator()(desk::TSetValue set) const {
            std::string out = "[";
            for (const desk::TIdent& id : set.Items) out += (out.size() > 1 ? ", " : "") + std::string(id.Name);
            return out + "]";
        }
    };
    return std::visit(TVisit{}, v);
}

class TProbe {
public:
    TProbe() : app_(host_), form_(std::make_unique<TProbeForm>(&app_)) {}

    /// A new instance of the class, owned by the probe form (the form itself
    /// for TForm, which form data does not create).
    desk::TComponent& Make(const desk::TClassInfo& cls) {
        if (&cls == &desk::TForm::StaticClassInfo) {
            forms_.push_back(std::make_unique<TProbeForm>(&app_));
            return *forms_.back();
        }
        return *cls.Create(form_.get());
    }

    /// Whether a new instance takes `value` for the property.
    bool Accepts(const desk::TClassInfo& cls, const desk::TPropInfo& prop, const desk::TPropValue& value) {
        desk::TComponent& c = Make(cls);
        desk::TReader reader{*form_};
        try {
            prop.Write(c, value, reader);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    /// What a new instance reads back for the property, after `value` was
    /// written when one is given.
    std::optional<desk::TPropValue> ReadBack(const desk::TClassInfo& cls, const desk::TPropInfo& prop,
                                             std::optional<desk::TPropValue> value = std::nullopt) {
        desk::TComponent& c = Make(cls);
        if (value) {
            desk::TReader reader{*form_};
            prop.Write(c, *value, reader);
        }
        return prop.Read ? prop.Read(c, writer_) : std::nullopt;
    }

    /// The event kind of a property, or empty when it is not an event.
    std::string_view EventKind(const desk::TClassInfo& cls, std::string_view name) {
        auto* control = dynamic_cast<desk::TControl*>(&Make(cls));
        if (!control) return {};
        if (control->NotifyEvent(name)) return "`void (TObject* Sender)`";
        if (control->MouseEvent(name))
            return "`void (TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y)`";
        if (control->MouseMoveEvent(name)) return "`void (TObject* Sender, TShiftState, Integer X, Integer Y)`";
        return {};
    }

private:
    desk::THeadlessHost host_;
    desk::TApplication app_;
    std::unique_ptr<TProbeForm> form_;
    std::vector<std::unique_ptr<TProbeForm>> forms_;
    desk::TWriter writer_{*form_};
};

/// What a form file writes for the property, in words.
std::string Kind(TProbe& probe, const desk::TClassInfo& cls, const desk::TPropInfo& prop,
                 const std::optional<desk::TPropValue>& fresh) {
    if (const std::string_view event = probe.EventKind(cls, prop.Name); !event.empty())
        return "event: the name of a published method of the form, " + std::string(event);
    const auto integer = [&] {
        if (!probe.Accepts(cls, prop, std::int64_t{32768})) return std::string("integer, -32768 to 32767");
        if (!probe.Accepts(cls, prop, std::int64_t{2147483648}))
            return std::string("integer, -2147483648 to 2147483647");
        return std::string("integer");
    };
    if (!prop.Read) return probe.Accepts(cls, prop, std::int64_t{0}) ? integer() : "value";
    if (!fresh) return "picture: `picture 'file.png'` (PNG or BMP)";
    if (std::holds_alternative<bool>(*fresh)) return "`True` or `False`";
    if (std::holds_alternative<std::int64_t>(*fresh)) return integer();
    if (std::holds_alternative<double>(*fresh)) return "real number";
    if (std::holds_alternative<std::string_view>(*fresh)) return "string";
    if (const auto* id = std::get_if<desk::TIdent>(&*fresh)) {
        std::int32_t color = 0;
        if (desk::IdentToColor(id->Name, color)) return "colour: a colour name (`clBlack`) or an integer 0x00BBGGRR";
        return "identifier";
    }
    if (std::holds_alternative<desk::TSetValue>(*fresh)) {
        // The names, from each bit written as an integer and read back.
        std::string names;
        for (int bit = 0; bit < 31; ++bit) {
            const desk::TPropValue mask = std::int64_t{1} << bit;
            if (!probe.Accepts(cls, prop, mask)) break;
            const auto back = probe.ReadBack(cls, prop, mask);
            const auto* set = back ? std::get_if<desk::TSetValue>(&*back) : nullptr;
            if (!set || set->Items.size() != 1) break;
            names += (names.empty() ? "" : ", ") + ("`" + std::string(set->Items[0].Name) + "`");
        }
        return "set of " + names + " in brackets";
    }
    return "value";
}

std::string Section() {
    TProbe probe;
    std::ostringstream out;
    out << kBegin << "\n";
    for (const TEntry& entry : kClasses) {
        const desk::TClassInfo& cls = *entry.Class;
        out << "\n### " << cls.Name << "\n\n" << entry.What << "; its class line is `";
        for (const desk::TClassInfo* c = &cls; c; c = c->Parent) out << (c == &cls ? "" : " < ") << c->Name;
        out << "`.\n\n| property | value | after construction | stored default |\n| --- | --- | --- | --- |\n";
        for (const desk::TPropInfo* prop : desk::StoredProps(cls)) {
            const std::optional<desk::TPropValue> fresh = probe.ReadBack(cls, *prop);
            std::string after = fresh ? "`" + Text(*fresh) + "`" : "none";
            std::string stored = prop->Default ? "`" + Text(*prop->Default) + "`"
                                 : fresh       ? "none: always written"
                                               : "none: written when set";
            if (!prop->Read) after = stored = "read from a file, never written";
            out << "| `" << prop->Name << "` | " << Kind(probe, cls, *prop, fresh) << " | " << after << " | " << stored
                << " |\n";
        }
    }
    out << "\n" << kEnd << "\n";
    return out.str();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The file with its section replaced by `section`.
std::string Replaced(const std::string& path, const std::string& file, const std::string& section) {
    const std::size_t begin = file.find(kBegin);
    const std::size_t end = file.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        throw std::runtime_error(path + ": no property section (the lines " + std::string(kBegin) + " and " +
                                 std::string(kEnd) + ")");
    std::size_t after = end + kEnd.size();
    if (after < file.size() && file[after] == '\n') ++after;
    return file.substr(0, begin) + section + file.substr(after);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string section = Section();
        if (argc == 1) {
            std::cout << section;
            return 0;
        }
        const std::string_view mode = argv[1];
        if (argc != 3 || (mode != "--write" && mode != "--check")) {
            std::cerr << "usage: formref [--write FILE | --check FILE]\n";
            return 2;
        }
        const std::string path = argv[2];
        const std::string file = ReadFile(path);
        const std::string updated = Replaced(path, file, section);
        if (mode == "--write") {
            if (updated != file) std::ofstream(path, std::ios::binary) << updated;
            return 0;
        }
        if (updated == file) return 0;
        std::istringstream a(file), b(updated);
        std::string lineA, lineB;
        int line = 1;
        while (std::getline(b, lineB) && std::getline(a, lineA) && lineA == lineB) ++line;
        std::cerr << path << ":" << line << ": the property section differs from the class tables\n"
                  << "run `formref --write " << path << "` and commit the result\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "formref: " << e.what() << '\n';
        return 1;
    }
}
