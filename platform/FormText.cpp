/*
 * Parses the text form of a form description into a tree of objects (line, name, class name,
 * properties, children) and converts that tree to and from a compact binary form. The Parser keeps
 * one position and a line counter over the text and throws FormTextError with the current line on
 * any malformed input. Encode serializes the tree with Writer as LEB128 numbers and
 * length-prefixed strings, then puts a magic tag and the uncompressed size before an
 * LZ77-compressed body. Decode checks the tag and size, decompresses, and Reader reads the fields
 * back in the order Writer wrote them, requiring every byte to be used.
 */
#include "FormText.h"

#include "Leb128.h"
#include "Lz77.h"

#include <cctype>

namespace formtext {

namespace {

constexpr char kMagic[4] = {'S', 'F', 'X', 'F'};
// Deeper nesting than any form needs; it keeps a crafted description from exhausting the stack.
constexpr int kMaxDepth = 64;
// The decoded tree of a form is a few hundred kilobytes; a larger size is damage, not a form.
constexpr std::uint64_t kMaxTreeSize = 64u << 20;

std::string AtLine(const std::string& message, int line) {
  return line > 0 ? "Line " + std::to_string(line) + ": " + message : message;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A dot continues an identifier, so a dotted word such as a.b is read as one name; digits and dots
// cannot start one.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The whole text must be exactly one object; any non-blank text after its "end" fails.
  TObject ParseRoot() {
    TObject root = ParseObject(0);
    SkipBlanks();
    if (pos_ < text_.size()) Fail("text after the last \"end\"");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw FormTextError(message, line_); }

  // Only this method advances line_; strings reject a newline, and hex digits are read only after
  // AtEnd has skipped blanks.
  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }

  // At the end of the text this returns '\0', so a caller expecting a specific character fails
  // instead of reading past the text.
  char Peek() { return AtEnd() ? '\0' : text_[pos_]; }

