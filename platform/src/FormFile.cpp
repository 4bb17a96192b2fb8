// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Form files: the text parser, the reading through ReadComponents with the
// place of an error, and the writer.
#include "desk/FormFile.h"

#include "AtomicFile.h"
#include "Codecs.h"
#include "FileRead.h"

#include "ShortestReal.h"
#include "desk/Controls.h"
#include "desk/Testing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace desk {

// The message reads FILE:LINE:COLUMN: REASON, and the parts are kept for callers that want them
// alone. The base class is initialised before the members, so the message is built before file and
// reason are moved from.
EFormError::EFormError(std::string file, std::int64_t line, std::int64_t column, std::string reason)
    : Exception(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason),
      file_(std::move(file)),
      line_(line),
      column_(column),
      reason_(std::move(reason)) {}

namespace {

// A place in the text; 64-bit, as one line may be longer than 2^31 characters.
struct TPos {
    // Lines and columns count from 1. A column is one byte, so a two-byte UTF-8 character takes
    // two columns.
    std::int64_t Line = 1;
    std::int64_t Column = 1;
};

// ---------------------------------------------------------------------------
// Tokens

enum class TTok : std::uint8_t { End, Ident, Integer, Real, String, Symbol };

// Text is a view into the lexer's text and lives as long as that does. Int, Real and Str are
// filled for their own kind alone and keep their defaults otherwise. A string needs Str besides
// Text, since its escapes make the value differ from what is written.
struct TToken {
    TTok Kind = TTok::End;
    std::string_view Text;  // the token as written (Symbol: one character)
    TPos Pos;
    std::int64_t Int = 0;
    double Real = 0;
    std::string Str;  // String: the unescaped value
};

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Cuts form text into tokens on demand. It holds a view of the text and a reference to the file
// name, so both must outlive it. The index i_ and the place pos_ move together through Step;
// skipping i_ forward alone would shift the place of later errors.
class TLexer {
public:
    /// `start`: the place of the text's first character (tests start far
    /// into a file to check positions past 2^31).
    TLexer(std::string_view text, const std::string& file, TPos start) : text_(text), file_(file), pos_(start) {
        // A UTF-8 byte order mark, as editors write it, is no character.
        if (text_.starts_with("\xEF\xBB\xBF")) i_ = 3;
    }

    [[noreturn]] void Fail(TPos at, const std::string& reason) const {
        throw EFormError(file_, at.Line, at.Column, reason);
    }

    // The token's place is taken after blanks and comments, so errors point at the token itself.
    // At the end of the text this returns an End token, and does so again if called again. A sign
    // belongs to a number only if a digit follows at once: -5 is one token, while - 5 fails at the
    // sign.
    TToken Next() {
        SkipBlanks();
        TToken t;
        t.Pos = pos_;
        if (i_ >= text_.size()) return t;
        const std::size_t start = i_;
        const char c = text_[i_];
        if (IsIdentStart(c)) {
            while (i_ < text_.size() && IsIdentChar(text_[i_])) Step();
            t.Kind = TTok::Ident;
        } else if (IsDigit(c) || ((c == '-' || c == '+') && i_ + 1 < text_.size() && IsDigit(text_[i_ + 1]))) {
            Number(t);
        } else if (c == '\'') {
            String(t);
        } else if (std::string_view("=:[],.").find(c) != std::string_view::npos) {
            Step();
            t.Kind = TTok::Symbol;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            // Printable ASCII is shown as it is, anything else as a hexadecimal byte such as 0xC3,
            // so that the message does not carry half of a multi-byte character.
            Fail(t.Pos, byte >= 0x20 && byte < 0x7F ? "Unexpected character '" + std::string(1, c) + "'"
                                                    : "Unexpected byte 0x" + Hex2(byte));
        }
        t.Text = text_.substr(start, i_ - start);
        return t;
    }

private:
    static std::string Hex2(unsigned v) {
        const char* digits = "0123456789ABCDEF";
        return {digits[(v >> 4) & 15], digits[v & 15]};
    }

    // Moves past one byte and must not be called at the end of the text, as it reads text_[i_]
    // first. A carriage return counts as a column; the line feed starts the new line.
    void Step() {
        if (text_[i_] == '\n') {
            ++pos_.Line;
            pos_.Column = 1;
        } else {
            ++pos_.Column;
        }
        ++i_;
    }

    // A # starts a comment that runs up to the line feed, which the next round then skips as a
    // blank. Within quotes # is an ordinary character, because this runs between tokens and not
    // inside them.
    void SkipBlanks() {
        while (i_ < text_.size()) {
            const char c = text_[i_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                Step();
            } else if (c == '#') {
                while (i_ < text_.size() && text_[i_] != '\n') Step();
            } else {
                break;
            }
        }
    }

