/*
 * Turns the nodes of a parsed JSON document into checked C++ values, throwing ArgumentError at the
 * first one that does not fit. Each Reader pairs a node with the path that led to it; member and
 * elements make child Readers with longer paths, and the typed reads check the node's type before
 * converting it. A Reader only points at its node, so the document returned by parse must outlive
 * the Readers made on it.
 */
#include "engine/animation/JsonReading.h"

#include <cmath>
#include <limits>

#include "engine/assets/JsonText.h"
#include "engine/core/Errors.h"

namespace engine::json_reading {

namespace {
const char* typeOf(const nlohmann::json& j) {
  return j.type_name();
}
}  // namespace

Reader::Reader(const nlohmann::json& node, std::string context, std::string path)
    : node_(&node), context_(std::move(context)), path_(std::move(path)) {}

void Reader::fail(const std::string& what) const {
  throw ArgumentError(context_ + ": " + (path_.empty() ? "" : path_ + ": ") + what);
}

void Reader::requireObject() const {
  if (!node_->is_object()) fail(std::string("expected an object, found ") + typeOf(*node_));
}

// A node that is not an object simply has no members here, so the optional reads give their
// fallbacks for it. A member that is present but null does count, and then fails the type check of
// the read that follows.
bool Reader::has(const char* key) const {
  return node_->is_object() && node_->contains(key);
}

Reader Reader::member(const char* key) const {
  requireObject();
  auto it = node_->find(key);
  if (it == node_->end()) fail(std::string("'") + key + "' is missing");
  // The first key under an empty path gets no leading dot: "curves", then "curves[1].keys".
  return Reader(*it, context_, path_.empty() ? key : path_ + "." + key);
}

std::string Reader::requiredString(const char* key) const {
  const Reader m = member(key);
  if (!m.node_->is_string()) m.fail(std::string("expected a string, found ") + typeOf(*m.node_));
  return m.node_->get<std::string>();
}

std::string Reader::optionalString(const char* key, std::string fallback) const {
  return has(key) ? requiredString(key) : fallback;
}

float Reader::asNumber() const {
  if (!node_->is_number()) fail(std::string("expected a number, found ") + typeOf(*node_));
  const double v = node_->get<double>();
  // Checked as a double, before narrowing: 1e39 is a finite double but lies beyond the largest
  // float, about 3.4e38, so it fails here.
  if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max())
    fail("the number is out of range");
  return static_cast<float>(v);
}

float Reader::requiredNumber(const char* key) const {
  return member(key).asNumber();
}

float Reader::optionalNumber(const char* key, float fallback) const {
  return has(key) ? requiredNumber(key) : fallback;
}

int Reader::requiredInt(const char* key) const {
  const Reader m = member(key);
  // A number written as 3.0 is parsed as floating point and refused, even though its value is
  // whole.
  if (!m.node_->is_number_integer())
    m.fail(std::string("expected an integer, found ") + typeOf(*m.node_));
  const int64_t v = m.node_->get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    m.fail("the integer is out of range");
  return static_cast<int>(v);
}

bool Reader::requiredBool(const char* key) const {
  const Reader m = member(key);
  if (!m.node_->is_boolean())
    m.fail(std::string("expected true or false, found ") + typeOf(*m.node_));
  return m.node_->get<bool>();
}

bool Reader::optionalBool(const char* key, bool fallback) const {
  return has(key) ? requiredBool(key) : fallback;
}

std::vector<Reader> Reader::elements() const {
  if (!node_->is_array()) fail(std::string("expected an array, found ") + typeOf(*node_));
  std::vector<Reader> out;
  out.reserve(node_->size());
  for (size_t i = 0; i < node_->size(); ++i)
    out.emplace_back((*node_)[i], context_, path_ + "[" + std::to_string(i) + "]");
  return out;
}

std::vector<Reader> Reader::requiredArray(const char* key) const {
  return member(key).elements();
}

std::vector<Reader> Reader::optionalArray(const char* key) const {
  // An absent key gives an empty list, but a present value that is not an array still fails.
  if (!has(key)) return {};
  return requiredArray(key);
}

std::vector<float> Reader::numbers(size_t count) const {
  const std::vector<Reader> items = elements();
  // The length is checked before any element is read, so a wrong count is reported at the array's
  // own path and a bad element at its indexed one.
  if (items.size() != count)
    fail("expected " + std::to_string(count) + " numbers, found " + std::to_string(items.size()));
  std::vector<float> out;
  out.reserve(count);
  for (const Reader& r : items)
    out.push_back(r.asNumber());
  return out;
}

nlohmann::json parse(std::string_view bytes, std::string_view kind, std::string_view source) {
  try {
    return parseJsonText(bytes);
  } catch (const JsonTextError& e) {
    throw ArgumentError(std::string(kind) + " '" + std::string(source) +
                        "': not valid JSON: " + e.what());
  }
}

}  // namespace engine::json_reading
