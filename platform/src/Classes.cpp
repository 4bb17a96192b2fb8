// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Components, class facts, property values and the form reader.
#include "desk/Classes.h"

#include "ListErase.h"

#include "desk/Controls.h"

#include <algorithm>
#include <array>
#include <memory>

namespace desk {

namespace {

// Searches the class itself and then its ancestors, so an entry in a derived class hides one of
// the same name further up. The member pointer selects which table is searched. A null class or an
// unknown name gives nullptr.
template <class Entry>
const Entry* FindIn(const TClassInfo* cls, std::span<const Entry> TClassInfo::*table, std::string_view name) {
    for (; cls; cls = cls->Parent)
        for (const Entry& e : cls->*table)
            if (SameName(e.Name, name)) return &e;
    return nullptr;
}

void Erase(std::vector<TComponent*>& list, TComponent* c) { detail::EraseFromBack(list, c); }

// The kinds of stored value, in TPropValue's order, as error messages name them.
constexpr std::string_view kValueKinds[] = {"True or False",    "an integer",
                                            "a real number",    "a string in single quotes",
                                            "an identifier",    "a picture (picture 'FILE')",
                                            "a set in brackets"};
// This checks the count only. The order must be kept by hand, because Get uses the variant's index
// to pick the text.
static_assert(std::size(kValueKinds) == std::variant_size_v<TPropValue>);

// The stored kind must be exactly T; nothing is converted. The reference points into v and is good
// only as long as v is. An integer given for Hint fails with "expected a string in single quotes,
// found an integer".
template <class T>
const T& Get(const TPropValue& v, std::string_view prop) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    // A default-made value of kind T gives its index at compile time, which keeps the message in
    // step with the variant.
    constexpr std::size_t wanted = TPropValue(std::in_place_type<T>).index();
    throw EInvalidOperation("Invalid property value for " + std::string(prop) + ": expected " +
                            std::string(kValueKinds[wanted]) + ", found " + std::string(kValueKinds[v.index()]));
}

// Edit distance of two names, without regard to case (for suggestions).
std::size_t Distance(std::string_view a, std::string_view b) {
    // One row of the edit-distance table is enough. After round i, row[j] is the distance between
    // the first i letters of a and the first j of b; row 0 is simply j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's row[j - 1], which the inner loop has already overwritten by
        // the time it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = SameName(a.substr(i - 1, 1), b.substr(j - 1, 1));
            // The three choices are dropping a letter of a, inserting one of b, and keeping or
            // replacing a letter. "Hnt" against "Hint" comes to 1, a single insertion.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// What to say after "Property X does not exist": the nearest published
// property when one is close, else the class's published properties.
std::string PropertyHint(const TClassInfo& cls, std::string_view name) {
    std::string_view best;
    // This is the largest distance still accepted. "Cursr" has 5 letters, so the limit is 5 / 3 +
    // 1 = 2, and Cursor at distance 1 qualifies.
    std::size_t bestDistance = name.size() / 3 + 1;  // at most a third of the name wrong
    std::string all;
    for (const TPropInfo* p : StoredProps(cls)) {
        const std::size_t d = Distance(name, p->Name);
        // The first candidate may lie right at the limit, while later ones must be strictly
        // closer. On a tie the earlier property in StoredProps order stays.
        if (d <= bestDistance && (best.empty() || d < bestDistance)) {
            best = p->Name;
            bestDistance = d;
        }
        all += (all.empty() ? "" : ", ") + std::string(p->Name);
    }
    if (!best.empty()) return "; did you mean " + std::string(best) + "?";
    return "; " + std::string(cls.Name) + " has " + (all.empty() ? std::string("none") : all);
}

// Each entry holds a name, a writer, a reader and the default that StoredValues leaves out. Hint
// is read as a view into the component's own string, so that value is good only while the
// component lives and its Hint is unchanged.
const TPropInfo kComponentProps[] = {
    {"Tag",
     [](TComponent& c, const TPropValue& v, TReader&) {
         const std::int64_t tag = PropInt(v, "Tag");
         // The stored integer has 64 bits and Tag 32. Without this test the cast would silently
         // change a value such as 2147483648.
         if (tag < INT32_MIN || tag > INT32_MAX) throw ERangeError(INT32_MIN, INT32_MAX);
         c.Tag = static_cast<std::int32_t>(tag);
     },
     [](const TComponent& c, TWriter&) -> std::optional<TPropValue> { return std::int64_t{c.Tag}; }, std::int64_t{0}},
    {"Hint", [](TComponent& c, const TPropValue& v, TReader&) { c.Hint = std::string(PropString(v, "Hint")); },
     [](const TComponent& c, TWriter&) -> std::optional<TPropValue> { return std::string_view(c.Hint); },
     std::string_view()},
    {"Cursor", [](TComponent& c, const TPropValue& v, TReader&) { c.Cursor = Range16(PropInt(v, "Cursor")); },
     [](const TComponent& c, TWriter&) -> std::optional<TPropValue> { return std::int64_t{c.Cursor}; },
     std::int64_t{0}},
};

struct NamedColor {
    std::string_view Name;
    TColor Color;
};

// ColorToIdent returns the first entry with a matching value, so order matters if two names share
// one. Keep the array length equal to the number of entries: spare elements would have an empty
// name and colour 0.
constexpr std::array<NamedColor, 37> kColorNames = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
}};

}  // namespace

