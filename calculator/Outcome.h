// What a calculation hands back to its window: the label texts in the order
// they are written, and what stopped it, if anything. The window writes the
// labels and then reports the stop; the calculations themselves never touch
// a window.
#pragma once

#include <string>
#include <vector>

namespace calc {

enum class Stop {
  None,          // ran to the end
  MissingInput,  // a field was empty or exactly "0": the "Введите данные!" box
  Error,         // conversion or arithmetic failure: `error` holds the text
};

struct LabelText {
  int id;
  std::wstring text;
};

struct Outcome {
  std::vector<LabelText> labels;
  Stop stop = Stop::None;
  std::wstring error;

  void Set(int id, const std::wstring& text) { labels.push_back({id, text}); }
  Outcome& Fail(const std::wstring& message) {
    stop = Stop::Error;
    error = message;
    return *this;
  }
  Outcome& Missing() {
    stop = Stop::MissingInput;
    return *this;
  }
  // The last text written to a label, or nullptr when it was not written.
  const std::wstring* Find(int id) const {
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
      if (it->id == id) return &it->text;
    return nullptr;
  }
};

// A field counts as filled unless it is empty or exactly "0" (a textual
// test: "0.0", "00" and " 0" pass).
inline bool Filled(const std::wstring& text) { return !text.empty() && text != L"0"; }

}  // namespace calc
