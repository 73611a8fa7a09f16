// docs/COMPONENTS.md is what the `umbral` program registers: a changed field, default, range or
// doc line without `make docs` fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/Runs.h"

namespace {

TEST(ComponentReferenceFile, IsCurrent) {
  const test::Outcome generated = test::runUmbral("types --markdown");
  ASSERT_EQ(generated.status, 0) << generated.errors;
  const std::string committed =
      test::slurp(std::filesystem::path(UMBRAL_SOURCE_DIR) / "docs" / "COMPONENTS.md");
  if (generated.trace == committed) return;
  // Only the first line that differs: the files are long.
  std::istringstream a(generated.trace), b(committed);
  std::string lineA, lineB;
  int number = 1;
  for (; std::getline(a, lineA) && std::getline(b, lineB); ++number)
    if (lineA != lineB) break;
  ADD_FAILURE() << "docs/COMPONENTS.md is out of date; `make docs` writes it. First difference "
                << "at line " << number << ":\n  generated: " << lineA
                << "\n  committed: " << lineB;
}

}  // namespace