    // First steps over the characters that belong to the number, then converts that stretch in one
    // call. Hexadecimal yields an integer; a decimal becomes real once it has a fraction or an
    // exponent. The caller has made sure that a digit stands at i_ or right after a sign.
    void Number(TToken& t) {
        const std::size_t start = i_;
        const TPos at = pos_;
        const bool negative = text_[i_] == '-';
        if (text_[i_] == '-' || text_[i_] == '+') Step();
        const std::size_t digits = i_;
        if (text_[i_] == '0' && i_ + 1 < text_.size() && (text_[i_ + 1] == 'x' || text_[i_ + 1] == 'X')) {
            Step();
            Step();
            const std::size_t hex = i_;
            while (i_ < text_.size() && HexDigit(text_[i_]) >= 0) Step();
            std::uint64_t v = 0;
            const auto [end, ec] = std::from_chars(text_.data() + hex, text_.data() + i_, v, 16);
            // Tested before ec, because from_chars also reports an error for an empty run and the
            // message about missing digits is the more exact one.
            if (hex == i_) Fail(at, "Hexadecimal number without digits");
            // The digits are read without their sign, so the magnitude is held to INT64_MAX and
            // the negation below cannot overflow: -0x10 reads as 16 and becomes -16.
            if (ec != std::errc() || v > static_cast<std::uint64_t>(INT64_MAX))
                Fail(at, "Number out of range: " + std::string(text_.substr(start, i_ - start)));
            t.Kind = TTok::Integer;
            t.Int = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
        } else {
            bool real = false;
            while (i_ < text_.size() && IsDigit(text_[i_])) Step();
            // A dot joins the number only when a digit follows it. 1.5 is one real number, while
            // in 1. the dot is left to be the next token.
            if (i_ + 1 < text_.size() && text_[i_] == '.' && IsDigit(text_[i_ + 1])) {
                real = true;
                Step();
                while (i_ < text_.size() && IsDigit(text_[i_])) Step();
            }
            if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
                // Looks ahead with k before it moves, so that an e without digits after it is not
                // taken as an exponent. 2e-3 is a real number; in 2e the e stays behind and the
                // check at the end of this method reports a malformed number.
                std::size_t k = i_ + 1;
                if (k < text_.size() && (text_[k] == '-' || text_[k] == '+')) ++k;
                if (k < text_.size() && IsDigit(text_[k])) {
                    real = true;
                    while (i_ < k) Step();
                    while (i_ < text_.size() && IsDigit(text_[i_])) Step();
                }
            }
            // from_chars accepts a leading minus but no plus, so +5 is converted from the 5 and -5
            // from its sign. With the sign included, the lowest 64-bit integer can be read as
            // well.
            const char* first = text_.data() + (negative ? start : digits);
            const char* last = text_.data() + i_;
            const std::string shown(text_.substr(start, i_ - start));
            if (real) {
                const auto [end, ec] = detail::RealFromChars(first, last, t.Real);
                // A real number that overflows, such as 1e999, is refused rather than kept as
                // infinity.
                if (ec != std::errc() || !std::isfinite(t.Real)) Fail(at, "Number out of range: " + shown);
                t.Kind = TTok::Real;
            } else {
                const auto [end, ec] = std::from_chars(first, last, t.Int);
                if (ec != std::errc()) Fail(at, "Number out of range: " + shown);
                t.Kind = TTok::Integer;
            }
        }
        // Stops 12abc from being read as the number 12 followed by the name abc. The message shows
        // the number and the first character that does not fit, here 12a.
        if (i_ < text_.size() && IsIdentChar(text_[i_]))
            Fail(at, "Malformed number: " + std::string(text_.substr(start, i_ - start + 1)));
    }

    // Reads a string up to its closing quote on the same line; a line break in the value is
    // written as \n. Bytes outside an escape are copied unchanged, UTF-8 included. An unterminated
    // string is reported at its opening quote, a bad escape at its backslash.
    void String(TToken& t) {
        const TPos at = pos_;
        Step();  // the opening quote
        for (;;) {
            if (i_ >= text_.size() || text_[i_] == '\n') Fail(at, "Unterminated string");
            const char c = text_[i_];
            if (c == '\'') {
                Step();
                break;
            }
            if (c != '\\') {
                t.Str += c;
                Step();
                continue;
            }
            const TPos escape = pos_;
            Step();
            const char e = i_ < text_.size() ? text_[i_] : '\0';
            switch (e) {
                case '\'': t.Str += '\''; break;
                case '\\': t.Str += '\\'; break;
                case 'n': t.Str += '\n'; break;
                case 't': t.Str += '\t'; break;
                case 'x': {
                    // Here i_ is on the x and the digits are one and two places further on. \x41
                    // gives 4 * 16 + 1 = 65, the letter A. The two steps below and the one after
                    // the switch together pass the x and both digits.
                    const int hi = i_ + 1 < text_.size() ? HexDigit(text_[i_ + 1]) : -1;
                    const int lo = i_ + 2 < text_.size() ? HexDigit(text_[i_ + 2]) : -1;
                    if (hi < 0 || lo < 0) Fail(escape, "\\x takes two hexadecimal digits");
                    t.Str += static_cast<char>(hi * 16 + lo);
                    Step();
                    Step();
                    break;
                }
                default: Fail(escape, "Unknown escape in a string");
            }
            Step();
        }
        t.Kind = TTok::String;
    }

    std::string_view text_;
    const std::string& file_;
    std::size_t i_ = 0;
    TPos pos_;
};

// Names a token in messages of the kind "Expected ..., found ...". Numbers appear as they were
// written, not as converted.
std::string Describe(const TToken& t) {
    switch (t.Kind) {
        case TTok::End: return "the end of the text";
        case TTok::Ident: return "'" + std::string(t.Text) + "'";
        case TTok::Integer:
        case TTok::Real: return "the number " + std::string(t.Text);
        case TTok::String: return "a string";
        case TTok::Symbol: return "'" + std::string(t.Text) + "'";
    }
    return {};
}

// Component names as a set: hashed and compared without regard to ASCII
// case, as SameName compares them.
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
struct TNameHash {
    std::size_t operator()(std::string_view name) const {
        std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
        // The case is folded before hashing because keys that compare equal must hash equal:
        // Button1 and BUTTON1 are one name to SameName and have to land in the same bucket.
        for (const char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
    }
};
struct TNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

// Built-in classes that form text may name.
const TClassInfo* const kDeskClasses[] = {&TImage::StaticClassInfo, &TLabel::StaticClassInfo,
                                          &TButton::StaticClassInfo};

}  // namespace

// ---------------------------------------------------------------------------
// The parsed text

struct TFormDoc {
    std::string File;
    TFormLimits Limits;
    std::string Text;  // names in Data point into it
    // Deques, not vectors, for these three: adding at the end of a deque leaves its earlier
    // elements where they are, so values in Data that refer to them stay valid while parsing goes
    // on.
    std::deque<std::string> Strings;
    std::deque<std::vector<std::uint8_t>> Pictures;
    std::deque<std::vector<TIdent>> Sets;
    TStoredForm Data;
    std::string_view ClassName;
    TPos FormPos;
    // The three lists of places run parallel to Data: FormPropPos[i] belongs to Data.Props[i],
    // ComponentPos[c] to Data.Components[c], and PropPos[c][i] to property i of component c.
    // ReadInto uses these indexes to place an error.
    std::vector<TPos> FormPropPos;
    std::vector<TPos> ComponentPos;
    std::vector<std::vector<TPos>> PropPos;
};

