/*
 * Logs the exception being handled by rethrowing it and catching it by type.
 */
#include "engine/core/Errors.h"

#include "engine/core/Log.h"

namespace engine {

void logCurrentException() noexcept {
  // The specific types come before std::exception, their base, which would otherwise take them and
  // lose the kind.
  try {
    throw;
  } catch (const Error& e) {
    log().error("{}: {}", e.kind(), e.what());
  } catch (const std::invalid_argument& e) {
    log().error("ArgumentError: {}", e.what());
  } catch (const std::out_of_range& e) {
    log().error("OutOfRangeError: {}", e.what());
  } catch (const std::exception& e) {
    log().error("Error: {}", e.what());
  } catch (...) {
    log().error("Error: an exception of unknown type");
  }
}

}  // namespace engine
