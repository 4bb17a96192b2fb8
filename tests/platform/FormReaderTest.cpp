// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Reading stored forms: order of application, property tables, events,
// fields and errors.
#include "desk/HeadlessHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace desk;

// Log shared by the tests that read forms. Property setters, Loaded calls and FormCreate all
// append to this one list, so it shows the order in which ReadComponents applies values and then
// announces that loading is done. The fixture empties it before each of its tests.
std::vector<std::string> events;

// A component that logs every stored value applied to it and its Loaded call.
class TLogger : public TControl {
public:
    explicit TLogger(TComponent* owner) : TControl(owner) {}
    void Loaded() override { events.push_back(Name + ".Loaded"); }
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const TClassInfo StaticClassInfo;
};

// Writes entries such as "L1.First=1". PropInt takes the integer out of the stored value and is
// also given the property name.
void LogProp(TComponent& c, std::string_view prop, const TPropValue& v) {
    events.push_back(c.Name + "." + std::string(prop) + "=" + std::to_string(PropInt(v, prop)));
}

// The table lists First before Second on purpose of contrast: a test stores them the other way
// round, so the log tells stored order from table order.
const TPropInfo kLoggerProps[] = {
    {"First", [](TComponent& c, const TPropValue& v, TReader&) { LogProp(c, "First", v); }},
    {"Second", [](TComponent& c, const TPropValue& v, TReader&) { LogProp(c, "Second", v); }},
};
// The parent link lets lookups go on to TControl's properties. The lambda is how the reader makes
// a TLogger from stored data; the last two lists, methods and fields, stay empty.
const TClassInfo TLogger::StaticClassInfo{"TLogger",
                                          &TControl::StaticClassInfo,
                                          [](TComponent* o) -> TComponent* { return new TLogger(o); },
                                          kLoggerProps,
                                          {},
                                          {}};

// Form under test. Its handlers only record their arguments, and its component pointers start as
// null and are filled in by ReadComponents when a stored component has the same name as the field.
// WrongType is a TLabel pointer so that a stored TButton of that name can be refused.
class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* owner) : TForm(owner) {}
    void Loaded() override { events.push_back("form.Loaded"); }

    void ButtonClick(TObject* sender) { clicks.push_back(sender); }
    // Logs to the shared list, not to a member, so it can be checked after DoCreate.
    void FormCreate(TObject*) { events.push_back("FormCreate"); }
    void ImageMouseDown(TObject*, TMouseButton, TShiftState, Integer x, Integer y) { downs.push_back({x, y}); }
    void ImageMouseMove(TObject*, TShiftState, Integer x, Integer y) { moves.push_back({x, y}); }

    TButton* Button1 = nullptr;
    TImage* Image1 = nullptr;
    TLabel* WrongType = nullptr;
    std::vector<TObject*> clicks;
    std::vector<TPoint> downs, moves;

    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const TClassInfo StaticClassInfo;
};

// Stored data can refer only to names published here. The first list holds the methods events may
// bind to, the second the fields that receive components; a new handler or field must be added to
// its list to be found.
ZYN_FORM_CLASS(TTestForm, TForm, (ButtonClick, FormCreate, ImageMouseDown, ImageMouseMove),
               (Button1, Image1, WrongType));

// A form class derived from another, publishing a method and a field of its
// own, and one publishing nothing.
class TDerivedForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    void LabelClick(TObject* sender) { labelClicks.push_back(sender); }
    TLabel* Label1 = nullptr;
    std::vector<TObject*> labelClicks;
    // Returns this class's own table, so that looking up through a base reference starts at the
    // most derived class.
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const TClassInfo StaticClassInfo;
};
// Only the members this class adds are listed; those of TTestForm are reached through the parent
// link.
ZYN_FORM_CLASS(TDerivedForm, TTestForm, (LabelClick), (Label1));

class TBareForm : public TForm {
public:
    using TForm::TForm;
    static const TClassInfo StaticClassInfo;
};
// Both lists may be empty, and the macro has to accept that.
ZYN_FORM_CLASS(TBareForm, TForm, (), ());

class FormReader : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    // Members are destroyed in reverse order, so form goes first. It is owned by app but is not
    // allocated with new, so it must have left app's list before app frees what it still owns.
    THeadlessHost host;
    TApplication app{host};
    TTestForm form{&app};
};