namespace {

// A recursive-descent parser with one token of lookahead. tok_ is the token not yet consumed: the
// constructor reads the first, and a method that accepts a token advances to the one after it. The
// finished values go into doc_, whose text they point into.
class TParser {
public:
    // The lexer takes a view of doc.Text and a reference to doc.File, so both must be set before
    // the parser is made and left alone while it works.
    TParser(TFormDoc& doc, const TFormTextOptions& options, TPos start = {})
        : doc_(doc), options_(options), lex_(doc.Text, doc.File, start) {
        Advance();
    }

    // Reads object NAME: CLASS, the form's own values, its components, and end. The names kept in
    // doc_ are views of the text, not of the tokens, so they remain valid when the tokens are
    // gone. Text after the form's end is an error.
    void ParseForm() {
        const TToken head = Expect("object");
        doc_.FormPos = head.Pos;
        doc_.Data.Name = ExpectName("the form's name").Text;
        ExpectSymbol(':');
        doc_.ClassName = ExpectName("the form's class").Text;
        while (!IsKeyword("end")) {
            if (tok_.Kind == TTok::End) MissingEnd(doc_.Data.Name, head.Pos);
            if (IsKeyword("object")) {
                ParseComponent();
                continue;
            }
            if (!doc_.Data.Components.empty())
                lex_.Fail(tok_.Pos, "The values of " + std::string(doc_.Data.Name) + " come before its components");
            ParseProp(doc_.Data.Props, doc_.FormPropPos);
        }
        Advance();
        if (tok_.Kind != TTok::End)
            lex_.Fail(tok_.Pos, "Expected the end of the text after the form, found " + Describe(tok_));
    }

private:
    void Advance() { tok_ = lex_.Next(); }

    // Keywords are compared without regard to case, so END closes an object as end does. A quoted
    // 'end' is a string token and does not match.
    bool IsKeyword(std::string_view word) const { return tok_.Kind == TTok::Ident && SameName(tok_.Text, word); }

    [[noreturn]] void Expected(const std::string& what) const {
        lex_.Fail(tok_.Pos, "Expected " + what + ", found " + Describe(tok_));
    }

    TToken Expect(std::string_view keyword) {
        if (!IsKeyword(keyword)) Expected("'" + std::string(keyword) + "'");
        TToken t = std::move(tok_);
        Advance();
        return t;
    }

    TToken ExpectName(const std::string& what) {
        // object and end are refused as names, so a name left out before one of them is reported
        // at this spot instead of the keyword being swallowed as a name.
        if (tok_.Kind != TTok::Ident || IsReserved(tok_.Text)) Expected(what);
        TToken t = std::move(tok_);
        Advance();
        return t;
    }

    void ExpectSymbol(char c) {
        if (tok_.Kind != TTok::Symbol || tok_.Text[0] != c) Expected("'" + std::string(1, c) + "'");
        Advance();
    }

    bool IsSymbol(char c) const { return tok_.Kind == TTok::Symbol && tok_.Text[0] == c; }

    static std::string Place(TPos at) {
        return "line " + std::to_string(at.Line) + ", column " + std::to_string(at.Column);
    }

    [[noreturn]] void MissingEnd(std::string_view object, TPos opened) const {
        lex_.Fail(tok_.Pos, "Missing 'end' of object " + std::string(object) + " (opened at " + Place(opened) +
                                "): expected a property name or 'end', found the end of the text");
    }

    // The classes the text may name, for an unknown class's message.
    std::string KnownClasses() const {
        std::string known;
        for (const TClassInfo* c : kDeskClasses) known += std::string(c->Name) + ", ";
        for (const TClassInfo* c : options_.Classes)
            if (c) known += std::string(c->Name) + ", ";
        // Cuts the last comma and space. This cannot go below zero, as kDeskClasses has already
        // put names into the list.
        known.resize(known.size() - 2);
        return known;
    }

    static bool IsReserved(std::string_view word) { return SameName(word, "object") || SameName(word, "end"); }

    // The caller's classes come first, so one with the name of a built-in class takes its place.
    // Null entries in the caller's list are skipped. A null result means that the class is
    // unknown.
    const TClassInfo* FindClass(std::string_view name) const {
        for (const TClassInfo* c : options_.Classes)
            if (c && SameName(c->Name, name)) return c;
        for (const TClassInfo* c : kDeskClasses)
            if (SameName(c->Name, name)) return c;
        return nullptr;
    }

    // Reads one component up to its end and adds it to doc_ once it is complete. Components do not
    // nest, so an object inside one is reported as a likely missing end, with the place where the
    // open component began.
    void ParseComponent() {
        const TPos at = tok_.Pos;
        Advance();
        const TToken name = ExpectName("a component's name");
        ExpectSymbol(':');
        const TToken cls = ExpectName("the class of " + std::string(name.Text));
        const TClassInfo* info = FindClass(cls.Text);
        if (!info)
            lex_.Fail(cls.Pos, "Unknown class " + std::string(cls.Text) + " of " + std::string(name.Text) +
                                   ": expected one of " + KnownClasses() +
                                   "; a class of your own must be listed in TFormTextOptions::Classes (&" +
                                   std::string(cls.Text) + "::StaticClassInfo)");
        // The set ignores case, so Button1 after BUTTON1 is a duplicate. It holds views into
        // doc_.Text, which outlives the parser. The form's own name is not entered.
        if (!names_.insert(name.Text).second)
            lex_.Fail(name.Pos, "A component named " + std::string(name.Text) + " already exists");
        TStoredComponent component{info, name.Text, {}};
        std::vector<TPos> positions;
        while (!IsKeyword("end")) {
            if (tok_.Kind == TTok::End) MissingEnd(name.Text, at);
            if (IsKeyword("object"))
                lex_.Fail(tok_.Pos, "Only the form holds components, not " + std::string(name.Text) +
                                        ": is the 'end' of " + std::string(name.Text) + " (opened at " + Place(at) +
                                        ") missing?");
            ParseProp(component.Props, positions);
        }
        Advance();
        // The three lists grow together here. Adding to one without the others would break the
        // match of indexes that ReadInto relies on.
        doc_.Data.Components.push_back(std::move(component));
        doc_.ComponentPos.push_back(at);
        doc_.PropPos.push_back(std::move(positions));
    }

