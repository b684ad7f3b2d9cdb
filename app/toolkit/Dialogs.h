#pragma once

#include <functional>
#include <string>
#include <string_view>

// Modal message boxes with a single "OK" button.

enum class TMessageKind {
    Error,        // stop icon
    Information,  // information icon
};

// What a message box shows; a hook receives exactly this.
struct TMessageBoxRequest {
    TMessageKind Kind = TMessageKind::Error;
    std::string Title;  // UTF-8
    std::string Text;   // UTF-8, shown as plain text
};

// Replaces the real message box, e.g. by a recorder in tests, so that a
// handler that asks for a box does not block in a modal loop. An empty hook
// brings the real box back. Returns the hook it replaced.
using TMessageBoxHook = std::function<void(const TMessageBoxRequest&)>;
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// Shows a modal message box (or hands it to the hook) and returns once it is
// closed. The real box is centred on the primary screen; its one button "OK"
// is pressed by Enter and by Esc alike.
void ShowMessageBox(const TMessageBoxRequest& request);

// Shows a message dialog of the given kind, titled "Error" or "Information".
// The titles and the button stay English whatever the user's language.
void ShowMessageDialog(TMessageKind kind, std::string_view text);