TEST_F(FormReader, AppliesValuesInStoredOrderThenLoadedEverything) {
    // L1 stores Second before First, and L2 follows L1, so the expected log can only come from
    // applying values in the order they are stored.
    const TStoredForm data{
        "Form1",
        {{"Caption", std::string_view("Test")}, {"ClientWidth", std::int64_t{300}}},
        {{&TLogger::StaticClassInfo, "L1", {{"Second", std::int64_t{2}}, {"First", std::int64_t{1}}}},
         {&TLogger::StaticClassInfo, "L2", {{"First", std::int64_t{3}}}}}};
    ReadComponents(form, TTestForm::StaticClassInfo, data);
    // No Loaded call comes until every component has its values, and the form's own comes last, so
    // a Loaded handler can rely on its siblings being filled in.
    EXPECT_EQ(events, (std::vector<std::string>{"L1.Second=2", "L1.First=1", "L2.First=3", "L1.Loaded", "L2.Loaded",
                                                "form.Loaded"}));
    EXPECT_EQ(form.Name, "Form1");
    EXPECT_EQ(form.Caption(), "Test");
    EXPECT_EQ(form.ClientWidth(), 300);
    // ClientWidth in the data sets the outer width as well: 300 plus the frame.
    EXPECT_EQ(form.Width(), 300 + TForm::FrameWidth);
    ASSERT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(form.Components(0)->Name, "L1");
    // The form becomes both owner and parent of what is read: the controls appear in its component
    // list and in its control list.
    EXPECT_EQ(static_cast<TControl*>(form.Components(1))->Parent(), &form);
    EXPECT_EQ(form.ControlCount(), 2);
}

TEST_F(FormReader, BindsFieldsAndEventsToTheFormsMethods) {
    const TBitmap picture(6, 4);
    const std::vector<std::uint8_t> png = picture.SaveToPngMemory();
    // The event values are only names here; they are resolved against the methods published by the
    // class passed to ReadComponents.
    const TStoredForm data{"Form1",
                           {{"OnCreate", TIdent{"FormCreate"}}, {"Font.Color", TIdent{"clWindowText"}}},
                           {{&TButton::StaticClassInfo,
                             "Button1",
                             {{"Left", std::int64_t{10}},
                              {"Caption", std::string_view("Go")},
                              {"TabOrder", std::int64_t{2}},
                              {"OnClick", TIdent{"ButtonClick"}}}},
                            {&TImage::StaticClassInfo,
                             "Image1",
                             {{"Picture", TPictureData{png}},
                              {"AutoSize", true},
                              {"OnMouseDown", TIdent{"ImageMouseDown"}},
                              {"OnMouseMove", TIdent{"ImageMouseMove"}}}}}};
    ReadComponents(form, TTestForm::StaticClassInfo, data);
    ASSERT_NE(form.Button1, nullptr);
    ASSERT_NE(form.Image1, nullptr);
    EXPECT_EQ(form.Button1->Caption(), "Go");
    EXPECT_EQ(form.Button1->TabOrder, 2);
    EXPECT_EQ(form.Button1->Left(), 10);
    EXPECT_EQ(form.Image1->Width(), 6);  // AutoSize took the picture's size
    // The symbolic system colour is stored as it is, not resolved to RGB, so it can follow later
    // changes of the system colours.
    EXPECT_EQ(form.Font.Color, clWindowText);

    // Input goes through the host, as a user's would, and ends in the form's methods bound by
    // name.
    host.Click(*form.Button1);
    EXPECT_EQ(form.clicks, (std::vector<TObject*>{form.Button1}));
    host.MouseDown(*form.Image1, TMouseButton::mbLeft, 3, 2);
    host.MouseMove(*form.Image1, 4, 1);
    EXPECT_EQ(form.downs, (std::vector<TPoint>{{3, 2}}));
    EXPECT_EQ(form.moves, (std::vector<TPoint>{{4, 1}}));
    // Reading only binds OnCreate; the handler runs when DoCreate is called.
    form.DoCreate();
    EXPECT_EQ(events.back(), "FormCreate");
    // An exception in a handler could end up with the host, so an empty error list confirms that
    // the input above went through.
    EXPECT_TRUE(host.Errors().empty());
}

TEST(FormClass, PublishesTheListedMembersUnderTheirNames) {
    const TClassInfo& derived = TDerivedForm::StaticClassInfo;
    EXPECT_EQ(derived.Name, "TDerivedForm");
    EXPECT_EQ(derived.Parent, &TTestForm::StaticClassInfo);
    EXPECT_EQ(derived.Create, nullptr);  // form data does not create a form
    ASSERT_EQ(derived.Methods.size(), 1u);
    EXPECT_EQ(derived.Methods[0].Name, "LabelClick");
    ASSERT_EQ(derived.Fields.size(), 1u);
    EXPECT_EQ(derived.Fields[0].Name, "Label1");
    // Each table counts only its own class's members: four methods here and one in the derived
    // form, not five.
    EXPECT_EQ(TTestForm::StaticClassInfo.Methods.size(), 4u);
    EXPECT_NE(derived.FindMethod("ImageMouseMove"), nullptr);  // the base's, through Parent
    // Fields and methods are looked up separately, so a field's name does not pass for a method.
    EXPECT_EQ(derived.FindMethod("Label1"), nullptr);

    const TClassInfo& bare = TBareForm::StaticClassInfo;
    EXPECT_EQ(bare.Name, "TBareForm");
    EXPECT_EQ(bare.Parent, &TForm::StaticClassInfo);
    EXPECT_TRUE(bare.Methods.empty());
    EXPECT_TRUE(bare.Fields.empty());
}