    void ParseProp(std::vector<TStoredProp>& props, std::vector<TPos>& positions) {
        const TPos at = tok_.Pos;
        const TToken first = ExpectName("a property name or 'end'");
        std::string_view name = first.Text;
        while (IsSymbol('.')) {
            Advance();
            const TToken part = ExpectName("a property name after '.'");
            // Both parts are views of the same text, so one view from the start of the first to
            // the end of the last covers the dotted name without a copy: for Font.Color that is
            // ten characters.
            name = std::string_view(first.Text.data(),
                                    static_cast<std::size_t>(part.Text.data() + part.Text.size() - first.Text.data()));
        }
        ExpectSymbol('=');
        // The value is parsed before the property is added, and the place follows at once, so
        // props and positions stay the same length.
        props.push_back({name, ParseValue()});
        positions.push_back(at);
    }

    // Takes the token and advances before it looks at the kind, so tok_ is already the one after
    // it. The picture case needs this: picture followed by a string is a picture value, while
    // picture alone is an ordinary identifier.
    TPropValue ParseValue() {
        TToken t = std::move(tok_);
        Advance();
        switch (t.Kind) {
            case TTok::Integer: return t.Int;
            case TTok::Real: return t.Real;
            // The unescaped string moves into the document, and the value is a view of it there. A
            // view of the token's own Str would dangle on return.
            case TTok::String: return std::string_view(doc_.Strings.emplace_back(std::move(t.Str)));
            case TTok::Ident:
                if (SameName(t.Text, "True")) return true;
                if (SameName(t.Text, "False")) return false;
                if (SameName(t.Text, "picture") && tok_.Kind == TTok::String) return ParsePicture();
                if (IsReserved(t.Text)) break;
                return TIdent{t.Text};
            case TTok::Symbol:
                if (t.Text[0] == '[') return ParseSet();
                break;
            case TTok::End: break;
        }
        lex_.Fail(t.Pos, "Expected a value, found " + Describe(t));
    }

    // [] gives an empty set. After a comma another element is required, so [fsBold,] fails at the
    // closing bracket. Whether the names suit the property is not decided here but when the value
    // is applied.
    TPropValue ParseSet() {
        std::vector<TIdent> items;
        if (!IsSymbol(']')) {
            for (;;) {
                items.push_back({ExpectName("a set element").Text});
                if (!IsSymbol(',')) break;
                Advance();
            }
        }
        ExpectSymbol(']');
        return TSetValue{doc_.Sets.emplace_back(std::move(items))};
    }

    TPropValue ParsePicture() {
        if (tok_.Kind != TTok::String) Expected("a picture's file name in quotes");
        const TToken file = std::move(tok_);
        Advance();
        // Checked on the name as written, before a source is asked, and so also for a source that
        // the caller supplies. The file has to be opened later for the same rule to be applied to
        // links, which the default source does.
        if (options_.ConfinePictures && LeavesFolder(file.Str))
            lex_.Fail(file.Pos, "Picture path '" + file.Str + "' leaves the form's folder");
        try {
            // The picture is read while the text is parsed, so its failure is reported at the file
            // name in the text. An exception derived from std::exception that the source throws
            // becomes an EFormError with its message kept.
            return TPictureData{doc_.Pictures.emplace_back(Source()(file.Str))};
        } catch (const std::exception& e) {
            lex_.Fail(file.Pos, "Cannot read picture '" + file.Str + "': " + e.what());
        }
    }

    // A name that is not a path inside the form's folder: empty, absolute
    // (a root name or a root folder) or with a `..` step anywhere.
    static bool LeavesFolder(const std::string& name) {
        const std::filesystem::path path(name);
        if (name.empty() || path.has_root_path()) return true;
        // Compares whole steps of the path: a..b.png is accepted, while img/../a.png is refused
        // although it would end up inside the folder.
        return std::any_of(path.begin(), path.end(), [](const std::filesystem::path& step) { return step == ".."; });
    }

    // The caller's source if there is one, otherwise a reader of files relative to the form file's
    // folder. The function returned holds its own copies of folder, limit and confine, so it does
    // not depend on this parser.
    TPictureSource Source() const {
        if (options_.Pictures) return options_.Pictures;
        return [folder = std::filesystem::path(doc_.File).parent_path(), limit = doc_.Limits.PictureFileBytes,
                confine = options_.ConfinePictures](std::string_view name) {
            // Joining with an absolute name yields that name alone. Without ConfinePictures a form
            // may therefore name a picture by its full path.
            const std::filesystem::path path = folder / std::filesystem::path(name);
            if (confine) {
                // Where the path leads once every link is followed must still
                // be inside the folder.
                std::error_code baseError, targetError;
                const std::filesystem::path base =
                    std::filesystem::weakly_canonical(folder.empty() ? std::filesystem::path(".") : folder, baseError);
                const std::filesystem::path target = std::filesystem::weakly_canonical(path, targetError);
                if (baseError || targetError) throw detail::EFileRead((baseError ? baseError : targetError).message());
                // With the base /forms, the target /forms/img/a.png gives img/a.png and is
                // accepted, while /other/a.png gives ../other/a.png and is refused. An empty
                // result means that no relative path exists, as between different roots.
                const std::filesystem::path inside = target.lexically_relative(base);
                if (inside.empty() || *inside.begin() == "..")
                    throw detail::EFileRead("the path leads out of the form's folder");
            }
            return detail::ReadRegularFile(path.string(), limit);
        };
    }

    TFormDoc& doc_;
    const TFormTextOptions& options_;
    TLexer lex_;
    TToken tok_;
    std::unordered_set<std::string_view, TNameHash, TNameEqual> names_;
};

}  // namespace

