#pragma once
// The engine's error kinds, and the guard that every hook runs inside.
//
// An error is an exception of one of these kinds. The engine calls every hook, routine step,
// queued callback and callback-list entry inside `callGuarded`: an error ends that call, the
// log gets an error line "<Kind>: <message>", and the frame goes on.

#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* kind() const noexcept = 0;
};

// A scene-wide lookup found nothing where something was required (a missing singleton).
class MissingReferenceError : public Error {
 public:
  using Error::Error;
  const char* kind() const noexcept override { return "MissingReferenceError"; }
};

// A reference was used while empty: never set, or its object has been destroyed.
class NullReferenceError : public Error {
 public:
  using Error::Error;
  const char* kind() const noexcept override { return "NullReferenceError"; }
};

// An argument outside an operation's contract.
class ArgumentError : public Error {
 public:
  using Error::Error;
  const char* kind() const noexcept override { return "ArgumentError"; }
};

// An index or value outside the valid range.
class OutOfRangeError : public Error {
 public:
  using Error::Error;
  const char* kind() const noexcept override { return "OutOfRangeError"; }
};

// Logs the exception being handled as "<Kind>: <message>". Call only inside a catch block.
void logCurrentException() noexcept;

// Runs `fn`; an exception it throws is logged and swallowed.
template <class Fn>
void callGuarded(Fn&& fn) noexcept {
  try {
    std::forward<Fn>(fn)();
  } catch (...) {
    logCurrentException();
  }
}

}  // namespace engine
