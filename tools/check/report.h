// The report of tovira-check: sections of lines, each line with a severity and its text in
// Chinese and English, and beside them the same facts as data for the JSON form.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovira::check {

// A JSON value: null, a boolean, an integer, a text (UTF-8), an array or an object whose members
// keep the order they were added in.
class Json {
 public:
  enum class Kind { Null, Bool, Integer, Text, Array, Object };
  Json() = default;
  Json(bool value) : kind_(Kind::Bool), integer_(value) {}
  // Every integer type, so no call is ambiguous on either build.
  Json(int value) : kind_(Kind::Integer), integer_(value) {}
  Json(long value) : kind_(Kind::Integer), integer_(value) {}
  Json(long long value) : kind_(Kind::Integer), integer_(value) {}
  Json(unsigned value) : kind_(Kind::Integer), integer_(value) {}
  Json(unsigned long value) : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)) {}
  Json(unsigned long long value) : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)) {}
  Json(std::string value) : kind_(Kind::Text), text_(std::move(value)) {}
  Json(const char* value) : kind_(Kind::Text), text_(value) {}
  static Json Array() { Json j; j.kind_ = Kind::Array; return j; }
  static Json Object() { Json j; j.kind_ = Kind::Object; return j; }
  static Json Texts(const std::vector<std::string>& texts);

  Json& Add(Json value);                           // appends to an array
  Json& Set(const std::string& name, Json value);  // adds a member to an object
  std::string Serialize() const;
  // The member of an object by name, or nullptr.
  const Json* Find(const std::string& name) const;

 private:
  void Write(std::string& out, int indent) const;
  Kind kind_ = Kind::Null;
  int64_t integer_ = 0;
  std::string text_;
  std::vector<std::pair<std::string, Json>> members_;  // object members; array items unnamed
};

enum class Severity { Ok, Note, Warning, Problem };
enum class Language { Chinese, English };

// One message in both languages.
struct Text {
  std::string zh;
  std::string en;
};

// The text in one language.
const std::string& In(const Text& text, Language language);

// A text that reads the same in both languages: a name, a number.
inline Text Same(std::string text) { return {text, text}; }

// A message from two patterns in which each "{}" takes the next argument, inserted as it is (the
// arguments are never read as patterns).
Text Say(const char8_t* zh, const char8_t* en, std::initializer_list<std::string> args = {});
// The same with arguments that differ between the languages: the Chinese pattern takes the zh form
// of each, the English pattern its en form.
Text SayEach(const char8_t* zh, const char8_t* en, std::initializer_list<Text> args);

// A text of the library's log (UTF-8), quoted as it appears in the log: the English report gives
// its meaning after it, so a reader who has no Chinese knows what to look for and what it says.
Text LogQuote(const std::string& logged, const std::string& meaning);

struct Line {
  Severity severity;
  std::string code;  // a stable name for shop software: "library-missing", "config-reset", ...
  Text text;
};

struct Section {
  Section(std::string sectionKey, Text sectionTitle) : key(std::move(sectionKey)), title(std::move(sectionTitle)) {}

  std::string key;  // the section's member name in the JSON form
  Text title;
  std::vector<Line> lines;
  Json data = Json::Object();

  void Add(Severity severity, std::string code, Text text) {
    lines.push_back({severity, std::move(code), std::move(text)});
  }
};

struct Report {
  std::string folder;
  std::vector<Section> sections;

  // 1 when a line is a problem, or a warning with strict; 0 otherwise.
  int ExitCode(bool strict) const;
};

std::string RenderText(const Report& report, Language language, bool strict);
std::string RenderJson(const Report& report, Language language, bool strict);

}  // namespace tovira::check