namespace {

void Value(std::string& out, const TPropValue& value, std::string_view prop, const std::string& picture);

// A field of the form class (or a base) that names no component of the text.
const TFieldInfo* MissingField(const TFormDoc& doc, const TClassInfo& rootClass) {
    // Goes from the class up through its bases and returns the first field that no component
    // matches by name, ignoring case. Null means that the text covers the fields of the whole
    // chain.
    for (const TClassInfo* c = &rootClass; c; c = c->Parent)
        for (const TFieldInfo& field : c->Fields)
            if (std::none_of(doc.Data.Components.begin(), doc.Data.Components.end(),
                             [&](const TStoredComponent& stored) { return SameName(stored.Name, field.Name); }))
                return &field;
    return nullptr;
}

// The reason for an error that left the reader while it applied `prop` of
// `owner`: the error's own text with the property's name and value added.
std::string ReadError(const std::exception& e, std::string_view owner, const TStoredProp* prop) {
    std::string text = e.what();
    // Without a property there is nothing to add, and a text that already starts with the prefix
    // is passed on so that it is not prefixed twice.
    if (!prop || text.starts_with("Error reading ")) return text;
    const std::string where = std::string(owner) + "." + std::string(prop->Name);
    // A range error tells the value and, if known, the limits. Font.Style = 300 on Form1 ends in
    // "Form1.Font.Style = 300 is outside 0..255". A picture's value is left out, since Value would
    // print a file name that is not known here.
    if (const auto* range = dynamic_cast<const ERangeError*>(&e)) {
        text += ": " + where;
        if (!std::holds_alternative<TPictureData>(prop->Value)) {
            std::string value;
            Value(value, prop->Value, prop->Name, {});
            text += " = " + value;
        }
        if (range->RangeKnown())
            return text + " is outside " + std::to_string(range->Low()) + ".." + std::to_string(range->High());
        return text + " is out of range";
    }
    // "Invalid property value for X: ..." names the property once, here.
    const std::string invalid = "Invalid property value for " + std::string(prop->Name);
    // "Invalid property value for Font.Color: X is no colour name" becomes "Error reading
    // Form1.Font.Color: Invalid property value: X is no colour name".
    if (text.starts_with(invalid)) text = "Invalid property value" + text.substr(invalid.size());
    return "Error reading " + where + ": " + text;
}

}  // namespace

// Deriving from TFormDoc lets Parse fill a TImpl directly, and the document type stays out of the
// public class.
struct TFormText::TImpl : TFormDoc {};

namespace {

// File, Limits and Text are filled first because the parser refers to them from its constructor
// on. The text is copied, so the caller's buffer may go once this returns, and the views in Data
// point into the copy.
void Parse(TFormDoc& doc, std::string_view text, const TFormTextOptions& options, TPos start) {
    doc.File = options.FileName;
    doc.Limits = options.Limits;
    doc.Text = std::string(text);
    TParser(doc, options, start).ParseForm();
}

// The pixels a form's bitmaps ask for, weighed against the limits as each is
// added, before anything of that size is allocated.
class TPixelBudget {
public:
    explicit TPixelBudget(const TFormLimits& limits) : limits_(limits) {}

    // Counts one bitmap against both limits and throws if either is exceeded; reaching a limit
    // exactly is allowed. With BitmapPixels at 1,000,000, a 1000 x 1000 bitmap passes and one of
    // 1000 x 1001 is refused. Negative sides count as 0.
    void Add(std::string_view who, long long width, long long height) {
        width = std::max(width, 0LL);
        height = std::max(height, 0LL);
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        // A header may declare sides up to 2^32 - 1; beyond 2^31 a side is over
        // any limit anyway, and the product of two such fits in 64 bits.
        constexpr long long kSide = 1LL << 31;
        const long long pixels = std::min(width, kSide) * std::min(height, kSide);
        if (pixels > limits_.BitmapPixels)
            throw Exception(std::string(who) + " asks for a " + size + " bitmap (" + std::to_string(pixels) +
                            " pixels), more than the limit of " + std::to_string(limits_.BitmapPixels) +
                            " pixels per bitmap");
        // Compares with the room left instead of adding first, as signed overflow is undefined. A
        // total that would not fit stays at the largest value.
        total_ = pixels > std::numeric_limits<long long>::max() - total_ ? std::numeric_limits<long long>::max()
                                                                         : total_ + pixels;
        if (total_ > limits_.FormPixels)
            throw Exception(std::string(who) + " asks for a " + size + " bitmap, which brings the form to " +
                            std::to_string(total_) + " pixels, more than the limit of " +
                            std::to_string(limits_.FormPixels) + " pixels per form");
    }

    // The pictures of `props` as their headers declare them.
    // The error's place and the reader's prefix name the owner and property.
    void AddPictures(const std::vector<TStoredProp>& props, TReadProgress& at) {
        for (const TStoredProp& p : props) {
            const auto* picture = std::get_if<TPictureData>(&p.Value);
            if (!picture) continue;
            // Set before Add can throw, so that the catch in ReadInto finds the right property.
            at.Prop = &p;
            // A picture whose size cannot be told from its bytes is not counted; whether it can be
            // used is left to the decoding.
            if (const auto size = detail::DeclaredSize(picture->Bytes)) Add("The picture", size->Width, size->Height);
        }
        // Cleared when the list is done, so that an error raised later is not placed at the last
        // picture.
        at.Prop = nullptr;
    }

private:
    const TFormLimits& limits_;
    long long total_ = 0;
};

}  // namespace

TFormText::TFormText(std::string_view text, const TFormTextOptions& options) : impl_(std::make_unique<TImpl>()) {
    Parse(*impl_, text, options, {});
}

// Parses the text as if it began at the given place and throws the result away; what matters is
// whether it fails and at which position.
void ParseFormTextAt(std::string_view text, const TFormTextOptions& options, std::int64_t line, std::int64_t column) {
    TFormDoc doc;
    Parse(doc, text, options, {line, column});
}

// Defined here and not in the class because the unique_ptr needs the complete TImpl to destroy it,
// and that type is defined in this file.
TFormText::~TFormText() = default;
// Moving hands over the pointer and leaves the document where it is, so views taken from Data()
// stay valid as long as the new owner lives. The object moved from has no document and must not be
// asked for one.
TFormText::TFormText(TFormText&&) noexcept = default;
TFormText& TFormText::operator=(TFormText&&) noexcept = default;

const TStoredForm& TFormText::Data() const { return impl_->Data; }
std::string_view TFormText::ClassName() const { return impl_->ClassName; }

