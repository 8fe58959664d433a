#pragma once
// What the program keeps to call back later: a lambda that captures a few pointers or plain values
// (this, an action, a rectangle) or a plain function. It is copied as it stands, with no allocation
// and no code made per lambda but its call, where std::function makes a manager for each and copies
// through it.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace marquell {

template <typename Signature>
class Callback;

template <typename Result, typename... Arguments>
class Callback<Result(Arguments...)> {
 public:
  Callback() : storage_() {}
  Callback(std::nullptr_t) : storage_() {}

  template <typename Function>
    requires(!std::is_same_v<Function, Callback> && std::is_invocable_r_v<Result, const Function&, Arguments...>)
  Callback(Function function) : call_(&call<Function>) {
    static_assert(std::is_trivially_copyable_v<Function> && std::is_trivially_destructible_v<Function>,
                  "a callback captures pointers and plain values only");
    static_assert(sizeof(Function) <= sizeof(storage_) && alignof(Function) <= alignof(void*),
                  "a callback captures at most three pointers");
    ::new (static_cast<void*>(storage_)) Function(function);
  }

  explicit operator bool() const { return call_ != nullptr; }
  // Only on a callback that was given a function.
  Result operator()(Arguments... arguments) const { return call_(storage_, std::forward<Arguments>(arguments)...); }

 private:
  template <typename Function>
  static Result call(const void* storage, Arguments... arguments) {
    return (*std::launder(static_cast<const Function*>(storage)))(std::forward<Arguments>(arguments)...);
  }

  // Only the function's own bytes are written: the rest is never read, and copies as it is.
  alignas(void*) unsigned char storage_[3 * sizeof(void*)];
  Result (*call_)(const void*, Arguments...) = nullptr;
};

}  // namespace marquell
