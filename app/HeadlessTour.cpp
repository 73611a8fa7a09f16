#include "app/HeadlessTour.h"

#include <cstdio>

namespace app {

int playHeadlessTour(const TourOptions&) {
  std::fputs("umbral play: no display; the headless tour is not built yet\n", stderr);
  return 1;
}

}  // namespace app