// ---------------------------------------------------------------------------
// Class facts and property values

const TPropInfo* TClassInfo::FindProp(std::string_view name) const { return FindIn(this, &TClassInfo::Props, name); }
const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
    return FindIn(this, &TClassInfo::Methods, name);
}
const TFieldInfo* TClassInfo::FindField(std::string_view name) const { return FindIn(this, &TClassInfo::Fields, name); }

// A class counts as inheriting from itself. Addresses are compared, not names, so each class must
// be described by a single TClassInfo object.
bool TClassInfo::InheritsFrom(const TClassInfo& base) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == &base) return true;
    return false;
}

bool PropBool(const TPropValue& v, std::string_view prop) { return Get<bool>(v, prop); }
std::int64_t PropInt(const TPropValue& v, std::string_view prop) { return Get<std::int64_t>(v, prop); }
// The one reader here that accepts a second kind: an integer 3 is taken as 3.0.
double PropDouble(const TPropValue& v, std::string_view prop) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return Get<double>(v, prop);
}
std::string_view PropString(const TPropValue& v, std::string_view prop) { return Get<std::string_view>(v, prop); }
std::string_view PropIdent(const TPropValue& v, std::string_view prop) { return Get<TIdent>(v, prop).Name; }
TPictureData PropPicture(const TPropValue& v, std::string_view prop) { return Get<TPictureData>(v, prop); }

// Used to compare a property's value with its default. The kinds must agree first, so integer 1
// and real 1.0 differ; a default must therefore be stored in the same kind that the property's
// reader returns.
bool SameValue(const TPropValue& a, const TPropValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* i = std::get_if<TIdent>(&a)) return SameName(i->Name, std::get<TIdent>(b).Name);
    if (const auto* set = std::get_if<TSetValue>(&a)) {
        const auto& other = std::get<TSetValue>(b).Items;
        // Sets are compared item by item in order, so the same identifiers in another order count
        // as different.
        return std::equal(set->Items.begin(), set->Items.end(), other.begin(), other.end(),
                          [](const TIdent& x, const TIdent& y) { return SameName(x.Name, y.Name); });
    }
    // Pictures are never reported as equal, so a picture that a reader returns is stored whatever
    // the default.
    if (std::holds_alternative<TPictureData>(a)) return false;
    if (const auto* d = std::get_if<double>(&a)) return *d == std::get<double>(b);
    if (const auto* n = std::get_if<std::int64_t>(&a)) return *n == std::get<std::int64_t>(b);
    if (const auto* f = std::get_if<bool>(&a)) return *f == std::get<bool>(b);
    // Only the string kind is left here. Unlike identifiers, strings are compared exactly,
    // including case.
    return std::get<std::string_view>(a) == std::get<std::string_view>(b);
}

// The writer takes over the bytes, and the span refers to its copy. Values built from it must not
// be used after the writer is gone.
std::span<const std::uint8_t> TWriter::Keep(std::vector<std::uint8_t> bytes) {
    return bytes_.emplace_back(std::move(bytes));
}

