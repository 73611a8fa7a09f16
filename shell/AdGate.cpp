/*
 * Keeps a table of one finder per AdGateOrder value and walks it from first to last to open each
 * gate that is found.
 */
#include "shell/AdGate.h"

#include <array>
#include <cstddef>

namespace {

// Being local to the function, the table is built on first use, so a static initialiser in another
// file can register before this one has run.
std::array<AdGateFinder, static_cast<std::size_t>(AdGateOrder::Count)>& finders() {
  static std::array<AdGateFinder, static_cast<std::size_t>(AdGateOrder::Count)> table{};
  return table;
}

}  // namespace

bool registerAdGate(AdGateOrder order, AdGateFinder find) {
  finders()[static_cast<std::size_t>(order)] = find;
  return true;
}

void openAdGates() {
  for (AdGateFinder find : finders())
    if (find)
      if (AdGate* gate = find()) gate->OpenAdGate();
}
