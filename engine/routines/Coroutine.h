#pragma once
// The one place that includes the coroutine header: <coroutine> where the standard library has
// it, <experimental/coroutine> otherwise (libc++ 13 of the web toolchain).
#if __has_include(<coroutine>)
#include <coroutine>
namespace cf::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace cf::co
#else
#include <experimental/coroutine>
namespace cf::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cf::co
#endif
