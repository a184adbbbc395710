#include "tools/check/report.h"

#include <cstdio>
#include <vector>

#include "tools/check/utf8.h"

namespace tovira::check {
namespace {

template <typename Args>
std::string Fill(const std::string& pattern, const Args& args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next != args.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

void WriteString(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::Ok: return "ok";
    case Severity::Note: return "note";
    case Severity::Warning: return "warning";
    case Severity::Problem: return "problem";
  }
  return "ok";
}

struct Tally {
  int problems = 0;
  int warnings = 0;
};

Tally Count(const Report& report) {
  Tally tally;
  for (const Section& section : report.sections) {
    for (const Line& line : section.lines) {
      if (line.severity == Severity::Problem) ++tally.problems;
      if (line.severity == Severity::Warning) ++tally.warnings;
    }
  }
  return tally;
}

}  // namespace

const std::string& In(const Text& text, Language language) {
  return language == Language::Chinese ? text.zh : text.en;
}

Text Say(const char8_t* zh, const char8_t* en, std::initializer_list<std::string> args) {
  return {Fill(Utf8Text(zh), args), Fill(Utf8Text(en), args)};
}

Text SayEach(const char8_t* zh, const char8_t* en, std::initializer_list<Text> args) {
  std::vector<std::string> zhArgs, enArgs;
  for (const Text& arg : args) {
    zhArgs.push_back(arg.zh);
    enArgs.push_back(arg.en);
  }
  return {Fill(Utf8Text(zh), zhArgs), Fill(Utf8Text(en), enArgs)};
}

Text LogQuote(const std::string& logged, const std::string& meaning) {
  const std::string quoted = "\"" + logged + "\"";
  return {quoted, quoted + " (" + meaning + ")"};
}

Json Json::Texts(const std::vector<std::string>& texts) {
  Json array = Array();
  for (const std::string& text : texts) array.Add(text);
  return array;
}

Json& Json::Add(Json value) {
  members_.emplace_back(std::string(), std::move(value));
  return members_.back().second;
}

Json& Json::Set(const std::string& name, Json value) {
  members_.emplace_back(name, std::move(value));
  return members_.back().second;
}

const Json* Json::Find(const std::string& name) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const auto& [member, value] : members_) {
    if (member == name) return &value;
  }
  return nullptr;
}

std::string Json::Serialize() const {
  std::string out;
  Write(out, 0);
  out += '\n';
  return out;
}

void Json::Write(std::string& out, int indent) const {
  switch (kind_) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += integer_ != 0 ? "true" : "false"; return;
    case Kind::Integer: out += std::to_string(integer_); return;
    case Kind::Text: WriteString(out, text_); return;
    case Kind::Array:
    case Kind::Object: break;
  }
  const bool object = kind_ == Kind::Object;
  out += object ? '{' : '[';
  if (members_.empty()) {
    out += object ? '}' : ']';
    return;
  }
  std::string inner(static_cast<size_t>(indent + 2), ' ');
  for (size_t i = 0; i < members_.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += inner;
    if (object) {
      WriteString(out, members_[i].first);
      out += ": ";
    }
    members_[i].second.Write(out, indent + 2);
  }
  out += '\n' + std::string(static_cast<size_t>(indent), ' ') + (object ? '}' : ']');
}

int Report::ExitCode(bool strict) const {
  Tally tally = Count(*this);
  return tally.problems > 0 || (strict && tally.warnings > 0) ? 1 : 0;
}

std::string RenderText(const Report& report, Language language, bool strict) {
  const bool zh = language == Language::Chinese;
  std::string out = zh ? Utf8Text(u8"tovira-check 安装检查：") : std::string("tovira-check installation check: ");
  out += report.folder + "\n";
  for (const Section& section : report.sections) {
    out += "\n== " + In(section.title, language) + "\n";
    for (const Line& line : section.lines) {
      const char8_t* mark = u8"  ";
      switch (line.severity) {
        case Severity::Ok: mark = zh ? u8"[正常] " : u8"[ok]      "; break;
        case Severity::Note: mark = zh ? u8"[说明] " : u8"[note]    "; break;
        case Severity::Warning: mark = zh ? u8"[警告] " : u8"[warning] "; break;
        case Severity::Problem: mark = zh ? u8"[错误] " : u8"[problem] "; break;
      }
      out += "  " + Utf8Text(mark) + In(line.text, language) + "\n";
    }
  }
  Tally tally = Count(report);
  std::string problems = std::to_string(tally.problems), warnings = std::to_string(tally.warnings);
  Text summary = tally.problems > 0
                     ? Say(u8"结果：{} 个错误，{} 个警告。请先处理错误再打印。",
                           u8"Result: {} problem(s), {} warning(s). Mend the problems before printing.",
                           {problems, warnings})
                 : tally.warnings > 0
                     ? Say(u8"结果：没有错误，{} 个警告。", u8"Result: no problem, {} warning(s).", {warnings})
                     : Say(u8"结果：一切正常。", u8"Result: everything is in order.");
  out += "\n" + In(summary, language) + "\n";
  if (strict && tally.problems == 0 && tally.warnings > 0) {
    out += In(Say(u8"（--strict：警告也算失败）", u8"(--strict: warnings count as failure)"), language) + "\n";
  }
  return out;
}

std::string RenderJson(const Report& report, Language language, bool strict) {
  Json root = Json::Object();
  root.Set("tool", "tovira-check");
  root.Set("folder", report.folder);
  Tally tally = Count(report);
  root.Set("exitCode", report.ExitCode(strict));
  root.Set("problems", tally.problems);
  root.Set("warnings", tally.warnings);
  Json& findings = root.Set("findings", Json::Array());
  for (const Section& section : report.sections) {
    for (const Line& line : section.lines) {
      if (line.severity != Severity::Warning && line.severity != Severity::Problem) continue;
      Json& finding = findings.Add(Json::Object());
      finding.Set("severity", SeverityName(line.severity));
      finding.Set("section", section.key);
      finding.Set("code", line.code);
      finding.Set("message", In(line.text, language));
    }
  }
  for (const Section& section : report.sections) root.Set(section.key, section.data);
  return root.Serialize();
}

}  // namespace tovira::check
