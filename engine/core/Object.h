#pragma once
// Liveness of scene objects and components.
//
// Every object and component takes a slot in one process-wide table. A handle names a slot and
// the generation it was issued for; destroying the owner bumps the generation, so every handle
// to it reads as dead from then on, without the owner having to know who holds one.

#include <cstdint>

namespace engine {

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never issued: a default handle is never alive
  bool operator==(const Handle&) const = default;
};

namespace handles {
Handle issue();
void retire(Handle handle);
bool alive(Handle handle);
}  // namespace handles

// The base of GameObject and Component: owns a handle for as long as it lives.
class Object {
 public:
  Object() : handle_(handles::issue()) {}
  virtual ~Object() { handles::retire(handle_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

}  // namespace engine
