#pragma once
// What only the package's steps ask of the registry, apart from the Platform that the exe carries.

#include <string_view>

namespace marquell {

// Deletes the key under HKLM if it holds neither a value nor a key; true when there is no such key
// afterwards.
bool delete_empty_machine_key(std::string_view key);

}  // namespace marquell
