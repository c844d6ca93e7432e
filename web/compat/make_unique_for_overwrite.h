#pragma once

// Emscripten 3.1.6's libc++ predates std::make_unique_for_overwrite, which
// the core uses for its chunk buffer. The browser build includes this ahead
// of every source of the core; other libraries have their own.
#include <cstddef>
#include <memory>
#include <type_traits>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t size) {
    return unique_ptr<T>(new remove_extent_t<T>[size]);
}
} // namespace std
#endif