// Applies the parsed form to root in this order: class name, declared picture sizes, the reading
// itself, missing fields, and last the drawn areas. A wrong class name is refused before root is
// touched. The document is not changed, so one text can be read into several forms.
void TFormText::ReadInto(TForm& root, const TClassInfo& rootClass) const {
    const TFormDoc& doc = *impl_;
    if (!SameName(doc.ClassName, rootClass.Name))
        throw EFormError(doc.File, doc.FormPos.Line, doc.FormPos.Column,
                         "The form is a " + std::string(doc.ClassName) + ", not a " + std::string(rootClass.Name));
    // Components that root owned earlier lie below this index. The area check and the clean-up
    // after an error start from it and leave those alone.
    const int before = root.ComponentCount();
    TReadProgress at;
    try {
        // Pictures are weighed before they are decoded, the form's and the
        // image controls' areas once they are read (their pixels are taken
        // only when drawn on or at a stage's first frame).
        TPixelBudget budget(doc.Limits);
        budget.AddPictures(doc.Data.Props, at);
        for (const TStoredComponent& c : doc.Data.Components) {
            at.Component = &c;
            budget.AddPictures(c.Props, at);
        }
        // The reader records in at which component and property it is working on. It must be given
        // doc.Data itself and not a copy, since the catch below turns those pointers back into
        // indexes.
        ReadComponents(root, rootClass, doc.Data, &at);
        // A form class's field that the text does not fill would stay null.
        at = {};
        if (const TFieldInfo* field = MissingField(doc, rootClass))
            throw EInvalidOperation(std::string(rootClass.Name) + " has the field " + std::string(field->Name) +
                                    ", but " + doc.File + " has no component " + std::string(field->Name) +
                                    ": add 'object " + std::string(field->Name) + ": <its class>' ... 'end' to " +
                                    std::string(doc.Data.Name) + ", or remove the field from the form class");
        budget.Add(root.Name, root.ClientWidth(), root.ClientHeight());
        // Relies on components being created in the order of the text, so that stored component i
        // is root's component before + i. The second condition keeps the index within what root
        // really owns.
        for (std::size_t i = 0; i < doc.Data.Components.size() && before + static_cast<int>(i) < root.ComponentCount();
             ++i) {
            at.Component = &doc.Data.Components[i];
            if (const auto* image = dynamic_cast<const TImage*>(root.Components(before + static_cast<int>(i))))
                budget.Add(at.Component->Name, image->Width(), image->Height());
        }
    } catch (const std::exception& e) {
        // Free what this read created, last first, and clear the fields that
        // pointed to it.
        while (root.ComponentCount() > before) {
            // The unique_ptr deletes the component at the end of each round, after its name has
            // been used to find the field. The loop ends because a destroyed component leaves its
            // owner's list.
            std::unique_ptr<TComponent> created(root.Components(root.ComponentCount() - 1));
            if (const TFieldInfo* field = rootClass.FindField(created->Name)) field->Bind(root, nullptr);
        }
        TPos pos = doc.FormPos;
        if (at.Component) {
            // at.Component and at.Prop point into the vectors of doc.Data, so subtracting the
            // start of the vector gives the index into the lists of places. The most exact place
            // known is used: the property, else the component, else the form.
            const auto c = static_cast<std::size_t>(at.Component - doc.Data.Components.data());
            pos = at.Prop ? doc.PropPos[c][static_cast<std::size_t>(at.Prop - at.Component->Props.data())]
                          : doc.ComponentPos[c];
        } else if (at.Prop) {
            pos = doc.FormPropPos[static_cast<std::size_t>(at.Prop - doc.Data.Props.data())];
        }
        throw EFormError(doc.File, pos.Line, pos.Column,
                         ReadError(e, at.Component ? at.Component->Name : doc.Data.Name, at.Prop));
    }
}

void ReadFormText(TForm& root, const TClassInfo& rootClass, std::string_view text, const TFormTextOptions& options) {
    TFormText(text, options).ReadInto(root, rootClass);
}

// options is taken by value so that FileName can be set to the path. Errors then name this file,
// and pictures are looked up relative to its folder. A file that cannot be read has no text to
// point into, so that error is placed at 1:1.
void ReadFormFile(TForm& root, const TClassInfo& rootClass, const std::string& path, TFormTextOptions options) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = detail::ReadRegularFile(path, options.Limits.FormFileBytes);
    } catch (const detail::EFileRead& e) {
        throw EFormError(path, 1, 1, std::string("Cannot read the form file: ") + e.what());
    }
    // A view of the local bytes is enough, because Parse makes its own copy before this function
    // returns.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    options.FileName = path;
    ReadFormText(root, rootClass, text, options);
}

// ---------------------------------------------------------------------------
// The writer

