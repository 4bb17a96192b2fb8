// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Form text: the values it holds as the form reader gets them, the bad-input
// messages with their places, and that a failed read leaves nothing behind.
#include "desk/HeadlessHost.h"

#include "desk/FormFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace desk;

// Feeds form descriptions written as text to ReadFormText, which fills a TTextForm with values,
// components, handlers and field pointers, and compares the result or the thrown EFormError with
// literal expectations. The fixture supplies a headless host, an application on top of it and an
// in-memory picture shelf; the shelf's Source serves pictures to reads, and its Namer stores
// pictures from writes so that written text can be read again. Most reads go through Options(),
// which sets the file name that error places begin with. The last test leaves the shelf for its
// output and uses real files in a temporary folder.
class TTextForm : public TForm {
public:
    explicit TTextForm(TComponent* owner) : TForm(owner) {}
    // Counts calls, so a test can tell binding OnCreate apart from firing it: reading the text
    // must leave the count at 0.
    void FormCreate(TObject*) { ++creates; }
    // Keeps the sender of each click, so a test sees both that the handler ran on this form and
    // which control it ran for.
    void ButtonClick(TObject* sender) { clicks.push_back(sender); }

    // The names must match the component names in the text, since the reader sets these pointers
    // by name. A field whose component is absent from the text makes the read fail, so adding one
    // here means adding an object to kFullForm too.
    TButton* Button1 = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    int creates = 0;
    std::vector<TObject*> clicks;

    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const TClassInfo StaticClassInfo;
};

// The order inside the lists shows up in expected messages: the unknown-method case expects "it
// publishes FormCreate, ButtonClick". Reordering or adding methods means changing that text as
// well.
ZYN_FORM_CLASS(TTextForm, TForm, (FormCreate, ButtonClick), (Button1, Image1, Label1));

// Pictures by name, for reading and for writing.
struct TPictureShelf {
    // Keyed by the whole file name, extension included, exactly as it stands between the quotes
    // after 'picture'.
    std::map<std::string, std::vector<std::uint8_t>> Files;
    // The lambda holds a pointer to this shelf, so the shelf must outlive any options made from
    // it. A lookup happens when the reader asks, and the exception's text becomes the tail of the
    // reader's own message: "Cannot read picture 'gone.png': no such file".
    TPictureSource Source() {
        return [this](std::string_view name) {
            const auto it = Files.find(std::string(name));
            if (it == Files.end()) throw Exception("no such file");
            return it->second;
        };
    }
    // Stores the bytes under the name it returns, so text written with this namer can be read back
    // through Source() of the same shelf. The name depends on the component alone: writing Image1
    // twice gives 'Image1.png' both times and replaces the bytes, which keeps repeated writes
    // comparable as text.
    TPictureNamer Namer() {
        return [this](const TComponent& c, std::string_view, std::span<const std::uint8_t> png) {
            Files[c.Name + ".png"].assign(png.begin(), png.end());
            return c.Name + ".png";
        };
    }
};

class FormText : public ::testing::Test {
protected:
    // The picture's odd size and its single red pixel are there to be recognised later: width 5
    // and pixel (1, 1) prove that this picture, and not an empty one, reached Image1.
    FormText() {
        TBitmap picture(5, 3);
        picture.Canvas().SetPixel(1, 1, clRed);
        shelf.Files["dot.png"] = picture.SaveToPngMemory();
    }
    // Leaves Classes unset, so the unknown-class message in the table lists just TImage, TLabel
    // and TButton.
    TFormTextOptions Options() {
        TFormTextOptions options;
        options.FileName = "test.form";
        options.Pictures = shelf.Source();
        return options;
    }

    // Declaration order matters: app is built from host and shelf is filled in the constructor
    // body, after all three exist. Destruction runs the other way, so host outlives app, and forms
    // local to a test body are gone before either.
    THeadlessHost host;
    TApplication app{host};
    TPictureShelf shelf;
};

