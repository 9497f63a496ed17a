// Form descriptions: the text form kept in the source tree and the compact binary form compiled
// into the executable, both read into the same tree of objects and properties.
//
// Text form:
//   object fmSfxForm: TfmSfxForm
//     Caption = 'fmSfxForm'          strings in single quotes, '' for a quote
//     ClientWidth = 326              integers, optionally negative
//     Position = poScreenCenter      identifiers (enumeration values, colours, references)
//     AutoSize = True                booleans
//     Font.Style = []                sets of identifiers
//     Image.Data = {424D36B6...}     binary data in hexadecimal, over any number of lines
//     object btnCancel: TjmButton    nested objects, each closed by "end"
//     end
//   end
//
// Binary form: "SFXF", the size of the encoded tree as a varint, then the tree compressed with
// lz77 (Lz77.h). The tree is the root object; an object is its line, name, class name, property
// count, properties, child count and children; a property is its line, name, kind byte and
// value. Numbers are unsigned LEB128 varints (integers zigzag-encoded), texts UTF-8 with their
// byte count in front. Line numbers are kept so that an error names the line of the text.
//
// Portable code: the build-time converter and the stub share this one definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace formtext {

enum class TValueKind : std::uint8_t { Integer, String, Ident, Boolean, Set, Binary };

struct TValue {
  TValueKind Kind = TValueKind::Integer;
  std::int64_t Integer = 0;       // Integer; Boolean as 0 or 1
  std::string Text;               // String (UTF-8) and Ident
  std::vector<std::string> Set;   // Set
  std::vector<std::uint8_t> Data; // Binary
  bool operator==(const TValue&) const = default;
};

struct TProperty {
  std::string Name;
  TValue Value;
  int Line = 0;
  bool operator==(const TProperty&) const = default;
};

struct TObject {
  std::string Name;
  std::string ClassName;
  int Line = 0;
  std::vector<TProperty> Properties;
  std::vector<TObject> Children;
  bool operator==(const TObject&) const = default;
};

// A malformed description; the message names the line where that is known.
class FormTextError : public std::runtime_error {
 public:
  FormTextError(const std::string& message, int line);
  int Line() const { return line_; }

 private:
  int line_;
};

TObject ParseText(std::string_view text);

std::vector<std::uint8_t> Encode(const TObject& root);
// Every length and count is checked against what remains of the data.
TObject Decode(const std::uint8_t* data, std::size_t size);

}  // namespace formtext