std::span<const TIdent> TWriter::Keep(std::vector<TIdent> items) { return sets_.emplace_back(std::move(items)); }

std::string_view ColorToIdent(std::int32_t color) {
    for (const NamedColor& c : kColorNames)
        if (c.Color == color) return c.Name;
    return {};
}

// On an unknown name color is left as it was, so callers must check the result.
bool IdentToColor(std::string_view ident, std::int32_t& color) {
    for (const NamedColor& c : kColorNames) {
        if (SameName(c.Name, ident)) {
            color = c.Color;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// TComponent

const TClassInfo TComponent::StaticClassInfo{"TComponent", nullptr, nullptr, kComponentProps, {}, {}};
const TClassInfo& TComponent::ClassInfo() const { return StaticClassInfo; }

// An owner deletes its components, so a component given one must be allocated with new. Without an
// owner, freeing it is the creator's task.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    // The list is moved out first because a Notification handler may add or remove links while the
    // loop runs.
    const std::vector<TComponent*> notifies = std::move(freeNotifies_);
    freeNotifies_.clear();
    for (TComponent* other : notifies) {
        // The back link goes before the call, so the other component no longer lists this one when
        // its handler runs.
        Erase(other->freeNotifies_, this);
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (owner_) {
        Erase(owner_->components_, this);
        // An owner that is itself being destroyed is not notified about each component it loses.
        if (!owner_->destroying_) owner_->Notification(this, TOperation::opRemove);
    }
}

// Deletes the owned components last to first. The list is read afresh each round, since a
// component's destructor may delete a sibling and so shorten it.
void TComponent::DestroyComponents() {
    destroying_ = true;
    while (!components_.empty()) {
        std::unique_ptr<TComponent> last(components_.back());  // owned: freed here
        components_.pop_back();
        // The component is already off the list. With no owner set, its destructor neither
        // searches this list again nor notifies this object.
        last->owner_ = nullptr;
    }
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw ERangeError();
    return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components may exist, so an empty name must not match the first of them. The search
    // covers directly owned components only.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameName(c->Name, name)) return c;
    return nullptr;
}

// The link is made on both sides, so whichever component dies first notifies the other and is
// taken off its list. Repeated calls add nothing, as each side is checked for duplicates.
void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
        freeNotifies_.push_back(other);
    if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end())
        other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    Erase(freeNotifies_, other);
    Erase(other->freeNotifies_, this);
}

// When the destructor sends opRemove, only the TComponent part of the dying object is left.
// Overrides may compare the pointer but must not use it as a derived type.
void TComponent::Notification(TComponent*, TOperation) {}

// ---------------------------------------------------------------------------
// The form reader

namespace {

// Looks the property up through the ancestors and lets its entry convert and store the value.
// Errors name the component, or the class if the stored name is empty: "Error reading Button1.Hnt:
// Property Hnt does not exist", followed by the hint.
void Apply(TComponent& instance, const TClassInfo& cls, const TStoredProp& prop, TReader& reader,
           std::string_view owner) {
    const TPropInfo* info = cls.FindProp(prop.Name);
    if (!info) {
        const std::string who = owner.empty() ? std::string(cls.Name) : std::string(owner);
        throw EInvalidOperation("Error reading " + who + "." + std::string(prop.Name) + ": Property " +
                                std::string(prop.Name) + " does not exist" + PropertyHint(cls, prop.Name));
    }
    info->Write(instance, prop.Value, reader);
}

}  // namespace

// Sets the root's properties first, then creates and fills the components in stored order, then
// calls Loaded on each and on the root last. If something throws, progress still shows the
// component and property being handled; after success it is empty.
void ReadComponents(TForm& root, const TClassInfo& rootClass, const TStoredForm& data, TReadProgress* progress) {
    TReadProgress local;
    TReadProgress& at = progress ? *progress : local;
    at = {};
    TReader reader{root, &rootClass};
    // An empty stored name leaves the name the root already has.
    if (!data.Name.empty()) root.Name = std::string(data.Name);
    for (const TStoredProp& p : data.Props) {
        at.Prop = &p;
        Apply(root, rootClass, p, reader, data.Name);
    }

    std::vector<TComponent*> created;
    created.reserve(data.Components.size());
    for (const TStoredComponent& stored : data.Components) {
        // With no property set, a failure from here on concerns the component as a whole.
        at = {&stored, nullptr};
        if (!stored.Class || !stored.Class->Create)
            throw EInvalidOperation("Class " + std::string(stored.Class ? stored.Class->Name : "(none)") + " of " +
                                    std::string(stored.Name) + " cannot be created from form data");
        TComponent* component = stored.Class->Create(&root);
        // Parent and name are in place before any property is applied, so property writers can
        // rely on both. Components that are not controls get no parent.
        if (auto* control = dynamic_cast<TControl*>(component)) control->SetParent(&root);
        component->Name = std::string(stored.Name);
        for (const TStoredProp& p : stored.Props) {
            at.Prop = &p;
            Apply(*component, *stored.Class, p, reader, stored.Name);
        }
        at.Prop = nullptr;
        // Binding is optional: a component without a field of its name in the root class or its
        // ancestors is still created and loaded.
        if (const TFieldInfo* field = rootClass.FindField(stored.Name)) field->Bind(root, component);
        created.push_back(component);
    }
    // Loaded waits until every component exists and has its properties, so it can refer to
    // siblings stored later. The two lists run in parallel, and created holds plain pointers, so
    // no component may be deleted before its turn.
    for (std::size_t i = 0; i < created.size(); ++i) {
        at = {&data.Components[i], nullptr};
        created[i]->Loaded();
    }
    at = {};
    root.Loaded();
}

// ---------------------------------------------------------------------------
// The form writer

std::vector<const TPropInfo*> StoredProps(const TClassInfo& cls) {
    // Base classes first; a property a derived class publishes again stands
    // at that class's place.
    std::vector<const TClassInfo*> chain;
    // The chain is gathered from the class upwards and then walked backwards to put base classes
    // first.
    for (const TClassInfo* c = &cls; c; c = c->Parent) chain.push_back(c);
    std::vector<const TPropInfo*> props;
    for (auto c = chain.rbegin(); c != chain.rend(); ++c)
        for (const TPropInfo& p : (*c)->Props) {
            // Removing the inherited entry leaves one per name, the derived one that FindProp also
            // finds. If a class publishes Hint again, Tag, Hint, Cursor becomes Tag, Cursor, Hint.
            std::erase_if(props, [&](const TPropInfo* q) { return SameName(q->Name, p.Name); });
            props.push_back(&p);
        }
    return props;
}

namespace {

std::vector<TStoredProp> StoredValues(const TComponent& instance, const TClassInfo& cls, TWriter& writer) {
    std::vector<TStoredProp> values;
    for (const TPropInfo* p : StoredProps(cls)) {
        // A property without a reader can be set from form data but is not written back.
        if (!p->Read) continue;
        std::optional<TPropValue> value = p->Read(instance, writer);
        // A reader may return no value to skip storing. Values equal to the default are dropped
        // too: Tag 0 is left out, Tag 5 is kept. A new component must therefore start with its
        // defaults, because reading will not set them.
        if (!value || (p->Default && SameValue(*value, *p->Default))) continue;
        values.push_back({p->Name, *value});
    }
    return values;
}

}  // namespace

// The result may refer to storage in the writer and to strings in the components, so use it while
// both exist and are unchanged.
TStoredForm WriteComponents(const TForm& root, const TClassInfo& rootClass, TWriter& writer) {
    TStoredForm data{root.Name, StoredValues(root, rootClass, writer), {}};
    // Components are listed in the order they joined the root, which is the order ReadComponents
    // creates them in. Those owned by another component are not visited.
    for (int i = 0; i < root.ComponentCount(); ++i) {
        const TComponent& c = *root.Components(i);
        const TClassInfo& cls = c.ClassInfo();
        // Without Create, ReadComponents would refuse the class, so writing stops here instead of
        // producing data that cannot be read back.
        if (!cls.Create)
            throw EInvalidOperation("Class " + std::string(cls.Name) + " of " + c.Name +
                                    " cannot be written to form data");
        data.Components.push_back({&cls, c.Name, StoredValues(c, cls, writer)});
    }
    return data;
}

}  // namespace desk