// A raw string, so the backslashes reach the form reader untouched by the C++ compiler. The
// bad-text table uses ordinary literals instead and has to double them.
const char* const kFullForm = R"(# every kind of value
object Form1: TTextForm
  Left = 12
  Top = -3
  Caption = 'It\'s \'quoted\'\\ \x41\n'
  ClientWidth = 0x140
  ClientHeight = 200
  Font.Color = clRed
  Font.Style = [fsBold, fsUnderline]
  OnCreate = FormCreate
  object Button1: TButton
    Caption = 'Go'
    TabOrder = 2
    Enabled = False
    OnClick = ButtonClick
  end
  OBJECT Image1: timage   # names and keywords in any case
    autosize = true
    Picture = picture 'dot.png'
  end
  object Label1: TLabel
    Caption = ''
    Tag = -7
  end
end
)";

TEST_F(FormText, EveryKindOfValueReachesTheReader) {
    TTextForm form(&app);
    ReadFormText(form, TTextForm::StaticClassInfo, kFullForm, Options());
    EXPECT_EQ(form.Name, "Form1");
    EXPECT_EQ(form.Left(), 12);
    EXPECT_EQ(form.Top(), -3);
    EXPECT_EQ(form.Caption(), "It's 'quoted'\\ A\n");
    // Written in hexadecimal in the text: 0x140 is 256 + 64 = 320.
    EXPECT_EQ(form.ClientWidth(), 320);
    EXPECT_EQ(form.ClientHeight(), 200);
    EXPECT_EQ(form.Font.Color, clRed);
    // A set is stored as one bit per element in the order fsBold, fsItalic, fsUnderline,
    // fsStrikeOut, so bold is 1, underline is 4 and the pair is 5.
    EXPECT_EQ(form.Font.Style, 1 | 4);
    ASSERT_NE(form.Button1, nullptr);
    EXPECT_EQ(form.Button1->Caption(), "Go");
    EXPECT_EQ(form.Button1->TabOrder, 2);
    EXPECT_FALSE(form.Button1->Enabled());
    ASSERT_NE(form.Image1, nullptr);
    EXPECT_TRUE(form.Image1->AutoSize());
    // The text gives Image1 no width; 5 comes from the 5 by 3 picture because AutoSize is on.
    EXPECT_EQ(form.Image1->Width(), 5);
    EXPECT_EQ(form.Image1->Picture().Bitmap()->Canvas().Pixel(1, 1), clRed);
    ASSERT_NE(form.Label1, nullptr);
    EXPECT_EQ(form.Label1->Tag, -7);
    // Clicks through the host rather than calling the handler, so the check covers the binding
    // from the name ButtonClick in the text to the method on this very form.
    host.Click(*form.Button1);
    EXPECT_EQ(form.clicks, (std::vector<TObject*>{form.Button1}));
    // The read only bound OnCreate. A count of exactly 1 after this call also shows that the read
    // did not fire it.
    form.DoCreate();
    EXPECT_EQ(form.creates, 1);
}

TEST_F(FormText, WrittenTextReadsBackToTheSameTextAndValues) {
    TTextForm first(&app);
    ReadFormText(first, TTextForm::StaticClassInfo, kFullForm, Options());
    // The namer puts Image1.png on the shelf as a side effect, and the second read below depends
    // on finding it there.
    const std::string written = WriteFormText(first, TTextForm::StaticClassInfo, shelf.Namer());

    TTextForm second(&app);
    ReadFormText(second, TTextForm::StaticClassInfo, written, Options());
    // Comparing text with text covers properties that have no check of their own here: a value
    // that the writer emits but the reader alters would change the second output.
    EXPECT_EQ(WriteFormText(second, TTextForm::StaticClassInfo, shelf.Namer()), written);
    EXPECT_EQ(second.Caption(), first.Caption());
    EXPECT_EQ(second.Font.Style, first.Font.Style);
    host.Click(*second.Button1);
    EXPECT_EQ(second.clicks, (std::vector<TObject*>{second.Button1}));
    // Stored defaults are left out: the image's Visible, Center and Stretch,
    // the label's Hint; the form keeps its client size, not its outer one.
    EXPECT_EQ(written.find("Visible"), std::string::npos) << written;
    EXPECT_EQ(written.find("Stretch"), std::string::npos) << written;
    EXPECT_EQ(written.find("Hint"), std::string::npos) << written;
    // The line break and exactly two spaces pick out a property of the form itself. A component's
    // Width is indented by four spaces and would not match.
    EXPECT_EQ(written.find("\n  Width"), std::string::npos) << written;
    EXPECT_NE(written.find("  ClientWidth = 320\n"), std::string::npos) << written;
    EXPECT_NE(written.find("  Font.Style = [fsBold, fsUnderline]\n"), std::string::npos) << written;
    EXPECT_NE(written.find("    Picture = picture 'Image1.png'\n"), std::string::npos) << written;
    EXPECT_NE(written.find("    OnClick = ButtonClick\n"), std::string::npos) << written;
}

