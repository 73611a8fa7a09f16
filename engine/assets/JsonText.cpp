#include "engine/assets/JsonText.h"

#include <unordered_set>
#include <vector>

#include "engine/core/Files.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// JSON pointer escaping of one key.
std::string pointerPart(std::string_view key) {
  std::string out;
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

// Follows the parse to know where it is, and refuses a key that its object already has.
class KeyChecker {
 public:
  bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        frames_.push_back({true});
        break;
      case Json::parse_event_t::array_start:
        frames_.push_back({false});
        break;
      case Json::parse_event_t::key: {
        Frame& top = frames_.back();
        top.key = parsed.get_ref<const std::string&>();
        if (!top.keys.insert(top.key).second)
          throw JsonTextError(pointer(),
                              "the key '" + printable(top.key) + "' is given twice in one object");
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        frames_.pop_back();
        completed();
        break;
      case Json::parse_event_t::value:
        completed();
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool object = false;
    std::size_t index = 0;  // of the next element of an array
    std::string key;        // the key being read of an object
    std::unordered_set<std::string> keys;
  };

  void completed() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
  }

  std::string pointer() const {
    std::string out;
    for (const Frame& f : frames_)
      out += "/" + (f.object ? pointerPart(printable(f.key)) : std::to_string(f.index));
    return out;
  }

  std::vector<Frame> frames_;
};

// nlohmann's explanation after `prefixEnd` (its own position or kind), without the text it last
// read, which would copy part of the file into the message.
std::string explanation(const std::string& what, std::string_view prefixEnd) {
  std::string out = what;
  if (const size_t at = out.find(prefixEnd); at != std::string::npos)
    out = out.substr(at + prefixEnd.size());
  if (const size_t read = out.find("; last read:"); read != std::string::npos)
    out = out.substr(0, read);
  return out;
}

}  // namespace

JsonTextError::JsonTextError(std::string place, std::string problem)
    : ArgumentError(place.empty() ? problem : place + ": " + problem),
      place_(std::move(place)),
      problem_(std::move(problem)) {}

Json parseJsonText(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end(), KeyChecker{}, /*allow_exceptions=*/true,
                       /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    size_t line = 1;
    size_t column = 1;
    const size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw JsonTextError("line " + std::to_string(line) + ", column " + std::to_string(column),
                        "malformed JSON: " + explanation(e.what(), ": "));
  } catch (const Json::exception& e) {
    // A number beyond the range of a double is refused by the parser with no position.
    throw JsonTextError("", "malformed JSON: " + explanation(e.what(), "] "));
  }
}

}  // namespace engine
