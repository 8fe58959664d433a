#pragma once
// The user this process runs as.

#include <windows.h>

#include <vector>

namespace marquell {

// The process token's TOKEN_USER, whose User.Sid is the user's SID; empty when it cannot be read.
std::vector<BYTE> current_token_user();

}  // namespace marquell