TEST_F(FormReader, BindsADerivedFormsOwnAndInheritedMembers) {
    TDerivedForm derived{&app};
    const TStoredForm data{"Form1",
                           {},
                           {{&TButton::StaticClassInfo, "Button1", {{"OnClick", TIdent{"ButtonClick"}}}},
                            {&TLabel::StaticClassInfo, "Label1", {{"OnClick", TIdent{"LabelClick"}}}}}};
    // The class passed in is where the lookup of fields and methods starts. With TDerivedForm,
    // Label1 and LabelClick are found at once, Button1 and ButtonClick only through its parent.
    ReadComponents(derived, TDerivedForm::StaticClassInfo, data);
    ASSERT_NE(derived.Button1, nullptr);
    ASSERT_NE(derived.Label1, nullptr);
    host.Click(*derived.Button1);
    host.Click(*derived.Label1);
    EXPECT_EQ(derived.clicks, (std::vector<TObject*>{derived.Button1}));
    EXPECT_EQ(derived.labelClicks, (std::vector<TObject*>{derived.Label1}));
}

struct BadData {
    const char* name;
    TStoredForm data;
    std::string message;
};

TEST_F(FormReader, RefusesWhatTheClassesDoNotPublish) {
    // Messages are compared in full, including the lists of valid names, so adding, removing or
    // reordering a published property or method changes the expected text. TControl fails because
    // its class has no function to create it, and WrongType because a TButton does not fit a
    // TLabel field.
    const BadData cases[] = {
        {"unknown property",
         {"Form1", {}, {{&TButton::StaticClassInfo, "Button1", {{"Colour", std::int64_t{1}}}}}},
         "Error reading Button1.Colour: Property Colour does not exist; TButton has Tag, Hint, Cursor, Left, Top, "
         "Width, "
         "Height, Visible, Enabled, OnClick, OnMouseDown, OnMouseMove, OnMouseUp, Caption, TabOrder"},
        {"unknown form property",
         {"Form1", {{"Bogus", true}}, {}},
         "Error reading Form1.Bogus: Property Bogus does not exist; TTestForm has Tag, Hint, Cursor, Visible, Enabled, "
         "OnClick, OnMouseDown, OnMouseMove, OnMouseUp, Left, Top, Width, Height, Caption, ClientWidth, ClientHeight, "
         "Font.Color, Font.Height, Font.Name, Font.Style, PixelsPerInch, TextHeight, OnCreate"},
        {"unknown method",
         {"Form1", {}, {{&TButton::StaticClassInfo, "Button1", {{"OnClick", TIdent{"Nowhere"}}}}}},
         "Method Nowhere not found in class TTestForm; it publishes ButtonClick, FormCreate, ImageMouseDown, "
         "ImageMouseMove"},
        {"method of another kind",
         {"Form1", {}, {{&TButton::StaticClassInfo, "Button1", {{"OnClick", TIdent{"ImageMouseDown"}}}}}},
         "Method ImageMouseDown does not fit event OnClick of Button1"},
        {"value of another type",
         {"Form1", {}, {{&TButton::StaticClassInfo, "Button1", {{"Left", std::string_view("ten")}}}}},
         "Invalid property value for Left: expected an integer, found a string in single quotes"},
        {"class without a constructor",
         {"Form1", {}, {{&TControl::StaticClassInfo, "C1", {}}}},
         "Class TControl of C1 cannot be created from form data"},
        {"field of another class",
         {"Form1", {}, {{&TButton::StaticClassInfo, "WrongType", {}}}},
         "Field WrongType does not fit its component's class"},
    };
    for (const BadData& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new form, since a refused read may have created some components before
        // it failed.
        TTestForm f(&app);
        try {
            ReadComponents(f, TTestForm::StaticClassInfo, c.data);
            // ADD_FAILURE records the failure and lets the remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(FormReader, ValuesAreRangeChecked) {
    // 40000 is a valid stored integer but exceeds the 32767 limit on bounds, so the refusal is an
    // ERangeError and not the EInvalidOperation of the cases above.
    const TStoredForm data{"Form1", {}, {{&TButton::StaticClassInfo, "Button1", {{"Width", std::int64_t{40000}}}}}};
    EXPECT_THROW(ReadComponents(form, TTestForm::StaticClassInfo, data), ERangeError);
}

TEST(ClassInfo, LooksUpThroughBaseClasses) {
    EXPECT_NE(TImage::StaticClassInfo.FindProp("Left"), nullptr);
    // Property names are found regardless of case.
    EXPECT_NE(TImage::StaticClassInfo.FindProp("picture"), nullptr);
    // Picture belongs to TImage and not to a shared base, so TLabel must not find it.
    EXPECT_EQ(TLabel::StaticClassInfo.FindProp("Picture"), nullptr);
    EXPECT_TRUE(TImage::StaticClassInfo.InheritsFrom(TControl::StaticClassInfo));
    EXPECT_FALSE(TControl::StaticClassInfo.InheritsFrom(TImage::StaticClassInfo));
    TColor c = 0;
    EXPECT_TRUE(IdentToColor("clBtnFace", c));
    // The result is the symbolic constant, not the grey it stands for at the moment.
    EXPECT_EQ(c, clBtnFace);
    EXPECT_FALSE(IdentToColor("clNothing", c));
}

}  // namespace