namespace {

// Writes a string so that TLexer::String reads back the same bytes. A quote and a backslash get a
// backslash before them, a line feed and a tab their short escapes, and other control bytes two
// digits, so byte 1 becomes \x01. Bytes from 0x80 on are written as they are, which keeps UTF-8
// readable.
void Quote(std::string& out, std::string_view text) {
    out += '\'';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '\'';
}

void Real(std::string& out, double v, std::string_view prop) {
    if (!std::isfinite(v)) throw EInvalidOperation("The value of " + std::string(prop) + " is not a finite number");
    char buffer[32];
    const auto [end, ec] = detail::RealToChars(std::begin(buffer), std::end(buffer), v);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out += text;
    // Without a dot or an exponent the lexer would read the number back as an integer, so 2 is
    // written as 2.0. A text like 1e+20 is already real to it and stays.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";  // stays a real number
}

// Writes one value in the form that ParseValue reads. The last branch is what remains of the
// variant, a picture, and the only one that uses the picture argument; the others ignore it.
void Value(std::string& out, const TPropValue& value, std::string_view prop, const std::string& picture) {
    if (const auto* b = std::get_if<bool>(&value)) {
        out += *b ? "True" : "False";
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        Real(out, *d, prop);
    } else if (const auto* s = std::get_if<std::string_view>(&value)) {
        Quote(out, *s);
    } else if (const auto* id = std::get_if<TIdent>(&value)) {
        out += id->Name;
    } else if (const auto* set = std::get_if<TSetValue>(&value)) {
        out += '[';
        for (std::size_t k = 0; k < set->Items.size(); ++k) {
            if (k) out += ", ";
            out += set->Items[k].Name;
        }
        out += ']';
    } else {
        out += "picture ";
        Quote(out, picture);
    }
}

void Values(std::string& out, const TComponent& owner, const std::vector<TStoredProp>& props, std::string_view indent,
            const TPictureNamer& pictures) {
    for (const TStoredProp& p : props) {
        std::string picture;
        // The namer is called once for each picture property, in the order of writing. The one in
        // WriteFormFile depends on that, as it remembers the component it was last called for.
        if (const auto* data = std::get_if<TPictureData>(&p.Value)) picture = pictures(owner, p.Name, data->Bytes);
        out += indent;
        out += p.Name;
        out += " = ";
        Value(out, p.Value, p.Name, picture);
        out += '\n';
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// What would not read back as written

namespace {

// The same rule as the lexer's for an identifier, in ASCII letters only, so a name that passes is
// read back as a single token.
bool IsName(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) return false;
    return std::all_of(s.begin(), s.end(), IsIdentChar);
}

bool IsKeyword(std::string_view s) { return SameName(s, "object") || SameName(s, "end"); }

// Looks for names and values that the writer would put into the text but the parser would refuse
// or take for something else. The first one found is thrown as an EFormError at 1:1, because there
// is no text yet to point into.
class TFormCheck {
public:
    explicit TFormCheck(const std::string& file) : file_(file) {}

    void Form(const TStoredForm& data, const TClassInfo& rootClass) {
        const std::string who = "the form '" + std::string(data.Name) + "' (" + std::string(rootClass.Name) + ")";
        Name(data.Name, "the form (" + std::string(rootClass.Name) + ")", who);
        Values(data.Props, who);
        // Maps the lower-case name to the name as written, so that Button1 and BUTTON1 meet on one
        // key and the message can still show the earlier spelling.
        std::unordered_map<std::string, std::string_view> seen;
        seen.reserve(data.Components.size());
        for (std::size_t i = 0; i < data.Components.size(); ++i) {
            const TStoredComponent& c = data.Components[i];
            const std::string cls = c.Class ? std::string(c.Class->Name) : std::string("?");
            const std::string named = "component '" + std::string(c.Name) + "' (" + cls + ")";
            // A component without a name is described by its number, counted from 1, since the
            // message has nothing else to call it by.
            Name(c.Name, "component " + std::to_string(i + 1) + " (" + cls + ")", named);
            const auto [it, fresh] = seen.emplace(Lower(c.Name), c.Name);
            if (!fresh)
                Refuse(named, "component '" + std::string(it->second) +
                                  "' has the same name; names are matched without regard to case");
            Values(c.Props, named);
        }
    }

private:
    [[noreturn]] void Refuse(const std::string& who, const std::string& rule) const {
        throw EFormError(file_, 1, 1, "Cannot write " + who + ": " + rule);
    }

    static std::string Lower(std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }

    // Names: an identifier that is not a keyword. This also keeps a picture's
    // file name, made from the component's name, inside the form's folder.
    void Name(std::string_view name, const std::string& unnamed, const std::string& who) const {
        if (name.empty()) Refuse(unnamed, "it has no name");
        if (!IsName(name)) Refuse(who, "a name is a letter or '_' followed by letters, digits or '_'");
        if (IsKeyword(name)) Refuse(who, "'object' and 'end' are keywords, not names");
    }

    void Values(const std::vector<TStoredProp>& props, const std::string& who) const {
        for (const TStoredProp& p : props) {
            const std::string prop(p.Name);
            std::size_t from = 0;
            for (;;) {  // dotted parts, each a name
                const std::size_t dot = prop.find('.', from);
                // After the last dot find returns npos, and the length npos - from is cut by
                // substr to what is left. Font..Name has an empty part between its dots, which
                // IsName refuses.
                const std::string_view part = std::string_view(prop).substr(from, dot - from);
                if (!IsName(part) || IsKeyword(part)) Refuse(who, "the property name '" + prop + "' is not a name");
                if (dot == std::string::npos) break;
                from = dot + 1;
            }
            const auto identifier = [&](std::string_view id) {
                if (!IsName(id) || IsKeyword(id))
                    Refuse(who, "the value '" + std::string(id) + "' of " + prop + " is not an identifier");
            };
            if (const auto* d = std::get_if<double>(&p.Value); d && !std::isfinite(*d))
                Refuse(who, "the value of " + prop + " is not a finite number");
            if (const auto* id = std::get_if<TIdent>(&p.Value)) {
                identifier(id->Name);
                if (SameName(id->Name, "True") || SameName(id->Name, "False"))  // would read back as a Boolean
                    Refuse(who, "the value '" + std::string(id->Name) + "' of " + prop + " is not an identifier");
            }
            if (const auto* set = std::get_if<TSetValue>(&p.Value))
                for (const TIdent& item : set->Items) identifier(item.Name);
        }
    }

    const std::string& file_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The text

namespace {

// Builds the text in memory in the order the parser demands: the form's values first, then the
// components one after another, each closed by its own end. The indentation is for the reader; the
// lexer skips it.
std::string FormText(const TForm& root, const TClassInfo& rootClass, const TStoredForm& data,
                     const TPictureNamer& pictures) {
    std::string out = "object " + std::string(data.Name) + ": " + std::string(rootClass.Name) + "\n";
    Values(out, root, data.Props, "  ", pictures);
    for (std::size_t i = 0; i < data.Components.size(); ++i) {
        const TStoredComponent& c = data.Components[i];
        out += "  object " + std::string(c.Name) + ": " + std::string(c.Class->Name) + "\n";
        // The namer needs the live component, not the stored one. This relies on data.Components
        // standing in the same order as root's components, without gaps.
        Values(out, *root.Components(static_cast<int>(i)), c.Props, "    ", pictures);
        out += "  end\n";
    }
    out += "end\n";
    return out;
}

/// The form data of `root`, checked: EFormError (naming `file`) for a form
/// that would not read back as written.
TStoredForm CheckedForm(const TForm& root, const TClassInfo& rootClass, TWriter& writer, const std::string& file) {
    TStoredForm data;
    try {
        data = WriteComponents(root, rootClass, writer);
    } catch (const EInvalidOperation& e) {
        throw EFormError(file, 1, 1, e.what());  // a class that cannot be written
    }
    TFormCheck(file).Form(data, rootClass);
    return data;
}

}  // namespace

// Produces the text without touching a file; what becomes of the pictures is up to the caller's
// namer. With no path to show, errors name the file as "form".
std::string WriteFormText(const TForm& root, const TClassInfo& rootClass, const TPictureNamer& pictures) {
    TWriter writer(root, &rootClass);
    return FormText(root, rootClass, CheckedForm(root, rootClass, writer, "form"), pictures);
}

// ---------------------------------------------------------------------------
// The form file

namespace {

// Files the writer reads back (the text it replaces, pictures already in
// place) are at most this large; larger ones are left as they are.
constexpr std::size_t kReadBackLimit = std::size_t{256} << 20;

std::string Fingerprint(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    std::string out(16, '0');
    // Fills the digits from the right, four bits at a time, so the result has 16 lower-case digits
    // with leading zeros: the hash 0xab would give 00000000000000ab. IsOwnPictureName checks for
    // this very shape.
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = "0123456789abcdef"[h & 15];
    return out;
}

/// The picture names `text` gives (as `picture 'NAME'`); none when it is not
/// form text.
std::vector<std::string> PictureNames(std::string_view text, const std::string& file) {
    // Uses the lexer alone, so text with unknown classes or properties still gives up its picture
    // names. A string counts when the token just before it is the word picture.
    std::vector<std::string> names;
    try {
        TLexer lex(text, file, TPos{});
        bool afterPicture = false;
        for (TToken t = lex.Next(); t.Kind != TTok::End; t = lex.Next()) {
            if (afterPicture && t.Kind == TTok::String) names.push_back(std::move(t.Str));
            afterPicture = t.Kind == TTok::Ident && SameName(t.Text, "picture");
        }
    } catch (const EFormError&) {
        // Names found before the failure are dropped too. The list decides which files
        // WriteFormFile may remove, and a text it cannot read to the end gives no ground for
        // removing any.
        names.clear();
    }
    return names;
}

/// A picture this writer stored for the form file `fileName`:
/// FILENAME.COMPONENT[.PROPERTY].FINGERPRINT.png, the fingerprint that of
/// the picture's bytes (so a changed picture gets a new name).
bool IsOwnPictureName(std::string_view name, const std::string& fileName) {
    constexpr std::string_view end = ".png";
    constexpr std::size_t kPrint = 16;
    // A name with a path separator is refused, which keeps the later removal inside the form's
    // folder. The length test makes sure that the 16 digits, their dots and the ending fit behind
    // the file name, so the substr positions below cannot run below zero.
    if (name.find_first_of("/\\") != std::string_view::npos || !name.starts_with(fileName + ".") ||
        !name.ends_with(end) || name.size() < fileName.size() + 1 + kPrint + 1 + end.size())
        return false;
    const std::string_view print = name.substr(name.size() - end.size() - kPrint, kPrint);
    return name[name.size() - end.size() - kPrint - 1] == '.' &&
           std::all_of(print.begin(), print.end(), [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); });
}

}  // namespace

// Saves the form and its pictures in four stages: build and check the text in memory, note the
// pictures the old text names, commit the new files as a set, then remove old pictures no longer
// named. The removal has to follow the commit, because until then the old text still needs its
// pictures.
void WriteFormFile(const TForm& root, const TClassInfo& rootClass, const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    const std::string fileName = fs::path(path).filename().string();
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw EFormError(path, 1, 1, "Cannot write the file: the path does not end in a file name");

    // Everything in memory and checked before anything on disk changes.
    TWriter writer(root, &rootClass);
    const TStoredForm data = CheckedForm(root, rootClass, writer, path);
    struct TPictureFile {
        std::string Name;
        std::span<const std::uint8_t> Bytes;
    };
    // The spans refer to picture bytes behind data and writer. Both are locals declared above, so
    // the bytes last until the files are written.
    std::vector<TPictureFile> pictures;
    const TComponent* last = nullptr;
    const std::string text = FormText(
        root, rootClass, data, [&](const TComponent& c, std::string_view prop, std::span<const std::uint8_t> png) {
            // A component's first picture is named FILE.COMPONENT.FINGERPRINT.png, and a further
            // one of the same component gets the property name in between to keep them apart.
            // Comparing with last is enough because the pictures of one component are named one
            // after another.
            std::string name = fileName + "." + c.Name + (&c == last ? "." + std::string(prop) : std::string()) + "." +
                               Fingerprint(png) + ".png";
            last = &c;
            pictures.push_back({name, png});
            return name;
        });

    std::vector<std::uint8_t> bytes;
    // Read now, because the commit below replaces this text. If the old file is absent, unreadable
    // or above the limit the list is empty, and no old picture is removed.
    const std::vector<std::string> oldPictures =
        detail::ReadSmallFile(path, kReadBackLimit, bytes)
            ? PictureNames(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path)
            : std::vector<std::string>{};
    detail::RemoveStaleTemporaries(folder, fileName);

    // Pictures first, under names no earlier picture of other content had;
    // one already in place with the same bytes is kept. The text goes last:
    // the form file never names a picture that is not there.
    detail::TFileSet files(folder);
    // A path that is a bare file name has an empty folder, which here means the current one.
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    for (const TPictureFile& p : pictures) {
        // The name contains the fingerprint, but equal names do not prove equal content, so the
        // bytes themselves are compared. A file that cannot be read back is written again.
        if (detail::ReadSmallFile(dir / p.Name, kReadBackLimit, bytes) &&
            std::equal(bytes.begin(), bytes.end(), p.Bytes.begin(), p.Bytes.end()))
            continue;
        files.Add(p.Name, p.Bytes);
    }
    files.Add(fileName, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    files.Commit();

    // The pictures of the text just replaced that this one does not name
    // again: removed if this writer made them (name and fingerprint agree).
    for (const std::string& old : oldPictures) {
        if (!IsOwnPictureName(old, fileName)) continue;
        // A picture the new text still uses stays. Names are compared without regard to case, so a
        // file is also kept where two spellings may mean the same file.
        if (std::any_of(pictures.begin(), pictures.end(), [&](const TPictureFile& p) { return SameName(p.Name, old); }))
            continue;
        if (!detail::ReadSmallFile(dir / old, kReadBackLimit, bytes)) continue;
        // The last 20 characters are the 16 digits and .png. The content must still match them, so
        // a file that was edited or replaced under this name is left alone.
        if (old.compare(old.size() - 20, 16, Fingerprint(bytes)) != 0) continue;  // "FINGERPRINT.png"
        std::error_code ec;
        // The error code is ignored on purpose: the form is already saved, and a leftover picture
        // does not make it wrong.
        fs::remove(dir / old, ec);
    }
    files.Sync();  // the new text and the removals on the disk
}

}  // namespace desk