TEST_F(FormText, AHandlerThatIsNoPublishedMethodIsNotWritten) {
    TTextForm form(&app);
    ReadFormText(form, TTextForm::StaticClassInfo, kFullForm, Options());
    // A lambda matches no name in the published list, so the writer has nothing it could put after
    // 'OnClick ='. It leaves the line out instead of failing, and the search for OnCreate below
    // shows that other handlers are still written.
    form.Button1->OnClick = [](TObject*) {};
    const std::string written = WriteFormText(form, TTextForm::StaticClassInfo, shelf.Namer());
    EXPECT_EQ(written.find("OnClick"), std::string::npos) << written;
    EXPECT_NE(written.find("OnCreate = FormCreate"), std::string::npos) << written;
}

// One row of the table: a label for the trace, the text to read, and the complete what() string in
// the form file:line:column: reason.
struct BadText {
    const char* Name;
    const char* Text;
    const char* Message;
};

TEST_F(FormText, BadTextIsNamedWithItsPlace) {
    // Lines and columns count from 1. Syntax errors point at the offending token or character,
    // while a value that does not suit its property is reported at the property's name: for "
    // Left = 'ten'" that is column 5, not the string. A picture that cannot be fetched is reported
    // at its file name (3:23), but one fetched and then found unusable at the property (3:5).
    // Changing the spacing in a text therefore shifts its expected place.
    const BadText cases[] = {
        {"empty", "", "test.form:1:1: Expected 'object', found the end of the text"},
        {"no class", "object Form1\nend", "test.form:2:1: Expected ':', found 'end'"},
        {"no end", "object Form1: TTextForm\n  Left = 1\n",
         "test.form:3:1: Missing 'end' of object Form1 (opened at line 1, column 1): expected a property name or "
         "'end', found the end of the text"},
        {"no end of a component", "object Form1: TTextForm\n  object Button1: TButton\n    Left = 1\n",
         "test.form:4:1: Missing 'end' of object Button1 (opened at line 2, column 3): expected a property name or "
         "'end', found the end of the text"},
        {"text after the form", "object Form1: TTextForm\nend\nend",
         "test.form:3:1: Expected the end of the text after the form, found 'end'"},
        {"unknown class", "object Form1: TTextForm\n  object X1: TWidget\n  end\nend",
         "test.form:2:14: Unknown class TWidget of X1: expected one of TImage, TLabel, TButton; a class of your own "
         "must be listed in TFormTextOptions::Classes (&TWidget::StaticClassInfo)"},
        {"other form class", "object Form1: TOtherForm\nend",
         "test.form:1:1: The form is a TOtherForm, not a TTextForm"},
        {"unknown property", "object Form1: TTextForm\n  object Button1: TButton\n    Colour = 1\n  end\nend",
         "test.form:3:5: Error reading Button1.Colour: Property Colour does not exist; TButton has Tag, Hint, Cursor, "
         "Left, Top, Width, Height, Visible, Enabled, OnClick, OnMouseDown, OnMouseMove, OnMouseUp, Caption, "
         "TabOrder"},
        {"misspelt property", "object Form1: TTextForm\n  object Button1: TButton\n    Captoin = 'Go'\n  end\nend",
         "test.form:3:5: Error reading Button1.Captoin: Property Captoin does not exist; did you mean Caption?"},
        {"unknown form property", "object Form1: TTextForm\n  Bogus = True\nend",
         "test.form:2:3: Error reading Form1.Bogus: Property Bogus does not exist; TTextForm has Tag, Hint, Cursor, "
         "Visible, Enabled, OnClick, OnMouseDown, OnMouseMove, OnMouseUp, Left, Top, Width, Height, Caption, "
         "ClientWidth, ClientHeight, Font.Color, Font.Height, Font.Name, Font.Style, PixelsPerInch, TextHeight, "
         "OnCreate"},
        {"value of another type", "object Form1: TTextForm\n  object Button1: TButton\n    Left = 'ten'\n  end\nend",
         "test.form:3:5: Error reading Button1.Left: Invalid property value: expected an integer, found a string in "
         "single quotes"},
        {"number for a string", "object Form1: TTextForm\n  Caption = 12\nend",
         "test.form:2:3: Error reading Form1.Caption: Invalid property value: expected a string in single quotes, "
         "found an integer"},
        {"out of range", "object Form1: TTextForm\n  Left = 40000\nend",
         "test.form:2:3: Range check error: Form1.Left = 40000 is outside -32768..32767"},
        {"real for an integer", "object Form1: TTextForm\n  object Button1: TButton\n    Top = 1.5\n  end\nend",
         "test.form:3:5: Error reading Button1.Top: Invalid property value: expected an integer, found a real number"},
        {"tag out of range", "object Form1: TTextForm\n  Tag = 0x80000000\nend",
         "test.form:2:3: Range check error: Form1.Tag = 2147483648 is outside -2147483648..2147483647"},
        {"colour out of range", "object Form1: TTextForm\n  Font.Color = -22\nend",
         "test.form:2:3: Range check error: Form1.Font.Color = -22 is outside -21..50331647"},
        {"unknown colour", "object Form1: TTextForm\n  Font.Color = clRedd\nend",
         "test.form:2:3: Error reading Form1.Font.Color: Invalid property value: clRedd is no colour name (clBlack, "
         "clRed, clBtnFace ...)"},
        {"unknown method", "object Form1: TTextForm\n  OnCreate = Nowhere\nend",
         "test.form:2:3: Error reading Form1.OnCreate: Method Nowhere not found in class TTextForm; it publishes "
         "FormCreate, ButtonClick"},
        {"unknown set element", "object Form1: TTextForm\n  Font.Style = [fsBold, fsWide]\nend",
         "test.form:2:3: Error reading Form1.Font.Style: Invalid property value: fsWide is none of fsBold, fsItalic, "
         "fsUnderline, fsStrikeOut"},
        {"field of another class", "object Form1: TTextForm\n  object Button1: TLabel\n  end\nend",
         "test.form:2:3: Field Button1 does not fit its component's class"},
        {"missing picture", "object Form1: TTextForm\n  object Image1: TImage\n    Picture = picture 'gone.png'\n",
         "test.form:3:23: Cannot read picture 'gone.png': no such file"},
        {"damaged picture",
         "object Form1: TTextForm\n  object Image1: TImage\n    Picture = picture 'bad.png'\n  end\nend",
         "test.form:3:5: Error reading Image1.Picture: Unsupported picture format: expected a PNG or BMP file, found "
         "the bytes 01 02 03 (convert other formats to PNG)"},
        {"text file as a picture",
         "object Form1: TTextForm\n  object Image1: TImage\n    Picture = picture 'notes.txt'\n  end\nend",
         "test.form:3:5: Error reading Image1.Picture: Unsupported picture format: expected a PNG or BMP file, found "
         "text beginning 'The ball...' (convert other formats to PNG)"},
        {"picture without a name",
         "object Form1: TTextForm\n  object Image1: TImage\n    Picture = picture\n  end\nend",
         "test.form:3:5: Error reading Image1.Picture: Invalid property value: expected a picture (picture 'FILE'), "
         "found an identifier"},
        {"nested object", "object Form1: TTextForm\n  object Button1: TButton\n    object B: TButton\n",
         "test.form:3:5: Only the form holds components, not Button1: is the 'end' of Button1 (opened at line 2, "
         "column 3) missing?"},
        {"values after components", "object Form1: TTextForm\n  object Button1: TButton\n  end\n  Left = 1\nend",
         "test.form:4:3: The values of Form1 come before its components"},
        {"same name twice", "object Form1: TTextForm\n  object B: TButton\n  end\n  object b: TLabel\n  end\nend",
         "test.form:4:10: A component named b already exists"},
        {"no value", "object Form1: TTextForm\n  Left =\nend", "test.form:3:1: Expected a value, found 'end'"},
        {"no equals", "object Form1: TTextForm\n  Left 1\nend", "test.form:2:8: Expected '=', found the number 1"},
        {"unterminated string", "object Form1: TTextForm\n  Caption = 'abc\nend",
         "test.form:2:13: Unterminated string"},
        {"unknown escape", "object Form1: TTextForm\n  Caption = 'a\\qb'\nend",
         "test.form:2:15: Unknown escape in a string"},
        {"short hex escape", "object Form1: TTextForm\n  Caption = '\\x4'\nend",
         "test.form:2:14: \\x takes two hexadecimal digits"},
        {"number too large", "object Form1: TTextForm\n  Tag = 99999999999999999999\nend",
         "test.form:2:9: Number out of range: 99999999999999999999"},
        {"malformed number", "object Form1: TTextForm\n  Tag = 12ab\nend", "test.form:2:9: Malformed number: 12a"},
        {"hex without digits", "object Form1: TTextForm\n  Tag = 0x\nend",
         "test.form:2:9: Hexadecimal number without digits"},
        {"stray character", "object Form1: TTextForm\n  Tag = 1;\nend", "test.form:2:10: Unexpected character ';'"},
        {"control byte", "object Form1: TTextForm\n  \x01\nend", "test.form:2:3: Unexpected byte 0x01"},
        {"keyword as a name", "object end: TTextForm\nend", "test.form:1:8: Expected the form's name, found 'end'"},
        {"field without its component",
         "object Form1: TTextForm\n  object Button1: TButton\n  end\n  object Image1: TImage\n  end\nend\n",
         "test.form:1:1: TTextForm has the field Label1, but test.form has no component Label1: add 'object Label1: "
         "<its class>' ... 'end' to Form1, or remove the field from the form class"},
    };
    // These three bytes are quoted in the expected message as 01 02 03, so the two must change
    // together.
    shelf.Files["bad.png"] = {1, 2, 3};
    // The message quotes the first eight characters, 'The ball', and then dots; the text has to be
    // longer than that for the dots to be expected.
    const std::string notes = "The balls bounce.\n";
    shelf.Files["notes.txt"].assign(notes.begin(), notes.end());
    for (const BadText& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new form for each row, so nothing left by one case can affect the component count of
        // the next.
        TTextForm form(&app);
        try {
            ReadFormText(form, TTextForm::StaticClassInfo, c.Text, Options());
            ADD_FAILURE() << "no error";
        } catch (const EFormError& e) {
            // Wrapped in std::string because both sides are otherwise char pointers, and EXPECT_EQ
            // would compare addresses instead of text.
            EXPECT_EQ(std::string(e.what()), c.Message);
            EXPECT_EQ(e.File(), "test.form");
        }
        // Runs for each row after the exception, so the table checks cleanup as well as wording.
        EXPECT_EQ(form.ComponentCount(), 0);
    }
}

