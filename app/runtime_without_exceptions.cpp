// The exe is built without exceptions, and nothing in it catches one. These replace the C++
// library's own versions, whose only work is to make and throw an exception object, so that an
// error the library reports ends the program, as an uncaught exception would have, without
// linking the exception classes, their reference-counted strings and the unwinder behind them.

#include <cstdlib>
#include <new>

namespace __gnu_cxx {
// The library's default handler demangles the exception's type name for a console this program
// does not have; its demangler alone is 46 KB.
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() { abort(); }
void __throw_bad_array_new_length() { abort(); }
void __throw_bad_function_call() { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_invalid_argument(const char*) { abort(); }
}  // namespace std

// No new-handler is ever installed, so running out of memory ends the program at once.
void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  std::abort();
}
