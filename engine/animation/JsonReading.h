#pragma once
// Reading the animation assets' JSON with messages that name the asset and the place in it:
//   ArgumentError "animation clip 'Walk': curves[1].keys[3]: expected 4 numbers, found 3".

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::json_reading {

class Reader {
 public:
  // `context` names the asset ("animation clip 'Walk'").
  Reader(const nlohmann::json& node, std::string context, std::string path = {});

  const nlohmann::json& node() const { return *node_; }
  const std::string& path() const { return path_; }
  // ArgumentError "<context>: <path>: <what>".
  [[noreturn]] void fail(const std::string& what) const;

  void requireObject() const;
  bool has(const char* key) const;
  // The member, which must exist.
  Reader member(const char* key) const;

  std::string requiredString(const char* key) const;
  std::string optionalString(const char* key, std::string fallback) const;
  float requiredNumber(const char* key) const;
  float optionalNumber(const char* key, float fallback) const;
  int requiredInt(const char* key) const;
  bool requiredBool(const char* key) const;
  bool optionalBool(const char* key, bool fallback) const;
  std::vector<Reader> requiredArray(const char* key) const;
  std::vector<Reader> optionalArray(const char* key) const;
  // This node as an array of exactly `count` finite numbers.
  std::vector<float> numbers(size_t count) const;

 private:
  std::vector<Reader> elements() const;
  float asNumber() const;

  const nlohmann::json* node_;
  std::string context_;
  std::string path_;
};

// The document in `bytes`; a syntax error is an ArgumentError naming `kind` and `source`.
nlohmann::json parse(std::string_view bytes, std::string_view kind, std::string_view source);

}  // namespace engine::json_reading