TEST_F(FormText, AnUnknownClassListsTheClassesTheOptionsName) {
    const TClassInfo* const classes[] = {&TTextForm::StaticClassInfo};
    TFormTextOptions options = Options();
    // Named classes extend the built-in ones: the expected list is TImage, TLabel, TButton and
    // then TTextForm.
    options.Classes = classes;
    try {
        (void)TFormText("object Form1: TTextForm\n  object S: TSprite\n  end\nend", options);
        ADD_FAILURE() << "no error";
    } catch (const EFormError& e) {
        EXPECT_EQ(e.Reason(),
                  "Unknown class TSprite of S: expected one of TImage, TLabel, TButton, TTextForm; a class "
                  "of your own must be listed in TFormTextOptions::Classes (&TSprite::StaticClassInfo)");
    }
}

TEST_F(FormText, AFailedReadFreesWhatItCreatedAndClearsTheFields) {
    // The fault, a number given as a caption, sits in the last component, so two sound components
    // come before it.
    const char* text =
        "object Form1: TTextForm\n"
        "  object Button1: TButton\n  end\n"
        "  object Image1: TImage\n  end\n"
        "  object Label1: TLabel\n    Caption = 12\n  end\n"
        "end\n";
    TTextForm form(&app);
    // Lives on the stack, so a cleanup that freed the form's components without telling old from
    // new would delete an object that was never allocated with new.
    TButton kept(&form);  // there before the read: stays
    EXPECT_THROW(ReadFormText(form, TTextForm::StaticClassInfo, text, Options()), EFormError);
    // Asserted, not just expected, because Components(0) on the next line needs an entry to exist.
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), &kept);
    EXPECT_EQ(form.Button1, nullptr);
    EXPECT_EQ(form.Image1, nullptr);
    EXPECT_EQ(form.ControlCount(), 0);  // `kept` has no parent
}

