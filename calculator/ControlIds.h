// Control IDs of the calculator's windows, named after their controls, so
// tests and automation can find every control.
#pragma once

namespace ids {
namespace Form1 {
enum : int {
  BitBtn3 = 1003,
};
}  // namespace Form1
}  // namespace ids
