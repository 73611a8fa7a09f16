#include "engine/assets/JsonText.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Files.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Builds the document from the parser's events, as its own reader would, and stops at a key
// that its object already has: the one check the library's reader cannot make.
class Builder {
 public:
  Json document;
  std::string repeatedPlace;  // set when a key was given twice
  std::string repeatedKey;
  std::size_t errorByte = 0;  // and these when the text is malformed
  std::string error;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    Open& top = open_.back();
    if (top.value->contains(k)) {
      repeatedKey = k;
      repeatedPlace = pointer() + "/" + jsonPointerStep(printable(k));
      return false;
    }
    top.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t byte, const std::string&, const Json::exception& e) {
    errorByte = byte;
    error = e.what();
    return false;
  }

 private:
  struct Open {
    Json* value;      // an object or array being filled
    std::string key;  // of an object: the key of the value read next
  };

  // Where the next value goes. A value inside an array is its last element while it is open,
  // and nothing is added to that array meanwhile, so the pointer stays good.
  Json& slot() {
    Open& top = open_.back();
    if (top.value->is_array()) {
      top.value->push_back(nullptr);
      return top.value->back();
    }
    return (*top.value)[top.key];
  }
  template <class V>
  bool put(V&& v) {
    (open_.empty() ? document : slot()) = Json(std::forward<V>(v));
    return true;
  }
  bool open(Json empty) {
    Json& at = open_.empty() ? document : slot();
    at = std::move(empty);
    open_.push_back({&at, {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  // The JSON pointer of the innermost open value.
  std::string pointer() const {
    std::string out;
    for (std::size_t i = 0; i + 1 < open_.size(); ++i) {
      const Open& parent = open_[i];
      out += "/" + (parent.value->is_array() ? std::to_string(parent.value->size() - 1)
                                             : jsonPointerStep(printable(parent.key)));
    }
    return out;
  }

  std::vector<Open> open_;
};

// The parser's explanation without its kind and position ("[json.exception.parse_error.101]
// parse error at line 1, column 2: ") and without the text it quotes ("; last read: '...'",
// "parsing '...'"), which would copy part of the file into the message.
std::string explanation(const std::string& what) {
  std::string out = what;
  if (const size_t at = out.find("] "); at != std::string::npos) out = out.substr(at + 2);
  if (out.rfind("parse error", 0) == 0)
    if (const size_t colon = out.find(": "); colon != std::string::npos)
      out = out.substr(colon + 2);
  for (const char* quoting : {"; last read:", " parsing '"})
    if (const size_t at = out.find(quoting); at != std::string::npos) out = out.substr(0, at);
  return out;
}

// Walks JSON text (with comments) to the value a pointer names, counting lines. Only the
// structure is followed: the text was parsed before, so it is known to be well formed.
class PointerWalk {
 public:
  explicit PointerWalk(std::string_view text) : text_(text) {}

  int lineOf(std::string_view pointer) {
    for (const std::string& step : steps(pointer)) {
      space();
      if (at('{')) {
        if (!member(step)) return 0;
      } else if (at('[')) {
        if (!element(step)) return 0;
      } else {
        return 0;
      }
    }
    space();
    return pos_ < text_.size() ? line_ : 0;
  }

 private:
  static std::vector<std::string> steps(std::string_view pointer) {
    std::vector<std::string> out;
    for (size_t i = 0; i < pointer.size();) {
      if (pointer[i] != '/') return {};
      std::string step;
      for (++i; i < pointer.size() && pointer[i] != '/'; ++i) {
        if (pointer[i] == '~' && i + 1 < pointer.size()) {
          step += pointer[i + 1] == '1' ? '/' : '~';
          ++i;
        } else {
          step += pointer[i];
        }
      }
      out.push_back(std::move(step));
    }
    return out;
  }
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  void advance() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  // Blanks and comments.
  void space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        advance();
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n')
          advance();
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
        pos_ += 2;
        while (pos_ + 1 < text_.size() && !(text_[pos_] == '*' && text_[pos_ + 1] == '/'))
          advance();
        pos_ = std::min(pos_ + 2, text_.size());
      } else {
        return;
      }
    }
  }
  // A string's text as written, escapes undone for the common ones.
  std::string string() {
    std::string out;
    ++pos_;  // the quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
        ++pos_;
        const char e = text_[pos_];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        out += text_[pos_];
      }
      advance();
    }
    ++pos_;
    return out;
  }
  void value() {
    space();
    if (at('"')) {
      string();
    } else if (at('{') || at('[')) {
      const char close = at('{') ? '}' : ']';
      advance();
      for (;;) {
        space();
        if (pos_ >= text_.size() || at(close)) break;
        if (close == '}') {
          string();
          space();
          advance();  // ':'
        }
        value();
        space();
        if (at(',')) advance();
      }
      if (pos_ < text_.size()) advance();
    } else {
      while (pos_ < text_.size() &&
             std::string_view(",]} \t\r\n/").find(text_[pos_]) == std::string_view::npos)
        advance();
    }
  }
  // Inside an object, to the value of `key`.
  bool member(const std::string& key) {
    advance();
    for (;;) {
      space();
      if (!at('"')) return false;
      const std::string name = string();
      space();
      if (!at(':')) return false;
      advance();
      if (name == key) return true;
      value();
      space();
      if (!at(',')) return false;
      advance();
    }
  }
  // Inside an array, to element `index`.
  bool element(const std::string& index) {
    if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long wanted = std::stoul(index);
    advance();
    for (unsigned long i = 0;; ++i) {
      space();
      if (at(']') || pos_ >= text_.size()) return false;
      if (i == wanted) return true;
      value();
      space();
      if (!at(',')) return false;
      advance();
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

int lineOfJsonPointer(std::string_view text, std::string_view pointer) {
  try {
    return PointerWalk(text).lineOf(pointer);
  } catch (const std::exception&) {
    return 0;  // an index too large for a number
  }
}

std::string jsonPointerStep(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (const char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

JsonTextError::JsonTextError(std::string place, std::string problem)
    : ArgumentError(place.empty() ? problem : place + ": " + problem),
      place_(std::move(place)),
      problem_(std::move(problem)) {}

Json parseJsonText(std::string_view text) {
  Builder builder;
  if (Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                      /*strict=*/true, /*ignore_comments=*/true))
    return std::move(builder.document);
  if (!builder.repeatedPlace.empty())
    throw JsonTextError(builder.repeatedPlace, "the key '" + printable(builder.repeatedKey) +
                                                   "' is given twice in one object");
  size_t line = 1;
  size_t column = 1;
  const size_t end =
      std::min<size_t>(builder.errorByte > 0 ? builder.errorByte - 1 : 0, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  throw JsonTextError("line " + std::to_string(line) + ", column " + std::to_string(column),
                      "malformed JSON: " + explanation(builder.error));
}

}  // namespace engine
