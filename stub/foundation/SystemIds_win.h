// The system's icon and cursor ids for the wide calls: the headers spell them
// for the ANSI calls in a program built without UNICODE.
#pragma once

#include <windows.h>

namespace stub {

inline const LPCWSTR kIconHand = MAKEINTRESOURCEW(32513);         // IDI_HAND
inline const LPCWSTR kIconQuestion = MAKEINTRESOURCEW(32514);     // IDI_QUESTION
inline const LPCWSTR kIconExclamation = MAKEINTRESOURCEW(32515);  // IDI_EXCLAMATION
inline const LPCWSTR kCursorArrow = MAKEINTRESOURCEW(32512);      // IDC_ARROW

}  // namespace stub
