/*
 * Records the options of a field during registration, and checks names and argument lists.
 * Mistakes in a registration go to typeRegistry() as problems and the builder carries on; mistakes
 * in data, which checkArity meets when an operation is bound, are refused through the ReadContext.
 */
#include "engine/reflection/Registration.h"

#include <cctype>

namespace engine {

// The field is reached by index, since a pointer into the vector would dangle once another field
// is added.
std::string FieldBuilder::where() const {
  return owner_->name + "." + owner_->fields[index_].name;
}

// The negated comparison also reports a NaN bound, which `min > max` would let through. Equal
// bounds pass: 1..1 admits one value.
FieldBuilder& FieldBuilder::range(double min, double max) {
  if (!info().codec->takesRange())
    typeRegistry().addProblem("Field " + where() + " takes no range: it is not a number");
  else if (!(min <= max))
    typeRegistry().addProblem("Field " + where() + " has an empty range");
  info().options.min = min;
  info().options.max = max;
  info().options.hasRange = true;
  return *this;
}

FieldBuilder& FieldBuilder::unit(std::string unit) {
  info().options.unit = std::move(unit);
  return *this;
}

FieldBuilder& FieldBuilder::label(std::string label) {
  info().options.label = std::move(label);
  return *this;
}

FieldBuilder& FieldBuilder::layerMask() {
  if (!info().codec->takesLayerMask())
    typeRegistry().addProblem("Field " + where() + " cannot be a layer mask: it is not a uint32_t");
  info().options.layerMask = true;
  return *this;
}

FieldBuilder& FieldBuilder::runtimeOnly() {
  info().options.runtimeOnly = true;
  return *this;
}

FieldBuilder& FieldBuilder::doc(std::string text) {
  info().options.doc = std::move(text);
  return *this;
}

namespace detail {

// Component type names are checked here too. Dots and brackets must stay out because paths are
// joined as `group.field` and `list[].field`; "walk_speed2" passes, "2nd" does not.
bool validFieldName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

void addFieldProblem(const StructInfo& owner, std::string_view field, const std::string& what) {
  typeRegistry().addProblem("Field " + owner.name + "." + std::string(field) + " " + what);
}

// Must run before readArguments, which indexes the array without a check of its own.
void checkArity(const Json& args, size_t arity, const std::string& signature, ReadContext& ctx) {
  if (!args.is_array())
    ctx.fail("the arguments of " + signature + " are a list, got " + describeJson(args));
  if (args.size() != arity)
    ctx.fail(signature + " takes " + std::to_string(arity) +
             (arity == 1 ? " argument, got " : " arguments, got ") + std::to_string(args.size()));
}

}  // namespace detail
}  // namespace engine