// A form class that reads its text in its constructor, as the programs do.
class TBadForm : public TTextForm {
public:
    // The exception leaves through this constructor, so the object never counts as a TBadForm and
    // only its base parts are destroyed. StaticClassInfo is the one inherited from TTextForm. The
    // text has no Image1 although the class has that field, yet the expected error is the range of
    // Label1.Top: a bad value is reported ahead of a missing component.
    explicit TBadForm(TComponent* owner) : TTextForm(owner) {
        TFormTextOptions options;
        options.FileName = "bad.form";
        ReadFormText(*this, StaticClassInfo,
                     "object Form1: TTextForm\n  object Button1: TButton\n  end\n  object Label1: TLabel\n"
                     "    Top = 99999\n  end\nend\n",
                     options);
    }
};

TEST_F(FormText, AFormWhoseTextFailsIsNotCreated) {
    TBadForm* ref = nullptr;
    // The constructor's exception does not reach the test: CreateForm passes its message to the
    // host and leaves the reference null.
    app.CreateForm(ref);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(app.ComponentCount(), 0);
    EXPECT_EQ(
        host.Errors(),
        (std::vector<std::string>{"bad.form:5:5: Range check error: Label1.Top = 99999 is outside -32768..32767"}));
}

TEST_F(FormText, FilesArePicturesBesideTheFormFile) {
    const std::string dir = ::testing::TempDir() + "formtext_files";
    // The folder name is the same on each run, so leftovers are removed first; an old picture
    // would otherwise satisfy the search below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TTextForm first(&app);
    ReadFormText(first, TTextForm::StaticClassInfo, kFullForm, Options());
    WriteFormFile(first, TTextForm::StaticClassInfo, dir + "/one.form");
    // The picture is named after the form file, the component and its bytes.
    bool picture = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Only the start and end of the name are compared, because the part between them depends
        // on the picture's bytes.
        picture = picture || (name.starts_with("one.form.Image1.") && name.ends_with(".png"));
    }
    EXPECT_TRUE(picture);

    TTextForm second(&app);
    // No options are passed, so the shelf plays no part: the red pixel can only have come from the
    // picture file next to one.form.
    ReadFormFile(second, TTextForm::StaticClassInfo, dir + "/one.form");
    EXPECT_EQ(second.Image1->Picture().Bitmap()->Canvas().Pixel(1, 1), clRed);
    // A form file that does not exist is reported as EFormError too, so callers need to catch just
    // one type for bad text and absent files.
    EXPECT_THROW(ReadFormFile(second, TTextForm::StaticClassInfo, dir + "/none.form"), EFormError);
}

}  // namespace