  std::string Ident(const char* what) {
    SkipBlanks();
    if (pos_ >= text_.size() || !IsIdentStart(text_[pos_])) Fail(std::string("expected ") + what);
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected \"") + c + "\"");
    ++pos_;
  }

  // Depth starts at 0 for the root, so with kMaxDepth 64 up to 65 levels are accepted. The line is
  // taken after blanks, so it is the line of the "object" keyword.
  TObject ParseObject(int depth) {
    if (depth > kMaxDepth) Fail("objects nested too deeply");
    SkipBlanks();
    TObject object;
    object.Line = line_;
    if (Ident("\"object\"") != "object") Fail("expected \"object\"");
    object.Name = Ident("an object name");
    Expect(':');
    object.ClassName = Ident("a class name");
    for (;;) {
      if (AtEnd()) Fail("missing \"end\" of object " + object.Name);
      // Taken after AtEnd skipped blanks, so this is the line of the property name.
      const int line = line_;
      const std::string word = Ident("a property name, \"object\" or \"end\"");
      if (word == "end") return object;
      if (word == "object") {
        // Ident consumed exactly this word, so stepping back lets the nested call read "object"
        // itself.
        pos_ -= word.size();
        object.Children.push_back(ParseObject(depth + 1));
        continue;
      }
      Expect('=');
      object.Properties.push_back(TProperty{word, ParseValue(), line});
    }
  }

  // The kind is chosen by the first non-blank character; "Visible = True" yields Boolean with
  // Integer 1 and empty Text, while "Color = clBtnFace" yields Ident.
  TValue ParseValue() {
    TValue value;
    const char c = Peek();
    if (c == '\'') {
      value.Kind = TValueKind::String;
      value.Text = ParseString();
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      value.Kind = TValueKind::Integer;
      value.Integer = ParseInteger();
    } else if (c == '[') {
      value.Kind = TValueKind::Set;
      ++pos_;
      // "[]" gives an empty set; a trailing comma fails because another element is then required.
      if (Peek() != ']') {
        value.Set.push_back(Ident("a set element"));
        while (Peek() == ',') {
          ++pos_;
          value.Set.push_back(Ident("a set element"));
        }
      }
      Expect(']');
    } else if (c == '{') {
      value.Kind = TValueKind::Binary;
      ++pos_;
      value.Data = ParseHex();
    } else if (IsIdentStart(c)) {
      value.Text = Ident("a value");
      if (value.Text == "True" || value.Text == "False") {
        value.Kind = TValueKind::Boolean;
        value.Integer = value.Text == "True";
        value.Text.clear();
      } else {
        value.Kind = TValueKind::Ident;
      }
    } else {
      Fail("expected a value");
    }
    return value;
  }

  // Entered on the opening quote; a doubled quote stands for one, so 'it''s' reads as it's.
  std::string ParseString() {
    ++pos_;
    std::string result;
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("unterminated string");
      const char c = text_[pos_++];
      if (c != '\'') {
        result += c;
      } else if (pos_ < text_.size() && text_[pos_] == '\'') {
        result += '\'';
        ++pos_;
      } else {
        return result;
      }
    }
  }

  // Accepts -2147483648 through 2147483647: "-2147483648" passes as 0x80000000 with the sign,
  // while "2147483648" without it fails.
  std::int64_t ParseInteger() {
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) Fail("expected digits");
    std::int64_t value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      // Checked before each digit, so the value is at most 0x7FFFFFFF times 10 plus 9 and cannot
      // overflow the 64-bit accumulator.
      if (value > 0x7FFFFFFF) Fail("integer out of range");
      value = value * 10 + (text_[pos_++] - '0');
    }
    // Rejects digits run into a name or a dot, such as 12abc or 1.5.
    if (pos_ < text_.size() && IsIdentChar(text_[pos_])) Fail("invalid integer");
    if (value > 0x80000000LL || (!negative && value > 0x7FFFFFFF)) Fail("integer out of range");
    return negative ? -value : value;
  }

  // Digits pair up high nibble first, so {0A1b} gives 0x0A, 0x1B; blanks and line breaks may fall
  // between digits because AtEnd skips them.
  std::vector<std::uint8_t> ParseHex() {
    std::vector<std::uint8_t> data;
    int high = -1;
    for (;;) {
      if (AtEnd()) Fail("missing \"}\"");
      const char c = text_[pos_++];
      if (c == '}') break;
      const int digit = HexDigit(c);
      if (digit < 0) Fail("invalid hexadecimal digit");
      if (high < 0) {
        high = digit;
      } else {
        data.push_back(static_cast<std::uint8_t>(high << 4 | digit));
        high = -1;
      }
    }
    if (high >= 0) Fail("odd number of hexadecimal digits");
    return data;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Writer {
 public:
  // The field order here must match Reader::Object exactly: line, name, class, property count,
  // each property's line, name and value, then child count and children.
  void Object(const TObject& object) {
    Number(static_cast<std::uint64_t>(object.Line));
    Text(object.Name);
    Text(object.ClassName);
    Number(object.Properties.size());
    for (const TProperty& property : object.Properties) {
      Number(static_cast<std::uint64_t>(property.Line));
      Text(property.Name);
      Value(property.Value);
    }
    Number(object.Children.size());
    for (const TObject& child : object.Children) Object(child);
  }

  std::vector<std::uint8_t> bytes;

 private:
  void Number(std::uint64_t value) { leb128::Put(bytes, value); }
  void Text(const std::string& text) {
    Number(text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void Value(const TValue& value) {
    // The kind byte goes first as its raw enum value; Reader rejects anything above Binary.
    bytes.push_back(static_cast<std::uint8_t>(value.Kind));
    switch (value.Kind) {
      case TValueKind::Integer:
      case TValueKind::Boolean:
        // Zigzag keeps small negatives short: 0 to 0, -1 to 1, 1 to 2, -2 to 3; a Boolean True is
        // stored as 2.
        Number((static_cast<std::uint64_t>(value.Integer) << 1) ^ static_cast<std::uint64_t>(value.Integer >> 63));
        break;
      case TValueKind::String:
      case TValueKind::Ident:
        Text(value.Text);
        break;
      case TValueKind::Set:
        Number(value.Set.size());
        for (const std::string& element : value.Set) Text(element);
        break;
      case TValueKind::Binary:
        Number(value.Data.size());
        bytes.insert(bytes.end(), value.Data.begin(), value.Data.end());
        break;
    }
  }
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  TObject Root() {
    TObject root = Object(0);
    if (pos_ != size_) Fail();
    return root;
  }

 private:
  [[noreturn]] static void Fail() { throw FormTextError("Invalid binary form data", 0); }

  TObject Object(int depth) {
    if (depth > kMaxDepth) Fail();
    TObject object;
    object.Line = Line();
    object.Name = Text();
    object.ClassName = Text();
    for (std::uint64_t n = Count(); n > 0; --n) {
      TProperty property;
      property.Line = Line();
      property.Name = Text();
      property.Value = Value();
      object.Properties.push_back(std::move(property));
    }
    for (std::uint64_t n = Count(); n > 0; --n) object.Children.push_back(Object(depth + 1));
    return object;
  }

  std::uint64_t Number() {
    std::uint64_t value = 0;
    if (!leb128::Get(data_, size_, pos_, value)) Fail();
    return value;
  }
  // Lines must fit an int, the type of TObject::Line and TProperty::Line.
  int Line() {
    const std::uint64_t line = Number();
    if (line > 0x7FFFFFFF) Fail();
    return static_cast<int>(line);
  }
  // A count of items that each take at least one byte cannot exceed what remains.
  std::uint64_t Count() {
    const std::uint64_t count = Number();
    // pos_ never exceeds size_, so this subtraction cannot wrap; Text and Binary lengths go
    // through here too, which keeps their copies inside the data.
    if (count > size_ - pos_) Fail();
    return count;
  }
  std::string Text() {
    const std::uint64_t length = Count();
    std::string text(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(length));
    pos_ += static_cast<std::size_t>(length);
    return text;
  }
  TValue Value() {
    if (pos_ >= size_) Fail();
    TValue value;
    const std::uint8_t kind = data_[pos_++];
    // Only kinds from 0 up to Binary's value, the range Writer emits, pass before the cast.
    if (kind > static_cast<std::uint8_t>(TValueKind::Binary)) Fail();
    value.Kind = static_cast<TValueKind>(kind);
    switch (value.Kind) {
      case TValueKind::Integer:
      case TValueKind::Boolean: {
        const std::uint64_t zigzag = Number();
        // Undoes the zigzag: 3 gives 1 XOR -1, which is -2.
        value.Integer = static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
        break;
      }
      case TValueKind::String:
      case TValueKind::Ident:
        value.Text = Text();
        break;
      case TValueKind::Set:
        for (std::uint64_t n = Count(); n > 0; --n) value.Set.push_back(Text());
        break;
      case TValueKind::Binary: {
        const std::uint64_t length = Count();
        value.Data.assign(data_ + pos_, data_ + pos_ + length);
        pos_ += static_cast<std::size_t>(length);
        break;
      }
    }
    return value;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

FormTextError::FormTextError(const std::string& message, int line)
    : std::runtime_error(AtLine(message, line)), line_(line) {}

TObject ParseText(std::string_view text) { return Parser(text).ParseRoot(); }

// The uncompressed size written before the body lets Decode bound and check decompression before
// reading the tree.
std::vector<std::uint8_t> Encode(const TObject& root) {
  Writer writer;
  writer.Object(root);
  std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
  leb128::Put(bytes, writer.bytes.size());
  const std::vector<std::uint8_t> packed = lz77::Compress(writer.bytes.data(), writer.bytes.size());
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  return bytes;
}

TObject Decode(const std::uint8_t* data, std::size_t size) {
  const auto fail = [] { throw FormTextError("Invalid binary form data", 0); };
  if (size < sizeof kMagic || std::string_view(reinterpret_cast<const char*>(data), sizeof kMagic) !=
                                  std::string_view(kMagic, sizeof kMagic))
    fail();
  std::size_t pos = sizeof kMagic;
  std::uint64_t treeSize = 0;
  // A size above kMaxTreeSize (64 MiB) fails before any buffer is allocated for it.
  if (!leb128::Get(data, size, pos, treeSize) || treeSize > kMaxTreeSize) fail();
  std::vector<std::uint8_t> tree;
  // Decompression gets the expected size, and any failure it reports becomes the same invalid-data
  // error.
  if (!lz77::Decompress(data + pos, size - pos, static_cast<std::size_t>(treeSize), tree)) fail();
  return Reader(tree.data(), tree.size()).Root();
}

}  // namespace formtext
