#pragma once
// C++20 library pieces that not every standard library we build with has yet, under one name.
// The browser build's libc++ is older than the language it compiles: it still keeps the
// coroutine types in <experimental/coroutine>. Code names them through `engine::coro`, and
// gets the standard ones wherever they exist.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
